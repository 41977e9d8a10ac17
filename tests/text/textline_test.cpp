// Characters and lines: stepping, line starts and ends, numbers, deleting lines and
// ranges, checked against a plain model of the content wherever the gap stands.
#include <functional>
#include <string>
#include <vector>

#include "text/linetab.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "textutil.h"

namespace {

HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    text_insbytes(t, s.data(), static_cast<int64_t>(s.size()));
    return t;
}

// Lines of a plain string: a line ends with LF or CR LF, in CR mode also with a lone
// CR; a Ctrl-Z closing the text belongs to no line.
struct LineModel {
    std::vector<int64_t> starts, ends;
    LineModel(const std::string& s, bool cr) {
        int64_t n = static_cast<int64_t>(s.size());
        starts.push_back(0);
        for (int64_t i = 0; i < n; i++) {
            bool lf = s[i] == '\n';
            bool lonecr = cr && s[i] == '\r' && (i + 1 >= n || s[i + 1] != '\n');
            if (!lf && !lonecr) continue;
            ends.push_back(lf && i > 0 && s[i - 1] == '\r' ? i - 1 : i);
            starts.push_back(i + 1);
        }
        int64_t last = n;
        if (n > starts.back() && s[n - 1] == '\x1A') last = n - 1;
        ends.push_back(last);
    }
    size_t line_of(int64_t pos) const {
        size_t k = 0;
        while (k + 1 < starts.size() && starts[k + 1] <= pos) k++;
        return k;
    }
};

// Every place the gap can stand: at each line start, at the start and at the end.
std::vector<int64_t> gap_places(const LineModel& m) {
    std::vector<int64_t> g = m.starts;
    g.push_back(-1);
    return g;
}

void place_gap(HTEXT t, int64_t log) {
    if (log < 0) text_movegap(t, -1);
    else text_movegap(t, text_physpos(t, log));
}

// A text written with "|" for the cursor, and back.
HTEXT text_at(const std::string& s) {
    size_t bar = s.find('|');
    std::string body = s;
    if (bar != std::string::npos) body.erase(bar, 1);
    HTEXT t = text_of(body);
    text_setcur(t, bar == std::string::npos ? 0 : static_cast<int64_t>(bar));
    return t;
}

std::string shown(HTEXT t) {
    std::string s = tcontent(t);
    s.insert(static_cast<size_t>(text_getcur(t)), "|");
    return s;
}

const std::string kIvs = "\xA0\xBC\x70\xA0\xBE\xB8";

// One character per entry: ASCII, double-byte, half-width kana, three-byte forms with
// both leads, a surrogate pair, variation selectors after a double-byte and a
// three-byte character, lone CR, CR LF, LF, and a lead byte with nothing after it.
const std::vector<std::string> kChars = {
    "A", "\x82\xA0", "\xB1", "\x80\x41\x6D", "\xA0\xB8\x62\xA0\xC2\x67", "\x8A\x8B" + kIvs, "\r", "b",
    "\r\n", "\xA0\xED\x93", "\x80\xAA\x6A" + kIvs, "\n", "\r\n", "\x81\x40", "\xDF", "z", "\x82",
};

}  // namespace

using TextLine = TextTest;

TEST_F(TextLine, StepsForwardAndBackwardVisitTheSameBoundaries) {
    std::string s;
    std::vector<int64_t> bounds;
    for (const std::string& c : kChars) {
        bounds.push_back(static_cast<int64_t>(s.size()));
        s += c;
    }
    int64_t len = static_cast<int64_t>(s.size());
    for (bool cr : {false, true}) {
        LineModel m(s, cr);
        for (int64_t g : gap_places(m)) {
            SCOPED_TRACE(testing::Message() << "crmode " << cr << ", gap at " << g);
            HTEXT t = text_of(s);
            if (cr) t->lineflags[0] |= TLF0_CRMODE;
            place_gap(t, g);
            ASSERT_EQ(tcontent(t), s);

            std::vector<int64_t> fwd;
            text_rewind(t);
            do fwd.push_back(text_getcur(t));
            while (text_nextchar(t));
            EXPECT_EQ(text_getcur(t), len);
            fwd.pop_back();
            EXPECT_EQ(fwd, bounds);

            std::vector<int64_t> back;
            text_gotoend(t);
            while (text_prevchar(t)) back.push_back(text_getcur(t));
            EXPECT_EQ(text_getcur(t), 0);
            EXPECT_EQ(std::vector<int64_t>(back.rbegin(), back.rend()), bounds);

            // The pointer forms walk the same way.
            std::vector<int64_t> pf, pb;
            for (char* p = t->buf + text_physpos(t, 0); p && text_ptrlog(t, p) < len; p = text_nextchrptr(t, p))
                pf.push_back(text_ptrlog(t, p));
            EXPECT_EQ(pf, bounds);
            for (char* p = text_endptr(t); (p = text_prevchrptr(t, p));) pb.push_back(text_ptrlog(t, p));
            EXPECT_EQ(std::vector<int64_t>(pb.rbegin(), pb.rend()), bounds);

            // Stepping back from a known start further up, across the gap when it lies between.
            for (size_t i = 1; i < bounds.size(); i++) {
                int64_t a = text_physpos(t, bounds[i]);
                EXPECT_EQ(text_logpos(t, text_prevchr(t, a, text_physpos(t, 0))), bounds[i - 1]) << "boundary " << i;
                EXPECT_EQ(text_logpos(t, text_prevchr(t, a, text_physpos(t, bounds[i - 1]))), bounds[i - 1]);
            }
            EXPECT_EQ(text_prevchr(t, text_physpos(t, 0), text_physpos(t, 0)), -1);

            // Every byte belongs to the character that starts at or before it.
            for (int64_t pos = 0; pos < len; pos++) {
                int64_t want = *std::prev(std::upper_bound(bounds.begin(), bounds.end(), pos));
                EXPECT_EQ(text_logpos(t, text_chrstart(t, text_physpos(t, pos))), want) << "byte " << pos;
                char* q = t->buf + text_physpos(t, pos + 1);
                if (pos + 1 == len) q = text_endptr(t);
                EXPECT_EQ(text_ptrlog(t, text_chralign(t, t->buf + text_physpos(t, 0), q)), want) << "byte " << pos;
            }
            text_free(t);
        }
    }
}

