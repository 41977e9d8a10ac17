#include "markup/rtcell.h"

#include <algorithm>
#include <string>

#include "text/str.h"
#include "draw/draw.h"
#include "draw/drawprim.h"
#include "edit/caret.h"
#include "markup/rtable.h"
#include "markup/rtdialog.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "view/dizaro.h"
#include "view/linetext.h"
#include "view/viewnotify.h"
#include "view/redraw.h"

namespace {

// Frame characters the cell split writes.
const char kVert[] = "\x84\xa0";        // │
const char kVertHeavy[] = "\x84\xab";   // ┃
const char kCross[] = "\x80\x72\xfb";   // ╳

// The bytes of a logical range.
std::string bytes_of(HTEXT t, int64_t a, int64_t b) {
    std::string s;
    int64_t pc[4];
    for (int i = 0, n = text_splitrange(t, a, b, pc); i < n; i++)
        s.append(t->buf + pc[2 * i], size_t(pc[2 * i + 1] - pc[2 * i]));
    return s;
}

using Row = RTROW;
bool row_at(HTEXT t, int64_t pos, Row* r) { return rtable_row_at(t, pos, r); }
int64_t cell_off(const Row& r, int n) { return rtable_row_cell(r, n); }

int column_in(const Row& r, int64_t off) {
    if (off < r.lead) return 0;
    return 1 + int(std::count(r.b.begin() + r.lead, r.b.begin() + std::min(off, r.n), '\t'));
}

// The TAB or line end at or after off.
int64_t text_end_off(const Row& r, int64_t off) {
    while (off < r.n && r.b[size_t(off)] != '\t') off++;
    return off;
}

// The length of a frame character at off in the row, its arms into ds; 0 when there is none.
int frame_in(const Row& r, int64_t off, DRAWSTATE* ds) {
    if (off < 0 || off >= r.n) return 0;
    DRAWSTATE tmp{};
    return rtable_box_len(nullptr, r.b.c_str() + off, ds ? ds : &tmp);
}

bool is_rule_line(const Row& r) {
    for (int64_t i = r.lead; i < r.n;) {
        if (r.b[size_t(i)] == '\t') {
            i++;
            continue;
        }
        int n = frame_in(r, i, nullptr);
        if (!n) return false;
        i += n;
    }
    return true;
}

int64_t cell_pos(HTEXT t, int64_t pos, int n) {
    Row r;
    if (!row_at(t, pos, &r)) return -1;
    int64_t off = cell_off(r, n);
    return off < 0 ? -1 : r.start + off;
}

int frame_at(HTEXT t, int64_t pos, DRAWSTATE* ds = nullptr) {
    Row r;
    return row_at(t, pos, &r) ? frame_in(r, pos - r.start, ds) : 0;
}

// The TAB or line end at or after pos.
int64_t text_end_at(HTEXT t, int64_t pos) {
    Row r;
    return row_at(t, pos, &r) ? r.start + text_end_off(r, pos - r.start) : pos;
}

char byte_at(HTEXT t, int64_t pos) {
    Row r;
    if (!row_at(t, pos, &r) || pos - r.start >= r.n) return '\n';
    return r.b[size_t(pos - r.start)];
}

int column_at(HTEXT t, int64_t pos) {
    Row r;
    return row_at(t, pos, &r) ? column_in(r, pos - r.start) : 0;
}

int64_t cur(HTEXT t) { return text_getcur(t); }
int64_t cur_line(HTEXT t) { return text_bol(t, text_getcur(t)); }

void insert_at(HTEXT t, int64_t pos, const std::string& s) {
    text_setcur(t, pos);
    if (!s.empty()) text_insbytes(t, s.data(), int64_t(s.size()));
}

// Moves the cell text at from (length n) to to, which lies before it.
void move_back(HTEXT t, int64_t to, int64_t from, const std::string& s) {
    insert_at(t, to, s);
    int64_t n = int64_t(s.size());
    text_delrange(t, from + n, from + 2 * n);
}

// Finds below the cursor's line, in column col, the text that a DELETE at the cursor pulls up:
// empty cells on the way become the target. 1 with the source's text and place.
bool delete_source(HTEXT t, int col, int64_t* target, std::string* src, int64_t* srcpos) {
    *target = cur(t);
    for (int64_t line = cur_line(t);;) {
        int64_t next = text_nextlinelog(t, line);
        Row r;
        if (next < 0 || !row_at(t, next, &r)) return false;
        int64_t off = cell_off(r, col);
        DRAWSTATE ds{};
        int fl = frame_in(r, off, &ds);
        if (!fl || ds.right) return false;  // no frame, or a rule line
        int64_t tx = off + fl, te = text_end_off(r, tx);
        if (te >= r.n) return false;  // not followed by a TAB
        if (te == tx) {
            *target = r.start + tx;
            text_setcur(t, *target);
            line = next;
            continue;
        }
        *src = r.b.substr(size_t(tx), size_t(te - tx));
        *srcpos = r.start + tx;
        return true;
    }
}

// DELETE at the end of a cell text (the cursor on its TAB). The rest of the column moves up row
// by row; that continuation is a loop, not a call per row, so tall tables keep the stack small.
int table_delete(HVIEW v, int col) {
    HTEXT t = v->text;
    int64_t pos0 = cur(t);
    for (bool first = true;; first = false) {
        int64_t target = 0, srcpos = 0;
        std::string src;
        if (!delete_source(t, col, &target, &src, &srcpos)) {
            if (first) {
                text_setcur(t, pos0);
                if (rtable_delete_empty_row(t)) {
                    rtable_goto_cell(v, col, 0);
                    return 1;
                }
            }
            break;
        }
        move_back(t, target, srcpos, src);
        text_setcur(t, target);
        text_linedown(t);
        if (rtable_delete_empty_row(t)) break;
        // The pull of the source row's cell: past its frame character, then DELETE again.
        Row r;
        if (!row_at(t, cur(t), &r)) break;
        int64_t off = cell_off(r, col);
        DRAWSTATE ds{};
        int fl = frame_in(r, off, &ds);
        if (!fl || ds.right || !frame_in(r, cell_off(r, 1), nullptr)) break;
        if (off + fl >= r.n || r.b[size_t(off + fl)] != '\t') break;
        text_setcur(t, r.start + off + fl);
    }
    text_setcur(t, pos0);
    caret_sync(v);
    return 1;
}

int table_backspace(HVIEW v, bool keep_rows, int64_t c, int col, int64_t line) {
    HTEXT t = v->text;
    int64_t d = cell_pos(t, line, col);
    if (d < 0) return 0;
    if (c == d) {
        // On the frame character: only a TAB before it leads into the previous cell's text.
        if (!text_prevchar(t) || byte_at(t, cur(t)) != '\t') {
            text_setcur(t, c);
            return 1;
        }
        caret_sync(v);
        c = cur(t);
        d = cell_pos(t, line, --col);
        if (d < 0) return 0;
    }
    DRAWSTATE ds{};
    int fl = frame_at(t, d, &ds);
    if (c != d + fl) return 0;  // inside the cell text: an ordinary backspace
    if (ds.right) return 1;
    int64_t pos0 = c;

    // The text joins the end of the cell above; an empty cell takes the one below it instead.
    bool have = false;
    int64_t target = 0, srcpos = 0;
    std::string src;
    for (int64_t at = c;;) {
        int64_t up = text_prevlinelog(t, text_bol(t, at));
        int64_t ua = up < 0 ? -1 : cell_pos(t, up, col);
        if (ua < 0) break;
        int64_t ue = text_end_at(t, ua + frame_at(t, ua));
        if (byte_at(t, ue) != '\t') break;
        int64_t ce = text_end_at(t, at);
        if (ce > at) {
            have = true;
            target = ue;
            src = bytes_of(t, at, ce);
            srcpos = at;
            break;
        }
        text_setcur(t, at);
        if (!text_linedown(t)) break;
        int64_t nb = cell_pos(t, cur(t), col);
        DRAWSTATE d2{};
        int f2 = nb < 0 ? 0 : frame_at(t, nb, &d2);
        if (!f2 || d2.right) break;
        at = nb + f2;
    }

    if (have) {
        move_back(t, target, srcpos, src);
        text_setcur(t, target);
        text_linedown(t);
        if (keep_rows || !rtable_delete_empty_row(t)) rtable_pull_cell(v, col);
        if (pos0 < target || (!keep_rows && pos0 == target)) {
            text_setcur(t, pos0);
            int64_t s = cell_pos(t, pos0, col);
            DRAWSTATE d3{};
            int f3 = s < 0 ? 0 : frame_at(t, s, &d3);
            if (f3 && !d3.right && text_lineup(t)) rtable_goto_cell(v, col, 1);
        } else {
            text_setcur(t, target);
        }
    } else {
        text_setcur(t, pos0);
        if (!keep_rows && rtable_delete_empty_row(t)) {
            text_lineup(t);
            rtable_goto_cell(v, col, 1);
        }
    }
    caret_sync(v);
    return 1;
}

// The frame character of the new row that a cell split writes for one of the old row.
std::string split_frame(const Row& r, int64_t off, int len, bool cell_split) {
    std::string same = r.b.substr(size_t(off), size_t(len));
    if (!cell_split) return same;
    DRAWSTATE ds{};
    uint32_t code = rtable_chrcode(r.b.c_str() + off);
    rtable_box_class(code, &ds);
    if (ds.down == ARM_LIGHT) return kVert;
    if (ds.down == ARM_HEAVY) return kVertHeavy;
    if (code == 0x849F || code == 0x84AA) return kCross;  // ─ ━
    return same;
}

int table_split(HVIEW v, bool cell_split, int64_t c, int col, int64_t line) {
    HTEXT t = v->text;
    Row r;
    if (!row_at(t, line, &r)) return 0;
    view_lock_redraw(v, 1);

    // The new row: the frame characters and TABs, and cell col's text from the cursor on.
    std::string row = r.b.substr(0, size_t(r.lead));
    int64_t co = cell_off(r, col);
    int64_t part_from = -1, part_to = -1;
    for (int64_t i = r.lead, cell = 1; i < r.n;) {
        if (r.b[size_t(i)] == '\t') {
            if (cell == col) {
                // Never from inside the frame character: it stays in its row.
                int64_t from = std::max(c - r.start, co + frame_in(r, co, nullptr));
                row += r.b.substr(size_t(from), size_t(i - from));
                part_from = r.start + from;
                part_to = r.start + i;
            }
            row += '\t';
            cell++;
            i++;
            continue;
        }
        int fl = frame_in(r, i, nullptr);
        if (fl) {
            row += split_frame(r, i, fl, cell_split);
            i += fl;
        } else {
            i += std::max(1, text_chrlen(r.b.c_str() + i));
        }
    }

    // The line break the row already uses; a last line without one takes the line above's.
    int64_t next = text_nextlinelog(t, line), prev = text_prevlinelog(t, line);
    std::string nl;
    if (next > r.start + r.n)
        nl = bytes_of(t, r.start + r.n, next);
    else if (prev >= 0 && prev < line)
        nl = bytes_of(t, text_eolpos(t, prev), line);
    if (nl.empty()) nl = t->lfmode ? "\n" : "\r\n";
    int64_t rstart;
    if (next >= 0) {
        insert_at(t, next, row + nl);
        rstart = next;
    } else {
        insert_at(t, text_len(t), nl + row);
        rstart = text_len(t) - int64_t(row.size());
    }
    if (part_to > part_from) {
        text_delrange(t, part_from, part_to);
        rstart -= part_to - part_from;
    }
    text_setcur(t, rstart);
    rtable_goto_cell(v, col, 0);

    if (cell_split) {
        // Every other column pulls its cells back up into the new row, so only col moves down.
        int64_t dist = rtable_cell_offset(t, col);
        for (int j = 1;; j++) {
            if (j == col) continue;
            int64_t s = cell_pos(t, rstart, j);
            if (s < 0) break;
            int fl = frame_at(t, s);
            char after = byte_at(t, s + fl);
            if (fl && (after == '\t' || after == '\n' || after == '\r')) {
                text_setcur(t, s + fl);
                caret_sync(v);
                rtable_command(v, RTC_BSS);
            }
        }
        int64_t s = cell_pos(t, rstart, col);
        if (s >= 0) text_setcur(t, s + dist);
    } else {
        text_setcur(t, rstart);
        rtable_goto_cell(v, 1, 0);
    }
    caret_sync(v);
    int64_t ln = text_curline(t);
    view_align_lines_now(v, ln, ln + 1);
    view_lock_redraw(v, 0);
    return 1;
}

int table_swap(HVIEW v, uint32_t cmd, int col, int64_t line) {
    HTEXT t = v->text;
    int64_t A = cell_pos(t, line, col);
    if (A < 0) return 0;
    int64_t B = -1;
    if (cmd == RTC_SWAPLEFT || cmd == RTC_SWAPRIGHT) {
        B = cell_pos(t, line, cmd == RTC_SWAPLEFT ? col - 1 : col + 1);
    } else {
        int64_t other = cmd == RTC_SWAPUP ? text_prevlinelog(t, line) : text_nextlinelog(t, line);
        if (other >= 0 && other != line) B = cell_pos(t, other, col);
    }
    if (B < 0) return 0;
    int64_t a = A + frame_at(t, A), b = B + frame_at(t, B);
    std::string ta = bytes_of(t, a, text_end_at(t, a)), tb = bytes_of(t, b, text_end_at(t, b));
    text_setcur(t, a);
    text_delete(t, int64_t(ta.size()));
    insert_at(t, a, tb);
    if (B > A) b += int64_t(tb.size()) - int64_t(ta.size());
    text_setcur(t, b);
    text_delete(t, int64_t(tb.size()));
    insert_at(t, b, ta);
    caret_sync(v);
    return 0;
}

int table_undo(HVIEW v, int col) {
    HTEXT t = v->text;
    view_lock_redraw(v, 1);
    // Through the text: the view's own undo entry reaches the text only once views are windows.
    if (undo_steptext(t, nullptr, 0)) {
        int64_t p = view_last_edit(v);
        text_setcur(t, p);
        if (col != 0 && column_at(t, p) == 0) rtable_goto_cell(v, col, 0);
        int64_t ln = text_curline(t);
        view_align_lines_now(v, ln, ln);
        caret_sync(v);
    }
    view_lock_redraw(v, 0);
    return 1;
}

bool table_mode(HVIEW v) { return v->ruledtable && v->boxframe; }

}  // namespace

