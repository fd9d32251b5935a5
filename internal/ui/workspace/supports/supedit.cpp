// Supports by hand: coordinate maps, the edits and their drawing.
#include "ui/workspace/supports/supedit.h"

#include <imgui.h>

#include <array>
#include <cmath>
#include <limits>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/start.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/planframe.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/supports/state.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

glm::vec3 toGlm(const mesh::Vec& v) { return {v.X, v.Y, v.Z}; }
mesh::Vec fromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// Starts a preparation run of the document (it must be on the plate or
// be the selected model).
void reprepare(App& app, meshDoc& d) {
  for (const meshDocPtr& p : workOf(app).plate) {
    if (p.get() == &d) {
      runPrepare(app, p);
      return;
    }
  }
  if (workOf(app).mdoc.get() == &d) runPrepare(app, workOf(app).mdoc);
}

const char* const kModeNames[] = {"Add", "Remove"};

}  // namespace

supportsState& supportsOf(App& app) { return roomPart<supportsState>(workOf(app).supports); }
const supportsState& supportsOf(const App& app) {
  return roomPart<supportsState>(workOf(app).supports);
}

int supportUnderAt(App& app, const meshDoc& d, float ox, float oy, float mx, float my) {
  if (!d.pp.res || !d.pp.res->Sup) return -1;
  const std::vector<support::Point>& pts = d.pp.res->Sup->Points;
  const float limit = 14 * uiScale;
  const meshView& view = viewOf(app, d);
  float best = std::numeric_limits<float>::infinity();
  int at = -1;
  for (size_t i = 0; i < pts.size(); i++) {
    const screenPoint q = view.project(toGlm(pts[i].P));
    if (!q.ok) continue;
    const float dx = ox + q.x - mx, dy = oy + q.y - my;
    const float dist = std::sqrt(dx * dx + dy * dy);
    if (dist < limit && dist < best) {
      best = dist;
      at = int(i);
    }
  }
  return at;
}

int supportUnder(App& app, const meshDoc& d, float ox, float oy) {
  const ImVec2 m = ImGui::GetIO().MousePos;
  return supportUnderAt(app, d, ox, oy, m.x, m.y);
}

std::string editCountText(size_t added, size_t removed) {
  return core::Sprintf("+%d  \xE2\x88\x92%d", int(added), int(removed));
}

void addSupport(App& app, meshDoc& d, const mesh::Vec& p, const mesh::Vec& n) {
  d.pushEdit();
  support::Point s;
  s.P = p;
  s.N = n;
  s.Size = 0;
  d.pp.supAdd.push_back(s);
  reprepare(app, d);
}

void removeSupport(App& app, meshDoc& d, int i) {
  if (!d.pp.res || !d.pp.res->Sup || i < 0 || size_t(i) >= d.pp.res->Sup->Points.size()) return;
  const support::Point pt = d.pp.res->Sup->Points[size_t(i)];
  const mesh::Vec q = modelPoint(d, pt.P);
  d.pushEdit();
  prepState& pp = d.pp;
  if (pt.Manual) {
    // The nearest hand-added entry; of equally near ones the first.
    size_t at = pp.supAdd.size();
    float best = std::numeric_limits<float>::infinity();
    for (size_t k = 0; k < pp.supAdd.size(); k++) {
      const float dist = pp.supAdd[k].P.Sub(q).Len();
      if (dist < best) {
        best = dist;
        at = k;
      }
    }
    if (at < pp.supAdd.size()) pp.supAdd.erase(pp.supAdd.begin() + ptrdiff_t(at));
  } else {
    pp.supRm.push_back(q);
  }
  reprepare(app, d);
}

void forgetSupportEdits(App& app, meshDoc& d) {
  d.pushEdit();
  d.pp.supAdd.clear();
  d.pp.supRm.clear();
  reprepare(app, d);
}

