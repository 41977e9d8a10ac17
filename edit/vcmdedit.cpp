#include "edit/vcmdedit.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/datetime.h"
#include "base/id.h"
#include "draw/draw.h"
#include "draw/drawline.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "edit/carethit.h"
#include "edit/caretscroll.h"
#include "edit/caretstop.h"
#include "edit/clip.h"
#include "edit/filter.h"
#include "edit/searchroads.h"
#include "ui/olpane.h"
#include "view/smartroads.h"
#include "edit/vcmdserve.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdunit.h"
#include "edit/viewinfo.h"
#include "edit/zenkaku.h"
#include "frame/framename.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "view/imeroads.h"
#include "markup/rtcell.h"
#include "markup/synlink.h"
#include "markup/tagnote.h"
#include "edit/searchroads.h"
#include "markup/headblock.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/word.h"
#include "view/align.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/lineindent.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "view/viewwnd.h"
#include "markup/heading.h"

namespace {

constexpr uint32_t CMD_IME_BS_DONE = 766640;
constexpr uint32_t KIND_HEADLIST1 = 33648600;
constexpr uint32_t KIND_HEADLIST2 = 30492840;
constexpr uint32_t ROLE_OUTLINE_PANE = 40;
constexpr uint32_t TEXT_MARKDOWN = 14;
constexpr uint32_t INFO_MARKDOWN_VIEW = 788594126;
constexpr uint32_t INFO_MARKDOWN_EDIT = 17736644;
constexpr uint32_t CMD_OPENQK = 934118543;
constexpr uint32_t CMD_NEW = 18347;
constexpr uint32_t TAG_CLOSE_DELTA = 2238976116u;  // a closing tag kind is its opening kind plus this

// Ids of this group.
enum : uint32_t {
    CMD_DEL_LINE = 251011225,
    CMD_DEL_TO_BOL = 251011244,
    CMD_DEL_TO_EOL = 251011229,
    CMD_DEL_TO_EOL_JOIN = 251109126,  // at the line end, the line break goes
    CMD_FNAME = 10732649,
    CMD_FORMFEED = 748049,
    CMD_BACKSLASH = 568599964,
    CMD_DATESTAMP = 244484041,
    CMD_CASE = 183971920,
    CMD_WIDTH = 1224256,
    CMD_NUM_DOWN = 1217956,
    CMD_NUM_UP = 1217961,
    CMD_NUM_DOWN_TENTH = 43845988,
    CMD_NUM_UP_TENTH = 43845993,
    CMD_NUM_DOWN_TEN = 43847248,
    CMD_NUM_UP_TEN = 43847253,
    CMD_DUPLICATE = 277903926,
    CMD_HEAD00 = 492180327,
    CMD_TAB_INDENT = 934517,
    CMD_TAB_BACK = 934493,
    CMD_LIST_DOWN = 250554893,
};

struct Bracket {
    uint32_t id;
    const char* pair;  // two full-width characters, internal code
};
const Bracket kBrackets[] = {
    {43786699, "\x81\x71\x81\x72"},    // 〈〉
    {43786740, "\x81\x79\x81\x7a"},    // 【】
    {43786779, "\x81\x75\x81\x76"},    // 「」
    {43786785, "\x81\x6f\x81\x70"},    // ｛｝
    {43787357, "\x81\x6d\x81\x6e"},    // ［］
    {43787395, "\x81\x6b\x81\x6c"},    // 〔〕
    {1576324843, "\x81\x73\x81\x74"},  // 《》
    {1576324923, "\x81\x77\x81\x78"},  // 『』
    {43787233, "\x81\x69\x81\x6a"},    // （）
};

uint32_t send(HVIEW v, uint32_t id) { return vcmd_exec_send(v, id); }

// The editing unit at the text cursor.
int64_t unit_at_cursor(HVIEW v) {
    const char* p = text_posptr(v->text, text_getcur(v->text));
    return p ? vcmd_unit_len(v, p, 0) : 0;
}

int64_t cursor_at_caret(HVIEW v) {
    caret_to_text(v);
    return text_getcur(v->text);
}

bool inside_edit_range(HVIEW v, int64_t a, int64_t b) {
    int64_t s = 0, e = 0;
    view_edit_range(v, &s, &e);
    return a >= s && b <= e;
}

// A selection with bytes in it, as offsets a < b.
bool selected_range(HVIEW v, int64_t* a, int64_t* b) {
    if (!v->selmode || v->selmode == SELMODE_BOX) return false;
    *a = sel_start(v);
    *b = sel_end(v);
    return *a < *b;
}

// A selection that lies within one text line.
bool selection_in_line(HVIEW v, int64_t* a, int64_t* b) {
    return selected_range(v, a, b) && text_bol(v->text, *a) == text_bol(v->text, *b);
}

// Replaces the bytes [a, b) by s; the cursor ends behind the new bytes.
void replace_range(HTEXT t, int64_t a, int64_t b, const std::string& s) {
    text_setcur(t, a);
    if (b > a) text_delete(t, b - a);
    if (!s.empty()) text_addbytes(t, s.data(), int64_t(s.size()));
}

// Selects [a, b) again with the caret at the end it had.
void reselect(HVIEW v, int64_t a, int64_t b, bool reversed) {
    if (reversed) sel_set_range(v, a, b);
    else sel_set_range(v, b, a);
}

void horizontal_offset_zero(HVIEW v) {
    if (v->scrollx == 0) return;
    v->scrollx = 0;
    view_redraw(v);
}

void focus_view(HVIEW v) {
    if (v && v->hwnd) SetFocus(v->hwnd);
}

bool markdown_view(HVIEW v) {
    return view_get_info(v, INFO_MARKDOWN_VIEW) != 0 || view_get_info(v, INFO_MARKDOWN_EDIT) != 0;
}

bool markdown_text(HVIEW v) { return v->text && v->text->dockind == TEXT_MARKDOWN; }

// ---- New lines and one-character deletions ----

void newline(HVIEW v, uint32_t id) {
    if (id == VCMD_LFF && text_road_or(0, ime_roads.restore_typed, v)) return;
    if (rtable_command(v, id) || layout_auto_indent(v, id)) return;
    uint32_t kind = uint32_t(v->kind);
    if (kind == VIEWKIND_OUTLINE || kind == KIND_HEADLIST1 || kind == KIND_HEADLIST2) text_road_or(0, search_roads.outline_command, v, id);
    else vcmd_newline(v, id);
}

// The outline view's own handler of a command.
bool outline_takes(HVIEW v, uint32_t id) {
    return uint32_t(v->kind) == VIEWKIND_OUTLINE && text_road_or(0, search_roads.outline_command, v, id);
}

void backspace(HVIEW v) {
    if (v->imestate && text_road_or(0, ime_roads.command, v, VCMD_BS_ID)) return;
    if (vcmd_filter_typing(v)) {
        // The condition being typed loses its last character; a property list realigns its
        // columns without showing the steps.
        bool plist = uint32_t(v->kind) == VIEWKIND_PROPLIST;
        if (plist) vcmd_bracket_freeze(v);
        vcmd_filter_backspace(v);
        if (plist) view_align_columns(v);
        return;
    }
    if (rtable_command(v, VCMD_BS_ID) || outline_takes(v, VCMD_BS_ID) || !vcmd_can_edit_view(v)) return;
    if (vcmd_multi_begin(v, VCMD_BS_ID)) {
        vcmd_multi_apply(v, VCMD_BS_ID, nullptr);
        return;
    }
    caret_to_text(v);
    if (vcmd_heading_mark_skip(v, 1)) caret_sync(v);
    if (!caret_step_left(v, 0)) return;
    if (!caret_line_typable(v)) {
        caret_step_right(v, 0);
        return;
    }
    caret_to_text(v);
    HTEXT t = v->text;
    // A backward deletion: BS after BS merges into one undo record, and undoing it puts
    // the caret after the bytes again.
    const uint64_t undostate = t->undostate;
    if (undostate < 3) t->undostate = undostate + 1;
    vcmd_delete_bytes(v, unit_at_cursor(v));
    t->undostate = undostate;
    // The bytes either side may now be one character (a lone CR before an LF): the caret
    // goes to its start.
    text_chralignc(t);
    caret_sync(v);
    caret_to_text(v);
    if (vcmd_heading_mark_skip(v, 0)) caret_sync(v);
    if (smart_input_on()) view_input_timer_start(v);
    text_road(ime_roads.on_command, v, CMD_IME_BS_DONE);
}

void delete_forward(HVIEW v) {
    if (v->imestate && text_road_or(0, ime_roads.command, v, VCMD_DELETE)) return;
    if (rtable_command(v, VCMD_DELETE) || outline_takes(v, VCMD_DELETE) || !vcmd_can_edit_view(v)) return;
    if (vcmd_multi_begin(v, VCMD_DELETE)) {
        vcmd_multi_apply(v, VCMD_DELETE, nullptr);
        return;
    }
    caret_to_text(v);
    vcmd_delete_bytes(v, unit_at_cursor(v));
    caret_sync(v);
}

// ---- Larger deletions ----

void delete_word(HVIEW v, uint32_t id) {
    if (!vcmd_can_edit_view(v)) return;
    if (vcmd_multi_begin(v, id)) {
        vcmd_multi_apply(v, id, nullptr);
        return;
    }
    caret_to_text(v);
    vcmd_delete_cmd(v, id);
}

// Deletes [from, to) when from lies in the editable range; the cursor returns when nothing went.
void delete_span(HVIEW v, int64_t from, int64_t to, int64_t back) {
    HTEXT t = v->text;
    if (to <= from) return;
    text_setcur(t, from);
    if (!vcmd_delete_bytes(v, to - from)) text_setcur(t, back);
}

int64_t edit_start(HVIEW v) {
    int64_t s = 0, e = 0;
    view_edit_range(v, &s, &e);
    return s;
}

void delete_line(HVIEW v) {
    if (!vcmd_can_edit_view(v)) return;
    HTEXT t = v->text;
    int64_t cur = cursor_at_caret(v);
    const int32_t x = v->vc.caretx;
    int64_t ls = std::max(text_bol(t, cur), edit_start(v));
    int64_t le = vcmd_line_end(t, cur);
    delete_span(v, ls, le + vcmd_break_len(t, le), cur);
    caret_sync(v);
    // The caret stays under the same x; the horizontal offset is kept.
    v->vc.desiredx = x;
    caret_hit_desired_x(v, v->caretdisp, 0);
    caret_to_text(v);
    caret_refresh(v);
}

void delete_to_line_start(HVIEW v) {
    if (!vcmd_can_edit_view(v)) return;
    HTEXT t = v->text;
    int64_t cur = cursor_at_caret(v);
    int64_t ls = std::max(text_bol(t, cur), edit_start(v));
    delete_span(v, ls, cur, cur);
    horizontal_offset_zero(v);
    caret_sync(v);
}

void delete_to_line_end(HVIEW v, uint32_t id) {
    if (!vcmd_can_edit_view(v)) return;
    HTEXT t = v->text;
    int64_t cur = cursor_at_caret(v);
    int64_t le = vcmd_line_end(t, cur);
    if (cur < le) delete_span(v, cur, le, cur);
    else if (id == CMD_DEL_TO_EOL_JOIN) delete_span(v, cur, cur + vcmd_break_len(t, cur), cur);
    horizontal_offset_zero(v);
    caret_sync(v);
}

// ---- Insertions ----

// Inserts the bytes at the caret; advance leaves the cursor behind them.
void insert_at_caret(HVIEW v, const std::string& s, bool advance) {
    if (s.empty() || !vcmd_can_edit_view(v)) return;
    HTEXT t = v->text;
    int64_t cur = cursor_at_caret(v);
    if (!inside_edit_range(v, cur, cur)) return;
    if (advance) text_addbytes(t, s.data(), int64_t(s.size()));
    else text_insbytes(t, s.data(), int64_t(s.size()));
    caret_sync(v);
}

void insert_date_stamp(HVIEW v) {
    SYSTEMTIME st{};
    vcmd_today(&st);
    char buf[32];
    int n = snprintf(buf, sizeof buf, "//%02d%02d%02d-1022 ", st.wYear % 100, st.wMonth % 100, st.wDay % 100);
    insert_at_caret(v, std::string(buf, size_t(n)), true);
}

// ---- Tags and bracket pairs ----

void wrap_pair(HVIEW v, const std::string& open, const std::string& close, bool caret_between) {
    if (!vcmd_can_edit_view(v)) return;
    HTEXT t = v->text;
    int64_t a = 0, b = 0;
    if (selection_in_line(v, &a, &b) && inside_edit_range(v, a, b)) {
        bool reversed = sel_is_reversed(v) != 0;
        text_setcur(t, b);
        text_insbytes(t, close.data(), int64_t(close.size()));
        text_setcur(t, a);
        text_insbytes(t, open.data(), int64_t(open.size()));
        int64_t n = int64_t(open.size());
        reselect(v, a + n, b + n, reversed);
        return;
    }
    if (v->selmode) sel_begin(v, 0);
    int64_t cur = cursor_at_caret(v);
    if (!inside_edit_range(v, cur, cur)) return;
    text_addbytes(t, open.data(), int64_t(open.size()));
    text_insbytes(t, close.data(), int64_t(close.size()));
    if (!caret_between) text_setcur(t, cur + int64_t(open.size()));
    caret_sync(v);
}

void wrap_tag(HVIEW v, uint32_t kind) {
    const char* open = tag_notation_of(v, kind);
    if (!open) return;
    std::string o(open);  // the next call may overwrite the style's scratch string
    const char* close = tag_notation_of(v, uint32_t(kind + TAG_CLOSE_DELTA));
    wrap_pair(v, o, close ? std::string(close) : std::string(), true);
}

// ---- Conversions of the word at the caret or of the selection ----

bool ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

uint32_t segment_flags(HTEXT t) { return t->imevalid ? 0u : 0x80u; }

// The first single-byte letter of s, stepping by whole characters; 0 when none.
char first_letter(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        int n = std::max(1, text_chrlen(s.c_str() + i));
        if (n == 1 && ascii_letter(uint8_t(s[i]))) return s[i];
        i += size_t(n);
    }
    return 0;
}

