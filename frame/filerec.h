// Per-file state and window placements: record lists of the configuration folder, one line
// per entry, newest first ("id" + the list's name + ".hst"). A line's first field is its key
// (a file key, or a window or tool kind's name); the other fields are the tagged words of the
// record functions' line mode ("name: value", TAB-separated). A list is loaded once while the
// settings cache is on, cut to 296 lines when it holds more than 300, and written back when
// its last reference goes. The tab state record written here is also the body of every tab
// line of the session file. UI thread only.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct EDITFRAME;
struct TABVIEWDATA;

// The lists.
enum : uint32_t {
    FRL_FILES = 998399856,   // per-file records of files and unnamed texts
    FRL_WEB = 998399610,     // web pages shown from the download cache
    FRL_ASKED = 27733333,    // per-file records asked for with FRS_ASKED
    FRL_NOMENU = 27733342,   // frames with EF_VIEWER (no menu)
    FRL_FRAMES = 1888,       // placements of frame windows, keyed by window kind
    FRL_TOOLS = 953112,      // placements of tool windows and tool panes, keyed by tool kind
};
enum : int { FRL_CUT_ABOVE = 300, FRL_KEEP = 296 };

// Options of filerec_state.
enum : uint32_t {
    FRS_SAVE = 0x1,       // save (else restore)
    FRS_BYID = 0x4,       // key by the text's record identifier
    FRS_NOCARET = 0x8,    // passed on: no caret move on restore
    FRS_ASKED = 0x10,     // use FRL_ASKED
    FRS_LOOKUP = 0x20,    // look the entry up only: the list with the cursor on it, or null
    FRS_VIEWINDEP = 0x40, // passed to the reader
    FRS_MODIFIED = 0x100, // mark a modified text
    FRS_KEY = 0x200,      // the subject is a key (a path), not a view
    FRS_BOARD = 0x400,    // restore without entry: the frame goes to board mode first
};

// Options of tabstate_read (besides FRS_NOCARET and FRS_VIEWINDEP).
enum : uint32_t {
    TSR_DEFAULTS = 0x2,   // no record: defaults only
    TSR_UNNAMED = 0x10,   // a text without file name: its parts are skipped
};

// Fields of the tab state record and of placement entries.
enum : uint32_t {
    TS_CARET = 1458,
    TS_ROW = 457,
    TS_VIEWVALUE = 1890005,
    TS_PLACE = 846416,
    TS_PLACE_OUTLINE = 1096955688,
    TS_PLACED = 24777,
    TS_RECSIZE = 136704049,
    TS_READONLY = 846328,
    TS_VIEWSTYLE_CHOICE = 551952347, // the view's chosen view style in its style-choice record
    TS_BOARD_SIDEKIND = 716494,      // the side pane of board mode: an outline with its heading list
    TS_PARTIAL = 32675096,
    TS_PARAMODE = 1979653,
    TS_CODE = 399,
    TS_TEXTTYPE = 25963,
    TS_VIEWSTYLE = 1038299,
    TS_MARKDOWN = 612310,
    TS_ARCHIVE = 34036,
    TS_ZOOM = 1233049,
    TS_INPUT = 29078825,
    TS_RATIO = 567904182,
    TS_SELLINE = 15775116,
    TS_SIDEKIND = 943213586,
    TS_WIDTH = 1091011191,
    TS_BOARD = 4061020,
    TS_MODIFIED = 257872252,
    TS_FOLDS = 927994485,
    PL_TOP = 1099564,      // placement entries: bring the window to the top
    PL_STATUS = 27739010,  // frames: it had a child 30009 or 30027
    PL_BARS = 295531,      // panes: bit 0x1 FI3_MENU_VERTICAL, 0x2 FI3_TOOLBAR_VERTICAL
};

// The view operations by which the view adds its own fields and reads them back.
enum : uint32_t { TS_VIEWOP_WRITE = 27178616, TS_VIEWOP_READ = 27163064 };

// A stored caret offset from here on is restored only when the text type asks for it.
constexpr int64_t TS_CARET_LIMIT = 10000000;
// The text type's option word that decides the caret restore: bit 0x1 never, 0x2 always.
constexpr uint32_t TT_CARET_OPTION = 25947726;

// The record list (shared while the settings cache is on; the caller releases its reference),
// or null when it cannot be loaded. For saving the file is kept open while in use.
HTEXT filerec_list(uint32_t list, int saving);
// 1 with the list's cursor at the start of the entry's line, 0 when there is none. Keys are
// compared byte for byte; a key naming a file inside an archive (".zip\" or ".epub\", found
// without regard to case) also matches a line of the same length whose part inside the archive
// differs only in ASCII case and in "/" against "\".
int filerec_find(HTEXT list, const void* key);
// The file key of a view's text into the buffer of size bytes: the record identifier
// for record texts (or with FRS_BYID), else the file name, else "noname" and the name's
// extension. 0 when the text has no key fit for a line (a name holding TAB, CR or LF).
int filerec_key(HVIEW v, uint32_t options, char* buf, int size);
// Saves (FRS_SAVE) or restores the per-file state of the view (or the key with FRS_KEY):
// 1 when saved or restored from an entry, 0 otherwise; with FRS_LOOKUP the list (the caller
// releases it) with the cursor on the entry, or 0.
intptr_t filerec_state(const void* subject, uint32_t options, EDITFRAME* frame);
// filerec_state without a frame (view properties and commands).
intptr_t filerec_state0(HVIEW v, uint32_t options);
// Write and read the tab state record at the record text's current line.
void tabstate_write(HTEXT record, HVIEW v, EDITFRAME* frame, uint32_t options);
void tabstate_read(HTEXT record, HVIEW v, EDITFRAME* frame, uint32_t options);
// The stored code's rule: the code to set (0: none applied) for the current one; *reload 1
// when the file is to be read again in it.
uint32_t tabstate_code_rule(uint32_t stored, uint32_t current, int* reload);
// 1 when a stored caret offset is restored under the text type's caret option word.
int tabstate_caret_rule(int64_t offset, uint32_t typeopt);
// The character code recorded for the text's file in FRL_FILES, or 0.
uint32_t filerec_code(HTEXT t);

// Saves (1) or restores (0) a frame's or tool window's placement; 2 answers whether the kind
// opens in a window of its own; from 256 up the option is a field key whose value is answered
// (-1 when absent). Restoring answers 1 when the window was placed.
int64_t frame_placement(HWND w, int options);
// The same on a list and kind chosen by the caller.
int64_t placement_list(HWND w, uint32_t list, uint32_t kind, int options);
// 1 when a frame of the kind opens as a window of its own (default 1).
int placement_own_window(uint32_t kind);
// The same for a tool kind (default 0; four kinds always 1).
int placement_tool_window(uint32_t kind);
// A field of a tool kind's entry, -1 when absent.
int64_t placement_tool_value(uint32_t kind, uint32_t key);
// 1 when a placement is stored for the tool kind.
int frame_has_placement(uint32_t kind);

// Gives a header-format document its header and its embedded settings; 1 when something was
// added.
int frame_embed_styles(HTEXT t);
// Makes the text a record document (a plain text gets an empty header above its content) and
// fills its missing text-type header field from the default ".text" type; the text's cursor
// stays on the same byte of the content.
void doc_record_prepare(HTEXT t);

// The pane state of a tab view (the data of its tab view hook), or null for a view outside
// the frames' panes.
TABVIEWDATA* frame_pane_state(HVIEW v);
