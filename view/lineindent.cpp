#include "view/lineindent.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "draw/drawline.h"
#include "draw/drawline.h"
#include "draw/drawstate.h"
#include "edit/caret.h"
#include "markup/rtable.h"
#include "markup/styletype.h"
#include "settings/prefs.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "edit/sel.h"
#include "markup/mdroads.h"
#include "view/view.h"
#include "markup/linerule.h"
#include "view/redraw.h"
#include "markup/heading.h"

namespace {

constexpr uint8_t kKindJText = 21, kKindItemsOnly = 103;
constexpr uint32_t kFenceQuiet = 23521;
constexpr uint32_t kHeadPattern1 = 2434888;
const char kSpaceTab[] = "\x81\x40\t";  // "　" and a TAB
const char kBullet[] = "\x81\x45";      // "・"

bool is_head_command(uint32_t cmd) {
    return (cmd >= LHC_HEADING1 && cmd <= LHC_HEADING1 + 5) || cmd == LHC_TAB || cmd == LHC_BULLET ||
           cmd == LHC_NUMBER || cmd == LHC_SPACETAB || (cmd >= LHC_INDENT0 && cmd <= LHC_INDENT0 + 6);
}

int64_t next_line(HTEXT t, int64_t pos) {
    int64_t n = text_nextlinelog(t, pos);
    return n < 0 ? text_len(t) : n;
}

// Physical pointer to the line that holds the logical position.
const char* line_ptr(HTEXT t, int64_t pos) {
    int64_t bol = text_bol(t, pos);
    if (bol < 0 || !t->buf) return nullptr;
    return t->buf + text_physpos(t, bol);
}

// A J-text line: a fence line is quiet; a line after a fence that opens a diagram block is
// inside it. Answers true when the analysis ends here.
bool fence_state(HTEXT t, int64_t pos, DRAWSTATE* ds) {
    if (!t->linetab) text_linetabinit(t);
    int64_t n = text_linenumof(t, pos);
    const LINEREC* r = n > 0 ? text_linerec(t, n, 1) : nullptr;
    if (!r) return false;
    if (r->fence & LINEREC_FENCE) {
        ds->quiet = 1;
        return true;
    }
    if (!t->linetab || !(t->linetab->lineflags[2] & TLF2_HASFENCES)) return false;
    for (int64_t k = n - 1; k >= 1; k--) {
        const LINEREC* e = text_linerec(t, k, 0);
        if (!e) break;
        if (!(e->fence & LINEREC_FENCE)) continue;
        uint32_t kind = text_road_or(0u, md_roads.fence_kind, t, e);
        if (!kind) return false;
        ds->infence = 1;
        if (kind == kFenceQuiet) ds->quiet = 1;
        return true;
    }
    return false;
}

int leading_tabs(HTEXT t, int64_t bol) {
    int n = 0;
    for (int64_t q = bol, len = text_len(t); q < len; q++) {
        const char* p = text_posptr(t, q);
        if (!p || *p != '\t') break;
        n++;
    }
    return n;
}

}  // namespace

int layout_line_indent(HVIEW v, const char* p, DRAWSTATE* ds) {
    DRAWSTATE scratch{};
    if (!ds) ds = &scratch;
    if (!v || !v->text || !v->text->buf || !p) return 0;
    HTEXT t = v->text;
    int64_t phys = p - t->buf;
    if (phys < 0 || uint64_t(phys) > t->buffsize) return 0;
    if (v->alignmode == 2) {
        ds->headrow = 1;
        return 1;
    }
    const char* buf = t->buf;
    const int64_t end = layout_piece_end(t, phys);
    int64_t q = phys;
    if (!v->keeptabs) {
        while (q < end && buf[q] == '\t') q++;
        ds->headlen = int32_t(q - phys);
    }
    if (t->dockind == kKindJText && fence_state(t, text_logpos(t, phys), ds)) return 0;
    if (v->listheadrec) {
        int64_t hl = 0;
        if (uint32_t kind = draw_list_head(v, q, &hl, ds)) {
            ds->listhead = kind;
            ds->listlen = int32_t(hl);
            return 0;
        }
    }
    // The separators after the head, stepped by characters: "|" may be a trail byte.
    const char sep = v->alignmode == 4 ? '|' : '\t';
    int count = 0;
    int64_t first = -1;
    for (int64_t s = q; s < end && count < 2;) {
        char c = buf[s];
        if (c == '\n' || c == '\r') break;
        if (c == sep) {
            if (!count) first = s;
            count++;
            s++;
            continue;
        }
        char tmp[10];
        int n = text_chrlen(layout_char_bytes(buf + s, end - s, tmp));
        s += n > 0 ? n : 1;
    }
    if (count >= 2 && t->dockind != kKindItemsOnly) {
        if (v->alignmode) ds->headrow = 1;
        return 1;
    }
    if (count == 0) {
        if (v->subkind) {
            int64_t s = q;
            while (s < end && (buf[s] == ' ' || buf[s] == '\t')) s++;
            if ((s < end && buf[s] == '\n') || (s + 1 < end && buf[s] == '\r' && buf[s + 1] == '\n')) ds->quiet = 1;
        }
        return 0;
    }
    if (v->boxframe && first + 1 < end) {
        char tmp[10];
        DRAWSTATE box{};
        if (rtable_box_class(rtable_chrcode(layout_char_bytes(buf + first + 1, end - first - 1, tmp)), &box)) {
            ds->headrow = 1;
            return 1;
        }
    }
    if (!v->listhead) {
        if (v->alignmode) ds->headrow = 1;
        return 1;
    }
    ds->seppos = text_logpos(t, first);
    ds->item = 1;
    return 0;
}

