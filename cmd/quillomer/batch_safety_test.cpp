// The batch runs as a user meets them, through the executable: command lines
// that cannot mean what they say are refused before any file is touched,
// outputs replace their targets only when complete, and problems with the
// resin store are told as what they are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "core/file.h"
#include "core/testdir.h"
#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"
#include "format/pws/pws_testfile.h"
#include "mesh/mesh.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// A folder holding the fixtures, the configuration folder and the outputs.
struct Box : core::TestDir {
  Box() : core::TestDir("quillomer-safety") { fs::create_directories(path() / "config"); }

  // Runs the program in this folder with the arguments (shell words) after
  // env settings (such as "HOME={box}/x", {box} standing for the folder, or
  // "-u HOME") and a bash prelude (such as
  // "ulimit -f 64").
  Outcome run(const std::string& args, const std::string& env = "",
              const std::string& prelude = "") const {
    std::string envPart = env.empty() ? "XDG_CONFIG_HOME=" + (path() / "config").string() : env;
    for (size_t at; (at = envPart.find("{box}")) != std::string::npos;) {
      envPart.replace(at, 5, path().string());
    }
    std::string cmd = "cd " + path().string() + " && " + (prelude.empty() ? "" : prelude + "; ") +
                      "exec env " + envPart + " " + QUILLOMER_EXE + " " + args + " >" +
                      (path() / ".out").string() + " 2>" + (path() / ".err").string();
    std::string shell = "bash -c '" + cmd + "'";
    Outcome r;
    int st = std::system(shell.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = core::ReadFile(path() / ".out").value();
    r.err = core::ReadFile(path() / ".err").value();
    return r;
  }

  // Every entry below the folder (but the run's own captures) with its size
  // and a hash of its bytes.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(path())) {
      std::string name = fs::relative(e.path(), path()).string();
      // The configuration folder is made by opening the resin store.
      if (name == ".out" || name == ".err" || name.starts_with("config")) continue;
      if (!e.is_regular_file()) {
        out[name] = "(not a file)";
        continue;
      }
      std::string bytes = core::ReadFile(e.path()).value();
      out[name] = std::to_string(bytes.size()) + " bytes, hash " +
                  std::to_string(std::hash<std::string>{}(bytes));
    }
    return out;
  }

  void put(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(core::WriteFileDirect(path() / name, bytes).ok());
  }
};

std::string cubeSTL(float size, int sides = 4) {
  mesh::Mesh m;
  if (sides == 4) {
    m.Prism({{0, 0}, {size, 0}, {size, size}, {0, size}}, 0, size);
  } else {
    m.Frustum({0, 0, 0}, {0, 0, size}, size / 2, size / 2, sides);
  }
  return m.STLBytes("test");
}

std::string pm7Bytes() {
  pm7::testdata::Plate plate{200, 120, 3, 5};
  std::string out;
  EXPECT_TRUE(pm7::Write(zip::StringSink(out), pm7::testdata::MakeJob(plate, 12)).ok());
  return out;
}

void putPwmx(const Box& box, const std::string& name) {
  pws::TestFile f;
  f.ResX = 16;
  f.ResY = 8;
  std::vector<uint8_t> img(16 * 8, 0);
  for (int x = 4; x < 9; ++x) img[3 * 16 + x] = 255;
  pws::TestLayer layer;
  layer.Image = pw0::Encode(img);
  f.Layers.assign(4, layer);
  ASSERT_TRUE(pws::WriteTestFile(box.path() / name, f).ok());
}

// Fixtures every refusal case starts from.
void fixtures(const Box& box) {
  box.put("a.pm3", "the user's own print, not ours to replace");
  putPwmx(box, "b.pwmx");
  putPwmx(box, "a.pwmx");
  box.put("a.pm7", pm7Bytes());
  box.put("a.stl", cubeSTL(8));
  box.put("b.stl", cubeSTL(6));
  box.put("tiny.stl", cubeSTL(4));
  box.put("a-oriented.stl", cubeSTL(5));
  box.put("s.pm7", "an older print the user keeps");
  ASSERT_EQ(::mkfifo((box.path() / "pipe.stl").c_str(), 0600), 0);
  fs::create_directories(box.path() / "folder.html");
  ASSERT_EQ(::link((box.path() / "a.pm7").c_str(), (box.path() / "same.html").c_str()), 0);
}

