// An opened sliced file in the interface: the document record that the
// application creates, analyses in the background, shows and releases, with
// the island and cavity lists (issues.h, cavities.h), the per-layer series
// and the layer viewer (layerview.h) that decodes the layer on screen on a
// background task. The application object (app.h) owns the documents; the
// Preview and Analyze workspaces read them on the interface thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "advice/advice.h"
#include "analysis/analysis.h"
#include "core/parallel.h"
#include "core/result.h"
#include "slice/slice.h"
#include "ui/shell/queue.h"
#include "ui/viewer/cavities.h"
#include "ui/viewer/issues.h"
#include "ui/viewer/layerview.h"
#include "ui/viewer/view3d.h"

namespace ui {

// Per-layer series of a document, single precision, one value per layer.
struct plotData {
  std::vector<float> exposure, lift, area, cavity;
  std::vector<float> markX, markY;  // island markers of the chart being drawn (scratch)
  // exposure and lift from the layer table.
  void setLayers(const slice::File& f);
  // area from the statistics; cavity only when some layer has cavity area.
  void setStats(const analysis::Stats& s);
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
  bool pending = false;            // a layer decode is in flight
  bool redecode = false;           // the statistics came while a decode ran without them
  std::string statsError;          // why the analysis failed; empty while it runs or once it worked
  bool volFailed = false;          // the voxel volume failed
  std::vector<unsigned> previews;  // GPU textures of the preview images
  // The advice cache (suggest.h): the advice last built, the key of its
  // inputs, when it was built, and the inputs whose identities the key holds
  // (kept alive so that no other object can take their addresses).
  std::shared_ptr<const advice::Advice> adv;
  std::string advKey;
  std::chrono::steady_clock::time_point advAt{};
  std::shared_ptr<const void> advHeld[2];
};

// What the views say in place of the measurements while a document has no
// statistics: "Analysing... 16%" (with the prefix given) while the analysis
// runs, "The check failed: <why>" once it has failed.
std::string analysingText(const document& d, const std::string& running = "Analysing");

// The print time as every part of the program shows it: FmtDuration of
// advice, rounded to the nearest minute ("1h 25m", "45m"; "–" for none).
std::string fmtDuration(std::chrono::nanoseconds d);

}  // namespace ui
