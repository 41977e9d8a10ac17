#include "search/ovwcmd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretsearch.h"
#include "edit/filter.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "search/blkcmd.h"
#include "search/blkscan.h"
#include "markup/cond.h"
#include "view/ovw.h"
#include "search/ovwbuild.h"
#include "search/ovwdlg.h"
#include "search/searchdlg.h"
#include "text/search.h"
#include "text/text.h"
#include "text/undo.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/word.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/redraw.h"

namespace {

constexpr uint32_t kEvStart = 640561228;
// A selection a find made of its match.
constexpr uint16_t kFoundMatch = SELF_MOVED | SELF_SEARCH;
constexpr uint32_t kInfoExtend = 201995047;
constexpr uint32_t kHistSearch = 1157325524;
constexpr uint32_t kTitleKey = 34038581;
constexpr uint32_t kCmdEditRuby = 770380;
// "キーワード俯瞰"
const char kKeywordTitle[] = "\x83L\x81[\x83\x8F\x81[\x83h\x98\xEB\xE1\xD5";
// "ルビの条件に合わないので編集できません"
const char kRubyRefused[] =
    "\x83\x8B\x83r\x82\xCC\x8F\xF0\x8C\x8F\x82\xC9\x8D\x87\x82\xED\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x95\xD2\x8FW\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// "この段落には一括編集対象のキーワードがありません"
const char kNoKeyword[] =
    "\x82\xB1\x82\xCC\x92i\x97\x8E\x82\xC9\x82\xCD\x88\xEA\x8A\x87\x95\xD2\x8FW\x91\xCE\x8F\xDB\x82\xCC\x83L\x81[\x83\x8F\x81["
    "\x83h\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";

bool word_char(unsigned char c) { return (chr_classof(c) & CHR_ALNUM) || c == '$' || c == '_'; }

HTEXT text_of(const char* s, int64_t n) {
    HTEXT t = text_new();
    if (t && n > 0) text_addbytes(t, s, n);
    return t;
}

// The first field of FIND of a conditions record, as a new text.
HTEXT find_field(HTEXT cond) {
    const char* f = cond ? rec_gettext(cond, SCF_FIND) : nullptr;
    if (!f) return text_new();
    return text_of(f, int64_t(std::strcspn(f, "\t\r\n")));
}

uint32_t word_flags(HTEXT t) { return SRCH_WORD | (blk_kind(t->blockword) == 6 ? SRCH_NOCASE : 0); }

// The words of the caret's line as alternatives; the first word alone when no other occurrence
// of any of them lies outside the line.
void line_words(HVIEW v, OVWSTATE* o) {
    HTEXT t = v->text;
    text_cstr(t);
    const int64_t bol = text_bol(t, text_getcur(t)), eol = text_eolpos(t, text_getcur(t));
    const char* p = t->buf + text_physpos(t, bol);
    const char* e = t->buf + text_physpos(t, eol);
    std::string words;
    size_t firstlen = 0;
    int count = 0;
    while (p < e) {
        if (!word_char(uint8_t(*p))) {
            p += std::max(1, text_chrlen(p));
            continue;
        }
        const char* w = p;
        while (p < e && word_char(uint8_t(*p))) p++;
        if (count++) words += ' ';
        else firstlen = size_t(p - w);
        words.append(w, size_t(p - w));
    }
    text_clearall(o->pattern_text);
    text_addbytes(o->pattern_text, words.data(), int64_t(words.size()));
    if (count < 2) return;
    o->search_flags |= SRCH_AND;
    SEARCHPAT* pat = text_patnew(t, text_cstr(o->pattern_text), o->search_flags);
    if (pat) text_patopt(pat, SPO_INORDER, 1);
    int64_t mlen = 0;
    const bool found = pat && (text_find(t, 0, bol, pat, SRCH_ATSTART | SRCH_COMPILED, &mlen) >= 0 ||
                               text_find(t, eol, text_len(t), pat, SRCH_ATSTART | SRCH_COMPILED, &mlen) >= 0);
    text_patfree(pat);
    if (found) return;
    text_clearall(o->pattern_text);
    text_addbytes(o->pattern_text, words.data(), int64_t(firstlen));
    o->search_flags &= ~SRCH_AND;
}

void install(HVIEW v, OVWSTATE* o) {
    ovw_release(v);
    v->ovw = o;
}

// New overview of a dialog-less or dialog kind.
OVWSTATE* new_overview(HVIEW v, int32_t kind, uint32_t origin) {
    caret_mark_jump(v);
    ovw_release(v);
    OVWSTATE* o = ovw_new(v);
    if (!o) return nullptr;
    v->ovw = o;
    o->kind = kind;
    o->origin = origin;
    return o;
}

void start_keyword(HVIEW v, int from_cond, bool mark_jump) {
    if (mark_jump) caret_mark_jump(v);
    caret_save_pos(v);
    vcmd_send_event(v, kEvStart, 0);
    ovw_release(v);
    OVWSTATE* o = ovw_new_keyword(v, from_cond);
    if (!o) return;
    v->ovw = o;
    ovw_pattern_refresh(v);
    ovw_build(v);
}

bool rebuildable(const OVWSTATE* o) {
    return o && (o->kind == OVW_STRINGS || o->kind == OVW_RUBY || o->kind == OVW_TALK || o->kind == OVW_KEYWORD);
}

DISPLINE* caret_row_line(HVIEW v) {
    const int64_t n = view_line_of_pos(v, text_getcur(v->text));
    return n > 0 ? view_line(v, n, 1) : nullptr;
}

void collapse(HVIEW v, const char* p) {
    OVWSTATE* o = v->ovw;
    const int64_t n = view_line_of_pos(v, text_getcur(v->text));
    const DISPLINE* L = n > 0 ? view_line(v, n, 1) : nullptr;
    if ((o->split_mode && L && (L->kindbits & DLK_MATCHPART)) || o->kind == OVW_OPENING) {
        ovw_para_around(v, n, 1);
        return;
    }
    if (ovw_line_is_isolated(v, ovw_line_of_ptr(v, p))) blk_fold(v, p, BLKFOLD_TOGGLE);
    else blk_context(v, p, 0);
}

void expand(HVIEW v, const char* p) {
    OVWSTATE* o = v->ovw;
    const int64_t n = view_line_of_pos(v, text_getcur(v->text));
    const DISPLINE* L = n > 0 ? view_line(v, n, 1) : nullptr;
    if ((o->split_mode && L && (L->kindbits & DLK_MATCHPART)) || o->kind == OVW_OPENING) {
        ovw_para_around(v, n, 0);
        return;
    }
    if (ovw_line_is_isolated(v, ovw_line_of_ptr(v, p))) blk_context(v, p, 1);
}

int collapse_command(HVIEW v, const char* p) {
    HTEXT t = v->text;
    if (v->ovw) {
        collapse(v, p);
        return 1;
    }
    const char* next = text_nextlineptr(t, p);
    const DISPLINE* nr = next ? ovw_line_of_ptr(v, next) : nullptr;
    if (blk_is_opener(t, p) && nr && !(nr->flags & (DLF_HIDDEN | DLF_INFOLD))) {
        blk_fold(v, p, BLKFOLD_TOGGLE);
        return 1;
    }
    const int64_t cur = text_physpos(t, text_getcur(t));
    const uint32_t c = cur < int64_t(t->buffsize) ? text_chrclass(t->buf + cur) : 0;
    if (c == CK_ALNUM || c == CK_KATA || blk_kind(t->blockword) == 0) {
        start_keyword(v, 0, false);
        return 1;
    }
    blk_fold_or_start(v, p);
    return 1;
}

void keyword_dialog(HVIEW v) {
    OVWSTATE* kw = v->ovw && v->ovw->kind == OVW_KEYWORD ? v->ovw : nullptr;
    HTEXT cond = text_new(), opts = text_new();
    if (!cond || !opts) {
        text_free(cond);
        text_free(opts);
        return;
    }
    rec_settext(opts, kTitleKey, kKeywordTitle);
    if (kw) {
        if (kw->pattern_text) rec_settext(cond, SCF_FIND, text_cstr(kw->pattern_text));
        rec_setint(cond, SCF_FFIND, int32_t(kw->search_flags));
    }
    if (search_dialog_proc(OVW_CMD_KEYWORD_DLG, v->text, opts, cond)) {
        caret_mark_jump(v);
        ovw_keyword_from_cond(v, kw, cond);
    }
    text_free(cond);
    text_free(opts);
}

int ruby_edit(HVIEW v) {
    HTEXT t = v->text;
    const int64_t n = view_line_of_pos(v, text_getcur(t));
    const DISPLINE* r = n > 0 ? view_line(v, n, 1) : nullptr;
    if (!r) return 1;
    text_cstr(t);
    const char* from = t->buf + text_physpos(t, int64_t(r->pos));
    const char* to = t->buf + text_physpos(t, text_eolpos(t, int64_t(r->pos)));
    RUBYMATCH m{};
    const char* at = ruby_find(t, from, to, &m, v->ovw);
    if (at != from) {
        msgbox_ok("%s", kRubyRefused);
    } else if (m.ruby_start) {
        if (v->hwnd) PostMessage(v->hwnd, WM_DOCOMMAND, kCmdEditRuby, 0);
    } else {
        sel_set_range(v, text_ptrlog(t, m.parent_end), text_ptrlog(t, m.parent_start));
        if (v->hwnd) PostMessage(v->hwnd, WM_DOCOMMAND, OVW_CMD_RUBY_EDIT, 128700673);
    }
    return 1;
}

}  // namespace

