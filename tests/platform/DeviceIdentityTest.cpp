// The device identifier: stable, hex, and never the machine id itself.
#include <gtest/gtest.h>

#include "platform/base/DeviceIdentity.h"
#include "platform/base/Files.h"
#include "platform/base/Strings.h"

TEST(DeviceIdentity, AStableSaltedHashOfTheMachine) {
  const std::string id = platform::deviceUniqueIdentifier();
  // The identifier is 32 lowercase hex characters and is the same on every call.
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(platform::deviceUniqueIdentifier(), id);
  const std::string machine = platform::trim(platform::readFile("/etc/machine-id").value_or(""));
  if (!machine.empty()) {
    // When a machine id exists, it must not contain the identifier, and the identifier must not
    // contain its first eight characters.
    EXPECT_EQ(machine.find(id), std::string::npos);
    EXPECT_EQ(id.find(machine.substr(0, 8)), std::string::npos);
  }
  platform::setDeviceUniqueIdentifier("test-device");
  EXPECT_EQ(platform::deviceUniqueIdentifier(), "test-device");
  // An empty override goes back to the computed value.
  platform::setDeviceUniqueIdentifier("");
  EXPECT_EQ(platform::deviceUniqueIdentifier(), id);
}
