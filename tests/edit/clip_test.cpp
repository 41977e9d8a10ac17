// Copy and paste of a view over the headless pasteboard: the two entries a copy writes, the copy
// history and log, pastes by mode (characters, lines, paragraphs, a box) with their cursor and
// selection flags, one-line fields, the box paste's padding and progress, the box operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "edit/caret.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "frame/hist.h"
#include "host/clip.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "tests/edit/editfixture.h"
#include "text/tobj.h"
#include "text/tobjlog.h"
#include "ui/tip.h"
#include "view/viewkind.h"
#include "edit/vcmdfile.h"
#include "edit/vcmdexec.h"
#include "text/undo.h"

using namespace edittest;

namespace {

const std::string kPlain = pf::Pasteboard::kString;

class ClipTest : public EditTest {
protected:
    std::filesystem::path root;

    void SetUp() override {
        EditTest::SetUp();
        namespace fs = std::filesystem;
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-clip-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        fs::create_directories(root / "home");
        pf::headless()->setHome((root / "home").string());
        pf::headless()->setSupport((root / "support").string());
        path_cleanup();
        cfg_cleanup();
        pf::headless()->setPasteboard({});
    }
    void TearDown() override {
        clip_copy_log_free();
        EditTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        std::filesystem::remove_all(root);
    }
    std::map<std::string, std::string> board() { return pf::headless()->pasteboard(); }
    static std::string history() {
        HTEXT h = hist_open(HISTID_COPY, 0);
        std::string s = h ? text_of(h) : "";
        text_free(h);
        return s;
    }
    static int log_count() {
        HTEXT log = clip_copy_log();
        return log ? tobj_log_list(log, 0) : -1;
    }
    // A box from the anchor's x on its row to the caret's x on its row.
    static void box(HVIEW v, int64_t anchor, int64_t caret) {
        go(v, anchor);
        sel_begin(v, SELMODE_BOX);
        go(v, caret);
        sel_follow_caret(v, 1);
        sel_normalise(v);
    }
    // Another program's copy: a plain string only.
    void foreign(const std::string& utf8) { pf::headless()->setPasteboard({{kPlain, utf8}}); }
};

}  // namespace

TEST_F(ClipTest, CopyWritesLfUtf8AndTheModeEntry) {
    HVIEW v = edit_view("ab\r\n" + sjis("日本") + "\r\ncd");
    HTEXT t = v->text;
    ASSERT_EQ(clip_copy(t, 0, text_len(t), SELMODE_LINE, 0), 1);
    auto b = board();
    EXPECT_EQ(b[kPlain], "ab\n\xE6\x97\xA5\xE6\x9C\xAC\ncd");
    HTEXT name = text_new();
    text_addid(name, SELMODE_LINE);
    EXPECT_EQ(b[CLIP_PRIVATE_TYPE], text_of(name) + "\r\n0");
    text_free(name);
    EXPECT_EQ(mac_clip_type_id(), uint32_t(SELMODE_LINE));
    EXPECT_EQ(IsClipboardFormatAvailable(clip_fmt_own()), 1);
    EXPECT_EQ(IsClipboardFormatAvailable(clip_fmt_own_flag()), 0);
    // Copy flag 2 writes 1 on the second line.
    clip_copy(t, 0, 2, SELMODE_BOX, CC_FLAG);
    EXPECT_EQ(board()[CLIP_PRIVATE_TYPE].substr(board()[CLIP_PRIVATE_TYPE].size() - 3), "\r\n1");
    EXPECT_EQ(IsClipboardFormatAvailable(clip_fmt_own_flag()), 1);
    // A reversed range copies nothing and keeps the old copy.
    EXPECT_EQ(clip_copy(t, 3, 2, SELMODE_CHAR, 0), 0);
    EXPECT_EQ(board()[kPlain], "ab");
    // A range past the text is cut to it.
    EXPECT_EQ(clip_copy(t, -4, 1000, SELMODE_CHAR, CC_RECORD), 1);
    EXPECT_EQ(board()[kPlain], "ab\n\xE6\x97\xA5\xE6\x9C\xAC\ncd");
    EXPECT_EQ(clip_fmt_own(), 13u);
    EXPECT_EQ(clip_fmt_own_flag(), 14u);
    // The view hears of every copy.
    EXPECT_NE(std::find(events.begin(), events.end(), Event{VCMD_COPY_EVENT, 0}), events.end());
}

