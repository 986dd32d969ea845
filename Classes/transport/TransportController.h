#pragma once
// Route planning and the stop and route search: the two points, the results and the planner.

#include <memory>

#include "core/CheckPointItem.h"
#include "transport/PathFinding.h"

class TransportController {
 public:
  TransportController();
  ~TransportController();

  // Forgets the results of the previous city.
  void Clear();

  CheckPointItemPtr FirstPointItem;
  CheckPointItemPtr SecondPointItem;
  std::unique_ptr<PathFinding> pathFinding;
};
