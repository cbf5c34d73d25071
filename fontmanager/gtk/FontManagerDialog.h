#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "fontmanager/core/FontList.h"
#include "fontmanager/core/Registration.h"

// The font manager's dialog in GTK 3: the list of fonts with its heading
// row and check boxes, the combo box, "Übernehmen" and "Abbrechen", all
// decided by the core's FontList. The list is filled when the dialog is
// first shown.

namespace fontmanager {

class FontManagerDialog {
 public:
  FontManagerDialog();
  ~FontManagerDialog();
  FontManagerDialog(const FontManagerDialog&) = delete;
  FontManagerDialog& operator=(const FontManagerDialog&) = delete;

  // Shows the dialog and returns when it ends.
  void Run();
  // Shows the dialog; Finished() tells when it has ended.
  void Show();
  bool Finished() const { return finished_; }
  // Set once "Übernehmen" has written the tokens.
  const std::optional<RegistrationResult>& Applied() const { return applied_; }

  const FontList& List() const { return list_; }
  GtkWidget* Window() const { return window_; }
  GtkWidget* ListView() const { return listView_; }
  GtkWidget* Combo() const { return combo_; }
  GtkWidget* ApplyButton() const { return applyButton_; }
  GtkWidget* CancelButton() const { return cancelButton_; }
  // The area of a row in the list's own window (left edge 0).
  GdkRectangle RowArea(size_t row) const;

 private:
  void Build();
  GtkWidget* BuildList();
  GtkWidget* BuildButtonRow();
  void FillOnFirstShow();
  void ShowRows();
  void ShowChoice();
  void Finish();

  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnQueryTooltip(GtkWidget* widget, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                                 gpointer self);
  static void OnComboChanged(GtkComboBox* combo, gpointer self);
  static void OnApply(GtkButton* button, gpointer self);
  static void OnCancel(GtkButton* button, gpointer self);
  static void OnMap(GtkWidget* widget, gpointer self);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnSelect(GtkTreeSelection* selection, GtkTreeModel* model, GtkTreePath* path, gboolean selected,
                           gpointer self);
  static gboolean OnListKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);

  FontList list_;
  GtkWidget* window_ = nullptr;
  GtkWidget* listView_ = nullptr;
  GtkListStore* store_ = nullptr;
  GtkWidget* combo_ = nullptr;
  GtkWidget* applyButton_ = nullptr;
  GtkWidget* cancelButton_ = nullptr;
  bool filled_ = false;
  bool showingChoice_ = false;
  bool finished_ = false;
  std::optional<RegistrationResult> applied_;
  GMainLoop* loop_ = nullptr;
};

}  // namespace fontmanager
