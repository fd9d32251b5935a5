// Preparing plate objects: the plan and result key built from a model
// document and its preparation state, the prepare job driver (prepare,
// save, holes-only and island-fixing runs on background tasks, their
// completions and stale-result handling), the "All prepare settings" page,
// the summary of a prepared result and the texts a run leaves as the
// object's message. Called by the panels, the top bar, the dialogs, the job
// window and the scripted start, all on the interface thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "core/result.h"
#include "format/pm7/pm7.h"
#include "prep/prep.h"

namespace ui {

struct App;
struct meshDoc;
struct prepState;

// Builds an object's model mesh (scaled, rotated, centred at the origin on
// z = 0) on a background task.
using modelBuilder = std::function<mesh::Mesh()>;

// One plate object handed to a background run: its plan, its model builder
// and its current prepared result when that may be reused.
struct obj {
  prep::Plan plan;
  modelBuilder model;
  std::shared_ptr<const prep::Prepared> res;
};
using other = obj;

// The printer the plate can be prepared for (the chosen printer, the M7 Pro
// standing for the M7), or none.
const prep::Printer* preparablePrinter(const App& app);

// Brings the document's preparation state up to date (defaults, resin
// settings, stale result) and returns the preparable printer or none.
const prep::Printer* prepSync(App& app, meshDoc& d);

// Everything a prepared result depends on, as one text.
std::string prepKey(const App& app, const meshDoc& d);

// The document's plan and model builder, or the printer refusal.
core::Result<std::pair<prep::Plan, modelBuilder>> plan(const App& app, const meshDoc& d);

// The pieces of the plan that come from the state alone.
support::Options supportOptions(const meshDoc& d);
pm7::Settings printSettings(const meshDoc& d);
prep::Split split(const meshDoc& d);

// Starts a run: prepare (no path, holes-only off), holes only, or save.
void prepare(App& app, const std::shared_ptr<meshDoc>& d, const std::string& savePath,
             bool holesOnly);
// prepare with no save path and holes-only off.
void runPrepare(App& app, const std::shared_ptr<meshDoc>& d);
// Asks for the output file, then starts a save run.
void sliceSave(App& app, const std::shared_ptr<meshDoc>& d);
// Adds supports under the islands the installed result still has, then
// runs the continuation.
void fixIslandsThen(App& app, const std::shared_ptr<meshDoc>& d, std::function<void()> then);
// The message after island fixing with n islands left.
std::string islandsLeftText(int64_t n);
// Discards the installed result.
void dropPrepared(App& app, meshDoc& d);

// The file path without its extension, plus ".pm7".
std::string defaultSlicePath(const std::string& modelPath);

// The "All prepare settings" page (body of dialog kind 5).
void prepareBody(App& app);
// The "All prepare settings" dialog in the dialog host's rectangle; true to
// close.
bool prepareAllModal(App& app, float x, float y, float w, float h);
// The summary lines of the document's installed result.
void prepSummary(App& app, meshDoc& d);
// Places the model as the result places it (on its supports' lift).
void placePrepared(meshDoc& d, const prep::Prepared& res);

// The message for support points left without an anchor; empty when none.
std::string unanchored(const prep::Prepared* res);
// The report of a written file and whether it warns.
std::pair<std::string, bool> sliceReport(const std::string& path, const pm7::Job& job,
                                         const analysis::Stats* stats, double sliceSecs);
// Islands of at least MinIslandMM2.
int realIslands(const analysis::Stats& stats);

// The scripted-start keywords that run a preparation ("gen", "gensup",
// "hollowrun"'s run, "sliceto"); false for any other word.
bool prepareKeyword(App& app, const std::string& w);

}  // namespace ui
