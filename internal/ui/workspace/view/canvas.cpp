#include "ui/workspace/view/canvas.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/geometric.hpp>

#include "core/text.h"
#include "ui/kit/figures.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/issues.h"
#include "ui/viewer/overlay.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/view/gizmo.h"
#include "ui/workspace/view/islandmarks.h"
#include "ui/workspace/view/meshview.h"
#include "ui/workspace/view/movedrag.h"
#include "ui/workspace/view/scalebox.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

constexpr float kNoCut = 1e9f;

// Keeps the hollow core shown in the model view at cut height z (mm; kNoCut
// for no cut) while the prepared result is current; once per frame.
void syncCore(App& app, meshDoc& m, float z) {
  const prepState& pp = m.pp;
  meshView& v = viewOf(app, m);
  const std::shared_ptr<const hollow::Result> hol = pp.res ? pp.res->Hol : nullptr;
  const bool shown = z < 1e8f && hol && !hol->Cavities.empty() && prepKey(app, m) == pp.resKey;
  if (!shown) {
    if (v.coreOn) {
      v.setCore(nullptr, 0, 0, 0, 0, 0);
      v.coreKey.clear();
    }
    return;
  }
  // The result is identified by the key it was prepared for (a live result
  // is held here, so its address is not reused while the key matches).
  const std::string key = core::Sprintf("%s|%p|%.4f", pp.resKey.c_str(),
                                        static_cast<const void*>(hol.get()), double(z));
  if (key == v.coreKey) return;
  v.coreKey = key;
  const hollow::CoreLayer c = hol->CoreSlice(z - 0.01f);
  v.setCore(c.Mask.empty() ? nullptr : c.Mask.data(), c.NX, c.NY, c.Voxel, c.Origin[0],
            c.Origin[1]);
}

bool escPressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)); }

// The cut height: in Split view the top of the preview's current layer,
// carried from the preview's base under the model to the view's lift.
float cutHeight(const App& app, const meshDoc& md, bool split) {
  const previewState* pv = workOf(app).preview.get();
  if (!split || !pv || !pv->d || !pv->d->file) return kNoCut;
  const document& d = *pv->d;
  const auto& layers = d.file->Layers;
  if (layers.empty()) return kNoCut;
  const slice::Layer& L = layers[size_t(std::clamp(d.layer, 0, int(layers.size()) - 1))];
  return float(L.Z + L.Thickness) - pv->bottom + md.placed.lift;
}

// The scripted start's one-shot island and middle-layer requests.
void scriptedStart(App& app, meshDoc& md) {
  viewState& vs = viewStateOf(app);
  const previewState* pv = workOf(app).preview.get();
  if (!vs.devIsl && !vs.devMid) return;
  if (!pv || !pv->d || md.pp.busy || pv->key != previewKey(app, md)) return;
  document& d = *pv->d;
  if (vs.devIsl && !d.issues.shown.empty()) {
    vs.devIsl = false;
    stepIsland(app, +1);
  }
  if (vs.devMid) {
    vs.devMid = false;
    if (d.file) requestLayer(app, int(d.file->Layers.size() / 2));
    meshView& v = viewOf(app, md);
    v.target = (v.box[0] + v.box[1]) * 0.5f;
    v.pitch = 1.1f;
    v.dist = 0.6f * glm::length(v.box[1] - v.box[0]);
    v.dirty = true;
  }
}

void layFlatClick(App& app, meshDoc& md, float x, float y) {
  const ImVec2 m = ImGui::GetIO().MousePos;
  const meshView& v = viewOf(app, md);
  const worldRay r = v.ray(m.x - x, m.y - y);
  const pickResult p = v.pickAt(md.full, r.origin, r.dir);
  viewStateOf(app).layFlat.of(app) = false;
  if (p.tri < 0) return;
  const std::array<mesh::Vec, 3> c = md.full.Tri(size_t(p.tri));
  mesh::Vec n = mesh::TriNormal(c);
  md.pushEdit();
  md.autoApply = false;
  md.evaluate("Face on plate", n);
}

