// One paragraph as XHTML: ruby in the notations, implied bases, the export escapes, the plain
// and e-book forms of single tags.
#include <gtest/gtest.h>

#include <string>

#include "cp932.h"
#include "html/xhtml.h"
#include "markup/styletype.h"
#include "markup/tagnote.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "settings/stylefixture.h"
#include "text/text.h"
#include "text/textstr.h"

namespace {
using testcp932::from_utf8;
using testcp932::to_utf8;

class Xhtml : public styletest::StyleTest {
protected:
    RECID type(const char* name, uint32_t notation) {
        return add(CFGKIND_FILE, name, [&](HTEXT r) { rec_setint(r, TYPE_NOTATION, int32_t(notation)); });
    }
    HTEXT doc(const std::string& u8, const RECID* id) {
        HTEXT t = text_newdoc();
        const std::string s = from_utf8(u8);
        if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
        text_rewind(t);
        if (id) style_assign(t, id, nullptr);
        return t;
    }
    std::string render(HTEXT t, uint32_t options, HTEXT state = nullptr) {
        HTEXT o = text_new();
        html_para_to_xhtml(o, 0, text_len(t), t, options, state);
        std::string r = to_utf8(text_string(o));
        text_free(o);
        return r;
    }
};

TEST_F(Xhtml, RubyInEachNotation) {
    const RECID bracket = type("bracket", NOTATION_BRACKET);
    struct Case {
        const char* src;
        uint32_t options;
        const char* want;
    } cases[] = {
        {"漢字《かんじ》です", XH_JISRUBY, "＿＾漢字（かんじ）＾＿です"},
        {"かな《よみ》", XH_JISRUBY, "かな《よみ》"},
        {"漢字《かんじ》", XH_AOZORA, "漢字《かんじ》"},
        {"山｜川《かわ》", XH_AOZORA, "山｜川《かわ》"},
        {"あ｜川《かわ》", XH_AOZORA, "あ川《かわ》"},
        {"漢字《かんじ》", 0, "<ruby>漢字<rt>かんじ</rt></ruby>"},
    };
    for (const Case& c : cases) {
        HTEXT t = doc(c.src, &bracket);
        EXPECT_EQ(render(t, c.options), c.want) << c.src << " " << c.options;
        text_free(t);
    }
    // A text without a type is copied byte for byte.
    HTEXT t = doc("a<b>漢字《かんじ》", nullptr);
    EXPECT_EQ(render(t, 0), "a<b>漢字《かんじ》");
    text_free(t);
}

TEST_F(Xhtml, ExportEscapesAndBlanks) {
    HTEXT t = doc("a\"&<>b  c   d", nullptr);
    HTEXT state = text_new();
    EXPECT_EQ(render(t, XH_EXPORT, state), "a&quot;&amp;&lt;&gt;b &nbsp;c &nbsp; d");
    text_free(state);
    text_free(t);
}

TEST_F(Xhtml, SingleTagForms) {
    char b[32];
    struct Case {
        uint32_t kind;
        const char* want;
    } plain[] = {
        {TAG_BOLD, "<b>"},         {tag_close(TAG_BOLD), "</b>"}, {TAG_RUBYBASE, "<ruby>"},
        {TAG_RUBY, "<rt>"},        {907250, "<span>"},            {tag_close(25396), "</sup>"},
        {TAG_PAGEBREAK, ""},
    };
    for (const Case& c : plain) {
        xhtml_inline_tag(c.kind, b);
        EXPECT_STREQ(b, c.want) << c.kind;
    }
    auto mark = [](uint32_t kind, uint32_t options) {
        HTEXT o = text_new();
        xhtml_mark(o, kind, options);
        std::string r = to_utf8(text_string(o));
        text_free(o);
        return r;
    };
    EXPECT_EQ(mark(TAG_BOLD, XH_EBOOK), "<span class=\"bold\">");
    EXPECT_EQ(mark(tag_close(92), XH_EBOOK), "</span>");
    EXPECT_EQ(mark(19436786, XH_EBOOK), "<span class=\"kunten\">上レ</span>");
    EXPECT_EQ(mark(TAG_ITALIC, XH_EBOOK | XH_JISRUBY), "");
    EXPECT_EQ(mark(tag_close(TAG_RUBYBASE), XH_AOZORA), "");
}

}  // namespace
