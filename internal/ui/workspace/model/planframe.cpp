#include "ui/workspace/model/planframe.h"

#include "ui/workspace/model/document.h"

namespace ui {

mesh::Vec planMaps::point(const mesh::Vec& p) const { return R.Apply(p.Scale(k)).Add(o); }

mesh::Vec planMaps::normal(const mesh::Vec& n) const {
  const mesh::Vec r = R.Apply(n);
  const float len = r.Len();
  return len > 0 ? r.Scale(1 / len) : r;
}

planMaps toPlanModel(const meshDoc& d) {
  planMaps m;
  m.R = d.cur.Rot();
  m.k = d.scale;
  const mesh::Box b = d.full.RotatedBounds(m.R, m.k);
  m.o = {-(b.Lo.X + b.Hi.X) / 2, -(b.Lo.Y + b.Hi.Y) / 2, -b.Lo.Z};
  return m;
}

std::pair<std::vector<support::Point>, std::vector<support::Keep>> supportEdits(const meshDoc& d) {
  std::pair<std::vector<support::Point>, std::vector<support::Keep>> out;
  const prepState& pp = d.pp;
  if (pp.supAdd.empty() && pp.supRm.empty()) return out;
  const planMaps m = toPlanModel(d);
  for (support::Point s : pp.supAdd) {
    s.P = m.point(s.P);
    s.N = m.normal(s.N);
    out.first.push_back(s);
  }
  for (const mesh::Vec& q : pp.supRm) out.second.push_back({m.point(q), kRemovedRadiusMM});
  return out;
}

std::vector<hollow::Drill> drillsOnModel(const meshDoc& d) {
  std::vector<hollow::Drill> out;
  if (d.pp.drills.empty()) return out;
  const planMaps m = toPlanModel(d);
  out.reserve(d.pp.drills.size());
  for (const hollow::Drill& dr : d.pp.drills) out.push_back({m.point(dr.P), m.normal(dr.N), dr.D});
  return out;
}

void meshDoc::moveDrills(const mesh::Rot& m) {
  const mesh::Rot g = m.Inv().T();
  for (hollow::Drill& h : pp.drills) {
    h.P = m.Apply(h.P);
    h.N = g.Apply(h.N).Normalize();
  }
  for (support::Point& p : pp.supAdd) {
    p.P = m.Apply(p.P);
    p.N = g.Apply(p.N).Normalize();
  }
  for (mesh::Vec& v : pp.supRm) v = m.Apply(v);
}

mesh::Vec modelPoint(const meshDoc& d, const mesh::Vec& p) { return toModel(d.placed, p); }

mesh::Vec platePoint(const meshDoc& d, const mesh::Vec& p) { return toPlate(d.placed, p); }

}  // namespace ui
