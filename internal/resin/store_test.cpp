/*
 * Runs the store against real files in a temporary directory: opening, saving, renaming, shadowing
 * and deleting. A test writes its starting files through the fixture, opens the store, then checks
 * the profiles in memory, the files on disk, or both. The size checks rest on a built-in catalogue
 * of 17 profiles, so a catalogue that grows or shrinks moves the 17s and 18s here together.
 */
#include "resin/store.h"

#include <gtest/gtest.h>

#include <random>

#include "core/file.h"
#include "core/testdir.h"
#include "core/text.h"

namespace resin {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test processes that run side by side apart, the test's name keeps
    // tests apart. The directory is only named here, so that opening the store has to make it.
    dir_ = fs::temp_directory_path() /
           ("resin-store-" + std::to_string(std::random_device{}()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing a path that does not exist is no error, so this holds in the usual case too.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Makes the directory first, because files are put there before Open has run. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void put(const std::string& name, const std::string& text) {
    fs::create_directories(dir_);
    ASSERT_TRUE(core::WriteFileDirect(dir_ / name, text).ok());
  }
  // A file that cannot be read becomes a marker text, so a comparison fails with a readable
  // message.
  std::string read(const std::string& name) {
    auto t = core::ReadFile(dir_ / name);
    return t.ok() ? *t : "<missing>";
  }
  // For tests that expect a load without problems. With a broken file among the others Open gives
  // a store and a failed status at once, so such tests call it directly.
  Store open() {
    Opened o = Open(dir_);
    EXPECT_TRUE(o.Status.ok()) << o.Status.error().Message();
    EXPECT_TRUE(o.Store.has_value());
    return std::move(*o.Store);
  }
  // FileName stays unset, so the first Save has to choose one.
  static ProfilePtr named(const std::string& name) {
    auto p = std::make_shared<Profile>();
    p->Name = name;
    p->Price = 20;
    p->BottleML = 500;
    return p;
  }

  fs::path dir_;
};

TEST_F(StoreTest, OpenMakesTheDirectoryAndListsTheCatalogueSorted) {
  Store s = open();
  EXPECT_TRUE(fs::is_directory(dir_));
  ASSERT_EQ(s.Profiles.size(), 17u);
  for (size_t i = 1; i < s.Profiles.size(); ++i) {
    EXPECT_LE(core::ToLowerASCII(s.Profiles[i - 1]->Name), core::ToLowerASCII(s.Profiles[i]->Name));
  }
  // Digits come before letters in ASCII, which puts this name in front.
  EXPECT_EQ(s.Profiles.front()->Name, "14K Texture Resin");
  ASSERT_NE(s.Find("Standard Resin"), nullptr);
  // Find compares case, although Save refuses a name that differs from a stored one only in case.
  EXPECT_EQ(s.Find("standard resin"), nullptr);
}

TEST_F(StoreTest, SaveAndReopenRoundTripsAUserProfile) {
  Store s = open();
  ProfilePtr p = named("My Resin!");
  p->Presets = {Preset{0.05, 2.5, 1, 6, 3, 30, {4, 6}}};
  p->Exposure = {2, 3};
  ASSERT_TRUE(s.Save(p).ok());
  // Lower-cased, with a hyphen for the space and the closing punctuation dropped.
  EXPECT_EQ(p->FileName, "my-resin.yaml");
  EXPECT_TRUE(core::TemporariesIn(dir_).empty());
  // Compares pointers: the store holds the caller's own object, not a copy.
  EXPECT_EQ(s.Find("My Resin!"), p);

  // A second store reads the file back, so the checks below test what was written and not the
  // object in memory.
  Store again = open();
  ProfilePtr back = again.Find("My Resin!");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->Builtin);
  EXPECT_EQ(back->FileName, "my-resin.yaml");
  EXPECT_EQ(back->Presets, p->Presets);
  EXPECT_EQ(back->Exposure, p->Exposure);
  EXPECT_EQ(again.Profiles.size(), 18u);
}

TEST_F(StoreTest, NamesAreUniqueIgnoringCase) {
  Store s = open();
  for (const char* name : {"Standard Resin", "standard resin", "STANDARD RESIN"}) {
    auto st = s.Save(named(name));
    ASSERT_FALSE(st.ok()) << name;
    // The message quotes the name as it was given, not the spelling already stored.
    EXPECT_EQ(st.error().Message(), std::string("a profile named \"") + name + "\" already exists");
  }
  for (const char* name : {"", "  \t"}) {
    auto st = s.Save(named(name));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().Message(), "resin profile needs a name");
  }
  // A clone of a built-in profile needs a new name; then it saves.
  ProfilePtr c = std::make_shared<Profile>(s.Find("Standard Resin")->Clone());
  // The clone still bears the built-in profile's name and is a different object, so it counts as a
  // duplicate.
  EXPECT_FALSE(s.Save(c).ok());
  c->Name = "Standard Resin (mine)";
  EXPECT_TRUE(s.Save(c).ok());
  EXPECT_EQ(s.Profiles.size(), 18u);
}

