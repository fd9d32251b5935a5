// Range checks of a loaded project. The ranges are those of the controls
// that set each value (sliders, fields, presets) or, where a control allows
// what cannot print (a lift speed of 0), what a print needs. Values with a
// meaning of their own outside the range are let through: a scale or factor
// of 0 or less, an out-of-range profile, preset or selection index, a size
// class held within its presets, sizes of 0 that mean the default.
#include "project/check.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "core/text.h"
#include "slice/slice.h"

namespace project::detail {

namespace {

// Texts a project keeps: names and paths.
constexpr size_t kMaxText = 4096;
// Positions of hand-placed holes and supports, model coordinates.
constexpr double kMaxCoordMM = 1e6;
// An object's size on the plate, and its offset from the plate's centre.
constexpr double kMaxSizeMM = 10000, kMinSizeMM = 0.001, kMaxOffsetMM = 1000;
// Layer heights a resin printer prints.
constexpr double kMinLayerMM = 0.01, kMaxLayerMM = 0.5;

// A value as the file states it: integers as integers, single-precision
// fields in their own shortest form.
template <class T>
std::string stated(T v) {
  if constexpr (std::is_integral_v<T>) {
    return std::to_string(static_cast<long long>(v));
  } else if constexpr (std::is_same_v<T, float>) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return core::FormatG(std::strtod(std::string(buf, r.ptr).c_str(), nullptr));
  } else {
    return core::FormatG(v);
  }
}

std::string withUnit(const std::string& v, const char* unit) {
  return *unit == '\0' ? v : v + " " + unit;
}

template <class T>
core::Status range(const std::string& where, T v, double lo, double hi, const char* unit = "") {
  const double d = static_cast<double>(v);
  if (d >= lo && d <= hi) return core::Ok();
  return core::Error(core::Sprintf("%s: %s is outside %s to %s", where.c_str(),
                                   withUnit(stated(v), unit).c_str(), core::FormatG(lo).c_str(),
                                   withUnit(core::FormatG(hi), unit).c_str()));
}

// Above 0 and at most hi.
template <class T>
core::Status positive(const std::string& where, T v, double hi, const char* unit = "") {
  if (v > 0) return range(where, v, 0, hi, unit);
  return core::Error(
      core::Sprintf("%s: %s is not above 0", where.c_str(), withUnit(stated(v), unit).c_str()));
}

// 0 (not set, the default) or within [lo, hi].
template <class T>
core::Status zeroOr(const std::string& where, T v, double lo, double hi, const char* unit = "") {
  return v == 0 ? core::Ok() : range(where, v, lo, hi, unit);
}

core::Status text(const std::string& where, const std::string& s) {
  if (s.size() <= kMaxText) return core::Ok();
  return core::Error(core::Sprintf("%s: longer than %zu bytes", where.c_str(), kMaxText));
}

// A file's base name, which the plate joins to the project's folder.
core::Status baseName(const std::string& where, const std::string& s) {
  CORE_TRY(text(where, s));
  if (s == "." || s == ".." || s.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    return core::Error(
        core::Sprintf("%s: %s is not a file name", where.c_str(), core::Quote(s).c_str()));
  return core::Ok();
}

core::Status coords(const std::string& where, Vec v) {
  for (float c : {v.X, v.Y, v.Z}) CORE_TRY(range(where, c, -kMaxCoordMM, kMaxCoordMM, "mm"));
  return core::Ok();
}

core::Status rotation(const std::string& where, const mesh::Rot& r) {
  const mesh::Rot p = r.T().Mul(r);
  double off = 0;
  for (int i = 0; i < 9; ++i) off = std::fmax(off, std::fabs(p[i] - (i % 4 == 0 ? 1.0 : 0.0)));
  if (off <= 1e-3 && r.Det() > 0) return core::Ok();
  return core::Error(where + ": not a rotation");
}

core::Status settings(const pm7::Settings& s) {
  const std::string at = "Settings.";
  CORE_TRY(range(at + "LayerHeight", s.LayerHeight, kMinLayerMM, kMaxLayerMM, "mm"));
  // A plate that never had a resin saves its settings unfilled: no exposure
  // and no speed at all. Otherwise every exposure and speed must print.
  const bool unfilled = s.Exposure == 0 && s.BottomExposure == 0 && s.LiftSpeed == 0 &&
                        s.BottomLiftSpeed == 0 && s.RetractSpeed == 0;
  auto needed = [&](const std::string& where, double v, double hi, const char* unit) {
    return unfilled ? range(where, v, 0, hi, unit) : positive(where, v, hi, unit);
  };
  CORE_TRY(needed(at + "Exposure", s.Exposure, slice::MaxExposureS, "s"));
  CORE_TRY(needed(at + "BottomExposure", s.BottomExposure, slice::MaxExposureS, "s"));
  CORE_TRY(range(at + "BottomLayers", s.BottomLayers, 0, 200));
  CORE_TRY(range(at + "TransitionLayers", s.TransitionLayers, 0, 200));
  CORE_TRY(range(at + "OffTime", s.OffTime, 0, slice::MaxExposureS, "s"));
  const struct {
    const char* name;
    double value;
  } heights[] = {{"LiftHeight", s.LiftHeight},
                 {"BottomLiftHeight", s.BottomLiftHeight},
                 {"Lift2Height", s.Lift2Height},
                 {"BottomLift2Height", s.BottomLift2Height}},
    speeds[] = {{"LiftSpeed", s.LiftSpeed},
                {"BottomLiftSpeed", s.BottomLiftSpeed},
                {"RetractSpeed", s.RetractSpeed}},
    stageSpeeds[] = {{"Lift2Speed", s.Lift2Speed},
                     {"Retract2Speed", s.Retract2Speed},
                     {"BottomLift2Speed", s.BottomLift2Speed},
                     {"BottomRetractSpeed", s.BottomRetractSpeed},
                     {"BottomRetract2Speed", s.BottomRetract2Speed}};
  for (const auto& h : heights)
    CORE_TRY(range(at + h.name, h.value, 0, slice::MaxLiftHeightMM, "mm"));
  for (const auto& v : speeds)
    CORE_TRY(needed(at + v.name, v.value, slice::MaxLiftSpeedMMs, "mm/s"));
  // The second stage and the bottom retract are 0 when not used.
  for (const auto& v : stageSpeeds)
    CORE_TRY(range(at + v.name, v.value, 0, slice::MaxLiftSpeedMMs, "mm/s"));
  return core::Ok();
}

// The plate-wide values.
core::Status plate(const Project& p) {
  if (p.Version < 0)
    return core::Error(
        core::Sprintf("Version: %lld is not a format number", static_cast<long long>(p.Version)));
  CORE_TRY(text("Printer", p.Printer));
  CORE_TRY(text("Resin", p.Resin));
  CORE_TRY(text("Slice", p.Slice));
  CORE_TRY(zeroOr("LayerH", p.LayerH, kMinLayerMM, kMaxLayerMM, "mm"));
  CORE_TRY(range("Motion", p.Motion, 0, 2));
  // Settings are used only when Motion is 2 and they carry a layer height.
  if (p.Motion == 2 && p.Settings.LayerHeight > 0) CORE_TRY(settings(p.Settings));
  // A factor of 0 or less means the built-in profile; the sliders' maxima.
  CORE_TRY(text("Prof.Name", p.Prof.Name));
  if (p.Prof.LiftH > 0) CORE_TRY(range("Prof.LiftH", p.Prof.LiftH, 0, 2));
  if (p.Prof.LiftS > 0) CORE_TRY(range("Prof.LiftS", p.Prof.LiftS, 0, 2.5));
  if (p.Prof.Wait > 0) CORE_TRY(range("Prof.Wait", p.Prof.Wait, 0, 4));
  return zeroOr("SplitCM2", p.SplitCM2, 2, 100, "cm²");
}

core::Status supportSize(const std::string& at, const Size& s) {
  CORE_TRY(text(at + "Name", s.Name));
  CORE_TRY(range(at + "TipD", s.TipD, 0.2, 1.2, "mm"));
  CORE_TRY(range(at + "TipLen", s.TipLen, 1, 4, "mm"));
  CORE_TRY(range(at + "ShaftD", s.ShaftD, 0.6, 2.5, "mm"));
  CORE_TRY(range(at + "BaseD", s.BaseD, 0.6, 16, "mm"));
  return range(at + "Sides", s.Sides, 3, 64);
}

core::Status supports(const std::string& at, const Object& o) {
  CORE_TRY(range(at + "Density", o.Density, 0, 2));
  CORE_TRY(text(at + "Base", o.Base));
  // Sizes of 0 or less keep the preset's.
  if (o.RaftMM > 0) CORE_TRY(range(at + "RaftMM", o.RaftMM, 0.4, 3, "mm"));
  if (o.PadD > 0) CORE_TRY(range(at + "PadD", o.PadD, 4, 16, "mm"));
  if (o.Std && o.Std->ShaftD > 0) CORE_TRY(supportSize(at + "Std.", *o.Std));
  if (o.ClearMM > 0) CORE_TRY(range(at + "ClearMM", o.ClearMM, 0.3, 3, "mm"));
  if (o.ArmMM) CORE_TRY(range(at + "ArmMM", *o.ArmMM, 0, 20, "mm"));
  for (size_t k = 0; k < o.SupAdd.size(); ++k) {
    const support::Point& pt = o.SupAdd[k];
    const std::string w = at + "SupAdd[" + std::to_string(k) + "].";
    CORE_TRY(coords(w + "P", pt.P));
    CORE_TRY(coords(w + "N", pt.N));
    CORE_TRY(coords(w + "Foot", pt.Foot));
    CORE_TRY(range(w + "Size", pt.Size, 0, 2));
    CORE_TRY(range(w + "Area", pt.Area, 0, kMaxCoordMM, "mm²"));
    CORE_TRY(range(w + "Mask", pt.Mask, 0, 3));
  }
  for (size_t k = 0; k < o.SupRm.size(); ++k)
    CORE_TRY(coords(at + "SupRm[" + std::to_string(k) + "]", o.SupRm[k]));
  return core::Ok();
}

core::Status hollowing(const std::string& at, const Object& o) {
  // Without hollowing a wall or hole of 0 is only unset.
  if (o.Hollow || o.WallMM != 0) CORE_TRY(range(at + "WallMM", o.WallMM, 0.8, 10, "mm"));
  if (o.Hollow || o.HoleMM != 0) CORE_TRY(range(at + "HoleMM", o.HoleMM, 0.5, 10, "mm"));
  // A lattice pitch of 0 keeps the reader's pitch and strut.
  if (o.LatticeMM != 0) {
    CORE_TRY(range(at + "LatticeMM", o.LatticeMM, 3, 20, "mm"));
    CORE_TRY(range(at + "StrutMM", o.StrutMM, 0.6, 3, "mm"));
  }
  for (size_t k = 0; k < o.Drills.size(); ++k) {
    const hollow::Drill& d = o.Drills[k];
    const std::string w = at + "Drills[" + std::to_string(k) + "].";
    CORE_TRY(coords(w + "P", d.P));
    CORE_TRY(coords(w + "N", d.N));
    if (d.D > 0) CORE_TRY(range(w + "D", d.D, 0.5, 10, "mm"));
  }
  for (size_t k = 0; k < o.NoHole.size(); ++k) {
    const std::string w = at + "NoHole[" + std::to_string(k) + "].Cav";
    CORE_TRY(range(w, o.NoHole[k].Cav, 0, INT32_MAX));
  }
  return core::Ok();
}

core::Status object(const std::string& at, const Object& o) {
  CORE_TRY(baseName(at + "Name", o.Name));
  CORE_TRY(text(at + "File", o.File));
  CORE_TRY(rotation(at + "Rot", o.Rot));
  // An all-zero shape stands for none; any other must keep a volume.
  const bool noShape = o.Shape.M == std::array<float, 9>{};
  if (!noShape && !(std::fabs(o.Shape.Det()) >= 1e-9))
    return core::Error(at + "Shape: flattens the model to nothing");
  CORE_TRY(range(at + "X", o.X, -kMaxOffsetMM, kMaxOffsetMM, "mm"));
  CORE_TRY(range(at + "Y", o.Y, -kMaxOffsetMM, kMaxOffsetMM, "mm"));
  CORE_TRY(range(at + "LiftMM", o.LiftMM, 0, 100, "mm"));
  CORE_TRY(zeroOr(at + "OverhangDeg", o.OverhangDeg, 10, 85, "°"));
  CORE_TRY(supports(at, o));
  CORE_TRY(hollowing(at, o));
  for (size_t t = 0; t < o.Paint.size(); ++t) {
    if (o.Paint[t] > 3)
      return core::Error(core::Sprintf("%sPaint: class %d of triangle %zu is not 0 to 3",
                                       at.c_str(), o.Paint[t], t + 1));
  }
  if (o.Made != "" && o.Made != "hollow" && o.Made != "supports")
    return core::Error(at + "Made: " + core::Quote(o.Made) + " is not hollow or supports");
  return core::Ok();
}

std::string objectAt(size_t i) { return "Objects[" + std::to_string(i) + "]."; }

}  // namespace

core::Status checkValues(const Project& p) {
  CORE_TRY(plate(p));
  for (size_t i = 0; i < p.Objects.size(); ++i) CORE_TRY(object(objectAt(i), p.Objects[i]));
  return core::Ok();
}

core::Status checkModels(const Project& p) {
  // A size computed from the mesh, to four digits.
  auto mm = [](double v) { return core::Sprintf("%.4g mm", v); };
  auto across = [](const mesh::Box& b) {
    return std::fmax(std::fmax(double(b.Hi.X) - b.Lo.X, double(b.Hi.Y) - b.Lo.Y),
                     double(b.Hi.Z) - b.Lo.Z);
  };
  const std::string limit = core::FormatG(kMaxSizeMM) + " mm";
  for (size_t i = 0; i < p.Objects.size(); ++i) {
    const Object& o = p.Objects[i];
    const std::string at = objectAt(i);
    if (o.Mesh->T.empty()) return core::Error(o.File + ": no triangles");
    // The size of the mesh as loaded, with its shape, then with its scale.
    const double loaded = across(o.Mesh->Bounds());
    if (!(loaded <= kMaxSizeMM))
      return core::Error(core::Sprintf("%s: the model is %s across, more than %s", o.File.c_str(),
                                       mm(loaded).c_str(), limit.c_str()));
    const bool noShape = o.Shape.M == std::array<float, 9>{};
    const double shaped = noShape ? loaded : across(o.Mesh->RotatedBounds(o.Shape, 1));
    if (!(shaped <= kMaxSizeMM))
      return core::Error(core::Sprintf("%sShape: makes the model %s across, more than %s",
                                       at.c_str(), mm(shaped).c_str(), limit.c_str()));
    // A scale of 0 or less is ignored.
    const double scaled = o.Scale > 0 ? shaped * o.Scale : shaped;
    if (!(scaled <= kMaxSizeMM && scaled >= kMinSizeMM))
      return core::Error(core::Sprintf("%sScale: %s makes the model %s across, outside %s to %s",
                                       at.c_str(), stated(o.Scale).c_str(), mm(scaled).c_str(),
                                       core::FormatG(kMinSizeMM).c_str(), limit.c_str()));
  }
  return core::Ok();
}

}  // namespace project::detail
