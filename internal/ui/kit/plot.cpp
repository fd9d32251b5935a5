/*
 * Draws charts in immediate mode on ImGui draw lists. BeginPlot reserves a rectangle, the Setup
 * calls record axes and limits, and the first plot or query call runs lock(), which settles limits
 * and layout and paints grid and ticks. Series are then mapped to pixels with those limits while
 * their data extents are gathered. EndPlot adds legend and mouse text and stores the extents for
 * the next frame's automatic limits, so a fit follows the data one frame late. One shared context
 * holds the open chart and, by ImGui id, what charts keep between frames.
 */
#include "ui/kit/plot.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "core/text.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace ui::plot {

// --- Pure helpers.

double niceNum(double x, bool round) {
  // Zero, negative, NaN and infinite input have no usable logarithm here and give 1, so callers
  // can divide by the result.
  if (!(x > 0) || !std::isfinite(x)) return 1;
  const double e = std::floor(std::log10(x));
  const double p = std::pow(10.0, e);
  // The value is split into a factor from 1 to 10 and a power of ten, and the factor is snapped to
  // 1, 2, 5 or 10. For 0.034 the factor is 3.4, which gives 0.05. Rounding picks a near value,
  // while the other mode goes up: 2.5 becomes 2 when rounding and 5 otherwise.
  const double f = x / p;
  double nf;
  if (round)
    nf = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
  else
    nf = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
  return nf * p;
}

double niceStep(double lo, double hi, int target) {
  if (!(hi > lo) || !std::isfinite(hi - lo)) return 1;
  target = std::max(2, target);
  // A target of n ticks means n - 1 intervals: 0 to 10 with target 6 gives 10 / 5 = 2.
  return niceNum((hi - lo) / (target - 1), true);
}

std::vector<double> niceTicks(double lo, double hi, int target) {
  std::vector<double> out;
  if (!(hi > lo) || !std::isfinite(hi - lo)) return out;
  // A short axis still gets two ticks: the step shrinks until they fit.
  double step = niceStep(lo, hi, target);
  // Example: 1 to 4 with target 2 starts at step 5, where not even one tick fits. Target 3 gives
  // step 2, whose ticks 2 and 4 both fit, so the search stops. The 1e-9 tolerances keep a tick
  // that rounding error pushes just past an end.
  for (int t = std::max(2, target) + 1; t < 12; t++) {
    const double first = std::ceil(lo / step - 1e-9) * step;
    if (first + step <= hi + step * 1e-9) break;
    step = niceStep(lo, hi, t);
  }
  const double first = std::ceil(lo / step - 1e-9) * step;
  // Each tick is computed from the first one rather than by repeated addition, so errors do not
  // add up. The count limit bounds the loop when the step is tiny against the range.
  for (int i = 0; i < 1000; i++) {
    double v = first + i * step;
    if (v > hi + step * 1e-9) break;
    if (std::abs(v) < step * 1e-9) v = 0;  // no "-0"
    out.push_back(v);
  }
  return out;
}

std::vector<double> axisTicks(double lo, double hi, int target, bool whole) {
  std::vector<double> out = niceTicks(lo, hi, target);
  // A nice step of at least 1 is itself a whole number, so those ticks can stay. Otherwise all
  // integers in the range are used instead: 0.5 to 3.2 gives 1, 2 and 3.
  if (!whole || (out.size() >= 2 && out[1] - out[0] >= 1)) return out;
  out.clear();
  // Equal ends are allowed here, unlike in niceTicks: a range of 3 to 3 gives the one tick 3.
  if (!(hi >= lo) || !std::isfinite(hi - lo)) return out;
  for (double v = std::ceil(lo); v <= hi && out.size() < 1000; v += 1)
    out.push_back(v == 0 ? 0 : v);
  return out;
}

int tickTarget(float pixels, float spacing) {
  if (!(pixels > 0) || !(spacing > 0)) return 2;
  const float n = pixels / spacing;
  // The upper bound is tested before the conversion to int, so a huge quotient cannot overflow it.
  // 400 pixels at a spacing of 56 give 7.14 and so 7 ticks.
  return n >= 20 ? 20 : std::max(2, int(n + 0.5f));
}

std::string tickLabel(double v, double step) {
  if (std::abs(v) >= 1e7 || (step > 0 && step < 1e-6)) return core::Sprintf("%g", v);
  int decimals = 0;
  // Enough decimals to tell neighbouring ticks apart: step 0.05 gives 1.3, rounded up to 2. The
  // small subtraction stops rounding noise at exact powers of ten, such as 0.1, from adding a
  // decimal.
  if (step > 0 && step < 1) decimals = std::min(6, int(std::ceil(-std::log10(step) - 1e-9)));
  if (std::abs(v) < step * 1e-9) v = 0;
  return core::Sprintf("%.*f", decimals, v);
}

// An axis without data keeps its fallback range. A single value is widened by half a unit on both
// sides, 3 becoming 2.5 to 3.5, because a range of zero width cannot be mapped to pixels.
limits fitLimits(const extents& x, const extents& y, const limits& fallback) {
  limits l = fallback;
  auto fit = [](const extents& e, double& a, double& b) {
    if (!e.valid()) return;
    a = e.lo;
    b = e.hi;
    if (a == b) a -= 0.5, b += 0.5;
  };
  fit(x, l.x0, l.x1);
  fit(y, l.y0, l.y1);
  return l;
}

void fitFromZero(const extents& y, limits& l) {
  // Data that goes below zero keeps its fitted range, since a baseline at 0 would cut it off.
  if (!y.valid() || y.lo < 0) return;
  l.y0 = 0;
  l.y1 = y.hi > 0 ? y.hi * 1.05 : 1;
}

