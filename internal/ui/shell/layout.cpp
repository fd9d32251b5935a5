/*
 * Passes ImGui's window settings to and from a file as text in memory; both functions need a
 * current ImGui context.
 */
#include "ui/shell/layout.h"

#include <imgui.h>

#include "core/file.h"

namespace ui {

void loadLayout(const std::string& path) {
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  auto text = core::ReadFileAtMost(path, core::kMaxSettingsFileBytes);
  if (text.ok()) ImGui::LoadIniSettingsFromMemory(text->data(), text->size());
}

void saveLayout(const std::string& path, bool now) {
  ImGuiIO& io = ImGui::GetIO();
  if (!now && !io.WantSaveIniSettings) return;
  size_t size = 0;
  const char* text = ImGui::SaveIniSettingsToMemory(&size);
  (void)core::WriteFileAtomic(path, std::string_view(text, size));
  // ImGui leaves clearing this flag to the application; left set, it would cause a write at every
  // call.
  io.WantSaveIniSettings = false;
}

}  // namespace ui