// The colours of the canvas: "supports" only when the prepared parts hold
// supports (a result with drain holes only has none).
std::vector<legendItem> legendItems(const meshView& v) {
  std::vector<legendItem> items{{hex(0xFF4738), "needs supports"}};
  const bool supports = std::any_of(v.parts.begin(), v.parts.end(),
                                    [](const meshPart& p) { return p.mode == modeSupport; });
  if (supports) {
    items.push_back({hex(0x9EA1A8), "supports"});
    if (!v.problem.empty()) items.push_back({hex(0xFFB81F), "no support possible"});
  }
  return items;
}

void overlays(App& app, meshDoc& md, float cut, float x, float y, float w, float h) {
  const float s = uiScale;
  meshView& v = viewOf(app, md);
  const projection proj = [&v](const std::array<float, 3>& p) {
    const screenPoint q = v.project(glm::vec3(p[0], p[1], p[2]));
    return projected{q.ok, q.x, q.y};
  };
  const std::array<float, 3> lo{v.box[0].x, v.box[0].y, v.box[0].z};
  const std::array<float, 3> hi{v.box[1].x, v.box[1].y, v.box[1].z};
  footprint(proj, x, y, w, h, lo, hi);
  const viewState& vs = viewStateOf(app);
  const bool dragging = !vs.sbox.peek(app).label.empty() || !vs.mdrag.peek(app).label.empty();
  ruler(proj, x, y, w, h, v.lift, lo, hi, !dragging);

  const glm::vec3 e = v.box[1] - v.box[0];
  std::string size = core::Sprintf("%.1f × %.1f × %.1f mm", double(e.x), double(e.y), double(e.z));
  if (v.lift > 0) size += " · " + fmtMM(v.lift) + " lift";
  std::vector<overlayText> parts{
      {std::filesystem::path(md.path).filename().string(), hex(0xE6E8EB), fontMedium},
      {size, hex(0xA3AAB4), fontRegular}};
  if (!md.cur.M.Fits) parts.push_back({"Does not fit the " + app.printerName(), hex(0xF5B45A)});
  if (cut < 1e8f) parts.push_back({core::Sprintf("cut at Z %.2f mm", double(cut)), hex(0x9FD2FF)});
  overlayLabel("##objchip", parts, x + 12 * s, y + 12 * s,
               w - 12 * s - viewPresetsWidth() - 8 * s - 12 * s);

  const presetClick pc = viewPresets("##presets", x + w - 12 * s, y + 12 * s);
  if (pc.clicked) {
    if (pc.index == 0) {
      frameModel(v, md);
    } else {
      v.preset(pc.index);
    }
  }

  legend("##legend", legendItems(v), x + 12 * s, y + h - 12 * s);
}

void hints(App& app, meshDoc& md, canvasTools& tools, float x, float y, float w, float h) {
  // The hint keeps clear of the legend at the bottom left.
  const float clear = x + 12 * uiScale + legendWidth(legendItems(viewOf(app, md)));
  auto hint = [&](const std::string& text) { hintBar(text, x, y, w, h, clear); };
  bool& layFlat = viewStateOf(app).layFlat.of(app);
  if (layFlat) {
    hint("click a face of the model to lay it on the plate · Esc cancels");
    if (escPressed()) layFlat = false;
    return;
  }
  if (tools.hint(app, md, x, y, w)) return;
  if (workOf(app).tool == prepTool::move) {
    hint(
        "drag the model to move it · a white corner to scale · a coloured dot to stretch (Shift: "
        "fine) · elsewhere to turn the view");
    return;
  }
  hint("drag rotate · right-drag pan · wheel zoom · double-click reset");
}

}  // namespace

