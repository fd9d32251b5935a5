// Reading a .pm7 archive into a slice::File: JSON members, geometry checks,
// the layer table with its images by number, resin and second lift stage
// from the machine profile, and the previews.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "core/file.h"
#include "core/text.h"
#include "format/pm7/internal.h"
#include "format/pm7/json.h"
#include "slice/png.h"
#include "slice/slice.h"

namespace pm7 {

using json::Value;

namespace {

// The layer store of an opened file: each read inflates one member.
class codec final : public slice::Pw0Codec {
 public:
  // maxBytes caps what a single layer read may inflate to; read() derives it from the pixel count
  // of the plate.
  codec(std::unique_ptr<zip::Reader> zr, std::vector<int64_t> layers, uint64_t maxBytes)
      : zr_(std::move(zr)), layers_(std::move(layers)), maxBytes_(maxBytes) {}

  core::Status Close() override {
    zr_->Close();
    return core::Ok();
  }

  // The argument is a layer number, not an archive index: layers_ translates one to the other. The
  // range check comes first because the cast to size_t would turn a negative number into a huge
  // subscript.
  core::Result<std::string> ReadLayer(int64_t i) const override {
    if (i < 0 || i >= static_cast<int64_t>(layers_.size())) {
      return core::Error(core::Sprintf("pm7: layer %lld out of range", static_cast<long long>(i)));
    }
    return zr_->Read(layers_[static_cast<size_t>(i)], maxBytes_);
  }

