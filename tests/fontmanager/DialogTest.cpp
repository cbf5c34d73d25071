/*
 * Drives the GTK dialog from outside: clicks and key presses go in, and the tests read back the
 * row states, the shown check boxes, the combo text and the registry tokens. Open must come first,
 * since the helpers need widgets that are on the display. The tests wait with PumpUntil for the
 * effect of their input before they compare further. Apply and cancel both finish the dialog, but
 * only apply leaves a result in Applied.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "fontmanager/gtk/FontManagerDialog.h"
#include "tests/fontmanager/FontManagerFixture.h"
#include "tests/fontmanager/XvfbDisplay.h"

namespace fontmanager {
namespace {

constexpr uint32_t FemaleAdult = 0x00120000;

// The dialog on the private display over two fonts, one voice of another
// vendor registered; clicks go through the X server as a user's would.
class DialogTest : public FontManagerFixture {
 protected:
  void SetUp() override {
    FontManagerFixture::SetUp();
    WriteFonts({{"Varena (de)", FemaleAdult}, {"Sonvel Bernd", 0x00210000}});
    SetEnginePath(reg::Root::CurrentUser, fonts_);
    AddToken({"Microsoft Hedda", "Microsoft"});
  }

  void Open(FontManagerDialog& dialog) {
    dialog.Show();
    // Three rows are the heading and the two fonts; the view must also be mapped, as a click needs
    // a window on the display. A failed ASSERT here leaves only Open, not the test.
    ASSERT_TRUE(
        PumpUntil([&] { return dialog.List().Rows().size() == 3 && gtk_widget_get_mapped(dialog.ListView()); }));
  }

  // Rows are looked up by name because the fonts come in the file system's order; row 0 is the
  // heading. ASSERT needs a void function, so a missing voice is recorded with ADD_FAILURE and 0
  // is returned.
  static size_t RowOf(const FontManagerDialog& dialog, const std::string& voice) {
    for (size_t row = 1; row < dialog.List().Rows().size(); ++row) {
      if (VoiceNameOf(dialog.List().Rows()[row]) == voice) return row;
    }
    ADD_FAILURE() << voice << " is not listed";
    return 0;
  }

  static void ClickCheckBox(const FontManagerDialog& dialog, size_t row) {
    GdkRectangle area = dialog.RowArea(row);
    ClickAt(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(dialog.ListView())), (CheckBoxLeft + CheckBoxRight) / 2,
            area.y + area.height / 2);
  }

  static void ClickButton(GtkWidget* button) {
    // A GtkButton takes its input on a separate event window; the click goes to its middle.
    GdkWindow* window = gtk_button_get_event_window(GTK_BUTTON(button));
    ClickAt(window, gdk_window_get_width(window) / 2, gdk_window_get_height(window) / 2);
  }

  static std::string ComboText(const FontManagerDialog& dialog) {
    // The text is a fresh copy to be freed with g_free, or null without an active entry, which
    // g_free accepts.
    gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(dialog.Combo()));
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
  }

  // Reads column 0 of the tree model behind the view, not the state in List(), so a test can
  // compare the two. A row that does not exist counts as unchecked.
  static bool IsShownChecked(const FontManagerDialog& dialog, size_t row) {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(dialog.ListView()));
    GtkTreeIter iter;
    gboolean checked = FALSE;
    if (gtk_tree_model_iter_nth_child(model, &iter, nullptr, static_cast<gint>(row))) {
      gtk_tree_model_get(model, &iter, 0, &checked, -1);
    }
    return checked != FALSE;
  }
};

TEST_F(DialogTest, ShowsItsControlsAndTexts) {
  FontManagerDialog dialog;
  Open(dialog);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog.Window())), "FontManager");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(dialog.ApplyButton())), "Übernehmen");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(dialog.CancelButton())), "Abbrechen");
  EXPECT_EQ(ComboText(dialog), "Benutzerdefiniert");
  EXPECT_EQ(dialog.List().Rows()[0].text, "SonvelFonts®");
  EXPECT_TRUE(gtk_widget_has_default(dialog.ApplyButton()));
  SaveScreenshot("fontmanager-gtk-dialog");
}

TEST_F(DialogTest, CheckBoxClickAndUebernehmenWriteTheToken) {
  FontManagerDialog dialog;
  Open(dialog);
  size_t varena = RowOf(dialog, "Varena (de)");
  ClickCheckBox(dialog, varena);
  ASSERT_TRUE(PumpUntil([&] { return (dialog.List().Rows()[varena].state & RowChecked) != 0; }));
  EXPECT_TRUE(IsShownChecked(dialog, varena));
  EXPECT_EQ(ComboText(dialog), "Benutzerdefiniert");  // one of two checked
  SaveScreenshot("fontmanager-gtk-checked");

  ClickButton(dialog.ApplyButton());
  ASSERT_TRUE(PumpUntil([&] { return dialog.Finished(); }));
  ASSERT_TRUE(dialog.Applied());
  EXPECT_TRUE(dialog.Applied()->Succeeded());
  // The other vendor's token survives and only the checked font is added; the unchecked one gets
  // no token.
  EXPECT_EQ(Tokens(),
            (std::vector<std::string>{"Microsoft Hedda|Microsoft|(none)|(none)", "Varena (de)|Tervane|Female|Adult"}));
}

TEST_F(DialogTest, ClickBesideTheBoxSelectsAndComboFollowsChecks) {
  FontManagerDialog dialog;
  Open(dialog);
  size_t bernd = RowOf(dialog, "Sonvel Bernd");
  GdkRectangle area = dialog.RowArea(bernd);
  // 60 lies to the right of the check box. The combo starts on the custom entry although nothing
  // is checked; the click makes the list work out the choice anew.
  ClickAt(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(dialog.ListView())), 60, area.y + area.height / 2);
  ASSERT_TRUE(PumpUntil([&] { return (dialog.List().Rows()[bernd].state & RowSelected) != 0; }));
  EXPECT_FALSE(IsShownChecked(dialog, bernd));
  EXPECT_EQ(ComboText(dialog), "Alle ausschalten");  // nothing checked
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(dialog.ListView()));
  GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(bernd), -1);
  EXPECT_TRUE(gtk_tree_selection_path_is_selected(selection, path));
  gtk_tree_path_free(path);
}

TEST_F(DialogTest, KeyboardSelectsAndChecksAndEnterApplies) {
  FontManagerDialog dialog;
  Open(dialog);
  gtk_window_present(GTK_WINDOW(dialog.Window()));
  gtk_widget_grab_focus(dialog.ListView());
  // Key presses go to the focused widget of the active window, so both must be settled before the
  // first key.
  ASSERT_TRUE(PumpUntil(
      [&] { return gtk_widget_has_focus(dialog.ListView()) && gtk_window_is_active(GTK_WINDOW(dialog.Window())); }));
  PressKey(GDK_KEY_Down);
  PressKey(GDK_KEY_Down);
  PressKey(GDK_KEY_space);
  ASSERT_TRUE(PumpUntil([&] { return (dialog.List().Rows()[2].state & RowChecked) != 0; }));
  EXPECT_EQ(dialog.List().SelectedRow(), 2u);
  EXPECT_TRUE(IsShownChecked(dialog, 2));
  PressKey(GDK_KEY_Return);  // the default button
  ASSERT_TRUE(PumpUntil([&] { return dialog.Finished(); }));
  ASSERT_TRUE(dialog.Applied());
  // Row 2 holds whichever font the file system listed second, so the expected name is taken from
  // the row.
  EXPECT_EQ(dialog.Applied()->written, std::vector<std::string>{VoiceNameOf(dialog.List().Rows()[2])});
}

TEST_F(DialogTest, AllOnChecksEveryRowAndAbbrechenWritesNothing) {
  FontManagerDialog dialog;
  Open(dialog);
  // The enum value is used as the entry's position, so the combo's entries must keep the order of
  // ListChoice.
  gtk_combo_box_set_active(GTK_COMBO_BOX(dialog.Combo()), static_cast<gint>(ListChoice::AllOn));
  ASSERT_TRUE(PumpUntil([&] { return IsShownChecked(dialog, 1) && IsShownChecked(dialog, 2); }));
  ClickButton(dialog.CancelButton());
  ASSERT_TRUE(PumpUntil([&] { return dialog.Finished(); }));
  EXPECT_FALSE(dialog.Applied());
  EXPECT_EQ(Tokens(), std::vector<std::string>{"Microsoft Hedda|Microsoft|(none)|(none)"});
}

}  // namespace
}  // namespace fontmanager
