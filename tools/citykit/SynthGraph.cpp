#include "citykit/SynthCity.h"

namespace citykit {

// Filled by the route graph writer.
void writeSynthGraph(SQDB&, const SynthCity&) {}

}  // namespace citykit
