// Fingerprints of what a layer image is made from, so a slicing can take
// over the unchanged layers of an earlier slicing of the same plate.
#pragma once

#include <cstdint>
#include <vector>

#include "slicer/layer.h"
#include "slicer/slicer.h"

namespace slicer {

// A 128-bit running hash of 64-bit words (two independently mixed lanes).
class hasher {
 public:
  void add(uint64_t w);
  void add(float a, float b);
  Earlier::Key key() const { return {a_, b_}; }

 private:
  uint64_t a_ = 0x243F6A8885A308D3ull, b_ = 0x13198A2E03707344ull;
};

// The fingerprint of everything but the triangles: grid, layer height and
// layer count.
Earlier::Key plateKey(const Raster& r, double layerHeight, int64_t layers);

// Each mesh's fingerprint as a whole (its taken triangles and their
// corners), zero for the changing meshes, which are fingerprinted per layer.
// Computed on `workers` threads (0: all).
std::vector<Earlier::Key> meshKeys(const plate& pl, const std::vector<bool>& changing, int workers);

// The fingerprint of a layer that is always sliced anew: one with more than
// kMostChanging triangles of a changing mesh (a dense field of columns),
// where renumbering its corners would cost about as much as slicing it and
// the numbering table would hold megabytes per worker.
inline constexpr Earlier::Key kNone = {0, 0};
inline constexpr size_t kMostChanging = 16384;

// Reusable buffers of one worker's layer fingerprints.
struct fingerprinter {
  std::vector<uint64_t> seen;  // open addressing: (vertex index + 1) << 32 | number

  // The fingerprint of layer j from its triangle list (in triangle order).
  // A whole mesh's part of the list follows from the mesh, the layer and
  // the plate key; a changing mesh's part is its triangles with their
  // corners renumbered, keeping what the slicing compares (which corners
  // are the same and which of a triangle's corners has the smaller index)
  // whatever the mesh's other vertices are.
  Earlier::Key layer(const plate& pl, const Earlier::Key& plateKey,
                     const std::vector<Earlier::Key>& meshes, const std::vector<bool>& changing,
                     int64_t j, const uint32_t* ids, size_t count);
};

}  // namespace slicer
