/*
 * Asks for a file to open or save in an ImGui popup drawn anew each frame. browse resets app.fb,
 * stores the callback and reads the first folder; fileBrowserPopup then opens the popup and turns
 * clicks and typed text into calls of cd, enter and pick. cd replaces the listed rows, and pick is
 * the one place that accepts a path and runs the callback. That callback may call browse and
 * refill app.fb, so the popup code checks accepted before it acts on the state again.
 */
#include "ui/shell/filebrowser.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/file.h"
#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/loading.h"

namespace ui {
namespace fs = std::filesystem;

namespace {

// The extension of the last path element, from its last ".", as long as no
// separator follows the dot; empty when there is none.
std::string extensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  // A dot in a folder name does not count: "v1.2/part" gives an empty text, while "Part.STL" gives
  // ".stl".
  if (name.find_first_of("/\\", dot) != std::string::npos) return "";
  return core::ToLowerASCII(name.substr(dot));
}

// The error_code overload does not throw on a file system error, so a path that cannot be examined
// counts as absent.
bool existsAt(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

bool folderAt(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(fs::path(path), ec);
}

// An absolute name replaces dir altogether, as the path operator / defines it, so a full path
// typed as a file name is taken as it is.
std::string joinPath(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / fs::path(name)).string();
}

std::string folderOf(const std::string& path) {
  std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

}  // namespace

// A negative size becomes 0 first; cast directly, -1 would turn into 18446744073709551615 bytes.
std::string humanSize(int64_t n) { return core::FormatBytes(n < 0 ? 0 : uint64_t(n)); }

std::string cleanPath(const std::string& path) {
  if (path.empty()) return ".";
  std::string s = fs::path(path).lexically_normal().string();
  // Trailing separators go because the parent of "/tmp/" is "/tmp", which would make Up appear to
  // do nothing. A bare root such as "/" or "C:\" has no relative part and keeps its separator.
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\') &&
         fs::path(s).relative_path() != fs::path()) {
    s.pop_back();
  }
  return s.empty() ? "." : s;
}

std::string homeFolder() {
#ifdef _WIN32
  const char* h = std::getenv("USERPROFILE");
#else
  const char* h = std::getenv("HOME");
#endif
  return h ? h : "";
}

// Reads the folder into a local list and changes dir, list and selection only after the whole read
// has succeeded. On failure the old rows stay, err tells the reason and the path field returns to
// the old folder.
void fileBrowser::cd(const std::string& folder) {
  const std::string clean = cleanPath(folder);
  std::error_code ec;
  fs::directory_iterator it(fs::path(clean), ec), end;
  std::vector<fbEntry> rows;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (!hidden && !n.empty() && n[0] == '.') continue;
    std::error_code sec;
    fs::file_status st = it->symlink_status(sec);
    bool isDir = !sec && fs::is_directory(st);
    if (!sec && fs::is_symlink(st)) {
      // A link counts as what it points at, when that can be examined.
      std::error_code tec;
      fs::file_status target = fs::status(fs::path(clean) / n, tec);
      if (!tec) isDir = fs::is_directory(target);
    }
    // Folders skip the extension filter, so that the user can still walk through them.
    if (!isDir && !wanted(n)) continue;
    fbEntry e{n, isDir, 0};
    if (!isDir) {
      std::error_code zec;
      uintmax_t sz = it->file_size(zec);
      if (!zec) e.size = int64_t(sz);
    }
    rows.push_back(std::move(e));
  }
  if (ec) {
    err = clean + ": " + ec.message();
    path = dir;
    return;
  }
  dir = path = clean;
  err.clear();
  sel = -1;
  replace = false;
  // Folders come first, then names without regard to ASCII case: files "b" and "A" with folder "z"
  // list as z, A, b.
  std::sort(rows.begin(), rows.end(), [](const fbEntry& a, const fbEntry& b) {
    if (a.dir != b.dir) return a.dir;
    return core::ToLowerASCII(a.name) < core::ToLowerASCII(b.name);
  });
  list = std::move(rows);
}

bool fileBrowser::wanted(const std::string& fileName) const {
  // An empty list lets any file through. The entries must be lower case, because extensionOf
  // returns lower case; browse sees to that.
  if (exts.empty()) return true;
  const std::string e = extensionOf(fileName);
  return std::find(exts.begin(), exts.end(), e) != exts.end();
}

