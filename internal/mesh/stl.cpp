// STL reading (binary and ASCII, welded into an indexed mesh) and binary STL
// writing.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>
#include <vector>

#include "core/bytes.h"
#include "core/file.h"
#include "core/parallel.h"
#include "core/text.h"
#include "mesh/mesh.h"
#include "mesh/numbering.h"
#include "mesh/weld.h"

namespace mesh {

namespace {

constexpr size_t kMaxLine = 1 << 20;

uint32_t u32At(const char* p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

Vec vecAt(const char* p) {
  return {std::bit_cast<float>(u32At(p)), std::bit_cast<float>(u32At(p + 4)),
          std::bit_cast<float>(u32At(p + 8))};
}

bool finite(Vec v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// Corner k (0, 1, 2) of record i starts at byte i * 50 + 12 + 12 k.
Vec cornerAt(std::string_view records, size_t corner) {
  return vecAt(records.data() + corner / 3 * 50 + 12 + 12 * (corner % 3));
}

// Reads n 50-byte records. Coordinates that are not finite numbers would
// poison every later computation (bounds, slicing, pixel indices), so they
// are rejected with the 1-based number of their first triangle.
//
// The result is exactly that of feeding the triangles to a Welder in order
// (vertices numbered by first appearance, collapsed triangles dropped), but
// the work runs on all cores: corners are numbered by first appearance
// (FirstAppearance), then triangles are counted per chunk so each chunk
// knows where its triangles go.
core::Result<Mesh> parseBinary(std::string_view records, uint32_t n) {
  const size_t corners = size_t(n) * 3;
  if (corners > FirstAppearance<Vec>::kMaxItems) return core::Error("too many triangles");
  std::atomic<uint32_t> bad{UINT32_MAX};  // the first triangle with a non-finite corner
  FirstAppearance<Vec> weld;
  weld.Number(
      corners, 0,
      [&](size_t i) -> std::optional<Vec> {
        const Vec p = cornerAt(records, i);
        if (!finite(p)) {
          const uint32_t t = uint32_t(i / 3);
          uint32_t seen = bad.load(std::memory_order_relaxed);
          while (t < seen && !bad.compare_exchange_weak(seen, t)) {
          }
        }
        return p;
      },
      [](const Vec& p) { return Welder::Hash(p); });
  if (const uint32_t t = bad.load(); t != UINT32_MAX) {
    return core::Error(core::Sprintf("triangle %u: coordinate is not a finite number", t + 1));
  }
  const std::vector<uint32_t>& firsts = weld.Firsts();
  std::vector<Vec> verts(firsts.size());
  constexpr size_t kChunk = 1 << 14;  // vertices or triangles per chunk
  core::ParallelForChunks(verts.size(), kChunk, 0, [&](size_t, size_t b, size_t e) {
    for (size_t k = b; k < e; ++k) verts[k] = cornerAt(records, firsts[k]);
  });
  // Triangles whose corners collapse are dropped.
  auto kept = [&](size_t t) {
    const uint32_t x = weld.Of(3 * t), y = weld.Of(3 * t + 1), z = weld.Of(3 * t + 2);
    return x != y && y != z && x != z;
  };
  std::vector<uint32_t> base(static_cast<size_t>(core::ChunkCount(n, kChunk)) + 1, 0);
  core::ParallelForChunks(n, kChunk, 0, [&](size_t c, size_t b, size_t e) {
    uint32_t k = 0;
    for (size_t t = b; t < e; ++t) k += kept(t);
    base[c + 1] = k;
  });
  for (size_t c = 0; c + 1 < base.size(); ++c) base[c + 1] += base[c];
  std::vector<Triangle> tris(base.back());
  core::ParallelForChunks(n, kChunk, 0, [&](size_t c, size_t b, size_t e) {
    uint32_t k = base[c];
    for (size_t t = b; t < e; ++t) {
      if (kept(t)) tris[k++] = {weld.Of(3 * t), weld.Of(3 * t + 1), weld.Of(3 * t + 2)};
    }
  });
  return Mesh{List<Vec>(std::move(verts)), List<Triangle>(std::move(tris))};
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Splits a line into at most five fields (more are never needed).
int fields(std::string_view line, std::string_view* out, int max) {
  int n = 0;
  size_t i = 0;
  while (i < line.size() && n < max) {
    while (i < line.size() && isSpace(line[i])) ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && !isSpace(line[j])) ++j;
    out[n++] = line.substr(i, j - i);
    i = j;
  }
  return n;
}

bool equalFold(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Parses one number to the nearest float. Values beyond the float range are
// an error; values too small for it become zero.
core::Result<float> parseNumber(std::string_view s) {
  std::string_view body = s;
  if (body.size() > 1 && body[0] == '+' && body[1] != '-' && body[1] != '+') body.remove_prefix(1);
  float f = 0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), f);
  if (ec == std::errc::result_out_of_range && ptr == body.data() + body.size()) {
    double d = 0;
    auto [p2, e2] = std::from_chars(body.data(), body.data() + body.size(), d);
    if (e2 == std::errc() && std::fabs(d) < 1) return static_cast<float>(d);
    return core::Error(core::Sprintf("number %s out of range", core::Quote(s).c_str()));
  }
  if (ec != std::errc() || ptr != body.data() + body.size()) {
    return core::Error(core::Sprintf("invalid number %s", core::Quote(s).c_str()));
  }
  return f;
}

// An ASCII STL read line by line, so that a file can be fed in pieces and
// a line past the limit ends the reading where it is found.
class asciiParser {
 public:
  // One line, without its line feed.
  core::Status Line(std::string_view line) {
    ++lineNo_;
    if (line.size() > kMaxLine) {
      return core::Error(core::Sprintf("line %lld: line longer than 1 MiB", (long long)lineNo_));
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!started_) {
      // The text starts with "solid" after blank space, the rule by which
      // an ASCII file is told.
      const size_t text = line.find_first_not_of(" \t\r");
      if (text == std::string_view::npos) return core::Ok();
      if (line.substr(text, 5) != "solid") return core::Error("not an STL file");
      started_ = true;
    }
    std::string_view f[4];
    int n = fields(line, f, 4);
    if (n == 0) return core::Ok();
    if (equalFold(f[0], "vertex")) return vertex(f, n);
    if (equalFold(f[0], "endfacet")) {
      for (size_t j = 2; j < poly_.size(); ++j) w_.Tri(poly_[0], poly_[j - 1], poly_[j]);
      poly_.clear();
    }
    return core::Ok();
  }

  core::Result<Mesh> Finish() {
    if (w_.Triangles() == 0) return core::Error("no triangles");
    return w_.Take();
  }

 private:
  core::Status vertex(const std::string_view* f, int n) {
    if (n < 4) return core::Error(core::Sprintf("line %lld: short vertex", (long long)lineNo_));
    float c[3];
    for (int k = 0; k < 3; ++k) {
      auto r = parseNumber(f[k + 1]);
      if (!r) return r.error().Prefixed(core::Sprintf("line %lld", (long long)lineNo_));
      c[k] = *r;
    }
    Vec p{c[0], c[1], c[2]};
    if (!finite(p)) {
      return core::Error(
          core::Sprintf("line %lld: coordinate is not a finite number", (long long)lineNo_));
    }
    poly_.push_back(p);
    return core::Ok();
  }

  Welder w_{1024, 1024};
  std::vector<Vec> poly_;
  int64_t lineNo_ = 0;
  bool started_ = false;  // the "solid" at the start was seen
};

core::Result<Mesh> parseASCII(std::string_view data) {
  asciiParser parser;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    size_t end = nl == std::string_view::npos ? data.size() : nl;
    CORE_TRY(parser.Line(data.substr(pos, end - pos)));
    pos = nl == std::string_view::npos ? data.size() : nl + 1;
  }
  return parser.Finish();
}

// parseASCII of a file read a megabyte at a time: what is held besides the
// mesh is one piece and the line being read, and a line past the limit
// stops the reading at once (a file that starts with "solid" may go on
// with gigabytes of something else).
core::Result<Mesh> loadASCII(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.string().c_str(), "rb"),
                                                    &std::fclose);
  if (!f) return core::ReadFile(path).error();
  constexpr size_t kPiece = size_t{1} << 20;
  std::vector<char> piece(kPiece);
  asciiParser parser;
  std::string pending;  // the start of a line whose line feed has not come yet
  size_t n;
  while ((n = std::fread(piece.data(), 1, kPiece, f.get())) > 0) {
    std::string_view rest(piece.data(), n);
    for (size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1)) {
      if (pending.empty()) {
        CORE_TRY(parser.Line(rest.substr(0, nl)));
        continue;
      }
      pending.append(rest.substr(0, nl));
      CORE_TRY(parser.Line(pending));
      pending.clear();
    }
    pending.append(rest);
    // Line refuses an over-long line before anything else.
    if (pending.size() > kMaxLine) return parser.Line(pending).error();
  }
  if (std::ferror(f.get())) return core::Error("read " + path.string() + ": read failed");
  if (!pending.empty()) CORE_TRY(parser.Line(pending));
  return parser.Finish();
}

