#include "ui/kit/widgets.h"
#include "ui/testing/gui_testing.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>
#include <algorithm>

#include <functional>
#include <string>
#include <vector>

#include "ui/kit/theme.h"

namespace ui {
namespace {

// Runs widget code in frames of a bare GUI context with scripted mouse input.
class Widgets : public ::testing::Test {
 protected:
  void SetUp() override {
    testgui::createBare();
    resetFonts();  // the GUI's own font stands in for every slot
    uiScale = 1;
  }
  void TearDown() override {
    ImGui::DestroyContext();
    uiScale = 1;
  }

  // One frame with the mouse at (x, y), the left button down or up; the body
  // runs at the top-left (10, 10) of a 400-pixel-wide window without padding.
  void frame(float x, float y, bool down, const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::PopStyleVar();
    body();
    lastMin = ImGui::GetItemRectMin();
    lastMax = ImGui::GetItemRectMax();
    ImGui::End();
    ImGui::Render();
  }

  // A full click at (x, y): hover, press, release; returns what the body
  // reported on each of the three frames.
  template <class R>
  std::vector<R> click(float x, float y, const std::function<R()>& body) {
    std::vector<R> out;
    for (bool down : {false, true, false}) frame(x, y, down, [&] { out.push_back(body()); });
    return out;
  }

