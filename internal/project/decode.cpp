// Reading the JSON form of a project: keys match field names without regard
// to case, unknown keys are ignored, missing keys and null values leave the
// field as it is, and a value of the wrong type is an error naming the field.
// The text is parsed within what a project can hold (nesting, values, objects,
// list entries), refused as soon as it goes past, before the document grows.
#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw decodeError(where.empty() ? what : where + ": " + what);
}

// What the text of a project may hold. A project of a full plate, every
// object with hundreds of supports and holes placed by hand, stays below.
constexpr int kMaxDepth = 16;              // a support point's position is 6 deep
constexpr size_t kMaxValues = 2000000;     // numbers, texts, lists and records
constexpr size_t kMaxListEntries = 10000;  // entries of one list other than Objects

// Reads the text once before the document is built, one event at a time,
// and fails at the first value that goes past a limit, naming where it is.
// A syntax error ends the reading; the parse that follows reports it.
class parseGuard : public nlohmann::json_sax<json> {
 public:
  bool null() override { return enter(); }
  bool boolean(bool) override { return enter(); }
  bool number_integer(number_integer_t) override { return enter(); }
  bool number_unsigned(number_unsigned_t) override { return enter(); }
  bool number_float(number_float_t, const string_t&) override { return enter(); }
  bool string(string_t&) override { return enter(); }
  bool binary(binary_t&) override { return enter(); }
  bool start_object(std::size_t) override { return open(false); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    if (!stack_.empty()) stack_.back().key = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  struct frame {
    bool array = false;
    size_t count = 0;  // entries so far, for a list
    std::string step;  // how its parent reaches it: a key or "[i]"
    std::string key;   // for a record, the key of the value that comes next
  };

  bool open(bool array) {
    enter();
    if (stack_.size() >= kMaxDepth)
      fail(path(), core::Sprintf("nested more than %d levels deep", kMaxDepth));
    stack_.push_back({array, 0, step(), ""});
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  // A value (or a list or record) begins inside the top of the stack.
  bool enter() {
    if (++values_ > kMaxValues)
      fail(path(), core::Sprintf("more than %zu values: not a project", kMaxValues));
    if (stack_.empty() || !stack_.back().array) return true;
    frame& list = stack_.back();
    ++list.count;
    const bool objects = stack_.size() == 2 && core::ToLowerASCII(list.step) == "objects";
    const size_t most = objects ? kMaxObjects : kMaxListEntries;
    if (list.count <= most) return true;
    const std::string where = path(stack_.size());
    fail(where, objects ? core::Sprintf("more than %zu objects, more than a plate holds", most)
                        : core::Sprintf("more than %zu entries", most));
  }

  // The step to the value beginning now.
  std::string step() const {
    if (stack_.empty()) return "";
    const frame& top = stack_.back();
    return top.array ? "[" + std::to_string(top.count - 1) + "]" : top.key;
  }

  // Where the value beginning now is ("Objects[3].SupAdd"); with `depth`,
  // where the container at that depth is.
  std::string path(size_t depth = SIZE_MAX) const {
    std::string out;
    auto add = [&out](const std::string& s) {
      if (s.empty()) return;
      if (!out.empty() && s[0] != '[') out += '.';
      out += s;
    };
    const size_t n = std::min(depth, stack_.size());
    for (size_t i = 1; i < n; ++i) add(stack_[i].step);
    if (depth == SIZE_MAX) add(step());
    return out;
  }

  std::vector<frame> stack_;
  size_t values_ = 0;
};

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

// The library's message for the user: where the description stops being
// JSON ("line 1, column 28"), without the parser's own wording of what it
// expected there, which means nothing to someone opening a project.
std::string unreadable(const json::exception& e) {
  const std::string what = withoutExceptionName(e.what());
  const size_t at = what.find("at line ");
  if (at != std::string::npos) {
    const size_t from = at + 3;
    const size_t end = what.find(':', from);
    return "the project description (project.json) is not valid JSON at " +
           what.substr(from, end == std::string::npos ? std::string::npos : end - from) +
           ": the file is damaged or is no Quillomer project";
  }
  return "the project description (project.json) cannot be read: " + what;
}

}  // namespace

core::Result<Project> DecodeJSON(const std::string& text) {
  try {
    parseGuard guard;
    json::sax_parse(text, &guard);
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
    return core::Error(unreadable(e));
  } catch (const std::exception& e) {
    return core::Error(std::string("json: ") + e.what());
  }
}

}  // namespace project
