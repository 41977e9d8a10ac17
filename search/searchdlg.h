// The search and replace dialog: one procedure builds every search-like dialog (search, replace,
// identifier replace, batch replace, filter, multi-file search, the compact search of side
// lists). It works on a copy of a conditions record, which replaces the record only when the
// dialog is accepted, and returns the packed identifier of what to do next (0: nothing).
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Dialog kinds (packed command identifiers).
enum : uint32_t {
    SDLG_SEARCH = 1157325524,
    SDLG_SEARCH_BACK = 1157325532,
    SDLG_SEARC1 = 1157325544,
    SDLG_SEARCH_KEEP = 35716580,
    SDLG_SEARCH_IDENT = 38923276,
    SDLG_WGET = 1082360,
    SDLG_COUNT = 1154294264,
    SDLG_SEARCH_MENU = 32063244,
    SDLG_REPLACE = 1115826305,
    SDLG_REPLACE_ALL = 1115826301,
    SDLG_REPLACE_NOCONF = 1115826309,
    SDLG_REPLACE_CONF = 1115826317,
    SDLG_BATCH = 1115826313,
    SDLG_IDENT_REPLACE = 1115834800,
    SDLG_IDENT_REPLACE_WORD = 1421717223,
    SDLG_REPLACE_KEEP = 35715756,
    SDLG_REPLACE_MENU = 30995340,
    SDLG_REPLACE_AGAIN = 1115826303,
    SDLG_FILTER = 378499590,
    SDLG_FILTER_FOLDERS = 608160,
    SDLG_GREP = 350116,
    SDLG_EDIT = 128701988,
    SDLG_FILTER_ASK = 1285198292,
    SDLG_REOPEN = 159932,  // search_dialog_proc: open again in the other mode
};

// Buttons and commands the dialog returns or reads.
enum : uint32_t {
    SDB_OK = 551,
    SDB_CANCEL = 183735408,
    SDB_ALL = 1740,
    SDB_PRE = 21389,
    SDB_EXEC = 264567,
    SDB_HIST = 385616,
    SDB_HIGH = 385172,
    SDB_STD = 25348,
    SDB_RPLSCR = 1115849646,
    SDB_FILTEX = 378499596,
    SDB_SCHALL = 1154271180,
    SDB_SCHBDV = 1154272198,
    SDB_SCHREF = 1154292954,
    SDB_SCHGR = 32063310,
    SDB_REFER = 30474342,
    SDB_WGET = 1082360,
    SDB_FILTER = 378499590,
};

// Options record fields.
enum : uint32_t {
    SDO_TITLE = 34038581,
    SDO_FOLDERS = 608160,
    SDO_HIGH = 385172,
    SDO_REPLACE = 1115826305,
    SDO_FILTER = 378499590,
    SDO_PREV = 770026,
    SDO_PROPERTY = 29078825,
    SDO_COMPACT = 15775116,
    SDO_PRESET = 15791240,
};

// Controls of the dialog.
enum : int {
    SDC_BUTTONS = 30290,
    SDC_FIND = 30200,
    SDC_REPLACE = 30201,
    SDC_MASK = 30202,
    SDC_MODE = 30203,
    SDC_OPTIONS = 30204,
    SDC_ROW2 = 30205,
    SDC_LABELS = 30199,
};

// Conditions field of the file mask of a multi-file search.
constexpr uint32_t SCF_MASK = 608519;
// The replace history list and the identifier-replace history list.
constexpr uint32_t SDLG_HIST_REPLACE = 1115826305, SDLG_HIST_IDENT = 1115834800, SDLG_HIST_SEARCH = 1157325524;

// What one opening shows, worked out from the kind, the options and the view.
struct SDLGPARTS {
    std::string title;
    std::string oklabel;   // empty: "OK"
    std::string buttons;   // lines added to the button row
    std::string row2;      // the second button row, empty when none
    std::string labels;
    bool findfield, replfield, maskfield, modes;
    std::string options;   // check-box lines of the option group, empty when none
};
SDLGPARTS search_dialog_parts(uint32_t kind, HVIEW v, HTEXT options, HTEXT cond);

uint32_t search_dialog(uint32_t kind, HTEXT doc, HTEXT options, HTEXT cond);
// The dialog of a kind on a record holding the conditions (the Explorer's filter and replace):
// a new empty text when it was accepted, null when cancelled. The advanced patterns are edited in
// their settings dialog, not here: null.
HTEXT search_dialog(HTEXT record, uint32_t mode);
HTEXT search_dialog0(HTEXT record);
uint32_t search_dialog_default(HTEXT doc, HTEXT options, HTEXT cond);
uint32_t search_dialog_proc(uint32_t kind, HTEXT doc, HTEXT options, HTEXT cond);
// Fills the copy from the selection or the run of characters at the caret; the newest search
// history entry when nothing was taken and the copy has no search text.
void search_take_selection(HTEXT doc, HTEXT copy, int replace);
// Fills the copy from a history entry (search: text TAB flags; replace: text TAB replacement TAB
// flags TAB options).
void search_history_fill(HTEXT copy, HWND pane, const char* entry, int replace);
// The dialog open now, or null.
HWND search_dialog_window();
