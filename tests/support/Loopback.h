// Addresses on this machine for tests that need a peer which is not there.
#pragma once

namespace testsupport {

// A loopback port nothing listens on: one the system handed out and that was closed again.
// 0 when no socket could be bound.
int closedLoopbackPort();

}  // namespace testsupport
