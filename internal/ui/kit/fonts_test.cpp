/*
 * Checks the font code of the kit against real files in temporary folders and a real ImGui
 * context. The plain tests call the embedded-file, cache-copy and lister-output functions
 * directly. The FontAtlas tests share a fixture that points the cache at an empty folder and
 * resets the global font state, so the fonts one test loads do not decide the result of the next.
 */
#include "ui/kit/fonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "ui/kit/embedded.h"
#include "ui/kit/theme.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// Gives an empty folder under the system's temporary directory. A second call with the same name
// in one process returns the same path and wipes what was there, so folders in use together need
// different names.
fs::path freshDir(const char* name) {
  // Unique per process: the test cases run in parallel processes.
  static const std::string run = std::to_string(std::random_device{}());
  fs::path d = fs::temp_directory_path() / (std::string("quillomer-ui-") + run + "-" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The last check shows that an unknown name yields empty data, which is what gives the two
// emptiness checks above it their meaning.
TEST(Fonts, BuildCarriesEveryBuiltinFont) {
  EXPECT_TRUE(missingBuiltinFonts().empty());
  EXPECT_FALSE(embeddedFile("icon.png").empty());
  EXPECT_TRUE(embeddedFile("fonts/none.ttf").empty());
}

TEST(Fonts, CacheCopyIsWrittenOnceAndRepairedWhenItDiffers) {
  fs::path cache = freshDir("cache");
  const unsigned char data[] = {1, 2, 3, 4, 5};
  std::string p = fontFileAt(cache, "X.ttf", data);
  ASSERT_EQ(p, (cache / "Quillomer" / "fonts" / "X.ttf").string());
  ASSERT_EQ(fs::file_size(p), 5u);

  // An identical copy is reused without writing.
  auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  // Backdating the copy by a day makes a rewrite visible: writing the file would move its time to
  // now, so an unchanged time proves that the copy was reused.
  fs::last_write_time(p, old);
  EXPECT_EQ(fontFileAt(cache, "X.ttf", data), p);
  EXPECT_EQ(fs::last_write_time(p), old);

  // A truncated copy is rewritten.
  fs::resize_file(p, 2);
  EXPECT_EQ(fontFileAt(cache, "X.ttf", data), p);
  EXPECT_EQ(fs::file_size(p), 5u);

  // No data, or a cache folder that cannot be made, gives no path.
  EXPECT_EQ(fontFileAt(cache, "Y.ttf", {}), "");
  // A regular file stands where a folder is needed, so no directory can be created below it. The
  // temporary stream closes at the end of the statement, before the next call looks at the path.
  std::ofstream(cache / "file").put('x');
  EXPECT_EQ(fontFileAt(cache / "file", "X.ttf", data), "");
}

// Lines have the form style|path. The cases pin that the style compares with case but the
// extension without, that a rejected line does not end the search, and that the last line needs no
// newline.
TEST(Fonts, ListerLinesArePickedByExactStyleAndExtension) {
  struct Case {
    const char* out;
    const char* style;
    const char* want;
  } cases[] = {
      {"Regular|/f/a.TTF\n", "Regular", "/f/a.TTF"},
      {"regular|/f/a.ttf\n", "Regular", ""},
      {"Regular|/f/a.pcf.gz\nRegular|/f/b.otf\n", "Regular", "/f/b.otf"},
      {"no bar here\nBook|/f/c.ttf", "Book", "/f/c.ttf"},
      {"  \n", "Regular", ""},
      {"Bold|/f/x.ttf\nRegular|/f/noext\n", "Regular", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pickListedFont(c.out, c.style), c.want) << c.out;
}

class FontAtlas : public ::testing::Test {
 protected:
  void SetUp() override {
    cache = freshDir("atlas");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    unsetenv("QUILLOMER_FONT");
    ImGui::CreateContext();
    resetFonts();
    uiScale = 1;
  }
  void TearDown() override {
    ImGui::DestroyContext();
    resetFonts();
    fs::remove_all(cache);
  }
  fs::path cache;
};

TEST_F(FontAtlas, BuiltinFamilyFillsRegularAndMediumWithOneFace) {
  loadUIFont("Atkinson Hyperlegible");
  EXPECT_EQ(loadedFont, "Atkinson Hyperlegible");
  ASSERT_NE(fontRegular, nullptr);
  EXPECT_EQ(fs::path(fontRegular->path).filename(), "AtkinsonHyperlegible-Regular.ttf");
  EXPECT_EQ(fs::path(fontMedium->path).filename(), "AtkinsonHyperlegible-Regular.ttf");
  EXPECT_EQ(fs::path(fontSemiBold->path).filename(), "AtkinsonHyperlegible-Bold.ttf");
  EXPECT_EQ(fs::path(fontMono->path).filename(), "JetBrainsMono-Regular.ttf");
}

TEST_F(FontAtlas, FontEnvironmentVariableKeepsTheBuiltinFonts) {
  setenv("QUILLOMER_FONT", "/nonexistent.ttf", 1);
  loadUIFont("Atkinson Hyperlegible");
  // Unset before the first check, because a failing ASSERT leaves the test at once and would skip
  // it.
  unsetenv("QUILLOMER_FONT");
  EXPECT_EQ(loadedFont, "");
  ASSERT_NE(fontRegular, nullptr);
  EXPECT_EQ(fs::path(fontRegular->path).filename(), "Inter-Regular.ttf");
  EXPECT_EQ(fs::path(fontSemiBold->path).filename(), "Inter-SemiBold.ttf");
}

TEST_F(FontAtlas, FilesThatAreNoFontsAreRefused) {
  fs::path d = freshDir("bad");
  std::ofstream(d / "bad.ttf") << "this is not a font file at all";
  EXPECT_EQ(addFont((d / "bad.ttf").string()), nullptr);
  EXPECT_EQ(addFont(d.string()), nullptr);
  EXPECT_EQ(addFont(""), nullptr);
  EXPECT_EQ(addFont((d / "missing.ttf").string()), nullptr);
}

TEST_F(FontAtlas, TextSizeFollowsPointsAndScale) {
  loadFonts();
  ASSERT_NE(fontRegular, nullptr);
  EXPECT_FLOAT_EQ(baseFontSize, 13);
  ImVec2 a = textSize(fontRegular, "Quillomer", 13);
  ImVec2 b = textSize(fontRegular, "Quillomer", 26);
  EXPECT_GT(a.x, 30);
  EXPECT_NEAR(b.x / a.x, 2.0, 0.1);
  EXPECT_NEAR(b.y, 2 * a.y, 1.0);
  // Nothing after "##" is hidden when measuring.
  EXPECT_GT(textSize(fontRegular, "ab##cd", 13).x, textSize(fontRegular, "ab", 13).x);
  // Mono digits all have one width.
  EXPECT_EQ(textSize(fontMono, "1111", 12).x, textSize(fontMono, "8888", 12).x);

  // A new scale makes the atlas stale; rebaking measures at the new size.
  uiScale = 2;
  EXPECT_TRUE(fontsStale());
  rebakeFonts();
  EXPECT_FALSE(fontsStale());
  // 13 points at scale 2 must measure like the 26 points taken at scale 1.
  EXPECT_NEAR(textSize(fontRegular, "Quillomer", 13).x, b.x, 2.0);
  EXPECT_FLOAT_EQ(baseFontSize, 26);
}

}  // namespace
}  // namespace ui
