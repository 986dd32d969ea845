/*
 * Builds the loading row: a grey 20-point spinner at spinnerX, 12 points down in the content view,
 * over a centred bold 14-point label that ShowLoading empties and ShowText fills.
 */
#include "ui_phone/LoadingTableCell.h"

using namespace platform;

LoadingTableCell::LoadingTableCell(const std::string& identifier, float spinnerX)
    : UITableViewCell(CGRect{}, identifier) {
  Spinner = std::make_shared<UIActivityIndicatorView>(CGRectMake(spinnerX, 12, 20, 20), UIActivityIndicatorViewStyleGray);
  contentView()->addSubview(Spinner);
  UILabel* label = textLabel();
  label->setFont(UIFont::fontWithName("HelveticaNeue-Bold", 14));
  label->setTextAlignment(UITextAlignmentCenter);
}

void LoadingTableCell::ShowLoading() {
  Spinner->startAnimating();
  setText("");
}

void LoadingTableCell::ShowText(const std::string& text) {
  Spinner->stopAnimating();
  setText(text);
}
