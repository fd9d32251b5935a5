#include "ui/docview.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/text.h"
#include "ui/app.h"
#include "ui/document.h"
#include "ui/fonts.h"
#include "ui/shell.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace ui {
namespace {

// Layer keys while the pointer is over the view and no text field is active.
int layerKeyStep(int count) {
  if (ImGui::GetIO().WantTextInput) return 0;
  const int page = std::max(1, count / 20);
  int step = 0;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow))) step += 1;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow))) step -= 1;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_PageUp))) step += page;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_PageDown))) step -= page;
  return step;
}

}  // namespace

void layerView(App& app, const char* id, float x, float y, float w, float h) {
  std::shared_ptr<document> d = app.ldoc();
  region(
      std::string("##layers-") + id,
      [&] {
        ImDrawList* dr = dl();
        if (!d) return;
        const slice::File& f = *d->file;
        const int count = int(f.LayerCount());
        const float bar = px(52), pad = px(16);
        const float ax = x + pad, ay = y + pad, aw = w - 2 * pad, ah = h - bar - 2 * pad;
        const layerImage& img = d->viewer->image();
        const unsigned tex = d->viewer->texture();
        if (img.W > 0 && tex && aw > 0 && ah > 0) {
          // The plate's true proportions: pixels times their pitch.
          const double pw = double(f.Printer.ResX) * std::max(1e-9, f.Printer.PixelX);
          const double ph = double(f.Printer.ResY) * std::max(1e-9, f.Printer.PixelY);
          const float k = float(std::min(double(aw) / pw, double(ah) / ph));
          const float iw = float(pw) * k, ih = float(ph) * k;
          const float ix = ax + (aw - iw) / 2, iy = ay + (ah - ih) / 2;
          rectFill(dr, ix - 1, iy - 1, ix + iw + 1, iy + ih + 1, colLine, 0);
          // The reduced image may cover a few pixels beyond the plate.
          const float u1 = float(double(f.Printer.ResX) / (double(img.W) * img.Step));
          const float v1 = float(double(f.Printer.ResY) / (double(img.H) * img.Step));
          dr->AddImage(ImTextureID(intptr_t(tex)), ImVec2(ix, iy), ImVec2(ix + iw, iy + ih),
                       ImVec2(0, 0), ImVec2(u1, v1));
        } else if (count > 0) {
          drawTextCentered(dr, fontRegular, "Decoding the layer...", 13, ax, ay, ax + aw, ay + ah,
                           colMuted);
        } else {
          drawTextCentered(dr, fontRegular, "This file has no layers.", 13, ax, ay, ax + aw,
                           ay + ah, colMuted);
        }
        if (count <= 0) return;
        // The slider and the layer's height.
        const float sy = y + h - bar + px(10);
        const slice::Layer& L = f.Layers[size_t(std::clamp(d->layer, 0, count - 1))];
        const std::string label = core::Sprintf("Layer %d of %d \xC2\xB7 %.2f mm", d->layer + 1,
                                                count, L.Z + L.Thickness);
        const float lw = textSize(fontMono, label, 12).x;
        drawText(dr, fontMono, label, 12, x + w - pad - lw, sy + px(4), colTextSoft);
        ImGui::SetCursorScreenPos(ImVec2(x + pad, sy));
        ImGui::SetNextItemWidth(std::max(px(80), w - 3 * pad - lw));
        int v = d->layer;
        if (ImGui::SliderInt("##layer", &v, 0, count - 1, "")) app.requestLayer(v);
        if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) {
          const int step = layerKeyStep(count);
          if (step != 0) app.requestLayer(d->layer + step);
        }
      },
      x, y, w, h, colCanvas, 0, 0);
}

void analysisSummary(App& app, float x, float y, float w, float h) {
  std::shared_ptr<document> d = app.ldoc();
  scrollRegion(
      "##analysis-summary",
      [&] {
        if (!d) return;
        const float colW = std::min(px(520), w - px(48));
        ImGui::PushItemWidth(colW);
        ImGui::BeginGroup();
        panelTitle("Summary");
        ImGui::Dummy(ImVec2(colW, px(8)));
        if (!d->stats) {
          hint(d->statsFailed
                   ? "The analysis of this file failed."
                   : core::Sprintf("Analysing the layers... %.0f %%", d->prog->Fraction() * 100));
          ImGui::EndGroup();
          ImGui::PopItemWidth();
          return;
        }
        const analysis::Stats& s = *d->stats;
        int traps = 0, cups = 0;
        double trapML = 0;
        for (const analysis::Cavity& c : s.Cavities) {
          if (c.Kind == analysis::CavityKind::ResinTrap) {
            traps++;
            trapML += c.VolumeML();
          } else {
            cups++;
          }
        }
        auto row = [&](const std::string& label, const std::string& value, const ImVec4& col) {
          ImGui::BeginChild(("##row" + label).c_str(), ImVec2(colW, px(20)), false,
                            ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
          statRow(label, value, col);
          ImGui::EndChild();
        };
        const ImVec4 warnIf = s.Islands.empty() ? colText : colWarn;
        row("Layers", std::to_string(d->file->LayerCount()), colText);
        row("Islands", core::Sprintf("%zu (%zu shown)", s.Islands.size(), d->issues.shown.size()),
            warnIf);
        row("Resin traps", core::Sprintf("%d (%.2f ml)", traps, trapML), traps ? colWarn : colText);
        row("Suction cups", std::to_string(cups), cups ? colWarn : colText);
        row("Resin volume", core::Sprintf("%.1f ml", s.VolumeML), colText);
        row("Largest layer area",
            core::Sprintf("%.1f mm\xC2\xB2 (layer %lld)", s.MaxArea, (long long)s.MaxLayer + 1),
            colText);
        row("Print height", core::Sprintf("%.2f mm", d->file->HeightMM()), colText);
        const std::string vol =
            d->view.vol ? core::Sprintf("%d \xC3\x97 %d \xC3\x97 %d cells", d->view.vol->NX,
                                        d->view.vol->NY, d->view.vol->NZ)
                        : (d->volFailed ? std::string("failed") : std::string("building..."));
        row("3D volume", vol, colTextSoft);
        ImGui::EndGroup();
        ImGui::PopItemWidth();
      },
      x, y, w, h, colCanvas, px(24), px(20));
}

}  // namespace ui