// Replaces [a, b) by s; a selection is selected again, else the cursor returns to back.
void put_converted(HVIEW v, int64_t a, int64_t b, const std::string& s, bool sel, int64_t back) {
    HTEXT t = v->text;
    if (text_range_string(t, a, b) == s) return;
    bool reversed = sel && sel_is_reversed(v);
    if (sel) vcmd_bracket_freeze(v);
    replace_range(t, a, b, s);
    if (sel) {
        reselect(v, a, a + int64_t(s.size()), reversed);
        return;
    }
    text_setcur(t, std::min<int64_t>(back, text_len(t)));
    caret_sync(v);
}

// The selection, or the word from the caret up to the edge text_wordedge finds with flags;
// true for a selection.
bool conversion_range(HVIEW v, uint32_t flags, int64_t* a, int64_t* b, int64_t* cur) {
    HTEXT t = v->text;
    *cur = cursor_at_caret(v);
    if (selected_range(v, a, b)) return true;
    int64_t edge = text_wordedge(t, text_curphys(t), flags);
    *a = *cur;
    *b = edge < 0 ? *cur : text_logpos(t, edge);
    return false;
}

void toggle_case(HVIEW v) {
    if (!vcmd_can_edit_view(v)) return;
    HTEXT t = v->text;
    int64_t a = 0, b = 0, cur = 0;
    bool sel = conversion_range(v, WE_SEGPART | segment_flags(t), &a, &b, &cur);
    if (!sel) {
        const char* p = text_posptr(t, cur);
        if (!p || cur >= text_len(t) || text_chrlen(p) != 1 || !ascii_letter(uint8_t(*p))) return;
        if (b <= a) b = a + 1;
    }
    if (!inside_edit_range(v, a, b)) return;
    std::string s = text_range_string(t, a, b);
    char first = first_letter(s);
    if (!first) return;
    bool down = first >= 'A' && first <= 'Z';
    for (size_t i = 0; i < s.size();) {
        int n = std::max(1, text_chrlen(s.c_str() + i));
        if (n == 1) {
            char& c = s[i];
            if (down && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            else if (!down && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        }
        i += size_t(n);
    }
    put_converted(v, a, b, s, sel, cur);
}

void convert_width(HVIEW v) {
    if (!vcmd_can_edit_view(v)) return;
    HTEXT t = v->text;
    int64_t a = 0, b = 0, cur = 0;
    bool sel = conversion_range(v, WE_SELF, &a, &b, &cur);
    if (b <= a || !inside_edit_range(v, a, b)) return;
    const char* p = text_posptr(t, a);
    bool widen = p && text_chrlen(p) == 1;
    HTEXT w = text_new();
    if (!w) return;
    text_addpart(w, t, a, b);
    HTEXT r = widen ? text_to_zenkaku(w) : text_to_hankaku(w);
    text_free(w);
    if (!r) return;
    std::string s = text_range_string(r, 0, text_len(r));
    text_free(r);
    put_converted(v, a, b, s, sel, cur);
}

// ---- Numbers ----

bool digit(char c) { return c >= '0' && c <= '9'; }

// The number at or before the caret stepped by tenths (10 is one, 100 ten).
void step_number(HVIEW v, int64_t tenths) {
    if (!vcmd_can_edit_view(v)) return;
    HTEXT t = v->text;
    int64_t cur = cursor_at_caret(v);
    int64_t ls = text_bol(t, cur), le = vcmd_line_end(t, cur);
    std::string line = text_range_string(t, ls, le);
    int64_t c = cur - ls;
    int64_t s = c;
    while (s > 0 && (digit(line[size_t(s - 1)]) || line[size_t(s - 1)] == '.')) s--;
    if (s > 0 && line[size_t(s - 1)] == '-' && s < int64_t(line.size()) && digit(line[size_t(s)])) s--;
    int64_t e = s;
    while (e < int64_t(line.size()) && (digit(line[size_t(e)]) || line[size_t(e)] == '.' || line[size_t(e)] == '-')) e++;
    std::string num = line.substr(size_t(s), size_t(e - s));
    // The integer part: an optional "-" and the digits up to the first "." or "-" after it.
    size_t i = num.size() > 0 && num[0] == '-' ? 1 : 0;
    const bool neg = i == 1;
    const size_t d0 = i;
    while (i < num.size() && digit(num[i])) i++;
    size_t intdigits = i - d0;
    int tenth = 0;
    bool tenthdigit = i < num.size() && num[i] == '.' && i + 1 < num.size() && digit(num[i + 1]);
    if (tenthdigit) tenth = num[i + 1] - '0';
    if (intdigits == 0 && !tenthdigit) {
        text_setcur(t, cur);  // no number at the caret
        caret_sync(v);
        return;
    }
    // A value that does not fit 32 bits is no number to step: the text stays.
    int64_t ip = 0;
    for (size_t k = d0; k < d0 + intdigits; k++) {
        ip = ip * 10 + (num[k] - '0');
        if (ip > int64_t(INT32_MAX) + 1) return;
    }
    const bool negzero = neg && ip == 0;
    if (neg) ip = -ip;
    if (ip < INT32_MIN || ip > INT32_MAX) return;
    if (tenths % 10 == 0) {
        ip += tenths / 10;
    } else {
        tenth += int(tenths % 10);
        if (tenth > 9) {
            tenth -= 10;
            ip++;
        } else if (tenth < 0) {
            tenth += 10;
            ip--;
        }
    }
    if (ip < INT32_MIN || ip > INT32_MAX) return;
    std::string out = std::to_string(ip);
    if (ip == 0 && negzero && tenth) out = "-0";  // -0.5 keeps its sign
    if (tenth) out += "." + std::to_string(tenth);
    if (!inside_edit_range(v, ls + s, ls + e)) return;
    replace_range(t, ls + s, ls + e, out);
    caret_sync(v);
}

// ---- Duplication and headings ----

void duplicate(HVIEW v) {
    if (uint32_t(v->kind) == VIEWKIND_PROPLIST || !vcmd_can_edit_view(v)) return;
    HTEXT t = v->text;
    int64_t a = 0, b = 0;
    if (selected_range(v, &a, &b)) {
        if (!inside_edit_range(v, a, a)) return;
        vcmd_bracket_freeze(v);
        HTEXT w = text_new();
        if (!w) return;
        text_addpart(w, t, a, b);
        sel_begin(v, 0);
        text_setcur(t, a);
        text_addtext(t, w);
        text_free(w);
        caret_sync(v);
        return;
    }
    int64_t cur = cursor_at_caret(v);
    int64_t ls = text_bol(t, cur), le = vcmd_line_end(t, cur);
    if (!inside_edit_range(v, ls, ls)) return;
    std::string line = text_range_string(t, ls, le);
    std::string brk = text_range_string(t, le, le + vcmd_break_len(t, le));
    text_setcur(t, ls);
    text_addbytes(t, line.data(), int64_t(line.size()));
    if (brk.empty()) text_addnl(t);
    else text_addbytes(t, brk.data(), int64_t(brk.size()));
    text_setcur(t, cur);
    caret_sync(v);
}

void remove_heading_mark(HVIEW v) {
    if (!vcmd_can_edit_view(v)) return;
    HTEXT t = v->text;
    int64_t cur = cursor_at_caret(v);
    if (outline_heading_level(t, text_physpos(t, text_bol(t, cur)), nullptr) <= 0) return;
    if (!inside_edit_range(v, text_bol(t, cur), cur)) return;
    outline_set_level(t, 0);
    caret_sync(v);
}

// ---- Enter ----

// An outline pane hands Enter to its document: between two heading lines a new line opens.
void outline_pane_enter(HVIEW v) {
    HVIEW doc = outline_find_docview(v);
    if (!doc || !doc->text) return;
    focus_view(doc);
    HTEXT t = doc->text;
    int64_t cur = text_getcur(t);
    int64_t next = text_nextlinelog(t, cur);
    if (next <= cur || next >= text_len(t)) return;
    if (outline_heading_level(t, text_physpos(t, text_bol(t, cur)), nullptr) <= 0 ||
        outline_heading_level(t, text_physpos(t, next), nullptr) <= 0)
        return;
    if (!vcmd_can_edit_view(doc)) return;
    vcmd_begin(doc);
    text_setcur(t, next);
    text_addnl(t);
    caret_sync(doc);
    vcmd_end(doc, 0);
}

bool link_at_cursor(HVIEW v) {
    int64_t len = 0;
    uint32_t kind = 0;
    caret_to_text(v);
    return syn_find_link(v->text, text_curphys(v->text), &len, &kind, 0) != nullptr;
}

void enter(HVIEW v) {
    HTEXT t = v->text;
    uint32_t kind = uint32_t(v->kind);
    if (vcmd_filter_typing(v)) {
        ovw_clear_filter(t, 0);
        return;
    }
    if (text_road_or(0, search_roads.block_command, v, VCMD_ENTER)) return;
    if (v->overwrite) {
        // Overwriting: Enter goes to the next line's start and inserts nothing.
        horizontal_offset_zero(v);
        v->vc.desiredx = 0;
        caret_move_lines(v, 1, 0);
        caret_to_text(v);
        return;
    }
    if (v->role == ROLE_OUTLINE_PANE) {
        outline_pane_enter(v);
        return;
    }
    if (vcmd_can_type_here(v) || ((v->vi.w[VIW_FLAGS] & (1u << 11)) && vcmd_can_edit_view(v))) {
        send(v, VCMD_LF);
        return;
    }
    if (!v->nolinks && link_at_cursor(v)) {
        vcmd_open_link(v, CMD_OPENQK);
        return;
    }
    if (kind == VIEWKIND_OUTLINE || kind == KIND_HEADLIST1 || kind == KIND_HEADLIST2) {
        if (vcmd_can_edit_view(v)) text_road_or(0, search_roads.outline_command, v, CMD_NEW);
        else focus_view(outline_find_docview(v));
    }
}

// ---- Tab ----

// The x (px) where the caret's display line begins its text.
int32_t row_text_x(HVIEW v) {
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (!r) return 0;
    draw_get_dc(v);
    int64_t q = text_physpos(v->text, int64_t(r->pos));
    int32_t x = int32_t(draw_line(v, q, text_linestart(v->text, q), DRAWOP_OFFSET_X, v->caretdisp, r, 0));
    draw_release_dc(v);
    return x;
}

// Overwriting: the caret goes to the next (or previous) tab stop and nothing is inserted.
void tab_stop_move(HVIEW v, bool back) {
    int32_t cw = v->halfwidth > 0 ? v->halfwidth : 1;
    int32_t stop = (v->tabwidth ? v->tabwidth : 8) * cw;
    int32_t start = row_text_x(v);
    const int64_t before = cursor_at_caret(v);
    int32_t x = v->vc.caretx - start;
    int32_t want = back ? ((x - 1) / stop) * stop : (x / stop + 1) * stop;
    for (int tries = 0; tries < 2; tries++) {
        v->vc.desiredx = start + std::max(0, want);
        caret_hit_desired_x(v, v->caretdisp, 0);
        caret_to_text(v);
        if (text_getcur(v->text) != before || want <= 0) break;
        want += back ? -stop : stop;  // the cursor did not move: one stop further
    }
    caret_sync(v);
}

void tab(HVIEW v, uint32_t id) {
    const bool back = id == CMD_TAB_BACK;
    uint32_t kind = uint32_t(v->kind);
    if (v->fieldlimit) return;
    if (rtable_command(v, back ? RTC_PREV : RTC_TAB)) return;
    if (kind == VIEWKIND_OUTLINE) {
        if (!text_road_or(0, search_roads.outline_command, v, id)) focus_view(outline_find_docview(v));
        return;
    }
    if (v->tabstrip || kind == VIEWKIND_LIST) {
        vcmd_line_step(v, back ? VCMD_UP : VCMD_DOWN, back ? 0 : LS_DOWN);
        return;
    }
    if (v->role == ROLE_OUTLINE_PANE) {
        focus_view(outline_find_docview(v));
        return;
    }
    if (kind == VIEWKIND_FIELD || v->hostkind) {
        vcmd_focus_control(v, back ? 1 : 0);
        return;
    }
    if (v->overwrite) {
        tab_stop_move(v, back);
        return;
    }
    if (!back && vcmd_can_edit_view(v) && vcmd_multi_begin(v, VIEWOP_INSERT_TYPED)) {
        // The caret's line first, then every other selected line.
        caret_to_text(v);
        text_addbytes(v->text, "\t", 1);
        vcmd_multi_apply(v, VIEWOP_INSERT_TYPED, "\t");
        caret_sync(v);
        return;
    }
    edit_insert_tab(v, id == CMD_TAB_INDENT ? EIT_INDENT : back ? EIT_UNINDENT : 0);
}

// ---- Auto-indent and Markdown ----

bool auto_indent_id(uint32_t id) {
    return (id >= LHC_HEADING1 && id <= LHC_HEADING1 + 5) || id == LHC_SPACETAB ||
           (id >= LHC_INDENT0 && id <= LHC_INDENT0 + 6);
}

}  // namespace

int edit_insert_tab(HVIEW v, int flags) {
    if (!v || !v->text || !vcmd_can_edit_view(v)) return 0;
    // A selection over several lines indents them; otherwise a TAB (or spaces to the next
    // stop) goes in at the caret, or one indent leaves the caret's line.
    return frame_indent(v, (flags & EIT_UNINDENT) ? 1 : 0);
}

bool vcmd_edit_command(HVIEW v, uint32_t id) {
    if (id >= 136 && id <= 144) {
        wrap_tag(v, id);
        return true;
    }
    for (const Bracket& b : kBrackets)
        if (b.id == id) {
            wrap_pair(v, std::string(b.pair, 2), std::string(b.pair + 2, 2), false);
            return true;
        }
    if (auto_indent_id(id)) {
        layout_auto_indent(v, id);
        return true;
    }
    switch (id) {
    case VCMD_LF:
    case VCMD_LF2:
    case VCMD_LFF: newline(v, id); return true;
    case VCMD_BS_ID: backspace(v); return true;
    case VCMD_DELETE: delete_forward(v); return true;
    case VCMD_DEWD:
    case VCMD_DEL_WORD_BACK:
    case MLOP_DEL_WORD_NOSYMS: delete_word(v, id); return true;
    case CMD_DEL_LINE: delete_line(v); return true;
    case CMD_DEL_TO_BOL: delete_to_line_start(v); return true;
    case CMD_DEL_TO_EOL:
    case CMD_DEL_TO_EOL_JOIN: delete_to_line_end(v, id); return true;
    case CMD_FNAME:
        if (v->text->filename) insert_at_caret(v, v->text->filename, true);
        return true;
    case CMD_FORMFEED: insert_at_caret(v, "\f", false); return true;
    case CMD_BACKSLASH: insert_at_caret(v, "\\", true); return true;
    case CMD_DATESTAMP: insert_date_stamp(v); return true;
    case CMD_CASE: toggle_case(v); return true;
    case CMD_WIDTH: convert_width(v); return true;
    case CMD_NUM_DOWN: step_number(v, -10); return true;
    case CMD_NUM_UP: step_number(v, 10); return true;
    case CMD_NUM_DOWN_TENTH: step_number(v, -1); return true;
    case CMD_NUM_UP_TENTH: step_number(v, 1); return true;
    case CMD_NUM_DOWN_TEN: step_number(v, -100); return true;
    case CMD_NUM_UP_TEN: step_number(v, 100); return true;
    case CMD_DUPLICATE: duplicate(v); return true;
    case CMD_HEAD00: remove_heading_mark(v); return true;
    case LHC_TAB:
    case LHC_BULLET:
    case LHC_NUMBER:
    case CMD_LIST_DOWN:
        if (markdown_text(v)) vcmd_served(v, id);
        else layout_auto_indent(v, id);
        return true;
    case 159557:
    case 572051:
    case 30485281:
    case 206782427: vcmd_served(v, id); return true;
    case RTC_SWAPLEFT:
    case RTC_SWAPRIGHT:
    case RTC_INSERT:
    case RTC_SWAPDOWN:
    case RTC_SWAPUP:
        if (markdown_view(v)) vcmd_served(v, id);
        else rtable_command(v, id);
        return true;
    case VCMD_ENTER: enter(v); return true;
    case VCMD_TAB:
    case CMD_TAB_INDENT:
    case CMD_TAB_BACK: tab(v, id); return true;
    default: return false;
    }
}
