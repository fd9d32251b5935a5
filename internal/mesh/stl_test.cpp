#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/bytes.h"
#include "core/testdir.h"
#include "mesh/mesh.h"

namespace mesh {
namespace {

// A binary STL of the given triangles, built byte by byte.
std::string binary(const std::vector<std::array<Vec, 3>>& tris, std::string_view header = "") {
  std::string out(80, '\0');
  std::memcpy(out.data(), header.data(), header.size());
  core::PutU32(out, static_cast<uint32_t>(tris.size()));
  for (const auto& t : tris) {
    for (int k = 0; k < 3; ++k) core::PutF32(out, 0);
    for (const Vec& v : t) {
      core::PutF32(out, v.X);
      core::PutF32(out, v.Y);
      core::PutF32(out, v.Z);
    }
    core::PutU16(out, 0);
  }
  return out;
}

std::string errorOf(std::string_view data) {
  auto m = Parse(data);
  return m ? "" : m.error().Message();
}

TEST(STL, WriteThenReadGivesTheSameVerticesAndTrianglesBitForBit) {
  Mesh m;
  m.Frustum({1.1f, -2.3f, 0.7f}, {4.9f, 3.3f, 9.1f}, 1.7f, 0.4f, 13);
  m.Frustum({0, 0, 0}, {0, 0, 5}, 0, 2.5f, 7);
  std::ostringstream os;
  ASSERT_TRUE(m.WriteSTL(os, "part").ok());
  EXPECT_EQ(os.str(), m.STLBytes("part"));
  auto back = Parse(os.str());
  ASSERT_TRUE(back.ok()) << back.error().Message();
  // Every triangle keeps its corners bit for bit ...
  ASSERT_EQ(back->T.size(), m.T.size());
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto a = m.Tri(i), b = back->Tri(i);
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), sizeof(a))) << "triangle " << i;
  }
  // ... and a mesh read from STL comes back with identical lists.
  auto again = Parse(back->STLBytes("again"));
  ASSERT_TRUE(again.ok());
  ASSERT_EQ(again->V.size(), back->V.size());
  EXPECT_EQ(0, std::memcmp(again->V.data(), back->V.data(), back->V.size() * sizeof(Vec)));
  EXPECT_EQ(again->T.vec(), back->T.vec());
}

TEST(STL, HeaderHoldsTheNameCutTo80Bytes) {
  Mesh m;
  std::string part = m.STLBytes("part");
  ASSERT_EQ(part.size(), 84u);
  EXPECT_EQ(part.substr(0, 80), std::string("part") + std::string(76, '\0'));
  std::string longName(100, 'n');
  EXPECT_EQ(m.STLBytes(longName).substr(0, 80), std::string(80, 'n'));
}

TEST(STL, BinaryIsDecidedByLengthAndWelded) {
  auto empty = Parse(binary({}));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->T.size(), 0u);

  Vec a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{1, 1, 0}, negZero{-0.0f, 0, 0};
  auto m = Parse(binary({{a, b, c}, {b, d, c}, {a, b, a}, {negZero, b, d}}, "solid fake"));
  ASSERT_TRUE(m.ok()) << m.error().Message();
  EXPECT_EQ(m->V.size(), 4u);  // the degenerate triangle is dropped, -0 welds with 0
  EXPECT_EQ(m->T.vec(), (std::vector<Triangle>{{0, 1, 2}, {1, 3, 2}, {0, 1, 3}}));
}

