/*
 * Tests project paths, saving and opening, and the recent list. The file tests replace the
 * application's rooms with a fake plate that supplies the record to save and captures what
 * buildPlate receives. Opening is asynchronous, so those tests call settle before they look at the
 * result.
 */
#include "ui/dialogs/projectfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "ui/rooms.h"
#include "ui/shell/app.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// Gives a test its own randomly numbered folder with a config folder inside, and removes both with
// their contents at the end of the scope.
struct tempDir {
  fs::path p;
  tempDir() {
    p = fs::temp_directory_path() / ("qprj-" + std::to_string(std::random_device{}()));
    fs::create_directories(p / "config");
  }
  ~tempDir() { fs::remove_all(p); }
};

// Waits for the background tasks and runs what they posted.
void settle(App& app) {
  // The order matters: the task posts its result while it runs, so a queue drained before the wait
  // could still be empty and the restore would not have happened.
  app.tasks->wait();
  app.runQueue();
}

// The cases cover upper and mixed case, a Windows path, the extension on a folder instead of the
// file, and a name that is the extension without its dot.
TEST(Projects, ProjectFilesAreKnownByTheirLastExtension) {
  struct c {
    const char* path;
    bool project;
  } cases[] = {{"plate.qlp", true},        {"/a/B.QLP", true},  {"C:\\x\\p.Qlp", true},
               {"models.qlp/part", false}, {"part.stl", false}, {"qlp", false}};
  for (const c& k : cases) EXPECT_EQ(isProject(k.path), k.project) << k.path;
}

// Covers a file beside the project, one in a subfolder, one outside that keeps its absolute path,
// and the empty path, which stays empty.
TEST(Projects, SlicePathIsRelativeOnlyBelowTheProjectFolder) {
  EXPECT_EQ(storedSlicePath("/w/plate.qlp", "/w/plate.pm7"), "plate.pm7");
  EXPECT_EQ(storedSlicePath("/w/plate.qlp", "/w/out/plate.pm7"), "out/plate.pm7");
  EXPECT_EQ(storedSlicePath("/w/plate.qlp", "/v/plate.pm7"), "/v/plate.pm7");
  EXPECT_EQ(storedSlicePath("/w/plate.qlp", ""), "");
}

// A plate standing in for the preparation workspace's: the tests give it
// the record to save and see what a restored project asks it to build.
struct fakePlate : shellServices {
  // The function members may stay unset: there is then no record, an empty model path, and a
  // buildPlate that does nothing.
  bool open = false;  // a model is open
  std::function<std::optional<project::Project>(App&)> record;
  std::function<std::string(const App&)> path;
  std::function<void(App&, const std::string&, const project::Project&, const simplifiedMeshes&)>
      build;
  std::optional<project::Project> projectOf(App& a) override {
    return record ? record(a) : std::nullopt;
  }
  bool modelOpen(const App&) const override { return open; }
  std::string modelPath(const App& a) const override { return path ? path(a) : ""; }
  void buildPlate(App& a, const std::string& folder, const project::Project& p,
                  const simplifiedMeshes& s) override {
    if (build) build(a, folder, p, s);
  }
};

// An application whose rooms above the shell are the fake plate.
fakePlate& withFakePlate(App& app) {
  // The reference is taken before the pointer moves into app.rooms. The application owns the plate
  // from then on, so the reference holds as long as app.rooms keeps it.
  auto plate = std::make_unique<fakePlate>();
  fakePlate& ref = *plate;
  app.rooms = std::move(plate);
  return ref;
}

