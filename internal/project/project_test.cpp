#include "project/project.h"
#include "core/testdir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>
#include <random>

#include "core/file.h"
#include "zip/zip.h"

namespace project {
namespace {

// A folder of this test process, removed when the process ends, so that
// concurrent runs never share files.
std::filesystem::path tempPath(const std::string& name) {
  static core::TestDir t("project_test");
  return t / name;
}

std::shared_ptr<mesh::Mesh> cube(float s) {
  auto m = std::make_shared<mesh::Mesh>();
  m->Prism({{0, 0}, {s, 0}, {s, s}, {0, s}}, 0, s);
  return m;
}

// Writes an archive with the given members.
void writeArchive(const std::filesystem::path& path,
                  const std::vector<std::pair<std::string, std::string>>& members) {
  std::string bytes;
  zip::Writer w(zip::StringSink(bytes));
  for (const auto& [name, data] : members) ASSERT_TRUE(w.Add(name, data).ok());
  ASSERT_TRUE(w.Finish().ok());
  ASSERT_TRUE(core::WriteFileDirect(path, bytes).ok());
}

// The JSON of an object that names its mesh member, with `extra` members
// appended.
std::string objectJSON(const std::string& file, const std::string& extra = "") {
  return R"({"File": ")" + file + R"(")" + extra + "}";
}

Project sample() {
  Project p;
  p.Printer = "Anycubic Photon Mono M7";
  p.Resin = "Grey <standard> & co";
  p.LayerH = 0.05;
  p.Settings.LayerHeight = 0.05;
  p.Settings.Exposure = 2.5;
  p.Settings.BottomExposure = 25;
  p.Settings.BottomLayers = 5;
  p.Settings.LiftHeight = 6;
  p.Settings.LiftSpeed = 2;
  p.Settings.BottomLiftHeight = 8;
  p.Settings.BottomLiftSpeed = 1.5;
  p.Settings.RetractSpeed = 4;
  p.Settings.Lift2Height = 3;
  p.Motion = 2;
  p.Prof = {"Fast", 0.8, 1.6, 0.5};
  p.Split = true;
  p.SplitCM2 = 2.1f;
  p.Selected = 1;
  p.Slice = "out/plate.pm7";
  auto shared = cube(10), other = cube(4);
  Object a;
  a.Name = "a.stl";
  a.Mesh = shared;
  a.Rot = mesh::AxisAngle({0, 0, 1}, 0.3);
  a.Scale = 1.5f;
  a.X = -12.25f;
  a.Supports = true;
  a.Base = "raft";
  a.Std = Size{"Mine", 0.35f, 2, 1, 2.2f, 9};
  a.ArmMM = 0;
  a.Drills = {{{1, 2, 3}, {0, 0, -1}, 2.5f}};
  a.NoHole = {{2, true}};
  support::Point pt;
  pt.P = {1, 2, 3};
  pt.Manual = true;
  pt.Mask = 2;
  a.SupAdd = {pt};
  a.SupRm = {{4, 5, 6}};
  a.Paint.assign(shared->T.size(), 0);
  a.Paint[3] = 3;
  a.Made = "supports";
  Object b = a;
  b.Name = "b \u2028 line.stl";
  b.Paint.clear();
  Object c;
  c.Name = "c.stl";
  c.Mesh = other;
  c.Hollow = true;
  c.WallMM = 1.5f;
  c.HoleMM = 3;
  p.Objects = {a, b, c};
  return p;
}

TEST(Project, RoundTripsWithSharedMeshesStoredOnce) {
  auto path = tempPath("plate.qlp");
  Project p = sample();
  ASSERT_TRUE(Save(path, &p).ok());
  EXPECT_TRUE(core::TemporariesIn(path.parent_path()).empty());
  EXPECT_EQ(p.Version, 1);
  EXPECT_EQ(p.Objects[0].File, "meshes/1.stl");
  EXPECT_EQ(p.Objects[1].File, "meshes/1.stl");
  EXPECT_EQ(p.Objects[2].File, "meshes/2.stl");

  auto z = zip::Reader::Open(path);
  ASSERT_TRUE(z.ok());
  EXPECT_EQ((*z)->Names(),
            (std::vector<std::string>{"meshes/1.stl", "meshes/2.stl", "project.json"}));
  (*z)->Close();

  auto back = Load(path);
  ASSERT_TRUE(back.ok()) << back.error().Message();
  EXPECT_EQ(back->Objects[0].Mesh, back->Objects[1].Mesh);
  EXPECT_NE(back->Objects[0].Mesh, back->Objects[2].Mesh);
  EXPECT_DOUBLE_EQ(back->Objects[0].Mesh->Volume(), 1000);
  EXPECT_DOUBLE_EQ(back->Objects[2].Mesh->Volume(), 64);
  EXPECT_EQ(back->Objects[0].Paint, p.Objects[0].Paint);
  ASSERT_TRUE(back->Objects[0].Std.has_value());
  EXPECT_EQ(back->Objects[0].Std->View().Name, "Mine");
  // Everything stored reads back: the description encodes identically.
  EXPECT_EQ(*EncodeJSON(*back), *EncodeJSON(p));
}

TEST(Project, JsonFollowsTheFileConventions) {
  Project p = sample();
  p.Version = 1;
  p.Objects[0].File = "meshes/1.stl";
  auto text = EncodeJSON(p);
  ASSERT_TRUE(text.ok());
  const std::string& j = *text;
  EXPECT_EQ(j.substr(0, 18), "{\n  \"Version\": 1,\n");
  EXPECT_EQ(j.substr(j.size() - 2), "}\n");
  EXPECT_NE(j.find("\"Resin\": \"Grey \\u003cstandard\\u003e \\u0026 co\""), std::string::npos);
  EXPECT_NE(j.find("b \\u2028 line.stl"), std::string::npos);
  EXPECT_NE(j.find("\"SplitCM2\": 2.1,"), std::string::npos);  // single-precision shortest
  EXPECT_NE(j.find("\"Scale\": 1.5,"), std::string::npos);
  EXPECT_NE(j.find("\"ArmMM\": 0,"), std::string::npos);
  EXPECT_EQ(j.find("\"PadD\""), std::string::npos);
  EXPECT_EQ(j.find("\"ClearMM\""), std::string::npos);
  // Only the painted object writes Paint, one byte per triangle (12 -> 16 chars).
  size_t first = j.find("\"Paint\": \"AAAAAwAAAAAAAAAA\"");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(j.find("\"Paint\"", first + 1), std::string::npos);
  // Two-stage fields are omitted when 0.
  EXPECT_NE(j.find("\"Lift2Height\": 3"), std::string::npos);
  EXPECT_EQ(j.find("\"Lift2Speed\""), std::string::npos);
  EXPECT_NE(j.find("\n      \"Name\": \"a.stl\",\n"), std::string::npos);

  Project empty;
  EXPECT_NE(EncodeJSON(empty)->find("\"Objects\": null\n}"), std::string::npos);
  Project bad = sample();
  bad.LayerH = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(EncodeJSON(bad).ok());
}

TEST(Project, DecodingIgnoresCaseAndUnknownKeysButNotWrongTypes) {
  auto p = DecodeJSON(R"({"version": 1, "PRINTER": "P", "unknown": [1, {"x": 2}],
      "Settings": {"layerheight": 0.03, "BottomLayers": 6}, "Objects": [{"name": "n", "Scale": null,
      "Rot": [1, 2], "SupAdd": [{"P": [1, 2, 3], "Mask": 3}]}]})");
  ASSERT_TRUE(p.ok()) << p.error().Message();
  EXPECT_EQ(p->Version, 1);
  EXPECT_EQ(p->Printer, "P");
  EXPECT_EQ(p->Settings.LayerHeight, 0.03);
  EXPECT_EQ(p->Settings.BottomLayers, 6);
  ASSERT_EQ(p->Objects.size(), 1u);
  EXPECT_EQ(p->Objects[0].Name, "n");
  EXPECT_EQ(p->Objects[0].Rot.M, (std::array<float, 9>{1, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(p->Objects[0].SupAdd[0].Mask, 3);
  EXPECT_FALSE(p->Objects[0].ArmMM.has_value());

  for (const char* bad :
       {R"({"Version": "1"})", R"({"Version": 1.5})", R"({"Objects": {}})",
        R"({"Objects": [{"Scale": true}]})", R"({"Objects": [{"Paint": "a"}]})",
        R"({"Objects": [{"SupAdd": [{"Mask": 300}]}]})", R"({"LayerH": 1e999})", "[1]", "{"}) {
    auto r = DecodeJSON(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error().Message().find("json.exception"), std::string::npos) << r.error().Message();
  }
  // Where the text stops being JSON, in words for the user, not the parser's.
  struct {
    const char* text;
    const char* want;
  } told[] = {
      {"{",
       "the project description (project.json) is not valid JSON at line 1, column 2: the file "
       "is damaged or is no Quillomer project"},
      {"{\"Version\": 1,\n \"Objects\": [}",
       "the project description (project.json) is not valid JSON at line 2, column 14: the file "
       "is damaged or is no Quillomer project"},
  };
  for (const auto& t : told) EXPECT_EQ(DecodeJSON(t.text).error().Message(), t.want) << t.text;
}

TEST(Project, SaveFailsOnAMissingMeshAndWritesNothing) {
  auto path = tempPath("nomesh.qlp");
  Project p = sample();
  p.Objects[2].Mesh.reset();
  auto s = Save(path, &p);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), "object 3 has no mesh");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(core::TemporariesIn(path.parent_path()).empty());
  Project none;
  s = Save(path, &none);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), "project holds no objects");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Project, LoadRejectsBadArchives) {
  std::string stl = cube(3)->STLBytes("x");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> members;
    std::string want;  // the message, or a prefix ending in ": "
  };
  std::vector<Case> cases = {
      {"newer.qlp",
       {{"meshes/1.stl", stl},
        {"project.json", R"({"Version": 2, "Objects": [{"File": "meshes/1.stl"}]})"}},
       "newer.qlp was written by a newer quillomer (format 2)"},
      {"nojson.qlp", {{"meshes/1.stl", stl}}, "nojson.qlp: "},
      {"empty.qlp",
       {{"project.json", R"({"Version": 1, "Objects": []})"}},
       "empty.qlp holds no objects"},
      {"badjson.qlp", {{"project.json", "{\"Version\": "}}, "badjson.qlp: "},
      {"nomember.qlp",
       {{"project.json", R"({"Objects": [{"File": "../../etc/passwd"}]})"}},
       "nomember.qlp: zip: "},
      {"badstl.qlp",
       {{"meshes/1.stl", "solid x\nfacet"},
        {"project.json", R"({"Objects": [{"File": "meshes/1.stl"}]})"}},
       "meshes/1.stl: "},
  };
  for (const Case& c : cases) {
    auto path = tempPath(c.name);
    writeArchive(path, c.members);
    auto r = Load(path);
    ASSERT_FALSE(r.ok()) << c.name;
    if (c.want.ends_with(": ")) {
      EXPECT_EQ(r.error().Message().substr(0, c.want.size()), c.want) << r.error().Message();
    } else {
      EXPECT_EQ(r.error().Message(), c.want);
    }
  }
  auto notZip = tempPath("plain.qlp");
  ASSERT_TRUE(core::WriteFileDirect(notZip, "not an archive").ok());
  EXPECT_FALSE(Load(notZip).ok());
}