// Widens the range so that the old ends lie room pixels inside the new ones. Dividing by the
// pixels left over, not by the full length, makes this exact: 0 to 10 on 220 pixels with room 10
// at both ends adds 10 * 10 / 200 = 0.5 per end, and 0.5 of the new range of 11 is again 10
// pixels. An axis too short for the room is left alone.
void addRoom(double& lo, double& hi, float pixels, float room, bool both) {
  const float ends = both ? 2 : 1;
  if (!(hi > lo) || !(pixels > ends * room + 1)) return;
  const double d = (hi - lo) * room / (pixels - ends * room);
  hi += d;
  if (both) lo -= d;
}

// p0 may be larger than p1, which is how the y axis is flipped. Values outside lo to hi are
// extrapolated, not clamped, and fromPixel inverts the mapping.
float toPixel(double v, double lo, double hi, float p0, float p1) {
  if (!(hi != lo)) return p0;
  return float(p0 + (v - lo) / (hi - lo) * double(p1 - p0));
}

double fromPixel(float p, double lo, double hi, float p0, float p1) {
  if (p1 == p0) return lo;
  return lo + double(p - p0) / double(p1 - p0) * (hi - lo);
}

namespace {

// Both tables must keep ten entries: colormapAt and seriesColor have that count written into their
// arithmetic.
const uint32_t kViridis[] = {0x440154, 0x482878, 0x3E4A89, 0x31688E, 0x26828E,
                             0x1F9E89, 0x35B779, 0x6DCD59, 0xB4DE2C, 0xFDE725};
const uint32_t kDeep[] = {0x4C72B0, 0xDD8452, 0x55A868, 0xC44E52, 0x8172B3,
                          0x937860, 0xDA8BC3, 0x8C8C8C, 0xCCB974, 0x64B5CD};

ImVec4 lerp(const ImVec4& a, const ImVec4& b, float t) {
  return ImVec4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t);
}

}  // namespace

ImVec4 colormapAt(colormap m, float t) {
  if (!(t >= 0)) t = 0;  // NaN too
  if (t > 1) t = 1;
  const uint32_t* tab = m == colormap::viridis ? kViridis : kDeep;
  const int n = 10;
  const float f = t * (n - 1);
  // Capping the index at n - 2 keeps i + 1 inside the table. For t = 0.5, f is 4.5 and the result
  // lies midway between entries 4 and 5; for t = 1 the index is 8 with a fraction of 1, which is
  // the last entry.
  const int i = std::min(n - 2, int(f));
  return lerp(hex(tab[i]), hex(tab[i + 1]), f - float(i));
}

// Colours repeat after ten series. The second modulo handles negative numbers, whose remainder is
// negative in C++: -1 gives entry 9 and 12 gives entry 2.
ImVec4 seriesColor(int n) { return hex(kDeep[((n % 10) + 10) % 10]); }

// The sign of the offset chooses the side of the point. A negative one places the box's far edge
// there: at x = 100 with offset -8 and width 30 the box starts at 62.
ImVec2 annotationPos(ImVec2 pos, ImVec2 offset, ImVec2 box, ImVec2 lo, ImVec2 hi, bool clamp) {
  ImVec2 p(pos.x + offset.x, pos.y + offset.y);
  if (offset.x < 0) p.x -= box.x;
  if (offset.y < 0) p.y -= box.y;
  if (clamp) {
    // The lower bound is applied last, so a box larger than the area sticks to its top-left corner
    // and runs over on the other side.
    p.x = std::max(lo.x, std::min(p.x, hi.x - box.x));
    p.y = std::max(lo.y, std::min(p.y, hi.y - box.y));
  }
  return p;
}

