// The selection against a small model of the mode table, written from the rows, the text lines,
// the headings and the word edges alone: random anchors and moving ends in every mode, on wrapped
// rows with CR LF, a fold, headings of three levels, a URL and a mail address, and a hex view of
// the same bytes; also after the edit range shrank. The marked lines, the starting and ending ids
// and the automatic modes on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/mem.h"
#include "edit/sel.h"
#include "tests/edit/editfixture.h"
#include "text/textline.h"
#include "text/word.h"
#include "view/fold.h"
#include "view/viewkind.h"

using namespace edittest;

namespace {

const uint32_t kModes[] = {SELMODE_CHAR,      SELMODE_CHAR_CELL, SELMODE_WORD,     SELMODE_PHRASE, SELMODE_LINE,
                           SELMODE_LINE_INCL, SELMODE_BOX,       SELMODE_PARA,     SELMODE_PARA_INCL,
                           SELMODE_SECTION,   SELMODE_ALL,       SELMODE_AUTO_PARA, SELMODE_AUTO_LINE, 4711};

struct Row {
    int64_t pos, len;
    bool shown;
};

// What the model knows: the bytes, the rows as laid out, the two links, the edit range.
struct Model {
    std::string s;
    std::vector<Row> rows;
    int64_t url = -1, urllen = 0, mail = -1, maillen = 0;
    int64_t rs = 0, re = 0;
    bool hex = false;
    HTEXT t = nullptr;  // only for the word edges

    int64_t len() const { return int64_t(s.size()); }
    int64_t bol(int64_t p) const {
        while (p > 0 && s[size_t(p - 1)] != '\n') p--;
        return p;
    }
    int64_t next_bol(int64_t p) const {
        size_t n = s.find('\n', size_t(p));
        return n == std::string::npos ? len() : int64_t(n) + 1;
    }
    int64_t eol(int64_t p) const {
        size_t n = s.find('\n', size_t(p));
        if (n == std::string::npos) return len();
        int64_t e = int64_t(n);
        return e > bol(p) && s[size_t(e - 1)] == '\r' ? e - 1 : e;
    }
    int level(int64_t p) const {
        int n = 0;
        while (size_t(p + n) < s.size() && s[size_t(p + n)] == '#') n++;
        return n;
    }
    // Index of the row that holds p: the end of a row belongs to the next one.
    size_t row_of(int64_t p) const {
        for (size_t i = 0; i < rows.size(); i++)
            if (p < rows[i].pos + rows[i].len || i + 1 == rows.size()) return i;
        return rows.size() - 1;
    }
    // A line or paragraph end at row i: after hidden rows, the end of the last shown row.
    int64_t end_at(size_t i, int64_t at) const {
        if (i == 0 || rows[i - 1].shown) return at;
        for (size_t k = i - 1; k-- > 0;)
            if (rows[k].shown) return rows[k].pos + rows[k].len;
        return at;
    }
    int charlen(int64_t p) const {
        unsigned char c = uint8_t(s[size_t(p)]);
        return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
    }
    int64_t word(int64_t p, bool back, uint32_t opt) const {
        return text_logpos(t, text_wordedge(t, text_physpos(t, p), back ? opt | WE_BACK : opt));
    }
    int64_t bound(uint32_t mode, int64_t lo, int64_t hi, bool which, bool whole, int64_t a, int64_t m) const {
        int64_t pos = which ? hi : lo;
        if (mode == SELMODE_AUTO_PARA) mode = bol(a) != bol(m) && whole ? SELMODE_PARA : SELMODE_CHAR;
        if (mode == SELMODE_AUTO_LINE) mode = whole ? SELMODE_LINE : SELMODE_CHAR;
        if (hex && mode != SELMODE_WORD) return which ? std::min(len(), hi + 1) : lo;
        switch (mode) {
        case SELMODE_CHAR_CELL: return which && lo == hi && hi < len() ? hi + charlen(hi) : pos;
        case SELMODE_WORD:
            if (hex) return which ? std::min(len(), (hi & ~1) + 2) : lo & ~1;
            for (auto [st, n] : {std::pair{url, urllen}, std::pair{mail, maillen}})
                if (lo == hi && pos >= st && pos < st + n) return which ? st + n : st;
            return word(pos, !which, WE_SELF);
        case SELMODE_PHRASE: return word(pos, !which, 2);
        case SELMODE_LINE:
        case SELMODE_LINE_INCL:
        case SELMODE_BOX: {
            const Row& r = rows[row_of(pos)];
            if (!which) return r.pos;
            return mode == SELMODE_LINE ? end_at(row_of(pos), r.pos) : r.pos + r.len;
        }
        case SELMODE_PARA:
        case SELMODE_PARA_INCL: {
            int64_t ls = bol(pos);
            if (!which) return ls;
            return mode == SELMODE_PARA_INCL ? next_bol(ls) : end_at(row_of(ls), ls);
        }
        case SELMODE_SECTION: {
            if (!which) return bol(pos);
            int l = level(bol(pos));
            if (!l) return next_bol(pos);
            for (int64_t p = next_bol(pos); p < len(); p = next_bol(p))
                if (level(p) >= 1 && level(p) <= l) return p;
            return len();
        }
        default: return pos;
        }
    }
    std::pair<int64_t, int64_t> range(uint32_t mode, int64_t a, int64_t m, bool whole) const {
        int64_t lo = std::min(a, m), hi = std::max(a, m), x, y;
        if (mode == SELMODE_ALL) {
            x = 0;
            y = len();
        } else {
            uint32_t startmode = mode == SELMODE_BOX || mode == SELMODE_LINE_INCL ? SELMODE_LINE
                                 : mode == SELMODE_CHAR_CELL                      ? SELMODE_CHAR
                                 : mode == SELMODE_PARA_INCL                      ? SELMODE_PARA
                                                                                  : mode;
            x = bound(startmode, lo, hi, false, whole, a, m);
            y = bound(mode, lo, hi, true, whole, a, m);
        }
        x = std::max(x, rs);
        y = std::min(y, re);
        if (x > y) x = y = 0;
        return {x, y};
    }
};

}  // namespace

