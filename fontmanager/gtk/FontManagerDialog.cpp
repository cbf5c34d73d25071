/*
 * Shows the core's font list in GTK widgets and sends the user's input back to it. The handlers
 * for clicks, keys and the combo box first change list_, then ShowRows copies its state into the
 * store and the selection, so the widgets hold no decisions of their own. The window is built in
 * the constructor, but the fonts are read only when it is first mapped. Applying, cancelling,
 * Escape and closing the window end in Finish, which hides the window and stops the loop that Run
 * may be waiting in.
 */
#include "fontmanager/gtk/FontManagerDialog.h"

#include <string>

#include "fontmanager/core/DataDirectory.h"

namespace fontmanager {

namespace {

// The order has to match the column types given to gtk_list_store_new in BuildList.
enum StoreColumn { ColumnChecked, ColumnHasCheckBox, ColumnMarkup, ColumnCount };

// Windows lays the dialog out in dialog units of its font (MS Sans Serif 8:
// a unit is a quarter of 6 pixels across, an eighth of 13 down); the GTK
// dialog keeps the same proportions.
constexpr int PixelsAcross(int units) { return units * 6 / 4; }
// Whole-number division drops the fraction: 201 units give 2613 / 8 = 326 pixels, and 217 units
// across give 1302 / 4 = 325.
constexpr int PixelsDown(int units) { return units * 13 / 8; }

constexpr int IconSize = 18;  // the rows are as high as the list's 18 x 18 icons

// The list shows its text as Pango markup, so a "&" or "<" in a font's name would otherwise be
// read as markup. GLib allocates the escaped text, which is freed once it has been copied.
std::string Escaped(const std::string& text) {
  gchar* escaped = g_markup_escape_text(text.c_str(), -1);
  std::string result = escaped;
  g_free(escaped);
  return result;
}

// The heading in bold; a font's name with its gender and age beside it.
std::string MarkupOf(const FontRow& row) {
  if ((row.state & RowHeading) != 0) return "<b>" + Escaped(row.text) + "</b>";
  std::string markup = Escaped(VoiceNameOf(row));
  std::string second = SecondLineOf(row);
  if (!second.empty()) markup += "  <span alpha=\"60%\">" + Escaped(second) + "</span>";
  return markup;
}

}  // namespace

FontManagerDialog::FontManagerDialog() { Build(); }

FontManagerDialog::~FontManagerDialog() {
  if (window_ != nullptr) gtk_widget_destroy(window_);
  // gtk_list_store_new gave us a reference besides the one the view holds, so destroying the
  // window does not release the store.
  if (store_ != nullptr) g_object_unref(store_);
}

void FontManagerDialog::Build() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "FontManager");
  gtk_window_set_icon_name(GTK_WINDOW(window_), "audio-speakers");
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_window_set_default_size(GTK_WINDOW(window_), PixelsAcross(217), PixelsDown(201));
  // "map" comes when the window appears on the screen; FillOnFirstShow hangs on it.
  g_signal_connect(window_, "map", G_CALLBACK(OnMap), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), BuildList(), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), BuildButtonRow(), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);

  // GTK accepts a widget as the window's default only if it can be one, so this comes before
  // gtk_window_set_default.
  gtk_widget_set_can_default(applyButton_, TRUE);
  gtk_window_set_default(GTK_WINDOW(window_), applyButton_);
  // This emits "changed" before the fonts are read, and the handler goes on to ShowRows. The store
  // and the view must exist by then, so the combo box is set only after BuildList.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo_), static_cast<gint>(ListChoice::Custom));
}

