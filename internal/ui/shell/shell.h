// Layout helpers of the window shell used by every part of the interface:
// child regions at exact screen positions, edge lines along their borders
// and the navigation rows of side lists.
#pragma once

#include <imgui.h>

#include <functional>
#include <string>

namespace ui {

// A child region at (x, y) of w × h pixels with the given background and
// inner margin, without scrollbar or mouse-wheel scrolling; runs the body
// inside it. The margin applies only when one of its two values is above 0.
void region(const std::string& id, const std::function<void()>& body, float x, float y, float w,
            float h, const ImVec4& bg, float padX, float padY);
// The same, scrolling, and always with the (possibly zero) inner margin.
void scrollRegion(const std::string& id, const std::function<void()>& body, float x, float y,
                  float w, float h, const ImVec4& bg, float padX, float padY);
// A 1-pixel line in colLine between two screen points, drawn even on the
// border of the current child region.
void edge(ImVec2 a, ImVec2 b);
// A row of a side list; true when clicked this frame.
bool navRow(const std::string& label, bool selected, int count, const ImVec4& badgeText,
            const ImVec4& badgeFill);

}  // namespace ui