OVWSTATE* ovw_new_keyword(HVIEW v, int from_cond) {
    if (!v || !v->text) return nullptr;
    HTEXT t = v->text;
    OVWSTATE* o = ovw_new(v);
    if (!o) return nullptr;
    o->kind = OVW_KEYWORD;
    HTEXT cond = search_get_cond();
    // The match the last find marked: its highlight, or the selection a find made of it.
    int64_t ma = -1, mb = -1;
    if (v->cb.hllen) {
        ma = std::min<int64_t>(v->cb.hlpos, text_len(t));
        mb = std::min<int64_t>(ma + v->cb.hllen, text_len(t));
    } else if (v->selmode && (v->sel.flags & kFoundMatch) == kFoundMatch) {
        ma = sel_start(v);
        mb = sel_end(v);
    }
    if (from_cond) {
        o->pattern_text = find_field(cond);
        o->search_flags = uint32_t(cond ? rec_getint(cond, SCF_FFIND) : 0) & ~SRCH_BACKWARD;
    } else if (ma >= 0 && mb > ma) {
        text_cstr(t);
        o->pattern_text = text_of(t->buf + text_physpos(t, ma), mb - ma);
        o->search_flags = uint32_t(cond ? rec_getint(cond, SCF_FFIND) : 0) & ~SRCH_BACKWARD;
    } else if (!v->selmode || !sel_covers_line(v)) {
        o->pattern_text = text_new();
        text_cstr(t);
        const int64_t cur = text_physpos(t, text_getcur(t));
        const int64_t a = text_wordat(t, cur);
        const int64_t b = a >= 0 ? text_wordedge(t, a, 0) : -1;
        if (a >= 0 && b > a && a < int64_t(t->buffsize) && word_char(uint8_t(t->buf[a]))) {
            text_addbytes(o->pattern_text, t->buf + a, b - a);
            o->search_flags = word_flags(t);
            if (cond) {
                rec_setint(cond, SCF_ADVANCED, 0);
                rec_settext(cond, SCF_FIND, text_cstr(o->pattern_text));
                rec_setint(cond, SCF_FFIND, int32_t(o->search_flags));
            }
            hist_add_by_id(kHistSearch, text_cstr(o->pattern_text));
        }
    } else {
        const int64_t s = sel_start(v), e = sel_end(v);
        text_cstr(t);
        o->pattern_text = text_of(t->buf + text_physpos(t, s), e - s);
        view_set_info(v, kInfoExtend, 1);
        o->search_flags = word_flags(t);
    }
    if (!o->pattern_text) o->pattern_text = text_new();
    if (o->pattern_text && text_len(o->pattern_text) == 0 && !from_cond) line_words(v, o);
    o->pattern_str = o->pattern_text ? text_cstr(o->pattern_text) : nullptr;
    o->pattern_len = o->pattern_text ? int32_t(text_len(o->pattern_text)) : 0;
    return o;
}

