// Private working types of the slicer: the triangles taken into slicing and
// one worker's reusable buffers, with the slicing of one layer on them.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "format/pw0/pw0.h"
#include "mesh/mesh.h"
#include "slicer/slicer.h"

namespace slicer {

// One triangle taken into slicing, winding already repaired. Left unset
// when made without values (see unset).
struct tri {
  uint32_t v[3];
  float zmin, zmax;
  bool keep;  // belongs to an unclipped mesh
};

// An allocator whose containers leave new elements of plain types unset
// when they grow: the plate's triangle list (tens of megabytes) is written
// right after on all workers, so its pages are first touched there rather
// than by one thread clearing them.
template <class T>
struct unset : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = unset<U>;
  };
  unset() = default;
  template <class U>
  unset(const unset<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

struct pt {
  float x = 0, y = 0;
};

// One cut segment of a triangle with the layer plane, from the point on its
// down edge (key `from`) to the point on its up edge (key `to`). Edge keys
// hold the smaller vertex index in the high 32 bits.
struct seg {
  uint64_t from = 0, to = 0;
  pt p, q;
  int32_t next = -1;
  bool hasPrev = false, done = false;
};

// An open contour.
struct chain {
  pt start, end;
};

// A contour passing a pixel-row centre.
struct crossing {
  int32_t row = 0;
  float x = 0;
  int8_t w = 0;
  bool keep = false;
};

// What every worker reads: the concatenated vertices and the taken
// triangles, with where each mesh's triangles and vertices start (one entry
// more than meshes).
struct plate {
  std::vector<mesh::Vec> verts;
  std::vector<tri, unset<tri>> tris;
  std::vector<uint32_t> firstTri, firstVert;
};

// One worker's buffers, reused from layer to layer.
class scratch {
 public:
  // Slices one layer at height z (single precision) from the listed
  // triangles.
  Layer layer(const plate& pl, const Options& opt, int index, float z, const uint32_t* ids,
              size_t count);

 private:
  void cutSegments(const plate& pl, float z);
  void closeContours();
  bool edgeRows(pt a, pt b, int32_t& r0, int32_t& r1, int8_t& w) const;
  void rowCrossings(int32_t H);
  void spansOf(const crossing* c, size_t n, bool keep, std::vector<Span>& out) const;

  const Raster* raster_ = nullptr;
  // One contour edge of the layer to cross with the pixel rows.
  struct edge {
    pt a, b;
    bool keep = false;
    int8_t w = 0;             // winding sign
    int32_t r0 = 0, r1 = -1;  // rows crossed; none when r1 < r0
  };
  std::vector<edge> edges_;
  std::vector<crossing> byRow_;
  std::vector<int32_t> rowStart_, rowStartFill_;
  std::vector<seg> segs_;
  std::vector<seg> closing_;
  std::vector<chain> chains_;
  std::vector<bool> taken_;
  std::vector<uint32_t> slots_;  // edge key -> segment, open addressing
  std::vector<uint32_t> pass_;   // triangle indices of the current pass
  bool keep_ = false;
  std::vector<Span> spans_, unclipped_;
  pw0::Builder builder_;
};

}  // namespace slicer