  ImVec2 lastMin, lastMax;
};

TEST_F(Widgets, SegmentedLabelsThatDoNotFitTakeMoreRowsAndStayClickable) {
  const std::vector<std::string> labels = {"This print", "Properties", "Presets", "Compare all"};
  float widest = 0;
  for (const std::string& l : labels) widest = std::max(widest, textSize(fontMedium, l, 12).x);
  // Each segment needs its label and 8 pixels at either side.
  struct c {
    float w;
    int cols;
  } cases[] = {{4 * (widest + 16) + 12, 4},
               {4 * (widest + 16) + 11, 3},
               {2 * (widest + 16) + 8, 2},
               {widest, 1}};
  for (const c& k : cases) EXPECT_EQ(segmentedColumns(labels, k.w), k.cols) << k.w;

  // In a 2-column control, the fourth label sits in the second row, right.
  const float w = 2 * (widest + 16) + 8, segW = (w - 6 - 2) / 2;
  int sel = 0;
  auto r = click<segResult>(10 + 3 + segW + 2 + segW / 2, 10 + 3 + 24 + 2 + 12,
                            [&] { return segmented("seg", labels, sel, {}, w, 30); });
  EXPECT_EQ(r.back().index, 3);
  EXPECT_TRUE(r.back().changed);
  EXPECT_FLOAT_EQ(lastMax.y - lastMin.y, 2 * 24 + 2 + 6) << "two rows of 24 and the padding";
}

TEST_F(Widgets, SegmentedSelectsOnClickAndReportsOnlyRealChanges) {
  std::vector<std::string> labels = {"A", "B", "C", "D"};
  // Items are (400 - 6 - 6) / 4 = 97 wide; item 2 starts at 10 + 3 + 2 * 99.
  const float x2 = 10 + 3 + 2 * 99 + 40, y = 10 + 15;
  int sel = -1;
  auto r = click<segResult>(x2, y, [&] { return segmented("seg", labels, sel, {}, 0, 30); });
  EXPECT_EQ(r[1].index, -1);
  EXPECT_EQ(r[2].index, 2);
  EXPECT_TRUE(r[2].changed);
  EXPECT_FLOAT_EQ(lastMax.x - lastMin.x, 400);  // one item covers the whole control

  sel = 2;
  r = click<segResult>(x2, y, [&] { return segmented("seg", labels, sel, {}, 0, 30); });
  EXPECT_EQ(r[2].index, 2);
  EXPECT_FALSE(r[2].changed);

  sel = 0;
  r = click<segResult>(x2, y, [&] {
    return segmented("seg", labels, sel, {false, false, true}, 0, 30);
  });
  EXPECT_EQ(r[2].index, 0);
  EXPECT_FALSE(r[2].changed);
}

TEST_F(Widgets, DisabledTabNeverClicksAndToggleFlipsOnceOnTheClick) {
  auto t = click<bool>(20, 20, [&] { return tabButton("Analyze##ws", false, false); });
  EXPECT_EQ(t, (std::vector<bool>{false, false, false}));
  t = click<bool>(20, 20, [&] { return tabButton("Analyze##ws", false, true); });
  EXPECT_EQ(t, (std::vector<bool>{false, false, true}));

  bool flag = false;
  auto g = click<bool>(100, 20, [&] { return toggleRow("Hollow", flag); });
  EXPECT_EQ(g, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(flag);
}

// The colours a control drew in the last frame, read from the draw list.
std::vector<ImU32> drawnColours() {
  std::vector<ImU32> out;
  const ImDrawData* dd = ImGui::GetDrawData();
  for (int l = 0; l < dd->CmdListsCount; l++)
    for (const ImDrawVert& v : dd->CmdLists[l]->VtxBuffer) out.push_back(v.col);
  return out;
}

// Every control drawn in the GUI's disabled block has the one disabled look,
// even under the pointer: the resting flat fill, faint text, no accent, no
// hover colour; enabled it keeps its own colours.
TEST_F(Widgets, DisabledControlsShareOneFaintLook) {
  const ImVec4 white(1, 1, 1, 1), linkHover(169 / 255.0f, 215 / 255.0f, 1.0f, 1.0f);
  struct Case {
    const char* name;
    std::function<void()> draw;
    bool disabled;
    std::vector<ImVec4> drawn, notDrawn;
  } cases[] = {
      {"Slice", [] { primaryButton("Slice", 80, 32); }, false, {colAccentHover, white}, {}},
      {"Slice disabled",
       [] { primaryButton("Slice", 80, 32); },
       true,
       {kDisabledFill, kDisabledText},
       {colAccent, colAccentHover, colAccentActive, white}},
      {"In use",
       [] { secondaryButton("In use", 64, 28); },
       true,
       {kDisabledFill, kDisabledOutline, kDisabledText},
       {colRaisedHover, colTextSoft, colLineHover}},
      {"Undo", [] { linkButton("Undo (Ctrl+Z)"); }, false, {linkHover}, {colLink}},
      {"Undo disabled",
       [] { linkButton("Undo (Ctrl+Z)"); },
       true,
       {kDisabledText},
       {colLink, linkHover}},
      {"chip disabled",
       [] { chip("Print settings"); },
       true,
       {kDisabledFill, kDisabledText},
       {colRaisedHover, colTextSoft}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool off = false;
    for (int i = 0; i < 2; i++)  // the pointer hovers from the second frame on
      frame(20, 18, false, [&] {
        if (c.disabled) ImGui::BeginDisabled();
        off = controlsDisabled();
        c.draw();
        if (c.disabled) ImGui::EndDisabled();
      });
    EXPECT_EQ(off, c.disabled);
    const std::vector<ImU32> cols = drawnColours();
    auto has = [&](const ImVec4& col) {
      return std::find(cols.begin(), cols.end(), u32(col)) != cols.end();
    };
    for (const ImVec4& col : c.drawn)
      EXPECT_TRUE(has(col)) << col.x << "," << col.y << "," << col.z;
    for (const ImVec4& col : c.notDrawn)
      EXPECT_FALSE(has(col)) << col.x << "," << col.y << "," << col.z;
  }
}

TEST_F(Widgets, SliderDraggedPastTheEndsGivesTheBoundsAndReleasesOnce) {
  float v = 5;
  int changed = 0, released = 0;
  auto step = [&](float x, bool down) {
    frame(x, 10 + 18 + 10, down, [&] {
      auto r = sliderRow("s", "Wall", "5", v, 2, 8);
      changed += r.changed;
      released += r.released;
    });
  };
  step(200, false);
  step(200, true);  // press at the middle: 2 + 6 × 190 / 400
  EXPECT_NEAR(v, 2 + 6 * 190.0f / 400, 1e-4);
  step(900, true);
  EXPECT_EQ(v, 8.0f);
  int before = changed;
  step(900, true);  // the mouse holds still: no rewrite
  EXPECT_EQ(changed, before);
  step(-50, true);
  EXPECT_EQ(v, 2.0f);
  EXPECT_EQ(released, 0);
  step(-50, false);
  step(-50, false);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(sliderValueAt(5, 0, 10, 3, 3), 3.0f);  // equal bounds stay put
  EXPECT_EQ(sliderT(1, 3, 3), 0.0f);
}

TEST_F(Widgets, SizesFollowTheScale) {
  uiScale = 2;
  frame(0, 0, false, [&] { railButton("r", icMove, "Move", true); });
  EXPECT_FLOAT_EQ(lastMax.x - lastMin.x, 112);
  EXPECT_FLOAT_EQ(lastMax.y - lastMin.y, 104);
  frame(0, 0, false, [&] { primaryButton("Go", 0, 40); });
  EXPECT_FLOAT_EQ(lastMax.x - lastMin.x, 400);  // w 0 fills the region
  EXPECT_FLOAT_EQ(lastMax.y - lastMin.y, 80);
  frame(0, 0, false, [&] { banner(1, std::string(400, 'w') + " words"); });
  EXPECT_FLOAT_EQ(lastMax.x - lastMin.x, 400);
  EXPECT_GT(lastMax.y - lastMin.y, 3 * ImGui::GetFontSize());  // wrapped over lines
}

// A long file name in a narrow room: it keeps inside the room, and only a
// shortened text offers its whole self in a tooltip under the pointer.
TEST_F(Widgets, FittedTextStaysInItsRoomAndShowsTheWholeTextOnHover) {
  const std::string longName = "a very long file name of a sliced print, twice as long.pm7";
  auto tooltipShown = [] {
    ImGuiWindow* t = ImGui::FindWindowByName("##Tooltip_00");
    return t && t->Active;
  };
  const struct {
    std::string text;
    float room, mouseX;
    bool tooltip;
  } cases[] = {
      {longName, 120, 30, true},    // shortened, pointer on it
      {longName, 120, 300, false},  // shortened, pointer beside it
      {"box.pm7", 120, 20, false},  // fits: nothing to add
      {longName, 0, 20, false},     // no room: nothing drawn
  };
  for (const auto& c : cases) {
    float drawn = -1;
    for (int i = 0; i < 2; i++)  // the second frame knows the window under the pointer
      frame(c.mouseX, 16, false,
            [&] { drawn = drawTextFit(dl(), fontRegular, c.text, 12, 10, 10, c.room, colText); });
    EXPECT_LE(drawn, c.room) << c.text << " in " << c.room;
    EXPECT_EQ(tooltipShown(), c.tooltip) << c.text << " in " << c.room << " at " << c.mouseX;
  }
}

// A long note wraps inside its field instead of running off its right edge.
TEST_F(Widgets, WrappedTextFieldBreaksLongNotesIntoLines) {
  std::string notes(12, ' ');
  notes =
      "Shake the bottle well before use. Wash in isopropyl alcohol for three minutes, "
      "then cure under UV light for five.";
  float lo = 1e9f, hi = -1e9f, right = -1e9f;
  frame(0, 0, false, [&] {
    ImDrawList* d = dl();
    const int from = d->VtxBuffer.Size;
    wrappedTextField("##notes", notes, 200, 80);
    for (int i = from; i < d->VtxBuffer.Size; i++) {
      const ImVec2 p = d->VtxBuffer[i].pos;
      if (p.y > 10 + 2 && p.y < 10 + 78) {  // inside the frame: the text
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
        right = std::max(right, p.x);
      }
    }
  });
  EXPECT_GT(hi - lo, 2 * ImGui::GetFontSize());  // more than two lines
  EXPECT_LE(right, 10 + 200);
}

TEST_F(Widgets, FittedTextEndsInAnEllipsisBetweenCharacters) {
  const std::string dots = "\xE2\x80\xA6";
  const std::string text = "layer 100: \xC3\xA9\xC3\xA9\xC3\xA9 runs cover 7 of 64 pixels";
  const float full = textSize(fontRegular, text, 12).x;
  EXPECT_EQ(fitText(fontRegular, text, 12, full), text);
  for (float w :
       {full - 1, full / 2, textSize(fontRegular, "layer 100: \xC3\xA9", 12).x + 1, 1.0f}) {
    const std::string s = fitText(fontRegular, text, 12, w);
    ASSERT_GE(s.size(), dots.size()) << w;
    EXPECT_EQ(s.substr(s.size() - dots.size()), dots) << w;
    const std::string kept = s.substr(0, s.size() - dots.size());
    EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << s;
    // Never half a two-byte letter before the dots.
    EXPECT_NE(static_cast<unsigned char>(kept.empty() ? 'a' : kept.back()), 0xC3) << s;
    if (kept.size() > 0) {
      EXPECT_LE(textSize(fontRegular, s, 12).x, w) << s;
    }
  }
}

TEST(Widget, VisibleLabelStopsAtTheFirstDoubleHash) {
  EXPECT_EQ(visible("Open file...##welcome"), "Open file...");
  EXPECT_EQ(visible("##only"), "");
  EXPECT_EQ(visible("a#b"), "a#b");
  EXPECT_EQ(visible("a##b##c"), "a");
}

}  // namespace
}  // namespace ui
