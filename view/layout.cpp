#include "view/layout.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "base/mem.h"
#include "text/strfield.h"
#include "draw/draw.h"
#include "draw/drawcss.h"
#include "draw/drawhead.h"
#include "draw/drawhelp.h"
#include "draw/drawline.h"
#include "host/geom.h"
#include "host/msg.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "host/textout.h"
#include "markup/tagrec.h"
#include "markup/heading.h"
#include "text/services.h"
#include "view/font.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/geom.h"
#include "view/linebreak.h"
#include "view/linefilter.h"
#include "view/rowsmarkup.h"
#include "view/rowsoutline.h"
#include "view/rowslist.h"
#include "view/rowsmail.h"
#include "view/viewkind.h"
#include "view/viewlist.h"

namespace {

constexpr uint32_t kRole53 = 53, kRoleTitle = 40;
constexpr uint32_t kKindPropList = 32292632, kKindColumns = 741623592;
constexpr uint32_t kHostTagged = 43122281;  // host kind whose column rows take their level from a tagged word
constexpr uint32_t kKindHostForms[] = {890575, 890824, 32917302};
constexpr uint32_t kRubyReading = 668, kRubyBase = 650, kRubyBaseClose = 2238976766u, kRubyReadingClose = 2238976784u;
constexpr uint32_t kAnnotation = 1862;
constexpr uint32_t kVerticalWordWrap = 1033580;  // window option

uint32_t cap(uint32_t v, uint32_t n) { return v < n ? v : n; }

int64_t chrlen_at(HTEXT t, int64_t q, int64_t end) {
    char tmp[10];
    return std::clamp<int64_t>(text_chrlen(layout_char_bytes(t->buf + q, end - q, tmp)), 1, std::max<int64_t>(1, end - q));
}

uint32_t code_at(HTEXT t, int64_t q, int64_t end) {
    if (q >= end) return 0;
    char tmp[10];
    return text_chrcode(layout_char_bytes(t->buf + q, end - q, tmp));
}

bool plain_document_view(HVIEW v) {
    switch (uint32_t(v->kind)) {
    case 25958: case 572240: case 613533: case kKindPropList: case 22087196: case 20600648: case 795393336:
        return false;
    default:
        break;
    }
    if (v->recfield || v->listcolumn || view_is_outline_kind(v) || v->role == kRoleTitle) return false;
    if ((v->layoutstate & 0x2) && !v->astext) return false;  // an HTML text file
    return true;
}

// Whether the gap stands inside a text line, a long line split there, rather than at a line start.
bool gap_splits(HTEXT t) {
    if (t->gapend <= t->gapstart || t->gapstart == 0 || t->gapend >= t->buffsize) return false;
    return text_linestart(t, int64_t(t->gapstart)) != int64_t(t->gapstart);
}

struct Build {
    HVIEW v;
    HTEXT t;
    int64_t p, ls = -1;  // physical position and the start of its text line
    int64_t next;   // next row number
    int64_t firstrow = next;  // the first row this build makes
    int64_t left, lines;
    bool lognum;    // logical-line mode
    int64_t seen = -1;  // text line of the per-line decisions
    int level = 0;      // heading level of that line
    bool filtered = false;
    bool hiderest = false;  // the rest of the text is one hidden row
    bool styled;
    bool wantlevel;
    OUTLINESTATE outline;
    // A restricted text (an open PDF section, a narrowed part) is laid out from the range's start
    // to its end: what stands before it is one hidden row, and the rows stop at its end.
    bool ranged = false;
    int64_t rs = 0, re = 0;  // logical

    Build(HVIEW view, int64_t phys, int64_t first, int64_t count) : v(view), t(view->text), p(phys), next(first) {
        // (A restriction set for a command's span alone, with neither, leaves the rows as they are.)
        ranged = t->restricted && (t->markstart != t->markend || (t->pdf && svc_pdf_edit_region(t, nullptr, nullptr)));
        re = layout_text_end(t);
        rs = ranged ? std::clamp<int64_t>(text_rangestart(t), 0, re) : 0;
        lognum = count < 0;
        left = count > 0 ? count : 0;
        lines = count < 0 ? -count : 0;
        styled = layout_text_styled(t) && !v->largedoc;
        wantlevel = v->outlinedisp || v->headrows || v->role == kRole53 || uint32_t(v->kind) == kKindPropList ||
                    (v->headstyles && !v->noheadstyles);
        outline_state_init(&outline);
        skip_gap();
        ls = text_linestart(t, p);
        // A line split by the gap goes on across it: its rows after the gap are no line heads.
        if (ls == int64_t(t->gapend) && gap_splits(t)) ls = text_linestart(t, int64_t(t->gapstart));
    }
    int64_t gap_start() const { return int64_t(t->gapstart); }
    // At the gap the row walk jumps over it; its end starts a line only when the walk stood at one.
    bool skip_gap() {
        if (t->gapend > t->gapstart && uint64_t(p) >= t->gapstart && uint64_t(p) < t->gapend) {
            if (ls == int64_t(t->gapstart)) ls = int64_t(t->gapend);
            p = int64_t(t->gapend);
            return true;
        }
        return false;
    }
    bool at_end() const { return uint64_t(p) >= t->buffsize || (ranged && logpos(p) >= re); }
    int64_t logpos(int64_t q) const { return text_logpos(t, q); }
    // The end of the bytes a row from p may take: its piece of the buffer, and the range's end.
    int64_t piece_end() const {
        const int64_t e = layout_piece_end(t, p);
        if (!ranged) return e;
        const int64_t r = text_physpos(t, re);
        return p < r && r < e ? r : e;
    }
    char byte(int64_t q) const { return t->buf[q]; }

