// The "All prepare settings" page: every option of supports, hollowing and
// slicing of the selected object on one page, with the summary of its
// prepared result; the body of the dialog of that name.
#pragma once

namespace ui {

struct App;
struct meshDoc;

// The page.
void prepareBody(App& app);
// The dialog in the dialog host's rectangle; true to close.
bool prepareAllModal(App& app, float x, float y, float w, float h);
// The summary lines of the document's installed result.
void prepSummary(App& app, meshDoc& d);

}  // namespace ui
