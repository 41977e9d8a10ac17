// A view's properties by packed id: every subsystem and the macro language read and change a
// view's state through these two, one row per id. Reads have no side effects but the few the
// rows name (584688 turns a running selection into marks, 998399856 refreshes the title, and
// the line rows lay out as far as they need). The fields below are those only these rows touch;
// they keep what was written so that it reads back unchanged.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Words of VIEWINFO::w, each holding the bits and small fields of the rows that share it.
enum : int {
    VIW_OPTS,     // view options: 0 page mode, 2, 3, 4, 5, 6-7, 12, 14 the zoom check
    VIW_FLAGS,    // view flags: 2, 3, 4-5, 6-7
    VIW_STATE,    // state word: 9 keep the file time, 11
    VIW_LAYOUT,   // layout word: 11 placement locked, 19 double column, 20-22 measuring, 23
    VIW_INPUT,    // input word: VIN_ bits
    VIW_INSTATE,  // input state word: 4, 12-13
    VIW_MISC,     // VIM_ bits
    VIW_FLAGS2,   // secondary flags: 8
    VIW_KEYBITS,  // key-state bits: 5
    VIW_BYTES,    // 0-7 the byte of 680913348, 8-15 that of 525407, 24-31 the paragraph unit
                  // (255: paragraphs)
    VIW_BYTES2,   // 0-7 the byte of 1154289476, 8-15 the category, 16-18 the image state,
                  // 24-25 the 2-bit setting of 25767556
    VIW_COUNT
};

// Bits of the input word.
enum : uint32_t {
    VIN_OWNIME = 0x3,        // the own input method's bits
    VIN_VIEWER = 0x40,       // a read-only viewer
    VIN_IMMEDIATE = 0x100,   // typed input is processed at once
    VIN_KANA = 0x1000,       // the own input method takes kana
};

// Bits of the miscellaneous word.
enum : uint32_t {
    VIM_CARETLINE = 0x1,     // the caret line is highlighted
    VIM_ONEBIT = 0x2,        // the one-bit state of 1293596372
    VIM_KEEPSEL = 0x4,       // a bare arrow key keeps the selection
    VIM_CURSOROFF = 0x8,     // the cursor-line mark is hidden
    VIM_KEYOPT = 0x20,       // the key-map option of 4061020
    VIM_STATUSDATE = 0x40,   // the status line shows the date
    VIM_CARETPLACE = 0x80,   // the caret-placement display bit
    VIM_HIDDEN = 0x100,      // some display lines were hidden by the rows
    VIM_DOCKFLAG = 0x200,    // the docking flag passed on with the docking side
    VIM_VMODESET = 0x800,    // the vertical edge record's mode was set by 10943980 (else 10920656)
};

// Plain integers of VIEWINFO::n, by the row that reads or writes them.
enum : int {
    VII_731526481,
    VII_223539318,
    VII_1890005,
    VII_1124077,
    VII_39581569,
    VII_388159184,
    VII_969979612,
    VII_COUNT
};

// One edge-bar record: its drag range in screen coordinates and how it was set.
enum : uint8_t {
    VIE_DRAG = 0x1,    // the bar can be dragged
    VIE_AUTO = 0x2,    // the range is automatic (both ends -1)
    VIE_MINSET = 0x4,  // the minimum was set explicitly
};
struct VIEDGE {
    int32_t min, max;
    uint8_t bits;  // VIE_ bits
};

struct VIEWINFO {
    uint32_t w[VIW_COUNT];
    int64_t n[VII_COUNT];
    uint32_t viewer;        // 890824 once the view became a viewer
    uint32_t styleval;      // the style value 33648846 of the view's style record
    int32_t size[5];        // 6175778, 6222434, 841829 in 2-4; 171120 and 172416 are the pane
                            // layout's width and height (view/viewpane.h)
    uint8_t sizeset;        // bit n: size n was set
    int32_t margin[4];      // the four view margins
    VIEDGE edge[2];         // the edge-bar records: [0] horizontal, [1] vertical
    uint8_t vmode;          // the vertical edge record's mode byte
    int32_t previewzoom;    // print preview: percent of the fitting size, 0 unset
    int64_t* marked;        // count, then at most 10 marked text offsets; null when none (owned)
    // Ruler column marks (edit/ruler.h): count, then the marks' x (px from their column's x);
    // null when the view shows none. Not owned.
    int32_t* colmarks;
    int32_t ruleroffset;    // px added to the height above the first text line
    int32_t propedits;      // the property-edit counter
};

// Ids whose rows have a side worth a name.
enum : uint32_t {
    VI_KIND = 626117,
    VI_LINE = 572045,
    VI_TOP = 26476,
    VI_PARA = 748441,
    VI_READ = 846328,
    VI_INSERT = 568603820,
    VI_QKIME = 29078825,
    VI_IMMEDIATE = 43122281,
    VI_PAGEM = 26929777,
    VI_VERT = 1033580,
    VI_HEXBYTES = 136704049,
    VI_ZOOM = 1233049,
    VI_CHARRV = 194906110,
    VI_NOTATION = 934690,
    VI_SELMODE = 155860,
    VI_SELMARKS = 584688,
    VI_VIEWER = 890824,
    VI_KEYPREFIX = 674730704,
    VI_CURSOR = 217535454,
    VI_FILTER = 378499590,
    VI_PRINTV = 998130694,
};

// One property; 0 for a null view or an id without a row.
int64_t view_get_info(HVIEW v, uint32_t id);
// 1 when the view shows a preview (print or page preview).
int view_in_preview(HVIEW v);
// Changes one property: 1 when the row ran, 0 for a null view, an id without a row or a refused
// change.
int view_set_info(HVIEW v, uint32_t id, int64_t value);
// Frees what the rows keep for the view (the marked-offsets list).
void view_info_free(HVIEW v);