    void per_line() {
        if (ls == seen) return;
        seen = ls;
        int lf = layout_line_filter(v, ls);
        filtered = (lf & LFR_FILTERED) != 0;
        hiderest = (lf & LFR_HIDEREST) != 0;
        if ((lf & LFR_GIVEBACK) && !lognum) left++;
        level = wantlevel ? layout_heading_level(t, logpos(ls)) : 0;
    }

    // The whole text line from p with its line break, within the piece.
    int64_t whole_line() const {
        int64_t e = piece_end();
        const char* s = t->buf + p;
        const void* lf = memchr(s, '\n', size_t(e - p));
        return lf ? static_cast<const char*>(lf) - s + 1 : e - p;
    }
    void set_eol(DISPLINE& r) const {
        if (r.len && byte(p + int64_t(r.len) - 1) == '\n') r.flags |= DLF_EOL;
    }

    void carry_style(DISPLINE& r) {
        if (styled && !view_is_mail_message(v, 0)) layout_inherit_style(v, next, &r);
    }

    // The bytes before the range: one hidden row, after which the range starts a text line. false
    // when the build stands inside the range. *stop: the text lines of a relayout are used up.
    bool before_range(bool* stop) {
        *stop = false;
        const int64_t at = logpos(p);
        if (!ranged || at >= rs) return false;
        DISPLINE r{};
        r.flags = DLF_HIDDEN | DLF_HEAD;
        r.len = uint64_t(std::min(rs - at, piece_end() - p));
        set_eol(r);
        const int64_t eols = std::count(t->buf + p, t->buf + p + int64_t(r.len), '\n');
        if (view_line_append(v, &r, at)) next++;
        else layout_line_release(v, &r);
        p += int64_t(r.len);
        if (logpos(p) >= rs) ls = p;
        if (lognum && (lines -= eols) <= 0) *stop = true;
        return true;
    }

    bool hidden_row(DISPLINE& r) {
        r.flags = DLF_HIDDEN;
        r.height = 0;
        r.len = uint64_t(hiderest ? piece_end() - p : whole_line());
        set_eol(r);
        return true;
    }

    // A record-field view shows the value of its first matching line: the label before the value
    // is a hidden row of its own, and every later matching line is hidden. false: no such row.
    bool recfield_row(DISPLINE& r) {
        if (!layout_recfield_rows(v)) return false;
        for (DISPLINE* q = view_row_before_cursor(v); q; q = layout_prev_rec(v, q))
            if (!(q->flags & (DLF_HIDDEN | DLF_INFOLD))) return hidden_row(r);
        int64_t n = layout_recfield_label(v, p), whole = whole_line();
        if (n <= 0 || n >= whole) return false;
        r.flags = DLF_HIDDEN;
        r.height = 0;
        r.len = uint64_t(n);
        return true;
    }

    void heading_row(DISPLINE& r) {
        r.flags = DLF_HEAD;
        r.level = uint32_t(cap(uint32_t(level), 255));
        r.height = v->outlinedisp ? 1 : 0;
        r.len = uint64_t(whole_line());
        set_eol(r);
        carry_style(r);
    }

    // The rows of outline, paragraph and structure views and of HTML text files (view/rowsoutline.h,
    // view/rowsmarkup.h).
    bool own_rows(DISPLINE& r, bool& stop);

    // The rows of the part, mail, image, diary and whole-line builders (view/rowsmail.h,
    // view/rowslist.h); false when they leave the line to the others. *stop: the build ends.
    bool part_rows(bool* stop) {
        *stop = false;
        const int64_t whole = whole_line();
        if (whole <= 0) return false;
        std::vector<DISPLINE> rows;
        DISPLINE mail[MAILROWS_MAX];
        int ended = 0;
        if (int n = layout_mail_rows(v, p, whole, !lognum, mail, &ended)) rows.assign(mail, mail + n);
        else if (uint32_t(v->kind) == VIEWKIND_DIARY) layout_diary_rows(v, p, whole, &rows);
        else if (layout_is_wholeline_kind(v)) rows.push_back(layout_wholeline_row(v, p, whole));
        if (rows.empty()) return false;
        bool eol = false;
        for (DISPLINE& r : rows) {
            if (view_line_append(v, &r, logpos(p))) next++;
            else layout_line_release(v, &r);
            p += int64_t(r.len);
            if (r.len) eol = (r.flags & DLF_EOL) != 0;
        }
        if (eol) {
            ls = p;
            if (lognum && --lines <= 0) *stop = true;
        }
        *stop = *stop || ended;
        return true;
    }

