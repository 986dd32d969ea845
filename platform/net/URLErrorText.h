#pragma once
// The texts the platform gives for transfer failures and HTTP statuses, as a user reads them.

#include <string>

#include "platform/net/URLConnection.h"

namespace platform {

// "Не удалось подключиться к серверу." and the like, by the kind of failure.
std::string localizedDescription(const URLError& error);
// The status's meaning in a few lower-case words ("не найдено" for 404).
std::string localizedStringForStatusCode(long status);

}  // namespace platform
