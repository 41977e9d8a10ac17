// The first-run set-up at every start (the recorded set-up level against the built-in one, a
// fresh set-up on request, the first-start steps) and the application of changed settings to
// every window. UI thread only.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// The set-up level built into this version.
constexpr int32_t APP_SETUP_LEVEL = 877;
// The view settings records' level.
constexpr int32_t APP_VIEWSET_LEVEL = 102;

// Keys of the system record the set-up reads and writes.
enum : uint32_t {
    SETUP_STATE = 32172676,       // 2 asks for a fresh set-up, 1 first-start steps pending
    SETUP_LEVEL = 1339510647,     // set-up level last run
    SETUP_KEEP = 5922,            // kept across a fresh set-up
    SETUP_VIEWLEVEL = 1339498200, // level of the view settings records
    SETUP_FIRSTOPTS = 18347,      // bit 0 delete the session file, bit 8 upgrade the presets
    SETUP_FIRSTDONE = 1151164661, // 1 once the first-start steps ran
    SETUP_OPTWINDOW = 1046825114, // the optional window of that kind is to be open
};
// Flags of app_setup.
enum : int { SETUP_START = 1, SETUP_CHANGED = 2 };

// While the set-up runs (the macro subsystem reads it).
extern uint8_t app_setup_running;
// The running system's delete-session flag (first-start option bit 0).
extern uint8_t app_delete_session;

// SETUP_START: version check, fresh set-up and first-start steps; SETUP_CHANGED: the optional
// window opened or closed as the settings say. Always loads the preferences of the system
// record. 1 when a set-up or the first-start steps ran.
int app_setup(int flags);
// Compiles and registers the standard macro library sources that exist; 1 on success. A source
// that does not compile shows "標準マクロの登録エラー" and gives 0.
int app_compile_stdlib(HTEXT sysrec);
// The settings changed: set-up with SETUP_CHANGED (flag 1 stops there), caches dropped and the
// window (null: every application window) told to read its settings again.
void app_settings_changed(int flags, HWND w);
// 1 whatever it is given.
int app_true(const void* arg);
// app_settings_changed(0, null), then the function-key guide refreshed.
void app_apply_settings();
// Tests: the calls of app_apply_settings since the last clear.
int app_apply_settings_count();
void app_apply_settings_clear();

// The settings files a fresh set-up deletes, each after its "qk://" twin; null-terminated.
extern const char* const app_setup_files[];
// The standard macro library's sources, in compile order; null-terminated.
extern const char* const app_stdlib_sources[];
