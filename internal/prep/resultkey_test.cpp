/*
 * Changes one field of a filled plan at a time and checks that ResultKey changes with it, except
 * for the fields listed in NotInResultKey. The list of names drives the loop: change cuts a prefix
 * off the name and passes the rest to the helper for the printer, the support request or the
 * hollowing request, which alters the matching field. Names, helpers and key must therefore grow
 * together when a field is added. A second test checks that neighbouring values stay distinct in
 * the key.
 */
#include "prep/resultkey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace prep {
namespace {

// A plan with a value in every field that a change can be told from.
Plan fullPlan() {
  Plan p;
  // changePrinter works on the value inside this optional, so the plan must carry a printer.
  p.Printer = Printers().front();
  p.Model.Prism({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 10);
  p.Support = support::DefaultSupport();
  p.Support.Std = support::Sizes[1];
  // Add, Mask and Drills need at least one element, because their changes edit the front one.
  p.Support.Add = {support::Point{}};
  p.Support.Mask = std::vector<uint8_t>(p.Model.T.size(), 0);
  p.HollowOpt = hollow::DefaultHollow();
  p.HollowOpt.Drills = {hollow::Drill{{1, 1, 1}, {1, 0, 0}, 2}};
  return p;
}

// The fields of the plan and of its requests, named as NotInResultKey names
// them.
const std::vector<std::string_view> kFields = {
    "Printer.Name",
    "Printer.ResX",
    "Printer.ResY",
    "Printer.PxX",
    "Printer.PxY",
    "Printer.MaxZ",
    "Printer.MinLayerMM",
    "Printer.MaxLayerMM",
    "Model",
    "ModelSolid",
    "X",
    "Y",
    "Supports",
    "NoSupport",
    "Support.OverhangDeg",
    "Support.Spacing",
    "Support.MinSize",
    "Support.Std",
    "Support.Base",
    "Support.PadD",
    "Support.LiftMM",
    "Support.RaftMM",
    "Support.OnModel",
    "Support.Braces",
    "Support.ClearMM",
    "Support.ArmMM",
    "Support.Avoid",
    "Support.Extra",
    "Support.Holes",
    "Support.Add",
    "Support.Remove",
    "Support.Mask",
    "Support.Bed",
    "Support.Inner",
    "Support.Starts",
    "Support.Cache",
    "Support.InCavity",
    "Support.CavityFloor",
    "Hollow",
    "HollowOpt.WallMM",
    "HollowOpt.HoleMM",
    "HollowOpt.HoleAuto",
    "HollowOpt.MinCavity",
    "HollowOpt.MaxVoxels",
    "HollowOpt.GroundMM",
    "HollowOpt.NoAuto",
    "HollowOpt.LatticeMM",
    "HollowOpt.StrutMM",
    "HollowOpt.Drills",
    "HollowOpt.Skip",
    "HollowOpt.NoPillars",
    "HollowOpt.Mask",
    "Settings",
    "Split",
    "Resin",
    "Software",
    "Version",
    "OnStep",
};

// Expects the name without its "Support." prefix. A name that matches no line changes nothing, and
// for a keyed field the test then fails because both keys are equal.
void changeSupport(support::Options& o, std::string_view f) {
  // Taken apart by name: a field added to the request fails to compile here
  // until it has a change below and a name above.
  auto& [overhangDeg, spacing, minSize, standard, base, padD, liftMM, raftMM, onModel, braces,
         clearMM, armMM, avoid, extra, holes, add, remove, mask, bed, inner, starts, cache,
         inCavity, cavityFloor] = o;
  if (f == "OverhangDeg") overhangDeg += 1;
  if (f == "Spacing") spacing += 1;
  if (f == "MinSize") minSize += 1;
  if (f == "Std") standard.TipD += 0.1f;
  // Toggling instead of assigning a fixed base makes this a real change whichever base the
  // defaults use.
  if (f == "Base") base = base == support::BasePads ? support::BaseRaft : support::BasePads;
  if (f == "PadD") padD += 1;
  if (f == "LiftMM") liftMM += 1;
  if (f == "RaftMM") raftMM += 1;
  if (f == "OnModel") onModel = !onModel;
  if (f == "Braces") braces = !braces;
  if (f == "ClearMM") clearMM += 1;
  if (f == "ArmMM") armMM += 1;
  if (f == "Avoid") avoid.push_back({{1, 2, 3}, 1});
  if (f == "Extra") extra.push_back({1, 2, 3});
  if (f == "Holes") holes.push_back({{0, 0, 0}, {0, 0, 1}, 1});
  if (f == "Add") add.front().Manual = !add.front().Manual;
  if (f == "Remove") remove.push_back({{1, 2, 3}, 1});
  // The mask keeps its length, so only the digest of its bytes can reveal this change.
  if (f == "Mask") mask.front() = 3;
  if (f == "Bed") bed = {0, 0, 100, 100};
  if (f == "Inner") inner.push_back({1, 2, 3});
  if (f == "Starts") starts = std::make_shared<const std::vector<support::Vec>>();
  if (f == "Cache") cache = nullptr;  // no cache can be made here: dropping one is the change
  // The key records only whether a callback is set. Replacing one function with another would not
  // show, so this change and the next rely on the plan having none before.
  if (f == "InCavity") inCavity = [](support::Vec) { return false; };
  if (f == "CavityFloor") cavityFloor = [](support::Vec) { return 0.0f; };
}

void changeHollow(hollow::Options& o, std::string_view f) {
  auto& [wallMM, holeMM, holeAuto, minCavity, maxVoxels, groundMM, noAuto, latticeMM, strutMM,
         drills, skip, noPillars, mask] = o;
  if (f == "WallMM") wallMM += 1;
  if (f == "HoleMM") holeMM += 1;
  if (f == "HoleAuto") holeAuto = !holeAuto;
  if (f == "MinCavity") minCavity += 1;
  if (f == "MaxVoxels") maxVoxels += 1;
  if (f == "GroundMM") groundMM += 1;
  if (f == "NoAuto") noAuto = !noAuto;
  if (f == "LatticeMM") latticeMM += 1;
  if (f == "StrutMM") strutMM += 1;
  if (f == "Drills") drills.front().D += 1;
  if (f == "Skip") skip.push_back({0, true});
  if (f == "NoPillars") noPillars = !noPillars;
  // Appending also works on an empty mask, where front() would not be allowed, and it changes the
  // length stored ahead of the digest.
  if (f == "Mask") mask.push_back(1);
}

// Edits the plan's own copy of the printer, so the entry in Printers() is left as it was for the
// next plan.
void changePrinter(Printer& p, std::string_view f) {
  auto& [name, resX, resY, pxX, pxY, maxZ, minLayer, maxLayer] = p;
  if (f == "Name") name += "x";
  if (f == "ResX") resX += 1;
  if (f == "ResY") resY += 1;
  if (f == "PxX") pxX += 0.001;
  if (f == "PxY") pxY += 0.001;
  if (f == "MaxZ") maxZ += 1;
  if (f == "MinLayerMM") minLayer += 0.001;
  if (f == "MaxLayerMM") maxLayer += 0.01;
}

// Changes the named field of the plan.
void change(Plan& p, std::string_view f) {
  // Bound by reference, so that the assignments below write into p.
  auto& [printer, model, modelSolid, x, y, supports, noSupport, support, hollow, hollowOpt,
         settings, split, resin, software, version, onStep] = p;
  // Gives what follows the prefix, or an empty view if f does not start with it: "Support.Mask"
  // yields "Mask" for "Support.". The dot matters, since it keeps the plain field "Supports" from
  // being taken for a member of Support.
  const auto inside = [&](std::string_view prefix) {
    return f.substr(0, prefix.size()) == prefix ? f.substr(prefix.size()) : std::string_view();
  };
  if (!inside("Printer.").empty()) changePrinter(*printer, inside("Printer."));
  if (!inside("Support.").empty()) changeSupport(support, inside("Support."));
  if (!inside("HollowOpt.").empty()) changeHollow(hollowOpt, inside("HollowOpt."));
  if (f == "Model") model = model.Scaled(2);
  if (f == "ModelSolid") modelSolid = !modelSolid;
  if (f == "X") x += 1;
  if (f == "Y") y += 1;
  if (f == "Supports") supports = !supports;
  if (f == "NoSupport") noSupport = !noSupport;
  if (f == "Hollow") hollow = !hollow;
  // Settings, Split and Resin stay out of the key as whole records, so one altered member stands
  // for the record.
  if (f == "Settings") settings.Exposure += 1;
  if (f == "Split") split.AboveMM2 += 1;
  if (f == "Resin") resin.Name += "x";
  if (f == "Software") software += "x";
  if (f == "Version") version += "x";
  if (f == "OnStep") onStep = [](Step, int) {};
}

// Compares the full name including its prefix, so both lists must spell a field the same way.
bool notKeyed(std::string_view f) {
  return std::find(NotInResultKey.begin(), NotInResultKey.end(), f) != NotInResultKey.end();
}

TEST(ResultKey, EveryFieldOfThePlanChangesItButThoseTheResultDoesNotDependOn) {
  const Plan base = fullPlan();
  const std::string before = ResultKey(base);
  // The two plans are built separately, so a key that took in an address would fail here.
  EXPECT_EQ(ResultKey(fullPlan()), before) << "equal plans, equal keys";
  for (std::string_view f : kFields) {
    // Starting again from base keeps the changes from piling up, so a difference in the key
    // belongs to this one field.
    Plan p = base;
    change(p, f);
    // Works in both directions: a keyed field must change the key, and a listed one must leave it
    // alone.
    EXPECT_EQ(ResultKey(p) != before, !notKeyed(f)) << f;
  }
  // A misspelt entry in NotInResultKey would match no name in the loop above and go unnoticed
  // without this check.
  for (std::string_view f : NotInResultKey)
    EXPECT_NE(std::find(kFields.begin(), kFields.end(), f), kFields.end()) << f << " is a field";
}

TEST(ResultKey, ValuesDoNotRunIntoEachOther) {
  Plan a = fullPlan(), b = fullPlan();
  // Without separators both plans would write 123 for X and Y; with them one writes 1,23, and the
  // other 12,3, instead.
  a.X = 1;
  a.Y = 23;
  b.X = 12;
  b.Y = 3;
  EXPECT_NE(ResultKey(a), ResultKey(b));
  a.Support.Add.push_back(support::Point{});
  b.Support.Remove.push_back({{0, 0, 0}, 0});
  EXPECT_NE(ResultKey(a), ResultKey(b));
}

}  // namespace
}  // namespace prep
