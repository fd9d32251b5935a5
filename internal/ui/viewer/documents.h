// The viewer's documents in the application: the open sliced file and the
// current document (that file, else the plate's layer preview that the
// workspace supplies), making a document for a print file, its analysis and
// voxel volume in the background, the layer on screen with one decode in
// flight, and closing and releasing it. Every result comes back through the
// posted-work queue and is dropped when its document is no longer the
// current one. The shell reaches these through its services.
#pragma once

#include <memory>

#include "analysis/analysis.h"
#include "core/result.h"
#include "slice/slice.h"

namespace ui {

struct App;
struct document;

// The open sliced file; none when none is open.
std::shared_ptr<document> openDoc(const App& app);
// The current document: the open sliced file, else the selected model's
// layer preview, else none.
std::shared_ptr<document> currentDoc(const App& app);
// A document for a print file, not yet analysed.
std::shared_ptr<document> newDocument(App& app, std::shared_ptr<slice::File> file);
// Makes an opened print file the open document and starts its analysis.
void openSliced(App& app, std::shared_ptr<slice::File> file);
// Starts the analysis and the voxel volume of a document in the background.
void analyse(App& app, const std::shared_ptr<document>& d);
void closeSliced(App& app);
// Cancels the document's tasks, frees its GPU objects and closes its file
// once no task reads it any more.
void releaseDoc(App& app, document& d);
// Shows layer n of the current document (one decode in flight at a time).
void requestLayer(App& app, int n);
// Selects island i of the current document's shown list and shows its layer.
void gotoIsland(App& app, int i);
// Run on the interface thread when an analysis, a volume or a layer decode
// comes back; each drops a result whose document is not current.
void analysisDone(App& app, const std::weak_ptr<document>& w,
                  std::shared_ptr<const analysis::Stats> stats, const core::Status& st);
void volumeDone(App& app, const std::weak_ptr<document>& w,
                std::shared_ptr<core::Result<analysis::Volume>> res);
void layerDone(App& app, const std::weak_ptr<document>& w, int n, const core::Status& st);

}  // namespace ui
