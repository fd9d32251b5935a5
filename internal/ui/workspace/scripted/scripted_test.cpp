// Unattended runs in a frame loop over the application (under a display,
// e.g. tools/with-display): the scripted input schedule of each mode on a
// model made here, with the lines it prints and what its gesture did, and
// the scripted start keywords on a model and on a project. Every wait is
// for a condition (nothing pending, a state reached), never for a time.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"
#include "format/pm7/testdata.h"
#include "ui/dialogs/projectfile.h"
#include "ui/shell/app.h"
#include "ui/shell/devdrag.h"
#include "ui/shell/modal.h"
#include "ui/shell/pending.h"
#include "ui/testing/shot_testing.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/toolprefs.h"
#include "ui/workspace/objmenu.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/projectplate.h"
#include "ui/workspace/view/scalebox.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

const char* const kVars[] = {"QUILLOMER_START", "QUILLOMER_DRAG", "QUILLOMER_DRAG_AXIS",
                             "QUILLOMER_FREE",  "QUILLOMER_HOLD", "QUILLOMER_TRACE",
                             "QUILLOMER_TYPE",  "QUILLOMER_X",    "QUILLOMER_AUTOHOLE"};

void setOrUnset(const char* name, const std::string& value) {
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
}

// Sets a variable of the scripted run for an application made before: it
// reads the environment again, as a process started with it would.
void setOrUnset(App& app, const char* name, const std::string& value) {
  setOrUnset(name, value);
  app.script = readScriptEnv();
}

// One application in a frame loop with its own settings folder; the lines
// of the input schedule are collected.
class session {
 public:
  session() : dir_(testshot::freshDir("qscript")) {
    for (const char* v : kVars) unsetenv(v);
    testshot::useDir(dir_, "1");
    loop_ = std::make_unique<testshot::loop>();
    app().drag.print = [this](const std::string& l) { lines.push_back(l); };
  }
  ~session() {
    loop_.reset();
    for (const char* v : kVars) unsetenv(v);
    fs::remove_all(dir_);
  }

  App& app() { return *loop_->app; }
  testshot::loop& loop() { return *loop_; }
  const fs::path& dir() const { return dir_; }

  // A w × d × h mm box written as an STL in the session's folder.
  std::string stl(float w, float d, float h, const std::string& name = "block.stl") {
    return stl(testing::box(w, d, h), name);
  }
  std::string stl(const mesh::Mesh& m, const std::string& name) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << m.STLBytes("block");
    return path;
  }
  // Frames until nothing is pending any more.
  bool settle() {
    return loop_->until([&] { return pendingWork(app()).empty(); });
  }
  // Opens a file and waits until its model is shown and all its work ended.
  bool open(const std::string& path) {
    app().Open(path);
    return loop_->until([&] {
      return workOf(app()).mdoc && workOf(app()).mdoc->path.find(".stl") != std::string::npos &&
             viewOf(app(), *workOf(app()).mdoc).fboW > 0 && pendingWork(app()).empty();
    });
  }
  // Runs the whole input schedule of one QUILLOMER_DRAG value.
  bool drive(const std::string& drag) {
    app().drag = devDrag{};
    app().drag.print = [this](const std::string& l) { lines.push_back(l); };
    lines.clear();
    setOrUnset(app(), "QUILLOMER_DRAG", drag);
    const bool ok = settle();
    setOrUnset(app(), "QUILLOMER_DRAG", "");
    return ok && app().drag.frame > 260;
  }
  // The lines that start with a prefix.
  std::vector<std::string> linesOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  std::vector<std::string> lines;

 private:
  fs::path dir_;
  std::unique_ptr<testshot::loop> loop_;
};

std::string sel(bool b) { return b ? "true" : "false"; }

// The screen position of a world point in the model view of the last frame.
ImVec2 onScreen(App& app, const meshDoc& md, const glm::vec3& p) {
  const meshView& v = viewOf(app, md);
  const screenPoint q = v.project(p);
  EXPECT_TRUE(q.ok);
  return ImVec2(v.shownAt.x + q.x, v.shownAt.y + q.y);
}

