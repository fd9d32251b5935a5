/*
 * Tests the resin editor and its dialog against a real store in a temporary directory, without a
 * window. Most cases follow the same path: a profile goes into the working copy through edit,
 * startNew or importFrom, the draft is changed, and saveDraft, deleteSelected or revertDraft is
 * called. The checks then compare four places that must agree: the editor, the store's list, the
 * YAML files on disk and the preferences. Failures are read from the application's errorMsg, so a
 * case that causes one on purpose clears it before going on.
 */
#include "ui/dialogs/resins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "ui/dialogs/state.h"
#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// An application over a fresh configuration directory with its resin store.
struct fixture {
  fs::path dir;
  std::unique_ptr<App> app = NewApp(Host{});
  fixture() {
    // The random suffix keeps concurrent runs apart, so the file counts see one fixture's profiles
    // only.
    dir = fs::temp_directory_path() / ("qres-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    app->configDir = dir;
    // Needs configDir to be set first, because the store is opened below it.
    loadResins(*app);
  }
  ~fixture() { fs::remove_all(dir); }
  resin::Store& store() { return *app->resins; }
  size_t files() const {
    size_t n = 0;
    // This iterator throws when the directory is absent, so the count also relies on the resins
    // directory existing before any profile has been saved.
    for (const auto& e : fs::directory_iterator(dir / "resins"))
      n += e.path().extension() == ".yaml";
    return n;
  }
};

TEST(ResinEditor, BuiltinSavedUnderItsNameBecomesAUserCopyUntilDeleted) {
  fixture f;
  ASSERT_TRUE(f.app->resins);
  ASSERT_TRUE(f.app->errorMsg.empty()) << f.app->errorMsg;
  // The count must stay the same across the save: the user copy takes the built-in's place in the
  // list instead of standing beside it.
  const size_t count = f.store().Profiles.size();
  resin::ProfilePtr std = f.store().Find("Standard Resin");
  ASSERT_TRUE(std && std->Builtin);
  resinEditor& ed = dialogsOf(*f.app).editor;
  ed.edit(std);
  ed.draft.Price = 42;
  ed.dirty = true;
  saveDraft(*f.app);
  ASSERT_TRUE(f.app->errorMsg.empty()) << f.app->errorMsg;
  resin::ProfilePtr mine = f.store().Find("Standard Resin");
  EXPECT_FALSE(mine->Builtin);
  EXPECT_EQ(mine->Price, 42);
  EXPECT_EQ(f.store().Profiles.size(), count);
  EXPECT_EQ(f.files(), 1u);
  // Compares pointers, not values: after a save the editor must hold the very record that the
  // store now lists.
  EXPECT_EQ(ed.sel, mine);
  EXPECT_FALSE(ed.dirty);

  deleteSelected(*f.app);
  EXPECT_EQ(f.files(), 0u);
  EXPECT_EQ(ed.sel, nullptr);
  resin::ProfilePtr back = f.store().Find("Standard Resin");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Builtin);
  EXPECT_NE(back->Price, 42);
}

// With a changed name the built-in is not replaced, so both records can be found and only the new
// one has a file.
TEST(ResinEditor, RenamingABuiltinMakesANewProfile) {
  fixture f;
  resinEditor& ed = dialogsOf(*f.app).editor;
  ed.edit(f.store().Find("Standard Resin"));
  ed.draft.Name = "My grey";
  ed.dirty = true;
  saveDraft(*f.app);
  ASSERT_TRUE(f.app->errorMsg.empty()) << f.app->errorMsg;
  ASSERT_TRUE(f.store().Find("My grey"));
  EXPECT_FALSE(f.store().Find("My grey")->Builtin);
  EXPECT_TRUE(f.store().Find("Standard Resin")->Builtin);
  EXPECT_EQ(f.files(), 1u);
}

TEST(ResinEditor, NewProfileIsCreatedUsedAndRejectedWhenItsNameIsTaken) {
  fixture f;
  resinEditor& ed = dialogsOf(*f.app).editor;
  resin::Profile base;
  base.Name = "standard RESIN";  // taken, in another case
  ed.startNew(base);
  EXPECT_TRUE(ed.open && ed.dirty && !ed.sel);
  const size_t count = f.store().Profiles.size();
  saveDraft(*f.app);
  EXPECT_NE(f.app->errorMsg.find("already exists"), std::string::npos) << f.app->errorMsg;
  EXPECT_TRUE(ed.dirty);
  EXPECT_EQ(ed.draft.Name, "standard RESIN");
  EXPECT_EQ(f.store().Profiles.size(), count);
  EXPECT_EQ(f.files(), 0u);

  // Cleared so that the next assertion speaks about the second save alone.
  f.app->errorMsg.clear();
  ed.draft.Name = "Tough blue";
  saveDraft(*f.app);
  ASSERT_TRUE(f.app->errorMsg.empty()) << f.app->errorMsg;
  EXPECT_EQ(f.store().Profiles.size(), count + 1);
  EXPECT_EQ(f.app->prefs.Resin, "Tough blue");  // a first save becomes the resin in use
  EXPECT_TRUE(fs::exists(f.dir / "settings.yaml"));
  EXPECT_EQ(f.app->resin(), ed.sel);
}

