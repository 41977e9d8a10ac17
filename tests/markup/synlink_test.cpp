// Link finding: URLs and mail addresses with their end rule, quoted names of files beside the
// text, tag targets and inline link tags, field links, and the macro entry.
#include <filesystem>
#include <fstream>
#include <string>

#include "base/mem.h"
#include "text/path.h"
#include "text/text.h"
#include "markup/synlink.h"
#include "tests/markup/tagfixture.h"
#include "text/textline.h"
#include "view/dizaro.h"

using namespace tagtest;

namespace {

class SynLinkTest : public TagTest {
public:
    struct LINK {
        int64_t start, len;  // start -1: none
        uint32_t kind;
        bool operator==(const LINK& o) const { return start == o.start && len == o.len && kind == o.kind; }
    };
    // The link at the logical position; its start as a logical position.
    LINK find(HTEXT t, int64_t pos, int opts = 0) {
        int64_t len = -7;
        uint32_t kind = 7;
        at(t);
        const char* p = syn_find_link(t, pos < 0 ? pos : text_physpos(t, pos), &len, &kind, opts);
        if (!p) {
            EXPECT_EQ(len, -7);  // untouched
            EXPECT_EQ(kind, 7u);
            return {-1, 0, 0};
        }
        return {text_ptrlog(t, p), len, kind};
    }
};

std::ostream& operator<<(std::ostream& o, const SynLinkTest::LINK& l) {
    return o << "{" << l.start << ", " << l.len << ", " << l.kind << "}";
}

TEST_F(SynLinkTest, UrlsAndMailAddresses) {
    struct CASE {
        std::string u8;
        int64_t pos;
        int opts;
        LINK want;
    };
    const CASE cases[] = {
        {"see http://a.jp/x（注）y end", 8, 0, {4, 20, LINK_URL}},      // matched brackets belong to it
        {"http://a.jp/x）y", 3, 0, {0, 13, LINK_URL}},                  // an unmatched close ends it
        {"http://a.jp/x　y", 3, 0, {0, 13, LINK_URL}},                  // so does an ideographic space
        {"http://a.jp/x,y z", 0, 0, {0, 15, LINK_URL}},                 // "," stays in a URL
        {"mail me@ex.jp, ok", 6, 0, {5, 8, LINK_MAIL}},                 // and ends an address
        {"http://u@a.jp x", 2, 0, {0, 13, LINK_MAIL}},                  // an at sign after "://"
        {"go http://a.jp now", 14, 0, {3, 11, LINK_URL}},               // the end is inclusive
        {"go http://a.jp now", 15, 0, {-1, 0, 0}},
        {"go http://a.jp now", 1, 0, {-1, 0, 0}},
        {"go http://a.jp now", 0, SYNL_ANYWHERE, {3, 11, LINK_URL}},
        {"http://a.jp/x y", 0, SYNL_SCHEME, {0, 13, LINK_URL}},
        {"ab://x", 0, SYNL_SCHEME, {0, 6, LINK_URL}},
        {"httpa.jp", 0, SYNL_SCHEME, {-1, 0, 0}},
        {"://a", 0, SYNL_SCHEME, {-1, 0, 0}},
        {"plain text", 3, 0, {-1, 0, 0}},
        {"日本語http://a.jp", 8, 0, {6, 11, LINK_URL}},
        {"x\r\nhttp://a.jp", 0, SYNL_ANYWHERE, {-1, 0, 0}},  // another line
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.u8 + " @" + std::to_string(c.pos));
        HTEXT t = text(sj(c.u8), 0, 0, 0, true);
        EXPECT_EQ(find(t, c.pos, c.opts), c.want);
    }
    EXPECT_EQ(find(text("x", 0, 0, 0, true), -1), (LINK{-1, 0, 0}));
    EXPECT_EQ(syn_find_link(nullptr, 0, nullptr, nullptr, 0), nullptr);
}

TEST_F(SynLinkTest, UrlEndRule) {
    const std::string s = "a.jp/p?q=1,2@x.jp,rest";
    int mail = 0;
    const char* e = syn_url_end(s.c_str(), s.c_str() + s.size(), &mail);
    EXPECT_EQ(e - s.c_str(), 17);  // the "," after the at sign ends it
    EXPECT_EQ(mail, 1);
    const std::string k = sj("a（b（c）d）e）f");
    mail = 0;
    EXPECT_EQ(syn_url_end(k.c_str(), k.c_str() + k.size(), &mail) - k.c_str(), 13);  // the third "）"
    // A character that would cross the end is left out.
    const std::string cut = "ab" + sj("日");
    EXPECT_EQ(syn_url_end(cut.c_str(), cut.c_str() + 3, nullptr) - cut.c_str(), 2);
}

