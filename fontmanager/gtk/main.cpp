// fontmanager: registers the speech fonts of the engine's data directory as
// SAPI voices. "/s" registers every known font without a window (a
// package's post-install step), "/s /u" removes this product's voices, and
// anything else opens the dialog.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fontmanager/core/CommandLine.h"
#include "fontmanager/core/Registration.h"
#include "fontmanager/core/SilentRun.h"
#include "fontmanager/gtk/FontManagerDialog.h"
#include "platform/window/TopLevelWindow.h"

namespace {

int Report(const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) std::fprintf(stderr, "fontmanager: %s\n", problem.c_str());
  return problems.empty() ? 0 : 1;
}

// After "Übernehmen": a token that could not be written is not passed over
// in silence.
void ShowProblems(const std::vector<std::string>& problems) {
  std::string details;
  for (const std::string& problem : problems) details += problem + "\n";
  GtkWidget* message = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                                              "Nicht alle Stimmen konnten eingetragen werden.");
  gtk_window_set_title(GTK_WINDOW(message), "FontManager");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(message), "%s", details.c_str());
  gtk_dialog_run(GTK_DIALOG(message));
  gtk_widget_destroy(message);
}

int RunDialog(int& argc, char**& argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "fontmanager: cannot open the display; use /s to register the voices without a window\n");
    return 1;
  }
  fontmanager::FontManagerDialog dialog;
  dialog.Run();
  if (!dialog.Applied()) return 0;
  std::vector<std::string> problems = fontmanager::DescribeProblems(*dialog.Applied());
  if (!problems.empty()) ShowProblems(problems);
  return Report(problems);
}

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += std::string(i > 1 ? " " : "") + argv[i];

  if (platform::window::BringToFront("FontManager")) return 0;
  fontmanager::RunMode mode = fontmanager::ModeFromCommandLine(commandLine);
  if (mode != fontmanager::RunMode::Dialog) return Report(fontmanager::RunSilently(mode));
  return RunDialog(argc, argv);
}
