// The view operation message: every "DIZARO" window receives WM_VIEWOP with an operation or event
// id and an argument. View events of the command bracket arrive this way, and so do the requests
// other parts address to a view: run a command, insert typed text, scroll by the wheel, react to
// mouse events, choose a menu line.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : uint32_t {
    VIEWOP_SCROLLBARS = 19,
    VIEWOP_DROP_OPEN = 210508,
    VIEWOP_HOVER_TIP = 380176,
    VIEWOP_ATTACHMENT = 618665,
    VEV_SAVED = 888557,
    VIEWOP_DROP_CHOICE = 7578306,
    VIEWOP_PICK = 22087191,
    VIEWOP_FOLD_IF0 = 32847788,
    VIEWOP_WHEEL = 39011088,
    VIEWOP_HISTORY_CLEAR = 201939536,
    VIEWOP_CARET_TO_FRAME = 640561228,
    VEV_MOUSE_CLICK = 822221436,
    VEV_MOUSE_UP = 822222048,
    VIEWOP_FRAME_RETURN = 822222049,
    VEV_DBLCLK = 822224280,
    VEV_MOUSE_MOVE = 822226503,
    VEV_MARGIN_CLICK = 822234757,
    VEV_HOVER = 822236098,
    VIEWOP_DOC_PARA_CHANGED = 928067403,
    VIEWOP_OPEN_URL = 934118612,
    VEV_BEFORE_SAVE = 1151569950,
    VIEWOP_FRAME_CARET = 627245152,  // what the frame is told after VIEWOP_CARET_TO_FRAME
    WM_CHILDCMD_ID = 4993,
    VIEW_HOVER_TIMER = 141,
    VIEW_HOVER_DELAY = 300,
};

// Bits of the view's mouse and host flag word (tagDIZARO::hostflags).
enum : uint32_t {
    VHF_DRAG = 0x70,           // a mouse drag is under way
    VHF_MIDSCROLL = 1u << 21,  // the middle-button scroll runs
    VHF_OWNCMDS = 1u << 30,    // the view's commands go to its own window
};

// The wheel's options: the start-up marker (-1 until the view class is registered, then 1; a
// view gets no wheel before its class exists, so it starts at 1), the first wheel option and the
// wheel mode (748049: Shift with the wheel scrolls by pages).
struct WHEELOPTS {
    int32_t startup = 1;
    int32_t option = 0;
    int32_t mode = 0;
};
extern WHEELOPTS viewop_wheel;
// The click mode of single-click lists: 0, 2 or 3.
extern uint8_t viewop_click_mode;

// The view's handler of WM_VIEWOP: 1 when the caller must not repeat what was done, else 0.
int64_t vcmd_viewop(HVIEW v, uint32_t op, int64_t arg);
// A view event with 1 to 3 internal-code bytes (a typed character) sent as a NUL-terminated
// string; 1 when sent.
int vcmd_send_event(HVIEW v, uint32_t op, const char* bytes, int n);
