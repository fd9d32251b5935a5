/*
 * Keeps resin profiles as YAML files in one directory and merges them with the built-in catalogue
 * into one list sorted by name. Open reads the directory once; after that Save and Delete change
 * the disk first and the list second, so a failed write or removal leaves the list as it was. A
 * record is identified by its shared pointer, not its name, which lets an edited profile be
 * renamed and saved again. FileName ties a record to its file and is empty for one that has none.
 */
#include "resin/store.h"

#include <algorithm>
#include <system_error>

#include "core/file.h"
#include "core/text.h"

namespace resin {

namespace fs = std::filesystem;

namespace {

bool sameFold(std::string_view a, std::string_view b) {
  return core::ToLowerASCII(a) == core::ToLowerASCII(b);
}

std::string trimmed(std::string_view s) {
  const char* space = " \t\n\r\f\v";
  size_t b = s.find_first_not_of(space);
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(space);
  return std::string(s.substr(b, e - b + 1));
}

bool hasName(const std::vector<ProfilePtr>& list, std::string_view name) {
  // Compares exact case, unlike sameFold.
  return std::any_of(list.begin(), list.end(),
                     [&](const ProfilePtr& q) { return q->Name == name; });
}

// The names of every entry in dir, whatever its kind or extension.
core::Result<std::vector<std::string>> entryNames(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  // The error_code overloads report failure without throwing. An error part way ends the loop, and
  // the names read so far are dropped, so callers do not mistake a partial list for the whole
  // directory.
  for (; !ec && it != end; it.increment(ec)) out.push_back(it->path().filename().string());
  if (ec) return core::Error("list " + dir.string() + ": " + ec.message());
  return out;
}

}  // namespace

core::Result<Profile> LoadFile(const fs::path& path) {
  auto text = core::ReadFileAtMost(path, core::kMaxSettingsFileBytes);
  if (!text.ok()) return text.error();
  std::string base = path.filename().string();
  auto p = DecodeYAML(*text);
  if (!p.ok()) return p.error().Prefixed(path.string());
  // A file without a name key takes its own name, so "grey.yaml" loads as "grey". FileName is set
  // as well, so a later Save knows which file belongs to the record.
  if (p->Name.empty()) {
    p->Name = base;
    if (p->Name.size() >= 5 && p->Name.ends_with(".yaml")) p->Name.resize(p->Name.size() - 5);
  }
  p->FileName = base;
  p->Builtin = false;
  return p;
}

// Failing to create or list the directory ends the call before any profile is loaded, built-in
// ones included. A single bad file or a catalogue error is only noted, and the rest still loads,
// so an error in Status does not mean that the store is empty.
Opened Open(const fs::path& dir) {
  Opened out;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    out.Status = core::Error("create " + dir.string() + ": " + ec.message());
    return out;
  }
  auto names = entryNames(dir);
  if (!names.ok()) {
    out.Status = names.error();
    return out;
  }
  std::vector<std::string> files;
  for (const std::string& n : *names) {
    // Only the exact lower-case extension is loaded, and a directory with such a name is passed
    // over.
    if (n.ends_with(".yaml") && !fs::is_directory(dir / n, ec)) files.push_back(n);
  }
  // Directory order is unspecified. Sorting makes the load order repeatable, and the stable sort
  // by name later keeps that order for profiles whose names are equal.
  std::sort(files.begin(), files.end());

  Store s;
  s.Dir = dir;
  std::string problems;
  auto note = [&](const core::Error& e) {
    if (!problems.empty()) problems += "\n";
    problems += e.Message();
    out.Skipped.push_back(e.Message());
  };
  for (const std::string& n : files) {
    auto p = LoadFile(dir / n);
    if (!p.ok()) {
      note(p.error());
      continue;
    }
    s.Profiles.push_back(std::make_shared<Profile>(std::move(*p)));
  }
  auto builtin = Catalog();
  if (!builtin.ok()) {
    note(builtin.error());
  } else {
    // A user file with a catalogue profile's exact name shadows it.
    for (ProfilePtr& b : *builtin) {
      if (!hasName(s.Profiles, b->Name)) s.Profiles.push_back(std::move(b));
    }
  }
  s.Sort();
  out.Store = std::move(s);
  if (!problems.empty()) out.Status = core::Error(problems);
  return out;
}

