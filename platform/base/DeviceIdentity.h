#pragma once
// The device's unique identifier: a salted hash of the machine id, so that what leaves the machine
// says nothing of it beyond staying the same. Tests may set their own.

#include <string>

namespace platform {

// 32 hex digits.
std::string deviceUniqueIdentifier();
// An empty text restores the machine's own.
void setDeviceUniqueIdentifier(std::string identifier);

}  // namespace platform
