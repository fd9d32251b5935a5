// What every print-file fuzz target does with a file that opened: read, sum,
// walk and decode its layers, then analyse it, build the advice against the
// built-in resins and render the HTML report into memory. Small limits keep
// each input fast; they are the fuzz targets' own, not the program's.
#pragma once

#include "slice/slice.h"

namespace fuzz {

// Uses every reading operation on the file and, when its grid is small
// enough, the analysis, the advice and the report on its first layers (the
// file's layer table is cut to them). Faults show as sanitizer reports.
void Exercise(slice::File& file);

}  // namespace fuzz