GtkWidget* FontManagerDialog::BuildList() {
  store_ = gtk_list_store_new(ColumnCount, G_TYPE_BOOLEAN, G_TYPE_BOOLEAN, G_TYPE_STRING);
  listView_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_));
  GtkTreeView* view = GTK_TREE_VIEW(listView_);
  gtk_tree_view_set_headers_visible(view, FALSE);
  gtk_tree_view_set_show_expanders(view, FALSE);
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_SINGLE);
  // OnSelect is asked before a row changes its selection, which lets the core overrule GTK.
  gtk_tree_selection_set_select_function(gtk_tree_view_get_selection(view), OnSelect, this, nullptr);

  // One column: the check box where the core expects the clicks, then the text.
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_expand(column, TRUE);
  GtkCellRenderer* check = gtk_cell_renderer_toggle_new();
  // The box sits centred in its cell, so adding CheckBoxLeft once more on the right leaves the
  // same gap on both sides. The drawn box then lies about where Click tests the x position.
  gtk_cell_renderer_set_fixed_size(check, CheckBoxRight + CheckBoxLeft, IconSize);
  gtk_tree_view_column_pack_start(column, check, FALSE);
  gtk_tree_view_column_add_attribute(column, check, "active", ColumnChecked);
  gtk_tree_view_column_add_attribute(column, check, "visible", ColumnHasCheckBox);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, text, TRUE);
  gtk_tree_view_column_add_attribute(column, text, "markup", ColumnMarkup);
  gtk_tree_view_append_column(view, column);

  gtk_widget_set_has_tooltip(listView_, TRUE);
  g_signal_connect(listView_, "query-tooltip", G_CALLBACK(OnQueryTooltip), this);
  g_signal_connect(listView_, "button-press-event", G_CALLBACK(OnButtonPress), this);
  g_signal_connect(listView_, "key-press-event", G_CALLBACK(OnListKeyPress), this);

  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scrolled), listView_);
  // 175 units down make 2275 / 8 = 284 pixels.
  gtk_widget_set_size_request(scrolled, PixelsAcross(217), PixelsDown(175));
  return scrolled;
}

GtkWidget* FontManagerDialog::BuildButtonRow() {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, PixelsAcross(5));
  gtk_widget_set_margin_start(row, PixelsAcross(5));
  gtk_widget_set_margin_end(row, PixelsAcross(2));
  gtk_widget_set_margin_top(row, PixelsDown(4));
  gtk_widget_set_margin_bottom(row, PixelsDown(4));

  combo_ = gtk_combo_box_text_new();
  for (const char* item : ListChoiceTexts) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo_), item);
  gtk_widget_set_size_request(combo_, PixelsAcross(95), -1);
  g_signal_connect(combo_, "changed", G_CALLBACK(OnComboChanged), this);
  gtk_box_pack_start(GTK_BOX(row), combo_, FALSE, FALSE, 0);

  applyButton_ = gtk_button_new_with_label("Übernehmen");
  cancelButton_ = gtk_button_new_with_label("Abbrechen");
  for (GtkWidget* button : {applyButton_, cancelButton_}) {
    gtk_widget_set_size_request(button, PixelsAcross(50), PixelsDown(14));
  }
  g_signal_connect(applyButton_, "clicked", G_CALLBACK(OnApply), this);
  g_signal_connect(cancelButton_, "clicked", G_CALLBACK(OnCancel), this);
  // Packing from the end starts at the right edge, so the button packed first stands outermost and
  // "Übernehmen" to its left.
  gtk_box_pack_end(GTK_BOX(row), cancelButton_, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(row), applyButton_, FALSE, FALSE, 0);
  return row;
}

void FontManagerDialog::Show() { gtk_widget_show_all(window_); }

void FontManagerDialog::Run() {
  loop_ = g_main_loop_new(nullptr, FALSE);
  Show();
  // If the dialog ended while it was being shown, the quit came before the loop ran and would be
  // lost; without this test the loop would then wait for good.
  if (!finished_) g_main_loop_run(loop_);
  g_main_loop_unref(loop_);
  // Finish tests this pointer, so it must not keep the released loop.
  loop_ = nullptr;
}

void FontManagerDialog::FillOnFirstShow() {
  // A window that is hidden and shown again is mapped again; a second fill would discard the
  // user's checks.
  if (filled_) return;
  filled_ = true;
  list_.Fill(FontDataDirectory());
  ShowRows();
}