// What the scripted start keywords leave of a plate.
std::string plateState(const App& app) {
  std::string s = core::Sprintf("ws %d tool %d objects %d", int(app.sh.ws), int(workOf(app).tool),
                                int(workOf(app).plate.size()));
  if (!workOf(app).mdoc) return s + " no model";
  const meshDoc& d = *workOf(app).mdoc;
  const prepState& pp = d.pp;
  s += core::Sprintf(" hollow %d lattice %d autohole %d drills %d", pp.hollow, pp.lattice,
                     pp.autoHole, int(pp.drills.size()));
  s += " result " + (pp.res ? madeOf(app, d) : std::string("none"));
  s += core::Sprintf(" holes %d", pp.res && pp.res->Hol ? int(pp.res->Hol->Holes.size()) : -1);
  return s;
}

// First in the file, so that in a run of the whole binary the first project
// opens before any model was ever shown or opened alone.
TEST(ScriptedStart, AProjectTakesTheKeywordsAsAModelDoes) {
  QUILLOMER_REQUIRE_GL();
  session s;
  App& app = s.app();
  const std::string stl = s.stl(24, 18, 16);
  // The project of that model, written without opening it.
  const std::string qlp = (s.dir() / "block.qlp").string();
  {
    testing::put(app, 24, 18, 16, stl);
    std::optional<project::Project> rec = projectRecord(app);
    ASSERT_TRUE(rec);
    ASSERT_TRUE(project::Save(qlp, &*rec).ok());
    closeMesh(app);
  }

  const char* const cases[] = {"dup,lattice", "fill",  "hollowrun", "drilled",
                               "hollow",      "holes", "gen"};
  for (const char* k : cases) {
    SCOPED_TRACE(k);
    setOrUnset(s.app(), "QUILLOMER_START", k);
    app.Open(qlp);
    ASSERT_TRUE(s.loop().until(
        [&] { return app.projPath == qlp && workOf(app).mdoc && pendingWork(app).empty(); }));
    const std::string fromProject = plateState(app);
    ASSERT_TRUE(s.open(stl));
    EXPECT_EQ(plateState(app), fromProject);
    app.projPath.clear();
  }
}

TEST(ScriptedInput, ObjectDragMovesTheObjectItHitsAndPrintsThePlate) {
  QUILLOMER_REQUIRE_GL();
  const struct {
    const char* start;
    const char* drag;
    bool hold;
    size_t objects;
  } cases[] = {
      {"move", "obj 0 40 0", false, 1},
      {"move", "obj 0 40 0", true, 1},       // the button stays down
      {"move,dup", "obj 0 0 30", false, 2},  // the copy is selected; the press picks the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.drag);
    session s;
    setOrUnset(s.app(), "QUILLOMER_START", c.start);
    ASSERT_TRUE(s.open(s.stl(30, 20, 15)));
    App& app = s.app();
    ASSERT_EQ(workOf(app).plate.size(), c.objects);
    std::vector<std::pair<float, float>> before;
    for (const meshDocPtr& o : workOf(app).plate) before.push_back({o->pp.x, o->pp.y});
    const meshDoc* selBefore = workOf(app).mdoc.get();
    setOrUnset(s.app(), "QUILLOMER_HOLD", c.hold ? "1" : "");
    ASSERT_TRUE(s.drive(c.drag));

    const std::vector<std::string> pre = s.linesOf("obj: before");
    ASSERT_EQ(pre.size(), c.objects);
    for (size_t i = 0; i < c.objects; i++) {
      EXPECT_EQ(pre[i], core::Sprintf("obj: before %d at %.1f %.1f sel %s\n", int(i),
                                      double(before[i].first), double(before[i].second),
                                      sel(workOf(app).plate[i].get() == selBefore).c_str()));
    }
    const meshDoc& moved = *workOf(app).plate[0];
    if (c.hold) {
      EXPECT_TRUE(viewStateOf(app).mdrag.of(app).active);
      EXPECT_TRUE(app.drag.in.down[0]);
    } else {
      EXPECT_FALSE(viewStateOf(app).mdrag.of(app).active);
    }
    EXPECT_TRUE(moved.pp.x != before[0].first || moved.pp.y != before[0].second)
        << "the object did not move";
    EXPECT_EQ(workOf(app).mdoc.get(), &moved) << "the pressed object is the selected one";
    for (size_t i = 1; i < c.objects; i++) {
      EXPECT_EQ(workOf(app).plate[i]->pp.x, before[i].first) << "only the pressed object moves";
    }
    const std::vector<std::string> post = s.linesOf("obj: after");
    ASSERT_EQ(post.size(), c.objects);
    for (size_t i = 0; i < c.objects; i++) {
      const meshDoc& o = *workOf(app).plate[i];
      EXPECT_EQ(post[i], core::Sprintf("obj: after %d at %.1f %.1f sel %s yaw %.2f\n", int(i),
                                       double(o.pp.x), double(o.pp.y),
                                       sel(workOf(app).mdoc.get() == &o).c_str(),
                                       double(viewOf(app, o).yaw)));
    }
    EXPECT_EQ(s.lines.size(), 2 * c.objects);
  }
}

