// Writes the seed corpus of the Photon Workshop fuzz target into a folder:
// a few small, valid files made by the test writer (with and without
// preview and machine record, several layer images) from which the fuzzer
// mutates.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "format/pw0/pw0.h"
#include "format/pws/pws_testfile.h"

namespace {

// Draws diagonal stripes with a period of 7 pixels and encodes them: three at 255, one at 119,
// three at 0. Row 0 of phase 0 starts 255, 255, 255, 119, 0, 0, 0, 255. Each further row or phase
// shifts the pattern left by one pixel.
std::string stripes(int w, int h, int phase) {
  std::vector<uint8_t> px(static_cast<size_t>(w * h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int v = (x + y + phase) % 7;
      px[static_cast<size_t>(y * w + x)] = v < 3 ? 255 : v == 3 ? 119 : 0;
    }
  }
  return pw0::Encode(px);
}

// The layer index serves as the stripe phase, so neighbouring layers differ; phases repeat after
// seven layers.
pws::TestFile withLayers(int w, int h, int n) {
  pws::TestFile f;
  f.ResX = static_cast<uint32_t>(w);
  f.ResY = static_cast<uint32_t>(h);
  for (int i = 0; i < n; ++i) {
    pws::TestLayer l;
    l.Image = stripes(w, h, i);
    // Layers 0 and 1 get the long exposure, so a file needs at least three layers to contain both
    // values.
    l.ExposureS = i < 2 ? 30.0f : 2.5f;
    f.Layers.push_back(l);
  }
  return f;
}

}  // namespace

// Builds all seeds in memory, then writes each under its name. The first failed write ends the run
// with status 1 and leaves earlier files in place; a wrong argument count gives 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pws_seeds <folder>\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);

  std::vector<std::pair<std::string, pws::TestFile>> seeds;
  seeds.emplace_back("plain.pwmb", withLayers(16, 8, 3));

  pws::TestFile preview = withLayers(12, 6, 2);
  preview.PreviewW = 5;
  preview.PreviewH = 3;
  preview.PreviewRGB565 = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410};
  preview.DisplayHMM = 0.3f;
  preview.VolumeML = 1.5f;
  preview.WeightG = 1.8f;
  preview.Currency = 36;
  seeds.emplace_back("preview.pwma", preview);

  pws::TestFile bare = withLayers(8, 8, 1);
  bare.Order = {"HEADER", "LAYERDEF"};
  bare.Version = 515;
  seeds.emplace_back("bare.pm3", bare);

  pws::TestFile dup = withLayers(4, 4, 2);
  dup.LeadingAddresses = {0, 19};
  // The second HEADER is computed from dup as it stands here, so the grid and layers have to be
  // set before this line.
  dup.ExtraSections = {{"HEADER", pws::TestHeaderData(dup)}};
  seeds.emplace_back("dup.pwmx", dup);

  // Three layers, so the long and the short exposure both occur beside the separate bottom and
  // normal lift stages.
  pws::TestFile twoStage = withLayers(8, 8, 3);
  twoStage.ExtraBottom = pws::TestLiftStages{2, 3, 0.5f, 1, 5, 1, 1};
  twoStage.ExtraNormal = pws::TestLiftStages{2, 2, 1, 1.5f, 6, 1, 1.5f};
  seeds.emplace_back("twostage.pm5", twoStage);

  for (const auto& [name, f] : seeds) {
    auto st = pws::WriteTestFile(dir / name, f);
    if (!st.ok()) {
      std::fprintf(stderr, "pws_seeds: %s\n", st.error().Message().c_str());
      return 1;
    }
  }
  return 0;
}
