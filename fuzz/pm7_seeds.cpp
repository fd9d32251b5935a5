// Writes the seed corpora of the .pm7 fuzz targets: small archives made by
// our own writer (for the raw-byte target) and the same archives as member
// recipes, plus one recipe of generated members (for the structure-aware
// target).
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/file.h"
#include "format/pm7/pm7.h"
#include "format/pm7/testdata.h"
#include "pm7_recipe.h"
#include "zip/zip.h"

namespace {

namespace fs = std::filesystem;

fuzz::Part partOf(const std::string& name) {
  const std::pair<const char*, fuzz::Part> fixed[] = {
      {"software_info.conf", fuzz::Part::Software},
      {"print_info.json", fuzz::Part::PrintInfo},
      {"layers_controller.conf", fuzz::Part::LayerTable},
      {"anycubic_photon_resins.pwsp", fuzz::Part::Profile},
      {"scene.slice", fuzz::Part::Scene}};
  for (const auto& [n, part] : fixed) {
    if (name == n) return part;
  }
  if (name.starts_with("preview_images/")) return fuzz::Part::Preview;
  if (name.starts_with("layer_images/")) return fuzz::Part::LayerImage;
  return fuzz::Part::Named;
}

// The members of a written archive, in archive order, as a recipe.
core::Result<std::string> recipeOf(const fs::path& archive) {
  auto zr = zip::Reader::Open(archive);
  if (!zr.ok()) return zr.error();
  fuzz::RecipeWriter r;
  for (size_t i = 0; i < (*zr)->Entries().size(); ++i) {
    const std::string& name = (*zr)->Entries()[i].Name;
    auto bytes = (*zr)->Read(static_cast<int64_t>(i));
    if (!bytes.ok()) return bytes.error();
    const fuzz::Part part = partOf(name);
    r.Member(part, part == fuzz::Part::Named ? name + '\0' + *bytes : *bytes);
  }
  return r.Bytes();
}

// A grid profile, a picked layer table and layer images from pixel patterns.
std::string generatedRecipe() {
  fuzz::RecipeWriter r;
  r.Member(fuzz::Part::GridProfile, "");
  r.Number(20 - 1);
  r.Number(10 - 1);
  r.Member(fuzz::Part::LayerRecords, "");
  r.Number(3);  // records
  for (int i = 0; i < 3; ++i) {
    r.Number(0);               // the next index
    r.Number(i == 0 ? 5 : 1);  // exposure 30 s, then 2.5 s
    r.Number(0);               // 0.05 mm thick
    r.Number(2);               // lift 6 mm
    r.Number(3);               // at 3 mm/s
  }
  using namespace std::string_literals;
  for (const std::string& p : {"\xff\xff\xff\x00"s, "\x00\xff\xff\x77\x00"s, "\x00\x00\xff"s}) {
    r.Member(fuzz::Part::LayerPixels, p);
  }
  r.Member(fuzz::Part::Software, "{\"mark\": \"Quillomer\", \"version\": \"v0.9.4\"}", true);
  return r.Bytes();
}

std::vector<std::pair<std::string, pm7::Job>> jobs() {
  std::vector<std::pair<std::string, pm7::Job>> out;
  out.emplace_back("plain", pm7::testdata::MakeJob({32, 16, 3, 1}, 4, 1));
  pm7::Job two = pm7::testdata::MakeJob({24, 24, 2, 5}, 6, 1);
  two.Settings.Lift2Height = 3;
  two.Settings.Lift2Speed = 4;
  two.Settings.Retract2Speed = 5;
  out.emplace_back("twostage", std::move(two));
  pm7::Job bare = pm7::testdata::MakeJob({8, 8, 1, 2}, 1, 1);
  bare.Previews.clear();
  out.emplace_back("bare", std::move(bare));
  return out;
}

core::Status writeSeeds(const fs::path& raw, const fs::path& recipes) {
  for (const auto& [name, job] : jobs()) {
    const fs::path archive = raw / (name + ".pm7");
    std::string bytes;
    CORE_TRY(pm7::Write(zip::StringSink(bytes), job, 1));
    CORE_TRY(core::WriteFileDirect(archive, bytes));
    auto recipe = recipeOf(archive);
    if (!recipe.ok()) return recipe.error();
    CORE_TRY(core::WriteFileDirect(recipes / name, *recipe));
  }
  return core::WriteFileDirect(recipes / "generated", generatedRecipe());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pm7_seeds <archive folder> <recipe folder>\n");
    return 2;
  }
  const fs::path raw = argv[1], recipes = argv[2];
  fs::create_directories(raw);
  fs::create_directories(recipes);
  core::Status st = writeSeeds(raw, recipes);
  if (!st.ok()) {
    std::fprintf(stderr, "pm7_seeds: %s\n", st.error().Message().c_str());
    return 1;
  }
  return 0;
}
