#pragma once

// The dialog resources of SnvSetup and their controls.
#define IDD_COMPONENTS 102
#define IDD_INITIALISING 104
#define IDD_SUCCESS 105
#define IDD_RESTART 106
#define IDD_COPYING 107
#define IDD_WELCOME 110

#define IDC_FRIENDLY 1001
#define IDC_PAGE_ICON 1002
#define IDC_COMPONENT_LIST 1003
#define IDC_TITLE 1004
#define IDC_OPTION_FIRST 1010  // four check boxes: 1010 to 1013
#define IDC_RESTART_YES 1020
#define IDC_RESTART_NO 1021

#define IDI_SETUP 1
