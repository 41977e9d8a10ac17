#include "search/blkcmd.h"

#include <cstring>
#include <string>
#include <vector>

#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/clip.h"
#include "edit/filter.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "markup/styletype.h"
#include "search/blkscan.h"
#include "markup/heading.h"
#include "view/ovw.h"
#include "search/ovwcmd.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/msgbox.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/redraw.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t kEvFocusStart = 640561228;
constexpr uint32_t kCmdSelectDone = 0x39D11778;
// "前方／後方どちらにジャンプしますか"
const char kJumpAsk[] =
    "\x91O\x95\xFB\x81^\x8C\xE3\x95\xFB\x82\xC7\x82\xBF\x82\xE7\x82\xC9\x83W\x83\x83\x83\x93\x83v\x82\xB5\x82\xDC\x82\xB7\x82\xA9";

int64_t logof(HTEXT t, const char* p) { return text_ptrlog(t, p); }

bool heading_at(HTEXT t, const char* p) { return p && outline_heading_level(t, p - t->buf, nullptr) != 0; }

bool row_shown(const DISPLINE* r) { return r && !(r->flags & (DLF_HIDDEN | DLF_INFOLD)); }

// The row of the text line after p: missing, or the row to look at.
DISPLINE* next_row(HVIEW v, const char* p) {
    const char* q = text_nextlineptr(v->text, p);
    return q ? ovw_line_of_ptr(v, q) : nullptr;
}

BLKSCAN scan3(HTEXT t, const char* p, int* opens) {
    BLKSCAN r{};
    *opens = blk_scan_line(t, p, &r, BLK_COUNT, nullptr);
    return r;
}

// Next (or previous) line that opens or closes a block or is a heading.
const char* next_mark(HTEXT t, const char* p, bool back) {
    for (const char* q = back ? text_prevlineptr(t, p) : text_nextlineptr(t, p); q;
         q = back ? text_prevlineptr(t, q) : text_nextlineptr(t, q))
        if (blk_is_opener(t, q) || blk_is_closer(t, q) || heading_at(t, q)) return q;
    return nullptr;
}

int move_mark(HVIEW v, const char* p, bool back, bool tabs) {
    HTEXT t = v->text;
    const uint16_t saved = t->blockword;
    if (tabs) t->blockword = uint16_t((saved & ~BW_KIND) | 1);
    const char* q = next_mark(t, p, back);
    t->blockword = saved;
    return blk_move_to(v, q);
}

// The comment marks of the text; the block kind 4 choice asks whether the selection covers the
// caret's whole line.
void comment_marks(HVIEW v, const char** open, const char** close) {
    HTEXT t = v->text;
    *close = nullptr;
    switch (style_type_int(t, TYPE_COMMENT_STYLE)) {
    case 1: *open = "/*", *close = "*/"; return;
    case 2: *open = "//"; return;
    case 3: *open = "#if 0\n", *close = "#endif\n"; return;
    default: break;
    }
    switch (blk_kind(t->blockword)) {
    case 2:
    case 7: *open = "/*", *close = "*/"; return;
    case 3: *open = "{", *close = "}"; return;
    case 4:
        if (!v->selmode || sel_covers_line(v)) *open = "#";
        else *open = "=begin\n", *close = "=end\n";
        return;
    case 6: *open = "'"; return;
    default:
        if (t->dockind == 1) *open = "<!--", *close = "-->";
        else *open = "#";
        return;
    }
}

bool at_line_start(HTEXT t) { return text_isbolpos(t, text_getcur(t)) != 0; }

// Inserts s at the cursor, the cursor after it; the bytes inserted.
int64_t put(HTEXT t, const char* s) { return text_addstr(t, s); }

