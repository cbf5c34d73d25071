/*
 * Runs the font manager as a modal Windows dialog whose list is drawn by the program itself.
 * Procedure ties the window to its object and Handle spreads the messages; the subclassed list
 * sends clicks and the keys it needs to the core's rows_. After a change ShowRows repaints from
 * rows_ and ShowChoice sets the combo box, so checks and selection are decided in one place. The
 * controls are set up before the dialog appears, the fonts are read when it is first shown, and
 * Close ends Run.
 */
#include "fontmanager/win32/FontManagerDialog.h"

#include <algorithm>
#include <string>

#include "DialogIds.h"
#include "fontmanager/core/DataDirectory.h"
#include "platform/win32/WideText.h"

namespace fontmanager {

namespace {

constexpr int IconSize = 18;   // the list's image list: 18 x 18 pixels
constexpr int RowHeight = 20;  // an icon's height and a little air
constexpr int TextLeft = 22;   // beside the check box
constexpr int ColumnMargin = 20;

std::wstring Wide(const std::string& text) { return platform::win32::WideFromUtf8(text); }

// What a screen reader says for the row: its lines joined.
std::wstring ItemText(const FontRow& row) {
  std::string second = SecondLineOf(row);
  return Wide(second.empty() ? VoiceNameOf(row) : VoiceNameOf(row) + ", " + second);
}

void DrawText(HDC dc, const std::wstring& text, RECT& area, COLORREF colour) {
  SetTextColor(dc, colour);
  // DT_NOPREFIX keeps a "&" in a name from becoming an underline, and DT_VCENTER works only
  // together with DT_SINGLELINE.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace

void FontManagerDialog::Run(HINSTANCE instance) {
  // The object travels as the parameter of WM_INITDIALOG. The call returns only after EndDialog,
  // so the object outlives the window.
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_FONTMANAGER), nullptr, Procedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK FontManagerDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {  // comes before WM_INITDIALOG
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // No object is tied to the window yet, so the row height has to be a constant that is known
    // without one.
    if (measure->CtlType != ODT_LISTVIEW) return FALSE;
    measure->itemHeight = RowHeight;
    return TRUE;
  }
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  auto* self = reinterpret_cast<FontManagerDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no object and get the default handling.
  if (self == nullptr) return FALSE;
  if (message == WM_INITDIALOG) self->dialog_ = dialog;
  return self->Handle(message, wParam, lParam);
}

INT_PTR FontManagerDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise();
      // TRUE lets Windows give the focus to the first control.
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam) FillOnFirstShow();
      return FALSE;
    case WM_DRAWITEM:
      if (wParam != IDC_FONTLIST) return FALSE;
      DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom == IDC_FONTLIST && header->code == LVN_GETINFOTIPW) {
        Tip(*reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
      }
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          Apply();
          return TRUE;
        case IDCANCEL:
          // Escape and the window's close button arrive as IDCANCEL too.
          Close(IDCANCEL);
          return TRUE;
        case IDC_CHOICE:
          // The combo box reports its other events, such as opening its list, under the same
          // identifier.
          if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
          rows_.Choose(static_cast<ListChoice>(SendMessageW(combo_, CB_GETCURSEL, 0, 0)));
          ShowRows();
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // The list still exists while its parent handles WM_DESTROY. Procedure and number must be
      // the same as in SetWindowSubclass.
      RemoveWindowSubclass(list_, ListProcedure, 0);
      if (headingFont_ != nullptr) DeleteObject(headingFont_);
      return FALSE;
  }
  return FALSE;
}

