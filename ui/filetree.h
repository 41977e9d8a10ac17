// Tree copy and delete with confirmation, and the file-type filters of the open and save panels.
//
// One operation (or a series sharing one context, as the filer's selection does) keeps its state
// in a context record: the operation, a cancelled flag, the answered-ALL flag, the count of files
// copied or deleted, and the list of destination folders the copy made, so that copying a folder
// into its own subfolder does not descend into what it made. A refused step cancels the rest and
// writes a failure line to the trace; the user can answer each question yes, no, all or cancel,
// and abort with Esc after any file. Symbolic links to folders are never followed: a delete
// removes the link itself, a copy leaves it out and traces it.
//
// Main thread only: the questions are modal.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

// Operation codes (packed identifiers).
enum : uint32_t {
    FT_COPY = 160009,
    FT_DELETE = 250829861,
    FT_FLATCOPY = 5760330,  // only what lies directly in a folder
};

// Integer fields of the context record.
enum : uint32_t {
    FT_OP = 328,
    FT_CANCELLED = 7167,   // every later step does nothing
    FT_ALL = 728550,       // later questions are answered yes without asking
    FT_COUNT = 5766428,    // files copied or deleted so far
    FT_MADE = 572240,      // pointer: a work text of the destination folders made, one per line
    FT_MADETOP = 5526,     // 1 once the copy made its destination folder
};

// Buttons of the question and their answers.
enum : uint32_t { FT_YES = 32599, FT_NO = 519, FT_ALLBTN = 1740, FT_CANCEL = 183735408 };

// Copies a file to the path `to`, or a folder tree into the folder `to` (made when missing). 1
// when every step succeeded or was skipped by the user. ctx may be null.
int file_tree_copy(const void* from, const void* to, HTEXT ctx);
// Deletes a file, or a folder with everything in it; 1 on success. After a cancel, an abort or
// an answer NO the folder keeps what the walk did not delete.
int file_tree_delete(const void* path, HTEXT ctx);
// The common entry: 0 when `from` does not exist or its name is "." or "..".
int file_tree_op(uint32_t code, HTEXT ctx, const void* from, const void* to);
// Before overwriting a file (copy) or deleting a read-only one (delete): 6 yes, 7 no, 2 cancel.
// ALL answers 6 and marks the context; CANCEL marks it cancelled. The question is the platform's
// message box with the four buttons (scripted in tests through the headless alerts) until the
// window layer builds button dialogs.
int file_confirm_delete(HTEXT ctx, const void* name);
// When Esc is down: asks "中止しますか？"; on yes marks the context cancelled, traces
// "中止しました\n" and answers 1; else 0.
int file_tree_ask_abort(HTEXT ctx);
// 1 when the Esc key is down (then, when asked, the status line asks to release it and the call
// waits until it is up), else 0. GetAsyncKeyState reports only the modifiers and the left button
// here, so Esc never reads as down unless a test sets a key-state procedure.
int key_esc_check(int show);
typedef int32_t (*KEYSTATEPROC)(int vk);
// Tests: the key state key_esc_check reads instead of GetAsyncKeyState (null: that again);
// returns the old one.
KEYSTATEPROC key_set_state_proc(KEYSTATEPROC proc);

// The record an open or save panel is given. All pointers are owned by it.
struct FILEDLGREC {
    uint32_t size;     // 64
    HWND owner;        // win_first_frame
    uint16_t* file;    // UTF-16 buffer of filesize units: the preselected file
    int32_t filesize;  // 300
    uint16_t* title;   // UTF-16, or null
    uint16_t* filter;  // UTF-16 pairs of description and pattern, each ended by 0, then one more 0
    uint16_t* folder;  // UTF-16 initial folder
    uint32_t flags;    // 0
};
static_assert(sizeof(FILEDLGREC) == 64);

// Fields of the request record of file_dialog_fill.
enum : uint32_t {
    FDR_TITLE = 34038581,
    FDR_SAVEAS = 1151569927,  // nonzero: a save panel
    FDR_FILTER = 608519,      // a filter of blank-separated patterns
    FDR_DOC = 940484,         // owned text: the document to save
    FDR_PATTERNS = 21906703,  // written: owned text of the filters' patterns, one per line
    FDR_PATH = 10732649,      // the file to preselect and its folder
};
constexpr int FILEDLG_FILEUNITS = 300;

// Fills the panel record from the request (see the fields above).
void file_dialog_fill(FILEDLGREC* rec, HTEXT request);
// Frees the record's strings; the record can be filled again.
void file_dialog_free(FILEDLGREC* rec);

// Appends the description of a pattern ("*.txt" gives テキスト(*.txt)); with is_ext the pattern
// is an extension (".c" gives Cプログラム(*.c)). Patterns of no known kind describe themselves.
void filter_describe(HTEXT t, const void* pattern, int is_ext);
// The system setting 343594454 (blank-separated patterns) as a new TAB-separated document text,
// or null when it is empty.
HTEXT filter_list_get();
// For each TAB-separated pattern: its description, a 0 byte, the pattern, a 0 byte, appended to
// t; with a list, also the pattern and a line break appended to it.
void filter_add_list(HTEXT t, HTEXT list, const void* patterns);
