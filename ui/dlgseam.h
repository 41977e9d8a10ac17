// What dialogs ask of parts that are not built yet. Each goes when its own part lands.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The version-update page.
extern const char DLG_VERUP_PAGE[];

// SEAM (system settings record): the UI state word of its runtime part; start-up sets bit 1
// (0x2), which the about dialog reads. Replace with the settings store's own word.
extern uint16_t app_ui_state;
// The application's name, its version string and the build date.
extern const char APP_NAME[];
extern const char APP_VERSION[];
extern const char APP_BUILD_DATE[];