bool startsWithSolid(std::string_view data) {
  size_t i = 0;
  while (i < data.size() &&
         (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) {
    ++i;
  }
  return data.substr(i, 5) == "solid";
}

}  // namespace

core::Result<Mesh> Parse(std::string_view data) {
  uint64_t count = data.size() >= 84 ? u32At(data.data() + 80) : 0;
  uint64_t want = 84 + 50 * count;
  if (data.size() >= 84 && data.size() == want) {
    return parseBinary(data.substr(84), static_cast<uint32_t>(count));
  }
  if (startsWithSolid(data)) return parseASCII(data);
  return core::Error("not an STL file");
}

namespace {

// The first bytes of a file, at most n.
core::Result<std::string> head(const std::filesystem::path& path, size_t n) {
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) return core::ReadFile(path).error();
  std::string out(n, '\0');
  out.resize(std::fread(out.data(), 1, n, f));
  std::fclose(f);
  return out;
}

}  // namespace

core::Result<Mesh> Load(const std::filesystem::path& path) {
  // A file that is neither a binary STL of the size its triangle count
  // gives nor an ASCII one is refused from its first bytes, before it is
  // read into memory (it may be gigabytes of something else).
  CORE_TRY(core::CheckReadableFile(path));
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(path, ec);
  if (!ec) {
    auto first = head(path, 84);
    if (!first.ok()) return first.error();
    bool binary = first->size() == 84 && size == 84 + 50 * uint64_t(u32At(first->data() + 80));
    size_t text = first->find_first_not_of(" \t\r\n");
    bool ascii = text == std::string::npos || first->compare(text, 5, "solid") == 0;
    if (!binary && !ascii) return core::Error(path.string() + ": not an STL file");
    if (!binary) return loadASCII(path).Prefixed(path.string());
  }
  auto data = core::ReadFileBytes(path);
  if (!data) return data.error();
  return Parse(data->View()).Prefixed(path.string());
}

