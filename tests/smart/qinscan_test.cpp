// Candidate scanning of one text: the paragraph walk over the input method's analysis, the
// markup forms around a word, the pattern path, duplicates and ranks, and the character
// functions.
#include "smart/qinscan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "smart/qinreqfixture.h"
#include "base/id.h"
#include "cp932.h"
#include "host/msg.h"
#include "ime/ime.h"
#include "ime/imepool.h"
#include "smart/qinline.h"
#include "smart/qinreq.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

std::string sj(const char* utf8) { return testcp932::from_utf8(utf8); }

// An accented Latin letter in the three-byte form of the internal code.
std::string three(unsigned u) {
    std::string s;
    s += char(u < 0x8000 ? 0x80 : 0xA0);
    s += char(0x40 + (u & 0x7FFF) / 188);
    s += char(0x40 + (u & 0x7FFF) % 188);
    return s;
}

struct Line {
    std::string tags, cand;
    uint32_t type() const { return qin_tag_id(tags.c_str(), id_pack("type")); }
    int64_t tag(const char* name) const { return qin_tag_int(tags.c_str(), id_pack(name)); }
};

class QinScanTest : public QinReqTest {
protected:
    static std::vector<Line> lines(QINREQ* r) {
        std::vector<Line> out;
        for (const std::string& l : qin_text_lines(r->list)) {
            const size_t tab = l.find('\t');
            out.push_back({l.substr(0, tab), tab == std::string::npos ? "" : l.substr(tab + 1)});
        }
        return out;
    }
    static std::set<std::string> of_type(QINREQ* r, uint32_t type) {
        std::set<std::string> s;
        for (const Line& l : lines(r))
            if (l.type() == type) s.insert(l.cand);
        return s;
    }
    static const Line* find(const std::vector<Line>& ls, const std::string& cand) {
        for (const Line& l : ls)
            if (l.cand == cand) return &l;
        return nullptr;
    }
};

TEST_F(QinScanTest, WordsMatchWithoutCaseAndAccentsAndNeverTheTypedOne) {
    const std::string e = three(0xE9);
    const std::string text = "Hello help HELIX h" + e + "llo world he\r\nhelp again\r\n";
    HTEXT t = doc(text);
    QINREQ* r = req(t, "he");
    r->pos = text.find(" he\r") + 1;  // the "he" being typed
    r->len = 2;
    qin_scan_text(r, t, QSK_DOCUMENT, 0, nullptr, 0);
    EXPECT_EQ(of_type(r, QT_WORD), (std::set<std::string>{"Hello", "help", "HELIX", "h" + e + "llo"}));
    // The second "help" counts as a hit of the first line.
    const std::vector<Line> ls = lines(r);
    ASSERT_NE(find(ls, "help"), nullptr);
    EXPECT_EQ(find(ls, "help")->tag("hit"), 2);
    EXPECT_EQ(find(ls, "help")->tag("t"), 102);
    EXPECT_EQ(qin_tag_id(find(ls, "help")->tags.c_str(), id_pack("q")), QSK_DOCUMENT);
    EXPECT_EQ(find(ls, "help")->tag("src"), int64_t(reinterpret_cast<intptr_t>(t)));

    // Hits of duplicates stop at 99, across paragraphs too.
    std::string many;
    for (int i = 0; i < 150; i++) many += i % 10 ? "helm " : "helm\r\n";
    HTEXT mt = doc(many + "hex hex\r\n");
    QINREQ* mr = req(mt, "he");
    qin_scan_text(mr, mt, QSK_DOCUMENT, 0, nullptr, 0);
    const std::vector<Line> mls = lines(mr);
    ASSERT_NE(find(mls, "helm"), nullptr);
    EXPECT_EQ(find(mls, "helm")->tag("hit"), 99);
    ASSERT_NE(find(mls, "hex"), nullptr);
    EXPECT_EQ(find(mls, "hex")->tag("hit"), 2);

    // The pattern path finds the same words.
    QINREQ* p = req(t, "he");
    p->pos = r->pos;
    p->len = 2;
    qin_scan_text(p, t, QSK_DOCUMENT, QSF_WHOLE, nullptr, 0);
    EXPECT_EQ(of_type(p, QT_WORD), of_type(r, QT_WORD));

    // Middle matching: a word holding the typed word inside gets "mid:1".
    HTEXT m = doc("other ethos\r\n");
    QINREQ* q = req(m, "th");
    qin_scan_text(q, m, QSK_DOCUMENT, QSF_MIDDLE, nullptr, 0);
    const std::vector<Line> ms = lines(q);
    ASSERT_NE(find(ms, "other"), nullptr);
    EXPECT_EQ(find(ms, "other")->tag("mid"), 1);
    ASSERT_NE(find(ms, "ethos"), nullptr);
}