TEST(ScriptedInput, BoxDragScalesOrStretchesAndPrintsTheBox) {
  QUILLOMER_REQUIRE_GL();
  const struct {
    int handle;
    bool free, hold;
    bool scaled, stretched;
  } cases[] = {
      {7, false, false, true, false},  // a top corner scales uniformly
      {9, false, false, true, false},  // a face handle too while proportions are kept
      {9, true, false, false, true},   // without them it stretches along X
      {7, false, true, false, false},  // held: only the label and the preview change
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("handle " + std::to_string(c.handle) + (c.free ? " free" : "") +
                 (c.hold ? " held" : ""));
    session s;
    setOrUnset(s.app(), "QUILLOMER_START", "move");
    ASSERT_TRUE(s.open(s.stl(30, 20, 15)));
    App& app = s.app();
    meshDoc& md = *workOf(app).mdoc;
    const worldBox box0 = md.placed.box;
    // Along the handle's screen direction away from its anchor, 40 pixels.
    const ImVec2 a = onScreen(app, md, sbAnchor(c.handle, box0));
    const ImVec2 h = onScreen(app, md, sbPoint(c.handle, box0));
    const float len = std::hypot(h.x - a.x, h.y - a.y);
    ASSERT_GT(len, 1);
    const float dx = (h.x - a.x) / len * 40, dy = (h.y - a.y) / len * 40;
    setOrUnset(s.app(), "QUILLOMER_FREE", c.free ? "1" : "");
    setOrUnset(s.app(), "QUILLOMER_HOLD", c.hold ? "1" : "");
    ASSERT_TRUE(s.drive(core::Sprintf("box %d %.1f %.1f", c.handle, dx, dy)));

    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0], "box: before scale 1.00 box " + vBox(box0) + "\n");
    EXPECT_EQ(viewStateOf(app).uniform, !c.free);
    EXPECT_EQ(md.scale > 1.01f, c.scaled) << md.scale;
    // A stretch changes the shape, and only the size along X.
    const glm::vec3 e0 = box0[1] - box0[0], e = md.placed.box[1] - md.placed.box[0];
    const bool stretched = !(md.shape.M == mesh::Rot::Identity().M);
    EXPECT_EQ(stretched, c.stretched);
    if (c.stretched) {
      EXPECT_FLOAT_EQ(md.scale, 1);
      EXPECT_GT(e.x, e0.x * 1.01f);
      EXPECT_FLOAT_EQ(e.y, e0.y);
      EXPECT_FLOAT_EQ(e.z, e0.z);
    }
    if (c.hold) {
      EXPECT_TRUE(viewStateOf(app).sbox.of(app).active);
      EXPECT_NE(viewStateOf(app).sbox.of(app).label.find(" mm"), std::string::npos);
    }
    EXPECT_EQ(s.lines[1], core::Sprintf("box: after scale %.2f box %s label %s\n", double(md.scale),
                                        vBox(md.placed.box).c_str(),
                                        core::Quote(viewStateOf(app).sbox.of(app).label).c_str()));
  }
}

