// Drives FontManager.exe as a user would, by the messages a click sends:
//   FontManagerDriver <FontManager.exe> <marker folder>
// The registry's EnginePath names a folder whose only font is "Varena (de)"
// (female, adult), and another vendor's voice "Fremde Stimme" is
// registered. The driver starts the dialog, starts a second FontManager
// (which must bring the first to the front and end), clicks Varena's check
// box, selects and toggles it with the keyboard, writes "shown" into the marker folder and waits for "taken" (the
// screenshot), clicks "Übernehmen" and checks the tokens written.

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "platform/registry/Registry.h"
#include "platform/win32/WideText.h"
#include "tests/windows/Checks.h"

namespace {

namespace reg = platform::registry;

// 600 rounds of 50 ms make a limit of about 30 seconds, which WaitForExit uses too.
constexpr int WaitRounds = 600;  // of 50 ms: a slow machine, never the test
// FontList and Choice are control IDs in the dialog, handed to GetDlgItem, so they must match the
// IDs FontManager gives its list and combo box.
constexpr int FontList = 1001;
constexpr int Choice = 1007;

std::string Narrow(const std::wstring& text) { return platform::win32::Utf8FromWide(text); }

// Polls until the condition holds and returns at once when it does. The condition runs many times,
// so it may look windows up afresh and store them in the caller's variables, as wmain does.
template <typename Condition>
bool WaitFor(Condition done) {
  for (int round = 0; round < WaitRounds; ++round) {
    if (done()) return true;
    Sleep(50);
  }
  return false;
}

// Quotes the program's path so that spaces in it do not split the command line. On failure
// hProcess is null, which wmain and WaitForExit test; on success the caller closes both handles.
PROCESS_INFORMATION Start(const std::wstring& program, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    process.hProcess = nullptr;
  }
  return process;
}

// The exit code, or -1 when the program has not ended.
long WaitForExit(const PROCESS_INFORMATION& process) {
  if (process.hProcess == nullptr || WaitForSingleObject(process.hProcess, WaitRounds * 50) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<long>(code);
}

// Carries the title and the running count through the single LPARAM that EnumWindows hands to its
// callback.
struct TitleSearch {
  const wchar_t* title;
  int count;
};

// Counts visible top-level windows whose title matches exactly. It returns TRUE even after a
// match, because FALSE would end the enumeration and hide a second dialog.
BOOL CALLBACK CountIfTitled(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TitleSearch*>(data);
  wchar_t text[64] = {};
  if (IsWindowVisible(window) && GetWindowTextW(window, text, 64) > 0 && std::wstring(text) == search->title) {
    ++search->count;
  }
  return TRUE;
}

int CountWindowsTitled(const wchar_t* title) {
  TitleSearch search{title, 0};
  EnumWindows(CountIfTitled, reinterpret_cast<LPARAM>(&search));
  return search.count;
}

// Sends WM_GETTEXT itself because GetWindowTextW does not read a control's text in another
// process. The system copies the text across for this message.
std::wstring TextOf(HWND control) {
  wchar_t text[128] = {};
  SendMessageW(control, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text));
  return text;
}

std::wstring ComboItem(HWND combo, int index) {
  wchar_t text[128] = {};
  // CB_GETLBTEXT takes no buffer size, so the length is asked first: 127 characters and the
  // terminator just fit, 128 do not.
  if (SendMessageW(combo, CB_GETLBTEXTLEN, index, 0) >= 128) return {};
  SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}

// A row's rectangle, read through memory in the dialog's process: the list
// view answers LVM_GETITEMRECT only there.
bool RowRect(HANDLE process, HWND list, int row, RECT& rect) {
  void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT, PAGE_READWRITE);
  if (remote == nullptr) return false;
  // LVM_GETITEMRECT reads from the left field which part of the row is wanted and then overwrites
  // the whole rectangle, so this value must be copied over before the message is sent.
  rect = RECT{LVIR_BOUNDS, 0, 0, 0};
  bool ok = WriteProcessMemory(process, remote, &rect, sizeof rect, nullptr) &&
            SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote)) &&
            ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
  // Runs whether or not the steps before it succeeded, so a failed read leaves no memory behind in
  // the dialog's process.
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return ok;
}

