#include "citykit/SynthCity.h"

namespace citykit {

// Filled by the map writer.
void writeSynthMap(SQDB&, const SynthCity&) {}

}  // namespace citykit