void ovw_keyword_from_cond(HVIEW v, OVWSTATE* o, HTEXT cond) {
    if (!v || !v->text) return;
    if (o && o == v->ovw) {
        text_clearall(o->pattern_text);
    } else {
        o = ovw_new(v);
        if (!o) return;
        install(v, o);
        o->kind = OVW_KEYWORD;
        o->origin = OVW_FROM_DIALOG;
    }
    if (!o->pattern_text) o->pattern_text = text_new();
    caret_save_pos(v);
    vcmd_send_event(v, kEvStart, 0);
    HTEXT f = find_field(cond);
    if (f && o->pattern_text) text_addtext(o->pattern_text, text_cstr(f));
    text_free(f);
    o->search_flags = uint32_t(cond ? rec_getint(cond, SCF_FFIND) : 0);
    ovw_pattern_refresh(v);
    ovw_build(v);
}

void ovw_set_option(uint32_t id) {
    HTEXT cond = search_get_cond();
    if (!cond) return;
    uint32_t f = uint32_t(rec_getint(cond, SCF_BDVF));
    if (id == OVW_CMD_OPT_HEADING) {
        f ^= 1;
    } else {
        const uint32_t mode = id == OVW_CMD_OPT_WHOLE ? 0 : id == OVW_CMD_OPT_SPLIT1 ? 1 : id == OVW_CMD_OPT_SPLIT2 ? 2 : 3;
        f = (f & ~6u) | (mode << 1);
    }
    rec_setint(cond, SCF_BDVF, int32_t(f));
}

