/*
 * Follows model documents through naming, defaults, framing, search, ranking, export, opening and
 * closing, in an application without a window. Searches and file loads run as background tasks,
 * and their results reach the document when settle waits for the tasks and runs what they posted.
 * Checks placed between a call and settle therefore see the state before landing, such as busy or
 * the status line. The put helper gives a box an "As loaded" orientation without starting a
 * search, so search generations count from 0.
 */
#include "ui/workspace/model/document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "core/testdir.h"
#include "mesh/models.h"
#include "prep/prep.h"
#include "ui/rooms.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/view/views.h"
#include "ui/workspace/workspace.h"

namespace ui {
namespace {

using testing::box;
using testing::put;
using testing::settle;

TEST(StlMode, MeshFilesAreKnownByTheirLastExtension) {
  const struct {
    const char* path;
    bool mesh;
    const char* stem;
  } cases[] = {
      {"part.STL", true, "part"},
      {"dir/part.stl", true, "dir/part"},
      {"c:\\models\\boat.Stl", true, "c:\\models\\boat"},
      {"part.stl.bak", false, "part.stl"},
      {"noextension", false, "noextension"},
      {"models.stl/readme", false, "models.stl/readme"},
      {"a.b\\c", false, "a.b\\c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isMesh(c.path), c.mesh) << c.path;
    EXPECT_EQ(stripExt(c.path), c.stem) << c.path;
  }
}

// A preset index outside the table, such as 7, and the hand-edited mark -1 both become preset 0.
// An unknown or empty printer name falls back to the first printer of the list.
TEST(StlMode, NewDocumentsTakeThePresetAndThePrinterPlate) {
  auto app = NewApp({});
  const prep::Printer& m7 = prep::Printers().front();
  const struct {
    int preset;
    const char* printer;
    int wantPreset;
    double w, d, h;
  } cases[] = {
      {7, "Anycubic Photon Mono M7 Max", 0, 298.08, 164.88, 300},
      {-1, "No such printer", 0, m7.PlateW(), m7.PlateH(), 230},
      {2, "", 2, m7.PlateW(), m7.PlateH(), 230},
  };
  for (const auto& c : cases) {
    app->prefs.OrientPreset = c.preset;
    app->prefs.Printer = c.printer;
    mesh::Mesh m = box(10, 20, 30);
    meshDocPtr d = newMeshDoc(*app, "box.stl", m, m);
    EXPECT_EQ(d->preset, c.wantPreset);
    EXPECT_EQ(d->weights.Time, orient::Presets[size_t(c.wantPreset)].W.Time);
    EXPECT_DOUBLE_EQ(d->opt.PlateW, c.w);
    EXPECT_DOUBLE_EQ(d->opt.PlateH, c.d);
    EXPECT_DOUBLE_EQ(d->opt.MaxZ, c.h);
    // The 10 x 20 x 30 box has 6000 mm³ and 2 * (200 + 300 + 600) = 2200 mm² of surface.
    EXPECT_NEAR(d->volume, 6000, 1e-6);
    EXPECT_NEAR(d->area, 2 * (200 + 300 + 600), 1e-6);
    EXPECT_TRUE(d->autoApply);
    EXPECT_EQ(viewStateOf(*app).giz.of(*app).axis, -1);
  }
}

TEST(StlMode, FrameShowsThePlateAndTheModel) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  d->pp.x = 40;  // the target stays on the plate centre
  frameModel(viewOf(*app, *d), *d);
  const prep::Printer& m7 = prep::Printers().front();
  // The distance comes from the plate, 2.2 plate widths here, while the target height comes from
  // the model: a third of its 10 mm.
  EXPECT_NEAR(viewOf(*app, *d).dist, 2.2 * m7.PlateW(), 1e-3);
  EXPECT_NEAR(viewOf(*app, *d).target.x, m7.PlateW() / 2, 1e-4);
  EXPECT_NEAR(viewOf(*app, *d).target.y, m7.PlateH() / 2, 1e-4);
  EXPECT_NEAR(viewOf(*app, *d).target.z, 10.0 / 3, 1e-5);
  EXPECT_FLOAT_EQ(viewOf(*app, *d).yaw, -1);
  EXPECT_FLOAT_EQ(viewOf(*app, *d).pitch, 0.5f);
}

TEST(StlMode, OnlyTheLatestSearchOfADocumentOnThePlateLands) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 30, 8, 4);
  search(*app, *d);
  search(*app, *d);  // cancels the first; its result must not count
  // Both searches raised the generation, from 0 to 2. Only a result that carries the current
  // generation may clear busy.
  EXPECT_EQ(d->gen, 2);
  EXPECT_TRUE(d->busy);
  settle(*app);
  EXPECT_FALSE(d->busy);
  EXPECT_EQ(app->errorMsg, "");
  ASSERT_FALSE(d->cands.empty());
  ASSERT_FALSE(d->top.empty());
  EXPECT_LE(d->top.size(), 8u);
  EXPECT_EQ(d->curName, "Best #1");

