/*
 * Turns the tool preferences into YAML text and back, and decides when they are saved. Tables of
 * fields drive both directions: encodeToolPrefs walks kFields to write and decodeToolPrefs walks
 * the same table to read, with nested tables for the custom support sizes and the print profile.
 * syncToolPrefs ties this together: it compares a snapshot with the decoded stored text, replaces
 * the text when they differ and stamps app.prefsDirty, and a later call saves once that stamp is
 * old enough.
 */
#include "ui/workspace/model/toolprefs.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <exception>

#include "ui/kit/redraw.h"
#include "ui/kit/yamlio.h"
#include "ui/shell/app.h"

namespace ui {

namespace {

// One key of a YAML mapping of record R: how it is written and read. Reading
// goes key by key, so one bad value costs that key alone.
template <class R>
struct field {
  const char* key;
  void (*put)(YAML::Emitter&, const char* key, const R&);
  void (*take)(const YAML::Node&, const char* key, R&);
};

// A member written and read as it is.
template <class R, auto M>
constexpr field<R> plain(const char* key) {
  // The member pointer is a template argument, not a capture, so both lambdas stay captureless and
  // convert to the plain function pointers that field holds.
  return {key, [](YAML::Emitter& e, const char* k, const R& r) { yamlPut(e, k, r.*M); },
          [](const YAML::Node& n, const char* k, R& r) { yamlTake(n, k, r.*M); }};
}

// A member left out of the file while it is 0.
template <class R, auto M>
constexpr field<R> unlessZero(const char* key) {
  // Leaving the key out loses nothing as long as the record being read starts with 0 in that
  // member, as a fresh one does.
  return {key,
          [](YAML::Emitter& e, const char* k, const R& r) {
            if (r.*M != 0) yamlPut(e, k, r.*M);
          },
          [](const YAML::Node& n, const char* k, R& r) { yamlTake(n, k, r.*M); }};
}

// Writes only the pairs, in table order; the caller must have opened the map and must close it.
template <class R, size_t N>
void putMap(YAML::Emitter& e, const R& r, const field<R> (&fields)[N]) {
  for (const field<R>& f : fields) f.put(e, f.key, r);
}

template <class R, size_t N>
void takeMap(const YAML::Node& n, R& r, const field<R> (&fields)[N]) {
  // The table drives the reading, so the order of keys in the text does not matter and keys that
  // no field names are ignored.
  for (const field<R>& f : fields) f.take(n, f.key, r);
}

// A record kept as a mapping of its own under key.
template <class R, size_t N>
void putNested(YAML::Emitter& e, const char* key, const R& r, const field<R> (&fields)[N]) {
  e << YAML::Key << key << YAML::Value << YAML::BeginMap;
  putMap(e, r, fields);
  e << YAML::EndMap;
}

template <class R, size_t N>
void takeNested(const YAML::Node& n, const char* key, R& r, const field<R> (&fields)[N]) {
  // When the key is absent or holds something other than a mapping, r keeps the values it came
  // with.
  if (YAML::Node m = n[key]; m && m.IsMap()) takeMap(m, r, fields);
}

const field<supportCustom> kCustomFields[] = {
    unlessZero<supportCustom, &supportCustom::TipD>("tip_mm"),
    unlessZero<supportCustom, &supportCustom::TipLen>("cone_mm"),
    unlessZero<supportCustom, &supportCustom::ShaftD>("column_mm"),
    unlessZero<supportCustom, &supportCustom::PadD>("pad_mm"),
    unlessZero<supportCustom, &supportCustom::BaseMM>("base_mm"),
};

const field<prep::Profile> kProfileFields[] = {
    plain<prep::Profile, &prep::Profile::Name>("name"),
    plain<prep::Profile, &prep::Profile::LiftH>("lift_height"),
    plain<prep::Profile, &prep::Profile::LiftS>("lift_speed"),
    plain<prep::Profile, &prep::Profile::Wait>("rest"),
};

// The record's keys, in the order they are written.
const field<toolPrefs> kFields[] = {
    plain<toolPrefs, &toolPrefs::Saved>("saved"),
    plain<toolPrefs, &toolPrefs::Supports>("supports"),
    plain<toolPrefs, &toolPrefs::Density>("support_density"),
    plain<toolPrefs, &toolPrefs::Preset>("support_preset"),
    plain<toolPrefs, &toolPrefs::Base>("support_base"),
    {"support_custom",  // left out while no size is custom
     [](YAML::Emitter& e, const char* k, const toolPrefs& t) {
       if (!(t.Custom == supportCustom{})) putNested(e, k, t.Custom, kCustomFields);
     },
     [](const YAML::Node& n, const char* k, toolPrefs& t) {
       takeNested(n, k, t.Custom, kCustomFields);
     }},
    plain<toolPrefs, &toolPrefs::OnModel>("support_on_model"),
    plain<toolPrefs, &toolPrefs::Braces>("support_braces"),
    unlessZero<toolPrefs, &toolPrefs::ClearMM>("support_clearance_mm"),
    {"support_arm_mm",  // left out while absent; a value that is no number breaks the record
     [](YAML::Emitter& e, const char* k, const toolPrefs& t) {
       // Tests presence, not value: an arm of 0 is written, unlike a clearance of 0.
       if (t.ArmMM) yamlPut(e, k, *t.ArmMM);
     },
     [](const YAML::Node& n, const char* k, toolPrefs& t) {
       // as<float> throws on text that is no number. The exception leaves takeMap and makes
       // decodeToolPrefs drop the whole record, while a null value counts as absent.
       if (YAML::Node a = n[k]; a && !a.IsNull()) t.ArmMM = a.as<float>();
     }},
    plain<toolPrefs, &toolPrefs::LiftMM>("lift_mm"),
    plain<toolPrefs, &toolPrefs::Overhang>("overhang_deg"),
    plain<toolPrefs, &toolPrefs::Hollow>("hollow"),
    plain<toolPrefs, &toolPrefs::Wall>("hollow_wall_picked_mm"),
    plain<toolPrefs, &toolPrefs::Hole>("hole_mm"),
    plain<toolPrefs, &toolPrefs::AutoHole>("auto_holes"),
    plain<toolPrefs, &toolPrefs::HoleSet>("hole_size_fixed"),
    plain<toolPrefs, &toolPrefs::Lattice>("lattice"),
    plain<toolPrefs, &toolPrefs::LatCell>("lattice_cell_mm"),
    plain<toolPrefs, &toolPrefs::LatStrut>("lattice_strut_mm"),
    plain<toolPrefs, &toolPrefs::LayerH>("layer_height_picked_mm"),
    {"print_profile",
     [](YAML::Emitter& e, const char* k, const toolPrefs& t) {
       putNested(e, k, t.Profile, kProfileFields);
     },
     [](const YAML::Node& n, const char* k, toolPrefs& t) {
       takeNested(n, k, t.Profile, kProfileFields);
     }},
    plain<toolPrefs, &toolPrefs::Split>("slow_large_layers"),
    plain<toolPrefs, &toolPrefs::SplitCM2>("large_layer_cm2"),
    plain<toolPrefs, &toolPrefs::BrushRadius>("brush_radius_mm"),
    {"brush_class",  // a number; read as 0 when absent
     [](YAML::Emitter& e, const char* k, const toolPrefs& t) { yamlPut(e, k, int(t.BrushClass)); },
     [](const YAML::Node& n, const char* k, toolPrefs& t) {
       int cls = 0;
       yamlTake(n, k, cls);
       // Clamped before the narrowing cast, which would otherwise wrap: 256 would become 0 and -1
       // would become 255 by accident rather than by rule. With the clamp 256 gives 255 and -1
       // gives 0.
       t.BrushClass = uint8_t(std::clamp(cls, 0, 255));
     }},
    plain<toolPrefs, &toolPrefs::BrushFill>("brush_fill"),
    plain<toolPrefs, &toolPrefs::BrushSharp>("brush_stop_at_edges"),
    plain<toolPrefs, &toolPrefs::TiltStep>("rotate_step"),
    plain<toolPrefs, &toolPrefs::FreeScale>("scale_free"),
};

}  // namespace

core::Result<std::string> encodeToolPrefs(const toolPrefs& t) {
  try {
    YAML::Emitter e;
    e << YAML::BeginMap;
    putMap(e, t, kFields);
    e << YAML::EndMap;
    // Emitter errors are kept as a state and not thrown, so they need this check beside the catch
    // below.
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
    // A lone scalar or a list is valid YAML but no record; t still has Saved false here, so it
    // counts as never stored.
    if (!r.IsMap()) return t;
    takeMap(r, t, kFields);
  } catch (const std::exception&) {
    // t may be half filled by now, for instance with the support keys read before a bad
    // support_arm_mm threw, so a fresh record is returned instead.
    return toolPrefs{};  // a broken record is never applied
  }
  return t;
}

brushPrefs savedBrush(const toolPrefs& t, const brushPrefs& current) {
  brushPrefs b = current;
  // Written as a negated comparison so that a NaN radius also falls back to the current brush.
  if (!t.Saved || !(t.BrushRadius > 0)) return b;
  b.radius = std::min(t.BrushRadius, 30.0f);
  b.cls = t.BrushClass == 0 || t.BrushClass > 3 ? 3 : t.BrushClass;
  b.fill = t.BrushFill;
  b.sharp = t.BrushSharp;
  return b;
}

bool saveDue(std::chrono::steady_clock::time_point dirty,
             std::chrono::steady_clock::time_point now) {
  // A default time_point means that no change is waiting. The age must exceed one second; exactly
  // one second is not yet due.
  return dirty != std::chrono::steady_clock::time_point{} && now - dirty > std::chrono::seconds(1);
}

void syncToolPrefs(App& app, const std::optional<toolPrefs>& snapshot) {
  const auto now = std::chrono::steady_clock::now();
  // Decoding must give back exactly what was encoded. A toolPrefs member missing from kFields
  // would differ here on every call once it left its default, and each call would stamp the change
  // anew, so the one-second wait would never run out.
  if (snapshot && !app.script.scripted() && !(*snapshot == decodeToolPrefs(app.prefs.Tools))) {
    auto text = encodeToolPrefs(*snapshot);
    if (text.ok()) {
      // Text and stamp change only after a successful encoding; after a failure the next call with
      // a differing snapshot tries again.
      app.prefs.Tools = *text;
      app.prefsDirty = now;
    }
  }
  // Runs without a snapshot too, so an earlier change still gets its save. The frame is asked for
  // slightly past the one-second wait, when saveDue can be true.
  if (app.prefsDirty != std::chrono::steady_clock::time_point{}) requestFrameIn(1.1);
  if (saveDue(app.prefsDirty, now)) {
    // Cleared so that the following calls do not save the same change again.
    app.prefsDirty = {};
    app.savePrefs();
  }
}

}  // namespace ui
