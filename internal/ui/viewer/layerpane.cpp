// The Layers pane: the canvas region with its overlay switches, island and
// layer cards, zoom chip and hint; the plots panel below it; the rail at the
// right (layerrail.cpp); and the keyboard map of the layer view.
#include <imgui.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "advice/advice.h"
#include "core/text.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/shell.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/issues.h"
#include "ui/viewer/layerview.h"
#include "ui/viewer/overlay.h"
#include "ui/viewer/plots.h"

namespace ui {
namespace {

// Requests the document's layer again; a decode in flight is followed by one
// more, so that what changed reaches the screen.
void redecode(App& app, document& d) {
  if (d.pending) d.redecode = true;
  requestLayer(app, d.layer);
}

// A triangle pointing left (dir −1) or right (+1) around (cx, cy).
void arrow(ImDrawList* dr, float cx, float cy, int dir, const ImVec4& col) {
  const float s = px(4) * float(dir);
  dr->AddTriangleFilled(ImVec2(cx + s, cy), ImVec2(cx - s, cy - px(4)), ImVec2(cx - s, cy + px(4)),
                        u32(col));
}

struct overlaySwitch {
  const char* id;
  const char* label;
  const char* tip;
};
const overlaySwitch kSwitches[] = {
    {"##isl", "Islands", "Mark parts that start in mid-air on this layer (I)"},
    {"##cav", "Traps & cups",
     "Shade enclosed pockets on the layer, and mark their layers on the rail:\npurple, resin traps "
     "(sealed: resin stays in them);\ngreen, suction cups (open only towards the film: they pull "
     "at every peel)."},
    {"##ghost", "Previous layer",
     "Show the previous layer under this one: amber is where\nthe previous layer was lit and this "
     "one is not (G)"},
};

// Over the layers of the plate's preview when the latest preview of the
// plate failed: the layers still shown are those of the plate before its
// last change, so the canvas says the preview failed, and why, where the
// user looks for the layers; the old layers only show through faintly.
void failedPreviewCover(App& app, float x, float y, float w, float h) {
  if (!app.model()) return;
  std::string err = app.rooms->previewError(app);
  if (err.empty()) return;
  if (err[0] >= 'a' && err[0] <= 'z') err[0] = char(err[0] - 'a' + 'A');  // it starts a line here
  // A child of its own, made after the cards and the zoom chip, so that it
  // lies over them too.
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  overlayChild(
      "##pvfailed",
      [&] {
        ImDrawList* dr = dl();
        ImVec4 scrim = colCanvas;
        scrim.w = 0.86f;
        dr->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), u32(scrim));
        const float wrap = std::max(px(80), std::min(px(460), w - px(48)));
        const std::string title = "Layer preview failed";
        const std::string below = "The layers behind this are of the plate before its last change.";
        ImFont* body = font(fontRegular);
        const float bodyPx = px(13);
        const ImVec2 ts = textSize(fontSemiBold, title, 15);
        const ImVec2 es = body->CalcTextSizeA(bodyPx, FLT_MAX, wrap, err.c_str());
        const ImVec2 bs = body->CalcTextSizeA(bodyPx, FLT_MAX, wrap, below.c_str());
        const float gap = px(10);
        float ty = y + (h - (ts.y + gap + es.y + gap + bs.y)) / 2;
        const float cx = x + w / 2;
        drawText(dr, fontSemiBold, title, 15, cx - ts.x / 2, ty, colWarn);
        ty += ts.y + gap;
        dr->AddText(body, bodyPx, ImVec2(cx - es.x / 2, ty), u32(colText), err.c_str(), nullptr,
                    wrap);
        ty += es.y + gap;
        dr->AddText(body, bodyPx, ImVec2(cx - bs.x / 2, ty), u32(colMuted), below.c_str(), nullptr,
                    wrap);
        // Takes the pointer: the old layers are not for stepping through.
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        ImGui::InvisibleButton("##pvfailedarea", ImVec2(std::max(1.0f, w), std::max(1.0f, h)));
      },
      w, h);
}

}  // namespace

