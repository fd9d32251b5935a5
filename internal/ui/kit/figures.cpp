#include "ui/kit/figures.h"

#include "core/text.h"

namespace ui {

std::string fmtMM(double mm) { return core::Sprintf("%.1f mm", mm); }

}  // namespace ui
