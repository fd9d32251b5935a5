// Support generation from end to end: grid, cavity tops, candidate points,
// size classes, parallel placement, column solids, braces and the base.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

#include "support/internal.h"

namespace support {

Options DefaultSupport() { return Options{}; }

Size SizeFor(int c, const Options& o) {
  c = std::clamp(c, 0, 2);
  if (c == o.MinSize && o.Std.ShaftD > 0) return o.Std;
  return Sizes[size_t(c)];
}

int Result::Inside() const {
  return int(std::count_if(Points.begin(), Points.end(), [](const Point& p) { return p.Inside; }));
}

namespace {

using clock = std::chrono::steady_clock;

double since(clock::time_point& t) {
  auto now = clock::now();
  double s = std::chrono::duration<double>(now - t).count();
  t = now;
  return s;
}

}  // namespace

int sizeClass(const Point& p, float sp, int minSize) {
  const float sp2 = sp * sp;
  int c = p.Area > 1.4f * sp2 ? 2 : (p.Area > 0.6f * sp2 || p.Min) ? 1 : 0;
  if (p.Manual) c = std::max(c, 1);
  c = std::max(c, minSize);
  if (p.Mask != 0 && !p.Manual) c = 0;
  return c;
}

Result Generate(const mesh::Mesh& m, const Options& options, Stages* stages) {
  return generate(m, options, stages, 0);
}

Result generate(const mesh::Mesh& m, const Options& options, Stages* stages, int workers) {
  Options o = options;
  o.MinSize = std::clamp(o.MinSize, 0, 2);
  Stages st;
  auto t = clock::now();

  // 1-3. Grid, result, bounds; those of an earlier generation on this very
  // mesh storage are taken over.
  const MeshCache* was = options.Cache.get();
  std::shared_ptr<const meshGrid> mg;
  if (was != nullptr && was->mesh && was->mesh->m.V.SharesWith(m.V) &&
      was->mesh->m.T.SharesWith(m.T)) {
    mg = was->mesh;
  } else {
    auto fresh = std::make_shared<meshGrid>();
    fresh->m = m;
    fresh->g = newGrid(fresh->m, 2, workers);
    if (!m.V.empty()) {
      fresh->bottom = m.V[0].Z;
      for (const Vec& v : m.V) fresh->bottom = std::min(fresh->bottom, v.Z);
    }
    mg = std::move(fresh);
  }
  const grid& g = mg->g;
  const float bottom = mg->bottom;
  st.Grid = since(t);
  Result res;
  res.extra_ = options.Extra;
  const float base = o.LiftMM > 0 ? o.RaftMM : 0;
  res.RaftTop = base;
  const float cosOver = float(std::cos(std::numbers::pi * o.OverhangDeg / 180));
  const float sp = std::max(o.Spacing, 0.5f);

  // 4. An island that is still there after an earlier round comes back as
  // an extra point beside the earlier one: one island, one point (so at most
  // one drop). Extra points in or just above a cavity become cavity tops,
  // after the ceiling points.
  {
    hash seen(1);
    std::vector<Vec> once;
    for (Vec p : o.Extra) {
      if (seen.near(0.3f, p)) continue;
      seen.add(int32_t(once.size()), p);
      once.push_back(p);
    }
    o.Extra = std::move(once);
  }
  std::vector<Vec> tops = o.Inner;
  const size_t islandTops = tops.size();
  if (o.InCavity && !o.Extra.empty()) {
    std::vector<Vec> keep;
    for (Vec p : o.Extra) {
      bool in = false;
      for (float d : {0.0f, 0.1f, 0.3f, 0.6f, 1.0f})
        if (o.InCavity(p - Vec{0, 0, d})) {
          in = true;
          break;
        }
      (in ? tops : keep).push_back(p);
    }
    o.Extra = std::move(keep);
  }

  // 5-6. Points and their size classes.
  std::vector<Drop> keptOut;
  size_t extra = 0;
  if (!o.Starts) {
    auto t0 = clock::now();
    o.Starts = std::make_shared<const std::vector<Vec>>(
        islandStarts(g, m, o.LiftMM <= 0, bottom, workers));
    st.Islands = since(t0);
  }
  res.starts_ = o.Starts;
  // The face pass of an earlier generation on this mesh with the same
  // angle, lift and paint is taken over.
  const bool onPlate = o.LiftMM <= 0;
  std::shared_ptr<const faceData> faces;
  if (was != nullptr && was->mesh == mg && was->faces &&
      std::memcmp(&was->cosOver, &cosOver, sizeof cosOver) == 0 && was->onPlate == onPlate &&
      was->mask == o.Mask)
    faces = was->faces;
  else
    faces =
        std::make_shared<const faceData>(faceScan(m, o.Mask, cosOver, onPlate, bottom, workers));
  res.cache_ = std::make_shared<const MeshCache>(MeshCache{mg, cosOver, onPlate, o.Mask, faces});
  std::vector<Point> pts =
      candidates(g, m, bottom, cosOver, sp, o, nullptr, &keptOut, &extra, workers, faces.get());
  // The Extra points follow the hand-added ones.
  const size_t extraFrom = o.Add.size(), extraTo = extraFrom + extra;
  for (Point& p : pts) p.Size = sizeClass(p, sp, o.MinSize);
  st.Points = since(t) - st.Islands;

  // 7-8. Placement; cavity columns and drops first.
  const float clear = std::max(o.ClearMM, 0.0f);
  std::vector<placed> pl = placeAll(pts, g, base, clear, o, workers);
  std::vector<column> cols;
  innerColumns(tops, cols, res.Drops, o, islandTops);
  res.Drops.insert(res.Drops.end(), keptOut.begin(), keptOut.end());
  res.Dropped = int(res.Drops.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    if (pl[i].ok) {
      cols.push_back(pl[i].c);
    } else if (!pl[i].within) {
      ++res.Dropped;
      res.Drops.push_back({pts[i].P, pl[i].why, i >= extraFrom && i < extraTo});
    }
  }
  res.DroppedIslands = int(
      std::count_if(res.Drops.begin(), res.Drops.end(), [](const Drop& d) { return d.Island; }));
  st.Placement = since(t);

  // 9-11. Solids and braces.
  mesh::Mesh& sm = *res.Mesh;
  for (column& c : cols) {
    int cls = std::clamp(c.p.Size, 0, 2);
    if (c.tip.Z - c.foot.Z > 25 && cls < 2) ++cls;
    c.p.Size = cls;
    c.sz = SizeFor(cls, o);
  }
  fitFeet(cols);
  std::vector<column> outside;
  for (const column& c : cols) {
    build(c, sm);
    res.Points.push_back(c.p);
    ++res.Counts[size_t(c.p.Size)];
    if (c.p.Mask >= 2) ++res.Protected;
    if (!c.p.Inside) outside.push_back(c);
  }
  if (o.Braces) brace(g, sm, outside, base, clear, workers);
  st.Geometry = since(t);

  // 12-14. Base and volume.
  if (o.LiftMM > 0 && o.Base == BaseRaft && !outside.empty()) raft(sm, outside, o, o.RaftMM);
  res.VolumeMM3 = sm.Volume();
  if (o.LiftMM > 0 && o.Base == BasePads)
    res.VolumeMM3 += pads(sm, outside, o, o.PadD, o.RaftMM, workers);
  st.Base = since(t);
  if (stages != nullptr) *stages = st;
  return res;
}

}  // namespace support
