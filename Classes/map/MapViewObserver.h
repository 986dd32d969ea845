#pragma once
// What the map view tells whoever owns it: what a tap landed on, that a finger moved the map, that it
// is moving, and the level and place it shows. The view looks nothing up for a tap; its owner decides
// what the tap shows and answers whether it showed something. Every call does nothing by default (a
// house or stop tap then showed nothing), so a view without an owner, as in the tools, stays quiet.

#include "core/CameraItem.h"

class MapViewObserver {
 public:
  virtual ~MapViewObserver() = default;

  // A traffic-camera icon was tapped (cameras are tested first).
  virtual void mapDidTapCamera(const CameraItemPtr& camera) { (void)camera; }
  // A house was tapped (group 0: none). True when that showed something: the flag then drops onto
  // the house; otherwise the view counts a new selection round.
  virtual bool mapDidTapHouse(int houseId, int houseGroupId) {
    (void)houseId;
    (void)houseGroupId;
    return false;
  }
  // A stop near the finger was tapped. True when it was shown (the view then marks it as the selected
  // stop and drops the flag onto it); false lets the tap try the next stop near the finger.
  virtual bool mapDidTapStop(int stopGuid) {
    (void)stopGuid;
    return false;
  }
  // A road line near the finger was tapped (group 0: none).
  virtual void mapDidTapRoad(int roadId, int roadGroupId) {
    (void)roadId;
    (void)roadGroupId;
  }

  // A finger panned the map or zoomed it in with a double tap.
  virtual void mapMovedByHand() {}
  // A frame is drawn while the map moves, flings or zooms.
  virtual void mapIsMoving() {}
  // The level shown is now `zoom`.
  virtual void mapDidChangeZoom(int zoom) { (void)zoom; }
  // The point at the middle of the view, in level units at the level's own scale.
  virtual void mapDidChangeCentre(float x, float y) {
    (void)x;
    (void)y;
  }
};
