// Texts as message receivers. An object text (`objkind` nonzero) carries a procedure and
// a data pointer; loading, saving, property access and commands on it are messages to that
// procedure, which hands what it does not handle to tobj_defproc, the plain-text behaviour
// (the text's own fields hold the properties, as in a record text).
//
// Routing rule of every wrapper: an ordinary id (below TP_FIRST) on an object text reaches
// the object's procedure first; built-in property ids never reach it, and built-in command
// ids go straight to the default procedure.
#pragma once
#include <cstdint>

#include "text/load.h"  // TM_LOAD, TM_LOADED
#include "text/save.h"  // TM_SAVE, TM_SAVEAS, TM_SAVED

struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef intptr_t (*TEXTPROC)(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);

// Messages. wParam is the property, command or query id unless said otherwise.
// TM_LOAD and TM_SAVEAS carry the path in lParam (TM_LOAD its load flags in wParam), as the
// loader and the saver send them.
enum : uint32_t {
    TM_COMMAND = 159,            // lParam the argument; the command's result, 0 when no one handles it
    TM_DESTROY = 250829861u,     // before the last reference goes; the procedure frees its data
    TM_SETINT = 1158200732u,     // lParam the value; 1 set, 0 not
    TM_GETINT = 432606620u,      // the value
    TM_SETSTR = 1158192877u,     // lParam a text or string (its first field); 1 set, 0 not
    TM_GETSTR = 432598765u,      // pointer to the value, or null
    TM_SETRAW = 1158213906u,     // lParam a C string as given; 1 set, 0 not
    TM_SETTEXT = 1158215348u,    // lParam a text, which the record keeps a reference to
    TM_GETTEXT = 432621236u,     // the text, or null
    TM_SETPTR = 32172352u,       // lParam the pointer
    TM_GETPTR = 12016960u,       // the pointer
    TM_QUERY = 267999428u,       // lParam a record text that receives the answer; 1 answered
};

// The default procedure answers TM_GETINT of this id with the window of the first view.
enum : uint32_t { TOBJ_WINDOW = 23 };

// Built-in property ids: from TP_FIRST up, answered from the text's own fields for every
// text, objects included. A built-in id without a row of its own for the call is kept in
// the property record (made by TP_PROPS) under the key id - TP_KEYBASE.
enum : uint32_t {
    TP_FIRST = 0x85741075u,
    TP_KEYBASE = 0x85741074u,
    TP_VIEW = 0x8574108au,
    TP_CODE = 0x85741203u,
    TP_NEWLINE = 0x8574122au,  // 126 CR, 438 LF, 163734 CR LF
    TP_RDONLY = 0x8574130bu,
    TP_PROPS = 0x85741813u,
    TP_TYPEEXT = 0x85742d38u,
    TP_MAILMODE = 0x857452a4u,
    TP_TEXTHEADER = 0x857454f7u,
    TP_NEWFILE = 0x8574581fu,
    TP_FLAVOUR = 0x857475dfu,
    TP_MODIFIED = 0x8577b54cu,
    TP_DATA = 0x8579dd84u,
    TP_BULK = 0x8579f108u,
    TP_UNTITLED = 0x857a8f00u,
    TP_DOCKIND = 0x8582ce49u,
    TP_UNDO = 0x85834b33u,
    TP_LTATTR = 0x8584beb0u,
    TP_VIEWKEY = 0x8590e749u,
    TP_FILENAME = 0x8617d4ddu,
    TP_LINECHANGED = 0x86ab414cu,
    TP_MODCOUNT = 0x86de834cu,
    TP_LTHEADIDS = 0x870ee6c3u,
    TP_REFCOUNT = 0x874510dau,
    TP_PARTWIN = 0x8766a58cu,
    TP_PLAIN = 0x9c0bd0acu,
    TP_WORK = 0x9c0c0cdfu,
    TP_NAME = 0x9c7baf48u,
    TP_WNAME = 0x9c7baf4fu,
    TP_TABKEYS = 0xb63a6421u,
    TP_PROCDATA = 0xb6d1fe55u,
    TP_ONELINE = 0xbf3fd721u,
    TP_PROTECTED = 0xbf45dba4u,
    TP_PDFEND = 0xbfa169c0u,
    TP_PDFSTART = 0xbfa1b5e0u,
    TP_HEADERVER = 0xcff5c3ecu,
    TP_ONE = 0xd194c083u,
    TP_ZERO = 0xd28d79f1u,
};

