// The rules of the settings dialogs per kind: the class callbacks a settings set carries
// (770367) keep the record dialog's property list consistent by enabling and disabling items
// from the values of others. Each is a message hook on the list's window with the set as user
// data; it reacts to WM_PROPCMD with PROPEV_LOADED (every rule) or PROPEV_CHANGED (the rules of
// the current item's key). In a grouped list (a sectioned record) a change checks the caret's
// group, a fill the newest group at once and every group on the next tick.
// Also here: the small dialogs the settings dialogs share (the filter over a property list, the
// record name) and two fixes of their parts. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Messages and ids the callbacks take besides WM_PROPCMD's notices.
enum : uint32_t {
    CFGR_NEWRECORD = 18347,       // WM_PROPCMD: a new section was added
    CFGR_TIMER = 99,              // the preview timer of the view and paragraph kinds
    CFGR_TIMER_MS = 300,
    CFGR_PREVIEW_ID = 30199,      // the dialog's preview view
    CFGR_LIST_ID = 30200,         // the property list (and the filter's field)
    CFGR_PANE_ID = 30000,
    CFGR_FIELD_KIND = 1157325524, // control kind of the filter field
    CFGR_INDEX = 15775116,        // the filter dialog's INDEX button
    CFGR_INDEX_REQUEST = 4360,    // request field of the index dialog
    CFGR_INDEX_WHAT = 18540945,
    CFGR_INDEX_CHOICE = 292108,   // the chosen entry's text in the request
    CFGR_BACKGROUND = 207155279,
};

// Class callbacks: 1 when they handled an item notice, else 0.
int64_t cfg_view_dlg_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* set);
int64_t cfg_color_dlg_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* set);
int64_t cfg_search_dlg_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* set);
int64_t cfg_sort_dlg_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* set);
int64_t cfg_para_dlg_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* set);

// The filter ("絞り込み") over the property list (30200 in the pane 30000) of a settings
// dialog window: typing narrows the list at once; OK keeps the filter (1), closing removes it
// (0), INDEX picks a condition from the index dialog (CFGR_INDEX). 0 when the window has no
// such list.
int64_t cfg_filter_dialog(HWND window);
// The filter dialog's hook (user data: the list view): a changed field text becomes the list's
// filter, an empty one removes it.
int64_t cfg_filter_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* list);
// Asks for the record's name ("Subject:") until it does not begin with a period; 1 when a name
// was confirmed (and written), 0 when cancelled (the record unchanged).
int cfg_name_dialog(HTEXT record);
// The message that refuses such a name.
extern const char cfg_name_noperiod[];
// A white background (0xFFFFFF) in the view's display settings becomes 0xF8F8F8 and the view is
// reloaded; anything else is left alone.
void cfg_dialog_bg_fix(HVIEW view);
// The settings list's two extra menu lines (item menu, clear) for the FILE, VIEW and PRINT
// kinds, appended to the menu text; other kinds add nothing.
void cfg_list_menu_extra(HTEXT menu, HTEXT set);
