#pragma once

#include <cstdio>

#include "setup/core/SetupUi.h"

namespace snvsetup {

// The installer's pages and questions on the terminal: messages go to
// standard error, answers come from standard input (none: the default
// answer, so that a run without a terminal never hangs).
class TerminalUi : public SetupUi {
 public:
  TerminalUi(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  CheckAnswer AskAbortRetryIgnore(const std::string& text, const std::string& caption) override;
  void ShowProgress(int dialogId, const std::string& caption) override;
  void HideProgress() override;
  bool Welcome(const PageHeader& header) override;
  bool SelectComponents(const PageHeader& header, std::vector<ComponentChoice>& components) override;
  void Success(const PageHeader& header, std::vector<OptionChoice>& options) override;
  bool AskRestart(const PageHeader& header) override;

 private:
  // The first letter of the answer, lower case; `fallback` without one.
  char Answer(const std::string& prompt, char fallback);
  void Header(const PageHeader& header, const char* caption);

  std::FILE* in_;
  std::FILE* out_;
};

}  // namespace snvsetup