    void ordinary_row(DISPLINE& r, HTEXT& cells);
    void line_end(DISPLINE& r);
    void loop();
    void end_of_text();
};

void Build::ordinary_row(DISPLINE& r, HTEXT& cells) {
    const uint32_t kind = uint32_t(v->kind);
    bool head = p == ls;
    if (v->outlinedisp) {
        r.level = uint32_t(cap(uint32_t(level), 255));
    } else if (!view_is_plain_role53(v)) {
        if (v->role == kRole53) {
            if (level) {
                r.level = uint32_t(cap(uint32_t(level), 255));
                v->minheading = std::min(v->minheading, level);
            } else {
                r.level = v->defaultlevel ? v->defaultlevel : 7;
            }
        } else if (kind == kKindPropList) {
            r.level = uint32_t(cap(uint32_t(level), 255));
            if (level) v->minheading = std::min(v->minheading, level);
            int64_t fl = 0;
            const char* f = text_fieldat(t, ls, &fl);
            if (f && fl == 4 && strncasecmp(f, "null", 4) == 0) r.flags |= DLF_HIDDEN;
            int64_t line = text_linenum(t, logpos(ls));
            if (line < v->firstentry || (v->entrycount > 0 && line >= v->entrycount)) r.flags |= DLF_HIDDEN;
        }
    }
    if (head) r.flags |= DLF_HEAD;
    carry_style(r);

    if (kind == kKindPropList && (r.flags & DLF_HIDDEN)) {
        r.len = uint64_t(whole_line());
    } else {
        bool aligned = v->alignmode && (head || v->alignall);
        if (v->curwidths && aligned) {
            // The natural cells first, measured as if no widths were applied.
            HTEXT natural = layout_new_cell_list();
            if (v->alignrelayout && v->savedcells) {
                text_addtext(natural, v->savedcells);
            } else {
                int32_t* kept = v->curwidths;
                v->curwidths = nullptr;
                draw_line(v, p, ls, DRAWOP_WRAP, next, &r, reinterpret_cast<intptr_t>(natural));
                v->curwidths = kept;
            }
            cells = natural;
            r.len = uint64_t(draw_line(v, p, ls, DRAWOP_WRAP, next, &r, 0));
        } else {
            if (v->alignall || (v->alignmode && head)) cells = layout_new_cell_list();
            r.len = uint64_t(draw_line(v, p, ls, DRAWOP_WRAP, next, &r, reinterpret_cast<intptr_t>(cells)));
        }
    }
    if (v->rstate & RS_ROWBIT) r.kindbits |= DLK_RSTATE;

    // A wrap in front of a ruby reading keeps the reading with its base.
    int64_t end = piece_end();
    if (v->markup && !v->fullbreak && r.len && byte(p + int64_t(r.len) - 1) != '\n' && p + int64_t(r.len) < end) {
        int64_t wp = p + int64_t(r.len), tl = 0;
        uint32_t at = layout_tag_at(t, t->buf + wp, &tl, nullptr);
        if (at == kRubyReading) {
            bool extend = v->rubybrackets && code_at(t, wp, end) == 0x8173;  // 《
            if (!extend) {
                uint32_t last = 0;
                for (int64_t q = ls; q < wp;) {
                    int64_t n = 0;
                    uint32_t k = layout_tag_at(t, t->buf + q, &n, nullptr);
                    if (k == kRubyBase || k == kRubyBaseClose) last = k;
                    q += k && n > 0 ? n : chrlen_at(t, q, end);
                }
                extend = last == kRubyBase;
            }
            if (extend) {
                for (int64_t q = wp + std::max<int64_t>(tl, 1); q < end;) {
                    char c = byte(q);
                    if (c == '\n' || c == '\r') break;
                    int64_t n = 0;
                    uint32_t k = layout_tag_at(t, t->buf + q, &n, nullptr);
                    if (k == kRubyReadingClose) {
                        r.len = uint64_t(q + std::max<int64_t>(n, 1) - p);
                        break;
                    }
                    q += k && n > 0 ? n : chrlen_at(t, q, end);
                }
            }
        } else if (at == kAnnotation && tl > 0) {
            r.len += uint64_t(std::min(tl, end - wp));
        }
    }

    if (v->layoutmode && ((v->rstate & RS_CONSTRUCT) >> RS_CONSTRUCT_SHIFT) == 2) {
        if (head) {
            r.flags |= DLF_MARK;
        } else {
            for (DISPLINE* q = view_row_before_cursor(v); q; q = layout_prev_rec(v, q))
                if (q->flags & DLF_HEAD) {
                    q->flags |= DLF_MARK;
                    break;
                }
        }
    }
    if (v->rstate & RS_STATE4) r.flags |= DLF_RSTATE;
    if ((v->rstate & RS_IMAGEROW) && !(r.kindbits & DLK_SPECIAL)) r.kindbits |= 1u << DLK_SPECIAL_SHIFT;

    if (styled && !view_is_mail_message(v, 0) && v->pendingtag) {
        r.markup |= 1;
        if (v->markup) r.flags |= DLF_HIDDEN;
        uint8_t s2 = r.style2;
        layout_style_apply(v->pendingtag, v->pendingp, v->pendingq, &r.style, &s2);
        r.style2 = s2;
        v->rstate &= ~RS_CARRY;
    }
    if (v->layoutx && !v->largedoc) {
        int32_t h = v->rowheight, a = v->rowascent;
        r.tabx = uint16_t(std::clamp<int64_t>(draw_line(v, p, ls, DRAWOP_LAYOUT_X, next, &r, 0), 0, 0xFFFF));
        v->rowheight = h;
        v->rowascent = a;
    }
    if (!(r.flags & DLF_HIDDEN)) {
        r.height = uint16_t(std::clamp(v->rowheight, 0, 0xFFFF));
        r.ascent = uint16_t(std::clamp(v->rowascent, 0, 0xFFFF));
        r.topgap = uint16_t(std::clamp(v->rowtopgap, 0, 0xFFFF));
    }
    set_eol(r);
    if ((v->rstate & RS_BREAK) || (r.len && (byte(p + int64_t(r.len) - 1) == '\n' || byte(p + int64_t(r.len) - 1) == '\r')))
        r.kindbits |= DLK_BREAK;
    line_end(r);
    layout_markup_row(v, p, ls, &r);

    if ((r.flags & DLF_EOL) && !(r.flags & DLF_HIDDEN)) {
        if (v->marginmode) {
            v->passcount++;
            draw_line(v, p, ls, DRAWOP_WRAP, next, &r, 0);
            v->passcount--;
            r.height = uint16_t(std::clamp(v->rowheight, 0, 0xFFFF));
            r.ascent = uint16_t(std::clamp(v->rowascent, 0, 0xFFFF));
            r.topgap = uint16_t(std::clamp(v->rowtopgap, 0, 0xFFFF));
        }
    }
    int32_t above = 0, below = 0;
    // A line drawn with a sheet takes the space of its elements' top and bottom sides instead.
    const bool sheet = !(r.flags & DLF_HIDDEN) && draw_css_space(v, logpos(ls), &above, &below);
    if (sheet ? above || below
              : !v->marginmode && level && !(r.flags & DLF_HIDDEN) && layout_head_spacing(v, level, &above, &below)) {
        // The space above stands over the line's first row, the space below under its last.
        if (!(r.flags & DLF_HEAD)) above = 0;
        if (!(r.flags & DLF_EOL)) below = 0;
        r.height = uint16_t(std::clamp<int64_t>(int64_t(r.height) + above + below, 0, 0xFFFF));
        r.topgap = uint16_t(std::clamp<int64_t>(int64_t(r.topgap) + above, 0, 0xFFFF));
        r.ascent = uint16_t(std::clamp<int64_t>(int64_t(r.ascent) + above, 0, 0xFFFF));
    }
    if (kind == kKindColumns && memchr(t->buf + p, '\t', r.len)) {
        uint32_t n = 0;
        if (v->hostkind == kHostTagged) {
            // The level is the line's tagged word 8, read in the tag layout of the text's kind.
            const int64_t cur = text_getcur(t);
            text_setcur(t, logpos(p));
            n = str_tagid(t, 8);
            text_setcur(t, cur);
            if (!n) n = 1;
        } else {
            for (int64_t q = p; q < p + int64_t(r.len); q++) {
                char c = byte(q);
                int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? (c | 0x20) - 'a' + 10 : -1;
                if (d < 0) break;
                n = n * 36 + uint32_t(d);
            }
        }
        r.level = cap(n, 255);
        v->minheading = std::min(v->minheading, int32_t(r.level));
    }
}

// A row that stops just before its line break takes it, so that no empty row follows.
void Build::line_end(DISPLINE& r) {
    if (v->fullbreak || (r.flags & DLF_EOL) || v->hexbytes) return;
    int64_t e = p + int64_t(r.len);
    if (t->gapend > t->gapstart && e == gap_start()) return;
    int64_t end = piece_end();
    auto last = [&]() { return r.len ? byte(p + int64_t(r.len) - 1) : 0; };
    if (!(v->rstate & RS_BREAK) && v->hangmode && last() != '\r') r.len = uint64_t(layout_simple_break(v, p, int64_t(r.len)));
    e = p + int64_t(r.len);
    if (e >= end || text_isendat(t, e) || (r.len && last() == '\r')) return;
    if (byte(e) == '\r') {
        bool crlf = e + 1 < end && byte(e + 1) == '\n';
        r.len += crlf ? 2 : 1;
        if (crlf) r.flags |= DLF_EOL;
        r.kindbits |= DLK_BREAK;
    } else if (byte(e) == '\n') {
        r.len += 1;
        r.flags |= DLF_EOL;
        r.kindbits |= DLK_BREAK;
    }
}

// Outline, paragraph and structure views make the rows of a whole text line at once; an HTML text
// file may hide the line. false: the line is laid out as usual (r may hold its one row).
bool Build::own_rows(DISPLINE& r, bool& stop) {
    stop = false;
    if (p != ls) return false;
    const int64_t whole = whole_line();
    ROWSTEP st{};
    switch (uint32_t(v->kind)) {
    case VIEWKIND_OUTLINE: st = layout_outline_line(v, &outline, p, whole, filtered); break;
    case 30492840: st = layout_paragraph_line(v, p, whole, filtered); break;
    case 33648600: st = layout_structure_line(v, p, whole); break;
    default: {
        uint32_t part = 0;
        int h = layout_htmlfile_line(v, p, whole, &part);
        if (h == HTF_HIDE) {
            hidden_row(r);
            r.kindbits |= part;
        } else if (h == HTF_SCRIPT) {
            hidden_row(r);
            r.flags |= DLF_HEAD;
        }
        return false;
    }
    }
    next += st.rows;
    p += st.taken;
    if (st.taken > 0 && byte(p - 1) == '\n') {
        ls = p;
        if (lognum && --lines <= 0) stop = true;
    }
    stop = stop || st.stop || st.taken <= 0;
    return true;
}

void Build::loop() {
    for (;;) {
        if (!lognum) {
            if (left == 0) break;
            left--;
        }
        skip_gap();
        if (at_end()) break;
        if (bool stop = false; before_range(&stop)) {
            if (stop) break;
            continue;
        }
        per_line();
        DISPLINE r{};
        HTEXT cells = nullptr;
        // Views with rows of their own kinds (line patterns, outline, paragraph and structure
        // views, part lists, lists, diaries, menus, whole-line columns, HTML text files) make
        // them here once their builders exist; until then they get the rows of a document.
        const bool linepat = layout_linepat_on(v) && p == ls;
        const bool menu = uint32_t(v->kind) == VIEWKIND_MENU || uint32_t(v->kind) == VIEWKIND_MENUBAR;
        if (bool stop = false; !linepat && p == ls && !filtered && part_rows(&stop)) {
            if (stop) break;
            continue;
        }
        if (!linepat && (menu || uint32_t(v->kind) == VIEWKIND_LIST) && p == ls && !filtered) {
            // Menu and list views make up to three rows of a text line at once (view/viewlist.h).
            DISPLINE rows[3];
            int64_t whole = whole_line();
            if (whole <= 0) break;
            bool outside = false;
            int n = menu ? layout_menu_rows(v, p, whole, rows, &outside) : layout_list_rows(v, p, whole, rows);
            // A line outside the menu's level joins the hidden row before it; a list popup's plain
            // lines, shown without a caption, keep a row each.
            DISPLINE* prev = menu && outside && n == 1 && next > firstrow ? view_row_before_cursor(v) : nullptr;
            if (prev && (prev->flags & DLF_HIDDEN) && (prev->flags & DLF_EOL) && (rows[0].flags & DLF_HIDDEN) &&
                (rows[0].flags & DLF_EOL)) {
                // A hidden stretch of a menu is one record.
                prev->len += rows[0].len;
                p += int64_t(rows[0].len);
                ls = p;
                if (!lognum) left++;  // no row was made: the count is not used up
                if (lognum && --lines <= 0) break;
                continue;
            }
            bool eol = false;
            for (int i = 0; i < n; i++) {
                if (view_line_append(v, &rows[i], logpos(p))) next++;
                else layout_line_release(v, &rows[i]);
                p += int64_t(rows[i].len);
                eol = (rows[i].flags & DLF_EOL) != 0;
            }
            if (eol) {
                ls = p;
                if (lognum && --lines <= 0) break;
            }
            continue;
        }
        bool stop = false;
        if (!linepat && own_rows(r, stop)) {
            if (stop) break;
            continue;
        }
        if (r.len) {
            // a line an HTML text file hides
        } else if (linepat) {
            layout_linepat_row(v, p, whole_line(), filtered, &r);
        } else if (filtered) {
            hidden_row(r);
        } else if (p == ls && recfield_row(r)) {
            // the label row, or the hidden line of a view that shows a value already
        } else if ((v->outlinedisp || v->headrows) && level && p == ls) {
            heading_row(r);
        } else {
            ordinary_row(r, cells);
        }
        if (r.len == 0) {
            text_free(cells);
            break;
        }
        if (const int64_t room = piece_end() - p; int64_t(r.len) > room) {
            // A row the renderer wrapped past the range's end stops at it.
            r.len = uint64_t(room);
            r.flags &= ~uint32_t(DLF_EOL);
            set_eol(r);
        }
        if ((v->rstate & RS_LINEINFO) && !(r.flags & (DLF_HIDDEN | DLF_EOL))) {
            draw_line(v, p, ls, DRAWOP_LINEINFO, next, &r, 0);
            r.height = uint16_t(std::clamp(v->rowheight, 0, 0xFFFF));
            r.ascent = uint16_t(std::clamp(v->rowascent, 0, 0xFFFF));
            r.topgap = uint16_t(std::clamp(v->rowtopgap, 0, 0xFFFF));
        }
        if (cells && r.len < 65536 && !v->largedoc) layout_store_cells(&r, cells, v);
        text_free(cells);
        if (view_line_append(v, &r, logpos(p))) next++;
        else layout_line_release(v, &r);
        p += int64_t(r.len);
        if (r.flags & DLF_EOL) {
            ls = p;
            if (lognum && --lines <= 0) break;
        }
    }
}

void Build::end_of_text() {
    skip_gap();
    if (!at_end()) return;
    v->layoutstate |= LS_END;
    if (uint32_t(v->kind) != 27644236) menu_spare_destroy(v);  // children no row took back
    DISPLINE* last = view_row_before_cursor(v);
    bool ended = !last || (last->flags & DLF_EOL);
    // Before the text's end the final row stands where typing stays inside the range: an open
    // PDF section takes what is inserted at its end, a narrowed part's end mark does not.
    if (ranged && re < text_len(t) && !(t->pdf && svc_pdf_edit_region(t, nullptr, nullptr))) ended = false;
    if (uint32_t(v->kind) == VIEWKIND_DIARY) {
        std::vector<DISPLINE> days;
        layout_diary_fill(v, &days);
        for (DISPLINE& r : days) {
            r.pos = uint64_t(re);
            if (view_line_insert(v, &r)) next++;
        }
        last = view_row_before_cursor(v);
    }
    if (ended) {
        DISPLINE r{};
        r.pos = uint64_t(re);
        r.flags = DLF_HEAD;
        r.height = uint16_t(std::clamp(v->linepitch ? v->linepitch : v->lineheight ? v->lineheight : 16, 0, 0xFFFF));
        if (last && !v->showlast) {
            bool hide = true;
            if (plain_document_view(v)) {
                hide = false;
                for (uint32_t k : kKindHostForms) hide = hide || v->hostkind == k;
            }
            if (hide) r.flags |= DLF_HIDDEN;
        }
        if (uint32_t(v->kind) == 25958 && !last) {
            // The placeholder of an empty list, as wide as "(空)".
            SIZE sz{};
            font_range_width(v, nullptr, "(\x8b\xf3)", 4, &sz);
            r.kindbits |= 6u << DLK_SPECIAL_SHIFT;
            r.tabx = uint16_t(std::clamp<int64_t>(sz.cx / (v->unitscale ? v->unitscale : 1), 0, 0xFFFF));
        }
        if (uint32_t(v->kind) == 943213586 && v->showlast) {
            r.flags &= ~DLF_HIDDEN;
            r.level = 1;
            r.kindbits |= 5u << DLK_SPECIAL_SHIFT;
        }
        if (view_line_insert(v, &r)) next++;
    }
    // The margin mode measures the text's last row once more.
    DISPLINE* q = view_row_before_cursor(v);
    if (v->marginmode && q && q->len) {
        v->passcount++;
        int64_t at = text_physpos(t, int64_t(q->pos));
        draw_line(v, at, text_linestart(t, at), DRAWOP_WRAP, next - 1, q, 0);
        v->passcount--;
        q->kindbits |= DLK_REMEASURED;
        if (!(q->flags & DLF_HIDDEN)) {
            q->height = uint16_t(std::clamp(v->rowheight, 0, 0xFFFF));
            q->ascent = uint16_t(std::clamp(v->rowascent, 0, 0xFFFF));
            q->topgap = uint16_t(std::clamp(v->rowtopgap, 0, 0xFFFF));
        }
    }
}

}  // namespace

