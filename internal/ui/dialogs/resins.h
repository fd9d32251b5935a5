// The Resin & cost dialog and the resin editor: the list of the store's
// profiles, what the current print costs and takes with each, and the form
// that creates, edits, imports and deletes profiles. The editor keeps one
// working copy apart from the stored record, so that edits can be saved or
// reverted; saving goes through the store (resin/store.h). Drawn by the
// dialog host (modal.h) as dialog kind 1.
#pragma once

#include <string>

#include "resin/resin.h"
#include "slice/slice.h"

namespace ui {

struct App;

struct resinEditor {
  bool open = false;      // bring up the Resin & cost dialog at the next frame
  resin::ProfilePtr sel;  // the stored profile shown; none for a new one
  resin::Profile draft;   // the working copy every edit goes to
  bool dirty = false;     // the working copy has unsaved changes

  // Shows a stored profile: its copy becomes the working copy.
  void edit(const resin::ProfilePtr& p);
  // Starts a new profile from the values of p (as a user profile).
  void startNew(const resin::Profile& p);
  // Starts a new profile from the resin data of a print file.
  void importFrom(const slice::File& file);
};

// Makes a profile the resin in use and saves the preferences.
void selectResin(App& app, const resin::ProfilePtr& p);
// Saves the working copy; a failure restores the stored record, keeps the
// edits and shows the store's message.
void saveDraft(App& app);
// Deletes the selected stored profile; a failure is shown; either way nothing
// is selected afterwards.
void deleteSelected(App& app);
// Drops the edits (a new profile is dropped altogether).
void revertDraft(App& app);

// Opens the store over <config>/resins; a failure goes to the error message
// (unless one is shown already) with the prefix "resin profiles: ".
void loadResins(App& app);

// Money and time texts.
std::string currency(const resin::Profile& p);
std::string fmtCost(const resin::Profile& p, double volumeML);
std::string fmtSecs(double seconds);

// What the current print needs: volume, height and layer height.
struct printFigures {
  bool any = false;
  double volumeML = 0, heightMM = 0, layerMM = 0;
};
printFigures printFig(const App& app);

// Drawing: the dialog body, the form of the Properties tab, the presets and
// material data.
bool resinModal(App& app, float x, float y, float w, float h);
void resinForm(App& app);
void manufacturerData(const resin::Profile& p);

}  // namespace ui
