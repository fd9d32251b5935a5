// Holes (enclosed unlit regions) of each layer, their links to the layer
// below, and the outlines of one layer's cavity holes.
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
// Every union keeps the smaller root, so a component's root is its first run
// and the outside's is its first run that touches the edge.
void joinBackground(int32_t width, EmptyLayer& el) {
  const size_t rows = el.rows();
  const int32_t outside = static_cast<int32_t>(el.bg.size());
  auto& p = el.parents;
  p.resize(el.bg.size() + 1);
  std::iota(p.begin(), p.end(), 0);
  int32_t outRoot = outside;  // the outside's root, as of the rows before this one
  for (size_t y = 0; y < rows; ++y) {
    const int32_t b = el.row[y], e = el.row[y + 1];
    if (b == e) continue;
    const bool edgeRow = y == 0 || y + 1 == rows || el.empty[y - 1] || el.empty[y + 1];
    // The runs of this row are still alone, and come after every run
    // before them: an edge run joins the outside under its root, or becomes
    // that root when the outside has none yet.
    for (int32_t i = b; i < e; ++i) {
      if (!(edgeRow || el.bg[i].X0 == 0 || el.bg[i].X1 == width)) continue;
      if (outRoot == outside) {
        p[outside] = i;
        outRoot = i;
      } else {
        p[i] = outRoot;
      }
    }
    if (y == 0 || el.empty[y - 1]) continue;
    int32_t i = el.row[y - 1], ie = el.row[y], k = b;
    while (i < ie && k < e) {
      const Run& a = el.bg[i];
      const Run& c = el.bg[k];
      if (a.X0 < c.X1 && c.X0 < a.X1) {
        // A run of this row still alone takes the root of the one above,
        // which is smaller than any index of this row; two runs under one
        // parent (the edge runs under the outside's root) are joined already.
        if (p[k] == k)
          p[k] = findRoot(p, i);
        else if (p[k] != p[i])
          unite(p, i, k);
      }
      if (c.X1 <= a.X1)
        ++k;
      else
        ++i;
    }
    if (outRoot != outside) outRoot = findRoot(p, outRoot);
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

  // Number the holes in the order of their first background run, then
  // measure them. A component's root is its first run (unite keeps the
  // smaller index), so the run whose parent is itself opens a new hole and
  // later runs take their root's number; the parent of each run is already
  // pointed at its root when the run is reached, since parents come earlier.
  // The records are made once the holes are counted and take exactly their
  // room: a link keeps them while later layers are worked on, and growing
  // them as holes are found would touch fresh memory several times over on
  // a layer of millions of holes.
  const int32_t n = static_cast<int32_t>(el.bg.size());
  auto& p = el.parents;
  const int32_t outRoot = findRoot(p, n);
  el.hole.resize(static_cast<size_t>(n));
  int32_t holes = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t root = p[p[i]];
    p[i] = root;
    el.hole[i] = root == outRoot ? -1 : root == i ? holes++ : el.hole[root];
  }
  el.holes.resize(static_cast<size_t>(holes));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t num = el.hole[i];
    if (num < 0) continue;
    const Run& r = el.bg[i];
    HoleRec& h = el.holes[num];
    if (p[i] == i) {
      h.minX = r.X0;
      h.maxX = r.X1;
      h.minY = r.Y;
      h.maxY = r.Y + 1;
    }
    const int64_t len = r.X1 - r.X0;
    h.pixels += len;
    h.sx += static_cast<double>(int64_t(r.X0) + r.X1 - 1) * static_cast<double>(len) / 2;
    h.sy += static_cast<double>(r.Y) * static_cast<double>(len);
    h.minX = std::min(h.minX, r.X0);
    h.maxX = std::max(h.maxX, r.X1);
    h.minY = std::min(h.minY, r.Y);
    h.maxY = std::max(h.maxY, r.Y + 1);
  }
  el.holeCount = el.holes.size();
  if (!withShapes) return;
  if (el.holeCount == 0) {
    el.shapeStart.assign(1, 0);
    return;
  }
  auto& number = el.number;
  // Group the background runs by hole (count, prefix sum, fill).
  el.shapeStart.assign(el.holeCount + 1, 0);
  for (int32_t i = 0; i < n; ++i)
    if (el.hole[i] >= 0) ++el.shapeStart[el.hole[i] + 1];
  for (size_t h = 0; h < el.holeCount; ++h) el.shapeStart[h + 1] += el.shapeStart[h];
  el.shapeRuns.resize(static_cast<size_t>(el.shapeStart.back()));
  number.assign(el.shapeStart.begin(), el.shapeStart.end() - 1);  // next free place per hole
  for (int32_t i = 0; i < n; ++i)
    if (el.hole[i] >= 0) el.shapeRuns[number[el.hole[i]]++] = i;
}

