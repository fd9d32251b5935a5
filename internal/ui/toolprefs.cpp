/*
 * Keeps the tool settings as YAML text inside the application's prefs and brings them back.
 * syncToolPrefs compares a snapshot with the stored text, encodes it when it differs, and saves
 * the prefs once the change marked in app.prefsDirty is over a second old. applyShell goes the
 * other way: it decodes the text and copies the brush, rotation step and scaling mode into the
 * shell. Encoder and decoder must use the same keys, because a key missed on reading leaves the
 * default in place without an error.
 */
#include "ui/toolprefs.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <exception>

#include "ui/app.h"

namespace ui {
namespace {

// Leaves out untouched when the key is absent or null, so a record without some key keeps that
// field's default. A value of the wrong type throws from as<T>, which decodeToolPrefs catches.
template <class T>
void take(const YAML::Node& root, const char* key, T& out) {
  YAML::Node n = root[key];
  if (n && !n.IsNull()) out = n.as<T>();
}

template <class T>
void put(YAML::Emitter& e, const char* key, const T& v) {
  e << YAML::Key << key << YAML::Value << v;
}

}  // namespace

core::Result<std::string> encodeToolPrefs(const toolPrefs& t) {
  try {
    YAML::Emitter e;
    e << YAML::BeginMap;
    put(e, "saved", t.Saved);
    put(e, "supports", t.Supports);
    put(e, "support_density", t.Density);
    put(e, "support_preset", t.Preset);
    put(e, "support_base", t.Base);
    const supportCustom& c = t.Custom;
    // The nested map is written only when something differs from the defaults, and a zero field is
    // left out of it; on reading, take then keeps that field's default.
    if (!(c == supportCustom{})) {
      e << YAML::Key << "support_custom" << YAML::Value << YAML::BeginMap;
      if (c.TipD != 0) put(e, "tip_mm", c.TipD);
      if (c.TipLen != 0) put(e, "cone_mm", c.TipLen);
      if (c.ShaftD != 0) put(e, "column_mm", c.ShaftD);
      if (c.PadD != 0) put(e, "pad_mm", c.PadD);
      if (c.BaseMM != 0) put(e, "base_mm", c.BaseMM);
      e << YAML::EndMap;
    }
    put(e, "support_on_model", t.OnModel);
    put(e, "support_braces", t.Braces);
    if (t.ClearMM != 0) put(e, "support_clearance_mm", t.ClearMM);
    // Tests whether a value is present, not whether it is zero: an arm of 0 is written, while a
    // clearance of 0 above is not.
    if (t.ArmMM) put(e, "support_arm_mm", *t.ArmMM);
    put(e, "lift_mm", t.LiftMM);
    put(e, "overhang_deg", t.Overhang);
    put(e, "hollow", t.Hollow);
    put(e, "hollow_wall_picked_mm", t.Wall);
    put(e, "hole_mm", t.Hole);
    put(e, "auto_holes", t.AutoHole);
    put(e, "hole_size_fixed", t.HoleSet);
    put(e, "lattice", t.Lattice);
    put(e, "lattice_cell_mm", t.LatCell);
    put(e, "lattice_strut_mm", t.LatStrut);
    put(e, "layer_height_picked_mm", t.LayerH);
    e << YAML::Key << "print_profile" << YAML::Value << YAML::BeginMap;
    put(e, "name", t.Profile.Name);
    put(e, "lift_height", t.Profile.LiftH);
    put(e, "lift_speed", t.Profile.LiftS);
    put(e, "rest", t.Profile.Wait);
    e << YAML::EndMap;
    put(e, "slow_large_layers", t.Split);
    put(e, "large_layer_cm2", t.SplitCM2);
    put(e, "brush_radius_mm", t.BrushRadius);
    // Widened to int so that the emitter writes a number; yaml-cpp writes an 8-bit value as a
    // character.
    put(e, "brush_class", int(t.BrushClass));
    put(e, "brush_fill", t.BrushFill);
    put(e, "brush_stop_at_edges", t.BrushSharp);
    put(e, "rotate_step", t.TiltStep);
    put(e, "scale_free", t.FreeScale);
    e << YAML::EndMap;
    // The emitter records misuse in its state instead of throwing, so it is asked here; the catch
    // below covers what does throw.
    if (!e.good()) return core::Error("yaml: " + e.GetLastError());
    return std::string(e.c_str());
  } catch (const std::exception& ex) {
    return core::Error(std::string("yaml: ") + ex.what());
  }
}

// Returns the defaults for text that is empty, is not a map or fails to parse. One bad value
// discards the fields already read too, so a caller gets no half-filled record.
toolPrefs decodeToolPrefs(const std::string& text) {
  toolPrefs t;
  if (text.empty()) return t;
  try {
    YAML::Node r = YAML::Load(text);
    if (!r.IsMap()) return t;
    take(r, "saved", t.Saved);
    take(r, "supports", t.Supports);
    take(r, "support_density", t.Density);
    take(r, "support_preset", t.Preset);
    take(r, "support_base", t.Base);
    if (YAML::Node c = r["support_custom"]; c && c.IsMap()) {
      take(c, "tip_mm", t.Custom.TipD);
      take(c, "cone_mm", t.Custom.TipLen);
      take(c, "column_mm", t.Custom.ShaftD);
      take(c, "pad_mm", t.Custom.PadD);
      take(c, "base_mm", t.Custom.BaseMM);
    }
    take(r, "support_on_model", t.OnModel);
    take(r, "support_braces", t.Braces);
    take(r, "support_clearance_mm", t.ClearMM);
    if (YAML::Node a = r["support_arm_mm"]; a && !a.IsNull()) t.ArmMM = a.as<float>();
    take(r, "lift_mm", t.LiftMM);
    take(r, "overhang_deg", t.Overhang);
    take(r, "hollow", t.Hollow);
    take(r, "hollow_wall_picked_mm", t.Wall);
    take(r, "hole_mm", t.Hole);
    take(r, "auto_holes", t.AutoHole);
    take(r, "hole_size_fixed", t.HoleSet);
    take(r, "lattice", t.Lattice);
    take(r, "lattice_cell_mm", t.LatCell);
    take(r, "lattice_strut_mm", t.LatStrut);
    take(r, "layer_height_picked_mm", t.LayerH);
    if (YAML::Node p = r["print_profile"]; p && p.IsMap()) {
      take(p, "name", t.Profile.Name);
      take(p, "lift_height", t.Profile.LiftH);
      take(p, "lift_speed", t.Profile.LiftS);
      take(p, "rest", t.Profile.Wait);
    }
    take(r, "slow_large_layers", t.Split);
    take(r, "large_layer_cm2", t.SplitCM2);
    take(r, "brush_radius_mm", t.BrushRadius);
    // Read through an int and clamped before narrowing, so 300 becomes 255 instead of wrapping
    // round to 44. A missing key gives 0. shellBrush turns both 0 and 255 into class 3.
    int cls = 0;
    take(r, "brush_class", cls);
    t.BrushClass = uint8_t(std::clamp(cls, 0, 255));
    take(r, "brush_fill", t.BrushFill);
    take(r, "brush_stop_at_edges", t.BrushSharp);
    take(r, "rotate_step", t.TiltStep);
    take(r, "scale_free", t.FreeScale);
  } catch (const std::exception&) {
    return toolPrefs{};  // a broken record is never applied
  }
  return t;
}

// Returns current unchanged when nothing was saved or the radius is not positive; the negated
// comparison also rejects NaN. Otherwise the radius is capped at 30, and a class outside 1 to 3
// becomes 3.
brushPrefs shellBrush(const toolPrefs& t, const brushPrefs& current) {
  brushPrefs b = current;
  if (!t.Saved || !(t.BrushRadius > 0)) return b;
  b.radius = std::min(t.BrushRadius, 30.0f);
  b.cls = t.BrushClass == 0 || t.BrushClass > 3 ? 3 : t.BrushClass;
  b.fill = t.BrushFill;
  b.sharp = t.BrushSharp;
  return b;
}

void applyShell(App& app) {
  const toolPrefs t = decodeToolPrefs(app.prefs.Tools);
  if (!t.Saved) return;
  brushState& bs = app.sh.brush;
  const brushPrefs b = shellBrush(t, {bs.radius, bs.cls, bs.fill, bs.sharp});
  bs.radius = b.radius;
  bs.cls = b.cls;
  bs.fill = b.fill;
  bs.sharp = b.sharp;
  // A step outside 0 to 3 is ignored and the shell keeps the one it has.
  if (t.TiltStep >= 0 && t.TiltStep < 4) app.sh.tiltStep = t.TiltStep;
  app.sh.uniform = !t.FreeScale;
}

// The zero time point means that nothing is waiting to be saved. The limit is strict: a change
// made exactly one second ago still waits.
bool saveDue(std::chrono::steady_clock::time_point dirty,
             std::chrono::steady_clock::time_point now) {
  return dirty != std::chrono::steady_clock::time_point{} && now - dirty > std::chrono::seconds(1);
}

// Each differing snapshot restarts the one-second wait, so a value that keeps changing is saved
// after it comes to rest. Without a snapshot, a save already waiting still goes through.
void syncToolPrefs(App& app, const std::optional<toolPrefs>& snapshot) {
  const auto now = std::chrono::steady_clock::now();
  // Compares decoded records rather than text, so a difference in formatting alone causes no save.
  if (snapshot && !(*snapshot == decodeToolPrefs(app.prefs.Tools))) {
    auto text = encodeToolPrefs(*snapshot);
    if (text.ok()) {
      app.prefs.Tools = *text;
      app.prefsDirty = now;
    }
  }
  if (saveDue(app.prefsDirty, now)) {
    // Cleared along with the save, so that later calls do not save the same change again.
    app.prefsDirty = {};
    app.savePrefs();
  }
}

}  // namespace ui