void supportEditRow(App& app, meshDoc& d) {
  prepState& pp = d.pp;
  int& edit = supportsOf(app).edit.of(app);
  caption("By hand");
  const float bw = (availW() - px(8)) / 2 / uiScale;
  for (int mode = supEditAdd; mode <= supEditRemove; mode++) {
    const std::string name = kModeNames[mode - 1];
    if (mode != supEditAdd) ImGui::SameLine(0, px(8));
    if (edit == mode) {
      if (primaryButton("Done##sup" + name, bw, 34)) edit = supEditOff;
    } else if (secondaryButton(name + "##sup", bw, 34)) {
      edit = mode;
      if (!pp.res) reprepare(app, d);
    }
  }
  if (edit == supEditAdd) hint("Click the model where it needs a support.");
  if (edit == supEditRemove) hint("Click a support's tip to remove it.");
  if (!pp.supAdd.empty() || !pp.supRm.empty()) {
    statRow("Changed by hand", editCountText(pp.supAdd.size(), pp.supRm.size()), colText);
    if (linkButton("Forget changes by hand")) forgetSupportEdits(app, d);
  }
}

void supportMarkers(App& app, meshDoc& d, float ox, float oy) {
  const float s = uiScale;
  const uint32_t col = u32(hex(0x2FB8A8));
  const meshView& view = viewOf(app, d);
  for (const support::Point& p : d.pp.supAdd) {
    const screenPoint q = view.project(toGlm(platePoint(d, p.P)));
    if (!q.ok) continue;
    dl()->AddCircleFilled(ImVec2(ox + q.x, oy + q.y), 4 * s, col, 12);
  }
}

void editSupports(App& app, meshDoc& d, bool clicked, float ox, float oy) {
  const float s = uiScale;
  const int edit = supportsOf(app).edit.of(app);
  const meshView& view = viewOf(app, d);
  if (edit == supEditAdd) {
    if (!clicked) return;
    const ImVec2 m = ImGui::GetIO().MousePos;
    const worldRay r = view.ray(m.x - ox, m.y - oy);
    const pickResult hit = view.pickAt(d.full, r.origin, r.dir);
    if (hit.tri < 0) return;
    const std::array<mesh::Vec, 3> c = d.full.Tri(size_t(hit.tri));
    addSupport(app, d, fromGlm(hit.point), mesh::TriNormal(c));
    return;
  }
  if (edit != supEditRemove) return;
  const int i = supportUnder(app, d, ox, oy);
  if (i < 0) return;
  const screenPoint q = view.project(toGlm(d.pp.res->Sup->Points[size_t(i)].P));
  dl()->AddCircle(ImVec2(ox + q.x, oy + q.y), 8 * s, u32(hex(0xF5B45A)), 20, 2 * s);
  if (clicked) removeSupport(app, d, i);
}

void scriptedSupportEdits(App& app, meshDoc& d) {
  prepState& pp = d.pp;
  if (!pp.init) pp.defaults();
  support::Point s;
  s.P = {(d.lo.X + d.hi.X) / 2, (d.lo.Y + d.hi.Y) / 2, d.lo.Z};
  s.N = {0, 0, -1};
  pp.supAdd = {s};
  pp.supRm = {{d.lo.X + 6, d.lo.Y + 6, d.lo.Z}, {d.lo.X + 6, d.hi.Y - 6, d.lo.Z}};
  supportsOf(app).edit.of(app) = supEditAdd;
  d.autoApply = false;
  reprepare(app, d);
}

bool supportEditKeyword(App& app, const std::string& w) {
  if (w == "supedit" && workOf(app).mdoc) {
    scriptedSupportEdits(app, *workOf(app).mdoc);
    return true;
  }
  if (w == "supadv" && workOf(app).mdoc) {
    if (!workOf(app).mdoc->pp.init) workOf(app).mdoc->pp.defaults();
    return true;
  }
  return false;
}

}  // namespace ui
