// The paint data of a model document: per-triangle paint classes, their
// edge-neighbour flood fill, the stroke undo, the protect entries the
// orientation search scores against and the support mask of the preparation.
#include "ui/workspace/model/paint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

#include "core/text.h"
#include "ui/workspace/model/document.h"

namespace ui {
namespace {

// Neighbouring triangles whose unit normals meet at more than this angle
// are on opposite sides of a sharp edge.
const float kSharpCos = float(std::cos(0.6108652381980153));  // 35°

// The larger index fills the high 32 bits, so both directions of an edge give one key: 7,2 and 2,7
// both become 7 << 32 | 2.
uint64_t edgeKey(uint32_t a, uint32_t b) {
  const uint64_t lo = std::min(a, b), hi = std::max(a, b);
  return hi << 32 | lo;
}

bool sameEdge(const mesh::Triangle& t, int k, uint64_t key) {
  return edgeKey(t[size_t(k)], t[size_t((k + 1) % 3)]) == key;
}

// The smallest distance from h to the centroid and the corners of triangle i.
float nearestTo(const mesh::Mesh& m, size_t i, mesh::Vec h) {
  const std::array<mesh::Vec, 3> c = m.Tri(i);
  const mesh::Vec centroid = c[0].Add(c[1]).Add(c[2]).Scale(1.0f / 3);
  float d = centroid.Sub(h).Len();
  for (const mesh::Vec& p : c) d = std::min(d, p.Sub(h).Len());
  return d;
}

}  // namespace

float protectWeight(uint8_t cls) {
  switch (cls) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 3:
      return 10;
    default:
      return 0;
  }
}

std::vector<uint8_t> upFacingPaint(const mesh::Mesh& m) {
  std::vector<uint8_t> out(m.T.size(), 0);
  for (size_t i = 0; i < out.size(); i++) {
    if (mesh::TriNormal(m.Tri(i)).Z > 0.9f) out[i] = 3;
  }
  return out;
}

std::vector<std::array<int32_t, 3>> edgeNeighbours(const mesh::Mesh& m) {
  const size_t n = m.T.size();
  std::vector<std::array<int32_t, 3>> nb(n, {-1, -1, -1});
  std::unordered_map<uint64_t, int32_t> first;
  // A closed mesh has three edges for every two triangles, so 12 triangles need 18 entries.
  first.reserve(n + n / 2);
  for (size_t t = 0; t < n; t++) {
    const mesh::Triangle& tri = m.T[t];
    for (int j = 0; j < 3; j++) {
      nb[t][size_t(j)] = -1;
      const uint64_t key = edgeKey(tri[size_t(j)], tri[size_t((j + 1) % 3)]);
      auto [it, fresh] = first.try_emplace(key, int32_t(t));
      if (fresh) continue;
      const int32_t f = it->second;
      nb[t][size_t(j)] = f;
      // The back link is overwritten by each later triangle. With 0, 1 and 2 on one edge, 1 and 2
      // point to 0, and 0 ends up pointing to 2.
      const mesh::Triangle& ft = m.T[size_t(f)];
      for (int k = 0; k < 3; k++)
        if (sameEdge(ft, k, key)) nb[size_t(f)][size_t(k)] = int32_t(t);
    }
  }
  return nb;
}

bool takeProjectPaint(meshDoc& d, const std::vector<uint8_t>& paint) {
  // Entries are matched to triangles by index alone, so a list of another length cannot be used.
  if (paint.empty() || paint.size() != d.full0.T.size()) return false;
  d.paint = paint;
  d.paintGen = 1;
  d.syncProtect();
  return true;
}

const std::vector<std::array<int32_t, 3>>& meshDoc::adjacency() {
  // An empty list means not built yet. Only vertex indices are read, so a change of shape, which
  // moves vertices, leaves the neighbours valid.
  if (adj.empty() && !full0.T.empty()) adj = edgeNeighbours(full0);
  return adj;
}

