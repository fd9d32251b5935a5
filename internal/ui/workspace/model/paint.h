// The paint data of a model document: one paint class per triangle of the
// loaded mesh (0 none, 1 "Tiny tips", 2 "Avoid", 3 "Never"), which the
// orientation search scores against and the support generation keeps
// supports off. The document's paint members are defined in paint.cpp; the
// brush that paints is the paint room's (paint/brush.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/mesh.h"

namespace ui {

struct meshDoc;

// How far one dab of paint reaches over the surface: within the radius (mm
// on the placed model) of the hit point, not across sharp edges when asked,
// or over the whole smooth area around it (fill).
struct paintReach {
  float radius = 0;
  bool sharp = false;
  bool fill = false;
};

// The most stroke snapshots a model keeps.
inline constexpr size_t kPaintUndoDepth = 30;

// The protect weight of a paint class: 1, 3 and 10 for classes 1, 2 and 3
// (10 or more keeps every support off); 0 for anything else.
float protectWeight(uint8_t cls);
// A paint list for m: class 3 (protected) on every triangle whose unit
// normal points up (z above 0.9), 0 on the others.
std::vector<uint8_t> upFacingPaint(const mesh::Mesh& m);
// The edge neighbours of every triangle (−1 where an edge has none); an
// edge shared by more than two triangles links each later one to the first.
std::vector<std::array<int32_t, 3>> edgeNeighbours(const mesh::Mesh& m);
// Takes a project's stored paint when it has one entry per triangle (then
// paintGen is 1) and refreshes the protect entries; false when it was not
// taken.
bool takeProjectPaint(meshDoc& d, const std::vector<uint8_t>& paint);

}  // namespace ui
