// The built-in file browser: the one way the interface asks for a file to
// open or a path to save to. A modal popup lists one folder at a time,
// filters files by extension and asks before an existing file is replaced.
// The application holds one browser record (App::fb); openFileAsk and
// saveFileAsk are what the rest of the interface calls, and the shell draws
// the popup every frame (fileBrowserPopup).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

struct App;

// One row of the browser.
struct fbEntry {
  std::string name;
  bool dir = false;  // a folder (a link to a folder counts as one)
  int64_t size = 0;  // bytes; 0 for folders and unreadable entries
};

struct fileBrowser {
  bool req = false;               // open the popup at its next drawing
  std::string title;              // popup title
  std::vector<std::string> exts;  // wanted extensions, lower-cased with the dot; empty: any
  bool save = false;              // save mode rather than open mode
  std::string name;               // the file-name field of save mode
  std::string dir;                // the folder shown, cleaned
  std::string path;               // the content of the path field
  std::vector<fbEntry> list;      // rows: folders first, then files, by name
  int sel = -1;                   // selected row, -1 for none
  bool hidden = false;            // also list names that start with "."
  std::string err;                // message line; empty for none
  bool replace = false;           // the user was told the file exists; saving again replaces it
  std::function<void(const std::string&)> done;  // what to do with the chosen path

  // Lists a folder; on failure only err (and the path field) change.
  void cd(const std::string& folder);
  // Whether a file name has one of the wanted extensions.
  bool wanted(const std::string& fileName) const;
  // Takes a path as the answer; true when accepted (the callback ran).
  bool pick(const std::string& path);
  // Takes typed text: enters folders, else picks the path.
  bool enter(const std::string& typed);
};

// "1023 B", "1 kB", "1.0 MB", "3.0 GB" (multiples of 1024).
std::string humanSize(int64_t n);
// The path cleaned lexically: no duplicate separators, "." or ".."
// elements, and no trailing separator (except for a root).
std::string cleanPath(const std::string& path);
// The user's home folder; empty when unknown.
std::string homeFolder();

// Resets the browser and requests the popup; start may be empty (the folder
// of the most recent file, else home).
void browse(App& app, const std::string& title, const std::string& start,
            const std::vector<std::string>& exts, bool save, const std::string& name,
            std::function<void(const std::string&)> done);

// Asks for an existing file; the callback runs on the interface thread.
void openFileAsk(App& app, const std::string& title, const std::vector<std::string>& exts,
                 std::function<void(const std::string&)> done);
// Asks for a path to save to, starting in the default path's folder with its
// base name proposed. The extension is appended unless the chosen path
// already ends with it (any case); the callback runs on a new background
// task and must post any change of interface state.
void saveFileAsk(App& app, const std::string& title, const std::string& defaultPath,
                 const std::string& description, const std::string& ext,
                 std::function<void(const std::string&)> done);

// The path the save callback receives for a chosen path.
std::string withExtension(const std::string& path, const std::string& ext);

// Draws the popup; once per frame after the main window and the dialogs.
void fileBrowserPopup(App& app);

}  // namespace ui
