// The slicer: cuts a whole plate of meshes (objects, supports, rafts) with
// horizontal planes, unites their cross-sections, rasterises them onto the
// printer's pixel grid and encodes each layer as a PW0 image with its lit
// pixel count. Used by preparation (the job and the preview slice), hollowing
// (voxelising a model) and support placement (island starts).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "core/parallel.h"
#include "core/result.h"
#include "mesh/mesh.h"

namespace slicer {

// The pixel grid in plate millimetres: pixel (c, r) covers
// c·PxX <= x < (c + 1)·PxX and r·PxY <= y < (r + 1)·PxY. A pixel is lit when
// its centre lies inside the cross-section.
struct Raster {
  int W = 0, H = 0;         // pixels per row, rows
  double PxX = 0, PxY = 0;  // pixel size, mm
  bool FlipY = false;       // encode rows from the last (largest y) to the first

  double PlateW() const { return W * PxX; }
  double PlateH() const { return H * PxY; }
};

// A half-open run [X0, X1) of lit pixel columns of one row.
struct Span {
  int32_t X0 = 0, X1 = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// The per-row clipping callback (hollow interiors). It gets the layer index,
// the raster row (counted before any flip), the layer's sampling height in mm
// and the row's lit spans of the clippable meshes in increasing order of X0,
// and leaves in `spans` the spans that stay lit, in increasing order of X0
// (overlaps are tolerated, spans beyond the row are clamped). It is called
// from all slicing workers at once, only for rows with at least one span, and
// must keep no reference to `spans`.
using Clip = std::function<void(int layer, int row, double z, std::vector<Span>& spans)>;

// One sliced layer: the PW0-encoded W x H image (greys 0 and 255 only) and its
// number of lit pixels.
struct Layer {
  std::string Image;
  int64_t Lit = 0;
};

// Done and Total counters; Total is set to the number of layers before slicing
// starts and Done grows by one per finished layer (never reset here).
using Progress = core::Progress;

// What one slicing leaves for the next slicing of the same plate: a
// fingerprint per layer of everything its image is made from (the layer's
// triangles with their corners, the grid, the layer height and count), and
// the images, which the caller moves in before the next call. That call
// takes over every layer whose fingerprint is unchanged instead of slicing
// it again, so it must use the same clip; it then holds the new
// fingerprints and no images.
struct Earlier {
  using Key = std::array<uint64_t, 2>;
  Key Plate = {0, 0};
  std::vector<Key> Keys;
  std::vector<Layer> Layers;
  // Per layer of the last call: 1 where it took the earlier image over.
  std::vector<uint8_t> TakenOver;
};

struct Options {
  slicer::Raster Raster;
  double LayerHeight = 0.05;    // mm
  int Layers = 0;               // layers to produce; <= 0: as many as the top needs
  slicer::Clip Clip;            // none: nothing is clipped
  std::vector<bool> Unclipped;  // per mesh: never passed through Clip (when Clip is set)
  int Workers = 0;              // 0: one per logical processor
  // Layers of an earlier call to take over where nothing changed, and where
  // this call leaves its fingerprints; none: every layer is sliced.
  slicer::Earlier* Earlier = nullptr;
  // Per mesh: fingerprinted per layer from its triangles, because it changes
  // in places between calls (supports); other meshes are fingerprinted once
  // as a whole.
  std::vector<bool> Changing;
};

// Slices the meshes (in plate millimetres) together. Layer i is the
// cross-section at z = (i + 0.5)·LayerHeight. Inside-out meshes are repaired,
// open contours closed per layer and overlapping meshes united. Nothing to
// slice gives an empty list; a stop request gives the cancellation error and
// no layers. A non-positive layer height or a plate needing more than
// kMaxLayers layers is an error.
core::Result<std::vector<Layer>> Slice(std::stop_token stop,
                                       std::span<const mesh::Mesh* const> meshes,
                                       Progress* progress, const Options& opt);
core::Result<std::vector<Layer>> Slice(std::stop_token stop, std::span<const mesh::Mesh> meshes,
                                       Progress* progress, const Options& opt);

// The height layer i of layers h mm apart is cut at: (i + 0.5)·h, worked out
// in double precision and used in single precision, like every vertex. A
// triangle belongs to a layer when zmin < SampleZ <= zmax: a corner on the
// plane counts as above it, so the triangles ending on the plane cut it and
// those starting there do not. Listing the triangles of a layer and cutting
// them both use this value and this rule.
inline float SampleZ(int64_t i, double h) {
  return static_cast<float>((static_cast<double>(i) + 0.5) * h);
}

// The most layers one call produces.
inline constexpr int64_t kMaxLayers = 1'000'000;

}  // namespace slicer
