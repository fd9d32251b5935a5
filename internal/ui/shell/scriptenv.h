// The environment of a scripted run, read once when the application is
// made: the start keywords, the screenshot, the scripted input schedule and
// report, and the switches of the scripted aids. A switch is on when its
// variable is set to anything but the empty text.
#pragma once

#include <string>

namespace ui {

struct scriptEnv {
  std::string start;      // QUILLOMER_START: keywords applied as a file opens
  std::string project;    // QUILLOMER_PROJECT: where "saveproj" saves the plate
  std::string shot;       // QUILLOMER_SHOT: the screenshot to write, once
  std::string shotAfter;  // QUILLOMER_SHOT_AFTER: seconds before it
  std::string sliceOut;   // QUILLOMER_SLICE_OUT: where "sliceto" saves the print

  // The input schedule (devdrag.h).
  std::string drag;      // QUILLOMER_DRAG: the mode and its figures
  std::string dragAxis;  // QUILLOMER_DRAG_AXIS: the ring a ring drag turns
  std::string x;         // QUILLOMER_X: degrees typed into the ring's field
  std::string type;      // QUILLOMER_TYPE: the text a click types
  bool hold = false;     // QUILLOMER_HOLD: the button stays down at the end
  bool free = false;     // QUILLOMER_FREE: proportions are not kept
  bool trace = false;    // QUILLOMER_TRACE: the ring drag prints each frame

  // The report and the aids of single keywords.
  bool report = false;    // QUILLOMER_REPORT: the islands of the prepared model
  bool fix = false;       // QUILLOMER_FIX: then the fix and a second report
  bool autoHole = false;  // QUILLOMER_AUTOHOLE: "drilled" places holes itself too
  std::string drops;      // QUILLOMER_DROPS: "nomodel" tours that reason
  std::string lookHole;   // QUILLOMER_LOOKHOLE: the hole number the view looks at
  bool noJob = false;     // QUILLOMER_NOJOB: the job window never shows

  // A script runs: the window keeps its pace of frames.
  bool scripted() const;
};

// The record of the process's environment now.
scriptEnv readScriptEnv();

}  // namespace ui
