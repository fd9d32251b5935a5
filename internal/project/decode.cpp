// Reading the JSON form of a project: keys match field names without regard
// to case, unknown keys are ignored, missing keys and null values leave the
// field as it is, and a value of the wrong type is an error naming the field.
#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

#include "core/base64.h"
#include "core/text.h"
#include "project/json.h"
#include "project/project.h"

namespace project {

namespace {

using json = nlohmann::json;

struct decodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& where, const char* what) {
  throw decodeError(where + ": " + what);
}

using handler = std::function<void(const json&, const std::string&)>;

// Calls the handler of every key of the object whose name matches a field.
void fields(const json& j, const std::string& where,
            std::initializer_list<std::pair<const char*, handler>> table) {
  if (!j.is_object()) fail(where, "not an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.value().is_null()) continue;
    std::string k = core::ToLowerASCII(it.key());
    for (const auto& [name, fn] : table) {
      if (core::ToLowerASCII(name) != k) continue;
      fn(it.value(), where.empty() ? std::string(name) : where + "." + name);
      break;
    }
  }
}

double f64(const json& j, const std::string& where) {
  if (!j.is_number()) fail(where, "not a number");
  double v = j.get<double>();
  if (!std::isfinite(v)) fail(where, "number out of range");
  return v;
}

float f32(const json& j, const std::string& where) {
  double v = f64(j, where);
  if (std::abs(v) > FLT_MAX) fail(where, "number out of range");
  return static_cast<float>(v);
}

int64_t i64(const json& j, const std::string& where, int64_t lo = INT64_MIN,
            int64_t hi = INT64_MAX) {
  int64_t v;
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) fail(where, "number out of range");
    v = static_cast<int64_t>(u);
  } else if (j.is_number_integer()) {
    v = j.get<int64_t>();
  } else {
    fail(where, "not an integer");
  }
  if (v < lo || v > hi) fail(where, "number out of range");
  return v;
}

int i32(const json& j, const std::string& where) {
  return static_cast<int>(i64(j, where, INT32_MIN, INT32_MAX));
}

bool boolean(const json& j, const std::string& where) {
  if (!j.is_boolean()) fail(where, "not a boolean");
  return j.get<bool>();
}

std::string str(const json& j, const std::string& where) {
  if (!j.is_string()) fail(where, "not a string");
  return j.get<std::string>();
}

// A fixed-length array: missing elements stay as they are, extra ones are
// ignored.
void floats(const json& j, const std::string& where, float* out, size_t n) {
  if (!j.is_array()) fail(where, "not an array");
  for (size_t i = 0; i < n && i < j.size(); i++) {
    if (j[i].is_null()) continue;
    out[i] = f32(j[i], where + "[" + std::to_string(i) + "]");
  }
}

Vec vec(const json& j, const std::string& where) {
  float v[3] = {0, 0, 0};
  floats(j, where, v, 3);
  return {v[0], v[1], v[2]};
}

mesh::Rot rot(const json& j, const std::string& where) {
  mesh::Rot r;
  r.M.fill(0);
  floats(j, where, r.M.data(), 9);
  return r;
}

template <class T, class F>
std::vector<T> list(const json& j, const std::string& where, F&& one) {
  if (!j.is_array()) fail(where, "not an array");
  std::vector<T> out;
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); i++) {
    std::string at = where + "[" + std::to_string(i) + "]";
    out.push_back(j[i].is_null() ? T{} : one(j[i], at));
  }
  return out;
}

