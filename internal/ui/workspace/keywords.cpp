// The scripted-start keywords of the preparation workspace: each tool's
// own words, asked in turn; the words of different tools never overlap.
#include <string>

#include "ui/workspace/holes.h"
#include "ui/workspace/paint.h"
#include "ui/workspace/prepare.h"
#include "ui/workspace/projectplate.h"
#include "ui/workspace/stlmode.h"
#include "ui/workspace/supedit.h"
#include "ui/workspace/supfix.h"
#include "ui/workspace/workspace.h"

namespace ui {

bool modelKeyword(App& app, const std::string& w) {
  return plateKeyword(app, w) || holeKeyword(app, w) || paintKeyword(app, w) ||
         prepareKeyword(app, w) || projectKeyword(app, w) || supportEditKeyword(app, w) ||
         dropsKeyword(app, w);
}

}  // namespace ui
