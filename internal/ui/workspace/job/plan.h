// The plan of a plate object: the preparation plan and model builder made
// from a model document and its preparation state, the key of everything a
// prepared result depends on, and the per-frame sync of the state (resin
// settings, a stale result). The runs (run.h) and the layer preview
// (preview.h) build on it; all on the interface thread.
#pragma once

#include <functional>
#include <memory>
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

// Everything a prepared result depends on, as one text: the model built from
// the document (shape, scale, rotation) and the result key of its plan (or
// the printer that refuses it).
std::string prepKey(const App& app, const meshDoc& d);

// The document's plan and model builder, or the printer refusal.
core::Result<std::pair<prep::Plan, modelBuilder>> plan(const App& app, const meshDoc& d);

// The pieces of the plan that come from the state alone.
support::Options supportOptions(const meshDoc& d);
pm7::Settings printSettings(const meshDoc& d);
prep::Split split(const meshDoc& d);

// The file path without its extension, plus ".pm7".
std::string defaultSlicePath(const std::string& modelPath);

}  // namespace ui