TEST_F(TextLine, LineStartsEndsAndNumbersAgreeWithTheModel) {
    const std::string texts[] = {
        "",
        "one line",
        "ab\r\ncd\n\nx\ry\x82\xA0\r\n",
        "ab\r\ncd\n\nx\ry\x82\xA0\r\nlast",
        "\r\n\r\n",
        "a\r\r\nb\r\x1A",
        "a\nb\n\x1A",
        "\xA0\xB8\x62\xA0\xC2\x67\n\x8A\x8B" + kIvs + "\r\n\xB1",
    };
    for (const std::string& s : texts) {
        for (int mode = 0; mode < 3; mode++) {  // 0 plain, 1 line table, 2 CR mode
            bool cr = mode == 2;
            LineModel m(s, cr);
            for (int64_t g : gap_places(m)) {
                SCOPED_TRACE(testing::Message() << "text \"" << s << "\" mode " << mode << " gap " << g);
                HTEXT t = text_of(s);
                if (cr) t->lineflags[0] |= TLF0_CRMODE;
                place_gap(t, g);
                if (mode == 1) text_linetabinit(t);
                int64_t len = static_cast<int64_t>(s.size());
                int64_t count = static_cast<int64_t>(m.starts.size());
                EXPECT_EQ(text_linecount(t), count);
                for (int64_t pos = 0; pos <= len; pos++) {
                    size_t k = m.line_of(pos);
                    EXPECT_EQ(text_linenum(t, pos), static_cast<int64_t>(k + 1)) << "pos " << pos;
                    EXPECT_EQ(text_bol(t, pos), m.starts[k]) << "pos " << pos;
                    bool start = std::find(m.starts.begin(), m.starts.end(), pos) != m.starts.end();
                    EXPECT_EQ(text_isbolpos(t, pos), start ? 1 : 0) << "pos " << pos;
                    EXPECT_EQ(text_nextlinelog(t, pos), k + 1 < m.starts.size() ? m.starts[k + 1] : -1) << "pos " << pos;
                    EXPECT_EQ(text_prevlinelog(t, pos), k > 0 ? m.starts[k - 1] : -1) << "pos " << pos;
                    bool midpair = pos > 0 && pos < len && s[pos - 1] == '\r' && s[pos] == '\n';
                    if (!midpair && pos <= m.ends[k]) {
                        EXPECT_EQ(text_eolpos(t, pos), m.ends[k]) << "pos " << pos;
                    }
                }
                for (int64_t n = 1; n <= count + 1; n++) {
                    int64_t want = n <= count ? m.starts[n - 1] : -1;
                    EXPECT_EQ(text_lineoffset(t, n), want) << "line " << n;
                    EXPECT_EQ(text_gotoline(t, n), want >= 0 ? 1 : 0);
                    if (want >= 0) {
                        EXPECT_EQ(text_getcur(t), want);
                        EXPECT_EQ(text_curline(t), n);
                        EXPECT_EQ(text_curlinelen(t), (n < count ? m.starts[n] : len) - want);
                    }
                }
                EXPECT_EQ(text_lineoffset(t, 0), -1);
                text_free(t);
            }
        }
    }
}

// A line longer than the split limit may have the gap inside it: the scans take the
// gap as a line boundary.
TEST_F(TextLine, GapInsideALongLineBoundsBothParts) {
    std::string line;
    for (int i = 0; line.size() < 100000; i++) line += (i % 500 == 499) ? " " : "\x88\xA0";
    std::string s = "head\r\n" + line + "\r\ntail";
    HTEXT t = text_of(s);
    text_movegap(t, -1);
    text_setcur(t, 6 + 90001);
    ASSERT_EQ(text_movegap(t, t->cur), 1);
    int64_t gs = static_cast<int64_t>(t->gapstart), ge = static_cast<int64_t>(t->gapend);
    ASSERT_GT(gs, 6);
    ASSERT_LT(gs, 6 + 90001);
    EXPECT_EQ(text_lineend(t, 6), gs);
    EXPECT_EQ(text_lineend(t, gs), gs);
    EXPECT_EQ(text_lineend(t, gs + 1), -1);  // inside the gap
    EXPECT_EQ(text_nextlinepos(t, 6), ge);
    EXPECT_EQ(text_nextlinepos(t, gs), text_nextlinepos(t, ge));
    EXPECT_EQ(text_isbolat(t, ge), 1);
    EXPECT_EQ(text_prevlinepos(t, ge), 6);
    EXPECT_EQ(text_prevchr(t, ge, ge), gs - 2);  // the double-byte character before the gap
    EXPECT_EQ(text_nextchrptr(t, t->buf + gs - 2), t->buf + ge);
    EXPECT_EQ(text_linecount(t), 4);
    EXPECT_EQ(text_linenum(t, gs), 3);
    text_free(t);
}