int64_t layout_build(HVIEW v, int64_t phys, int64_t first, int64_t count) {
    if (!v || !v->text || v->listsrc || v->layingout) return 0;
    mem_free(v->listgeom);
    v->listgeom = nullptr;
    v->listgeomok = 0;
    v->layouttime = GetTickCount();
    if (v->hexbytes) {
        v->layout.shownrows = int32_t(std::min<int64_t>(view_line_total(v), INT32_MAX));
        return 0;
    }
    if (!v->displines || !v->text->buf || phys < 0) return 0;
    v->layingout = 1;
    draw_get_dc(v);
    layout_filter_begin(v, phys);
    Build b(v, phys, first, count);
    if (v->role != kRoleTitle) {
        // A title view makes its rows in one pass of its own; every other view runs the row loop.
        b.loop();
        b.end_of_text();
    } else if (!b.at_end()) {
        b.next += layout_title_rows(v);
    }
    draw_release_dc(v);
    v->layingout = 0;
    return b.next - first;
}

// ---- Simple line breaking ----

int64_t layout_simple_break(HVIEW v, int64_t pos, int64_t len) {
    if (!v || !v->text || !v->text->buf || len <= 0 || pos < 0 || v->fullbreak) return len;
    int mode = v->hangmode;
    if (mode < 1 || mode > 3) return len;
    HTEXT t = v->text;
    const int64_t a = pos, r = pos + len, end = layout_piece_end(t, pos);
    if (r >= end) return len;
    // Unit starts from the row's start: Latin words, other characters one by one, and whole tags
    // where the view interprets them.
    std::vector<int64_t> units;
    bool tags = v->markup && layout_text_styled(t);
    auto latin = [&](int64_t q) {
        uint32_t c = layout_char_class(code_at(t, q, end));
        return c == LBC_WORD || c == LBC_DIGIT;
    };
    for (int64_t q = a; q < r;) {
        units.push_back(q);
        int64_t tl = 0;
        if (tags && layout_tag_at(t, t->buf + q, &tl, nullptr) && tl > 0) {
            q += tl;
        } else if (latin(q)) {
            while (q < end && latin(q)) q += chrlen_at(t, q, end);
        } else {
            q += chrlen_at(t, q, end);
        }
    }
    if (units.empty()) return len;
    size_t bi = units.size() - 1;
    if (tags) {
        int64_t tl = 0;
        while (bi > 0 && layout_tag_at(t, t->buf + units[bi], &tl, nullptr)) bi--;
    }
    const int64_t b = units[bi];
    if (b <= a) return len;
    const uint32_t cb = code_at(t, b, end), cr = code_at(t, r, end);
    int64_t n = len;
    if (mode == 1 || mode == 2) {
        if (layout_in_set(v->noend, cb)) {
            n = b - a;
        } else if (layout_in_set(v->nostart, cr) || (mode == 2 && layout_in_set(v->hanging, cr))) {
            n = b - a;
            bool vertical = v->vertical || (v->hwnd && mac_get_window_option(v->hwnd, kVerticalWordWrap));
            if (vertical && v->wordwrap && bi > 0) {
                int64_t f = units[bi - 1];
                if (draw_word_test(v, t, t->buf + f, r, text_linestart(t, a)) == r - f) n = f - a;
            }
        }
    } else if (layout_in_set(v->noend, cb) || layout_in_set(v->nostart, cr)) {
        n = len + chrlen_at(t, r, end);
    }
    if (mode != 2) {
        int64_t e = a + n;
        if (e < end && layout_in_set(v->hanging, code_at(t, e, end))) {
            n += chrlen_at(t, e, end);
            // A closing bracket after the hung mark may not start the next row either: where
            // brackets hang it hangs with the mark, else both go down with the character before.
            int64_t f = a + n;
            if (f < end && layout_in_set(v->nostart, code_at(t, f, end))) {
                if (mode == 3) {
                    while (f < end && layout_in_set(v->nostart, code_at(t, f, end))) f += chrlen_at(t, f, end);
                    n = f - a;
                } else if (e == r) {
                    n = b - a;
                }
            }
        }
    }
    return n;
}

