/*
 * Tests the preferences at two levels. Some cases hand text straight to decodePrefs and
 * encodePrefs; the others go through loadPrefs and save in a directory of their own, to check what
 * is left on disk. The main rules are that a fault costs just the entry it is in, that text which
 * did not read cleanly is copied before a save replaces it, and that a failed save keeps the old
 * file.
 */
#include "ui/shell/prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include "core/file.h"
#include "core/testdir.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

fs::path freshDir(const char* name) {
  // Unique per process: the test cases run in parallel processes.
  static const std::string run = std::to_string(std::random_device{}());
  fs::path d = fs::temp_directory_path() / (std::string("quillomer-prefs-") + run + "-" + name);
  // Clears what an earlier call with the same run number and name left, so a test never starts
  // with an old settings file.
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

TEST(Prefs, MissingEmptyOrBrokenFilesGiveDefaults) {
  fs::path d = freshDir("defaults");
  prefs p = loadPrefs(d);
  EXPECT_FLOAT_EQ(p.MinIslandArea, 0.01f);
  EXPECT_FLOAT_EQ(p.MinCavityVolume, 2.0f);
  // Four ways to hold no mapping: the empty text is a null document, "[1, 2" fails to parse both
  // whole and as a single entry, and the last two parse but are a scalar and a list.
  for (const char* text : {"", "[1, 2", "just text", "- a\n- b\n"}) {
    prefs q = decodePrefs(text);
    EXPECT_FLOAT_EQ(q.MinIslandArea, 0.01f) << text;
    EXPECT_FLOAT_EQ(q.MinCavityVolume, 2.0f) << text;
    EXPECT_TRUE(q.Recent.empty());
  }
}

// A settings file of gigabytes (sparse here) is not read: the defaults
// are used, as for a file that cannot be read.
TEST(Prefs, AFileLargerThanAnySettingsGivesDefaultsUnread) {
  fs::path d = freshDir("huge");
  // The first line is valid, so Printer would be set if the start of the file were decoded.
  std::ofstream(d / "settings.yaml") << "printer: Anycubic Photon Mono M3\n";
  fs::resize_file(d / "settings.yaml", uint64_t(3) << 30);
  prefs p = loadPrefs(d);
  EXPECT_EQ(p.Printer, "");
  EXPECT_FLOAT_EQ(p.MinIslandArea, 0.01f);
  // loadPrefs returns as soon as the read fails, before decoding, so it makes no copy either.
  EXPECT_FALSE(fs::exists(d / "settings.yaml.bad"));
}

TEST(Prefs, PartialFileKeepsOtherDefaultsAndValuesBeforeAFault) {
  prefs p = decodePrefs("printer: Anycubic Photon Mono M3\n");
  EXPECT_EQ(p.Printer, "Anycubic Photon Mono M3");
  EXPECT_FLOAT_EQ(p.MinIslandArea, 0.01f);
  EXPECT_FALSE(p.HideIslands);

  // hide_islands holds no truth value: that key alone keeps its default.
  bool clean = true;
  prefs q = decodePrefs(
      "resin: Tough\nmin_island_area_mm2: 0.5\nhide_islands: maybe\nghost: true\n", &clean);
  EXPECT_EQ(q.Resin, "Tough");
  EXPECT_FLOAT_EQ(q.MinIslandArea, 0.5f);
  EXPECT_FALSE(q.HideIslands);
  // ghost stands after the bad key, which shows that decoding goes on past it.
  EXPECT_TRUE(q.Ghost);
  EXPECT_FALSE(clean);
}

// One bad value or one broken line costs that entry alone.
TEST(Prefs, EveryGoodKeyIsReadAroundABadOne) {
  // Two kinds of fault are mixed here. Where the text parses but a value is unusable, that key
  // keeps its default. Where the syntax is broken, the text is cut into top-level entries and each
  // is parsed alone: "min_cavity_volume_mm3: {" is lost, while "- a" and "- b" stay with recent,
  // because a line starting with a dash does not begin an entry.
  struct Case {
    const char* name;
    const char* text;
    bool clean;
  } cases[] = {
      {"clean", "printer: X\nghost: true\nrecent:\n- a\n- b\nui_scale: 1.5\n", true},
      {"decimal comma",
       "min_island_area_mm2: 0,5\nprinter: X\nghost: true\nrecent:\n- a\n- b\n"
       "ui_scale: 1.5\n",
       false},
      {"syntax error on the last line",
       "printer: X\nghost: true\nrecent:\n  - a\n  - b\nui_scale: 1.5\nfont: [unclosed\n", false},
      {"syntax error in the middle",
       "printer: X\nmin_cavity_volume_mm3: {\nghost: true\nrecent:\n- a\n- b\nui_scale: 1.5\n",
       false},
      {"not a number",
       "printer: X\nghost: true\nrecent: [a, b]\nui_scale: 1.5\n"
       "min_island_area_mm2: nan\n",
       false},
      {"not finite",
       "printer: X\nghost: true\nrecent: [a, b]\nui_scale: 1.5\n"
       "min_cavity_volume_mm3: .inf\n",
       false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the check fails if decodePrefs does not
    // write it.
    bool clean = !c.clean;
    prefs p = decodePrefs(c.text, &clean);
    EXPECT_EQ(clean, c.clean) << c.name;
    EXPECT_EQ(p.Printer, "X") << c.name;
    EXPECT_TRUE(p.Ghost) << c.name;
    EXPECT_EQ(p.Recent, (std::vector<std::string>{"a", "b"})) << c.name;
    EXPECT_FLOAT_EQ(p.UIScale, 1.5f) << c.name;
    // The text "0,5" must not be read in part as 0 or 5; the default stands.
    EXPECT_FLOAT_EQ(p.MinIslandArea, 0.01f) << c.name;
    EXPECT_FLOAT_EQ(p.MinCavityVolume, 2.0f) << c.name;
    EXPECT_EQ(p.Font, "") << c.name;
  }
}

TEST(Prefs, AFileThatDidNotReadCleanlyIsKeptBeforeItIsReplaced) {
  fs::path d = freshDir("bad");
  // The decimal comma makes this value unreadable, so the load is not clean and the copy is made
  // before save runs.
  const std::string text = "printer: X\nmin_island_area_mm2: 0,25\n";
  ASSERT_TRUE(core::WriteFileAtomic(d / "settings.yaml", text).ok());
  prefs p = loadPrefs(d);
  EXPECT_EQ(p.Printer, "X");
  ASSERT_TRUE(p.save(d).ok());
  EXPECT_EQ(*core::ReadFile(d / "settings.yaml.bad"), text);
  // The rewritten file reads cleanly and leaves the kept copy alone.
  ASSERT_TRUE(core::WriteFileAtomic(d / "settings.yaml.bad", "older").ok());
  // A second copy would overwrite the marker "older", so finding it afterwards proves that none
  // was made.
  EXPECT_EQ(loadPrefs(d).Printer, "X");
  EXPECT_EQ(*core::ReadFile(d / "settings.yaml.bad"), "older");

  fs::path clean = freshDir("clean");
  // A saved default record must itself read cleanly, or each start would leave a copy behind.
  ASSERT_TRUE(prefs{}.save(clean).ok());
  (void)loadPrefs(clean);
  EXPECT_FALSE(fs::exists(clean / "settings.yaml.bad"));
}

TEST(Prefs, NumbersThatAreNotFiniteAreNeverWritten) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf}) {
    prefs p;
    p.MinIslandArea = bad;
    p.MinCavityVolume = bad;
    p.UIScale = bad;
    // The two size limits are written as their defaults, while ui_scale is left out and so reads
    // back as 0.
    auto text = encodePrefs(p);
    ASSERT_TRUE(text.ok());
    bool clean = false;
    prefs q = decodePrefs(*text, &clean);
    EXPECT_TRUE(clean) << *text;
    EXPECT_FLOAT_EQ(q.MinIslandArea, 0.01f) << *text;
    EXPECT_FLOAT_EQ(q.MinCavityVolume, 2.0f) << *text;
    EXPECT_FLOAT_EQ(q.UIScale, 0) << *text;
  }
}

