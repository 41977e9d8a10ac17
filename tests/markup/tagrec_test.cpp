// The inline tag recogniser and its scan: the edge cases of each notation as tables, link
// tags with their file tests, the pairing rules of the scan, the small kind functions, and
// random bytes at every position under every notation.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/id.h"
#include "html/webcache.h"
#include "text/textstr.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "markup/tagopt.h"
#include "markup/synlink.h"
#include "markup/tagrec.h"
#include "tests/markup/tagfixture.h"
#include "text/textline.h"
#include "text/word.h"
#include "view/dizaro.h"

using namespace tagtest;

namespace {

class TagRecTest : public TagTest {
public:
    struct GOT {
        uint32_t kind;
        int64_t len;
        bool operator==(const GOT& o) const { return kind == o.kind && len == o.len; }
    };
    GOT rec(HTEXT t, int64_t off = 0, HTEXT attrs = nullptr) {
        int64_t n = -1;
        uint32_t k = tag_recognise(t->style, at(t, off), &n, t, attrs);
        return {k, n};
    }

protected:
    void touch(const std::string& name) { std::ofstream(root / name) << "x"; }
};

std::ostream& operator<<(std::ostream& o, const TagRecTest::GOT& g) { return o << "{" << g.kind << ", " << g.len << "}"; }

constexpr uint32_t C(uint32_t k) { return tag_close(k); }

struct CASE {
    const char* note;
    std::string u8;  // the text, UTF-8
    uint32_t kind;
    int64_t len;
};

TEST_F(TagRecTest, EdgeCasesByNotation) {
    const std::string bar19(18, 'a'), bar20(19, 'a');
    const CASE cases[] = {
        // Ruby and emphasis marks.
        {"kakuyomu", "｜《かな》", TAG_ESCAPE, 2},
        {"kakuyomu", "｜》", TAG_ESCAPE, 2},
        {"jtext", "｜漢字《かんじ》", TAG_RUBYBASE, 2},
        {"jtext", "｜漢字\t《かんじ》", 0, 0},
        {"jtext", "｜漢字", 0, 0},
        {"kakuyomu", "|" + bar19 + "《", TAG_RUBYBASE, 1},
        {"kakuyomu", "|" + bar20 + "《", 0, 0},
        {"jtext", "|a《", 0, 0},  // the ASCII bar wants flag 4
        {"kakuyomu", "《《強調》》", TAG_DOTS, 4},
        {"kakuyomu", "》》", C(TAG_DOTS), 4},
        {"jtext", "《《強調》》", TAG_RUBY, 2},
        {"jtext", "》》", C(TAG_RUBY), 2},
        // Bracket annotations.
        {"bracket", "［＃太字］", TAG_BOLD, 10},
        {"bracket", "［＃太字終わり］", C(TAG_BOLD), 16},
        {"bracket", "［＃改ページ］", TAG_PAGEBREAK, 14},
        {"bracket", "［＃改ページ終わり］", TAG_ANNOT, 20},
        {"bracket", "［＃改段終わり］", TAG_ANNOT, 16},
        {"bracket", "［＃］", TAG_ANNOT, 6},
        {"bracket", "［＃何か］", TAG_ANNOT, 10},
        {"bracket", "［＃太字", 0, 0},
        {"bracket", "［＃太字\r\n］", 0, 0},
        {"bracket", "［＃ここから２字下げ、折り返して３字下げ］", 438221, 42},
        {"bracket", "［＃ここから２字下げ］", 567903836, 22},
        {"bracket", "［＃ここで字下げ終わり］", C(567903836), 24},
        {"bracket", "［＃ここから１字下げ］", 567903836, 22},
        {"bracket", "［＃ここから変なもの］", TAG_ANNOT, 22},
        {"bracket", "［＃ここで太字終わり］", C(2990), 22},
        {"bracket", "［＃ここから太字終わり］", TAG_ANNOT, 24},  // "から" only opens
        {"bracket", "［＃３段階大きな文字］", 2923, 22},  // the number does not count
        {"bracket", "［＃行間１／２］", 20612654, 16},
        {"bracket", "［＃白ゴマ傍点終わり］", C(3335), 22},
        {"bracket", "＼《", TAG_ESCAPE, 2},
        {"bracket", "＼［", TAG_ESCAPE, 2},
        {"bracket", "＼あ", 0, 0},
        {"bracket", "※", 0, 0},
        // Annotations are tags but not parsed: everything is 1862.
        {"annottags", "［＃太字］", TAG_ANNOT, 10},
        {"annottags", "［＃改ページ］", TAG_ANNOT, 14},
        // The JIS pair notation.
        {"jis", "＿※太字※＿", TAG_BOLD, 4},
        {"jis", "※＿", C(TAG_BOLD), 4},
        {"jis", "＿※《《１》》", TAG_REGION1, 14},
        {"jis", "＿※《《７》》", TAG_BOLD, 14},  // no region 7: bold with an attribute
        {"jis", "＿※≪《属性≫》", TAG_BOLD, 16},
        {"jis", "＿※《《属性", TAG_BOLD, 4},
        {"jis", "／＿", C(1186251), 4},
        {"jis", "／", TAG_RUBY, 2},
        {"jis", "】", C(TAG_RUBY), 2},
        {"jis", "＼＿※", TAG_ESCAPE, 2},
        {"jis", "＼（", 0, 0},
        {"jis", "＼＼＿※", 0, 0},
        {"jis", "＼", 0, 0},
        {"jis", "¶《《４／５改行》》", 20476682, 20},
        {"jis", "¶《《改行》》", 0, 0},
        {"jis", "＿", 0, 0},
        {"jis", "a", 0, 0},
        {"parenruby", "（かな）", TAG_RUBY, 2},
        {"parenruby", "）", C(TAG_RUBY), 2},
        // Angle and control-byte tags.
        {"angle", "<.b>", TAG_BOLD, 4},
        {"angle", "<./b>", C(TAG_BOLD), 5},
        {"angle", "<.b", 0, 0},
        {"angle", "<.>", 0, 0},
        {"control", "\x1F/*#!name\x1D" "a=b\x1E" "x", C(id_pack("name")), 14},
        {"control", "\x1F" "b", TAG_BOLD, 2},
        {"control", "\x1F" "b\x1D" "x=1\r\n\x1E", TAG_BOLD, 6},
        {"control", "\x1F\x1E", 0, 0},
        {"control26400", "\x1F" "u\x1E", TAG_UNDERLINE, 3},
        {"syntax1", "\x1F" "b\x1E", 0, 0},
        {"jtext", "`<text:clm2>`", 0, 0},  // only in texts of syntax kind 21
        // Web addresses with flag 17.
        {"web", "http://example.com/a b", TAG_WEBADDR, 20},
        {"web", "HTTPS://x.jp", TAG_WEBADDR, 12},
        {"web", "httpx://x.jp", 0, 0},
        {"web", "http:x", 0, 0},
        {"bracket", "http://example.com", 0, 0},
        // Bracketed definitions with flag 5.
        {"def", "[define X 1] rest", TAG_DEFINE, 12},
        {"def", "[name]=value", TAG_DEFINE, 7},
        {"def", "[name] =value", 0, 0},
        {"def", "[a[b]=c", 0, 0},
        {"def", "[name\r\n]=", 0, 0},
    };
    // Style flags alone, for the steps that no notation of the table stands for.
    const NOTE bare[] = {{"annottags", 99, F2}, {"web", 0, F17}, {"def", 0, F5}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.note) + ": " + c.u8);
        const NOTE* b = nullptr;
        for (const NOTE& x : bare)
            if (std::string(x.name) == c.note) b = &x;
        NOTE n = b ? *b : note(c.note);
        HTEXT t = text(sj(c.u8), n);
        EXPECT_EQ(rec(t), (GOT{c.kind, c.len}));
    }
}