bool rtable_row_at(HTEXT t, int64_t pos, RTROW* r) {
    if (!t || !t->buf || pos < 0 || pos > text_len(t)) return false;
    r->start = text_bol(t, pos);
    int64_t e = text_eolpos(t, r->start);
    if (r->start < 0 || e < r->start) return false;
    r->b = bytes_of(t, r->start, e);
    r->n = int64_t(r->b.size());
    r->b.append(10, '\0');
    r->lead = 0;
    while (r->lead < r->n && r->b[size_t(r->lead)] == '\t') r->lead++;
    return true;
}

int64_t rtable_row_cell(const RTROW& r, int n) {
    if (n < 1) return -1;
    int k = 1;
    for (int64_t i = r.lead; i < r.n; i++) {
        if (r.b[size_t(i)] != '\t') continue;
        if (n == 1) return r.lead;
        if (++k == n) return i + 1;
    }
    return -1;
}

int rtable_column_of(HTEXT t, const char* p) {
    int64_t pos = text_ptrlog(t, p);
    return pos < 0 ? 0 : column_at(t, pos);
}

const char* rtable_cell_start(HTEXT t, const char* line, int n) {
    int64_t pos = text_ptrlog(t, line);
    int64_t s = pos < 0 ? -1 : cell_pos(t, pos, n);
    return s < 0 ? nullptr : text_posptr(t, s);
}

