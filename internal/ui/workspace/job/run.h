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
// Why the Slice button waits: the selected object's run is in flight, and
// a save run now would cancel it. Empty when nothing runs.
std::string sliceWaitText(const App& app);
// Adds supports under the islands the installed result still has, then
// runs the continuation with whether the supports changed. A fix that
// found nothing to add leaves the installed result as it was and marks it
// (islandFixSpent), so the same fix is not offered on it again.
void fixIslandsThen(App& app, const std::shared_ptr<meshDoc>& d,
                    std::function<void(bool changed)> then);
// Why the island fix cannot change the installed result: it has no
// supports to add to, or the fix already ran on it and found nothing to
// add. Empty when a fix may still help (or there is no result).
std::string islandFixSpent(const meshDoc& d);
// The job window's "Support them and slice again": fixes the islands of the
// installed result and writes the file of the object's last save run again,
// only when the supports changed; otherwise the window opens again with
// why nothing was written.
void supportAndSliceAgain(App& app, const std::shared_ptr<meshDoc>& d);
// The message after island fixing with n islands left, counted in `where`
// (e.g. "in the layer preview").
std::string islandsLeftText(int64_t n, const std::string& where);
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
