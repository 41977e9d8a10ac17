// Scroll bars of a view: the two 16-byte records the window layer draws from, with thumb size
// and position as per-mille (bars the view draws itself) or per-cent of the content. Positions
// are estimates from line counts; texts of 500,000 bytes or more are estimated by bytes.
#pragma once
#include <cstdint>

#include "host/wnd.h"  // SCROLLSTATE: page is the thumb size, 2 x scale when everything is visible

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Bits of tagDIZARO::barflags.
enum : uint32_t {
    SBF_FIXED1 = 1u << 11,  // with SBF_FIXED2: the content width is the view's fixed width
    SBF_FIXED2 = 1u << 12,
    SBF_OWNLINE = 1u << 14,   // the view draws its line-direction bar: always shown, scale 1000
    SBF_OWNCROSS = 1u << 15,  // the same for the cross bar
};
// The two bar bits of the window style.
enum : uint32_t { SB_STYLE_BIT21 = 1u << 21, SB_STYLE_BIT22 = 1u << 22 };
enum : int32_t {
    VIEW_TIMER_SCROLLBARS = 116,
    SB_BYTE_ESTIMATE = 500000,  // texts from this length are estimated by bytes
    SB_CUT_WAIT = 9000,         // ms after a layout cut before the bars are recomputed
    SB_DELAY = 3100,            // ms of an update delay
};

// The style bit of the line-direction bar (bit 22 in horizontal writing, 21 in vertical) and of
// the cross bar.
uint32_t view_linebar_bit(HVIEW v);
uint32_t view_crossbar_bit(HVIEW v);
// 1000 for a bar the view draws itself (cross 0: line direction), else 100.
int32_t view_bar_scale(HVIEW v, int cross);
uint32_t view_scrollbar_style(HVIEW v);
void view_set_scrollbar(HVIEW v, int kind, const SCROLLSTATE* rec);
void view_update_scrollbars(HVIEW v, int norepaint);
// The view's text's line count (text_linecount), counted once and then kept up to date by
// view_text_lines_edited, so that idle bar updates of a large text walk no lines.
int64_t view_text_lines(HVIEW v);
// Adjusts the kept count for an edit at logical pos of len bytes: called after an insertion
// (inserted 1) and before a deletion (inserted 0), while the bytes are in the text.
void view_text_lines_edited(HVIEW v, int64_t pos, int64_t len, int inserted);
void view_hscroll_info(HVIEW v, SCROLLSTATE* out);
// x units.
int64_t view_content_width(HVIEW v);
// Visible lines of non-zero height in the outline section that holds the top line; out: the
// section's first line (flag 1) or such lines above the top line (flag 0).
int64_t caret_section_lines(HVIEW v, int64_t* out, int flag);
// Shows and hides the bars by the display settings (the cross bar by 27738368, hidden when the
// content fits; the line-direction bar by 27738382); 1 when the style changed.
int view_scrollbar_from_settings(HVIEW v);
