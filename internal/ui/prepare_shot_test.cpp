// The job window of a save run, drawn by the real window under a display
// (e.g. tools/with-display): the scripted start slices an STL made here and the
// finished window is photographed and checked at places computed from its
// layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mesh/mesh.h"
#include "ui/prefs.h"
#include "ui/shot.h"
#include "ui/shot_testing.h"
#include "ui/toolprefs.h"
#include "ui/window.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// Within 2 of the colour in each channel; never outside the image.
bool is(const testshot::image& s, int x, int y, uint32_t rgb) {
  return bool(s.near(float(x), float(y), testshot::bytesOf(rgb), 2));
}

TEST(JobWindowShot, AFinishedSaveShowsAFullBarAndItsFinishedSteps) {
  QUILLOMER_REQUIRE_GL();
  const fs::path dir = testshot::freshDir("quillomer-jobshot");
  fs::create_directories(dir / "config" / "Quillomer");
  testshot::useDir(dir, "1");

  // New models start without supports and with 0.1 mm layers.
  toolPrefs t;
  t.Saved = true;
  t.Supports = false;
  t.LayerH = 0.1;
  prefs p;
  p.Tools = encodeToolPrefs(t).value();
  std::ofstream(dir / "config" / "Quillomer" / "settings.yaml") << encodePrefs(p).value();

  mesh::Mesh m;
  m.Prism({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 10);
  const fs::path stl = dir / "block.stl";
  std::ofstream(stl, std::ios::binary) << m.STLBytes("block");
  const fs::path out = dir / "out.pm7", png = dir / "shot.png";
  setenv("QUILLOMER_START", "sliceto", 1);
  setenv("QUILLOMER_SLICE_OUT", out.c_str(), 1);

  WindowOptions opt;
  opt.File = stl.string();
  const testshot::image s = testshot::run(opt, png, 3.0);
  for (const char* v : {"QUILLOMER_START", "QUILLOMER_SLICE_OUT", "QUILLOMER_SCALE"}) unsetenv(v);
  EXPECT_TRUE(fs::exists(out));

  ASSERT_FALSE(s.px.empty());
  fs::remove_all(dir);

  // The window is 560 wide with 28 of padding: the bar runs 504 pixels
  // centred on the screen, filled with the accent colour once done.
  const int cx = s.w / 2, half = 252;
  int barY = -1;
  for (int y = 0; y < s.h && barY < 0; y++)
    if (is(s, cx, y, 0x3D8FD6) && is(s, cx - half + 6, y, 0x3D8FD6) &&
        is(s, cx + half - 6, y, 0x3D8FD6))
      barY = y;
  ASSERT_GE(barY, 0) << "no finished bar";
  EXPECT_FALSE(is(s, cx - half - 3, barY + 2, 0x3D8FD6));
  EXPECT_FALSE(is(s, cx + half + 3, barY + 2, 0x3D8FD6));

  // Step rows below it: four steps ran (cut, check, exposures, write) and
  // show the green mark centred 8 pixels from the left edge (read 5 pixels
  // left of its centre, clear of the check); the island step was not needed.
  int marks = 0;
  bool in = false;
  for (int y = barY + 10; y < s.h; y++) {
    const bool g = is(s, cx - half + 3, y, 0x7FD6A3);
    if (g && !in) marks++;
    in = g;
  }
  EXPECT_EQ(marks, 4);
}

}  // namespace
}  // namespace ui
