// The preparation plan: printers, placement and the fit check, hollowing and
// support generation, supports added under island points, and the plate's
// meshes and hollow clip for the slicer.
#include "prep/prep.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "mesh/repair.h"
#include "prep/internal.h"

namespace prep {

using mesh::Vec;

slicer::Raster Printer::Raster() const {
  slicer::Raster r;
  r.W = static_cast<int>(ResX);
  r.H = static_cast<int>(ResY);
  r.PxX = PxX;
  r.PxY = PxY;
  r.FlipY = true;
  return r;
}

const std::vector<Printer>& Printers() {
  static const std::vector<Printer> printers = {
      {"Anycubic Photon Mono M7", 13312, 5120, 0.016800029754638672, 0.024703126907348633, 230,
       0.01, 0.2},
  };
  return printers;
}

std::string CanonicalPrinter(std::string_view name) {
  if (name == "Anycubic Photon Mono M7 Pro") return Printers()[0].Name;
  return std::string(name);
}

const Printer* FindPrinter(std::string_view name) {
  std::string canonical = CanonicalPrinter(name);
  for (const Printer& p : Printers()) {
    if (p.Name == canonical) return &p;
  }
  return nullptr;
}

float Plan::Bottom() const {
  if (Supports && Support.LiftMM > 0) return Support.LiftMM + Support.RaftMM;
  return 0;
}

mesh::Mesh Plan::Place() const {
  double cx = 0, cy = 0;
  if (Printer) {
    cx = Printer->PlateW() / 2;
    cy = Printer->PlateH() / 2;
  }
  return Model.Transformed(mesh::Rot::Identity(), static_cast<float>(cx + X),
                           static_cast<float>(cy + Y), Bottom());
}

void Plan::step(Step s, int pass) const {
  if (OnStep) OnStep(s, pass);
}

core::Result<Prepared> Prepare(std::stop_token stop, const Plan& plan) {
  if (!plan.Printer) return core::Error("no printer");
  Prepared p;
  static_cast<Plan&>(p) = plan;
  // Every stage (hollowing, supports, slicing, the island checks) works
  // from the same closed, outward-wound solid: open boundary loops capped,
  // parts wound inside out turned (no vertex moves, so the box is the same).
  // A model repaired before it was turned and placed stays a solid.
  p.Placed = plan.ModelSolid ? plan.Place() : mesh::Solid(plan.Place());

  mesh::Box b = p.Placed.Bounds();
  const prep::Printer& pr = *plan.Printer;
  // Compared in single precision, like the geometry: touching an edge fits;
  // non-finite coordinates never fit.
  if (!(b.Lo.X >= 0) || !(b.Lo.Y >= 0) || !(b.Hi.X <= static_cast<float>(pr.PlateW())) ||
      !(b.Hi.Y <= static_cast<float>(pr.PlateH())) || !(b.Hi.Z <= static_cast<float>(pr.MaxZ))) {
    return core::Error(
        core::Sprintf("the model (%.0f×%.0f×%.0f mm) does not fit on the %s at this position",
                      static_cast<double>(b.Hi.X - b.Lo.X), static_cast<double>(b.Hi.Y - b.Lo.Y),
                      static_cast<double>(b.Hi.Z), pr.Name.c_str()));
  }

  // Hand-placed points and holes were given in model coordinates.
  Vec d = b.Lo - plan.Model.Bounds().Lo;
  for (support::Point& a : p.Support.Add) a.P = a.P + d;
  for (support::Keep& k : p.Support.Remove) k.C = k.C + d;

  if (plan.Hollow) {
    hollow::Options o = plan.HollowOpt;
    o.GroundMM = plan.Supports && plan.Support.LiftMM > 0 ? plan.Support.RaftMM : 0;
    if (o.Mask.empty()) o.Mask = plan.Support.Mask;
    for (hollow::Drill& dr : o.Drills) dr.P = dr.P + d;
    p.step(StepHollow, 0);
    auto h = hollow::Build(stop, p.Placed, o);
    if (!h.ok()) return h.error();
    p.Hol = std::move(*h);
  }
  if (plan.Supports && !plan.NoSupport) {
    p.step(StepSupport, 0);
    p.Sup = support::Generate(p.Placed, p.supportOptions());
  }
  if (stop.stop_requested()) return core::Cancelled();
  return p;
}

support::Options Prepared::supportOptions() const {
  support::Options o = Support;
  if (Printer) {
    o.Bed = {0, 0, static_cast<float>(Printer->PlateW()), static_cast<float>(Printer->PlateH())};
  }
  if (Hol) {
    o.Avoid = Support.Avoid;
    o.Holes = Support.Holes;
    for (const hollow::Hole& h : Hol->Holes) {
      o.Avoid.push_back({h.B, h.R + 2});
      o.Avoid.push_back({h.A, h.R + 2});
      o.Holes.push_back({h.A, h.B, h.R});
    }
    if (!Hol->Cavities.empty()) {
      o.Inner = Hol->CeilingPoints(1.3f * std::max(Support.Spacing, 0.5f));
      std::shared_ptr<const hollow::Result> hol = Hol;
      o.InCavity = [hol](Vec v) { return hol->InCavity(v); };
      o.CavityFloor = [hol](Vec v) { return hol->FloorBelow(v); };
    }
  }
  return o;
}

bool anySupported(const Prepared& p) {
  for (const Prepared* part : p.parts()) {
    if (part->Sup) return true;
  }
  return false;
}

std::vector<Prepared*> Prepared::parts() {
  std::vector<Prepared*> out{this};
  for (Prepared& o : Others) out.push_back(&o);
  return out;
}

std::vector<const Prepared*> Prepared::parts() const {
  std::vector<const Prepared*> out{this};
  for (const Prepared& o : Others) out.push_back(&o);
  return out;
}

bool Prepared::supportIslands(const std::vector<Vec>& points) {
  bool any = false;
  for (Prepared* part : parts()) {
    if (!part->Sup || part->Placed.V.empty()) continue;
    mesh::Box b = part->Placed.Bounds();
    float x0 = b.Lo.X - 0.5f, y0 = b.Lo.Y - 0.5f, x1 = b.Hi.X + 0.5f, y1 = b.Hi.Y + 0.5f;
    std::vector<Vec> kept;
    for (Vec v : points) {
      if (v.X >= x0 && v.X <= x1 && v.Y >= y0 && v.Y <= y1) kept.push_back(v);
    }
    // A point an earlier round added comes back when its island is still
    // there; generating again with it would build the same supports (the
    // generation takes points closer than 0.3 mm as one).
    const std::vector<Vec>& earlier = part->Sup->Extra();
    std::erase_if(kept, [&](Vec v) {
      return std::any_of(earlier.begin(), earlier.end(),
                         [&](Vec e) { return (e - v).Len() < 0.3f; });
    });
    if (kept.empty()) continue;
    support::Options o = part->supportOptions();
    o.Extra = part->Sup->Extra();
    // Same mesh, same lift: the island starts of the model stay as found,
    // and so do its grid and faces.
    o.Starts = part->Sup->Starts();
    o.Cache = part->Sup->Cache();
    o.Extra.insert(o.Extra.end(), kept.begin(), kept.end());
    part->Sup = support::Generate(part->Placed, o);
    any = true;
  }
  return any;
}

std::pair<std::vector<const mesh::Mesh*>, std::vector<bool>> Prepared::meshes() const {
  std::vector<const mesh::Mesh*> ms;
  std::vector<bool> unclipped;
  for (const Prepared* part : parts()) {
    ms.push_back(&part->Placed);
    unclipped.push_back(false);
    if (part->Sup && part->Sup->Mesh && !part->Sup->Mesh->T.empty()) {
      ms.push_back(part->Sup->Mesh.get());
      unclipped.push_back(true);
    }
  }
  return {std::move(ms), std::move(unclipped)};
}

std::vector<mesh::Mesh> Prepared::Meshes() const {
  std::vector<mesh::Mesh> out;
  for (const mesh::Mesh* m : meshes().first) out.push_back(*m);
  return out;
}

slicer::Clip Prepared::clip(const slicer::Raster& raster) const {
  std::vector<slicer::Clip> clips;
  for (const Prepared* part : parts()) {
    if (!part->Hol || (part->Hol->Cavities.empty() && part->Hol->Holes.empty())) continue;
    if (slicer::Clip c = part->Hol->Clip(raster)) clips.push_back(std::move(c));
  }
  if (clips.empty()) return {};
  if (clips.size() == 1) return clips[0];
  return
      [clips = std::move(clips)](int layer, int row, double z, std::vector<slicer::Span>& spans) {
        for (const slicer::Clip& c : clips) {
          if (spans.empty()) return;
          c(layer, row, z, spans);
        }
      };
}

}  // namespace prep
