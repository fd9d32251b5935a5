// Reader of the binary Anycubic Photon Workshop print files (.pwmb, .pwma,
// .pm3 and the rest of the family): the section table, the header, machine,
// layer table and preview records, and a layer store that reads each layer's
// PW0 bytes from the open file on demand. Used by the opener in `format`.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "slice/slice.h"

namespace pws {

// The thirteen extensions of the family, lower case with the dot.
const std::vector<std::string>& Extensions();

// The printer whose files alone carry this extension (lower case with the
// dot), named as the printers' own MACHINE sections name them: ".pwmo" is the
// Anycubic Photon Mono. Empty for an extension that several printers share
// or that is not one of the family.
std::string PrinterOfExtension(std::string_view ext);

// Opens a file and reads its tables; a file without a readable MACHINE
// section takes its printer's name from the extension where that names one. the returned File keeps
// the file open and reads a layer's bytes each time one is asked for. Close it when done.
core::Result<slice::File> Open(const std::filesystem::path& path);

// The same reader over bytes held in memory (Path stays empty).
core::Result<slice::File> OpenMemory(std::string data);

}  // namespace pws