namespace {

float overlapArea(ImVec2 a0, ImVec2 a1, ImVec2 b0, ImVec2 b1) {
  const float w = std::min(a1.x, b1.x) - std::max(a0.x, b0.x);
  const float h = std::min(a1.y, b1.y) - std::max(a0.y, b0.y);
  // Boxes that merely touch along an edge do not count as overlapping.
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// Places the boxes greedily in input order and does not move an earlier one for a later one. The
// result has the length of the shorter input and matches it index by index.
std::vector<ImVec2> placeAnnotations(const std::vector<ImVec2>& anchors,
                                     const std::vector<ImVec2>& boxes, ImVec2 lo, ImVec2 hi,
                                     float gap) {
  std::vector<ImVec2> out;
  const size_t n = std::min(anchors.size(), boxes.size());
  // The places around a point: the four corners, then above, below, left
  // and right of it, centred.
  const float dirs[8][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  const float dot = gap / 2;  // an anchor point's half size
  for (size_t i = 0; i < n; i++) {
    const ImVec2 a = anchors[i], b = boxes[i];
    float best = std::numeric_limits<float>::infinity();
    ImVec2 bestP = a;
    // Rings of places further out, a label height at a time, while the
    // nearer ones all clash.
    for (int ring = 0; ring < 4 && best > 0; ring++) {
      const float g = gap + float(ring) * (b.y + gap / 2);
      for (const auto& d : dirs) {
        ImVec2 p(d[0] > 0   ? a.x + g
                 : d[0] < 0 ? a.x - g - b.x
                            : a.x - b.x / 2,
                 d[1] > 0   ? a.y + g
                 : d[1] < 0 ? a.y - g - b.y
                            : a.y - b.y / 2);
        p.x = std::max(lo.x, std::min(p.x, hi.x - b.x));
        p.y = std::max(lo.y, std::min(p.y, hi.y - b.y));
        const ImVec2 q(p.x + b.x, p.y + b.y);
        // The cost is the area shared with the boxes already placed and with all anchor points,
        // including those whose boxes come later, so a label does not hide a point.
        float cost = 0;
        for (size_t j = 0; j < out.size(); j++)
          cost += overlapArea(p, q, out[j], ImVec2(out[j].x + boxes[j].x, out[j].y + boxes[j].y));
        for (size_t j = 0; j < n; j++)
          cost += overlapArea(p, q, ImVec2(anchors[j].x - dot, anchors[j].y - dot),
                              ImVec2(anchors[j].x + dot, anchors[j].y + dot));
        // The strict comparison lets the earlier place win a tie, so the order of dirs and the
        // nearer ring act as preferences.
        if (cost < best) {
          best = cost;
          bestP = p;
        }
        if (cost == 0) break;
      }
    }
    out.push_back(bestP);
  }
  return out;
}

std::vector<std::string> legendLabels(const std::vector<std::string>& labels) {
  std::vector<std::string> out;
  for (const std::string& l : labels) {
    std::string v(visible(l));
    // Comparison is on the visible text, so series that differ in the rest of their label share
    // one legend row, at the position of the first.
    if (v.empty() || std::find(out.begin(), out.end(), v) != out.end()) continue;
    out.push_back(v);
  }
  return out;
}

// --- The drawing state.

namespace {

// What a chart keeps between frames.
struct chartState {
  limits lim;
  // lock() starts each frame from this range. Starting from lim would add the room again every
  // frame and the axis would keep growing.
  limits base;           // lim before the Room of its axes
  extents prevX, prevY;  // the data extents of the last frame
  // Keyed by the full label, so a series keeps its colour from frame to frame even when the order
  // of the plot calls changes.
  std::map<std::string, ImVec4> colors;
  int drag = -1;  // the drag line being dragged; -1 none
};

// The chart being drawn.
// How a series shows in the legend: its colour, and the line and marker it
// is drawn with (a plain swatch for neither).
struct legendEntry {
  std::string first;  // the label
  ImVec4 second;      // the series colour
  bool line = false;
  marker mark = marker::none;
  ImVec4 fill, outline;
};

// State of the open chart, replaced by a blank value when a plot begins and when it ends, so Setup
// choices must be made again each frame.
struct current {
  chartState* st = nullptr;
  int flags = 0;
  ImVec2 f0, f1;  // frame
  ImVec2 p0, p1;  // plot area
  std::string xLabel, yLabel;
  int xFlags = 0, yFlags = 0;
  // fixed sets both axes and turns off fitting; fixedX sets x alone and leaves y to its flags.
  bool fixed = false, fixedX = false;
  limits fixedLim;
  bool locked = false;
  // Starts as hover over the whole frame; lock() narrows it to the plot area.
  bool hovered = false;
  extents ex, ey;
  std::vector<legendEntry> items;
  ImDrawList* dl = nullptr;
};

struct context {
  // current::st points into this map. References to unordered_map elements survive a rehash, so
  // adding charts does not invalidate it.
  std::unordered_map<ImGuiID, chartState> charts;
  std::vector<colormap> maps;
  current cur;
  bool open = false;
  plotArea last;
};

std::unique_ptr<context>& ctxPtr() {
  static std::unique_ptr<context> c;
  return c;
}

// Creates the context on first use. A call after DestroyContext therefore starts a new one,
// without the earlier ranges, colours and colour map stack.
context& ctx() {
  std::unique_ptr<context>& c = ctxPtr();
  if (!c) c = std::make_unique<context>();
  return *c;
}

colormap currentMap() {
  context& c = ctx();
  return c.maps.empty() ? colormap::deep : c.maps.back();
}

// A size of 0 takes the default, and a negative one leaves that much of the available space free:
// -20 with 500 available gives 480, but not less than 4.
float sideOf(float v, float avail, float def) {
  if (v == 0) return def;
  if (v < 0) return std::max(4.0f, avail + v);
  return v;
}

const float kTickPt = 11;

ImVec2 labelSize(std::string_view s) { return textSize(fontRegular, s, kTickPt); }

void label(ImDrawList* d, std::string_view s, float x, float y, const ImVec4& col) {
  drawText(d, fontRegular, s, kTickPt, x, y, col);
}

// Text turned a quarter to the left (reading upwards), its box's top-left
// corner at (x, y).
void labelUp(ImDrawList* d, std::string_view s, float x, float y) {
  const ImVec2 sz = labelSize(s);
  // An index, not a pointer, marks the first new vertex, because the buffer may move while the
  // text is added.
  const int v0 = d->VtxBuffer.Size;
  // Drawn upright at (x, y) first (inside the clip rectangle, or the font
  // would skip the glyphs), then turned: (x + u, y + v) → (x + v, y + w − u).
  label(d, s, x, y, colMuted);
  for (int i = v0; i < d->VtxBuffer.Size; i++) {
    ImVec2& p = d->VtxBuffer[i].pos;
    const float u = p.x - x, v = p.y - y;
    // The start of the text (u = 0) lands at the bottom of the turned box: for a width of 40 it
    // moves to y + 40, and the end moves up to y.
    p = ImVec2(x + v, y + sz.x - u);
  }
}

// Infinity minus itself and NaN minus itself are both NaN, which does not equal 0.
bool finite(double v) { return v - v == 0; }

float X(const current& c, double v) {
  return toPixel(v, c.st->lim.x0, c.st->lim.x1, c.p0.x, c.p1.x);
}
// The pixel ends are passed bottom first, because screen y grows downwards while values grow
// upwards.
float Y(const current& c, double v) {
  return toPixel(v, c.st->lim.y0, c.st->lim.y1, c.p1.y, c.p0.y);
}

// Fixes the limits and the layout and draws the frame, grid and ticks; runs
// at the first call that needs them.
void lock() {
  current& c = ctx().cur;
  if (c.locked) return;
  c.locked = true;
  chartState& st = *c.st;
  if (c.fixed) {
    st.base = c.fixedLim;
  } else {
    // The extents are last frame's, since this frame's series have not been seen yet when the grid
    // must be drawn. Without extents the range stays as it was.
    limits fit = fitLimits(st.prevX, st.prevY, st.base);
    if (c.yFlags & FromZero) fitFromZero(st.prevY, fit);
    if (c.xFlags & AutoFit) st.base.x0 = fit.x0, st.base.x1 = fit.x1;
    if (c.yFlags & AutoFit) st.base.y0 = fit.y0, st.base.y1 = fit.y1;
    // Comes after the automatic fit so that limits set for x win over it.
    if (c.fixedX) st.base.x0 = c.fixedLim.x0, st.base.x1 = c.fixedLim.x1;
  }
  st.lim = st.base;
  ImDrawList* d = c.dl;
  const float lineH = labelSize("0").y;
  const float pad = px(8);
  const bool yLab = !c.yLabel.empty() && !(c.yFlags & NoLabel) && visible(c.yLabel).size();
  const bool xLab = !c.xLabel.empty() && !(c.xFlags & NoLabel) && visible(c.xLabel).size();
  // The plot's height does not depend on the tick labels: the y room goes
  // in before the ticks are chosen.
  const float top = c.f0.y + pad;
  const float bottom = c.f1.y - pad - lineH - px(3) - (xLab ? lineH + px(2) : 0);
  if (c.yFlags & Room) {
    // An axis that starts at zero gets room at the top only, which keeps the baseline on the lower
    // edge.
    const bool fromZero = (c.yFlags & FromZero) && st.lim.y0 == 0;
    addRoom(st.lim.y0, st.lim.y1, bottom - top, kRoomPixels, !fromZero);
  }
  // The left margin holds the y tick labels (their ticks for the frame's
  // height are a good estimate) and the y label.
  const float fh = c.f1.y - c.f0.y;
  const int yTarget = tickTarget(fh - 2 * lineH - pad * 2, px(56));
  std::vector<double> yt = axisTicks(st.lim.y0, st.lim.y1, yTarget, c.yFlags & Whole);
  double ys = yt.size() >= 2 ? yt[1] - yt[0] : niceStep(st.lim.y0, st.lim.y1, yTarget);
  if (c.yFlags & Whole) ys = std::max(ys, 1.0);  // whole labels
  float yw = 0;
  for (double v : yt) yw = std::max(yw, labelSize(tickLabel(v, ys)).x);
  c.p0 = ImVec2(c.f0.x + pad + (yLab ? lineH + px(4) : 0) + yw + px(6), top);
  c.p1 = ImVec2(c.f1.x - pad - px(6), bottom);
  // At least one pixel remains in each direction, however small the frame, so the pixel mappings
  // have a span to divide by.
  if (c.p1.x < c.p0.x + 1) c.p1.x = c.p0.x + 1;
  if (c.p1.y < c.p0.y + 1) c.p1.y = c.p0.y + 1;
  // The x room has to wait until here: it needs the plot's width, which depends on how wide the y
  // tick labels are.
  if (c.xFlags & Room) addRoom(st.lim.x0, st.lim.x1, c.p1.x - c.p0.x, kRoomPixels, true);
  // Background, grid and ticks.
  d->AddRectFilled(c.p0, c.p1, u32(colBg));
  const int xTarget = tickTarget(c.p1.x - c.p0.x, px(80));
  // Ticks only over the range itself, not its room: no layer past the last.
  const std::vector<double> xt = axisTicks(st.base.x0, st.base.x1, xTarget, c.xFlags & Whole);
  double xs = xt.size() >= 2 ? xt[1] - xt[0] : niceStep(st.lim.x0, st.lim.x1, xTarget);
  if (c.xFlags & Whole) xs = std::max(xs, 1.0);
  for (double v : xt) {
    const float x = std::round(X(c, v));  // the GUI centres 1-pixel lines
    d->AddLine(ImVec2(x, c.p0.y), ImVec2(x, c.p1.y), u32(colLine));
    const std::string t = tickLabel(v, xs);
    const float w = labelSize(t).x;
    label(d, t, x - w / 2, c.p1.y + px(3), colMuted);
  }
  for (double v : yt) {
    const float y = std::round(Y(c, v));
    d->AddLine(ImVec2(c.p0.x, y), ImVec2(c.p1.x, y), u32(colLine));
    const std::string t = tickLabel(v, ys);
    const ImVec2 sz = labelSize(t);
    label(d, t, c.p0.x - px(6) - sz.x, y - sz.y / 2, colMuted);
  }
  if (xLab) {
    const std::string_view t = visible(c.xLabel);
    label(d, t, (c.p0.x + c.p1.x - labelSize(t).x) / 2, c.p1.y + px(3) + lineH + px(2), colMuted);
  }
  if (yLab) {
    const std::string_view t = visible(c.yLabel);
    labelUp(d, t, c.f0.x + pad, (c.p0.y + c.p1.y - labelSize(t).x) / 2);
  }
  const ImVec2 m = ImGui::GetIO().MousePos;
  c.hovered = c.hovered && m.x >= c.p0.x && m.x < c.p1.x && m.y >= c.p0.y && m.y < c.p1.y;
  // Clips the series to the plot area. EndPlot pops this rectangle, so the two calls must stay
  // paired.
  d->PushClipRect(c.p0, c.p1, true);
}

// The colour of a series: its own, else its label's.
ImVec4 labelColor(const char* lab) {
  current& c = ctx().cur;
  auto it = c.st->colors.find(lab);
  // The count before insertion picks the colour, so the third new label gets entry 2. Series with
  // a colour of their own do not come here and use up no entry.
  if (it == c.st->colors.end())
    it = c.st->colors.emplace(lab, seriesColor(int(c.st->colors.size()))).first;
  return it->second;
}

void addItem(const char* lab, const ImVec4& col, bool line = false, marker mark = marker::none,
             const ImVec4& fill = {}, const ImVec4& outline = {}) {
  current& c = ctx().cur;
  c.items.push_back({lab, col, line, mark, fill, outline});
}

// Adds the point to the extents (y only inside the visible x range when the
// y axis fits to it).
void extend(double x, double y) {
  current& c = ctx().cur;
  c.ex.add(x);
  // x is counted even outside the visible range, so an automatic x fit still sees the whole
  // series. The check reads the settled limits, so lock() must have run.
  if ((c.yFlags & RangeFit) && !(x >= c.st->lim.x0 && x <= c.st->lim.x1)) return;
  c.ey.add(y);
}

// The screen points of a series, thinned to the lowest and highest value
// per pixel column when there are many more points than columns.
template <class XF, class YF>
std::vector<ImVec2> screenPoints(int n, XF xf, YF yf, bool keepLow) {
  current& c = ctx().cur;
  std::vector<ImVec2> out;
  const float cols = std::max(1.0f, c.p1.x - c.p0.x);
  // With 800 columns, thinning starts above 3200 points and leaves at most two points for a run
  // within one column.
  const bool thin = n > 4 * int(cols);
  out.reserve(thin ? size_t(cols) * 2 + 2 : size_t(std::max(0, n)));
  // The marker for "no column yet" cannot clash with a real one, because pixel positions are
  // clamped to a million either way; the clamp also keeps the conversion to int in range.
  int col = INT32_MIN;
  ImVec2 lo, hi;
  auto flush = [&] {
    if (col == INT32_MIN) return;
    if (keepLow) out.push_back(lo);
    out.push_back(hi);
  };
  for (int i = 0; i < n; i++) {
    const double x = xf(i), y = yf(i);
    // Non-finite points are left out, so the line joins the neighbours on either side directly.
    // The extents take in the remaining points before thinning, so it does not change the fit.
    if (!finite(x) || !finite(y)) continue;
    extend(x, y);
    const ImVec2 p(X(c, x), Y(c, y));
    if (!thin) {
      out.push_back(p);
      continue;
    }
    const float fx = std::clamp(p.x, -1e6f, 1e6f);
    const int k = int(std::floor(fx));
    if (k != col) {
      flush();
      col = k;
      lo = hi = p;
    } else {
      if (p.y > lo.y) lo = p;  // lower value: larger pixel y
      if (p.y < hi.y) hi = p;
    }
  }
  if (thin) flush();
  return out;
}

void drawMarker(ImDrawList* d, ImVec2 p, const itemStyle& st, const ImVec4& fill,
                const ImVec4& outline) {
  const float r = st.size;
  if (st.mark == marker::diamond) {
    ImVec2 q[4] = {ImVec2(p.x, p.y - r), ImVec2(p.x + r, p.y), ImVec2(p.x, p.y + r),
                   ImVec2(p.x - r, p.y)};
    // A fully transparent fill or outline is skipped, which lets a style ask for just one of the
    // two.
    if (fill.w > 0) d->AddConvexPolyFilled(q, 4, u32(fill));
    if (outline.w > 0) d->AddPolyline(q, 4, u32(outline), ImDrawFlags_Closed, 1.0f);
    return;
  }
  if (fill.w > 0) d->AddCircleFilled(p, r, u32(fill), 12);
  if (outline.w > 0) d->AddCircle(p, r, u32(outline), 12, 1.0f);
}

void lineSeries(const char* lab, const std::vector<ImVec2>& pts, const itemStyle& st,
                const ImVec4& col) {
  ImDrawList* d = ctx().cur.dl;
  // A single point has no line but still shows its marker if the style has one, and the legend
  // entry is added in either case.
  if (pts.size() >= 2) d->AddPolyline(pts.data(), int(pts.size()), u32(col), 0, st.weight);
  if (st.mark != marker::none) {
    const ImVec4 fill = st.hasFill ? st.fill : col;
    const ImVec4 outline = st.hasOutline ? st.outline : col;
    for (const ImVec2& p : pts) drawMarker(d, p, st, fill, outline);
    addItem(lab, col, true, st.mark, fill, outline);
    return;
  }
  addItem(lab, col, true);
}

}  // namespace

void CreateContext() { ctx(); }
void DestroyContext() { ctxPtr().reset(); }

// Charts cannot be nested. The Setup calls belong between this and the first plot or query call,
// because lock() reads them once. Plot and query calls need a result of true: after false there is
// no chart state for lock() to use. EndPlot does nothing then.
bool BeginPlot(const char* id, ImVec2 size, int flags) {
  context& c = ctx();
  IM_ASSERT(!c.open);
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 sz(sideOf(size.x, avail.x, px(400)), sideOf(size.y, avail.y, px(300)));
  const ImGuiID gid = ImGui::GetID(id);
  c.cur = current{};
  c.cur.st = &c.charts[gid];
  c.cur.flags = flags;
  c.cur.f0 = ImGui::GetCursorScreenPos();
  // ImGui does not accept a button of zero size, hence the minimum of one pixel. The button claims
  // the layout space and gives the hover test an item.
  ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, sz.x), std::max(1.0f, sz.y)));
  c.cur.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  c.cur.f1 = ImVec2(c.cur.f0.x + sz.x, c.cur.f0.y + sz.y);
  c.cur.dl = ImGui::GetWindowDrawList();
  if (!ImGui::IsItemVisible()) {
    // Scrolled out of view: nothing to draw, but the chart still counts.
    c.cur = current{};
    return false;
  }
  c.open = true;
  ImGui::PushID(id);
  return true;
}