TEST(Prefs, DefaultRecordWritesOnlyTheAlwaysWrittenKeys) {
  auto text = encodePrefs(prefs{});
  ASSERT_TRUE(text.ok());
  // rfind from position 0 tests that the text starts with this. The numbers are the shortest that
  // read back: 0.01f gives "0.01" and 2.0f gives "2".
  EXPECT_EQ(text->rfind("min_island_area_mm2: 0.01\nmin_cavity_volume_mm3: 2\ntools:", 0), 0u)
      << *text;
  for (const char* key : {"hide_islands", "hide_cavities", "ghost", "printer", "recent", "font"})
    EXPECT_EQ(text->find(key), std::string::npos) << key;
}

TEST(Prefs, SaveAndLoadRoundTripEveryField) {
  fs::path d = freshDir("roundtrip");
  // Each field gets a value other than its default, since encodePrefs omits many defaults and a
  // lost key would otherwise go unnoticed.
  prefs p;
  p.Resin = "Water \"Wash\" Resin";
  p.MinIslandArea = 0.125f;
  p.HideIslands = true;
  p.MinCavityVolume = 3.5f;
  p.HideCavities = true;
  p.Ghost = true;
  p.Printer = "Anycubic Photon Mono M7 Pro";
  p.OrientPreset = 2;
  p.LayoutVersion = 3;
  // The backslashes and the colon followed by a space check that the emitter quotes what YAML
  // would otherwise misread.
  p.Recent = {"/a/b.pm7", "C:\\models\\x: y.stl"};
  p.UIScale = 1.3f;
  p.Font = "Atkinson Hyperlegible";
  p.Tools = "saved: true\nsupports: true";
  ASSERT_TRUE(p.save(d).ok());
  prefs q = loadPrefs(d);
  EXPECT_EQ(q.Resin, p.Resin);
  EXPECT_FLOAT_EQ(q.MinIslandArea, p.MinIslandArea);
  EXPECT_TRUE(q.HideIslands);
  EXPECT_FLOAT_EQ(q.MinCavityVolume, p.MinCavityVolume);
  EXPECT_TRUE(q.HideCavities);
  EXPECT_TRUE(q.Ghost);
  EXPECT_EQ(q.Printer, p.Printer);
  EXPECT_EQ(q.OrientPreset, 2);
  EXPECT_EQ(q.LayoutVersion, 3);
  EXPECT_EQ(q.Recent, p.Recent);
  EXPECT_FLOAT_EQ(q.UIScale, 1.3f);
  EXPECT_EQ(q.Font, p.Font);
  // Tools is emitted anew on loading, so its text may differ in layout; comparing the two encoded
  // records compares the content instead.
  auto again = encodePrefs(q);
  ASSERT_TRUE(again.ok());
  EXPECT_NE(again->find("supports: true"), std::string::npos);
  EXPECT_EQ(*again, *encodePrefs(p));
}

TEST(Prefs, FailedWriteLeavesTheOldFile) {
  fs::path d = freshDir("keep");
  prefs p;
  p.Printer = "old";
  ASSERT_TRUE(p.save(d).ok());
  p.Printer = "new";
  {
    // The record is longer than 8 bytes, so the write fails partway. The inner block ends the
    // limit's lifetime before the later save.
    core::FileSizeLimit full(8);  // the disk is full
    core::Status s = p.save(d);
    ASSERT_FALSE(s.ok());
    // The message names settings.yaml, although the text goes through settings.yaml.tmp first.
    EXPECT_EQ(s.error().Message(),
              "cannot write " + (d / "settings.yaml").string() + ": File too large");
  }
  EXPECT_EQ(loadPrefs(d).Printer, "old");
  // Nothing was left behind, and the next save works.
  for (const auto& e : fs::directory_iterator(d)) EXPECT_EQ(e.path().filename(), "settings.yaml");
  ASSERT_TRUE(p.save(d).ok());
  EXPECT_EQ(loadPrefs(d).Printer, "new");
}

}  // namespace
}  // namespace ui
