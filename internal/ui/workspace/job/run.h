// The prepare job driver: the prepare, holes-only, save and island-fixing
// runs of a plate object on background tasks, their completions and the
// handling of a stale result, undo with the run it needs, and the job each
// object's job window shows (job.h). Called by the panels, the top bar, the
// dialogs, the job window and the scripted start, on the interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "prep/prep.h"

namespace ui {

struct App;
struct meshDoc;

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
// Places the model as the result places it (on its supports' lift).
void placePrepared(meshDoc& d, const prep::Prepared& res);

// Takes the last snapshot of the document and restores it (restoreLast,
// model/transform.h), then prepares it again as far as the restored hand
// edits need.
void undoLast(App& app, meshDoc& d);

// The scripted-start keywords that run a preparation ("gen", "gensup",
// "sliceto"); false for any other word.
bool prepareKeyword(App& app, const std::string& w);

}  // namespace ui