// ---- Inline style from row to row ----

void layout_inherit_style(HVIEW v, int64_t n, DISPLINE* rec) {
    if (!v || !rec || v->largedoc) return;
    DISPLINE* prev = n > 1 ? view_line(v, n - 1, 0) : nullptr;
    rec->style = prev ? prev->style : 0;
    rec->style2 = uint8_t((rec->style2 & ~3u) | (prev ? prev->style2 & 3u : 0));
    if (v->layoutmode) v->rstate = (v->rstate & ~(3u << RS_CARRY_SHIFT)) | (uint32_t(rec->style2 & 3u) << RS_CARRY_SHIFT);
}

int layout_is_style_kind(uint32_t kind) {
    switch (kind) {
    case 2238979106u: case 2238979113u: case 2238980449u: case 2239006252u: case 2239414326u: case 2269638488u:
    case 2242851487u: case 2242873668u: case 2806879952u: case 2990: case 2997: case 30136: case 156016: case 156017:
    case 156018: case 438210: case 438221: case 3875371: case 3897552: case 30662372: case 567903836:
        return 1;
    default:
        return 0;
    }
}

void layout_style_apply(uint32_t kind, uint8_t p, uint8_t q, uint32_t* style, uint8_t* style2) {
    if (!style || !style2) return;
    uint32_t& s = *style;
    auto field = [&](int shift, uint32_t mask, uint32_t value) { s = (s & ~(mask << shift)) | ((value & mask) << shift); };
    switch (kind) {
    case 2238979106u: s &= ~0x40u; break;
    case 2238979113u: s &= ~0x80u; break;
    case 2238980449u: *style2 &= uint8_t(~3u); break;
    case 2239006252u: s &= ~0x3Fu; break;
    case 2239414326u: case 2269638488u: s &= ~(0xFu << 16); break;
    case 2242851487u: case 2242873668u: s &= ~(0x1Fu << 20); break;
    case 2806879952u: s &= ~(0xFFu << 8); break;
    case 2990: s |= 0x40; break;
    case 2997: s |= 0x80; break;
    case 30136: field(0, 0x3F, cap(p, 60)); break;
    case 156016: case 156017: case 156018: *style2 = uint8_t((*style2 & ~3u) | (kind - 156015)); break;
    case 438210: field(16, 0xF, cap(p, 14)); break;
    case 438221:
        field(8, 0xF, cap(p, 15));
        field(12, 0xF, cap(q, 14) + 1);
        break;
    case 3875371:
        s &= ~(0x1Fu << 20);
        field(20, 0xF, cap(p, 15));
        break;
    case 3897552:
        field(20, 0xF, cap(p, 15));
        s |= 1u << 24;
        break;
    case 30662372: s |= 0xFu << 16; break;
    case 567903836:
        s &= ~(0xFFu << 8);
        field(8, 0xF, cap(p, 15));
        break;
    default: break;
    }
}

