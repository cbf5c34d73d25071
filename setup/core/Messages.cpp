/*
 * Builds the message texts that contain an error number or a component's name.
 */
#include "setup/core/Messages.h"

namespace snvsetup {

std::string SetupErrorText(const std::string& systemText, SetupError error) {
  std::string front = systemText;
  // A line break is added only when the system text lacks one, and an empty text gets none.
  if (!front.empty() && front.back() != '\n') front += '\n';
  return front + "Das Setup wird beendet.\n\nFehlercode: SFX(" + std::to_string(static_cast<int>(error)) + ")";
}

std::string ScriptErrorText(int number) {
  return "Ein Fehler ist aufgetreten.\nDas Setup wird beendet.\n\nFehlercode: INF(" + std::to_string(number) + ")";
}

std::string UninstallQuestionText(const std::string& friendly) {
  std::string text = kUninstallQuestion;
  // The template must contain "%s", since replace throws when find returns npos.
  text.replace(text.find("%s"), 2, friendly);
  return text;
}

}  // namespace snvsetup
