// Typed input at the caret: plain insertion, HTML escapes, the full-width space of the own input
// method, free-caret padding, overwriting by display widths, hex nibbles, multi-line input, the
// selection it replaces or keeps, the editability tests it runs first (read-only, locks, outline
// headings, the record field line), the view operation that brings it, and the other views that
// follow the caret. The grid font makes half-width characters 8 px and full-width ones 16 px; a
// space is 8 px.
#include <gtest/gtest.h>

#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/code.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/typedtext.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdfile.h"
#include "edit/vcmdunit.h"
#include "host/focus.h"
#include "host/key.h"
#include "platform/platform.h"
#include "text/undo.h"
#include "tests/edit/editfixture.h"
#include "view/redraw.h"
#include "view/imeroads.h"
#include "view/viewkind.h"
#include "view/viewtimer.h"

using namespace edittest;

namespace {

const std::string A = sjis("あ"), SP = sjis("　");

class TypedTest : public EditTest {
protected:
    void TearDown() override {
        typed_opts = {};
        mac_set_key_state(0, 0);
        EditTest::TearDown();
    }
    HVIEW typing_view(const std::string& bytes, bool hooked = false) {
        HVIEW v = edit_view(bytes, 0, hooked);
        v->spacewidth = layouttest::kHalf;
        return v;
    }
    // Caret to the offset, as a click would leave it.
    static void at(HVIEW v, int64_t off) {
        text_setcur(v->text, off);
        caret_sync(v);
    }
    static int64_t cur(HVIEW v) { return text_getcur(v->text); }
    // The bytes a Shift-JIS save writes of the text.
    static std::string sjis_saved(HTEXT t) {
        const std::string now = text_of(t);
        HTEXT out = code_encode(now.data(), int64_t(now.size()), CODE_SJIS, CODE_ASIS);
        std::string s = out ? text_of(out) : "(no encoding)";
        text_free(out);
        return s;
    }
    // A selection over [a, b) made by a selecting move (moved) or by a mode command.
    static void select(HVIEW v, int64_t a, int64_t b, bool moved) {
        at(v, b);
        v->selmode = SELMODE_CHAR;
        v->sel.anchor = uint64_t(a);
        v->sel.moving = uint64_t(b);
        v->sel.flags = moved ? SELF_MOVED : 0;
        sel_normalise(v);
    }
};

TEST_F(TypedTest, InsertsAtTheCaretAndLeavesTheCaretAfterIt) {
    HVIEW v = typing_view("ab\r\ncd");
    at(v, 1);
    vcmd_insert_typed(v, A.c_str(), 0);
    EXPECT_EQ(text_of(v->text), "a" + A + "b\r\ncd");
    EXPECT_EQ(cur(v), 3);
    EXPECT_EQ(caret_offset(v), 3);
    EXPECT_EQ(v->typedmark, 1u);
    EXPECT_EQ(v->cb.nest, 0);
    EXPECT_EQ(v->redrawlock, 0);
    EXPECT_EQ(v->nocaret, 0);
    // A null view or string, and a null text, do nothing.
    vcmd_insert_typed(nullptr, "x", 0);
    vcmd_insert_typed(v, nullptr, 0);
    EXPECT_EQ(text_len(v->text), 8);
}

// A lone lead byte (a Shift-JIS line cut off after it) stays one character when a byte that could
// pair with it is typed after it: it takes its kept form, which a Shift-JIS save writes back as
// the byte, so the file keeps its byte and gains what was typed; BackSpace then takes only that.
TEST_F(TypedTest, ALoneLeadByteStaysAloneBeforeWhatIsTyped) {
    const std::string K = "\xA0\xBD\xF6";  // the kept form of 0x82
    struct Case {
        const char* name;
        std::string text;
        int64_t caret;
        std::string typed, want, saved, after_bs;
    } cases[] = {
        {"a letter at the line end", "ab\x82\r\n", 3, "x", "ab" + K + "x\r\n", "ab\x82x\r\n", "ab" + K + "\r\n"},
        {"at the text end", "ab\x82", 3, "x", "ab" + K + "x", "ab\x82x", "ab" + K},
        {"a Japanese character", "ab\x82\r\n", 3, A, "ab" + K + A + "\r\n", "ab\x82" + A + "\r\n", "ab" + K + "\r\n"},
        {"after a pair of leads", "\x82\x82\x82\r\n", 3, "x", "\x82\x82" + K + "x\r\n", "\x82\x82\x82x\r\n",
         "\x82\x82" + K + "\r\n"},
        {"a digit pairs with nothing", "ab\x82\r\n", 3, "5", "ab\x82" "5\r\n", "ab\x82" "5\r\n", "ab\x82\r\n"},
        {"the second byte of a pair", "\x81\x82\r\n", 2, "x", "\x81\x82x\r\n", "\x81\x82x\r\n", "\x81\x82\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = typing_view(c.text, true);
        ASSERT_TRUE(undo_new(v->text));
        at(v, c.caret);
        SendMessage(v->hwnd, WM_VIEWOP, VIEWOP_INSERT_TYPED, int64_t(intptr_t(c.typed.c_str())));
        EXPECT_EQ(text_of(v->text), c.want);
        EXPECT_EQ(cur(v), int64_t(c.want.size() - (c.text.size() - size_t(c.caret))));
        const std::string now = text_of(v->text);
        EXPECT_EQ(code_nextlost(now.data(), int64_t(now.size()), CODE_SJIS, nullptr), -1);
        EXPECT_EQ(sjis_saved(v->text), c.saved);
        // One undo step brings back the bytes as they were.
        ASSERT_EQ(undo_steptext(v->text, nullptr, 0), 1);
        EXPECT_EQ(text_of(v->text), c.text);
        ASSERT_EQ(undo_redotext(v->text, nullptr, 0), 1);
        EXPECT_EQ(text_of(v->text), c.want);
        at(v, int64_t(c.want.size() - (c.text.size() - size_t(c.caret))));
        EXPECT_NE(vcmd_exec(v, VCMD_BS_ID), 0u);
        EXPECT_EQ(text_of(v->text), c.after_bs);
    }
}

// The same holds when a deletion or a paste brings a byte that could pair with a lone lead next
// to it: the lead takes its kept form, the save writes both bytes as they stand, and one undo
// step brings the text back.
TEST_F(TypedTest, ALoneLeadByteStaysAloneWhenADeletionOrAPasteBringsAPartner) {
    const std::string K = "\xA0\xBD\xF6";  // the kept form of 0x82
    enum Op { Delete, BackSpace, Selected, Paste };
    struct Case {
        const char* name;
        std::string text;
        Op op;
        int64_t caret;
        std::string want, saved;
    } cases[] = {
        {"Delete takes the space between", "ab\x82 x\r\n", Delete, 3, "ab" + K + "x\r\n", "ab\x82x\r\n"},
        {"BackSpace takes the space between", "ab\x82 x\r\n", BackSpace, 4, "ab" + K + "x\r\n", "ab\x82x\r\n"},
        {"a selected space goes", "ab\x82 x\r\n", Selected, 3, "ab" + K + "x\r\n", "ab\x82x\r\n"},
        {"a line end goes", "ab\x82\r\nx", Delete, 3, "ab" + K + "x", "ab\x82x"},
        {"a Japanese character after it", "\x82 " + A, Delete, 1, K + A, "\x82" + A},
        {"a digit pairs with nothing", "ab\x82 5", Delete, 3, "ab\x82" "5", "ab\x82" "5"},
        {"the second byte of a pair", "\x81\x82 x", Delete, 2, "\x81\x82x", "\x81\x82x"},
        {"a paste after it", "ab\x82\r\n", Paste, 3, "ab" + K + "x\r\n", "ab\x82x\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = typing_view(c.text, true);
        ASSERT_TRUE(undo_new(v->text));
        at(v, c.caret);
        switch (c.op) {
        case Delete: EXPECT_NE(vcmd_exec(v, VCMD_DELETE), 0u); break;
        case BackSpace: EXPECT_NE(vcmd_exec(v, VCMD_BS_ID), 0u); break;
        case Selected:
            select(v, c.caret, c.caret + 1, true);
            EXPECT_NE(vcmd_exec(v, VCMD_CLEAR), 0u);
            break;
        case Paste: EXPECT_EQ(vcmd_paste_text(v, "x", 1, SELMODE_CHAR, 0), 1); break;
        }
        EXPECT_EQ(text_of(v->text), c.want);
        EXPECT_EQ(sjis_saved(v->text), c.saved);
        ASSERT_EQ(undo_steptext(v->text, nullptr, 0), 1);
        EXPECT_EQ(text_of(v->text), c.text);
    }
}

TEST_F(TypedTest, ReadOnlyAndLockedViewsDropTheInput) {
    HVIEW v = typing_view("ab");
    at(v, 1);
    v->readonly = 1;
    vcmd_begin(v);  // read-only refuses inside an open command bracket
    vcmd_insert_typed(v, "x", 0);
    vcmd_end(v, 0);
    EXPECT_EQ(text_of(v->text), "ab");
    v->readonly = 0;
    v->inputflags = INF_LOCKED;
    vcmd_insert_typed(v, "x", 0);
    EXPECT_EQ(text_of(v->text), "ab");
    v->editoverride = 1;
    vcmd_insert_typed(v, "x", 0);
    EXPECT_EQ(text_of(v->text), "axb");
}

TEST_F(TypedTest, EditPermitTable) {
    HVIEW v = typing_view("ab");
    struct Case {
        const char* name;
        uint16_t inputflags;
        uint8_t override_, readonly, bracket, target;
        uint16_t seldisp;
        int bulk, textro;
        int want;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"locked", INF_LOCKED, 0, 0, 0, 0, 0, 0, 0, 0},
        {"locked, override", INF_LOCKED, 1, 0, 0, 0, 0, 0, 0, 1},
        {"bulk change, writable", 0, 0, 1, 1, 1, 0, 1, 0, 1},
        {"bulk change, text locked", 0, 0, 0, 0, 0, 0, 1, 1, 0},
        {"read-only, no bracket", 0, 0, 1, 0, 0, 0, 0, 0, 1},
        {"read-only in a bracket", 0, 0, 1, 1, 0, 0, 0, 0, 0},
        {"read-only in a bracket, override", 0, 1, 1, 1, 0, 0, 0, 0, 1},
        {"read-only as a target", 0, 0, 1, 0, 1, 0, 0, 0, 0},
        {"narrow caret answers bits 3-4", 0, 0, 0, 0, 0, 2 | (2 << 3), 0, 0, 2},
        {"narrow caret answering 0", 0, 0, 0, 0, 0, 2, 0, 0, 0},
        {"narrow caret, target", 0, 0, 0, 0, 1, 2, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v->inputflags = c.inputflags;
        v->editoverride = c.override_;
        v->readonly = c.readonly;
        v->seldisp = c.seldisp;
        v->text->bulk = uint32_t(c.bulk);
        v->text->rdonly = uint32_t(c.textro);
        v->cb.nest = c.bracket;
        EXPECT_EQ(view_edit_permit(v, c.target), c.want);
    }
    v->cb.nest = 0;
    v->text->bulk = v->text->rdonly = 0;
    EXPECT_EQ(view_edit_permit(nullptr, 1), 1);
}

TEST_F(TypedTest, CanEditTextNeedsAWritableTextAndView) {
    HVIEW v = typing_view("ab");
    EXPECT_EQ(vcmd_can_edit_text(v->text, v), 1);
    EXPECT_EQ(vcmd_can_edit_text(v->text, nullptr), 1);
    EXPECT_EQ(vcmd_can_edit_text(nullptr, v), 0);
    v->readonly = 1;  // read-only views refuse even outside a bracket
    EXPECT_EQ(vcmd_can_edit_text(v->text, v), 0);
    EXPECT_EQ(vcmd_can_edit_text(v->text, nullptr), 1);
    v->readonly = 0;
    v->text->rdonly = 1;
    EXPECT_EQ(vcmd_can_edit_text(v->text, nullptr), 0);
    v->text->rdonly = 0;
}

TEST_F(TypedTest, SelectionReplacedByOptionAndHowItWasMade) {
    struct Case {
        uint8_t option;
        bool moved;
        bool replaced;
    };
    // Option 0 follows the selecting move; 4 and 6 always replace; the other values never do.
    const Case cases[] = {{0, true, true},  {0, false, false}, {4, false, true}, {6, false, true},
                          {1, true, false}, {2, true, false},  {3, true, false}, {5, true, false},
                          {7, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << int(c.option) << (c.moved ? " moved" : ""));
        HVIEW v = typing_view("abcdef");
        typed_opts.oversel = c.option;
        select(v, 1, 4, c.moved);
        EXPECT_EQ(sel_replaces_on_input(v), c.replaced ? 1 : 0);
        vcmd_insert_typed(v, "x", 0);
        EXPECT_EQ(text_of(v->text), c.replaced ? "axef" : "abcdxef");
        EXPECT_EQ(cur(v), c.replaced ? 2 : 5);
    }
}

TEST_F(TypedTest, SelectionKeptInMultiLineModeAndOutsideEditorViews) {
    HVIEW v = typing_view("abcdef");
    typed_opts.oversel = 4;
    EXPECT_EQ(sel_replaces_on_input(v), 0);  // no selection
    select(v, 1, 4, true);
    v->mlinput = 1;
    EXPECT_EQ(sel_replaces_on_input(v), 0);
    v->mlinput = 0;
    // A view that is no editor view follows the selecting move only.
    v->kind = int32_t(VIEWKIND_MENUBAR);
    EXPECT_EQ(sel_replaces_on_input(v), 1);
    v->sel.flags = 0;
    EXPECT_EQ(sel_replaces_on_input(v), 0);
    v->sel.flags = 1;  // an extend state counts as a selecting move
    EXPECT_EQ(sel_replaces_on_input(v), 1);
    v->kind = 0;
}

TEST_F(TypedTest, HtmlViewsEscapeOneSpecialCharacter) {
    struct Case {
        const char* typed;
        int syntaxkind;
        const char* inserted;
    };
    const Case cases[] = {
        {"<", 0, "&lt;"}, {">", 0, "&gt;"}, {"&", 0, "&amp;"}, {"\"", 0, "&quot;"},
        {"a", 0, "a"},    {"<>", 0, "<>"},  {"<", 5, "<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        HVIEW v = typing_view("ab");
        v->dispword |= 0x10;
        v->text->dockind = uint8_t(c.syntaxkind);
        at(v, 1);
        vcmd_insert_typed(v, c.typed, 0);
        EXPECT_EQ(text_of(v->text), std::string("a") + c.inserted + "b");
    }
}

TEST_F(TypedTest, OwnInputMethodWidensASpaceUnlessShift) {
    struct Case {
        uint32_t imemode;
        uint8_t imespace;
        bool shift;
        int flags;
        std::string inserted;
    };
    const Case cases[] = {
        {1, 0, false, 0, SP},      {1, 0, true, 0, " "},      {1, 1, false, 0, " "},
        {0, 0, false, 0, " "},     {1, 0, false, VIT_IME, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.imemode << int(c.imespace) << c.shift << c.flags);
        HVIEW v = typing_view("ab");
        v->imemode = c.imemode;
        v->imespace = c.imespace;
        mac_set_key_state(c.shift ? uint32_t(pf::kShift) : 0u, 0);
        at(v, 1);
        vcmd_insert_typed(v, " ", c.flags);
        EXPECT_EQ(text_of(v->text), "a" + c.inserted + "b");
        EXPECT_EQ(cur(v), int64_t(1 + c.inserted.size()));
        EXPECT_EQ(v->imenest, 0u);
        EXPECT_EQ(v->keepingline, 0u);
        v->imemode = 0;
    }
}

TEST_F(TypedTest, FreeCaretBeyondTheLineEndPadsWithSpaces) {
    struct Case {
        int32_t desired;  // px
        int32_t spacew, spacing;
        uint8_t freeset;
        int flags;
        std::string line;
    };
    const Case cases[] = {
        {16 + 3 * 8, 8, 0, 1, 0, "ab   x"},       // three space widths beyond the end
        {16 + 3 * 8 + 5, 8, 0, 1, 0, "ab   x"},   // a part of a space adds none
        {2 * 12 + 3 * 12, 8, 4, 1, 0, "ab   x"},  // letter spacing widens each cell
        {16 + 3 * 8, 0, 0, 1, 0, "abx"},          // no width: no spaces, no division by zero
        {16 + 3 * 8, 8, 0, 2, 0, "abx"},          // setting 2 never pads
        {16 + 3 * 8, 8, 0, 1, VIT_NOPAD, "abx"},  // flag 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " " + std::to_string(c.desired));
        HVIEW v = typing_view("ab\r\ncd");
        v->freecaretset = c.freeset;
        v->spacewidth = c.spacew;
        v->charspacing = c.spacing;
        at(v, 2);
        v->vc.desiredx = c.desired;
        ASSERT_EQ(caret_past_eol(v), 1);
        vcmd_insert_typed(v, "x", c.flags);
        EXPECT_EQ(text_of(v->text), c.line + "\r\ncd");
        EXPECT_EQ(cur(v), int64_t(c.line.size()));
    }
}

TEST_F(TypedTest, OverwriteKeepsColumnsByDisplayWidth) {
    struct Case {
        const char* name;
        std::string before;
        std::string typed;
        std::string after;
        int64_t cursor;
    };
    const Case cases[] = {
        {"narrow over narrow", "abc", "x", "xbc", 1},
        {"narrow over wide leaves a space", A + "c", "x", "x c", 1},
        {"wide over two narrow removes both", "abc", A, A + "c", 2},
        {"wide over wide", A + "c", sjis("い"), sjis("い") + "c", 2},
        {"a line break stays", "\r\nz", "x", "x\r\nz", 1},
        {"at the text end it appends", "", "xy", "xy", 2},
        {"wide before a line end stops at the break", "a\r\nz", A, A + "\r\nz", 2},
        {"each character in turn", "abcd", "xy", "xycd", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = typing_view(c.before);
        v->overwrite = 1;
        at(v, 0);
        vcmd_insert_typed(v, c.typed.c_str(), 0);
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(cur(v), c.cursor);
        EXPECT_EQ(v->keepingline, 0u);
    }
}

TEST_F(TypedTest, OverwriteKeepsAWiderTab) {
    HVIEW v = typing_view("\tb");
    v->tabwidth = 8;
    v->overwrite = 1;
    at(v, 0);
    vcmd_insert_typed(v, "x", 0);
    EXPECT_EQ(text_of(v->text), "x\tb");
}

TEST_F(TypedTest, HexViewTakesNibbles) {
    HVIEW v = typing_view(std::string("\x00\x00\x00", 3));
    v->hexbytes = 1;
    v->overwrite = 1;
    at(v, 1);
    vcmd_insert_typed(v, "4", 0);
    EXPECT_EQ(uint8_t(text_cstr(v->text)[1]), 0x40);
    EXPECT_EQ(cur(v), 1);
    EXPECT_EQ(v->hexhalf, 1u);
    vcmd_insert_typed(v, "g", 0);  // no hex digit: nothing, the half byte stays pending
    EXPECT_EQ(v->hexhalf, 1u);
    vcmd_insert_typed(v, "1", 0);
    EXPECT_EQ(text_of(v->text), std::string("\x00\x41\x00", 3));
    EXPECT_EQ(cur(v), 2);
    EXPECT_EQ(v->hexhalf, 0u);
    vcmd_insert_typed(v, "f", 0);
    vcmd_insert_typed(v, "E", 0);
    EXPECT_EQ(uint8_t(text_cstr(v->text)[2]), 0xFE);
    // In insert mode the first digit inserts its byte and the cursor stays on it.
    v->overwrite = 0;
    at(v, 0);
    vcmd_insert_typed(v, "4", 0);
    EXPECT_EQ(text_len(v->text), 4);
    EXPECT_EQ(uint8_t(text_cstr(v->text)[0]), 0x40);
    EXPECT_EQ(cur(v), 0);
    vcmd_insert_typed(v, "1", 0);
    EXPECT_EQ(text_of(v->text), std::string("\x41\x00\x41\xFE", 4));
    v->hexbytes = 0;
    mem_free(v->hexring);  // a view without a window keeps its hex rows until freed here
    v->hexring = nullptr;
}

TEST_F(TypedTest, MultiLineInputRepeatsOnEverySelectedLine) {
    std::string five;
    for (int i = 0; i < 5; i++) five += "abcd\r\n";
    HVIEW v = typing_view(five + "end");
    // From column 2 of line 1 over five whole lines.
    select(v, 2, 5 * 6, false);
    v->mlinput = 1;
    at(v, 2);
    vcmd_insert_typed(v, "x", 0);
    std::string want;
    for (int i = 0; i < 5; i++) want += "abxcd\r\n";
    EXPECT_EQ(text_of(v->text), want + "end");
    EXPECT_EQ(sel_start(v), 2);
    EXPECT_EQ(sel_end(v), 5 * 6 + 5);
    EXPECT_EQ(cur(v), 3);
    EXPECT_EQ(v->inputflags & INF_APPLYING, 0);
    EXPECT_EQ(v->redrawlock, 0);
    // BS repeats on every line, the caret's own included.
    ASSERT_EQ(vcmd_multi_begin(v, VCMD_BS), 1);
    vcmd_multi_apply(v, VCMD_BS, nullptr);
    EXPECT_EQ(text_of(v->text), five + "end");
    EXPECT_EQ(sel_end(v), 5 * 6);
    EXPECT_EQ(cur(v), 2);
    // So does DELETE, forward at the same x.
    ASSERT_EQ(vcmd_multi_begin(v, VCMD_DELETE), 1);
    vcmd_multi_apply(v, VCMD_DELETE, nullptr);
    std::string abd;
    for (int i = 0; i < 5; i++) abd += "abd\r\n";
    EXPECT_EQ(text_of(v->text), abd + "end");
    EXPECT_EQ(sel_end(v), 5 * 5);
}

TEST_F(TypedTest, MultiLineInputWithTheCaretOnALaterLine) {
    std::string five;
    for (int i = 0; i < 5; i++) five += "abcd\r\n";
    HVIEW v = typing_view(five);
    select(v, 1, 5 * 6, false);
    v->mlinput = 1;
    at(v, 2 * 6 + 1);  // line 3, column 1
    vcmd_insert_typed(v, A.c_str(), 0);
    std::string want;
    for (int i = 0; i < 5; i++) want += "a" + A + "bcd\r\n";
    EXPECT_EQ(text_of(v->text), want);
    EXPECT_EQ(sel_start(v), 1);
    EXPECT_EQ(sel_end(v), 5 * 6 + 10);
    EXPECT_EQ(cur(v), 2 * 8 + 3);
}

TEST_F(TypedTest, MultiLineBeginNeedsTheModeASelectionAndTheCaretInIt) {
    HVIEW v = typing_view("abcd\r\nabcd\r\n");
    at(v, 1);
    EXPECT_EQ(vcmd_multi_begin(v, VIEWOP_INSERT_TYPED), 0);  // no mode
    select(v, 1, 8, false);
    EXPECT_EQ(vcmd_multi_begin(v, VIEWOP_INSERT_TYPED), 0);  // no selection
    v->mlinput = 1;
    at(v, 1);
    EXPECT_EQ(vcmd_multi_begin(v, VIEWOP_INSERT_TYPED), 1);
    EXPECT_EQ(v->mltextlen, 12u);
    at(v, 8);  // the end is outside
    EXPECT_EQ(vcmd_multi_begin(v, VIEWOP_INSERT_TYPED), 0);
    at(v, 1);
    v->imemode = 1;  // the own input method repeats only its commits
    EXPECT_EQ(vcmd_multi_begin(v, VIEWOP_INSERT_TYPED), 0);
    EXPECT_EQ(vcmd_multi_begin(v, VIEWOP_INSERT_IME), 1);
    v->imemode = 0;
}

TEST_F(TypedTest, CaretSetTextposRefusesBeyondTheEnd) {
    HVIEW v = typing_view("abc\r\ndef");
    EXPECT_EQ(caret_set_textpos(v, 6), 1);
    EXPECT_EQ(caret_offset(v), 6);
    EXPECT_EQ(caret_set_textpos(v, 99), 0);
    EXPECT_EQ(caret_offset(v), 6);
    EXPECT_EQ(caret_jump_to(v, 2), 1);
    EXPECT_EQ(caret_offset(v), 2);
    EXPECT_EQ(v->redrawlock, 0);
    EXPECT_EQ(caret_set_textpos(nullptr, 0), 0);
}

TEST_F(TypedTest, TypedTextViewOperation) {
    // A property list editing items drops letters.
    HVIEW p = typing_view("ab");
    p->kind = int32_t(VIEWKIND_PROPLIST);
    p->propitem = 1;
    at(p, 1);
    EXPECT_EQ(vcmd_viewop_typed(p, uint32_t(VIEWOP_INSERT_TYPED), "x"), 0);
    EXPECT_EQ(text_of(p->text), "ab");
    // An input-method commit pads no spaces; a typed character does.
    for (uint32_t op : {uint32_t(VIEWOP_INSERT_IME), uint32_t(VIEWOP_INSERT_TYPED)}) {
        HVIEW v = typing_view("ab\r\n");
        v->freecaretset = 1;
        at(v, 2);
        v->vc.desiredx = 16 + 2 * 8;
        EXPECT_EQ(vcmd_viewop_typed(v, op, "x"), 0);
        EXPECT_EQ(text_of(v->text), op == uint32_t(VIEWOP_INSERT_IME) ? "abx\r\n" : "ab  x\r\n");
    }
}

TEST_F(TypedTest, InputMethodCommitsFollowTheTextsInputConversion) {
    struct Case {
        uint16_t word;
        uint32_t op;
        std::string typed, expect;
    };
    const Case cases[] = {
        {0x0002, uint32_t(VIEWOP_INSERT_IME), "ab1", sjis("ａｂ") + "1"},  // letters to full width
        {0x0011, uint32_t(VIEWOP_INSERT_IME), sjis("ＡＢ１２"), "AB12"},   // letters and digits to half
        {0x2000, uint32_t(VIEWOP_INSERT_IME), "a b", "a" + sjis("　") + "b"},
        {0x0000, uint32_t(VIEWOP_INSERT_IME), "ab", "ab"},                 // no word: as committed
        {0x0002, uint32_t(VIEWOP_INSERT_TYPED), "x", "x"},                 // a typed key stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        HVIEW v = typing_view("[]\r\n");
        v->text->inputconv = c.word;
        at(v, 1);
        EXPECT_EQ(vcmd_viewop_typed(v, c.op, c.typed.c_str()), 0);
        EXPECT_EQ(text_of(v->text), "[" + c.expect + "]\r\n");
    }
}

TEST_F(TypedTest, RecordFieldViewMakesItsMissingFieldLine) {
    HVIEW v = typing_view("Date: x\r\n\r\nbody");
    v->recfield = REC_HDR_SUBJECT;
    at(v, 0);
    // At offset 0 of a record-field view the field line is looked for first.
    ASSERT_EQ(vcmd_can_type_here(v), 1);
    EXPECT_EQ(text_of(v->text), "Date: x\r\nSubject: \r\n\r\nbody");
    EXPECT_EQ(cur(v), 18);
    // A typed space turns the one after the colon into a TAB.
    vcmd_insert_typed(v, " ", 0);
    EXPECT_EQ(text_of(v->text), "Date: x\r\nSubject:\t \r\n\r\nbody");
    // With the field present, typing at offset 0 is refused.
    at(v, 0);
    EXPECT_EQ(vcmd_can_type_here(v), 0);
    vcmd_insert_typed(v, "z", 0);
    EXPECT_EQ(text_len(v->text), 27);
    // A record without a body gets the empty line first.
    HVIEW w = typing_view("Date: x");
    w->recfield = REC_HDR_SUBJECT;
    at(w, 0);
    ASSERT_EQ(vcmd_can_type_here(w), 1);
    EXPECT_EQ(text_of(w->text), "Date: x\r\nSubject: \r\n\r\n");
    // With the after-blank flag the field line opens the body.
    HVIEW b = typing_view("Date: x\r\n\r\nbody");
    b->recfield = REC_HDR_SUBJECT;
    b->afterblank = 1;
    at(b, 0);
    ASSERT_EQ(vcmd_can_type_here(b), 1);
    EXPECT_EQ(text_of(b->text), "Date: x\r\n\r\nSubject: \r\nbody");
    EXPECT_EQ(cur(b), 20);
}

TEST_F(TypedTest, OutlineHeadingRowsTakeNoTyping) {
    HVIEW v = typing_view("ab\r\ncd");
    at(v, 1);
    v->outlinedisp = 1;
    DISPLINE* r = view_line(v, v->caretdisp, 0);
    ASSERT_NE(r, nullptr);
    uint32_t h = r->height;
    r->height = 1;
    EXPECT_EQ(caret_line_typable(v), 0);
    vcmd_insert_typed(v, "x", 0);
    EXPECT_EQ(text_of(v->text), "ab\r\ncd");
    v->outlineinput = 1;  // the line-break command may insert there
    EXPECT_EQ(caret_line_typable(v), 1);
    v->outlineinput = 0;
    r->height = h;
    EXPECT_EQ(caret_line_typable(v), 1);
    v->outlinedisp = 0;
}

TEST_F(TypedTest, WindowViewOperationTypesOneUndoStep) {
    HVIEW v = typing_view("ab\r\n", true);
    ASSERT_TRUE(undo_new(v->text));
    at(v, 2);
    SendMessage(v->hwnd, WM_VIEWOP, VIEWOP_INSERT_TYPED, int64_t(intptr_t("xy")));
    EXPECT_EQ(text_of(v->text), "abxy\r\n");
    EXPECT_EQ(caret_offset(v), 4);
    ASSERT_EQ(undo_steptext(v->text, nullptr, 0), 1);
    EXPECT_EQ(text_of(v->text), "ab\r\n");
    // An input-method commit goes the same way.
    std::string kan = sjis("漢");
    at(v, 2);
    SendMessage(v->hwnd, WM_VIEWOP, VIEWOP_INSERT_IME, int64_t(intptr_t(kan.c_str())));
    EXPECT_EQ(text_of(v->text), "ab" + kan + "\r\n");
    EXPECT_EQ(caret_offset(v), 4);
}

TEST_F(TypedTest, OwnInputMethodArmsTheAnalysisTimer) {
    HVIEW v = typing_view("ab", true);
    v->imemode = 1;
    at(v, 1);
    KillTimer(v->hwnd, VIEW_TIMER_DEFERPAINT);
    vcmd_insert_typed(v, "x", 0);
    EXPECT_EQ(text_of(v->text), "axb");
    EXPECT_EQ(caret_offset(v), 2);  // keeping the line during the input keeps the caret behind it
    EXPECT_EQ(KillTimer(v->hwnd, VIEW_TIMER_DEFERPAINT), 1);
    v->imemode = 0;
}

// An editor without the input method: its keys, messages, timers and commands give the
// unset answers, and typing and undo work as in a view with no composition.
TEST_F(TypedTest, WithoutTheInputMethodTheViewTypesAndUndoesPlainly) {
    const IMEROADS kept = ime_roads;
    ime_roads = IMEROADS{};
    HVIEW v = typing_view("ab", true);
    ASSERT_TRUE(undo_new(v->text));
    v->imemode = 1;
    at(v, 2);
    EXPECT_EQ(SendMessage(v->hwnd, WM_KEYDOWN, uint64_t('K'), 0), 0);
    for (char c : std::string("ka")) SendMessage(v->hwnd, WM_CHAR, uint64_t(uint8_t(c)), 0);
    EXPECT_EQ(text_of(v->text), "abka");
    EXPECT_EQ(SendMessage(v->hwnd, WM_ASYNCNOTIFY, IMECMD_TOGGLE, IMECMD_UNDO), 0);
    EXPECT_EQ(SendMessage(v->hwnd, WM_ASYNCNOTIFY, IMECMD_TOGGLE, IMECMD_REDO), 0);
    EXPECT_EQ(SendMessage(v->hwnd, IME_WM_REGISTER, 0, 0), 0);
    for (int32_t id : {int32_t(VT_PREANALYSE), int32_t(VT_IMEHELD), int32_t(VT_IMEPARA)}) view_timer(v, id);
    vcmd_exec(v, VCMD_UNDO, 0);
    EXPECT_EQ(text_of(v->text), "ab");
    v->imemode = 0;
    ime_roads = kept;
}

TEST_F(TypedTest, DeletingTheSelectionLeavesTheCursorAtItsStart) {
    HVIEW v = typing_view("abcdef", true);
    select(v, 4, 1, true);  // reversed: the caret at the start
    sel_delete(v);
    EXPECT_EQ(text_of(v->text), "aef");
    EXPECT_EQ(cur(v), 1);
    sel_delete(nullptr);
}

TEST_F(TypedTest, OtherViewsOfTheTextFollowTheCaret) {
    HVIEW a = typing_view("abc\r\ndef\r\n", true);
    // A second view of the same text under another parent of the same frame.
    HVIEW b = second_view(a);
    ASSERT_NE(b, nullptr);
    select(b, 0, 2, true);
    at(a, 1);
    // Flag 1 only ends the other selections, whatever the option says.
    caret_follow_views(a, 5, 1);
    EXPECT_EQ(b->selmode, 0u);
    EXPECT_EQ(caret_offset(b), 2);
    caret_follow_views(a, 5, 0);  // the option is off
    EXPECT_EQ(caret_offset(b), 2);
    typed_opts.keepinstep = 1;
    caret_follow_views(a, 5, 0);
    EXPECT_EQ(caret_offset(b), 5);
    EXPECT_EQ(b->caretdisp, 2);
    EXPECT_EQ(b->redrawlock, 0);
    // Views of another kind neither lead nor follow.
    b->kind = int32_t(VIEWKIND_MENUBAR);
    caret_follow_views(a, 0, 0);
    EXPECT_EQ(caret_offset(b), 5);
    b->kind = 0;
}

}  // namespace