// Binary records are welded on several threads; the vertex numbers and
// triangles must be those of the one-thread ASCII reader on the same
// triangles, over many chunks and with repeats, -0 and collapsed triangles.
TEST(STL, ParallelBinaryWeldMatchesTheOrderedReader) {
  std::vector<std::array<Vec, 3>> tris;
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Coordinates from a small lattice, so most corners repeat.
  auto corner = [&] {
    auto c = [&] { return static_cast<float>(static_cast<int>(next() % 41) - 20) * 0.25f; };
    Vec v{c(), c(), c()};
    if (v.X == 0 && next() % 2) v.X = -0.0f;
    return v;
  };
  for (int i = 0; i < 70000; ++i) {
    Vec a = corner(), b = corner(), c = next() % 50 == 0 ? a : corner();
    tris.push_back({a, b, c});
  }
  std::string ascii = "solid lattice\n";
  char line[128];
  for (const auto& t : tris) {
    ascii += "facet normal 0 0 0\nouter loop\n";
    for (const Vec& v : t) {
      std::snprintf(line, sizeof line, "vertex %.9g %.9g %.9g\n", v.X, v.Y, v.Z);
      ascii += line;
    }
    ascii += "endloop\nendfacet\n";
  }
  ascii += "endsolid lattice\n";
  auto fromBinary = Parse(binary(tris));
  auto fromASCII = Parse(ascii);
  ASSERT_TRUE(fromBinary.ok()) << fromBinary.error().Message();
  ASSERT_TRUE(fromASCII.ok()) << fromASCII.error().Message();
  ASSERT_LT(fromASCII->T.size(), tris.size());  // some collapsed
  ASSERT_EQ(fromBinary->V.size(), fromASCII->V.size());
  EXPECT_EQ(
      0, std::memcmp(fromBinary->V.data(), fromASCII->V.data(), fromASCII->V.size() * sizeof(Vec)));
  EXPECT_EQ(fromBinary->T.vec(), fromASCII->T.vec());

  // The first triangle with a non-finite corner is named, whichever chunk.
  tris[50000][1].Y = std::numeric_limits<float>::infinity();
  tris[60000][0].X = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(errorOf(binary(tris)), "triangle 50001: coordinate is not a finite number");
}

TEST(STL, MalformedInputGivesAClearError) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::string countOne = binary({});
  countOne[80] = 1;
  std::string truncated = binary({{Vec{0, 0, 0}, Vec{1, 0, 0}, Vec{0, 1, 0}}});
  truncated.pop_back();
  std::string solidTruncated = binary({{Vec{0, 0, 0}, Vec{1, 0, 0}, Vec{0, 1, 0}}}, "solid x");
  solidTruncated.resize(120);
  struct Case {
    std::string data, want;
  };
  const Case cases[] = {
      {"", "not an STL file"},
      {"hello", "not an STL file"},
      {countOne, "not an STL file"},
      {truncated, "not an STL file"},
      // A length that does not match the count: text, since the header starts "solid".
      {solidTruncated, "no triangles"},
      {binary({{Vec{0, 0, 0}, Vec{1, 0, 0}, Vec{0, 1, 0}}, {Vec{0, 0, 0}, Vec{nan, 0, 0}, Vec{}}}),
       "triangle 2: coordinate is not a finite number"},
      {binary({{Vec{0, 0, inf}, Vec{1, 0, 0}, Vec{0, 1, 0}}}),
       "triangle 1: coordinate is not a finite number"},
      {"SOLID x\nfacet\nouter loop\nvertex 0 0 0\n", "not an STL file"},
      {"\xEF\xBB\xBFsolid x\n", "not an STL file"},
      {"solid x\nendsolid x\n", "no triangles"},
      {"solid x\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n"
       "\n  vertex 1 1\n",
       "line 7: short vertex"},
      {"solid x\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n"
       "\n  vertex 1 1 z\n",
       "line 7: invalid number \"z\""},
      {"solid x\n vertex 1 1 1e39\n", "line 2: number \"1e39\" out of range"},
      {"solid x\n vertex 1 nan 0\n", "line 2: coordinate is not a finite number"},
      {"solid x\n vertex -Inf 0 0\n", "line 2: coordinate is not a finite number"},
      {"solid x\n" + std::string(2 << 20, ' ') + "\n", "line 2: line longer than 1 MiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.data), c.want) << c.data.substr(0, 40);
}

TEST(STL, AsciiKeywordsIgnoreCaseAndPolygonsAreFanned) {
  const std::string text =
      "  \r\nsolid quad\r\n"
      "Facet Normal 0 0 1\r\n OUTER LOOP\r\n"
      "  VERTEX 0 0 0\r\n  Vertex 1e0 0 0 extra\r\n  vertex +1 1 0\r\n  vertex 0 1.0 -0\r\n"
      " ENDLOOP\r\nEndFacet\r\n"
      "facet normal 0 0 1\nouter loop\nvertex 5 5 5\nvertex 6 5 5\nendloop\nendfacet\n"
      "facet\nvertex 0 0 1e-50\nvertex 1 0 0\nvertex 0 1 0\n"
      "endsolid quad\n";
  auto m = Parse(text);
  ASSERT_TRUE(m.ok()) << m.error().Message();
  EXPECT_EQ(m->T.vec(), (std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}}));
  EXPECT_EQ(m->V.size(), 4u);
  EXPECT_DOUBLE_EQ(m->Area(), 1);
}

