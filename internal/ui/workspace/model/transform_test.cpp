/*
 * Exercises the transforms and the undo list on documents placed on the plate of a fresh
 * application. Results are read from three places: the placed geometry, the length of the undo
 * list, and gen, which shows whether a search was started. Each test that starts a search also
 * calls settle on its application.
 */
#include "ui/workspace/model/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "mesh/models.h"
#include "prep/prep.h"
#include "ui/rooms.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/euler.h"
#include "ui/workspace/model/fixture_test.h"

namespace ui {
namespace {

using testing::put;
using testing::settle;

// The placed model's vertex i (rotation times shape times scale), plate axes.
mesh::Vec placed(const meshDoc& d, size_t i) {
  // full already contains the shape, so only rotation and scale are applied here; the plate offset
  // and the lift are left out.
  return d.cur.Rot().Apply(d.full.V[i]).Scale(d.scale);
}

void expectNear(mesh::Vec a, mesh::Vec b, float eps) {
  EXPECT_NEAR(a.X, b.X, eps);
  EXPECT_NEAR(a.Y, b.Y, eps);
  EXPECT_NEAR(a.Z, b.Z, eps);
}

TEST(Transform, AnglesAndRotationsAreInverse) {
  const auto id = euler(mesh::Rot::Identity());
  for (double v : id) EXPECT_NEAR(v, 0, 1e-9);
  const struct {
    double x, y, z;
  } cases[] = {{10, 20, 30}, {-45, 60, 170}, {0, 89, 0}, {120, -30, -90}};
  // Angles are compared directly, not modulo 360, so the cases keep y within ±90, where one
  // rotation has one set of angles.
  for (const auto& c : cases) {
    const auto e = euler(fromEuler(c.x, c.y, c.z));
    EXPECT_NEAR(e[0], c.x, 1e-3) << c.x;
    EXPECT_NEAR(e[1], c.y, 1e-3) << c.y;
    EXPECT_NEAR(e[2], c.z, 1e-3) << c.z;
  }
  // At y = 90 the x and z angles turn about the same line and cannot be told apart, so only y is
  // checked, with a looser tolerance.
  EXPECT_NEAR(euler(fromEuler(0, 90, 0))[1], 90, 1e-2);
}

TEST(Transform, UndoKeepsTheLast64Edits) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  undoLast(*app, *d);  // nothing to undo
  EXPECT_TRUE(d->undo.empty());
  // The snapshots hold x = 0 to 64, one more than kUndoDepth, so pushEdit drops the one with x = 0
  // and the front becomes 1.
  for (int i = 0; i < 65; i++) {
    d->pp.x = float(i);
    d->pushEdit();
  }
  ASSERT_EQ(d->undo.size(), kUndoDepth);
  EXPECT_EQ(d->undo.front().x, 1);  // the first edit is gone
}

TEST(Transform, UndoOfAMoveReappliesWithoutSearching) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 20, 10, 5);
  d->pushEdit();
  d->pp.x = 30;
  // rotateBy pushes its own snapshot, taken with x already 30. The first undo therefore takes back
  // only the turn, and the second returns x to 0.
  d->rotateBy(90, {0, 0, 1});
  ASSERT_EQ(d->undo.size(), 2u);
  undoLast(*app, *d);
  EXPECT_EQ(d->curName, "As loaded");
  EXPECT_EQ(d->pp.x, 30);
  undoLast(*app, *d);
  EXPECT_EQ(d->pp.x, 0);
  // Shape and scale were the same in both snapshots, and restoreLast searches again only when one
  // of them differs.
  EXPECT_EQ(d->gen, 0);  // no search started
  const double plateW = prep::Printers().front().PlateW();
  EXPECT_NEAR((d->placed.box[0].x + d->placed.box[1].x) / 2, plateW / 2, 1e-3);  // the old spot
}