int blk_context(HVIEW v, const char* p, int expand_it) {
    if (!v || !v->text || !p) return 1;
    HTEXT t = v->text;
    const char* r = blk_find_start(t, p, BLKF_CONTEXT);
    const char* s = blk_find_end(t, p, BLKF_CONTEXT);
    if (!r || !s) return 1;
    const int64_t caret = text_getcur(t);
    view_lock_redraw(v, VLR_BEGIN);
    if (!expand_it && v->ovw && v->ovw->split_mode) {
        const int64_t spos = text_ptrlog(t, s);
        for (int64_t n = view_line_of_pos(v, text_ptrlog(t, r)); n > 0; n++) {
            DISPLINE* d = view_line(v, n, 1);
            if (!d) break;
            if (int64_t(d->pos) >= spos) {
                ovw_para_set(v, s, 1);
                break;
            }
            if (!(d->kindbits & (DLK_KEPT | DLK_MATCHPART))) ovw_line_hide(v, d, 1);
        }
    } else {
        for (const char* q = r; q; q = text_nextlineptr(t, q)) {
            if (expand_it) {
                ovw_para_set(v, q, 0);
            } else {
                const DISPLINE* d = ovw_line_of_ptr(v, q);
                if (!d || !(d->kindbits & DLK_KEPT)) ovw_para_set(v, q, 1);
            }
            if (q >= s) break;
        }
    }
    caret_set_textpos(v, caret);
    view_lock_redraw(v, VLR_END);
    return 1;
}

int ovw_overview_command(HVIEW v, uint32_t id, const char* p) {
    HTEXT t = v->text;
    switch (id) {
    case OVW_CMD_CLOSE_BACK:
        if (!v->ovw) return 0;
        ovw_close(v, 1);
        return 1;
    case OVW_CMD_CLOSE: ovw_close(v, 0); return 1;
    case OVW_CMD_FROM_CARET:
        if (v->ovw) {
            ovw_close(v, 0);
        } else if (HTEXT cond = search_get_cond()) {
            if (vcmd_search_from_caret(cond, v, OVW_CMD_FROM_CARET)) start_keyword(v, 1, true);
        }
        return 1;
    case OVW_CMD_COLLAPSE: return collapse_command(v, p);
    case OVW_CMD_EXPAND:
        if (v->ovw) expand(v, p);
        else if (vcmd_filter(v)) vcmd_clear_filter(v);
        else blk_fold(v, p, BLKFOLD_SHOW);
        return 1;
    case OVW_CMD_REBUILD: ovw_build(v); return 1;
    case OVW_CMD_OPT_HEADING:
    case OVW_CMD_OPT_SPLIT1:
    case OVW_CMD_OPT_SPLIT2:
    case OVW_CMD_OPT_SPLIT3:
    case OVW_CMD_OPT_WHOLE:
        ovw_set_option(id);
        if (rebuildable(v->ovw)) ovw_build(v);
        return 1;
    case OVW_CMD_OPENING:
        if (ovw_opening_dialog() && new_overview(v, OVW_OPENING, OVW_FROM_DIALOG)) ovw_build(v);
        return 1;
    case OVW_CMD_RUBY:
    case OVW_CMD_TALK: {
        const bool ruby = id == OVW_CMD_RUBY;
        if (!(ruby ? ovw_ruby_dialog(v) : ovw_talk_dialog(v))) return 1;
        if (!new_overview(v, ruby ? OVW_RUBY : OVW_TALK, OVW_FROM_DIALOG)) return 1;
        ovw_set_option(OVW_CMD_OPT_SPLIT2);
        ovw_build(v);
        return 1;
    }
    case OVW_CMD_STRINGS:
        if (new_overview(v, OVW_STRINGS, 0)) ovw_build(v);
        return 1;
    case OVW_CMD_KEYWORD_DLG: keyword_dialog(v); return 1;
    case OVW_CMD_FROM_COND: ovw_keyword_from_cond(v, nullptr, search_get_cond()); return 1;
    case OVW_CMD_RUBY_EDIT: return ruby_edit(v);
    case OVW_CMD_KW_REMOVE: return ovw_keyword_remove(v, text_getcur(t));
    default: return -1;
    }
}