// Returns true only when the path was accepted and the callback has been taken out and run. On
// false err holds the reason and done stays in place for another try.
bool fileBrowser::pick(const std::string& chosen) {
  std::string p = chosen;
  if (save) {
    // The extension is added before the checks, so that they test the name that is handed on:
    // "cube" with ".stl" is checked as "cube.stl".
    if (!exts.empty() && !wanted(p)) p += exts.front();
    // A path the file cannot be written to (a missing or read-only folder,
    // a name too long, a folder in the way) is told now, before the caller
    // works for minutes to fill it.
    if (folderAt(p)) {
      err = baseName(p) + " is a folder.";
      return false;
    }
    if (core::Status w = core::CheckWritable(p); !w.ok()) {
      err = w.error().Message();
      return false;
    }
    if (existsAt(p) && !replace) {
      replace = true;
      err = baseName(p) + " exists. Save again to replace it.";
      return false;
    }
  } else if (!existsAt(p) || folderAt(p)) {
    err = "No such file: " + p;
    return false;
  }
  // The callback may start another question, which installs its own.
  auto cb = std::move(done);
  done = nullptr;
  if (cb) cb(p);
  return true;
}

// Takes a folder or a file, relative to the current folder unless absolute. A folder is opened and
// gives false, as nothing is chosen yet; an empty text joins to the current folder and so reads it
// again.
bool fileBrowser::enter(const std::string& typed) {
  std::string p = typed;
  if (!p.empty() && p[0] == '~') {
    const std::string home = homeFolder();
    if (!home.empty()) p = home + p.substr(1);
  }
  if (!fs::path(p).is_absolute()) p = joinPath(dir, p);
  if (folderAt(p)) {
    cd(p);
    return false;
  }
  if (save) {
    cd(folderOf(p));
    name = fs::path(p).filename().string();
  }
  return pick(p);
}

void browse(App& app, const std::string& title, const std::string& start,
            const std::vector<std::string>& exts, bool save, const std::string& name,
            std::function<void(const std::string&)> done) {
  std::string from = start;
  if (from.empty() && !app.prefs.Recent.empty()) from = folderOf(app.prefs.Recent.front());
  if (!folderAt(from)) from = homeFolder();
  fileBrowser& fb = app.fb;
  // A full reset drops the selection, message and callback of an earlier question. The extensions
  // must be in place before cd below, which filters the rows with them.
  fb = fileBrowser{};
  fb.req = true;
  fb.title = title;
  for (const std::string& e : exts) fb.exts.push_back(core::ToLowerASCII(e));
  fb.save = save;
  fb.name = name;
  fb.done = std::move(done);
  fb.cd(from.empty() ? "." : from);
}

void openFileAsk(App& app, const std::string& title, const std::vector<std::string>& exts,
                 std::function<void(const std::string&)> done) {
  App* a = &app;
  // The closure owns copies of the title, extensions and callback, so it does not depend on the
  // caller's references. The App is held by address and must outlive it.
  app.Post(
      [a, title, exts, done = std::move(done)] { browse(*a, title, "", exts, false, "", done); });
}

std::string withExtension(const std::string& path, const std::string& ext) {
  const std::string low = core::ToLowerASCII(path), e = core::ToLowerASCII(ext);
  // The size test keeps the subtraction from wrapping when the path is shorter than the extension.
  // "Part.STL" with ".stl" stays as it is, and "part.3mf" becomes "part.3mf.stl".
  if (low.size() >= e.size() && low.compare(low.size() - e.size(), e.size(), e) == 0) return path;
  return path + ext;
}

void saveFileAsk(App& app, const std::string& title, const std::string& defaultPath,
                 const std::string& description, const std::string& ext,
                 std::function<void(const std::string&)> done) {
  (void)description;  // the built-in browser shows no type description
  App* a = &app;
  // A default of "parts/cube.stl" starts in "parts" and proposes "cube.stl"; a bare "cube.stl"
  // starts in ".".
  const std::string start = folderOf(defaultPath);
  const std::string proposed = fs::path(defaultPath).filename().string();
  app.Post([a, title, start, proposed, ext, done = std::move(done)] {
    browse(*a, title, start, {ext}, true, proposed, [ext, done](const std::string& chosen) {
      std::string p = withExtension(chosen, ext);
      spawn({}, [done, p] { done(p); });
    });
  });
}

