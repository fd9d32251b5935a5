/*
 * Checks the orbit camera at two levels. The first tests build orbitMouse values by hand and pass
 * them to step, which pins the exact arithmetic of rotation, pan and zoom. The OrbitInput tests
 * play mouse positions and buttons through real ImGui frames, so hover, active and drag state come
 * from the GUI before they reach the camera. Those need several frames each, because a press, a
 * drag and a double-click are changes between frames.
 */
#include "ui/viewer/orbit.h"
#include "ui/testing/gui_testing.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <cmath>

#include <glm/geometric.hpp>

namespace ui {
namespace {

// Sets active as well as leftDrag, because step ignores a drag while the canvas is not active.
orbitMouse dragLeft(float dx, float dy) {
  orbitMouse m;
  m.hovered = m.active = m.leftDrag = true;
  m.dx = dx;
  m.dy = dy;
  return m;
}

TEST(Orbit, EyeCirclesTheTargetAtItsDistance) {
  // The third row uses a pitch of 90°, beyond kOrbitPitchMax: eye does not clamp, step does.
  struct Case {
    float yaw, pitch, dist;
    glm::vec3 target, eye;
  } cases[] = {
      {0, 0, 10, {1, 2, 3}, {11, 2, 3}},
      {1.5707964f, 0, 5, {0, 0, 0}, {0, 5, 0}},
      {0, 1.5707964f, 4, {0, 0, 1}, {0, 0, 5}},
      {3.1415927f, -0.5f, 2, {0, 0, 0}, {-2 * std::cos(0.5f), 0, -2 * std::sin(0.5f)}},
  };
  for (const Case& c : cases) {
    orbit o{c.yaw, c.pitch, c.dist, c.target};
    const glm::vec3 e = o.eye();
    EXPECT_NEAR(e.x, c.eye.x, 1e-5f);
    EXPECT_NEAR(e.y, c.eye.y, 1e-5f);
    EXPECT_NEAR(e.z, c.eye.z, 1e-5f);
    EXPECT_NEAR(glm::length(e - c.target), c.dist, 1e-5f);
  }
}

TEST(Orbit, LeftDragRotatesAndPitchStopsShortOfThePoles) {
  orbit o{0, 0, 10, {0, 0, 0}};
  orbitResult r = o.step(dragLeft(10, 20));
  EXPECT_TRUE(r.changed);
  EXPECT_FLOAT_EQ(o.yaw, -0.08f);
  EXPECT_FLOAT_EQ(o.pitch, 0.16f);  // dragging down raises the camera
  // 50 steps of 100 px at 0.008 rad per pixel ask for 40 rad, far past the limit.
  for (int i = 0; i < 50; i++) o.step(dragLeft(0, 100));
  EXPECT_FLOAT_EQ(o.pitch, 1.55f);
  for (int i = 0; i < 50; i++) o.step(dragLeft(0, -100));
  EXPECT_FLOAT_EQ(o.pitch, -1.55f);
  for (int i = 0; i < 1000; i++) o.step(dragLeft(100, 0));
  // The drags add up to about −800 rad; the looser bound leaves room for float rounding.
  EXPECT_LT(o.yaw, -700.0f);  // never wrapped
  EXPECT_FLOAT_EQ(o.dist, 10);
}

TEST(Orbit, WheelZoomsByThirteenPercentAndStopsAtOneMillimetre) {
  orbit o{0, 0, 100, {0, 0, 0}};
  orbitMouse m;
  m.hovered = true;
  m.wheel = 1;
  EXPECT_TRUE(o.step(m).changed);
  EXPECT_FLOAT_EQ(o.dist, 87);
  m.wheel = 0.5f;
  o.step(m);
  EXPECT_NEAR(o.dist, 87 * std::sqrt(0.87f), 1e-3f);
  m.wheel = 1;
  // From about 81 mm, 32 notches already reach the minimum; the others press against the clamp, so
  // exact equality holds.
  for (int i = 0; i < 100; i++) o.step(m);
  EXPECT_EQ(o.dist, 1.0f);
  m.wheel = -200;
  o.step(m);
  EXPECT_GT(o.dist, 1e10f);  // no upper limit
}

TEST(Orbit, PanAlongTheHorizonMovesTheTargetInTheScreenPlane) {
  // Looking along −X from +X: right is +Y, up is +Z.
  orbit o{0, 0, 100, {0, 0, 0}};
  orbitMouse m;
  m.hovered = m.active = m.rightDrag = true;
  m.dx = 10;
  EXPECT_TRUE(o.step(m).changed);
  EXPECT_NEAR(o.target.x, 0, 1e-5f);
  EXPECT_NEAR(o.target.y, -1.2f, 1e-5f);  // 10 px × 0.0012 × 100 mm
  EXPECT_NEAR(o.target.z, 0, 1e-5f);
  m.rightDrag = false;
  m.middleDrag = true;
  m.dx = 0;
  m.dy = 10;
  // Dragging down raises the target by 1.2 mm, so the scene moves down with the mouse.
  o.step(m);
  EXPECT_NEAR(o.target.y, -1.2f, 1e-5f);
  EXPECT_NEAR(o.target.z, 1.2f, 1e-5f);
  EXPECT_FLOAT_EQ(o.dist, 100);
  EXPECT_FLOAT_EQ(o.yaw, 0);
}

TEST(Orbit, LeftDragWinsOverPanAndNothingMovesWithoutTheCanvas) {
  orbit o{0, 0.2f, 50, {1, 1, 1}};
  orbitMouse both = dragLeft(5, 0);
  // With both buttons held, step takes the left branch and skips the pan.
  both.rightDrag = true;
  o.step(both);
  EXPECT_EQ(o.target, glm::vec3(1, 1, 1));
  EXPECT_FLOAT_EQ(o.yaw, -0.04f);

  // Neither hovered nor active: wheel, drags and double-clicks do nothing.
  const orbit before = o;
  orbitMouse away;
  away.leftDrag = away.rightDrag = away.doubleClick = true;
  away.dx = away.dy = 30;
  away.wheel = 3;
  orbitResult r = o.step(away);
  EXPECT_FALSE(r.changed);
  EXPECT_FALSE(r.reset);
  EXPECT_EQ(o.yaw, before.yaw);
  EXPECT_EQ(o.dist, before.dist);
  EXPECT_EQ(o.target, before.target);

  // A drag that went on outside the canvas still needs the canvas active.
  orbitMouse hoverOnly = away;
  // With the wheel and double-click cleared, the drag flags are all that could still move the
  // camera.
  hoverOnly.hovered = true;
  hoverOnly.wheel = 0;
  hoverOnly.doubleClick = false;
  EXPECT_FALSE(o.step(hoverOnly).changed);
}

TEST(Orbit, DoubleClickOnTheCanvasAsksForAResetEvenWhileZooming) {
  orbit o{0, 0, 50, {0, 0, 0}};
  orbitMouse m;
  m.hovered = true;
  m.doubleClick = true;
  m.wheel = 1;
  orbitResult r = o.step(m);
  EXPECT_TRUE(r.reset);
  EXPECT_TRUE(r.changed);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// The camera fed from a bare GUI context: a 300 × 200 canvas button at
// (10, 10), scripted mouse input frame by frame.
class OrbitInput : public ::testing::Test {
 protected:
  void SetUp() override { testgui::createBare(); }
  void TearDown() override { ImGui::DestroyContext(); }

  // Plays one whole GUI frame; button −1 holds none. The mouse state must be written before
  // NewFrame, which derives movement and clicks from it.
  orbitResult frame(float x, float y, int button = -1, float wheel = 0) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    for (int b = 0; b < 3; b++) io.MouseDown[b] = b == button;
    io.MouseWheel = wheel;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 600));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::PopStyleVar();
    ImGui::SetCursorScreenPos(ImVec2(10, 10));
    ImGui::InvisibleButton("##canvas", ImVec2(300, 200),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    // Must directly follow the button, since hover and active are asked of the last item.
    orbitResult r = cam.input();
    ImGui::End();
    ImGui::Render();
    return r;
  }