// ---- Bulk edit ----

int ovw_bulk_edit(HVIEW v, const char* s, int64_t n) {
    OVWSTATE* o = v && v->text ? v->ovw : nullptr;
    if (!o || !o->kw_pos || !(o->flags & OVWF_BULK_ARMED) || v->imestate) return 0;
    HTEXT t = v->text;
    const int64_t cur = text_getcur(t);
    int hit = -1;
    for (int i = 0; i < o->kw_count; i++)
        if (int64_t(o->kw_pos[i]) <= cur && cur <= int64_t(o->kw_pos[i]) + o->same_len) {
            hit = i;
            break;
        }
    if (hit < 0) return 0;
    const int64_t a = cur - int64_t(o->kw_pos[hit]);
    const int64_t slen = s ? int64_t(std::strlen(s)) : 0;
    if (!s) n = std::min<int64_t>(n, o->same_len - a);
    if (s ? slen == 0 : n <= 0) return 0;
    const int64_t d = s ? slen : -n;
    o->flags |= OVWF_BULK_RUNNING;
    view_lock_redraw(v, VLR_BEGIN);
    o->same_len = int32_t(o->same_len + d);
    if (o->pattern_text) {
        text_setcur(o->pattern_text, std::min(a, text_len(o->pattern_text)));
        s ? (void)text_addbytes(o->pattern_text, s, slen) : (void)text_delete(o->pattern_text, n);
        ovw_pattern_refresh(v);
    }
    int64_t newcur = cur, shift = 0;
    // Every occurrence's edit is one undo step.
    undo_group(t, 0);
    for (int i = 0; i < o->kw_count; i++) {
        const int64_t e = int64_t(o->kw_pos[i]) + shift;
        o->kw_pos[i] = uint64_t(e);
        text_setcur(t, e + a);
        if (e < int64_t(o->saved_caret)) o->saved_caret = uint64_t(int64_t(o->saved_caret) + d);
        if (s) text_addbytes(t, s, slen);
        else text_delete(t, n);
        if (i == hit) newcur = cur + shift + (s ? d : 0);
        shift += d;
    }
    undo_group(t, 1);
    text_setcur(t, newcur);
    caret_sync(v);
    o->flags &= ~OVWF_BULK_RUNNING;
    view_lock_redraw(v, VLR_END);
    return 1;
}

void ovw_on_text_change(HVIEW v, int64_t phys, int64_t len, int kind) {
    OVWSTATE* o = v && v->text ? v->ovw : nullptr;
    if (!o || !(o->flags & OVWF_BULK_ARMED) || (o->flags & OVWF_BULK_RUNNING) || kind > 1) return;
    const int64_t p = text_logpos(v->text, phys);
    if (p < 0) return;
    const int64_t sc = int64_t(o->saved_caret);
    if (p < sc) o->saved_caret = uint64_t(kind == 0 ? sc + len : std::max(p, sc - len));
    if (!o->kw_pos || len == 0) return;
    // An occurrence the change cut into is no occurrence any more: it is dropped, so that a later
    // bulk edit cannot write into other text.
    int k = 0;
    for (int i = 0; i < o->kw_count; i++) {
        const int64_t e = int64_t(o->kw_pos[i]), end = e + o->same_len;
        if (kind == 0) {
            if (e < p && p < end) continue;
            o->kw_pos[k++] = uint64_t(e >= p ? e + len : e);
        } else {
            if (e < p + len && end > p) continue;
            o->kw_pos[k++] = uint64_t(e >= p + len ? e - len : e);
        }
    }
    o->kw_count = k;
}

int ovw_keyword_remove(HVIEW v, int64_t pos) {
    OVWSTATE* o = v && v->text ? v->ovw : nullptr;
    if (!o) return 0;
    const uint64_t* e = ovw_keyword_at(v, pos);
    if (!e && o->kw_pos) {
        const int64_t a = text_bol(v->text, pos), b = text_eolpos(v->text, pos);
        for (int i = 0; i < o->kw_count && !e; i++)
            if (int64_t(o->kw_pos[i]) >= a && int64_t(o->kw_pos[i]) < b) e = &o->kw_pos[i];
    }
    if (!e) {
        statmsg_printf("%s", kNoKeyword);
        return 0;
    }
    const int i = int(e - o->kw_pos);
    std::memmove(o->kw_pos + i, o->kw_pos + i + 1, size_t(o->kw_count - i - 1) * sizeof(uint64_t));
    o->kw_count--;
    view_redraw(v);
    return 1;
}