void paneLayers(App& app, const std::string& id, float x, float y, float w, float h) {
  std::shared_ptr<document> d = currentDoc(app);
  const float railW = px(72);
  const float p = app.sh.plots && d ? std::min(px(260), 0.45f * h) : 0;
  const float ch = h - p, cw = std::max(1.0f, w - railW);
  region(
      id,
      [&] {
        if (d) {
          layerCanvas(app, *d, x, y, cw, ch);
          failedPreviewCover(app, x, y, cw, ch);
        } else
          drawTextCentered(dl(), fontRegular, "No file", 13, x, y, x + cw, y + ch, colMuted);
      },
      x, y, cw, ch, colCanvas, 0, 0);
  if (p > 0) {
    region(
        id + "plots",
        [&] {
          edge(ImVec2(x, y + ch + 0.5f), ImVec2(x + cw, y + ch + 0.5f));
          ImGui::SetCursorScreenPos(ImVec2(x + w - railW - px(12) - px(28), y + ch + px(6)));
          if (iconButton("##closeplots", icClose, "Close the plots", 28)) app.sh.plots = false;
          ImGui::SetCursorScreenPos(ImVec2(x + px(12), y + ch + px(8)));
          plotsBody(app);
        },
        x, y + ch, cw, p, colPanel, px(12), px(8));
  }
  region(
      id + "rail",
      [&] {
        edge(ImVec2(x + cw + 0.5f, y), ImVec2(x + cw + 0.5f, y + h));
        if (d) layerRail(app, *d, x + cw, y, railW, h);
      },
      x + cw, y, railW, h, colRail, 0, 0);
}

layerOverlays layerOverlayLayout(float x, float y, float w) {
  layerOverlays o;
  float left = x + px(12);
  for (const overlaySwitch& sw : kSwitches) left += overlayToggleWidth(sw.label) + px(6);
  o.switchesRight = left - px(6);
  o.cardsLeft = x + w - px(12) - px(kCardW);
  o.cardsTop = y + px(12);
  // Where the switches would reach under the cards (a narrow canvas), the
  // cards start below the switches' row.
  if (o.switchesRight + px(8) > o.cardsLeft) o.cardsTop += px(30) + px(8);
  return o;
}

void layerCanvas(App& app, document& d, float x, float y, float w, float h) {
  layerViewer& v = *d.viewer;
  if (app.prefs.Ghost != v.ghost.load()) {
    v.ghost.store(app.prefs.Ghost);
    redecode(app, d);
  }
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  v.marks = app.rooms->previewMarks(app, d);
  v.canvas(d, !app.prefs.HideIslands, !app.prefs.HideCavities, app.prefs.MinIslandArea);

  // The overlay switches, left to right.
  bool flags[3] = {!app.prefs.HideIslands, !app.prefs.HideCavities, app.prefs.Ghost};
  bool changed = false;
  float left = x + px(12);
  for (int i = 0; i < 3; i++) {
    const float tw = overlayToggleWidth(kSwitches[i].label);
    changed |= overlayToggle(kSwitches[i].id, kSwitches[i].label, flags[i], left + tw, y + px(12));
    overlayTooltip(kSwitches[i].tip);
    left += tw + px(6);
  }
  // While another layer than the one on screen is decoded, a note below the
  // switches (30 pt tall).
  if (v.shown >= 0 && v.shown != d.layer)
    drawText(dl(), fontRegular, "loading...", 12, x + px(12), y + px(12) + px(30) + px(8),
             colMuted);
  if (changed) {
    app.prefs.HideIslands = !flags[0];
    app.prefs.HideCavities = !flags[1];
    if (app.prefs.Ghost != flags[2]) app.ghostForRun = false;  // the user's choice is kept
    app.prefs.Ghost = flags[2];
    app.savePrefs();
  }

  const float right = x + w - px(12);
  float top = layerOverlayLayout(x, y, w).cardsTop;
  if (!d.issues.shown.empty()) top = islandCard(app, d, right, top) + px(8);
  layerCard(app, d, right, top);
  zoomChip(d, x + px(12), y + h - px(12));
  if (app.rooms->previewWithoutSupports(app, d)) {
    const char* note = "Preview without supports: generate them in Supports";
    const ImVec2 sz = textSize(fontRegular, note, 11);
    drawText(dl(), fontRegular, note, 11, x + (w - sz.x) / 2, y + h - px(36) - sz.y, colMuted);
  }
  hintBar(
      "arrows step \xC2\xB7 Shift \xC3\x97"
      "10 \xC2\xB7 N next island \xC2\xB7 F fit",
      x, y, w, h, x + px(12) + zoomChipWidth());
}