void FontManagerDialog::Initialise() {
  SetWindowTextW(dialog_, L"FontManager");
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
  SendMessageW(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

  list_ = GetDlgItem(dialog_, IDC_FONTLIST);
  combo_ = GetDlgItem(dialog_, IDC_CHOICE);
  for (const char* item : ListChoiceTexts) {
    // The converted text lives until the end of this statement, which is enough because the combo
    // box copies it.
    SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
  }
  SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(ListChoice::Custom), 0);

  images_ = ImageList_Create(IconSize, IconSize, ILC_COLOR32 | ILC_MASK, 1, 1);
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));  // the list owns it
  // The first value is a mask, so the list's other extended styles stay as they are.
  // LVS_EX_INFOTIP brings the notification that Tip answers.
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP,
               LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 100;
  SendMessageW(list_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  // The object is handed to ListProcedure as its last argument.
  SetWindowSubclass(list_, ListProcedure, 0, reinterpret_cast<DWORD_PTR>(this));

  LOGFONTW font{};
  // The heading takes the dialog's own font and changes only its weight, so it follows the dialog
  // in face and size.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0)), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  headingFont_ = CreateFontIndirectW(&font);
}

void FontManagerDialog::FillOnFirstShow() {
  if (filled_) return;
  // WM_SHOWWINDOW comes again whenever the dialog is shown anew; a second fill would discard the
  // user's checks.
  filled_ = true;
  RECT client;
  GetClientRect(list_, &client);
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, client.right - ColumnMargin);
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  rows_.Fill(FontDataDirectory());
  const std::vector<FontRow>& rows = rows_.Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // DrawRow paints from rows_, so this text is not what appears on the screen.
    std::wstring text = ItemText(rows[i]);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // Item number and row number must stay equal: clicks, tips, selection and drawing use one as
    // the other.
    item.iItem = static_cast<int>(i);
    item.pszText = text.data();
    item.lParam = static_cast<LPARAM>(i);
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  ShowRows();
}

void FontManagerDialog::ShowRows() {
  // The list's own focus follows the core's selection, for screen readers.
  LVITEMW state{};
  state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
  // Item -1 addresses the whole list. The state is still zero here, so both flags are cleared
  // everywhere before one row gets them.
  SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  // Zero means no selection, and the list is then left without a focused row.
  if (size_t selected = rows_.SelectedRow(); selected != 0) {
    state.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(list_, LVM_SETITEMSTATE, selected, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list_, LVM_ENSUREVISIBLE, selected, FALSE);
  }
  // The list does not know the check marks, which are kept in rows_, so it has to be told to paint
  // again.
  InvalidateRect(list_, nullptr, TRUE);
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so this does not come back as a choice by the user.
void FontManagerDialog::ShowChoice() { SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(rows_.Choice()), 0); }

void FontManagerDialog::ClickAt(int x, int y) {
  LVHITTESTINFO hit{};
  hit.pt = POINT{x, y};
  int row = static_cast<int>(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // The hit test gives -1 when no row lies under the point, and the core is not asked then.
  if (row < 0 || (hit.flags & LVHT_ONITEM) == 0) return;
  rows_.Click(static_cast<size_t>(row), x);
  ShowRows();
  ShowChoice();
}

// Up and Down move the selection, Space checks: the list works without a mouse.
bool FontManagerDialog::Key(WPARAM key) {
  switch (key) {
    case VK_UP:
      rows_.MoveSelection(-1);
      break;
    case VK_DOWN:
      rows_.MoveSelection(1);
      break;
    case VK_SPACE:
      rows_.ToggleSelected();
      break;
    default:
      // False makes ListProcedure pass the key on to the list, which keeps its own handling of it.
      return false;
  }
  ShowRows();
  ShowChoice();
  return true;
}

void FontManagerDialog::FitColumn(int width) {
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, width);
  ShowRows();
}