void SetupAxes(const char* xLabel, const char* yLabel, int xFlags, int yFlags) {
  current& c = ctx().cur;
  c.xLabel = xLabel ? xLabel : "";
  c.yLabel = yLabel ? yLabel : "";
  c.xFlags = xFlags;
  c.yFlags = yFlags;
}

void SetupAxesLimits(double x0, double x1, double y0, double y1) {
  current& c = ctx().cur;
  c.fixed = true;
  // These become the chart's stored range, so later frames that neither set nor fit the axes
  // continue from them.
  c.fixedLim = limits{x0, x1, y0, y1};
}

void SetupXLimits(double x0, double x1) {
  current& c = ctx().cur;
  c.fixedX = true;
  c.fixedLim.x0 = x0;
  c.fixedLim.x1 = x1;
}

void PlotLine(const char* lab, const float* ys, int n, double xScale, double xStart,
              const itemStyle& st) {
  // Must come first in the plot functions: the pixel mapping and the extents both depend on the
  // settled limits and layout.
  lock();
  const ImVec4 col = st.hasLine ? st.line : labelColor(lab);
  auto pts = screenPoints(
      n, [&](int i) { return xStart + i * xScale; }, [&](int i) { return double(ys[i]); }, true);
  lineSeries(lab, pts, st, col);
}

