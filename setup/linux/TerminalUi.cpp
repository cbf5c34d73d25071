/*
 * Asks the installer's questions as lines of text on a terminal. Most pages print a header and
 * then go through Answer, which reduces a typed line to one letter that the page compares with its
 * choices. When input ends or a line is blank, the fallback letter applies, and each page picks
 * the one that declines, cancels or aborts.
 */
#include "setup/linux/TerminalUi.h"

#include <cstdlib>
#include <string>

#include "setup/core/Messages.h"

namespace snvsetup {

namespace {

// The return after the switch serves a value outside the enumeration.
const char* IconWord(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return "Fehler";
    case MessageIcon::Warning: return "Hinweis";
    case MessageIcon::Question: return "Frage";
    case MessageIcon::Information: return "Info";
  }
  return "";
}

}  // namespace

// Returns the first character that is not a blank, tab or line feed, in lower case: "  Ja" gives
// 'j'.
char TerminalUi::Answer(const std::string& prompt, char fallback) {
  std::fprintf(out_, "%s ", prompt.c_str());
  // The prompt ends without a line break, so a buffered stream might otherwise hold it back while
  // the program waits.
  std::fflush(out_);
  char line[256];
  if (in_ == nullptr || std::fgets(line, sizeof line, in_) == nullptr) {
    std::fprintf(out_, "\n");
    return fallback;
  }
  for (char* c = line; *c != '\0'; ++c) {
    if (*c != ' ' && *c != '\t' && *c != '\n') return static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
  }
  return fallback;
}

void TerminalUi::Header(const PageHeader& header, const char* caption) {
  std::fprintf(out_, "== %s - %s ==\n%s\n%s\n", header.title.c_str(), caption, header.title.c_str(),
               header.friendly.c_str());
}

void TerminalUi::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  std::fprintf(out_, "%s (%s):\n%s\n", caption.c_str(), IconWord(icon), text.c_str());
}

bool TerminalUi::AskYesNo(const std::string& text, const std::string& caption) {
  std::fprintf(out_, "%s:\n%s\n", caption.c_str(), text.c_str());
  return Answer("[j]a / [n]ein?", 'n') == 'j';
}

CheckAnswer TerminalUi::AskAbortRetryIgnore(const std::string& text, const std::string& caption) {
  std::fprintf(out_, "%s (Fehler):\n%s\n", caption.c_str(), text.c_str());
  char answer = Answer("[a]bbrechen / [w]iederholen / [i]gnorieren?", 'a');
  if (answer == 'w') return CheckAnswer::Retry;
  if (answer == 'i') return CheckAnswer::Ignore;
  // Any letter other than 'w' and 'i' counts as abort.
  return CheckAnswer::Abort;
}

void TerminalUi::ShowProgress(int dialogId, const std::string& caption) {
  // For dialog 107 the fixed copying text replaces the caption.
  std::fprintf(out_, "%s\n", dialogId == 107 ? kCopyingText : caption.c_str());
}

// Printed lines stay on the terminal, so there is nothing to take back.
void TerminalUi::HideProgress() {}

bool TerminalUi::Welcome(const PageHeader& header) {
  Header(header, "Installation");
  std::fprintf(out_, "%s\n", kWelcomeText);
  return Answer("[w]eiter / [a]bbruch?", 'a') == 'w';
}

// The user names what to leave out, so this can clear a selection but not set one.
bool TerminalUi::SelectComponents(const PageHeader& header, std::vector<ComponentChoice>& components) {
  Header(header, "Komponenten");
  for (size_t i = 0; i < components.size(); ++i) {
    const ComponentChoice& choice = components[i];
    std::fprintf(out_, "  %zu. %s%s\n", i + 1, choice.friendly.c_str(), choice.required ? kRequiredSuffix : "");
  }
  std::fprintf(out_, "Nummern der Komponenten, die nicht installiert werden sollen (leer: alle):\n");
  char line[256];
  if (in_ != nullptr && std::fgets(line, sizeof line, in_) != nullptr) {
    char* cursor = line;
    for (;;) {
      char* end = nullptr;
      long number = std::strtol(cursor, &end, 10);
      // strtol leaves end at cursor when no number follows, which ends the loop at the line's end
      // or at other text. "2 3" yields 2, then 3.
      if (end == cursor) break;
      cursor = end;
      // The range is checked before the index is used: with three components, 0 and 4 are ignored,
      // as is the number of a required one.
      if (number >= 1 && static_cast<size_t>(number) <= components.size() && !components[number - 1].required) {
        components[number - 1].selected = false;
      }
    }
  }
  bool any = false;
  for (const ComponentChoice& choice : components) any = any || choice.selected;
  // With nothing left to install, the page counts as cancelled without a further question.
  if (!any) return false;
  return Answer("[w]eiter / [a]bbruch?", 'a') == 'w';
}

void TerminalUi::Success(const PageHeader& header, std::vector<OptionChoice>& options) {
  Header(header, "Erfolg");
  std::fprintf(out_, "%s\n", kSuccessText);
  for (OptionChoice& option : options) {
    // The answer overwrites the preset value, so an empty line unchecks the option.
    option.checked = Answer(option.text + " [j]a / [n]ein?", 'n') == 'j';
  }
}

bool TerminalUi::AskRestart(const PageHeader& header) {
  Header(header, "Neustart");
  std::fprintf(out_, "[j] %s\n[n] %s\n", kRestartYes, kRestartNo);
  return Answer("?", 'n') == 'j';
}

}  // namespace snvsetup