TEST_F(ClipTest, HistoryKeepsOneShortLineAndTheLogEveryCopy) {
    HVIEW v = edit_view("abc\r\ndef\r\n" + std::string(600, 'x'));
    HTEXT t = v->text;
    text_cstr(t);  // one piece: no editing gap inside
    ASSERT_EQ(clip_copy(t, 0, 5, SELMODE_LINE, CC_RECORD), 1);  // "abc" and its CR LF
    EXPECT_EQ(history(), "abc\r\n");
    EXPECT_EQ(log_count(), 1);
    clip_copy(t, 5, 10, SELMODE_LINE, CC_RECORD);  // "def\r\n"
    EXPECT_EQ(history(), "def\r\nabc\r\n");
    clip_copy(t, 0, 10, SELMODE_LINE, CC_RECORD);  // two lines
    clip_copy(t, 10, 510, SELMODE_CHAR, CC_RECORD);  // 500 bytes
    clip_copy(t, 10, 509, SELMODE_CHAR, 0);  // not recorded at all
    EXPECT_EQ(history(), "def\r\nabc\r\n");
    EXPECT_EQ(log_count(), 4);
    clip_copy(t, 10, 509, SELMODE_CHAR, CC_RECORD);  // 499 bytes
    EXPECT_EQ(history(), std::string(499, 'x') + "\r\ndef\r\nabc\r\n");
}

TEST_F(ClipTest, SelectionCopyAndTheSecretItems) {
    HVIEW v = edit_view("one two\r\nthree");
    go(v, 4);
    sel_begin(v, SELMODE_CHAR);
    go(v, 7);
    sel_follow_caret(v, 1);
    ASSERT_EQ(clip_copy_selection(v, nullptr, nullptr), 1);
    EXPECT_EQ(board()[kPlain], "two");
    EXPECT_EQ(mac_clip_type_id(), uint32_t(SELMODE_CHAR));
    // Into a target text instead of the pasteboard.
    HTEXT dst = text_newstr("[]");
    text_setcur(dst, 1);
    foreign("kept");
    EXPECT_EQ(clip_copy_selection(v, nullptr, dst), 1);
    EXPECT_EQ(text_of(dst), "[two]");
    EXPECT_EQ(board()[kPlain], "kept");
    text_free(dst);
    // text_sel_text and sel_text_or_line.
    HTEXT s = text_sel_text(v->text);
    EXPECT_EQ(text_of(s), "two");
    text_free(s);
    sel_clear(v);
    s = sel_text_or_line(v);
    EXPECT_EQ(text_of(s), "one two\r\n");
    text_free(s);
    s = text_sel_text(v->text);
    EXPECT_EQ(text_of(s), "one two\r\nthree");
    text_free(s);
    EXPECT_EQ(text_sel_text(nullptr), nullptr);
}

TEST_F(ClipTest, MarkedLinesCopyAsLines) {
    HVIEW v = edit_view("one\r\ntwo\r\nthree\r\n");
    sel_invalidate(v, 1, SELI_VALUE);
    sel_invalidate(v, 3, SELI_VALUE);
    ASSERT_EQ(v->selmode, uint32_t(SELMODE_MARKED));
    ASSERT_EQ(clip_copy_selection(v, nullptr, nullptr), 1);
    EXPECT_EQ(board()[kPlain], "one\nthree\n");
    EXPECT_EQ(mac_clip_type_id(), uint32_t(SELMODE_LINE));
    // Into a target, and still copied.
    HTEXT dst = text_new();
    foreign("x");
    EXPECT_EQ(clip_copy_selection(v, nullptr, dst), 1);
    EXPECT_EQ(text_of(dst), "one\r\nthree\r\n");
    EXPECT_EQ(board()[kPlain], "one\nthree\n");
    text_free(dst);
}