void layerCard(App& app, document& d, float r, float t) {
  const slice::File& f = *d.file;
  const int n = int(f.LayerCount());
  if (n == 0) return;
  const int k = std::clamp(d.layer, 0, n - 1);
  const slice::Layer& L = f.Layers[size_t(k)];
  struct row {
    std::string label, value;
    bool orange = false;
  };
  std::vector<row> rows;
  rows.push_back({"Height", core::Sprintf("%.2f mm", L.Z + L.Thickness)});
  if (d.stats && size_t(k) < d.stats->AreaMM2.size())
    rows.push_back({"Area", advice::FmtAreaMM2(d.stats->AreaMM2[size_t(k)])});
  rows.push_back({"Exposure", core::Sprintf("%.1f s", L.ExposureTime)});
  rows.push_back({"Lift", core::Sprintf("%.0f mm \xC2\xB7 %.1f mm/s", L.LiftHeight, L.LiftSpeed)});
  if (L.Lift2Height > 0 && L.Lift2Speed > 0)
    rows.push_back(
        {"Stage 2", core::Sprintf("%.0f mm \xC2\xB7 %.1f mm/s", L.Lift2Height, L.Lift2Speed)});
  const layerViewer& v = *d.viewer;
  if (v.shown == d.layer) {
    const auto big = std::count_if(v.islands.begin(), v.islands.end(), [&](const auto& is) {
      return is.AreaMM2 >= app.prefs.MinIslandArea;
    });
    // This layer's own: the plate's count is on the island card.
    if (big > 0) rows.push_back({"Islands on this layer", std::to_string(big), true});
  }
  const float l = r - px(kCardW), hgt = px(24) + px(20) + float(rows.size()) * px(20);
  ImDrawList* dr = dl();
  rectFill(dr, l, t, r, t + hgt, colOverlay, 8);
  rectLine(dr, l, t, r, t + hgt, colLine, 8);
  drawText(dr, fontSemiBold, core::Sprintf("Layer %d", k + 1), 13, l + px(12), t + px(12), colText);
  const std::string of = core::Sprintf("of %d", n);
  drawText(dr, fontRegular, of, 12, r - px(12) - textSize(fontRegular, of, 12).x, t + px(13),
           colDim);
  float ry = t + px(34);
  for (const row& rw : rows) {
    drawText(dr, fontRegular, rw.label, 12, l + px(12), ry, colMuted);
    drawText(dr, fontMono, rw.value, 12, r - px(12) - textSize(fontMono, rw.value, 12).x, ry,
             rw.orange ? colIsland : colText);
    ry += px(20);
  }
}

float islandCard(App& app, document& d, float r, float t) {
  const float w = px(kCardW), h = px(52), l = r - w;
  const issueView& iv = d.issues;
  const int n = int(iv.shown.size());
  ImGui::SetCursorScreenPos(ImVec2(l, t));
  overlayChild(
      "##islcard",
      [&] {
        ImDrawList* dr = dl();
        rectFill(dr, l, t, r, t + h, colOverlay, 8);
        ImVec4 edgeCol = colIsland;
        edgeCol.w = 0.45f;
        rectLine(dr, l, t, r, t + h, edgeCol, 8);
        std::string title = core::Sprintf("%d island%s", n, n == 1 ? "" : "s"),
                    sub = "N steps through them";
        if (iv.selected >= 0 && iv.selected < n) {
          title = core::Sprintf("Island %d of %d", iv.selected + 1, n);
          sub = core::Sprintf("%.2f mm\xC2\xB2 \xC2\xB7 starts mid-air",
                              iv.shown[size_t(iv.selected)].AreaMM2);
        }
        drawText(dr, fontMedium, title, 12, l + px(12), t + px(9), colIsland);
        drawText(dr, fontRegular, sub, 11, l + px(12), t + px(29), colMuted);
        struct btn {
          const char* id;
          float x;
          int dir;
          const char* tip;
        } btns[] = {{"##prev", r - px(58), -1, "Previous island (Shift+N)"},
                    {"##next", r - px(32), +1, "Next island (N)"}};
        for (const btn& b : btns) {
          ImGui::SetCursorScreenPos(ImVec2(b.x, t + px(6)));
          hitState s = hit(b.id, px(24), px(24));
          if (s.hovered) rectFill(dr, s.min.x, s.min.y, s.max.x, s.max.y, colRaisedHover, 6);
          arrow(dr, (s.min.x + s.max.x) / 2, (s.min.y + s.max.y) / 2, b.dir,
                s.hovered ? colText : colMuted);
          itemTooltip(b.tip);
          if (s.clicked) stepIsland(app, b.dir);
        }
      },
      w, h);
  return t + h;
}

float zoomChipWidth() {
  return px(26) + std::max(textSize(fontMono, "10000%", 12).x, px(40)) + px(26) + px(4);
}

