// The rectangles of the controls and labels of one frame as the GUI laid
// them out, for tests that check that nothing covers a control or is cut
// off at some window size and interface size. Off by default: noting costs
// one test of a flag then.
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct laidItem {
  std::string id;           // the control's identity, or a label's name
  std::string window;       // the GUI window it was laid out in
  ImVec2 min, max;          // screen pixels
  ImVec2 clipMin, clipMax;  // the part of the screen its window shows
  // Its window scrolls across or down, and may hide it in part that way.
  bool scrollsX = false, scrollsY = false;
  bool holder = false;  // a card or panel that holds other items
};

struct layoutLog {
  bool on = false;
  std::vector<laidItem> items;
};

// The log of the frame being laid out; a test switches it on and clears it
// before the frame it reads.
layoutLog& laidOut();

// Notes a rectangle of the current window (while the log is on); a holder
// is a card that other items may lie inside, but not across its edge.
void noteLaid(std::string_view id, ImVec2 min, ImVec2 max, bool holder = false);
// Notes the GUI's last item (a native widget: field, combo, tab).
void noteLastItem(std::string_view id);
// The same for an id of two parts ("row: " and a label), joined only while
// the log is on, so a frame that logs nothing builds no string for it.
void noteLaid(std::string_view kind, std::string_view name, ImVec2 min, ImVec2 max,
              bool holder = false);
void noteLastItem(std::string_view kind, std::string_view name);

}  // namespace ui
