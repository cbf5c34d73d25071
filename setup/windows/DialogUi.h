#pragma once

#include <windows.h>

#include "setup/core/SetupUi.h"

namespace snvsetup {

// The installer's pages as the dialog resources of SnvSetup.rc, its
// questions as message boxes, owned by the hidden main window.
class DialogUi : public SetupUi {
 public:
  DialogUi(HINSTANCE instance, HWND owner) : instance_(instance), owner_(owner) {}
  ~DialogUi() override { HideProgress(); }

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
  HINSTANCE instance_;
  HWND owner_;
  HWND progress_ = nullptr;
};

}  // namespace snvsetup
