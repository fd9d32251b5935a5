// The dialog host: at most one modal dialog at a time, drawn once per frame
// as a centred, fixed-size modal window over the main window, each in the
// same frame (title, optional subtitle, close icon, scrolling body, optional
// footer with right-aligned buttons). It closes on Escape (unless a text
// field has the keyboard), on the close icon or when the dialog asks.
// The shell calls modals after the main window; menus, the top bar and the
// scripted start open dialogs with openModal. What a dialog of each kind
// shows is drawn by the room it belongs to (shellServices::dialog).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <imgui.h>

namespace ui {

struct App;

// The dialog kinds (modalState::kind).
enum modalKind : int {
  kNoDialog = 0,
  kResinDialog = 1,
  kOrientDialog = 2,
  kFileInfoDialog = 3,
  kPrintDialog = 4,
  kPrepareAllDialog = 5,
  kAppearanceDialog = 6,
  kAboutDialog = 7,
  kSupportSizesDialog = 8,
};

// The size of a dialog in design points (0 × 0 for kinds without one).
ImVec2 modalDesignSize(int kind, bool oriAdv);
// Its size in pixels: the design size × scale, each side at most the
// viewport's less 40 × scale.
ImVec2 modalPixelSize(int kind, bool oriAdv, ImVec2 viewport, float scale);
// The pixel size of a dialog that grows past its design height to show a
// content of contentH pixels (0: unknown yet), up to the same limit.
ImVec2 modalFitSize(ImVec2 pixelSize, float contentH, ImVec2 viewport, float scale);

// Opens a dialog (the Resin & cost dialog only with a resin store, the
// orientation suggestions only with a model).
void openModal(App& app, int kind);
// Closes the open dialog; the host closes its window in the same frame.
void closeModal(App& app);
// Draws the open dialog; once per frame after the main window.
void modals(App& app);

using modalBody = std::function<void(float x, float y, float w, float h)>;
using modalFooter = std::function<void(float right, float centreY)>;
// Draws the common frame in the dialog's rectangle and runs the body with
// the area between header and footer, and the footer (when given) with the
// right end and the vertical centre of its strip. True when the close icon
// was clicked.
bool modalFrame(const std::string& title, const std::string& subtitle, const modalBody& body,
                const modalFooter& footer, float x, float y, float w, float h);
// A row of buttons ending at right, centred on centreY; the index of the
// button clicked this frame, -1 for none (a disabled button never counts).
int footerButtons(const std::vector<std::string>& labels, int primary,
                  const std::vector<bool>& disabled, float right, float centreY);

// A plain dialog body: a scrolling region on colPanel with the dialogs'
// margins (24 × 16) that fills the rectangle.
void modalScroll(const std::string& id, const std::function<void()>& content, float x, float y,
                 float w, float h);
// As scrollModal, for a dialog that grows to its content: the content's
// height is kept for the next frame's size (modalFitSize).
bool fitModal(App& app, const std::string& title, const std::string& subtitle,
              const std::string& id, const std::function<void()>& content, float x, float y,
              float w, float h);
// A dialog without a footer whose body is a plain one (modalScroll) with
// the given id; true when the close icon was clicked.
bool scrollModal(const std::string& title, const std::string& subtitle, const std::string& id,
                 const std::function<void()>& content, float x, float y, float w, float h);

}  // namespace ui
