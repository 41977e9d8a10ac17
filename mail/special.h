// The store's own mailboxes in the configuration folder (the trash, the memo box and the
// "gene" box) and the filer's text objects made by kind: the file-operation object and the
// message-text object. UI thread, except the purge, which may run on any thread.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

constexpr char MBX_TRASH_PATH[] = "qkcfg://trash.mbx";
constexpr char MBX_MEMO_PATH[] = "qkcfg://memobox.mbx";
constexpr char MBX_GENE_PATH[] = "qkcfg://gene.mbx";

// Keys of a file-operation options record (FILEOPREC).
enum : uint32_t {
    FOP_OP = 328,            // 160009 copy, 5760330 move, 250829861 delete
    FOP_ALL = 728550,        // "yes" to every further question
    FOP_CANCEL = 7167,       // cancelled or failed: every further step answers 1 at once
    FOP_DONE = 5766428,      // items done
    FOP_TRASH = 34434116,    // the destination is the trash
    FOP_MSGQ = 16944,        // set before the overwrite question for a message
    FOP_REFRESH = 5526,      // the folder tree wants a refresh
    FOP_NEWNAME = 207371719, // the name of a copy (file-operation object)
};

// Creates the mailbox folder (one level; 0 when it exists or cannot be made) with its "mbx.cfg".
int mbx_folder_create(const void* path, uint32_t kind);
int mbx_folder_new(const void* path, uint32_t kind);
// The trash (memo box) as a mailbox text holding its files open, created when missing; null
// when it cannot be made or opened.
HTEXT trash_open();
HTEXT memobox_open();
// Shows the trash (memo box) in a filer box.
void trash_show();
void memobox_show();
// Deletes the items of the trash (kind 333581: the gene box) that are 7 days old or older.
void trash_purge(uint32_t kind);
// Adds the text (or string) to the memo box as a new message; flag bit 0: HTML to tagged text.
int memo_add(const void* text, uint32_t flags);
int mbx_add_record(HTEXT mbx, HTEXT text);
int memo_add_view(HVIEW v);
// New text: the view's selection, else the link at its caret, else the caret's line.
HTEXT view_pick_text(HVIEW v);

// The object kinds TK_FILERTRASH, TK_FILER2 and TK_TRASH (constructor of the last: trash_open).
HTEXT filer_obj_new();
HTEXT msgtext_obj_new();
intptr_t filer_obj_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
intptr_t msgtext_obj_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);

// A hidden window with two views of the text (ids 30203 and 30223) folded at 80 characters;
// flag 0 makes the first read-only. The caller destroys the window.
HWND msg_layout_hidden(HTEXT text, int flag);
// New text: the shown lines of the text, each output line led by the prefix.
HTEXT msg_quote_text(HTEXT text, const void* prefix);
// Puts the template's head (up to pos) before the text's shown lines and its rest after them.
void msg_wrap_template(HTEXT text, HTEXT tmpl, int64_t pos);
