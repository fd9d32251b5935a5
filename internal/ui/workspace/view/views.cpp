/*
 * Keeps a 3D view for each plate object and brings it up to date on request. viewOf is the way in:
 * it hands the camera on when the selection changes, uploads a changed mesh, places it and
 * rebuilds supports and bores. syncPaint and syncOthers add painted faces and neighbouring
 * objects, and do work only when a text key of their inputs changes. syncOthers also fills the
 * shared lists of placed neighbours that ray picking reads, so picks see the plate as of its last
 * call. Views made without OpenGL keep geometry but skip the uploads.
 */
#include "ui/workspace/view/views.h"

#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "core/text.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {

// QUILLOMER_LOOKHOLE as a hole number from 1; 0 when unset or not a number.
int lookHole(const App& app) {
  const std::string& s = app.script.lookHole;
  if (s.empty()) return 0;
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  // The whole text has to be a number: \"12\" gives 12, \"12a\" gives 0. Values too large for a
  // long are clamped by strtol and fail the range test.
  return *end == 0 && n >= 1 && n < 1000000 ? int(n) : 0;
}

// Whether a view uses OpenGL is settled at its first use and kept, so later uploads and releases
// agree on it.
objectView& made(App& app, objectView& v) {
  if (!v.made) {
    v.made = true;
    v.gl = app.glReady;
  }
  return v;
}

// The supports and the bores of the holes of a prepared result, and the
// holes the shader cuts; the scripted start may aim the camera at hole
// number look (from 1; 0 for none).
void showParts(objectView& ov, const prep::Prepared* res, int look) {
  meshView& v = ov.view;
  if (!res) {
    v.clearParts();
    return;
  }
  std::vector<const mesh::Mesh*> meshes;
  std::vector<int> modes;
  if (res->Sup && res->Sup->Mesh) {
    meshes.push_back(res->Sup->Mesh.get());
    modes.push_back(modeSupport);
  }
  // Declared outside the block below because meshes holds a pointer to it until setParts has run.
  mesh::Mesh bores;
  const bool holes = res->Hol && !res->Hol->Holes.empty();
  if (holes) {
    for (const hollow::Hole& h : res->Hol->Holes) {
      mesh::Vec B = h.B;
      const mesh::Vec ax = h.B.Sub(h.A);
      const float len = ax.Len();
      // Bores longer than 1.5 are drawn 1.1 shorter at the B end, so a length of 5 becomes 3.9.
      // Shorter ones keep their full length, as little or nothing would remain.
      if (len > 1.5f) B = h.B.Sub(ax.Scale(1.1f / len));
      bores.Frustum(h.A, B, h.R, h.R, 24);
    }
    meshes.push_back(&bores);
    modes.push_back(modeBore);
  }
  // A view without OpenGL keeps only the geometry (hole lists); clearParts
  // frees nothing there, as such a view never holds GL parts.
  if (ov.gl) {
    v.setParts(meshes, modes);
  } else {
    v.clearParts();
  }
  if (!holes) return;
  for (const hollow::Hole& h : res->Hol->Holes) {
    v.holeA.push_back({h.A.X, h.A.Y, h.A.Z});
    v.holeB.push_back({h.B.X, h.B.Y, h.B.Z});
    v.holeR.push_back(h.R);
  }
  // look counts from 1: with three holes, 3 aims at holeB[2] and 4 leaves the camera alone.
  if (look >= 1 && size_t(look) <= res->Hol->Holes.size()) {
    v.target = v.holeB[size_t(look - 1)];
    v.dist = 30;
    v.dirty = true;
  }
}

// The view of the selected object takes the camera of the one shown before
// on the same plate; the first one of a new plate is framed.
void followSelection(App& app, viewState& vs) {
  const workspaceState& w = workOf(app);
  const meshDocPtr& sel = w.mdoc;
  if (!sel || (vs.shown == sel->id && vs.shownPlate == w.plateGen)) return;
  objectView& to = made(app, vs.views.of(*sel));
  // Null after a plate change, or when the previous object's view no longer exists; the new
  // selection is then framed afresh.
  const objectView* from = vs.shownPlate == w.plateGen ? vs.views.find(vs.shown) : nullptr;
  if (from && from != &to) {
    orbit& cam = to.view;
    const orbit& prev = from->view;
    cam.yaw = prev.yaw;
    cam.pitch = prev.pitch;
    cam.dist = prev.dist;
    cam.target = prev.target;
  } else if (!from) {
    frameModel(to.view, *sel);
  }
  to.view.dirty = true;
  // The neighbour lists in viewState are shared by all views and still belong to the former
  // selection. Clearing the key makes syncOthers fill them again, even if this view's own key
  // would match.
  to.view.othersKey.clear();
  vs.shown = sel->id;
  vs.shownPlate = w.plateGen;
}

}  // namespace

