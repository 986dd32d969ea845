#include "citykit/Command.h"

int main(int argc, char** argv) { return citykit::dispatchCommand("cityctl", argc, argv); }
