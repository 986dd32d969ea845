#pragma once
// Route planning and the stop and route search: the two points, the results and the planner.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckPointItem.h"
#include "transport/PathFinding.h"

class TransportController {
 public:
  TransportController();
  ~TransportController();

  // Forgets the results of the previous city.
  void Clear();

  // The stop search (kind 0) or the route-number search (kind 1). Interim: until the transport
  // search is built, the searches asked for are only kept here, in order.
  void ShowSearchBusStop(const std::string& text, int kind);
  std::vector<std::pair<std::string, int>> AskedSearches;

  CheckPointItemPtr FirstPointItem;
  CheckPointItemPtr SecondPointItem;
  std::unique_ptr<PathFinding> pathFinding;
};