TEST(Project, LoadClampsSelectionAndDropsPaintOfTheWrongLength) {
  std::string stl = cube(3)->STLBytes("x");
  struct Case {
    int selected, want;
  };
  for (Case c : {Case{7, 2}, Case{-1, 0}, Case{1, 1}}) {
    std::string json =
        R"({"Selected": )" + std::to_string(c.selected) +
        R"(, "Objects": [{"File": "m"}, {"File": "m", "Paint": "AAE="}, {"File": "m"}]})";
    auto path = tempPath("sel.qlp");
    writeArchive(path, {{"m", stl}, {"project.json", json}});
    auto r = Load(path);
    ASSERT_TRUE(r.ok()) << r.error().Message();
    EXPECT_EQ(r->Selected, c.want);
    EXPECT_TRUE(r->Objects[1].Paint.empty());
    EXPECT_EQ(r->Version, 0);
  }
}

// A binary STL of `triangles` triangles whose corners are all 0, deflated
// piece by piece, so that a gigabyte never has to be held.
zip::Compressed zeroMesh(const std::string& name, uint32_t triangles) {
  zip::Compressed c;
  c.Name = name;
  std::string head(84, '\0');
  for (int k = 0; k < 4; ++k) head[80 + k] = static_cast<char>((triangles >> (8 * k)) & 0xFF);
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
  const std::string zeros(1 << 20, '\0');
  uint64_t left = uint64_t(triangles) * 50;
  uLong crc = crc32(0, nullptr, 0);
  char out[1 << 16];
  auto feed = [&](const std::string& in, size_t n, int flush) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(n);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(n));
    do {
      zs.next_out = reinterpret_cast<Bytef*>(out);
      zs.avail_out = sizeof out;
      deflate(&zs, flush);
      c.Data.append(out, sizeof out - zs.avail_out);
    } while (zs.avail_out == 0);
  };
  feed(head, head.size(), Z_NO_FLUSH);
  while (left > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
    left -= n;
    feed(zeros, n, left == 0 ? Z_FINISH : Z_NO_FLUSH);
  }
  deflateEnd(&zs);
  c.CRC = static_cast<uint32_t>(crc);
  c.Size = 84 + uint64_t(triangles) * 50;
  return c;
}

