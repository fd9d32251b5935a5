/*
 * Draws the controls and marks that lie over a 3D canvas. Functions that only measure or place are
 * separate from those that draw, and the drawing ones call the same width and height functions, so
 * a layout computed beforehand matches what appears. Clickable overlays run inside overlayChild,
 * while labels, legends and hints go straight to the draw list. The ruler and the footprint take
 * world points through the caller's projection, whose results are relative to the canvas, and add
 * the canvas origin. Choices are handed back to the caller, as a result or through its flag.
 */
#include "ui/viewer/overlay.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "ui/kit/figures.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace ui {
namespace {

const ImVec4 kRuler = hexA(0xC8CDD4, 0.85f);
// Measured and drawn from this one string; widths and drawing would drift apart if they used
// different separators.
const char* const kSep = " \xC2\xB7 ";

ImVec4 alpha(ImVec4 c, float a) {
  c.w = a;
  return c;
}

// Clips the draw list to a canvas until the guard ends.
struct clipTo {
  ImDrawList* d;
  clipTo(ImDrawList* dl, float x, float y, float w, float h) : d(dl) {
    // The last argument intersects with the clip already in force, so a canvas that is partly cut
    // off by its window stays cut off.
    d->PushClipRect(ImVec2(x, y), ImVec2(x + w, y + h), true);
  }
  ~clipTo() { d->PopClipRect(); }
};

}  // namespace

// Zero, negative numbers and numbers above 4 give the first preset, so the reference is valid for
// any index.
const cameraPreset& presetAt(int index) {
  return index >= 1 && index <= 4 ? kCameraPresets[size_t(index)] : kCameraPresets[0];
}

void overlayChild(const std::string& id, const std::function<void()>& body, float w, float h) {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  // ImGui reads a child size of zero or less as a share of the remaining space, hence the minimum
  // of one pixel.
  const bool vis =
      ImGui::BeginChild(id.c_str(), ImVec2(std::max(1.0f, w), std::max(1.0f, h)), false,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                            ImGuiWindowFlags_NoBackground);
  if (vis) {
    body();
    // An empty item after the body, so that a cursor move is not the last thing the child sees.
    ImGui::Dummy(ImVec2(0, 0));
  }
  // ImGui requires EndChild even when BeginChild returned false, so it stays outside the
  // condition.
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
}

// The padding of 12 points on each side plus the parts, with a separator between neighbours but
// none after the last.
float overlayLabelWidth(const std::vector<overlayText>& parts) {
  float w = px(24);
  for (size_t i = 0; i < parts.size(); i++) {
    w += textSize(parts[i].f, parts[i].s, 12).x;
    if (i + 1 < parts.size()) w += textSize(fontRegular, kSep, 12).x;
  }
  return w;
}

// Keeps leading parts whole, shortens the first one that does not fit and drops the rest. With 100
// px inside the padding, separators of 10 and parts of 60 and 50, the second part gets 30 px: it
// is cut to that if minPart fits, otherwise left out.
std::vector<overlayText> fitOverlayLabel(const std::vector<overlayText>& parts, float maxW) {
  if (overlayLabelWidth(parts) <= maxW) return parts;
  const float sepW = textSize(fontRegular, kSep, 12).x;
  // The smallest useful piece of a part: a few letters and the ellipsis.
  const float minPart = textSize(fontRegular, "abc\xE2\x80\xA6", 12).x;
  std::vector<overlayText> out;
  float room = maxW - px(24);
  for (const overlayText& p : parts) {
    if (!out.empty()) room -= sepW;
    const float pw = textSize(p.f, p.s, 12).x;
    if (pw <= room) {
      out.push_back(p);
      room -= pw;
      continue;
    }
    // The first part is kept even when there is less room than minPart, so a label does not lose
    // all its text.
    if (room >= minPart || out.empty()) {
      overlayText t = p;
      t.s = fitText(t.f, t.s, 12, std::max(0.0f, room));
      out.push_back(t);
    }
    break;
  }
  return out;
}

float viewPresetsWidth() { return px(256); }

