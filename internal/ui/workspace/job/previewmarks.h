// The viewer's side of the plate being prepared: whether a document is the
// plate's layer preview, the preview's markers of support points left
// without a support, the preview layer at a model height, and the note
// shown while the preview has no supports. The viewer asks for these
// through the shell's services; the tools use them too.
#pragma once

#include <vector>

#include "ui/shell/services.h"

namespace ui {

struct App;
struct document;
struct meshDoc;

// The document is the plate's layer preview.
bool isPlatePreview(const App& app, const document& d);
// Markers of support points that the prepared plate left without a support:
// only in Prepare, for the model's current layer preview, while its
// prepared result with supports is current.
std::vector<layerMark> dropMarks(App& app, const document& d);
// The short text of a support drop reason (0 to 4; empty for others).
const char* dropShortText(int why);
// The preview layer at model height z (mm), or -1 without a preview or past
// its last layer.
int previewLayerAt(const App& app, const meshDoc& md, float z);
// Whether d is the model's layer preview and the prepared result is missing
// or no longer matches the plate.
bool previewWithoutSupports(App& app, const document& d);

}  // namespace ui