namespace {

std::string header(std::string_view name, size_t triangles) {
  std::string out(80, '\0');
  std::memcpy(out.data(), name.data(), std::min<size_t>(name.size(), 80));
  core::PutU32(out, static_cast<uint32_t>(triangles));
  return out;
}

void put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Appends the 50-byte record of one triangle with its unit normal (zero for a
// degenerate triangle).
void record(std::string& out, Vec p0, Vec p1, Vec p2) {
  Vec n = TriNormal(p0, p1, p2);
  char rec[50];
  char* p = rec;
  for (Vec v : {n, p0, p1, p2}) {
    put32(p, std::bit_cast<uint32_t>(v.X));
    put32(p + 4, std::bit_cast<uint32_t>(v.Y));
    put32(p + 8, std::bit_cast<uint32_t>(v.Z));
    p += 12;
  }
  rec[48] = rec[49] = 0;
  out.append(rec, 50);
}

}  // namespace

std::string Mesh::STLBytes(std::string_view name) const {
  std::string out = header(name, T.size());
  out.reserve(84 + T.size() * 50);
  for (size_t i = 0; i < T.size(); ++i) {
    auto [p0, p1, p2] = Tri(i);
    record(out, p0, p1, p2);
  }
  return out;
}

core::Status Mesh::WriteSTL(std::ostream& w, std::string_view name) const {
  if (T.size() > 0xFFFFFFFFull) return core::Error("too many triangles for STL");
  std::string buf = header(name, T.size());
  constexpr size_t kChunk = 64 * 1024;
  buf.reserve(kChunk + 50);
  for (size_t i = 0; i < T.size(); ++i) {
    auto [p0, p1, p2] = Tri(i);
    record(buf, p0, p1, p2);
    if (buf.size() >= kChunk) {
      if (!w.write(buf.data(), static_cast<std::streamsize>(buf.size()))) {
        return core::Error("write failed");
      }
      buf.clear();
    }
  }
  w.write(buf.data(), static_cast<std::streamsize>(buf.size()));
  w.flush();
  if (!w) return core::Error("write failed");
  return core::Ok();
}

}  // namespace mesh
