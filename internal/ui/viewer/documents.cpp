// The viewer's documents: documents are compared as shared pointers taken
// from weak ones, so a freed document never matches.
#include "ui/viewer/documents.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>

#include "core/text.h"
#include "ui/shell/app.h"
#include "ui/shell/loading.h"
#include "ui/shell/start.h"
#include "ui/viewer/document.h"
#include "ui/viewer/state.h"

namespace ui {
namespace {

std::atomic<uint64_t> nextSerial{1};

}  // namespace

void viewerState::stop() {
  if (doc) doc->cancel();
}

std::shared_ptr<document> openDoc(const App& app) { return viewerOf(app).doc; }

std::shared_ptr<document> currentDoc(const App& app) {
  if (std::shared_ptr<document> d = openDoc(app)) return d;
  return app.rooms->previewDoc(app);
}

std::shared_ptr<document> newDocument(App& app, std::shared_ptr<slice::File> file) {
  auto d = std::make_shared<document>();
  d->serial = nextSerial.fetch_add(1);
  d->file = std::move(file);
  d->settings = d->file->Settings();
  d->viewer = std::make_unique<layerViewer>(d->file, d->readers, app.tasks);
  d->view.f = d->file;
  d->plots.setLayers(*d->file);
  d->issues.minArea = app.prefs.MinIslandArea;
  d->cavs.minVol = app.prefs.MinCavityVolume;
  return d;
}

void openSliced(App& app, std::shared_ptr<slice::File> file) {
  closeSliced(app);
  app.rooms->closeMesh(app);
  std::shared_ptr<document> d = newDocument(app, std::move(file));
  viewerOf(app).doc = d;
  app.sh.ws = workspaceTab::preview;
  app.sh.mode(workspaceTab::preview) = viewMode::layers;
  applyStart(app);
  app.setTitle(baseName(d->file->Path) + " \xE2\x80\x94 Quillomer");
  app.status.clear();
  analyse(app, d);
}

void analyse(App& app, const std::shared_ptr<document>& d) {
  std::shared_ptr<const slice::File> file = d->file;
  std::stop_token stop = d->ctx.get_token();
  auto prog = d->prog, volProg = d->volProg;
  std::weak_ptr<document> w = d;
  auto q = app.queue;
  App* a = &app;
  spawn(holdAll({app.tasks, d->readers}), [a, file, stop, prog, volProg, w, q] {
    auto res = analysis::Analyze(stop, *file, prog.get());
    if (!res.ok()) {
      core::Status st = res.error();
      q->Post([a, w, st] { analysisDone(*a, w, nullptr, st); });
      return;
    }
    auto stats = std::make_shared<const analysis::Stats>(std::move(*res));
    q->Post([a, w, stats] { analysisDone(*a, w, stats, core::Ok()); });
    auto vol = std::make_shared<core::Result<analysis::Volume>>(
        analysis::BuildVolume(stop, *file, stats->Box, analysis::ViewCells, volProg.get()));
    q->Post([a, w, vol] { volumeDone(*a, w, vol); });
  });
  requestLayer(app, d->layer);
}

void analysisDone(App& app, const std::weak_ptr<document>& w,
                  std::shared_ptr<const analysis::Stats> stats, const core::Status& st) {
  std::shared_ptr<document> d = w.lock();
  if (!d || d != currentDoc(app)) return;
  if (!st.ok()) {
    d->statsError = st.error().Message();
    if (!d->ctx.stop_requested()) app.errorMsg = "analysis: " + d->statsError;
    return;
  }
  d->stats = stats;
  d->plots.setStats(*stats);
  d->issues.update(*stats);
  d->cavs.update(*stats);
  d->viewer->stats.store(stats);
  if (d->pending) d->redecode = true;  // the running decode has no cavity sections
  requestLayer(app, d->layer);
  if (app.StartIsland > 0 && d == openDoc(app)) {
    const int i = app.StartIsland - 1;
    app.StartIsland = 0;
    gotoIsland(app, i);
  }
}

void volumeDone(App& app, const std::weak_ptr<document>& w,
                std::shared_ptr<core::Result<analysis::Volume>> res) {
  std::shared_ptr<document> d = w.lock();
  if (!d || d != currentDoc(app)) return;
  if (!res->ok()) {
    d->volFailed = true;
    if (!d->ctx.stop_requested()) app.errorMsg = "3D view: " + res->error().Message();
    return;
  }
  d->view.setVolume(std::move(**res));
}

void requestLayer(App& app, int n) {
  std::shared_ptr<document> d = currentDoc(app);
  if (!d) return;
  const int64_t count = d->file->LayerCount();
  d->layer = int(std::clamp<int64_t>(n, 0, std::max<int64_t>(0, count - 1)));
  if (d->pending || count == 0) return;
  d->pending = true;
  d->redecode = false;
  const int layer = d->layer;
  std::weak_ptr<document> w = d;
  auto q = app.queue;
  App* a = &app;
  d->viewer->decode(layer, [a, w, q, layer](core::Status st) {
    q->Post([a, w, layer, st] { layerDone(*a, w, layer, st); });
  });
}

void layerDone(App& app, const std::weak_ptr<document>& w, int n, const core::Status& st) {
  std::shared_ptr<document> d = w.lock();
  if (!d || d != currentDoc(app)) return;
  d->pending = false;
  if (!st.ok()) {
    app.errorMsg = core::Sprintf("layer %d: %s", n, st.error().Message().c_str());
    return;
  }
  d->viewer->upload(app.glReady);
  if (d->layer != n || d->redecode) requestLayer(app, d->layer);
}

void closeSliced(App& app) {
  std::shared_ptr<document> d = std::move(viewerOf(app).doc);
  if (!d) return;
  viewerOf(app).doc.reset();
  app.setTitle("Quillomer");
  releaseDoc(app, *d);
}

void releaseDoc(App& app, document& d) {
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
  spawn(holdAll({app.tasks}), [file, readers] {
    readers->wait();
    (void)file->Close();
  });
}

}  // namespace ui