TEST(BatchSafety, CommandLinesThatWouldLoseAFileAreRefusedBeforeAnyWork) {
  struct Case {
    std::string args;
    int status;
    std::string want;  // in the error output
  } cases[] = {
      // The output name left out: the first input would be replaced.
      {"-report a.pm3 b.pwmx", 1, "the output of -report must end in .html or .htm, not \"a.pm3\""},
      {"-slice a.stl b.stl", 1, "the output of -slice must end in .pm7, not \"a.stl\""},
      {"-slice a.stl b.stl tiny.stl", 1, "the output of -slice must end in .pm7, not \"a.stl\""},
      {"-orient a.stl b.stl", 1, "a.stl exists and is not a model oriented by Quillomer"},
      {"-report b.pwmx b.pwmx", 1, "the output of -report must end in .html or .htm"},
      // The same file under another name is still the input.
      {"-report same.html a.pm7", 1, "the output same.html would replace the input a.pm7"},
      {"-slice ./folder.html/../a.pm7 a.pm7", 1,
       "the output ./folder.html/../a.pm7 would replace the input a.pm7"},
      // -auto outputs that collide or that are later inputs.
      {"-report -auto a.pm3 a.pwmx", 1,
       "the inputs a.pm3 and a.pwmx would both be written to a-report.html"},
      {"-orient -auto a.stl a-oriented.stl", 1,
       "the output a-oriented.stl would replace the input a-oriented.stl"},
      {"-slice -auto a.stl a.pm7 b.stl", 1, "the output a.pm7 would replace the input a.pm7"},
      // Flags after the files.
      {"-slice s.pm7 tiny.stl -no-supports", 2, "flags go before the files: -no-supports"},
      {"-report r.html a.pm7 --resin=Tough", 2, "flags go before the files: --resin=Tough"},
      {"-slice -no-supports s.pm7 tiny.stl", 2,
       "-slice takes the output name next, not the flag -no-supports"},
      // Inputs are checked before the first output is written.
      {"-report r.html a.pm7 b.pwmx missing.pm7", 1, "open missing.pm7: No such file"},
      {"-slice -auto a.stl pipe.stl", 1, "open pipe.stl: not a regular file"},
      {"-orient out.stl /dev/zero", 1, "open /dev/zero: not a regular file"},
      {"-report r.html a.pm7 notes.txt", 1, "unsupported file type \".txt\""},
      // Outputs that cannot be written are known before any work.
      {"-report folder.html a.pm7", 1, "folder.html exists and is not a regular file"},
      {"-report nowhere/r.html a.pm7", 1,
       "cannot write nowhere/r.html: the folder nowhere does not exist"},
      // Negative sizes are usage errors.
      {"-slice x.pm7 -layer-height -0.05 a.stl", 2, "-layer-height must not be negative"},
      {"-slice x.pm7 -hollow -1 a.stl", 2, "-hollow must not be negative"},
      {"-slice x.pm7 -lift -2 a.stl", 2, "-lift must not be negative"},
  };
  for (const Case& c : cases) {
    Box box;
    fixtures(box);
    box.put("notes.txt", "hello");
    auto before = box.files();
    Outcome r = box.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find("Quillomer: " + c.want), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(box.files(), before) << c.args << ": a file was created or changed";
  }
}

// A full disk, made with a small file-size limit: the write fails with a
// message and status 1, the old output stays as it was and no temporary is
// left behind.
TEST(BatchSafety, AFullDiskKeepsTheOldOutputAndLeavesNoTemporary) {
  struct Case {
    std::string args, output, temporary;
  } cases[] = {
      {"-report r.html a.pm7", "r.html", "r.html.tmp"},
      {"-orient o.stl round.stl", "o.stl", "o.stl.tmp"},
      {"-no-supports -slice s.pm7 a.stl", "s.pm7", "s.pm7.part"},
  };
  for (const Case& c : cases) {
    Box box;
    fixtures(box);
    box.put("round.stl", cubeSTL(20, 2000));
    // The old output is one the run may replace: written by the same run.
    Outcome first = box.run(c.args);
    ASSERT_EQ(first.status, 0) << c.args << "\n" << first.err;
    std::string old = core::ReadFile(box / c.output).value();
    ASSERT_GT(old.size(), 8192u) << c.args;
    auto before = box.files();
    Outcome full = box.run(c.args, "", "ulimit -f 8");
    EXPECT_EQ(full.status, 1) << c.args << "\n" << full.err;
    EXPECT_NE(full.err.find("File too large"), std::string::npos) << c.args << "\n" << full.err;
    EXPECT_EQ(full.out, "") << c.args;
    EXPECT_FALSE(fs::exists(box / c.temporary)) << c.args;
    EXPECT_EQ(box.files(), before) << c.args;
  }
}