// Brings the view in line with list_: store row i stands for font row i. Call it after each change
// to the core's rows.
void FontManagerDialog::ShowRows() {
  const std::vector<FontRow>& rows = list_.Rows();
  GtkTreeModel* model = GTK_TREE_MODEL(store_);
  // Rows are rebuilt only when their number has changed; otherwise they are overwritten in place,
  // so a click does not empty the list and lose its scroll position.
  if (gtk_tree_model_iter_n_children(model, nullptr) != static_cast<gint>(rows.size())) {
    gtk_list_store_clear(store_);
    GtkTreeIter added;
    for (size_t i = 0; i < rows.size(); ++i) gtk_list_store_append(store_, &added);
  }
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(listView_));
  // OnSelect lets a row be deselected at any time but selected only if the core has marked it, so
  // list_ must already hold the new state here.
  gtk_tree_selection_unselect_all(selection);
  GtkTreeIter iter;
  gboolean valid = gtk_tree_model_get_iter_first(model, &iter);
  for (size_t i = 0; valid && i < rows.size(); ++i, valid = gtk_tree_model_iter_next(model, &iter)) {
    const FontRow& row = rows[i];
    gtk_list_store_set(store_, &iter, ColumnChecked, (row.state & RowChecked) != 0, ColumnHasCheckBox,
                       (row.state & RowHeading) == 0, ColumnMarkup, MarkupOf(row).c_str(), -1);
    if ((row.state & RowSelected) != 0) gtk_tree_selection_select_iter(selection, &iter);
  }
  // The cursor follows, for the keyboard and for screen readers.
  if (size_t selected = list_.SelectedRow(); selected != 0) {
    // Zero means no selection here, and the cursor then stays where it is. Setting the cursor also
    // tries to select its row, which OnSelect allows because the core has marked that row.
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(selected), -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(listView_), path, nullptr, FALSE);
    gtk_tree_path_free(path);
  }
}

void FontManagerDialog::ShowChoice() {
  // Setting the combo box emits "changed" at once. Without the flag OnComboChanged would apply the
  // choice to the rows again, as if the user had picked it, and could undo the click that led
  // here.
  showingChoice_ = true;
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo_), static_cast<gint>(list_.Choice()));
  showingChoice_ = false;
}

void FontManagerDialog::Finish() {
  finished_ = true;
  // The window is only hidden, so the widgets and the result can still be read until the
  // destructor destroys it.
  gtk_widget_hide(window_);
  // There is no loop when the caller used Show and watches Finished() instead.
  if (loop_ != nullptr) g_main_loop_quit(loop_);
}

GdkRectangle FontManagerDialog::RowArea(size_t row) const {
  GdkRectangle area{0, 0, 0, 0};
  GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
  // Without a column GTK fills in only the vertical position and the height, so x and width remain
  // 0. The position is relative to the scrolled window and changes as the list scrolls.
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(listView_), path, nullptr, &area);
  gtk_tree_path_free(path);
  return area;
}

gboolean FontManagerDialog::OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self) {
  auto* dialog = static_cast<FontManagerDialog*>(self);
  GtkTreeView* view = GTK_TREE_VIEW(widget);
  // A quick second click sends an ordinary press and then a double-click event; only the press
  // counts, so two clicks act twice. The window test makes sure that x and y are in the
  // coordinates the row lookup expects.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY ||
      event->window != gtk_tree_view_get_bin_window(view)) {
    return FALSE;
  }
  // Returning TRUE keeps GTK's own click handling from running, so the focus has to be taken here.
  gtk_widget_grab_focus(widget);
  GtkTreePath* path = nullptr;
  if (!gtk_tree_view_get_path_at_pos(view, static_cast<gint>(event->x), static_cast<gint>(event->y), &path, nullptr,
                                     nullptr, nullptr)) {
    // A click below the last row is swallowed too, or GTK would act on it.
    return TRUE;
  }
  // The store is flat, so the first index of the path is the row number.
  size_t row = static_cast<size_t>(gtk_tree_path_get_indices(path)[0]);
  gtk_tree_path_free(path);
  dialog->list_.Click(row, static_cast<int>(event->x));
  dialog->ShowRows();
  dialog->ShowChoice();
  return TRUE;
}

