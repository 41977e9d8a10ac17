// The line colouring engine: a view's compiled rules turned into colour runs, one text line
// at a time, with the state that spans lines (open regions, preprocessor conditionals)
// carried in the display-line records.
//
// Rules are tried in list order and claim byte ranges of the line in a per-byte owner
// array; an earlier claim wins unless the later rule may lie over it. A line's runs are
// ordered and never overlap. A display line keeps the runs of its text line's ordinary
// colouring; a line that lies wholly inside an open region says so by its start state and
// the renderer starts it in the region rule's style. The view's colouring start line is
// the one point of invalidation: rows above it are up to date.
#pragma once
#include <cstdint>

#include "view/displine.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct COLORRULE;

// A colour run: one record of a run list (a text of 32-byte records), offsets within the
// text line.
struct SYNRUN {
    uint64_t start;
    uint64_t len;
    uint32_t zero;
    uint32_t colour;
    uint8_t attr;    // 1 bold, 2 underline, 4 italic, 8 coloured
    uint8_t index;   // the rule's position in its list
    uint8_t flags;   // SYNRUN_MARKUP
    uint8_t pad[5];
};
static_assert(sizeof(SYNRUN) == 32, "colour runs are 32 bytes");

enum : uint8_t {
    SYNRUN_MARKUP = 0x01,   // from a RULE_TEX or RULE_MARKUP rule
    // Flags byte of syn_rule_style.
    SYNSTYLE_INC = 0x02,
    SYNSTYLE_OVER = 0x04,
};

// Line states in a display line's flag word (DISPLINE::flags): the end state of its text
// line in bits 16-19 (1-7 an open region, 8-15 a preprocessor directive), the start state
// of the row in bits 20-23 (1-7 inside that region, 8 an inactive conditional block).
constexpr uint32_t SYN_ENDSHIFT = 16, SYN_STARTSHIFT = 20;
// End states of the directives.
enum : int {
    SYNPP_IF_FALSE = 8, SYNPP_IF_TRUE = 9, SYNPP_IF_UNKNOWN = 10,
    SYNPP_ELIF_FALSE = 11, SYNPP_ELIF_TRUE = 12, SYNPP_ELIF_UNKNOWN = 13,
    SYNPP_ELSE = 14, SYNPP_ENDIF = 15,
};
constexpr int SYNPP_INACTIVE = 8;  // start state of a line in an inactive block
constexpr int SYNPP_DEPTH = 10;

// Timer 105 of a view: incremental colouring, at most SYN_STEP_ROWS rows a tick.
enum : int32_t {
    SYN_TIMER = 105,
    SYN_STEP_ROWS = 100,
    SYN_STEP_BUSY_MS = 100,   // while rows remain
    SYN_STEP_IDLE_MS = 1000,  // once the text is done
};

// Colours the text line at the physical line start: a new run list (text_free it), or null
// when nothing is coloured; its end state into *endstate (0 when none). cont and contlen
// describe a region of an earlier line whose continuation covers the first contlen bytes.
HTEXT syn_color_line(HVIEW v, int64_t linestart, COLORRULE* cont, int64_t contlen, int* endstate);
// One step of the incremental colouring from the view's colouring start line: 1 when it
// coloured a stretch, 0 when the view has no rules or the text is done. Rows it changed are
// marked for repainting.
int syn_color_lines(HVIEW v);
// The interval after which the colouring timer is armed again for the answer of the step.
inline int32_t syn_step_interval(int stepped) { return stepped ? SYN_STEP_BUSY_MS : SYN_STEP_IDLE_MS; }
// What timer 105 of the view runs: one step, then the timer armed again on the view's window
// after the step's interval. The step's answer.
int syn_color_step(HVIEW v);
// Colours a row that has no runs yet, as painting does: its text line's ordinary colouring
// on every row of the line (their start states kept). 1 when it coloured.
int syn_color_row(HVIEW v, int64_t row);
// The run list of a line that continues the region of the rule, made with the continuation
// up to the first end on the line whose claim succeeds; null (and -1 in *endpos) when the
// region does not end on the line.
HTEXT syn_region_line(HVIEW v, int64_t linestart, COLORRULE* rule, int* endstate, int64_t* endpos);
// The style of the rule of the current list that owns the region number, as a 32-byte run
// record (zeroed when none): colour, attribute byte, index, SYNSTYLE_ flags.
void syn_rule_style(HVIEW v, int region, SYNRUN* out);
// The style identifier (colour role) of the rule of the current list at the index, 0 for a
// rule with a colour of its own, a search highlight and an index no rule has.
uint32_t syn_rule_style_id(HVIEW v, int index);
// The first rule of the current list that owns the region number (a triple-quote rule owns
// its number and the next), or null.
COLORRULE* syn_region_rule(HVIEW v, int region);
// Drops a row's runs and colouring state.
void syn_line_clear(DISPLINE* rec);

// 1 when the word is in the keyword list of the rule (by its code, or by length and bytes
// for words too long for one).
int syn_keyword_find(const COLORRULE* r, const char* word, int64_t len);
// The runs of a row as the row holds them (after layout_line_classify): count and first.
int64_t syn_row_runs(const DISPLINE* rec, const SYNRUN** first);
// The states of a row.
inline int syn_end_state(const DISPLINE* rec) { return static_cast<int>((rec->flags >> SYN_ENDSHIFT) & 15); }
inline int syn_start_state(const DISPLINE* rec) { return static_cast<int>((rec->flags >> SYN_STARTSHIFT) & 15); }
