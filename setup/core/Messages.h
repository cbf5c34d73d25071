#pragma once

#include <string>

// The installer's own texts, as the user sees them.

namespace snvsetup {

inline constexpr const char* kSetupCaption = "Setup";
inline constexpr const char* kNoRights =
    "Sie besitzen nicht die nötigen Rechte auf diesem System,\n"
    "um Software installieren, bzw deinstallieren  zu können.\n"
    "Melden Sie sich bitte als Adiministrator oder Hauptbenutzer\n"
    "bei Ihrem System an.\n\nDas Setup wird beendet.";
inline constexpr const char* kUninstallDone = "Das Uninstall wurde erfolgreich ausgeführt.";
inline constexpr const char* kUninstallQuestion =
    "Dieses Uninstall deinstalliert die folgende Komponente:\n\n- '%s'\n\n"
    "Möchten Sie mit der Deinstallation forfahren?";
inline constexpr const char* kWelcomeText = "Möchten Sie mit der Installation fortfahren?";
inline constexpr const char* kCopyingText = "Das Setup kopiert Daten.\nBitte warten...";
inline constexpr const char* kSuccessText = "Das Setup wurde erfolgreich durchgeführt.";
inline constexpr const char* kRequiredSuffix = " (erforderlich)";
inline constexpr const char* kRestartYes = "Ja, Rechner jetzt neu starten";
inline constexpr const char* kRestartNo = "Nein, der Rechner soll manuell neu gestartet werden";
inline constexpr const char* kInitialising = "Initialisierung";

// The numbers of the installer's own failures ("SFX(%d)").
enum class SetupError {
  PackingCopy = 113,
  Uninstall = 630,
  TemporaryDirectory = 657,
  Extraction = 676,
  Installation = 717,
};
inline constexpr int kUnreadableComponent = 1904;  // "INF(%d)"

// "%sDas Setup wird beendet.\n\nFehlercode: SFX(%d)", the system's text for
// the failure in front (ending in a line break, as the system gives it).
std::string SetupErrorText(const std::string& systemText, SetupError error);
// "Ein Fehler ist aufgetreten.\nDas Setup wird beendet.\n\nFehlercode: INF(%d)"
std::string ScriptErrorText(int number);
std::string UninstallQuestionText(const std::string& friendly);

}  // namespace snvsetup
