// The model view against a real OpenGL 3.3 core context in a hidden window
// (under a display, e.g. tools/with-display): the program links, the object and the
// plate grid show where they should, the depth read-back hides what is
// behind the object, the cut shows the inside, and the overhang tint spares
// a model resting on the plate.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/testing/gl_testing.h"
#include "ui/workspace/view/meshview.h"

namespace ui {
namespace {

class MeshGL : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLOMER_REQUIRE_GL();
    ASSERT_TRUE(testgl::openHidden(win, "mesh"));
    r.init();
    ASSERT_EQ(r.err, "");
    // A 20 mm cube standing in the middle of a 100 × 60 mm plate.
    cube.Prism({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 20);
    view.upload(cube);
    place(0);
  }
  void TearDown() override {
    if (!win) return;
    view.release();
    if (r.prog) glDeleteProgram(r.prog);
    GLuint q = r.quad;
    if (q) glDeleteVertexArrays(1, &q);
    testgl::closeWindow(win);
  }
  void place(float lift) {
    const mesh::Box b = cube.RotatedBounds(mesh::Rot{}, 1);
    view.place(placeModel(1, 50, 30, lift, mesh::Rot{}, b.Lo, b.Hi));
  }
  void look(float yaw, float pitch, float dist, glm::vec3 target) {
    view.yaw = yaw;
    view.pitch = pitch;
    view.dist = dist;
    view.target = target;
    view.dirty = true;
  }
  // Pixel (x, y) from the top-left of the last render, RGBA bytes.
  std::array<int, 4> pixel(int x, int y) const {
    std::vector<uint8_t> px(size_t(view.fboW) * size_t(view.fboH) * 4);
    glBindTexture(GL_TEXTURE_2D, view.colorTex);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const size_t i = (size_t(view.fboH - 1 - y) * size_t(view.fboW) + size_t(x)) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  std::array<int, 4> at(glm::vec3 p) const {
    const screenPoint s = view.project(p);
    EXPECT_TRUE(s.ok);
    return pixel(int(s.x), int(s.y));
  }

  GLFWwindow* win = nullptr;
  meshRenderer r;
  meshView view;
  mesh::Mesh cube;
};

TEST_F(MeshGL, ObjectAndPlateGridShowWhereTheyAre) {
  for (const char* u : kMeshUniforms) EXPECT_GE(r.at(u), 0) << u;
  look(-0.9f, 0.6f, 250, {50, 30, 10});
  view.render(r, 320, 240, 100, 60, 45, 0);
  EXPECT_FALSE(view.dirty);
  // The top of the cube: lit base colour, blue over red.
  const auto top = at({50, 30, 20});
  EXPECT_GT(top[2], top[0] + 40);
  EXPECT_EQ(top[3], 255);
  // Plate between grid lines: the dark grid fill (0.19, 0.20, 0.22).
  const auto plate = at({15, 45, 0});
  EXPECT_NEAR(plate[0], 48, 6);
  EXPECT_NEAR(plate[2], 56, 6);
  // Outside the plate: the clear colour.
  EXPECT_EQ(pixel(1, 1)[0], 16);
}

TEST_F(MeshGL, DepthReadBackHidesWhatTheObjectCovers) {
  look(-0.9f, 0.6f, 250, {50, 30, 10});
  view.wantDepth = true;
  view.render(r, 320, 240, 100, 60, 45, 0);
  ASSERT_EQ(view.depth.size(), size_t(320 * 240));
  const glm::vec3 topCentre(50, 30, 20), inside(50, 30, 2);
  const screenPoint a = view.project(topCentre), b = view.project(inside);
  EXPECT_TRUE(view.visibleAt(a.x, a.y, 1, topCentre));
  EXPECT_FALSE(view.visibleAt(b.x, b.y, 1, inside));
  // Without read-back everything counts as visible.
  view.wantDepth = false;
  view.dirty = true;
  view.render(r, 320, 240, 100, 60, 45, 0);
  EXPECT_TRUE(view.depth.empty());
  EXPECT_TRUE(view.visibleAt(b.x, b.y, 1, inside));
}

TEST_F(MeshGL, ACutShowsTheInsideFlatBlue) {
  look(-1.5707964f, 1.5f, 250, {50, 30, 0});
  view.cut = 10;
  view.render(r, 320, 240, 100, 60, 45, 0);
  const auto c = at({50, 30, 0});
  EXPECT_NEAR(c[0], 61, 3);
  EXPECT_NEAR(c[1], 143, 3);
  EXPECT_NEAR(c[2], 214, 3);
  // A cut of 0 means none: the top face is lit, not flat.
  view.cut = 0;
  view.dirty = true;
  view.render(r, 320, 240, 100, 60, 45, 0);
  EXPECT_NE(at({50, 30, 20})[1], 143);
}

TEST_F(MeshGL, OverhangTintSparesAModelRestingOnThePlate) {
  // From below, without a plate in the way.
  look(-1.5707964f, -1.2f, 250, {50, 30, 0});
  view.render(r, 320, 240, 0, 0, 45, 0);
  const auto resting = at({50, 30, 0});
  EXPECT_GT(resting[2], resting[0]);
  place(5);
  view.render(r, 320, 240, 0, 0, 45, 5);
  const auto lifted = at({50, 30, 5});
  EXPECT_GT(lifted[0], lifted[2] + 60);
}

}  // namespace
}  // namespace ui
