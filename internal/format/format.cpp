/*
 * Picks the reader for a print file from its extension alone; the content is left for that reader
 * to judge. Extensions supplies the list that CheckExtension both tests against and prints in its
 * error. Open runs that check first, so whatever is not .pm7 afterwards belongs to pws.
 */
#include "format/format.h"

#include "core/file.h"
#include "core/text.h"
#include "format/pm7/pm7.h"
#include "format/pws/pws.h"

namespace format {

const std::vector<std::string>& Extensions() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const std::vector<std::string> kAll = [] {
    std::vector<std::string> all = {".pm7"};
    for (const std::string& e : pws::Extensions()) all.push_back(e);
    return all;
  }();
  return kAll;
}

std::string ExtensionOf(std::string_view path) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return "";
  // In "a/b.c/part" the last dot belongs to the folder, as the separator after it shows.
  if (path.find_first_of("/\\", dot) != std::string_view::npos) return "";
  return core::ToLowerASCII(path.substr(dot));
}

core::Status CheckExtension(std::string_view path) {
  std::string ext = ExtensionOf(path);
  for (const std::string& e : Extensions()) {
    if (ext == e) return core::Ok();
  }
  std::string list;
  for (const std::string& e : Extensions()) {
    if (!list.empty()) list += ", ";
    list += e;
  }
  return core::Error("unsupported file type " + core::Quote(ext) + " (supported: " + list + ")");
}

core::Result<slice::File> Open(const std::filesystem::path& path) {
  CORE_TRY(CheckExtension(path.string()).Prefixed(path.string()));
  std::string ext = ExtensionOf(path.string());
  if (ext == ".pm7") return pm7::Open(path);
  return pws::Open(path);
}

}  // namespace format
