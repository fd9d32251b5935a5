/*
 * Runs the file browser against real folders on disk, without drawing its popup. Most tests fill a
 * fileBrowser by hand, list a folder with cd and then answer with enter or pick. A false result
 * means that no path was handed to the callback, and dir and err tell whether a folder was entered
 * or the answer refused. The asking functions are tested through an App instead, whose queue has
 * to be run before the request shows in app->fb.
 */
#include "ui/shell/filebrowser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>

#include "ui/rooms.h"
#include "ui/shell/app.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// A folder of its own for each test that touches the disk, removed with its content when the test
// ends, also after a failed ASSERT. The random number in the name keeps test runs at the same time
// apart.
struct tempDir {
  fs::path p;
  tempDir() {
    p = fs::temp_directory_path() / ("qfb-" + std::to_string(std::random_device{}()));
    fs::create_directories(p);
  }
  ~tempDir() { fs::remove_all(p); }
};

// Creates or truncates a file of the given size. The parent folder must exist already: a stream
// that cannot open writes nothing and reports nothing here.
void touch(const fs::path& p, size_t bytes = 3) { std::ofstream(p) << std::string(bytes, 'x'); }

// Flattens the rows into strings with "/" after folders, so that one comparison checks order,
// filtering and the folder flag together.
std::vector<std::string> names(const fileBrowser& fb) {
  std::vector<std::string> out;
  for (const fbEntry& e : fb.list) out.push_back(e.name + (e.dir ? "/" : ""));
  return out;
}

TEST(FileBrowser, ListsFoldersFirstThenWantedFilesByName) {
  tempDir t;
  touch(t.p / "b.stl");
  touch(t.p / "A.stl", 1500);
  touch(t.p / "notes.txt");
  fs::create_directories(t.p / ".cache");
  fs::create_directories(t.p / "models");
  fs::create_directories(t.p / "real");
  fs::create_directory_symlink(t.p / "real", t.p / "linked");

  fileBrowser fb;
  fb.exts = {".stl"};
  // The doubled separator and the "." element check that dir holds the cleaned path and not the
  // text passed in.
  fb.cd(t.p.string() + "//./");
  EXPECT_EQ(fb.dir, t.p.string());
  EXPECT_EQ(names(fb), (std::vector<std::string>{"linked/", "models/", "real/", "A.stl", "b.stl"}));
  // Row 3 is A.stl, the first file after the three folders.
  EXPECT_EQ(fb.list[3].size, 1500);

  fb.exts.clear();
  fb.hidden = true;
  // Changing exts or hidden does not touch the rows already listed; the folder is listed again to
  // apply them.
  fb.cd(fb.dir);
  EXPECT_EQ(names(fb), (std::vector<std::string>{".cache/", "linked/", "models/", "real/", "A.stl",
                                                 "b.stl", "notes.txt"}));

  // A link to a folder is entered like the folder.
  touch(t.p / "real" / "inside.stl");
  // Entering a folder returns false because it gives no answer yet. The folder shown keeps the
  // link's own path and is not resolved to "real".
  EXPECT_FALSE(fb.enter("linked"));
  EXPECT_EQ(fb.dir, (t.p / "linked").string());
  EXPECT_EQ(names(fb), (std::vector<std::string>{"inside.stl"}));
}

TEST(FileBrowser, UnreadableFolderShowsItsErrorAndKeepsTheList) {
  tempDir t;
  touch(t.p / "a.stl");
  fileBrowser fb;
  fb.cd(t.p.string());
  ASSERT_EQ(fb.list.size(), 1u);
  // One path does not exist and the other is a file, so both fail to list. The folder, the path
  // field and the row of the last good listing must all survive.
  for (const fs::path& bad : {t.p / "missing", t.p / "a.stl"}) {
    fb.cd(bad.string());
    EXPECT_FALSE(fb.err.empty()) << bad;
    EXPECT_EQ(fb.dir, t.p.string());
    EXPECT_EQ(fb.path, t.p.string());
    EXPECT_EQ(fb.list.size(), 1u);
  }
  if (geteuid() != 0) {  // root reads every folder
    fs::create_directories(t.p / "locked");
    fs::permissions(t.p / "locked", fs::perms::none);
    fb.cd((t.p / "locked").string());
    // The first letter is left out so that the check holds for "Permission" and "permission"
    // alike.
    EXPECT_NE(fb.err.find("ermission"), std::string::npos) << fb.err;
    // Access is given back so that the cleanup of tempDir can enter the folder and remove it.
    fs::permissions(t.p / "locked", fs::perms::owner_all);
  }
  fb.cd(t.p.string());
  EXPECT_TRUE(fb.err.empty());
}