TEST_F(TagRecTest, BackQuotedTextTagsInJTexts) {
    struct BQ {
        std::string s;
        uint32_t kind;
        int64_t len;
    };
    const BQ cases[] = {
        {"`<text:clm2>`", 156017, 13},   {"`<text:pagetop>`", 0, 0},     {"`<text:cfz>`", TAG_COLBREAK, 12},
        {"`<text:ftp>`", 0, 0},         {"`<text:ruby a=1>`", TAG_TEXTTAG, 17},
        {"`<text:clm2>", 0, 0},          {"`<text:>`", 0, 0},            {"`<b x>` y", TAG_ANGLE, 7},
        {"`<b x> y", 0, 0},              {"`<b\tx>`", 0, 0},
    };
    for (const BQ& c : cases) {
        SCOPED_TRACE(c.s);
        HTEXT t = text(c.s, note("jtext"), 21);
        EXPECT_EQ(rec(t), (GOT{c.kind, c.len}));
    }
}

TEST_F(TagRecTest, QuotedLinksNeedADotAndAnImageThatExists) {
    NOTE n = note("bracketlinks");
    // Without a file name there is no file test, and the options go beside the body.
    HTEXT attrs = text_new();
    texts.push_back(attrs);
    HTEXT free_text = text("\"-w(10) pic.png\" after", n);
    EXPECT_EQ(rec(free_text, 0, attrs), (GOT{TAG_FILELINK, 16}));
    EXPECT_EQ(field(attrs, TAGA_TARGET), "pic.png");
    EXPECT_EQ(field(attrs, TAGA_NAME), "pic.png");
    EXPECT_EQ(field(attrs, id_pack("w")), "10");
    EXPECT_EQ(rec(text("\"picpng\"", n)), (GOT{0, 0}));
    EXPECT_EQ(rec(text("\"note.txt\"", n)), (GOT{0, 0}));
    EXPECT_EQ(rec(text("\"-w(1)\"", n)), (GOT{0, 0}));
    EXPECT_EQ(rec(text("\"pic.png\r\n\"", n)), (GOT{0, 0}));
    EXPECT_EQ(rec(text("\"pic.png", n)), (GOT{0, 0}));
    EXPECT_EQ(rec(text("[[file:pic.png]]", n)), (GOT{TAG_FILELINK, 16}));
    EXPECT_EQ(rec(text("[[file:pic.png]", n)), (GOT{0, 0}));
    EXPECT_EQ(rec(text("\"pic.png\"", note("bracket"))), (GOT{0, 0}));  // no flag 0

    // With a file name the image must lie beside the text.
    HTEXT doc = text("\"pic.png\" and [[file:sub.gif]]", n);
    file_in_root(doc, "doc.txt");
    EXPECT_EQ(rec(doc), (GOT{0, 0}));
    touch("pic.png");
    HTEXT a2 = text_new();
    texts.push_back(a2);
    EXPECT_EQ(rec(doc, 0, a2), (GOT{TAG_FILELINK, 9}));
    EXPECT_EQ(field(a2, TAGA_TARGET), (root / "pic.png").string());
    EXPECT_EQ(field(a2, TAGA_NAME), "pic.png");
    EXPECT_EQ(rec(doc, 14), (GOT{0, 0}));
    touch("sub.gif");
    EXPECT_EQ(rec(doc, 14), (GOT{TAG_FILELINK, 16}));
    std::filesystem::remove(root / "pic.png");
    EXPECT_EQ(rec(doc), (GOT{0, 0}));
}