void fileBrowserPopup(App& app) {
  fileBrowser& fb = app.fb;
  // ImGui takes the id from "###" onward, so the popup stays the same one when the title changes.
  const std::string popupId = fb.title + "###filebrowser";
  if (fb.req) {
    ImGui::OpenPopup(popupId.c_str());
    fb.req = false;
  }
  const float s = uiScale;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowSize(ImVec2(std::min(760 * s, vp->WorkSize.x - 40 * s),
                                  std::min(520 * s, vp->WorkSize.y - 40 * s)),
                           ImGuiCond_Appearing);
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2),
                          ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal(popupId.c_str(), nullptr)) return;
  bool accepted = false, cancel = false;

  // 1. Up, Home and the path field.
  if (ImGui::Button("Up")) fb.cd(fs::path(fb.dir).parent_path().string());
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "The folder above");
  ImGui::SameLine();
  if (ImGui::Button("Home")) {
    const std::string home = homeFolder();
    if (!home.empty()) fb.cd(home);
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1);
  if (ImGui::InputTextWithHint("##fbpath", "Folder or file", &fb.path,
                               ImGuiInputTextFlags_EnterReturnsTrue)) {
    const std::string typed = fb.path;
    accepted = fb.enter(typed);
  }

  // 2. The rows.
  const ImGuiStyle& st = ImGui::GetStyle();
  float below = 2 * (ImGui::GetFrameHeight() + st.ItemSpacing.y);
  if (!fb.err.empty()) below += ImGui::GetTextLineHeight() + st.ItemSpacing.y;
  // The minimum of 1 matters because ImGui reads a child height of 0 or less as relative to the
  // space left, which would cover the rows below.
  const float listH = std::max(1.0f, ImGui::GetContentRegionAvail().y - below);
  ImGui::BeginChild("##fblist", ImVec2(0, listH), true);
  if (fb.list.empty()) ImGui::TextDisabled("%s", "No folders or matching files here.");
  const float listRight = ImGui::GetWindowContentRegionMax().x;
  for (size_t i = 0; i < fb.list.size() && !accepted; i++) {
    // The row is copied because cd replaces the list it comes from.
    const fbEntry e = fb.list[i];
    const std::string label = (e.dir ? e.name + "\\" : e.name) + "##fb" + std::to_string(i);
    if (ImGui::Selectable(label.c_str(), int(i) == fb.sel, ImGuiSelectableFlags_AllowDoubleClick)) {
      fb.sel = int(i);
      // Choosing a row withdraws a pending consent to replace, so an existing file is asked about
      // again.
      fb.replace = false;
      if (fb.save && !e.dir) fb.name = e.name;
      if (ImGui::IsMouseDoubleClicked(0)) {
        if (e.dir) {
          fb.cd(joinPath(fb.dir, e.name));
          break;  // the rows changed
        }
        accepted = fb.pick(joinPath(fb.dir, e.name));
      }
    }
    if (!e.dir) {
      ImGui::SameLine(std::max(0.0f, listRight - 90 * s));
      ImGui::TextDisabled("%s", humanSize(e.size).c_str());
    }
  }
  ImGui::EndChild();

  // 3. The message line.
  if (!fb.err.empty()) ImGui::TextColored(ImVec4(1, 0.75f, 0.2f, 1), "%s", fb.err.c_str());

  // 4. Name field or the filter, the hidden-files switch.
  if (fb.save) {
    ImGui::SetNextItemWidth(360 * s);
    // The field comes first in the condition so that it is drawn every frame; the later tests only
    // decide whether Enter picks.
    if (ImGui::InputTextWithHint("##fbname", "File name", &fb.name,
                                 ImGuiInputTextFlags_EnterReturnsTrue) &&
        !fb.name.empty() && !accepted)
      accepted = fb.pick(joinPath(fb.dir, fb.name));
  } else {
    ImGui::AlignTextToFramePadding();
    std::string shows = "Shows ";
    if (fb.exts.empty()) shows += "any file";
    for (size_t i = 0; i < fb.exts.size(); i++) shows += (i ? " *" : "*") + fb.exts[i];
    ImGui::TextDisabled("%s", shows.c_str());
  }
  ImGui::SameLine();
  if (checkbox("Hidden files", fb.hidden)) fb.cd(fb.dir);

  // 5. Accept and cancel.
  const bool can = fb.save ? !fb.name.empty() : fb.sel >= 0 && fb.sel < int(fb.list.size());
  if (!can) ImGui::BeginDisabled();
  if (ImGui::Button(fb.save ? "Save" : "Open") && !accepted) {
    if (fb.save) {
      accepted = fb.pick(joinPath(fb.dir, fb.name));
    } else {
      const fbEntry e = fb.list[size_t(fb.sel)];
      if (e.dir)
        fb.cd(joinPath(fb.dir, e.name));
      else
        accepted = fb.pick(joinPath(fb.dir, e.name));
    }
  }
  if (!can) ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) cancel = true;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) cancel = true;

  // After an acceptance done may already belong to the next question, so only a plain cancel
  // clears it.
  if (cancel && !accepted) fb.done = nullptr;
  // A set req means the callback has called browse again, so the popup stays open for that
  // question.
  if ((accepted || cancel) && !fb.req) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace ui
