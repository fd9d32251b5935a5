#include "ui/viewer/voxelcanvas.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/text.h"
#include "ui/kit/figures.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/loading.h"
#include "ui/viewer/cavities.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/issues.h"
#include "ui/viewer/layerview.h"
#include "ui/viewer/overlay.h"
#include "ui/viewer/state.h"
#include "ui/viewer/view3d.h"

namespace ui {
namespace {

const ImVec4 kAmber(1.0f, 0.75f, 0.2f, 1);

float maxCell(const analysis::Volume& v) {
  return float(std::max({v.CellMM[0], v.CellMM[1], v.CellMM[2]}));
}

bool nearMouse(ImVec2 p, ImVec2 m) {
  const float dx = p.x - m.x, dy = p.y - m.y;
  return dx * dx + dy * dy < 81;
}

// The on-screen point of a world point (image position + canvas origin).
struct marker {
  bool ok = false, visible = false;
  ImVec2 at;
};
marker place(const view3D& v, const glm::vec3& p, float x, float y) {
  const imagePoint ip = v.project(p);
  if (!ip.ok) return {};
  marker m;
  m.ok = true;
  m.at = ImVec2(x + ip.x, y + ip.y);
  m.visible = v.vol && visibleAt(v.depth, v.fboW, v.fboH, ip.x, ip.y, ip.dist, maxCell(*v.vol));
  return m;
}

// Whether a marker's point lies on the canvas, where its ring can be seen.
bool onCanvas(ImVec2 p, float x, float y, float w, float h) {
  return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
}

std::string chipName(const App& app, const document& d) {
  if (app.model()) return app.rooms->modelFileName(app) + " (preview)";
  return baseName(d.file->Path);
}

}  // namespace

glm::vec3 layerPoint(const slice::File& f, int64_t layer, double cx, double cy) {
  const slice::Printer& p = f.Printer;
  float z = 0;
  if (!f.Layers.empty()) {
    const slice::Layer& L = f.Layers[size_t(std::clamp<int64_t>(layer, 0, f.LayerCount() - 1))];
    z = float(L.Z + L.Thickness / 2);
  }
  return glm::vec3(float(cx * p.PixelX / 1000), float((double(p.ResY) - cy) * p.PixelY / 1000), z);
}

cutState cutFor(const slice::File& f, int layer, bool split, bool cut) {
  cutState c;
  c.on = split || cut;
  if (!f.Layers.empty()) {
    const slice::Layer& L = f.Layers[size_t(std::clamp<int64_t>(layer, 0, f.LayerCount() - 1))];
    c.z = float(L.Z + L.Thickness);
  }
  return c;
}

bool cutToggleShown(bool split, bool cut) { return !split || cut; }

std::string canvasStatus(const document& d) {
  if (d.view.vol) {
    return d.view.vol->NX == 0 ? "Nothing to show: every layer is empty." : "";
  }
  if (d.stats) {
    if (d.volFailed) return "The 3D view could not be built.";
    return core::Sprintf("Building the 3D view... %.0f%%", d.volProg->Fraction() * 100);
  }
  return analysingText(d);
}

std::string islandTip(const slice::File& f, const analysis::Island& is, int index, int count) {
  double z = 0;
  if (is.Layer >= 0 && is.Layer < f.LayerCount()) z = f.Layers[size_t(is.Layer)].Z;
  return core::Sprintf("Island %d/%d\nlayer %lld, Z %.2f mm\n%.3f mm\xC2\xB2\nclick to go to it",
                       index + 1, count, (long long)is.Layer, z, is.AreaMM2);
}

std::string cavityTip(const analysis::Cavity& c) {
  return core::Sprintf(
      "%s\nlayers %lld\xE2\x80\x93%lld, %.1f mm\xC2\xB3\nlargest section %.1f mm\xC2\xB2\nclick to "
      "go to it",
      std::string(analysis::String(c.Kind)).c_str(), (long long)c.FirstLayer,
      (long long)c.LastLayer, c.VolumeMM3, c.MaxAreaMM2);
}

void islandMarkers3D(App& app, document& d, bool hovered, float x, float y, float w, float h) {
  ImDrawList* dr = dl();
  dr->PushClipRect(ImVec2(x, y), ImVec2(x + w, y + h), true);
  const view3D& v = d.view;
  const auto& shown = d.issues.shown;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  int cand = -1;
  for (size_t i = 0; i < shown.size(); i++) {
    const analysis::Island& is = shown[i];
    if (v.cutOn && is.Layer > d.layer) continue;
    if (is.Layer < 0 || is.Layer >= d.file->LayerCount()) continue;
    const marker m = place(v, layerPoint(*d.file, is.Layer, is.CX, is.CY), x, y);
    if (!m.ok) continue;
    if (m.visible) {
      dr->AddCircleFilled(m.at, 4, u32(ImVec4(1.0f, 0.25f, 0.2f, 0.85f)), 16);
      dr->AddCircle(m.at, 7, u32(ImVec4(1.0f, 0.25f, 0.2f, 0.85f)), 20, 1.5f);
    } else {
      dr->AddCircle(m.at, 7, u32(ImVec4(1.0f, 0.35f, 0.3f, 0.35f)), 20, 1.5f);
    }
    if (int(i) == d.issues.selected && onCanvas(m.at, x, y, w, h))
      dr->AddCircle(m.at, 11 + 3 * pulse(&d.issues, int(i)), u32(kAmber), 28, 2);
    if (hovered && nearMouse(m.at, mouse)) cand = int(i);
  }
  dr->PopClipRect();
  if (cand < 0) return;
  ImGui::SetTooltip("%s", islandTip(*d.file, shown[size_t(cand)], cand, int(shown.size())).c_str());
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) gotoIsland(app, cand);
}