pm7::Settings settings(const json& j, const std::string& where) {
  pm7::Settings s;
  auto d = [](double& f) { return [&f](const json& v, const std::string& w) { f = f64(v, w); }; };
  auto n = [](int64_t& f) { return [&f](const json& v, const std::string& w) { f = i64(v, w); }; };
  fields(j, where,
         {{"LayerHeight", d(s.LayerHeight)},
          {"Exposure", d(s.Exposure)},
          {"BottomExposure", d(s.BottomExposure)},
          {"BottomLayers", n(s.BottomLayers)},
          {"TransitionLayers", n(s.TransitionLayers)},
          {"LiftHeight", d(s.LiftHeight)},
          {"LiftSpeed", d(s.LiftSpeed)},
          {"BottomLiftHeight", d(s.BottomLiftHeight)},
          {"BottomLiftSpeed", d(s.BottomLiftSpeed)},
          {"RetractSpeed", d(s.RetractSpeed)},
          {"OffTime", d(s.OffTime)},
          {"Lift2Height", d(s.Lift2Height)},
          {"Lift2Speed", d(s.Lift2Speed)},
          {"Retract2Speed", d(s.Retract2Speed)},
          {"BottomLift2Height", d(s.BottomLift2Height)},
          {"BottomLift2Speed", d(s.BottomLift2Speed)},
          {"BottomRetractSpeed", d(s.BottomRetractSpeed)},
          {"BottomRetract2Speed", d(s.BottomRetract2Speed)}});
  return s;
}

// Setters for fields of the common types.
handler setF(float& f) {
  return [&f](const json& v, const std::string& w) { f = f32(v, w); };
}
handler setD(double& f) {
  return [&f](const json& v, const std::string& w) { f = f64(v, w); };
}
handler setI(int64_t& f) {
  return [&f](const json& v, const std::string& w) { f = i64(v, w); };
}
handler setB(bool& f) {
  return [&f](const json& v, const std::string& w) { f = boolean(v, w); };
}
handler setS(std::string& f) {
  return [&f](const json& v, const std::string& w) { f = str(v, w); };
}
handler setV(Vec& f) {
  return [&f](const json& v, const std::string& w) { f = vec(v, w); };
}

support::Point point(const json& j, const std::string& where) {
  support::Point p;
  int64_t size = 0, mask = 0;
  fields(j, where,
         {{"P", setV(p.P)},
          {"N", setV(p.N)},
          {"Size", setI(size)},
          {"Min", setB(p.Min)},
          {"Area", setF(p.Area)},
          {"Foot", setV(p.Foot)},
          {"OnBody", setB(p.OnBody)},
          {"Manual", setB(p.Manual)},
          {"Mask", [&mask](const json& v, const std::string& w) { mask = i64(v, w, 0, 255); }},
          {"Inside", setB(p.Inside)}});
  p.Size = static_cast<int>(std::clamp<int64_t>(size, INT32_MIN, INT32_MAX));
  p.Mask = static_cast<uint8_t>(mask);
  return p;
}

