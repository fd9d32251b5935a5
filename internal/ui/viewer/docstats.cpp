#include "ui/viewer/docstats.h"

#include "core/text.h"
#include "ui/kit/figures.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"

namespace ui {

std::vector<figure> docFigures(const App& app) {
  const std::shared_ptr<document> doc = openDoc(app);
  if (!doc) return {};
  std::vector<figure> out;
  const slice::File& f = *doc->file;
  out.push_back({fmtDuration(f.Summary.PrintTime), "print time (slicer)"});
  const double ml = doc->stats ? doc->stats->VolumeML : f.Summary.VolumeML;
  if (ml > 0) {
    out.push_back({core::Sprintf("%.1f ml", ml), "resin"});
    resin::ProfilePtr r = app.resin();
    if (r && r->CostPerML() > 0) out.push_back({fmtMoney(r->CostPerML() * ml, r->Currency), ""});
  }
  out.push_back({std::to_string(f.LayerCount()),
                 core::Sprintf("layers @ %.3g mm", doc->settings.LayerHeight)});
  return out;
}

std::string docSettingsChip(const App& app) {
  if (!openDoc(app)) return "";
  const slice::Settings& st = openDoc(app)->settings;
  return core::Sprintf("%.3g mm \xC2\xB7 %.1f s", st.LayerHeight, st.Exposure);
}

progressReport docProgress(const App& app) {
  const std::shared_ptr<document> doc = openDoc(app);
  if (doc && !doc->stats && doc->statsError.empty())
    return {"Analysing", true, float(doc->prog->Fraction())};
  if (doc && doc->stats && !doc->view.vol && !doc->volFailed)
    return {"Building 3D view", true, float(doc->volProg->Fraction())};
  return {};
}

std::string docFailure(const App& app) {
  return openDoc(app) && !openDoc(app)->stats ? openDoc(app)->statsError : std::string();
}

modelPrint docPrintOf(const App& app) {
  modelPrint f;
  if (!openDoc(app) || !openDoc(app)->file) return f;
  const slice::File& file = *openDoc(app)->file;
  f.volumeML = openDoc(app)->stats ? openDoc(app)->stats->VolumeML : file.Summary.VolumeML;
  f.heightMM = file.HeightMM();
  f.layerMM = openDoc(app)->settings.LayerHeight;
  f.any = f.volumeML > 0;
  return f;
}

}  // namespace ui