void cavityMarkers3D(App& app, document& d, bool hovered, float x, float y, float w, float h) {
  ImDrawList* dr = dl();
  dr->PushClipRect(ImVec2(x, y), ImVec2(x + w, y + h), true);
  const view3D& v = d.view;
  const auto& shown = d.cavs.shown;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  int cand = -1;
  for (size_t i = 0; i < shown.size(); i++) {
    const int ci = shown[i];
    if (ci < 0 || size_t(ci) >= d.cavs.all.size()) continue;
    const analysis::Cavity& c = d.cavs.all[size_t(ci)];
    if (v.cutOn && c.FirstLayer > d.layer) continue;
    const marker m = place(v, layerPoint(*d.file, c.MaxLayer, c.CX, c.CY), x, y);
    if (!m.ok) continue;
    const bool trap = c.Kind == analysis::CavityKind::ResinTrap;
    ImVec4 col = trap ? ImVec4(0.85f, 0.35f, 1.0f, 0.8f) : ImVec4(0.25f, 0.95f, 0.7f, 0.75f);
    if (!m.visible) col.w = 0.45f;
    dr->AddRect(ImVec2(m.at.x - 6, m.at.y - 6), ImVec2(m.at.x + 6, m.at.y + 6), u32(col), 0, 0, 2);
    if (int(i) == d.cavs.selected && onCanvas(m.at, x, y, w, h)) {
      const float r = 10 + 3 * pulse(&d.cavs, int(i));
      dr->AddRect(ImVec2(m.at.x - r, m.at.y - r), ImVec2(m.at.x + r, m.at.y + r), u32(kAmber), 0, 0,
                  2);
    }
    if (hovered && nearMouse(m.at, mouse)) cand = int(i);
  }
  dr->PopClipRect();
  if (cand < 0) return;
  ImGui::SetTooltip("%s", cavityTip(d.cavs.all[size_t(shown[size_t(cand)])]).c_str());
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) gotoCavity(app, cand);
}