TEST_F(SynLinkTest, QuotedFilesBesideTheText) {
    std::ofstream(root / "note.txt") << "x";
    HTEXT t = text("open \"note.txt\" or \"gone.txt\" now", 0, 0, 0, true);
    file_in_root(t, "doc.txt");
    EXPECT_EQ(find(t, 6), (LINK{6, 8, LINK_QUOTEDFILE}));
    EXPECT_EQ(find(t, 13), (LINK{6, 8, LINK_QUOTEDFILE}));
    EXPECT_EQ(find(t, 14), (LINK{-1, 0, 0}));  // the closing quote
    EXPECT_EQ(find(t, 21), (LINK{-1, 0, 0}));  // no such file
    EXPECT_EQ(find(t, 0, SYNL_ANYWHERE), (LINK{6, 8, LINK_QUOTEDFILE}));
    const char* p = at(t);
    EXPECT_EQ(syn_quoted_file(t, p, p + 6, 0), p + 14);
    EXPECT_EQ(syn_quoted_file(t, p, p + 5, 0), nullptr);  // not after a quote
    EXPECT_EQ(syn_quoted_file(t, p + 6, p + 6, 0), nullptr);  // at the line start

    // Without a file the name is resolved from "/".
    std::string abs = (root / "note.txt").string();
    HTEXT free_text = text("\"" + abs + "\" \"note.txt\"", 0, 0, 0, true);
    EXPECT_EQ(find(free_text, 1), (LINK{1, int64_t(abs.size()), LINK_QUOTEDFILE}));
    // Beyond that name the whole line is a file reference: it starts with an existing path.
    EXPECT_EQ(find(free_text, int64_t(abs.size()) + 4),
              (LINK{0, int64_t(abs.size()) + 13, LINK_FILEREF}));
    HTEXT r = syn_link_path(free_text, "x.txt");
    EXPECT_EQ(std::string(text_cstr(r)), "/x.txt");
    text_free(r);
}

TEST_F(SynLinkTest, DoubledBackslashesAreReducedFirst) {
    HTEXT t = text("", 0, 0, 0, true);
    file_in_root(t, "doc.txt");
    HTEXT a = syn_link_path(t, "sub\\\\x.txt");
    HTEXT b = text_newstr((root / "doc.txt").string().c_str());
    path_join(b, "sub\\x.txt");
    EXPECT_EQ(std::string(text_cstr(a)), std::string(text_cstr(b)));
    text_free(a);
    text_free(b);
}

TEST_F(SynLinkTest, TagTargetsAndInlineLinkTags) {
    NOTE ctl = note("control");
    // A link-mark tag sets the target after it.
    HTEXT t = text("\x1F" "CMD\x1E" "go(1) x", ctl);
    EXPECT_EQ(find(t, 5), (LINK{5, 5, LINK_TAGTARGET}));
    EXPECT_EQ(find(t, 7), (LINK{5, 5, LINK_TAGTARGET}));
    EXPECT_EQ(find(t, 2), (LINK{0, 5, LINK_TAG4360}));  // inside the tag itself
    HTEXT closed = text("\x1F" "CMD\x1E" "a\x1F/CMD\x1E" " b", ctl);
    EXPECT_EQ(find(closed, 12), (LINK{-1, 0, 0}));
    HTEXT u = text("\x1F" "U\x1E" ".name(x) y", ctl);
    EXPECT_EQ(find(u, 4), (LINK{3, 5, LINK_TAGTARGET}));  // after underline: letters, digits and "."
    HTEXT a = text("x\x1F" "A\x1D" "h=1\x1E" "y", ctl);
    EXPECT_EQ(find(a, 3), (LINK{1, 7, LINK_TAG1}));
    EXPECT_EQ(find(a, 0, SYNL_ANYWHERE), (LINK{1, 7, LINK_TAG1}));
    HTEXT open = text("x\x1F" "A", 0, 0, 0, true);  // no style, no 0x1E: to the line end
    EXPECT_EQ(find(open, 2), (LINK{1, 2, LINK_TAG1}));
}

TEST_F(SynLinkTest, FieldLinksOfAView) {
    HTEXT t = text("\x1F" "A\x1E" "key:value\tmore", note("control"));
    auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->text = t;
    EXPECT_EQ(find(t, 5), (LINK{-1, 0, 0}));  // the view does not show field links
    t->view = v;
    v->fieldlinks = 1;
    EXPECT_EQ(find(t, 5), (LINK{3, 9, LINK_FIELD}));
    EXPECT_EQ(find(t, 14), (LINK{-1, 0, 0}));  // after the first TAB
    t->view = nullptr;
    mem_free(v);
}

TEST_F(SynLinkTest, MacroFunction) {
    HTEXT t = text("go http://a.jp now", 0, 0, 0, true);
    text_setcur(t, 5);
    HTEXT out = text_new();
    texts.push_back(out);
    EXPECT_EQ(syn_macro_link(t, out, 0), uint32_t(LINK_URL));
    EXPECT_EQ(std::string(text_cstr(out)), "http://a.jp");
    text_setcur(t, 0);
    EXPECT_EQ(syn_macro_link(t, out, 0), 0u);
    EXPECT_EQ(syn_macro_link(t, out, 572051), 0u);  // no markup link without an HTML view
    EXPECT_EQ(syn_macro_link(t, out, 5), 0u);
    EXPECT_EQ(syn_macro_link(nullptr, out, 0), 0u);
}

}  // namespace