  // A hand-turned model keeps its orientation; the candidates still update.
  d->autoApply = false;
  // Candidates are sorted best first, so the last one is the furthest from what an automatic apply
  // would choose.
  d->apply("Manual", d->cands.back());
  d->cands.clear();
  search(*app, *d);
  settle(*app);
  EXPECT_EQ(d->curName, "Manual");
  EXPECT_FALSE(d->cands.empty());

  // A document taken off the plate meanwhile ignores its result.
  search(*app, *d);
  // The local pointer keeps the document alive after the plate lets go of it. Its result is then
  // dropped before it touches the document, which is why busy stays true below.
  workOf(*app).plate.clear();
  d->cands.clear();
  settle(*app);
  EXPECT_TRUE(d->busy);
  EXPECT_TRUE(d->cands.empty());
  EXPECT_EQ(app->errorMsg, "");
}

TEST(StlMode, FailedSearchesReportUnlessCancelled) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  // One old candidate is put in beforehand to show that a failed search leaves the earlier result
  // in place.
  d->cands = {orient::Candidate{}};
  d->busy = true;
  searchDone(*app, *d, core::Error("boom"), false);
  EXPECT_FALSE(d->busy);
  EXPECT_EQ(app->errorMsg, "orientation search: boom");
  EXPECT_EQ(d->cands.size(), 1u);
  app->errorMsg.clear();
  searchDone(*app, *d, core::Cancelled(), true);
  EXPECT_EQ(app->errorMsg, "");
}

TEST(StlMode, RerankedFollowsTheBestOnlyWhileTheBestIsShown) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 40, 10, 3);
  search(*app, *d);
  settle(*app);
  // Two entries are needed so that the orientation applied below differs from the best one.
  ASSERT_GE(d->top.size(), 2u);
  const orient::Candidate other = d->top[1];
  d->apply("Manual", other);
  d->weights = orient::Presets[2].W;
  d->reranked();
  EXPECT_EQ(d->curName, "Manual");
  EXPECT_TRUE(d->cur.Down == other.Down);
  // The same candidate under a "Best" name is replaced by the new best: the name decides whether
  // reranked follows, not the orientation.
  d->apply("Best #1", other);
  d->reranked();
  EXPECT_EQ(d->curName, "Best #1");
  EXPECT_TRUE(d->cur.Down == d->top.front().Down);
}

// With supports switched off the search orients the model to print straight
// on the plate: a box lies on its largest face, and a ball, which cannot
// stand, is told so with the reason.
TEST(StlMode, WithoutSupportsTheSearchStandsTheModelOnThePlate) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 20, 30);
  d->pp.supports = false;
  search(*app, *d);
  settle(*app);
  EXPECT_TRUE(d->opt.NoSupports);
  EXPECT_EQ(d->curName, "Best #1");
  EXPECT_TRUE(d->cur.M.Bare);
  EXPECT_TRUE(d->cur.M.StandsAlone);
  // The largest face is 20 x 30 = 600 mm², which leaves the 10 mm side as the height.
  EXPECT_NEAR(d->cur.M.FirstMM2, 600, 1);
  EXPECT_NEAR(d->cur.M.HeightMM, 10, 1e-4);
  EXPECT_EQ(noSupportsNote(d->cur.M), "");

  // The search copies the supports setting into its options when it starts, so the switch shows in
  // opt only after another search.
  d->pp.supports = true;
  search(*app, *d);
  settle(*app);
  EXPECT_FALSE(d->opt.NoSupports);
  EXPECT_FALSE(d->cur.M.Bare);

  orient::Options bare;
  bare.NoSupports = true;
  const orient::Metrics ball =
      orient::Evaluate(mesh::Sphere({0, 0, 0}, 10, 48, 24), bare, {0, 0, -1}).M;
  // Finding the text at position 0 makes this a prefix test; the measured values that follow in
  // the note are left open.
  EXPECT_EQ(noSupportsNote(ball).rfind("Cannot print without supports: its first layer on the "
                                       "plate would be ",
                                       0),
            0u)
      << noSupportsNote(ball);
}

