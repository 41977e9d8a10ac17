// The application's own facts that dialogs show: its name, version, build date and update page.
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

// The application's name, its version string and the build date.
extern const char APP_NAME[];
extern const char APP_VERSION[];
extern const char APP_BUILD_DATE[];