void overlayLabel(const std::string&, const std::vector<overlayText>& all, float x, float y,
                  float maxW) {
  ImDrawList* d = dl();
  const std::vector<overlayText> parts = fitOverlayLabel(all, maxW);
  const float w = overlayLabelWidth(parts), h = px(30);
  // Fitting can alter just the last part it keeps, so the count and that one text reveal any
  // shortening. The full text then appears on hover, tested by rectangle because the label submits
  // no item.
  if (parts.size() != all.size() || (!parts.empty() && parts.back().s != all[parts.size() - 1].s)) {
    if (ImGui::IsMouseHoveringRect(ImVec2(x, y), ImVec2(x + w, y + h))) {
      std::string full;
      for (size_t i = 0; i < all.size(); i++) full += (i ? kSep : "") + all[i].s;
      // Goes through %s so that a percent sign in a part is not read as a format.
      ImGui::SetTooltip("%s", full.c_str());
    }
  }
  rectFill(d, x, y, x + w, y + h, colOverlay, 8);
  rectLine(d, x, y, x + w, y + h, colLine, 8);
  float cx = x + px(12);
  const float sepW = textSize(fontRegular, kSep, 12).x;
  for (size_t i = 0; i < parts.size(); i++) {
    const ImVec2 sz = textSize(parts[i].f, parts[i].s, 12);
    // Centred part by part, since parts may use fonts of different heights.
    drawText(d, parts[i].f, parts[i].s, 12, cx, y + (h - sz.y) / 2, parts[i].col);
    cx += sz.x;
    if (i + 1 < parts.size()) {
      const ImVec2 ss = textSize(fontRegular, kSep, 12);
      drawText(d, fontRegular, kSep, 12, cx, y + (h - ss.y) / 2, colDim);
      cx += sepW;
    }
  }
}

namespace {

std::vector<std::string> presetLabels() {
  std::vector<std::string> labels;
  for (const cameraPreset& p : kCameraPresets) labels.push_back(p.label);
  return labels;
}

}  // namespace

// Takes off the 3 points of inset on each side that viewPresets leaves; the two must agree, or the
// background would not match the height of the segments.
float viewPresetsHeight(float w) { return segmentedHeight(presetLabels(), w - px(6), 30); }

// Decides whether the presets share the label's row. At scale 1, a width of 600 leaves 576 − 256 −
// 8 = 312 beside them, so they do; a width of 400 leaves 112, below 160, so the presets move down
// to y + 50 and the label gets the full 376.
topOverlays topOverlayLayout(float x, float y, float w, float h) {
  (void)x;
  topOverlays o;
  const float m = px(12), room = std::max(0.0f, w - 2 * m);
  o.presetsW = std::min(viewPresetsWidth(), room);
  const float beside = room - o.presetsW - px(8);
  if (beside >= px(160)) {
    o.chipMaxW = beside;
    o.presetsTop = y + m;
  } else {
    o.chipMaxW = room;
    o.presetsTop = y + m + px(30) + px(8);
  }
  o.below = o.presetsTop + viewPresetsHeight(o.presetsW) + px(8);
  // Room kept under them for a toggle and the legend's row at the bottom.
  if (o.below + px(30) + px(8) + px(30) + px(12) > y + h) {
    // Without the presets, whatever comes next takes their row.
    o.presets = false;
    o.below = o.presetsTop;
  }
  return o;
}

presetClick viewPresets(const std::string& id, float right, float top, float width) {
  presetClick out;
  const float w = width > 0 ? width : viewPresetsWidth(), h = viewPresetsHeight(w), x = right - w;
  ImGui::SetCursorScreenPos(ImVec2(x, top));
  overlayChild(
      id,
      [&] {
        rectFill(dl(), x, top, x + w, top + h, colOverlay, 8);
        ImGui::SetCursorScreenPos(ImVec2(x + px(3), top));
        // The width is divided by uiScale because this call, like its height of 30, works in
        // unscaled points. The −1 marks no segment as current.
        segResult r = segmented("##vp", presetLabels(), -1, {}, (w - px(6)) / uiScale, 30);
        if (r.index >= 0) {
          out.index = r.index;
          out.clicked = true;
        }
      },
      w, h);
  return out;
}