TEST_F(TagRecTest, ImageAnnotationsNameAFileBesideTheText) {
    NOTE n = note("bracket");
    const std::string plain = sj("［＃挿絵（fig.png）入る］"), quoted = sj("［＃挿絵（\"fig.png\"、横100）入る］");
    HTEXT doc = text(plain, n);
    EXPECT_EQ(rec(doc), (GOT{TAG_ANNOT, int64_t(plain.size())}));  // no file name: no image
    file_in_root(doc, "doc.txt");
    EXPECT_EQ(rec(doc), (GOT{TAG_ANNOT, int64_t(plain.size())}));
    touch("fig.png");
    HTEXT attrs = text_new();
    texts.push_back(attrs);
    EXPECT_EQ(rec(doc, 0, attrs), (GOT{TAG_FILELINK, int64_t(plain.size())}));
    EXPECT_EQ(field(attrs, TAGA_NAME), "fig.png");
    HTEXT doc2 = text(quoted, n);
    file_in_root(doc2, "doc.txt");
    EXPECT_EQ(rec(doc2), (GOT{TAG_FILELINK, int64_t(quoted.size())}));
    std::filesystem::remove(root / "fig.png");
    EXPECT_EQ(rec(doc2), (GOT{TAG_ANNOT, int64_t(quoted.size())}));
}

