// The Markdown commands through the view command executor: the text before (cursor "@",
// selection "^" to "@"), the command, the text after; dialogs answered by script, the system
// opener and message boxes recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cp932.h"
#include "edit/editfixture.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "host/wnd.h"
#include "tests/html/keyanswer.h"
#include "ui/tip.h"
#include "markdown/css.h"
#include "markdown/mdcmd.h"
#include "settings/prefs.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "platform/headless.h"
#include "text/linetab.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/msgbox.h"
#include "mail/opendlg.h"
#include "ui/statmsg.h"
#include "text/recfield.h"
#include "text/rec.h"

namespace {
using testcp932::from_utf8;
using testcp932::to_utf8;
using keyanswer::keys;
using keyanswer::type;

constexpr uint8_t MD = 14, JTEXT = 21;

class MdCmd : public edittest::EditTest {
protected:
    std::vector<std::string> boxes;
    keyanswer::Live live;
    uint32_t html2f = 0;
    void SetUp() override {
        EditTest::SetUp();
        html2f = cfg_prefs.html2f;
        cfg_prefs.html2f = HTML2F_OPEN;
        msgbox_capture(&boxes);
        live.start();
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        cfg_prefs.html2f = html2f;
        EditTest::TearDown();
        live.stop();
    }
    // A view of the kind on the UTF-8 lines, the cursor at "@", a selection from "«".
    HVIEW view_of(std::string u8, uint8_t kind = MD) {
        const std::string mark = "\u00ab";
        size_t anchor = u8.find(mark);
        if (anchor != std::string::npos) u8.erase(anchor, mark.size());
        size_t at = u8.find('@');
        if (at != std::string::npos) u8.erase(at, 1);
        if (anchor != std::string::npos && at != std::string::npos && anchor > at) anchor--;
        auto offset = [&](size_t u) {  // CRLF internal-code bytes before the UTF-8 offset
            const std::string b = from_utf8(u8.substr(0, u));
            int64_t n = int64_t(b.size());
            for (char c : b) n += c == '\n';
            return n;
        };
        const int64_t cat = at == std::string::npos ? 0 : offset(at);
        const int64_t can = anchor == std::string::npos ? -1 : offset(anchor);
        std::string crlf;
        for (char c : from_utf8(u8)) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        HVIEW v = edit_view(crlf, 0, false);
        HTEXT t = v->text;
        t->dockind = kind;
        t->mddialect = 2;
        t->notypeauto = 1;
        TEXTSTYLE st{};
        st.notation = kind == MD ? NOTATION_MARKDOWN : 17736644;
        st.flags = kind == MD ? (1u << STYLEF_MDDIALECT_SHIFT) : 8;
        t->style = style_copy(&st);
        text_linetabinit(t);
        text_setcur(t, cat);
        caret_sync(v);
        if (can >= 0) sel_set_range(v, cat, can);
        return v;
    }
    static std::string shown(HVIEW v) {
        std::string s = text_string(v->text);
        if (v->selmode && sel_start(v) != sel_end(v)) {
            s.insert(size_t(sel_end(v)), "@");
            s.insert(size_t(sel_start(v)), "\x01");
        } else {
            s.insert(size_t(text_getcur(v->text)), "@");
        }
        std::string r;
        for (char c : to_utf8(s))
            if (c != '\r') r += c;
        if (const size_t a = r.find('\x01'); a != std::string::npos) r.replace(a, 1, "\u00ab");
        return r;
    }
};

TEST_F(MdCmd, EditsAsData) {
    struct {
        const char* before;
        uint8_t kind;
        uint32_t id;
        const char* after;
    } cases[] = {
        {"a «bold@ c\n", MD, 2, "a «**bold**@ c\n"},
        {"a @ c\n", MD, 9, "a *@* c\n"},
        {"ab@\n", MD, 438354, "ab\n***\n@\n"},
        {"x[^3] y[^1]@\n\n# Next\n", MD, 10751045, "x[^3] y[^1][^4]\n\n[^4]: @\n# Next\n"},
        {"text@\n", MD, 10751045, "text[^1]\n\n[^1]: @\n"},  // parted from the paragraph
        {"a[^1]@\n\n[^1]: one\n", MD, 10751045, "a[^1][^2]\n\n[^1]: one\n[^2]: @\n"},
        {"a[^3] b[^1]\n\n[^3]: three\n[^1]: one\n@", MD, 387170401, "a[^1] b[^2]\n\n[^1]: three\n[^2]: one\n@"},
        {"see [^2]@ here\n[^2]: note\n", MD, 386805940, "see [^2] here\n@[^2]: note\n"},
        {"see [^2] here\n[^2]:@ note\n", MD, 386805940, "see @[^2] here\n[^2]: note\n"},
        {"@a [^1] b [^2]\n", MD, 386972228, "a @[^1] b [^2]\n"},
        {"one@\ntwo\n", MD, 207206300, "one@{#rem:}\ntwo\n"},
        {"«one\ntwo@\nthree\n", MD, 207206300, "«one{#rem:}\ntwo{#rem:}@\nthree\n"},
        {"3. a\n9. b@\nx\n", JTEXT, 30485281, "1. a\n2. b@\nx\n"},
        {"para@\n", MD, 1235482422, "@para\n"},  // the caret back on its line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        HVIEW v = view_of(c.before, c.kind);
        vcmd_exec(v, c.id, 0);
        EXPECT_EQ(shown(v), c.after);
    }
}

TEST_F(MdCmd, RefusalsAndMessages) {
    HVIEW v = view_of("«one\ntwo@\n");
    vcmd_exec(v, 9, 0);
    EXPECT_EQ(shown(v), "«one\ntwo@\n");
    v = view_of("no notes@\n");
    vcmd_exec(v, 386972228, 0);  // nothing found: a status message, the caret stays
    vcmd_exec(v, 386805940, 0);
    EXPECT_EQ(shown(v), "no notes@\n");
    v = view_of("plain@\n", JTEXT);
    vcmd_exec(v, 30485281, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(to_utf8(boxes[0]).find("箇条書きの段落で実行してください。"), std::string::npos);
    v = view_of("untitled@\n");
    vcmd_exec(v, 15724625, 0);  // an image needs the text's file name
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(to_utf8(boxes[1]).find("上書保存して"), std::string::npos);
    EXPECT_EQ(shown(v), "untitled@\n");
}

TEST_F(MdCmd, DialectSwitchesBackAndForth) {
    HVIEW v = view_of("text@\n");
    vcmd_exec(v, 439324022, 0);
    EXPECT_EQ(v->text->mddialect, 1u);
    vcmd_exec(v, 439324022, 0);
    EXPECT_EQ(v->text->mddialect, 2u);
}

TEST_F(MdCmd, PreviewModeDrawsWithTheSheet) {
    // The Markdown-heading kind is read as Markdown once its preview draws with a sheet.
    HVIEW v = view_of("> quote@\n", 22);
    vcmd_exec(v, 612310, 0);
    EXPECT_EQ(v->markdown, 2u);
    EXPECT_TRUE(v->cssdraw & CSSD_ON);
    EXPECT_EQ(v->csslayout, 2u);
    EXPECT_EQ(v->text->dockind, MD);
    ASSERT_NE(v->csspage, nullptr);  // the page record is made at once
    vcmd_exec(v, 912550, 0);
    EXPECT_EQ(v->markdown, 1u);
    EXPECT_EQ(v->cssdraw, 0u);
    EXPECT_EQ(v->csssheet, nullptr);
}

TEST_F(MdCmd, LinkAndRubyDialogs) {
    HVIEW v = view_of("see @ now\n");
    type("t");
    keys({"Down"});
    type("u");
    keys({"Return"});
    vcmd_exec(v, 572051, 0);
    EXPECT_EQ(shown(v), "see «[t](u)@ now\n");
    v = view_of("see «x@ now\n", JTEXT);
    keys({"Down"});
    type("u");
    keys({"Return"});
    vcmd_exec(v, 572051, 0);  // the selection is the title
    EXPECT_EQ(shown(v), "see «｜x《`u》@ now\n");
    v = view_of("漢字@\n", JTEXT);
    keys({"Escape"});
    vcmd_exec(v, 867121, 0);
    EXPECT_EQ(shown(v), "漢字@\n");  // cancelled: nothing
    v = view_of("漢字«題名@\n", JTEXT);
    type("a");
    keys({"Return"});
    vcmd_exec(v, 867121, 0);  // the base follows kanji: a bar marks its start
    EXPECT_EQ(shown(v), "漢字«｜題名《a》@\n");
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

TEST_F(MdCmd, ImageRelativeToTheText) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "mdcmd_img";
    fs::create_directories(dir / "img");
    static std::string chosen, mask;
    chosen = (dir / "img" / "a.png").string();
    HVIEW v = view_of("line@\n");
    tobj_setstr(v->text, TP_FILENAME, (dir / "doc.md").string().c_str());
    FILERPROC old = filer_set_dialog([](HTEXT req, int) {
        mask = rec_getstring(req, FILER_MASK);
        rec_settext(req, FILER_PATH, chosen.c_str());
        return 1;
    });
    vcmd_exec(v, 15724625, 0);
    filer_set_dialog(old);
    EXPECT_EQ(mask, "*.png;*.jpg;*.jpeg;*.gif;*.bmp");
    EXPECT_EQ(shown(v), "![@](img/a.png)\nline\n");
}

TEST_F(MdCmd, WriteHtmlHandsThePageToTheOpener) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "mdcmd_html";
    fs::create_directories(dir);
    for (uint8_t kind : {MD, JTEXT}) {
        SCOPED_TRACE(int(kind));
        HVIEW v = view_of("# Title\n\nsome *text*@\n", kind);
        const std::string name = kind == MD ? "page.md" : "page.txt";
        tobj_setstr(v->text, TP_FILENAME, (dir / name).string().c_str());
        const size_t before = pf::headless()->opened().size();
        vcmd_exec(v, 14387357, 0);
        ASSERT_EQ(pf::headless()->opened().size(), before + 1);
        const std::string uri = pf::headless()->opened().back();
        EXPECT_NE(uri.find(".htm"), std::string::npos) << uri;
    }
    cfg_prefs.html2f = 0;
    HVIEW v = view_of("x@\n");
    tobj_setstr(v->text, TP_FILENAME, (dir / "quiet.md").string().c_str());
    const size_t before = pf::headless()->opened().size();
    vcmd_exec(v, 14387357, 0);
    EXPECT_EQ(pf::headless()->opened().size(), before);  // the setting is off: written only
}

TEST_F(MdCmd, HtmlOutputOptionsAndUploadVariants) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "mdcmd_upload";
    fs::create_directories(dir);
    cfg_prefs.html2f = 0;
    auto page_of = [&](HVIEW v) {
        const size_t n = pf::headless()->opened().size();
        cfg_prefs.html2f = HTML2F_OPEN;
        vcmd_exec(v, 14387357, 0);
        cfg_prefs.html2f = 0;
        if (pf::headless()->opened().size() != n + 1) return std::string();
        std::string uri = pf::headless()->opened().back();
        if (uri.rfind("file://", 0) == 0) uri.erase(0, 7);
        FILE* f = fopen(uri.c_str(), "rb");
        std::string s;
        if (f) {
            char buf[4096];
            for (size_t k; (k = fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, k);
            fclose(f);
        }
        return s;
    };
    // The view's option embeds the sheet; without it the page links none in.
    HVIEW v = view_of("# T\n\nbody@\n");
    tobj_setstr(v->text, TP_FILENAME, (dir / "opt.md").string().c_str());
    EXPECT_EQ(page_of(v).find("<style type=\"text/css\">"), std::string::npos);
    v->mdoptions = VMD_EMBED_CSS;
    EXPECT_NE(page_of(v).find("<style type=\"text/css\">"), std::string::npos);
    // Each upload variant leaves its mode on the document and writes the page.
    const struct {
        uint32_t id;
        int mode;
    } variants[] = {{MDC_HTML_ALL, 1}, {MDC_HTML_CHANGED, 2}, {MDC_HTML_CARET, 4}, {MDC_HTML, 4}};
    for (const auto& c : variants) {
        SCOPED_TRACE(c.id);
        const fs::path out = dir / "up.md.html";
        fs::remove(dir / "up.html");
        v = view_of("# Up\n\ntext@\n");
        tobj_setstr(v->text, TP_FILENAME, (dir / "up.md").string().c_str());
        if (c.id == MDC_HTML) v->text->lineflags[3] = 4;  // the plain command keeps the mode it finds
        vcmd_exec(v, c.id, 0);
        EXPECT_EQ(v->text->lineflags[3] & 7, c.mode);
        EXPECT_TRUE(fs::exists(dir / "up.html") || fs::exists(out));
    }
}

TEST_F(MdCmd, LinePartNumbers) {
    struct {
        const char* line;
        int found, full;
        int64_t offset, length;
    } cases[] = {
        {"12. twelve", 1, 0, 0, 3},
        {"  3．x", 1, 0, 2, 3},
        {"１２．全角", 1, 1, 0, 6},
        {"　4. x", 1, 0, 2, 2},
        {"12 no stop", 0, 0, 0, 0},
        {"text", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string s = from_utf8(c.line);
        const PARANUMBER p = line_para_number(s.data(), int64_t(s.size()));
        EXPECT_EQ(p.found, c.found) << c.line;
        EXPECT_EQ(p.full, c.full) << c.line;
        EXPECT_EQ(p.offset, c.offset) << c.line;
        EXPECT_EQ(p.length, c.length) << c.line;
    }
}

TEST_F(MdCmd, LinksFollowAnchorsAndFillRecords) {
    HVIEW v = view_of("go [there](#sec) or [web](http://x.org/a.png)\n\n{#sec}\nbody\n");
    EXPECT_EQ(md_link_at(v, 4, 494260, nullptr), 1);
    EXPECT_EQ(text_getcur(v->text), int64_t(text_string(v->text).find("{#sec}")));
    EXPECT_EQ(md_link_at(v, 22, 9272, nullptr), 0);  // an address needs the link mode
    HVIEW w = view_of("a ![pic](img/a.png) [b](c.htm)\n");
    w->text->mdopts = 1;  // link mode: image texts
    HTEXT rec = rec_new();
    EXPECT_EQ(md_link_at(w, 0, 0x19C91C12, rec), 1);
    EXPECT_EQ(rec_getint(rec, 25963), 12139);
    EXPECT_EQ(rec_getstring(rec, 27876), "img/a.png");
    text_free(rec);
    EXPECT_EQ(md_link_at(v, text_len(v->text) - 2, 494260, nullptr), 0);  // no link on the line
    // The view's link flag: an address like any other, the anchor left alone.
    v->linkflags = VLK_ADDRESSES;
    text_setcur(v->text, 0);
    rec = rec_new();
    EXPECT_EQ(md_link_at(v, 4, 9272, rec), 1);
    EXPECT_EQ(rec_getint(rec, 25963), 27876);
    EXPECT_EQ(rec_getstring(rec, 27876), "#sec");
    text_free(rec);
    EXPECT_EQ(md_link_at(v, 22, 9272, nullptr), 1);
}

}  // namespace