void PlotLineXY(const char* lab, const float* xs, const float* ys, int n, const itemStyle& st) {
  lock();
  const ImVec4 col = st.hasLine ? st.line : labelColor(lab);
  auto pts = screenPoints(
      n, [&](int i) { return double(xs[i]); }, [&](int i) { return double(ys[i]); }, true);
  lineSeries(lab, pts, st, col);
}

void PlotShaded(const char* lab, const float* ys, int n, double xScale, double xStart,
                const itemStyle& st) {
  lock();
  current& c = ctx().cur;
  const ImVec4 col = st.hasLine ? st.line : labelColor(lab);
  const ImVec4 fill = st.hasFill ? st.fill : ImVec4(col.x, col.y, col.z, col.w * 0.25f);
  auto pts = screenPoints(
      n, [&](int i) { return xStart + i * xScale; }, [&](int i) { return double(ys[i]); }, false);
  // Puts the baseline value 0 into the extents, so a fitted y axis includes it even if the data
  // lie far above or below.
  if (n > 0) extend(xStart, 0);
  const float base = Y(c, 0);
  ImDrawList* d = c.dl;
  // Quads per segment without the anti-aliased fringe, which would show
  // as seams between them.
  const ImDrawListFlags keep = d->Flags;
  d->Flags &= ~ImDrawListFlags_AntiAliasedFill;
  for (size_t i = 1; i < pts.size(); i++) {
    ImVec2 q[4] = {ImVec2(pts[i - 1].x, base), pts[i - 1], pts[i], ImVec2(pts[i].x, base)};
    // When both points lie below the baseline the corners would run the other way round; the swaps
    // restore the same turning direction.
    if (q[1].y > base && q[2].y > base) std::swap(q[0], q[1]), std::swap(q[2], q[3]);
    d->AddConvexPolyFilled(q, 4, u32(fill));
  }
  d->Flags = keep;
  addItem(lab, col);
}

