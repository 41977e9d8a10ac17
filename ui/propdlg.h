// The property dialog driver: one call shows a modal dialog whose body is a property list
// over a data record, runs it, and on OK (or an extra button) writes the changed values back.
// An options record (PROPDLG) carries the title, the naming mode, up to five extra buttons,
// the placement and the item the dialog reopens on; it outlives the dialog, so a caller who
// keeps it reopens the dialog where the user left it. The data record changes only when the
// dialog is confirmed (or in silent mode). UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Fields of an options record. Absent fields read as 0.
enum : uint32_t {
    PDO_TITLE = 34038581,
    PDO_HEADER = 476,          // bit 0: items address mail-header fields
    PDO_NAMEMODE = 491305219,  // bits 0-1: field-name mode of the description
    PDO_SILENT = 5370,         // no dialog: defaults loaded and stored
    PDO_CHANGES = 8604920,     // the record keeps only the changed fields
    PDO_INFO = 627269227,      // present and 0: the list's property of that id is 0
    PDO_OWNER = 969985244,     // non-zero: the owner window for dialogs stays
    PDO_STYLE = 190475910,     // dialog placement style of the frame
    PDO_BUTTON1 = 157163882,   // then 119765 to 119768: "ID label" [BEL further], or "--"
    PDO_IDENT = 257044003,     // a dialog of this identifier is open: the call answers 0
    PDO_LEVEL = 27211000,      // bits 0-2: the list's display level
    PDO_EMPTYVIEW = 27739010,  // adds the empty view 30009
    PDO_PICKNAME = 1157840116, // 58: a pick stores only the text before its first ":"
    PDO_HOOK = 37721919,       // pointer field: a hook on the list, the data record as user data
    PDO_HELP = 2239356292,     // help topic
    PDO_PLACE = 846416,        // "%d,%d,%d,%d,%d" placement, restored and saved
    PDO_PLACECMD = 217535454,  // placement command of the frame
    PDO_ITEM = 4662,           // the item the cursor starts on; written back
    PDO_LINE = 748441,         // the line the cursor starts on when 4662 is absent; written back
    PDO_WINDOW = 23,           // written: the dialog window
};
// Flag bits of prop_dialog_flags.
enum : int {
    PDF_HEADER = 0x1,
    PDF_NAMES = 0x2,
    PDF_SILENT = 0x4,
    PDF_CHANGES = 0x8,
    PDF_NOINFO = 0x10,
    PDF_NOOWNER = 0x40,
    PDF_STYLE = 0x80,
    PDF_RECV = 0x100,  // the extra button "RECV 接続(&V)"
    PDF_NEW = 0x200,   // without 0x100, the extra button "NEW 新規作成(&N)"
};
// Control ids of the dialog's parts.
enum : int { PROPDLG_ID_LIST = 30200, PROPDLG_ID_EMPTY = 30009 };
// The pane timer that runs the panel follower, every 100 ms.
constexpr int32_t PROPDLG_TIMER_FOLLOW = 97;

// Options from the flag bits, then prop_dialog_ex.
int prop_dialog_flags(HTEXT data, const void* title, const void* description, int flags);
int prop_dialog(HTEXT data, const void* title, const void* description, HTEXT options);
// With null options a fresh record is built from the flags (and released); otherwise the flags
// are ignored. The title always goes into field 34038581 of the record in use.
int prop_dialog_ex(HTEXT data, const void* title, const void* description, int flags, HTEXT options);
// options: an options record, or a plain string that is the title (nothing is remembered).
// items: normalised item lines (a text or a string), copied. 1 on OK, an extra button's id,
// 0 on cancel or when the identified dialog is already open; 1 in silent mode.
int prop_run(HTEXT data, const void* options, const void* items);
// The hook every dialog's property list carries: the commit of OK stores the values (and
// histories) into the edited record, and a key puts the list in item mode unless the item
// under the caret is typed in place, so that a blank opens a check box or a choice and text
// goes into a typed value.
int64_t prop_dialog_list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);

// The colour and font panel follower on a property list view: while an item is followed and
// the caret stays on it, the shared panel's choice goes into the item's value.
void prop_panel_follow(HVIEW list);
// The item the follower watches (its ID and type rgb or font); ID 0 stops following.
void prop_panel_follow_item(uint32_t id, uint32_t type);
uint32_t prop_panel_followed();
