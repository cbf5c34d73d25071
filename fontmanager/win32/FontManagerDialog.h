#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <optional>

#include "fontmanager/core/FontList.h"
#include "fontmanager/core/Registration.h"

// The font manager's Win32 dialog (resource 102): the owner-drawn list view
// with its heading row and check boxes, the combo box, "Übernehmen" and
// "Abbrechen", all decided by the core's FontList. The list is filled when
// the dialog is first shown.

namespace fontmanager {

class FontManagerDialog {
 public:
  // Runs the dialog modally; returns when it ends.
  void Run(HINSTANCE instance);
  // Set once "Übernehmen" has written the tokens.
  const std::optional<RegistrationResult>& Applied() const { return applied_; }

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void Initialise();
  void FillOnFirstShow();
  void ShowRows();
  void ShowChoice();
  void ClickAt(int x, int y);
  bool Key(WPARAM key);
  void FitColumn(int width);
  void DrawRow(const DRAWITEMSTRUCT& item);
  void Tip(NMLVGETINFOTIPW& request);
  void Apply();
  void Close(int result);

  HWND dialog_ = nullptr;
  HWND list_ = nullptr;
  HWND combo_ = nullptr;
  HIMAGELIST images_ = nullptr;
  HFONT headingFont_ = nullptr;
  FontList rows_;
  bool filled_ = false;
  std::optional<RegistrationResult> applied_;
};

}  // namespace fontmanager
