// The file information page of the open print file: two-column tables of
// the file, its printer, its print settings and totals, and the resin block
// (choosing and editing the profile, importing the file's resin data,
// weight and cost), with the "Printer preview" popup of the file's preview
// images. Drawn every frame by the Analyze workspace's "File info" section
// and the "File info" dialog. liftText is shared with the resin dialog and
// the print profile row.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "resin/resin.h"
#include "slice/slice.h"

namespace ui {

struct App;
struct document;

// "%.1f mm @ %.1f mm/s", followed by " + %.1f mm @ %.1f mm/s" of the second
// stage when its height and speed are both above 0.
std::string liftText(double liftMM, double speedMMs, double lift2MM, double speed2MMs);

// One row of a table: label and value.
struct infoRow {
  std::string label, value;
  bool operator==(const infoRow&) const = default;
};

// The rows of the "File", "Printer" and "Print" tables.
std::vector<infoRow> fileRows(const slice::File& f);
std::vector<infoRow> printerRows(const slice::Printer& p);
std::vector<infoRow> printRows(const slice::File& f, const slice::Settings& s,
                               const analysis::Stats* stats);
// The weight and cost rows of the resin block for a measured volume.
std::vector<infoRow> resinRows(const resin::Profile& p, double volumeML);

// The scale a preview of w × h pixels is shown at in a viewport of vw × vh:
// at most 1, at most 0.8 of the width and 0.7 of the height.
float previewScale(int w, int h, float vw, float vh);

// A titled two-column table ("##" titles draw no separator).
// labelW: the width of the label column in pixels, the same for every table
// of the dialog so that their values line up (0: as wide as its labels).
void infoTable(const std::string& title, const std::vector<infoRow>& rows, float labelW = 0);
// The label column's width for all these tables: the widest label and a
// gap.
float infoLabelWidth(const std::vector<const std::vector<infoRow>*>& tables);

// The whole page for the open print file ("No file" without one).
void infoBody(App& app);
// The resin block.
void resinSection(App& app, document& d, float labelW = 0);
// The "Printer preview" popup; draws only while it is open.
void previewModal(App& app, document& d);

// The "File info" dialog (kind 3) in the dialog host's rectangle, with the
// file's path as subtitle; true to close.
bool fileInfoModal(App& app, float x, float y, float w, float h);

}  // namespace ui
