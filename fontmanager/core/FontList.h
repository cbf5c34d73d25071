#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fontmanager/core/FontRow.h"

// The dialog's list of fonts and its combo box, whatever draws them: row 0
// is the heading, then one row per listed font. Clicks, the combo box's
// choices and the tips are decided here.

namespace fontmanager {

// The combo box's items, in their order.
enum class ListChoice { Custom = 0, AllOn = 1, AllOff = 2 };
inline constexpr const char* ListChoiceTexts[] = {"Benutzerdefiniert", "Alle anschalten", "Alle ausschalten"};

// The check box of a row lies this many pixels from the list's left edge.
inline constexpr int CheckBoxLeft = 5;
inline constexpr int CheckBoxRight = 17;

class FontList {
 public:
  // The heading and a row for every font of the directory that reads and
  // has a name, checked when a token key named exactly as "Übernehmen"
  // would name its token exists.
  void Fill(const std::string& directory);
  // The heading and the given font rows as they are.
  void Fill(std::vector<FontRow> fontRows);

  const std::vector<FontRow>& Rows() const { return rows_; }
  ListChoice Choice() const { return choice_; }

  // A left click at x pixels from the list's left edge: inside the check
  // box it toggles the row's check, elsewhere it selects the row; the
  // heading ignores it. Then the combo box follows the checks.
  void Click(size_t row, int x);
  // The keyboard, for those who do not use the mouse: the selection moves
  // by `step` font rows (the heading is never selected), and Space
  // toggles the selected row's check as a click in its box does.
  void MoveSelection(int step);
  void ToggleSelected();
  // The selected row; 0 (the heading) when none is.
  size_t SelectedRow() const;
  // The user's choice in the combo box.
  void Choose(ListChoice choice);
  // The tip over a row: the second line of its text.
  std::string Tip(size_t row) const;

 private:
  bool IsCheckable(const FontRow& row) const;
  void FollowChecks();
  void Select(size_t row);

  std::vector<FontRow> rows_;
  ListChoice choice_ = ListChoice::Custom;
};

}  // namespace fontmanager
