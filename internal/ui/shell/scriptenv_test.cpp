#include "ui/shell/scriptenv.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ui {
namespace {

// Every variable lands in its field; a switch set to the empty text is off.
TEST(ScriptEnv, EachVariableIsReadIntoItsField) {
  const struct {
    const char* name;
    const char* value;
  } vars[] = {
      {"QUILLOMER_START", "move,dup"}, {"QUILLOMER_SHOT", "/tmp/s.png"}, {"QUILLOMER_DRAG", "ring"},
      {"QUILLOMER_X", "30"},           {"QUILLOMER_HOLD", "1"},          {"QUILLOMER_FREE", ""},
      {"QUILLOMER_REPORT", "yes"},     {"QUILLOMER_DROPS", "nomodel"},   {"QUILLOMER_NOJOB", "1"}};
  for (const auto& v : vars) setenv(v.name, v.value, 1);
  const scriptEnv e = readScriptEnv();
  for (const auto& v : vars) unsetenv(v.name);
  EXPECT_EQ(e.start, "move,dup");
  EXPECT_EQ(e.shot, "/tmp/s.png");
  EXPECT_EQ(e.drag, "ring");
  EXPECT_EQ(e.x, "30");
  EXPECT_TRUE(e.hold);
  EXPECT_FALSE(e.free);
  EXPECT_TRUE(e.report);
  EXPECT_FALSE(e.fix);
  EXPECT_EQ(e.drops, "nomodel");
  EXPECT_TRUE(e.noJob);
  EXPECT_TRUE(e.scripted());
  EXPECT_FALSE(readScriptEnv().scripted());
}

}  // namespace
}  // namespace ui