 private:
  // Owned here because layers are inflated on demand, long after Open has returned, so the archive
  // has to live as long as the codec.
  std::unique_ptr<zip::Reader> zr_;
  std::vector<int64_t> layers_;  // member index of each layer
  uint64_t maxBytes_;
};

// One resin as the profile lists it. The Normal1 fields are filled from the stage named "normal_1"
// and have meaning only while HasNormal1 is true.
struct resinEntry {
  std::string Name, Currency;
  double Density = 0, Price = 0, Volume = 0;
  int64_t MultiStateUsed = 0;
  bool HasNormal1 = false;
  double Normal1Height = 0, Normal1UpSpeed = 0;
};

// Raw values gathered by the four member readers before anything is copied into the slice::File.
// Numbers here may still be negative or out of range; checkGeometry, layerTable and read() deal
// with that.
struct record {
  std::string Mark, Version;                     // software_info.conf
  double Cost = 0, PrintTime = 0, VolumeML = 0;  // print_info.json
  std::string Currency;
  std::vector<slice::Layer> Layers;  // layers_controller.conf
  std::string Name, Alias;           // machine profile
  int64_t ResX = 0, ResY = 0;
  double PixelX = 0, PixelY = 0, BuildZ = 0;
  std::vector<std::string> Active;
  std::vector<resinEntry> Candidates;  // user resins, then factory resins
};

// Reads one member under the JSON size cap and insists on an object at the top, so the readers can
// look up keys straight away.
core::Result<Value> memberJSON(const zip::Reader& zr, int64_t index) {
  auto bytes = zr.Read(index, kMaxJSONBytes);
  if (!bytes.ok()) return bytes.error();
  auto v = json::Parse(*bytes);
  if (!v.ok()) return v.error();
  CORE_TRY(json::ExpectObject(*v, "member"));
  return v;
}

// The object under key, or a null value when absent; other types fail.
core::Result<const Value*> object(const Value& parent, const std::string& key) {
  // Static, so that the returned pointer stays valid after the call. Callers can dereference the
  // result without a null test and look up keys in it as in a real object.
  static const Value kNull;
  const Value* v = parent.Get(key);
  if (v == nullptr) return &kNull;
  CORE_TRY(json::ExpectObject(*v, key));
  return v;
}

// The items of the list under key (none when absent or null).
core::Result<const std::vector<Value>*> list(const Value& parent, const std::string& key) {
  static const std::vector<Value> kEmpty;
  const Value* v = parent.Get(key);
  if (v == nullptr || v->Kind == json::Kind::Null) return &kEmpty;
  // A value of the wrong type is an error, unlike an absent one: silently reading it as empty
  // would hide a damaged profile or layer table.
  if (v->Kind != json::Kind::Array) {
    return core::Error(core::Sprintf("json: %s: want list", key.c_str()));
  }
  return &v->Items;
}

core::Status readSoftware(const Value& v, record& r) {
  CORE_TRY(json::GetString(v, "mark", r.Mark));
  return json::GetString(v, "version", r.Version);
}

core::Status readPrintInfo(const Value& v, record& r) {
  CORE_TRY(json::GetNumber(v, "cost", r.Cost));
  CORE_TRY(json::GetString(v, "currency", r.Currency));
  CORE_TRY(json::GetNumber(v, "print_time", r.PrintTime));
  return json::GetNumber(v, "volume", r.VolumeML);
}

// Layers are kept in the order of the list, which need not be the order of their indices;
// layerTable sorts them later.
core::Status readLayers(const Value& v, record& r) {
  int64_t count = 0;
  CORE_TRY(json::GetInt(v, "count", count));
  auto paras = list(v, "paras");
  if (!paras.ok()) return paras.error();
  r.Layers.reserve((*paras)->size());
  for (const Value& p : **paras) {
    CORE_TRY(json::ExpectObject(p, "paras"));
    slice::Layer l;
    CORE_TRY(json::GetInt(p, "layer_index", l.Index));
    CORE_TRY(json::GetNumber(p, "exposure_time", l.ExposureTime));
    CORE_TRY(json::GetNumber(p, "layer_minheight", l.Z));
    CORE_TRY(json::GetNumber(p, "layer_thickness", l.Thickness));
    CORE_TRY(json::GetNumber(p, "zup_height", l.LiftHeight));
    CORE_TRY(json::GetNumber(p, "zup_speed", l.LiftSpeed));
    // Checked before it is stored, so one bad layer fails the whole read and r.Layers holds only
    // layers that passed.
    CORE_TRY(slice::CheckLayer(l));
    r.Layers.push_back(l);
  }
  return core::Ok();
}

core::Status readResin(const Value& e, resinEntry& out) {
  CORE_TRY(json::ExpectObject(e, "resin"));
  auto prop = object(e, "property");
  if (!prop.ok()) return prop.error();
  CORE_TRY(json::GetString(**prop, "name", out.Name));
  CORE_TRY(json::GetString(**prop, "currency", out.Currency));
  CORE_TRY(json::GetNumber(**prop, "density", out.Density));
  CORE_TRY(json::GetNumber(**prop, "price", out.Price));
  CORE_TRY(json::GetNumber(**prop, "volume", out.Volume));
  auto ext = object(e, "slice_extpara");
  if (!ext.ok()) return ext.error();
  CORE_TRY(json::GetInt(**ext, "multi_state_used", out.MultiStateUsed));
  auto stages = object(**ext, "multi_state_paras");
  if (!stages.ok()) return stages.error();
  // Each stage is parsed, not just the one that is kept, so a malformed number in another stage
  // also fails the file.
  for (const auto& [name, st] : (*stages)->Fields) {
    CORE_TRY(json::ExpectObject(st, name));
    double h = 0, up = 0;
    CORE_TRY(json::GetNumber(st, "height", h));
    CORE_TRY(json::GetNumber(st, "up_speed", up));
    // Only a real object sets the flag; read() tests it before it uses the height and speed.
    if (name == "normal_1" && st.IsObject()) {
      out.HasNormal1 = true;
      out.Normal1Height = h;
      out.Normal1UpSpeed = up;
    }
  }
  return core::Ok();
}

core::Status readProfile(const Value& v, record& r) {
  auto mt = object(v, "machine_type");
  if (!mt.ok()) return mt.error();
  CORE_TRY(json::GetString(**mt, "name", r.Name));
  CORE_TRY(json::GetInt(**mt, "res_x", r.ResX));
  CORE_TRY(json::GetInt(**mt, "res_y", r.ResY));
  CORE_TRY(json::GetNumber(**mt, "xy_pixel", r.PixelX));
  CORE_TRY(json::GetNumber(**mt, "xy_pixel_y", r.PixelY));
  CORE_TRY(json::GetNumber(**mt, "print_zsize", r.BuildZ));
  std::string version;
  CORE_TRY(json::GetString(**mt, "version", version));

  auto me = object(v, "machine_extern");
  if (!me.ok()) return me.error();
  CORE_TRY(json::GetString(**me, "alias", r.Alias));
  auto active = list(**me, "active_resins");
  if (!active.ok()) return active.error();
  // Names keep their order, which is the order of preference in activeEntry. A null item is
  // accepted and its Text is added like that of a string.
  for (const Value& a : **active) {
    if (a.Kind != json::Kind::String && a.Kind != json::Kind::Null) {
      return core::Error("json: active_resins: want text");
    }
    r.Active.push_back(a.Text);
  }
  // The order of the two keys matters: activeEntry takes the first match and falls back to the
  // front entry, so a user resin wins over a factory resin of the same name.
  for (const char* key : {"user_resins", "factory_resins"}) {
    auto entries = list(**me, key);
    if (!entries.ok()) return entries.error();
    for (const Value& e : **entries) {
      resinEntry re;
      CORE_TRY(readResin(e, re));
      r.Candidates.push_back(std::move(re));
    }
  }
  return core::Ok();
}

// The resin entry the printer uses: the first candidate named by the first
// active name that matches anything, else the first candidate.
const resinEntry* activeEntry(const record& r) {
  // The active names form the outer loop, so their order decides before that of the candidates.
  // With active names B, A and candidates A, B the result is B. The pointer refers into
  // r.Candidates and is valid only while that vector is left unchanged.
  for (const std::string& name : r.Active) {
    for (const resinEntry& e : r.Candidates) {
      if (e.Name == name) return &e;
    }
  }
  // Null means the profile lists no resin at all; read() then sets neither the resin nor the
  // second lift stage.
  return r.Candidates.empty() ? nullptr : &r.Candidates.front();
}

// Totals, prices and sizes below zero mean nothing; they count as not stated.
// (JSON numbers are always finite.)
double notStatedBelowZero(double v) { return v > 0 ? v : 0; }

std::string trim(std::string s) {
  const char* ws = " \t\n\r\f\v";
  size_t a = s.find_first_not_of(ws);
  // Text made only of white space gives an empty string. Past this test a last non-space character
  // must exist, so b needs no check.
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}

// Layer images by number: members "layer_images/layer_<n>.<ext>".
core::Status indexImages(const zip::Reader& zr, std::unordered_map<int64_t, int64_t>& images) {
  const std::string_view dir = "layer_images/";
  const auto& entries = zr.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view name = entries[i].Name;
    if (name.substr(0, dir.size()) != dir) continue;
    std::string_view base = name.substr(dir.size());
    // Members in deeper folders, and those without the "layer_" prefix, are ignored rather than
    // refused.
    if (base.find('/') != std::string_view::npos || base.substr(0, 6) != "layer_") continue;
    std::string_view rest = base.substr(6);
    // The split is at the first dot, so "layer_3.a.pw0Img" has the extension "a.pw0Img" and is
    // refused. Without a dot the extension is empty, which is refused too.
    size_t dot = rest.find('.');
    std::string_view number = rest.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : rest.substr(dot + 1);
    // Tested before the number: "layer_x.png" fails the read, while "layer_x.pw0Img" is merely
    // skipped below.
    if (ext != "pw0Img") {
      return core::Error("unsupported layer image encoding " + core::Quote(ext));
    }
    int64_t n = 0;
    auto res = std::from_chars(number.data(), number.data() + number.size(), n);
    // The whole text must be a number, so "12a" is skipped although from_chars would read 12 from
    // it.
    if (number.empty() || res.ec != std::errc() || res.ptr != number.data() + number.size()) {
      continue;
    }
    // emplace keeps the first entry and reports a second one. Leading zeros do not tell names
    // apart: "layer_7" and "layer_07" both give 7 and are refused as duplicates.
    if (!images.emplace(n, static_cast<int64_t>(i)).second) {
      return core::Error(
          core::Sprintf("duplicate image for layer %lld", static_cast<long long>(n)));
    }
  }
  return core::Ok();
}

// Returns the archive index of the image for each layer, in layer order, and as a side effect
// sorts r.Layers by index. Position k in both vectors then means layer k, which ReadLayer relies
// on.
core::Result<std::vector<int64_t>> layerTable(const zip::Reader& zr, record& r) {
  std::unordered_map<int64_t, int64_t> images;
  CORE_TRY(indexImages(zr, images));
  std::stable_sort(r.Layers.begin(), r.Layers.end(),
                   [](const slice::Layer& a, const slice::Layer& b) { return a.Index < b.Index; });
  std::vector<int64_t> members;
  members.reserve(r.Layers.size());
  for (size_t k = 0; k < r.Layers.size(); ++k) {
    const auto ki = static_cast<int64_t>(k);
    // After sorting, comparing each index with its position finds gaps, duplicates and a table
    // that does not start at 0. Indices 0, 1, 1 fail at 2, and 1, 2 fail at 0. An empty table
    // passes.
    if (r.Layers[k].Index != ki) {
      return core::Error(
          core::Sprintf("layer indices not contiguous at %lld", static_cast<long long>(ki)));
    }
    // Lookup goes from layer to image, so an image whose number has no layer is left unused
    // without an error.
    auto it = images.find(ki);
    if (it == images.end()) {
      return core::Error(core::Sprintf("missing image for layer %lld", static_cast<long long>(ki)));
    }
    members.push_back(it->second);
  }
  return members;
}

// Runs before any size is used. The product of the sides is formed only once both are known to be
// at most kMaxSide, thanks to the order of the || operands. A Y pitch of zero or less passes,
// because read() replaces it with the X pitch.
core::Status checkGeometry(const record& r) {
  const int64_t R = r.ResX, S = r.ResY;
  const double P = r.PixelX;
  // Besides non-positive values, grids whose pixel count would overflow or
  // could never be held in memory are refused.
  bool absurd = R > kMaxSide || S > kMaxSide || (R > 0 && S > 0 && R * S > kMaxPixels);
  if (R <= 0 || S < 1 || !(P > 0) || P > slice::MaxPixelUM || r.PixelY > slice::MaxPixelUM ||
      absurd) {
    return core::Error(core::Sprintf("bad machine geometry %lldx%lld @ %sµm",
                                     static_cast<long long>(R), static_cast<long long>(S),
                                     core::FormatG(P).c_str()));
  }
  return core::Ok();
}

// Previews are optional, so nothing here can fail the file. Counting starts at 0 and stops at the
// first missing number: with preview_0 and preview_2 only the first is found. One that cannot be
// read or decoded is skipped, so a position in out may differ from the number in the name.
void readPreviews(const zip::Reader& zr, std::vector<slice::Image>& out) {
  for (int k = 0;; ++k) {
    int64_t i = zr.Find(core::Sprintf("preview_images/preview_%d.png", k));
    if (i < 0) return;
    auto bytes = zr.Read(i, kMaxPreviewBytes);
    if (!bytes.ok()) continue;
    auto img = slice::DecodePNG(*bytes, kMaxPreviewPixels);
    if (img.ok()) out.push_back(std::move(*img));
  }
}

// Fills the record from the JSON members, checks it, then moves it into the file. The archive is
// handed to the codec as the last step, since every earlier step still reads from it.
core::Result<slice::File> read(std::unique_ptr<zip::Reader> zr) {
  record r;
  struct member {
    const char* name;
    bool required;
    core::Status (*read)(const Value&, record&);
  };
  const member members[] = {
      {"software_info.conf", false, readSoftware},
      {"print_info.json", false, readPrintInfo},
      {"layers_controller.conf", true, readLayers},
      {"anycubic_photon_resins.pwsp", true, readProfile},
  };
  // An optional member may be absent, but one that is present and malformed still fails the read.
  for (const member& m : members) {
    int64_t i = zr->Find(m.name);
    if (i < 0) {
      if (m.required) return core::Error(core::Sprintf("missing %s", m.name));
      continue;
    }
    auto v = memberJSON(*zr, i);
    // The error is wrapped in a Status so that parse failures and reader failures leave through
    // the same prefixed return.
    core::Status s = v.ok() ? m.read(*v, r) : core::Status(v.error());
    if (!s.ok()) return s.error().Prefixed(m.name);
  }
  CORE_TRY(checkGeometry(r));

  slice::File f;
  f.Printer.Name = r.Name.empty() ? r.Alias : r.Name;
  f.Printer.ResX = r.ResX;
  f.Printer.ResY = r.ResY;
  f.Printer.PixelX = r.PixelX;
  // Without a stated Y pitch the pixels are taken as square.
  f.Printer.PixelY = r.PixelY > 0 ? r.PixelY : r.PixelX;
  f.Printer.BuildZ = notStatedBelowZero(r.BuildZ);

  // Must come before the layers are moved out, because it sorts r.Layers in place.
  auto layerMembers = layerTable(*zr, r);
  if (!layerMembers.ok()) return layerMembers.error();
  f.Layers = std::move(r.Layers);

  if (const resinEntry* e = activeEntry(r)) {
    f.Resin = {e->Name, notStatedBelowZero(e->Density), notStatedBelowZero(e->Price),
               notStatedBelowZero(e->Volume), e->Currency};
    // All four conditions are needed: a stage that is described but not switched on, or that has
    // no positive height and speed, leaves the layers with a single lift stage.
    if (e->MultiStateUsed == 1 && e->HasNormal1 && e->Normal1Height > 0 && e->Normal1UpSpeed > 0) {
      f.Lift2 = {e->Normal1Height, e->Normal1UpSpeed};
      core::Status ok = slice::CheckLift2(f.Lift2);
      if (!ok.ok()) return ok.error().Prefixed("anycubic_photon_resins.pwsp");
      // The layer table holds the first stage; the machine profile states
      // one second stage, which every layer's lift is taken to add.
      for (slice::Layer& l : f.Layers) {
        l.Lift2Height = f.Lift2.Height;
        l.Lift2Speed = f.Lift2.Speed;
      }
    }
  }
  // trim removes the joining space when one part is empty: no mark and version "1.2" give "1.2",
  // and two empty parts give an empty string.
  f.Summary.Software = trim(r.Mark + " " + r.Version);
  // The profile's seconds become whole nanoseconds: 9.5 gives 9500000000. Negative times are set
  // to 0 first.
  f.Summary.PrintTime =
      std::chrono::nanoseconds(core::TruncToInt64(notStatedBelowZero(r.PrintTime) * 1e9));
  f.Summary.VolumeML = notStatedBelowZero(r.VolumeML);
  f.Summary.Cost = notStatedBelowZero(r.Cost);
  f.Summary.Currency = r.Currency;
  f.Format = std::string(kFormat);
  readPreviews(*zr, f.Previews);
  // zr is empty after this move, so nothing below may touch the archive. The byte cap needs the
  // printer resolution set above.
  f.Codec = std::make_unique<codec>(std::move(zr), std::move(*layerMembers),
                                    maxLayerBytes(f.PixelCount()));
  return f;
}

}  // namespace

core::Result<slice::File> Open(const std::filesystem::path& path) {
  // A file that cannot be opened at all says so as every file does.
  CORE_TRY(core::CheckReadableFile(path));
  // Names the file and the format in errors from opening the archive and from read(); the check
  // above returns its error without this prefix.
  const std::string prefix = path.string() + ": pm7";
  auto zr = zip::Reader::Open(path);
  if (!zr.ok()) return zr.error().Prefixed(prefix);
  // read() owns the archive; on failure it is destroyed, which closes it.
  auto f = read(std::move(*zr));
  if (!f.ok()) return f.error().Prefixed(prefix);
  f->Path = path.string();
  return f;
}

}  // namespace pm7
