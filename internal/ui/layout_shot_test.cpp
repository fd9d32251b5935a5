// The window laid out at small and large window sizes and interface sizes
// (under a display, e.g. tools/with-display): a print file made by our
// writer and a model made here are opened, and in each view the rectangles
// of the controls and labels, as the GUI laid them out in one frame, are
// read back: none meets another and none is cut off by a window that does
// not scroll. QUILLOMER_LAYOUT_SHOTS names a folder for a screenshot of each
// view.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "format/pm7/testdata.h"
#include "mesh/mesh.h"
#include "ui/kit/fonts.h"
#include "ui/kit/layoutlog.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/testing/layout_testing.h"
#include "ui/testing/shot_testing.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

struct windowSize {
  int w, h;
  const char* scale;  // the interface size, as QUILLOMER_SCALE
  const char* name;
};
// The smallest window at each size the Appearance dialog offers and at 200 %
// (which the settings may hold), a middle one at the default size and the
// largest at 100 %.
constexpr windowSize kSizes[] = {
    {900, 700, "0.9", "900x700-90"},   {900, 700, "1", "900x700-100"},
    {900, 700, "1.15", "900x700-115"}, {900, 700, "1.3", "900x700-130"},
    {900, 700, "1.5", "900x700-150"},  {900, 700, "1.75", "900x700-175"},
    {900, 700, "2", "900x700-200"},    {1280, 800, "1.15", "1280x800-115"},
    {1920, 1080, "1", "1920x1080-100"}};

// A folder with the settings of one run and the files it opens.
struct session {
  fs::path dir;
  explicit session(const char* scale) {
    dir = testshot::freshDir("qlayout");
    testshot::useDir(dir, scale);
    unsetenv("QUILLOMER_START");
  }
  ~session() { fs::remove_all(dir); }