void comment_out(HVIEW v) {
    HTEXT t = v->text;
    const char *open = nullptr, *close = nullptr;
    comment_marks(v, &open, &close);
    if (!v->selmode) {
        put(t, open);
        if (close) text_insstr(t, close);
        caret_sync(v);
        return;
    }
    view_lock_redraw(v, VLR_BEGIN);
    int64_t s = sel_start(v), e = sel_end(v);
    text_setcur(t, s);
    if (close) {
        if (std::strchr(open, '\n') && !at_line_start(t)) e += text_addnl(t);
        e += put(t, open);
        text_setcur(t, e);
        if (std::strchr(close, '\n') && !at_line_start(t)) e += text_addnl(t);
        e += put(t, close);
    } else {
        e += put(t, open);
        for (;;) {
            const int64_t next = text_nextlinelog(t, text_getcur(t));
            if (next < 0 || next >= e) break;
            text_setcur(t, next);
            e += put(t, open);
        }
    }
    sel_set_range(v, e, s);
    view_lock_redraw(v, VLR_END);
}

void copy_shown(HVIEW v) {
    HTEXT out = blk_shown_text(v);
    if (!out) return;
    clip_copy_text(out);
    text_free(out);
}

}  // namespace

HTEXT blk_shown_text(HVIEW v) {
    HTEXT t = v ? v->text : nullptr, out = t ? text_new() : nullptr;
    if (!out) return nullptr;
    for (int64_t n = 1;; n++) {
        const DISPLINE* r = view_line(v, n, 1);
        if (!r) break;
        if (r->flags & DLF_HIDDEN) continue;
        text_movegap(t, -1);
        const int64_t from = text_physpos(t, int64_t(r->pos));
        text_addbytes(out, t->buf + from, int64_t(r->len));
        if (!(r->kindbits & DLK_BREAK)) text_addnl(out);
    }
    return out;
}

namespace {

int select_block(HVIEW v, const char* p, bool extend) {
    HTEXT t = v->text;
    const char* s = blk_find_start(t, p, BLKF_SELF);
    const char* e = s ? blk_find_end(t, s, BLKF_SELF) : nullptr;
    if (!s || !e) return 0;
    const int64_t sp = logof(t, s);
    const char* after = text_nextlineptr(t, e);
    if (after) text_setcurptr(t, after);
    else text_gotoend(t);
    caret_sync(v);
    sel_begin(v, SELMODE_PARA);
    text_setcur(t, sp);
    caret_sync(v);
    if (extend) v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | 1);
    else vcmd_send(v, kCmdSelectDone);
    return 1;
}

// 0x870BA19 and 0x870FC5B: back to the heading or the opener of the block that holds p.
int outer(HVIEW v, const char* p, bool nearest) {
    HTEXT t = v->text;
    if (blk_is_opener(t, p) && row_shown(next_row(v, p))) {
        blk_fold(v, p, BLKFOLD_TOGGLE);
        return 0;
    }
    for (const char* q = text_prevlineptr(t, p); q; q = text_prevlineptr(t, q)) {
        if (heading_at(t, q)) return blk_move_to(v, q);
        if (!blk_is_opener(t, q)) continue;
        if (nearest) return blk_move_to(v, q);
        const char* e = blk_find_end(t, q, 0);
        if (!e || e > p) return blk_move_to(v, q);
    }
    return 0;
}

int inner(HVIEW v, const char* p) {
    HTEXT t = v->text;
    if (!blk_is_opener(t, p)) return 0;
    const DISPLINE* r = next_row(v, p);
    if (r && (r->flags & DLF_HIDDEN)) {
        blk_fold(v, p, BLKFOLD_TOGGLE);
        return 0;
    }
    const char* e = blk_find_end(t, p, 0);
    for (const char* q = text_nextlineptr(t, p); q && (!e || q < e); q = text_nextlineptr(t, q))
        if (blk_is_opener(t, q)) return blk_move_to(v, q);
    return 0;
}

int focus_command(HVIEW v, const char* p) {
    HTEXT t = v->text;
    view_lock_redraw(v, VLR_BEGIN);
    if (v->ovw && v->ovw->kind == OVW_BLOCKFOCUS) {
        ovw_close(v, 1);
    } else if (blk_kind(t->blockword) != 0) {
        caret_mark_jump(v);
        caret_save_pos(v);
        vcmd_send_event(v, kEvFocusStart, 0);
        blk_focus(v, p);
    }
    view_lock_redraw(v, VLR_END);
    return 1;
}