TEST(STL, LoadPrefixesParseErrorsWithThePath) {
  core::TestDir dir("mesh_stl_test");
  auto bad = dir / "bad.stl";
  std::ofstream(bad) << "solid x\nvertex 1 2\n";
  auto m = Load(bad);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().Message(), bad.string() + ": line 2: short vertex");
  auto missing = Load(dir / "missing.stl");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Kind(), core::ErrorKind::NotFound);

  Mesh cube;
  cube.Prism({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0, 2);
  auto good = dir / "cube.stl";
  {
    std::ofstream f(good, std::ios::binary);
    ASSERT_TRUE(cube.WriteSTL(f, "cube").ok());
  }
  auto back = Load(good);
  ASSERT_TRUE(back.ok());
  EXPECT_DOUBLE_EQ(back->Volume(), 8);
}

// A large file that is no STL (here a sparse one of 3 GiB) is refused from
// its first bytes instead of being read whole; a pipe is refused unopened.
TEST(STL, LoadJudgesAFileByItsFirstBytesAndRefusesPipes) {
  core::TestDir dir("mesh_stl_big_test");
  auto big = dir / "video.stl";
  std::ofstream(big) << "not a model at all, but a long video";
  std::filesystem::resize_file(big, uint64_t(3) << 30);
  auto m = Load(big);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().Message(), big.string() + ": not an STL file");
  auto dev = Load("/dev/zero");
  ASSERT_FALSE(dev.ok());
  EXPECT_NE(dev.error().Message().find("not a regular file"), std::string::npos);
}

// Load reads an ASCII file a megabyte at a time: it gives what Parse gives
// for the whole text, with lines across the borders of its pieces, CR LF
// split by a border, and lines at and just past the length limit.
TEST(STL, LoadReadsTextInPiecesAsParseReadsItWhole) {
  const std::string facet =
      "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n"
      " endloop\nendfacet\n";
  const size_t piece = size_t{1} << 20;
  auto padTo = [](std::string text, size_t at) {
    text += std::string(at - text.size() - 1, ' ') + "\n";  // a blank line up to `at`
    return text;
  };
  const std::string cases[] = {
      "solid x\n" + facet + "endsolid x\n",
      "solid x\n" + facet,                                   // no last line feed
      padTo("solid x\n", piece - 20) + facet + facet,        // a facet across the border
      padTo("solid x\n", piece - 1) + "\r\n" + facet,        // CR LF across it
      "solid x\n" + std::string(piece, ' ') + "\n" + facet,  // a line of exactly 1 MiB
      "solid x\n" + facet + std::string(piece + 1, ' ') + "\n" + facet,  // one byte more
      "solid x\n" + facet + std::string(3 * piece, 'x'),                 // no line feed at all
      "\n \n  solid x\n" + facet,
      padTo("", 2 * piece) + "solid x\n" + facet,
      "hello\n" + facet,
  };
  core::TestDir dir("mesh_stl_pieces_test");
  const auto path = dir / "m.stl";
  for (const std::string& text : cases) {
    ASSERT_TRUE(core::WriteFileDirect(path, text).ok());
    auto whole = Parse(text);
    auto loaded = Load(path);
    ASSERT_EQ(loaded.ok(), whole.ok()) << text.size();
    if (!whole.ok()) {
      EXPECT_EQ(loaded.error().Message(), path.string() + ": " + whole.error().Message());
      continue;
    }
    EXPECT_EQ(loaded->T.vec(), whole->T.vec()) << text.size();
    EXPECT_EQ(loaded->V.size(), whole->V.size()) << text.size();
  }
}

// A text that starts as an ASCII model and goes on with gigabytes of zero
// bytes (a sparse file, costing nothing on disk) is refused at its first
// over-long line without reading on: in a child limited to 256 MB of
// address space, Load gives the line's error.
TEST(STL, AnOverlongLineStopsTheReadingWhereItIs) {
  if (core::kSanitized) GTEST_SKIP() << "no address-space limit under a sanitizer";
  core::TestDir dir("mesh_stl_long_line_test");
  const auto path = dir / "zeros.stl";
  ASSERT_TRUE(core::WriteFileDirect(path, "solid x\n").ok());
  std::filesystem::resize_file(path, uint64_t(5) << 30);
  const auto said = dir / "said.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit lim {
      256 << 20, 256 << 20
    };
    ::setrlimit(RLIMIT_AS, &lim);
    auto m = Load(path);
    std::ofstream(said) << (m.ok() ? std::string("loaded") : m.error().Message());
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(said);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, path.string() + ": line 2: line longer than 1 MiB");
}

}  // namespace
}  // namespace mesh
