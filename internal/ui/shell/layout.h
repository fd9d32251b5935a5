// The GUI's window layout (imgui.ini in the configuration folder), read and
// written by the application rather than by the GUI: read within the size
// limit of settings files, and written through a temporary beside it
// (core::AtomicFile) like every other file, so that a link planted at its
// name is never followed and two windows never tear it.
#pragma once

#include <string>

namespace ui {

// Reads the layout file into the current GUI context and takes its writing
// over from the GUI. A missing, unreadable or too large file leaves the
// default layout.
void loadLayout(const std::string& path);

// Writes the layout when the GUI has changes to save, or in any case with
// `now`. A failed write is let go, as the GUI itself does: a lost window
// layout costs nothing but the layout.
void saveLayout(const std::string& path, bool now);

}  // namespace ui
