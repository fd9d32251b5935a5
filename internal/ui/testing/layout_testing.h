// Checks of a frame's layout as the GUI laid it out (kit/layoutlog.h): no
// control or label meets another, and none is cut off by the window it is
// in unless that window scrolls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/layoutlog.h"

namespace ui::testlayout {

// Half a pixel of slack: neighbours that touch on a rounded edge do not meet.
constexpr float kSlack = 0.5f;

struct box {
  ImVec2 min, max;
  bool empty() const { return max.x - min.x <= kSlack || max.y - min.y <= kSlack; }
};

inline box clipped(const laidItem& it) {
  return {ImVec2(std::max(it.min.x, it.clipMin.x), std::max(it.min.y, it.clipMin.y)),
          ImVec2(std::min(it.max.x, it.clipMax.x), std::min(it.max.y, it.clipMax.y))};
}
inline bool meet(const box& a, const box& b) {
  return a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
         b.min.y < a.max.y - kSlack;
}
inline bool inside(const laidItem& inner, const laidItem& outer) {
  return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
         inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

inline std::string describe(const laidItem& it) {
  char buf[160];
  std::snprintf(buf, sizeof buf, " [%.0f,%.0f - %.0f,%.0f]", it.min.x, it.min.y, it.max.x,
                it.max.y);
  return "\"" + it.id + "\"" + buf;
}

// The items of the log that a test looks at: those shown on the screen
// (not wholly scrolled or clipped away) and chosen by the filter.
inline std::vector<laidItem> shown(const std::vector<laidItem>& all,
                                   const std::function<bool(const laidItem&)>& keep = nullptr) {
  std::vector<laidItem> out;
  for (const laidItem& it : all)
    if (!clipped(it).empty() && (!keep || keep(it))) out.push_back(it);
  return out;
}

// Every pair of items whose visible parts meet, except an item lying wholly
// inside a holder (a card holds its buttons).
inline std::vector<std::string> collisions(const std::vector<laidItem>& items) {
  std::vector<std::string> out;
  for (size_t i = 0; i < items.size(); i++)
    for (size_t j = i + 1; j < items.size(); j++) {
      const laidItem &a = items[i], &b = items[j];
      if ((a.holder && !b.holder && inside(b, a)) || (b.holder && !a.holder && inside(a, b)))
        continue;
      if (meet(clipped(a), clipped(b))) out.push_back(describe(a) + " meets " + describe(b));
    }
  return out;
}

// Items cut off by their window's edge, except along a direction in which
// the window scrolls (a scroll bar shows the rest). A whole pixel of slack:
// the GUI puts windows on whole pixels.
inline std::vector<std::string> cuts(const std::vector<laidItem>& items) {
  std::vector<std::string> out;
  constexpr float s = 1.0f;
  for (const laidItem& it : items) {
    const bool wholeX =
        it.scrollsX || (it.min.x >= it.clipMin.x - s && it.max.x <= it.clipMax.x + s);
    const bool wholeY =
        it.scrollsY || (it.min.y >= it.clipMin.y - s && it.max.y <= it.clipMax.y + s);
    const bool whole = wholeX && wholeY;
    if (!whole) {
      char buf[96];
      std::snprintf(buf, sizeof buf, " cut by [%.0f,%.0f - %.0f,%.0f] of ", it.clipMin.x,
                    it.clipMin.y, it.clipMax.x, it.clipMax.y);
      out.push_back(describe(it) + buf + it.window);
    }
  }
  return out;
}

// Both checks as one assertion, listing every fault.
inline ::testing::AssertionResult laidOutClean(const std::vector<laidItem>& items) {
  std::vector<std::string> faults = collisions(items);
  for (std::string& c : cuts(items)) faults.push_back(std::move(c));
  if (faults.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult r = ::testing::AssertionFailure();
  for (const std::string& f : faults) r << "\n  " << f;
  return r;
}

}  // namespace ui::testlayout