void rtable_goto_cell(HVIEW v, int n, int to_end) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    int64_t s = cell_pos(t, cur(t), n);
    if (s >= 0) {
        text_setcur(t, s);
        rtable_skip_frame(t);
        if (to_end) text_setcur(t, text_end_at(t, cur(t)));
    }
    caret_sync(v);
}

int rtable_skip_frame(HTEXT t) {
    if (!t) return 0;
    int64_t c = cur(t);
    int n = frame_at(t, c);
    if (n) text_setcur(t, c + n);
    return n;
}

int64_t rtable_cell_offset(HTEXT t, int n) {
    if (!t) return 0;
    int64_t c = cur(t), s = cell_pos(t, c, n);
    return s >= 0 && c > s ? c - s : 0;
}

int rtable_delete_empty_row(HTEXT t) {
    Row r;
    if (!row_at(t, cur(t), &r) || !is_rule_line(r)) return 0;
    return text_delline(t) ? 1 : 0;
}

int rtable_pull_cell(HVIEW v, int n) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    int64_t s = cell_pos(t, cur(t), n);
    DRAWSTATE ds{};
    int fl = s < 0 ? 0 : frame_at(t, s, &ds);
    if (!fl || ds.right) return 0;
    text_setcur(t, s + fl);
    caret_sync(v);  // the command starts from the caret
    rtable_command(v, RTC_DELETE);
    return 1;
}

