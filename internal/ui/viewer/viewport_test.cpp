#include "ui/viewer/viewport.h"

#include <gtest/gtest.h>

#include "prep/prep.h"
#include "ui/viewer/document.h"
#include "ui/viewer/voxelcanvas.h"

namespace ui {
namespace {

TEST(Viewport, LayerModesNeedAPrinterThePreparationSlicesFor) {
  struct Case {
    bool model;
    std::string printer;
    std::array<bool, 3> modes;
  } cases[] = {
      {false, "Anycubic Photon Mono M3", {true, true, true}},  // no model: all
      {true, "Anycubic Photon Mono M7 Pro", {true, true, true}},
      {true, prep::Printers().front().Name, {true, true, true}},
      {true, "Anycubic Photon Mono M3", {true, false, false}},
      {true, "", {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    EXPECT_EQ(modesFor(c.model, c.printer), c.modes);
  }
}

TEST(Viewport, SplitGivesTheOddPixelToTheLayersPane) {
  EXPECT_EQ(splitOf(1001).left, 500);
  EXPECT_EQ(splitOf(1001).right, 501);
  EXPECT_EQ(splitOf(800).left, 400);
  EXPECT_EQ(splitOf(800).right, 400);
}

TEST(Viewport, EmptyPaneSaysWhatItWaitsFor) {
  EXPECT_EQ(emptyPaneText(false, "boom", 0.5f), "No file");
  EXPECT_EQ(emptyPaneText(true, "", 0.426f), "Slicing a preview of the layers... 43%");
  EXPECT_EQ(emptyPaneText(true, "slicing: out of memory", 0.4f), "slicing: out of memory");
}

TEST(VoxelCanvas, CutFollowsTheTopOfTheCurrentLayer) {
  slice::File f;
  for (int i = 0; i < 10; i++) f.Layers.push_back({i, i * 0.05, 0.05, 2, 5, 2});
  struct Case {
    int layer;
    bool split, cut;
    float z;
    bool on, toggle;
  } cases[] = {
      {0, false, false, 0.05f, false, true},
      {4, true, false, 0.25f, true, false},  // Split cuts; the toggle hides while off
      {4, true, true, 0.25f, true, true},    // ... and shows while on, to switch it off
      {9, false, true, 0.5f, true, true},
      {42, false, true, 0.5f, true, true},  // clamped to the last layer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    const cutState s = cutFor(f, c.layer, c.split, c.cut);
    EXPECT_NEAR(s.z, c.z, 1e-6f);
    EXPECT_EQ(s.on, c.on);
    EXPECT_EQ(cutToggleShown(c.split, c.cut), c.toggle);
  }
}

TEST(VoxelCanvas, StatusTellsTheStageUntilTheGridHasCells) {
  document d;
  d.prog->Total = 200;
  d.prog->Done = 50;
  EXPECT_EQ(canvasStatus(d), "Analysing... 25%");
  d.stats = std::make_shared<const analysis::Stats>();
  EXPECT_EQ(canvasStatus(d), "Building the 3D view... 0%");  // no total yet
  d.volProg->Total = 3;
  d.volProg->Done = 2;
  EXPECT_EQ(canvasStatus(d), "Building the 3D view... 67%");
  d.view.vol = std::make_shared<const analysis::Volume>();
  EXPECT_EQ(canvasStatus(d), "Nothing to show: every layer is empty.");
  analysis::Volume v;
  v.NX = v.NY = v.NZ = 1;
  v.Data = {255};
  d.view.vol = std::make_shared<const analysis::Volume>(v);
  EXPECT_EQ(canvasStatus(d), "");
}

TEST(VoxelCanvas, MarkerTooltipsCountLayersFromZero) {
  slice::File f;
  for (int i = 0; i < 10; i++) f.Layers.push_back({i, i * 0.05, 0.05, 2, 5, 2});
  analysis::Island is;
  is.Layer = 7;
  is.AreaMM2 = 0.0421;
  EXPECT_EQ(islandTip(f, is, 2, 5),
            "Island 3/5\nlayer 7, Z 0.35 mm\n0.042 mm\xC2\xB2\nclick to go to it");
  analysis::Cavity c;
  c.Kind = analysis::CavityKind::SuctionCup;
  c.FirstLayer = 3;
  c.LastLayer = 8;
  c.VolumeMM3 = 12.34;
  c.MaxAreaMM2 = 5.56;
  EXPECT_EQ(cavityTip(c),
            "suction cup\nlayers 3\xE2\x80\x93"
            "8, 12.3 mm\xC2\xB3\nlargest section 5.6 mm\xC2\xB2\n"
            "click to go to it");
}

}  // namespace
}  // namespace ui