TEST(StlMode, ExportIsCentredOnThePlateAndRestsOnZero) {
  core::TestDir dir;
  auto app = NewApp({});
  meshDocPtr d = put(*app, 20, 10, 5);
  // The plate offset is set away from zero to show that the export ignores it and centres the
  // footprint on the plate.
  d->pp.x = 50;
  d->pp.y = -30;
  d->scale = 2;
  d->evaluate("Face on plate", {1, 0, 0});
  const mesh::Mesh m = orientedMesh(*d);
  const mesh::Box b = m.Bounds();
  EXPECT_NEAR(b.Lo.Z, 0, 1e-4);
  const prep::Printer& m7 = prep::Printers().front();
  EXPECT_NEAR((b.Lo.X + b.Hi.X) / 2, m7.PlateW() / 2, 1e-3);
  EXPECT_NEAR((b.Lo.Y + b.Hi.Y) / 2, m7.PlateH() / 2, 1e-3);
  // The box holds 20 * 10 * 5 = 1000 mm³, and scale 2 multiplies volume by 2³ = 8.
  EXPECT_NEAR(m.Volume(), 8 * 1000, 0.1);
  const std::string path = (dir / "boat-oriented.stl").string();
  ASSERT_TRUE(writeOriented(m, path).ok());
  auto back = mesh::Load(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->T.size(), m.T.size());
  EXPECT_NEAR(back->Volume(), m.Volume(), 1e-2);
  std::ifstream f(path, std::ios::binary);
  // The file's header text starts with these 18 characters; the rest of the header is not
  // compared.
  std::string head(18, '\0');
  f.read(head.data(), 18);
  EXPECT_EQ(head, "Quillomer oriented");
  // Writing does not create directories, so a path in a folder that does not exist gives an error
  // status.
  EXPECT_FALSE(writeOriented(m, (dir / "missing" / "x.stl").string()).ok());
}

TEST(StlMode, OpeningAnStlMakesTheOnlyObjectAndSearches) {
  core::TestDir dir;
  auto app = NewApp({});
  const std::string path = (dir / "Part.STL").string();
  {
    std::ofstream f(path, std::ios::binary);
    f << box(12, 6, 3).STLBytes("test");
  }
  // An object is already on the plate, so the size of 1 below proves that opening replaces the
  // plate and does not add to it.
  put(*app, 5, 5, 5);
  openMesh(*app, path);
  EXPECT_EQ(app->status, "Opening Part.STL...");
  settle(*app);
  ASSERT_EQ(workOf(*app).plate.size(), 1u);
  ASSERT_TRUE(workOf(*app).mdoc);
  EXPECT_EQ(workOf(*app).mdoc, workOf(*app).plate.front());
  EXPECT_EQ(workOf(*app).mdoc->path, path);
  // A box has six faces of two triangles each.
  EXPECT_EQ(workOf(*app).mdoc->full0.T.size(), 12u);
  EXPECT_EQ(workOf(*app).mdoc->base0.V.data(),
            workOf(*app).mdoc->full0.V.data());  // small: the same mesh
  EXPECT_TRUE(workOf(*app).preview);
  EXPECT_EQ(workOf(*app).mdoc->curName, "Best #1");
  EXPECT_EQ(app->sh.ws, workspaceTab::prepare);
  EXPECT_EQ(app->title, "Part.STL \xE2\x80\x94 Quillomer");
  EXPECT_EQ(app->status, "");

  // A file that cannot be loaded, by absence or by content, must fail before the plate is
  // replaced. The opened part therefore survives both attempts.
  openMesh(*app, (dir / "missing.stl").string());
  settle(*app);
  EXPECT_NE(app->errorMsg.find("missing.stl"), std::string::npos);
  {
    std::ofstream f(dir / "junk.stl", std::ios::binary);
    f << "no mesh here";
  }
  openMesh(*app, (dir / "junk.stl").string());
  settle(*app);
  EXPECT_EQ(app->errorMsg, "junk.stl: not an STL file");
  EXPECT_EQ(workOf(*app).plate.size(), 1u);  // the plate is untouched
  EXPECT_EQ(app->load->get().first, "");

  // Closing must empty the selection as well as the plate, as the selection holds its own
  // reference to the document.
  closeMesh(*app);
  EXPECT_TRUE(workOf(*app).plate.empty());
  EXPECT_FALSE(workOf(*app).mdoc);
}

}  // namespace
}  // namespace ui
