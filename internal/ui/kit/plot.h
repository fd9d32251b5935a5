// A small chart layer drawn on the GUI's draw lists: the charts of the
// sliced-file viewer (layer plots, the summary's area chart) and of the
// orientation trade-offs. Immediate-mode like the rest of the interface:
// BeginPlot, an optional axis set-up, series, a draggable vertical line,
// annotations and a heat map, then EndPlot. Axes that fit themselves use the
// data extents of the previous frame, so a chart settles one frame after its
// data change. Interface thread only; the pure helpers below are what the
// drawing computes with.
#pragma once

#include <imgui.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ui::plot {

// Chart flags.
enum : int {
  NoTitle = 1 << 0,      // the title is only the id (titles are never drawn)
  NoLegend = 1 << 1,     // no legend box
  NoMenus = 1 << 2,      // no context menu (this layer has none)
  NoMouseText = 1 << 3,  // no mouse position text in the corner
};
// Axis flags.
enum : int {
  AutoFit = 1 << 0,   // fit the axis to the data every frame
  RangeFit = 1 << 1,  // y only: fit to the data inside the visible x range
  NoLabel = 1 << 2,   // draw no axis label
  Whole = 1 << 3,     // ticks only at whole numbers (layer indices)
  FromZero = 1 << 4,  // y only, with AutoFit: the range starts at 0 for values not below it
  // kRoomPixels between the axis's range and the plot's edges (above only,
  // for a range that FromZero starts at 0), so that lines and markers at
  // the extremes stand clear of the frame.
  Room = 1 << 5,
};
// The room of the Room flag, pixels: the largest marker (the selected
// island's ring) with its outline.
inline constexpr float kRoomPixels = 14;

enum class marker { none, circle, diamond };
enum class colormap { deep, viridis };

// How one series is drawn. Unset colours take the series' label colour (one
// colour per label, the same for every series of that label).
struct itemStyle {
  bool hasLine = false, hasFill = false, hasOutline = false;
  ImVec4 line, fill, outline;
  float weight = 1;  // line thickness, pixels
  marker mark = marker::none;
  float size = 4;  // marker radius, pixels

  itemStyle& lineCol(const ImVec4& c) { return hasLine = true, line = c, *this; }
  itemStyle& fillCol(const ImVec4& c) { return hasFill = true, fill = c, *this; }
  itemStyle& outlineCol(const ImVec4& c) { return hasOutline = true, outline = c, *this; }
  itemStyle& markers(marker m, float radius) { return mark = m, size = radius, *this; }
};

struct point {
  double x = 0, y = 0;
};
struct limits {
  double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
};

// Sets up and ends the layer's state (the application does this once with
// the GUI context).
void CreateContext();
void DestroyContext();

// Starts a chart of the given size (a side of 0 takes 400 × 300, a negative
// one the space available less its magnitude); false when nothing is drawn
// (then EndPlot must not be called).
bool BeginPlot(const char* id, ImVec2 size, int flags = 0);
void EndPlot();
void SetupAxes(const char* xLabel, const char* yLabel, int xFlags = 0, int yFlags = 0);
// Fixed limits for both axes, in force every frame they are set.
void SetupAxesLimits(double x0, double x1, double y0, double y1);
// Fixed limits for the x axis alone (before its Room), in force every frame
// they are set; the y axis fits as its flags say.
void SetupXLimits(double x0, double x1);

// Series. Without x values the values stand at x = xStart + i × xScale.
void PlotLine(const char* label, const float* ys, int n, double xScale = 1, double xStart = 0,
              const itemStyle& st = {});
void PlotLineXY(const char* label, const float* xs, const float* ys, int n,
                const itemStyle& st = {});
// Filled down to 0, with its outline on top.
void PlotShaded(const char* label, const float* ys, int n, double xScale = 1, double xStart = 0,
                const itemStyle& st = {});
void PlotScatter(const char* label, const float* xs, const float* ys, int n,
                 const itemStyle& st = {});
// rows × cols values, row 0 at the top, spanning bmin to bmax, coloured by
// the current colour map over scaleMin..scaleMax.
void PlotHeatmap(const char* label, const float* values, int rows, int cols, double scaleMin,
                 double scaleMax, point bmin, point bmax);

