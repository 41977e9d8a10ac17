// Saved caret positions, the new-line commands with auto-indent and list numbers, and the
// caret's one-line steps up and down.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct PARTWIN;

enum : uint32_t {
    VCMD_LF = 438,
    VCMD_LFF = 15774,
    VCMD_PARA = 748441,
    VIEWOP_NEWLINE = 567832,
    VCMD_SAVE = 888557,
};
// Flags of vcmd_line_step.
enum : int {
    LS_DOWN = 0x1,
    LS_NOWRAP = 0x2,
};
// Flags of vcmd_partial_shift.
enum : int {
    PS_FORWARD = 0x1,
    PS_ASK = 0x2,
};

// Slot 0 of the saved positions takes the caret's text offset; that offset.
int64_t caret_save_pos(HVIEW v);
// Slot 5 (the jump-back mark) takes the caret's text offset.
void caret_mark_jump(HVIEW v);
// The position moved past the heading mark and the inline tags shown as marks at a line start.
int64_t caret_skip_line_marks(HVIEW v, int64_t pos);
// LF, LFF or PARA: a line break with the indent and the next list number.
void vcmd_newline(HVIEW v, uint32_t command);
// One line up or down (LS_ flags) with the special cases of lists, dialog items and tall lines.
void vcmd_line_step(HVIEW v, uint32_t command, int flags);
// A line step by pixels through lines taller than the step (pixel-step scrolling).
void vcmd_pixel_step(HVIEW v, uint32_t command, int flags);
// The start and length of the next (forward) or previous window of a partially loaded file;
// 1 when the start changes.
int partial_window_step(const PARTWIN* w, int forward, uint64_t* start, uint64_t* len);
// 1 when the display lines from the top line to the last all fit fully in the window.
int view_rest_fits(HVIEW v, int flags);
// 1 when the line step is accelerated (key repeat of UP, UPS, DOWN, DOWNS).
int vcmd_step_accel(HVIEW v, uint32_t command);
// A choice item under the cursor of a pick list runs as clicked.
void vcmd_menu_autopick(HVIEW v);
// Loads the next (PS_FORWARD) or previous window of a partially loaded file; 1 when loaded.
int vcmd_partial_shift(HVIEW v, int flags);

// Program options of the line steps: acceleration factor (2 or more enables it), threshold in
// lines, and the state bit that turns acceleration off.
struct LINESTEPOPTS {
    uint8_t accel;
    uint8_t threshold;
    uint8_t off;
};
extern LINESTEPOPTS vcmd_step_opts;