// The hit triangle is painted without a reach test, and triangles that already have the class are
// still crossed, so a dab can grow past earlier paint. The radius is divided by the scale: 3 mm at
// scale 2 reaches 1.5 mesh units.
bool meshDoc::paintAt(const paintReach& b, int tri, uint8_t cls, mesh::Vec hit) {
  const size_t n = full0.T.size();
  if (tri < 0 || size_t(tri) >= n || full.T.size() != n) return false;
  if (paint.size() != n) paint.assign(n, 0);
  const auto& nb = adjacency();
  // The radius in mesh units; a degenerate scale reaches no neighbour.
  const float r = scale > 0 ? b.radius / scale : 0;
  bool changed = false;
  std::unordered_set<int32_t> seen{tri};
  std::vector<int32_t> stack{tri};
  while (!stack.empty()) {
    const int32_t t = stack.back();
    stack.pop_back();
    if (paint[size_t(t)] != cls) {
      paint[size_t(t)] = cls;
      changed = true;
    }
    const mesh::Vec nt = mesh::TriNormal(full.Tri(size_t(t)));
    for (int32_t m : nb[size_t(t)]) {
      if (m < 0 || seen.count(m)) continue;
      // The angle is tested between neighbours, not against the first triangle, so paint can
      // follow a gentle curve all the way round. A refused neighbour is not marked as seen and may
      // still be reached across another edge.
      if ((b.sharp || b.fill) && nt.Dot(mesh::TriNormal(full.Tri(size_t(m)))) < kSharpCos) continue;
      if (!b.fill && nearestTo(full, size_t(m), hit) > r) continue;
      seen.insert(m);
      stack.push_back(m);
    }
  }
  if (changed) paintGen++;
  return changed;
}

// Stores the paint as it stands, so it has to run before a stroke changes anything.
void meshDoc::pushPaint() {
  paintUndo.push_back(paint);
  if (paintUndo.size() > kPaintUndoDepth)
    paintUndo.erase(paintUndo.begin(), paintUndo.end() - ptrdiff_t(kPaintUndoDepth));
}

void meshDoc::undoPaint() {
  if (paintUndo.empty()) return;
  paint = std::move(paintUndo.back());
  paintUndo.pop_back();
  paintGen++;
  // The protect entries must be rebuilt first, because setRot scores the unchanged rotation
  // against them.
  syncProtect();
  setRot(curName, cur.Rot());
}

std::vector<uint8_t> meshDoc::supportMask() const {
  // Erasing leaves a full list of zeros, which counts as no paint here.
  for (uint8_t c : paint)
    if (c != 0) return paint;
  return {};
}

std::pair<int, double> meshDoc::painted() const {
  int count = 0;
  double area = 0;
  const size_t n = std::min(paint.size(), full.T.size());
  for (size_t t = 0; t < n; t++) {
    if (paint[t] == 0) continue;
    const std::array<mesh::Vec, 3> c = full.Tri(t);
    count++;
    area += double(mesh::TriCross(c[0], c[1], c[2]).Len()) / 2;
  }
  // Areas grow with the square of the scale: 10 mm² of mesh at scale 2 counts as 40 mm².
  return {count, area * double(scale) * double(scale)};
}

void meshDoc::syncProtect() {
  opt.Protect.clear();
  const size_t n = std::min(paint.size(), full.T.size());
  const float k2 = scale * scale;
  for (size_t t = 0; t < n; t++) {
    if (paint[t] == 0) continue;
    const std::array<mesh::Vec, 3> c = full.Tri(t);
    const mesh::Vec cross = mesh::TriCross(c[0], c[1], c[2]);
    const float len = cross.Len();
    // A triangle without area has no normal, and dividing by its zero length would put invalid
    // numbers into the scoring.
    if (len == 0) continue;
    opt.Protect.push_back({cross.Scale(1 / len), len / 2 * k2, protectWeight(paint[t])});
  }
}

}  // namespace ui
