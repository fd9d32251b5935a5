// The build plate: selection, adding objects (a file, copies, filling the
// plate), removing them, footprints and overlaps, the arrangement in rows,
// and the plate list of the Move panel.
#include "ui/workspace/model/plate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "core/text.h"
#include "ui/kit/layoutlog.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/filebrowser.h"
#include "ui/shell/loading.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {

const char* const kTitleTail = " \xE2\x80\x94 Quillomer";

int indexOf(const App& app, const meshDoc* d) {
  for (size_t i = 0; i < workOf(app).plate.size(); i++) {
    if (workOf(app).plate[i].get() == d) return int(i);
  }
  return -1;
}

// The fitting additions of one more footprint, at most limit.
int countFits(std::vector<std::pair<float, float>> fp, std::pair<float, float> add, float W,
              float H, int limit) {
  int n = 0;
  while (n < limit) {
    fp.push_back(add);
    if (!layout(fp, W, H).fits) break;
    n++;
  }
  return n;
}

}  // namespace

std::pair<float, float> meshDoc::footprint() const {
  const mesh::Box b = full.RotatedBounds(cur.Rot(), scale);
  return {b.Hi.X - b.Lo.X, b.Hi.Y - b.Lo.Y};
}

std::array<float, 4> meshDoc::plateRect() const {
  const auto [w, d] = footprint();
  const auto [cx, cy] = platePoint();
  return {cx - w / 2, cy - d / 2, cx + w / 2, cy + d / 2};
}

void meshDoc::shareSettings(const meshDoc& src) {
  prepState& p = pp;
  const prepState& s = src.pp;
  p.init = s.init;
  p.supports = s.supports;
  p.density = s.density;
  p.minSize = s.minSize;
  p.onModel = s.onModel;
  p.braces = s.braces;
  p.clearMM = s.clearMM;
  p.armMM = s.armMM;
  p.raft = s.raft;
  p.hollow = s.hollow;
  p.wall = s.wall;
  p.hole = s.hole;
  p.autoHole = s.autoHole;
  p.holeAuto = s.holeAuto;
  p.lattice = s.lattice;
  p.latCell = s.latCell;
  p.latStrut = s.latStrut;
  p.layerH = s.layerH;
  p.set = s.set;
  p.setKey = s.setKey;
  p.prof = s.prof;
  p.split = s.split;
  p.splitCM2 = s.splitCM2;
  opt.LiftMM = src.opt.LiftMM;
  opt.OverhangDeg = src.opt.OverhangDeg;
  weights = src.weights;
  preset = src.preset;
}

void meshDoc::release() {
  if (cancel) cancel();
  cancel = nullptr;
  if (pp.cancel) pp.cancel();
}

void selectObj(App& app, const meshDocPtr& doc) {
  if (!doc || doc == workOf(app).mdoc || indexOf(app, doc.get()) < 0) return;
  workOf(app).mdoc = doc;
  workOf(app).selection++;
  app.setTitle(baseName(doc->path) + kTitleTail);
}

void addToPlate(App& app, const meshDocPtr& doc) {
  if (workOf(app).mdoc) doc->shareSettings(*workOf(app).mdoc);
  workOf(app).plate.push_back(doc);
  selectObj(app, doc);
  if (core::Status st = arrange(app); !st.ok()) app.errorMsg = st.error().Message();
}

meshDocPtr copyOf(App& app, const meshDoc& doc) {
  meshDocPtr c = newMeshDoc(app, doc.path, doc.full0, doc.base0);
  c->shareSettings(doc);
  if (!(doc.shape == c->shape)) c->setShape(doc.shape);
  c->scale = doc.scale;
  c->opt = doc.opt;
  c->cands = doc.cands;
  c->top = doc.top;
  c->pareto = doc.pareto;
  c->autoApply = false;
  c->pp.drills = doc.pp.drills;
  c->pp.supAdd = doc.pp.supAdd;
  c->pp.supRm = doc.pp.supRm;
  c->paint = doc.paint;
  c->paintGen = doc.paintGen + 1;
  c->apply(doc.curName, doc.cur);
  return c;
}

void duplicate(App& app, const meshDocPtr& doc) {
  if (!doc) return;
  addToPlate(app, copyOf(app, *doc));
}

void addMeshFile(App& app, const std::string& path) {
  if (!workOf(app).mdoc || !isMesh(path)) {
    app.OpenAt(path, 0);
    return;
  }
  app.status = "Adding " + baseName(path) + "...";
  auto q = app.queue;
  App* a = &app;
  spawn(holdAll({app.tasks}), [a, q, path] {
    auto m = std::make_shared<core::Result<mesh::Mesh>>(mesh::Load(path));
    auto base = std::make_shared<mesh::Mesh>();
    if (m->ok()) *base = (*m)->Simplify(kSimplifyTarget);
    q->Post([a, m, base, path] {
      a->status.clear();
      if (!m->ok()) {
        a->errorMsg = m->error().Message();
        return;
      }
      if (!workOf(*a).mdoc) {
        setMesh(*a, path, **m, *base);
        return;
      }
      meshDocPtr d = newMeshDoc(*a, path, **m, *base);
      d->apply("As loaded", orient::Evaluate(d->base, d->opt, {0, 0, -1}));
      addToPlate(*a, d);
      search(*a, *d);
    });
  });
}

void removeObj(App& app, const meshDocPtr& doc) {
  const int i = doc ? indexOf(app, doc.get()) : -1;
  if (i < 0 || workOf(app).plate.size() < 2) return;
  if (doc == workOf(app).mdoc) {
    const size_t next = size_t(i) + 1 < workOf(app).plate.size() ? size_t(i) + 1 : 0;
    selectObj(app, workOf(app).plate[next]);
  }
  workOf(app).plate.erase(workOf(app).plate.begin() + i);
  doc->release();
  // Freed at the start of the next frame, so that whoever drew it this frame
  // may still read it.
  app.Post([doc] {});
}

