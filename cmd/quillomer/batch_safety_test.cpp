// The batch runs as a user meets them, through the executable: command lines
// that cannot mean what they say are refused before any file is touched,
// outputs replace their targets only when complete, and problems with the
// resin store are told as what they are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "mesh/models.h"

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
      // Sizes no print can have.
      {"-slice x.pm7 -layer-height 5 a.stl", 2,
       "-layer-height 5 mm: the Anycubic Photon Mono M7 prints layers of 0.01–0.2 mm"},
      {"-slice x.pm7 -layer-height 1e30 a.stl", 2,
       "-layer-height 1e+30 mm: the Anycubic Photon Mono M7 prints layers of 0.01–0.2 mm"},
      {"-slice x.pm7 -layer-height 0.0001 a.stl", 2,
       "-layer-height 0.0001 mm: the Anycubic Photon Mono M7 prints layers of 0.01–0.2 mm"},
      {"-slice x.pm7 -lift 1e9 a.stl", 2,
       "-lift 1e+09 mm: the Anycubic Photon Mono M7 builds at most 230 mm high"},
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

// What an attacker or an earlier run left where outputs had their
// temporaries (out.pm7.part, r.html.tmp, o.stl.tmp): a link to another
// file, a hard link to it, a folder. Each run writes its own output and
// exits 0; nothing else in the folder changes.
TEST(BatchSafety, WhatLiesAtTheOldTemporaryNamesIsLeftAlone) {
  struct Output {
    std::string args, output, oldTemporary;
  } outputs[] = {
      {"-no-supports -slice out.pm7 a.stl", "out.pm7", "out.pm7.part"},
      {"-report r.html a.pm7", "r.html", "r.html.tmp"},
      {"-orient o.stl a.stl", "o.stl", "o.stl.tmp"},
  };
  const std::string planted[] = {"symbolic link", "hard link", "folder"};
  for (const Output& o : outputs) {
    for (const std::string& kind : planted) {
      Box box;
      box.put("a.stl", cubeSTL(8));
      box.put("a.pm7", pm7Bytes());
      box.put("victim.txt", "precious");
      const fs::path at = box / o.oldTemporary;
      if (kind == "symbolic link") fs::create_symlink("victim.txt", at);
      if (kind == "hard link") fs::create_hard_link(box / "victim.txt", at);
      if (kind == "folder") fs::create_directories(at / "inside");
      auto before = box.files();
      Outcome r = box.run(o.args);
      EXPECT_EQ(r.status, 0) << o.args << ", " << kind << "\n" << r.err;
      EXPECT_EQ(r.err, "") << o.args << ", " << kind;
      auto after = box.files();
      ASSERT_EQ(after.count(o.output), 1u) << o.args << ", " << kind;
      after.erase(o.output);
      EXPECT_EQ(after, before) << o.args << ", " << kind << ": something else changed";
      EXPECT_EQ(core::ReadFile(box / "victim.txt").value(), "precious");
      EXPECT_EQ(fs::is_symlink(at), kind == "symbolic link");
    }
  }
}