Object object(const json& j, const std::string& where) {
  Object o;
  fields(j, where,
         {{"Name", setS(o.Name)},
          {"File", setS(o.File)},
          {"Shape", [&](const json& v, const std::string& w) { o.Shape = rot(v, w); }},
          {"Scale", setF(o.Scale)},
          {"Rot", [&](const json& v, const std::string& w) { o.Rot = rot(v, w); }},
          {"X", setF(o.X)},
          {"Y", setF(o.Y)},
          {"LiftMM", setD(o.LiftMM)},
          {"OverhangDeg", setD(o.OverhangDeg)},
          {"Preset", setI(o.Preset)},
          {"Supports", setB(o.Supports)},
          {"OnModel", setB(o.OnModel)},
          {"Braces", setB(o.Braces)},
          {"Density", setI(o.Density)},
          {"MinSize", setI(o.MinSize)},
          {"RaftMM", setF(o.RaftMM)},
          {"Base", setS(o.Base)},
          {"PadD", setF(o.PadD)},
          {"Std",
           [&](const json& v, const std::string& w) {
             Size s;
             int64_t sides = 0;
             fields(v, w,
                    {{"Name", setS(s.Name)},
                     {"TipD", setF(s.TipD)},
                     {"TipLen", setF(s.TipLen)},
                     {"ShaftD", setF(s.ShaftD)},
                     {"BaseD", setF(s.BaseD)},
                     {"Sides", [&](const json& x, const std::string& y) { sides = i32(x, y); }}});
             s.Sides = static_cast<int>(sides);
             o.Std = s;
           }},
          {"ClearMM", setF(o.ClearMM)},
          {"ArmMM", [&](const json& v, const std::string& w) { o.ArmMM = f32(v, w); }},
          {"Hollow", setB(o.Hollow)},
          {"AutoHole", setB(o.AutoHole)},
          {"Lattice", setB(o.Lattice)},
          {"WallMM", setF(o.WallMM)},
          {"HoleMM", setF(o.HoleMM)},
          {"HoleSet", setB(o.HoleSet)},
          {"LatticeMM", setF(o.LatticeMM)},
          {"StrutMM", setF(o.StrutMM)},
          {"Drills",
           [&](const json& v, const std::string& w) {
             o.Drills = list<hollow::Drill>(v, w, [](const json& x, const std::string& y) {
               hollow::Drill d;
               fields(x, y, {{"P", setV(d.P)}, {"N", setV(d.N)}, {"D", setF(d.D)}});
               return d;
             });
           }},
          {"NoHole",
           [&](const json& v, const std::string& w) {
             o.NoHole = list<hollow::Auto>(v, w, [](const json& x, const std::string& y) {
               hollow::Auto a;
               fields(x, y,
                      {{"Cav", [&a](const json& c, const std::string& z) { a.Cav = i32(c, z); }},
                       {"Drain", setB(a.Drain)}});
               return a;
             });
           }},
          {"SupAdd", [&](const json& v,
                         const std::string& w) { o.SupAdd = list<support::Point>(v, w, point); }},
          {"SupRm", [&](const json& v, const std::string& w) { o.SupRm = list<Vec>(v, w, vec); }},
          {"Paint",
           [&](const json& v, const std::string& w) {
             auto bytes = core::Base64Decode(str(v, w));
             if (!bytes) fail(w, "malformed base64 text");
             o.Paint.assign(bytes->begin(), bytes->end());
           }},
          {"Made", setS(o.Made)}});
  return o;
}

// The JSON library opens its messages with the name of its exception
// ("[json.exception.parse_error.101] parse error at line 1, ..."); the
// message for the user starts after it.
std::string withoutExceptionName(std::string_view what) {
  if (what.starts_with("[json.exception.")) {
    const size_t end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return std::string(what);
}

}  // namespace

core::Result<Project> DecodeJSON(const std::string& text) {
  try {
    json j = json::parse(text);
    Project p;
    fields(j, "",
           {{"Version", setI(p.Version)},
            {"Printer", setS(p.Printer)},
            {"Resin", setS(p.Resin)},
            {"LayerH", setD(p.LayerH)},
            {"Settings", [&](const json& v, const std::string& w) { p.Settings = settings(v, w); }},
            {"LayerHPicked", setB(p.LayerHPicked)},
            {"Motion", setI(p.Motion)},
            {"Profile", setI(p.Profile)},
            {"Prof",
             [&](const json& v, const std::string& w) {
               fields(v, w,
                      {{"Name", setS(p.Prof.Name)},
                       {"LiftH", setD(p.Prof.LiftH)},
                       {"LiftS", setD(p.Prof.LiftS)},
                       {"Wait", setD(p.Prof.Wait)}});
             }},
            {"Split", setB(p.Split)},
            {"SplitCM2", setF(p.SplitCM2)},
            {"Selected", setI(p.Selected)},
            {"Slice", setS(p.Slice)},
            {"Objects", [&](const json& v, const std::string& w) {
               p.Objects = list<Object>(v, w, object);
             }}});
    return p;
  } catch (const decodeError& e) {
    return core::Error(e.what());
  } catch (const json::exception& e) {
    return core::Error("json: " + withoutExceptionName(e.what()));
  } catch (const std::exception& e) {
    return core::Error(std::string("json: ") + e.what());
  }
}

}  // namespace project