void Store::Sort() {
  std::stable_sort(Profiles.begin(), Profiles.end(), [](const ProfilePtr& a, const ProfilePtr& b) {
    return core::ToLowerASCII(a->Name) < core::ToLowerASCII(b->Name);
  });
}

// Exact case is required here, although Save refuses names that differ only in case. Returns null
// when nothing matches.
ProfilePtr Store::Find(std::string_view name) const {
  for (const ProfilePtr& p : Profiles) {
    if (p->Name == name) return p;
  }
  return nullptr;
}

// Checks the name, encodes, picks a free file name, writes, and only then removes the old file and
// updates the record. An error before or during the write leaves the record and the list
// unchanged. Saving a built-in record turns it into a user profile with its own file.
core::Status Store::Save(const ProfilePtr& p) {
  if (trimmed(p->Name).empty()) return core::Error("resin profile needs a name");
  for (const ProfilePtr& q : Profiles) {
    // The record itself is skipped by pointer, so saving it again under its present name is not a
    // clash.
    if (q != p && sameFold(q->Name, p->Name)) {
      return core::Error("a profile named " + core::Quote(p->Name) + " already exists");
    }
  }
  auto text = EncodeYAML(*p);
  if (!text.ok()) return text.error();

  // A file name is free when no other profile owns it and nothing else lies
  // on disk under it, ignoring case: a user's file that did not load, or one
  // that differs only in case, is never replaced.
  auto onDisk = entryNames(Dir);
  if (!onDisk.ok()) return onDisk.error();
  auto taken = [&](const std::string& name) {
    for (const ProfilePtr& q : Profiles) {
      if (q != p && !q->FileName.empty() && sameFold(q->FileName, name)) return true;
    }
    for (const std::string& n : *onDisk) {
      if (sameFold(n, name) && n != p->FileName) return true;
    }
    return false;
  };
  std::string stem = Slug(p->Name);
  std::string name = stem + ".yaml";
  // Tries "my-resin.yaml", then "my-resin-2.yaml", "my-resin-3.yaml" and so on until a name is
  // free.
  for (int i = 2;; ++i) {
    // The profile's own file keeps its spelling when only case differs.
    if (!p->FileName.empty() && sameFold(p->FileName, name)) name = p->FileName;
    if (!taken(name)) break;
    name = core::Sprintf("%s-%d.yaml", stem.c_str(), i);
  }

  CORE_TRY(core::WriteFileAtomic(Dir / name, *text, ".tmp"));
  // After a rename the old file has to go, or the next Open would load the profile twice. It is
  // removed only once the new file is written, so a failed write cannot lose the profile.
  if (!p->FileName.empty() && p->FileName != name) {
    std::error_code ec;
    fs::remove(Dir / p->FileName, ec);
  }
  p->FileName = name;
  p->Builtin = false;
  if (std::find(Profiles.begin(), Profiles.end(), p) == Profiles.end()) Profiles.push_back(p);
  Sort();
  return core::Ok();
}

core::Status Store::Delete(const ProfilePtr& p) {
  if (p->Builtin) return core::Error("built-in profiles cannot be deleted");
  if (!p->FileName.empty()) {
    std::error_code ec;
    fs::remove(Dir / p->FileName, ec);
    // A file that is already gone counts as deleted, so the record can still leave the list.
    if (ec && ec != std::errc::no_such_file_or_directory) {
      return core::Error("remove " + (Dir / p->FileName).string() + ": " + ec.message());
    }
  }
  std::erase(Profiles, p);
  auto builtin = Catalog();
  // The file is already removed by now, so a catalogue error does not turn the delete into a
  // failure; it only means that no built-in profile is restored.
  if (builtin.ok()) {
    for (ProfilePtr& b : *builtin) {
      // Deleting a user profile that shadowed a built-in one brings the built-in back, as the next
      // Open would. The second test avoids a duplicate when another profile still has that exact
      // name.
      if (b->Name == p->Name && !hasName(Profiles, b->Name)) Profiles.push_back(std::move(b));
    }
    Sort();
  }
  return core::Ok();
}

}  // namespace resin
