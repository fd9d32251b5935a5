#include "ui/workspace/model/toolprefs.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <exception>

#include "ui/kit/redraw.h"
#include "ui/kit/yamlio.h"
#include "ui/shell/app.h"

namespace ui {

core::Result<std::string> encodeToolPrefs(const toolPrefs& t) {
  try {
    YAML::Emitter e;
    e << YAML::BeginMap;
    yamlPut(e, "saved", t.Saved);
    yamlPut(e, "supports", t.Supports);
    yamlPut(e, "support_density", t.Density);
    yamlPut(e, "support_preset", t.Preset);
    yamlPut(e, "support_base", t.Base);
    const supportCustom& c = t.Custom;
    if (!(c == supportCustom{})) {
      e << YAML::Key << "support_custom" << YAML::Value << YAML::BeginMap;
      if (c.TipD != 0) yamlPut(e, "tip_mm", c.TipD);
      if (c.TipLen != 0) yamlPut(e, "cone_mm", c.TipLen);
      if (c.ShaftD != 0) yamlPut(e, "column_mm", c.ShaftD);
      if (c.PadD != 0) yamlPut(e, "pad_mm", c.PadD);
      if (c.BaseMM != 0) yamlPut(e, "base_mm", c.BaseMM);
      e << YAML::EndMap;
    }
    yamlPut(e, "support_on_model", t.OnModel);
    yamlPut(e, "support_braces", t.Braces);
    if (t.ClearMM != 0) yamlPut(e, "support_clearance_mm", t.ClearMM);
    if (t.ArmMM) yamlPut(e, "support_arm_mm", *t.ArmMM);
    yamlPut(e, "lift_mm", t.LiftMM);
    yamlPut(e, "overhang_deg", t.Overhang);
    yamlPut(e, "hollow", t.Hollow);
    yamlPut(e, "hollow_wall_picked_mm", t.Wall);
    yamlPut(e, "hole_mm", t.Hole);
    yamlPut(e, "auto_holes", t.AutoHole);
    yamlPut(e, "hole_size_fixed", t.HoleSet);
    yamlPut(e, "lattice", t.Lattice);
    yamlPut(e, "lattice_cell_mm", t.LatCell);
    yamlPut(e, "lattice_strut_mm", t.LatStrut);
    yamlPut(e, "layer_height_picked_mm", t.LayerH);
    e << YAML::Key << "print_profile" << YAML::Value << YAML::BeginMap;
    yamlPut(e, "name", t.Profile.Name);
    yamlPut(e, "lift_height", t.Profile.LiftH);
    yamlPut(e, "lift_speed", t.Profile.LiftS);
    yamlPut(e, "rest", t.Profile.Wait);
    e << YAML::EndMap;
    yamlPut(e, "slow_large_layers", t.Split);
    yamlPut(e, "large_layer_cm2", t.SplitCM2);
    yamlPut(e, "brush_radius_mm", t.BrushRadius);
    yamlPut(e, "brush_class", int(t.BrushClass));
    yamlPut(e, "brush_fill", t.BrushFill);
    yamlPut(e, "brush_stop_at_edges", t.BrushSharp);
    yamlPut(e, "rotate_step", t.TiltStep);
    yamlPut(e, "scale_free", t.FreeScale);
    e << YAML::EndMap;
    if (!e.good()) return core::Error("yaml: " + e.GetLastError());
    return std::string(e.c_str());
  } catch (const std::exception& ex) {
    return core::Error(std::string("yaml: ") + ex.what());
  }
}

toolPrefs decodeToolPrefs(const std::string& text) {
  toolPrefs t;
  if (text.empty()) return t;
  try {
    YAML::Node r = YAML::Load(text);
    if (!r.IsMap()) return t;
    yamlTake(r, "saved", t.Saved);
    yamlTake(r, "supports", t.Supports);
    yamlTake(r, "support_density", t.Density);
    yamlTake(r, "support_preset", t.Preset);
    yamlTake(r, "support_base", t.Base);
    if (YAML::Node c = r["support_custom"]; c && c.IsMap()) {
      yamlTake(c, "tip_mm", t.Custom.TipD);
      yamlTake(c, "cone_mm", t.Custom.TipLen);
      yamlTake(c, "column_mm", t.Custom.ShaftD);
      yamlTake(c, "pad_mm", t.Custom.PadD);
      yamlTake(c, "base_mm", t.Custom.BaseMM);
    }
    yamlTake(r, "support_on_model", t.OnModel);
    yamlTake(r, "support_braces", t.Braces);
    yamlTake(r, "support_clearance_mm", t.ClearMM);
    if (YAML::Node a = r["support_arm_mm"]; a && !a.IsNull()) t.ArmMM = a.as<float>();
    yamlTake(r, "lift_mm", t.LiftMM);
    yamlTake(r, "overhang_deg", t.Overhang);
    yamlTake(r, "hollow", t.Hollow);
    yamlTake(r, "hollow_wall_picked_mm", t.Wall);
    yamlTake(r, "hole_mm", t.Hole);
    yamlTake(r, "auto_holes", t.AutoHole);
    yamlTake(r, "hole_size_fixed", t.HoleSet);
    yamlTake(r, "lattice", t.Lattice);
    yamlTake(r, "lattice_cell_mm", t.LatCell);
    yamlTake(r, "lattice_strut_mm", t.LatStrut);
    yamlTake(r, "layer_height_picked_mm", t.LayerH);
    if (YAML::Node p = r["print_profile"]; p && p.IsMap()) {
      yamlTake(p, "name", t.Profile.Name);
      yamlTake(p, "lift_height", t.Profile.LiftH);
      yamlTake(p, "lift_speed", t.Profile.LiftS);
      yamlTake(p, "rest", t.Profile.Wait);
    }
    yamlTake(r, "slow_large_layers", t.Split);
    yamlTake(r, "large_layer_cm2", t.SplitCM2);
    yamlTake(r, "brush_radius_mm", t.BrushRadius);
    int cls = 0;
    yamlTake(r, "brush_class", cls);
    t.BrushClass = uint8_t(std::clamp(cls, 0, 255));
    yamlTake(r, "brush_fill", t.BrushFill);
    yamlTake(r, "brush_stop_at_edges", t.BrushSharp);
    yamlTake(r, "rotate_step", t.TiltStep);
    yamlTake(r, "scale_free", t.FreeScale);
  } catch (const std::exception&) {
    return toolPrefs{};  // a broken record is never applied
  }
  return t;
}

brushPrefs savedBrush(const toolPrefs& t, const brushPrefs& current) {
  brushPrefs b = current;
  if (!t.Saved || !(t.BrushRadius > 0)) return b;
  b.radius = std::min(t.BrushRadius, 30.0f);
  b.cls = t.BrushClass == 0 || t.BrushClass > 3 ? 3 : t.BrushClass;
  b.fill = t.BrushFill;
  b.sharp = t.BrushSharp;
  return b;
}

bool saveDue(std::chrono::steady_clock::time_point dirty,
             std::chrono::steady_clock::time_point now) {
  return dirty != std::chrono::steady_clock::time_point{} && now - dirty > std::chrono::seconds(1);
}

void syncToolPrefs(App& app, const std::optional<toolPrefs>& snapshot) {
  const auto now = std::chrono::steady_clock::now();
  if (snapshot && !(*snapshot == decodeToolPrefs(app.prefs.Tools))) {
    auto text = encodeToolPrefs(*snapshot);
    if (text.ok()) {
      app.prefs.Tools = *text;
      app.prefsDirty = now;
    }
  }
  if (app.prefsDirty != std::chrono::steady_clock::time_point{}) requestFrameIn(1.1);
  if (saveDue(app.prefsDirty, now)) {
    app.prefsDirty = {};
    app.savePrefs();
  }
}

}  // namespace ui