int rtable_command(HVIEW v, uint32_t cmd) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    switch (cmd) {
    case RTC_AFTERTYPE:
        if (!table_mode(v)) return 0;
        if (rtable_skip_frame(t)) caret_sync(v);
        return 1;
    case RTC_INSERT:
        if (!table_mode(v) || v->selmode) return 0;
        rtable_insert_dialog(v);
        return 1;
    case RTC_TAB: case RTC_PREV: case RTC_PROP: case RTC_UNDO:
    case RTC_SWAPLEFT: case RTC_SWAPRIGHT: case RTC_SWAPUP: case RTC_SWAPDOWN:
    case RTC_DELETE: case RTC_BS: case RTC_BSS: case RTC_LF: case RTC_LFF:
        break;
    default:
        return 0;
    }
    if (!table_mode(v) || v->selmode) return 0;

    caret_to_text(v);
    int64_t c = cur(t), line = cur_line(t);
    int col = column_at(t, c);
    int64_t first = cell_pos(t, line, 1);
    if (first < 0 || !frame_at(t, first)) return 0;

    switch (cmd) {
    case RTC_TAB: {
        int64_t s = cell_pos(t, line, col + 1);
        if (s < 0) {
            text_linedown(t);
            rtable_goto_cell(v, 1, 0);
            return 1;
        }
        text_setcur(t, s);
        rtable_skip_frame(t);
        caret_sync(v);
        return 1;
    }
    case RTC_PREV: {
        int64_t d = cell_pos(t, line, col);
        if (d >= 0 && c == d + frame_at(t, d)) d = cell_pos(t, line, col - 1);
        if (d >= 0) {
            text_setcur(t, d);
            rtable_skip_frame(t);
            caret_sync(v);
        } else {
            text_lineup(t);
            text_gotoeol(t);
            rtable_goto_cell(v, column_at(t, cur(t)), 0);
        }
        return 1;
    }
    case RTC_PROP: {
        int64_t s = cell_pos(t, line, col);
        if (s >= 0) {
            text_setcur(t, s);
            caret_sync(v);
            rtable_cell_dialog(v);
        }
        return 1;
    }
    case RTC_UNDO: return table_undo(v, col);
    case RTC_SWAPLEFT: case RTC_SWAPRIGHT: case RTC_SWAPUP: case RTC_SWAPDOWN:
        return table_swap(v, cmd, col, line);
    case RTC_DELETE:
        if (byte_at(t, c) == '\t') return table_delete(v, col);
        return frame_at(t, c) ? 1 : 0;
    case RTC_BS: case RTC_BSS: return table_backspace(v, cmd == RTC_BSS, c, col, line);
    case RTC_LF: case RTC_LFF:
        if (col == 0) return 0;
        return table_split(v, cmd == RTC_LFF, c, col, line);
    }
    return 0;
}

int list_find_number(HTEXT list, int64_t value) {
    if (!list) return 0;
    text_rewind(list);
    if (text_len(list) > 0) {
        do {
            int64_t len = 0;
            const char* p = text_line(list, &len);
            int i = len > 0 && p[0] == '-' ? 1 : 0;
            if (i < len && p[i] >= '0' && p[i] <= '9' && str_atoi(list) == value) return 1;
        } while (text_linedown(list));
    }
    text_rewind(list);
    return 0;
}

int64_t list_line_number(HTEXT t) { return t ? str_atoi(t) : 0; }
