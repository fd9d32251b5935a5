// The application's side of sliced-file documents: making one for an opened
// print file, its analysis and voxel volume in the background, the layer on
// screen with one decode in flight, and closing and releasing it. Every
// result comes back through the posted-work queue and is dropped when its
// document is no longer the current one; documents are compared as shared
// pointers taken from weak ones, so a freed document never matches.
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>

#include "core/text.h"
#include "ui/shell/app.h"
#include "ui/shell/loading.h"
#include "ui/shell/start.h"
#include "ui/viewer/document.h"

namespace ui {
namespace {

std::atomic<uint64_t> nextSerial{1};

}  // namespace

std::shared_ptr<document> App::ldoc() const {
  if (doc) return doc;
  return rooms->previewDoc(*this);
}

std::shared_ptr<document> App::newDocument(std::shared_ptr<slice::File> file) {
  auto d = std::make_shared<document>();
  d->serial = nextSerial.fetch_add(1);
  d->file = std::move(file);
  d->settings = d->file->Settings();
  d->viewer = std::make_unique<layerViewer>(d->file, d->readers, tasks);
  d->view.f = d->file;
  d->plots.setLayers(*d->file);
  d->issues.minArea = prefs.MinIslandArea;
  d->cavs.minVol = prefs.MinCavityVolume;
  return d;
}

void App::setDoc(std::shared_ptr<slice::File> file) {
  closeDoc();
  rooms->closeMesh(*this);
  doc = newDocument(std::move(file));
  sh.ws = 1;
  sh.vmodes[1] = 1;
  applyStart(*this);
  setTitle(baseName(doc->file->Path) + " \xE2\x80\x94 Quillomer");
  status.clear();
  analyse(doc);
}

void App::analyse(const std::shared_ptr<document>& d) {
  std::shared_ptr<const slice::File> file = d->file;
  std::stop_token stop = d->ctx.get_token();
  auto prog = d->prog, volProg = d->volProg;
  std::weak_ptr<document> w = d;
  auto q = queue;
  spawn(holdAll({tasks, d->readers}), [this, file, stop, prog, volProg, w, q] {
    auto res = analysis::Analyze(stop, *file, prog.get());
    if (!res.ok()) {
      core::Status st = res.error();
      q->Post([this, w, st] { analysisDone(w, nullptr, st); });
      return;
    }
    auto stats = std::make_shared<const analysis::Stats>(std::move(*res));
    q->Post([this, w, stats] { analysisDone(w, stats, core::Ok()); });
    auto vol = std::make_shared<core::Result<analysis::Volume>>(
        analysis::BuildVolume(stop, *file, stats->Box, analysis::ViewCells, volProg.get()));
    q->Post([this, w, vol] { volumeDone(w, vol); });
  });
  requestLayer(d->layer);
}

void App::analysisDone(const std::weak_ptr<document>& w,
                       std::shared_ptr<const analysis::Stats> stats, const core::Status& st) {
  std::shared_ptr<document> d = w.lock();
  if (!d || d != ldoc()) return;
  if (!st.ok()) {
    d->statsError = st.error().Message();
    if (!d->ctx.stop_requested()) errorMsg = "analysis: " + d->statsError;
    return;
  }
  d->stats = stats;
  d->plots.setStats(*stats);
  d->issues.update(*stats);
  d->cavs.update(*stats);
  d->viewer->stats.store(stats);
  if (d->pending) d->redecode = true;  // the running decode has no cavity sections
  requestLayer(d->layer);
  if (StartIsland > 0 && d == doc) {
    const int i = StartIsland - 1;
    StartIsland = 0;
    gotoIsland(i);
  }
}

void App::volumeDone(const std::weak_ptr<document>& w,
                     std::shared_ptr<core::Result<analysis::Volume>> res) {
  std::shared_ptr<document> d = w.lock();
  if (!d || d != ldoc()) return;
  if (!res->ok()) {
    d->volFailed = true;
    if (!d->ctx.stop_requested()) errorMsg = "3D view: " + res->error().Message();
    return;
  }
  d->view.setVolume(std::move(**res));
}

void App::requestLayer(int n) {
  std::shared_ptr<document> d = ldoc();
  if (!d) return;
  const int64_t count = d->file->LayerCount();
  d->layer = int(std::clamp<int64_t>(n, 0, std::max<int64_t>(0, count - 1)));
  if (d->pending || count == 0) return;
  d->pending = true;
  d->redecode = false;
  const int layer = d->layer;
  std::weak_ptr<document> w = d;
  auto q = queue;
  d->viewer->decode(layer, [this, w, q, layer](core::Status st) {
    q->Post([this, w, layer, st] { layerDone(w, layer, st); });
  });
}

void App::layerDone(const std::weak_ptr<document>& w, int n, const core::Status& st) {
  std::shared_ptr<document> d = w.lock();
  if (!d || d != ldoc()) return;
  d->pending = false;
  if (!st.ok()) {
    errorMsg = core::Sprintf("layer %d: %s", n, st.error().Message().c_str());
    return;
  }
  d->viewer->upload(glReady);
  if (d->layer != n || d->redecode) requestLayer(d->layer);
}

void App::closeDoc() {
  if (!doc) return;
  std::shared_ptr<document> d = std::move(doc);
  doc.reset();
  setTitle("Quillomer");
  release(*d);
}

void App::release(document& d) {
  d.cancel();
  d.viewer->release();
  d.view.release();
  for (unsigned t : d.previews) {
    GLuint id = t;
    glDeleteTextures(1, &id);
  }
  d.previews.clear();
  // The file is closed only once neither the analysis nor a decode reads it.
  std::shared_ptr<slice::File> file = d.file;
  std::shared_ptr<taskGroup> readers = d.readers;
  spawn(holdAll({tasks}), [file, readers] {
    readers->wait();
    (void)file->Close();
  });
}

}  // namespace ui
