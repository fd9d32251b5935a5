#include "ui/kit/fonts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include <stb_truetype.h>

#include "core/file.h"
#include "core/text.h"
#include "ui/kit/embedded.h"
#include "ui/kit/platform.h"
#include "ui/kit/theme.h"

namespace ui {
namespace fs = std::filesystem;

Font fontRegular = nullptr, fontMedium = nullptr, fontSemiBold = nullptr, fontMono = nullptr;
std::string loadedFont;

namespace {

// The design sizes in points that the interface draws text at; each face is
// baked at these times uiScale. 13 comes first: the first font of the atlas
// is the GUI's default font.
constexpr float kBakePoints[] = {13, 10, 11, 12, 15, 17, 20};

// Latin-1 plus the punctuation and symbols the interface texts use (dashes,
// ellipsis, arrows, minus, euro, approx, comparisons, check mark).
const ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF, 0x0152, 0x0153, 0x2010, 0x2027, 0x2030, 0x2030, 0x2032,
    0x2033, 0x20AC, 0x20AC, 0x2122, 0x2122, 0x2190, 0x2193, 0x2212, 0x2212,
    0x2248, 0x2248, 0x2260, 0x2260, 0x2264, 0x2265, 0x2713, 0x2713, 0,
};

std::deque<FontFace> faces;  // stable addresses for the slot handles
float bakedScale = 0;        // uiScale the atlas was baked for; 0 before any bake

// The file's bytes when they hold a font the rasteriser can open; empty
// otherwise (the GUI library stops the program on a file it cannot read).
std::vector<unsigned char> readFontData(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (data.size() < 12) return {};
  int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
  stbtt_fontinfo info;
  if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) return {};
  return data;
}

void bakeFace(FontFace& face) {
  face.baked.clear();
  face.bakedPx.clear();
  std::vector<unsigned char> data = readFontData(face.path);
  if (data.empty()) return;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  std::vector<std::pair<float, ImFont*>> sized;
  for (float pt : kBakePoints) {
    float sizePx = std::round(pt * uiScale);
    bool have = false;
    for (auto& s : sized) have = have || s.first == sizePx;
    if (have) continue;
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    // The atlas owns and frees its copy of the data.
    void* copy = ImGui::MemAlloc(data.size());
    std::memcpy(copy, data.data(), data.size());
    ImFont* f = atlas->AddFontFromMemoryTTF(copy, int(data.size()), sizePx, &cfg, kGlyphRanges);
    if (!f) return;
    sized.push_back({sizePx, f});
  }
  std::sort(sized.begin(), sized.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& s : sized) {
    face.bakedPx.push_back(s.first);
    face.baked.push_back(s.second);
  }
}

bool sameBytes(const fs::path& p, std::span<const unsigned char> data) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) != data.size() || ec) return false;
  std::ifstream in(p, std::ios::binary);
  std::vector<char> buf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return buf.size() == data.size() &&
         std::equal(buf.begin(), buf.end(), data.begin(),
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void setBaseSize() { baseFontSize = 13.0f * uiScale; }

void fillMissing() {
  if (!fontMedium) fontMedium = fontRegular;
  if (!fontSemiBold) fontSemiBold = fontRegular;
  if (!fontMono) fontMono = fontRegular;
}

// Makes the regular face the GUI's default font and builds the atlas, so
// that text can be measured before the first frame.
void makeDefault() {
  if (fontRegular && !fontRegular->baked.empty())
    ImGui::GetIO().FontDefault = fontRegular->at(13 * uiScale);
  ImGui::GetIO().Fonts->Build();
}

// A family name as one element of a font pattern: the characters that
// separate a pattern's parts are escaped, so that a name read from the
// settings can only ever name a family.
std::string patternFamily(const std::string& family) {
  std::string out;
  for (char c : family) {
    if (c == '\\' || c == '-' || c == ':' || c == ',' || c == '=') out += '\\';
    out += c;
  }
  return out;
}

// One lookup of an installed family: the first style of the list that the
// font lister finds. The pattern follows "--", so it is never an option.
std::string lookupStyle(const std::string& family, std::initializer_list<const char*> styles) {
  for (const char* style : styles) {
    auto out = runProgram("fc-list", {"-f", "%{style[0]}|%{file}\n", "--",
                                      patternFamily(family) + ":style=" + style});
    if (!out.ok()) return "";
    std::string file = pickListedFont(*out, style);
    if (!file.empty()) return file;
  }
  return "";
}

struct PushedFont {
  ImFont* font;
  float oldScale;
};
std::vector<PushedFont> pushed;

}  // namespace

