#include "ui/workspace/model/platepreview.h"

#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"

namespace ui {

void releasePreview(App& app, previewState& pv) {
  if (pv.cancel) pv.cancel();
  pv.cancel = nullptr;
  pv.busy = false;
  if (pv.d) {
    std::shared_ptr<document> d = std::move(pv.d);
    pv.d = nullptr;
    releaseDoc(app, *d);
  }
}

}  // namespace ui