// Asks about the last submitted item, so it must directly follow that item. The flag is needed for
// overlayToggle, whose own item lies under the child window that draws it.
void overlayTooltip(const std::string& text) {
  if (!text.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenOverlapped))
    ImGui::SetTooltip("%s", text.c_str());
}

// The text starts 30 points in, after the box, which leaves 6 points at the right end.
float overlayToggleWidth(const std::string& label) {
  return px(12) + textSize(fontRegular, visible(label), 12).x + px(24);
}

bool overlayToggle(const std::string& id, const std::string& label, bool& flag, float right,
                   float top) {
  const float w = overlayToggleWidth(label), h = px(30), x = right - w;
  bool changed = false;
  ImGui::SetCursorScreenPos(ImVec2(x, top));
  overlayChild(
      id,
      [&] {
        hitState s = hit(id + "b", w, h);
        // The flag flips before the drawing below, so the new state shows in the same frame.
        if (s.clicked) {
          flag = !flag;
          changed = true;
        }
        ImDrawList* d = dl();
        rectFill(d, x, top, x + w, top + h, s.hovered ? colRaisedHover : colOverlay, 8);
        rectLine(d, x, top, x + w, top + h, colLine, 8);
        const float bx = x + px(17), by = top + px(15), hs = px(5);
        if (flag) {
          rectFill(d, bx - hs, by - hs, bx + hs, by + hs, colAccent, 3);
          const ImVec2 pts[3] = {ImVec2(bx - px(3), by), ImVec2(bx - px(1), by + px(2.5f)),
                                 ImVec2(bx + px(3), by - px(2.5f))};
          d->AddPolyline(pts, 3, u32(ImVec4(1, 1, 1, 1)), ImDrawFlags_None, px(1.5f));
        } else {
          d->AddRect(ImVec2(bx - hs, by - hs), ImVec2(bx + hs, by + hs), u32(colDim), px(3),
                     ImDrawFlags_None, px(1.2f));
        }
        const std::string_view vis = visible(label);
        const ImVec2 sz = textSize(fontRegular, vis, 12);
        drawText(d, fontRegular, vis, 12, x + px(30), top + (h - sz.y) / 2,
                 flag || s.hovered ? colText : colMuted);
      },
      w, h);
  // The toggle's own item, for a tooltip that the caller attaches.
  ImGui::SetCursorScreenPos(ImVec2(x, top));
  ImGui::Dummy(ImVec2(w, h));
  return changed;
}

// Each entry takes 14 points for its swatch and gap, with 14 more between entries. At scale 1,
// labels 40 and 50 wide give 24 + 54 + 14 + 64 = 156.
float legendWidth(const std::vector<legendItem>& items) {
  float w = px(24);
  for (size_t i = 0; i < items.size(); i++) {
    w += px(14) + textSize(fontRegular, items[i].label, 11).x;
    if (i + 1 < items.size()) w += px(14);
  }
  return w;
}

void legend(const std::string&, const std::vector<legendItem>& items, float x, float bottom) {
  const float w = legendWidth(items);
  const float h = px(26), top = bottom - h, mid = top + h / 2;
  ImDrawList* d = dl();
  rectFill(d, x, top, x + w, bottom, colOverlay, 8);
  float xi = x + px(12);
  for (const legendItem& it : items) {
    rectFill(d, xi, mid - px(4), xi + px(8), mid + px(4), it.col, 2);
    const ImVec2 sz = textSize(fontRegular, it.label, 11);
    drawText(d, fontRegular, it.label, 11, xi + px(14), mid - sz.y / 2, colMuted);
    xi += px(14) + sz.x + px(14);
  }
}

// Keeps 160 points free on each side of the centred text: at scale 1, a hint 400 wide needs a
// canvas of 720.
bool hintFits(float textW, float w) { return textW <= w - px(320); }

