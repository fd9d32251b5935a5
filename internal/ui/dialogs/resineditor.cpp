// The resin editor: the working copy of a profile and its operations
// against the store (edit, new, import, save, revert, delete, use), the
// Properties form and the presets and material view. Loading the store at
// start is here too.
#include <imgui.h>
#include <imgui_stdlib.h>

#include "core/text.h"
#include "ui/dialogs/resins.h"
#include "ui/dialogs/state.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"

namespace ui {

// ---- The working copy ----

void resinEditor::edit(const resin::ProfilePtr& p) {
  // The selection shares the stored profile, while the draft is a copy, so typing in the form
  // doesn't reach the store until saveDraft. A null profile empties the editor.
  sel = p;
  draft = p ? *p : resin::Profile{};
  dirty = false;
}

// With no selection, the dirty flag is what makes resinForm show the draft and enables Save.
void resinEditor::startNew(const resin::Profile& p) {
  open = true;
  sel = nullptr;
  draft = p.Clone();
  dirty = true;
}

// The imported profile is a draft like any other new one; it enters the store when the user saves
// it.
void resinEditor::importFrom(const slice::File& file) { startNew(resin::FromFile(file)); }

// The preference holds the resin by name, so a profile renamed while in use has to be selected
// again.
void selectResin(App& app, const resin::ProfilePtr& p) {
  if (!p) return;
  app.prefs.Resin = p->Name;
  app.savePrefs();
}

// Writes the draft into the profile object the store already shares, or into a new one when
// nothing is selected or a built-in was renamed. Because the shared object is changed before the
// store saves it, a failed save has to put the old values back. The draft stays dirty in that
// case, so the user can try again.
void saveDraft(App& app) {
  if (!app.resins) return;
  resinEditor& ed = dialogsOf(app).editor;
  // Taken before the save, which may change the name that the preference refers to.
  const bool wasInUse = ed.sel && ed.sel == app.resin();
  resin::ProfilePtr target = ed.sel;
  // Renaming a built-in profile makes a new profile; the built-in one stays.
  if (target && target->Builtin && ed.draft.Name != target->Name) {
    ed.draft = ed.draft.Clone();
    target = nullptr;
  }
  if (!target) target = std::make_shared<resin::Profile>();
  const resin::Profile before = *target;
  *target = ed.draft;
  core::Status st = app.resins->Save(target);
  if (!st.ok()) {
    *target = before;
    app.errorMsg = st.error().Message();
    return;
  }
  // Selects the saved profile, reloads the draft from it and clears the dirty flag.
  ed.edit(target);
  // An empty old name marks a profile that was just created, which becomes the one in use.
  // Renaming the profile in use from A to B stores B as the preference; saving one that is not in
  // use leaves the choice alone.
  if (wasInUse || before.Name.empty()) selectResin(app, target);
}

// Goes back to the stored values. A new draft has none, so it is dropped and the form returns to
// its prompt to select a profile.
void revertDraft(App& app) {
  resinEditor& ed = dialogsOf(app).editor;
  if (ed.sel) {
    ed.edit(ed.sel);
  } else {
    ed.draft = resin::Profile{};
  }
  ed.dirty = false;
}

// The editor is emptied whatever the store answers; a failure is reported through errorMsg.
void deleteSelected(App& app) {
  resinEditor& ed = dialogsOf(app).editor;
  if (app.resins && ed.sel) {
    core::Status st = app.resins->Delete(ed.sel);
    if (!st.ok()) app.errorMsg = st.error().Message();
  }
  ed.sel = nullptr;
  ed.draft = resin::Profile{};
  ed.dirty = false;
}

// Without a configuration folder app.resins is left untouched, which is why its users test it for
// null. The store that Open returns is taken even when the status is a failure, and an error
// message already waiting is not replaced.
void loadResins(App& app) {
  if (app.configDir.empty()) return;
  resin::Opened opened = resin::Open(app.configDir / "resins");
  app.resins = std::move(opened.Store);
  if (!opened.Status.ok() && app.errorMsg.empty())
    app.errorMsg = "resin profiles: " + opened.Status.error().Message();
}

// ---- The form ----
namespace {

void heading(const char* text) {
  ImGui::Spacing();
  ImGui::TextUnformatted(text);
  separator();
}

bool textField(const char* label, std::string& v) { return ImGui::InputText(label, &v); }

// A step of 0 leaves out ImGui's plus and minus buttons.
bool numberField(const char* label, double& v, const char* fmt) {
  return ImGui::InputDouble(label, &v, 0, 0, fmt);
}

bool rangeRow(const char* label, resin::Range& r, const char* fmt) {
  bool changed = false;
  // The two inputs have the same ids in each row, so the label has to set the rows apart;
  // otherwise ImGui would take them for the same fields.
  ImGui::PushID(label);
  ImGui::SetNextItemWidth(px(90));
  changed |= ImGui::InputDouble("##min", &r.Min, 0, 0, fmt);
  ImGui::SameLine();
  ImGui::TextDisabled("%s", "to");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(px(90));
  changed |= ImGui::InputDouble("##max", &r.Max, 0, 0, fmt);
  ImGui::SameLine();
  ImGui::TextUnformatted(label);
  ImGui::PopID();
  return changed;
}

// Has to be called on each frame, since OpenPopup just marks the popup as open and this draws it.
// Both calls must be made at the same level of the ID stack, or ImGui doesn't match them.
void deleteConfirm(App& app) {
  if (!ImGui::BeginPopupModal("Delete profile?", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
    return;
  const std::string q = "Delete " + dialogsOf(app).editor.draft.Name + "? Its file is removed.";
  ImGui::TextUnformatted(q.c_str());
  if (ImGui::Button("Delete")) {
    deleteSelected(app);
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace

void resinForm(App& app) {
  resinEditor& ed = dialogsOf(app).editor;
  // A reference, so the fields below edit the draft in place.
  resin::Profile& d = ed.draft;
  if (!ed.sel && !ed.dirty) {
    ImGui::TextDisabled("%s", "Select a profile, or create one.");
    return;
  }
  if (d.Builtin) {
    ImGui::TextColored(ImVec4(0.45f, 0.80f, 1.00f, 1), "%s", "Built-in profile (Anycubic data).");
    ImGui::TextDisabled("%s",
                        "Saving keeps your own copy; deleting that copy restores the built-in.");
  }
  bool changed = false;
  // A negative width ends the fields 140 points short of the right edge, where ImGui puts their
  // labels.
  ImGui::PushItemWidth(-px(140));
  heading("Resin");
  // The |= matters here and below: with || the fields after a changed one would not be drawn in
  // that frame.
  changed |= textField("Name", d.Name);
  changed |= textField("Brand", d.Brand);
  changed |= textField("Type", d.Type);
  changed |= numberField("Density g/ml", d.Density, "%.3f");
  heading("Cost");
  changed |= numberField("Bottle price", d.Price, "%.2f");
  changed |= numberField("Bottle size ml", d.BottleML, "%.0f");
  changed |= textField("Currency", d.Currency);
  ImGui::PopItemWidth();
  heading("Recommended settings");
  ImGui::TextDisabled("%s", "Checked against opened files. 0 = not checked.");
  changed |= rangeRow("Layer height mm", d.LayerHeight, "%.3f");
  changed |= rangeRow("Exposure s", d.Exposure, "%.2f");
  changed |= rangeRow("Bottom exposure s", d.BottomExposure, "%.1f");
  changed |= rangeRow("Bottom layers", d.BottomLayers, "%.0f");
  changed |= rangeRow("Lift speed mm/s", d.LiftSpeed, "%.1f");
  // Display alone, so it has no part in changed.
  manufacturerData(d);
  heading("Notes");
  changed |= wrappedTextField("##notes", d.Notes, 0, px(70));
  if (changed) ed.dirty = true;

  ImGui::Spacing();
  ImGui::Spacing();
  if (!ed.dirty) ImGui::BeginDisabled();
  const bool save = ImGui::Button("Save");
  ImGui::SameLine();
  const bool revert = ImGui::Button("Revert");
  if (!ed.dirty) ImGui::EndDisabled();
  // The actions wait until after EndDisabled, because both can clear ed.dirty, and the two tests
  // around the buttons must see the same value to stay paired.
  if (save) saveDraft(app);
  if (revert) revertDraft(app);
  if (ed.sel) {
    ImGui::SameLine();
    // Neither the last remaining profile nor a built-in can be deleted.
    const bool cannot = !app.resins || app.resins->Profiles.size() <= 1 || ed.sel->Builtin;
    if (cannot) ImGui::BeginDisabled();
    if (ImGui::Button("Delete")) ImGui::OpenPopup("Delete profile?");
    if (cannot) ImGui::EndDisabled();
  }
  deleteConfirm(app);
}

// Shows the presets as a table and the material values as rows, leaving out a section that has
// nothing to show.
void manufacturerData(const resin::Profile& p) {
  if (!p.Presets.empty()) {
    std::string title = "Manufacturer presets";
    if (!p.Printer.empty()) title += " (" + p.Printer + ")";
    heading(title.c_str());
    const ImGuiTableFlags flags =
        ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchProp;
    if (ImGui::BeginTable("presets", 7, flags)) {
      for (const char* c : {"Layer mm", "Exp s", "Off s", "Lift", "Bottom", "Layer time", "mm/h"})
        ImGui::TableSetupColumn(c);
      ImGui::TableHeadersRow();
      for (const resin::Preset& pr : p.Presets) {
        // Seven cells, in the order of the column headers above and matching the count given to
        // BeginTable.
        const std::string cells[7] = {
            core::Sprintf("%.2f", pr.LayerHeight),
            core::Sprintf("%.1f", pr.Exposure),
            core::Sprintf("%.1f", pr.OffTime),
            core::FormatG(pr.LiftHeight) + " mm @ " + core::FormatG(pr.LiftSpeed) + " mm/s",
            core::FormatG(pr.BottomExposure) + " s \xC3\x97 " + pr.BottomLayers.String(),
            core::Sprintf("%.1f s", pr.LayerTime()),
            core::Sprintf("~%.0f", pr.MMPerHour())};
        ImGui::TableNextRow();
        for (const std::string& c : cells) {
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(c.c_str());
        }
      }
      ImGui::EndTable();
    }
  }
  struct row {
    const char* label;
    std::string value;
  };
  std::vector<row> rows;
  // A range that isn't set adds no row.
  auto range = [&](const char* label, const resin::Range& r, const char* unit) {
    if (r.Set()) rows.push_back({label, r.String() + unit});
  };
  range("Viscosity", p.Viscosity, " mPa\xC2\xB7s");
  range("Hardness", p.Hardness, " HD");
  range("Elongation", p.Elongation, " %");
  range("Shrinkage", p.Shrinkage, " %");
  // The literal is split because C is a hex digit: written together, the escape would run on as
  // \xB0C.
  range("Vat temperature", p.VatTemp,
        " \xC2\xB0"
        "C");
  if (!p.Wash.empty()) rows.push_back({"Wash", p.Wash});
  if (rows.empty()) return;
  heading("Material");
  for (const row& r : rows) {
    ImGui::TextDisabled("%s", r.label);
    ImGui::SameLine(px(140));
    ImGui::TextUnformatted(r.value.c_str());
  }
}

}  // namespace ui