// Follows one plate through save, open, a save without a path and a save that fails, in that
// order, since the later steps rely on the project path set by the earlier ones.
TEST(ProjectFiles, SavedPlateOpensAgainAsTheSameProject) {
  tempDir t;
  auto app = NewApp(Host{});
  app->configDir = t.p / "config";
  auto sphere = std::make_shared<mesh::Mesh>();  // a tetrahedron
  sphere->V = mesh::List<mesh::Vec>({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}});
  sphere->T = mesh::List<mesh::Triangle>({{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
  project::Project rec;
  // The record's values are picked for the checks below: a printer name that gets replaced on
  // opening, a resin no store has, and a slice path inside the project's folder.
  rec.Printer = "Anycubic Photon Mono M7 Pro";
  rec.Resin = "No such resin";
  rec.LayerH = 0.05;
  rec.Slice = (t.p / "plate.pm7").string();
  project::Object o;
  o.Name = "ball.stl";
  o.Mesh = sphere;
  o.X = 12.5f;
  o.Supports = true;
  // Both objects copy the same mesh pointer, which is what makes the simplified map end up with
  // one entry.
  rec.Objects = {o, o};
  std::string modelPath = (t.p / "ball.stl").string();
  fakePlate& plate = withFakePlate(*app);
  plate.open = true;
  plate.record = [&](App&) { return std::optional<project::Project>(rec); };
  plate.path = [&](const App&) { return modelPath; };
  std::optional<project::Project> restored;
  size_t distinct = 0;
  plate.build = [&](App&, const std::string& folder, const project::Project& p,
                    const simplifiedMeshes& s) {
    EXPECT_EQ(folder, t.p.string());
    restored = p;
    distinct = s.size();
    plate.open = true;  // the plate is built again
  };

  const std::string path = (t.p / "plate.qlp").string();
  saveProject(*app, path);
  ASSERT_TRUE(app->errorMsg.empty()) << app->errorMsg;
  EXPECT_EQ(app->projPath, path);
  EXPECT_EQ(app->status, "Saved plate.qlp");
  ASSERT_EQ(app->prefs.Recent.size(), 1u);
  EXPECT_EQ(app->prefs.Recent[0], path);

  // Saving has already set the path, so both values are cleared to prove that opening sets them.
  app->prefs.Printer.clear();
  app->projPath.clear();
  openProject(*app, path);
  // openProject sets this text before it returns; the result is still waiting for the queue, which
  // settle runs.
  EXPECT_EQ(app->status, "Opening plate.qlp...");
  settle(*app);
  ASSERT_TRUE(app->errorMsg.empty()) << app->errorMsg;
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->Slice, "plate.pm7");  // stored beside the project
  ASSERT_EQ(restored->Objects.size(), 2u);
  EXPECT_EQ(restored->Objects[1].Name, "ball.stl");
  EXPECT_FLOAT_EQ(restored->Objects[1].X, 12.5f);
  EXPECT_TRUE(restored->Objects[0].Supports);
  EXPECT_EQ(restored->Objects[0].Mesh->T.size(), sphere->T.size());
  EXPECT_EQ(distinct, 1u);  // the objects share one mesh
  EXPECT_EQ(app->projPath, path);
  EXPECT_EQ(app->prefs.Printer, "Anycubic Photon Mono M7");
  EXPECT_TRUE(app->prefs.Resin.empty());  // unknown resins leave the choice alone
  EXPECT_EQ(app->sh.ws, workspaceTab::prepare);
  EXPECT_EQ(app->status, "");

  // Asking for a path proposes the model's name with .qlp in its folder.
  saveProject(*app, "");
  app->runQueue();
  EXPECT_TRUE(app->fb.save);
  EXPECT_EQ(app->fb.name, "ball.qlp");
  EXPECT_EQ(app->fb.dir, t.p.string());

  // A failed save keeps the project path and says why.
  saveProject(*app, (t.p / "missing" / "x.qlp").string());
  // rfind with position 0 can match at the start alone, so this tests for the prefix.
  EXPECT_EQ(app->errorMsg.rfind("save project: ", 0), 0u) << app->errorMsg;
  EXPECT_EQ(app->projPath, path);
}

// The file is never created, so loading fails in the task and the posted function reports the
// error and returns before setProject.
TEST(ProjectFiles, AMissingRecentProjectIsReported) {
  tempDir t;
  auto app = NewApp(Host{});
  bool built = false;
  withFakePlate(*app).build = [&](App&, const std::string&, const project::Project&,
                                  const simplifiedMeshes&) { built = true; };
  openProject(*app, (t.p / "gone.qlp").string());
  settle(*app);
  EXPECT_FALSE(app->errorMsg.empty());
  EXPECT_FALSE(built);
  EXPECT_TRUE(app->load->get().first.empty());  // the loading screen ended
}

// Eleven names push out the oldest, f0, and leave f10 down to f1. Adding f5 again moves it to the
// front, giving f5, f10, f9 and so on, still ten, and adding it once more changes nothing.
TEST(Projects, RecentListKeepsTenAbsolutePathsNewestFirst) {
  auto app = NewApp(Host{});
  for (int i = 0; i < 11; i++) app->addRecent("f" + std::to_string(i) + ".pm7");
  app->addRecent("f5.pm7");
  app->addRecent("f5.pm7");
  ASSERT_EQ(app->prefs.Recent.size(), 10u);
  EXPECT_EQ(app->prefs.Recent[0], (fs::current_path() / "f5.pm7").string());
  EXPECT_EQ(app->prefs.Recent[1], (fs::current_path() / "f10.pm7").string());
  EXPECT_EQ(std::count(app->prefs.Recent.begin(), app->prefs.Recent.end(), app->prefs.Recent[0]),
            1);
  for (const std::string& r : app->prefs.Recent) EXPECT_TRUE(fs::path(r).is_absolute());
  EXPECT_EQ(std::find(app->prefs.Recent.begin(), app->prefs.Recent.end(),
                      (fs::current_path() / "f0.pm7").string()),
            app->prefs.Recent.end());
}

}  // namespace
}  // namespace ui
