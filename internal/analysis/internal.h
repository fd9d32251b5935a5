// Internal building blocks of the layer analysis, shared by the driver, the
// voxel volume and the per-layer queries: run layers, island search, the
// background of a layer with its holes, the links between the holes of
// neighbouring layers, and the builder that joins them into cavities.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "core/result.h"
#include "slice/slice.h"

namespace analysis::detail {

// Bytes a list has taken, used or not.
template <class T>
size_t capacityBytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

// The lit runs of one layer. row[y] is the index of the first run of row y;
// row has ResY + 1 entries, the last equal to runs.size(). Reused from layer to
// layer, so its lists keep their capacity.
struct RunLayer {
  std::vector<Run> runs;
  std::vector<int32_t> row;

  size_t rows() const { return row.empty() ? 0 : row.size() - 1; }
  size_t bytes() const { return capacityBytes(runs) + capacityBytes(row); }
};

// Fails when the file has no codec or a grid that runs cannot address.
core::Status checkGrid(const slice::File& file);
// Reads the encoded image of layer i and turns it into runs.
core::Status readRuns(const slice::File& file, int64_t i, RunLayer& out);
// Turns an encoded layer image into runs on the printer's grid.
core::Status runsFromEnc(const slice::File& file, std::string_view enc, RunLayer& out);
// The same, also giving the sum of the image's grey levels (the codec's
// LitSum) from the same pass over the bytes.
core::Result<int64_t> runsAndLitSumFromEnc(const slice::File& file, std::string_view enc,
                                           RunLayer& out);

// Scratch space of the island search, kept by the caller between layers.
struct IslandScratch {
  // One connected region while it is measured; a supported one is measured
  // no further.
  struct Component {
    bool supported = false;
    int64_t pixels = 0;
    double sx = 0, sy = 0;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  };
  std::vector<int32_t> parents;  // union-find over the runs
  std::vector<int32_t> compOf;   // per run: its component
  std::vector<Component> comps;

  size_t bytes() const {
    return capacityBytes(parents) + capacityBytes(compOf) + capacityBytes(comps);
  }
};

// The islands of a layer against the layer below, in the order of their
// first runs.
std::vector<IslandShape> findIslands(const slice::File& file, int64_t layer, const RunLayer& below,
                                     const RunLayer& cur, IslandScratch& scratch, bool withRuns);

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
  std::vector<HoleRec> holes;       // hole records by hole number; a link takes them over
  size_t holeCount = 0;             // number of holes, also once the records are taken
  std::vector<int32_t> shapeStart;  // hole h's runs are shapeRuns[shapeStart[h], shapeStart[h+1])
  std::vector<int32_t> shapeRuns;   // indices into bg grouped by hole, row order within a hole
  std::vector<int32_t> parents;     // union-find scratch
  std::vector<int32_t> number;      // scratch
  bool withShapes = false;

  size_t bytes() const {
    return capacityBytes(bg) + capacityBytes(hole) + capacityBytes(row) + capacityBytes(empty) +
           capacityBytes(holes) + capacityBytes(shapeStart) + capacityBytes(shapeRuns) +
           capacityBytes(parents) + capacityBytes(number);
  }
  // The k-th background run in hole order.
  const Run& shapeRun(int32_t k) const { return bg[static_cast<size_t>(shapeRuns[k])]; }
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

// How holes are linked; every way gives the same link.
enum class LinkBy {
  Cheaper,  // whichever of the two below takes fewer steps for the layers
  Sweep,    // one sweep over the background of the rows that hold holes
  Queries,  // a search of the other layer's row per hole run
};

// Links the holes of cur to those of prev; the link takes over cur's hole
// records.
HoleLink linkHoles(const EmptyLayer& prev, EmptyLayer& cur, bool hasPrev,
                   LinkBy by = LinkBy::Cheaper);

// Bytes a link holds, for bounding what waits to be joined.
size_t linkBytes(const HoleLink& link);

// The cavities of a print with the holes and areas of every layer.
struct CavityResult {
  std::vector<Cavity> cavities;
  std::vector<std::vector<HoleSpan>> holes;  // per layer
  std::vector<double> area;                  // per layer, mm²
};

// Joins the linked holes of the layers, taken one layer at a time from the
// plate up, into cavities. It holds only the cavities that reach the last
// layer taken, the finished ones that will be reported, and per layer the
// spans of holes whose cavity is not known to be open towards the plate, so
// a layer's link can go as soon as it is taken. The result is the same as
// joining all layers at once.
class CavityBuilder {
 public:
  CavityBuilder(const slice::File& file, size_t layers);
  // Takes the link of the next layer.
  void add(const HoleLink& link);
  // After the last layer: the cavities numbered by their lowest layer, then
  // hole order, and every layer's reported holes and their area.
  CavityResult finish();

 private:
  // One cavity while it is gathered.
  struct Acc {
    int64_t id = 0;         // its label; labels of cavities joined into it lead to it
    int32_t firstHole = 0;  // hole number of its first hole, in c.FirstLayer
    int32_t maxHole = 0;    // hole number of its largest hole, in c.MaxLayer
    bool up = false;        // open towards the film
    bool down = false;      // open towards the plate: not reported
    Cavity c;
  };
  // Holes of one layer whose cavities were not known to be open towards the
  // plate when the layer was taken, by label: hole first + k has label
  // id + k * step and pixels each (step 1) or all of them pixels (step 0).
  struct LabelSpan {
    int32_t first = 0;
    int32_t count = 0;
    int64_t id = 0;
    int64_t pixels = 0;
    int32_t step = 0;
  };

  // The cavities to report, in the order they finished, each with the hole
  // number of its first hole. They are kept in blocks that the allocator
  // maps each on its own, so that handing them over frees them block by
  // block: a print of millions of cavities needs room for them once, not
  // twice.
  class Finished {
   public:
    struct Entry {
      Cavity c;
      int32_t firstHole = 0;
    };
    size_t size() const { return size_; }
    Entry& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    void push_back(const Entry& e);
    // The cavities in their order, leaving this empty.
    std::vector<Cavity> take();

   private:
    static constexpr size_t kBlock = size_t(1) << 19;  // entries per block, above 32 MiB
    std::vector<std::vector<Entry>> blocks_;
    size_t size_ = 0;
  };

  static bool extend(std::vector<LabelSpan>& out, int32_t hole, int64_t id, int64_t pixels);
  int32_t newAcc(int64_t layer, int32_t hole);
  void addHole(Acc& a, int64_t layer, int32_t hole, const HoleRec& r, double thickness);
  void join(Acc& into, Acc& from);
  void close(int32_t slot);
  void labelLayer(const HoleLink& link);
  int64_t fate(int64_t id);

  const slice::File& file_;
  double pixelArea_ = 0;
  int64_t layers_ = 0;
  int64_t taken_ = 0;
  std::vector<Acc> pool_;                      // gathered cavities by slot
  std::vector<int32_t> free_;                  // slots of the pool free for reuse
  std::vector<int32_t> open_;                  // slot of each hole of the last layer taken
  std::vector<int64_t> label_;                 // per label: a later label, itself, or its fate
  Finished reported_;                          // finished, not open towards the plate
  std::vector<std::vector<LabelSpan>> spans_;  // per layer
  std::vector<int32_t> joined_, to_, next_;    // scratch
};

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
inline void unite(std::vector<I>& p, I a, I b) {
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
