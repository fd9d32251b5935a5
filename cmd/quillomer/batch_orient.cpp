// -orient: each model in its best orientation, centred on the plate.
#include <functional>
#include <string>

#include "batch.h"
#include "core/file.h"
#include "core/parallel.h"
#include "core/text.h"
#include "mesh/mesh.h"
#include "orient/orient.h"

namespace cli {

namespace {

constexpr int kSearchTriangles = 60000;

// Every preset name in table order, joined by ", ".
std::string presetNames() {
  std::string out;
  for (const auto& p : orient::WeightPresets) {
    if (!out.empty()) out += ", ";
    out += std::string(p.Name);
  }
  return out;
}

}  // namespace

core::Result<orient::Candidate> BestOrientation(const mesh::Mesh& m, const orient::Weights& w,
                                                double liftMM,
                                                const std::function<void(const char*)>& mark) {
  if (mark) mark("simplify");
  mesh::Mesh coarse = m.Simplify(kSearchTriangles);
  if (mark) mark("search");
  orient::Options opt = orient::DefaultOptions();
  opt.LiftMM = liftMM;
  auto ranked = orient::Search({}, coarse, opt, orient::kSearchDirections, nullptr, w);
  if (!ranked.ok()) return ranked.error();
  if (ranked->empty()) return core::Error("orientation search found no candidate");
  return ranked->front();
}

core::Status OrientFiles(const std::string& out, const std::string& preset,
                         const std::vector<std::string>& inputs, std::ostream& stdout_) {
  const orient::WeightPreset* p = orient::FindPreset(preset);
  if (p == nullptr) {
    return core::Error(core::Sprintf("unknown preset %s (have: %s)", core::Quote(preset).c_str(),
                                     presetNames().c_str()));
  }
  const orient::Options defaults = orient::DefaultOptions();
  for (const std::string& input : inputs) {
    auto m = mesh::Load(input);
    if (!m.ok()) return m.error();
    auto best = BestOrientation(*m, p->W, defaults.LiftMM);
    if (!best.ok()) return best.error();
    std::string path = OutputPath(out, input, inputs.size(), "-oriented.stl");
    mesh::Mesh placed = m->Transformed(best->Rot(), static_cast<float>(defaults.PlateW / 2),
                                       static_cast<float>(defaults.PlateH / 2), 0);
    CORE_TRY(core::WriteFileDirect(path, placed.STLBytes("Quillomer oriented")));
    const orient::Metrics& mt = best->M;
    stdout_ << core::Sprintf(
        "%s: %.1f mm tall, ~%.1f ml supports, %d support points, peel %.0f "
        "mm²%s\n",
        path.c_str(), mt.HeightMM, mt.SupportML, static_cast<int>(mt.Minima), mt.MaxAreaMM2,
        mt.Fits ? "" : " (does not fit an M7)");
  }
  return core::Ok();
}

}  // namespace cli
