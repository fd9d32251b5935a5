// -orient: each model in its best orientation, centred on the plate.
#include <cstdio>
#include <functional>
#include <string>

#include "batch.h"
#include "core/file.h"
#include "core/parallel.h"
#include "core/text.h"
#include "mesh/mesh.h"
#include "mesh/repair.h"
#include "orient/orient.h"
#include "plan.h"

namespace cli {

namespace {

constexpr int kSearchTriangles = 60000;
constexpr const char* kOrientedHeader = "Quillomer oriented";

// An existing output is replaced only when it is an oriented model written
// by this program (its header says so): "-orient a.stl b.stl" names a.stl as
// the output, and a model of the user's own must not be lost to that slip.
core::Status checkReplaceable(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  char head[32] = {};
  size_t n = f == nullptr ? 0 : std::fread(head, 1, sizeof head, f);
  if (f != nullptr) std::fclose(f);
  if (n == 0 && f != nullptr) return core::Ok();  // an empty file holds nothing to lose
  std::string text = core::ToLowerASCII(std::string_view(head, n));
  if (text.rfind(core::ToLowerASCII(kOrientedHeader), 0) == 0) return core::Ok();
  return core::Error(path +
                     " exists and is not a model oriented by Quillomer; it is not replaced (the "
                     "output name comes right after -orient)");
}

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
  // Simplified from the closed solid, so an open base is simplified as a face.
  return BestOrientationOfSolid(mesh::Solid(m), w, liftMM, mark);
}

core::Result<orient::Candidate> BestOrientationOfSolid(const mesh::Mesh& solid,
                                                       const orient::Weights& w, double liftMM,
                                                       const std::function<void(const char*)>& mark,
                                                       bool noSupports) {
  mesh::Mesh coarse = solid.Simplify(kSearchTriangles);
  if (mark) mark("search");
  orient::Options opt = orient::DefaultOptions();
  opt.LiftMM = liftMM;
  opt.NoSupports = noSupports;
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
  OutputRule rule;
  rule.Flag = "-orient";
  rule.Suffix = "-oriented.stl";
  rule.Extensions = {".stl"};
  rule.CheckExisting = checkReplaceable;
  auto plan = PlanOutputs(out, inputs, rule);
  if (!plan.ok()) return plan.error();

  const orient::Options defaults = orient::DefaultOptions();
  for (const Planned& job : *plan) {
    auto m = mesh::Load(job.Input);
    if (!m.ok()) return m.error();
    CORE_TRY(CheckSize(job.Input, *m));
    CORE_TRY(CheckSolid(job.Input, *m));
    auto best = BestOrientation(*m, p->W, defaults.LiftMM);
    if (!best.ok()) return best.error();
    mesh::Mesh placed = m->Transformed(best->Rot(), static_cast<float>(defaults.PlateW / 2),
                                       static_cast<float>(defaults.PlateH / 2), 0);
    CORE_TRY(CheckFinite(job.Input, placed));
    CORE_TRY(core::WriteFileAtomic(job.Output, placed.STLBytes(kOrientedHeader), ".tmp"));
    const orient::Metrics& mt = best->M;
    stdout_ << core::Sprintf(
        "%s: %.1f mm tall, ~%.1f ml supports, %d support points, peel %.0f "
        "mm²%s\n",
        job.Output.c_str(), mt.HeightMM, mt.SupportML, mt.Tips(), mt.MaxAreaMM2,
        mt.Fits ? "" : " (does not fit an M7)");
  }
  return core::Ok();
}

}  // namespace cli
