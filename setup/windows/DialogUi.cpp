/*
 * Shows the installer's pages as modal dialogs and its questions as message boxes, and turns the
 * answers into plain values. Each page method builds a Page on its stack and passes its address to
 * DialogBoxParamW; the dialog procedure stores it through Attach on WM_INITDIALOG and then works
 * on it. Choices go through the Page into the caller's vectors or into Page::restart. The progress
 * window is modeless instead: it is kept in progress_ and stays until HideProgress destroys it.
 */
#include "setup/windows/DialogUi.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/win32/WideText.h"
#include "setup/core/Messages.h"
#include "setup/windows/DialogIds.h"

namespace snvsetup {

namespace {

using platform::win32::WideFromUtf8;

constexpr int kCheckSize = 15;
// The values are positions in the image list, so they must keep the order of states[] in
// CheckImages.
enum CheckImage { kUnchecked = 0, kChecked = 1, kRequired = 2 };

// What a page's dialog procedure works on.
struct Page {
  // The page methods below fill this by position, so the order of the fields matters. The pointers
  // are borrowed from the caller and must outlive the modal dialog.
  const PageHeader* header;
  const char* caption;
  std::vector<ComponentChoice>* components = nullptr;
  std::vector<OptionChoice>* options = nullptr;
  bool restart = false;
};

void ShowHeader(HWND dialog, const Page& page) {
  std::wstring caption = WideFromUtf8(page.header->title + " - " + page.caption);
  SetWindowTextW(dialog, caption.c_str());
  SetDlgItemTextW(dialog, IDC_TITLE, WideFromUtf8(page.header->title).c_str());
  SetDlgItemTextW(dialog, IDC_FRIENDLY, WideFromUtf8(page.header->friendly).c_str());
  HICON icon = nullptr;
  if (!page.header->iconPath.empty()) {
    icon = static_cast<HICON>(LoadImageW(nullptr, WideFromUtf8(page.header->iconPath).c_str(), IMAGE_ICON, 0, 0,
                                         LR_LOADFROMFILE | LR_DEFAULTSIZE));
  }
  // Covers both an empty path and a file that does not load. The number is used because without
  // UNICODE the IDI_APPLICATION macro has the ANSI type.
  if (icon == nullptr) icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
  SendDlgItemMessageW(dialog, IDC_PAGE_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

// Null until Attach has run, since messages such as WM_SETFONT reach a dialog procedure before
// WM_INITDIALOG; use it only for later messages.
Page* PageOf(HWND dialog) { return reinterpret_cast<Page*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

Page* Attach(HWND dialog, LPARAM parameter) {
  // Stored first, so that notifications sent while the page is being filled already find their
  // Page.
  SetWindowLongPtrW(dialog, DWLP_USER, parameter);
  Page* page = reinterpret_cast<Page*>(parameter);
  ShowHeader(dialog, *page);
  return page;
}

INT_PTR CALLBACK WelcomeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Attach(dialog, lParam);
    return TRUE;
  }
  // The button's id becomes the result of DialogBoxParamW; Escape and the close box also arrive as
  // IDCANCEL.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The three check states drawn as the system draws check boxes.
HIMAGELIST CheckImages(HWND dialog) {
  HIMAGELIST images = ImageList_Create(kCheckSize, kCheckSize, ILC_COLOR24, 3, 0);
  HDC screen = GetDC(dialog);
  HDC drawing = CreateCompatibleDC(screen);
  HBITMAP strip = CreateCompatibleBitmap(screen, kCheckSize * 3, kCheckSize);
  HGDIOBJ previous = SelectObject(drawing, strip);
  RECT all = {0, 0, kCheckSize * 3, kCheckSize};
  FillRect(drawing, &all, GetSysColorBrush(COLOR_WINDOW));
  const UINT states[] = {DFCS_BUTTONCHECK, DFCS_BUTTONCHECK | DFCS_CHECKED,
                         DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE};
  for (int i = 0; i < 3; ++i) {
    // One pixel of margin inside each 15-pixel cell: for i = 1 the box runs from x 16 to 29 and y
    // 1 to 14, 13 pixels square.
    RECT box = {i * kCheckSize + 1, 1, (i + 1) * kCheckSize - 1, kCheckSize - 1};
    DrawFrameControl(drawing, &box, DFC_BUTTON, states[i]);
  }
  // ImageList_Add needs a bitmap that is not selected into a DC, so the strip is taken out first.
  // The list cuts its 45 pixels into three images and copies them, so the strip can be deleted
  // afterwards.
  SelectObject(drawing, previous);
  ImageList_Add(images, strip, nullptr);
  DeleteObject(strip);
  DeleteDC(drawing);
  ReleaseDC(dialog, screen);
  return images;
}

int ImageOf(const ComponentChoice& choice) {
  if (choice.required) return kRequired;
  return choice.selected ? kChecked : kUnchecked;
}

void RefreshComponents(HWND dialog, const std::vector<ComponentChoice>& components) {
  HWND list = GetDlgItem(dialog, IDC_COMPONENT_LIST);
  bool any = false;
  for (size_t i = 0; i < components.size(); ++i) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = static_cast<int>(i);
    item.iImage = ImageOf(components[i]);
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    any = any || components[i].selected || components[i].required;
  }
  // OK needs something to install: with two optional components both cleared, any stays false and
  // the button is disabled; one required component keeps it enabled.
  EnableWindow(GetDlgItem(dialog, IDOK), any);
}

// The wide messages: this program is not built with UNICODE, so the list
// view's macros would send the ANSI ones.
void FillComponents(HWND dialog, std::vector<ComponentChoice>& components) {
  HWND list = GetDlgItem(dialog, IDC_COMPONENT_LIST);
  // The list view takes over the image list and destroys it with itself, unless its style has
  // LVS_SHAREIMAGELISTS.
  ListView_SetImageList(list, CheckImages(dialog), LVSIL_SMALL);
  RECT area{};
  GetClientRect(list, &area);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = area.right - area.left;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  for (size_t i = 0; i < components.size(); ++i) {
    std::wstring text = WideFromUtf8(components[i].friendly + (components[i].required ? kRequiredSuffix : ""));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    // Row i shows component i; ComponentsProc relies on this to use a clicked row as an index.
    item.iItem = static_cast<int>(i);
    item.pszText = text.data();
    item.iImage = ImageOf(components[i]);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  RefreshComponents(dialog, components);
}

INT_PTR CALLBACK ComponentsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    FillComponents(dialog, *Attach(dialog, lParam)->components);
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    const NMHDR* notice = reinterpret_cast<const NMHDR*>(lParam);
    // The second click of a quick pair arrives as NM_DBLCLK instead of NM_CLICK; without it that
    // toggle would be lost.
    if (notice->idFrom == IDC_COMPONENT_LIST && (notice->code == NM_CLICK || notice->code == NM_DBLCLK)) {
      int index = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
      std::vector<ComponentChoice>& components = *PageOf(dialog)->components;
      // iItem is -1 for a click beside the rows, hence the sign test before the cast.
      if (index >= 0 && static_cast<size_t>(index) < components.size() && !components[index].required) {
        components[index].selected = !components[index].selected;
        RefreshComponents(dialog, components);
      }
    }
    return FALSE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK SuccessProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    std::vector<OptionChoice>& options = *Attach(dialog, lParam)->options;
    // The four check boxes have consecutive ids: with two options, 1010 and 1011 get texts while
    // 1012 and 1013 are hidden. Options beyond the fourth are not shown and keep their checked
    // value.
    for (int i = 0; i < 4; ++i) {
      HWND box = GetDlgItem(dialog, IDC_OPTION_FIRST + i);
      if (static_cast<size_t>(i) < options.size()) {
        SetWindowTextW(box, WideFromUtf8(options[i].text).c_str());
      } else {
        ShowWindow(box, SW_HIDE);
      }
    }
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    std::vector<OptionChoice>& options = *PageOf(dialog)->options;
    for (size_t i = 0; i < options.size() && i < 4; ++i) {
      options[i].checked = IsDlgButtonChecked(dialog, IDC_OPTION_FIRST + static_cast<int>(i)) == BST_CHECKED;
    }
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK RestartProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Attach(dialog, lParam);
    CheckRadioButton(dialog, IDC_RESTART_YES, IDC_RESTART_NO, IDC_RESTART_YES);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    PageOf(dialog)->restart = IsDlgButtonChecked(dialog, IDC_RESTART_YES) == BST_CHECKED;
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK ProgressProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

UINT IconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return MB_ICONERROR;
    case MessageIcon::Warning: return MB_ICONWARNING;
    case MessageIcon::Question: return MB_ICONQUESTION;
    case MessageIcon::Information: return MB_ICONINFORMATION;
  }
  return 0;
}

}  // namespace

void DialogUi::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  MessageBoxW(owner_, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), MB_OK | IconStyle(icon));
}