ImFont* FontFace::at(float sizePx) const {
  if (baked.empty()) return nullptr;
  for (size_t i = 0; i < bakedPx.size(); i++)
    if (bakedPx[i] + 0.01f >= sizePx) return baked[i];
  return baked.back();
}

std::vector<std::string> missingBuiltinFonts() {
  std::vector<std::string> out;
  for (const char* name : kBuiltinFonts)
    if (embeddedFile(std::string("fonts/") + name).empty()) out.push_back(name);
  return out;
}

std::string fontFileAt(const fs::path& cacheDir, std::string_view name,
                       std::span<const unsigned char> data) {
  if (data.empty()) return "";
  fs::path dir = cacheDir / "Quillomer" / "fonts";
  fs::path path = dir / std::string(name);
  if (sameBytes(path, data)) return path.string();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "";
  // A half-written font left by a full disk would be read as a broken one.
  std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (!core::WriteFileAtomic(path, bytes, ".tmp").ok()) return "";
  return path.string();
}

std::string fontFile(std::string_view name) {
  auto data = embeddedFile(std::string("fonts/") + std::string(name));
  if (data.empty()) return "";
  auto cache = userCacheDir();
  if (!cache.ok()) return "";
  return fontFileAt(*cache, name, data);
}

Font addFont(const std::string& path) {
  if (path.empty()) return nullptr;
  std::error_code ec;
  auto st = fs::status(path, ec);
  if (ec || !fs::exists(st) || fs::is_directory(st)) return nullptr;
  FontFace face;
  face.path = path;
  bakeFace(face);
  if (face.baked.empty()) return nullptr;
  bakedScale = uiScale;
  faces.push_back(std::move(face));
  return &faces.back();
}

std::vector<std::string> systemFonts() {
  std::vector<std::string> out;
  out.push_back(envOr("QUILLOMER_FONT"));
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    fs::path r(root);
    out.push_back((r / "noto" / "NotoSans-Regular.ttf").string());
    out.push_back((r / "truetype" / "noto" / "NotoSans-Regular.ttf").string());
    out.push_back((r / "TTF" / "DejaVuSans.ttf").string());
    out.push_back((r / "truetype" / "dejavu" / "DejaVuSans.ttf").string());
  }
  std::string windir = envOr("WINDIR");
  if (!windir.empty()) {
    out.push_back((fs::path(windir) / "Fonts" / "segoeui.ttf").string());
    out.push_back((fs::path(windir) / "Fonts" / "arial.ttf").string());
  }
  return out;
}

void loadFonts() {
  fontRegular = addFont(fontFile("Inter-Regular.ttf"));
  if (!fontRegular) {
    for (const std::string& p : systemFonts()) {
      fontRegular = addFont(p);
      if (fontRegular) break;
    }
  }
  fontMedium = addFont(fontFile("Inter-Medium.ttf"));
  fontSemiBold = addFont(fontFile("Inter-SemiBold.ttf"));
  fontMono = addFont(fontFile("JetBrainsMono-Regular.ttf"));
  fillMissing();
  makeDefault();
  setBaseSize();
}

void loadUIFont(const std::string& family) {
  if (!family.empty() && envOr("QUILLOMER_FONT").empty()) {
    FamilyFiles ff = fontFiles(family);
    if (!ff.regular.empty()) {
      fontRegular = addFont(ff.regular);
      fontMedium = addFont(ff.medium);
      fontSemiBold = addFont(ff.semibold);
      if (fontRegular) {
        loadedFont = family;
        fontMono = addFont(fontFile("JetBrainsMono-Regular.ttf"));
        fillMissing();
        makeDefault();
        setBaseSize();
        return;
      }
    }
  }
  loadFonts();
}

