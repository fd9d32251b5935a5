// The model document's life: opening an STL in the background, installing it
// as the only plate object, building a document with its defaults, the
// background orientation search and its results, making an orientation
// current, exporting the oriented model and closing.
#include "ui/workspace/model/document.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <fstream>

#include "core/file.h"
#include "core/text.h"
#include "ui/shell/app.h"
#include "ui/shell/filebrowser.h"
#include "ui/shell/loading.h"
#include "ui/shell/printers.h"
#include "ui/shell/start.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/platepreview.h"
#include "ui/workspace/model/prepstate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/toolprefs.h"

namespace ui {
namespace {

const char* const kTitleTail = " \xE2\x80\x94 Quillomer";

std::atomic<uint64_t> nextDocId{1};

// Where the extension of the last path element begins, or npos.
size_t extStart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string::npos;
  }
  return dot;
}

// Copies the saved tool settings that a new model starts with, each within
// its accepted range (out-of-range values keep the defaults).
void applyToolPrefs(const toolPrefs& t, meshDoc& d) {
  if (!t.Saved) return;
  prepState& p = d.pp;
  p.supports = t.Supports;
  p.onModel = t.OnModel;
  p.braces = t.Braces;
  if (t.Density >= 0 && t.Density <= 2) p.density = t.Density;
  if (t.Preset > 0) p.applyPreset(t.Preset <= 3 ? t.Preset - 1 : p.minSize);
  applyTo(t.Custom, p);
  if (!t.Base.empty()) p.base = t.Base == "pads" ? support::BasePads : support::BaseRaft;
  if (t.ClearMM >= 0.3f && t.ClearMM <= 3) p.clearMM = t.ClearMM;
  if (t.ArmMM && *t.ArmMM >= 0 && *t.ArmMM <= 20) p.armMM = *t.ArmMM;
  p.hollow = t.Hollow;
  p.autoHole = t.AutoHole;
  p.holeAuto = !t.HoleSet;
  p.lattice = t.Lattice;
  if (t.Wall > 0) p.wall = t.Wall;
  if (t.Hole > 0) p.hole = t.Hole;
  if (t.LatCell > 0) p.latCell = t.LatCell;
  if (t.LatStrut > 0) p.latStrut = t.LatStrut;
  if (t.LayerH > 0) {
    p.layerH = t.LayerH;
    p.layerHSet = true;
  }
  const prep::Profile& f = t.Profile;
  if (f.LiftH > 0 && f.LiftS > 0 && f.Wait > 0) p.prof = f;
  p.split = t.Split;
  if (t.SplitCM2 > 0) p.splitCM2 = t.SplitCM2;
  if (t.LiftMM >= 0 && t.LiftMM <= 30) d.opt.LiftMM = t.LiftMM;
  if (t.Overhang >= 10 && t.Overhang <= 85) d.opt.OverhangDeg = t.Overhang;
}

void measure(meshDoc& d) {
  d.volume = std::abs(d.full.Volume());
  d.area = d.full.Area();
  const mesh::Box b = d.full.Bounds();
  d.lo = b.Lo;
  d.hi = b.Hi;
}

}  // namespace

bool isMesh(const std::string& path) {
  const size_t at = extStart(path);
  if (at == std::string::npos) return false;
  std::string ext = path.substr(at);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".stl";
}

std::string stripExt(const std::string& path) {
  const size_t at = extStart(path);
  return at == std::string::npos ? path : path.substr(0, at);
}

meshDoc::meshDoc() : id(nextDocId.fetch_add(1)) {}
meshDoc::~meshDoc() = default;

mesh::Mesh meshDoc::scaledBase() const { return scale == 1 ? base : base.Scaled(scale); }
mesh::Mesh meshDoc::scaledFull() const { return scale == 1 ? full : full.Scaled(scale); }

std::pair<float, float> meshDoc::platePoint() const {
  return {float(opt.PlateW / 2) + pp.x, float(opt.PlateH / 2) + pp.y};
}

void meshDoc::rerank() {
  orient::Rank(cands, weights);
  top = orient::Distinct(cands, 8, 20);
  pareto = orient::Pareto(cands);
  rankGen++;
}

void meshDoc::reranked() {
  rerank();
  if (!top.empty() && curName.rfind("Best", 0) == 0) apply("Best #1", top.front());
}

