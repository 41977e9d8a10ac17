// The settings record dialog: one record of a settings set edited in a property list built
// from the set's item lines, with save-as, the move to the list of all records, the file and
// factory-reset lines and, for records made of sections, the section commands. It runs modal
// (the caller gets the command that closed it) or modeless (a frame beside the document that
// applies its result when it closes). Kinds without item lines are edited as plain text.
//
// The dialog keeps its state in the set: the record under edit is the set's owned text 17539,
// a record made by save-as leaves its "Message-Id" at 707. A record counts as changed when its
// modification counter grew past the copy taken when the dialog opened. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

// Flag bits of cfg_edit_dialog.
enum : int {
    CFGEDIT_KEEP = 0x01,      // the environment settings are not applied afterwards
    CFGEDIT_MODELESS = 0x10,
    CFGEDIT_EMBEDDED = 0x40,  // no save lines, nothing saved; a result commits the views
};

// Commands of the dialog (packed line names) and what it sends.
enum : uint32_t {
    CFGCMD_OK = 551,
    CFGCMD_CANCEL = 183735408,
    CFGCMD_SAVEAS = 1151569927,
    CFGCMD_SAVEDOC = 26404,      // save as the document's own style
    CFGCMD_MAINTE = 788178677,   // on to the list of the set's records
    CFGCMD_STD = 25348,          // on to the standard search dialog
    CFGCMD_FILTER = 378499590,
    CFGCMD_FILTEX = 378499596,
    CFGCMD_PRINTEV1 = 207254059,
    CFGCMD_PRINTEV2 = 1211351128,
    CFGCMD_INIT = 438392,
    CFGCMD_OPEN = 720770,
    CFGCMD_HELP = 380176,
    CFGCMD_CHOOSE = 15604,
    CFGCMD_COPY = 160009,
    CFGCMD_PASTE = 26945861,
    CFGCMD_NEW = 18347,
    CFGCMD_NEWCPY = 856002121,
    CFGCMD_DELETE = 250829861,
    CFGCMD_MOVEU = 22563561,
    CFGCMD_MOVED = 22563544,
    CFGCMD_MOVEL = 22563552,
    CFGCMD_MOVER = 22563558,
    CFGCMD_NEWAND = 855999436,  // a condition one level below the caret's
    CFGCMD_NEWOR = 23778270,    // a condition at the caret's level
    CFGCMD_COMMIT = 2447305,     // to every view of the frame
    CFGEV_STYLE = 5651084,       // view event to the bound view after some results
};

// Set keys the dialog reads and writes besides those of settings/cfgset.h.
enum : uint32_t {
    CFGEDIT_CURRENT = 17539,   // owned text: the record under edit
    CFGEDIT_PICKED = 707,      // string: the record made by save-as
    CFGEDIT_STARTLINE = 494260,
    CFGEDIT_CLIPREC = 378477583,
    CFGEDIT_SECONDARY = 207216698,
    CFGEDIT_EMPTYSECTION = 748049,
};

// Control ids of the dialog's parts.
enum : int { CFGEDIT_ID_LIST = 30200, CFGEDIT_ID_TEXT = 30208, CFGEDIT_ID_PREVIEW = 30207, CFGEDIT_ID_PAGE = 30205 };

// Modal: the command that closed the dialog (551 for OK, 0 when cancelled); modeless: the
// frame, which holds a reference to the set until it goes; without item lines the text
// dialog's answer. A null record gives 0 at once.
intptr_t cfg_edit_dialog(HTEXT set, HTEXT record, int flags);
// One command of the dialog: 0 while it stays open, else the code it closes with.
intptr_t cfg_edit_command(HTEXT set, HWND frame, uint32_t command);
// After the dialog closed: the bound view's flags, the commit, the remembered line and the
// placement (finish); the record saved or the result passed on (apply).
void cfg_edit_finish(HTEXT set, HWND frame, intptr_t result, int keep);
void cfg_edit_apply(HTEXT set, intptr_t result, int keep);
// The message hook of the modeless frame; the set is the user data.
int64_t cfg_edit_dialog_hook(HWND frame, uint32_t msg, uint64_t wparam, int64_t lparam, void* set);

// The record's body edited as text; 551 when confirmed (the body replaced), else 0.
int cfg_text_dialog(HTEXT set, HTEXT record);

// The text's cursor to the previous (up 1) or next heading line; 1 when one was found, 0 at
// the start or the end (the cursor is left there).
int cfg_section_step(HTEXT text, int up);
// Stamps the record list and saves it to its file; the save's result.
int cfg_records_save(HTEXT list);
// cfg_set_add_record (settings/cfgset.h) appends a record and saves through cfg_records_save.

// The placement key of the kind's dialog in the "system" program settings (0 when none).
uint32_t cfg_dialog_placement_key(uint32_t kind);
// The process-wide list line the kind's dialog reopens on (null when the kind has none).
int32_t* cfg_dialog_caret_memory(uint32_t kind);
