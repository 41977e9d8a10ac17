// History lists: one work text of lines per list, newest first, kept as the file
// "id<name>.hst" of the configuration folder (internal code, CR LF) and cut to the
// list's limit when saved. A list opened for changing holds its file open under a
// shared lock and is written when its text is released after a change.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Lists the base library itself uses.
enum : uint32_t {
    HIST_RECENTFILES = 10463312,
    HIST_RECENTFOLDERS = 388556550,
    HIST_RECENTPROJECTS = 998165072,
    HIST_STRINGS = 25362,         // used strings
    HIST_SEARCH = 1157325524,     // search strings; every entry also goes to HIST_STRINGS
    HIST_FILTERS = 608519,        // file filters
    HIST_SHORT = 188547968,       // the list kept to 49 entries
};

// Identifiers the exit erase reads or touches.
enum : uint32_t {
    HIST_SETTING_ERASE = 201939536,  // system setting: bit 0 erases the histories at exit
    HIST_CLIPLOG = 155860,           // the clipboard log, "id<name>.log"
    HIST_COND_MODE = 373312957,      // fields of the saved search conditions that stay
    HIST_COND_FLAGS = 10369804,
};

// The history dialog: its frame's identifier, the results of its buttons, and the flag
// of hist_dialog that adds the CLEAR button.
enum : uint32_t {
    HIST_DIALOG = 15795090,
    HB_OPEN = 720770,
    HB_EDIT = 238808,
    HB_GC = 255,
    HB_CLEAR = 5605254,
    HB_SHOW = 897395,  // shows the caret line in a message box; the dialog stays
    HD_CLEAR = 0x80,
};

// Flags of hist_open.
enum : uint32_t {
    HO_CHANGE = 0x1,  // for changing: file held open, written on release after a change
    HO_NOLOAD = 0x2,  // an empty list (its file is named, not read)
};

// Flags of hist_add_ex.
enum : uint32_t {
    HA_WHOLE = 0x1,  // compare whole lines
    HA_FIELD = 0x2,  // look up by the entry's first field, store the entry itself
};

// The list as a new text (the caller releases it), or null when it cannot be loaded.
// Without HO_CHANGE the list is read-only.
HTEXT hist_open(uint32_t id, uint32_t flags);
// Logical position of the start of the line that holds the entry (a string or a text's
// current line), or -1.
int64_t hist_find(HTEXT list, const void* entry, int whole);
int64_t hist_find_default(HTEXT list, const void* entry);
// Puts the entry at the top; 1 when the line was written.
int hist_add_ex(HTEXT list, const void* entry, uint32_t flags);
int hist_add(HTEXT list, const void* entry);
// Opens list id for changing, adds the entry's first field and releases (writes) it.
int hist_add_by_id(uint32_t id, const void* entry);
// Called when a list text is freed: writes it when its file is held open and it changed.
void hist_close(HTEXT list);
// A changed list is cut to its limit and saved to its file; 1 when nothing was to be
// written or the save succeeded, 0 when the save failed.
int hist_save(HTEXT list);
// Records an opened file in the recent files and its folder in the recent folders.
void hist_record_file(const void* path);
// At exit, when bit 0 of HIST_SETTING_ERASE is on: deletes the files of the lists erased
// at exit and the clipboard log, and cuts the saved search conditions to their mode and
// flags. Does nothing otherwise.
void hist_erase_all();
// The same at exit; a clear request still pending is dropped.
void hist_exit();
// 1 for the lists compared with case.
int hist_is_string_list(HTEXT list);
// Line number L at which a list is cut when saved (L - 1 entries stay).
int64_t hist_limit(uint32_t id);

// ---- The history dialog ----
// Shows list id in the history dialog and returns the chosen entry's line as a new text, or
// null. With button given the dialog also offers OPEN, EDIT and GC, whose identifier comes
// back there (the result is then null); flags HD_CLEAR adds CLEAR, and the flags go on to
// hist_add_ex, which moves the chosen entry to the top. Null at once while a history dialog
// is open or when the list cannot be loaded.
HTEXT hist_dialog(uint32_t id, const void* title, uint32_t* button, uint32_t flags);
HTEXT hist_dialog_simple(uint32_t id, const void* title);
// The dialog of the list with its own title and no buttons or flags.
HTEXT hist_dialog_noname(uint32_t id);
HTEXT hist_dialog_opts(uint32_t id, const void* title, uint32_t flags);  // macros
// The recent files (HIST_RECENTFILES) or recent projects dialog with its buttons: OPEN runs
// the open command (posted to the view's window, else the filer's), EDIT opens the list's
// own file in the internal code, GC drops the lines whose files are gone; a chosen entry is
// opened (recent files) or goes to the project opener.
void hist_recent_dialog(HVIEW v, uint32_t id);
void hist_recent_files(HVIEW v);
void hist_recent_projects(HVIEW v);
// Picks from the recent folders and opens the chosen folder.
void hist_open_recent_folder();
// What opens files for the dialogs (app_open_file); tests hand their own. Null restores
// app_open_file; the old one is returned.
typedef HWND (*HISTOPENPROC)(const void* path, const void* switches);
HISTOPENPROC hist_setopener(HISTOPENPROC proc);

// ---- Clearing a list a little later ----
// Asks, from timer 83 of the main timer window, whether to clear list id. 1 when the
// request was taken or id is pending already, 0 while another id is pending.
int hist_clear_request(uint32_t id);
// What the main timer window does on its timer 83: waits while a popup window is open;
// otherwise kills the timer and, with a request pending, asks and on yes empties the list.
// The request is forgotten either way.
void hist_clear_tick();
// The pending list id, 0 when none.
uint32_t hist_clear_pending();