// Two runs writing one output at the same moment, again and again: the
// output is always exactly the bytes of one of them, and that one exited 0;
// a run that exits 1 says why in one line, and no temporary stays.
TEST(BatchSafety, TwoRunsWritingOneOutputNeverMixTheirBytes) {
  Box box;
  box.put("a.stl", cubeSTL(8));
  box.put("b.stl", cubeSTL(12, 40));
  ASSERT_EQ(box.run("-no-supports -slice a.pm7 a.stl").status, 0);
  ASSERT_EQ(box.run("-no-supports -slice b.pm7 b.stl").status, 0);
  const std::string bytesA = core::ReadFile(box / "a.pm7").value();
  const std::string bytesB = core::ReadFile(box / "b.pm7").value();
  ASSERT_NE(bytesA, bytesB);
  const std::string run = std::string(QUILLOMER_EXE) + " -no-supports -slice out.pm7 ";
  const std::string cmd = "cd " + box.path().string() +
                          " && export XDG_CONFIG_HOME=" + (box / "config").string() + " && { { " +
                          run + "a.stl >/dev/null 2>ea; echo $? >sa; } & { " + run +
                          "b.stl >/dev/null 2>eb; echo $? >sb; } & wait; }";
  for (int round = 0; round < 8; ++round) {
    ASSERT_EQ(std::system(("bash -c '" + cmd + "'").c_str()), 0);
    const std::string out = core::ReadFile(box / "out.pm7").value();
    const int statusA = std::stoi(core::ReadFile(box / "sa").value());
    const int statusB = std::stoi(core::ReadFile(box / "sb").value());
    const bool isA = out == bytesA, isB = out == bytesB;
    EXPECT_TRUE(isA || isB) << "round " << round << ": the output is neither run's file";
    if (isA) EXPECT_EQ(statusA, 0) << "round " << round;
    if (isB) EXPECT_EQ(statusB, 0) << "round " << round;
    for (const char* err : {"ea", "eb"}) {
      const std::string text = core::ReadFile(box / err).value();
      EXPECT_TRUE(text.empty() || text ==
                                      "Quillomer: cannot write out.pm7: another program "
                                      "replaced the file at the same moment, so it does not "
                                      "hold what this run wrote\n")
          << "round " << round << ": " << text;
    }
    EXPECT_TRUE(box.Temporaries().empty()) << "round " << round;
  }
}

// A full disk, made with a small file-size limit: the write fails with a
// message naming the output and status 1, the old output stays as it was
// and no temporary is left behind.
TEST(BatchSafety, AFullDiskKeepsTheOldOutputAndLeavesNoTemporary) {
  struct Case {
    std::string args, output;
  } cases[] = {
      {"-report r.html a.pm7", "r.html"},
      {"-orient o.stl round.stl", "o.stl"},
      {"-no-supports -slice s.pm7 a.stl", "s.pm7"},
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
    EXPECT_EQ(full.err, "Quillomer: cannot write " + c.output + ": File too large\n") << c.args;
    EXPECT_EQ(full.out, "") << c.args;
    EXPECT_EQ(box.files(), before) << c.args;
  }
}

// Out of memory wherever it strikes (the calling thread, a pool thread of a
// loop, the layer compression's own thread), made by address-space limits
// that fail at different stages: each run ends with one line and status 1,
// or succeeds; none is killed, and no temporary stays.
TEST(BatchSafety, OutOfMemoryAnywhereEndsTheRunWithItsMessage) {
  if (core::kSanitized) GTEST_SKIP() << "no address-space limit under a sanitizer";
  Box box;
  box.put("ball.stl", mesh::Sphere({40, 40, 40}, 40, 300, 150).STLBytes("ball"));
  for (const char* limit : {"700000", "900000", "1100000"}) {
    Outcome r = box.run("-slice out.pm7 ball.stl", "", std::string("ulimit -v ") + limit);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << limit << ": status " << r.status << "\n"
                                                << r.err;
    if (r.status == 1) {
      EXPECT_TRUE(r.err.starts_with("Quillomer: ")) << limit << ": " << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << limit << ": " << r.err;
    }
    EXPECT_TRUE(box.Temporaries().empty()) << limit;
  }
}