namespace {

// Background runs [b, e) of row y of a layer; none past its rows.
std::pair<int32_t, int32_t> rowRange(const EmptyLayer& el, size_t y) {
  if (y >= el.rows()) return {0, 0};
  return {el.row[y], el.row[y + 1]};
}

// Widens [lo, hi) to the rows that hold a hole of the layer.
void holeRows(const EmptyLayer& el, size_t& lo, size_t& hi) {
  for (size_t h = 0; h < el.holeCount; ++h) {
    lo = std::min(lo, static_cast<size_t>(el.shapeRun(el.shapeStart[h]).Y));
    hi = std::max(hi, static_cast<size_t>(el.shapeRun(el.shapeStart[h + 1] - 1).Y) + 1);
  }
}

// True when row y of a layer has no lit pixel (or is past its rows): all of
// it is background joined to the outside.
bool openRow(const EmptyLayer& el, size_t y) { return y >= el.rows() || el.empty[y] != 0; }

// Fills the link by one sweep over the rows [lo, hi) of both layers.
void linkBySweep(const EmptyLayer& prev, const EmptyLayer& cur, size_t lo, size_t hi,
                 HoleLink& link) {
  // One sweep per row over the background runs of both layers finds every
  // pair that shares a column: a hole of either layer touching background
  // of the other that is joined to the outside opens towards it, and two
  // holes that touch are linked. Consecutive pairs mostly repeat, so a
  // repeat of the last pair is dropped at once; the rest are sorted out
  // below. The link outlives the layer, so its lists keep no spare capacity.
  std::vector<uint8_t> up(prev.holeCount, 0);
  std::vector<std::pair<int32_t, int32_t>> edges;
  std::pair<int32_t, int32_t> last{-1, -1};
  for (size_t y = lo; y < hi; ++y) {
    auto [i, ie] = rowRange(prev, y);
    auto [k, ke] = rowRange(cur, y);
    if (openRow(cur, y)) {
      for (; i < ie; ++i)
        if (prev.hole[i] >= 0) up[prev.hole[i]] = 1;
      k = ke;
    }
    if (openRow(prev, y)) {
      for (; k < ke; ++k)
        if (cur.hole[k] >= 0) link.holes[cur.hole[k]].down = true;
      i = ie;
    }
    while (i < ie && k < ke) {
      const Run& a = prev.bg[i];
      const Run& c = cur.bg[k];
      if (a.X0 < c.X1 && c.X0 < a.X1) {
        const int32_t hp = prev.hole[i], hc = cur.hole[k];
        if (hp >= 0 && hc >= 0) {
          if (std::pair{hp, hc} != last) {
            last = {hp, hc};
            edges.push_back(last);
          }
        } else if (hp >= 0) {
          up[hp] = 1;
        } else if (hc >= 0) {
          link.holes[hc].down = true;
        }
      }
      if (a.X1 <= c.X1)
        ++i;
      else
        ++k;
    }
  }
  if (!std::is_sorted(edges.begin(), edges.end())) std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  link.edges.assign(edges.begin(), edges.end());
  size_t opened = 0;
  for (uint8_t u : up) opened += u;
  link.prevUp.reserve(opened);
  for (size_t h = 0; h < prev.holeCount; ++h)
    if (up[h] != 0) link.prevUp.push_back(static_cast<int32_t>(h));
}

// Fills the link by searching the other layer's row for each hole run.
// Consecutive runs of one hole mostly touch the same hole above, so a repeat
// of the last pair is dropped at once; the rest are sorted out below.
void linkByQueries(const EmptyLayer& prev, const EmptyLayer& cur, HoleLink& link) {
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (size_t h = 0; h < prev.holeCount; ++h) {
    bool up = false;
    const int32_t hh = static_cast<int32_t>(h);
    int32_t last = -1;
    for (int32_t k = prev.shapeStart[h]; k < prev.shapeStart[h + 1]; ++k)
      up |= cur.touch(prev.shapeRun(k), [&](int32_t t) {
        if (t == last) return;
        last = t;
        edges.emplace_back(hh, t);
      });
    if (up) link.prevUp.push_back(hh);
  }
  if (!std::is_sorted(edges.begin(), edges.end())) std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  link.edges.assign(edges.begin(), edges.end());
  link.prevUp.shrink_to_fit();
  for (size_t h = 0; h < cur.holeCount; ++h) {
    for (int32_t k = cur.shapeStart[h]; k < cur.shapeStart[h + 1]; ++k) {
      if (prev.touch(cur.shapeRun(k))) {
        link.holes[h].down = true;
        break;
      }
    }
  }
}

// Background runs of a layer in rows [lo, hi).
size_t runsInRows(const EmptyLayer& el, size_t lo, size_t hi) {
  lo = std::min(lo, el.rows());
  hi = std::min(hi, el.rows());
  return lo < hi ? static_cast<size_t>(el.row[hi] - el.row[lo]) : 0;
}

}  // namespace

HoleLink linkHoles(const EmptyLayer& prev, EmptyLayer& cur, bool hasPrev, LinkBy by) {
  HoleLink link;
  link.holes = std::move(cur.holes);
  cur.holes.clear();
  if (!hasPrev) return link;
  // Only rows that hold a hole of either layer can link anything. A sweep
  // steps over every background run of those rows; the queries take a
  // search of a few steps per hole run. The link outlives the layer, so its
  // lists keep no spare capacity.
  size_t lo = SIZE_MAX, hi = 0;
  holeRows(prev, lo, hi);
  holeRows(cur, lo, hi);
  if (by == LinkBy::Cheaper) {
    const size_t sweep = runsInRows(prev, lo, hi) + runsInRows(cur, lo, hi);
    const size_t queries = 4 * (prev.shapeRuns.size() + cur.shapeRuns.size());
    by = sweep <= queries ? LinkBy::Sweep : LinkBy::Queries;
  }
  if (by == LinkBy::Sweep)
    linkBySweep(prev, cur, lo, hi, link);
  else
    linkByQueries(prev, cur, link);
  return link;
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
  for (const HoleSpan& span : stats->CavityHoles[static_cast<size_t>(layer)]) {
    for (int32_t k = 0; k < span.Count; ++k) {
      const size_t h = static_cast<size_t>(span.First) + static_cast<size_t>(k);
      if (h >= el.holeCount) break;
      HoleShape s;
      for (int32_t r = el.shapeStart[h]; r < el.shapeStart[h + 1]; ++r)
        s.Runs.push_back(el.shapeRun(r));
      s.Cavity = span.Cavity + k * span.Step;
      out.push_back(std::move(s));
    }
  }
  return out;
}

}  // namespace analysis
