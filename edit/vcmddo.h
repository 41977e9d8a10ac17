// Acting on a view by a packed operation id and one value, without the command executor:
// vcmd_do's small fixed operations (relayout, redraw, caret placement, display-line queries,
// mode switches, lines turned into their displayed form) and vcmd_exec_value, the view commands
// that carry a value (WM_DOCOMMAND offers them here before the executor runs them without it).
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct DISPLINE;

// Operations of vcmd_do with a name worth having.
enum : uint32_t {
    VDO_FLIP_X = 816,
    VDO_HOME_X = 95297,          // both horizontal offsets back to 0
    VDO_ALIGN = 99841,
    VDO_VIEWER = 890824,         // value 21389 begins the viewer mode, 766640 completes it
    VDO_FILTER_DROP = 940261,
    VDO_FORM_DIAG = 940304,
    VDO_MARK_OFFSET = 1871617,   // at most 10 marked text offsets
    VDO_INVALIDATE = 7163580,
    VDO_RELOAD = 10665476,
    VDO_ICON = 12016838,
    VDO_EXPAND_CARET = 21194181,
    VDO_PARA_EVENT = 32161660,
    VDO_AS_DISPLAYED = 34317363,  // lines into their displayed form
    VDO_CENTER = 190475910,
    VDO_REDRAW = 257888496,
    VDO_REPAINT_TOP = 257888894,
    VDO_REDRAW_LOGLINE = 257889025,
    VDO_LINE_DOWN = 265429013,
    VDO_LINE_UP = 1296713237,
    VDO_TITLE = 378477583,
    VDO_FILTER_BS = 378499475,
    VDO_CARET_FROM_TEXT = 432599094,
    VDO_CARET_LINE = 432610322,
    VDO_IME_ENTER = 566276041,
    VDO_KEYMAP = 568144573,
    VDO_MAIL_TEXT = 627246025,
    VDO_LINE_OFFSET = 759887730,
    VDO_POS_FROM_POINT = 822220146,
    VDO_MATCH_LIST = 997949924,
    VDO_COLOR = 1100250007,
    VDO_SCROLL_FREEZE = 1154749444,
    VDO_MARK_LINE = 1157831186,
    VDO_CARET_TO_TEXT = 1158193206,
    VDO_PLACE_DEFAULT = 10919273,  // also 24036 and 24037
};

// Commands of vcmd_exec_value.
enum : uint32_t {
    VXV_ROW = 457,                 // the caret line at row value (190475910: centred)
    VXV_GROUP_BEGIN = 21389,
    VXV_GROUP_END = 766640,
    VXV_CHILD1 = 16962091,         // forwarded to the parent as frame command 1211351128
    VXV_CHILD2 = 609795905,        // 1038299
    VXV_CHILD3 = 610738907,        // 207254059
    VXV_GOTO_POS = 627244722,      // byte position, aligned to a character start
    VXV_GOTO_LINE = 627245209,     // logical line
    VXV_FORWARD = 1103845394,      // forward by bytes, aligned to a character start
    VXV_MAIL_TEXT = 934118104,
    VIEW_MARKS_MAX = 10,
};

// 64-bit result, 0 for a null view and for operations it does not know.
int64_t vcmd_do(HVIEW v, uint32_t op, int64_t value);
int64_t vcmd_do0(HVIEW v, uint32_t op);
// 1 when the command was one of its own (run inside a command bracket), else 0.
int vcmd_exec_value(HVIEW v, uint32_t command, int64_t value);
// Whether the display line's bytes hold a TAB.
int vcmd_line_has_tab(const DISPLINE* line, HTEXT t);