void FontManagerDialog::DrawRow(const DRAWITEMSTRUCT& item) {
  // The item number is unsigned, so a -1 for "no item" becomes a very large number and is turned
  // away here as well.
  if (item.itemID >= rows_.Rows().size()) return;
  const FontRow& row = rows_.Rows()[item.itemID];
  HDC dc = item.hDC;
  RECT area = item.rcItem;
  // The colours follow the core's selection, not the item state that the list sends along.
  bool selected = (row.state & RowSelected) != 0;
  FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);

  if ((row.state & RowHeading) != 0) {
    HGDIOBJ previous = SelectObject(dc, headingFont_);
    RECT heading{area.left + CheckBoxLeft, area.top, area.right, area.bottom};
    DrawText(dc, Wide(row.text), heading, text);
    // The device context is the list's, so it gets its former font back.
    SelectObject(dc, previous);
    return;
  }
  int middle = (area.top + area.bottom) / 2;
  // Right and bottom edges lie outside a rectangle. A row from 40 to 60 has its middle at 50, and
  // the box runs from 44 to 57, which is 13 pixels high.
  RECT box{area.left + CheckBoxLeft, middle - 6, area.left + CheckBoxRight + 1, middle + 7};
  UINT boxState = DFCS_BUTTONCHECK | DFCS_FLAT;
  if ((row.state & RowChecked) != 0) boxState |= DFCS_CHECKED;
  if ((row.state & RowCheckBoxActive) == 0) boxState |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, boxState);

  RECT name{area.left + TextLeft, area.top, area.right, area.bottom};
  std::wstring voice = Wide(VoiceNameOf(row));
  DrawText(dc, voice, name, text);
  std::string second = SecondLineOf(row);
  if (second.empty()) return;
  SIZE extent{};
  // The name's width in the current font decides where the second text begins, 8 pixels after it.
  GetTextExtentPoint32W(dc, voice.c_str(), static_cast<int>(voice.size()), &extent);
  RECT words{name.left + extent.cx + 8, area.top, area.right, area.bottom};
  DrawText(dc, Wide(second), words, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
}

void FontManagerDialog::Tip(NMLVGETINFOTIPW& request) {
  if (request.iItem < 0 || request.pszText == nullptr || request.cchTextMax <= 0) return;
  std::wstring tip = Wide(rows_.Tip(static_cast<size_t>(request.iItem)));
  // One place is kept for the closing zero, which copy does not write: a buffer of 80 takes at
  // most 79 characters, and the zero goes to index 79 or earlier.
  size_t length = std::min(tip.size(), static_cast<size_t>(request.cchTextMax - 1));
  tip.copy(request.pszText, length);
  request.pszText[length] = L'\0';
}

void FontManagerDialog::Apply() {
  applied_ = RegisterCheckedRows(rows_.Rows());
  std::vector<std::string> problems = DescribeProblems(*applied_);
  if (!problems.empty()) {
    std::string text = "Nicht alle Stimmen konnten eingetragen werden.\n";
    for (const std::string& problem : problems) text += "\n" + problem;
    // The message box holds the dialog open until it is answered. After that the dialog closes
    // even though there were problems, and applied_ keeps the result.
    MessageBoxW(dialog_, Wide(text).c_str(), L"FontManager", MB_OK | MB_ICONWARNING);
  }
  Close(IDOK);
}

// EndDialog only marks the dialog as ended; it goes away once the current message has been
// handled.
void FontManagerDialog::Close(int result) { EndDialog(dialog_, result); }

// The list's own mouse and arrow-key handling would move its selection and
// focus: the core decides both, so clicks and those keys go to it alone.
LRESULT CALLBACK FontManagerDialog::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                  DWORD_PTR self) {
  auto* dialog = reinterpret_cast<FontManagerDialog*>(self);
  switch (message) {
    case WM_LBUTTONDOWN:
    // Windows sends this in place of the second press of a quick pair; without it every other fast
    // click on a check box would be lost.
    case WM_LBUTTONDBLCLK:
      SetFocus(list);
      // Coordinates are signed 16-bit values: without the cast, -1 would become 65535.
      dialog->ClickAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case WM_KEYDOWN:
      if (dialog->Key(wParam)) return 0;
      break;
    case WM_CHAR:
      if (wParam == L' ') return 0;  // taken by WM_KEYDOWN; the list would search for it
      break;
    case WM_SIZE: {
      // The list adjusts itself to its new size first, and then its column is stretched to the new
      // client width.
      LRESULT result = DefSubclassProc(list, message, wParam, lParam);
      dialog->FitColumn(LOWORD(lParam));
      return result;
    }
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace fontmanager
