// An opened sliced file in the interface: the document record that the
// application creates, analyses in the background, shows and releases, with
// the island and cavity lists, the per-layer series and the layer viewer
// that decodes the layer on screen on a background task. The application
// object (app.h) owns the documents; the Preview and Analyze workspaces read
// them on the interface thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/parallel.h"
#include "core/result.h"
#include "slice/slice.h"
#include "ui/queue.h"

namespace ui {

// Per-layer series of a document, single precision, one value per layer.
struct plotData {
  std::vector<float> exposure, lift, area, cavity;
  // exposure and lift from the layer table.
  void setLayers(const slice::File& f);
  // area from the statistics; cavity only when some layer has cavity area.
  void setStats(const analysis::Stats& s);
};

// The island list: the islands whose area passes the filter.
struct issueView {
  std::vector<analysis::Island> all, shown;
  float minArea = 0;    // mm²
  bool byArea = false;  // largest first instead of by layer
  int selected = -1;    // index into shown
  bool scrollTo = false;
  void update(const analysis::Stats& s);
  void refilter();
};

// The cavity list: indices of the cavities whose volume passes the filter,
// largest first.
struct cavityView {
  std::vector<analysis::Cavity> all;
  std::vector<int> shown;
  float minVol = 0;  // mm³
  int selected = -1;
  void update(const analysis::Stats& s);
  void refilter();
};

// A layer made ready for the screen: the layer's grey image reduced to at
// most kLayerTexMax pixels along each side (a cell is lit when any of its
// pixels is), with islands and cavity holes tinted, RGBA.
inline constexpr int kLayerTexMax = 2048;
struct layerImage {
  int layer = -1;
  int W = 0, H = 0;
  int Step = 1;  // printer pixels per image pixel along each side
  std::vector<uint8_t> Pix;
};

// Reduces a decoded layer of w × h grey pixels for the screen.
layerImage reduceLayer(const std::vector<uint8_t>& grey, int64_t w, int64_t h, int layer);

struct decodeSlot;

// The layer viewer of a document: decodes one layer at a time on a
// background task and keeps the GPU texture of the last one decoded.
class layerViewer {
 public:
  // Decode tasks count in both groups: the document's readers of the file
  // and the application's tasks.
  layerViewer(std::shared_ptr<const slice::File> file, std::shared_ptr<taskGroup> readers,
              std::shared_ptr<taskGroup> appTasks);

  std::shared_ptr<const slice::File> f;
  int shown = -1;  // layer on screen, -1 before the first
  float zoom = 1;
  int ghostNext = -1, ghostShown = -1;
  // Read by the decoder off the interface thread.
  std::atomic<std::shared_ptr<const analysis::Stats>> stats;
  std::shared_ptr<taskGroup> wg;  // decode tasks in flight (with the other readers of f)
  int decodes = 0;                // decodes started (interface thread)

  // Decodes layer n on a background task (with island and cavity overlays
  // when asked and the statistics are there), then calls done there with
  // the decode's error.
  void decode(int n, bool islands, bool cavities, std::function<void(core::Status)> done);
  // Swaps the decoded image in and, when OpenGL is ready, uploads it.
  void upload(bool gl);
  // Blocks until every decode task has finished (from a background task).
  void wait();
  // Deletes the GPU texture.
  void release();

  const layerImage& image() const { return front_; }
  unsigned texture() const { return tex_; }

 private:
  std::shared_ptr<taskGroup> appTasks_;
  std::shared_ptr<decodeSlot> slot_;  // written by the one running decode task
  layerImage front_;
  unsigned tex_ = 0;
};

// The voxel view's part that the shell feeds: the volume once it is built.
struct view3D {
  std::shared_ptr<const slice::File> f;
  bool markers = true, dirty = true;
  std::shared_ptr<const analysis::Volume> vol;  // none until built
  void setVolume(analysis::Volume v);
  void release() {}
};

// One opened print file with its analysis state and views.
struct document {
  uint64_t serial = 0;  // distinct for every document of the process
  std::shared_ptr<slice::File> file;
  slice::Settings settings;
  std::stop_source ctx;  // its cancellation signal
  void cancel() { ctx.request_stop(); }
  // Progress of the analysis and of the voxel volume; shared with the tasks.
  std::shared_ptr<core::Progress> prog = std::make_shared<core::Progress>();
  std::shared_ptr<core::Progress> volProg = std::make_shared<core::Progress>();
  std::shared_ptr<const analysis::Stats> stats;  // none until published
  // Every task that reads file: the analysis and the layer decodes.
  std::shared_ptr<taskGroup> readers = std::make_shared<taskGroup>();
  view3D view;
  int layer = 0;  // the layer asked for
  std::unique_ptr<layerViewer> viewer;
  plotData plots;
  issueView issues;
  cavityView cavs;
  bool pending = false;   // a layer decode is in flight
  bool redecode = false;  // the statistics came while a decode ran without them
  bool statsFailed = false, volFailed = false;  // the analysis or the volume failed
  std::vector<unsigned> previews;               // GPU textures of the preview images
};

// "-" when the duration is not above 0, else whole minutes as "%dh %02dm".
std::string fmtDuration(std::chrono::nanoseconds d);

}  // namespace ui