// Runs one block command on the caret line p; -1 when the id is none of them.
int block_table(HVIEW v, uint32_t id, const char* p) {
    HTEXT t = v->text;
    switch (id) {
    case BLK_CMD_FOLD: blk_fold(v, p, BLKFOLD_HIDE3); return 1;
    case BLK_CMD_UNFOLD: blk_fold(v, p, BLKFOLD_SHOW); return 1;
    case BLK_CMD_TOGGLE: blk_fold_or_start(v, p); return 1;
    case BLK_CMD_TOGGLE_OR_CUR:
        if (!v->ovw) blk_fold(v, p, BLKFOLD_TOGGLE);
        else ovw_block_command(v, OVW_CMD_COLLAPSE);
        return 1;
    case BLK_CMD_START: return blk_move_to(v, blk_find_start(t, p, 0));
    case BLK_CMD_END: return blk_move_to(v, blk_find_end(t, p, 0));
    case BLK_CMD_NEXT_TAB: return blk_move_to(v, blk_find_end(t, p, BLKF_TABS));
    case BLK_CMD_PREV_TAB: return blk_move_to(v, blk_find_start(t, p, BLKF_TABS));
    case BLK_CMD_JUMP_BACK: {
        if (blk_is_closer(t, p))
            if (const char* s = blk_find_start(t, p, 0)) return blk_move_to(v, s);
        if (blk_is_opener(t, p)) return blk_move_to(v, blk_find_end(t, p, 0));
        return 0;
    }
    case BLK_CMD_JUMP_FWD:
    case BLK_CMD_JUMP_ASK: {
        const bool opener = blk_is_opener(t, p), closer = blk_is_closer(t, p);
        if (opener)
            if (const char* e = blk_find_end(t, p, 0)) return blk_move_to(v, e);
        if (closer)
            if (const char* s = blk_find_start(t, p, 0)) return blk_move_to(v, s);
        if (!opener && !closer && id == BLK_CMD_JUMP_FWD) move_mark(v, p, false, false);
        return 0;
    }
    case BLK_CMD_NEXT_MARK: return move_mark(v, p, false, false);
    case BLK_CMD_NEXT_MARK_TAB: return move_mark(v, p, false, true);
    case BLK_CMD_PREV_MARK: return move_mark(v, p, true, false);
    case BLK_CMD_PREV_MARK_TAB: return move_mark(v, p, true, true);
    case BLK_CMD_OUTER: return outer(v, p, false);
    case BLK_CMD_PREV_OPENER: return outer(v, p, true);
    case BLK_CMD_INNER: return inner(v, p);
    case BLK_CMD_SELECT: return select_block(v, p, false);
    case BLK_CMD_SELECT_EXT: return select_block(v, p, true);
    case BLK_CMD_COMMENT: comment_out(v); return 1;
    case BLK_CMD_FOCUS: return focus_command(v, p);
    case BLK_CMD_COPY_SHOWN: copy_shown(v); return 1;
    default: return -1;
    }
}

// Hides or keeps whole paragraphs by text line.
void keep(HVIEW v, const char* q) { ovw_para_keep(v, q); }
void drop(HVIEW v, const char* q) { ovw_para_drop(v, q, 1); }
void hide_from(HVIEW v, const char* q) { ovw_unhide_from(v, logof(v->text, q), 1); }
void hide_before(HVIEW v, const char* q) { ovw_hide_before(v, logof(v->text, q), 1); }

