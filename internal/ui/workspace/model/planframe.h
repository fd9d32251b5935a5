// The frames of a model document's hand edits: its own coordinates (where
// hand-placed holes and supports are kept, so that they follow the model
// through every turn and shape change), the plate as the model is placed
// on it, and the frame of the preparation plan (turned, scaled, centred on
// the origin on z = 0); and the hand edits as the plan takes them.
#pragma once

#include <utility>
#include <vector>

#include "hollow/hollow.h"
#include "mesh/mesh.h"
#include "support/support.h"

namespace ui {

struct meshDoc;

// Object space to the plan frame: rotated by the current orientation,
// scaled, centred on x and y with its lowest point at z = 0.
struct planMaps {
  mesh::Rot R;
  float k = 1;
  mesh::Vec o;
  mesh::Vec point(const mesh::Vec& p) const;
  // The rotated normal made unit length (a zero vector stays zero).
  mesh::Vec normal(const mesh::Vec& n) const;
};
planMaps toPlanModel(const meshDoc& d);

// The radius of the keep-out sphere a removed support leaves, mm.
inline constexpr float kRemovedRadiusMM = 1.5f;

// The hand edits in the plan frame: the points added by hand and keep-out
// spheres where supports were removed.
std::pair<std::vector<support::Point>, std::vector<support::Keep>> supportEdits(const meshDoc& d);
// The hand-placed holes in the plan frame.
std::vector<hollow::Drill> drillsOnModel(const meshDoc& d);

// Object-space point of a plate point, and back (as the model is placed).
mesh::Vec modelPoint(const meshDoc& d, const mesh::Vec& p);
mesh::Vec platePoint(const meshDoc& d, const mesh::Vec& p);

}  // namespace ui
