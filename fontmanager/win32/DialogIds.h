#pragma once

// The font manager's dialog resource and its controls; the buttons are
// IDOK ("Übernehmen") and IDCANCEL ("Abbrechen").
#define IDD_FONTMANAGER 102
#define IDC_FONTLIST 1001
#define IDC_CHOICE 1007
