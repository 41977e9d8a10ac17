// Loading a file again into a text that views show: what is re-applied by flag, a text as the
// source, a reload that cannot read its file, the caret and its row, the read-only state, and the
// extension that decides a text's type.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/code.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/typed.h"
#include "edit/vload.h"
#include <cstdlib>
#include "text/load.h"
#include "edit/newline.h"
#include "tests/edit/fixtures/filefixture.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "ui/window.h"

using namespace filetest;
using layouttest::sjis;

namespace {

class LoadTest : public FileTest {};

TEST_F(LoadTest, FlagsChooseWhatIsReapplied) {
    // A UTF-8 file with LF ends, in a text that found both when it was loaded.
    const std::string utf8 = "\xE3\x81\x82\n\xE3\x81\x84\n";  // "あ\nい\n"
    const std::string file = path("u.txt");
    write_file(file, utf8);
    struct Case {
        uint32_t flags;
        std::string content;
        uint32_t code;
    } cases[] = {
        {0, sjis("あ\r\nい\r\n"), CODE_UTF},
        {VLF_RAW, utf8, 0},  // the bytes as they are in the file
        {VLF_NOCODE, "\xE3\x81\x82\r\n\xE3\x81\x84\r\n", 0},  // line ends converted, code not
        {VLF_NOBREAK, sjis("あ\nい\n"), CODE_UTF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        HVIEW v = doc_view(CODE_UTF, 2);
        EXPECT_EQ(open(v, file, c.flags), 1);
        EXPECT_EQ(text_of(v->text), c.content);
        EXPECT_EQ(v->text->code, c.code);
        EXPECT_EQ(std::string(v->text->filename), file);
        EXPECT_EQ(v->text->modified, 0u);
    }
}

TEST_F(LoadTest, ATextAsSourceReplacesTheContentAndKeepsTheCaretLine) {
    HVIEW v = edit_view("one\r\ntwo\r\nthree\r\n");
    v->text->code = CODE_UTF;
    text_setcur(v->text, 5);  // line 2
    caret_sync(v);
    HTEXT src = text_newstr("first\r\nsecond\r\nthird");
    EXPECT_EQ(vcmd_load_file(v->text, src, VLF_FROMTEXT, nullptr), 1);
    text_free(src);
    EXPECT_EQ(text_of(v->text), "first\r\nsecond\r\nthird");
    EXPECT_EQ(caret_offset(v), 7);  // the start of line 2
    EXPECT_EQ(v->text->code, uint32_t(CODE_UTF));  // nothing is decoded again
}

TEST_F(LoadTest, WithoutAPathOrFromAnotherMissingFileEveryViewIsLeftEmpty) {
    const std::string missing = path("missing.txt");
    for (const char* src : {static_cast<const char*>(nullptr), missing.c_str()}) {
        SCOPED_TRACE(src ? src : "(no path)");
        HVIEW v = edit_view("some\r\ntext");
        HVIEW w = view_create(v->text, frame, 0, 2, 0);
        ASSERT_NE(w, nullptr);
        windows.push_back(w->hwnd);
        text_setcur(v->text, 6);
        caret_sync(v);
        EXPECT_EQ(vcmd_open_file(v->text, src, 0), src ? 0 : 1);
        EXPECT_EQ(text_len(v->text), 0);
        EXPECT_EQ(caret_offset(v), 0);
        EXPECT_EQ(caret_offset(w), 0);
    }
}

TEST_F(LoadTest, AReloadThatCannotReadItsFileKeepsTheText) {
    struct Case {
        const char* name;
        bool remove;  // deleted, else unreadable
    } cases[] = {{"deleted", true}, {"unreadable", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = path(std::string(c.name) + ".txt");
        write_file(file, "line one\r\nline two\r\n");
        HVIEW v = doc_view();
        ASSERT_EQ(open(v, file), 1);
        undo_enable(v->text);
        text_setcur(v->text, 8);
        caret_sync(v);
        vcmd_insert_typed(v, "!", 0);
        std::string edited = text_of(v->text);
        ASSERT_EQ(undo_can(v->text, 0), 1);
        win_trace_clear();
        int r;
        if (c.remove) {
            unlink(file.c_str());
            r = vcmd_open_file(v->text, v->text->filename, 0);
        } else {
            chmod(file.c_str(), 0200);  // writable, so not write-protected, but unreadable
            ModesObeyed modes;
            r = vcmd_open_file(v->text, v->text->filename, 0);
        }
        EXPECT_EQ(r, 0);
        EXPECT_EQ(text_of(v->text), edited);
        EXPECT_EQ(v->text->modified, 1u);
        EXPECT_EQ(std::string(v->text->filename), file);
        EXPECT_NE(win_trace_contents().find(file), std::string::npos);
        // The edit can still be undone.
        EXPECT_EQ(undo_steptext(v->text, nullptr, 0), 1);
        EXPECT_EQ(text_of(v->text), "line one\r\nline two\r\n");
    }
}

TEST_F(LoadTest, TheCaretKeepsItsOffsetAndItsRowUnlessMovedToAnEnd) {
    std::string content;
    for (int i = 1; i <= 40; i++) content += "line " + std::to_string(i) + "\r\n";
    const std::string file = path("rows.txt");
    write_file(file, content);
    struct Case {
        uint32_t flags;
        int64_t offset;  // -1: where it was
    } cases[] = {{0, -1}, {VLF_TOP, 0}, {VLF_END, int64_t(content.size())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        HVIEW v = doc_view();
        ASSERT_EQ(open(v, file), 1);
        int64_t at = int64_t(content.find("line 25"));
        caret_set_textpos(v, at + 2);
        caret_set_row(v, 3);
        int32_t row = caret_row(v);
        ASSERT_EQ(row, 3);
        EXPECT_EQ(open(v, file, c.flags), 1);
        EXPECT_EQ(caret_offset(v), c.offset < 0 ? at + 2 : c.offset);
        if (c.offset < 0) {
            EXPECT_EQ(caret_row(v), row);
        }
    }
}

TEST_F(LoadTest, TheReadOnlyStateSurvivesAndFollowsTheFile) {
    const std::string file = path("ro.txt");
    write_file(file, "abc");
    HVIEW v = doc_view();
    ASSERT_EQ(open(v, file), 1);
    EXPECT_EQ(v->readonly, 0);
    // The view's own read-only state is kept.
    v->readonly = 1;
    ASSERT_EQ(open(v, file), 1);
    EXPECT_EQ(v->readonly, 1);
    v->readonly = 0;
    // A write-protected file makes the view read-only; once it is writable again, it is not.
    chmod(file.c_str(), 0444);
    ASSERT_EQ(open(v, file), 1);
    EXPECT_EQ(v->readonly, 1);
    chmod(file.c_str(), 0644);
    ASSERT_EQ(open(v, file), 1);
    EXPECT_EQ(v->readonly, 0);
}

TEST(TextExt, TheExtensionThatDecidesTheType) {
    chr_init();
    struct Case {
        const char* name;  // null: no file name
        const char* ext;
    } cases[] = {
        {nullptr, ".txt"},
        {"/d/name.c", ".c"},
        {"/d/noext", ".txt"},
        {"/d.x/noext", ".txt"},
        {"/d/a.txt.pdf", ".txt"},  // looked through
        {"/d/a.PDF", ".PDF"},      // nothing before it: itself
        {"/d/a.pdf", ".pdf"},
        {"/d/a.tar.gz", ".gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        HTEXT t = text_newdoc();
        if (c.name) {
            t->filename = strdup(c.name);
            t->hasfile = 1;
        }
        EXPECT_STREQ(vcmd_text_ext(t), c.ext);
        HTEXT p = text_newstr("/out/file.bak");
        EXPECT_EQ(path_set_text_ext(p, t), 1);
        EXPECT_EQ(std::string(text_cstr(p)), std::string("/out/file") + c.ext);
        text_free(p);
        text_free(t);
    }
    EXPECT_STREQ(vcmd_text_ext(nullptr), ".txt");
}

// A partially loaded file: a line step past the window's last line loads the next window with
// the caret at its start, one before its first line the previous window with the caret at its
// end; a window whose file went away keeps the text and its place in the file.
TEST_F(LoadTest, LineStepsPastAPartialWindowLoadTheNextOne) {
    constexpr uint64_t MB = 1 << 20;
    std::string data;
    for (int i = 0; data.size() < 2 * MB + MB / 2; i++) data += "line " + std::to_string(1000000 + i) + "\r\n";
    const std::string file = path("huge.txt");
    write_file(file, data);
    HVIEW v = doc_view();
    auto* w = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
    ASSERT_TRUE(w);
    w->len = MB;
    w->mb = 1;
    w->wflags = PW_LINES;
    v->text->partwin = w;
    ASSERT_EQ(open(v, file, VLF_TOP), 1);
    ASSERT_TRUE(v->text->partwin);
    auto window = [&] { return data.substr(v->text->partwin->offset, v->text->partwin->len); };
    const uint64_t first = v->text->partwin->len;
    ASSERT_EQ(data.compare(first - 2, 2, "\r\n"), 0);  // the window ends at a line end
    EXPECT_EQ(text_of(v->text), window());

    text_setcur(v->text, text_len(v->text));
    caret_sync(v);
    vcmd_line_step(v, 206906, LS_DOWN);  // past the last line
    ASSERT_TRUE(v->text->partwin);
    EXPECT_EQ(v->text->partwin->offset, first);
    EXPECT_EQ(text_of(v->text), window());
    EXPECT_EQ(caret_offset(v), 0);

    vcmd_line_step(v, 772, 0);  // before the first line
    EXPECT_EQ(v->text->partwin->offset, 0u);
    EXPECT_EQ(text_of(v->text), data.substr(0, first));
    EXPECT_EQ(caret_offset(v), text_len(v->text));

    unlink(file.c_str());
    EXPECT_EQ(vcmd_partial_shift(v, PS_FORWARD), 0);
    ASSERT_TRUE(v->text->partwin);
    EXPECT_EQ(v->text->partwin->offset, 0u);
    EXPECT_EQ(v->text->partwin->len, first);
    EXPECT_EQ(text_of(v->text), data.substr(0, first));
}

}  // namespace
