/*
 * Converts between the live plate and a project record. For saving, projectRecord syncs the
 * selected document, takes the plate-wide print settings from it and lets objectOf record each
 * document, joining the meshes that copies share. For loading, buildPlate closes the current
 * plate, has docOf rebuild a document per object that has a mesh, installs the new plate and only
 * then starts searches and preparations on it. objectOf and docOf mirror each other, so a setting
 * added to one needs its counterpart in the other.
 */
#include "ui/workspace/projectplate.h"

#include <filesystem>
#include <system_error>

#include "prep/prep.h"
#include "ui/shell/app.h"
#include "ui/shell/resinsettings.h"
#include "ui/shell/start.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/print/printsettings.h"
#include "ui/workspace/supports/supportsizes.h"

namespace ui {
namespace fs = std::filesystem;

namespace {

// An all-zero shape is read as none stored; applied as a transform it would collapse the mesh to a
// point.
bool allZero(const mesh::Rot& r) {
  for (float v : r.M) {
    if (v != 0) return false;
  }
  return true;
}

// Tests for shared storage, not equal coordinates, so two meshes with the same content but
// separate storage count as different.
bool sameMesh(const mesh::Mesh& a, const mesh::Mesh& b) {
  return a.V.SharesWith(b.V) && a.T.SharesWith(b.T);
}

// The last sliced file of a project object, when it still exists.
std::string existingSlice(const std::string& folder, const std::string& slice) {
  if (slice.empty()) return "";
  fs::path p(slice);
  // A relative path is taken from the project's folder, not from the working directory of the
  // process.
  if (p.is_relative()) p = fs::path(folder) / p;
  std::error_code ec;
  // The error_code overload does not throw: a path that cannot be examined gives an empty string,
  // just like a missing file.
  return fs::is_regular_file(p, ec) ? p.string() : "";
}

// A document for one project object with every stored setting restored.
meshDocPtr docOf(App& app, const std::string& folder, const project::Project& p,
                 const project::Object& o, const simplifiedMeshes& simplified) {
  // The map is keyed by the address of the project's mesh, so objects sharing a mesh also share
  // its simplified form. With no entry, or a null one, the full mesh serves as the base. o.Mesh
  // must not be null; buildPlate skips such objects.
  const auto s = simplified.find(o.Mesh.get());
  const mesh::Mesh& base = s != simplified.end() && s->second ? *s->second : *o.Mesh;
  meshDocPtr d = newMeshDoc(app, (fs::path(folder) / o.Name).string(), *o.Mesh, base);
  d->autoApply = false;
  if (!allZero(o.Shape) && !(o.Shape == mesh::Rot::Identity())) d->setShape(o.Shape);
  if (o.Scale > 0) d->scale = o.Scale;
  d->opt.LiftMM = o.LiftMM;
  d->opt.OverhangDeg = o.OverhangDeg;
  // The stored index is checked before it is used on Presets; outside the range the new document
  // keeps its own preset and weights, which have to change together.
  if (o.Preset >= 0 && o.Preset < int64_t(orient::Presets.size())) {
    d->preset = int(o.Preset);
    d->weights = orient::Presets[size_t(o.Preset)].W;
  }
  prepState& pp = d->pp;
  pp.x = o.X;
  pp.y = o.Y;
  pp.supports = o.Supports;
  pp.onModel = o.OnModel;
  pp.braces = o.Braces;
  pp.density = int(o.Density);
  loadSupportBase(pp, o);
  // Zero clearance means not stored and becomes 1.2, but zero is a real value for the arm reach,
  // so only an absent one becomes 12.
  pp.clearMM = o.ClearMM > 0 ? o.ClearMM : 1.2f;
  pp.armMM = o.ArmMM ? *o.ArmMM : 12.0f;
  pp.hollow = o.Hollow;
  pp.autoHole = o.AutoHole;
  pp.lattice = o.Lattice;
  pp.wall = o.WallMM;
  pp.hole = o.HoleMM;
  pp.holeAuto = !o.HoleSet;
  if (o.LatticeMM > 0) {
    pp.latCell = o.LatticeMM;
    pp.latStrut = o.StrutMM;
  }
  pp.drills = o.Drills;
  pp.supAdd = o.SupAdd;
  pp.supRm = o.SupRm;
  pp.noHole = o.NoHole;
  if (p.LayerH > 0) {
    pp.layerH = p.LayerH;
    pp.layerHSet = p.LayerHPicked;
  }
  // Settings are taken over only with Motion 2, the value projectRecord writes. The key is set
  // with them so that it matches the stored layer height.
  if (p.Settings.LayerHeight > 0 && p.Motion == 2) {
    pp.set = p.Settings;
    pp.setKey = setKeyFor(app, p.LayerH);
  }
  pp.prof = p.PrintProfile();
  pp.split = p.Split;
  pp.splitCM2 = p.SplitCM2;
  if (!takeProjectPaint(*d, o.Paint)) d->syncProtect();
  d->setRot("From project", o.Rot);
  pp.saved = existingSlice(folder, p.Slice);
  return d;
}

}  // namespace

std::string madeOf(const App& app, const meshDoc& d) {
  const prepState& pp = d.pp;
  // A result whose key no longer matches the document's present state counts as no result.
  if (!pp.res || prepKey(app, d) != pp.resKey) return "";
  return pp.res->Sup ? "supports" : "hollow";
}

project::Object objectOf(const App& app, const meshDoc& d) {
  const prepState& pp = d.pp;
  project::Object o;
  // Only the file name is kept; docOf joins it to the folder the project is opened from.
  o.Name = fs::path(d.path).filename().string();
  o.Mesh = std::make_shared<mesh::Mesh>(d.full0);
  o.Shape = d.shape;
  o.Scale = d.scale;
  o.Rot = d.cur.Rot();
  o.X = pp.x;
  o.Y = pp.y;
  o.LiftMM = d.opt.LiftMM;
  o.OverhangDeg = d.opt.OverhangDeg;
  o.Preset = d.preset;
  o.Supports = pp.supports;
  o.OnModel = pp.onModel;
  o.Braces = pp.braces;
  o.Density = pp.density;
  o.MinSize = pp.minSize;
  o.RaftMM = pp.raft;
  o.PadD = pp.padD;
  o.Base = pp.base == support::BasePads ? "pads" : "raft";
  if (pp.custom) o.Std = project::Size::From(pp.std);
  o.ClearMM = pp.clearMM;
  o.ArmMM = pp.armMM;
  o.Hollow = pp.hollow;
  o.AutoHole = pp.autoHole;
  o.Lattice = pp.lattice;
  o.WallMM = pp.wall;
  o.HoleMM = pp.hole;
  o.HoleSet = !pp.holeAuto;
  o.LatticeMM = pp.latCell;
  o.StrutMM = pp.latStrut;
  o.Drills = pp.drills;
  o.NoHole = pp.noHole;
  o.SupAdd = pp.supAdd;
  o.SupRm = pp.supRm;
  o.Paint = d.supportMask();
  o.Made = madeOf(app, d);
  return o;
}

std::optional<project::Project> projectRecord(App& app) {
  if (!workOf(app).mdoc) return std::nullopt;
  meshDoc& sel = *workOf(app).mdoc;
  prepSync(app, sel);
  const prepState& pp = sel.pp;
  project::Project p;
  p.Printer = prep::CanonicalPrinter(app.printerName());
  p.LayerH = pp.layerH;
  p.LayerHPicked = pp.layerHSet;
  p.Settings = pp.set;
  p.Prof = pp.prof;
  p.Split = pp.split;
  p.SplitCM2 = pp.splitCM2;
  p.Motion = 2;
  if (resin::ProfilePtr r = app.resin()) p.Resin = r->Name;
  p.Slice = pp.saved;
  const std::vector<meshDocPtr>& plate = workOf(app).plate;
  for (size_t i = 0; i < plate.size(); i++) {
    if (plate[i] == workOf(app).mdoc) p.Selected = int64_t(i);
    p.Objects.push_back(objectOf(app, *plate[i]));
    // Copies share the mesh they were made from: the project then holds it
    // once, and the objects that name its member share it again on loading.
    for (size_t j = 0; j < i; j++) {
      // Stopping at the first match is enough: with three copies, the second and third both match
      // the first and take its pointer.
      if (sameMesh(plate[j]->full0, plate[i]->full0)) {
        p.Objects[i].Mesh = p.Objects[j].Mesh;
        break;
      }
    }
  }
  return p;
}

void buildPlate(App& app, const std::string& folder, const project::Project& p,
                const simplifiedMeshes& simplified) {
  closeMesh(app);
  std::vector<meshDocPtr> plate;
  meshDocPtr selected;
  std::vector<std::string> made;
  for (size_t i = 0; i < p.Objects.size(); i++) {
    const project::Object& o = p.Objects[i];
    // Skipped objects make the plate shorter than p.Objects, so made is filled alongside plate and
    // not indexed by object number.
    if (!o.Mesh) continue;
    meshDocPtr d = docOf(app, folder, p, o, simplified);
    plate.push_back(d);
    made.push_back(o.Made);
    // The first loaded object stands in until the stored index is reached, so an index out of
    // range or one naming an object without a mesh leaves the first selected.
    if (int64_t(i) == p.Selected || !selected) selected = d;
  }
  newPlate(app, std::move(plate), std::move(selected));
  for (const meshDocPtr& d : workOf(app).plate) search(app, *d);
  for (size_t i = 0; i < workOf(app).plate.size(); i++) {
    // The record holds only what kind of result existed, so the result is computed again. made is
    // matched by plate position, which relies on newPlate keeping the order.
    if (made[i] == "hollow") prepare(app, workOf(app).plate[i], "", true);
    if (made[i] == "supports") runPrepare(app, workOf(app).plate[i]);
  }
}

}  // namespace ui
