// Holes (enclosed unlit regions) of each layer, their links to the layer
// below, and the cavities they form across layers.
#include <algorithm>
#include <numeric>

#include "analysis/internal.h"

namespace analysis {

std::string_view String(CavityKind kind) {
  return kind == CavityKind::ResinTrap ? "resin trap" : "suction cup";
}

namespace detail {

namespace {

// Appends the unlit gaps of every row and records the empty rows.
void collectBackground(const RunLayer& layer, int32_t width, EmptyLayer& el) {
  const size_t rows = layer.rows();
  el.row.assign(rows + 1, 0);
  el.empty.assign(rows, 0);
  for (size_t y = 0; y < rows; ++y) {
    el.row[y] = static_cast<int32_t>(el.bg.size());
    const int32_t b = layer.row[y], e = layer.row[y + 1];
    if (b == e) {
      el.empty[y] = 1;
      continue;
    }
    const int32_t yy = static_cast<int32_t>(y);
    if (layer.runs[b].X0 > 0) el.bg.push_back({yy, 0, layer.runs[b].X0});
    for (int32_t i = b + 1; i < e; ++i)
      el.bg.push_back({yy, layer.runs[i - 1].X1, layer.runs[i].X0});
    if (layer.runs[e - 1].X1 < width) el.bg.push_back({yy, layer.runs[e - 1].X1, width});
  }
  el.row[rows] = static_cast<int32_t>(el.bg.size());
}

// Joins background runs to each other (4-connected) and to the outside node.
void joinBackground(int32_t width, EmptyLayer& el) {
  const size_t rows = el.rows();
  const int32_t outside = static_cast<int32_t>(el.bg.size());
  auto& p = el.parents;
  p.resize(el.bg.size() + 1);
  std::iota(p.begin(), p.end(), 0);
  for (size_t y = 0; y < rows; ++y) {
    const int32_t b = el.row[y], e = el.row[y + 1];
    if (b == e) continue;
    const bool edgeRow = y == 0 || y + 1 == rows || el.empty[y - 1] || el.empty[y + 1];
    for (int32_t i = b; i < e; ++i)
      if (edgeRow || el.bg[i].X0 == 0 || el.bg[i].X1 == width) unite(p, i, outside);
    if (y == 0 || el.empty[y - 1]) continue;
    int32_t i = el.row[y - 1], ie = el.row[y], k = b;
    while (i < ie && k < e) {
      const Run& a = el.bg[i];
      const Run& c = el.bg[k];
      if (a.X0 < c.X1 && c.X0 < a.X1) unite(p, i, k);
      if (c.X1 <= a.X1)
        ++k;
      else
        ++i;
    }
  }
}

}  // namespace

void findHoles(const RunLayer& layer, int32_t width, EmptyLayer& el, bool withShapes) {
  el.bg.clear();
  el.hole.clear();
  el.holes.clear();
  el.shapeStart.clear();
  el.shapeRuns.clear();
  el.withShapes = withShapes;
  collectBackground(layer, width, el);
  joinBackground(width, el);

  // Number the holes in the order of their first background run.
  const int32_t n = static_cast<int32_t>(el.bg.size());
  auto& p = el.parents;
  const int32_t outRoot = findRoot(p, n);
  el.hole.assign(static_cast<size_t>(n), -1);
  std::vector<int32_t> number(static_cast<size_t>(n), -1);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t root = findRoot(p, i);
    if (root == outRoot) continue;
    if (number[root] < 0) {
      number[root] = static_cast<int32_t>(el.holes.size());
      HoleRec h;
      h.minX = el.bg[i].X0;
      h.maxX = el.bg[i].X1;
      h.minY = el.bg[i].Y;
      h.maxY = el.bg[i].Y + 1;
      el.holes.push_back(h);
    }
    const int32_t num = number[root];
    el.hole[i] = num;
    const Run& r = el.bg[i];
    HoleRec& h = el.holes[num];
    const int64_t len = r.X1 - r.X0;
    h.pixels += len;
    h.sx += static_cast<double>(int64_t(r.X0) + r.X1 - 1) * static_cast<double>(len) / 2;
    h.sy += static_cast<double>(r.Y) * static_cast<double>(len);
    h.minX = std::min(h.minX, r.X0);
    h.maxX = std::max(h.maxX, r.X1);
    h.minY = std::min(h.minY, r.Y);
    h.maxY = std::max(h.maxY, r.Y + 1);
  }
  if (!withShapes) return;
  // Group the background runs by hole (count, prefix sum, fill).
  el.shapeStart.assign(el.holes.size() + 1, 0);
  for (int32_t i = 0; i < n; ++i)
    if (el.hole[i] >= 0) ++el.shapeStart[el.hole[i] + 1];
  for (size_t h = 0; h < el.holes.size(); ++h) el.shapeStart[h + 1] += el.shapeStart[h];
  el.shapeRuns.resize(static_cast<size_t>(el.shapeStart.back()));
  std::vector<int32_t> fill(el.shapeStart.begin(), el.shapeStart.end() - 1);
  for (int32_t i = 0; i < n; ++i)
    if (el.hole[i] >= 0) el.shapeRuns[fill[el.hole[i]]++] = el.bg[i];
}

HoleLink linkHoles(const EmptyLayer& prev, const EmptyLayer& cur, bool hasPrev) {
  HoleLink link;
  link.holes = cur.holes;
  if (!hasPrev) return link;
  // Consecutive runs of one hole mostly touch the same hole above, so a
  // repeat of the last pair is dropped at once; the rest are sorted out
  // below. The link outlives the layer, so its lists keep no spare capacity.
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (size_t h = 0; h < prev.holes.size(); ++h) {
    bool up = false;
    const int32_t hh = static_cast<int32_t>(h);
    int32_t last = -1;
    for (int32_t k = prev.shapeStart[h]; k < prev.shapeStart[h + 1]; ++k)
      up |= cur.touch(prev.shapeRuns[k], [&](int32_t t) {
        if (t == last) return;
        last = t;
        edges.emplace_back(hh, t);
      });
    if (up) link.prevUp.push_back(hh);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  link.edges.assign(edges.begin(), edges.end());
  link.prevUp.shrink_to_fit();
  for (size_t h = 0; h < cur.holes.size(); ++h) {
    for (int32_t k = cur.shapeStart[h]; k < cur.shapeStart[h + 1]; ++k) {
      if (prev.touch(cur.shapeRuns[k])) {
        link.holes[h].down = true;
        break;
      }
    }
  }
  return link;
}

namespace {

// One cavity while it is gathered.
struct Acc {
  bool made = false;
  bool up = false;
  bool down = false;
  int64_t index = -1;
  Cavity c;
};

}  // namespace

CavityResult cavities(const slice::File& file, const std::vector<HoleLink>& links) {
  const size_t layers = links.size();
  CavityResult res;
  res.holes.assign(layers, {});
  res.area.assign(layers, 0.0);
  std::vector<int64_t> base(layers + 1, 0);
  for (size_t i = 0; i < layers; ++i)
    base[i + 1] = base[i] + static_cast<int64_t>(links[i].holes.size());
  const int64_t total = base[layers];
  if (total == 0) return res;

  // Union-find over all holes, then each hole's entry is replaced by the
  // number of its cavity, numbered in order of the cavity's first hole.
  // Unions make the smaller index the parent, so every parent comes before
  // its children and one ascending pass can do this in place.
  std::vector<int64_t> p(static_cast<size_t>(total));
  std::iota(p.begin(), p.end(), int64_t(0));
  for (size_t i = 1; i < layers; ++i)
    for (auto [a, b] : links[i].edges) unite(p, base[i - 1] + a, base[i] + b);
  int64_t sets = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    // A parent is always a smaller index, already replaced by its number.
    const int64_t parent = p[i];
    p[i] = parent == static_cast<int64_t>(i) ? sets++ : p[static_cast<size_t>(parent)];
  }

  const double pixelArea = file.Printer.PixelX * file.Printer.PixelY / 1e6;
  std::vector<Acc> acc(static_cast<size_t>(sets));
  std::vector<uint8_t> openUp;
  for (size_t i = 0; i < layers; ++i) {
    const auto& holes = links[i].holes;
    openUp.assign(holes.size(), 0);
    if (i + 1 < layers)
      for (int32_t h : links[i + 1].prevUp) openUp[h] = 1;
    const double thickness = i < file.Layers.size() ? file.Layers[i].Thickness : 0.0;
    const int64_t li = static_cast<int64_t>(i);
    for (size_t h = 0; h < holes.size(); ++h) {
      const HoleRec& r = holes[h];
      Acc& a = acc[static_cast<size_t>(p[static_cast<size_t>(base[i]) + h])];
      if (!a.made) {
        a.made = true;
        a.c.FirstLayer = a.c.LastLayer = li;
        a.c.MaxLayer = -1;
      }
      a.down = a.down || r.down;
      a.up = a.up || openUp[h] || i + 1 == layers;
      const double area = static_cast<double>(r.pixels) * pixelArea;
      a.c.VolumeMM3 += thickness * static_cast<double>(r.pixels) * pixelArea;
      a.c.FirstLayer = std::min(a.c.FirstLayer, li);
      a.c.LastLayer = std::max(a.c.LastLayer, li);
      if (area > a.c.MaxAreaMM2) {
        a.c.MaxAreaMM2 = area;
        a.c.MaxLayer = li;
        a.c.MinX = r.minX;
        a.c.MinY = r.minY;
        a.c.MaxX = r.maxX;
        a.c.MaxY = r.maxY;
        a.c.CX = r.sx / static_cast<double>(r.pixels);
        a.c.CY = r.sy / static_cast<double>(r.pixels);
      }
    }
  }
  for (size_t i = 0; i < layers; ++i) {
    const auto& holes = links[i].holes;
    for (size_t h = 0; h < holes.size(); ++h) {
      Acc& a = acc[static_cast<size_t>(p[static_cast<size_t>(base[i]) + h])];
      if (a.down) continue;
      if (a.index < 0) {
        a.index = static_cast<int64_t>(res.cavities.size());
        a.c.Kind = a.up ? CavityKind::SuctionCup : CavityKind::ResinTrap;
        res.cavities.push_back(a.c);
      }
      const HoleRec& r = holes[h];
      res.area[i] += static_cast<double>(r.pixels) * pixelArea;
      res.holes[i].push_back({r.pixels, r.minX, r.minY, r.maxX, r.maxY, a.index});
    }
  }
  return res;
}

}  // namespace detail

