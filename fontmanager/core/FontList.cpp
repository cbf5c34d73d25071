/*
 * Keeps the fonts as rows of state bits and holds the check marks and the combo box's choice in
 * step both ways: a click changes a row and then derives the choice from the checks, while a
 * choice rewrites the checks. Filling replaces the rows but leaves the choice as it was.
 */
#include "fontmanager/core/FontList.h"

#include <algorithm>

#include "fontmanager/core/FontFolder.h"
#include "fontmanager/core/VoiceTokens.h"

namespace fontmanager {

void FontList::Fill(const std::string& directory) {
  VoiceTokens tokens;
  std::vector<std::string> registered;
  // When the key cannot be opened, `registered` stays empty and no row gets checked.
  if (tokens.OpenExisting() == platform::registry::kSuccess) registered = tokens.TokenNames();
  std::vector<FontRow> fontRows;
  for (const FontVoice& font : ReadFontVoices(directory)) {
    FontRow row = RowForVoice(font.voice);
    // Exactly, letter case included, and by the name "Übernehmen" gives the
    // token, so that a long name that was registered shows as registered.
    if (std::find(registered.begin(), registered.end(), TokenNameOf(row)) != registered.end()) row.state |= RowChecked;
    fontRows.push_back(std::move(row));
  }
  Fill(std::move(fontRows));
}

void FontList::Fill(std::vector<FontRow> fontRows) {
  rows_.clear();
  rows_.push_back(HeadingRow());
  for (FontRow& row : fontRows) rows_.push_back(std::move(row));
}

bool FontList::IsCheckable(const FontRow& row) const {
  return (row.state & RowHeading) == 0 && (row.state & RowCheckable) != 0;
}

void FontList::Click(size_t row, int x) {
  if (row >= rows_.size() || (rows_[row].state & RowHeading) != 0) return;
  FontRow& clicked = rows_[row];
  if (x >= CheckBoxLeft && x <= CheckBoxRight) {
    if (IsCheckable(clicked) && (clicked.state & RowCheckBoxActive) != 0) clicked.state ^= RowChecked;
  } else {
    Select(row);
  }
  FollowChecks();
}

// Clears the bit everywhere first, so that at most one row is selected. `row` must be in range:
// Click tests it, MoveSelection clamps it.
void FontList::Select(size_t row) {
  for (FontRow& other : rows_) other.state &= ~RowSelected;
  rows_[row].state |= RowSelected;
}

size_t FontList::SelectedRow() const {
  for (size_t row = 0; row < rows_.size(); ++row) {
    if ((rows_[row].state & RowSelected) != 0) return row;
  }
  return 0;
}

void FontList::MoveSelection(int step) {
  if (rows_.size() < 2) return;
  long last = static_cast<long>(rows_.size()) - 1;
  // Without a selection this starts from 0, so a step of 1 reaches the first font. From row 1 a
  // step of -1 gives 0, which is clamped back to 1.
  long target = static_cast<long>(SelectedRow()) + step;
  Select(static_cast<size_t>(std::clamp(target, 1L, last)));
}

void FontList::ToggleSelected() {
  size_t row = SelectedRow();
  // Uses an x inside the check box, so the conditions of a mouse click hold here too and the
  // choice is updated.
  if (row != 0) Click(row, CheckBoxLeft);
}

void FontList::FollowChecks() {
  size_t checkable = 0, checked = 0;
  for (const FontRow& row : rows_) {
    if (!IsCheckable(row)) continue;
    ++checkable;
    if ((row.state & RowChecked) != 0) ++checked;
  }
  // Tested first, so a list without checkable rows (0 of 0) gives AllOn; 2 of 3 checked gives
  // Custom.
  if (checked == checkable) {
    choice_ = ListChoice::AllOn;
  } else if (checked == 0) {
    choice_ = ListChoice::AllOff;
  } else {
    choice_ = ListChoice::Custom;
  }
}

void FontList::Choose(ListChoice choice) {
  choice_ = choice;
  for (FontRow& row : rows_) {
    if (choice == ListChoice::AllOn && IsCheckable(row)) row.state |= RowChecked;
    // Custom matches neither test and leaves the checks as they are.
    if (choice == ListChoice::AllOff) row.state &= ~RowChecked;
  }
}

std::string FontList::Tip(size_t row) const { return row < rows_.size() ? SecondLineOf(rows_[row]) : std::string(); }

}  // namespace fontmanager
