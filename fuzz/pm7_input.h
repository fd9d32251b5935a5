// The .pm7 reader opens files by path: the fuzz targets write each archive
// to one temporary file of the process, open it, exercise what opens and
// remove the file again.
#pragma once

#include <string_view>

namespace fuzz {

// Opens the archive bytes as a .pm7 file and exercises it when it opens.
void OpenPM7(std::string_view archive);

}  // namespace fuzz