TEST(BatchSafety, ResinStoreProblemsAreToldAsWhatTheyAre) {
  struct Case {
    std::string name;
    std::string env;     // empty: the box's configuration folder
    bool brokenProfile;  // a user profile file that does not load
    std::string args;
    int status;
    std::string wantErr;  // in the error output; empty: no error output
  } cases[] = {
      {"broken profile, slice", "", true, "-no-supports -slice s.pm7 a.stl", 1,
       "resins: broken.yaml: "},
      {"broken profile, report", "", true, "-report r.html a.pm7", 0,
       "Quillomer: skipped resin store "},
      {"no home and no XDG folder", "-u HOME -u XDG_CONFIG_HOME", false,
       "-no-supports -slice s.pm7 a.stl", 0, ""},
      {"no home, report", "-u HOME -u XDG_CONFIG_HOME", false, "-report r.html a.pm7", 0, ""},
      {"relative XDG folder", "-u XDG_CONFIG_HOME HOME={box}/home XDG_CONFIG_HOME=rel", false,
       "-report r.html a.pm7", 0, ""},
      {"configuration folder is a file", "XDG_CONFIG_HOME={box}/a.pm3", false,
       "-no-supports -slice s.pm7 a.stl", 1, "/a.pm3/Quillomer/resins: create "},
      {"configuration folder is a file, report", "XDG_CONFIG_HOME={box}/a.pm3", false,
       "-report r.html a.pm7", 0, "Quillomer: skipped resin store "},
      {"relative home", "-u XDG_CONFIG_HOME HOME=home", false, "-report r.html a.pm7", 0, ""},
  };
  for (const Case& c : cases) {
    Box box;
    fixtures(box);
    fs::create_directories(box / "home");
    if (c.brokenProfile) {
      fs::create_directories(box.path() / "config/Quillomer/resins");
      box.put("config/Quillomer/resins/broken.yaml", "name: [unclosed\n");
    }
    Outcome r = box.run(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    if (c.wantErr.empty()) {
      EXPECT_EQ(r.err, "") << c.name;
    } else {
      EXPECT_NE(r.err.find(c.wantErr), std::string::npos) << c.name << "\n" << r.err;
    }
    EXPECT_EQ(r.err.find("no resin profile named"), std::string::npos) << c.name;
    if (c.brokenProfile) {
      EXPECT_NE(r.err.find("broken.yaml"), std::string::npos) << c.name << "\n" << r.err;
    }
    if (c.name == "relative XDG folder") {
      EXPECT_TRUE(fs::is_directory(box / "home/.config/Quillomer/resins")) << c.name;
      EXPECT_FALSE(fs::exists(box / "rel")) << c.name;
    }
    if (c.env.starts_with("-u HOME")) {
      EXPECT_FALSE(fs::exists(box / "Quillomer")) << c.name;
    }
  }
}

TEST(BatchSafety, WhatCannotWorkFailsBeforeTheWork) {
  struct Case {
    std::string name, model, args;
    std::string want;
  } cases[] = {
      {"too many layers", cubeSTL(8), "-no-supports -layer-height 0.0001 -slice out.pm7 m.stl",
       "m.stl: 80000 layers of 0.0001 mm are more than a .pm7 file can hold (65527)"},
      {"one triangle", "", "-no-supports -slice out.pm7 m.stl", "m.stl: the model has no volume"},
      {"flat square", "", "-slice out.pm7 m.stl", "m.stl: the model has no volume"},
      {"no triangles", "", "-orient out.stl m.stl", "m.stl: the model has no volume"},
      {"near the float limit", "", "-orient out.stl m.stl",
       "m.stl: turned and placed on the plate, the model's coordinates overflow single precision"},
      {"near the float limit, slice", "", "-slice out.pm7 m.stl",
       "m.stl: turned and placed on the plate, the model's coordinates overflow single precision"},
      {"binary STL cut short", cubeSTL(8).substr(0, 300), "-orient out.stl m.stl",
       "m.stl: not an STL file"},
  };
  for (Case c : cases) {
    mesh::Mesh m;
    if (c.name == "one triangle") {
      m.V = {{0, 0, 0}, {10, 0, 0}, {0, 10, 5}};
      m.T = {{0, 1, 2}};
      c.model = m.STLBytes("tri");
    } else if (c.name == "flat square") {
      m.V = {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}};
      m.T = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
      c.model = m.STLBytes("flat");
    } else if (c.name == "no triangles") {
      c.model = m.STLBytes("empty");
    } else if (c.name.starts_with("near the float limit")) {
      m.Prism({{0, 0}, {3e38f, 0}, {3e38f, 3e38f}, {0, 3e38f}}, 0, 3e38f);
      c.model = m.STLBytes("huge");
    }
    Box box;
    box.put("m.stl", c.model);
    Outcome r = box.run(c.args);
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find("Quillomer: " + c.want), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_FALSE(fs::exists(box / "out.pm7")) << c.name;
    EXPECT_FALSE(fs::exists(box / "out.stl")) << c.name;
    EXPECT_FALSE(fs::exists(box / "out.pm7.part")) << c.name;
  }
}

// The print with the most holes a layer can have: 20 layers of a 2000 x 2000
// single-pixel checkerboard, every unlit pixel a suction cup through all
// layers (2 million of them). Its report once took 4.1 GB; it now fits in
// 1 GiB of address space, threads and all.
TEST(BatchSafety, APrintOfTwoMillionCavitiesIsReportedWithinAGibibyte) {
#ifdef QUILLOMER_SANITIZED
  GTEST_SKIP() << "sanitizers reserve more address space than the limit";
#endif
  Box box;
  ASSERT_TRUE(pm7::testdata::Save(box / "checker.pm7", pm7::testdata::CheckerPrint()).ok());
  Outcome r = box.run("-report r.html checker.pm7", "", "ulimit -v 1048576");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(box / "r.html"));
}

}  // namespace
}  // namespace cli