TEST_F(TagRecTest, BackQuotedImageLinkTakesItsAttributes) {
    HTEXT doc = text("`<text:img src=\"sub/a.png\" width=\"10\">`", note("jtext"), 21);
    file_in_root(doc, "doc.txt");
    HTEXT attrs = text_new();
    texts.push_back(attrs);
    EXPECT_EQ(rec(doc, 0, attrs), (GOT{TAG_FILELINK, 39}));
    EXPECT_EQ(field(attrs, TAGA_ADDRESS), "sub/a.png");
    EXPECT_EQ(field(attrs, TAGA_TARGET), (root / "sub" / "a.png").string());
    EXPECT_EQ(field(attrs, TAGA_NAME), "a.png");
    HTEXT web = text("`<text:img src=\"http://x.jp/a.png\">`", note("jtext"), 21);
    HTEXT a2 = text_new();
    texts.push_back(a2);
    EXPECT_EQ(rec(web, 0, a2).kind, TAG_FILELINK);
    EXPECT_EQ(field(a2, TAGA_NAME), "http://x.jp/a.png");
    HTEXT cached = web_cache_file("http://x.jp/a.png");  // where the page's download puts it
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(field(a2, TAGA_TARGET), text_string(cached));
    text_free(cached);
}

TEST_F(TagRecTest, ScanPairsTagsAlongALine) {
    struct STEP {
        int64_t off;
        uint32_t kind;  // what tag_scan answers there
    };
    struct SCAN {
        const char* note;
        std::string u8;
        std::vector<STEP> steps;  // in call order; offsets in bytes of the internal code
    };
    const SCAN scans[] = {
        // An escape makes the next tag text.
        {"kakuyomu", "｜《かな》", {{0, TAG_ESCAPE}, {2, 0}, {4, 0}, {8, C(TAG_RUBY)}}},
        {"bracket", "＼［＃太字］x", {{0, TAG_ESCAPE}, {2, 0}, {12, 0}}},
        // Inside the last accepted tag nothing is recognised again.
        {"bracket", "［＃太字］", {{0, TAG_BOLD}, {2, 0}, {8, 0}}},
        // A second region while one is open is refused, and so is the close of bold.
        {"jis", "＿※《《１》》＿※《《２》》※＿", {{0, TAG_REGION1}, {14, 0}, {28, 0}}},
        // JIS readings only right after "＿＾".
        {"jis", "（＿＾漢（かん）＾＿）", {{0, 0}, {2, TAG_RUBYBASE}, {8, TAG_RUBY}, {14, C(TAG_RUBY)}, {16, C(TAG_RUBYBASE)}, {20, 0}}},
        // Going back to the last tag's start forgets the open region.
        {"jis", "＿※《《１》》", {{0, TAG_REGION1}, {0, TAG_REGION1}}},
    };
    for (const SCAN& s : scans) {
        SCOPED_TRACE(std::string(s.note) + ": " + s.u8);
        HTEXT t = text(sj(s.u8), note(s.note));
        ASSERT_EQ(tag_scan_to(t, nullptr), 1);
        for (const STEP& st : s.steps) EXPECT_EQ(tag_scan(t, at(t, st.off), nullptr), st.kind) << st.off;
    }
    EXPECT_EQ(tag_scan_to(nullptr, nullptr), 0);
    EXPECT_EQ(tag_scan_to(text("x", 0, 0, 0, true), nullptr), 0);
}

TEST_F(TagRecTest, ScanRegionsAndTheSwitchedOffState) {
    // Rule regions and non-ruby tags are refused inside a numbered region; flag 16 lets ruby in.
    HTEXT t = text(sj("＿※《《１》》＿＾（＿※"), 854, F0);
    tag_scan_to(t, nullptr);
    EXPECT_EQ(tag_scan(t, at(t, 0), nullptr), TAG_REGION1);
    EXPECT_EQ(tag_scan(t, at(t, 14), nullptr), 0u);
    HTEXT r = text(sj("＿※《《１》》＿＾（"), 854, F0 | F16);
    tag_scan_to(r, nullptr);
    EXPECT_EQ(tag_scan(r, at(r, 0), nullptr), TAG_REGION1);
    EXPECT_EQ(tag_scan(r, at(r, 14), nullptr), TAG_RUBYBASE);
    EXPECT_EQ(tag_scan(r, at(r, 18), nullptr), TAG_RUBY);
    // Switched off until the next tag_scan_to.
    r->style->scanflags |= 1;
    EXPECT_EQ(tag_scan(r, at(r, 0), nullptr), 0u);
    tag_scan_to(r, nullptr);
    EXPECT_EQ(tag_scan(r, at(r, 0), nullptr), TAG_REGION1);
}

