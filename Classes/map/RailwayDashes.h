#pragma once
// White dashes drawn over a railway: 5 level units of dash, 5 of gap, the phase running on along
// each polyline of the layer's segments.

#include <cstddef>

#include "map/MapLayer.h"

// A layer whose dashes would pass this many points gets no more (a hostile or absurdly long line).
constexpr size_t kMaxTrainPoints = 1 << 18;

// Fills TrainVerts and TrainCount of a line layer from its LineVerts and LineIndices.
// Returns false when the dashes were cut short at kMaxTrainPoints.
bool BuildTrainDashes(MapLayer& layer);