int layout_auto_indent(HVIEW v, uint32_t cmd) {
    if (!v || !v->text || !v->autoindent || !v->text->buf) return 0;
    HTEXT t = v->text;
    if (cmd == LHC_ENTER) {
        if ((cfg_prefs.atform & 1) || !text_editable(t)) return 0;
        int64_t cur = text_getcur(t), bol = text_bol(t, cur);
        DRAWSTATE ds{};
        const char* lp = line_ptr(t, cur);
        if (!lp) return 0;
        layout_line_indent(v, lp, &ds);
        if (ds.item != 1 || v->alignmode == 4 || cur - bol < ds.headlen) return 0;
        std::string brk(t->lfmode == 0 ? "\r\n" : "\n");
        brk.append(size_t(ds.headlen), '\t');
        if (text_addbytes(t, brk.data(), int64_t(brk.size())) <= 0) return 0;
        caret_sync(v);
        return 1;
    }
    if (!is_head_command(cmd) || !text_editable(t)) return 0;
    HTEXT work = text_newstr(cmd == LHC_SPACETAB ? kSpaceTab : cmd == LHC_NUMBER ? "1." : kBullet);
    if (!work) return 0;
    if (!v->selmode || sel_covers_line(v)) {
        if (v->selmode) view_clear_selection(v, 1);
        layout_line_head_command(v, cmd, work);
        if (cmd == LHC_SPACETAB) {
            int64_t c = text_getcur(t);
            sel_set_range(v, c + 2, c);
        } else {
            caret_sync(v);
        }
    } else {
        view_lock_redraw(v, VLR_BEGIN);
        int64_t first = sel_first_line_pos(v), stop = sel_end_line_pos(v);
        // The commands add and remove no line breaks: the lines are counted once.
        int64_t lines = 0;
        for (int64_t ls = first; ls < stop;) {
            lines++;
            int64_t n = next_line(t, ls);
            if (n <= ls) break;
            ls = n;
        }
        view_clear_selection(v, 1);
        int64_t ls = first;
        for (int64_t k = 0; k < lines; k++) {
            text_setcur(t, ls);
            layout_line_head_command(v, cmd, work);
            ls = next_line(t, text_getcur(t));
        }
        sel_set_range(v, ls, first);
        view_lock_redraw(v, VLR_END);
    }
    text_free(work);
    return 1;
}

void layout_line_head_command(HVIEW v, uint32_t cmd, HTEXT work) {
    if (!v || !v->text || !v->text->buf) return;
    HTEXT t = v->text;
    int64_t bol = text_bol(t, text_getcur(t));
    if (bol < 0) return;
    text_setcur(t, bol);
    if (cmd >= LHC_HEADING1 && cmd <= LHC_HEADING1 + 5) {
        if (outline_heading_level(t, text_physpos(t, bol), nullptr) || !outline_line_rules_ready(v)) return;
        char* pat = style_type_str(t, kHeadPattern1 + (cmd - LHC_HEADING1));
        if (pat && *pat) text_addbytes(t, pat, int64_t(strlen(pat)));
        free(pat);
    } else if (cmd == LHC_TAB) {
        text_addtabs(t, 1);
    } else if (cmd == LHC_BULLET || cmd == LHC_NUMBER || cmd == LHC_SPACETAB) {
        DRAWSTATE ds{};
        layout_line_indent(v, line_ptr(t, bol), &ds);
        if (ds.item && ds.seppos >= bol + ds.headlen) text_delrange(t, bol + ds.headlen, ds.seppos + 1);
        text_setcur(t, bol + ds.headlen);
        if (!work || text_len(work) == 0) return;
        if (cmd == LHC_SPACETAB) {
            text_insstr(t, text_cstr(work));
        } else {
            text_addtext(t, work);
            text_incnumber(work);
        }
    } else if (cmd >= LHC_INDENT0 && cmd <= LHC_INDENT0 + 6) {
        int n = int(cmd - LHC_INDENT0), h = leading_tabs(t, bol);
        if (h < n) text_addtabs(t, n - h);
        else if (h > n) text_delete(t, h - n);
    }
}

int text_addtabs(HTEXT t, int n) {
    if (t && n > 0) {
        std::string tabs(size_t(n), '\t');
        text_addbytes(t, tabs.data(), n);
    }
    return 0;
}

int text_incnumber(HTEXT t) {
    if (!t) return 0;
    int64_t len = text_len(t);
    const char* s = len ? text_cstr(t) : nullptr;
    if (!s) return 0;
    int64_t a = 0;
    while (a < len && !(s[a] >= '0' && s[a] <= '9')) a++;
    if (a == len) return 0;
    int64_t b = a;
    while (b < len && s[b] >= '0' && s[b] <= '9') b++;
    // Decimal addition on the digits themselves: no run is too long.
    std::string digits(s + a, size_t(b - a));
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) digits.insert(digits.begin(), '1');
    else digits[i - 1]++;
    int64_t cur = text_getcur(t);
    text_setcur(t, a);
    text_delete(t, b - a);
    text_insbytes(t, digits.data(), int64_t(digits.size()));
    text_setcur(t, cur <= a ? cur : cur + int64_t(digits.size()) - (b - a));
    return 1;
}