// ---- Cells ----

void layout_cell_push(HTEXT cells, int32_t x) {
    if (!cells) return;
    int64_t at = text_getcur(cells);
    int64_t hole = text_makeroom(cells, int64_t(cells->cur), 4);
    if (hole < 0) return;
    memcpy(cells->buf + hole, &x, 4);
    text_setcur(cells, at + 4);
}

void layout_store_cells(DISPLINE* rec, HTEXT cells, HVIEW v) {
    if (!rec || !cells || !v || v->largedoc) return;
    int64_t n = text_len(cells) / 4;
    if (n < 2) return;
    const char* c = text_cstr(cells);
    std::vector<int32_t> x(static_cast<size_t>(n));
    memcpy(x.data(), c, size_t(n) * 4);
    auto* w = static_cast<int32_t*>(mem_new(size_t(n) * 4));
    if (!w) return;
    w[0] = int32_t(n - 1);
    for (int64_t i = 0; i + 1 < n; i++) w[i + 1] = x[size_t(i + 1)] - x[size_t(i)];
    if (v->kind != 795393336 && !v->listsrc) mem_free(rec->cellw);
    rec->cellw = w;
    // While a block is applied the row also keeps the widths it was laid out with.
    if (v->curwidths && v->curwidths[0] > 0 && (rec->extra == 0 || (rec->flags & DLF_CELLS))) {
        int32_t m = std::min(w[0], v->curwidths[0]);
        auto* e = static_cast<int32_t*>(mem_new(uint32_t(m + 1) * 4));
        if (!e) return;
        e[0] = m;
        memcpy(e + 1, v->curwidths + 1, size_t(m) * 4);
        if (rec->extra) mem_free(reinterpret_cast<void*>(rec->extra));
        rec->extra = uint64_t(reinterpret_cast<uintptr_t>(e));
        rec->flags = (rec->flags & ~DLF_CELLS) | (1u << DLF_CELLS_SHIFT);
    }
}

