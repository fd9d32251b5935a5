/*
 * Tests how print files are opened by extension: how the extension is cut from a path, which
 * reader gets the file, and how errors are worded. The tests that need files write small ones into
 * a TestDir, which is removed at the end of the test. Error texts are mostly compared in full, so
 * a change of wording in a reader shows up here.
 */
#include "format/format.h"

#include <gtest/gtest.h>

#include "core/file.h"
#include "core/testdir.h"
#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"
#include "format/pws/pws_testfile.h"

namespace format {
namespace {

namespace fs = std::filesystem;

// The order matters, since the error lists the extensions just as Extensions() returns them. A new
// extension has to be added here and to the count of 14 checked below.
const char* const kSupported =
    "(supported: .pm7, .pm3, .pm3m, .pm3r, .pm4n, .pm5, .pm5s, .pwma, .pwmb, .pwmo, .pwms, "
    ".pwmx, .pmsq, .pwc)";

// Covers dots in folder names before either kind of separator, several dots in one name, and a
// trailing dot, whose extension is the dot alone.
TEST(Format, ExtensionIsLowerCasedFromTheLastDotOfTheLastElement) {
  const std::pair<const char*, const char*> cases[] = {
      {"part.PWMB", ".pwmb"}, {"a/b.c/part.Pm7", ".pm7"},
      {"dir.v2/part", ""},    {"dir.v2\\part", ""},
      {"part", ""},           {"archive.tar.PM3M", ".pm3m"},
      {"trailing.", "."}};
  for (const auto& [path, want] : cases) EXPECT_EQ(ExtensionOf(path), want) << path;
  ASSERT_EQ(Extensions().size(), 14u);
  EXPECT_EQ(Extensions().front(), ".pm7");
}

TEST(Format, OpensByExtensionWhateverItsCase) {
  // Declared before the opened files, so it is destroyed after them and the folder goes only once
  // they are gone.
  core::TestDir dir("format_test");
  pws::TestFile t;
  pws::TestLayer l;
  l.Image = pw0::Encode(std::vector<uint8_t>(16 * 8, 255));
  t.Layers = {l, l};
  fs::path upper = dir / "part.PWMB";
  ASSERT_TRUE(pws::WriteTestFile(upper, t).ok());
  auto f = Open(upper);
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(f->Format, "Anycubic Photon Workshop v516");
  EXPECT_EQ(f->LayerCount(), 2);
  EXPECT_TRUE(f->Close().ok());

  fs::path pm7 = dir / "part.Pm7";
  pm7::testdata::Plate plate;
  plate.W = 64;
  plate.H = 32;
  plate.Parts = 1;
  // The 3 given to MakeJob is the layer count expected from the reader below.
  ASSERT_TRUE(pm7::testdata::Save(pm7, pm7::testdata::MakeJob(plate, 3, 1), 1).ok());
  auto g = Open(pm7);
  ASSERT_TRUE(g.ok()) << g.error().Message();
  EXPECT_EQ(g->Format, "Anycubic PM7 (zip/PW0)");
  EXPECT_EQ(g->LayerCount(), 3);
  EXPECT_TRUE(g->Close().ok());

  // The Photon Workshop bytes named .pm7 go to the .pm7 reader, which refuses them.
  fs::path wrong = dir / "wrong.pm7";
  fs::copy_file(upper, wrong, fs::copy_options::overwrite_existing);
  auto w = Open(wrong);
  ASSERT_FALSE(w.ok());
  // rfind from position 0 can match only at 0, which makes this a prefix test. The reader's own
  // wording after "pm7: " is left open.
  EXPECT_EQ(w.error().Message().rfind(wrong.string() + ": pm7: ", 0), 0u) << w.error().Message();
}

// Whatever goes wrong, the message begins with the file it is about, so that
// the window and the batch runs name it alike.
TEST(Format, ErrorsNameTheFileFirst) {
  core::TestDir dir("format_errors");
  pm7::testdata::Plate plate;
  plate.W = 64;
  plate.H = 32;
  plate.Parts = 1;
  fs::path good = dir / "good.pm7";
  ASSERT_TRUE(pm7::testdata::Save(good, pm7::testdata::MakeJob(plate, 3, 1), 1).ok());
  // Half of a valid archive serves as the truncated case: a zip keeps its directory at the end, so
  // the cut loses it.
  const std::string bytes = core::ReadFile(good).value();
  struct Case {
    const char* name;
    std::string bytes;
    std::string want;  // after the path
  } cases[] = {
      {"cut.pm7", bytes.substr(0, bytes.size() / 2),
       ": pm7: zip: the file is truncated: the archive's directory at its end is missing"},
      {"text.pm7", "not an archive at all", ": pm7: zip: not a zip file"},
      {"empty.pm7", "", ": pm7: zip: the file is empty"},
      {"text.pwmx", "not a print file", ": pws: not a Photon Workshop file"},
  };
  for (const Case& c : cases) {
    fs::path p = dir / c.name;
    ASSERT_TRUE(core::WriteFileDirect(p, c.bytes).ok());
    auto f = Open(p);
    ASSERT_FALSE(f.ok()) << c.name;
    EXPECT_EQ(f.error().Message(), p.string() + c.want) << c.name;
  }
  // The extension is accepted, so this error comes from opening the file and starts with "open "
  // rather than with the path.
  auto missing = Open(dir / "missing.pwmx");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Message(),
            "open " + (dir / "missing.pwmx").string() + ": No such file or directory");
  // The kind must survive the layers above, so that callers can tell a missing file from a damaged
  // one.
  EXPECT_EQ(missing.error().Kind(), core::ErrorKind::NotFound);
}

TEST(Format, OtherExtensionsAreRefusedWithTheSupportedList) {
  const std::pair<const char*, std::string> cases[] = {
      {"models.v1/part", "\"\""}, {"model.STL", "\".stl\""}, {"notes.txt", "\".txt\""}};
  // None of these paths is created: the extension is checked before the file system is asked, so
  // the refusal does not depend on the file existing.
  for (const auto& [path, quoted] : cases) {
    auto r = Open(path);
    ASSERT_FALSE(r.ok()) << path;
    EXPECT_EQ(r.error().Message(),
              std::string(path) + ": unsupported file type " + quoted + " " + kSupported);
  }
}

}  // namespace
}  // namespace format
