// Interface fonts: the four font slots (regular, medium, semibold, mono),
// loading them from the built-in files or an installed family, and the two
// functions through which all interface code sizes text, withFont and
// textSize. Used by the widget kit, the shell and every panel.
//
// The GUI library of this build cannot draw a font at an arbitrary size, so
// each face is baked into the atlas at the design sizes the interface uses
// (times uiScale) and withFont picks the nearest baked size, scaling it to
// the exact one. A change of uiScale rebakes the atlas before the next frame.
#pragma once

#include <imgui.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// One face of a font slot, baked at several pixel sizes.
struct FontFace {
  std::string path;            // file the face was loaded from
  std::vector<float> bakedPx;  // pixel sizes in the atlas, ascending
  std::vector<ImFont*> baked;  // the atlas font of each size
  ImFont* at(float px) const;  // the baked font best suited to draw at px
};
using Font = const FontFace*;  // null: the GUI's current font

extern Font fontRegular, fontMedium, fontSemiBold, fontMono;
// The family that was loaded at start; empty for the built-in Inter.
extern std::string loadedFont;

// The built-in font files, stored as "fonts/<name>".
inline constexpr const char* kBuiltinFonts[] = {"Inter-Regular.ttf",
                                                "Inter-Medium.ttf",
                                                "Inter-SemiBold.ttf",
                                                "JetBrainsMono-Regular.ttf",
                                                "AtkinsonHyperlegible-Regular.ttf",
                                                "AtkinsonHyperlegible-Bold.ttf"};

struct BuiltinFamily {
  const char* name;
  const char* regular;
  const char* medium;
  const char* semibold;
};
inline constexpr BuiltinFamily builtinFamilies[] = {
    {"Atkinson Hyperlegible", "AtkinsonHyperlegible-Regular.ttf",
     "AtkinsonHyperlegible-Regular.ttf", "AtkinsonHyperlegible-Bold.ttf"}};

inline constexpr const char* fontCandidates[] = {
    "Noto Sans", "DejaVu Sans", "Open Sans",       "Roboto",    "Source Sans 3",
    "Ubuntu",    "Cantarell",   "Liberation Sans", "Fira Sans", "Lato"};

// Names of built-in fonts whose data this build lacks (their source files
// were not found when it was built); empty in a complete build.
std::vector<std::string> missingBuiltinFonts();

// Copies a built-in font into the cache folder <cache>/Quillomer/fonts/ and
// returns its path; reuses an identical cached copy; empty on any failure.
std::string fontFile(std::string_view name);
// The same under an explicit cache directory and data (for tests).
std::string fontFileAt(const std::filesystem::path& cacheDir, std::string_view name,
                       std::span<const unsigned char> data);

// Adds a font file to the atlas; null for an empty path, a folder, a path
// that cannot be examined or a file the library refuses.
Font addFont(const std::string& path);

// Fallback files for the regular face, in the order they are tried.
std::vector<std::string> systemFonts();

// Fills the four slots from the built-in fonts.
void loadFonts();
// Fills the four slots for an installed or built-in family, or falls back to
// loadFonts.
void loadUIFont(const std::string& family);

struct FamilyFiles {
  std::string regular, medium, semibold;  // each may be empty
};
FamilyFiles fontFiles(const std::string& family);

// The file of the first line of a font lister's "style|file" output whose
// style is exactly the given one and whose extension is .ttf or .otf.
std::string pickListedFont(std::string_view output, std::string_view style);

// Families offered in the Appearance dialog; computed once per process.
const std::vector<std::string>& fontChoices();

// Forgets every loaded face and empties the slots (when the GUI context that
// held them is gone).
void resetFonts();

// True when the atlas was baked for another uiScale than the current one;
// rebakeFonts then rebuilds it (the caller recreates the GPU texture).
bool fontsStale();
void rebakeFonts();

// Pushes the font at points × uiScale; popFont undoes the last push.
void pushFont(Font f, float points);
void popFont();

template <class F>
void withFont(Font f, float points, F&& body) {
  pushFont(f, points);
  body();
  popFont();
}

// Width and height in pixels of the text in the font at points × uiScale,
// without wrapping and without hiding anything after "##".
ImVec2 textSize(Font f, std::string_view text, float points);

// The baked GUI font and pixel size used to draw with a slot at points.
std::pair<ImFont*, float> fontAt(Font f, float points);

}  // namespace ui
