// The preferences dialog "環境設定": one property list of every environment preference under
// its headings, beside a table of contents of those headings. It edits a copy of the system
// record; only OK writes the copy to the system record's file and applies the settings to all
// windows. The list's hook keeps dependent items enabled or greyed and routes the items that
// need an editor of their own; the environment set's record dialog uses the same hook.
// UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Keys and commands named by the dialog and its callers.
enum : uint32_t {
    PREFS_SPEECH = 32665727,     // whether the speech program is registered and enabled
    PREFS_PLACE = 843806,        // placement key of the dialog
    PREFS_OPEN = 720770,         // "開く": OK, then the settings file in an editor
    PREFS_ID_TOC = 30199,        // the table of contents
    PREFS_ID_HEADER = 30009,
    PREFS_NOTE_KEYS = 6033085,   // notices the hook posts to the list window (WM_ASYNCNOTIFY)
    PREFS_NOTE_FIND = 6035997,
    PREFS_NOTE_SAVE = 6021950,
    PREFS_EDIT_TEXT = 188562241,  // the frame layer's editors of long texts (WM_ASYNCNOTIFY)
    PREFS_EDIT_OTHER = 1225210074,
    PREFS_WORK_TEXT = 26260,      // fields of the editor's work record
    PREFS_WORK_KEY = 328,
};

// Opens the dialog on the preference `item`: 1 when confirmed, 0 when cancelled.
int cfg_prefs_dialog(uint32_t item);
// The hook of the property list (WINHOOKPROC form; data is the edited record): answers the
// list's notices 238808, 438392 and 30474342 with 1, everything else with 0.
int64_t cfg_env_item_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// Edits the long text preference `key` in the frame layer's editor (asked through `window`):
// the current item of `list`, or without a list the system record's field, which is then
// saved. 1 when the text was changed.
int cfg_env_edit_text(uint32_t key, HWND window, HVIEW list);
// After OK on a settings dialog that edited the system record: saves it when it changed and
// applies the settings to all windows.
void prop_settings_save_system(HTEXT system);