core::Result<std::vector<HoleShape>> HolesAt(const slice::File& file, int64_t layer,
                                             const Stats* stats) {
  std::vector<HoleShape> out;
  if (stats == nullptr || layer < 0 || layer >= static_cast<int64_t>(stats->CavityHoles.size()) ||
      stats->CavityHoles[static_cast<size_t>(layer)].empty())
    return out;
  detail::RunLayer runs;
  CORE_TRY(detail::readRuns(file, layer, runs));
  detail::EmptyLayer el;
  detail::findHoles(runs, static_cast<int32_t>(file.Printer.ResX), el, true);
  const auto& refs = stats->CavityHoles[static_cast<size_t>(layer)];
  for (size_t h = 0; h < el.holes.size(); ++h) {
    const detail::HoleRec& r = el.holes[h];
    auto it = std::find_if(refs.begin(), refs.end(), [&](const HoleRef& ref) {
      return ref.Pixels == r.pixels && ref.MinX == r.minX && ref.MinY == r.minY &&
             ref.MaxX == r.maxX && ref.MaxY == r.maxY;
    });
    if (it == refs.end()) continue;
    HoleShape s;
    s.Runs.assign(el.shapeRuns.begin() + el.shapeStart[h],
                  el.shapeRuns.begin() + el.shapeStart[h + 1]);
    s.Cavity = it->Cavity;
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace analysis