TEST_F(TagRecTest, ScanToPrimesUpToThePosition) {
    HTEXT t = text(sj("あ［＃太字］い\r\n［＃傍点］"), note("bracket"));
    // A tag that reaches over the position leaves it inside the pending tag.
    ASSERT_EQ(tag_scan_to(t, at(t, 6)), 1);
    EXPECT_EQ(tag_scan(t, at(t, 6), nullptr), 0u);
    tag_scan_to(t, at(t, 2));
    int64_t n = 0;
    EXPECT_EQ(tag_scan(t, at(t, 2), &n), TAG_BOLD);
    EXPECT_EQ(n, 10);
    // A position on the second line primes from that line's start.
    tag_scan_to(t, at(t, 16));
    EXPECT_EQ(tag_scan(t, at(t, 16), &n), TAG_DOTS);
}

TEST_F(TagRecTest, EntryPointsWithoutStyleOrText) {
    HTEXT plain = text("\"pic.png\"", 0, 0, 0, true);
    EXPECT_EQ(tag_at(plain, at(plain), nullptr), 0u);
    EXPECT_EQ(tag_recognise_text(nullptr, "x", nullptr, nullptr), 0u);
    EXPECT_EQ(tag_recognise_view(nullptr, "\"a.png\"", nullptr), 0u);
    EXPECT_EQ(tag_recognise(nullptr, "\"a.png\"", nullptr, nullptr, nullptr), 0u);
    int64_t n = 0;
    HTEXT b = text(sj("［＃太字］"), note("bracket"));
    EXPECT_EQ(tag_at(b, at(b), &n), TAG_BOLD);
    EXPECT_EQ(n, 10);
}

TEST_F(TagRecTest, KindFunctions) {
    EXPECT_EQ(style_underscore_index(C(TAG_BOLD)), TAG_BOLD);
    EXPECT_EQ(style_underscore_index(TAG_BOLD), 0u);
    EXPECT_EQ(style_underscore_index(TAG_FIRSTCLOSE - 1), 0u);
    for (uint32_t k : {4130u, 8018u, 26162u, 20472686u, 20482010u, 1862u}) EXPECT_EQ(tag_is_line_kind(k), 1) << k;
    for (uint32_t k : {2u, 136u, C(1862), 0u}) EXPECT_EQ(tag_is_line_kind(k), 0) << k;
    struct DC {
        uint32_t kind;
        int cls, pair;
    };
    const DC dcs[] = {{8018, 12, 0},  {2, 10, 0},          {668, 10, 0},  {136, 13, 1}, {4360, 13, 1},
                      {C(144), 14, 2}, {C(4360), 14, 2}, {C(2), 11, 0}, {3035, 11, 0}};
    for (const DC& d : dcs) {
        int pair = -1;
        EXPECT_EQ(tag_draw_class(nullptr, d.kind, &pair), d.cls) << d.kind;
        EXPECT_EQ(pair, d.pair) << d.kind;
    }
    HTEXT b = text(sj("｜《》x"), note("jtext"));
    EXPECT_EQ(style_is_ruby_mark(b->style, at(b, 0)), 1);
    EXPECT_EQ(style_is_ruby_mark(b->style, at(b, 4)), 1);
    EXPECT_EQ(style_is_ruby_mark(b->style, at(b, 6)), 0);
    EXPECT_EQ(style_is_ruby_mark(text(sj("｜"), note("jis"))->style, sj("｜").c_str()), 0);
}

TEST_F(TagRecTest, FullWidthNumbers) {
    struct FW {
        std::string u8;
        int after, value;
    };
    const FW cases[] = {
        {"ここから２字下げ、折り返して３字下げ", 0, 2}, {"ここから２字下げ、折り返して３字下げ", 1, 3},
        {"ここから１２字下げ", 0, 12},                   {"地から３字上げ", 0, 0},
        {"地から３字上げ", 1, 3},                        {"字下げ", 0, 0},
        {"字下げ", 1, 0},                                {"12字", 0, 0},
    };
    for (const FW& c : cases) {
        std::string s = sj(c.u8);
        EXPECT_EQ(tag_fw_number(s.c_str(), int64_t(s.size()), c.after), c.value) << c.u8 << " " << c.after;
    }
    std::string s = sj("１２３");
    EXPECT_EQ(tag_fw_number(s.c_str(), 3, 0), 1);  // a digit cut by the range does not count
}

