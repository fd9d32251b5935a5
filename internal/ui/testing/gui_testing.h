// A bare GUI context for tests that run widget code frame by frame without a
// window: display size, 60 fps frames, no layout file, a built font atlas.
#pragma once

#include <imgui.h>

namespace ui::testgui {

inline void createBare(float w = 800, float h = 600) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(w, h);
  io.DeltaTime = 1.0f / 60;
  io.IniFilename = nullptr;
  unsigned char* pixels;
  int tw, th;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);
}

}  // namespace ui::testgui
