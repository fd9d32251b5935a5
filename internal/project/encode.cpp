// The JSON form of a project: keys in field order, omitted-when-empty
// fields left out, vectors as arrays of three numbers, matrices of nine.
#include "core/base64.h"
#include "core/text.h"
#include "project/json.h"
#include "project/project.h"

namespace project {

namespace {

// Position alone tells the components apart: decoding reads them back as X, Y, Z, so another order
// here would silently swap axes.
void vec(jsonWriter& w, Vec v) {
  w.open('[');
  w.f32(v.X);
  w.f32(v.Y);
  w.f32(v.Z);
  w.close(']');
}

void rot(jsonWriter& w, const mesh::Rot& r) {
  w.open('[');
  for (float f : r.M) w.f32(f);
  w.close(']');
}

// Each key must match a name in the decoder's table, apart from case, because an unknown key is
// ignored there without an error.
void settings(jsonWriter& w, const pm7::Settings& s) {
  w.open('{');
  w.key("LayerHeight"), w.f64(s.LayerHeight);
  w.key("Exposure"), w.f64(s.Exposure);
  w.key("BottomExposure"), w.f64(s.BottomExposure);
  w.key("BottomLayers"), w.i64(s.BottomLayers);
  w.key("TransitionLayers"), w.i64(s.TransitionLayers);
  w.key("LiftHeight"), w.f64(s.LiftHeight);
  w.key("LiftSpeed"), w.f64(s.LiftSpeed);
  w.key("BottomLiftHeight"), w.f64(s.BottomLiftHeight);
  w.key("BottomLiftSpeed"), w.f64(s.BottomLiftSpeed);
  w.key("RetractSpeed"), w.f64(s.RetractSpeed);
  w.key("OffTime"), w.f64(s.OffTime);
  // Zero leaves the key out and decoding then keeps the field's initial value, so this loses
  // nothing only for fields that start at zero. NaN compares unequal to 0 and still reaches the
  // writer, which records the error.
  auto opt = [&](const char* k, double v) {
    // The comma keeps both calls under the if; as two statements, the value would be written
    // without its key.
    if (v != 0) w.key(k), w.f64(v);
  };
  opt("Lift2Height", s.Lift2Height);
  opt("Lift2Speed", s.Lift2Speed);
  opt("Retract2Speed", s.Retract2Speed);
  opt("BottomLift2Height", s.BottomLift2Height);
  opt("BottomLift2Speed", s.BottomLift2Speed);
  opt("BottomRetractSpeed", s.BottomRetractSpeed);
  opt("BottomRetract2Speed", s.BottomRetract2Speed);
  w.close('}');
}

void point(jsonWriter& w, const support::Point& p) {
  w.open('{');
  w.key("P"), vec(w, p.P);
  w.key("N"), vec(w, p.N);
  w.key("Size"), w.i64(p.Size);
  w.key("Min"), w.boolean(p.Min);
  w.key("Area"), w.f32(p.Area);
  w.key("Foot"), vec(w, p.Foot);
  w.key("OnBody"), w.boolean(p.OnBody);
  w.key("Manual"), w.boolean(p.Manual);
  w.key("Mask"), w.i64(p.Mask);
  w.key("Inside"), w.boolean(p.Inside);
  w.close('}');
}

// The mesh itself is not written, only its archive member name in File, which Save sets before
// encoding.
void object(jsonWriter& w, const Object& o) {
  w.open('{');
  w.key("Name"), w.str(o.Name);
  w.key("File"), w.str(o.File);
  w.key("Shape"), rot(w, o.Shape);
  w.key("Scale"), w.f32(o.Scale);
  w.key("Rot"), rot(w, o.Rot);
  w.key("X"), w.f32(o.X);
  w.key("Y"), w.f32(o.Y);
  w.key("LiftMM"), w.f64(o.LiftMM);
  w.key("OverhangDeg"), w.f64(o.OverhangDeg);
  w.key("Preset"), w.i64(o.Preset);
  w.key("Supports"), w.boolean(o.Supports);
  w.key("OnModel"), w.boolean(o.OnModel);
  w.key("Braces"), w.boolean(o.Braces);
  w.key("Density"), w.i64(o.Density);
  w.key("MinSize"), w.i64(o.MinSize);
  w.key("RaftMM"), w.f32(o.RaftMM);
  if (!o.Base.empty()) w.key("Base"), w.str(o.Base);
  if (o.PadD != 0) w.key("PadD"), w.f32(o.PadD);
  // Decoding creates the record as soon as the key is present, so writing an empty one for an
  // unset Std would bring it back as set.
  if (o.Std) {
    w.key("Std");
    w.open('{');
    w.key("Name"), w.str(o.Std->Name);
    w.key("TipD"), w.f32(o.Std->TipD);
    w.key("TipLen"), w.f32(o.Std->TipLen);
    w.key("ShaftD"), w.f32(o.Std->ShaftD);
    w.key("BaseD"), w.f32(o.Std->BaseD);
    w.key("Sides"), w.i64(o.Std->Sides);
    w.close('}');
  }
  if (o.ClearMM != 0) w.key("ClearMM"), w.f32(o.ClearMM);
  // Tests presence, not value: an ArmMM set to 0 is written and comes back as set, while a ClearMM
  // of 0 is left out.
  if (o.ArmMM) w.key("ArmMM"), w.f32(*o.ArmMM);
  w.key("Hollow"), w.boolean(o.Hollow);
  w.key("AutoHole"), w.boolean(o.AutoHole);
  w.key("Lattice"), w.boolean(o.Lattice);
  w.key("WallMM"), w.f32(o.WallMM);
  w.key("HoleMM"), w.f32(o.HoleMM);
  if (o.HoleSet) w.key("HoleSet"), w.boolean(true);
  w.key("LatticeMM"), w.f32(o.LatticeMM);
  w.key("StrutMM"), w.f32(o.StrutMM);
  if (!o.Drills.empty()) {
    w.key("Drills");
    w.open('[');
    for (const hollow::Drill& d : o.Drills) {
      w.open('{');
      w.key("P"), vec(w, d.P);
      w.key("N"), vec(w, d.N);
      w.key("D"), w.f32(d.D);
      w.close('}');
    }
    w.close(']');
  }
  if (!o.NoHole.empty()) {
    w.key("NoHole");
    w.open('[');
    for (const hollow::Auto& a : o.NoHole) {
      w.open('{');
      w.key("Cav"), w.i64(a.Cav);
      w.key("Drain"), w.boolean(a.Drain);
      w.close('}');
    }
    w.close(']');
  }
  if (!o.SupAdd.empty()) {
    w.key("SupAdd");
    w.open('[');
    for (const support::Point& p : o.SupAdd) point(w, p);
    w.close(']');
  }
  if (!o.SupRm.empty()) {
    w.key("SupRm");
    w.open('[');
    for (Vec v : o.SupRm) vec(w, v);
    w.close(']');
  }
  // Load clears the paint when its byte count differs from the size of the mesh's T, so every byte
  // has to survive the trip through text.
  if (!o.Paint.empty())
    w.key("Paint"), w.str(core::Base64Encode(std::string_view(
                        reinterpret_cast<const char*>(o.Paint.data()), o.Paint.size())));
  if (!o.Made.empty()) w.key("Made"), w.str(o.Made);
  w.close('}');
}

}  // namespace

// Version and each File are written as they stand, so Save fills them in first.
core::Result<std::string> EncodeJSON(const Project& p) {
  jsonWriter w;
  w.open('{');
  w.key("Version"), w.i64(p.Version);
  w.key("Printer"), w.str(p.Printer);
  w.key("Resin"), w.str(p.Resin);
  w.key("LayerH"), w.f64(p.LayerH);
  w.key("Settings"), settings(w, p.Settings);
  if (p.LayerHPicked) w.key("LayerHPicked"), w.boolean(true);
  if (p.Motion != 0) w.key("Motion"), w.i64(p.Motion);
  w.key("Profile"), w.i64(p.Profile);
  w.key("Prof");
  w.open('{');
  w.key("Name"), w.str(p.Prof.Name);
  w.key("LiftH"), w.f64(p.Prof.LiftH);
  w.key("LiftS"), w.f64(p.Prof.LiftS);
  w.key("Wait"), w.f64(p.Prof.Wait);
  w.close('}');
  w.key("Split"), w.boolean(p.Split);
  w.key("SplitCM2"), w.f32(p.SplitCM2);
  w.key("Selected"), w.i64(p.Selected);
  w.key("Slice"), w.str(p.Slice);
  w.key("Objects");
  // Decoding skips null, so the list stays as a new Project has it.
  if (p.Objects.empty()) {
    w.null();
  } else {
    w.open('[');
    for (const Object& o : p.Objects) object(w, o);
    w.close(']');
  }
  w.close('}');
  // The writer carries on after a non-finite number with 0 in its place, so the error must be
  // checked before the text is used.
  if (auto e = w.error()) return core::Error("json: " + *e);
  return w.text();
}

}  // namespace project
