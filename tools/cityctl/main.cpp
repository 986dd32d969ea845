#include "citykit/Command.h"
#include "platform/base/ServiceAddresses.h"

int main(int argc, char** argv) {
  // A command talks only to the services it is given (--server, --map-server): the application's
  // defaults would have the firm service's registration, which every start of the application sends,
  // go to whatever listens on the local devserver's port. An address that is not http or https fails
  // at once, without connecting anywhere.
  platform::setServiceAddresses({.updateServer = "", .mapServer = "", .apiServer = ""});
  return citykit::dispatchCommand("cityctl", argc, argv);
}