// Posts both messages instead of sending them: a list view can wait for the button's release while
// it handles the press, and a sent press would then keep the driver from delivering the release.
void ClickAt(HWND window, int x, int y) {
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// An empty key reads the token's own key and an empty name its default value; "Attributes" reads
// the subkey of that name. The two bracketed results make a failed comparison show whether the key
// or the value was absent.
std::string TokenValue(const std::string& token, const char* key, const char* name) {
  reg::Key opened;
  std::string path = "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\" + token + (*key ? "\\" : "") + key;
  std::string value;
  if (opened.Open(reg::Root::LocalMachine, path) != reg::kSuccess) return "(no key)";
  return opened.QueryString(name, value) == reg::kSuccess ? value : "(no value)";
}

// The file stays empty, since its existence is the whole signal.
void WriteMarker(const std::wstring& folder, const wchar_t* name) {
  HANDLE file = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

bool HasMarker(const std::wstring& folder, const wchar_t* name) {
  return GetFileAttributesW((folder + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void CheckControls(Checks& checks, HWND dialog) {
  HWND combo = GetDlgItem(dialog, Choice);
  checks.ExpectEqual(Narrow(TextOf(GetDlgItem(dialog, IDOK))), "Übernehmen", "the OK button's text");
  checks.ExpectEqual(Narrow(TextOf(GetDlgItem(dialog, IDCANCEL))), "Abbrechen", "the Cancel button's text");
  checks.ExpectEqual(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3, "the combo box's items");
  checks.ExpectEqual(Narrow(ComboItem(combo, 0)), "Benutzerdefiniert", "the first choice");
  checks.ExpectEqual(Narrow(ComboItem(combo, 1)), "Alle anschalten", "the second choice");
  checks.ExpectEqual(Narrow(ComboItem(combo, 2)), "Alle ausschalten", "the third choice");
  checks.ExpectEqual(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0, "Benutzerdefiniert is chosen");
  wchar_t className[32] = {};
  GetClassNameW(GetDlgItem(dialog, FontList), className, 32);
  checks.ExpectEqual(Narrow(className), "SysListView32", "the list is a list view");
}

// Needs the first dialog to be open already. The second process must have ended before the windows
// are counted and the foreground is looked at, or its own start-up could still change both.
void CheckSecondStart(Checks& checks, const std::wstring& program, HWND dialog) {
  PROCESS_INFORMATION second = Start(program, L"/u");
  checks.ExpectEqual(WaitForExit(second), 0, "a second FontManager ends at once, successfully");
  checks.ExpectEqual(CountWindowsTitled(L"FontManager"), 1, "only the first dialog is shown");
  checks.Expect(GetForegroundWindow() == dialog, "the first dialog is in the foreground");
  CloseHandle(second.hThread);
  CloseHandle(second.hProcess);
}

// Reads what "Übernehmen" wrote, so it must run after the dialog's process has ended. The last
// check looks at a token that was there before, to see that writing Varena's left it alone.
void CheckTokens(Checks& checks) {
  const std::string varena = "Varena (de)";
  checks.ExpectEqual(TokenValue(varena, "", ""), varena, "the token's default value");
  checks.ExpectEqual(TokenValue(varena, "", "407"), varena, "the token's German name");
  checks.ExpectEqual(TokenValue(varena, "", "CLSID"), "{C4BDB787-2324-47BC-92E0-D4693C4BE34F}", "the engine class");
  checks.ExpectEqual(TokenValue(varena, "Attributes", "Gender"), "Female", "the token's gender");
  checks.ExpectEqual(TokenValue(varena, "Attributes", "Age"), "Adult", "the token's age");
  checks.ExpectEqual(TokenValue(varena, "Attributes", "Language"), "407", "the token's language");
  checks.ExpectEqual(TokenValue(varena, "Attributes", "Name"), varena, "the token's name");
  checks.ExpectEqual(TokenValue(varena, "Attributes", "Vendor"), "Tervane", "the token's vendor");
  checks.ExpectEqual(TokenValue("Fremde Stimme", "Attributes", "Vendor"), "Anderer Hersteller",
                     "another vendor's token survives");
}

}  // namespace

// Returns 2 for wrong arguments, 1 when a check failed and 0 when none did.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::printf("usage: FontManagerDriver <FontManager.exe> <marker folder>\n");
    return 2;
  }
  const std::wstring program = argv[1], markers = argv[2];
  Checks checks;
  PROCESS_INFORMATION first = Start(program, L"");
  if (!checks.Expect(first.hProcess != nullptr, "FontManager starts")) return 1;
  HWND dialog = nullptr;
  // The lambda stores the window it finds in dialog, which the steps below go on using.
  checks.Expect(WaitFor([&] { return (dialog = FindWindowW(nullptr, L"FontManager")) != nullptr; }),
                "the dialog \"FontManager\" opens");
  // The dialog's window exists before its controls do.
  HWND list = nullptr;
  if (!checks.Expect(WaitFor([&] {
                       // Looked up again in each round, since the control may not exist yet; a
                       // null list answers 0 items and the wait goes on.
                       list = GetDlgItem(dialog, FontList);
                       return IsWindowVisible(dialog) && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2;
                     }),
                     "the list shows the heading and Varena (de)")) {
    // Ends the dialog so that it does not stay open after the driver has given up.
    TerminateProcess(first.hProcess, 1);
    checks.PrintSummary();
    return 1;
  }
  CheckControls(checks, dialog);
  CheckSecondStart(checks, program, dialog);

  RECT row{};
  // Row 0 is the heading, so Varena is row 1.
  checks.Expect(RowRect(first.hProcess, list, 1, row), "the list tells where Varena's row is");
  // The height is the middle of the row: a top of 20 and a bottom of 40 give 30.
  ClickAt(list, 11, (row.top + row.bottom) / 2);
  checks.Expect(WaitFor([&] { return SendMessageW(GetDlgItem(dialog, Choice), CB_GETCURSEL, 0, 0) == 1; }),
                "checking the only font sets the combo box to Alle anschalten");
  HWND combo = GetDlgItem(dialog, Choice);
  // Key messages posted to the list reach it whichever window has the keyboard focus.
  PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
  checks.Expect(WaitFor([&] { return SendMessageW(combo, CB_GETCURSEL, 0, 0) == 2; }),
                "Down and Space uncheck it: Alle ausschalten");
  // This third toggle leaves Varena checked, the state the screenshot shows and "Übernehmen" has
  // to save.
  PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
  checks.Expect(WaitFor([&] { return SendMessageW(combo, CB_GETCURSEL, 0, 0) == 1; }),
                "Space checks it again: Alle anschalten");
  WriteMarker(markers, L"shown");
  // The dialog must stay open and unchanged until "taken" appears, so the OK button is clicked
  // only after this wait.
  checks.Expect(WaitFor([&] { return HasMarker(markers, L"taken"); }), "the screenshot is taken");

  // Posted, so that the driver does not wait inside the click while the dialog closes; WaitForExit
  // has a time limit instead.
  PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  checks.ExpectEqual(WaitForExit(first), 0, "Übernehmen closes the dialog, successfully");
  CheckTokens(checks);
  CloseHandle(first.hThread);
  CloseHandle(first.hProcess);
  checks.PrintSummary();
  return checks.Failed() == 0 ? 0 : 1;
}