// Centres the hint at the bottom and lifts it by 38 points if it would come within 12 of the
// overlays ending at clearRight. At scale 1, a hint 200 wide on a canvas 600 wide starts at 200,
// so a clearRight of 250 lifts it; zero turns the check off.
ImVec2 hintPlace(ImVec2 sz, float x, float y, float w, float h, float clearRight) {
  ImVec2 at(x + (w - sz.x) / 2, y + h - px(12) - sz.y);
  // The overlays at the bottom left are 30 points tall at most.
  if (clearRight > 0 && at.x < clearRight + px(12)) at.y = y + h - px(12) - px(30) - px(8) - sz.y;
  return at;
}

void hintBar(const std::string& text, float x, float y, float w, float h, float clearRight) {
  const ImVec2 sz = textSize(fontRegular, text, 11);
  if (!hintFits(sz.x, w)) return;
  const ImVec2 at = hintPlace(sz, x, y, w, h, clearRight);
  drawText(dl(), fontRegular, text, 11, at.x, at.y, colDim);
}

// Length 10 with dash 4 and gap 3 gives 0–4 and 7–10, the last dash being cut at the end. The
// negated comparisons also reject NaN, and an infinite length would never end the loop.
std::vector<std::pair<float, float>> dashSegments(float L, float dash, float gap) {
  std::vector<std::pair<float, float>> out;
  if (!(L >= 1) || !(dash > 0) || !(dash + gap > 0) || !std::isfinite(L)) return out;
  for (float t = 0; t < L; t += dash + gap) out.emplace_back(t, std::min(t + dash, L));
  return out;
}

void dashed(ImDrawList* d, const ImVec4& col, ImVec2 a, ImVec2 b, float dash, float gap) {
  const float dx = b.x - a.x, dy = b.y - a.y, L = std::sqrt(dx * dx + dy * dy);
  // Lengths below 1 give no segments, so the divisions by L are not reached for a line of zero
  // length.
  for (auto [t0, t1] : dashSegments(L, dash, gap))
    d->AddLine(ImVec2(a.x + dx * t0 / L, a.y + dy * t0 / L),
               ImVec2(a.x + dx * t1 / L, a.y + dy * t1 / L), u32(col), px(1));
}

// Picks the finest step whose ticks stay at least 6 points apart. At scale 1 and 0.5 px per mm, 10
// mm gives 5 px and is refused, so the step is 50.
float rulerStep(float pixelsPerMM) {
  for (float J : {1.0f, 5.0f, 10.0f, 50.0f, 100.0f})
    if (pixelsPerMM * J >= px(6)) return J;
  return 100;
}

// Leaves out ticks within 0.3 steps of the top, where the end mark is drawn: with a step of 5, a
// top of 12 gives 5 and 10, but a top of 11 gives just 5. The flag marks each fifth tick as long.
std::vector<std::pair<float, bool>> rulerTicks(float top, float J) {
  std::vector<std::pair<float, bool>> out;
  if (!(J > 0) || !std::isfinite(top)) return out;
  for (int k = 1; float(k) * J < top - 0.3f * J && k < 100000; k++)
    out.emplace_back(float(k) * J, k % 5 == 0);
  return out;
}