TEST_F(TextLine, UsualLoopVisitsEveryLineOnce) {
    struct Case {
        std::string text;
        std::vector<int64_t> starts;
    };
    const Case cases[] = {
        {"", {0}},
        {"a", {0}},
        {"a\nb", {0, 2}},
        {"a\nb\n", {0, 2, 4}},
        {"a\r\n\r\nbc\r\n", {0, 3, 5, 9}},
    };
    for (const Case& c : cases) {
        for (int64_t g : {int64_t{0}, int64_t{-1}}) {
            SCOPED_TRACE(c.text);
            HTEXT t = text_of(c.text);
            place_gap(t, g);
            std::vector<int64_t> seen;
            text_rewind(t);
            do seen.push_back(text_getcur(t));
            while (text_linedown(t));
            EXPECT_EQ(seen, c.starts);
            EXPECT_EQ(text_getcur(t), static_cast<int64_t>(c.text.size()));
            EXPECT_EQ(text_linecount(t), static_cast<int64_t>(c.starts.size()));
            // Upwards the same lines come back.
            std::vector<int64_t> up{text_bol(t, text_getcur(t))};
            text_setcur(t, up[0]);
            while (text_lineup(t)) up.push_back(text_getcur(t));
            EXPECT_EQ(std::vector<int64_t>(up.rbegin(), up.rend()), c.starts);
            text_free(t);
        }
    }
    // A restricted text: the loop stops at the visible end and leaves the cursor there.
    HTEXT t = text_of("a\nb\nc\nd");
    t->markstart = 2;
    t->markend = 6;
    t->restricted = 1;
    std::vector<int64_t> seen;
    text_rewind(t);
    do seen.push_back(text_getcur(t));
    while (text_linedown(t));
    EXPECT_EQ(seen, (std::vector<int64_t>{2, 4}));
    EXPECT_EQ(text_getcur(t), 6);
    EXPECT_EQ(text_lineup(t), 1);
    EXPECT_EQ(text_lineup(t), 1);
    EXPECT_EQ(text_lineup(t), 0);
    EXPECT_EQ(text_getcur(t), 2);
    EXPECT_EQ(text_isendat(t, text_physpos(t, 1)), 1);
    EXPECT_EQ(text_isendat(t, text_physpos(t, 3)), 0);
    text_free(t);
}

TEST_F(TextLine, RecordTextsHaveARecordPerLine) {
    HTEXT t = text_of("rec00001rec00002half");
    text_setrecsize(t, 8);
    EXPECT_EQ(text_linecount(t), 2);
    EXPECT_EQ(text_linenum(t, 9), 2);
    EXPECT_EQ(text_lineoffset(t, 2), 8);
    EXPECT_EQ(text_lineoffset(t, 3), -1);
    EXPECT_EQ(text_lineoffset(t, -1), 20);
    EXPECT_EQ(text_isbolpos(t, 8), 1);
    EXPECT_EQ(text_isbolpos(t, 9), 0);
    text_setcur(t, 11);
    EXPECT_EQ(text_lineptr(t), t->buf + t->cur);
    EXPECT_EQ(text_gotobol(t), 1);
    EXPECT_EQ(text_getcur(t), 8);
    EXPECT_EQ(text_prevlinelog(t, 8), 0);
    EXPECT_EQ(text_prevlinelog(t, 7), -1);
    EXPECT_EQ(text_gotoline(t, 2), 1);
    EXPECT_EQ(text_getcur(t), 8);
    text_free(t);
}

TEST_F(TextLine, CrModeAndCtrlZ) {
    // a, CR, CR, b: the lines 'a', an empty line and 'b'.
    HTEXT t = text_of("a\r\rb");
    t->lineflags[0] |= TLF0_CRMODE;
    EXPECT_EQ(text_linecount(t), 3);
    EXPECT_EQ(text_eolpos(t, 2), 2);  // the empty line ends at its own CR
    EXPECT_EQ(text_nextlinelog(t, 2), 3);
    text_free(t);
    // A closing Ctrl-Z belongs to no line, wherever the gap is.
    for (int64_t g : {int64_t{0}, int64_t{2}, int64_t{-1}}) {
        t = text_of("a\nbc\x1A");
        place_gap(t, g);
        EXPECT_EQ(text_eolpos(t, 2), 4) << g;
        EXPECT_EQ(text_eolpos(t, 4), 4) << g;
        text_free(t);
    }
}

