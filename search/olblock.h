// Heading blocks: a heading line with everything up to the next heading of the same or a higher
// level. Finding a block from the text cursor or from an outline list's block selection, stepping
// from heading to heading, moving blocks (up, down, to either end of the parent, into a heading
// chosen in a dialog, by drag) and raising or lowering one heading with the caret kept in the
// title. Every edit goes to the document's text; the views follow through their notifications.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Commands of outline_block_relocate (0 with a line: the drop of a dragged heading).
enum : uint32_t {
    OLB_UP = 715881,
    OLB_DOWN = 715864,
    OLB_TOP = 25771736,
    OLB_END = 25771124,
    OLB_SELMODE = 26943879,       // the heading-block selection mode of a list
    OL_SYSPROG = 953112,          // system program whose settings hold the dialogs' values
    OL_KEY_LASTTARGET = 492179491,
    OL_FIND_LINE = 0x412000,      // search flags of the remembered target line
};

// ---- Cursor operations (text cursor moved) ----
// Up from the cursor line's start to the first heading line: 1, or 0 with the cursor at the
// record body's start (the text start).
int outline_to_heading_line(HTEXT t);
// The same, from the selection start when list has a block selection.
int outline_block_start(HTEXT t, HVIEW list);
// The block's end: from the line before the selection end when list has a block selection,
// then outline_next_heading.
int outline_block_end(HTEXT t, HVIEW list);
// Down one line, then down to a heading line or the last line; 1 when it moved.
int outline_to_next_heading_line(HTEXT t);
// The level of the heading at or above the cursor line (0 none); the cursor stays.
int outline_section_level(HTEXT t);
// The next heading of at most the cursor line's level (any heading from body text): 1 with the
// cursor there (the text end when none follows); 0 with the cursor at the end when the search
// answers -1.
int outline_next_heading(HTEXT t);
// The previous one the same way; 0 with the cursor at the (restricted) start when none.
int outline_prev_heading(HTEXT t);
// The logical start of the next heading line of any level after the line at the logical
// position, or -1 when none follows.
int64_t outline_find_heading(HTEXT t, int64_t pos);
// The cursor to the end of the edit region in use, or of the text; with line see the source.
int outline_to_end(HTEXT t, int line);
// Adds delta to the level of every heading of the (work) text; 0 at once, with a trace message,
// when a level would reach 0 or below.
int outline_text_shift_levels(HTEXT t, int delta);

// The block at the cursor (or the list's block selection): 1 with its logical bounds, else 0.
int outline_block_bounds(HTEXT t, HVIEW list, int64_t* start, int64_t* end);

// ---- Block moves: 1 when the text changed ----
// line: a display line of list (0 none) whose heading is the target instead of a computed one.
int outline_block_relocate(HVIEW doc, HVIEW list, uint32_t command, int64_t line);
// Moves the block start..end (physical) to be the first child of the heading at target.
int outline_block_move_into(HTEXT t, int64_t start, int64_t end, int64_t target);
// Asks for the target heading in a dialog and moves the block into it.
int outline_move_dialog(HVIEW doc, HVIEW list);
// Moves into the remembered target when it is found, else as outline_move_dialog.
int outline_move_to_last(HVIEW doc, HVIEW list);
// The cursor on the remembered target line of the record: 1 when found.
int outline_find_last_target(HTEXT t, HTEXT record);

// ---- The level of one heading ----
int outline_level_up(HVIEW v);
int outline_level_down(HVIEW v);
// Rewrites the caret line's mark to level, the caret kept at its offset in the title.
int outline_set_level_keep_caret(HVIEW v, int level);
// The level dialog ("見出し"); 1 when a level was set.
int outline_level_menu(HVIEW v);

// ---- Fold states around moves ----
// The fold list of list's lines from the line of start (physical) up to end, relative to the
// text line of start when relative; a new text (null for no list).
HTEXT outline_folds_save(HVIEW list, int64_t start, int64_t end, int relative);
// Applies a saved list: relative to the cursor's text line, or as saved.
void outline_folds_restore(HVIEW list, HTEXT saved, int relative);
// Selects start..end (physical) in list in the heading-block selection mode.
void outline_block_select(HVIEW list, int64_t start, int64_t end);

// The settings record of one of the system's own programs ("system" set), loaded as a record
// text; saved back when its last reference is released. Null when it cannot be had.
HTEXT prog_system_cfg(uint32_t id);