TEST_F(ClipTest, SecretItemsAreNeverCopied) {
    for (uint32_t type : {970050352u, 32869751u, id_pack("EDIT")}) {
        const bool secret = type != id_pack("EDIT");
        HTEXT name = text_new();
        text_addid(name, type);
        HVIEW v = edit_view(text_of(name) + "\tpw\tPassword\tsecret\r\n");
        text_free(name);
        v->kind = int32_t(VIEWKIND_PROPLIST);
        foreign("before");
        go(v, 0);
        sel_begin(v, SELMODE_CHAR);
        go(v, 10);
        sel_follow_caret(v, 1);
        go(v, 0);
        EXPECT_EQ(clip_copy_selection(v, nullptr, nullptr), secret ? 0 : 1) << type;
        EXPECT_EQ(board()[kPlain] == "before", secret);
    }
}

TEST_F(ClipTest, PasteByMode) {
    struct Case {
        const char* name;
        uint32_t mode;
        uint32_t flags;
        std::string after;
        int64_t cursor;
    } cases[] = {
        // Characters at the caret; the cursor after them, or before with flag 1.
        {"char", SELMODE_CHAR, 0, "abXY\r\nZcd\r\nef", 7},
        {"char before", SELMODE_CHAR, PT_BEFORE, "abXY\r\nZcd\r\nef", 2},
        // Lines go before the caret's line; the caret keeps its place in the old line.
        {"line", SELMODE_LINE, 0, "XY\r\nZW\r\nabcd\r\nef", 10},
        {"line incl", SELMODE_LINE_INCL, 0, "XY\r\nZW\r\nabcd\r\nef", 10},
        {"para", SELMODE_PARA, 0, "XY\r\nZW\r\nabcd\r\nef", 10},
        // Before the text: the caret goes to the old desired x on the first new line.
        {"line before", SELMODE_LINE, PT_BEFORE, "XY\r\nZW\r\nabcd\r\nef", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view("abcd\r\nef");
        go(v, 2);
        const std::string in = c.mode == SELMODE_CHAR ? "XY\r\nZ" : "XY\r\nZW\r\n";
        EXPECT_EQ(vcmd_paste_text(v, in.data(), int64_t(in.size()), c.mode, c.flags), int64_t(in.size()));
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(text_getcur(v->text), c.cursor);
        EXPECT_EQ(caret_offset(v), c.cursor);
    }
}

// Data from a log record goes in at the caret in its selection mode, as one undo step.
TEST_F(ClipTest, InsertedDataIsAPasteInItsMode) {
    struct Case {
        const char* name;
        uint32_t mode;
        std::string after;
    } const cases[] = {
        {"characters", SELMODE_CHAR, "01XY\r\nZ23456789\r\n0123\r\n"},
        {"no mode", 0, "01XY\r\nZ23456789\r\n0123\r\n"},
        {"lines", SELMODE_LINE, "XY\r\nZ0123456789\r\n0123\r\n"},
        {"box", SELMODE_BOX, "01XY23456789\r\n01Z23\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view("0123456789\r\n0123\r\n");
        ASSERT_TRUE(undo_new(v->text));
        v->freecaretset = 1;
        v->spacewidth = layouttest::kHalf;
        go(v, 2);
        EXPECT_EQ(view_insert_data(v, "XY\r\nZ", 5, c.mode, 0), 1);
        EXPECT_EQ(text_of(v->text), c.after);
        vcmd_exec(v, VCMD_UNDO);
        EXPECT_EQ(text_of(v->text), "0123456789\r\n0123\r\n");
    }
    HVIEW v = edit_view("ab");
    v->text->rdonly = 1;
    EXPECT_EQ(view_insert_data(v, "X", 1, SELMODE_CHAR, 0), 0);
    EXPECT_EQ(text_of(v->text), "ab");
}

TEST_F(ClipTest, PasteSelectsWithFlagTwo) {
    HVIEW v = edit_view("abcd\r\nef");
    go(v, 2);
    vcmd_paste_text(v, "XY\r\n", 4, SELMODE_LINE, PT_SELECT);
    // The new line and the part of the old line before the caret, caret at the start.
    EXPECT_EQ(text_of(v->text), "XY\r\nabcd\r\nef");
    EXPECT_EQ(sel_start(v), 0);
    EXPECT_EQ(sel_end(v), 6);
    EXPECT_EQ(caret_offset(v), 0);
}

TEST_F(ClipTest, ClipPasteReadsTheModeAndForeignTextIsCharacters) {
    HVIEW v = edit_view("abcd\r\nef");
    go(v, 2);
    clip_copy(v->text, 6, 8, SELMODE_LINE, 0);  // "ef" as a line
    EXPECT_EQ(clip_paste(v, nullptr, 0), 2);
    EXPECT_EQ(text_of(v->text), "efabcd\r\nef");
    // Flag 2 ignores the mode.
    go(v, 4);
    EXPECT_EQ(clip_paste(v, nullptr, CP_CHARS), 2);
    EXPECT_EQ(text_of(v->text), "efabefcd\r\nef");
    // Another program's text (lone LF) is pasted as characters with CR LF.
    foreign("1\n2");
    go(v, 0);
    EXPECT_EQ(clip_paste(v, nullptr, 0), 4);
    EXPECT_EQ(text_of(v->text), "1\r\n2efabefcd\r\nef");
    EXPECT_EQ(caret_offset(v), 4);
    // Into a text without a view, and from an empty pasteboard nothing.
    HTEXT dst = text_newstr("<>");
    text_setcur(dst, 1);
    EXPECT_EQ(clip_get_text(dst), 4);
    EXPECT_EQ(text_of(dst), "<1\r\n2>");
    text_free(dst);
    pf::headless()->setPasteboard({});
    EXPECT_EQ(clip_paste(v, nullptr, 0), 0);
}

TEST_F(ClipTest, FieldsTakeOneLineAndPropertyListsStopAtTab) {
    struct Case {
        uint32_t kind;
        const char* in;
        const char* after;
    } cases[] = {
        {VIEWKIND_FIELD, "first\r\nsecond", "first"},
        {VIEWKIND_FIELD, "a\tb\nc", "a\tb"},
        {VIEWKIND_PROPLIST, "a\tb\r\nc", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        HVIEW v = edit_view("");
        v->kind = int32_t(c.kind);
        vcmd_paste_text(v, c.in, int64_t(strlen(c.in)), SELMODE_LINE, 0);
        EXPECT_EQ(text_of(v->text), c.after);
    }
}

TEST_F(ClipTest, SelectionDeleteRestartsACharacterSelection) {
    HVIEW v = edit_view("one two\r\nthree");
    go(v, 2);
    sel_begin(v, SELMODE_CHAR);
    go(v, 11);
    sel_follow_caret(v, 1);
    sel_delete_range(v);
    EXPECT_EQ(text_of(v->text), "onree");
    EXPECT_EQ(v->selmode, uint32_t(SELMODE_CHAR));
    EXPECT_EQ(caret_offset(v), 2);
    EXPECT_FALSE(sel_nonempty(v));
}

TEST_F(ClipTest, BoxPastePadsAtTheCaretXAndAddsALineBreak) {
    struct Case {
        const char* name;
        std::string before;
        int64_t at;
        int32_t x;
        std::string after;
    } cases[] = {
        // x = 40 px: five half-width characters of 8 px. A short line is padded, the text's
        // last line gets a line break after it.
        {"rows below", "0123456789\r\n01\r\n0123456789", 5, 40, "01234XY56789\r\n01   Z\r\n01234W56789\r\n"},
        {"at the end", "0123456789", 5, 40, "01234XY56789\r\n     Z\r\n     W\r\n"},
        {"wide", sjis("あいうえ") + "\r\n\r\n", 4, 32, sjis("あい") + "XY" + sjis("うえ") + "\r\n    Z\r\n    W\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view(c.before);
        v->freecaretset = 1;
        v->spacewidth = layouttest::kHalf;
        go(v, c.at);
        ASSERT_EQ(v->vc.caretx, c.x);
        EXPECT_EQ(vcmd_paste_text(v, "XY\r\nZ\r\nW\r\n", 10, SELMODE_BOX, 0), 1);
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(v->boxpasting, 0);
    }
}

TEST_F(ClipTest, BoxPasteWithoutSpaceWidthInsertsNoPadding) {
    HVIEW v = edit_view("0123456789\r\n01\r\n");
    v->freecaretset = 1;
    v->spacewidth = 0;
    v->charspacing = 0;
    go(v, 5);
    EXPECT_EQ(vcmd_paste_text(v, "X\nY", 3, SELMODE_BOX, 0), 1);
    EXPECT_EQ(text_of(v->text), "01234X56789\r\n01Y\r\n");
}

TEST_F(ClipTest, LongBoxPastesShowProgress) {
    for (int lines : {1000, 1001}) {
        SCOPED_TRACE(lines);
        HVIEW v = edit_view("");
        std::string box;
        for (int i = 0; i < lines; i++) box += "a\r\n";
        int before = tip_printf_calls();
        EXPECT_EQ(vcmd_paste_text(v, box.data(), int64_t(box.size()), SELMODE_BOX, 0), 1);
        // 0 % to 100 % once each, then the closing message; nothing up to 1,000 lines.
        EXPECT_EQ(tip_printf_calls() - before, lines > 1000 ? 101 + 1 : 0);
        EXPECT_EQ(text_len(v->text), int64_t(lines) * 3);
    }
}

TEST_F(ClipTest, BoxOperations) {
    // Rows 1 to 3, x 8 to 32: columns 1 to 3; the short row gives one byte.
    HVIEW v = edit_view("abcdef\r\nab\r\nABCDEF\r\nrest");
    go(v, 1);
    ASSERT_EQ(v->vc.caretx, 8);
    sel_begin(v, SELMODE_BOX);
    go(v, 12 + 4);
    sel_follow_caret(v, 1);
    sel_normalise(v);
    ASSERT_EQ(v->vc.caretx, 32);
    BOXRANGES r{};
    ASSERT_EQ(sel_box_op(v, BOX_RANGES, nullptr, &r), 1);
    ASSERT_GE(r.count, 3);
    EXPECT_EQ(r.pieces[0].pos, 1u);
    EXPECT_EQ(r.pieces[0].len, 3u);
    EXPECT_EQ(r.pieces[1].pos, 9u);
    EXPECT_EQ(r.pieces[1].len, 1u);
    EXPECT_EQ(r.pieces[2].pos, 13u);
    EXPECT_EQ(r.pieces[2].len, 3u);
    int64_t rows = r.count;
    std::free(r.pieces);
    ASSERT_EQ(rows, 3);

    ASSERT_NE(sel_box_op(v, BOX_COPY, nullptr, nullptr), 0);
    EXPECT_EQ(board()[kPlain], "bcd\nb\nBCD\n");
    EXPECT_EQ(mac_clip_type_id(), uint32_t(SELMODE_BOX));

    // Written to a file: the bytes written; with the clip-file option also copied, flag 1.
    std::string path = (root / "box.txt").string();
    foreign("before");
    for (int opt : {0, 1}) {
        clip_opts.clipfile = uint8_t(opt);
        HANDLE h = file_create(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(sel_box_op(v, BOX_WRITE, h, nullptr), 13);
        file_close(h);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bcd\r\nb\r\nBCD\r\n");
        EXPECT_EQ(board()[kPlain], opt ? "bcd\nb\nBCD\n" : "before");
        foreign("before");
    }
    clip_opts.clipfile = 0;
    EXPECT_EQ(sel_box_op(v, BOX_WRITE, nullptr, nullptr), 0);

    ASSERT_EQ(sel_box_op(v, BOX_DELETE_GO, nullptr, nullptr), 1);
    EXPECT_EQ(text_of(v->text), "aef\r\na\r\nAEF\r\nrest");
    EXPECT_EQ(caret_offset(v), 1);
}

TEST_F(ClipTest, BoxEndingAtTheTextEndKeepsItsLastRow) {
    HVIEW v = edit_view("abcd\r\nABCD");
    box(v, 0, 8);
    BOXRANGES r{};
    ASSERT_EQ(sel_box_op(v, BOX_RANGES, nullptr, &r), 1);
    // The end at the text end of a last row with text: that row belongs to the box.
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.pieces[1].pos, 6u);
    EXPECT_EQ(r.pieces[1].len, 2u);
    std::free(r.pieces);
    // A box over no row.
    sel_clear(v);
    EXPECT_EQ(sel_box_op(nullptr, BOX_COPY, nullptr, nullptr), 0);
}


TEST_F(ClipTest, BoxTakesWholeCharactersOverThreeBytes) {
    // The emoji is a surrogate pair (6 bytes, x 8 to 19); the kanji carries a variation selector
    // (8 bytes, x 8 to 24). Anchor and caret are byte offsets; the box runs between their x.
    struct Case {
        const char* name;
        const char* before;
        int64_t anchor, caret;
        const char* copied;  // the pasteboard's plain string
        const char* after;
    } cases[] = {
        {"pair at the right edge", "a😀b\r\nc😀d", 1, 10 + 7, "😀\n😀\n", "ab\r\ncd"},
        {"selector at the right edge", "a葛󠄀b\r\nc葛󠄀d", 1, 12 + 9, "葛󠄀\n葛󠄀\n", "ab\r\ncd"},
        {"pair at the left edge", "a😀b\r\nc😀d", 1, 10 + 8, "😀b\n😀d\n", "a\r\nc"},
        // The box's last pixel falls inside the wide character: all of it belongs to the box.
        {"right edge inside the pair", "a😀b\r\nabcd", 1, 10 + 2, "😀\nb\n", "ab\r\nacd"},
        {"right edge inside the selector's kanji", "a葛󠄀b\r\nabcd", 1, 12 + 2, "葛󠄀\nb\n", "ab\r\nacd"},
        // The left edge inside it: so does the character holding the box's first pixel.
        {"left edge inside the pair", "abcd\r\na😀b", 2, 6 + 8, "cd\n😀b\n", "ab\r\na"},
        {"left edge inside the selector's kanji", "abcd\r\na葛󠄀b", 2, 6 + 10, "cd\n葛󠄀b\n", "ab\r\na"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view(sjis(c.before));
        box(v, c.anchor, c.caret);
        ASSERT_NE(sel_box_op(v, BOX_COPY, nullptr, nullptr), 0);
        EXPECT_EQ(board()[kPlain], c.copied);
        ASSERT_EQ(sel_box_op(v, BOX_DELETE, nullptr, nullptr), 1);
        EXPECT_EQ(text_of(v->text), sjis(c.after));
    }
}

TEST_F(ClipTest, BoxDeleteKeepsTheCaretOnItsFirstRow) {
    struct Case {
        const char* name;
        int64_t anchor, caret;
        const char* after;
        int64_t cursor;
    } cases[] = {
        // The first row ends left of the box: it keeps its text and the caret stays at its end.
        {"short first row", 2, 26, "ab\r\ncd\r\nij\r\nop", 2},
        {"first row with a piece", 1, 26, "a\r\nc\r\ni\r\no", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view("ab\r\ncdefgh\r\nijklmn\r\nopqrst");
        box(v, c.anchor, c.caret);
        sel_box_op(v, BOX_DELETE_GO, nullptr, nullptr);
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(caret_offset(v), c.cursor);
        EXPECT_EQ(v->caretdisp, 1);
    }
}

TEST_F(ClipTest, BoxPasteStepsOverCharactersOverThreeBytes) {
    struct Case {
        const char* name;
        const char* before;
        int64_t at;
        const char* box;
        const char* after;
    } cases[] = {
        // Each row's piece goes after the emoji, at the caret's x (19); the last row gets a
        // line break.
        {"rows with pairs", "a😀b\r\nc😀d", 7, "X\nY", "a😀Xb\r\nc😀Yd\r\n"},
        // Pieces that hold a pair and a variation sequence go in whole.
        {"pieces with them", "ab\r\ncd", 1, "😀\n葛󠄀", "a😀b\r\nc葛󠄀d\r\n"},
        // The second row's x falls mid-kanji: the piece goes before it, never before its selector.
        {"x inside the selector's kanji", "abc\r\n葛󠄀d", 1, "X\nY", "aXbc\r\nY葛󠄀d\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view(sjis(c.before));
        go(v, c.at);
        const std::string box = sjis(c.box);
        EXPECT_EQ(vcmd_paste_text(v, box.data(), int64_t(box.size()), SELMODE_BOX, 0), 1);
        EXPECT_EQ(text_of(v->text), sjis(c.after));
    }
}