// A vertical line the user can drag; true in a frame in which it moved.
bool DragLineX(int id, double* x, const ImVec4& col, float thickness = 1);
// A text box at a data point shifted by offset pixels, in the colour, kept
// inside the chart when clamp is set.
void Annotation(double x, double y, const ImVec4& col, ImVec2 offset, bool clamp,
                std::string_view text);

// Text boxes at data points, each placed beside its point where it covers
// neither an earlier box nor another point (see placeAnnotations).
struct annotation {
  double x = 0, y = 0;
  std::string text;
};
void Annotations(const std::vector<annotation>& items, const ImVec4& col);

// Inside an open chart.
bool IsPlotHovered();
point GetPlotMousePos();
limits GetPlotLimits();

// Where the last chart that ended this frame drew its plot area, and its
// axis limits then (for checks of the drawing).
struct plotArea {
  bool valid = false;
  ImVec2 p0, p1;
  limits lim;
};
plotArea LastPlot();

// The colour map of heat maps and colour scales.
void PushColormap(colormap m);
void PopColormap();
// A colour bar with ticks labelled in the printf format (one double).
void ColormapScale(const char* label, double scaleMin, double scaleMax, ImVec2 size,
                   const char* fmt);

// --- What the drawing computes with.

// A "nice" number near x (1, 2, 5 × a power of ten): rounded to the
// nearest, or the smallest not below x.
double niceNum(double x, bool round);
// Tick positions inside [lo, hi], about target of them, on a nice step.
std::vector<double> niceTicks(double lo, double hi, int target);
// The ticks of niceTicks, or for an axis of whole numbers (whole) whose nice
// step would be below 1, every whole number inside [lo, hi].
std::vector<double> axisTicks(double lo, double hi, int target, bool whole);
// The step of the ticks niceTicks gives.
double niceStep(double lo, double hi, int target);
// How many ticks suit an axis of that many pixels at the spacing.
int tickTarget(float pixels, float spacing);
// A tick's label with as many decimals as the step needs.
std::string tickLabel(double v, double step);

// The running minimum and maximum of finite values.
struct extents {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (!(v - v == 0)) return;  // NaN or infinite
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  bool valid() const { return lo <= hi; }
};
// The axis range that shows the extents: unchanged when they are valid and
// wider than zero, ±0.5 around a single value, the fallback when empty.
limits fitLimits(const extents& x, const extents& y, const limits& fallback);
// The y range of fitLimits for FromZero: from 0 when no value is below 0,
// with a twentieth of room above the highest value so that markers there
// are not cut by the frame; a range of zeros is 0 to 1.
void fitFromZero(const extents& y, limits& l);

// Widens [lo, hi] so that, drawn over that many pixels, the old range stands
// `room` pixels inside both ends (the upper only, unless both). A range
// without width, or an axis too short for the room, stays as it is.
void addRoom(double& lo, double& hi, float pixels, float room, bool both);

// A value's pixel on an axis from p0 (value lo) to p1 (value hi), and back.
float toPixel(double v, double lo, double hi, float p0, float p1);
double fromPixel(float p, double lo, double hi, float p0, float p1);

// The colour of t in 0..1 (clamped) of a colour map.
ImVec4 colormapAt(colormap m, float t);
// The colour of the n-th label of a chart.
ImVec4 seriesColor(int n);

// The top-left corner of a box of the size at pos + offset (left of the
// point for a negative x offset, above it for a negative y offset), moved
// inside [lo, hi] when clamp is set.
ImVec2 annotationPos(ImVec2 pos, ImVec2 offset, ImVec2 box, ImVec2 lo, ImVec2 hi, bool clamp);

// Top-left corners for boxes of the sizes beside their anchor points, in
// order: each takes the first of eight places around its point (above
// right first), kept inside [lo, hi], that overlaps no box placed before it
// nor any anchor point, trying rings further out while all clash; where
// every place clashes, the one that overlaps least.
std::vector<ImVec2> placeAnnotations(const std::vector<ImVec2>& anchors,
                                     const std::vector<ImVec2>& boxes, ImVec2 lo, ImVec2 hi,
                                     float gap);

// The items of a legend: one per distinct visible label (the text before
// "##"; empty ones are left out), in order of first appearance.
std::vector<std::string> legendLabels(const std::vector<std::string>& labels);

}  // namespace ui::plot