TEST_F(QinScanTest, MarkupAndCodeFormsAroundAWord) {
    struct Case {
        const char* what;
        std::string text, word;
        uint32_t prefix;
        uint32_t type;
        std::string cand;
        int f, rank;
    } cases[] = {
        {"tag after <", "<div class=\"a\">x</div>\r\n", "di", 0, QT_TAG, "<div class=\"a\">", 0, 95},
        {"tag with the typed <", "<div id=b>\r\n", "di", '<', QT_TAG, "<div id=b>", 1, 91},
        {"closing tag", "x</span>\r\n", "sp", '/', QT_TAG, "</span>", 2, 91},
        {"LaTeX command with an argument", "\\section{Intro}\r\n", "se", '\\', QT_TEX, "\\section{<>}", 1, 90},
        {"LaTeX end", "\\end{itemize}\r\n", "en", 0, QT_TEX, "\\end{itemize}", 1, 0},
        {"LaTeX list environment", "\\begin{itemize}\r\n", "be", '\\', QT_TEX,
         "\\begin{itemize}\r\\item <>\r\\end{itemize}", 1, 90},
        {"declaration", "int count(int a, char *b) {\r\n", "co", 0, QT_FUNC, "count(int a, char *b)", 0, 0},
        {"statement", "while (x > 0) {\r\n", "wh", 0, QT_STATEMENT, "while (x > 0) {", 0, 0},
        {"case label", "case FOO: {\r\n", "ca", 0, QT_STATEMENT, "case FOO: {", 0, 0},
        {"CSS declaration", "font-size: 12px; color: red;\r\n", "fo", 0, QT_CSS, "font-size: 12px;", 0, 0},
    };
    for (const Case& c : cases) {
        HTEXT t = doc(c.text);
        QINREQ* r = req(t, c.word);
        r->prefix = c.prefix;
        qin_scan_text(r, t, QSK_DOCUMENT, 0, nullptr, 0);
        const std::vector<Line> ls = lines(r);
        const Line* l = find(ls, c.cand);
        ASSERT_NE(l, nullptr) << c.what << ": " << text_string(r->list);
        EXPECT_EQ(l->type(), c.type) << c.what;
        EXPECT_EQ(l->tag("f"), c.f) << c.what;
        if (c.rank) EXPECT_EQ(l->tag("t"), c.rank) << c.what;
    }
    // Plain words only: no tag forms.
    HTEXT t = doc("<div>\r\n");
    t->notypeauto = 1;
    t->complopts = 0x0100;
    QINREQ* r = req(t, "di");
    qin_scan_text(r, t, QSK_DOCUMENT, 0, nullptr, 0);
    EXPECT_TRUE(of_type(r, QT_TAG).empty());
    EXPECT_EQ(of_type(r, QT_WORD), std::set<std::string>{"div"});
}

TEST_F(QinScanTest, SnippetsKeepTheirLinesAndSourceKeywordsComeFromThePattern) {
    HTEXT t = doc("*loop* for (;;) {\r\n    body();\r\n}\r\n\r\nlonger\r\n");
    QINREQ* r = req(t, "lo");
    qin_scan_text(r, t, QSK_DOCUMENT, 0, nullptr, 0);
    const std::vector<Line> ls = lines(r);
    const Line* s = find(ls, "loop for (;;) {\r    body();\r}");
    ASSERT_NE(s, nullptr) << text_string(r->list);
    EXPECT_EQ(qin_tag_id(s->tags.c_str(), id_pack("q")), QT_SNIPET_KIND);
    EXPECT_EQ(s->tag("snipet"), 1);
    // The snippet ends the paragraph's words; the next paragraph still gives its own.
    EXPECT_EQ(of_type(r, QT_WORD), std::set<std::string>{"longer"});
}

TEST_F(QinScanTest, LimitsStopsAndChanges) {
    std::string many;
    for (int i = 0; i < 400; i++) many += "w" + std::to_string(i) + "x\r\n";
    HTEXT t = doc(many);
    // An automatic request stops past 300 candidates and says where it was cut.
    QINREQ* a = req(t, "w", 0);
    qin_scan_text(a, t, QSK_DOCUMENT, QSF_ANALYSE, nullptr, 0);
    EXPECT_TRUE(a->flags & QRQ_INCOMPLETE);
    EXPECT_EQ(a->cut, 300);
    EXPECT_EQ(a->count, 301);
    // An explicit one takes them all.
    QINREQ* e = req(t, "w");
    qin_scan_text(e, t, QSK_DOCUMENT, 0, nullptr, 0);
    EXPECT_FALSE(e->flags & QRQ_INCOMPLETE);
    EXPECT_EQ(of_type(e, QT_WORD).size(), 400u);
    // The stop flag ends a scan at once, marking it incomplete.
    QINREQ* s = req(t, "w");
    qin_collect_stop = 1;
    qin_scan_text(s, t, QSK_DOCUMENT, 0, nullptr, 0);
    qin_collect_stop = 0;
    EXPECT_TRUE(s->flags & QRQ_INCOMPLETE);
    EXPECT_EQ(text_len(s->list), 0);
    // A paragraph over 65,536 bytes has no analysis and gives nothing.
    HTEXT big = doc("word " + std::string(70000, 'a') + " wordy\r\n");
    QINREQ* b = req(big, "wo");
    qin_scan_text(b, big, QSK_DOCUMENT, 0, nullptr, 0);
    EXPECT_TRUE(of_type(b, QT_WORD).empty());
}