TEST_F(StoreTest, FileNamesNeverClobberOtherFilesEvenIgnoringCase) {
  // A broken file and one spelt with capitals sit where new profiles would go.
  put("my-resin.yaml", "name: [broken");
  put("Other-Resin.yaml", "name: Other Resin\n");
  Opened o = Open(dir_);
  ASSERT_TRUE(o.Store.has_value());
  ASSERT_FALSE(o.Status.ok());
  EXPECT_NE(o.Status.error().Message().find("my-resin.yaml: "), std::string::npos);
  EXPECT_EQ(o.Skipped, std::vector<std::string>{(dir_ / "my-resin.yaml").string() +
                                                ": line 1, column 1: end of sequence flow not "
                                                "found"});
  Store s = std::move(*o.Store);
  // The 17 of the catalogue and Other Resin; the broken file adds nothing.
  EXPECT_EQ(s.Profiles.size(), 18u);

  ProfilePtr a = named("My Resin!"), b = named("My Resin?"), c = named("other-resin");
  ASSERT_TRUE(s.Save(a).ok());
  ASSERT_TRUE(s.Save(b).ok());
  ASSERT_TRUE(s.Save(c).ok());
  // Both names reduce to my-resin. The broken file holds that name, so a takes -2 and b takes -3.
  // For c the taken name differs only in case, which would be the same file on a file system that
  // ignores case.
  EXPECT_EQ(a->FileName, "my-resin-2.yaml");
  EXPECT_EQ(b->FileName, "my-resin-3.yaml");
  EXPECT_EQ(c->FileName, "other-resin-2.yaml");
  EXPECT_EQ(read("my-resin.yaml"), "name: [broken");
  EXPECT_EQ(read("Other-Resin.yaml"), "name: Other Resin\n");

  // Saving the loaded capitalised profile again keeps its own file.
  ProfilePtr else_ = s.Find("Other Resin");
  ASSERT_NE(else_, nullptr);
  // Edits the store's own object through the shared pointer.
  else_->Notes = "edited";
  ASSERT_TRUE(s.Save(else_).ok());
  EXPECT_EQ(else_->FileName, "Other-Resin.yaml");
  EXPECT_NE(read("Other-Resin.yaml").find("edited"), std::string::npos);
}

// A profile file of gigabytes (here sparse, costing nothing on disk) is
// skipped with its size before it is read; the other profiles load.
TEST_F(StoreTest, AFileLargerThanAnyProfileIsSkippedUnread) {
  put("big.yaml", "name: Big\n");
  // Widened before the shift, as 3 << 30 does not fit a 32-bit int.
  fs::resize_file(dir_ / "big.yaml", uint64_t(3) << 30);
  put("mine.yaml", "name: Mine\n");
  Opened o = Open(dir_);
  ASSERT_TRUE(o.Store.has_value());
  ASSERT_FALSE(o.Status.ok());
  EXPECT_EQ(o.Status.error().Message(),
            (dir_ / "big.yaml").string() + ": too large (3.0 GB; at most 1.0 MB)");
  EXPECT_NE(o.Store->Find("Mine"), nullptr);
  EXPECT_EQ(o.Store->Find("Big"), nullptr);
}

TEST_F(StoreTest, PunctuationOnlyNamesAndNamelessFiles) {
  put("nameless.yaml", "price: 10\nbottle_ml: 1000\n");
  put("ignored.yml", "name: Not Listed\n");
  Store s = open();
  ASSERT_NE(s.Find("nameless"), nullptr);
  EXPECT_EQ(s.Find("nameless")->FileName, "nameless.yaml");
  EXPECT_EQ(s.Find("Not Listed"), nullptr);
  ProfilePtr p = named("!!!");
  ASSERT_TRUE(s.Save(p).ok());
  // No character of the name is left for a file name, so a fixed one is used.
  EXPECT_EQ(p->FileName, "resin.yaml");
}

TEST_F(StoreTest, RenamingWritesTheNewFileAndRemovesTheOld) {
  Store s = open();
  ProfilePtr p = named("First");
  ASSERT_TRUE(s.Save(p).ok());
  // FileName still says first.yaml here; the next Save has to move the profile, not add a second
  // one.
  p->Name = "Second";
  ASSERT_TRUE(s.Save(p).ok());
  EXPECT_EQ(p->FileName, "second.yaml");
  EXPECT_FALSE(fs::exists(dir_ / "first.yaml"));
  EXPECT_TRUE(fs::exists(dir_ / "second.yaml"));
  EXPECT_EQ(s.Profiles.size(), 18u);
}

TEST_F(StoreTest, UserFileShadowsACatalogueProfileUntilDeleted) {
  put("standard.yaml", "name: Standard Resin\nprice: 1\nbottle_ml: 100\n");
  Store s = open();
  // The user's profile takes the place of the catalogue's: 16 + 1.
  EXPECT_EQ(s.Profiles.size(), 17u);
  ProfilePtr mine = s.Find("Standard Resin");
  ASSERT_NE(mine, nullptr);
  EXPECT_FALSE(mine->Builtin);
  ASSERT_TRUE(s.Delete(mine).ok());
  EXPECT_FALSE(fs::exists(dir_ / "standard.yaml"));
  ProfilePtr back = s.Find("Standard Resin");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->Builtin);
  EXPECT_EQ(s.Profiles.size(), 17u);

  auto st = s.Delete(back);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), "built-in profiles cannot be deleted");
}

TEST_F(StoreTest, DeletingAProfileWhoseFileIsGoneSucceeds) {
  Store s = open();
  ProfilePtr p = named("Gone");
  ASSERT_TRUE(s.Save(p).ok());
  fs::remove(dir_ / p->FileName);
  EXPECT_TRUE(s.Delete(p).ok());
  EXPECT_EQ(s.Find("Gone"), nullptr);
}

TEST_F(StoreTest, OpenFailsWhenTheDirectoryCannotBeMade) {
  // A plain file where a parent directory is needed makes creation fail whatever the user's
  // permissions.
  put("file", "x");
  Opened o = Open(dir_ / "file" / "resins");
  EXPECT_FALSE(o.Store.has_value());
  EXPECT_FALSE(o.Status.ok());
}

}  // namespace
}  // namespace resin