viewState& viewStateOf(App& app) { return roomPart<viewState>(workOf(app).view); }
const viewState& viewStateOf(const App& app) { return roomPart<viewState>(workOf(app).view); }

meshView& viewOf(App& app, const meshDoc& d) {
  viewState& vs = viewStateOf(app);
  followSelection(app, vs);
  objectView& ov = made(app, vs.views.of(d));
  // The generation is recorded below even without OpenGL, where there is nothing to upload.
  if (ov.gl && ov.shapeGen != d.shapeGen) ov.view.upload(d.full);
  ov.shapeGen = d.shapeGen;
  ov.view.place(d.placed);
  // Compares the result pointers, not their contents: a new result rebuilds the parts, and a
  // dropped one clears them.
  if (ov.parts != d.pp.res) {
    ov.parts = d.pp.res;
    showParts(ov, ov.parts.get(), lookHole(app));
  }
  return ov.view;
}

// Neither creates nor refreshes a view, so what it returns may be older than the document.
const meshView* viewIfAny(const App& app, const meshDoc& d) {
  const objectView* v = viewStateOf(app).views.find(d.id);
  return v ? &v->view : nullptr;
}

void dropViews(App& app) {
  viewStateOf(app).views.keepOnly(workOf(app).plate, [](objectView& v) {
    if (v.gl) v.view.release();
  });
}

// Looks at the plate centre, at a third of the smallest model extent: 30 × 40 × 60 gives height
// 10. The distance follows the largest of plate width, extents and 60, so a small model on a 200
// mm plate is seen from 440.
void frameModel(meshView& v, const meshDoc& d) {
  const mesh::Vec e = (d.hi - d.lo) * d.scale;
  v.target = {float(d.opt.PlateW / 2), float(d.opt.PlateH / 2), std::min({e.X, e.Y, e.Z}) / 3};
  v.yaw = -1;
  v.pitch = 0.5f;
  v.dist = 2.2f * std::max({float(d.opt.PlateW), e.X, e.Y, e.Z, 60.0f});
  v.dirty = true;
}

void syncPaint(App& app, const meshDoc& d) {
  meshView& view = viewOf(app, d);
  const bool gl = viewStateOf(app).views.of(d).gl;
  std::string key = core::Sprintf("%d", d.paintGen);
  for (int i = 0; i < 9; i++) key += "," + core::FormatG(double(d.shape[i]));
  if (key == view.paintKey) return;
  // Has to come before clear, which would drop the handles needed to free the GL parts.
  if (gl) freeParts(view.paint);
  view.paint.clear();
  std::array<std::vector<mesh::Vec>, 3> vs;
  std::array<std::vector<mesh::Triangle>, 3> ts;
  // The paint list may be shorter than the triangle list; triangles beyond its end count as
  // unpainted.
  const size_t n = std::min(d.paint.size(), d.full.T.size());
  for (size_t t = 0; t < n; t++) {
    const uint8_t c = d.paint[t];
    if (c < 1 || c > 3) continue;
    std::vector<mesh::Vec>& v = vs[size_t(c - 1)];
    // Painted triangles share no vertices: each appends its own three, so with six already stored
    // the next one is {6, 7, 8}.
    const uint32_t at = uint32_t(v.size());
    for (const mesh::Vec& p : d.full.Tri(t)) v.push_back(p);
    ts[size_t(c - 1)].push_back({at, at + 1, at + 2});
  }
  std::array<mesh::Mesh, 3> meshes;
  for (size_t c = 0; c < 3; c++) {
    meshes[c].V = mesh::List<mesh::Vec>(std::move(vs[c]));
    meshes[c].T = mesh::List<mesh::Triangle>(std::move(ts[c]));
  }
  if (gl) {
    view.paint =
        uploadParts({&meshes[0], &meshes[1], &meshes[2]}, {modePaint1, modePaint2, modePaint3});
  }
  view.paintKey = key;
  view.dirty = true;
}

