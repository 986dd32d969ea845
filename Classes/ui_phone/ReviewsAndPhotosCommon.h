// What the phone's and the tablet's reviews and photos pages share: their texts, the firm's name over
// the reviews, the cut of a review at its length cap, the rows of the reviews list, the row of an
// empty photos list and the filling of a row of photo previews.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UITableView.h"

class APIGetRequest;
class PhotoTableCell;
class VelkorAPISvc_firmPhoto;

namespace reviewsandphotos {

extern const char* const kReviewNotLoggedIn;
extern const char* const kReviewTooShort;
// A review was sent and its answer has not come: no other is written or sent meanwhile.
extern const char* const kReviewOnItsWay;
extern const char* const kPhotoNotLoggedIn;
// A chosen file that is no usable picture.
extern const char* const kPhotoUnreadable;
// The stars lit for a rating of 1 to 5, by the rating; unlit ones are "grey_star.png".
extern const char* const kStarImages[5];

// An alert with the text and one "OK" button.
void message(const char* text);

// The name of the firm shown, or empty.
std::string firmName();
// The id of the firm shown, or 0.
int firmId();

// The first `units` UTF-16 units of the text, never half a surrogate pair.
std::string cutAtUnits(const std::string& text, size_t units);

// Fills the two previews of `row` from the listed photos: a preview not yet here shows its spinner and,
// unless it is already on its way, is asked for through `requestPreview`; one that will not come
// leaves its place empty.
void fillPhotoRow(PhotoTableCell& cell, int row,
                  const std::function<void(const std::shared_ptr<VelkorAPISvc_firmPhoto>&)>& requestPreview);

// Takes the preview a finished request brought to its photo (what is no picture is a preview that will
// not come); true when the photo is still listed and its row should be drawn again.
bool takePreview(const std::shared_ptr<APIGetRequest>& request);
// A preview request failed: its photo's preview will not come. True as for takePreview.
bool losePreview(const std::shared_ptr<APIGetRequest>& request);

// Rows of the reviews list: a load row follows the reviews until the last page came
// (IsThereMoreResponces set: the list is complete); then only an empty list keeps a row, saying so.
int reviewRowCount();

// Review `row` of the list, or the load row after the reviews ("Загрузить еще", "Нет отзывов", or its
// spinner at `spinnerX` while a page loads).
platform::UITableViewCellPtr reviewCell(platform::UITableView& table, int row, float spinnerX);
// A review row's height for the table's width; `otherRow` for the load row.
float reviewRowHeight(platform::UITableView& table, int row, float otherRow);

// The one row of a firm without listed photos: the spinner at `spinnerX` while they load, else "Нет фотографий".
platform::UITableViewCellPtr noPhotosCell(platform::UITableView& table, float spinnerX);

// Whether a review's text view takes an edit: typing and pasting at the cursor stop at the cap (in
// UTF-16 units, as the range counts); replacing and deleting always go through.
bool reviewTakesEdit(const std::string& text, size_t rangeLength, size_t cap);

}  // namespace reviewsandphotos