TEST(FileBrowser, WantedComparesTheLastExtensionWithoutCase) {
  fileBrowser fb;
  fb.exts = {".stl", ".pm7"};
  // Only the text from the last dot of the last path element counts: "a.stl.txt" ends in ".txt",
  // and in "dir.stl/file" the dot belongs to the folder. The backslash row shows that both
  // separators end an element. A name that is nothing but the extension is accepted.
  struct c {
    const char* name;
    bool want;
  } cases[] = {{"a.STL", true}, {"a.pm7", true},         {"a.stl.txt", false},
               {"stl", false},  {"dir.stl/file", false}, {"dir.stl\\file", false},
               {".pm7", true}};
  for (const c& k : cases) EXPECT_EQ(fb.wanted(k.name), k.want) << k.name;
  fb.exts.clear();
  EXPECT_TRUE(fb.wanted("anything"));
}

TEST(FileBrowser, HumanSizes) {
  // 1023 and 1024 sit on either side of the first change of unit. 1536 is 1.5 kB and reads "2 kB",
  // since kB are shown without decimals. The cast keeps 3 << 30 = 3221225472 from overflowing a
  // 32-bit int.
  struct c {
    int64_t n;
    const char* text;
  } cases[] = {{0, "0 B"},
               {1023, "1023 B"},
               {1024, "1 kB"},
               {1048576, "1.0 MB"},
               {int64_t(3) << 30, "3.0 GB"},
               {1536, "2 kB"}};
  for (const c& k : cases) EXPECT_EQ(humanSize(k.n), k.text) << k.n;
}

TEST(FileBrowser, SavingOverAFileAsksFirst) {
  tempDir t;
  touch(t.p / "part.pm7");
  std::vector<std::string> got;
  fileBrowser fb;
  fb.save = true;
  fb.exts = {".pm7"};
  fb.cd(t.p.string());
  fb.done = [&](const std::string& p) { got.push_back(p); };

  EXPECT_FALSE(fb.enter("part"));  // the extension is added, the file exists
  EXPECT_EQ(fb.err, "part.pm7 exists. Save again to replace it.");
  EXPECT_TRUE(fb.replace);
  fb.replace = false;  // as a click on a row does
  // With the flag cleared, the same file is refused once more. That refusal sets the flag again,
  // which is why the identical call after it succeeds.
  EXPECT_FALSE(fb.pick((t.p / "part.pm7").string()));
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(fb.pick((t.p / "part.pm7").string()));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (t.p / "part.pm7").string());

  // A new name ending in the extension in any case is taken as it is.
  fb.done = [&](const std::string& p) { got.push_back(p); };
  EXPECT_TRUE(fb.enter("NEW.PM7"));
  EXPECT_EQ(got.back(), (t.p / "NEW.PM7").string());
  // Paths no file can be written to are refused before the caller's work,
  // each with the reason.
  touch(t.p / "plain");
  fs::create_directories(t.p / "folder.pm7");
  // Two paths were accepted so far, part.pm7 and NEW.PM7; the refusals below must add none.
  const size_t before = got.size();
  fb.done = [&](const std::string& p) { got.push_back(p); };
  // In order: a folder that does not exist, a plain file used as a folder, a name of 304 bytes
  // where common file systems allow 255, and an existing folder with the wanted extension. The
  // first three end in the system's own error text.
  const struct {
    std::string typed, err;
  } refused[] = {
      {"nowhere/x.pm7",
       "cannot write " + (t.p / "nowhere" / "x.pm7").string() + ": No such file or directory"},
      {"plain/x.pm7", "cannot write " + (t.p / "plain" / "x.pm7").string() + ": Not a directory"},
      {std::string(300, 'a') + ".pm7", "cannot write " +
                                           (t.p / (std::string(300, 'a') + ".pm7")).string() +
                                           ": File name too long"},
      {"folder.pm7", "folder.pm7 is a folder."},
  };
  for (const auto& r : refused) {
    fb.replace = true;  // even after a confirmation
    EXPECT_FALSE(fb.pick((t.p / r.typed).string())) << r.typed;
    EXPECT_EQ(fb.err, r.err);
  }
  EXPECT_EQ(got.size(), before);
}