void ruler(const projection& proj, float x, float y, float w, float h, float liftMM,
           const std::array<float, 3>& mn, const std::array<float, 3>& mx, bool showLabel) {
  const float top = mx[2];
  if (!(top > 0)) return;
  // The footprint corner furthest right on the screen.
  const std::array<float, 2> corners[4] = {
      {mn[0], mn[1]}, {mn[0], mx[1]}, {mx[0], mn[1]}, {mx[0], mx[1]}};
  int best = -1;
  float bestX = 0;
  for (int i = 0; i < 4; i++) {
    projected p = proj({corners[i][0], corners[i][1], 0});
    // A corner that cannot be projected is passed over; the ruler is given up if none can.
    if (!p.ok) continue;
    if (best < 0 || p.x > bestX) {
      best = i;
      bestX = p.x;
    }
  }
  if (best < 0) return;
  const float cx = (mn[0] + mx[0]) / 2, cy = (mn[1] + mx[1]) / 2;
  float bx = corners[best][0], by = corners[best][1];
  const float dx = bx - cx, dy = by - cy, dist = std::sqrt(dx * dx + dy * dy);
  // A footprint without extent has no outward direction, so the ruler then stands on the corner
  // itself. Otherwise it moves out by 15% of the distance from the centre, at least 4 mm: 10 mm
  // gives 4, 100 mm gives 15.
  if (dist > 0) {
    const float out = std::max(0.15f * dist, 4.0f);
    bx += dx / dist * out;
    by += dy / dist * out;
  }
  const projected b = proj({bx, by, 0}), t = proj({bx, by, top});
  if (!b.ok || !t.ok) return;
  ImDrawList* d = dl();
  clipTo clip(d, x, y, w, h);
  const ImU32 col = u32(kRuler);
  auto at = [&](float z) {
    projected p = proj({bx, by, z});
    return p.ok ? std::optional<ImVec2>(ImVec2(x + p.x, y + p.y)) : std::nullopt;
  };
  const ImVec2 B(x + b.x, y + b.y), T(x + t.x, y + t.y);
  d->AddLine(B, T, col, px(1.5f));
  auto tick = [&](ImVec2 p, float half, ImU32 c) {
    d->AddLine(ImVec2(p.x - half, p.y), ImVec2(p.x + half, p.y), c, px(1.5f));
  };
  const float len = std::sqrt((T.x - B.x) * (T.x - B.x) + (T.y - B.y) * (T.y - B.y));
  // The step comes from the average scale over the whole height, while each tick is projected
  // separately, so perspective can space them unevenly. Seen from straight above, len is near zero
  // and the step falls back to 100.
  const float J = rulerStep(len / top);
  for (auto [z, longTick] : rulerTicks(top, J))
    if (auto p = at(z)) tick(*p, longTick ? px(5) : px(3), col);
  tick(B, px(6), col);
  tick(T, px(6), col);
  if (showLabel) {
    const std::string label = fmtMM(top);
    const ImVec2 sz = textSize(fontMedium, label, 12);
    const float lx = T.x + px(10), ly = T.y - sz.y / 2;
    rectFill(d, lx - px(5), ly - px(2), lx + sz.x + px(5), ly + sz.y + px(2), colOverlay, 4);
    drawText(d, fontMedium, label, 12, lx, ly, colText);
  }
  if (liftMM > 0.05f) {
    if (auto p = at(liftMM)) {
      tick(*p, px(7), u32(colHighlight));
      const std::string l = core::Sprintf("lift %.1f", double(liftMM));
      const ImVec2 ls = textSize(fontRegular, l, 11);
      drawText(d, fontRegular, l, 11, p->x + px(10), p->y - ls.y / 2, colHighlight);
    }
  }
}

void footprint(const projection& proj, float x, float y, float w, float h,
               const std::array<float, 3>& mn, const std::array<float, 3>& mx) {
  // Listed around the rectangle, because the quads join neighbours in this order; the ruler's
  // corner order would make them cross.
  const std::array<float, 2> c[4] = {
      {mn[0], mn[1]}, {mx[0], mn[1]}, {mx[0], mx[1]}, {mn[0], mx[1]}};
  ImVec2 plate[4], under[4];
  for (int i = 0; i < 4; i++) {
    projected p = proj({c[i][0], c[i][1], 0}), q = proj({c[i][0], c[i][1], mn[2]});
    // One corner that cannot be projected drops the whole footprint, since a quad needs all four.
    if (!p.ok || !q.ok) return;
    plate[i] = ImVec2(x + p.x, y + p.y);
    under[i] = ImVec2(x + q.x, y + q.y);
  }
  ImDrawList* d = dl();
  clipTo clip(d, x, y, w, h);
  d->AddQuadFilled(plate[0], plate[1], plate[2], plate[3], u32(ImVec4(0, 0, 0, 0.35f)));
  d->AddQuad(plate[0], plate[1], plate[2], plate[3], u32(alpha(colHighlight, 0.35f)), px(1));
  // For a model raised off the plate, dashes join each plate corner to the underside at mn[2]; at
  // 0.05 mm or less they are left out.
  if (mn[2] > 0.05f)
    for (int i = 0; i < 4; i++)
      dashed(d, alpha(colHighlight, 0.45f), plate[i], under[i], px(4), px(3));
}

}  // namespace ui
