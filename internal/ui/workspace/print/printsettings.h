// The print settings of a model on the plate: the print profile row (built-in
// and user profiles, their adjustment sliders, saving and deleting) and the
// layer height, exposure and motion fields taken from the resin. Drawn by
// the "Print settings" dialog and the all-settings page; the helpers below
// are the computations those blocks make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/pm7/pm7.h"
#include "prep/profile.h"
#include "resin/resin.h"
#include "ui/shell/app.h"

namespace ui {

struct meshDoc;

// The print settings' part of the workspace: the user's print profiles
// (profiles.yaml), the text of the profile name field, and the profile's
// "Adjust" section to open once.
struct printState final : roomState {
  std::vector<prep::Profile> user;
  std::string name;
  bool adjust = false;
};
printState& printOf(App& app);

// One layer height offered for slicing.
struct layerChoice {
  double mm = 0;
  bool preset = false;  // the resin has a preset of exactly this height
  std::string label;    // "%.2f mm", with " •" for a preset height
};
// 0.03, 0.05 and 0.10 mm plus the resin's preset heights, ascending.
std::vector<layerChoice> layerChoices(const resin::Profile* r);
// The lit choice: the last equal to layerH, else the first.
int litLayerChoice(const std::vector<layerChoice>& choices, double layerH);

// The built-in profiles followed by the user's.
std::vector<prep::Profile> profileChoices(const std::vector<prep::Profile>& user);
// The last choice equal to prof in name and factors; -1 for none.
int selectedProfile(const std::vector<prep::Profile>& choices, const prep::Profile& prof);
// A slider's percentage as a factor: the nearest multiple of 5 (halves up) / 100.
double factorFromPercent(float percent);
// The name with the white space around it removed.
std::string trimmedName(const std::string& name);
bool isBuiltinProfileName(const std::string& name);
// A name can be saved when, trimmed, it is neither empty nor a built-in name.
bool canSaveProfileAs(const std::string& name);
// Saves prof under the trimmed name: replaces the user profile of that name
// or appends it; returns the saved copy.
prep::Profile saveProfileAs(std::vector<prep::Profile>& user, const prep::Profile& prof,
                            const std::string& name);
// Removes the user profile of that exact name; false when there is none.
bool deleteUserProfile(std::vector<prep::Profile>& user, const std::string& name);

// The values the row drawers store: an entry below least (negatives, NaN)
// becomes least; layer counts 0..200.
double fieldValue(float entry, double least = 0);
int64_t layerField(int entry);
// The warning shown above the slice settings when the settings (profile
// applied) cannot print: one line per fault (prep::SettingFaults); empty
// when they print.
std::string unprintableText(const pm7::Settings& s);

// "%.1f mm/s" of the retract speed, or on a two-stage lift
// "%.1f, last %.1f mm at %.1f mm/s".
std::string retractText(const pm7::Settings& s);
// ⌊0.999 + height / layer height⌋, 0 when it is not a positive finite count.
int64_t layerCount(double heightMM, double layerMM);

// The drawn blocks (model document of the selected object).
void profileRow(App& app, meshDoc& doc);
void sliceSettings(App& app, meshDoc& doc);
// The warning banner of unprintableText for the object's settings (profile
// applied); nothing when they print. Drawn above the print settings, where
// it is seen before slicing.
void unprintableBanner(const meshDoc& doc);
// Reads the user's profiles from profiles.yaml in the configuration folder
// (a failure goes to the error message, "print profiles: "), and writes
// them there.
void loadProfiles(App& app);
void saveProfiles(App& app);
// The body of the "Print settings" dialog.
void printSettingsBody(App& app);
// The "Print settings" dialog in the dialog host's rectangle; true to close
// (always without a model).
bool printModal(App& app, float x, float y, float w, float h);

// The scripted-start keyword "profadj": the print settings dialog opens
// with the profile's adjustments unfolded. False for any other word.
bool printKeyword(App& app, const std::string& w);

}  // namespace ui