void PlotScatter(const char* lab, const float* xs, const float* ys, int n, const itemStyle& st) {
  lock();
  current& c = ctx().cur;
  const ImVec4 col = st.hasLine ? st.line : labelColor(lab);
  const ImVec4 fill = st.hasFill ? st.fill : col;
  const ImVec4 outline = st.hasOutline ? st.outline : col;
  itemStyle m = st;
  // Scatter points need a shape, so a style without a marker gets circles. They are drawn one by
  // one and not thinned, unlike lines.
  if (m.mark == marker::none) m.mark = marker::circle;
  for (int i = 0; i < n; i++) {
    const double x = xs[i], y = ys[i];
    if (!finite(x) || !finite(y)) continue;
    extend(x, y);
    drawMarker(c.dl, ImVec2(X(c, x), Y(c, y)), m, fill, outline);
  }
  addItem(lab, col, false, m.mark, fill, outline);
}

void PlotHeatmap(const char* lab, const float* values, int rows, int cols, double scaleMin,
                 double scaleMax, point bmin, point bmax) {
  lock();
  current& c = ctx().cur;
  extend(bmin.x, bmin.y);
  extend(bmax.x, bmax.y);
  if (rows <= 0 || cols <= 0) return;
  const colormap m = currentMap();
  const double span = scaleMax - scaleMin;
  const ImDrawListFlags keep = c.dl->Flags;
  c.dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
  for (int r = 0; r < rows; r++) {
    // Row 0 is the top row: with 4 rows over y from 0 to 8 it covers 8 to 6. Neighbouring cells
    // compute their shared edge with the same formula, so they meet exactly.
    const double ya = bmax.y - (bmax.y - bmin.y) * r / rows;
    const double yb = bmax.y - (bmax.y - bmin.y) * (r + 1) / rows;
    for (int k = 0; k < cols; k++) {
      const double xa = bmin.x + (bmax.x - bmin.x) * k / cols;
      const double xb = bmin.x + (bmax.x - bmin.x) * (k + 1) / cols;
      const double v = values[size_t(r) * size_t(cols) + size_t(k)];
      // An empty value range would divide by zero; all cells take the first colour of the map
      // instead.
      const float t = span != 0 ? float((v - scaleMin) / span) : 0.0f;
      c.dl->AddRectFilled(ImVec2(X(c, xa), Y(c, ya)), ImVec2(X(c, xb), Y(c, yb)),
                          u32(colormapAt(m, t)));
    }
  }
  c.dl->Flags = keep;
  addItem(lab, colormapAt(m, 1));
}

