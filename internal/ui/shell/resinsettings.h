// What a resin profile gives at a layer height: the key under which a model
// keeps the print settings made from them, and the print time of its
// presets. The dialogs and the workspace both use them.
#pragma once

#include <cstdint>
#include <string>

#include "resin/resin.h"

namespace ui {

struct App;

// The settings key of a resin name and layer height ("Standard Resin0.05").
std::string fmtKey(const std::string& resinName, double layerHeight);
// The settings key of a layer height with the active resin.
std::string setKeyFor(const App& app, double layerHeight);

// The number of layers of a print of that height.
int64_t printLayers(double heightMM, double layerMM);
// The print time with a profile's own presets; 0 without presets.
double printSeconds(const resin::Profile* p, double heightMM, double layerMM);

}  // namespace ui
