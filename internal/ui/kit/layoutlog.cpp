#include "ui/kit/layoutlog.h"

#include <imgui_internal.h>

namespace ui {

layoutLog& laidOut() {
  static layoutLog log;
  return log;
}

void noteLaid(std::string_view id, ImVec2 min, ImVec2 max, bool holder) {
  layoutLog& log = laidOut();
  if (!log.on) return;
  const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
  laidItem it;
  it.id = std::string(id);
  it.min = min;
  it.max = max;
  it.holder = holder;
  if (w) {
    it.window = w->Name;
    // The window's own visible area, not a column's or a widget's clip.
    it.clipMin = w->InnerClipRect.Min;
    it.clipMax = w->InnerClipRect.Max;
    // A window that shows a scroll bar; a region without one only clips.
    it.scrollsX = w->ScrollbarX;
    it.scrollsY = w->ScrollbarY;
  }
  log.items.push_back(std::move(it));
}

void noteLastItem(std::string_view id) {
  if (!laidOut().on) return;
  noteLaid(id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void noteLaid(std::string_view kind, std::string_view name, ImVec2 min, ImVec2 max, bool holder) {
  if (!laidOut().on) return;
  std::string id(kind);
  id += name;
  noteLaid(id, min, max, holder);
}

void noteLastItem(std::string_view kind, std::string_view name) {
  if (!laidOut().on) return;
  noteLaid(kind, name, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

}  // namespace ui