void meshDoc::apply(const std::string& name, const orient::Candidate& c) {
  cur = c;
  curName = name;
  placed = placedBy(c.Rot(), scale);
}

placement meshDoc::placedBy(const mesh::Rot& r, float s) const {
  const mesh::Box b = full.RotatedBounds(r, s);
  const auto [x, y] = platePoint();
  return placeModel(s, x, y, float(opt.LiftMM), r, b.Lo, b.Hi);
}

void meshDoc::evaluate(const std::string& name, mesh::Vec down) {
  apply(name, orient::Evaluate(scaledBase(), opt, down.Normalize()));
}

bool onPlate(const App& app, const meshDoc* d) {
  return std::any_of(workOf(app).plate.begin(), workOf(app).plate.end(),
                     [d](const meshDocPtr& p) { return p.get() == d; });
}

meshDocPtr newMeshDoc(App& app, const std::string& path, mesh::Mesh full, mesh::Mesh base) {
  auto d = std::make_shared<meshDoc>();
  d->path = path;
  d->full0 = full;
  d->full = std::move(full);
  d->base0 = base;
  d->base = std::move(base);
  measure(*d);
  int preset = app.prefs.OrientPreset;
  if (preset < 0 || preset >= int(orient::Presets.size())) preset = 0;
  d->preset = preset;
  d->weights = orient::Presets[size_t(preset)].W;
  d->opt = orient::Options{};
  d->opt.OverhangDeg = 45;
  d->opt.LiftMM = 5;
  d->opt.SupportFill = 0.05;
  const printerSize& ps = printerSizeOf(app.printerName());
  d->opt.PlateW = ps.w;
  d->opt.PlateH = ps.d;
  d->opt.MaxZ = ps.h;
  d->pp.defaults();
  applyToolPrefs(decodeToolPrefs(app.prefs.Tools), *d);
  d->opt.NoSupports = !d->pp.supports;
  return d;
}

void setMesh(App& app, const std::string& path, mesh::Mesh full, mesh::Mesh base) {
  closeSliced(app);
  closeMesh(app);
  meshDocPtr d = newMeshDoc(app, path, std::move(full), std::move(base));
  newPlate(app, {d}, d);
  app.setTitle(baseName(path) + kTitleTail);
  d->apply("As loaded", orient::Evaluate(d->base, d->opt, {0, 0, -1}));
  search(app, *d);
  app.sh.ws = workspaceTab::prepare;
  app.sh.resetModes();
  applyStart(app);
}

void openMesh(App& app, const std::string& path) {
  app.status = "Opening " + baseName(path) + "...";
  app.load->begin(path);
  auto load = app.load;
  auto q = app.queue;
  App* a = &app;
  spawn(holdAll({app.tasks}), [a, load, q, path] {
    struct loaded {
      core::Status st = core::Ok();
      mesh::Mesh full, base;
    };
    auto out = std::make_shared<loaded>();
    core::Result<std::string> bytes = readFile(*load, path);
    if (!bytes.ok()) {
      out->st = bytes.error();
    } else {
      load->setStage("Building the model");
      core::Result<mesh::Mesh> m = mesh::Parse(*bytes);
      if (!m.ok()) {
        out->st = m.error().Prefixed(baseName(path));
      } else {
        load->setStage("Preparing the orientation search");
        out->full = std::move(*m);
        out->base = out->full.Simplify(kSimplifyTarget);
      }
    }
    q->Post([a, load, out, path] {
      a->status.clear();
      load->end();
      if (!out->st.ok()) {
        a->errorMsg = out->st.error().Message();
        return;
      }
      setMesh(*a, path, out->full, out->base);
    });
  });
}

void closeMesh(App& app) {
  workspaceState& w = workOf(app);
  if (!w.mdoc) return;
  std::shared_ptr<previewState> pv = std::move(w.preview);
  std::vector<meshDocPtr> plate = std::move(w.plate);
  w.preview.reset();
  w.plate.clear();
  w.mdoc.reset();
  w.selection++;
  for (const meshDocPtr& d : plate) d->release();
  if (pv) releasePreview(app, *pv);
}