// How a load in a child process ended.
struct Outcome {
  bool exited = false;  // ended by itself, not by a signal
  int status = -1;      // 0 refused, 3 loaded
  std::string message;
};

// Loads the project in a child process limited to 1 GiB of address space.
// Sanitizers reserve more address space than that: there the load runs in
// this process, without a limit.
Outcome loadWithinAGibibyte(const std::filesystem::path& path) {
  if (core::kSanitized) {
    auto r = Load(path);
    return {true, r.ok() ? 3 : 0, r.ok() ? "loaded" : r.error().Message()};
  }
  const std::filesystem::path said = path.string() + ".said";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit lim{rlim_t(1) << 30, rlim_t(1) << 30};
    ::setrlimit(RLIMIT_AS, &lim);
    auto r = Load(path);
    (void)core::WriteFileDirect(said, r.ok() ? "loaded" : r.error().Message());
    ::_exit(r.ok() ? 3 : 0);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  Outcome o;
  o.exited = WIFEXITED(st);
  o.status = o.exited ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  auto text = core::ReadFile(said);
  if (text.ok()) o.message = *text;
  return o;
}

// Projects damaged or made up as an attacker would, each refused with its
// field named within 1 GiB of address space; none aborts or runs out of
// memory. Before these checks the first took 12 GB, the fourth 3 GB and the
// fifth ran out of memory, and the last five loaded.
TEST(Project, DamagedProjectsAreRefusedWithinAGibibyteNamingTheField) {
  const std::string stl = cube(3)->STLBytes("x");
  const std::string settings =
      R"("LayerHeight": 0.05, "Exposure": 2.5, "BottomExposure": 25, "BottomLayers": 4,
      "LiftHeight": 6, "LiftSpeed": 2, "BottomLiftHeight": 8, "BottomLiftSpeed": 1.5,
      "RetractSpeed": 4)";
  auto withObject = [](const std::string& extra, const std::string& top = "") {
    return "{" + top + R"("Objects": [)" + objectJSON("meshes/1.stl", extra) + "]}";
  };
  auto repeated = [](const std::string& open, const std::string& item, size_t n,
                     const std::string& close) {
    std::string s = open;
    s.reserve(open.size() + item.size() * n + close.size());
    for (size_t i = 0; i < n; ++i) s += item;
    if (n > 0 && s.back() == ',') s.pop_back();
    return s + close;
  };
  struct Case {
    const char* name;
    std::function<std::string()> json;  // the description
    std::string want;                   // the start of the message after the file name
    std::function<zip::Compressed()> mesh = nullptr;  // meshes/1.stl, a cube when none
  };
  const Case cases[] = {
      {"20 million empty objects",
       [&] { return repeated(R"({"Objects": [)", "{},", 20000000, "]}"); },
       "Objects: more than 1000 objects, more than a plate holds"},
      {"a million objects sharing one mesh",
       [&] {
         return repeated(R"({"Objects": [)", objectJSON("meshes/1.stl") + ",", 1000000, "]}");
       },
       "Objects: more than 1000 objects"},
      {"nesting 30 million levels deep",
       [&] {
         return R"({"Printer": )" + std::string(30000000, '[') + std::string(30000000, ']') + "}";
       },
       "Printer[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]: nested more than 16 levels deep"},
      {"a 1 MB mesh member inflating to 1 GB", [&] { return withObject(""); },
       "meshes/1.stl: inflates to 1000000084 bytes from",
       [] { return zeroMesh("meshes/1.stl", 20000000); }},
      {"a mesh of collapsed triangles", [&] { return withObject(""); },
       "meshes/1.stl: no triangles", [] { return zeroMesh("meshes/1.stl", 1000); }},
      {"20000 hand-added supports",
       [&] { return withObject(repeated(R"(, "SupAdd": [)", "{},", 20000, "]")); },
       "Objects[0].SupAdd: more than 10000 entries"},
      {"a support size of a million sides",
       [&] {
         return withObject(
             R"(, "Std": {"TipD": 0.4, "TipLen": 2, "ShaftD": 1.2, "BaseD": 2.6, "Sides": 1000000})");
       },
       "Objects[0].Std.Sides: 1000000 is outside 3 to 64"},
      {"exposure -5",
       [&] {
         return withObject("",
                           R"("Motion": 2, "Settings": {)" + settings + R"(, "Exposure": -5},)");
       },
       "Settings.Exposure: -5 s is not above 0"},
      {"zero speeds",
       [&] {
         return withObject("", R"("Motion": 2, "Settings": {)" + settings +
                                   R"(, "LiftSpeed": 0, "RetractSpeed": 0},)");
       },
       "Settings.LiftSpeed: 0 mm/s is not above 0"},
      {"Rot all zero", [&] { return withObject(R"(, "Rot": [0, 0, 0, 0, 0, 0, 0, 0, 0])"); },
       "Objects[0].Rot: not a rotation"},
      {"Scale 1e30", [&] { return withObject(R"(, "Scale": 1e30)"); },
       "Objects[0].Scale: 1e+30 makes the model 3e+30 mm across, outside 0.001 to 10000 mm"},
      {"X 1e30", [&] { return withObject(R"(, "X": 1e30)"); },
       "Objects[0].X: 1e+30 mm is outside -1000 to 1000 mm"},
      {"a name that climbs out of its folder",
       [&] { return withObject(R"(, "Name": "../../.bashrc")"); },
       "Objects[0].Name: \"../../.bashrc\" is not a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = tempPath("damaged.qlp");
    {
      std::string bytes;
      zip::Writer w(zip::StringSink(bytes));
      ASSERT_TRUE((c.mesh ? w.Add(c.mesh()) : w.Add("meshes/1.stl", stl)).ok());
      ASSERT_TRUE(w.Add("project.json", c.json()).ok());
      ASSERT_TRUE(w.Finish().ok());
      ASSERT_TRUE(core::WriteFileDirect(path, bytes).ok());
    }
    const Outcome o = loadWithinAGibibyte(path);
    EXPECT_TRUE(o.exited) << "ended by signal " << o.status - 128;
    EXPECT_EQ(o.status, 0) << o.message;
    const std::string want = "damaged.qlp: " + c.want;
    EXPECT_EQ(o.message.substr(0, want.size()), want) << o.message;
  }
}

TEST(Project, PrintProfileFallsBackToTheBuiltinList) {
  struct Case {
    prep::Profile prof;
    int64_t index;
    std::string want;
  };
  for (const Case& c : {Case{{"Mine", 1, 1, 1}, 0, "Mine"}, Case{{"", 1, 1, 1}, 0, "Slow & safe"},
                        Case{{"Mine", 1, 0, 1}, 2, "Fast"}, Case{{"Mine", 1, 1, -1}, 5, "Balanced"},
                        Case{{}, -1, "Balanced"}}) {
    Project p;
    p.Prof = c.prof;
    p.Profile = c.index;
    EXPECT_EQ(p.PrintProfile().Name, c.want);
  }
}

}  // namespace
}  // namespace project