TEST(ScriptedInput, ClickTypesIntoTheFieldItHits) {
  QUILLOMER_REQUIRE_GL();
  session s;
  setOrUnset(s.app(), "QUILLOMER_START", "move");
  ASSERT_TRUE(s.open(s.stl(30, 20, 15)));
  App& app = s.app();
  // The Move panel's scale field, found by the text cursor it shows: just
  // right of the panel's padding, where the position and size fields still
  // have their axis labels, it is the only text field.
  float fieldY = -1;
  const float x = 68 + 18 + 12;
  for (float y = 40; y < 900 && fieldY < 0; y += 3) {
    s.loop().moveTo(x, y);
    if (ImGui::GetMouseCursor() == ImGuiMouseCursor_TextInput) fieldY = y + 6;
  }
  ASSERT_GT(fieldY, 0);
  s.loop().moveTo(900, 500);
  const worldBox box0 = workOf(app).mdoc->placed.box;
  setOrUnset(s.app(), "QUILLOMER_TYPE", "150");
  ASSERT_TRUE(s.drive(core::Sprintf("click %.0f %.0f", x, fieldY)));
  meshDoc& md = *workOf(app).mdoc;
  EXPECT_FLOAT_EQ(md.scale, 1.5f);
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0], "click: before scale 1.00 box " + vBox(box0) + "\n");
  EXPECT_EQ(s.lines[1], core::Sprintf("click: after scale 1.50 box %s dist %.1f\n",
                                      vBox(md.placed.box).c_str(), double(viewOf(app, md).dist)));
  // The box of the click's second line is that of the scaled model.
  EXPECT_NEAR(md.placed.box[1].x - md.placed.box[0].x, 1.5f * (box0[1].x - box0[0].x), 0.05f);
}

TEST(ScriptedInput, RingDragTurnsTheModelAndTraces) {
  QUILLOMER_REQUIRE_GL();
  const struct {
    const char* axis;
    const char* x;  // QUILLOMER_X
    bool trace;
  } cases[] = {
      {"2", "30", true}, {"0", "", false}, {"one", "", false},  // not a number: the X ring
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("axis ") + c.axis);
    session s;
    setOrUnset(s.app(), "QUILLOMER_START", "rotate");
    ASSERT_TRUE(s.open(s.stl(30, 20, 15)));
    App& app = s.app();
    meshDoc& md = *workOf(app).mdoc;
    const mesh::Rot rot0 = md.cur.Rot();
    setOrUnset(s.app(), "QUILLOMER_DRAG_AXIS", c.axis);
    setOrUnset(s.app(), "QUILLOMER_X", c.x);
    setOrUnset(s.app(), "QUILLOMER_TRACE", c.trace ? "1" : "");
    ASSERT_TRUE(s.drive("ring"));

    if (*c.x) {
      EXPECT_FLOAT_EQ(md.pp.x, 30);
    }
    const std::vector<std::string> start = s.linesOf("drag: start ");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_NE(
        start[0].find(core::Sprintf(" yaw %.3f pitch %.3f rot %s\n", double(viewOf(app, md).yaw),
                                    double(viewOf(app, md).pitch), vRot(rot0).c_str())),
        std::string::npos)
        << start[0];
    EXPECT_EQ(start[0].rfind("drag: start {", 0), 0u);
    EXPECT_EQ(md.curName, "Manual");
    EXPECT_NE(md.cur.Rot().M, rot0.M) << "the model did not turn";
    const std::vector<std::string> end = s.linesOf("drag: end ");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0], core::Sprintf("drag: end yaw %.3f pitch %.3f rot %s name Manual\n",
                                    double(viewOf(app, md).yaw), double(viewOf(app, md).pitch),
                                    vRot(md.cur.Rot()).c_str()));
    const std::vector<std::string> trace = s.linesOf("trace ");
    if (!c.trace) {
      EXPECT_TRUE(trace.empty());
      EXPECT_EQ(s.lines.size(), 2u);
      continue;
    }
    ASSERT_EQ(trace.size(), 245u - 127 + 1);
    EXPECT_EQ(trace[0].rfind("trace 127 shown ", 0), 0u) << trace[0];
    // The box centre of a model moved to x = 30 on the plate.
    EXPECT_NE(trace[0].find(core::Sprintf(" centre %.1f ", md.opt.PlateW / 2 + 30)),
              std::string::npos)
        << trace[0];
    EXPECT_EQ(trace.back().rfind("trace 245 shown ", 0), 0u);
  }
}

