#include "search/ovwbuild.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "text/textmem.h"
#include "text/recfield.h"
#include "text/str.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/filter.h"
#include "edit/vcmd.h"
#include "host/timer.h"
#include "markup/synhl.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "search/blkscan.h"
#include "markup/cond.h"
#include "markup/heading.h"
#include "view/ovw.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/redraw.h"
#include "view/viewapply.h"

namespace {

struct Bracket {
    uint32_t mask;
    uint16_t open, close;
};
constexpr Bracket kBrackets[] = {
    {0x01, 0x8175, 0x8176}, {0x02, 0x8177, 0x8178}, {0x04, 0x8179, 0x817A},
    {0x08, 0x816B, 0x816C}, {0x10, 0x816D, 0x816E}, {0x20, 0x816F, 0x8170},
};

uint16_t dbcs(const char* p) { return uint16_t(uint8_t(p[0]) << 8 | uint8_t(p[1])); }

int chrlen(const char* p, const char* end) {
    int n = text_chrlen(p);
    if (n < 1) n = 1;
    return int(std::min<int64_t>(n, end - p));
}

const char* line_end(const char* p, const char* end) {
    while (p < end && *p != '\n' && *p) p++;
    if (p > end) p = end;
    return p;
}

char* heap_copy(const char* s, int64_t n) {
    char* c = static_cast<char*>(mem_zalloc(size_t(n) + 1));
    if (!c) return nullptr;
    std::memcpy(c, s, size_t(n));
    c[n] = 0;
    return c;
}

// A condition text set in the conditions record (the field's value runs to its line end); empty
// when not set.
std::string cond_text(HTEXT cond, uint32_t key) {
    const char* s = cond ? rec_gettext(cond, key) : nullptr;
    return s ? std::string(s, std::strcspn(s, "\r\n")) : std::string();
}

const char* or_null(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

void set_pattern_text(OVWSTATE* o, const char* s) {
    text_free(o->pattern_text);
    o->pattern_text = nullptr;
    o->pattern_str = nullptr;
    o->pattern_len = 0;
    if (!s) return;
    o->pattern_text = text_new();
    if (!o->pattern_text) return;
    text_addtext(o->pattern_text, s);
    o->pattern_str = text_cstr(o->pattern_text);
    o->pattern_len = int32_t(text_len(o->pattern_text));
}

struct Build {
    HVIEW v;
    HTEXT t;
    OVWSTATE* o;
    const char* buf = nullptr;  // the contiguous text, for the pointer finders
    const char* scan_end = nullptr;

    bool is_heading(const char* p) const { return outline_heading_level(t, p - t->buf, nullptr) != 0; }

    int64_t opening(int64_t pos, int64_t* mlen) {
        *mlen = 0;
        for (const char* q = buf + pos; q && q < scan_end; q = text_nextlineptr(t, q)) {
            if (is_heading(q)) {
                o->section_line = q;
                o->section_count = 0;
                return q - buf;
            }
            if (!o->section_line) continue;
            if (o->section_count > o->section_limit) {
                o->section_line = nullptr;
                continue;
            }
            o->section_count = std::max(o->section_count, 1);
            if (!ovw_line_is_bare(q)) return q - buf;
        }
        return -1;
    }

    int64_t talk(int64_t pos, int64_t* mlen) {
        const char* filt = o->pattern_str && o->pattern_len ? o->pattern_str : nullptr;
        for (const char* p = buf + pos; p < scan_end;) {
            if (filt) {
                const char* le = line_end(p, scan_end);
                if (!mem_find(p, size_t(le - p), filt, size_t(o->pattern_len))) {
                    p = le < scan_end ? le + 1 : scan_end;
                    continue;
                }
            }
            const int n = chrlen(p, scan_end);
            const Bracket* b = nullptr;
            if (n == 2)
                for (const Bracket& k : kBrackets)
                    if ((o->talk_brackets & k.mask) && dbcs(p) == k.open) b = &k;
            if (!b) {
                p += n;
                continue;
            }
            for (const char* q = p + 2;;) {
                if (q >= scan_end) return -1;
                if (*q == '\n' || (*q == '\r' && q + 1 < scan_end && q[1] == '\n')) {
                    *mlen = q - p;
                    return p - buf;
                }
                const int m = chrlen(q, scan_end);
                if (m == 2 && dbcs(q) == b->close) {
                    *mlen = q + 2 - p;
                    return p - buf;
                }
                q += m;
            }
        }
        return -1;
    }

    int64_t ruby(int64_t pos, int64_t* mlen) {
        RUBYMATCH m{};
        const char* at = ruby_find(t, buf + pos, scan_end, &m, o);
        if (!at) return -1;
        *mlen = int64_t(m.len);
        if (m.ruby_start && !o->ruby_first) o->ruby_first = heap_copy(m.ruby_start, m.ruby_end - m.ruby_start);
        return at - buf;
    }

    int64_t next(int64_t pos, int64_t* mlen) {
        *mlen = 0;
        switch (o->kind) {
        case OVW_STRINGS: return ovw_next_literal(v, o, mlen);
        case OVW_OPENING: return opening(pos, mlen);
        case OVW_RUBY: return ruby(pos, mlen);
        case OVW_TALK: return talk(pos, mlen);
        default:
            if (!o->pattern) return -1;
            return text_find(t, pos, text_len(t), o->pattern, SRCH_ATSTART | SRCH_COMPILED, mlen);
        }
    }
};

DISPLINE* row(HVIEW v, int64_t n) { return n > 0 ? view_line(v, n, 1) : nullptr; }

void show_keep(HVIEW v, DISPLINE* r) {
    ovw_line_hide(v, r, 0);
    r->kindbits |= DLK_KEPT;
}

void hide_drop(HVIEW v, DISPLINE* r) {
    ovw_line_hide(v, r, 1);
    r->kindbits &= ~DLK_KEPT;
}

void split_row(HVIEW v, DISPLINE* r) {
    layout_line_release(v, r);
    ovw_line_hide(v, r, (r->kindbits & DLK_MATCHPART) ? 0 : 1);
    r->kindbits &= ~DLK_KEPT;
}

bool end_stop(HVIEW v, const DISPLINE* r) {
    return !(r->flags & DLF_EOL) && int64_t(r->pos + r->len) >= text_len(v->text);
}

}  // namespace

int ovw_line_is_bare(const char* line) {
    if (!line) return 1;
    for (const char* p = line; *p && *p != '\n' && *p != '\r';) {
        const uint32_t c = text_chrclass(p);
        if (c == CK_HIRA || c == CK_KATA || c == CK_ALNUM || c == CK_ZALNUM) return 0;
        p += std::max(1, text_chrlen(p));
    }
    return 1;
}

int ruby_filter_cmp(OVWSTATE* o, int which, const char* s, const char* e) {
    if (!o || !s || !e || e < s) return 0;
    const char* f = which ? o->ruby_pattern : o->pattern_str;
    const int64_t n = which ? o->ruby_pattern_len : o->pattern_len;
    if (!f) return n == 0 ? 1 : 0;
    const int64_t len = e - s;
    if (!(o->ruby_flags & 2)) return len == n && std::memcmp(s, f, size_t(n)) == 0;
    return len >= n && mem_find(s, size_t(len), f, size_t(n)) != nullptr;
}

int ruby_filter_match(OVWSTATE* o, const char* ps, const char* pe, const char* rs, const char* re) {
    if (!o) return 1;
    if (o->pattern_str && o->pattern_len) {
        const bool on_ruby = o->ruby_flags & 1;
        if (!ruby_filter_cmp(o, 0, on_ruby ? rs : ps, on_ruby ? re : pe)) return 0;
    }
    if (o->ruby_pattern && o->ruby_pattern_len && !ruby_filter_cmp(o, 1, rs, re)) return 0;
    return 1;
}

const char* ruby_find(HTEXT t, const char* from, const char* to, RUBYMATCH* m, OVWSTATE* o) {
    if (!t || !t->style || !from || !to || from >= to) return nullptr;
    RUBYMATCH dummy{};
    if (!m) m = &dummy;
    const bool bracket = t->style->flags & STYLEF_RUBY;
    const bool unmarked = o && (o->ruby_flags & 4) && o->pattern_str && o->pattern_len > 0;
    tag_scan_to(t, from);
    const char *ps = from, *pe = nullptr, *rs = nullptr, *re = nullptr, *start = from;
    bool open = false, inruby = false;  // bracket: parent mark / ruby text open; inline: markup open
    uint32_t cls = text_chrclass(from);
    for (const char* p = from; p < to;) {
        if (unmarked && !open && !inruby && to - p >= o->pattern_len &&
            std::memcmp(p, o->pattern_str, size_t(o->pattern_len)) == 0) {
            int64_t tl = 0;
            const bool ruby_follows = bracket && p + o->pattern_len < to &&
                                      tag_at(t, p + o->pattern_len, &tl) == TAGK_RUBY_OPEN;
            if (!ruby_follows) {
                *m = RUBYMATCH{uint64_t(o->pattern_len), p, p + o->pattern_len, nullptr, nullptr};
                return p;
            }
        }
        int64_t len = 0;
        const uint32_t kind = tag_scan(t, p, &len);
        if (kind && len > 0) {
            const char* after = p + len;
            if (bracket) {
                if (kind == TAGK_RUBY_PARENT) {
                    ps = pe = rs = after;
                    open = true;
                } else if (kind == TAGK_RUBY_OPEN) {
                    start = ps, pe = p, rs = after;
                    inruby = true;
                } else if (kind == TAGK_RUBY_CLOSE && inruby) {
                    if (!o || ruby_filter_match(o, ps, pe, rs, p)) {
                        *m = RUBYMATCH{uint64_t(after - start), ps, pe, rs, p};
                        return start;
                    }
                    open = inruby = false;
                    ps = after;
                    cls = after < to ? text_chrclass(after) : 0;
                }
            } else {
                if (kind == TAGK_RUBY_PARENT) {
                    start = p, ps = pe = after, rs = re = nullptr;
                    open = true;
                } else if (kind == TAGK_RUBY_OPEN && open) {
                    pe = p, rs = after;
                } else if (kind == TAGK_RUBY_CLOSE && open) {
                    re = p;
                } else if (kind == TAGK_RUBY_END && open) {
                    open = false;
                    if (!o || ruby_filter_match(o, ps, pe, rs, re ? re : p)) {
                        *m = RUBYMATCH{uint64_t(after - start), ps, pe, rs, re ? re : p};
                        return start;
                    }
                }
            }
            p = after;
            continue;
        }
        if (bracket && !open && !inruby) {
            const uint32_t c = text_chrclass(p);
            if (c != cls) cls = c, ps = p;
        }
        p += chrlen(p, to);
    }
    return nullptr;
}

int64_t ovw_next_literal(HVIEW v, OVWSTATE* o, int64_t* len) {
    if (!v || !v->text || !o) return -1;
    HTEXT t = v->text;
    if (!o->list) o->list = text_new();
    if (!o->list) return -1;
    const char* end = t->buf + text_len(t);
    while (text_len(o->list) < 16) {
        text_clearall(o->list);
        if (!o->scan_ptr || o->scan_ptr >= end) return -1;
        const char* before = o->scan_ptr;
        blk_scan_line(t, o->scan_ptr, nullptr, BLK_LITERALS, o);
        if (o->scan_ptr <= before) return -1;
    }
    uint64_t rec[2];
    std::memcpy(rec, text_cstr(o->list), sizeof rec);
    text_setcur(o->list, 0);
    text_delete(o->list, 16);
    if (len) *len = int64_t(rec[1]);
    return int64_t(rec[0]);
}

void ovw_build(HVIEW v) {
    if (!v || !v->text || !v->ovw) return;
    HTEXT t = v->text;
    OVWSTATE* o = v->ovw;
    HTEXT cond = search_get_cond();
    if (vcmd_filter(v)) vcmd_set_filter(v, nullptr, 0);
    mem_free(o->same_text);
    o->same_text = nullptr;
    o->same_len = 0;
    mem_free(o->kw_pos);
    o->kw_pos = nullptr;
    o->kw_count = 0;
    view_lock_redraw(v, VLR_BEGIN);
    const int64_t caret = text_getcur(t);
    std::vector<uint64_t> positions;
    const uint32_t opts = o->kind == OVW_OPENING ? 0 : uint32_t(cond ? rec_getint(cond, OVWK_BDVF) : 0);
    const uint32_t split = (opts >> 1) & 3;
    if (o->split_mode != split) {
        o->split_mode = split;
        v->ovw = nullptr;
        view_layout_reset(v);
        view_reload(v);
        v->ovw = o;
    }
    Build b{v, t, o};
    if (o->kind == OVW_STRINGS || o->kind == OVW_OPENING || o->kind == OVW_RUBY || o->kind == OVW_TALK) {
        text_cstr(t);
        b.buf = t->buf;
        b.scan_end = t->buf + text_len(t);
        o->scan_ptr = b.buf;
        if (o->kind == OVW_STRINGS) {
            text_free(o->list);
            o->list = text_new();
        } else if (o->kind == OVW_OPENING) {
            const int32_t n = cond ? rec_getint(cond, OVWK_OPENING_ROWS) : 0;
            o->section_limit = uint8_t(n > 0 && n < 256 ? n : 4);
            o->same_len = -1;
            o->section_line = b.buf;
            o->section_count = 0;
        } else if (o->kind == OVW_RUBY) {
            const int32_t rb = cond ? rec_getint(cond, OVWK_BDVRBY) : 0;
            o->ruby_flags = (rb & 1) ? 2 : 0;
            set_pattern_text(o, nullptr);
            mem_free(o->ruby_pattern);
            mem_free(o->ruby_first);
            o->ruby_pattern = o->ruby_first = nullptr;
            o->ruby_pattern_len = 0;
            const std::string ps = cond_text(cond, OVWK_PARENT), rs = cond_text(cond, OVWK_RUBY);
            const char *parent = or_null(ps), *ruby = or_null(rs);
            if (parent) {
                set_pattern_text(o, parent);
                if (!(rb & 2)) o->ruby_flags |= 4;
            }
            if (ruby && !parent) {
                set_pattern_text(o, ruby);
                o->ruby_flags |= 1;
            } else if (ruby) {
                o->ruby_pattern_len = int32_t(std::strlen(ruby));
                o->ruby_pattern = heap_copy(ruby, o->ruby_pattern_len);
            }
        } else {
            set_pattern_text(o, or_null(cond_text(cond, OVWK_TALK)));
            o->talk_brackets = uint32_t(cond ? rec_getint(cond, OVWK_BDVTLK) : 0);
        }
    }
    int64_t pos = 0, first = 1;
    while (pos >= 0 && pos <= text_len(t)) {
        int64_t mlen = 0;
        const int64_t at = b.next(pos, &mlen);
        if (at < 0) break;
        if (o->same_len >= 0) {
            const bool gap = text_physpos(t, at + mlen) - text_physpos(t, at) != mlen;
            if (mlen <= 0 || gap) {
                o->same_len = -1;
            } else {
                const char* mp = text_physptr(t, text_physpos(t, at));
                if (o->same_len == 0) {
                    o->same_len = int32_t(mlen);
                    o->same_text = heap_copy(mp, mlen);
                    positions.push_back(uint64_t(at));
                } else if (mlen == o->same_len && o->same_text &&
                           ((o->search_flags & SRCH_NOCASE) ? str_nicmp(mp, o->same_text, size_t(mlen)) == 0
                                                            : std::memcmp(mp, o->same_text, size_t(mlen)) == 0)) {
                    positions.push_back(uint64_t(at));
                } else {
                    o->same_len = -1;
                }
            }
        }
        const int64_t n = view_line_of_pos(v, at);
        if (n <= 0 || !row(v, n)) break;
        if (split) {
            const int k = ovw_line_split(v, row(v, n), at);
            DISPLINE* mr = row(v, n + k);
            if (split == 2 && mr && at + mlen > int64_t(mr->pos) && at + mlen < int64_t(mr->pos + mr->len))
                if (ovw_line_split(v, mr, at + mlen))
                    if (DISPLINE* rest = row(v, n + k + 1)) rest->kindbits &= ~DLK_MATCHPART;
        }
        // Back to the paragraph's first row, then over the rows before it down to first.
        int64_t a = n;
        for (;; a--) {
            DISPLINE* r = row(v, a);
            split ? split_row(v, r) : show_keep(v, r);
            if ((r->flags & DLF_HEAD) || a <= 1) break;
        }
        bool heading_kept = false;
        for (int64_t k = a - 1; k >= first; k--) {
            DISPLINE* r = row(v, k);
            if (!r) break;
            if ((opts & 1) && !heading_kept && (r->flags & DLF_HEAD) &&
                outline_heading_level(t, text_physpos(t, int64_t(r->pos)), nullptr)) {
                show_keep(v, r);
                heading_kept = true;
                continue;
            }
            hide_drop(v, r);
        }
        // Forward to the paragraph's last row.
        int64_t z = n;
        bool ended = false;
        for (;; z++) {
            DISPLINE* r = row(v, z);
            if (!r) {
                ended = true;
                z--;
                break;
            }
            if (split) {
                split_row(v, r);
            } else if (o->kind == OVW_OPENING && o->section_count) {
                const bool in = o->section_count <= o->section_limit;
                ovw_line_hide(v, r, in ? 0 : 1);
                r->kindbits = in ? (r->kindbits | DLK_MATCHPART) : (r->kindbits & ~DLK_MATCHPART);
                r->kindbits |= DLK_KEPT;
                o->section_count++;
            } else {
                show_keep(v, r);
            }
            if (r->flags & DLF_EOL) break;
        }
        int64_t nextpos = at + mlen;
        if (!ended && !split && o->same_len < 0) {
            const DISPLINE* last = row(v, z);
            nextpos = int64_t(last->pos + last->len);
        }
        // A match of no bytes at the same place again would never end the walk.
        pos = nextpos > at ? nextpos : at + std::max<int64_t>(1, text_chrlenat(t, text_physpos(t, at)));
        if (o->kind == OVW_STRINGS) pos = at + mlen;
        first = z + 1;
        if (pos > text_len(t)) break;
    }
    for (int64_t k = first;; k++) {
        DISPLINE* r = row(v, k);
        if (!r) break;
        if (end_stop(v, r)) {
            show_keep(v, r);
            break;
        }
        hide_drop(v, r);
    }
    if (o->origin != OVW_FROM_DIALOG) {
        const int64_t cn = view_line_of_pos(v, caret);
        if (DISPLINE* cr = row(v, cn)) {
            if (split) {
                ovw_line_hide(v, cr, 0);
            } else {
                int64_t a = cn;
                while (a > 1 && !(row(v, a)->flags & DLF_HEAD)) a--;
                for (int64_t k = a;; k++) {
                    DISPLINE* r = row(v, k);
                    if (!r) break;
                    show_keep(v, r);
                    if (r->flags & DLF_EOL) break;
                }
            }
        }
    }
    if (o->kind == OVW_STRINGS) {
        text_free(o->list);
        o->list = nullptr;
    }
    v->foldactive = 1;
    text_setcur(t, caret);
    caret_sync(v);
    caret_center(v);
    if (o->same_len > 0 && !positions.empty()) {
        o->kw_pos = static_cast<uint64_t*>(mem_zalloc(positions.size() * sizeof(uint64_t)));
        if (o->kw_pos) {
            std::copy(positions.begin(), positions.end(), o->kw_pos);
            o->kw_count = int32_t(positions.size());
        }
    }
    if (o->kw_pos) {
        syn_set_highlight(v, nullptr, 0);
        if (v->hwnd) SetTimer(v->hwnd, OVW_TIMER_BULK, 1000);
    } else {
        syn_set_highlight(v, o->pattern_str, o->search_flags);
    }
    view_lock_redraw(v, VLR_END);
    vcmd_send_event(v, VEV_OVERVIEW_GONE, 0);
}
