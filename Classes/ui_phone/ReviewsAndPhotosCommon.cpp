/*
 * Holds what both reviews-and-photos pages share. Every helper reads the current firm, its reviews
 * and its photos from the global search controller. When that controller or its current item is
 * absent, they give empty, zero or placeholder results. Previews are requested through the
 * caller's function; takePreview and losePreview settle the request's photo and tell whether to
 * redraw. The review helpers agree on one layout: reviews by index, then at most one load row.
 */
#include "ui_phone/ReviewsAndPhotosCommon.h"

#include <algorithm>

#include "addition/API/APIGetRequest.h"
#include "addition/API/APITypes.h"
#include "application/Globals.h"
#include "platform/base/Strings.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/UIImage.h"
#include "search/SearchController.h"
#include "ui_phone/LoadingTableCell.h"
#include "ui_phone/PhotoTableCell.h"
#include "ui_phone/ResponceTableCell.h"

using namespace platform;

namespace reviewsandphotos {

const char* const kReviewNotLoggedIn =
    "Вы не можете добавлять отзывы, т.к. не указали свой логин и пароль в Настройках";
const char* const kReviewTooShort = "Ваш отзыв слишком короткий. Напишите еще";
const char* const kReviewOnItsWay = "Ваш отзыв еще отправляется. Дождитесь ответа сервера.";
const char* const kPhotoNotLoggedIn = "Вы не можете добавлять фото, т.к. не указали свой логин и пароль в Настройках";
const char* const kPhotoUnreadable = "Не удалось прочитать изображение. Выберите другую фотографию.";

const char* const kStarImages[5] = {"yellow_star.png", "green1_star.png", "green2_star.png", "green3_star.png",
                                    "green4_star.png"};

void message(const char* text) { AlertView::create("VelKor", text, nullptr, {"OK"})->show(); }

std::string firmName() {
  return gSearchController && gSearchController->CurrentSearchItem ? gSearchController->CurrentSearchItem->Name
                                                                   : std::string();
}

int firmId() {
  return gSearchController && gSearchController->CurrentSearchItem
             ? static_cast<int>(gSearchController->CurrentSearchItem->idnum.asInt())
             : 0;
}

// Caps are counted in UTF-16 units, so the text is measured and cut in that form. Text within the
// cap comes back unchanged.
std::string cutAtUnits(const std::string& text, size_t units) {
  std::u16string u = toUtf16(text);
  if (u.size() <= units) return text;
  u.resize(units);
  // A cut that ends on the first half of a surrogate pair drops that half. Example: a cap of 4,
  // with units 4 and 5 forming one pair, keeps 3 units.
  if (!u.empty() && u.back() >= 0xD800 && u.back() <= 0xDBFF) u.pop_back();
  return toUtf8(u);
}

void fillPhotoRow(PhotoTableCell& cell, int row,
                  const std::function<void(const std::shared_ptr<VelkorAPISvc_firmPhoto>&)>& requestPreview) {
  if (!gSearchController) return;
  const auto& photos = gSearchController->PhotosArray;
  for (size_t column = 0; column < 2; ++column) {
    UIButton& button = *cell.Buttons[column];
    UIActivityIndicatorView& spinner = *cell.Spinners[column];
    // Row r holds photos 2r and 2r + 1, so row 3 shows photos 6 and 7; a negative row counts as
    // row 0.
    const size_t index = 2 * static_cast<size_t>(std::max(0, row)) + column;
    const auto photo = index < photos.size() ? photos[index] : nullptr;
    // Places past the list's end are hidden: with 7 photos, row 3's second button hides.
    button.setHidden(!photo);
    button.setTag(static_cast<int>(index));
    // A preview that will not come leaves its place empty, without a spinner that would turn for
    // good; the viewer may still bring the full picture.
    if (!photo || photo->previewImage || photo->previewFailed) {
      button.setBackgroundImage(photo && photo->previewImage ? UIImage::imageWithImage(*photo->previewImage) : nullptr);
      spinner.stopAnimating();
      continue;
    }
    // Clears a previous photo's picture from a reused cell while this one's preview is awaited.
    button.setBackgroundImage(nullptr);
    // A photo is only asked for when it is not already loading and preview() gives something.
    if (!photo->loading && photo->preview()) requestPreview(photo);
    spinner.startAnimating();
  }
}

namespace {

// The listed photo a preview request was for, taken from the request; none when the photo is no
// longer listed (the page was opened again): then nothing changes.
std::shared_ptr<VelkorAPISvc_firmPhoto> listedPhotoOf(const std::shared_ptr<APIGetRequest>& request) {
  // Clearing Args0 makes the request settle its photo at most once; a second call finds nothing.
  if (!request || !request->Args0) return nullptr;
  auto photo = std::static_pointer_cast<VelkorAPISvc_firmPhoto>(request->Args0);
  request->Args0.reset();
  if (!gSearchController) return nullptr;
  const auto& list = gSearchController->PhotosArray;
  // The photo is matched by pointer, so an equal photo in a newly loaded list does not count.
  return std::find(list.begin(), list.end(), photo) == list.end() ? nullptr : photo;
}

}  // namespace

bool takePreview(const std::shared_ptr<APIGetRequest>& request) {
  auto photo = listedPhotoOf(request);
  if (!photo) return false;
  // Bytes that are no picture (an error page, a broken file) are a preview that did not come.
  if (auto picture = Image::decode(request->Data)) photo->previewImage = std::make_shared<Image>(std::move(*picture));
  else photo->previewFailed = true;
  return true;
}

bool losePreview(const std::shared_ptr<APIGetRequest>& request) {
  auto photo = listedPhotoOf(request);
  if (!photo) return false;
  photo->previewFailed = true;
  return true;
}

int reviewRowCount() {
  if (!gSearchController) return 0;
  const int count = static_cast<int>(gSearchController->ResponcesArray.size());
  // While IsThereMoreResponces is false, a load row follows the reviews: 4 reviews give 5 rows.
  // Once it is set, 4 reviews give 4 rows and none gives 1, for the empty row.
  if (!gSearchController->IsThereMoreResponces) return count + 1;
  return std::max(count, 1);
}

UITableViewCellPtr reviewCell(UITableView& table, int row, float spinnerX) {
  const SearchController* s = gSearchController;
  const size_t index = static_cast<size_t>(std::max(0, row));
  // An empty slot in the list falls through to the load row, like an index past the end.
  if (s && index < s->ResponcesArray.size() && s->ResponcesArray[index]) {
    auto cell = std::dynamic_pointer_cast<ResponceTableCell>(table.dequeueReusableCellWithIdentifier(ResponceTableCell::kIdentifier));
    if (!cell) cell = std::make_shared<ResponceTableCell>();
    cell->Apply(*s->ResponcesArray[index], firmName(), table.bounds().size.width);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<LoadingTableCell>(table.dequeueReusableCellWithIdentifier("ResponceCellLoad"));
  if (!cell) cell = std::make_shared<LoadingTableCell>("ResponceCellLoad", spinnerX);
  if (s && s->ResponcesLoading) cell->ShowLoading();
  else cell->ShowText(s && !s->ResponcesArray.empty() ? "Загрузить еще" : "Нет отзывов");
  return cell;
}

float reviewRowHeight(UITableView& table, int row, float otherRow) {
  const SearchController* s = gSearchController;
  const size_t index = static_cast<size_t>(std::max(0, row));
  // Uses the same test as reviewCell, so every review row gets its measured height and every other
  // row gets `otherRow`.
  if (s && index < s->ResponcesArray.size() && s->ResponcesArray[index])
    return ResponceTableCell::Height(*s->ResponcesArray[index], firmName(), table.bounds().size.width);
  return otherRow;
}

UITableViewCellPtr noPhotosCell(UITableView& table, float spinnerX) {
  const SearchController* s = gSearchController;
  auto cell = std::dynamic_pointer_cast<LoadingTableCell>(table.dequeueReusableCellWithIdentifier("PhotoCellLoad"));
  if (!cell) cell = std::make_shared<LoadingTableCell>("PhotoCellLoad", spinnerX);
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
  if (s && s->PhotosLoading) cell->ShowLoading();
  else cell->ShowText("Нет фотографий");
  return cell;
}

bool reviewTakesEdit(const std::string& text, size_t rangeLength, size_t cap) {
  // A non-zero range (replacing or deleting) is always taken. An insertion at the cursor is taken
  // only while the text is under the cap: with a cap of 1000, text of 1000 units refuses typing.
  return rangeLength != 0 || platform::toUtf16(text).size() < cap;
}

}  // namespace reviewsandphotos
