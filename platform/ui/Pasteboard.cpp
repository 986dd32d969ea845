/*
 * Chooses on each call between SDL's clipboard, used while SDL video is initialised, and a
 * process-local optional text. Text stored in memory before the window exists is therefore not
 * read once it is up.
 */
#include "platform/ui/Pasteboard.h"

#include <SDL.h>

namespace platform {

namespace {
std::optional<std::string> gText;
}

bool Pasteboard::usesWindowClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool Pasteboard::setValue(const std::string& text, const std::string& type) {
  if (type != kPlainText) return false;
  // SDL_SetClipboardText returns 0 on success.
  if (usesWindowClipboard()) return SDL_SetClipboardText(text.c_str()) == 0;
  gText = text;
  return true;
}

std::optional<std::string> Pasteboard::string() {
  if (usesWindowClipboard()) {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* raw = SDL_GetClipboardText();
    // A null return from SDL reads as an empty string.
    std::string text = raw ? raw : "";
    SDL_free(raw);
    return text;
  }
  // This is nullopt until something is set, and again after reset().
  return gText;
}

void Pasteboard::reset() { gText.reset(); }

}  // namespace platform