TEST(Transform, TurningAQuarterAboutZIsCounterClockwiseFromAbove) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 20, 10, 5);
  // Starts from a turned model: from the identity, turning about a plate axis and about the
  // model's own axis would give the same result.
  d->evaluate("Face on plate", {1, 0, 0});
  const mesh::Rot before = d->cur.Rot();
  d->rotateBy(90, {0, 0, 1});
  EXPECT_FALSE(d->autoApply);
  EXPECT_EQ(d->curName, "Manual");
  const mesh::Rot after = d->cur.Rot();
  for (mesh::Vec v : {mesh::Vec{1, 0, 0}, mesh::Vec{0, 1, 0}, mesh::Vec{0, 0, 1}}) {
    const mesh::Vec b = before.Apply(v), a = after.Apply(v);
    // A quarter turn takes (x, y, z) to (-y, x, z), so (1, 0, 0) lands on (0, 1, 0).
    expectNear(a, {-b.Y, b.X, b.Z}, 1e-5f);
  }
}

TEST(Transform, MirrorIsAlongThePlateAxisAndUndoRestoresIt) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 20, 10, 5);
  d->full = d->full0 = testing::box(20, 10, 5, 3, 1);  // off the origin: not symmetric
  // setShape derives full and base from full0 and base0, and setRot scores on the base mesh, so
  // all four must hold the new box.
  d->base = d->base0 = d->full0;
  // A tilted orientation keeps the plate's x axis apart from the model's axes, so a mirror applied
  // in model space would fail.
  d->evaluate("Face on plate", {0.3f, 0.5f, -0.8f});
  const mesh::Vec p0 = placed(*d, 0);
  reshape(*app, *d, mesh::Rot{{-1, 0, 0, 0, 1, 0, 0, 0, 1}});
  EXPECT_EQ(d->gen, 1);
  expectNear(placed(*d, 0), {-p0.X, p0.Y, p0.Z}, 1e-3f);
  // The signed volume would be -1000 if the mirrored triangles were not turned round. The
  // document's own volume is an absolute value and cannot show that.
  EXPECT_NEAR(d->full.Volume(), 1000, 1e-2);  // still outward-facing
  EXPECT_NEAR(d->volume, 1000, 1e-2);
  undoLast(*app, *d);
  EXPECT_TRUE(d->shape == mesh::Rot::Identity());
  EXPECT_EQ(d->gen, 2);  // a new search
  expectNear(placed(*d, 0), p0, 1e-4f);
  settle(*app);
}

TEST(Transform, ShapeChangesCarryHandEdits) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  // The hole sits on the cube's x = 10 face. Doubling x must move it to x = 20 while its normal
  // keeps length 1 instead of becoming (2, 0, 0).
  d->pp.drills = {hollow::Drill{{10, 5, 5}, {1, 0, 0}, 2}};
  d->pp.supRm = {{5, 5, 0}};
  d->setShape(mesh::Rot{{2, 0, 0, 0, 1, 0, 0, 0, 1}});
  expectNear(d->pp.drills[0].P, {20, 5, 5}, 1e-5f);
  expectNear(d->pp.drills[0].N, {1, 0, 0}, 1e-5f);
  expectNear(d->pp.supRm[0], {10, 5, 0}, 1e-5f);
  EXPECT_NEAR(d->volume, 2000, 1e-2);
  EXPECT_NEAR(d->hi.X, 20, 1e-5);
}

TEST(Transform, ScaleIgnoresNothingToDo) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  // Zero, the negative factor and NaN fail the s > 0 test; 1 is the scale the document already
  // has.
  for (float s : {0.0f, -2.0f, 1.0f, std::nanf("")}) {
    setScale(*app, *d, s);
    EXPECT_TRUE(d->undo.empty()) << s;
    EXPECT_EQ(d->gen, 0) << s;
  }
  setScale(*app, *d, 2);
  EXPECT_EQ(d->undo.size(), 1u);
  EXPECT_EQ(d->gen, 1);
  EXPECT_FALSE(d->autoApply);
  EXPECT_NEAR(d->cur.M.HeightMM, 20 + 5, 1e-3);  // re-scored at the new size, plus the lift
  settle(*app);
}