FamilyFiles fontFiles(const std::string& family) {
  for (const BuiltinFamily& b : builtinFamilies) {
    if (family == b.name) return {fontFile(b.regular), fontFile(b.medium), fontFile(b.semibold)};
  }
  FamilyFiles ff;
  ff.regular = lookupStyle(family, {"Regular", "Book"});
  if (ff.regular.empty()) return {};
  ff.medium = lookupStyle(family, {"Medium"});
  if (ff.medium.empty()) ff.medium = ff.regular;
  ff.semibold = lookupStyle(family, {"SemiBold", "Semibold", "Bold"});
  if (ff.semibold.empty()) ff.semibold = ff.medium;
  return ff;
}

std::string pickListedFont(std::string_view output, std::string_view style) {
  // Trim, then take the lines one by one.
  size_t b = output.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return "";
  size_t e = output.find_last_not_of(" \t\r\n");
  output = output.substr(b, e - b + 1);
  while (!output.empty()) {
    size_t nl = output.find('\n');
    std::string_view line = output.substr(0, nl);
    output = nl == std::string_view::npos ? std::string_view() : output.substr(nl + 1);
    size_t bar = line.find('|');
    if (bar == std::string_view::npos) continue;
    std::string_view st = line.substr(0, bar), file = line.substr(bar + 1);
    if (!file.empty() && file.back() == '\r') file.remove_suffix(1);
    if (st != style) continue;
    size_t slash = file.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot == std::string_view::npos) continue;
    std::string ext = core::ToLowerASCII(base.substr(dot));
    if (ext == ".ttf" || ext == ".otf") return std::string(file);
  }
  return "";
}

const std::vector<std::string>& fontChoices() {
  static const std::vector<std::string> choices = [] {
    std::vector<std::string> out = {"", "Atkinson Hyperlegible"};
    for (const char* fam : fontCandidates)
      if (!fontFiles(fam).regular.empty()) out.push_back(fam);
    return out;
  }();
  return choices;
}

void resetFonts() {
  faces.clear();
  fontRegular = fontMedium = fontSemiBold = fontMono = nullptr;
  loadedFont.clear();
  bakedScale = 0;
  pushed.clear();
}

bool fontsStale() { return bakedScale > 0 && bakedScale != uiScale && !faces.empty(); }

void rebakeFonts() {
  ImGui::GetIO().Fonts->Clear();
  for (FontFace& f : faces) bakeFace(f);
  bakedScale = uiScale;
  makeDefault();
  setBaseSize();
}

std::pair<ImFont*, float> fontAt(Font f, float points) {
  float sizePx = points * uiScale;
  ImFont* font = f ? f->at(sizePx) : nullptr;
  if (!font) font = ImGui::GetFont();
  if (!font) font = ImGui::GetIO().FontDefault;
  if (!font && !ImGui::GetIO().Fonts->Fonts.empty()) font = ImGui::GetIO().Fonts->Fonts[0];
  return {font, sizePx};
}

void pushFont(Font f, float points) {
  auto [font, sizePx] = fontAt(f, points);
  pushed.push_back({font, font->Scale});
  font->Scale = sizePx / font->FontSize;
  ImGui::PushFont(font);
}

void popFont() {
  if (pushed.empty()) return;
  PushedFont p = pushed.back();
  pushed.pop_back();
  // Restore the scale before popping, so that the font below (which may be
  // the same atlas font pushed at another size) is measured with its own.
  p.font->Scale = p.oldScale;
  ImGui::PopFont();
}

ImVec2 textSize(Font f, std::string_view text, float points) {
  auto [font, sizePx] = fontAt(f, points);
  ImVec2 sz = font->CalcTextSizeA(sizePx, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  sz.x = std::floor(sz.x + 0.95f);
  return sz;
}

}  // namespace ui