bool DialogUi::AskYesNo(const std::string& text, const std::string& caption) {
  return MessageBoxW(owner_, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}

CheckAnswer DialogUi::AskAbortRetryIgnore(const std::string& text, const std::string& caption) {
  int answer = MessageBoxW(owner_, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                           MB_ABORTRETRYIGNORE | MB_ICONERROR);
  // Other results, including the 0 of a message box that could not be shown, count as Abort.
  if (answer == IDRETRY) return CheckAnswer::Retry;
  if (answer == IDIGNORE) return CheckAnswer::Ignore;
  return CheckAnswer::Abort;
}

void DialogUi::ShowProgress(int dialogId, const std::string&) {
  // At most one progress window exists: a second call replaces the first instead of losing its
  // handle.
  HideProgress();
  progress_ = CreateDialogParamW(instance_, MAKEINTRESOURCEW(dialogId), owner_, ProgressProc, 0);
  if (progress_ == nullptr) return;
  ShowWindow(progress_, SW_SHOW);
  UpdateWindow(progress_);
}

void DialogUi::HideProgress() {
  if (progress_ == nullptr) return;
  DestroyWindow(progress_);
  // Cleared so that a further call, such as the destructor's, finds nothing to destroy.
  progress_ = nullptr;
}

bool DialogUi::Welcome(const PageHeader& header) {
  Page page{&header, "Installation"};
  // DialogBoxParamW returns only after the dialog has ended, so page lives long enough. If the
  // dialog cannot be created the result is 0 or -1, which reads as a refusal.
  return DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_WELCOME), owner_, WelcomeProc,
                         reinterpret_cast<LPARAM>(&page)) == IDOK;
}

bool DialogUi::SelectComponents(const PageHeader& header, std::vector<ComponentChoice>& components) {
  Page page{&header, "Komponenten", &components};
  // Toggles are made in the caller's vector as they happen, so it still holds them after a cancel.
  return DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_COMPONENTS), owner_, ComponentsProc,
                         reinterpret_cast<LPARAM>(&page)) == IDOK;
}

void DialogUi::Success(const PageHeader& header, std::vector<OptionChoice>& options) {
  Page page{&header, "Erfolg", nullptr, &options};
  DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_SUCCESS), owner_, SuccessProc, reinterpret_cast<LPARAM>(&page));
}

bool DialogUi::AskRestart(const PageHeader& header) {
  Page page{&header, "Neustart"};
  DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_RESTART), owner_, RestartProc, reinterpret_cast<LPARAM>(&page));
  // Still false when the dialog could not be shown.
  return page.restart;
}

}  // namespace snvsetup
