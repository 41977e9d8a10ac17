// The overview of a view and the hiding of display lines. An overview keeps some paragraphs of a
// document and hides the rest; block folds hide the inside of a block without one. Neither edits
// the text: both only set row bits of the view's display-line table.
// Invariant: every change of DLF_HIDDEN made here goes through ovw_line_hide, so the view's count
// of shown rows (layout.shownrows) always equals the rows with neither DLF_HIDDEN nor DLF_INFOLD.
// A row is visible when neither bit is set. Every walk asks view_line row by row and ends quietly
// at the first missing row.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;
struct SEARCHPAT;

// Row bits of the overview in kindbits. They share bits 13, 14 and 17 with the margin's block
// tick, fold mark and checked bit: an overview row is drawn by its overview state, and clearing
// them only makes the margin work its marks out again.
enum : uint32_t {
    DLK_KEPT = 1u << 13,       // kept by the overview (a match, or shown beside the matches)
    DLK_MATCHPART = 1u << 14,  // split overview: the row starts at a match; never collapsed
    DLK_OPENERTESTED = 1u << 15,  // the block-opener test was made, its answer in DLK_BLOCKFOLD
    DLK_BLOCKFOLD = 1u << 17,  // the row shows a block fold mark
};

// Overview kinds.
enum : int32_t {
    OVW_KEYWORD = 1157325524,
    OVW_STRINGS = 25362,
    OVW_OPENING = 720770,
    OVW_RUBY = 867121,
    OVW_TALK = 934859,
    OVW_BLOCKFOCUS = 3938663,
};
// Ids of the overview commands.
enum : uint32_t {
    OVW_CMD_CLOSE_BACK = 7167,
    OVW_CMD_CLOSE = 0x7AB917F,
    OVW_CMD_FROM_CARET = 0x7AB9C30,
    OVW_CMD_COLLAPSE = 0x7AB87B6,  // BDVCUR
    OVW_CMD_EXPAND = 0x7ABD1EB,
    OVW_CMD_REBUILD = 3574596,
    OVW_CMD_OPT_HEADING = 0x7AB9EB8,
    OVW_CMD_OPT_SPLIT1 = 0x7ABB500,
    OVW_CMD_OPT_SPLIT2 = 0x7ABB788,
    OVW_CMD_OPT_SPLIT3 = 0x7ABB78B,
    OVW_CMD_OPT_WHOLE = 0x7ABC6B6,
    OVW_CMD_OPENING = 0x7ABC3BE,
    OVW_CMD_RUBY = 0x7ABD101,
    OVW_CMD_TALK = 0x7ABDC7B,
    OVW_CMD_STRINGS = 0x7ABD892,
    OVW_CMD_KEYWORD_DLG = 0x7ABD624,
    OVW_CMD_FROM_COND = 0x44CCCBC6,
    OVW_CMD_RUBY_EDIT = 867121,
    OVW_CMD_KW_REMOVE = 0x7ABD74C,
};
// origin of an overview started from a dialog or from the search conditions.
constexpr uint32_t OVW_FROM_DIALOG = 765;

struct OVWSTATE {
    SEARCHPAT* pattern;      // the condition of a searching overview (owned), or null
    HTEXT pattern_text;      // the pattern's source (owned)
    const char* pattern_str; // contiguous content of pattern_text
    uint32_t search_flags;   // 0x100 ignore case, 0x800 words are alternatives, 0x20000 whole words
    int32_t kind;            // OVW_ kind
    uint32_t origin;         // OVW_FROM_DIALOG; block focus: the rule it applied (141953, 330, 592)
    uint64_t saved_caret;    // the caret's text offset when the overview began
    uint32_t saved_row;      // the caret's window row then
    HTEXT list;              // string-literal build: 16-byte records (u64 position, u64 length)
    const char* scan_ptr;    // where the next scan of a build starts
    const char* section_line;  // opening-lines build: the current heading paragraph, or null
    int32_t section_count;   // rows counted since that heading
    uint8_t section_limit;   // rows shown after each heading (4 by default)
    int32_t pattern_len;     // bytes of pattern_str
    char* ruby_pattern;      // the ruby filter beside a parent-text filter (heap)
    char* ruby_first;        // the ruby text of the first ruby match (heap)
    int32_t ruby_pattern_len;
    uint8_t ruby_flags;      // 1 filter the ruby text, 2 partial match, 4 also unmarked occurrences
    uint32_t talk_brackets;  // conversation build: bracket-pair mask
    uint32_t split_mode : 2; // 0 whole paragraphs; 1, 3 split at the match start; 2 also at its end
    int32_t same_len;        // common length of all matches, -1 once two differ, 0 before any
    char* same_text;         // the bytes of the first match (heap)
    int32_t kw_count;        // entries of kw_pos
    uint64_t* kw_pos;        // positions of identical matches, ascending (heap)
    uint8_t flags;           // OVWF_ bits
};
enum : uint8_t { OVWF_BULK_ARMED = 1, OVWF_BULK_RUNNING = 2 };