TEST(ResinEditor, FailedSaveRestoresTheStoredRecordAndKeepsTheEdits) {
  fixture f;
  resinEditor& ed = dialogsOf(*f.app).editor;
  for (const char* n : {"Alpha", "Beta"}) {
    resin::Profile p;
    p.Name = n;
    ed.startNew(p);
    saveDraft(*f.app);
  }
  ed.edit(f.store().Find("Alpha"));
  // Differs from the stored "Beta" only in case, which is enough for the save to be refused.
  ed.draft.Name = "beta";
  ed.draft.Price = 9;
  ed.dirty = true;
  saveDraft(*f.app);
  EXPECT_FALSE(f.app->errorMsg.empty());
  resin::ProfilePtr alpha = f.store().Find("Alpha");
  ASSERT_TRUE(alpha);
  // Alpha was stored with price 0; a 9 here would mean that the refused draft had leaked into the
  // stored record.
  EXPECT_EQ(alpha->Price, 0);
  EXPECT_EQ(ed.draft.Name, "beta");
  EXPECT_TRUE(ed.dirty);

  // Renaming the resin in use keeps it in use under the new name; saving a
  // profile that is not in use leaves the choice alone.
  f.app->errorMsg.clear();
  selectResin(*f.app, alpha);
  ed.edit(alpha);
  ed.draft.Name = "Gamma";
  saveDraft(*f.app);
  EXPECT_EQ(f.app->prefs.Resin, "Gamma");
  ed.edit(f.store().Find("Beta"));
  ed.draft.Price = 3;
  saveDraft(*f.app);
  EXPECT_EQ(f.app->prefs.Resin, "Gamma");
}

TEST(ResinEditor, ImportStartsANewProfileFromTheFile) {
  fixture f;
  slice::File file;
  // The file exists in memory only; the new profile takes its name from the last part of this
  // path, not from the resin name "default_resin".
  file.Path = "/prints/part.pm7";
  file.Resin = {"default_resin", 1.1, 30, 1000, "EUR"};
  dialogsOf(*f.app).editor.importFrom(file);
  const resinEditor& ed = dialogsOf(*f.app).editor;
  EXPECT_TRUE(ed.open && ed.dirty);
  EXPECT_EQ(ed.sel, nullptr);
  EXPECT_EQ(ed.draft.Name, "Resin from part.pm7");
  EXPECT_EQ(ed.draft.Price, 30);
  EXPECT_FALSE(ed.draft.Builtin);
  // Revert drops a new profile altogether.
  revertDraft(*f.app);
  EXPECT_FALSE(ed.dirty);
  EXPECT_EQ(ed.sel, nullptr);
}

TEST(ResinDialog, OpeningLoadsTheResinInUseUnlessStoredEditsArePending) {
  fixture f;
  openModal(*f.app, kResinDialog);
  EXPECT_EQ(f.app->sh.m.kind, kResinDialog);
  ASSERT_TRUE(dialogsOf(*f.app).editor.sel);
  EXPECT_EQ(dialogsOf(*f.app).editor.sel->Name, "Standard Resin");

  resin::ProfilePtr other = f.store().Profiles.back();
  dialogsOf(*f.app).editor.edit(other);
  dialogsOf(*f.app).editor.draft.Price = 77;
  dialogsOf(*f.app).editor.dirty = true;
  // A tab other than the first, so that the reset to 0 on opening can be seen.
  f.app->sh.m.resinTab = 3;
  openModal(*f.app, kResinDialog);
  EXPECT_EQ(dialogsOf(*f.app).editor.sel, other);
  EXPECT_EQ(dialogsOf(*f.app).editor.draft.Price, 77);
  EXPECT_EQ(f.app->sh.m.resinTab, 0);

  // A new, never-saved profile is replaced by the resin in use.
  dialogsOf(*f.app).editor.startNew(resin::Profile{});
  openModal(*f.app, kResinDialog);
  EXPECT_EQ(dialogsOf(*f.app).editor.sel, f.app->resin());
  EXPECT_FALSE(dialogsOf(*f.app).editor.dirty);

  // Without a store the dialog does not open.
  auto bare = NewApp(Host{});
  openModal(*bare, kResinDialog);
  EXPECT_EQ(bare->sh.m.kind, kNoDialog);
}

// The price per millilitre is 30 / 1000, so 12.345 ml cost 0.37035, shown as 0.37. The cases cover
// codes turned into signs, trimmed blanks, an empty currency and a "%" that must come out
// literally. A bottle size of 0 gives a placeholder instead of a division by zero.
TEST(ResinDialog, MoneyAndTimeTexts) {
  resin::Profile p;
  p.Price = 30;
  p.BottleML = 1000;
  struct c {
    const char* currency;
    const char* cost;
  } cases[] = {{"EUR",
                "\xE2\x82\xAC"
                "0.37"},
               {" CHF ", "CHF 0.37"},
               {"", "0.37"},
               {"USD", "$0.37"},
               {"$", "$0.37"},
               {"100%", "100% 0.37"}};
  for (const c& k : cases) {
    p.Currency = k.currency;
    EXPECT_EQ(fmtCost(p, 12.345), k.cost) << k.currency;
  }
  p.BottleML = 0;
  EXPECT_EQ(fmtCost(p, 12.345), "\xE2\x80\x93");
  EXPECT_EQ(fmtSecs(0), "\xE2\x80\x93");
  EXPECT_EQ(fmtSecs(std::nan("")), "\xE2\x80\x93");
}

}  // namespace
}  // namespace ui
