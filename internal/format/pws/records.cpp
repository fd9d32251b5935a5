/*
 * Decodes the file's fixed-layout records, each fetched whole from a Source and then walked field
 * by field with a ByteReader. Offsets point at a record's data, past the section head. Most
 * readers return an error when the bytes cannot be had, while ReadExtra returns nothing. The small
 * helpers at the end turn stored text, numbers, character codes and colours into usable values.
 */
#include "format/pws/records.h"

#include <cmath>

#include "core/bytes.h"
#include "core/text.h"

namespace pws {

namespace {

// Reads the record bytes; the decoders below then cannot run short.
core::Result<std::string> readStruct(const Source& src, uint64_t offset, uint64_t size) {
  return src.ReadAt(offset, size);
}

}  // namespace

// The chain of reads is the layout itself: && runs left to right, so reordering the fields would
// assign them the wrong bytes. Numbers are returned as stored, without range checks.
core::Result<Header> ReadHeader(const Source& src, uint64_t offset) {
  auto raw = readStruct(src, offset, kHeaderSize);
  if (!raw.ok()) return raw.error();
  core::ByteReader r(*raw);
  Header h;
  bool ok = r.F32(h.PixelSize) && r.F32(h.LayerHeight) && r.F32(h.Exposure) && r.F32(h.OffTime) &&
            r.F32(h.BottomExposure) && r.F32(h.BottomLayers) && r.F32(h.LiftHeight) &&
            r.F32(h.LiftSpeed) && r.F32(h.RetractSpeed) && r.F32(h.VolumeML) &&
            r.U32(h.AntiAliasing) && r.U32(h.ResX) && r.U32(h.ResY) && r.F32(h.WeightG) &&
            r.F32(h.Price) && r.U32(h.Currency) && r.U32(h.PerLayer) && r.U32(h.PrintTime);
  if (!ok) return ShortRead(offset, kHeaderSize, src.Size());
  return h;
}

core::Result<Machine> ReadMachine(const Source& src, uint64_t offset) {
  auto raw = readStruct(src, offset, kMachineSize);
  if (!raw.ok()) return raw.error();
  core::ByteReader r(*raw);
  Machine m;
  std::string_view name, format;
  bool ok = r.View(96, name) && r.View(16, format) && r.Skip(8) && r.F32(m.DisplayW) &&
            r.F32(m.DisplayH) && r.F32(m.MachineZ);
  if (!ok) return ShortRead(offset, kMachineSize, src.Size());
  // The views own no bytes, so the text is copied out here while the raw record is still alive.
  m.Name = Cstr(name);
  m.ImageFormat = Cstr(format);
  return m;
}

// The offset is that of the first record; the count stored ahead of the records is the caller's to
// read and pass in.
core::Result<std::vector<LayerDef>> ReadLayerDefs(const Source& src, uint64_t offset,
                                                  uint32_t count) {
  // Computed in 64 bits: 2^27 records take 2^32 bytes, which would wrap to 0 in 32 bits.
  uint64_t size = uint64_t{count} * kLayerDefSize;
  auto raw = readStruct(src, offset, size);
  if (!raw.ok()) return raw.error();
  core::ByteReader r(*raw);
  // Allocated only after the read has succeeded, so with a bounds-checked source an absurd count
  // fails before it costs memory here.
  std::vector<LayerDef> defs(count);
  for (auto& d : defs) {
    bool ok = r.U32(d.Address) && r.U32(d.Length) && r.F32(d.LiftH) && r.F32(d.LiftSpeed) &&
              r.F32(d.Exposure) && r.F32(d.Thickness) && r.U32(d.NonZero) && r.Skip(4);
    if (!ok) return ShortRead(offset, size, src.Size());
  }
  return defs;
}

core::Result<slice::Image> ReadPreview(const Source& src, uint64_t offset) {
  auto head = readStruct(src, offset, 12);
  if (!head.ok()) return head.error();
  core::ByteReader hr(*head);
  uint32_t w = 0, dpi = 0, h = 0;
  if (!(hr.U32(w) && hr.U32(dpi) && hr.U32(h))) return ShortRead(offset, 12, src.Size());
  // Capping both sides at 4096 keeps the pixel count within 2^24, so the int casts and the
  // four-byte-per-pixel buffer below cannot overflow.
  if (w == 0 || h == 0 || w > kMaxPreviewSide || h > kMaxPreviewSide) {
    return core::Error(core::Sprintf("bad preview size %ux%u", w, h));
  }
  uint64_t n = uint64_t{w} * h;
  auto raw = src.ReadAt(offset + 12, n * 2);
  if (!raw.ok()) return raw.error();
  core::ByteReader r(*raw);
  slice::Image img;
  img.W = static_cast<int>(w);
  img.H = static_cast<int>(h);
  img.Pix.resize(static_cast<size_t>(n) * 4);
  for (size_t i = 0; i < n; ++i) {
    uint16_t v = 0;
    if (!r.U16(v)) return ShortRead(offset + 12, n * 2, src.Size());
    uint8_t* px = &img.Pix[i * 4];
    Rgb565(v, px[0], px[1], px[2]);
    px[3] = 255;
  }
  return img;
}

// Every failure, a read error included, gives nullopt, so callers cannot tell a missing section
// from an unreadable one.
std::optional<Extra> ReadExtra(const Source& src, uint64_t offset) {
  // The section's own length sits in the four bytes before its data.
  if (offset < 4) return std::nullopt;
  auto length = readStruct(src, offset - 4, 4);
  if (!length.ok()) return std::nullopt;
  uint32_t stated = 0;
  core::ByteReader lr(*length);
  // A section of 24 bytes, for instance, is turned down, as reading 56 would run into whatever
  // follows it. A longer one is accepted and its extra bytes are ignored.
  if (!lr.U32(stated) || stated < kExtraSize) return std::nullopt;
  auto raw = readStruct(src, offset, kExtraSize);
  if (!raw.ok()) return std::nullopt;
  core::ByteReader r(*raw);
  Extra e;
  // The bottom group comes first in the file, so the order of this list matters.
  for (LiftStages* g : {&e.Bottom, &e.Normal}) {
    if (!(r.U32(g->Count) && r.F32(g->Height1) && r.F32(g->Speed1) && r.F32(g->Retract1) &&
          r.F32(g->Height2) && r.F32(g->Speed2) && r.F32(g->Retract2))) {
      return std::nullopt;
    }
  }
  return e;
}

std::string Cstr(std::string_view b) {
  size_t z = b.find('\0');
  return std::string(z == std::string_view::npos ? b : b.substr(0, z));
}

// Also drops the noise of widening a float: 0.05f becomes about 0.0500000007 as a double and comes
// back as 0.05.
double Round3(double x) { return std::round(x * 1000) / 1000; }

std::string Currency(uint32_t code) {
  if (code == 0) return "";
  // Surrogates and codes above the Unicode range have no valid UTF-8 form; the replacement then
  // goes through the three-byte branch below.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // For example 0x20AC gives the bytes E2 82 AC: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Repeating the top bits makes full scale reach 255 rather than 248 or 252, while 0 stays 0. For
// example 0x8410 holds 16, 32 and 16, which become 132, 130 and 132.
void Rgb565(uint16_t v, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = static_cast<uint8_t>(((v >> 11) << 3) | (v >> 13));
  g = static_cast<uint8_t>((((v >> 5) & 63) << 2) | ((v >> 9) & 3));
  b = static_cast<uint8_t>(((v & 31) << 3) | ((v >> 2) & 7));
}

}  // namespace pws
