/*
 * Checks the scripted input as plain data, without a window or an ImGui context, along with the
 * texts of the report lines. The click test drives clickStep through chosen frame numbers on one
 * devDrag, so each row of its table also depends on the rows before it.
 */
#include "ui/shell/devdrag.h"

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ui/workspace/scripted/devreport.h"

namespace ui {
namespace {

TEST(ScriptedInput, DragModesAreTriedInOrder) {
  struct c {
    const char* value;
    dragMode mode;
  } cases[] = {
      {"", dragMode::none},
      {"rclick", dragMode::rightClick},
      {"obj 1 40 0", dragMode::object},
      {"obj 7 40 0", dragMode::ring},  // only 3 objects
      {"obj -1 4 0", dragMode::ring},
      {"box 2 10 -5", dragMode::box},
      {"click 12.5 30", dragMode::click},
      {"click 12", dragMode::ring},
      {"anything", dragMode::ring},
  };
  // The count of 3 makes object 1 valid and object 7 not.
  for (const c& k : cases) EXPECT_EQ(parseDrag(k.value, 3).mode, k.mode) << k.value;
  // With no objects on the plate a box plan still parses, since parseDrag checks the number
  // against the object count for "obj" alone.
  dragPlan p = parseDrag("box 2 10 -5", 0);
  EXPECT_EQ(p.n, 2);
  EXPECT_FLOAT_EQ(p.dx, 10);
  EXPECT_FLOAT_EQ(p.dy, -5);
}

TEST(ScriptedInput, ClickScheduleMovesPressesAndTypes) {
  devDrag d;
  dragPlan p = parseDrag("click 100 200", 0);
  struct step {
    int frame;
    bool active, left, ctrl;
    std::vector<int> keys;
    std::string chars;
  };
  // The rows must stay in frame order, as state carries over from one to the next. The text "12"
  // is still there at 134 and 135 because devApplyInput, which clears it after delivery, is not
  // called here.
  const step steps[] = {
      {119, false, false, false, {}, ""},
      {120, true, false, false, {}, ""},
      {124, true, true, false, {}, ""},
      {128, true, false, false, {}, ""},
      {130, true, false, true, {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_A}, ""},
      {131, true, false, false, {}, "12"},
      {134, true, false, false, {GLFW_KEY_ENTER}, "12"},
      {135, true, false, false, {}, "12"},
  };
  for (const step& s : steps) {
    d.frame = s.frame;
    clickStep(d, p, "12");
    EXPECT_EQ(d.in.active, s.active) << s.frame;
    EXPECT_EQ(d.in.down[0], s.left) << s.frame;
    EXPECT_EQ(d.in.ctrl, s.ctrl) << s.frame;
    EXPECT_EQ(d.in.keysDown, s.keys) << s.frame;
    EXPECT_EQ(d.in.chars, s.chars) << s.frame;
  }
  EXPECT_FLOAT_EQ(d.in.x, 100);
  EXPECT_FLOAT_EQ(d.in.y, 200);
}

TEST(ScriptedInput, ValuesPrintInTheirShortestForm) {
  EXPECT_EQ(vFloat(0.1f), "0.1");
  EXPECT_EQ(vFloat(12.5f), "12.5");
  EXPECT_EQ(vFloat(-0.0f), "-0");
  EXPECT_EQ(vFloat(1e6f), "1e+06");
  // One third needs eight digits: 0.3333333 reads back as a different float.
  EXPECT_EQ(vFloat(1.0f / 3), "0.33333334");
  EXPECT_EQ(vFloat(INFINITY), "+Inf");
  EXPECT_EQ(vPair(12.5f, 30), "{12.5 30}");
  EXPECT_EQ(vBox({glm::vec3(0, 0, 0), glm::vec3(10, 10, 5)}), "[[0 0 0] [10 10 5]]");
  // Elements 0 and 8 are expected as 1 without being set, so this also relies on a new Rot
  // starting as the identity.
  mesh::Rot r;
  r[1] = -1;
  r[3] = 1;
  r[4] = 0;
  EXPECT_EQ(vRot(r), "[1 -1 0 1 0 0 0 0 1]");
}

TEST(ScriptedInput, RingNumbersOtherThanTheThreeReadAsX) {
  // "2x" guards the check for trailing text: its leading digit alone would give ring 2.
  const struct {
    const char* v;
    int ring;
  } cases[] = {{"", 0}, {"0", 0}, {"1", 1}, {"2", 2}, {"3", 0}, {"-1", 0}, {"z", 0}, {"2x", 0}};
  for (const auto& c : cases) EXPECT_EQ(dragAxis(c.v), c.ring) << c.v;
}

TEST(ScriptedReport, LinesPrintInfinityAndTruthValues) {
  EXPECT_EQ(reportSupportsLine(12, 3, 0, 0, 0, 0),
            "report: 12 supports, 3 dropped (blocked 0, close 0, low 0, nomodel 0)\n");
  EXPECT_EQ(reportIslandsLine(2, true, 5), "report: 2 islands, hollow true, lift 5.0\n");
  EXPECT_EQ(reportIslandLine(7, 0.35, 1.5, 10, 20, INFINITY, -1),
            "report: island layer 7 z 0.35 area 1.500 mm\xC2\xB2 at 10.0,20.0; nearest drop +Inf "
            "mm (why -1)\n");
}

}  // namespace
}  // namespace ui