// View event sent when a view's overview goes.
constexpr uint32_t VEV_OVERVIEW_GONE = 34038581;
// The view value that answers pattern_str.
constexpr uint32_t VIEWVAL_OVW_PATTERN = 128689115;

// ---- The record ----
// A zeroed record holding the caret's offset and row; null when memory runs out.
OVWSTATE* ovw_new(HVIEW v);
void ovw_free(OVWSTATE* o);
// Frees the view's overview, clears the pointer and sends VEV_OVERVIEW_GONE; nothing without one.
void ovw_release(HVIEW v);
// pattern_str from pattern_text, and pattern compiled again with search_flags.
void ovw_pattern_refresh(HVIEW v);
// The view's overview, or null.
const OVWSTATE* view_overview_state(HVIEW v);

// ---- Rows ----
void ovw_line_hide(HVIEW v, DISPLINE* line, int hide);
// The row holding the text position of a pointer into the text's buffer; null for null.
DISPLINE* ovw_line_of_ptr(HVIEW v, const char* p);
// Splits the row at a logical position: the part before becomes a row of its own inserted before
// it, the row keeps the part from pos on with DLK_MATCHPART. A row that starts at or after pos
// only gets DLK_MATCHPART: 0. When the table cannot grow nothing changes: 0. Else 1. The row
// pointer is invalid afterwards.
int ovw_line_split(HVIEW v, DISPLINE* line, int64_t pos);
// From the row of pos to the last: clears DLK_KEPT, DLK_OPENERTESTED and DLK_BLOCKFOLD and hides
// or shows. Hiding stops, leaving it shown, at a row that reaches the text's end without ending
// its line.
void ovw_unhide_from(HVIEW v, int64_t pos, int hide);

// ---- Paragraphs (a DLF_HEAD row to a DLF_EOL row) ----
void ovw_para_set(HVIEW v, const char* p, int hide);
void ovw_para_keep(HVIEW v, const char* p);
void ovw_para_drop(HVIEW v, const char* p, int hide);
// Rows 1 up to, not including, the row of pos.
void ovw_hide_before(HVIEW v, int64_t pos, int hide);
// The paragraph of row n: every row hidden or shown, a DLK_MATCHPART row always shown; redraws.
void ovw_para_around(HVIEW v, int64_t n, int hide);
// 1 when a part of the text line around row n is hidden.
int ovw_line_has_hidden(HVIEW v, int64_t n);
// 1 when the row begins a text line whose heading has deeper headings after it or which opens
// a program block: a row the margin gives a fold mark.
int ovw_row_can_fold(HVIEW v, const DISPLINE* r);
// 1 for a row of a split overview that starts at a match: its mark folds and unfolds the rest
// of its text line.
int ovw_split_row(HVIEW v, const DISPLINE* r);
// 1 when the block row n heads is folded: the row is a folded heading, or a row that can fold
// whose next row the overview hides.
int ovw_block_folded(HVIEW v, int64_t n);
// 1 when the row is visible and kept and no paragraph around it is shown as context.
int ovw_line_is_isolated(HVIEW v, const DISPLINE* line);

// ---- Bulk edit of identical matches ----
// Timer 140: arms the bulk edit of the view's overview; 1 when it did (the view then sends its
// modified-state event).
int ovw_bulk_arm(HVIEW v);
// The identical match covering the logical position, or null.
const uint64_t* ovw_keyword_at(HVIEW v, int64_t pos);
// 1 while the view's overview holds identical matches that are not armed yet: edits are refused.
int ovw_refuses_edit(HVIEW v);

// ---- Closing ----
// Ends the overview; with restore the caret goes back to where it began.
void ovw_close(HVIEW v, int restore);

// ---- Outline commands ----
int outline_fold_all(HVIEW v);
int outline_unfold_all(HVIEW v);
int outline_fold_level(HVIEW v, int n);
// Flags of outline_goto_heading.
enum : int { OGH_BACK = 1, OGH_REVEAL = 2, OGH_SKIP_HIDDEN = 4 };
int outline_goto_heading(HTEXT t, int flags);
