#include "project/project.h"

#include <algorithm>
#include <map>

#include "core/file.h"
#include "core/text.h"
#include "project/check.h"
#include "zip/zip.h"

namespace project {

namespace {

// Limits on what a project archive may make us inflate: the description is
// text of a few kilobytes per object; all meshes together at most what
// 40 million triangles of binary STL take.
constexpr uint64_t kMaxJSON = uint64_t(64) << 20;
constexpr uint64_t kMaxMeshes = uint64_t(2) << 30;
// The coordinates of a binary STL deflate to a third of their size or more,
// a small member at worst to a few kilobytes: a member that inflates more
// than this many times beyond the floor below is no mesh.
constexpr uint64_t kMeshRatio = 100;
constexpr uint64_t kMeshFloor = uint64_t(16) << 20;

// Reads a mesh member within the budget left and within what its packed
// size can hold.
core::Result<std::string> readMesh(const zip::Reader& z, const std::string& name, uint64_t budget) {
  const int64_t at = z.Find(name);
  if (at >= 0) {
    const zip::Entry& e = z.Entries()[static_cast<size_t>(at)];
    const uint64_t most = std::max(kMeshFloor, kMeshRatio * e.CompressedSize);
    if (e.Size > most)
      return core::Error(
          core::Sprintf("%s: inflates to %llu bytes from %llu, more than %llu times: not a mesh",
                        name.c_str(), static_cast<unsigned long long>(e.Size),
                        static_cast<unsigned long long>(e.CompressedSize),
                        static_cast<unsigned long long>(kMeshRatio)));
    budget = std::min(budget, most);
  }
  return z.Read(name, budget);
}

}  // namespace

prep::Profile Project::PrintProfile() const {
  if (!Prof.Name.empty() && Prof.LiftH > 0 && Prof.LiftS > 0 && Prof.Wait > 0) return Prof;
  const auto& builtin = prep::BuiltinProfiles();
  if (Profile < 0 || Profile >= static_cast<int64_t>(builtin.size())) return builtin[1];
  return builtin[static_cast<size_t>(Profile)];
}

core::Status Save(const std::filesystem::path& path, Project* p) {
  // A project without objects would not open again; refuse it here.
  if (p->Objects.empty()) return core::Error("project holds no objects");
  p->Version = kVersion;
  std::string bytes;
  zip::Writer w(zip::StringSink(bytes));
  std::map<const mesh::Mesh*, std::string> members;
  for (size_t i = 0; i < p->Objects.size(); i++) {
    Object& o = p->Objects[i];
    if (!o.Mesh) return core::Error(core::Sprintf("object %zu has no mesh", i + 1));
    auto it = members.find(o.Mesh.get());
    if (it != members.end()) {
      o.File = it->second;
      continue;
    }
    o.File = core::Sprintf("meshes/%zu.stl", members.size() + 1);
    members.emplace(o.Mesh.get(), o.File);
    CORE_TRY(w.Add(o.File, o.Mesh->STLBytes(o.Name)));
  }
  auto text = EncodeJSON(*p);
  if (!text.ok()) return text.error();
  CORE_TRY(w.Add("project.json", *text));
  CORE_TRY(w.Finish());
  return core::WriteFileAtomic(path, bytes, ".tmp");
}

core::Result<Project> Load(const std::filesystem::path& path) {
  std::string base = path.filename().string();
  auto opened = zip::Reader::Open(path);
  if (!opened.ok()) return opened.error();
  const zip::Reader& z = **opened;

  auto text = z.Read("project.json", kMaxJSON);
  if (!text.ok()) return text.error().Prefixed(base);
  auto decoded = DecodeJSON(*text);
  if (!decoded.ok()) return decoded.error().Prefixed(base);
  Project p = std::move(*decoded);
  if (p.Version > kVersion) {
    return core::Error(core::Sprintf("%s was written by a newer quillomer (format %lld)",
                                     base.c_str(), static_cast<long long>(p.Version)));
  }
  core::Status values = detail::checkValues(p);
  if (!values.ok()) return values.error().Prefixed(base);

  // Member names only ever select members of this archive.
  std::map<std::string, std::shared_ptr<mesh::Mesh>> loaded;
  uint64_t budget = kMaxMeshes;
  for (Object& o : p.Objects) {
    if (auto it = loaded.find(o.File); it != loaded.end()) {
      o.Mesh = it->second;
    } else {
      auto bytes = readMesh(z, o.File, budget);
      if (!bytes.ok()) return bytes.error().Prefixed(base);
      budget -= std::min<uint64_t>(bytes->size(), budget);
      auto m = mesh::Parse(*bytes);
      if (!m.ok()) return m.error().Prefixed(o.File);
      o.Mesh = std::make_shared<mesh::Mesh>(std::move(*m));
      loaded.emplace(o.File, o.Mesh);
    }
    if (o.Paint.size() != o.Mesh->T.size()) o.Paint.clear();
  }
  if (p.Objects.empty()) return core::Error(base + " holds no objects");
  core::Status models = detail::checkModels(p);
  if (!models.ok()) return models.error().Prefixed(base);
  p.Selected = std::clamp<int64_t>(p.Selected, 0, static_cast<int64_t>(p.Objects.size()) - 1);
  return p;
}

}  // namespace project
