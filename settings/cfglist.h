// The settings list dialog: every record of a settings set in one list, chosen, edited in the
// record dialog, renamed, added, copied, deleted, reordered, copied to and pasted from the
// clipboard, given file extensions, and the set's file opened or reset to its factory records.
// By mode it is also the chooser of a record for a caller, the document-style conversion
// chooser and the new-text-type dialog; with 0x100 it only builds the entry text.
//
// The entry text: ".." lines are record entries (level-2 headings), each followed by its
// "<id>" line; "..." lines are the extensions registered to the record above (level 3). Every
// command writes the set's file at once; cancelling undoes nothing. UI thread only.
#pragma once
#include <cstdint>

#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

// Fields of the options record (one per call).
enum : uint32_t {
    CFGL_SET = 21400,          // pointer: the set
    CFGL_LIST = 572240,        // pointer: the set's record list
    CFGL_STDID = 801388804,    // the set's standard record ID
    CFGL_CURID = 17176,        // the current record: in, moved by the commands, out
    CFGL_EDITPROC = 770367,    // pointer: the edit callback (cfg_list_config_cb)
    CFGL_EXT = 7364,           // the extension offered for registration (".txt")
    CFGL_OBJTEXT = 202457923,  // owned text: the set's object text
    CFGL_ENTRIES = 943213586,  // owned text: the entry text
    CFGL_LINE = 748441,        // list line for the cursor after the next rebuild (0: the entry)
    CFGL_STARTING = 438392,    // 1 until the first notice after showing has been handled
    CFGL_SAVEAS = 1151569927,  // start with save-as and end after it
    CFGL_NEWTYPE = 35710187,   // new text type: "新規作成" with an extension field
    CFGL_MODE = 4360,          // caller's flags & 3; 0x02 gives "実行" and "閉じる"
    CFGL_NOREG = 24221828,     // no extension registration
    CFGL_CONVERT = 33648178,   // document-style conversion chooser
    CFGL_CHOOSER = 788178677,  // the plain chooser
};

// Flags of cfg_list_dialog, looked at in this order.
enum : int {
    CFGLD_BUILD = 0x100,   // only build the entry text: the options record is the result
    CFGLD_SAVEAS = 0x08,
    CFGLD_NEWTYPE = 0x04,
    CFGLD_MODE = 0x03,
    CFGLD_CONVERT = 0x200,
};

// Commands of the dialog (packed button names) and its end codes.
enum : uint32_t {
    CFGLC_UP = 772,
    CFGLC_DOWN = 206906,
    CFGLC_NEW = 18347,
    CFGLC_REG = 23515,
    CFGLC_COPY = 160009,
    CFGLC_NAME = 654953,
    CFGLC_REGF = 846546,
    CFGLC_PASTE = 26945861,
    CFGLC_UNREG = 35948635,
    CFGLC_CONFIG = 207254059,
    CFGLC_DELETE = 250829861,
    CFGLC_SAVETO = 1151570607,
    CFGLC_CLOSE = 5618849,
    CFGLC_THEMEOK = 1740,
    CFGLC_INIT = 438392,
    CFGLC_OPEN = 720770,
    CFGL_NOTICE = 10665476,  // WM_ASYNCNOTIFY: bring the buttons up to date
    CFGL_TIMER = 101,        // on the frame, 10 ms: bursts of cursor moves give one update
    CFGL_ID_LIST = 30208,
    CFGL_ID_EXT = 30209,
};

// Entry kinds of cfg_list_entry_at: none, a record entry, or 2 + the extension's index.
enum : int { CFGLE_NONE = 0, CFGLE_RECORD = 1, CFGLE_EXT = 2 };

// The dialog on the set starting on *id. With 0x100 the options record (its entry text at
// CFGL_ENTRIES; text_free it); in new-text-type mode a confirmed dialog answers the options
// record too (read CFGL_CURID and CFGL_EXT, then text_free it). Else the command that ended
// it, 0 when cancelled; a non-zero result writes the chosen ID to *id.
intptr_t cfg_list_dialog(HTEXT set, RECID* id, int flags);
// Builds and runs the dialog; its end command.
intptr_t cfg_list_run(const char* title, HTEXT options);
// Rebuilds the entry text and puts its cursor on the current entry; the entry text.
HTEXT cfg_list_build(HTEXT options);
// Carries out one command on the entry at the entry text's cursor.
int cfg_list_command(uint32_t command, HTEXT entries, HTEXT options);
// The dialog frame's hook (the options record as its data); 1 for CLOSE, which it turns
// into the loop's end, else 0.
int64_t cfg_list_hook(HWND frame, uint32_t msg, uint64_t wparam, int64_t lparam, void* options);
// The entry kind at the cursor or at a position, with the record's ID in *id (may be null).
int cfg_list_cur_entry(HTEXT entries, RECID* id);
int cfg_list_entry_at(HTEXT entries, int64_t pos, RECID* id);
// The extension of the extension line at the cursor (next 0), or of the heading line after
// the cursor's line (next 1; "txt" when that is no extension line): a pointer just after the
// three periods, its length without "ファイル" in *len. Null when there is none (next 0).
const char* cfg_list_entry_ext(HTEXT entries, int64_t* len, int next);
// Registers the extension (".txt") to the entry at the cursor, taking it from every other
// record first; the standard record never carries extensions. 1 when the list was saved.
int cfg_ext_register(HTEXT entries, const char* ext, HTEXT options);
// Removes the extension from every record of the entry text, then rebuilds it.
int cfg_ext_unregister_all(HTEXT options, HTEXT entries, const char* ext);
// The record dialog on the record with flag 0x01; its result.
intptr_t cfg_list_config_cb(HTEXT list, HTEXT record, HTEXT options);
// 438392: resets the set to its factory records after asking; 720770: opens its file. 1 when
// done.
int cfg_set_maint(HTEXT set, uint32_t command);
// Replaces the target's content by the record the settings of the set's bound folder choose
// for the target's kind (its 328, override 5328184, whole-file flag 1164636581); 1 when found,
// else 0 with the target empty.
int cfg_folder_record(HTEXT set, HTEXT target);
