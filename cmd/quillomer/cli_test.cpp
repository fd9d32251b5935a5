/*
 * Runs Main inside the test process with string streams and checks status and text, then tests
 * FlagSet and OutputPath on their own. The last test starts the built program instead, since the
 * window start is to be seen as a user sees it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "batch.h"
#include "cli.h"
#include "flags.h"

namespace cli {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// The arguments must lead to a message or a batch job; with neither, Main would go on to
// RunWindow.
Outcome run(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = Main(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLine, VersionWinsOverEverythingElse) {
  // No model.stl is needed: the version is answered before the batch arguments are looked at.
  Outcome r = run({"-version", "-slice", "out.pm7", "model.stl"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Quillomer v0.9.4\n");
  EXPECT_EQ(r.err, "");
}

TEST(CommandLine, BatchFlagWithoutFilesPrintsUsageWithStatus2) {
  for (const char* flag : {"-report", "-orient", "-slice"}) {
    // "out" is taken as the flag's value, which leaves no input files.
    Outcome r = run({flag, "out"});
    EXPECT_EQ(r.status, 2) << flag;
    EXPECT_EQ(r.err.rfind(UsageText(), 0), 0u) << flag;
  }
}

TEST(CommandLine, UsageNamesEveryExitStatus) {
  EXPECT_NE(UsageText().find("exit status: 0 done, 1 error, 2 bad command line, 3 written, but "
                             "the print will fail\n"),
            std::string::npos);
}

TEST(CommandLine, ParseFaultsGiveStatus2AndHelpGivesStatus0) {
  Outcome bad = run({"-nosuch"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("flag provided but not defined: -nosuch"), std::string::npos);
  EXPECT_NE(bad.err.find(UsageText()), std::string::npos);
  EXPECT_EQ(run({"-layer", "x"}).status, 2);
  Outcome help = run({"-h"});
  EXPECT_EQ(help.status, 0);
  // Without a back-quoted word the help shows the type, here "string"; -report shows "file" from
  // its description. Text defaults are quoted, numbers are not.
  EXPECT_NE(help.err.find("  -density string\n    \tsupport density for -slice: Sparse, Normal "
                          "or Dense (default \"Normal\")\n"),
            std::string::npos);
  EXPECT_NE(help.err.find("  -report file\n    \twrite an HTML report to file and exit"),
            std::string::npos);
  EXPECT_NE(help.err.find("  -lift float\n    \tgap between raft and model in mm for -slice "
                          "(default 5)\n"),
            std::string::npos);
}

TEST(Flags, ParsingStopsAtTheFirstFileArgument) {
  FlagSet fs;
  int64_t layer = 0;
  bool sw = false;
  std::string text;
  fs.Int("layer", &layer, "layer");
  fs.Switch("no-supports", &sw, "switch");
  fs.Text("resin", &text, "resin");
  // A switch takes no value, so "file.pm7" is the first file and ends the parsing. The "-layer"
  // after it stays an argument and layer keeps its 0.
  ASSERT_TRUE(fs.Parse({"--resin=A B", "-no-supports", "file.pm7", "-layer", "5"}).ok());
  EXPECT_EQ(text, "A B");
  EXPECT_TRUE(sw);
  EXPECT_EQ(layer, 0);
  EXPECT_EQ(fs.Args(), (std::vector<std::string>{"file.pm7", "-layer", "5"}));
  FlagSet fs2;
  fs2.Int("layer", &layer, "layer");
  // "--" ends the flags and is itself dropped, so "-x" counts as a file.
  ASSERT_TRUE(fs2.Parse({"-layer", "7", "--", "-x"}).ok());
  EXPECT_EQ(layer, 7);
  EXPECT_EQ(fs2.Args(), (std::vector<std::string>{"-x"}));
}

TEST(Flags, NumbersMayCarryASignButNothingElse) {
  // "-3" has to be read as the value of -layer although it starts with a dash. "1e999" is too
  // large for a double and is refused, not turned into infinity. Where ok is false, want is not
  // used.
  struct Case {
    std::string flag, value;
    bool ok;
    double want;
  } cases[] = {
      {"layer", "+5", true, 5},   {"layer", "-3", true, -3},  {"layer", "+-5", false, 0},
      {"layer", "+", false, 0},   {"layer", " 5", false, 0},  {"layer", "5x", false, 0},
      {"lift", "2.5", true, 2.5}, {"lift", "+1e1", true, 10}, {"lift", " 5", false, 0},
      {"lift", "nan", false, 0},  {"lift", "inf", false, 0},  {"lift", "1e999", false, 0},
  };
  for (const auto& c : cases) {
    FlagSet fs;
    int64_t layer = 0;
    double lift = 0;
    fs.Int("layer", &layer, "layer");
    fs.Real("lift", &lift, "lift");
    core::Status s = fs.Parse({"-" + c.flag, c.value});
    EXPECT_EQ(s.ok(), c.ok) << c.flag << " " << c.value;
    if (c.ok) {
      EXPECT_EQ(c.flag == "layer" ? static_cast<double>(layer) : lift, c.want) << c.value;
    }
  }
}

TEST(Batch, OutputNamesFollowTheInputsWhenAutoOrSeveral) {
  // n is the number of inputs: "out.html" holds for one, but with two each report is named after
  // its input. A dot in a folder name is no extension, with either kind of slash, and "-AUTO" is
  // an ordinary name because case counts.
  struct Case {
    std::string name, input;
    size_t n;
    std::string want;
  } cases[] = {
      {"-auto", "prints/boat.pm7", 1, "prints/boat-report.html"},
      {"out.html", "a/x.pm7", 2, "a/x-report.html"},
      {"out.html", "a/x.pm7", 1, "out.html"},
      {"-auto", "my.print/file", 1, "my.print/file-report.html"},
      {"-auto", "c:\\dir.x\\file", 1, "c:\\dir.x\\file-report.html"},
      {"-AUTO", "a.pm7", 1, "-AUTO"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputPath(c.name, c.input, c.n, "-report.html"), c.want) << c.input;
  }
}

}  // namespace
}  // namespace cli

namespace cli {
namespace {

// The window start needs a display; without one it fails the way users see.
TEST(CommandLine, WithoutADisplayTheWindowStartFailsWithStatus2) {
  // The order of the redirections matters: the error stream goes to the pipe first, and then
  // normal output is thrown away. Reversed, both would be lost.
  std::string cmd =
      std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + QUILLOMER_EXE + " 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  // pclose returns a wait status, from which WEXITSTATUS takes the program's own exit status.
  int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(out.find("Failed to initialize GLFW"), std::string::npos) << out;
}

}  // namespace
}  // namespace cli