  orbit cam{0, 0, 100, {0, 0, 0}};
};

TEST_F(OrbitInput, DragsOnTheCanvasRotateAndPan) {
  // ImGui finds the hovered window among those of earlier frames, so this frame creates the window
  // before anything is pressed.
  frame(100, 100);
  frame(100, 100, 0);
  frame(110, 100, 0);  // past the drag threshold
  frame(130, 110, 0);
  // The last move alone gives −0.16 and 0.08, so the bounds hold whether or not the move before it
  // counted.
  EXPECT_LT(cam.yaw, -0.1f);
  EXPECT_GT(cam.pitch, 0.05f);
  const float yaw = cam.yaw;
  // Releases the left button, so that the right press starts a drag of its own.
  frame(130, 110);
  frame(130, 110, 1);
  frame(150, 110, 1);
  EXPECT_FLOAT_EQ(cam.yaw, yaw);
  EXPECT_GT(glm::length(cam.target), 1.0f);
}

TEST_F(OrbitInput, ADragFromOutsideTheCanvasAndTheWheelOutsideDoNothing) {
  frame(500, 400);
  frame(500, 400, 0);
  // The button is already down when the mouse enters the canvas, so the canvas does not become
  // active.
  frame(200, 100, 0);
  EXPECT_FALSE(frame(150, 100, 0).changed);
  EXPECT_FALSE(frame(500, 400, -1, 2).changed);
  EXPECT_EQ(cam.yaw, 0);
  EXPECT_EQ(cam.dist, 100);
  EXPECT_TRUE(frame(100, 100, -1, 1).changed);
  EXPECT_FLOAT_EQ(cam.dist, 87);
}

TEST_F(OrbitInput, DoubleClickOnTheCanvasAsksForAReset) {
  frame(100, 100);
  EXPECT_FALSE(frame(100, 100, 0).reset);
  // The release in between makes the next frame a second press instead of a longer hold.
  frame(100, 100);
  EXPECT_TRUE(frame(100, 100, 0).reset);
  frame(100, 100);
  // Outside the canvas a double-click is no reset.
  frame(500, 400);
  frame(500, 400, 0);
  frame(500, 400);
  EXPECT_FALSE(frame(500, 400, 0).reset);
}

}  // namespace
}  // namespace ui