std::pair<std::vector<mesh::Mesh>, std::vector<int>> otherMeshes(App& app, const meshDoc& o) {
  const std::string key = prepKey(app, o);
  // A prepared result serves only while its key matches the current settings. Otherwise the plain
  // mesh is scaled, placed and cached under the key. In both cases the object itself comes first
  // in the list, which syncOthers relies on.
  if (o.pp.res && key == o.pp.resKey) {
    std::pair<std::vector<mesh::Mesh>, std::vector<int>> out{{o.pp.res->Placed}, {modeOther}};
    if (o.pp.res->Sup && o.pp.res->Sup->Mesh && !o.pp.res->Sup->Mesh->T.empty()) {
      out.first.push_back(*o.pp.res->Sup->Mesh);
      out.second.push_back(modeSupport);
    }
    return out;
  }
  objectView& ov = viewStateOf(app).views.of(o);
  if (ov.plateKey != key || ov.plateMesh.T.empty()) {
    const auto [x, y] = o.platePoint();
    ov.plateMesh = o.scaledFull().Transformed(o.cur.Rot(), x, y, float(o.opt.LiftMM));
    ov.plateKey = key;
  }
  return {{ov.plateMesh}, {modeOther}};
}

void syncOthers(App& app, meshDoc& d) {
  const std::vector<meshDocPtr>& plate = workOf(app).plate;
  std::string key;
  for (const meshDocPtr& o : plate) {
    if (o.get() == &d) continue;
    const std::string k = prepKey(app, *o);
    key += k;
    // The flag makes a finished or outdated preparation change the key, so supports appear or
    // vanish.
    key += (o->pp.res && k == o->pp.resKey) ? "|1" : "|0";
    key += '\x1f';
  }
  // viewOf has to run before the comparison, as it may clear othersKey when the selection has
  // changed.
  meshView& view = viewOf(app, d);
  if (key == view.othersKey) return;
  viewState& vs = viewStateOf(app);
  vs.othersOf.clear();
  vs.othersM.clear();
  std::vector<mesh::Mesh> meshes;
  std::vector<int> modes;
  for (const meshDocPtr& o : plate) {
    if (o.get() == &d) continue;
    auto [ms, md] = otherMeshes(app, *o);
    vs.othersOf.push_back(o);
    // Only the object's own mesh is kept for picking, so a ray passes through the supports of
    // neighbours.
    vs.othersM.push_back(ms.front());
    meshes.insert(meshes.end(), ms.begin(), ms.end());
    modes.insert(modes.end(), md.begin(), md.end());
  }
  // Pointers are taken only once meshes is complete, because growing the vector would move its
  // elements.
  std::vector<const mesh::Mesh*> ptrs;
  for (const mesh::Mesh& m : meshes) ptrs.push_back(&m);
  if (vs.views.of(d).gl) view.setOthers(ptrs, modes);
  view.othersKey = key;
}

void pickObject(App& app, meshDoc& d, float left, float top) {
  const ImVec2 m = ImGui::GetIO().MousePos;
  const meshView& view = viewOf(app, d);
  const worldRay r = view.ray(m.x - left, m.y - top);
  float best = std::numeric_limits<float>::infinity();
  const pickResult own = view.pickAt(d.full, r.origin, r.dir);
  // A hit on the selected object sets the distance to beat, so it shields what lies behind it and
  // the selection stays.
  if (own.tri >= 0) {
    const glm::vec4 p = view.model * glm::vec4(own.point, 1.0f);
    best = glm::length(glm::vec3(p) - r.origin);
  }
  const viewState& vs = viewStateOf(app);
  meshDocPtr win;
  for (size_t i = 0; i < vs.othersM.size() && i < vs.othersOf.size(); i++) {
    const rayHitResult h = rayHit(vs.othersM[i], r.origin, r.dir);
    if (h.tri >= 0 && h.t < best) {
      best = h.t;
      win = vs.othersOf[i];
    }
  }
  if (win) selectObj(app, win);
}

}  // namespace ui
