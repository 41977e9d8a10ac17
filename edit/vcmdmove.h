// Caret movement and scrolling commands of a view: line, page, character, word, line-end and
// text moves with their extending and box forms, the scroll-only moves and centring.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Command ids of the group beside those the executor names (edit/vcmdexec.h).
enum : uint32_t {
    VCMD_UPR = 27810,          // one line up, or a line scroll over a tall top line
    VCMD_UP4 = 27823,
    VCMD_UPH = 27800,
    VCMD_DOWNR = 7448634,
    VCMD_DOWN4 = 7448647,
    VCMD_DOWNH = 7448624,
    VCMD_SCROLL_LEFT = 20397186,
    VCMD_SCROLL_RIGHT = 1103845410,
    VCMD_WLEFT = 39197756,
    VCMD_WLEFT_BLANKS = 30799676,  // blanks and ASCII symbols belong to the word
    VCMD_WLEFTS = 1411119235,
    VCMD_WRIGHT = 1421384420,
    VCMD_WRIGHT_BLANKS = 1119053540,
    VCMD_WRIGHS = 1421384419,
    VCMD_LTOP = 586348,
    VCMD_LTOPS = 21108547,
    VCMD_LENDS = 20406979,
    VCMD_PARTOP = 970004716,
    VCMD_UPPAR = 36039222,
    VCMD_DNPAR = 7392438,
    VCMD_HOME = 393161,
    VCMD_TOPS = 953155,
    VCMD_ENDS = 251587,
    VCMD_ROW_TOP = 21348268,
    VCMD_ROW_END = 21328780,
    VCMD_CENTER = 190475910,
    VCMD_SCROLL_OPTION = 1154749444,
    VCMD_ROW_CYCLE = 32990454,
    VCMD_JUMP_SAVE = 627251744,
    VCMD_JUMP_BACK = 640561397,
    VCMD_AUTOREAD = 96691324,  // posted after a repeated row move, with PREV or NEXT
    VCMD_PREV = 770026,
    VCMD_NEXT = 660548,
    VEV_JUMP_PUSH = 640561228,  // the caret's place goes on the frame's back stack
};

// Program options of the moves (tests set them directly).
struct VCMDMOVEOPTS {
    uint8_t pagebyte;     // page moves of editor views run with the move-in-progress byte 2
    uint8_t endscroll;    // END places the caret line by the caret-row option
    uint8_t repeatpages;  // a row move repeated asks for the previous or next page
};
extern VCMDMOVEOPTS vcmd_move_opts;

// Runs the id when it is one of this group; false when it is not.
bool vcmd_move_command(HVIEW v, uint32_t id);
