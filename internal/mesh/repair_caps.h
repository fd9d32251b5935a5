// The caps of the repair: a hole is closed only in its own plane, and only
// where the cap keeps at least the volume that slicing the open mesh gives
// (the slicer closes each layer's open contour with straight segments).
// Nothing here is used outside the repair and its tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "mesh/mesh.h"

namespace mesh {

// A loop is flat when no corner lies farther from its best-fitting plane
// than kFlatShare of the diagonal of its box plus kFlatMM (mm).
constexpr double kFlatShare = 0.01;
constexpr double kFlatMM = 0.02;

// The cap of a loop (v0 → … → vk−1 as the mesh runs along it): triangles
// through its corners in its own plane, wound so that every cap edge pairs
// with one of the loop's edges. Empty when the loop is not flat or spans no
// area: such a hole is left to the slicer.
std::vector<Triangle> capOf(const Mesh& m, const std::vector<uint32_t>& loop);

// A cap may leave its part less volume than the slicer gives the part with
// the loop open by no more than kVolumeShare of the part's volume plus
// kVolumeMM3.
constexpr double kVolumeShare = 0.01;
constexpr double kVolumeMM3 = 0.001;

// Whether the cap keeps the volume the slicer gives the open loop: the part
// with the cap, of volume partVolume (signed by its winding: an inside-out
// part is judged as the slicer turns it), encloses no less than the part
// sliced with the loop open, within the tolerance above.
bool capKeepsVolume(const Mesh& m, const std::vector<uint32_t>& loop, std::span<const Triangle> cap,
                    double partVolume);

// The volume (mm³) that the slicer's straight closing of the open loop adds
// to each layer, integrated over height, in the mesh's winding and about the
// point o (only differences taken about the same point mean anything); NaN
// where the loop crosses a height too often to follow.
double closingVolume(const Mesh& m, const std::vector<uint32_t>& loop, Vec o);
// The same for the cap's triangles: what they add to each layer's area,
// integrated over height, about the point o.
double capVolume(const Mesh& m, std::span<const Triangle> cap, Vec o);

}  // namespace mesh