TEST_F(TagRecTest, WordRunsLoseTheTagsThatEndThem) {
    HTEXT t = text(sj("漢字［＃太字］｜［＃傍点］x"), note("bracket"));
    EXPECT_EQ(text_tagtrim(t, 0, 14), 4);   // "漢字" and the bold tag
    EXPECT_EQ(text_tagtrim(t, 0, 26), 16);  // "｜" before no reading is text: only the last tag goes
    EXPECT_EQ(text_tagtrim(t, 0, 27), 27);  // ends in "x"
    EXPECT_EQ(text_tagtrim(t, 0, 10), 10);  // the tag reaches past the run
    EXPECT_EQ(text_tagtrim(text("ab", 0, 0, 0, true), 0, 2), 2);
    EXPECT_EQ(text_tagtrim(nullptr, 0, 2), 0);
}

TEST_F(TagRecTest, LinkTextOfAView) {
    auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->text = text("\"-w(3) a.png\" \"b.txt\"", note("bracketlinks"));
    HTEXT r = tag_link_text(v, at(v->text));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(field(r, TAGA_TARGET), "a.png");
    EXPECT_EQ(field(r, id_pack("w")), "3");
    text_free(r);
    EXPECT_EQ(tag_link_text(v, at(v->text, 14)), nullptr);
    int64_t n = 0;
    EXPECT_EQ(tag_recognise_view(v, at(v->text), &n), TAG_FILELINK);
    EXPECT_EQ(n, 13);
    EXPECT_EQ(tag_link_text(nullptr, "\"a.png\""), nullptr);
    mem_free(v);
}

// Random bytes (valid and broken Shift-JIS, control bytes, lone lead bytes at the very end)
// recognised at every position under every notation: nothing reads past the text (the
// sanitizers watch) and no length reaches past its end; link finding likewise.
TEST_F(TagRecTest, RandomBytesAtEveryPosition) {
    std::mt19937 rng(17);
    const std::string pieces[] = {sj("［＃"), sj("］"), sj("《"), sj("》"), sj("｜"), sj("＼"), sj("＿"), sj("※"),
                                  sj("（"), sj("¶《《"), sj("終わり"), "\x1F", "\x1E", "\x1D", "\"", "[[file:", "]]",
                                  "`<text:", ">`", "<.", "http://", "|", "\r\n", "\x81", "\xE0", "\x80", "a.png", " "};
    std::vector<NOTE> all = notations();
    all.push_back({"markup+", 86893561, F0 | F1 | F2 | F3 | F4 | F5 | F16 | F17});
    all.push_back({"kakuyomu+", 514929, F0 | F3 | F4 | F5 | F17});
    for (int round = 0; round < 300; round++) {
        std::string s;
        int parts = int(rng() % 24);
        for (int i = 0; i < parts; i++) {
            if (rng() % 3) s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
            else s += char(rng() % 256);
        }
        if (rng() % 2) s += char(0x81 + rng() % 30);  // a lead byte alone at the end
        for (const NOTE& n : all) {
            HTEXT t = text(s, n, round % 2 ? 21 : 0);
            const char* p = at(t);
            int64_t len = text_len(t);
            tag_scan_to(t, nullptr);
            for (int64_t i = 0; i < len; i++) {
                int64_t k = 0;
                HTEXT attrs = text_new();
                if (tag_recognise(t->style, p + i, &k, t, attrs)) {
                    ASSERT_LE(i + k, len) << n.name << " at " << i;
                }
                text_free(attrs);
                if (tag_scan(t, p + i, &k)) {
                    ASSERT_LE(i + k, len) << n.name << " at " << i;
                }
                if (const char* l = syn_find_link(t, text_physpos(t, i), &k, nullptr, round % 3)) {
                    ASSERT_LE(text_ptrlog(t, l) + k, len) << n.name << " link at " << i;
                }
            }
            text_free(t);
            texts.pop_back();
        }
    }
}

}  // namespace