// Maximize and Fit to plate: whatever the shape, its turn and where it stands,
// the model grows to the largest size at which it fits the build volume as
// it is turned now (kFitShare of one extent), and stays on the plate.
TEST(Transform, FitToPrinterFitsTheAppliedOrientation) {
  struct shape {
    const char* name;
    std::function<mesh::Mesh()> make;
  };
  const shape shapes[] = {
      {"cube", [] { return testing::box(10, 10, 10); }},
      {"long bar", [] { return testing::box(80, 6, 6); }},  // fits far larger standing up
      {"flat tile", [] { return testing::box(30, 20, 1); }},
      {"tall post", [] { return testing::box(5, 5, 60); }},
      {"sphere",
       [] {
         return mesh::Sphere({0, 0, 0}, 7, 24, 12);
       }},
      {"torus",
       [] {
         return mesh::Torus({0, 0, 0}, 12, 3, 32, 12);
       }},
      {"tilted bar", [] { return mesh::TiltedBar(4, 50, 30); }},
  };
  struct turn {
    mesh::Vec axis;
    double deg;
  };
  const turn turns[] = {{{0, 0, 1}, 0}, {{0, 0, 1}, 33}, {{1, 0, 0}, 90}, {{1, 1, 0}, 50}};
  const std::pair<float, float> spots[] = {{0, 0}, {60, -40}, {-90, 55}};
  // Seven shapes, four turns and three spots give 84 cases, each with an application of its own.
  for (const shape& sh : shapes) {
    for (const turn& t : turns) {
      for (const auto& [x, y] : spots) {
        SCOPED_TRACE(::testing::Message()
                     << sh.name << " turned " << t.deg << "° at " << x << ", " << y);
        auto app = NewApp({});
        const mesh::Mesh m = sh.make();
        meshDocPtr d = newMeshDoc(*app, "shape.stl", m, m);
        workOf(*app).plate.push_back(d);
        workOf(*app).mdoc = d;
        d->pp.x = x;
        d->pp.y = y;
        // Comes after the offsets are set, because applying the rotation also refreshes the placed
        // box that fitScale measures.
        d->setRot("Manual", mesh::AxisAngle(t.axis.Normalize(), t.deg * std::numbers::pi / 180));
        const mesh::Rot turned = d->cur.Rot();
        fitToPrinter(*app, *d);
        settle(*app);
        // Checked after the search has settled: fitToPrinter clears autoApply, so what the search
        // finds must not replace the fitted orientation.
        EXPECT_EQ(d->cur.Rot(), turned);  // the orientation it was fitted in
        const worldBox& b = d->placed.box;
        const orient::Options& o = d->opt;
        EXPECT_GE(b[0].x, 0);
        EXPECT_GE(b[0].y, 0);
        EXPECT_LE(b[1].x, o.PlateW);
        EXPECT_LE(b[1].y, o.PlateH);
        EXPECT_LE(b[1].z, o.MaxZ);
        // As large as the margin allows: one extent takes its share.
        const double share = std::max({(b[1].x - b[0].x) / o.PlateW, (b[1].y - b[0].y) / o.PlateH,
                                       (b[1].z - b[0].z) / (o.MaxZ - o.LiftMM)});
        // Height is measured against the room above the lift, as in fitScale. The tightest axis
        // sets the scale, so the largest of the three shares must be 0.9.
        EXPECT_NEAR(share, kFitShare, 1e-3);
        EXPECT_NEAR(fitScale(*d), d->scale, 1e-4 * d->scale);  // fitting again changes nothing
        const size_t edits = d->undo.size();
        fitToPrinter(*app, *d);
        // The second fit snaps to the current scale when within 1e-5 of it and finds the position
        // unchanged, so it returns before pushEdit.
        EXPECT_EQ(d->undo.size(), edits);
      }
    }
  }
}

}  // namespace
}  // namespace ui
