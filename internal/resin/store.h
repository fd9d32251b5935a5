// The resin profile store: one YAML file per user profile in a directory,
// plus the built-in catalogue, in one list sorted by name. Opened by the
// application and the batch runs; used on one thread only, so it has no lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "resin/resin.h"

namespace resin {

struct Store {
  std::filesystem::path Dir;
  // User and built-in profiles together, sorted by lower-cased name.
  std::vector<ProfilePtr> Profiles;

  // The first profile whose name equals name exactly; null when none does.
  ProfilePtr Find(std::string_view name) const;
  // Writes the profile to its file (through a temporary, then renamed) and
  // adds it to the store when it is new. Never overwrites a file it did not
  // load.
  core::Status Save(const ProfilePtr& p);
  // Removes a user profile and its file; a catalogue profile it shadowed
  // comes back.
  core::Status Delete(const ProfilePtr& p);
  // Sorts Profiles by lower-cased name.
  void Sort();
};

// What Open gives: a store unless the directory could not be made or listed,
// and the problems met while loading (one message per line), if any.
struct Opened {
  std::optional<resin::Store> Store;
  core::Status Status;
  // What the store left out, each naming itself: "<profile file>: <error>",
  // or the built-in catalogue's problem.
  std::vector<std::string> Skipped;
};

// Opens the store over dir (created when missing): every *.yaml file there,
// then the catalogue profiles that no user file shadows by exact name.
Opened Open(const std::filesystem::path& dir);

// Reads one profile file; a profile without a name takes the file's stem.
// Errors name the file by its path: "<path>: line 2, column 1: ...".
core::Result<Profile> LoadFile(const std::filesystem::path& path);

}  // namespace resin
