#pragma once
// Two stops and a route beyond the edge of a synthetic city that nothing else reaches: the planner's
// fixtures and benchmarks use it for queries without an itinerary. The island's stop ids are the
// largest of the city.

class SQDB;

namespace citykit {

struct SynthCity;
bool addTransitIsland(SQDB& db, const SynthCity& city);

}  // namespace citykit