void zoomChip(document& d, float l, float b) {
  layerViewer& v = *d.viewer;
  const float m = std::max(textSize(fontMono, "10000%", 12).x, px(40));
  const float w = zoomChipWidth(), h = px(30), t = b - h;
  ImGui::SetCursorScreenPos(ImVec2(l, t));
  overlayChild(
      "##zoom",
      [&] {
        ImDrawList* dr = dl();
        rectFill(dr, l, t, l + w, t + h, colOverlay, 8);
        rectLine(dr, l, t, l + w, t + h, colLine, 8);
        struct part {
          const char* id;
          float w;
          std::string label;
          Font f;
        } parts[] = {{"##zout", px(26), "\xE2\x88\x92", fontMedium},
                     {"##zfit", m, core::Sprintf("%.0f%%", double(100 * v.zoom)), fontMono},
                     {"##zin", px(26), "+", fontMedium}};
        float at = l + px(2);
        for (int i = 0; i < 3; i++) {
          ImGui::SetCursorScreenPos(ImVec2(at, t));
          hitState s = hit(parts[i].id, parts[i].w, h);
          drawTextCentered(dr, parts[i].f, parts[i].label, 12, s.min.x, s.min.y, s.max.x, s.max.y,
                           s.hovered ? colText : colMuted);
          if (i == 1) itemTooltip("Fit the plate (F)");
          if (s.clicked) {
            if (i == 0) v.zoomBy(0.6666667f);
            if (i == 1) v.fit();
            if (i == 2) v.zoomBy(1.5f);
          }
          at += parts[i].w;
        }
      },
      w, h);
}

layerStep pickLayerKey(const layerKeyInput& k, int layer, int count) {
  layerStep s;
  const int last = std::max(0, count - 1);
  auto move = [&](int64_t t) {
    s.action = layerAction::move;
    s.target = int(std::clamp<int64_t>(t, 0, last));
  };
  const int step = k.shift ? 10 : 1;
  if (k.up || k.right)
    move(int64_t(layer) + step);
  else if (k.down || k.left)
    move(int64_t(layer) - step);
  else if (k.pageUp)
    move(int64_t(layer) + 100);
  else if (k.pageDown)
    move(int64_t(layer) - 100);
  else if (k.home)
    move(0);
  else if (k.end)
    move(last);
  else if (k.f)
    s.action = layerAction::fit;
  else if (k.i)
    s.action = layerAction::toggleIslands;
  else if (k.g)
    s.action = layerAction::toggleGhost;
  else if (k.n)
    s.action = k.shift ? layerAction::prevIsland : layerAction::nextIsland;
  return s;
}

void layerKeys(App& app) {
  std::shared_ptr<document> d = currentDoc(app);
  if (!d) return;
  const viewMode mode = app.sh.mode();
  ImGuiIO& io = ImGui::GetIO();
  if (mode == viewMode::view3D || io.WantTextInput || ImGui::IsAnyItemActive()) return;
  auto key = [](ImGuiKey_ k) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(k)); };
  layerKeyInput k;
  k.shift = io.KeyShift;
  k.up = key(ImGuiKey_UpArrow);
  k.right = key(ImGuiKey_RightArrow);
  k.down = key(ImGuiKey_DownArrow);
  k.left = key(ImGuiKey_LeftArrow);
  k.pageUp = key(ImGuiKey_PageUp);
  k.pageDown = key(ImGuiKey_PageDown);
  k.home = key(ImGuiKey_Home);
  k.end = key(ImGuiKey_End);
  k.f = ImGui::IsKeyPressed(GLFW_KEY_F);
  k.i = ImGui::IsKeyPressed(GLFW_KEY_I);
  k.g = ImGui::IsKeyPressed(GLFW_KEY_G);
  k.n = ImGui::IsKeyPressed(GLFW_KEY_N);
  const layerStep s = pickLayerKey(k, d->layer, int(d->file->LayerCount()));
  switch (s.action) {
    case layerAction::move:
      if (s.target != d->layer) requestLayer(app, s.target);
      break;
    case layerAction::fit:
      d->viewer->fit();
      break;
    case layerAction::toggleIslands:
      app.prefs.HideIslands = !app.prefs.HideIslands;
      app.savePrefs();
      break;
    case layerAction::toggleGhost:
      app.prefs.Ghost = !app.prefs.Ghost;
      app.ghostForRun = false;  // the user's choice is kept
      app.savePrefs();
      break;
    case layerAction::nextIsland:
      stepIsland(app, +1);
      break;
    case layerAction::prevIsland:
      stepIsland(app, -1);
      break;
    case layerAction::none:
      break;
  }
}

}  // namespace ui