// Walks the lines after (or before) p inside p's section: a heading hides the rest of the text
// beyond it (from it on, or before it) and ends the walk; every other line goes to f, which
// ends the walk by answering false.
template <class F>
void walk_section(HVIEW v, const char* p, bool back, F f) {
    HTEXT t = v->text;
    for (const char* q = back ? text_prevlineptr(t, p) : text_nextlineptr(t, p); q;
         q = back ? text_prevlineptr(t, q) : text_nextlineptr(t, q)) {
        if (heading_at(t, q)) {
            back ? hide_before(v, q) : hide_from(v, q);
            return;
        }
        if (!f(q)) return;
    }
}

void focus_indented(HVIEW v, const char* p) {
    HTEXT t = v->text;
    auto openers = [&](const char* q) {
        blk_is_opener(t, q) ? keep(v, q) : drop(v, q);
        return true;
    };
    walk_section(v, p, true, openers);
    keep(v, p);
    walk_section(v, p, false, openers);
}

void focus_decl(HVIEW v, const char* p, int popens) {
    HTEXT t = v->text;
    int d = 0;
    walk_section(v, p, true, [&](const char* q) {
        int o = 0;
        const BLKSCAN r = scan3(t, q, &o);
        d += o - r.closes;
        if (d > 0) {
            keep(v, q);
            blk_focus_chain(v, q);
            return false;
        }
        ((r.flags_a & BS_DECL) && d == 0) ? keep(v, q) : drop(v, q);
        return true;
    });
    keep(v, p);
    d = popens;
    walk_section(v, p, false, [&](const char* q) {
        int o = 0;
        const BLKSCAN r = scan3(t, q, &o);
        ((r.flags_a & BS_DECL) && d == 0) ? keep(v, q) : drop(v, q);
        d += o - r.closes;
        if (d >= 0) return true;
        hide_from(v, q);
        return false;
    });
}

void focus_cond(HVIEW v, const char* p, int popens, const BLKSCAN& pr) {
    HTEXT t = v->text;
    blk_focus_chain(v, p);
    keep(v, p);
    int r = popens - pr.closes - pr.depth_at_kw, m = 0;
    walk_section(v, p, false, [&](const char* q) {
        int o = 0;
        const BLKSCAN s = scan3(t, q, &o);
        const int k = r + s.depth_at_kw;
        r += o - s.closes;
        if ((s.flags_b & BS_CLASS) && k <= m) {
            m = k;
            keep(v, q);
        } else {
            drop(v, q);
        }
        return true;
    });
}

void focus_pp(HVIEW v, const char* p) {
    HTEXT t = v->text;
    auto one = [&](const char* q) {
        int o = 0;
        (scan3(t, q, &o).flags_b & BS_PP_LINE) ? keep(v, q) : drop(v, q);
    };
    for (const char* q = text_prevlineptr(t, p); q; q = text_prevlineptr(t, q)) one(q);
    for (const char* q = text_nextlineptr(t, p); q; q = text_nextlineptr(t, q)) one(q);
    keep(v, p);
}

void focus_other(HVIEW v, const char* p) {
    HTEXT t = v->text;
    blk_focus_chain(v, p);
    keep(v, p);
    walk_section(v, p, false, [&](const char* q) {
        int o = 0;
        const BLKSCAN s = scan3(t, q, &o);
        ((s.flags_b & BS_CLASS) || (s.flags_a & (BS_DECL | BS_TAGS))) ? keep(v, q) : drop(v, q);
        return true;
    });
}

struct ChainRec {
    int32_t a, b;
    uint8_t cls, decl, flags;  // flags: 1 no word, 2 drop, 4 keep
};
static_assert(sizeof(ChainRec) == 12);

}  // namespace

const char* blk_caret_line(HVIEW v) {
    if (!v || !v->text) return nullptr;
    HTEXT t = v->text;
    text_cstr(t);
    return text_lineptr(t);
}

int blk_move_to(HVIEW v, const char* line) {
    if (!v || !line) return 0;
    text_setcurptr(v->text, line);
    caret_sync(v);
    return 1;
}

void blk_fold_or_start(HVIEW v, const char* p) {
    if (!blk_fold(v, p, BLKFOLD_TOGGLE)) blk_move_to(v, blk_find_start(v->text, p, 0));
}

