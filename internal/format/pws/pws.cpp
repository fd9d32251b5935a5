#include "format/pws/pws.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "core/bytes.h"
#include "core/file.h"
#include "core/text.h"
#include "format/pws/records.h"
#include "format/pws/source.h"

namespace pws {

namespace {

constexpr uint32_t kMinVersion = 515;
// Sides and pixel counts beyond these are no printer's grid; refusing them
// keeps a layer buffer of ResX × ResY bytes within reason.
constexpr uint64_t kMaxSide = 1 << 16;
constexpr uint64_t kMaxPixels = uint64_t{1} << 30;

// The layer store: each ReadLayer reads the layer's byte range afresh.
class Codec : public slice::Pw0Codec {
 public:
  Codec(std::shared_ptr<Source> src, std::vector<LayerDef> defs)
      : src_(std::move(src)), defs_(std::move(defs)) {}

  core::Status Close() override { return src_->Close(); }

  core::Result<std::string> ReadLayer(int64_t i) const override {
    if (i < 0 || i >= static_cast<int64_t>(defs_.size())) {
      return core::Error(core::Sprintf("pws: layer %lld out of range", static_cast<long long>(i)));
    }
    const LayerDef& d = defs_[static_cast<size_t>(i)];
    return src_->ReadAt(d.Address, d.Length);
  }

