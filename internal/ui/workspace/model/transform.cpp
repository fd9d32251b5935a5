// Undo snapshots and the transforms of a model document: setting a rotation
// (re-scored on the simplified mesh), turning about a plate axis, angles of
// a rotation, the shape matrix and the meshes derived from it, scaling along
// plate axes and uniform scaling.
#include "ui/workspace/model/transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/shell/app.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

bool sameDrills(const std::vector<hollow::Drill>& a, const std::vector<hollow::Drill>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const hollow::Drill& x, const hollow::Drill& y) {
                      return x.P == y.P && x.N == y.N && x.D == y.D;
                    });
}

bool sameAutos(const std::vector<hollow::Auto>& a, const std::vector<hollow::Auto>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const hollow::Auto& x, const hollow::Auto& y) {
                      return x.Cav == y.Cav && x.Drain == y.Drain;
                    });
}

bool samePoints(const std::vector<support::Point>& a, const std::vector<support::Point>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const support::Point& x, const support::Point& y) {
                      return x.P == y.P && x.N == y.N && x.Size == y.Size && x.Min == y.Min &&
                             x.Area == y.Area && x.Foot == y.Foot && x.OnBody == y.OnBody &&
                             x.Manual == y.Manual && x.Mask == y.Mask && x.Inside == y.Inside;
                    });
}

}  // namespace

mdState meshDoc::state() const {
  mdState s;
  s.c = cur;
  s.name = curName;
  s.scale = scale;
  s.shape = shape;
  s.x = pp.x;
  s.y = pp.y;
  s.drills = pp.drills;
  s.noHole = pp.noHole;
  s.supAdd = pp.supAdd;
  s.supRm = pp.supRm;
  return s;
}

void meshDoc::pushEdit() {
  undo.push_back(state());
  if (undo.size() > kUndoDepth) undo.erase(undo.begin(), undo.end() - kUndoDepth);
}

undone restoreLast(App& app, meshDoc& d) {
  if (d.undo.empty()) return {};
  mdState s = std::move(d.undo.back());
  d.undo.pop_back();
  const bool shaped = s.scale != d.scale || !(s.shape == d.shape);
  const bool moved = shaped || !(s.c.Rot() == d.cur.Rot()) || s.x != d.pp.x || s.y != d.pp.y;
  const bool holes = !sameDrills(s.drills, d.pp.drills) || !sameAutos(s.noHole, d.pp.noHole);
  const bool sups = !samePoints(s.supAdd, d.pp.supAdd) || s.supRm != d.pp.supRm;
  if (!(s.shape == d.shape)) d.setShape(s.shape);
  d.pp.drills = std::move(s.drills);
  d.pp.noHole = std::move(s.noHole);
  d.pp.supAdd = std::move(s.supAdd);
  d.pp.supRm = std::move(s.supRm);
  d.scale = s.scale;
  d.pp.x = s.x;
  d.pp.y = s.y;
  if (moved) d.apply(s.name, s.c);
  if (shaped) search(app, d);
  return {true, moved, holes, sups};
}

void meshDoc::setRot(const std::string& name, const mesh::Rot& r) {
  apply(name, orient::EvaluateRot(scaledBase(), opt, r));
}

void meshDoc::rotateBy(double degrees, mesh::Vec axis) {
  pushEdit();
  autoApply = false;
  const mesh::Rot a = mesh::AxisAngle(axis, degrees * kDeg);
  setRot("Manual", a.Mul(cur.Rot()));
}

void meshDoc::setShape(const mesh::Rot& s) {
  moveDrills(s.Mul(shape.Inv()));
  shape = s;
  const bool ident = s == mesh::Rot::Identity();
  full = ident ? full0 : full0.Linear(s);
  base = ident ? base0 : base0.Linear(s);
  volume = std::abs(full.Volume());
  area = full.Area();
  const mesh::Box b = full.Bounds();
  lo = b.Lo;
  hi = b.Hi;
  shapeGen++;
}

void reshape(App& app, meshDoc& d, const mesh::Rot& D) {
  d.pushEdit();
  d.autoApply = false;
  const mesh::Rot r = d.cur.Rot();
  d.setShape(r.T().Mul(D).Mul(r).Mul(d.shape));
  d.setRot(d.curName, r);
  search(app, d);
}

void setScale(App& app, meshDoc& d, float s) {
  if (!(s > 0) || s == d.scale) return;
  d.pushEdit();
  d.autoApply = false;
  d.scale = s;
  d.setRot(d.curName, d.cur.Rot());
  search(app, d);
}

float fitScale(const meshDoc& d) {
  // The placed box is the turned, scaled model's, kept current by every
  // change and drag, so the panels that show this every frame never pass
  // over the mesh for it.
  const placement& p = d.placed;
  const double lift = std::max(d.opt.LiftMM, double(p.lift));
  const std::array<double, 3> room = {d.opt.PlateW, d.opt.PlateH, d.opt.MaxZ - lift};
  const std::array<double, 3> size = {double(p.box[1].x) - p.box[0].x,
                                      double(p.box[1].y) - p.box[0].y,
                                      double(p.box[1].z) - p.box[0].z};
  double k = 0;
  bool any = false;
  for (size_t a = 0; a < 3; a++) {
    if (!(size[a] > 0)) continue;  // a flat model has no height to fit
    const double f = std::max(room[a], 0.0) / size[a];
    k = any ? std::min(k, f) : f;
    any = true;
  }
  const double s = kFitShare * k * double(p.scale);
  return any && std::isfinite(s) && s > 0 ? float(s) : 0.0f;
}

namespace {

// The plate offset nearest to v at which a footprint half `half` wide stays
// on a plate `size` long (offsets from its centre), inside the margin that
// kFitShare leaves at each edge.
float keepOnPlate(float v, double half, double size) {
  const double room = std::max(size / 2 - half - (1 - kFitShare) / 2 * size, 0.0);
  return float(std::clamp(double(v), -room, room));
}

}  // namespace

void fitToPrinter(App& app, meshDoc& d) {
  float s = fitScale(d);
  if (!(s > 0)) return;
  // Fitting a fitted model again lands within rounding of its scale.
  if (std::abs(s - d.scale) <= 1e-5f * d.scale) s = d.scale;
  const mesh::Box b = d.full.RotatedBounds(d.cur.Rot(), s);
  const float x = keepOnPlate(d.pp.x, (double(b.Hi.X) - b.Lo.X) / 2, d.opt.PlateW);
  const float y = keepOnPlate(d.pp.y, (double(b.Hi.Y) - b.Lo.Y) / 2, d.opt.PlateH);
  if (s == d.scale && x == d.pp.x && y == d.pp.y) return;
  d.pushEdit();
  d.autoApply = false;
  d.scale = s;
  d.pp.x = x;
  d.pp.y = y;
  d.setRot(d.curName, d.cur.Rot());
  search(app, d);
}

}  // namespace ui
