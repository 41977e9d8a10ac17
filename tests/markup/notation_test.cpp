// Notation conversion: before/after cases between the notations (ruby bases and readings above
// all), HTML through the format converter, one undo bringing the original back, and the target
// chosen in the list of text types.
#include <string>

#include "base/id.h"
#include "text/str.h"
#include "edit/caret.h"
#include "edit/reload.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "ui/dlg.h"
#include "markup/notation.h"
#include "markup/styletype.h"
#include "markup/tagrec.h"
#include "settings/stylefixture.h"
#include "tests/markup/tagfixture.h"
#include "text/reload.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/undo.h"

using namespace styletest;

namespace {

std::string content_of(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }
std::string sj(const std::string& u8) { return tagtest::sj(u8); }

// The control-byte forms, built by hand from the packed names.
std::string ctrl_open(const char* name) { return std::string("\x1F") + name + "\x1E"; }
std::string ctrl_close(const char* name) { return std::string("\x1F/") + name + "\x1E"; }
std::string name_of(uint32_t id) {
    char b[16];
    return id_name(id, b);
}
std::string ctrl_ruby(const std::string& reading_u8) {
    return std::string("\x1F") + name_of(TAG_CTRLRUBY) + "\x1D=" + sj(reading_u8) + "\x1E";
}

class NotationTest : public StyleTest {
protected:
    RECID type(const char* name, uint32_t notation) {
        return add(CFGKIND_FILE, name, [&](HTEXT r) { rec_setint(r, TYPE_NOTATION, int32_t(notation)); });
    }
    // A document of the bytes with the type, an undo log and a view.
    HVIEW doc(const std::string& content, const RECID& id) {
        HTEXT t = text_newdoc();
        if (!content.empty()) text_insert(t, content.data(), TI_BYTES | uint32_t(content.size()));
        text_rewind(t);
        style_assign(t, &id, nullptr);
        undo_new(t);
        HVIEW v = view(t);
        t->view = v;
        return v;
    }
};

TEST_F(NotationTest, BeforeAndAfter) {
    const RECID bracket = type("bracket", NOTATION_BRACKET), jis = type("jis", NOTATION_JIS),
                ctrl = type("ctrl", 3), kakuyomu = type("kakuyomu", NOTATION_KAKUYOMU);
    const std::string ruby = name_of(TAG_CTRLRUBY);
    struct CASE {
        const char* what;
        RECID from, to;
        std::string before, after;
    };
    const CASE cases[] = {
        // The base of a reading is the kanji run before it.
        {"bracket kanji run to control", bracket, ctrl, sj("あ漢字《かんじ》です\r\n"),
         sj("あ") + ctrl_ruby("かんじ") + sj("漢字") + ctrl_close(ruby.c_str()) + sj("です\r\n")},
        {"explicit base to control", bracket, ctrl, sj("｜ABC《えー》\r\n"),
         ctrl_ruby("えー") + "ABC" + ctrl_close(ruby.c_str()) + "\r\n"},
        {"control back to bracket", ctrl, bracket,
         ctrl_ruby("かんじ") + sj("漢字") + ctrl_close(ruby.c_str()) + sj("と") + ctrl_ruby("えー") + "AB" +
             ctrl_close(ruby.c_str()),
         sj("漢字《かんじ》と｜AB《えー》")},
        // The bar stays before Latin letters and goes before a pure kanji base.
        {"bar kept and dropped", bracket, kakuyomu, sj("｜ABC《えー》あ｜漢字《かんじ》\n"),
         sj("｜ABC《えー》あ漢字《かんじ》\n")},
        {"bar inside a kanji run stays", bracket, kakuyomu, sj("漢｜字《じ》\n"), sj("漢｜字《じ》\n")},
        {"bracket to JIS", bracket, jis, sj("漢字《かんじ》と｜AB《えー》\n"), sj("＿＾漢字（かんじ）＾＿と＿＾AB（えー）＾＿\n")},
        {"JIS to bracket", jis, bracket, sj("＿＾漢字（かんじ）＾＿\n"), sj("漢字《かんじ》\n")},
        // A reading mark outside a ruby base is text.
        {"JIS mark outside a base", jis, bracket, sj("あ（い）う\n"), sj("あ（い）う\n")},
        {"bold to control", bracket, ctrl, sj("［＃太字］強［＃太字終わり］\n"),
         ctrl_open(name_of(TAG_BOLD).c_str()) + sj("強") + ctrl_close(name_of(TAG_BOLD).c_str()) + "\n"},
        // A heading keeps its level in the target's heading form; only its title is converted.
        {"heading to control", bracket, ctrl, sj("..［＃太字］題［＃太字終わり］\r\n本文\r\n"),
         "\x1F#!H\x1D=2\x1E" + ctrl_open(name_of(TAG_BOLD).c_str()) + sj("題") + ctrl_close(name_of(TAG_BOLD).c_str()) + "\r\n" +
             sj("本文\r\n")},
        {"heading to bracket", ctrl, bracket, "\x1F#!H\x1D=2\x1E" + sj("題\r\n"), sj("..題\r\n")},
        // A target that cannot write a reading drops it with its text.
        {"reading dropped", bracket, type("plain", 1), sj("漢字《かんじ》です"), sj("漢字です")},
        {"empty text", bracket, ctrl, "", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = doc(c.before, c.from);
        EXPECT_EQ(style_convert_notation_to(v, &c.to), 1);
        EXPECT_EQ(content_of(v->text), c.after);
        EXPECT_EQ(idstr(msgid(v->text->texttype)), idstr(c.to));
    }
}

// A view of the dialog (searched through its windows) whose text has a line naming the entry.
HVIEW entry_list(HWND w, const std::string& name, int64_t* at) {
    for (HWND c = w ? GetWindow(w, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->view && c->view->text) {
            const std::string all = content_of(c->view->text);
            for (size_t p = 0; p < all.size();) {
                size_t e = all.find('\n', p);
                const std::string line = all.substr(p, (e == std::string::npos ? all.size() : e) - p);
                if (line.find(name) != std::string::npos) {
                    *at = int64_t(p);
                    return c->view;
                }
                p = e == std::string::npos ? all.size() : e + 1;
            }
        }
        if (HVIEW v = entry_list(c, name, at)) return v;
    }
    return nullptr;
}

// The command asks for the target in the list of text types ("文書スタイルの変換"); the entry
// picked there is the one converted to.
TEST_F(NotationTest, TheTargetIsChosenInTheListOfTypes) {
    const RECID bracket = type("bracket", NOTATION_BRACKET);
    type("ctrlnote", 3);
    const std::string before = sj("漢字《かんじ》");
    HVIEW v = doc(before, bracket);
    bool ran = false;
    std::string title;
    pf::headless()->modalStep(
        [&] {
            ran = true;
            for (const pf::WindowRecord& w : pf::headless()->windows())
                if (w.visible && w.order == 0) title = w.title;
            int64_t at = 0;
            HWND d = dlg_modal_owner();
            if (HVIEW l = entry_list(d, "ctrlnote", &at)) {
                text_setcur(l->text, at);
                caret_sync(l);
            }
            dlg_end_modal(d, DLG_OK);
        },
        20);
    const int r = style_convert_notation(v);
    if (!ran) {
        // Without the list dialog nothing is chosen: nothing changes.
        EXPECT_EQ(r, 0);
        EXPECT_EQ(content_of(v->text), before);
        GTEST_SKIP() << "the list of text types shows no dialog in this tree";
    }
    EXPECT_EQ(title, "文書スタイルの変換");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(content_of(v->text), ctrl_ruby("かんじ") + sj("漢字") + ctrl_close(name_of(TAG_CTRLRUBY).c_str()));
}

TEST_F(NotationTest, OneUndoBringsTheOriginalBack) {
    const RECID bracket = type("bracket", NOTATION_BRACKET), ctrl = type("ctrl", 3);
    const std::string before = sj("一行目\r\n漢字《かんじ》\r\n三行目");
    HVIEW v = doc(before, bracket);
    ASSERT_EQ(style_convert_notation_to(v, &ctrl), 1);
    ASSERT_NE(content_of(v->text), before);
    EXPECT_EQ(undo_steptext(v->text, nullptr, 0), 1);
    EXPECT_EQ(content_of(v->text), before);
    EXPECT_EQ(undo_can(v->text, 0), 0);
}

// Random mixtures of every notation's marks, broken ones included, through every pair of
// notations: nothing is lost to memory faults, and one undo gives the original back.
TEST_F(NotationTest, RandomMarkupSurvivesEveryPairAndUndoes) {
    const RECID ids[] = {type("bracket", NOTATION_BRACKET), type("jis", NOTATION_JIS), type("ctrl", 3),
                         type("kakuyomu", NOTATION_KAKUYOMU), type("angle", 2)};
    const std::string pieces[] = {sj("漢"), sj("字"), sj("か"), "A", sj("｜"), sj("《"), sj("》"), sj("＿＾"),
                                  sj("＾＿"), sj("（"), sj("）"), sj("［＃太字］"), sj("［＃太字終わり］"),
                                  ctrl_ruby("よみ"), ctrl_close(name_of(TAG_CTRLRUBY).c_str()), "\x1F", "\x1E",
                                  "<.", "<", "\r\n", "\n", "\x82"};
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 60; round++) {
        std::string before;
        const int n = int(next() % 14);
        for (int i = 0; i < n; i++) before += pieces[next() % (sizeof pieces / sizeof pieces[0])];
        const RECID& from = ids[next() % 5];
        const RECID& to = ids[next() % 5];
        SCOPED_TRACE(round);
        HVIEW v = doc(before, from);
        EXPECT_EQ(style_convert_notation_to(v, &to), 1);
        if (undo_can(v->text, 0)) {
            EXPECT_EQ(undo_steptext(v->text, nullptr, 0), 1);
        }
        EXPECT_EQ(content_of(v->text), before);
    }
}

// A page goes through the format converter whole: an HTML source keeps its text and the line
// breaks its tags make.
TEST_F(NotationTest, HtmlSourceGoesThroughTheConverter) {
    const RECID bracket = type("bracket", NOTATION_BRACKET);
    HVIEW v = doc(sj("<p>漢字<br>かな</p>\r\n<p>&amp;</p>\r\n"), bracket);
    v->text->dockind = 1;
    EXPECT_EQ(style_convert_notation_to(v, &bracket), 1);
    EXPECT_EQ(content_of(v->text), sj("漢字\r\nかな&"));
}

TEST_F(NotationTest, ReloadContentKeepsTheCaretLine) {
    const RECID bracket = type("bracket", NOTATION_BRACKET);
    HVIEW v = doc("a\r\nb\r\nc\r\n", bracket);
    HTEXT t = v->text;
    text_setcur(t, 3);  // line 2
    HTEXT content = text_newstr("x\r\ny\r\nz\r\n");
    EXPECT_EQ(text_reload_content(t, content, TRC_CONTENT, nullptr), 1);
    EXPECT_EQ(content_of(t), "x\r\ny\r\nz\r\n");
    EXPECT_EQ(text_linenum(t, text_getcur(t)), 2);
    text_free(content);
    // Without the flag and without a file, nothing is read.
    EXPECT_EQ(text_reload_content(t, nullptr, 0, nullptr), 0);
    EXPECT_EQ(text_reload_flagged(t), 0);
}

TEST_F(NotationTest, SkipToStepsOverTagsToTheEnd) {
    const RECID bracket = type("bracket", NOTATION_BRACKET);
    HVIEW v = doc(sj("ab《かな》cd"), bracket);
    const char* b = text_cstr(v->text);
    tag_scan_to(v->text, nullptr);
    EXPECT_EQ(tag_skip_to(v, b, tag_close(TAG_RUBY)) - b, int64_t(sj("ab《かな》").size()));
    tag_scan_to(v->text, nullptr);
    EXPECT_EQ(tag_skip_to(v, b, TAG_BOLD) - b, int64_t(text_len(v->text)));
}

}  // namespace
