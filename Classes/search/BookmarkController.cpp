#include "search/BookmarkController.h"

BookmarkController::BookmarkController() = default;
BookmarkController::~BookmarkController() = default;

void BookmarkController::LoadConfig(std::optional<platform::Value::Array> saved) {
  if (!saved) return;
  for (auto& record : *saved) saved_.push_back(std::move(record));
}

platform::Value::Array BookmarkController::SaveConfig() const { return saved_; }
