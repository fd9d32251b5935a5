// Internal building blocks of the layer analysis, shared by the driver, the
// voxel volume and the per-layer queries: run layers, island search, the
// background of a layer with its holes, and the links between the holes of
// neighbouring layers.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "core/result.h"
#include "slice/slice.h"

namespace analysis::detail {

// The lit runs of one layer. row[y] is the index of the first run of row y;
// row has ResY + 1 entries, the last equal to runs.size(). Reused from layer to
// layer, so its lists keep their capacity.
struct RunLayer {
  std::vector<Run> runs;
  std::vector<int32_t> row;

  size_t rows() const { return row.empty() ? 0 : row.size() - 1; }
};

// Fails when the file has no codec or a grid that runs cannot address.
core::Status checkGrid(const slice::File& file);
// Reads the encoded image of layer i and turns it into runs.
core::Status readRuns(const slice::File& file, int64_t i, RunLayer& out);
// Turns an encoded layer image into runs on the printer's grid.
core::Status runsFromEnc(const slice::File& file, std::string_view enc, RunLayer& out);

// The islands of a layer against the layer below. parents is scratch space
// kept by the caller between calls.
std::vector<IslandShape> findIslands(const slice::File& file, int64_t layer, const RunLayer& below,
                                     const RunLayer& cur, std::vector<int32_t>& parents,
                                     bool withRuns);

// One enclosed hole of a layer while it is measured.
struct HoleRec {
  int64_t pixels = 0;
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  double sx = 0, sy = 0;
  bool down = false;  // touches outside-connected background of the layer below
};

// The background (unlit runs) of one layer and its holes.
struct EmptyLayer {
  std::vector<Run> bg;              // background runs in row order
  std::vector<int32_t> hole;        // per background run: hole number, -1 when outside
  std::vector<int32_t> row;         // per-row start indices into bg (rows + 1 entries)
  std::vector<uint8_t> empty;       // per row: 1 when the row has no lit pixel
  std::vector<HoleRec> holes;       // hole records by hole number
  std::vector<int32_t> shapeStart;  // hole h's runs are shapeRuns[shapeStart[h], shapeStart[h+1])
  std::vector<Run> shapeRuns;       // background runs grouped by hole, row order within a hole
  std::vector<int32_t> parents;     // union-find scratch
  bool withShapes = false;

  size_t rows() const { return empty.size(); }
  // True when the run (of a neighbouring layer's hole) touches background of
  // this layer connected to the outside; every enclosed hole it touches is
  // passed to onHole.
  template <class F>
  bool touch(const Run& r, F&& onHole) const;
  bool touch(const Run& r) const {
    return touch(r, [](int32_t) {});
  }
};

// Fills el with the background and holes of a layer of the given width.
void findHoles(const RunLayer& layer, int32_t width, EmptyLayer& el, bool withShapes);

// The holes of one layer with their links to the previous layer.
struct HoleLink {
  std::vector<HoleRec> holes;                      // with down filled in
  std::vector<std::pair<int32_t, int32_t>> edges;  // [previous hole, this hole], each once
  std::vector<int32_t> prevUp;                     // previous holes open towards this layer
};

HoleLink linkHoles(const EmptyLayer& prev, const EmptyLayer& cur, bool hasPrev);

// Joins the linked holes of all layers into cavities.
struct CavityResult {
  std::vector<Cavity> cavities;
  std::vector<std::vector<HoleRef>> holes;  // per layer
  std::vector<double> area;                 // per layer, mm²
};
CavityResult cavities(const slice::File& file, const std::vector<HoleLink>& links);

// Union-find find with path halving.
template <class I>
I findRoot(std::vector<I>& p, I i) {
  while (p[i] != i) {
    p[i] = p[p[i]];
    i = p[i];
  }
  return i;
}
// Union: the smaller root becomes the parent of the larger.
template <class I>
void unite(std::vector<I>& p, I a, I b) {
  a = findRoot(p, a);
  b = findRoot(p, b);
  if (a == b) return;
  if (a < b)
    p[b] = a;
  else
    p[a] = b;
}

template <class F>
bool EmptyLayer::touch(const Run& r, F&& onHole) const {
  if (r.Y < 0 || static_cast<size_t>(r.Y) >= rows() || empty[r.Y]) return true;
  // Background runs of a row are disjoint and ascending, so the first one
  // that can overlap is found by binary search on X1.
  const Run* first = bg.data() + row[r.Y];
  const Run* last = bg.data() + row[r.Y + 1];
  const Run* p = first;
  size_t n = static_cast<size_t>(last - first);
  while (n > 0) {
    size_t half = n / 2;
    if (p[half].X1 <= r.X0) {
      p += half + 1;
      n -= half + 1;
    } else {
      n = half;
    }
  }
  bool outside = false;
  for (; p < last && p->X0 < r.X1; ++p) {
    int32_t h = hole[p - bg.data()];
    if (h < 0)
      outside = true;
    else
      onHole(h);
  }
  return outside;
}

}  // namespace analysis::detail