TEST(ScriptedInput, RightClickOpensTheObjectMenu) {
  QUILLOMER_REQUIRE_GL();
  session s;
  ASSERT_TRUE(s.open(s.stl(30, 20, 15)));
  App& app = s.app();
  ASSERT_TRUE(s.drive("rclick"));
  EXPECT_TRUE(s.lines.empty());
  EXPECT_EQ(menuOf(app).md.lock(), workOf(app).mdoc);
  // The menu's popup is open over the canvas.
  EXPECT_FALSE(menuOf(app).open);
  EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1);
}

TEST(ScriptedInput, PointsOutOfViewAreReported) {
  QUILLOMER_REQUIRE_GL();
  const struct {
    const char* start;
    const char* drag;
    const char* line;
    bool behind;  // the camera looks away from the model
  } cases[] = {
      {"move", "obj 0 40 0", "obj: not visible\n", true},
      {"move", "box 20 10 0", "box: handle not visible\n", false},  // no such handle
      {"move", "box 3 10 0", "box: handle not visible\n", true},
      {"rotate", "ring", "drag: no rings\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drag);
    session s;
    setOrUnset(s.app(), "QUILLOMER_START", c.start);
    ASSERT_TRUE(s.open(s.stl(30, 20, 15)));
    App& app = s.app();
    meshDoc& md = *workOf(app).mdoc;
    const mesh::Rot rot0 = md.cur.Rot();
    const float x0 = md.pp.x, scale0 = md.scale;
    if (c.behind) {
      // The orbit target moved past the model, away from the camera: the
      // model lies behind it.
      const glm::vec3 mid = (md.placed.box[0] + md.placed.box[1]) * 0.5f;
      const glm::vec3 u = glm::normalize(viewOf(app, md).camPos - viewOf(app, md).target);
      viewOf(app, md).target = mid - u * (viewOf(app, md).dist + 50);
      viewOf(app, md).dirty = true;
      s.loop().frame();
      ASSERT_FALSE(viewOf(app, md).project(mid).ok);
    }
    ASSERT_TRUE(s.drive(c.drag));
    ASSERT_FALSE(s.lines.empty());
    EXPECT_EQ(s.lines[0], c.line);
    EXPECT_EQ(md.cur.Rot().M, rot0.M);
    EXPECT_EQ(md.pp.x, x0);
    EXPECT_EQ(md.scale, scale0);
  }
}

TEST(ScriptedStart, PreparationKeywordsKeepTheirResultWhenTheSearchEnds) {
  QUILLOMER_REQUIRE_GL();
  // A slab tilted by 35°: the search lays it flat, unlike how it was loaded.
  const mesh::Mesh tilted =
      testing::box(40, 30, 4).Transformed(mesh::AxisAngle({1, 0, 0}, 0.6), 60, 60, 0);
  const struct {
    const char* start;
    const char* made;
  } cases[] = {
      {"supports,split,gen", "supports"},
      {"gensup", "supports"},
      {"lattice", "supports"},
      {"hollowrun", "hollow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    session s;
    setOrUnset(s.app(), "QUILLOMER_START", c.start);
    ASSERT_TRUE(s.open(s.stl(tilted, "tilted.stl")));
    App& app = s.app();
    meshDoc& md = *workOf(app).mdoc;
    ASSERT_FALSE(md.top.empty());
    ASSERT_NE(md.top.front().Rot().M, mesh::Rot::Identity().M) << "the search kept it tilted";
    EXPECT_EQ(md.curName, "As loaded");
    EXPECT_FALSE(md.autoApply);
    ASSERT_TRUE(md.pp.res) << md.pp.msg;
    EXPECT_EQ(madeOf(app, md), c.made) << md.pp.msg;
  }
}

TEST(ScriptedStart, PaintProtectsTheUpperFacesAndSearchesAgain) {
  QUILLOMER_REQUIRE_GL();
  session s;
  setOrUnset(s.app(), "QUILLOMER_START", "paint");
  ASSERT_TRUE(s.open(s.stl(30, 20, 15)));
  const meshDoc& md = *workOf(s.app()).mdoc;
  ASSERT_EQ(md.paint.size(), md.full.T.size());
  std::map<int, int> classes;
  for (uint8_t p : md.paint) classes[p]++;
  EXPECT_EQ(classes[3], 2);  // the top of the box: two triangles
  EXPECT_EQ(classes[0], int(md.full.T.size()) - 2);
  EXPECT_GT(md.paintGen, 0);
  EXPECT_EQ(md.preset, int(orient::Presets.size()) - 1);
  EXPECT_EQ(md.weights.Protect, orient::Presets.back().W.Protect);
  EXPECT_EQ(md.gen, 2) << "the search restarted once";
  EXPECT_TRUE(paintOf(s.app()).on);
  EXPECT_FALSE(md.opt.Protect.empty());
}

TEST(ScriptedStart, WhatTheKeywordsSetUpIsNotSavedForTheNextRun) {
  QUILLOMER_REQUIRE_GL();
  session s;
  App& app = s.app();
  setOrUnset(app, "QUILLOMER_START", "drilled");
  ASSERT_TRUE(s.open(s.stl(24, 18, 16)));
  ASSERT_TRUE(workOf(app).mdoc->pp.hollow) << "the run itself hollows";
  viewStateOf(app).uniform = false;  // as QUILLOMER_FREE's drag does
  ASSERT_TRUE(s.settle());
  app.savePrefs();
  const toolPrefs stored = decodeToolPrefs(loadPrefs(app.configDir).Tools);
  EXPECT_FALSE(stored.Hollow);
  EXPECT_FALSE(stored.FreeScale);
}

TEST(ScriptedStart, SupportSizesOpenWithOnlyASlicedFile) {
  QUILLOMER_REQUIRE_GL();
  session s;
  App& app = s.app();
  const std::string pm7 = (s.dir() / "plate.pm7").string();
  pm7::testdata::Plate plate{.W = 120, .H = 80, .Parts = 2, .Seed = 3};
  ASSERT_TRUE(pm7::testdata::Save(pm7, pm7::testdata::MakeJob(plate, 10, 2), 2).ok());
  setOrUnset(app, "QUILLOMER_START", "supadv");
  app.Open(pm7);
  ASSERT_TRUE(s.loop().until([&] { return app.sliced() && pendingWork(app).empty(); }));
  for (int i = 0; i < 5; i++) s.loop().frame();
  EXPECT_FALSE(app.model());
  EXPECT_EQ(app.sh.m.kind, kSupportSizesDialog);
  EXPECT_TRUE(s.loop().modalOpen);
}

}  // namespace
}  // namespace ui