gboolean FontManagerDialog::OnQueryTooltip(GtkWidget* widget, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                                           gpointer self) {
  auto* dialog = static_cast<FontManagerDialog*>(self);
  GtkTreeView* view = GTK_TREE_VIEW(widget);
  GtkTreePath* path = nullptr;
  // This converts x and y in place and, for keyboard tooltips, takes the cursor row. The path it
  // returns belongs to us and is freed below.
  if (!gtk_tree_view_get_tooltip_context(view, &x, &y, keyboard, nullptr, &path, nullptr)) return FALSE;
  std::string tip = dialog->list_.Tip(static_cast<size_t>(gtk_tree_path_get_indices(path)[0]));
  if (!tip.empty()) {
    gtk_tooltip_set_text(tooltip, tip.c_str());
    // Ties the tip to its row, so that it is looked up afresh when the pointer moves to another
    // one.
    gtk_tree_view_set_tooltip_row(view, tooltip, path);
  }
  gtk_tree_path_free(path);
  return tip.empty() ? FALSE : TRUE;
}

void FontManagerDialog::OnComboChanged(GtkComboBox* combo, gpointer self) {
  auto* dialog = static_cast<FontManagerDialog*>(self);
  gint active = gtk_combo_box_get_active(combo);
  // A negative index means that no entry is active, which is not a ListChoice.
  if (dialog->showingChoice_ || active < 0) return;
  dialog->list_.Choose(static_cast<ListChoice>(active));
  dialog->ShowRows();
}

void FontManagerDialog::OnApply(GtkButton*, gpointer self) {
  auto* dialog = static_cast<FontManagerDialog*>(self);
  // The result is stored before Finish, so Applied() is set by the time Run returns.
  dialog->applied_ = RegisterCheckedRows(dialog->list_.Rows());
  dialog->Finish();
}

void FontManagerDialog::OnCancel(GtkButton*, gpointer self) { static_cast<FontManagerDialog*>(self)->Finish(); }

void FontManagerDialog::OnMap(GtkWidget*, gpointer self) { static_cast<FontManagerDialog*>(self)->FillOnFirstShow(); }

gboolean FontManagerDialog::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<FontManagerDialog*>(self)->Finish();
  // TRUE stops GTK from destroying the window, which the destructor still has to do.
  return TRUE;
}

// The core decides which row is selected; GTK's own choices (the cursor
// row on focus) are refused.
gboolean FontManagerDialog::OnSelect(GtkTreeSelection*, GtkTreeModel*, GtkTreePath* path, gboolean selected,
                                     gpointer self) {
  // The flag tells the row's present state: TRUE means it is about to be deselected, which
  // ShowRows needs for clearing the old selection.
  if (selected) return TRUE;
  const std::vector<FontRow>& rows = static_cast<FontManagerDialog*>(self)->list_.Rows();
  size_t row = static_cast<size_t>(gtk_tree_path_get_indices(path)[0]);
  return row < rows.size() && (rows[row].state & RowSelected) != 0;
}

// Up and Down move the selection, Space checks, Enter is "Übernehmen": the
// list works without a mouse.
gboolean FontManagerDialog::OnListKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* dialog = static_cast<FontManagerDialog*>(self);
  switch (event->keyval) {
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      dialog->list_.MoveSelection(-1);
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      dialog->list_.MoveSelection(1);
      break;
    case GDK_KEY_space:
      dialog->list_.ToggleSelected();
      break;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:  // as in a Windows dialog: the default button
      // This clicks "Übernehmen" and so runs OnApply, which hides the dialog; there is nothing
      // left to redraw.
      gtk_window_activate_default(GTK_WINDOW(dialog->window_));
      return TRUE;
    default:
      // Other keys, such as Tab, keep their usual GTK meaning.
      return FALSE;
  }
  dialog->ShowRows();
  dialog->ShowChoice();
  return TRUE;
}

// Escape is "Abbrechen", as in a Windows dialog.
gboolean FontManagerDialog::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  // The window gets a key before the focused list does, so everything but Escape must be passed on
  // for OnListKeyPress to see it.
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  static_cast<FontManagerDialog*>(self)->Finish();
  return TRUE;
}

}  // namespace fontmanager