TEST(BatchSafety, ResinStoreProblemsAreToldAsWhatTheyAre) {
  struct Case {
    std::string name;
    std::string env;     // empty: the box's configuration folder
    bool brokenProfile;  // a user profile file that does not load (a huge one with "huge")
    std::string args;
    int status;
    std::string wantErr;  // in the error output; empty: no error output
  } cases[] = {
      {"broken profile, slice", "", true, "-no-supports -slice s.pm7 a.stl", 1, "Quillomer: /"},
      // The store is used; only the file is skipped, and it says why.
      {"broken profile, report", "", true, "-report r.html a.pm7", 0, "Quillomer: skipped /"},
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
      {"huge profile, report", "", true, "-report r.html a.pm7", 0,
       "/broken.yaml: too large (3.0 GB; at most 1.0 MB)\n"},
      {"huge profile, slice", "", true, "-no-supports -slice s.pm7 a.stl", 1,
       "/broken.yaml: too large (3.0 GB; at most 1.0 MB)\n"},
  };
  for (const Case& c : cases) {
    Box box;
    fixtures(box);
    fs::create_directories(box / "home");
    if (c.brokenProfile) {
      fs::create_directories(box.path() / "config/Quillomer/resins");
      box.put("config/Quillomer/resins/broken.yaml", "name: [unclosed\n");
      if (c.name.starts_with("huge")) {
        fs::resize_file(box / "config/Quillomer/resins/broken.yaml", uint64_t(3) << 30);
      }
    }
    Outcome r = box.run(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    if (c.wantErr.empty()) {
      EXPECT_EQ(r.err, "") << c.name;
    } else {
      EXPECT_NE(r.err.find(c.wantErr), std::string::npos) << c.name << "\n" << r.err;
    }
    EXPECT_EQ(r.err.find("no resin profile named"), std::string::npos) << c.name;
    if (c.brokenProfile && !c.name.starts_with("huge")) {
      EXPECT_NE(r.err.find("/config/Quillomer/resins/broken.yaml: line 2, column 1: "),
                std::string::npos)
          << c.name << "\n"
          << r.err;
      EXPECT_EQ(r.err.find("yaml-cpp"), std::string::npos) << c.name << "\n" << r.err;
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
      {"one triangle", "", "-no-supports -slice out.pm7 m.stl", "m.stl: the model has no volume"},
      {"flat square", "", "-slice out.pm7 m.stl", "m.stl: the model has no volume"},
      {"no triangles", "", "-orient out.stl m.stl", "m.stl: the model has no volume"},
      {"near the float limit", "", "-orient out.stl m.stl",
       "m.stl: the model's coordinates are too large to work with (it measures 3e+38 × 3e+38 × "
       "3e+38 mm)"},
      {"near the float limit, slice", "", "-slice out.pm7 m.stl",
       "m.stl: the model's coordinates are too large to work with (it measures 3e+38 × 3e+38 × "
       "3e+38 mm)"},
      {"a cube of 1e37 mm", "", "-orient out.stl m.stl",
       "m.stl: the model's coordinates are too large to work with (it measures 1e+37 × 1e+37 × "
       "1e+37 mm)"},
      {"a box and a stray part at 1e38", "", "-slice out.pm7 m.stl",
       "m.stl: the model's coordinates are too large to work with (it measures 1e+38 × 1e+38 × "
       "1e+38 mm)"},
      {"a rod of 5 x 5 x 1e6 mm", "", "-slice out.pm7 m.stl",
       "m.stl: the model is far larger than any printer's build volume (it measures 5 × 5 × "
       "1000000 mm)"},
      {"a rod of 5 x 5 x 1e6 mm, orient", "", "-orient out.stl m.stl",
       "m.stl: the model is far larger than any printer's build volume (it measures 5 × 5 × "
       "1000000 mm)"},
      {"a resin whose layer height the printer cannot print", cubeSTL(8),
       "-resin Thick -slice out.pm7 m.stl",
       "the layer height 0.3 mm of \"Thick\": the Anycubic Photon Mono M7 prints layers of "
       "0.01–0.2 mm; give -layer-height"},
      {"binary STL cut short", cubeSTL(8).substr(0, 300), "-orient out.stl m.stl",
       "m.stl: not an STL file"},
  };
  auto cuboid = [](float x0, float y0, float z0, float x1, float y1, float z1) {
    mesh::Mesh b;
    b.Prism({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, z0, z1);
    return b;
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
      c.model = cuboid(0, 0, 0, 3e38f, 3e38f, 3e38f).STLBytes("huge");
    } else if (c.name == "a cube of 1e37 mm") {
      c.model = cuboid(0, 0, 0, 1e37f, 1e37f, 1e37f).STLBytes("huge");
    } else if (c.name == "a box and a stray part at 1e38") {
      m = cuboid(0, 0, 0, 20, 20, 20);
      m.Append(cuboid(1e38f, 1e38f, 1e38f, 1.0001e38f, 1.0001e38f, 1.0001e38f));
      c.model = m.STLBytes("stray");
    } else if (c.name.starts_with("a rod")) {
      c.model = cuboid(0, 0, 0, 5, 5, 1e6f).STLBytes("rod");
    }
    Box box;
    box.put("m.stl", c.model);
    fs::create_directories(box.path() / "config/Quillomer/resins");
    box.put("config/Quillomer/resins/thick.yaml",
            "name: Thick\nprice: 20\nbottle_ml: 500\npresets:\n  - layer_height: 0.3\n"
            "    exposure: 3\n");
    Outcome r = box.run(c.args);
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err, "Quillomer: " + c.want + "\n") << c.name;
    EXPECT_FALSE(fs::exists(box / "out.pm7")) << c.name;
    EXPECT_FALSE(fs::exists(box / "out.stl")) << c.name;
    EXPECT_TRUE(box.Temporaries().empty()) << c.name;
  }
}

// A closed box with a sealed void in which a ball floats: the ball starts in
// mid-air whichever way the model is turned, so without supports the print
// always keeps an island.
std::string ballInABoxSTL() {
  mesh::Mesh m;
  m.Prism({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 20);
  mesh::Mesh hollow;
  hollow.Prism({{3, 3}, {17, 3}, {17, 17}, {3, 17}}, 3, 17);
  std::vector<mesh::Triangle> inward(hollow.T.begin(), hollow.T.end());
  for (mesh::Triangle& t : inward) std::swap(t[1], t[2]);
  m.Append(mesh::Mesh{hollow.V, mesh::List<mesh::Triangle>(std::move(inward))});
  m.Append(mesh::Sphere({10, 10, 10}, 3, 24, 12));
  return m.STLBytes("ball in a box");
}

// A print that the final check finds will fail is still written, and the
// run says why on standard error and ends with its own status, so that a
// script can tell it from a good one; a good print ends with 0.
TEST(BatchSafety, APrintThatWillFailIsWrittenAndEndsWithStatus3) {
  Box box;
  box.put("ball.stl", ballInABoxSTL());
  box.put("cube.stl", cubeSTL(8));
  Outcome failing = box.run("-no-supports -slice ball.pm7 ball.stl");
  EXPECT_EQ(failing.status, 3) << failing.err;
  EXPECT_NE(failing.out.find("ball.pm7: "), std::string::npos) << failing.out;
  EXPECT_NE(failing.err.find("ball.pm7: 1 island still starts in mid-air, first at layer "),
            std::string::npos)
      << failing.err;
  // Which island, and why it stays.
  EXPECT_NE(failing.err.find("\nball.pm7: island at layer "), std::string::npos) << failing.err;
  EXPECT_NE(failing.err.find(" mm²: the print has no supports\n"), std::string::npos)
      << failing.err;
  EXPECT_TRUE(fs::is_regular_file(box / "ball.pm7"));
  EXPECT_FALSE(fs::exists(box / "ball.pm7.part"));

  // Several inputs: every one is written, and one failing print is enough.
  Outcome both = box.run("-no-supports -slice -auto cube.stl ball.stl");
  EXPECT_EQ(both.status, 3) << both.err;
  EXPECT_TRUE(fs::is_regular_file(box / "cube.pm7"));
  EXPECT_EQ(both.err.find("cube.pm7"), std::string::npos) << both.err;

  Outcome good = box.run("-no-supports -slice cube.pm7 cube.stl");
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err, "");
}

// The print with the most holes a layer can have: 20 layers of a 2000 x 2000
// single-pixel checkerboard, every unlit pixel a suction cup through all
// layers (2 million of them). Its report once took 4.1 GB; it now fits in
// 1 GiB of address space, threads and all.
TEST(BatchSafety, APrintOfTwoMillionCavitiesIsReportedWithinAGibibyte) {
  if (core::kSanitized) GTEST_SKIP() << "no address-space limit under a sanitizer";
  Box box;
  ASSERT_TRUE(pm7::testdata::Save(box / "checker.pm7", pm7::testdata::CheckerPrint()).ok());
  Outcome r = box.run("-report r.html checker.pm7", "", "ulimit -v 1048576");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(box / "r.html"));
}

}  // namespace
}  // namespace cli
