// The Analyze workspace: a navigation column (Summary, Islands & cavities,
// Layer plots, File info) beside the chosen section in a scrolling area. The
// summary is the verdict of the check: how many things must be fixed before
// printing, one row per advice finding with buttons that show the spot or
// open what fixes it, the area chart with the islands marked, the print
// times of the layer-height plans and a link to compare resins. Drawn by the
// shell in the Analyze tab for the open print file or the selected model's
// layer preview.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "advice/advice.h"

namespace ui {

struct App;
struct document;

// The card at the top of the summary.
struct verdictText {
  int n = 0;            // findings of severity 2
  bool failed = false;  // the analysis failed: nothing was measured
  std::string title, line, badge;
};
// n warnings; the line for a model in preparation (model) or an opened file.
verdictText verdictFor(int n, bool model);
// The card of an analysis that failed, with its reason.
verdictText failedVerdict(const std::string& why);
// The card of a file that cannot be printed (advice::CannotPrint's reason),
// with n warnings in all.
verdictText cannotPrintVerdict(const std::string& why, int n);
// The number of findings of severity 2.
int warnings(const advice::Advice& a);
// The words of the "Islands & cavities" badge, which counts both.
std::string badgeWords(int islands, int cavities);

// The buttons of a finding's row, in order.
struct issueAction {
  std::string label;
  std::function<void()> run;
};
// For a finding of the topic with a layer (-1 none): "Show" for a layer,
// then for a model in preparation the tool that fixes the topic, or for an
// opened file's finding without a layer "Resin…". run is left empty.
std::vector<issueAction> issueActionLabels(const std::string& topic, int64_t layer, bool model);

// The whole workspace in the screen rectangle.
void analyzeWorkspace(App& app, float x, float y, float w, float h);
// The summary section at the cursor.
void summaryBody(App& app, document& d);
// One finding as a card of width w (pixels).
void issueRow(App& app, document& d, int severity, const std::string& topic,
              const std::string& message, int64_t layer, float w);
// "Show": the first listed island for islands, else the finding's layer, in
// the Preview workspace's layer view.
void showIssue(App& app, document& d, const std::string& topic, int64_t layer);

// The accent-coloured button of the finding rows (size in pixels).
bool accentButton(const std::string& label, float w, float h);

}  // namespace ui