namespace {
LAYOUTTAGPROC g_tagproc = nullptr;
LAYOUTHEADPROC g_headproc = nullptr;
}  // namespace

// ---- Inline tags: the text's recogniser, or the procedure given ----

void layout_set_tag_proc(LAYOUTTAGPROC proc) { g_tagproc = proc; }

uint32_t layout_tag_at(HTEXT t, const char* p, int64_t* len, uint8_t* params) {
    int64_t n = 0;
    if (!len) len = &n;
    *len = 0;
    if (params) params[0] = params[1] = 0;
    if (!t || !p) return 0;
    if (g_tagproc) return g_tagproc(t, p, len, params);
    uint32_t kind = tag_at(t, p, len);
    if (kind && params && *len > 0) {
        // The amounts of a region tag are its full-width numbers; the second follows a separator.
        params[0] = uint8_t(std::min(tag_fw_number(p, *len, 0), 255));
        params[1] = uint8_t(std::min(tag_fw_number(p, *len, 1), 255));
    }
    return kind;
}

int layout_text_styled(HTEXT t) { return t && t->style ? 1 : 0; }

// ---- Headings: the detector of the text's type answers ----

void layout_set_heading_proc(LAYOUTHEADPROC proc) { g_headproc = proc; }

int layout_heading_level(HTEXT t, int64_t pos) {
    if (!t || pos < 0) return 0;
    if (g_headproc) return g_headproc(t, pos);
    return outline_heading_level(t, text_physpos(t, text_bol(t, pos)), nullptr);
}

int layout_head_spacing(HVIEW v, int level, int32_t* above, int32_t* below) {
    return draw_head_spacing(v && !v->hexbytes ? draw_head_style(v, level) : nullptr, above, below);
}