class SelTest : public EditTest {
protected:
    // Headings of levels 1 to 3, wrapped Japanese prose ending in CR LF, a URL and a mail address
    // on one wrapped line, the level-3 section folded, half-width kana.
    std::string bytes() {
        return sjis("# 見出し\r\nあいうえおかきくけこさしすせそ\r\n## 節\nsee http://ex.com/a or me@ex.org ok\n"
                    "### 小\nhidden body\n## 次\ntail ｱｲｳ\n");
    }
    HVIEW fixture(bool hex) {
        layout_set_heading_proc(heading_marks);
        HVIEW v = edit_view(bytes(), 80, false);
        if (hex) {
            v->hexbytes = 1;
            view_layout_reset(v);
            return v;
        }
        v->hidelines = 1;
        int64_t head = view_line_of_pos(v, int64_t(bytes().find("### ")));
        view_line(v, head, 0)->flags |= DLF_FOLDED;
        for (int64_t n = head + 1; view_line(v, n, 0) && view_line(v, n, 0)->pos < bytes().find("## \x8E\x9F"); n++)
            view_line(v, n, 0)->flags |= DLF_INFOLD;
        return v;
    }
    Model model(HVIEW v, bool hex) {
        Model m;
        m.s = text_of(v->text);
        m.t = v->text;
        m.hex = hex;
        m.url = int64_t(m.s.find("http://"));
        m.urllen = int64_t(std::string("http://ex.com/a").size());
        m.mail = int64_t(m.s.find("me@"));
        m.maillen = int64_t(std::string("me@ex.org").size());
        m.re = m.len();
        if (!hex)
            for (int64_t n = 1; n <= view_line_total(v); n++) {
                const DISPLINE* r = view_line(v, n, 0);
                m.rows.push_back({int64_t(r->pos), int64_t(r->len), view_lineno_visible(v, n) != 0});
            }
        return m;
    }
};

TEST_F(SelTest, TheFixtureHasWrappedRowsAFoldAndLinks) {
    HVIEW v = fixture(false);
    Model m = model(v, false);
    ASSERT_GT(m.rows.size(), 12u);
    int hidden = 0;
    for (const Row& r : m.rows) hidden += !r.shown;
    EXPECT_EQ(hidden, 2);  // "hidden body" wraps into two rows
    EXPECT_EQ(m.rows[1].pos, int64_t(sjis("# 見出し\r\n").size()));
}