  // A print file with islands under a long name, which the top bar shortens.
  fs::path printFile() const {
    const fs::path f = dir / "a-print-file-with-a-rather-long-name-for-the-top-bar.pm7";
    pm7::testdata::Plate plate{.W = 480, .H = 270, .Parts = 4, .Seed = 2};
    EXPECT_TRUE(pm7::testdata::Save(f, pm7::testdata::MakeJob(plate, 40, 2), 2).ok());
    return f;
  }
  // A block with a slab floating beside it (an island of the layer preview),
  // under a name longer than the plate list's row.
  fs::path model() const {
    mesh::Mesh m;
    m.Prism({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 8);
    m.Prism({{14, 0}, {22, 0}, {22, 8}, {14, 8}}, 4, 6);
    const fs::path f = dir / "a-block-with-a-slab-under-a-name-longer-than-its-row.stl";
    std::ofstream(f, std::ios::binary) << m.STLBytes("block");
    return f;
  }
};

// The items of one frame, after a few frames for the view to settle.
std::vector<laidItem> layOut(testshot::loop& l) {
  for (int i = 0; i < 4; i++) l.frame();
  laidOut().items.clear();
  laidOut().on = true;
  l.frame();
  laidOut().on = false;
  return std::move(laidOut().items);
}

// Items of the windows whose name holds the text (the dialog's, over a
// workspace that the dialog covers).
std::vector<laidItem> within(const std::vector<laidItem>& all, const std::string& window) {
  return testlayout::shown(
      all, [&](const laidItem& it) { return it.window.find(window) != std::string::npos; });
}

void keepShot(testshot::loop& l, const windowSize& size, const std::string& view) {
  const char* folder = std::getenv("QUILLOMER_LAYOUT_SHOTS");
  if (!folder) return;
  fs::create_directories(folder);
  l.shot(fs::path(folder) / (std::string(size.name) + "-" + view + ".png"));
}

void dump(const std::vector<laidItem>& items) {
  if (!std::getenv("QUILLOMER_LAYOUT_DUMP")) return;
  for (const laidItem& it : items)
    std::printf("%-40s %7.1f %7.1f %7.1f %7.1f  %s%s\n", it.id.c_str(), it.min.x, it.min.y,
                it.max.x, it.max.y, it.window.c_str(), it.scrollsY ? " (scrolls)" : "");
}

// One view of the application, set up on the application before its frames.
struct view {
  const char* name;
  std::function<void(App&)> show;
  const char* window;  // only items of this window count; null: all
  // More checks of the view's items.
  std::function<void(const std::vector<laidItem>&, const windowSize&)> more = nullptr;
};

// A dialog's body scrolls only when the dialog cannot grow any more: it is
// as tall as the window allows.
void scrollsOnlyWhenFull(const std::vector<laidItem>& items, const windowSize& size) {
  const ImGuiWindow* dialog = ImGui::FindWindowByName("##modal");
  ASSERT_NE(dialog, nullptr);
  const float limit = float(size.h) - 40 * std::stof(size.scale);
  for (const laidItem& it : items)
    if (it.scrollsY) {
      EXPECT_GE(dialog->Size.y, limit - 1)
          << "the dialog scrolls at " << dialog->Size.y << " pixels tall: " << it.id;
      return;
    }
}

void checkViews(testshot::loop& l, const windowSize& size, const std::vector<view>& views) {
  for (const view& v : views) {
    SCOPED_TRACE(v.name);
    v.show(*l.app);
    const std::vector<laidItem> all = layOut(l);
    const std::vector<laidItem> items = v.window ? within(all, v.window) : testlayout::shown(all);
    dump(items);
    EXPECT_GT(items.size(), 3u) << "the view laid out its controls";
    EXPECT_TRUE(testlayout::laidOutClean(items));
    if (v.more) v.more(items, size);
    keepShot(l, size, v.name);
  }
}

TEST(Layout, NothingCoversAControlOfAPrintFile) {
  QUILLOMER_REQUIRE_GL();
  for (const windowSize& size : kSizes) {
    SCOPED_TRACE(size.name);
    session s(size.scale);
    const fs::path file = s.printFile();
    testshot::loop l(nullptr, size.w, size.h);
    ASSERT_TRUE(l.ok());
    App& app = *l.app;
    app.Open(file.string());
    ASSERT_TRUE(
        l.until([&] { return openDoc(app) && openDoc(app)->stats && !openDoc(app)->pending; }));
    ASSERT_FALSE(openDoc(app)->issues.shown.empty()) << "the file has islands";
    checkViews(l, size,
               {{"layers",
                 [](App& a) {
                   a.sh.ws = workspaceTab::preview;
                   a.sh.mode() = viewMode::layers;
                 },
                 nullptr},
                {"island", [](App& a) { gotoIsland(a, 0); }, nullptr},
                {"split",
                 [](App& a) {
                   a.sh.ws = workspaceTab::preview;
                   a.sh.mode() = viewMode::split;
                 },
                 nullptr},
                {"issues",
                 [](App& a) {
                   a.sh.ws = workspaceTab::analyze;
                   a.sh.sec = analyzeSection::issues;
                 },
                 nullptr},
                {"summary",
                 [](App& a) {
                   a.sh.ws = workspaceTab::analyze;
                   a.sh.sec = analyzeSection::summary;
                 },
                 nullptr},
                {"resin",
                 [](App& a) {
                   openModal(a, kResinDialog);
                   a.sh.m.resinTab = 0;
                 },
                 "##modal"},
                {"resin-compare", [](App& a) { a.sh.m.resinTab = 3; }, "##modal"},
                {"appearance",
                 [](App& a) {
                   openModal(a, kAppearanceDialog);
                   a.prefs.Font = builtinFamilies[0].name;  // shows the restart banner
                 },
                 "##modal", scrollsOnlyWhenFull}});
  }
}

TEST(Layout, NothingCoversAControlOfAModel) {
  QUILLOMER_REQUIRE_GL();
  for (const windowSize& size : kSizes) {
    SCOPED_TRACE(size.name);
    session s(size.scale);
    const fs::path stl = s.model();
    testshot::loop l(nullptr, size.w, size.h);
    ASSERT_TRUE(l.ok());
    App& app = *l.app;
    app.Open(stl.string());
    ASSERT_TRUE(l.until([&] { return workOf(app).mdoc && !workOf(app).mdoc->busy; }))
        << app.errorMsg;
    checkViews(l, size, {{"prepare", [](App& a) { a.sh.ws = workspaceTab::prepare; }, nullptr}});
  }
}

}  // namespace
}  // namespace ui
