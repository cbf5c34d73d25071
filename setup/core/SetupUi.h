#pragma once

#include <string>
#include <vector>

// What the installer shows and asks. The Windows front end answers with its
// dialog resources and message boxes, the Linux one on the terminal, tests
// with a script. Silent runs never call it.

namespace snvsetup {

enum class MessageIcon { Error, Warning, Question, Information };
enum class CheckAnswer { Abort, Retry, Ignore };

// The header lines of the pages 102, 105, 106 and 110.
struct PageHeader {
  std::string title;     // control 1004 and the caption's first part
  std::string friendly;  // control 1001
  std::string iconPath;  // control 1002; empty: the built-in icon
};

struct ComponentChoice {
  std::string friendly;
  bool required = false;
  bool selected = true;
};

struct OptionChoice {
  std::string text;
  bool checked = false;
};

class SetupUi {
 public:
  virtual ~SetupUi() = default;

  virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // A process check's message: Abort, Retry, Ignore.
  virtual CheckAnswer AskAbortRetryIgnore(const std::string& text, const std::string& caption) = 0;

  // 104 while extracting, 107 while copying; hidden by HideProgress.
  virtual void ShowProgress(int dialogId, const std::string& caption) = 0;
  virtual void HideProgress() = 0;

  // 110: false when the user cancels.
  virtual bool Welcome(const PageHeader& header) = 0;
  // 102: the user checks components; false when cancelled.
  virtual bool SelectComponents(const PageHeader& header, std::vector<ComponentChoice>& components) = 0;
  // 105: the user checks options, then "Fertigstellen".
  virtual void Success(const PageHeader& header, std::vector<OptionChoice>& options) = 0;
  // 106: true for "Ja, Rechner jetzt neu starten".
  virtual bool AskRestart(const PageHeader& header) = 0;
};

}  // namespace snvsetup