TEST_F(SelTest, EveryModeAgreesWithTheModel) {
    for (int variant = 0; variant < 3; variant++) {
        bool hex = variant == 2, shrunk = variant == 1;
        HVIEW v = fixture(hex);
        Model m = model(v, hex);
        if (shrunk) {
            // The edit range shrinks to text line 4 (the links' line).
            v->linelimit = 4;
            m.rs = text_lineoffset(v->text, 4);
            m.re = m.eol(m.rs);
        }
        std::mt19937 rng(1234 + variant);
        std::vector<int64_t> points;  // character boundaries
        for (int64_t p = 0; p <= m.len(); p += p < m.len() && m.s[size_t(p)] != '\r' ? m.charlen(p) : 1) {
            if (p > 0 && m.s[size_t(p - 1)] == '\r') continue;
            points.push_back(p);
        }
        for (uint32_t mode : kModes)
            for (int trial = 0; trial < 150; trial++) {
                int64_t a = points[rng() % points.size()];
                int64_t e = trial % 7 == 0 ? a : points[rng() % points.size()];
                bool whole = rng() % 2;
                SCOPED_TRACE(testing::Message() << "variant " << variant << " mode " << mode << " anchor " << a
                                                << " moving " << e << " whole " << whole);
                sel_clear(v);
                text_setcur(v->text, a);
                sel_begin(v, mode);
                ASSERT_EQ(sel_mode(v), mode);
                v->sel.moving = uint64_t(e);
                v->sel.flags = uint16_t(whole ? v->sel.flags | SELF_WHOLE : v->sel.flags & ~SELF_WHOLE);
                auto [x, y] = m.range(mode, a, e, whole);
                EXPECT_EQ(sel_start(v), x);
                EXPECT_EQ(sel_end(v), y);
                EXPECT_EQ(sel_is_reversed(v), mode != SELMODE_ALL && e < a ? 1 : 0);
                // Whether the range lies inside the caret's text line, the break left out.
                if (hex) continue;
                text_setcur(v->text, e);  // the caret to the moving end (it may snap out of the fold)
                caret_from_text(v, CFT_SILENT);
                int64_t c = caret_offset(v);
                ASSERT_GE(c, 0);
                int expect = mode != SELMODE_ALL && m.bol(c) <= x && y <= m.eol(c) ? 1 : 0;
                EXPECT_EQ(sel_covers_line(v), expect) << "caret " << c;
            }
        sel_clear(v);
        // A bare record's hex rows go with its window only.
        view_layout_reset(v);
        v->hexbytes = 0;
        mem_free(v->hexring);
        v->hexring = nullptr;
    }
}

TEST_F(SelTest, EdgeCasesOfTheModeTable) {
    HVIEW v = fixture(false);
    Model m = model(v, false);
    auto range = [&](uint32_t mode, int64_t a, int64_t e) {
        sel_clear(v);
        text_setcur(v->text, a);
        sel_begin(v, mode);
        v->sel.moving = uint64_t(e);
        return std::pair{sel_start(v), sel_end(v)};
    };
    // Both ends on one display line: an empty range, not the line.
    int64_t row2 = m.rows[1].pos;
    EXPECT_EQ(range(SELMODE_LINE, row2 + 2, row2 + 4), (std::pair{row2, row2}));
    // A line end after the fold stops at the last shown row before it.
    int64_t next = int64_t(m.s.find("## \x8E\x9F")), head = int64_t(m.s.find("### "));
    int64_t headend = m.next_bol(head);
    EXPECT_EQ(range(SELMODE_LINE, head, next), (std::pair{head, headend}));
    // A level-2 section takes the level-3 heading along and ends before the next level 2.
    int64_t sec = int64_t(m.s.find("## "));
    EXPECT_EQ(range(SELMODE_SECTION, sec, sec), (std::pair{sec, next}));
    EXPECT_EQ(range(SELMODE_SECTION, row2 + 2, row2 + 2).second, sec);  // a body line: its line
    // An empty word selection inside a link takes the whole link.
    EXPECT_EQ(range(SELMODE_WORD, m.url + 9, m.url + 9), (std::pair{m.url, m.url + m.urllen}));
    EXPECT_EQ(range(SELMODE_WORD, m.mail + 4, m.mail + 4), (std::pair{m.mail, m.mail + m.maillen}));
    // The whole text is one selection, yet never "inside the caret's line".
    HVIEW one = edit_view("abc", 0, false);
    sel_begin(one, SELMODE_ALL);
    EXPECT_EQ(sel_start(one), 0);
    EXPECT_EQ(sel_end(one), 3);
    EXPECT_EQ(sel_covers_line(one), 0);
    EXPECT_EQ(sel_is_reversed(one), 0);
    // Frozen: the last range stays whatever the ends do.
    sel_begin(one, SELMODE_CHAR);
    one->sel.moving = 2;
    EXPECT_EQ(sel_end(one), 2);
    one->sel.flags |= SELF_FROZEN;
    one->sel.moving = 3;
    EXPECT_EQ(sel_end(one), 2);
}