TEST_F(TextLine, LengthsOfLinesAndAnEmptyLastLine) {
    HTEXT t = text_of("ab\r\n\r\n");
    EXPECT_EQ(text_linelenat(t, text_physpos(t, 0)), 4);
    EXPECT_EQ(text_linelenat(t, text_physpos(t, 1)), 3);
    EXPECT_EQ(text_linelenat(t, text_physpos(t, 6)), 0);
    EXPECT_EQ(text_lastlineempty(t), 1);  // the line before the visible end is empty
    text_setcur(t, 4);
    EXPECT_EQ(text_curlinelen(t), 2);
    EXPECT_EQ(text_gotoeol(t), 1);
    EXPECT_EQ(text_getcur(t), 4);
    text_free(t);
    t = text_of("ab\r\ncd\r\n");
    EXPECT_EQ(text_lastlineempty(t), 0);
    text_setcur(t, 5);
    EXPECT_EQ(text_gotoeol(t), 1);
    EXPECT_EQ(text_getcur(t), 6);
    EXPECT_EQ(text_lineptrn(t, 2), t->buf + text_physpos(t, 4));
    EXPECT_EQ(text_lineptrn(t, 4), nullptr);
    text_free(t);
}

TEST_F(TextLine, LineBreakTests) {
    HTEXT t = text_of("a\r\nb\nc\r");
    EXPECT_EQ(text_nlbefore(t, 3), 2);
    EXPECT_EQ(text_nlbefore(t, 5), 1);
    EXPECT_EQ(text_nlbefore(t, 7), 0);  // a lone CR is none
    EXPECT_EQ(text_nlbefore(t, 0), 0);
    EXPECT_EQ(text_isnlat(t, text_physpos(t, 1)), 1);
    EXPECT_EQ(text_isnlat(t, text_physpos(t, 4)), 1);
    EXPECT_EQ(text_isnlat(t, text_physpos(t, 6)), 0);
    EXPECT_EQ(text_isnlptr(t, nullptr), 1);
    text_setcur(t, 1);
    EXPECT_EQ(text_isnlcur(t), 1);
    EXPECT_EQ(text_endsnl(t), 0);
    t->lineflags[0] |= TLF0_CRMODE;
    EXPECT_EQ(text_endsnl(t), 1);
    EXPECT_EQ(text_iseolstr(t, "\r\n"), 1);
    EXPECT_EQ(text_iseolstr(t, ""), 1);
    EXPECT_EQ(text_iseolstr(t, "\rx"), 0);
    text_free(t);
    t = text_new();
    EXPECT_EQ(text_endsnl(t), 1);
    text_free(t);
}

TEST_F(TextLine, PointersAndPieces) {
    HTEXT t = text_of("ab\ncd\n");
    text_movegap(t, text_physpos(t, 3));
    int64_t gs = static_cast<int64_t>(t->gapstart), ge = static_cast<int64_t>(t->gapend);
    ASSERT_EQ(gs, 3);
    EXPECT_EQ(text_topphys(t), 0);
    EXPECT_EQ(text_gapstartptr(t), t->buf + 3);
    EXPECT_EQ(text_secondptr(t), t->buf + ge);
    EXPECT_EQ(text_endptr(t), t->buf + t->buffsize);
    EXPECT_EQ(text_hasptr(t, t->buf + 3), 1);
    EXPECT_EQ(text_hasptr(t, t->buf + 4), ge == 4 ? 1 : 0);
    EXPECT_EQ(text_ptrphys(t, t->buf + ge), ge);
    EXPECT_EQ(text_ptrlog(t, t->buf + ge + 1), 4);
    EXPECT_EQ(text_physptr(t, -1), nullptr);
    EXPECT_EQ(text_notinside(t, t->buf), 1);
    EXPECT_EQ(text_notinside(t, t->buf + 1), 0);
    EXPECT_EQ(text_notinside(t, nullptr), 1);
    EXPECT_EQ(text_bolptr(t, t->buf + ge + 1), t->buf + ge);
    EXPECT_EQ(text_eolptr(t, t->buf), t->buf + 2);
    EXPECT_EQ(text_nextlineptr(t, t->buf), t->buf + ge);
    EXPECT_EQ(text_prevlineptr(t, t->buf + ge), t->buf);
    EXPECT_EQ(text_isbolptr(t, t->buf + ge), 1);
    EXPECT_EQ(text_isbolptr(t, nullptr), 0);
    EXPECT_EQ(text_isendptr(t, nullptr), 1);
    EXPECT_EQ(text_isendptr(t, text_endptr(t)), 1);
    text_setcur(t, 4);
    EXPECT_EQ(text_curphys(t), ge + 1);
    EXPECT_EQ(text_caretpos(t), 4);
    char* c = text_contigptr(t, 4);
    EXPECT_EQ(*c, 'd');
    EXPECT_EQ(t->gapend, t->buffsize);  // the gap went to the end
    EXPECT_EQ(text_getcur(t), 4);
    EXPECT_EQ(text_setcurphys(t, 1), 1);
    EXPECT_EQ(text_getcur(t), 1);
    EXPECT_EQ(text_back(t, 2), 0);
    EXPECT_EQ(text_back(t, 1), 1);
    EXPECT_EQ(text_getcur(t), 0);
    text_free(t);
    // An empty text begins at the gap end.
    t = text_new();
    EXPECT_EQ(text_topphys(t), static_cast<int64_t>(t->gapend));
    EXPECT_EQ(text_linecount(t), 1);
    text_free(t);
}

