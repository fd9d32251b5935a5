// Opens the real window (under a display, e.g. tools/with-display) on an STL made
// here, and checks the model canvas's screenshot at places computed from
// the view's own camera: the model, the scale box handles of the Move tool
// and the rotation rings of the Rotate tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>

#include "ui/shell/app.h"
#include "ui/shell/shot.h"
#include "ui/shell/window.h"
#include "ui/testing/shot_testing.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/view/gizmo.h"
#include "ui/workspace/view/scalebox.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

using testshot::rgb;
using shot = testshot::image;

// The camera and placement of the selected view when the window closed.
struct seen {
  bool ok = false;
  meshView v;
};

class ModelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLOMER_REQUIRE_GL();
    dir = testshot::freshDir("quillomer-meshview");
    testshot::useDir(dir, "1");
    // A block 30 × 20 × 15 mm.
    mesh::Mesh m;
    m.Prism({{0, 0}, {30, 0}, {30, 20}, {0, 20}}, 0, 15);
    stl = dir / "block.stl";
    std::ofstream f(stl, std::ios::binary);
    ASSERT_TRUE(m.WriteSTL(f, "block").ok());
  }
  void TearDown() override {
    unsetenv("QUILLOMER_START");
    if (!dir.empty()) fs::remove_all(dir);
  }

  shot run(const char* start, seen& got) {
    setenv("QUILLOMER_START", start, 1);
    const fs::path png = dir / "shot.png";
    WindowOptions opt;
    opt.File = stl.string();
    opt.OnExit = [&](const App& app) {
      if (!workOf(app).mdoc) return;
      const meshView* shown = viewIfAny(app, *workOf(app).mdoc);
      if (!shown) return;
      const meshView& v = *shown;
      got.ok = v.fboW > 0;
      got.v.yaw = v.yaw;
      got.v.pitch = v.pitch;
      got.v.dist = v.dist;
      got.v.target = v.target;
      got.v.viewProj = v.viewProj;
      got.v.fboW = v.fboW;
      got.v.fboH = v.fboH;
      got.v.box = v.box;
      got.v.shownAt = v.shownAt;
    };
    shot s = testshot::run(opt, png, 3.0);
    if (const char* keep = std::getenv("QUILLOMER_KEEP_SHOT"))
      fs::copy_file(png, std::string(keep) + "-" + start + ".png",
                    fs::copy_options::overwrite_existing);
    return s;
  }

  fs::path dir, stl;
};

rgb at(const shot& s, const meshView& v, const glm::vec3& p) {
  const screenPoint q = v.project(p);
  EXPECT_TRUE(q.ok);
  return s.at(v.shownAt.x + q.x, v.shownAt.y + q.y);
}

TEST_F(ModelWindow, MoveToolShowsTheModelAndItsScaleHandles) {
  seen g;
  const shot s = run("move", g);
  ASSERT_EQ(s.w, 1600);
  ASSERT_TRUE(g.ok);
  const worldBox& b = g.v.box;
  EXPECT_GE(b[1].z - b[0].z, 15 - 1e-3);
  // The top of the model: its lit light blue.
  const rgb top = at(s, g.v, glm::vec3((b[0].x + b[1].x) / 2 + 3, (b[0].y + b[1].y) / 2, b[1].z));
  EXPECT_GT(top.b, 150);
  EXPECT_GT(top.b, top.r + 30);
  // The high-X face dot in the X colour, the corners filled dark.
  const rgb dot = at(s, g.v, sbPoint(9, b));
  EXPECT_NEAR(dot.r, 0xF0, 12);
  EXPECT_NEAR(dot.g, 0x7A, 12);
  EXPECT_NEAR(dot.b, 0x62, 12);
  const rgb corner = at(s, g.v, sbPoint(7, b));
  EXPECT_NEAR(corner.r, 0x12, 8);
  EXPECT_NEAR(corner.b, 0x17, 8);
}

TEST_F(ModelWindow, RotateToolDrawsTheRingsAroundTheModel) {
  seen g;
  const shot s = run("rotate", g);
  ASSERT_TRUE(g.ok);
  const gizmoRingSet r = gizmoRings(g.v, 90, (g.v.box[0] + g.v.box[1]) * 0.5f);
  ASSERT_TRUE(r.ok);
  // Most middles of the front segments of each ring show its colour (the
  // rings cross each other and the model in a few places).
  const std::array<rgb, 3> want{rgb{0xF0, 0x7A, 0x62}, rgb{0x6C, 0xC8, 0x7C},
                                rgb{0x6A, 0xA8, 0xF0}};
  for (int k = 0; k < 3; k++) {
    int hits = 0;
    for (int j = 1; j < kRingPoints; j++) {
      if (!r.front[size_t(k)][size_t(j)]) continue;
      const glm::vec2 m = (r.pts[size_t(k)][size_t(j)] + r.pts[size_t(k)][size_t(j - 1)]) * 0.5f;
      const rgb c = s.at(g.v.shownAt.x + m.x, g.v.shownAt.y + m.y);
      if (std::abs(c.r - want[size_t(k)].r) < 40 && std::abs(c.g - want[size_t(k)].g) < 40 &&
          std::abs(c.b - want[size_t(k)].b) < 40)
        hits++;
    }
    EXPECT_GE(hits, 10) << "ring " << k;
  }
}

}  // namespace
}  // namespace ui
