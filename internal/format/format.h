// Opening a sliced print file by its extension: the one entry through which
// the batch runs and the interface open .pm7 and Photon Workshop files, and
// the list of accepted extensions used as the open dialog's filter.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "slice/slice.h"

namespace format {

// ".pm7" followed by the Photon Workshop extensions, lower case.
const std::vector<std::string>& Extensions();

// The lower-cased extension of a path: from the last dot to the end when no
// "/" or "\" follows it, else empty.
std::string ExtensionOf(std::string_view path);

// An error naming the supported extensions when no reader takes the path's.
core::Status CheckExtension(std::string_view path);

// Opens the file with the reader of its extension; the readers' errors are
// returned unchanged. Every error names the file first ("<path>: pm7: ...",
// "<path>: unsupported file type ...") or is the file system's ("open <path>:
// No such file or directory"). A path that names a pipe, a device or a
// folder is refused before it is opened, so opening never blocks on one.
core::Result<slice::File> Open(const std::filesystem::path& path);

}  // namespace format