// The grabbed line's id is kept in the chart state, so a drag lasts over frames and goes on when
// the pointer leaves the plot. Ids must differ within a chart and must not be -1, which stands for
// no drag. The result is true in frames where the value changed.
bool DragLineX(int id, double* x, const ImVec4& col, float thickness) {
  lock();
  current& c = ctx().cur;
  const ImGuiIO& io = ImGui::GetIO();
  const float lx = X(c, *x);
  const float grab = px(4) + thickness;
  const bool near = c.hovered && std::abs(io.MousePos.x - lx) <= grab;
  // Done before the drag test, so dragging begins in the frame of the click. Where two lines are
  // within reach, the one processed later takes over.
  if (near && ImGui::IsMouseClicked(0)) c.st->drag = id;
  bool moved = false;
  const bool dragging = c.st->drag == id;
  if (dragging) {
    if (!ImGui::IsMouseDown(0)) {
      c.st->drag = -1;
    } else {
      const double nx = fromPixel(io.MousePos.x, c.st->lim.x0, c.st->lim.x1, c.p0.x, c.p1.x);
      if (nx != *x && finite(nx)) {
        *x = nx;
        moved = true;
      }
    }
  }
  if (near || dragging) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  // Recomputed from the updated value, so the drawn line does not lag behind the pointer.
  const float dx = std::floor(X(c, *x));  // one crisp pixel column
  c.dl->AddLine(ImVec2(dx, c.p0.y), ImVec2(dx, c.p1.y), u32(col),
                (near || dragging) ? thickness + 1 : thickness);
  return moved;
}

void Annotation(double x, double y, const ImVec4& col, ImVec2 offset, bool clamp,
                std::string_view text) {
  lock();
  current& c = ctx().cur;
  const ImVec2 sz = labelSize(text);
  const ImVec2 box(sz.x + px(6), sz.y + px(2));
  const ImVec2 p = annotationPos(ImVec2(X(c, x), Y(c, y)), offset, box, c.p0, c.p1, clamp);
  c.dl->AddRectFilled(p, ImVec2(p.x + box.x, p.y + box.y), u32(col), px(2));
  // A weighted brightness of the box colour picks readable text: yellow (1, 1, 0) gives 0.886 and
  // black text, blue (0, 0, 1) gives 0.114 and white.
  const float lum = 0.299f * col.x + 0.587f * col.y + 0.114f * col.z;
  label(c.dl, text, p.x + px(3), p.y + px(1), lum > 0.5f ? ImVec4(0, 0, 0, 1) : ImVec4(1, 1, 1, 1));
}

void Annotations(const std::vector<annotation>& items, const ImVec4& col) {
  lock();
  current& c = ctx().cur;
  std::vector<ImVec2> anchors, boxes;
  for (const annotation& a : items) {
    anchors.emplace_back(X(c, a.x), Y(c, a.y));
    const ImVec2 sz = labelSize(a.text);
    boxes.emplace_back(sz.x + px(6), sz.y + px(2));
  }
  // The boxes are placed together so that they can avoid one another and the points. Results come
  // back in input order, which lets index i serve items, boxes and positions alike.
  const std::vector<ImVec2> at = placeAnnotations(anchors, boxes, c.p0, c.p1, px(8));
  const float lum = 0.299f * col.x + 0.587f * col.y + 0.114f * col.z;
  for (size_t i = 0; i < at.size(); i++) {
    const ImVec2 p = at[i];
    c.dl->AddRectFilled(p, ImVec2(p.x + boxes[i].x, p.y + boxes[i].y), u32(col), px(2));
    label(c.dl, items[i].text, p.x + px(3), p.y + px(1),
          lum > 0.5f ? ImVec4(0, 0, 0, 1) : ImVec4(1, 1, 1, 1));
  }
}

bool IsPlotHovered() {
  // Needed for the answer itself, as lock() reduces the hover from frame to plot area. It also
  // ends the time for Setup calls.
  lock();
  return ctx().cur.hovered;
}

point GetPlotMousePos() {
  lock();
  current& c = ctx().cur;
  const ImVec2 m = ImGui::GetIO().MousePos;
  return point{fromPixel(m.x, c.st->lim.x0, c.st->lim.x1, c.p0.x, c.p1.x),
               fromPixel(m.y, c.st->lim.y0, c.st->lim.y1, c.p1.y, c.p0.y)};
}

limits GetPlotLimits() {
  lock();
  return ctx().cur.st->lim;
}