 private:
  std::shared_ptr<Source> src_;
  std::vector<LayerDef> defs_;
};

// %g of a single-precision value: its shortest single-precision text.
std::string formatFloat(float v) {
  if (!std::isfinite(v)) return core::FormatG(v);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, res.ptr, d);
  return core::FormatG(d);
}

// The data offsets of the recognised sections; the first of a name wins.
std::map<std::string, uint64_t> sectionTable(const Source& src, std::string_view fileHeader) {
  static const char* const kNames[] = {"HEADER", "PREVIEW", "LAYERDEF", "EXTRA", "MACHINE"};
  core::ByteReader r(fileHeader);
  r.Seek(20);
  std::map<std::string, uint64_t> found;
  for (int k = 0; k < kSectionSlots; ++k) {
    uint32_t a = 0;
    r.U32(a);
    uint64_t addr = a;
    if (addr < 20 || addr + kSectionDataOffset > src.Size()) continue;
    auto raw = src.ReadAt(addr, kSectionNameSize);
    if (!raw.ok()) continue;
    std::string name = *raw;
    while (!name.empty() && name.back() == '\0') name.pop_back();
    for (const char* known : kNames) {
      if (name == known && !found.count(name)) found[name] = addr + kSectionDataOffset;
    }
  }
  return found;
}

core::Status checkGeometry(const Header& h) {
  bool bad = h.ResX == 0 || h.ResY == 0 || !(h.PixelSize > 0) ||
             !(h.PixelSize <= slice::MaxPixelUM) || h.ResX > kMaxSide || h.ResY > kMaxSide ||
             uint64_t{h.ResX} * h.ResY > kMaxPixels;
  if (!bad) return core::Ok();
  return core::Error(
      core::Sprintf("bad geometry %ux%u @ %sµm", h.ResX, h.ResY, formatFloat(h.PixelSize).c_str()));
}

// Printer name, build height, pixel pitch along and layer encoding from the
// MACHINE section, when it is there and reads.
std::string applyMachine(const Source& src, const std::map<std::string, uint64_t>& sections,
                         const Header& h, slice::Printer& p) {
  auto it = sections.find("MACHINE");
  if (it == sections.end()) return "pw0Img";
  auto m = ReadMachine(src, it->second);
  if (!m.ok()) return "pw0Img";
  p.Name = m->Name;
  // A build height that is no positive number is unknown.
  if (m->MachineZ > 0 && std::isfinite(m->MachineZ)) p.BuildZ = m->MachineZ;
  // A display height that gives no pitch from 0 to the largest one is not used.
  const double pitchY = double{m->DisplayH} * 1000 / h.ResY;
  if (pitchY > 0 && pitchY <= slice::MaxPixelUM) p.PixelY = Round3(pitchY);
  return m->ImageFormat.empty() ? "pw0Img" : m->ImageFormat;
}

core::Result<std::vector<LayerDef>> readLayerDefs(const Source& src, uint64_t offset) {
  auto countRaw = src.ReadAt(offset, 4);
  if (!countRaw.ok()) return countRaw.error().Prefixed("LAYERDEF");
  core::ByteReader r(*countRaw);
  uint32_t count = 0;
  r.U32(count);
  if (uint64_t{count} * kLayerDefSize > src.Size()) {
    return core::Error(core::Sprintf("LAYERDEF: implausible layer count %u", count));
  }
  auto defs = ReadLayerDefs(src, offset + 4, count);
  if (!defs.ok()) return defs.error().Prefixed("LAYERDEF");
  return defs;
}

core::Result<std::vector<slice::Layer>> layerTable(const Source& src,
                                                   const std::vector<LayerDef>& defs) {
  std::vector<slice::Layer> layers;
  layers.reserve(defs.size());
  double z = 0;
  for (size_t j = 0; j < defs.size(); ++j) {
    const LayerDef& d = defs[j];
    if (uint64_t{d.Address} + d.Length > src.Size()) {
      return core::Error(core::Sprintf("layer %zu data beyond end of file", j));
    }
    slice::Layer l;
    l.Index = static_cast<int64_t>(j);
    l.Z = z;
    l.Thickness = d.Thickness;
    l.ExposureTime = d.Exposure;
    l.LiftHeight = d.LiftH;
    l.LiftSpeed = d.LiftSpeed;
    CORE_TRY(slice::CheckLayer(l));
    layers.push_back(l);
    z += d.Thickness;
  }
  return layers;
}

// The bottom layers the header states, as a count of the layer table's rows.
size_t headerBottomLayers(const Header& h, size_t layers) {
  const double b = h.BottomLayers;
  if (!(b > 0)) return 0;
  if (b >= static_cast<double>(layers)) return layers;
  return static_cast<size_t>(std::round(b));
}

core::Status checkStages(const LiftStages& g, const char* layers) {
  const float stages[2][3] = {{g.Height1, g.Speed1, g.Retract1}, {g.Height2, g.Speed2, g.Retract2}};
  for (int k = 0; k < 2; ++k) {
    core::Status s = slice::CheckLiftStage(stages[k][0], stages[k][1], stages[k][2]);
    if (!s.ok()) return s.error().Prefixed(core::Sprintf("EXTRA: %s: stage %d", layers, k + 1));
  }
  return core::Ok();
}

// Version 516 files keep their real motion in EXTRA: the lift of the bottom
// and of the normal layers in up to two stages, while the layer table holds
// one lift of the whole height. When the normal layers lift in two stages,
// each row that lifts in two stages carries both, and Lift2 states the
// normal layers' second stage, as in .pm7 files. An EXTRA that is short,
// absent or of one stage for the normal layers leaves the layer table's lift.
core::Status applyExtra(const Source& src, const std::map<std::string, uint64_t>& sections,
                        uint32_t version, const Header& h, slice::File& f) {
  auto it = sections.find("EXTRA");
  if (version < 516 || it == sections.end()) return core::Ok();
  std::optional<Extra> e = ReadExtra(src, it->second);
  if (!e) return core::Ok();
  CORE_TRY(checkStages(e->Bottom, "bottom layers"));
  CORE_TRY(checkStages(e->Normal, "normal layers"));
  if (!e->Normal.TwoStages()) return core::Ok();
  const size_t bottom = headerBottomLayers(h, f.Layers.size());
  for (size_t i = 0; i < f.Layers.size(); ++i) {
    const LiftStages& g = i < bottom ? e->Bottom : e->Normal;
    if (!g.TwoStages()) continue;
    slice::Layer& l = f.Layers[i];
    l.LiftHeight = g.Height1;
    l.LiftSpeed = g.Speed1;
    l.Lift2Height = g.Height2;
    l.Lift2Speed = g.Speed2;
  }
  f.Lift2 = {e->Normal.Height2, e->Normal.Speed2};
  return core::Ok();
}

// The summary and resin density from the header. A value that is not a
// number fails; a negative one is taken as not stated.
core::Status applySummary(const Header& h, slice::File& f) {
  const std::pair<const char*, float> used[] = {
      {"volume", h.VolumeML}, {"weight", h.WeightG}, {"price", h.Price}};
  for (const auto& [name, v] : used) {
    if (!std::isfinite(v)) {
      return core::Error(
          core::Sprintf("HEADER: %s %s is not a finite number", name, formatFloat(v).c_str()));
    }
  }
  f.Summary.PrintTime = std::chrono::seconds(h.PrintTime);
  f.Summary.VolumeML = std::max(h.VolumeML, 0.0f);
  f.Summary.Cost = std::max(h.Price, 0.0f);
  f.Summary.Currency = Currency(h.Currency);
  if (h.VolumeML > 0 && h.WeightG > 0) {
    f.Resin.Density = Round3(double{h.WeightG} / h.VolumeML);
  }
  return core::Ok();
}

core::Result<slice::File> read(std::shared_ptr<Source> src) {
  // The magic first: a short file of other bytes is no print file at all,
  // one that starts as a print file does was cut short.
  auto magic = src->ReadAt(0, std::min<uint64_t>(src->Size(), 8));
  if (!magic.ok()) return magic.error();
  if (*magic != "ANYCUBIC") return core::Error("not a Photon Workshop file");
  if (src->Size() < kFileHeaderSize) return core::Error("the file is truncated");
  auto fileHeader = src->ReadAt(0, kFileHeaderSize);
  if (!fileHeader.ok()) return fileHeader.error();
  core::ByteReader hr(*fileHeader);
  hr.Seek(12);
  uint32_t version = 0;
  hr.U32(version);
  if (version < kMinVersion) {
    return core::Error(core::Sprintf("file version %u not supported (need 515+)", version));
  }

  const auto sections = sectionTable(*src, *fileHeader);
  for (const char* need : {"HEADER", "LAYERDEF"}) {
    if (!sections.count(need)) return core::Error(core::Sprintf("missing %s section", need));
  }

  auto header = ReadHeader(*src, sections.at("HEADER"));
  if (!header.ok()) return header.error().Prefixed("HEADER");
  const Header& h = *header;
  CORE_TRY(checkGeometry(h));

  slice::File f;
  f.Printer.ResX = h.ResX;
  f.Printer.ResY = h.ResY;
  f.Printer.PixelX = h.PixelSize;
  f.Printer.PixelY = h.PixelSize;
  std::string encoding = applyMachine(*src, sections, h, f.Printer);
  if (encoding != "pw0Img") {
    return core::Error("layer encoding " + core::Quote(encoding) + " not supported");
  }

  auto defs = readLayerDefs(*src, sections.at("LAYERDEF"));
  if (!defs.ok()) return defs.error();
  auto layers = layerTable(*src, *defs);
  if (!layers.ok()) return layers.error();

  f.Format = core::Sprintf("Anycubic Photon Workshop v%u", version);
  f.Layers = std::move(*layers);
  CORE_TRY(applyExtra(*src, sections, version, h, f));
  CORE_TRY(applySummary(h, f));
  if (auto it = sections.find("PREVIEW"); it != sections.end()) {
    auto preview = ReadPreview(*src, it->second);
    if (preview.ok()) f.Previews.push_back(std::move(*preview));
  }
  f.Codec = std::make_unique<Codec>(std::move(src), std::move(*defs));
  return f;
}

}  // namespace

