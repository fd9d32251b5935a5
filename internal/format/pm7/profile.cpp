// Filling the machine profile with a job's resin and settings.
#include <algorithm>

#include "format/pm7/internal.h"
#include "format/pm7/json.h"

namespace pm7 {

using json::Value;

// Only the two exact printer names match, case and spacing included, and both get a copy of the
// same built-in JSON text. Any other name yields nullopt rather than an error, so the caller has
// to check before using the result. The text can be passed to profileWithSettings, which writes
// the job's values into it.
std::optional<std::string> Template(std::string_view printer) {
  if (printer == "Anycubic Photon Mono M7" || printer == "Anycubic Photon Mono M7 Pro") {
    return std::string(builtinProfile());
  }
  return std::nullopt;
}

// Millilitres times density in grams per millilitre gives grams, and dividing by 1000 gives
// kilograms. A bottle of 1000 ml at density 1.2 and price 220 holds 1.2 kg, so the result is about
// 183.33 per kg. A result of 0 also stands for "unknown".
double CostPerKG(const Resin& r) {
  // Written as !(x > 0) rather than x <= 0 so that NaN is caught too, since every ordered
  // comparison with NaN is false. This also keeps the divisor below from being zero through an
  // empty bottle or a missing density.
  if (!(r.BottleML > 0) || !(r.Density > 0)) return 0;
  return r.Price / (r.BottleML * r.Density / 1000);
}

namespace {

// Sets obj[key] to a number, failing for values JSON cannot hold.
core::Status setNumber(Value& obj, const std::string& key, double v) {
  auto n = json::Number(v);
  if (!n.ok()) return n.error();
  // The assignment comes after the check, so a rejected number leaves the member's earlier value
  // in place.
  obj.Fields[key] = std::move(*n);
  return core::Ok();
}

// Returns nothing because json::Integer gives a plain value with no error to pass on, unlike
// json::Number.
void setInt(Value& obj, const std::string& key, int64_t v) { obj.Fields[key] = json::Integer(v); }

// Sets height, up_speed and down_speed of a stage that is an object.
core::Status setStage(Value& stages, const std::string& name, double height, double up,
                      double down) {
  Value* st = stages.Get(name);
  // A stage that is absent or not an object is skipped and counts as success, so a profile with
  // fewer stages can still be filled in. The null test has to come first because st is
  // dereferenced right after it.
  if (st == nullptr || !st->IsObject()) return core::Ok();
  CORE_TRY(setNumber(*st, "height", height));
  CORE_TRY(setNumber(*st, "up_speed", up));
  return setNumber(*st, "down_speed", down);
}

// Writes just the resin data that is known. A zero, negative or NaN number and an empty currency
// leave the profile's own entry standing, so with the built-in profile a resin without a price
// keeps 220. The resin name in the profile is not changed here.
core::Status fillProperty(Value& prop, const Resin& r) {
  if (r.Density > 0) CORE_TRY(setNumber(prop, "density", r.Density));
  if (r.Price > 0) CORE_TRY(setNumber(prop, "price", r.Price));
  if (r.BottleML > 0) CORE_TRY(setNumber(prop, "volume", r.BottleML));
  if (!r.Currency.empty()) prop.Fields["currency"] = json::String(r.Currency);
  return core::Ok();
}

// Unlike fillProperty, this overwrites its members unconditionally, so a setting of 0 is written
// as 0 and does not fall back to the profile. Members not named here, such as blur_level and
// gray_level, keep the profile's values. The first failing number ends the function with the
// members before it already changed; profileWithSettings then drops the whole document.
core::Status fillSlicePara(Value& sp, const Settings& s) {
  setInt(sp, "anti_count", 0);
  setInt(sp, "bott_layers", s.BottomLayers);
  CORE_TRY(setNumber(sp, "bott_time", s.BottomExposure));
  CORE_TRY(setNumber(sp, "exposure_time", s.Exposure));
  CORE_TRY(setNumber(sp, "off_time", s.OffTime));
  CORE_TRY(setNumber(sp, "zthick", s.LayerHeight));
  // The lift height and both speeds are also written to the normal_0 stage by fillExtPara, from
  // the same settings, so the two places agree. A change to one of them belongs in both.
  CORE_TRY(setNumber(sp, "zup_height", s.LiftHeight));
  CORE_TRY(setNumber(sp, "zup_speed", s.LiftSpeed));
  CORE_TRY(setNumber(sp, "zdown_speed", s.RetractSpeed));
  setInt(sp, "use_indivi_layerpara", 0);
  return core::Ok();
}

// Writes the per-stage lift movements. The stages ending in _0 are filled for every job, those
// ending in _1 for two-stage jobs alone; otherwise the latter keep the profile's numbers while
// multi_state_used is 0.
core::Status fillExtPara(Value& ext, const Settings& s) {
  const bool two = s.TwoStage();
  setInt(ext, "multi_state_used", two ? 1 : 0);
  setInt(ext, "transition_layercount", s.TransitionLayers);
  setInt(ext, "transition_type", 0);
  Value* stages = ext.Get("multi_state_paras");
  if (stages == nullptr || !stages->IsObject()) return core::Ok();
  // A bottom retract speed that is not above zero counts as unset and takes the normal one: with 0
  // for the bottom and 6 for the normal layers, bott_0 gets a down_speed of 6.
  double bottDown = s.BottomRetractSpeed > 0 ? s.BottomRetractSpeed : s.RetractSpeed;
  CORE_TRY(setStage(*stages, "bott_0", s.BottomLiftHeight, s.BottomLiftSpeed, bottDown));
  CORE_TRY(setStage(*stages, "normal_0", s.LiftHeight, s.LiftSpeed, s.RetractSpeed));
  if (!two) return core::Ok();
  // The second retract speed is never written lower than the first. With RetractSpeed 6, a
  // Retract2Speed of 0 or 4 becomes 6, while 15 stays 15.
  CORE_TRY(setStage(*stages, "normal_1", s.Lift2Height, s.Lift2Speed,
                    std::max(s.Retract2Speed, s.RetractSpeed)));
  // The bottom layers' second lift is taken from the job only when height and speed are both set.
  // With one of them missing both are replaced, so a height of 4 with speed 0 gives height 3 and
  // speed 3, not a mix of the two sources.
  bool own = s.BottomLift2Height > 0 && s.BottomLift2Speed > 0;
  double h = own ? s.BottomLift2Height : 3, up = own ? s.BottomLift2Speed : 3;
  // Without a speed of its own, the second bottom retract uses the faster of the second bottom
  // lift and the normal retract. With the fallback lift speed of 3 and a RetractSpeed of 6,
  // down_speed becomes 6.
  double down = s.BottomRetract2Speed > 0 ? s.BottomRetract2Speed : std::max(up, s.RetractSpeed);
  return setStage(*stages, "bott_1", h, up, down);
}

}  // namespace

// Parses the profile, fills the first user resin with the job's values, makes it the sole user
// resin and the sole active one, and writes the document back as text. All edits happen on the
// local parsed copy, so an error at any step leaves the caller's profile untouched and returns no
// half-filled text. Missing machine_extern, user_resins or property is an error, whereas slicepara
// and slice_extpara are optional and skipped when absent.
core::Result<std::string> profileWithSettings(std::string_view profile, const Job& job) {
  auto doc = json::Parse(profile);
  if (!doc.ok()) return doc.error();
  Value* ext = doc->Get("machine_extern");
  if (ext == nullptr || !ext->IsObject()) return core::Error("no machine_extern");
  Value* users = ext->Get("user_resins");
  if (users == nullptr || users->Kind != json::Kind::Array || users->Items.empty()) {
    return core::Error("no user resin to fill in");
  }
  if (!users->Items[0].IsObject()) return core::Error("bad user resin");
  // The resin is moved out, which leaves a hollow element in the array until the clear further
  // down. From here on, pointers such as prop and name refer into u and must not be used once u
  // has been moved back.
  Value u = std::move(users->Items[0]);

  // A user resin without a property object cannot carry the resin data.
  Value* prop = u.Get("property");
  if (prop == nullptr || !prop->IsObject()) return core::Error("user resin has no property");
  const Value* name = prop->Get("name");
  // The resin is activated by its name, so active_resins has to repeat the text in property. The
  // fallback serves a name that is missing, empty or not a string. The name is copied, so it
  // outlives the move of u.
  std::string active = "user_resin";
  if (name != nullptr && name->Kind == json::Kind::String && !name->Text.empty()) {
    active = name->Text;
  }
  CORE_TRY(fillProperty(*prop, job.Resin));
  if (Value* sp = u.Get("slicepara"); sp != nullptr && sp->IsObject()) {
    CORE_TRY(fillSlicePara(*sp, job.Settings));
  }
  if (Value* x = u.Get("slice_extpara"); x != nullptr && x->IsObject()) {
    CORE_TRY(fillExtPara(*x, job.Settings));
  }

  // Drops the moved-from element together with any further user resins, so that just the filled
  // one remains. The factory resins sit in a separate array and are not changed.
  users->Items.clear();
  users->Items.push_back(std::move(u));
  Value names;
  names.Kind = json::Kind::Array;
  names.Items.push_back(json::String(active));
  // Replaces the whole list, so resins that the profile had active before are no longer selected.
  ext->Fields["active_resins"] = std::move(names);
  return json::Write(*doc);
}

}  // namespace pm7
