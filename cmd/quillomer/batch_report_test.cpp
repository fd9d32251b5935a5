/*
 * Checks the HTML reports in two ways: by calling WriteReports with string streams, and by running
 * the built program through the shell and reading its exit status and error output. Small .pm7 and
 * .pwmx files are made for each test in a sandbox folder, which also stands as the configuration
 * folder. The cases cover naming, the order in which errors are reported, what stays on disk after
 * a failure, and files that cannot be printed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "batch.h"
#include "core/file.h"
#include "core/testdir.h"
#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"
#include "format/pws/pws_testfile.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// A temporary folder that also serves as the configuration folder, so that
// the tests never read or write the user's own resin profiles.
struct Sandbox {
  fs::path dir;
  Sandbox() {
    // Sandboxes of one process share this path, so a test relies on the one before it having
    // removed the folder. Programs started with std::system inherit the configuration variable set
    // below.
    dir = fs::temp_directory_path() / ("quillomer-report-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }
  ~Sandbox() { fs::remove_all(dir); }
};

std::string writePm7(const fs::path& p) {
  pm7::testdata::Plate plate{200, 120, 3, 5};
  EXPECT_TRUE(pm7::testdata::Save(p, pm7::testdata::MakeJob(plate, 24)).ok());
  return p.string();
}

std::string writePwmx(const fs::path& p) {
  pws::TestFile f;
  f.ResX = 16;
  f.ResY = 8;
  std::vector<uint8_t> img(16 * 8, 0);
  // Lights five pixels, x = 4 to 8 of row 3, in an image of one byte per pixel stored row by row:
  // indices 52 to 56.
  for (int x = 4; x < 9; ++x) img[3 * 16 + x] = 255;
  pws::TestLayer layer;
  layer.Image = pw0::Encode(img);
  f.Layers.assign(6, layer);
  EXPECT_TRUE(pws::WriteTestFile(p, f).ok());
  return p.string();
}

TEST(BatchReport, AutoWritesOneSelfContainedReportPerInput) {
  Sandbox box;
  std::string a = writePm7(box.dir / "a.pm7");
  std::string b = writePwmx(box.dir / "b.pwmx");
  std::ostringstream out;
  // Warnings go into the same stream as the output paths, so the exact comparison below also shows
  // that there were none.
  auto s = WriteReports("-auto", "Standard Resin", {a, b}, out, out);
  ASSERT_TRUE(s.ok()) << s.error().Message();
  std::string ra = (box.dir / "a-report.html").string(), rb = (box.dir / "b-report.html").string();
  EXPECT_EQ(out.str(), ra + "\n" + rb + "\n");
  auto page = core::ReadFile(ra);
  ASSERT_TRUE(page.ok());
  EXPECT_NE(page->find("data:image/png;base64,"), std::string::npos);
  EXPECT_TRUE(fs::exists(rb));
}

TEST(BatchReport, AnUnknownResinIsReportedBeforeAnyFaultOfTheFiles) {
  Sandbox box;
  std::ostringstream out;
  // Resin names match by exact case, so this one is not found. The missing input would fail too,
  // but the store and the resin name are judged before the result of opening it.
  auto s = WriteReports("out.html", "standard resin", {"/nonexistent/x.pm7"}, out, out);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), "no resin profile named \"standard resin\"");
}

TEST(BatchReport, FirstFailingInputStopsTheRunAndEarlierReportsStay) {
  Sandbox box;
  std::string a = writePm7(box.dir / "a.pm7");
  std::string c = writePm7(box.dir / "c.pm7");
  std::string bad = (box.dir / "broken.pm7").string();
  // The extension is a valid one, so planning accepts the file and the fault appears when its turn
  // comes, after the first report is written.
  ASSERT_TRUE(core::WriteFileDirect(bad, "not an archive").ok());
  std::ostringstream out, err;
  // An empty resin name means a report without a profile, not an error. With three inputs the name
  // x.html is unused and the reports go next to their inputs.
  auto s = WriteReports("x.html", "", {a, bad, c}, out, err);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().Message().find("broken.pm7"), std::string::npos) << s.error().Message();
  EXPECT_TRUE(fs::exists(box.dir / "a-report.html"));
  EXPECT_FALSE(fs::exists(box.dir / "broken-report.html"));
  EXPECT_FALSE(fs::exists(box.dir / "c-report.html"));
  // Reports are written to a temporary and then moved into place; a failed run must not leave one
  // behind.
  EXPECT_TRUE(core::TemporariesIn(box.dir).empty());
  EXPECT_EQ(out.str(), (box.dir / "a-report.html").string() + "\n");
  EXPECT_EQ(err.str(), "");
}

// The batch run works without a display and reports errors as the program's.
TEST(BatchReport, ExecutableRunsWithoutADisplay) {
  Sandbox box;
  std::string a = writePm7(box.dir / "a.pm7");
  std::string cmd = std::string("env -u DISPLAY ") + QUILLOMER_EXE + " -report " +
                    (box.dir / "r.html").string() + " " + a + " >/dev/null 2>&1";
  // std::system returns a wait status, from which WEXITSTATUS takes the program's own exit code.
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
  EXPECT_TRUE(fs::exists(box.dir / "r.html"));
  std::string missing = std::string(QUILLOMER_EXE) + " -report r.html /nonexistent/q.pm7 2>" +
                        (box.dir / "err.txt").string();
  EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 1);
  auto err = core::ReadFile(box.dir / "err.txt");
  EXPECT_EQ(err->rfind("Quillomer: ", 0), 0u) << *err;
}

// Files that cannot be printed get a report and a warning saying why, never
// "Nothing to fix.", through the program as a user runs it.
TEST(BatchReport, FilesThatCannotPrintAreFlaggedInTheReportAndTheOutput) {
  Sandbox box;
  // The cases spoil one value at a time: no layers, then six layers of zero thickness, then six of
  // 0.05 mm with nothing lit.
  struct Case {
    const char* name;
    int layers;
    float thickness;
    int litPixels;
    std::string why;
  } cases[] = {
      {"empty.pwmx", 0, 0.05f, 5, "it has no layers"},
      {"flat.pwmx", 6, 0, 5, "its layers have no thickness, so it is 0 mm tall"},
      {"blank.pwmx", 6, 0.05f, 0, "none of its layers has anything lit, so its volume is 0 ml"},
  };
  for (const Case& c : cases) {
    pws::TestFile f;
    std::vector<uint8_t> img(16 * 8, 0);
    for (int x = 0; x < c.litPixels; ++x) img[3 * 16 + x] = 255;
    pws::TestLayer layer;
    layer.Image = pw0::Encode(img);
    layer.ThicknessMM = c.thickness;
    f.Layers.assign(c.layers, layer);
    // All cases write the same r.html, so each run has to replace the report of the one before;
    // looking for the case's own reason in the page proves that it did.
    const fs::path in = box.dir / c.name, out = box.dir / "r.html", err = box.dir / "err.txt";
    ASSERT_TRUE(pws::WriteTestFile(in, f).ok());
    std::string cmd = std::string(QUILLOMER_EXE) + " -report " + out.string() + " " + in.string() +
                      " >/dev/null 2>" + err.string();
    // A file that cannot be printed is still a successful report run, so the exit code stays 0 and
    // the reason goes to standard error.
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << c.name;
    EXPECT_EQ(core::ReadFile(err).value(),
              "Quillomer: " + in.string() + ": this file cannot be printed: " + c.why + "\n");
    auto page = core::ReadFile(out);
    ASSERT_TRUE(page.ok()) << c.name;
    EXPECT_NE(page->find("<b>Cannot print</b> This file cannot be printed: " + c.why + "."),
              std::string::npos)
        << c.name;
    EXPECT_EQ(page->find("Nothing to fix."), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace cli