TEST(FileBrowser, OpenTakesOnlyExistingFilesAndExpandsTilde) {
  tempDir t;
  fs::create_directories(t.p / "home" / "models");
  touch(t.p / "home" / "models" / "cube.stl");
  const char* oldHome = std::getenv("HOME");
  // The value is copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved = oldHome ? oldHome : "";
  setenv("HOME", (t.p / "home").c_str(), 1);

  std::string got;
  fileBrowser fb;
  fb.cd(t.p.string());
  fb.done = [&](const std::string& p) { got = p; };
  EXPECT_FALSE(fb.enter("~"));
  EXPECT_EQ(fb.dir, (t.p / "home").string());
  EXPECT_FALSE(fb.enter("~/models"));
  EXPECT_EQ(fb.dir, (t.p / "home" / "models").string());
  // Unlike enter, pick never walks into a folder: in open mode it refuses one with the same
  // message as a missing file.
  EXPECT_FALSE(fb.pick((t.p / "home" / "models").string()));  // a folder is no file
  EXPECT_EQ(fb.err, "No such file: " + (t.p / "home" / "models").string());
  // A relative name is looked up in the folder shown, here home/models, and not in the working
  // folder of the process.
  EXPECT_FALSE(fb.enter("gone.stl"));
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(fb.enter("cube.stl"));
  EXPECT_EQ(got, (t.p / "home" / "models" / "cube.stl").string());
  // HOME belongs to the whole process, so later tests would see the temporary folder if it were
  // not put back. A variable that was unset is removed again rather than left empty.
  if (oldHome)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST(FileBrowser, AskersStartWhereTheyShould) {
  tempDir t;
  fs::create_directories(t.p / "recent");
  touch(t.p / "recent" / "last.pm7");
  auto app = NewApp(Host{});
  // With no start folder given, the browser is expected to open in the folder of this recent file.
  app->prefs.Recent = {(t.p / "recent" / "last.pm7").string()};

  // The extension is passed in capitals to check that the browser stores it in lower case.
  openFileAsk(*app, "Open", {".PM7"}, [](const std::string&) {});
  EXPECT_FALSE(app->fb.req);  // posted, not opened at once
  app->runQueue();
  EXPECT_TRUE(app->fb.req);
  EXPECT_EQ(app->fb.dir, (t.p / "recent").string());
  EXPECT_EQ(app->fb.exts, (std::vector<std::string>{".pm7"}));

  // A bare default name starts in the working folder; the callback runs on
  // another thread with the extension added.
  std::promise<std::pair<std::string, std::thread::id>> result;
  saveFileAsk(*app, "Save", "part.pm7", "Print file", ".pm7", [&](const std::string& p) {
    result.set_value({p, std::this_thread::get_id()});
  });
  app->runQueue();
  EXPECT_EQ(app->fb.dir, ".");
  EXPECT_EQ(app->fb.name, "part.pm7");
  EXPECT_TRUE(app->fb.save);
  // Moves away from the working folder, so that the file picked next lies in the temporary one.
  app->fb.cd(t.p.string());
  EXPECT_TRUE(app->fb.pick((t.p / "fresh").string()));
  // Waits until the callback has run. The lambda holds result by reference, so the test must not
  // return before that.
  auto [path, thread] = result.get_future().get();
  EXPECT_EQ(path, (t.p / "fresh.pm7").string());
  EXPECT_TRUE(thread != std::this_thread::get_id());
}

TEST(FileBrowser, SaveExtensionIsAddedUnlessPresentInAnyCase) {
  EXPECT_EQ(withExtension("a/part", ".qlp"), "a/part.qlp");
  EXPECT_EQ(withExtension("a/part.QLP", ".qlp"), "a/part.QLP");
  // Only the end of the name counts: "part.qlp.bak" ends in ".bak" and gets ".qlp" appended,
  // although it contains it already.
  EXPECT_EQ(withExtension("part.qlp.bak", ".qlp"), "part.qlp.bak.qlp");
}

}  // namespace
}  // namespace ui