TEST_F(SelTest, StartingEndingAndSwitchingByIds) {
    HVIEW v = edit_view("one two\nthree\n", 0, false);
    text_setcur(v->text, 4);
    v->vc.caretx = 32;
    sel_set_by_id(v, SELMODE_CHAR_EXT);
    EXPECT_EQ(sel_mode(v), SELMODE_CHAR);
    EXPECT_EQ(v->sel.anchor, 4u);
    EXPECT_EQ(v->sel.boxx, 32);
    EXPECT_EQ(v->sel.flags & SELF_SHOWN, 0x80);
    // A second start ends the selection; sel_begin always starts afresh.
    sel_set_by_id(v, SELMODE_WORD);
    EXPECT_EQ(sel_mode(v), 0u);
    sel_begin(v, SELMODE_CHAR_EXT);
    EXPECT_EQ(sel_mode(v), SELMODE_CHAR);
    EXPECT_EQ(v->sel.flags & SELF_EXTEND, 1);
    sel_begin(v, SELMODE_WORD);
    EXPECT_EQ(sel_mode(v), SELMODE_WORD);
    for (uint32_t end : {0u, uint32_t(SEL_CMD_CLEAR), uint32_t(SEL_CMD_END), uint32_t(SEL_CMD_END2)}) {
        sel_begin(v, SELMODE_WORD);
        v->sel.flags |= SELF_MOVED | SELF_PROPFROZEN | SELF_KEPT;
        sel_set_by_id(v, end);
        EXPECT_EQ(sel_mode(v), 0u) << end;
        EXPECT_EQ(v->sel.flags & (SELF_MOVED | SELF_PROPFROZEN), 0) << end;
        EXPECT_EQ(v->sel.flags & SELF_KEPT, SELF_KEPT) << end;
    }
    // An outline view selects whole paragraphs whatever is asked, but all stays all.
    v->kind = VIEWKIND_OUTLINE;
    sel_begin(v, SELMODE_WORD);
    EXPECT_EQ(sel_mode(v), SELMODE_PARA_INCL);
    sel_begin(v, SELMODE_ALL_EXT);
    EXPECT_EQ(sel_mode(v), SELMODE_ALL);
    EXPECT_EQ(v->sel.flags & SELF_EXTEND, 1);
    v->kind = 0;
    // sel_set_range: the anchor, then the caret; the moving end follows the caret.
    sel_set_range(v, 2, 11);
    EXPECT_EQ(text_getcur(v->text), 2);
    EXPECT_EQ(sel_start(v), 2);
    EXPECT_EQ(sel_end(v), 11);
    EXPECT_EQ(sel_is_reversed(v), 1);
    EXPECT_EQ(sel_is_partial(v), 1);
    EXPECT_EQ(sel_line_start(v), 0);
    EXPECT_EQ(sel_line_end(v), 13);
    EXPECT_EQ(sel_covers_pos(v, 10), 1);
    EXPECT_EQ(sel_covers_pos(v, 11), 0);
    sel_set_range(v, 5, 1);
    EXPECT_EQ(sel_covers_line(v), 1);
    EXPECT_EQ(sel_nonempty(v), 1);
    EXPECT_EQ(sel_kind_lines(v), 0);
    sel_clear(v);
    EXPECT_EQ(sel_covers_pos(v, 3), 1);  // no selection: the caret's line
    EXPECT_EQ(sel_covers_pos(v, 9), 0);
    EXPECT_EQ(sel_mode(nullptr), 0u);
    EXPECT_EQ(sel_covers_line(nullptr), 0);
}