int blk_fold(HVIEW v, const char* p, int mode) {
    if (!v || !v->text || !p) return 0;
    HTEXT t = v->text;
    if (!blk_is_opener(t, p)) return 0;
    const char* e = blk_find_end(t, p, 0);
    if (!e) return 0;
    const int64_t epos = logof(t, e);
    const char* next = text_nextlineptr(t, p);
    int64_t n = next ? view_line_of_pos(v, logof(t, next)) : 0;
    const DISPLINE* first = n ? view_line(v, n, 1) : nullptr;
    const bool hide = mode == BLKFOLD_TOGGLE ? !(first && (first->flags & DLF_HIDDEN)) : mode != BLKFOLD_SHOW;
    for (; n; n++) {
        DISPLINE* r = view_line(v, n, 1);
        if (!r || int64_t(r->pos) >= epos) break;
        if (hide && !(r->flags & DLF_EOL) && int64_t(r->pos + r->len) >= text_len(t)) break;
        ovw_line_hide(v, r, hide);
    }
    v->foldactive = 1;
    view_redraw(v);
    return 1;
}

void blk_fold_if0_all(HVIEW v) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    SEARCHPAT* pat = text_patnew(t, "#if", SRCH_WORD);
    if (!pat) return;
    constexpr int64_t kLimit = 500000;
    bool frozen = false;
    int64_t pos = 0;
    while (pos < text_len(t) && pos <= kLimit) {
        int64_t mlen = 0;
        const int64_t at = text_find(t, pos, text_len(t), pat, SRCH_ATSTART | SRCH_COMPILED, &mlen);
        if (at < 0) break;
        text_cstr(t);
        const char* line = t->buf + text_physpos(t, text_bol(t, at));
        if (blk_scan_line(t, line, nullptr, BLK_FALSECOND, nullptr)) {
            if (!frozen) view_lock_redraw(v, VLR_BEGIN), frozen = true;
            blk_fold(v, line, BLKFOLD_HIDE3);
        }
        const char* next = text_nextlineptr(t, line);
        if (!next) break;
        pos = logof(t, next);
    }
    if (frozen) view_lock_redraw(v, VLR_END);
    text_patfree(pat);
}

void blk_focus(HVIEW v, const char* p) {
    if (!v || !v->text || !p) return;
    HTEXT t = v->text;
    const int64_t caret = text_getcur(t);
    const int64_t pline = logof(t, p);
    ovw_release(v);
    OVWSTATE* o = ovw_new(v);
    if (!o) return;
    o->kind = OVW_BLOCKFOCUS;
    v->ovw = o;
    text_cstr(t);
    p = t->buf + text_physpos(t, pline);
    const int kind = blk_kind(t->blockword);
    if (kind == 1 || kind == 5) {
        focus_indented(v, p);
    } else {
        int opens = 0;
        const BLKSCAN r = scan3(t, p, &opens);
        if (r.flags_a & BS_DECL) {
            o->origin = 141953;
            focus_decl(v, p, opens);
        } else if (r.flags_b & 1) {
            o->origin = 330;
            focus_cond(v, p, opens, r);
        } else if (r.flags_b & BS_PP_LINE) {
            o->origin = 592;
            focus_pp(v, p);
        } else {
            focus_other(v, p);
        }
    }
    v->foldactive = 1;
    text_setcur(t, caret);
    caret_sync(v);
    caret_to_bottom(v);
    vcmd_send_event(v, VEV_OVERVIEW_GONE, 0);
}