const std::vector<std::string>& Extensions() {
  static const std::vector<std::string> kExtensions = {".pm3",  ".pm3m", ".pm3r", ".pm4n", ".pm5",
                                                       ".pm5s", ".pwma", ".pwmb", ".pwmo", ".pwms",
                                                       ".pwmx", ".pmsq", ".pwc"};
  return kExtensions;
}

std::string PrinterOfExtension(std::string_view ext) {
  // The extensions of one printer each; the others (".pwmb", ".pm3", ".pm4n",
  // ".pm5", ".pm5s", ".pwc") are shared by several printers or not known to
  // belong to one.
  static const std::pair<std::string_view, std::string_view> kOwn[] = {
      {".pwmo", "Anycubic Photon Mono"},       {".pwmx", "Anycubic Photon Mono X"},
      {".pwms", "Anycubic Photon Mono SE"},    {".pmsq", "Anycubic Photon Mono SQ"},
      {".pwma", "Anycubic Photon Mono 4K"},    {".pm3m", "Anycubic Photon M3 Max"},
      {".pm3r", "Anycubic Photon M3 Premium"},
  };
  for (const auto& [e, printer] : kOwn) {
    if (e == ext) return std::string(printer);
  }
  return "";
}

core::Result<slice::File> Open(const std::filesystem::path& path) {
  // A file that cannot be opened at all says so as every file does.
  CORE_TRY(core::CheckReadableFile(path));
  const std::string prefix = path.string() + ": pws";
  auto src = FileSource::Open(path);
  if (!src.ok()) return src.error().Prefixed(prefix);
  std::shared_ptr<Source> shared = std::move(*src);
  auto f = read(shared);
  if (!f.ok()) {
    (void)shared->Close();
    return f.error().Prefixed(prefix);
  }
  f->Path = path.string();
  if (f->Printer.Name.empty()) {
    f->Printer.Name = PrinterOfExtension(core::ToLowerASCII(path.extension().string()));
  }
  return f;
}

core::Result<slice::File> OpenMemory(std::string data) {
  auto f = read(std::make_shared<MemorySource>(std::move(data)));
  if (!f.ok()) return f.error().Prefixed("pws");
  return f;
}

}  // namespace pws