// Built-in commands of the default procedure.
enum : uint32_t {
    TC_PDF = 0x8574620au,        // make the text a PDF document
    TC_RETYPE = 0x857475dfu,     // assign the text type anew
    TC_UUID = 0x857977ccu,       // replace the content by a new UUID string
    TC_PASSWORD = 0xbf45dba4u,   // set, change or remove the document password
    TC_LINETABCLEAR = 156097,    // empty the line table
    TC_EOLREPAIR = 163734,       // remake LF or CR lines as CR LF, keeping the line end for saving
    TC_DECODE = 899767,          // detect the code of raw content and convert it
    TC_BKSTART = 3897130,        // open the backup archive
    TC_TRACE = 6955099,          // a diagnostic line to the trace
    TC_RECENTMENU = 10463312,    // refill the recent-files entries of a menu text
    TC_RESTYLE = 10665476,       // recompile the text type
    TC_UNDOSTART = 0x85a3282u,   // an undo log with forced backups
    TC_BKSAVE = 0x85cc1edu,      // record a backup generation
    TC_UNDOFREE = 0x85d8be5u,    // free the undo state
    TC_TAGJUMP = 0x25635e6bu,    // tag jump from the cursor's line
    TC_REDRAWLINE = 0x45031a12u, // redraw the cursor's display line
};

// Queries of the default procedure.
enum : uint32_t {
    TQ_HEADING = 0x5025178u,   // heading at the cursor
    TQ_LINK = 0x5029524u,      // URL, mail address or file reference at the cursor
    TQ_KEYLIST = 0x85900cb1u,  // bound keys into a command list
};

// Object kinds of the factory.
enum : uint32_t {
    TK_COMPARE = 4372,
    TK_FOLDERLIST = 5526,
    TK_MAILBOX = 16944,
    TK_PDF = 20886,
    TK_SETTINGS = 21400,
    TK_HTML = 27876,
    TK_ZIP = 34036,
    TK_GREP = 350116,
    TK_FRAME = 890824,
    TK_FILER = 1889651,
    TK_EDTOOLS = 2568173,
    TK_PROGRAM = 21886215,
    TK_FILERTRASH = 21959644,
    TK_FILER2 = 22730748,
    TK_TRASH = 34434116,
    TK_MIME = 324224659,
    TK_LOG = 567866068,
    TK_MAILBOX1 = 790560661,
    TK_SEARCHCOND = 1115849646,
    TK_PROOF = 1176295259,
};

// A new object text of the kind with one reference; null for a kind not in the table or
// when its constructor fails.  Macro 7.
HTEXT tobj_create(uint32_t kind);
// A procedure makes the text a native object, null a plain text again; 1.
int tobj_setproc(HTEXT t, TEXTPROC proc);
// A nonzero macro function makes the text a macro object, 0 a plain text again; 1.  Macro 49.
int tobj_setmacroproc(HTEXT t, uint64_t fn);
// The object's procedure's answer (a macro procedure through the macro engine); a text
// without a procedure is answered by tobj_defproc.
intptr_t tobj_send(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
// The default procedure.  Macro 85.
intptr_t tobj_defproc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);

// Property wrappers; 0 or null for a null text. On a plain text shown in a menu view the
// int calls of ordinary ids set and read the check mark of the menu's item.
int tobj_setint(HTEXT t, uint32_t id, intptr_t value);  // macro 507
intptr_t tobj_getint(HTEXT t, uint32_t id);             // 508
int tobj_setstr(HTEXT t, uint32_t id, const void* str); // 509: a text or string, its first field
const char* tobj_getstr(HTEXT t, uint32_t id);          // 510
int tobj_settext(HTEXT t, uint32_t id, HTEXT value);    // 511
HTEXT tobj_gettext(HTEXT t, uint32_t id);               // 512
int tobj_setraw(HTEXT t, uint32_t id, const char* str); // ordinary ids only
int tobj_setptr(HTEXT t, uint32_t id, const void* p);   // 513
void* tobj_getptr(HTEXT t, uint32_t id);                // 514
// Commands and queries.
intptr_t tobj_command(HTEXT t, uint32_t cmd);                     // 166
intptr_t tobj_commandarg(HTEXT t, uint32_t cmd, intptr_t arg);    // 699
intptr_t tobj_query(HTEXT t, uint32_t query, intptr_t arg);       // 167