void blk_focus_chain(HVIEW v, const char* p) {
    if (!v || !v->text || !p) return;
    HTEXT t = v->text;
    const char* h = p;
    for (;;) {
        if (heading_at(t, h)) {
            hide_before(v, h);
            keep(v, h);
            break;
        }
        const char* prev = text_prevlineptr(t, h);
        if (!prev) break;
        h = prev;
    }
    std::vector<const char*> lines;
    std::vector<ChainRec> recs;
    if (h != p)
        for (const char* q = text_nextlineptr(t, h); q; q = text_nextlineptr(t, q)) {
            lines.push_back(q);
            if (q >= p) break;
        }
    int32_t depth = 0;
    for (const char* q : lines) {
        int o = 0;
        const BLKSCAN s = scan3(t, q, &o);
        ChainRec r{depth + s.depth_at_kw, depth + o - s.closes, uint8_t(s.flags_b & BS_CLASS),
                   uint8_t((s.flags_a & BS_DECL) ? 1 : 0), uint8_t((s.flags_b & BS_NO_WORD) ? 1 : 0)};
        depth = r.b;
        recs.push_back(r);
    }
    const size_t n = recs.size();
    const bool braces = blk_kind(t->blockword) == 2;
    for (size_t i = 0; i < n; i++) {
        ChainRec& r = recs[i];
        if (!(r.cls || r.decl) || (r.flags & 6)) continue;
        if (r.decl) {
            for (size_t j = i + 1; j < n; j++)
                if (recs[j].a == r.a) {
                    r.flags |= 2;
                    break;
                }
            if (!r.cls || (r.flags & 2)) continue;
        }
        size_t end = n;
        bool found = false;
        int c = 0;
        for (size_t j = i + 1; j < n && !found; j++) {
            const ChainRec& q = recs[j];
            if (braces) {
                if (q.a == r.a) {
                    if (q.cls & 8) c = q.flags & 1;
                    else if (q.cls & 1) {
                        if (c == 0) found = true;
                        else c = 0;
                    } else if (q.cls || !(q.flags & 1)) {
                        found = true;
                    }
                } else if (q.a > r.a) {
                    c = 0;
                } else {
                    found = true;
                }
                if (found) end = j;
                else if (!(q.flags & 1)) c = 0;
            } else if (q.a == r.a && q.cls && !(q.cls & 8)) {
                found = true, end = j;
            }
        }
        if (!found && n) {
            const ChainRec& last = recs[n - 1];
            if (last.b <= r.a && !(last.cls & 8) && c == 0) found = true;
        }
        for (size_t j = i; j < end; j++)
            if (recs[j].a == r.a && recs[j].cls) recs[j].flags |= found ? 2 : 4;
    }
    for (size_t i = 0; i < n; i++) {
        if (lines[i] >= p) break;
        const ChainRec& r = recs[i];
        if (!(r.cls || r.decl) || (r.flags & 2)) drop(v, lines[i]);
        else keep(v, lines[i]);
    }
}

int ovw_block_command(HVIEW v, uint32_t id) {
    if (!v || !v->text || v->hexbytes || !view_is_editor_view(v)) return 0;
    if (vcmd_filter(v)) vcmd_clear_filter(v);
    const char* p = blk_caret_line(v);
    if (!p) return 0;
    HTEXT t = v->text;
    if (id == BLK_CMD_JUMP_ASK && blk_is_opener(t, p) && blk_is_closer(t, p)) {
        const int a = msgbox(6, "%s", kJumpAsk);
        if (a == 6) id = BLK_CMD_JUMP_BACK;
        else if (a == 7) id = BLK_CMD_JUMP_FWD;
        else return 0;
        p = blk_caret_line(v);
    }
    switch (id) {
    case 253492:
        if (v->ovw) return vcmd_send(v, 27820), 1;
        id = BLK_CMD_PREV_MARK;
        break;
    case 0x1388CB3A:
        if (v->ovw) return vcmd_send(v, 7448644), 1;
        id = BLK_CMD_NEXT_MARK;
        break;
    case 9121579: id = v->ovw ? OVW_CMD_EXPAND : BLK_CMD_INNER; break;
    case 0x138E483C: id = v->ovw ? BLK_CMD_TOGGLE_OR_CUR : BLK_CMD_OUTER; break;
    default: break;
    }
    const int r = block_table(v, id, p);
    if (r >= 0) return r;
    const int o = ovw_overview_command(v, id, p);
    return o < 0 ? 0 : o;
}