void newPlate(App& app, std::vector<meshDocPtr> plate, meshDocPtr selected) {
  workspaceState& w = workOf(app);
  w.plate = std::move(plate);
  w.mdoc = std::move(selected);
  w.preview = std::make_shared<previewState>();
  w.plateGen++;
  w.selection++;
}

taskLine& searchLine() {
  // Each search already spreads over every processor (its loops run on the
  // shared pool), so two at a time keep them busy; a plate of hundreds of
  // objects queues its searches instead of starting a thread for each.
  // Never destroyed: its threads may still run while the process exits.
  static taskLine* line = new taskLine(2);
  return *line;
}

void search(App& app, meshDoc& d) {
  if (d.cancel) d.cancel();
  auto src = std::make_shared<std::stop_source>();
  d.cancel = [src] { src->request_stop(); };
  const int gen = ++d.gen;
  d.busy = true;
  // Without supports the model is oriented to stand on the plate.
  d.opt.NoSupports = !d.pp.supports;
  const mesh::Mesh m = d.scaledBase();
  const orient::Options opt = d.opt;
  const orient::Weights w = d.weights;
  auto prog = d.prog;
  auto q = app.queue;
  App* a = &app;
  meshDoc* key = &d;
  std::weak_ptr<meshDoc> weak;
  for (const meshDocPtr& p : workOf(app).plate) {
    if (p.get() == key) weak = p;
  }
  const std::stop_token stop = src->get_token();
  searchLine().spawn(holdAll({app.tasks}), [a, q, m, opt, w, prog, gen, weak, stop] {
    auto res = std::make_shared<core::Result<std::vector<orient::Candidate>>>(
        orient::Search(stop, m, opt, orient::kSearchDirections, prog.get(), w));
    q->Post([a, res, gen, weak, stop] {
      meshDocPtr d = weak.lock();
      if (!d || !onPlate(*a, d.get()) || d->gen != gen) return;
      searchDone(*a, *d, std::move(*res), stop.stop_requested());
    });
  });
}

void searchDone(App& app, meshDoc& d, core::Result<std::vector<orient::Candidate>> res,
                bool cancelled) {
  d.busy = false;
  if (!res.ok()) {
    if (!cancelled && !res.error().IsCancelled()) {
      app.errorMsg = "orientation search: " + res.error().Message();
    }
    return;
  }
  d.cands = std::move(*res);
  d.rerank();
  if (!d.top.empty() && d.autoApply) d.apply("Best #1", d.top.front());
}

mesh::Mesh orientedMesh(const meshDoc& d) {
  return d.scaledFull().Transformed(d.cur.Rot(), float(d.opt.PlateW / 2), float(d.opt.PlateH / 2),
                                    0);
}

// Through a temporary renamed over the target: a failed write never leaves
// a truncated model in place of an older one.
core::Status writeOriented(const mesh::Mesh& m, const std::string& path) {
  return core::WriteFileAtomic(path, m.STLBytes("Quillomer oriented"), ".tmp");
}

void exportMesh(App& app, meshDoc& d) {
  const mesh::Mesh m = orientedMesh(d);
  auto q = app.queue;
  App* a = &app;
  saveFileAsk(app, "Export oriented STL", stripExt(d.path) + "-oriented.stl", "STL mesh", ".stl",
              [a, q, m](const std::string& path) {
                const core::Status st = writeOriented(m, path);
                q->Post([a, st, path] {
                  if (!st.ok()) {
                    a->errorMsg = "export: " + st.error().Message();
                    return;
                  }
                  a->status = "Saved " + path;
                });
              });
}

bool plateKeyword(App& app, const std::string& w) {
  if (w == "dup" && workOf(app).mdoc) {
    app.run(command::duplicate);  // as the menu entry and Ctrl+D
    return true;
  }
  if (w == "fill" && workOf(app).mdoc) {
    multiply(app, workOf(app).mdoc, -1);
    return true;
  }
  return false;
}

void printerChanged(App& app) {
  if (!workOf(app).mdoc) return;
  const printerSize& ps = printerSizeOf(app.printerName());
  meshDoc& d = *workOf(app).mdoc;
  d.opt.PlateW = ps.w;
  d.opt.PlateH = ps.d;
  d.opt.MaxZ = ps.h;
  d.apply(d.curName, d.cur);  // the plate centre moved: the model follows
  search(app, d);
}

}  // namespace ui