TEST_F(SelTest, MarkedLinesComeFromTheSelectionAndToggle) {
    HVIEW v = fixture(false);
    Model m = model(v, false);
    auto marks = [&] {
        std::vector<int64_t> out;
        for (int64_t n = 1; n <= view_line_total(v); n++)
            if (view_line(v, n, 0)->flags & DLF_MARKED) out.push_back(n);
        return out;
    };
    // A running line selection over rows 2 to 3 turns into marks of rows 2 and 3.
    text_setcur(v->text, m.rows[1].pos + 2);
    sel_begin(v, SELMODE_LINE);
    v->sel.moving = uint64_t(m.rows[3].pos + 1);
    sel_set_by_id(v, SELMODE_MARKED);
    EXPECT_EQ(sel_mode(v), SELMODE_MARKED);
    EXPECT_EQ(marks(), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(sel_covers_pos(v, m.rows[2].pos + 1), 1);
    EXPECT_EQ(sel_covers_pos(v, m.rows[3].pos + 1), 0);
    sel_invalidate(v, 3, SELI_TOGGLE);
    sel_invalidate(v, 6, SELI_VALUE);
    EXPECT_EQ(marks(), (std::vector<int64_t>{2, 6}));
    sel_invalidate(v, 6, 0);
    EXPECT_EQ(marks(), (std::vector<int64_t>{2}));
    // Rebuilding while already marked keeps the marks.
    sel_invalidate(v, 1, SELI_REBUILD);
    EXPECT_EQ(marks(), (std::vector<int64_t>{2}));
}

TEST_F(SelTest, TheAutomaticModesShowTheSwitchToWholeUnits) {
    HVIEW v = edit_view("ab\ncd\nef\n", 0, false);
    text_setcur(v->text, 1);
    sel_begin(v, SELMODE_AUTO_PARA);
    text_setcur(v->text, 4);
    caret_from_text(v, 0);
    sel_follow_caret(v, 0);
    EXPECT_EQ(std::pair(sel_start(v), sel_end(v)), std::pair(int64_t(1), int64_t(4)));
    v->sel.flags |= SELF_WHOLE;  // a vertical move
    v->sel.start = v->sel.end = 0;
    sel_auto_show(v);
    EXPECT_EQ((v->sel.flags & SELF_SHOWN) >> SELF_SHOWN_SHIFT, 1);
    EXPECT_EQ(std::pair(v->sel.drawnstart, v->sel.drawnend), std::pair(uint64_t(0), uint64_t(3)));
    // A box repaints whole and keeps no drawn range.
    sel_begin(v, SELMODE_BOX);
    text_setcur(v->text, 7);
    caret_from_text(v, 0);
    sel_follow_caret(v, 0);
    EXPECT_EQ(v->sel.moving, 7u);
    EXPECT_EQ(v->sel.drawnend, 0u);
}

// The word at the cursor is the first view's selection when that lies within the cursor's line:
// an empty one gives none unless only non-empty ones count; one reaching another line, or
// the flag that ignores the selection, leaves the word at the cursor.
TEST_F(SelTest, TheWordAtTheCursorIsASelectionOnItsLine) {
    struct Case {
        const char* what;
        int64_t from, to;  // the selection, from == to an empty one, -1 none
        uint32_t flags;
        const char* word;  // null: none
    } const cases[] = {
        {"selection", 6, 9, 0, "r.b"},
        {"selection backwards", 9, 6, 0, "r.b"},
        {"ignored", 6, 9, GW_NOSEL, "baz"},
        {"empty", 9, 9, 0, nullptr},
        {"empty passed over", 9, 9, GW_NONEMPTYSEL, "baz"},
        {"onto the next line", 9, 14, 0, "qux"},
        {"no selection", -1, 9, 0, "baz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = edit_view("foo bar.baz\nqux\n");
        if (c.from >= 0) {
            go(v, c.from);
            sel_begin(v, SELMODE_CHAR);
        }
        go(v, c.to);
        caret_to_text(v);
        if (c.to == 14) text_setcur(v->text, 13);  // the cursor on the second line
        const int64_t cur = text_getcur(v->text);
        HTEXT w = reinterpret_cast<HTEXT>(text_getwordx(v->text, c.flags));
        EXPECT_EQ(w ? text_of(w) : "<none>", c.word ? c.word : "<none>");
        EXPECT_EQ(text_getcur(v->text), cur);
        text_free(w);
    }
    // To the selection's start.
    HVIEW v = edit_view("foo bar.baz\n");
    go(v, 9);
    sel_begin(v, SELMODE_CHAR);
    go(v, 6);
    EXPECT_EQ(text_getwordx(v->text, GW_TOEND), 1);
    EXPECT_EQ(text_getcur(v->text), 9);
}