void modelCanvas(App& app, meshDoc& md, canvasTools& tools, bool split, float x, float y, float w,
                 float h) {
  const float s = uiScale;
  viewState& vs = viewStateOf(app);
  dropViews(app);
  meshView& v = viewOf(app, md);

  // 1. The renderer.
  vs.mr.init();
  if (!vs.mr.err.empty()) {
    drawText(dl(), fontRegular, "Model view unavailable: " + vs.mr.err, 13, x + 16 * s, y + 16 * s,
             hex(0xF5B45A));
    return;
  }
  if (w < 20 || h < 20) return;

  // 2. The cut height.
  const float cut = cutHeight(app, md, split);
  if (cut != v.cut) {
    v.cut = cut;
    v.dirty = true;
  }
  syncCore(app, md, cut);

  // 3. The scripted start.
  scriptedStart(app, md);

  // 4. Depth read-back while markers need occlusion tests.
  tools.sync(app, md);
  const previewState* pv = workOf(app).preview.get();
  const bool islands = pv && pv->d && !pv->d->issues.shown.empty();
  const bool wantDepth = !v.problemKey.empty() || islands;
  if (wantDepth != v.wantDepth) {
    v.wantDepth = wantDepth;
    v.dirty = true;
  }

  // 5. Scripted input.
  tools.beforeInput(app, md, x, y);

  // 6. The canvas button.
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  ImGui::InvisibleButton("modelcanvas", ImVec2(w, h),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                             ImGuiButtonFlags_MouseButtonMiddle);
  const bool hovered = ImGui::IsItemHovered();
  bool clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);

  // 7. One tool takes the mouse first.
  bool consumed = false;
  const prepTool tool = workOf(app).tool;
  const bool brushOn = tools.ownsMouse(app);
  bool& layFlat = vs.layFlat.of(app);
  if (tool == prepTool::rotate && brushOn && v.fboW > 0) {
    consumed = tools.mouse(app, md, hovered, x, y);
  } else if (tool == prepTool::rotate && !brushOn && !layFlat && v.fboW > 0) {
    consumed = rotateGizmo(app, md, x, y);
  } else if (tool == prepTool::move) {
    consumed = scaleBoxInput(app, md, x, y);
    if (!consumed) consumed = moveDragInput(app, md, hovered, x, y);
    if (workOf(app).mdoc.get() != &md) return;
  }

  // 8. The camera.
  if (consumed) {
    clicked = false;
  } else {
    const orbitResult cam = v.input();
    if (cam.reset) {
      frameModel(v, md);
    } else if (cam.changed) {
      v.dirty = true;
    }
  }

  // 9. The object menu.
  tools.afterCamera(app, md, hovered, x, y);

  // 10. Click modes.
  const canvasClicks mode = tools.clicks(app, md);
  if (hovered && (layFlat || mode.target)) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

  // 11. Other objects.
  syncOthers(app, md);
  syncPaint(app, md);

  // 12. A plain click on another object selects it.
  const float lim = 4 * s;
  if (hovered && !consumed && !layFlat && !mode.target && !mode.taken &&
      workOf(app).plate.size() > 1 && ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
      ImGui::GetIO().MouseDragMaxDistanceSqr[0] < lim * lim) {
    pickObject(app, md, x, y);
    if (workOf(app).mdoc.get() != &md) return;
  }

  // 13. The image, as the model stands now; GL rows run from the bottom.
  viewOf(app, md);
  v.render(vs.mr, int(w), int(h), float(md.opt.PlateW), float(md.opt.PlateH),
           float(md.opt.OverhangDeg), float(md.opt.LiftMM));
  v.shownAt = {x, y};
  if (v.colorTex)
    dl()->AddImage(ImTextureID(intptr_t(v.colorTex)), ImVec2(x, y), ImVec2(x + w, y + h),
                   ImVec2(0, 1), ImVec2(1, 0));

  // 14. Tool drawings.
  if (tool == prepTool::rotate && brushOn) tools.drawUnder(app, md, x, y);
  if (tool == prepTool::rotate && !layFlat && !brushOn) {
    drawGizmo(app, md, x, y);
  } else if (tool == prepTool::move) {
    drawScaleBox(app, md, x, y);
    drawMoveLabel(app);
  }

  // 15. The tools' markers and the preview's islands.
  tools.markers(app, md, x, y);
  if (islands) islandMarkersModel(app, md, hovered && !consumed, x, y);

  // 16. The tool's clicks.
  tools.click(app, md, clicked, x, y);

  // 17. The lay-flat pick.
  if (layFlat && clicked) layFlatClick(app, md, x, y);

  // 18-22. Overlays and hints.
  overlays(app, md, cut, x, y, w, h);
  hints(app, md, tools, x, y, w, h);
}

}  // namespace ui