std::vector<std::pair<int, int>> overlapping(const App& app) {
  std::vector<std::array<float, 4>> r;
  for (const meshDocPtr& d : workOf(app).plate) r.push_back(d->plateRect());
  std::vector<std::pair<int, int>> out;
  for (size_t i = 0; i < r.size(); i++) {
    for (size_t j = i + 1; j < r.size(); j++) {
      const auto& a = r[i];
      const auto& b = r[j];
      if (b[2] + 1 > a[0] && a[2] + 1 > b[0] && b[3] + 1 > a[1] && a[3] + 1 > b[1]) {
        out.emplace_back(int(i), int(j));
      }
    }
  }
  return out;
}

core::Status arrange(App& app) {
  if (workOf(app).plate.empty()) return core::Ok();
  std::vector<std::pair<float, float>> fp;
  for (const meshDocPtr& d : workOf(app).plate) fp.push_back(d->footprint());
  const orient::Options& o = workOf(app).plate.front()->opt;
  const layoutResult r = layout(fp, float(o.PlateW), float(o.PlateH));
  for (size_t i = 0; i < workOf(app).plate.size(); i++) {
    meshDoc& d = *workOf(app).plate[i];
    d.pp.x = r.pos[i].first;
    d.pp.y = r.pos[i].second;
    d.apply(d.curName, d.cur);
  }
  if (!r.fits) {
    return core::Error(core::Sprintf(
        "the %d objects do not fit on the plate side by side (%.0f mm of %.0f): make them "
        "smaller or take some off",
        int(workOf(app).plate.size()), double(r.total), o.PlateH));
  }
  return core::Ok();
}

int multiply(App& app, const meshDocPtr& doc, int count) {
  if (!doc) return 0;
  constexpr int kMaxCopies = 200;
  int n = count;
  if (n < 0) {
    std::vector<std::pair<float, float>> fp;
    for (const meshDocPtr& d : workOf(app).plate) fp.push_back(d->footprint());
    n = countFits(fp, doc->footprint(), float(doc->opt.PlateW), float(doc->opt.PlateH), kMaxCopies);
  }
  n = std::min(n, kMaxCopies);
  for (int k = 0; k < n; k++) {
    meshDocPtr c = copyOf(app, *doc);
    c->shareSettings(*doc);
    workOf(app).plate.push_back(c);
  }
  if (n > 0) {
    if (core::Status st = arrange(app); !st.ok()) app.errorMsg = st.error().Message();
  }
  return std::max(n, 0);
}

void platePanel(App& app, meshDoc& doc) {
  const float s = uiScale;
  caption(core::Sprintf("Objects on the plate (%d)", int(workOf(app).plate.size())));
  meshDocPtr drop;
  for (size_t i = 0; i < workOf(app).plate.size(); i++) {
    const meshDocPtr& o = workOf(app).plate[i];
    ImGui::PushID(int(i));
    // A long name is shortened with an ellipsis; the tooltip gives it whole.
    const std::string label = core::Sprintf("%d  %s", int(i) + 1, baseName(o->path).c_str());
    const float rowW = availW() - 30 * s;
    const std::string shown = fitText(fontRegular, label, 13, rowW);  // the panel's font
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0, 0.5f));
    const bool picked =
        ImGui::Selectable((shown + "##obj").c_str(), o.get() == &doc, 0, ImVec2(rowW, 26 * s));
    ImGui::PopStyleVar();
    noteLastItem("object " + std::to_string(i + 1));
    if (picked) selectObj(app, o);
    // The footprint passes over the whole mesh: only for the row hovered.
    if (ImGui::IsItemHovered()) {
      const auto [w, h] = o->footprint();
      const std::string where = core::Sprintf("%.1f \xC3\x97 %.1f mm at %+.1f, %+.1f", double(w),
                                              double(h), double(o->pp.x), double(o->pp.y));
      itemTooltip(shown == label ? where : baseName(o->path) + "\n" + where);
    }
    if (workOf(app).plate.size() > 1) {
      ImGui::SameLine(0, 4 * s);
      if (iconButton("del", icClose, "Take this object off the plate", 26)) drop = o;
    }
    ImGui::PopID();
  }
  if (drop) removeObj(app, drop);
  const float bw = (availW() - 12 * s) / 3 / s;  // points: the buttons scale them
  if (secondaryButton("Duplicate", bw, 32)) duplicate(app, workOf(app).mdoc);
  itemTooltip("Add a copy of the selected object, turned and sized the same.");
  ImGui::SameLine(0, 6 * s);
  if (secondaryButton("Add STL...", bw, 32)) {
    App* a = &app;
    openFileAsk(app, "Add an STL to the plate", {".stl"},
                [a](const std::string& path) { addMeshFile(*a, path); });
  }
  ImGui::SameLine(0, 6 * s);
  const bool few = workOf(app).plate.size() < 2;
  ImGui::BeginDisabled(few);
  if (secondaryButton("Arrange", bw, 32) && !few) {
    if (core::Status st = arrange(app); !st.ok()) app.errorMsg = st.error().Message();
  }
  ImGui::EndDisabled();
  const auto pairs = overlapping(app);
  if (!pairs.empty()) {
    banner(1, core::Sprintf("Objects %d and %d overlap or touch. Arrange them, or move one.",
                            pairs.front().first + 1, pairs.front().second + 1));
  }
  if (workOf(app).plate.size() >= 2) {
    hint(
        "Click an object in the view to select it. Slicing prints them all, with the selected "
        "object's print settings.");
  }
}

}  // namespace ui
