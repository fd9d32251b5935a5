// The Appearance dialog's body: the interface size and the font family.
// Drawn by the dialog host (modal.h) as dialog kind 6. (The Ctrl +, Ctrl −
// and Ctrl 0 size keys are the application's shortcuts.)
#pragma once

#include <array>
#include <string>

namespace ui {

struct App;

// The interface-size steps; 1.15 is the default.
inline constexpr std::array<float, 6> uiSizes = {0.90f, 1.00f, 1.15f, 1.30f, 1.50f, 1.75f};

// The index of the step equal to the scale, -1 for none.
int sizeIndex(float scale);

// The Appearance dialog (kind 6) in the dialog host's rectangle; true to
// close.
bool appearanceModal(App& app, float x, float y, float w, float h);

// How a font family is shown in the font list.
std::string fontLabel(const std::string& family);

}  // namespace ui