void EndPlot() {
  context& cx = ctx();
  if (!cx.open) return;
  // A chart without any series is settled here, so that it still shows its axes and there is a
  // clip rectangle to pop.
  lock();
  current& c = cx.cur;
  ImDrawList* d = c.dl;
  d->PopClipRect();
  d->AddRect(c.p0, c.p1, u32(colLineHover));
  if (!(c.flags & NoLegend)) {
    std::vector<std::string> labels;
    for (auto& it : c.items) labels.push_back(it.first);
    const std::vector<std::string> shown = legendLabels(labels);
    if (!shown.empty()) {
      const float lineH = labelSize("0").y, sw = px(10), gap = px(4);
      float w = 0;
      for (const std::string& s : shown) w = std::max(w, labelSize(s).x);
      const ImVec2 b1(c.p1.x - px(6), c.p0.y + px(6) + gap * 2 + lineH * float(shown.size()));
      const ImVec2 b0(b1.x - w - sw - gap * 3, c.p0.y + px(6));
      d->AddRectFilled(b0, b1, u32(hexA(0x181B1F, 0.92f)), px(4));
      d->AddRect(b0, b1, u32(colLine), px(4));
      float y = b0.y + gap;
      for (const std::string& s : shown) {
        const legendEntry* e = nullptr;
        for (auto& it : c.items)
          if (visible(it.first) == s) {
            // When several series share a visible label, the first one plotted supplies the key.
            e = &it;
            break;
          }
        // The key shows the series as the chart draws it: its line, its
        // marker in its own fill and outline, else a swatch of its colour.
        const ImVec2 mid(b0.x + gap + sw / 2, y + lineH / 2);
        if (e && e->line)
          d->AddLine(ImVec2(b0.x + gap - px(1), mid.y), ImVec2(b0.x + gap + sw + px(1), mid.y),
                     u32(e->second), 1.5f);
        if (e && e->mark != marker::none) {
          itemStyle key;
          key.mark = e->mark;
          key.size = std::min(px(4.5f), std::max(px(3), sw / 2));
          drawMarker(d, mid, key, e->fill, e->outline);
        } else if (e && !e->line) {
          d->AddRectFilled(ImVec2(b0.x + gap, y + (lineH - sw) / 2),
                           ImVec2(b0.x + gap + sw, y + (lineH + sw) / 2), u32(e->second), px(2));
        }
        label(d, s, b0.x + gap * 2 + sw, y, colTextSoft);
        y += lineH;
      }
    }
  }
  if (c.hovered && !(c.flags & NoMouseText)) {
    const point m = GetPlotMousePos();
    const limits& l = c.st->lim;
    // A tenth of the tick step gives the mouse text finer values than the axis: step 0.5 becomes
    // 0.05 and so two decimals.
    const double xs = niceStep(l.x0, l.x1, tickTarget(c.p1.x - c.p0.x, px(80))) / 10;
    const double ys = niceStep(l.y0, l.y1, tickTarget(c.p1.y - c.p0.y, px(56))) / 10;
    const std::string t = tickLabel(m.x, xs) + ", " + tickLabel(m.y, ys);
    const ImVec2 sz = labelSize(t);
    label(d, t, c.p1.x - sz.x - px(6), c.p1.y - sz.y - px(4), colTextSoft);
  }
  // Hands the extents to the next frame's lock(). All of this must precede the reset below, since
  // c refers to the very object that is cleared.
  c.st->prevX = c.ex;
  c.st->prevY = c.ey;
  cx.last = plotArea{true, c.p0, c.p1, c.st->lim};
  cx.open = false;
  c = current{};
  ImGui::PopID();
}

// Describes the plot finished most recently. One that BeginPlot skipped as out of view leaves the
// earlier answer in place.
plotArea LastPlot() { return ctx().last; }

void PushColormap(colormap m) { ctx().maps.push_back(m); }
void PopColormap() {
  context& c = ctx();
  // A pop without a matching push is ignored.
  if (!c.maps.empty()) c.maps.pop_back();
}

// Draws a vertical bar in the current colour map, so it must be called while the map of the
// matching heatmap is still pushed. fmt is a printf format that receives one double.
void ColormapScale(const char* lab, double scaleMin, double scaleMax, ImVec2 size,
                   const char* fmt) {
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 sz(sideOf(size.x, avail.x, px(70)), sideOf(size.y, avail.y, px(300)));
  const ImVec2 o = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(std::max(1.0f, sz.x), std::max(1.0f, sz.y)));
  (void)lab;
  ImDrawList* d = ImGui::GetWindowDrawList();
  const colormap m = currentMap();
  const float lineH = labelSize("0").y;
  const float x0 = o.x + px(4), x1 = x0 + px(16);
  const float y0 = o.y + px(8), y1 = o.y + sz.y - px(8) - lineH;
  const int segs = 32;
  for (int i = 0; i < segs; i++) {
    // Top is the highest value.
    const float ya = y0 + (y1 - y0) * i / segs, yb = y0 + (y1 - y0) * (i + 1) / segs;
    // Both edges of a strip get their own colour and ImGui blends between them, so 32 strips look
    // continuous. The top strip runs from 1 down to 31/32.
    const ImU32 ca = u32(colormapAt(m, 1 - float(i) / segs));
    const ImU32 cb = u32(colormapAt(m, 1 - float(i + 1) / segs));
    d->AddRectFilledMultiColor(ImVec2(x0, ya), ImVec2(x1, yb), ca, ca, cb, cb);
  }
  d->AddRect(ImVec2(x0, y0), ImVec2(x1, y1), u32(colLineHover));
  const int target = tickTarget(y1 - y0, px(40));
  // If scaleMax is not above scaleMin there are no ticks, and the bar stands without labels.
  for (double v : niceTicks(scaleMin, scaleMax, target)) {
    const float y = toPixel(v, scaleMin, scaleMax, y1, y0);
    d->AddLine(ImVec2(x1, y), ImVec2(x1 + px(4), y), u32(colMuted));
    const std::string t = core::Sprintf(fmt, v);
    label(d, t, x1 + px(6), y - lineH / 2, colMuted);
  }
}

}  // namespace ui::plot
