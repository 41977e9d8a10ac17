// Commands on program blocks: fold and unfold, fold every false preprocessor condition, moves
// between block starts, ends and headings, block selection, comment marks, block focus and the
// copy of what the view shows. Every block and overview command enters through
// ovw_block_command, which works on the caret's line.
#pragma once
#include <cstdint>

// The text-type setting TYPE_FOLD_IF0.
#include "edit/searchroads.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Block command ids.
enum : uint32_t {
    BLK_CMD_FOLD = 299812,
    BLK_CMD_UNFOLD = 10793259,
    BLK_CMD_TOGGLE = 0x870C8D4,  // BLKFLD
    BLK_CMD_JUMP_ASK = 0x256305AB,
    BLK_CMD_START = 0x871102C,
    BLK_CMD_END = 0x870C40C,
    BLK_CMD_NEXT_TAB = 0x8772C4C,
    BLK_CMD_PREV_TAB = 0x877786C,
    BLK_CMD_JUMP_BACK = 0x870F9F4,
    BLK_CMD_JUMP_FWD = 0x870F9F6,
    BLK_CMD_NEXT_MARK = 0x870F314,
    BLK_CMD_NEXT_MARK_TAB = 0x8710E56,
    BLK_CMD_PREV_MARK = 0x870FC4D,
    BLK_CMD_PREV_MARK_TAB = 0x8710E58,
    BLK_CMD_OUTER = 0x870BA19,
    BLK_CMD_PREV_OPENER = 0x870FC5B,
    BLK_CMD_INNER = 0x870C580,
    BLK_CMD_SELECT = 0x870FA78,
    BLK_CMD_SELECT_EXT = 0x87109B0,
    BLK_CMD_COMMENT = 0xC59B79C,
    BLK_CMD_FOCUS = 0x7AB815B,
    BLK_CMD_COPY_SHOWN = 0x7AB8709,
    BLK_CMD_TOGGLE_OR_CUR = 0x1728E903,
};

// Fold modes of blk_fold.
enum : int { BLKFOLD_TOGGLE = 0, BLKFOLD_HIDE = 1, BLKFOLD_SHOW = 2, BLKFOLD_HIDE3 = 3 };

// Text-type setting of the comment style.
constexpr uint32_t TYPE_COMMENT_STYLE = 207206300;

int ovw_block_command(HVIEW v, uint32_t id);
int blk_fold(HVIEW v, const char* line, int mode);
// Toggles the fold of the block the line opens; a line that opens none moves to its block's start.
void blk_fold_or_start(HVIEW v, const char* line);
void blk_fold_if0_all(HVIEW v);
void blk_focus(HVIEW v, const char* line);
void blk_focus_chain(HVIEW v, const char* line);

// The shown lines of the view, each ending in a line break, as a new text (the copy command puts
// it on the clipboard).
struct tagTEXT;
typedef tagTEXT* HTEXT;
HTEXT blk_shown_text(HVIEW v);

// Helpers shared with the overview commands: the caret's line in the contiguous text, and a move
// of the cursor and caret to a line start (0 for a null line).
const char* blk_caret_line(HVIEW v);
int blk_move_to(HVIEW v, const char* line);