void volumeCanvas(App& app, document& d, bool split, float x, float y, float w, float h) {
  // 1. The shared program, built at the first canvas shown.
  viewerOf(app).r3d.init();
  if (!viewerOf(app).r3d.err.empty()) {
    drawText(dl(), fontRegular, "3D view unavailable: " + viewerOf(app).r3d.err, 13, x + px(16),
             y + px(16), colWarn);
    return;
  }
  // 2-3. Progress instead of the view; nothing on a tiny canvas.
  const std::string status = canvasStatus(d);
  if (!status.empty()) {
    drawTextCentered(dl(), fontRegular, status, 13, x, y, x + w, y + h, colMuted);
    return;
  }
  if (w < 20 || h < 20) return;
  view3D& v = d.view;
  const slice::File& f = *d.file;

  // 4. The cut follows the top of the current layer even while it is off.
  const cutState c = cutFor(f, d.layer, split, v.cut);
  if (c.z != v.cutZ || c.on != v.cutOn) {
    v.cutZ = c.z;
    v.cutOn = c.on;
    v.dirty = true;
  }

  // 5-7. The canvas button and the camera.
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  ImGui::InvisibleButton("##vox", ImVec2(w, h),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                             ImGuiButtonFlags_MouseButtonMiddle);
  const bool hovered = ImGui::IsItemHovered();
  const orbitResult cam = v.input();
  if (cam.reset) {
    v.resetCamera();
  } else if (cam.changed) {
    v.dirty = true;
  }
  if (v.lastSize.x != w || v.lastSize.y != h) {
    v.lastSize = glm::vec2(w, h);
    v.dirty = true;
  }

  // 8. The image; GL rows run from the bottom.
  v.render(viewerOf(app).r3d, int(w), int(h));
  if (v.colorTex)
    dl()->AddImage(ImTextureID(intptr_t(v.colorTex)), ImVec2(x, y), ImVec2(x + w, y + h),
                   ImVec2(0, 1), ImVec2(1, 0));

  // 9. Markers.
  const bool showMarks = v.markers && d.stats;
  if (showMarks) {
    cavityMarkers3D(app, d, hovered, x, y, w, h);
    islandMarkers3D(app, d, hovered, x, y, w, h);
  }

  // 10. The height ruler beside the grid.
  const projection proj = [&v](const std::array<float, 3>& p) {
    const imagePoint ip = v.project(glm::vec3(p[0], p[1], p[2]));
    return projected{ip.ok, ip.x, ip.y};
  };
  // The ruler reads the print's height, the top of its last layer, as the
  // object chip does; the voxel grid itself may reach a little higher.
  double top = 0;
  if (!f.Layers.empty()) top = f.Layers.back().Z + f.Layers.back().Thickness;
  const glm::vec3 hi = v.org + v.size;
  ruler(proj, x, y, w, h, 0, {v.org.x, v.org.y, v.org.z},
        {hi.x, hi.y, top > 0 ? float(top) : hi.z});

  // 11. The object chip.
  std::vector<overlayText> parts{
      {chipName(app, d), colText, fontMedium},
      {fmtMM(top) + core::Sprintf(" \xC2\xB7 %lld layers", (long long)f.LayerCount()), colMuted,
       fontRegular}};
  if (v.cutOn)
    parts.push_back({core::Sprintf("cut at layer %d", d.layer), colHighlight, fontRegular});
  overlayLabel("##voxchip", parts, x + px(12), y + px(12),
               w - px(12) - viewPresetsWidth() - px(8) - px(12));

  // 12. Camera presets.
  const presetClick pc = viewPresets("##voxpresets", x + w - px(12), y + px(12));
  if (pc.clicked) {
    if (pc.index == 0) {
      v.resetCamera();
    } else {
      const cameraPreset& p = presetAt(pc.index);
      v.preset(p.yaw, p.pitch);
    }
  }

  // 13. Toggles.
  float ty = y + px(50);
  if (cutToggleShown(split, v.cut)) {
    if (overlayToggle("##voxcut", "Cut at layer", v.cut, x + w - px(12), ty)) v.dirty = true;
    itemTooltip(
        "Hide everything above the current layer, so the view\nshows the print as it stands "
        "after this layer.");
    ty += px(36);
  }
  overlayToggle("##voxmarks", "Markers", v.markers, x + w - px(12), ty);

  // 14-15. Legend and hint.
  const std::vector<legendItem> items{{ImVec4(1.0f, 0.25f, 0.2f, 0.85f), "island"},
                                      {ImVec4(0.85f, 0.35f, 1.0f, 0.8f), "resin trap"},
                                      {ImVec4(0.25f, 0.95f, 0.7f, 0.75f), "suction cup"}};
  if (showMarks) legend("##voxlegend", items, x + px(12), y + h - px(12));
  hintBar("drag rotate \xC2\xB7 right-drag pan \xC2\xB7 wheel zoom \xC2\xB7 double-click reset", x,
          y, w, h, showMarks ? x + px(12) + legendWidth(items) : 0);
}

}  // namespace ui