TEST_F(TextLine, EditingByLinesAndRanges) {
    struct Case {
        const char* name;
        std::string before;
        std::function<int64_t(HTEXT)> op;
        int64_t result;
        std::string after;
    };
    auto range = [](int64_t p, int64_t q) { return [p, q](HTEXT t) { return text_delrange(t, p, q); }; };
    auto lines = [](int64_t n) { return [n](HTEXT t) { return int64_t{text_dellines(t, n)}; }; };
    auto move = [](int flag) { return [flag](HTEXT t) { return int64_t{text_moveline(t, flag)}; }; };
    const Case cases[] = {
        {"delline mid line", "a\r\nb|c\r\nd", [](HTEXT t) { return int64_t{text_delline(t)}; }, 1, "a\r\n|d"},
        {"delline last line", "a\r\nb|c", [](HTEXT t) { return int64_t{text_delline(t)}; }, 1, "a\r\n|"},
        {"delline empty last", "a\r\n|", [](HTEXT t) { return int64_t{text_delline(t)}; }, 0, "a\r\n|"},
        {"dellines 2 first", "|a\nb\nc", lines(2), 1, "|c"},
        {"dellines 2 second-to-last", "a\n|b\nc", lines(2), 1, "a\n|"},
        {"dellines 2 last", "a\nb\n|c", lines(2), 0, "a\nb\n|c"},
        {"dellines 2 before empty last", "a\n|b\n", lines(2), 1, "a\n|"},
        {"dellines 0", "a\n|b", lines(0), 0, "a\n|b"},
        {"delrange cursor before", "ab|cdef", range(3, 5), 2, "ab|cf"},
        {"delrange cursor after", "abcde|f", range(1, 3), 2, "ade|f"},
        {"delrange cursor at end of range", "abcd|ef", range(1, 4), 3, "a|ef"},
        {"delrange cursor inside", "abc|def", range(1, 5), 4, "a|f"},
        {"delrange swapped", "abc|def", range(5, 1), 4, "a|f"},
        {"delrange past the end", "ab|c", range(1, 99), 2, "a|"},
        {"delrange empty", "ab|c", range(1, 1), 0, "ab|c"},
        {"deleol", "ab|cd\r\nx", text_deleol, 2, "ab|\r\nx"},
        {"deleol at the break", "ab|\r\nx", text_deleol, 0, "ab|\r\nx"},
        {"delbol", "x\nab|cd", text_delbol, 2, "x\n|cd"},
        {"clearline", "x\nab|cd\nz", text_clearline, 4, "x\n|\nz"},
        {"deltoend", "ab|cd\nx", text_deltoend, 4, "ab|"},
        {"delfield", "a\tb|cd\tx", text_delfield, 2, "a\tb|\tx"},
        {"delfield at a tab", "a|\tx", text_delfield, 0, "a|\tx"},
        {"backspace over CR LF", "a\r\n|b", text_backspace, 2, "a|b"},
        {"backspace over a selector", "a\x8A\x8B" + kIvs + "|b", text_backspace, 8, "a|b"},
        {"backspace at the start", "|a", text_backspace, 0, "|a"},
        {"move down", "|a\nb\nc", move(0), 1, "b\n|a\nc"},
        {"move down first of two", "|a\r\nb", move(0), 1, "b\r\n|a\r\n"},
        {"move down CR LF", "x|a\r\nb\r\n", move(0), 1, "b\r\n|xa\r\n"},
        {"move down last line", "a\n|b", move(0), 0, "a\n|b"},
        {"move down onto the empty last line", "a\n|b\n", move(0), 0, "a\n|b\n"},
        {"move up", "a\nb|b\nc", move(1), 1, "|bb\na\nc"},
        {"move up last line", "a\r\n|b", move(1), 1, "|b\r\na\r\n"},
        {"move up first line", "|a\nb", move(1), 0, "|a\nb"},
        {"move up empty last line", "a\nb\n|", move(1), 0, "a\nb\n|"},
        {"addnlatlast", "|ab", text_addnlatlast, 2, "ab\r\n|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT t = text_at(c.before);
        EXPECT_EQ(c.op(t), c.result);
        EXPECT_EQ(shown(t), c.after);
        EXPECT_TRUE(gap_sound(t));
        text_free(t);
    }
}

TEST_F(TextLine, EditsOfARestrictedTextStayInsideIt) {
    // With a line table, so that the marks bounding the range follow the edits.
    auto restricted = [](const char* s, int64_t a, int64_t b) {
        HTEXT t = text_of(s);
        text_linetabinit(t);
        t->markstart = a;
        t->markend = b;
        t->restricted = 1;
        text_rewind(t);
        return t;
    };
    HTEXT t = restricted("head\nab\ncd\ntail", 5, 11);
    EXPECT_EQ(text_delrange(t, 4, 7), 0);  // begins before the visible start
    EXPECT_EQ(text_delrange(t, 9, 20), 2);  // clipped to the visible end
    EXPECT_EQ(tcontent(t), "head\nab\nctail");
    text_setcur(t, 6);
    EXPECT_EQ(text_deltoend(t), 3);  // up to the visible end only
    EXPECT_EQ(tcontent(t), "head\natail");
    text_free(t);

    t = restricted("head\nab\ncd\ntail", 5, 11);
    text_setcur(t, 8);
    EXPECT_EQ(text_delline(t), 1);
    EXPECT_EQ(tcontent(t), "head\nab\ntail");
    text_free(t);

    // Moving down the last but one visible line keeps both lines visible.
    t = restricted("a\nb\nzzz", 0, 4);
    EXPECT_EQ(text_moveline(t, 0), 1);
    EXPECT_EQ(tcontent(t), "b\na\nzzz");
    EXPECT_EQ(text_rangeend(t), 4);
    EXPECT_EQ(text_getcur(t), 2);
    text_free(t);

    // Clearing a restricted text clears only its visible part.
    t = restricted("head\nbody\ntail", 5, 10);
    text_setcur(t, 7);
    text_clear(t);
    EXPECT_EQ(tcontent(t), "head\ntail");
    EXPECT_EQ(text_getcur(t), 5);
    text_free(t);
}

TEST_F(TextLine, ExtendedFormsAreFoundAndReplacedInOrder) {
    // Double-byte characters whose trail bytes are 0x80 and 0xA0 come first; then a
    // form with lead 0xA0 before one with lead 0x80, and a pair.
    std::string s = "\x83\x80\x88\xA0x\xA0\xED\x93y\x80\x41\x6Dz\xA0\xB8\x62\xA0\xC2\x67";
    HTEXT t = text_of(s);
    EXPECT_EQ(text_hasextchr(t), 1);
    EXPECT_EQ(text_logpos(t, text_findextchr(t, text_physpos(t, 0), text_physpos(t, 18))), 5);
    EXPECT_EQ(text_findextchr(t, text_physpos(t, 0), text_physpos(t, 5)), -1);
    EXPECT_EQ(text_findextchr(t, text_physpos(t, 5), text_physpos(t, 5)), -1);
    text_setcur(t, 6);
    EXPECT_EQ(text_gotoextchr(t), 1);
    EXPECT_EQ(text_getcur(t), 9);
    EXPECT_EQ(text_extchrtoq(t), 3);
    EXPECT_EQ(tcontent(t), "\x83\x80\x88\xA0x?y?z?");
    EXPECT_EQ(text_hasextchr(t), 0);
    text_free(t);
}

TEST_F(TextLine, ColumnsAndCodes) {
    HTEXT t = text_of("x\nA\x82\xA0" "b\r\n");
    text_setcur(t, 3);
    EXPECT_EQ(text_colclip(t, 0), 0);
    EXPECT_EQ(text_colclip(t, 1), 1);
    EXPECT_EQ(text_colclip(t, 2), 1);  // inside the double-byte character
    EXPECT_EQ(text_colclip(t, 3), 3);
    EXPECT_EQ(text_colclip(t, 9), 4);  // the line's length without its break
    text_setcur(t, 2);
    text_movegap(t, t->cur);
    t->cur = text_physpos(t, 4);
    EXPECT_EQ(text_chralignc(t), 1);  // back to the start of the double-byte character
    EXPECT_EQ(text_getcur(t), 3);
    EXPECT_EQ(text_chralignc(t), 0);
    EXPECT_EQ(text_codehalf(t, 0x8341), 0xB1);  // katakana a
    EXPECT_EQ(text_codehalf(t, 0x8260), 'A');
    EXPECT_EQ(text_codehalf(t, 0x41), 0);
    EXPECT_EQ(text_isbinary(t), 0);
    text_free(t);
    t = text_of(std::string("a\0b", 3));
    EXPECT_EQ(text_isbinary(t), 1);
    text_free(t);
}

TEST_F(TextLine, NullArgumentsGiveTheNoneValue) {
    HTEXT n = nullptr;
    EXPECT_EQ(text_ptrphys(n, "x"), -1);
    EXPECT_EQ(text_physptr(n, 0), nullptr);
    EXPECT_EQ(text_ptrlog(n, "x"), -1);
    EXPECT_EQ(text_contigptr(n, 0), nullptr);
    EXPECT_EQ(text_topphys(n), -1);
    EXPECT_EQ(text_endptr(n), nullptr);
    EXPECT_EQ(text_gapstartptr(n), nullptr);
    EXPECT_EQ(text_secondptr(n), nullptr);
    EXPECT_EQ(text_hasptr(n, "x"), 0);
    EXPECT_EQ(text_curphys(n), -1);
    EXPECT_EQ(text_caretpos(n), 0);
    EXPECT_EQ(text_chrstart(n, 0), -1);
    EXPECT_EQ(text_chralign(n, "a", "a"), nullptr);
    EXPECT_EQ(text_chralignc(n), 0);
    EXPECT_EQ(text_prevchr(n, 0, 0), -1);
    EXPECT_EQ(text_prevchrptr(n, "x"), nullptr);
    EXPECT_EQ(text_nextchrptr(n, "x"), nullptr);
    EXPECT_EQ(text_prevchar(n), 0);
    EXPECT_EQ(text_backspace(n), 0);
    EXPECT_EQ(text_chrcodeat(n, 0), 0u);
    EXPECT_EQ(text_curchr(n), 0u);
    EXPECT_EQ(text_prevchrcode(n), 0u);
    EXPECT_EQ(text_iseolstr(n, nullptr), 0);
    EXPECT_EQ(text_isnlat(n, 0), 0);
    EXPECT_EQ(text_isnlcur(n), 0);
    EXPECT_EQ(text_nlbefore(n, 1), 0);
    EXPECT_EQ(text_isbinary(n), 0);
    EXPECT_EQ(text_hasextchr(n), 0);
    EXPECT_EQ(text_findextchr(n, 0, 1), -1);
    EXPECT_EQ(text_gotoextchr(n), 0);
    EXPECT_EQ(text_extchrtoq(n), 0);
    EXPECT_EQ(text_lineend(n, 0), -1);
    EXPECT_EQ(text_nextlinepos(n, 0), -1);
    EXPECT_EQ(text_prevlinepos(n, 0), -1);
    EXPECT_EQ(text_bol(n, 0), -1);
    EXPECT_EQ(text_eolpos(n, 0), -1);
    EXPECT_EQ(text_nextlinelog(n, 0), -1);
    EXPECT_EQ(text_prevlinelog(n, 0), -1);
    EXPECT_EQ(text_bolptr(n, "x"), nullptr);
    EXPECT_EQ(text_eolptr(n, "x"), nullptr);
    EXPECT_EQ(text_nextlineptr(n, "x"), nullptr);
    EXPECT_EQ(text_prevlineptr(n, "x"), nullptr);
    EXPECT_EQ(text_isbolat(n, 0), 0);
    EXPECT_EQ(text_isbolpos(n, 0), 0);
    EXPECT_EQ(text_isbolptr(n, "x"), 0);
    EXPECT_EQ(text_isendat(n, 0), 1);  // nothing to read: loops waiting for the end stop
    EXPECT_EQ(text_isendptr(n, "x"), 1);
    EXPECT_EQ(text_iseofpos(n, 0), 1);
    EXPECT_EQ(text_endsnl(n), 0);
    EXPECT_EQ(text_linelenat(n, 0), 0);
    EXPECT_EQ(text_curlinelen(n), 0);
    EXPECT_EQ(text_lastlineempty(n), 0);
    EXPECT_EQ(text_linedown(n), 0);
    EXPECT_EQ(text_lineup(n), 0);
    EXPECT_EQ(text_gotoeol(n), 0);
    EXPECT_EQ(text_setcurphys(n, 0), 0);
    EXPECT_EQ(text_back(n, 0), 0);
    EXPECT_EQ(text_rewindbody(n), 0);
    EXPECT_EQ(text_gotoline(n, 1), 0);
    EXPECT_EQ(text_linecount(n), 0);
    EXPECT_EQ(text_linenum(n, 0), 0);
    EXPECT_EQ(text_curline(n), 0);
    EXPECT_EQ(text_lineoffset(n, 1), -1);
    EXPECT_EQ(text_lineptrn(n, 1), nullptr);
    EXPECT_EQ(text_delrange(n, 0, 1), 0);
    EXPECT_EQ(text_deleol(n), 0);
    EXPECT_EQ(text_delbol(n), 0);
    EXPECT_EQ(text_clearline(n), 0);
    EXPECT_EQ(text_deltoend(n), 0);
    EXPECT_EQ(text_delfield(n), 0);
    EXPECT_EQ(text_dellines(n, 2), 0);
    EXPECT_EQ(text_moveline(n, 0), 0);
    EXPECT_EQ(text_addnlatlast(n), 0);
    EXPECT_EQ(text_colclip(n, 3), 0);
    // Positions that are none give none as well.
    HTEXT t = text_of("ab");
    EXPECT_EQ(text_bol(t, -1), -1);
    EXPECT_EQ(text_bol(t, 3), -1);
    EXPECT_EQ(text_setcurphys(t, -1), 0);
    EXPECT_EQ(text_linenum(t, 3), 0);
    EXPECT_EQ(text_ptrphys(t, "elsewhere"), -1);
    text_free(t);
}

// Random edits by lines and ranges, each done on the text and on a plain model of its
// characters; after every step the content, the cursor and the line numbers agree.
TEST_F(TextLine, RandomEditsAgreeWithAPlainModel) {
    const std::vector<std::string> pieces = {"a", "b", " ", "\t", "\x82\xA0", "\xB1", "\x80\x41\x6D",
                                             "\xA0\xB8\x62\xA0\xC2\x67", "\x8A\x8B" + kIvs, "\r\n", "\n", "\r"};
    for (bool table : {false, true}) {
        SCOPED_TRACE(table ? "with a line table" : "without a line table");
        uint32_t seed = 12345;
        auto rnd = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return n ? (seed >> 8) % n : 0;
        };
        std::vector<std::string> chars;  // the model: one entry per character
        size_t cur = 0;                  // index of the character at the cursor
        HTEXT t = text_new();
        if (table) text_linetabinit(t);
        auto joined = [&chars](size_t upto) {
            std::string s;
            for (size_t i = 0; i < upto; i++) s += chars[i];
            return s;
        };
        auto offset = [&](size_t i) { return static_cast<int64_t>(joined(i).size()); };
        // Character index of a byte offset that is a character boundary.
        auto index_of = [&](int64_t off) {
            size_t i = 0;
            for (int64_t at = 0; at < off; i++) at += static_cast<int64_t>(chars[i].size());
            return i;
        };
        for (int step = 0; step < 1500; step++) {
            std::string s = joined(chars.size());
            LineModel m(s, false);
            int op = static_cast<int>(rnd(12));
            if (op >= 9 || chars.size() < 20) op = 0;
            int64_t c = offset(cur);
            size_t line = m.line_of(c);
            int64_t ls = m.starts[line];
            int64_t next = line + 1 < m.starts.size() ? m.starts[line + 1] : static_cast<int64_t>(s.size());
            switch (op) {
            case 0: {  // insert a few characters at the cursor
                std::vector<std::string> add;
                std::string bytes;
                for (uint32_t k = rnd(6) + 1; k; k--) {
                    add.push_back(pieces[rnd(pieces.size())]);
                    bytes += add.back();
                }
                // A CR that would meet an LF is kept out: the two would join into one character.
                if ((bytes.back() == '\r' && cur < chars.size() && chars[cur][0] == '\n') ||
                    (bytes[0] == '\n' && cur > 0 && chars[cur - 1] == "\r"))
                    break;
                ASSERT_EQ(text_insbytes(t, bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
                chars.insert(chars.begin() + static_cast<long>(cur), add.begin(), add.end());
                break;
            }
            case 1: {  // delete a few characters, the range given either way round
                size_t a = rnd(static_cast<uint32_t>(chars.size() + 1));
                size_t b = std::min(chars.size(), a + rnd(8));
                if (a > 0 && chars[a - 1] == "\r" && b < chars.size() && chars[b][0] == '\n') break;
                int64_t want = offset(b) - offset(a);
                ASSERT_EQ(rnd(2) ? text_delrange(t, offset(a), offset(b)) : text_delrange(t, offset(b), offset(a)), want);
                chars.erase(chars.begin() + static_cast<long>(a), chars.begin() + static_cast<long>(b));
                cur = cur >= b ? cur - (b - a) : cur > a ? a : cur;
                break;
            }
            case 2: {  // delete the cursor's line
                size_t a = index_of(ls), b = index_of(next);
                if (a > 0 && chars[a - 1] == "\r" && b < chars.size() && chars[b][0] == '\n') break;
                ASSERT_EQ(text_delline(t), next > ls ? 1 : 0);
                chars.erase(chars.begin() + static_cast<long>(a), chars.begin() + static_cast<long>(b));
                cur = a;
                break;
            }
            case 3: {  // delete two lines
                if (line + 1 >= m.starts.size()) {
                    ASSERT_EQ(text_dellines(t, 2), 0);
                    cur = index_of(ls);
                    break;
                }
                int64_t end = line + 2 < m.starts.size() ? m.starts[line + 2] : static_cast<int64_t>(s.size());
                size_t a = index_of(ls), b = index_of(end);
                if (a > 0 && chars[a - 1] == "\r" && b < chars.size() && chars[b][0] == '\n') break;
                ASSERT_EQ(text_dellines(t, 2), 1);
                chars.erase(chars.begin() + static_cast<long>(a), chars.begin() + static_cast<long>(b));
                cur = a;
                break;
            }
            case 4: {  // delete to the line end, or from the line start
                bool tail = rnd(2);
                size_t a = tail ? cur : index_of(ls), b = tail ? index_of(std::max(c, m.ends[line])) : cur;
                if (a > 0 && chars[a - 1] == "\r" && b < chars.size() && chars[b][0] == '\n') break;
                ASSERT_EQ(tail ? text_deleol(t) : text_delbol(t), offset(b) - offset(a));
                chars.erase(chars.begin() + static_cast<long>(a), chars.begin() + static_cast<long>(b));
                cur = a;
                break;
            }
            case 5: {  // the column of a byte inside the cursor's line
                int64_t len = m.ends[line] - ls;
                int64_t n = rnd(static_cast<uint32_t>(len + 3));
                int64_t want = len;
                if (n < len) {
                    want = 0;
                    for (size_t i = index_of(ls); offset(i + 1) - ls <= n; i++) want = offset(i + 1) - ls;
                }
                EXPECT_EQ(text_colclip(t, n), want) << "column " << n;
                break;
            }
            case 6:  // the gap to some line start, or to the end
                if (rnd(3) == 0) text_movegap(t, -1);
                else text_movegap(t, text_physpos(t, m.starts[rnd(static_cast<uint32_t>(m.starts.size()))]));
                break;
            default:  // the cursor to some character
                cur = rnd(static_cast<uint32_t>(chars.size() + 1));
                break;
            }
            text_setcur(t, offset(cur));

            s = joined(chars.size());
            ASSERT_EQ(tcontent(t), s) << "step " << step << " op " << op;
            ASSERT_TRUE(gap_sound(t));
            LineModel after(s, false);
            ASSERT_EQ(text_linecount(t), static_cast<int64_t>(after.starts.size())) << "step " << step;
            for (size_t k = 0; k < after.starts.size(); k++) ASSERT_EQ(text_lineoffset(t, static_cast<int64_t>(k + 1)), after.starts[k]);
            for (int probe = 0; probe < 4; probe++) {
                int64_t pos = offset(rnd(static_cast<uint32_t>(chars.size() + 1)));
                ASSERT_EQ(text_linenum(t, pos), static_cast<int64_t>(after.line_of(pos) + 1)) << "step " << step;
            }
        }
        text_free(t);
    }
}
