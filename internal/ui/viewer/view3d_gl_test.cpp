// The voxel view against a real OpenGL 3.3 core context in a hidden window
// (under a display, e.g. tools/with-display): shader errors, render on demand, the
// offscreen target following the size, and the plate seen from below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ui/testing/gl_testing.h"
#include "ui/viewer/view3d.h"

namespace ui {
namespace {

class VoxelGL : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLOMER_REQUIRE_GL();
    ASSERT_TRUE(testgl::openHidden(win, "voxel"));

    // A plate of 20 × 10 mm (200 × 100 pixels of 100 µm) with a solid cube
    // of 8 cells of 0.5 mm in its middle, 4 mm tall.
    file = std::make_shared<slice::File>();
    file->Printer = {"", 200, 100, 100, 100, 10};
    for (int i = 0; i < 80; i++) file->Layers.push_back({i, i * 0.05, 0.05, 2, 5, 2});
    analysis::Volume v;
    v.NX = v.NY = v.NZ = 8;
    v.Data.assign(512, 255);
    v.X0 = 80;
    v.Y0 = 30;
    v.CellX = v.CellY = 5;
    v.Layers = 10;
    v.SizeMM = {4, 4, 4};
    v.CellMM = {0.5, 0.5, 0.5};
    view.f = file;
    view.setVolume(v);
  }
  void TearDown() override {
    if (!win) return;
    view.release();
    if (r.prog) glDeleteProgram(r.prog);
    if (r.vao) {
      GLuint a = r.vao;
      glDeleteVertexArrays(1, &a);
    }
    testgl::closeWindow(win);
  }
  float depthAt(int x, int y) const {  // y from the top
    return view.depth[size_t(view.fboH - 1 - y) * size_t(view.fboW) + size_t(x)];
  }
  // The colour image as RGBA bytes, bottom row first.
  std::vector<uint8_t> colour() const {
    std::vector<uint8_t> px(size_t(view.fboW) * size_t(view.fboH) * 4);
    glBindTexture(GL_TEXTURE_2D, view.colorTex);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
  }

  GLFWwindow* win = nullptr;
  std::shared_ptr<slice::File> file;
  view3D view;
  renderer3D r;
};

TEST_F(VoxelGL, BrokenShaderReportsItsLogAndTheRendererGivesUpOnce) {
  auto bad = linkProgram(kVoxelVertexShader, "#version 330 core\nvoid main() { nonsense; }\n");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Message().rfind("shader: ", 0), 0u) << bad.error().Message();
  EXPECT_GT(bad.error().Message().size(), 8u);
  EXPECT_NE(bad.error().Message().back(), '\0');

  renderer3D failed;
  failed.err = "shader: earlier failure";
  failed.init();  // not retried
  EXPECT_EQ(failed.prog, 0u);

  r.init();
  ASSERT_TRUE(r.err.empty()) << r.err;
  const unsigned first = r.prog;
  r.init();
  EXPECT_EQ(r.prog, first);
  for (const char* u :
       {"uVol", "uInvViewProj", "uOrg", "uSize", "uCell", "uCutZ", "uPlate", "uColor"})
    EXPECT_GE(r.loc[u], 0) << u;
}

TEST_F(VoxelGL, RendersOnlyWhenDirtyAndAgainForANewSize) {
  r.init();
  ASSERT_TRUE(r.err.empty()) << r.err;
  view.render(r, 64, 48);
  ASSERT_EQ(view.fboW, 64);
  EXPECT_FALSE(view.dirty);
  // The cube fills the middle; the corners see past it.
  const float centre = depthAt(32, 24);
  EXPECT_LT(centre, glm::length(view.camPos - view.target));
  EXPECT_GT(centre, glm::length(view.camPos - view.target) - 4);
  EXPECT_EQ(depthAt(0, 0), 1e30f);

  // A still frame renders nothing: the marked read-back stays.
  view.depth.assign(view.depth.size(), -1.0f);
  view.render(r, 64, 48);
  EXPECT_EQ(depthAt(32, 24), -1.0f);
  // One pixel wider: a new target and a new image.
  view.render(r, 65, 48);
  EXPECT_EQ(view.fboW, 65);
  EXPECT_EQ(view.depth.size(), size_t(65 * 48));
  EXPECT_NEAR(depthAt(32, 24), centre, 0.5f);  // half a pixel further over

  // Cut at half height: seen from straight above, the solid ends 2 mm lower.
  view.preset(-1.5707964f, 1.55f);
  view.render(r, 65, 48);
  const float whole = depthAt(32, 24);
  view.cutOn = true;
  view.cutZ = 2;
  view.dirty = true;
  view.render(r, 65, 48);
  EXPECT_NEAR(depthAt(32, 24) - whole, 2 * std::sin(1.55f), 0.1f);
  const std::vector<uint8_t> px = colour();
  const uint8_t* c = &px[(size_t(48 - 1 - 24) * 65 + 32) * 4];
  EXPECT_GT(c[0], c[1]);  // the cut face is orange
  EXPECT_GT(c[1], c[2] + 40);
}

TEST_F(VoxelGL, ACutAtTheFirstLayerShowsAWholeFace) {
  r.init();
  ASSERT_TRUE(r.err.empty()) << r.err;
  // Seen at a slant, the 0.05 mm slab under the cut is thinner than a step
  // of the march along every ray: each ray over the footprint still meets
  // its face, and shades it orange (no black pixel of a shading fault).
  view.preset(-0.8f, 0.5f);
  view.cutOn = true;
  view.cutZ = 0.05f;
  view.dirty = true;
  view.render(r, 200, 150);
  const std::vector<uint8_t> px = colour();
  int rays = 0, hits = 0, lit = 0;
  for (float x = 8.4f; x <= 11.6f; x += 0.4f)
    for (float y = 3.4f; y <= 6.6f; y += 0.4f) {
      const imagePoint ip = view.project(glm::vec3(x, y, 0.05f));
      ASSERT_TRUE(ip.ok);
      rays++;
      hits += depthAt(int(ip.x), int(ip.y)) < 1e30f;
      // Shaded orange: never black.
      const uint8_t* c = &px[(size_t(150 - 1 - int(ip.y)) * 200 + size_t(ip.x)) * 4];
      lit += c[0] > 100 && c[0] > c[2] + 40;
    }
  EXPECT_EQ(hits, rays);
  EXPECT_EQ(lit, rays);
}

TEST_F(VoxelGL, PlateGridShowsFromBelowWhereRaysMissTheSolid) {
  r.init();
  ASSERT_TRUE(r.err.empty()) << r.err;
  view.preset(-1.5707964f, -1.2f);
  view.render(r, 200, 150);
  // A plate point well away from the cube and from the 10 mm lines.
  const glm::vec3 p(5.5f, 5.5f, 0);
  const imagePoint ip = view.project(p);
  ASSERT_TRUE(ip.ok);
  ASSERT_TRUE(ip.x >= 0 && ip.x < 200 && ip.y >= 0 && ip.y < 150);
  EXPECT_EQ(depthAt(int(ip.x), int(ip.y)), 1e30f);  // the plate is no hit
  const std::vector<uint8_t> px = colour();
  const uint8_t* c = &px[(size_t(150 - 1 - int(ip.y)) * 200 + size_t(ip.x)) * 4];
  // (0.19, 0.20, 0.22) raised to 1/1.1.
  EXPECT_NEAR(c[0], 56, 3);
  EXPECT_NEAR(c[1], 59, 3);
  EXPECT_NEAR(c[2], 64, 3);
}

}  // namespace
}  // namespace ui