TEST_F(QinScanTest, JapaneseWordsByReadingAndRuby) {
    // A hand-made analysis: 日本 (kanji, reading ﾆﾎﾝ), カタ・カナ, ひらがな.
    HTEXT t = doc(sj("日本語のカタ・カナとひらがな") + "\r\n");
    LINEANA* a = text_linerec_attr(t, text_linerec(t, 1, 1));
    text_linerec_freeattr(a);
    struct D {
        int off, len, stem;
        uint8_t kind;
        const char* reading;
    } defs[] = {{0, 6, 6, WS_KANJI, "ﾆﾎﾝｺﾞ"}, {6, 2, 2, WS_KANA, "ﾉ"}, {8, 4, 4, WS_KATA, "ｶﾀ"},
                {18, 2, 2, WS_KANA, "ﾄ"},   {20, 8, 8, WS_KANA, "ﾋﾗｶﾞﾅ"}};
    a->segs = static_cast<WORDSEG*>(calloc(std::size(defs) + 1, sizeof(WORDSEG)));
    for (size_t i = 0; i < std::size(defs); i++) {
        WORDSEG& g = a->segs[i];
        g.offset = uint16_t(defs[i].off);
        g.len = uint8_t(defs[i].len);
        g.wordlen = uint8_t(defs[i].stem);
        g.kind = defs[i].kind;
        const std::string rd = sj(defs[i].reading);
        ime_pool_store(a, &g, rd.data(), int(rd.size()));
    }
    a->nsegs = uint16_t(std::size(defs));
    a->state = 1;
    struct Case {
        const char* reading;
        uint32_t type;
        const char* word;
    } cases[] = {
        {"ﾆﾎ", QT_KANJI, "日本語"},
        {"ｶﾀ", QT_KATA, "カタ・カナ"},
        {"ﾋﾗ", QT_HIRA, "ひらがな"},
    };
    for (const Case& c : cases) {
        QINREQ* r = req(t, "x", QRQ_EXPLICIT | QRQ_COMPOSING);
        const std::string k = sj(c.reading);
        r->kana = strdup(k.c_str());
        qin_scan_text(r, t, QSK_DOCUMENT, 0, r->kana, int64_t(k.size()));
        EXPECT_EQ(of_type(r, c.type).count(sj(c.word)), 1u) << c.reading << ": " << testcp932::to_utf8(text_string(r->list));
    }
}

TEST_F(QinScanTest, RanksAndCharacterFunctions) {
    QINREQ r{};
    EXPECT_EQ(qin_rank_of_type(&r, QT_WORD), 102);
    EXPECT_EQ(qin_rank_of_type(&r, QT_AWORD), 90);
    EXPECT_EQ(qin_rank_of_type(&r, 12345), 2);
    r.flags = QRQ_COMPOSING;
    EXPECT_EQ(qin_rank_of_type(&r, QT_JWORD), 102);
    r.flags = 0;
    r.kind = QK_HTML;
    EXPECT_EQ(qin_rank_of_type(&r, QT_TAG), 97);
    r.kind = QK_TEX;
    EXPECT_EQ(qin_rank_of_type(&r, QT_TEX), 96);

    const std::string e = three(0xE9);
    EXPECT_EQ(qin_cmp_folded(("caf" + e).c_str(), "CAFE", 4), 0);
    EXPECT_NE(qin_cmp_folded("cab", "cae", 3), 0);
    // Two different kanji with one lead byte are not equal.
    EXPECT_NE(qin_cmp_folded(sj("何").c_str(), sj("河").c_str(), 2), 0);
    EXPECT_EQ(qin_find_infix("Another", 7, "an", 2), 2);
    EXPECT_EQ(qin_find_infix("other", 5, "TH", 2), 1);
    EXPECT_EQ(qin_find_infix("other", 5, "xy", 2), 0);
    for (const char* env : {"itemize", "ENUMERATE", "description", "list"}) EXPECT_EQ(qin_is_list_env(env, int64_t(std::strlen(env))), 1);
    EXPECT_EQ(qin_is_list_env("lists", 5), 0);
    struct P {
        const char* s;
        int want;
    } parens[] = {{" (int a)", 1}, {"(const char* p)", 1}, {"(a)", 0}, {"(a, b)", 0}, {"x(int a)", 0}, {"(1 a)", 0}};
    for (const P& p : parens) EXPECT_EQ(qin_is_declaration_paren(p.s, p.s + std::strlen(p.s)), p.want) << p.s;
    const std::string kana = sj("にほん");
    EXPECT_EQ(qin_match_halfwidth(kana.c_str(), int64_t(kana.size()), sj("ﾆﾎ").c_str(), 2), 1);
    EXPECT_EQ(qin_match_halfwidth(kana.c_str(), int64_t(kana.size()), sj("ﾆﾎﾝｺﾞ").c_str(), 5), 0);
    const char crlf[] = "ab\r\n";
    EXPECT_EQ(qin_line_end_excl(crlf, crlf + 4), crlf + 2);
}

}  // namespace
