// The undo log: record bytes, merging of typed characters, groups, undo and redo
// against snapshots, the save floor, limits, damaged logs and replay onto other texts.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/mem.h"
#include "tests/cp932.h"
#include "text/bk.h"
#include "text/linetab.h"
#include "text/textadd.h"
#include "text/undo.h"
#include "text/textutil.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

std::string log_bytes(HTEXT t) { return tcontent(t->undo->log); }

std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

int64_t logcur(HTEXT t) { return text_getcur(t->undo->log); }

// Edits as the view's commands make them: one group each.
void ins_at(HTEXT t, int64_t p, const std::string& s) {
    text_setcur(t, p);
    ASSERT_EQ(text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size())), static_cast<int64_t>(s.size()));
    text_skip(t, static_cast<int64_t>(s.size()));
}

void type(HTEXT t, const std::string& ch) {
    undo_group(t, 0);
    ins_at(t, text_getcur(t), ch);
    undo_group(t, 1);
}

void type_each(HTEXT t, const std::string& ascii) {
    for (char c : ascii) type(t, std::string(1, c));
}

// Backspace over the n bytes before the cursor.
void backspace(HTEXT t, int64_t n) {
    undo_group(t, 0);
    t->undostate = 1;
    text_setcur(t, text_getcur(t) - n);
    EXPECT_EQ(text_delete(t, n), n);
    t->undostate = 0;
    undo_group(t, 1);
}

void forward_delete(HTEXT t, int64_t n) {
    undo_group(t, 0);
    EXPECT_EQ(text_delete(t, n), n);
    undo_group(t, 1);
}

// The line table holds a record at every line start of the content.
void expect_lines(HTEXT t) {
    std::string s = tcontent(t);
    std::vector<int64_t> starts{0};
    for (size_t i = 0; i < s.size(); i++)
        if (s[i] == '\n') starts.push_back(static_cast<int64_t>(i) + 1);
    for (size_t i = 0; i < starts.size(); i++) {
        LINEREC* r = text_linerec(t, static_cast<int64_t>(i) + 1, 1);
        if (!r && starts[i] == static_cast<int64_t>(s.size())) continue;
        ASSERT_TRUE(r) << "line " << i + 1;
        EXPECT_EQ(r->start, starts[i]) << "line " << i + 1;
    }
}

int undo(HTEXT t) { return undo_steptext(t, nullptr, 0); }
int redo(HTEXT t) { return undo_redotext(t, nullptr, 0); }

// Record starts of the whole log, walked forward by the size fields; empty when the
// walk does not end exactly at the log's end.
std::vector<int64_t> record_starts(HTEXT log) {
    std::vector<int64_t> v;
    int64_t keep = text_getcur(log);
    text_setcur(log, 0);
    while (true) {
        v.push_back(text_getcur(log));
        if (!undo_nextrec(log)) break;
    }
    bool whole = v.back() == text_len(log);
    text_setcur(log, keep);
    if (!whole) v.clear();
    return v;
}

class UndoTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        win_trace_clear();
        doc = text_newdoc();
        ASSERT_TRUE(undo_new(doc));
    }
    void TearDown() override { text_free(doc); }
    // Content that was there before undo was switched on.
    void preset(const std::string& s) {
        undo_free(doc);
        text_setstr(doc, s.c_str());
        text_setcur(doc, 0);
        ASSERT_TRUE(undo_new(doc));
    }
    HTEXT doc = nullptr;
};

}  // namespace

// Whole records byte by byte, built by hand from the record layout.
TEST_F(UndoTest, RecordsHaveTheirLayout) {
    struct Case {
        const char* name;
        std::string before;
        std::function<void(HTEXT)> edit;
        std::string log;
    };
    std::string big(70000, 'q');
    const Case cases[] = {
        {"insert at 0", "", [](HTEXT t) { ins_at(t, 0, "ab"); },
         bytes({6, 0, 0, 0x00, 0x08, 'a', 'b', 2, 0x20})},
        {"position 300 in two bytes", std::string(300, 'x'), [](HTEXT t) { ins_at(t, 300, "z"); },
         bytes({6, 0, 0, 0x2C, 0x01, 0x09, 'z', 1, 0x20})},
        {"length 70,000 in four bytes",
         "", [&](HTEXT t) { ins_at(t, 0, big); },
         bytes({0x77, 0x11, 0x01, 0x00, 0x08}) + big + bytes({0x70, 0x11, 0x01, 0x00, 0x22})},
        {"forward delete", "abcd", [](HTEXT t) { text_setcur(t, 1); text_delete(t, 2); },
         bytes({6, 0, 0, 0x01, 0x08, 'b', 'c', 2, 0x10})},
        {"backward delete", "abcd", [](HTEXT t) { t->undostate = 2; text_setcur(t, 3); text_delete(t, 1); t->undostate = 0; },
         bytes({5, 0, 0, 0x03, 0x08, 'd', 1, 0x18})},
        {"second group carries the group bit", "", [](HTEXT t) { type(t, " "); type(t, "x"); },
         bytes({5, 0, 0, 0x00, 0x08, ' ', 1, 0x20}) + bytes({5, 0, 0, 0x01, 0x08, 'x', 1, 0x24})},
        {"empty insert of a marked position", "abc", [](HTEXT t) { EXPECT_EQ(undo_markpos(t, 2), 1); },
         bytes({4, 0, 0, 0x02, 0x08, 0, 0x20})},
        // Backspacing from 259 down to 255: the merged record moves to the lower
        // position, which now fits one byte, and its data grows at the front.
        {"backspace run changes the position's width", std::string(257, 'a') + "bc",
         [](HTEXT t) { text_setcur(t, 259); for (int i = 0; i < 4; i++) backspace(t, 1); },
         bytes({8, 0, 0, 0xFF, 0x08, 'a', 'a', 'b', 'c', 4, 0x18})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preset(c.before);
        c.edit(doc);
        EXPECT_EQ(log_bytes(doc), c.log);
        EXPECT_EQ(logcur(doc), text_len(doc->undo->log));
    }
}

// Typing "abc def", one command per character: the word is one record and one step,
// the space another, the next word a third.
TEST_F(UndoTest, TypedWordsAreOneStepEach) {
    type_each(doc, "abc def");
    EXPECT_EQ(doc->undo->nrecs, 3u);
    const struct {
        const char* text;
        int64_t cur;
    } steps[] = {{"abc ", 4}, {"abc", 3}, {"", 0}};
    for (const auto& s : steps) {
        EXPECT_EQ(undo(doc), 1);
        EXPECT_EQ(tcontent(doc), s.text);
        EXPECT_EQ(text_getcur(doc), s.cur);
    }
    EXPECT_EQ(undo_can(doc, 0), 0);
    for (const char* s : {"abc", "abc ", "abc def"}) {
        EXPECT_NE(redo(doc), 0);
        EXPECT_EQ(tcontent(doc), s);
        EXPECT_EQ(text_getcur(doc), static_cast<int64_t>(strlen(s)));
    }
    EXPECT_EQ(redo(doc), 0);
    EXPECT_EQ(undo_can(doc, 1), 0);
}

// BackSpace three times gives one record, undone with the cursor after the bytes;
// Delete three times at one place gives one record, undone with the cursor there.
// Characters of different widths merge as well.
TEST_F(UndoTest, BackspaceAndDeleteRunsMerge) {
    const std::string kan = "\x8A\xBF", ext = "\x80\x41\x42";  // 漢, a three-byte form
    struct Case {
        const char* name;
        std::string before;
        int64_t at;
        bool back;
        std::vector<int64_t> widths;
        std::string after;
    };
    const Case cases[] = {
        {"backspace abc", "xabcy", 4, true, {1, 1, 1}, "xy"},
        {"delete abc", "xabcy", 1, false, {1, 1, 1}, "xy"},
        {"backspace mixed widths", "x" + kan + "a" + ext + "y", 7, true, {3, 1, 2}, "xy"},
        {"delete mixed widths", "x" + kan + "a" + ext + "y", 1, false, {2, 1, 3}, "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preset(c.before);
        text_setcur(doc, c.at);
        for (int64_t w : c.widths) c.back ? backspace(doc, w) : forward_delete(doc, w);
        EXPECT_EQ(tcontent(doc), c.after);
        EXPECT_EQ(doc->undo->nrecs, 1u);
        EXPECT_EQ(undo(doc), 1);
        EXPECT_EQ(tcontent(doc), c.before);
        EXPECT_EQ(text_getcur(doc), c.at);
        EXPECT_EQ(undo_can(doc, 0), 0);
        EXPECT_NE(redo(doc), 0);
        EXPECT_EQ(tcontent(doc), c.after);
        EXPECT_EQ(text_getcur(doc), 1);
    }
}

// What ends a typed word: each case types "a", the character, "b" as three commands;
// a break character starts a new record and the next character another.
TEST_F(UndoTest, BreakCharactersEndAWord) {
    const struct {
        const char* name;
        std::string ch;
        uint32_t records;
    } cases[] = {
        {"letter", "x", 1},         {"kanji", "\x8A\xBF", 1},   {"half-width kana", "\xB1", 1},
        {"nakaguro", "\x81\x45", 1}, {"space", " ", 3},          {"CR", "\r", 3},
        {"LF", "\n", 3},            {"CR LF", "\r\n", 3},       {"touten", "\x81\x41", 3},
        {"kuten", "\x81\x42", 3},   {"comma", "\x81\x43", 3},   {"period", "\x81\x44", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preset("");
        type(doc, "a");
        type(doc, c.ch);
        type(doc, "b");
        EXPECT_EQ(doc->undo->nrecs, c.records);
        uint32_t steps = 0;
        while (undo_can(doc, 0) && undo(doc)) steps++;
        EXPECT_EQ(steps, c.records);
        EXPECT_EQ(tcontent(doc), "");
    }
}

// Merging needs the same kind, the next place and a single character; the text type's
// no-merge bit and an undo stop it.
TEST_F(UndoTest, MergingNeedsTheNextPlace) {
    const struct {
        const char* name;
        std::function<void(HTEXT)> edits;
        uint32_t records;
    } cases[] = {
        {"typed in a row", [](HTEXT t) { type_each(t, "abcd"); }, 1},
        {"cursor moved between", [](HTEXT t) { type_each(t, "ab"); text_setcur(t, 0); type_each(t, "cd"); }, 2},
        {"two characters at once", [](HTEXT t) { type(t, "a"); type(t, "bc"); type(t, "d"); }, 2},
        {"a paste takes typing after it", [](HTEXT t) { type(t, "abc"); type(t, "d"); }, 1},
        {"insert then delete", [](HTEXT t) { type_each(t, "ab"); backspace(t, 1); }, 2},
        {"no-merge bit", [](HTEXT t) { t->lineflags[2] |= 0x0200; type_each(t, "abc"); }, 3},
        {"undo in between", [](HTEXT t) { type_each(t, "ab"); undo(t); type_each(t, "cd"); }, 1},
        {"save in between", [](HTEXT t) { type_each(t, "ab"); bk_on_save(t); type_each(t, "cd"); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preset("");
        doc->lineflags[2] = 0;
        c.edits(doc);
        EXPECT_EQ(static_cast<int64_t>(record_starts(doc->undo->log).size()) - 1, c.records);
    }
}

// A command's edits are one step however many records it writes; nested groups count
// as the outermost one; a group that records nothing does not end a step.
TEST_F(UndoTest, GroupsMakeSteps) {
    preset("0123456789");
    undo_group(doc, 0);
    ins_at(doc, 0, "A");
    ins_at(doc, 5, "B");
    undo_group(doc, 0);
    text_setcur(doc, 9);
    text_delete(doc, 2);
    EXPECT_EQ(undo_group(doc, 1), 0);  // inner end
    EXPECT_EQ(undo_group(doc, 1), 1);
    const std::string one = tcontent(doc);
    EXPECT_EQ(one, "A0123B4569");

    undo_group(doc, 0);
    EXPECT_EQ(undo_group(doc, 1), 0);  // nothing recorded

    undo_group(doc, 0);
    ins_at(doc, 0, "C");
    EXPECT_EQ(undo_group(doc, 1), 1);

    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), one);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "0123456789");
    EXPECT_EQ(text_getcur(doc), 0);  // the step's first edit was at 0
    EXPECT_NE(redo(doc), 0);
    EXPECT_EQ(tcontent(doc), one);
    EXPECT_EQ(text_getcur(doc), 9);  // its last edit, the deletion at 9
}

// Eight begins wrap the 3-bit nesting to 0, as the field holds 0 to 7; an end without
// a begin is ignored, so later groups still end their steps.
TEST_F(UndoTest, GroupNestingWrapsAndStrayEndsAreIgnored) {
    for (int i = 0; i < 8; i++) undo_group(doc, 0);
    EXPECT_EQ(doc->undo->group & UNDO_NESTMASK, 0);
    preset("");
    EXPECT_EQ(undo_group(doc, 1), 0);
    EXPECT_EQ(doc->undo->group & UNDO_NESTMASK, 0);
    type(doc, "a");
    type(doc, " ");
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "a");
}

// A new edit after undo drops the redo tail; redo then has nothing to do.
TEST_F(UndoTest, NewEditClearsRedo) {
    type_each(doc, "ab cd");
    undo(doc);
    undo(doc);
    EXPECT_EQ(undo_can(doc, 1), 1);
    type(doc, "X");
    EXPECT_EQ(undo_can(doc, 1), 0);
    EXPECT_EQ(redo(doc), 0);
    EXPECT_EQ(tcontent(doc), "abX");
    EXPECT_FALSE(record_starts(doc->undo->log).empty());
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "ab");
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "");
}

// An undo or redo run as a command sits in the command's group, which records nothing:
// closing it keeps the fresh group bit, so the next edit starts a step of its own.
TEST_F(UndoTest, AnUndoOrRedoInsideAGroupLeavesTheNextEditAStepOfItsOwn) {
    auto as_command = [&](int (*step)(HTEXT)) {
        undo_group(doc, 0);
        EXPECT_NE(step(doc), 0);
        EXPECT_EQ(undo_group(doc, 1), 0);
    };
    type_each(doc, "abc def");
    as_command(undo);
    EXPECT_EQ(tcontent(doc), "abc ");
    type(doc, "g");
    as_command(undo);
    EXPECT_EQ(tcontent(doc), "abc ");

    type_each(doc, "x y");
    as_command(undo);
    as_command(undo);
    as_command(redo);
    EXPECT_EQ(tcontent(doc), "abc x ");
    type(doc, "Z");
    as_command(undo);
    EXPECT_EQ(tcontent(doc), "abc x ");
    as_command(undo);
    EXPECT_EQ(tcontent(doc), "abc x");
}

// An empty insert is a record of its own; undoing it only moves the cursor.
TEST_F(UndoTest, MarkedPositionMovesTheCursor) {
    preset("hello world");
    undo_group(doc, 0);
    EXPECT_EQ(undo_markpos(doc, 6), 1);
    undo_group(doc, 1);
    EXPECT_EQ(undo_markpos(doc, 99), 0);
    text_setcur(doc, 0);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "hello world");
    EXPECT_EQ(text_getcur(doc), 6);
    text_setcur(doc, 0);
    EXPECT_NE(redo(doc), 0);
    EXPECT_EQ(text_getcur(doc), 6);
}

// Inserted and deleted ranges that the gap cuts at undo time, and line breaks.
TEST_F(UndoTest, UndoAcrossTheGapAndLineBreaks) {
    const std::string base = "line one\r\nline two\r\nline three\r\n";
    struct Case {
        const char* name;
        std::function<void(HTEXT)> edit;
        int64_t gapat;  // where the gap goes before the undo (logical)
    };
    const Case cases[] = {
        {"insert with CR LF, gap inside it", [](HTEXT t) { ins_at(t, 4, "AB\r\nCD\r\nEF"); }, 8},
        {"delete across two lines, gap at the place", [](HTEXT t) { text_setcur(t, 5); forward_delete(t, 14); }, 5},
        {"backspace over CR LF", [](HTEXT t) { text_setcur(t, 10); backspace(t, 2); }, 3},
        {"delete the LF of a CR LF", [](HTEXT t) { text_setcur(t, 9); forward_delete(t, 1); }, 9},
        {"delete everything", [](HTEXT t) { text_setcur(t, 0); forward_delete(t, text_len(t)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preset(base);
        text_linetabinit(doc);
        c.edit(doc);
        const std::string edited = tcontent(doc);
        text_movegap(doc, text_physpos(doc, std::min<int64_t>(c.gapat, text_len(doc))));
        EXPECT_EQ(undo(doc), 1);
        EXPECT_EQ(tcontent(doc), base);
        EXPECT_TRUE(gap_sound(doc));
        expect_lines(doc);
        text_movegap(doc, text_physpos(doc, std::min<int64_t>(c.gapat + 3, text_len(doc))));
        EXPECT_NE(redo(doc), 0);
        EXPECT_EQ(tcontent(doc), edited);
        EXPECT_TRUE(gap_sound(doc));
        expect_lines(doc);
    }
}

// Undo stops at the last save unless the text type lets it pass; redo goes on. A save
// after undo puts the floor at the state that was saved.
TEST_F(UndoTest, SaveFloor) {
    type_each(doc, "ab cd");
    bk_on_save(doc);
    doc->modified = 0;
    EXPECT_EQ(undo_can(doc, 0), 0);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "ab cd");

    type(doc, "!");
    EXPECT_EQ(doc->modified, 1u);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "ab cd");
    EXPECT_EQ(doc->modified, 0u);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "ab cd");
    EXPECT_NE(redo(doc), 0);
    EXPECT_EQ(tcontent(doc), "ab cd!");

    doc->b48 = 1;  // the type allows undo past the save
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "ab ");
    EXPECT_EQ(undo_can(doc, 0), 1);

    // Saved here, with "cd" and "!" still redoable: the floor is this state.
    bk_on_save(doc);
    doc->modified = 0;
    doc->b48 = 0;
    EXPECT_NE(redo(doc), 0);
    EXPECT_EQ(tcontent(doc), "ab cd");
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "ab ");
    EXPECT_EQ(doc->modified, 0u);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "ab ");
}

// Edits made outside any group share one step; a save between them still ends it, so
// undo comes back to the saved content and no further.
TEST_F(UndoTest, AStepEndsAtTheFloor) {
    ins_at(doc, 0, "one ");
    bk_on_save(doc);
    doc->modified = 0;
    ins_at(doc, 4, "two ");
    ins_at(doc, 8, "three");
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "one ");
    EXPECT_EQ(doc->modified, 0u);
    doc->b48 = 1;
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "");
    EXPECT_NE(redo(doc), 0);
    EXPECT_EQ(tcontent(doc), "one ");
    EXPECT_NE(redo(doc), 0);
    EXPECT_EQ(tcontent(doc), "one two three");
}

// Undo of everything down to the floor, and the trace when the log runs out first.
TEST_F(UndoTest, UndoAllStopsAtTheFloor) {
    type_each(doc, "a b");
    bk_on_save(doc);
    text_linetabinit(doc);
    type_each(doc, " c d");
    text_linerec(doc, 1, 1)->lenmark |= LINEREC_MARK;  // as the views mark a changed line
    EXPECT_EQ(undo_steptext(doc, nullptr, UNDO_ALL), 1);
    EXPECT_EQ(tcontent(doc), "a b");
    EXPECT_EQ(doc->modified, 0u);
    EXPECT_FALSE(text_linerec(doc, 1, 1)->lenmark & LINEREC_MARK);  // changed-line marks gone
    EXPECT_EQ(win_trace_contents(), "");
    EXPECT_NE(undo_redotext(doc, nullptr, UNDO_ALL), 0);
    EXPECT_EQ(tcontent(doc), "a b c d");

    doc->b48 = 1;
    undo_steptext(doc, nullptr, UNDO_ALL);
    undo(doc);  // below the floor
    EXPECT_EQ(tcontent(doc), "a ");
    EXPECT_EQ(undo_steptext(doc, nullptr, UNDO_ALL), 1);
    EXPECT_EQ(tcontent(doc), "");
    EXPECT_NE(win_trace_contents().find(testcp932::from_utf8("ファイルの内容になるまで、アンドゥできませんでした。")),
              std::string::npos);
}

// Undone past the save, then edited: the saved state is gone from the log, so no
// later undo may claim the text is unmodified.
TEST_F(UndoTest, SavedStateDiscardedWithTheRedoTail) {
    doc->b48 = 1;
    type_each(doc, "a b");
    bk_on_save(doc);
    doc->modified = 0;
    undo(doc);
    undo(doc);
    type(doc, "X");
    EXPECT_TRUE(doc->undo->state & UNDO_NOFLOOR);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "a");
    EXPECT_EQ(doc->modified, 1u);
    bk_on_save(doc);
    EXPECT_FALSE(doc->undo->state & UNDO_NOFLOOR);
}

// An edit too large for a record is not recorded and sets the error bit; the records
// before it no longer match the text and go, so undo cannot hit the wrong bytes.
TEST_F(UndoTest, EditSizeLimit) {
    type_each(doc, "ab");
    std::string huge(UNDO_MAXEDIT, 'h');
    ins_at(doc, 0, huge);
    EXPECT_TRUE(doc->undo->state & UNDO_ERROR);
    EXPECT_EQ(text_len(doc->undo->log), 0);
    EXPECT_EQ(undo_can(doc, 0), 0);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(text_len(doc), UNDO_MAXEDIT + 2);

    // Later edits are recorded again; reaching the start of the log does not clear the
    // modified flag, as it is not the saved content.
    type(doc, "z");
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(text_len(doc), UNDO_MAXEDIT + 2);
    EXPECT_EQ(doc->modified, 1u);
    undo_reset(doc);
    EXPECT_EQ(doc->undo->state & (UNDO_ERROR | UNDO_NOFLOOR), 0);

    // One byte less is a record and comes out again.
    preset("ab");
    std::string most(UNDO_MAXEDIT - 1, 'm');
    ins_at(doc, 1, most);
    EXPECT_FALSE(doc->undo->state & UNDO_ERROR);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "ab");
}

// A merged record stays below 1,048,575 bytes of data; the character that would reach
// it starts a record and a step of its own.
TEST_F(UndoTest, MergeSizeLimit) {
    type(doc, std::string(UNDO_MAXMERGE - 5, 'a'));
    for (int i = 0; i < 5; i++) type(doc, "b");
    EXPECT_EQ(doc->undo->nrecs, 2u);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(text_len(doc), UNDO_MAXMERGE - 1);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(text_len(doc), 0);
}

// Suspension nests and never goes below 0; a suspended edit is not recorded.
TEST_F(UndoTest, Suspension) {
    EXPECT_EQ(undo_setsuspend(doc, 0), 0);
    EXPECT_EQ(undo_setsuspend(doc, 1), 1);
    EXPECT_EQ(undo_suspend(doc, 1), 2);
    type(doc, "a");
    EXPECT_EQ(undo_setsuspend(doc, 0), 1);
    type(doc, "b");
    EXPECT_EQ(undo_setsuspend(doc, 0), 0);
    EXPECT_EQ(text_len(doc->undo->log), 0);
    type(doc, "c");
    EXPECT_EQ(doc->undo->nrecs, 1u);
}

// A text that may not be edited is neither undone nor redone; its log stays.
TEST_F(UndoTest, ReadOnlyText) {
    type_each(doc, "a b");
    doc->rdonly = 1;
    EXPECT_EQ(undo(doc), 0);
    EXPECT_EQ(undo_can(doc, 0), 1);
    doc->rdonly = 0;
    EXPECT_EQ(undo(doc), 1);
    doc->rdonly = 1;
    EXPECT_EQ(redo(doc), 0);
    EXPECT_EQ(tcontent(doc), "a ");
    doc->rdonly = 0;
}

// A program that changes the text of a read-only view leaves no record; the older steps would
// then undo at moved places, so the history goes and undo finds nothing to do.
TEST_F(UndoTest, AnUnrecordedChangeDropsTheHistory) {
    type_each(doc, "ab cd");
    ASSERT_EQ(undo_can(doc, 0), 1);
    auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->text = doc;
    v->readonly = 1;
    HVIEW was = doc->view;
    doc->view = v;
    text_setcur(doc, 0);
    EXPECT_EQ(text_insert(doc, "XYZ", 3), 3);
    doc->view = was;
    mem_free(v);
    EXPECT_EQ(undo_can(doc, 0), 0);
    undo(doc);
    EXPECT_EQ(tcontent(doc), "XYZab cd");
    text_setcur(doc, text_len(doc));
    type(doc, "e");  // recording goes on from here
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "XYZab cd");
}

// Damaged records: undo fails with the trace line and the error bit, cursor and text
// unchanged; redo simply stops.
TEST_F(UndoTest, DamagedRecords) {
    const std::string good = bytes({6, 0, 0, 0x01, 0x08, 'x', 'y', 2, 0x20});  // "xy" inserted at 1
    struct Case {
        const char* name;
        std::string log;
    };
    const Case cases[] = {
        {"unknown kind", bytes({6, 0, 0, 0x01, 0x08, 'x', 'y', 2, 0x30})},
        {"bad position tag", bytes({6, 0, 0, 0x01, 0x18, 'x', 'y', 2, 0x20})},
        {"size disagrees", bytes({7, 0, 0, 0x01, 0x08, 'x', 'y', 2, 0x20})},
        {"length runs past the start", bytes({6, 0, 0, 0x01, 0x08, 'x', 'y', 9, 0x20})},
        {"cut short", bytes({0x08, 'x', 'y', 2, 0x20})},
        {"bytes differ from the text", bytes({6, 0, 0, 0x01, 0x08, 'x', 'z', 2, 0x20})},
        {"position past the end", bytes({6, 0, 0, 0x09, 0x08, 'x', 'y', 2, 0x20})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preset("axyb");
        HTEXT log = doc->undo->log;
        text_insert(log, c.log.data(), TI_BYTES | static_cast<uint32_t>(c.log.size()));
        text_gotoend(log);
        win_trace_clear();
        EXPECT_EQ(undo_replay(doc, log, 0), 0);
        EXPECT_EQ(text_getcur(log), text_len(log));
        EXPECT_EQ(undo(doc), 0);
        EXPECT_EQ(tcontent(doc), "axyb");
        EXPECT_EQ(text_getcur(log), text_len(log));
        EXPECT_TRUE(doc->undo->state & UNDO_ERROR);
        EXPECT_NE(win_trace_contents().find(testcp932::from_utf8("アンドゥに失敗しました。")), std::string::npos);
    }
    // The good record undoes; then a damaged record after it stops redo.
    preset("axyb");
    HTEXT log = doc->undo->log;
    std::string two = good + bytes({6, 0, 0, 0x01, 0x08, 'x', 'y', 2, 0x34});  // next group, bad kind
    text_insert(log, two.data(), TI_BYTES | static_cast<uint32_t>(two.size()));
    text_setcur(log, static_cast<int64_t>(good.size()));
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), "ab");
    EXPECT_NE(redo(doc), 0);
    EXPECT_EQ(tcontent(doc), "axyb");
    EXPECT_EQ(text_getcur(log), static_cast<int64_t>(good.size()));
    EXPECT_EQ(redo(doc), 0);
    EXPECT_EQ(text_getcur(log), static_cast<int64_t>(good.size()));
    EXPECT_FALSE(doc->undo->state & UNDO_ERROR);
}

// A copy of a document's log replayed onto the content it started from rebuilds every
// state, forward and back, as the history of backups does.
TEST_F(UndoTest, ReplayOntoAnotherText) {
    const std::string start = "first\r\nsecond\r\n";
    preset(start);
    text_setcur(doc, 7);
    type_each(doc, "new ");
    text_setcur(doc, 0);
    forward_delete(doc, 6);
    text_gotoend(doc);
    backspace(doc, 2);
    ins_at(doc, 3, "\x8A\xBF\xB1\x80\x41\x42");
    const std::string end = tcontent(doc);

    HTEXT preview = text_newbigdoc();
    text_setstr(preview, start.c_str());
    UNDO other = {};
    other.log = text_new();
    text_setrecsize(other.log, 1);
    std::string copy = log_bytes(doc);
    text_insert(other.log, copy.data(), TI_BYTES | static_cast<uint32_t>(copy.size()));
    text_setcur(other.log, 0);
    EXPECT_NE(undo_redotext(preview, &other, UNDO_ALL), 0);
    EXPECT_EQ(tcontent(preview), end);
    EXPECT_EQ(undo_steptext(preview, &other, UNDO_ALL), 1);
    EXPECT_EQ(tcontent(preview), start);
    EXPECT_EQ(text_getcur(other.log), 0);
    text_free(other.log);
    text_free(preview);
}

// The log primitives, by width.
TEST_F(UndoTest, LogPrimitives) {
    HTEXT log = doc->undo->log;
    const struct {
        uint32_t v;
        int code;
        int64_t width;
    } ints[] = {{0, 0, 1}, {255, 0, 1}, {256, 1, 2}, {65535, 1, 2}, {65536, 2, 4}, {0xFFFFFFFF, 2, 4}};
    for (const auto& c : ints) {
        SCOPED_TRACE(c.v);
        int64_t before = text_len(log);
        EXPECT_EQ(undo_putint(log, c.v), c.code);
        EXPECT_EQ(text_len(log) - before, c.width);
        EXPECT_EQ(undo_popint(log, c.code), c.v);
        EXPECT_EQ(text_getcur(log), before);
        text_gotoend(log);
    }
    EXPECT_EQ(undo_popint(log, 3), 0u);

    undo_reset(doc);
    EXPECT_EQ(undo_putsize(log, 0x123456), 1);
    text_setcur(log, 0);
    EXPECT_EQ(undo_getsize(log), 0x123456);
    EXPECT_EQ(text_getcur(log), 3);
    EXPECT_EQ(undo_getsize(log), -1);

    undo_reset(doc);
    EXPECT_EQ(undo_peekkind(log), -1);
    const std::string rec = bytes({5, 0, 0, 0x00, 0x08, 'x', 1, 0x24});
    text_insert(log, rec.data(), TI_BYTES | 8);
    EXPECT_EQ(undo_nextrec(log), 1);
    EXPECT_EQ(text_getcur(log), 8);
    EXPECT_EQ(undo_peekkind(log), 0x24);
    EXPECT_EQ(undo_nextrec(log), 0);  // nothing left
    text_insert(log, "\x09\0\0\0", TI_BYTES | 4);  // claims more than there is
    EXPECT_EQ(undo_nextrec(log), 0);
    EXPECT_EQ(text_getcur(log), 8);
}

// The state's life: made once, reset, dropped with the text's content.
TEST_F(UndoTest, StateLifecycle) {
    UNDO* u = doc->undo;
    EXPECT_EQ(undo_enable(doc), 1);
    EXPECT_EQ(doc->undo, u);
    EXPECT_EQ(undo_has(doc), 1);
    EXPECT_EQ(u->log->recsize, 1u);
    type_each(doc, "ab");
    bk_on_save(doc);
    u->state |= UNDO_ERROR;
    undo_clear(doc);
    EXPECT_EQ(text_len(u->log), 0);
    EXPECT_EQ(u->savefloor, 0);
    EXPECT_EQ(u->mergekind, 0u);
    EXPECT_EQ(u->state & UNDO_ERROR, 0);
    text_empty(doc, 0);
    EXPECT_EQ(undo_has(doc), 0);
    EXPECT_EQ(undo_zero(), 0);
    EXPECT_EQ(undo_can(doc, 0), 0);
    EXPECT_EQ(undo(doc), 0);

    HTEXT t = text_newdoc();
    text_setstr(t, std::string(UNDO_FITSIZE, 'x').c_str());
    EXPECT_EQ(undo_fits(t), 1);
    text_gotoend(t);
    text_insert(t, "y", 0);
    EXPECT_EQ(undo_fits(t), 0);
    text_free(t);
}

// The main road in memory: a Shift-JIS document with CR LF line ends, a half-width kana
// line and a three-byte form gets a line in one command; undo gives the same bytes.
TEST_F(UndoTest, UndoOfAnEditGroupRestoresTheBytes) {
    const std::string original = "\x93\xFA\x96\x7B\x8C\xEA\r\n\xB6\xC5\xC3\xDE\xBD\r\n\x80\x41\x42 end\r\n";
    preset(original);
    text_setcur(doc, 8);
    undo_group(doc, 0);
    text_insert(doc, "inserted line\r\n", 0);
    text_skip(doc, 15);
    EXPECT_EQ(undo_group(doc, 1), 1);
    EXPECT_NE(tcontent(doc), original);
    EXPECT_EQ(undo(doc), 1);
    EXPECT_EQ(tcontent(doc), original);
    EXPECT_EQ(doc->modified, 0u);
}

namespace {

// A text with its character starts, so edits land on whole characters.
struct Chars {
    std::string s;
    std::vector<uint8_t> st{1};  // one longer than s: the end is a boundary
    int64_t size() const { return static_cast<int64_t>(s.size()); }
    int64_t back(int64_t p) const {
        while (p > 0 && !st[p]) p--;
        return p;
    }
    int64_t prev(int64_t p) const { return back(p - 1); }
    int64_t next(int64_t p) const {
        p++;
        while (p < size() && !st[p]) p++;
        return p;
    }
    void ins(int64_t p, const Chars& q) {
        s.insert(p, q.s);
        st.insert(st.begin() + p, q.st.begin(), q.st.end() - 1);
    }
    void del(int64_t a, int64_t b) {
        s.erase(a, b - a);
        st.erase(st.begin() + a, st.begin() + b);
    }
    int64_t chars(int64_t a, int64_t b) const {
        int64_t n = 0;
        for (int64_t i = a; i < b; i++) n += st[i];
        return n;
    }
};

class Rand {
public:
    explicit Rand(uint64_t seed) : g_(seed) {}
    uint64_t r(uint64_t n) { return n ? g_() % n : 0; }
    std::string token() {
        switch (r(24)) {
        case 0: case 1: return " ";
        case 2: return "\r\n";
        case 3: return "\n";
        case 4: return "\x81\x42";  // a break of two bytes
        case 5: case 6: {
            unsigned lead, trail;
            do lead = 0x81 + r(0xFC - 0x81 + 1);
            while (!(chr_class[lead] & CHR_SJISLEAD));
            do trail = 0x40 + r(0xFC - 0x40 + 1);
            while (!(chr_class[trail] & CHR_SJISTRAIL));
            return {static_cast<char>(lead), static_cast<char>(trail)};
        }
        case 7: {
            uint32_t v = r(0x7FFF);
            return {'\x80', static_cast<char>(0x40 + v / 188), static_cast<char>(0x40 + v % 188)};
        }
        case 8: return std::string(1, static_cast<char>(0xA1 + r(0xDF - 0xA1 + 1)));
        default: return std::string(1, static_cast<char>('a' + r(26)));
        }
    }
    Chars chars(int64_t count) {
        Chars c;
        for (int64_t i = 0; i < count; i++) {
            std::string t = token();
            c.st.insert(c.st.end() - 1, 1);
            c.st.insert(c.st.end() - 1, t.size() - 1, 0);
            c.s += t;
        }
        return c;
    }
    int64_t boundary(const Chars& c) { return c.back(static_cast<int64_t>(r(c.s.size() + 1))); }

private:
    std::mt19937_64 g_;
};

bool is_break(const std::string& ch) {
    unsigned c = static_cast<unsigned char>(ch[0]);
    return c == '\r' || c == '\n' || c == ' ' ||
           (ch.size() == 2 && c == 0x81 && static_cast<unsigned char>(ch[1]) >= 0x41 && static_cast<unsigned char>(ch[1]) <= 0x44);
}

// What the log should hold, by steps: each step remembers the text after it and its
// records (kind, position, length), so the cursor after undo (its first record) and
// after redo (its last) follow.
struct Model {
    struct Rec {
        int kind;  // 'i' insert, 'f' forward delete, 'b' backward delete
        int64_t pos, len;
    };
    std::vector<Chars> states;
    std::vector<std::vector<Rec>> steps{{}};  // steps[i] leads from states[i-1] to states[i]
    size_t at = 0;
    size_t floor = 0;
    bool floorlost = false;
    std::string saved;
    int mkind = 0;
    int64_t mpos = 0;

    int64_t undo_cursor(size_t i) const {
        const Rec& r = steps[i].front();
        return r.kind == 'b' ? r.pos + r.len : r.pos;
    }
    int64_t redo_cursor(size_t i) const {
        const Rec& r = steps[i].back();
        return r.kind == 'i' ? r.pos + r.len : r.pos;
    }
    size_t records() const {
        size_t n = 0;
        for (size_t i = 1; i < steps.size(); i++) n += steps[i].size();
        return n;
    }
};

class UndoModelRun {
public:
    UndoModelRun(uint64_t seed, bool pastsave, bool nomerge, bool linetab, bool crmode) : rnd_(seed) {
        t_ = text_newdoc();
        if (crmode) t_->lineflags[0] |= TLF0_CRMODE;
        Chars start = rnd_.chars(300);
        text_setstr(t_, start.s.c_str());
        text_setcur(t_, 0);
        t_->b48 = pastsave;
        if (nomerge) t_->lineflags[2] |= 0x0200;
        if (linetab) text_linetabinit(t_);
        undo_new(t_);
        nomerge_ = nomerge;
        m_.states.push_back(start);
        m_.saved = start.s;
        cur_ = 0;
        text_ = start;
    }
    ~UndoModelRun() { text_free(t_); }

    void run(int commands) {
        for (int i = 0; i < commands && !::testing::Test::HasFatalFailure(); i++) {
            uint64_t k = rnd_.r(100);
            if (k < 22) type_char();
            else if (k < 30) backspace_char();
            else if (k < 36) delete_char();
            else if (k < 44) paste();
            else if (k < 50) cut();
            else if (k < 53) two_edits();
            else if (k < 55) mark();
            else if (k < 62) move();
            else if (k < 64) text_movegap(t_, text_physpos(t_, rnd_.boundary(text_)));
            else if (k < 80) step_undo(rnd_.r(30) == 0);
            else if (k < 94) step_redo(rnd_.r(30) == 0);
            else if (k < 96) save();
            else empty_group();
            check(i);
        }
    }

private:
    // ---- Commands: the text and the model side by side ----

    void begin() {
        undo_group(t_, 0);
        first_ = true;
    }
    void end() {
        undo_group(t_, 1);
        if (!first_) m_.at = m_.steps.size() - 1;
    }
    // The model side of one edit: merge into the last record or start a record, and in
    // a command's first edit, join the last step or start a step.
    void note(int kind, int64_t pos, int64_t len, const std::string& first, bool single) {
        if (first_) {
            // A new command first drops what was undone.
            m_.states.resize(m_.at + 1);
            m_.steps.resize(m_.at + 1);
            if (m_.floor > m_.at) {
                m_.floor = m_.at;
                m_.floorlost = true;
            }
        }
        bool brk = len > 0 && is_break(first);
        bool contiguous = kind == 'b' ? pos + len == m_.mpos : pos == m_.mpos;
        bool merge = len > 0 && single && !nomerge_ && m_.mkind == kind && contiguous && !brk;
        if (merge) {
            Model::Rec& r = m_.steps.back().back();
            r.len += len;
            if (kind == 'b') r.pos = pos;
        } else {
            if (first_) {
                m_.steps.push_back({});
                m_.states.push_back(text_);
            }
            m_.steps.back().push_back({kind, pos, len});
            m_.mkind = (brk || len == 0) ? 0 : kind;
        }
        m_.mpos = kind == 'i' ? pos + len : pos;
        m_.states.back() = text_;
        m_.at = m_.steps.size() - 1;
        first_ = false;
    }

    void insert_at(int64_t p, const Chars& c) {
        text_setcur(t_, p);
        ASSERT_EQ(text_insert(t_, c.s.data(), TI_BYTES | static_cast<uint32_t>(c.s.size())), c.size());
        text_skip(t_, c.size());
        text_.ins(p, c);
        cur_ = p + c.size();
        note('i', p, c.size(), c.s.substr(0, text_.next(p) - p), c.chars(0, c.size()) == 1);
    }
    void delete_at(int64_t a, int64_t b, bool back) {
        t_->undostate = back ? 1 : 0;
        text_setcur(t_, a);
        ASSERT_EQ(text_delete(t_, b - a), b - a);
        t_->undostate = 0;
        std::string first = text_.s.substr(a, text_.next(a) - a);
        bool single = text_.chars(a, b) == 1;
        text_.del(a, b);
        cur_ = a;
        note(back ? 'b' : 'f', a, b - a, first, single);
    }

    void type_char() {
        begin();
        insert_at(cur_, rnd_.chars(1));
        end();
    }
    void backspace_char() {
        if (cur_ == 0) return;
        begin();
        delete_at(text_.prev(cur_), cur_, true);
        end();
    }
    void delete_char() {
        if (cur_ >= text_.size()) return;
        begin();
        delete_at(cur_, text_.next(cur_), false);
        end();
    }
    void paste() {
        begin();
        insert_at(rnd_.boundary(text_), rnd_.chars(2 + rnd_.r(8)));
        end();
    }
    void cut() {
        if (text_.size() == 0) return;
        int64_t a = rnd_.boundary(text_);
        if (a == text_.size()) return;
        // Mostly short cuts, so the text keeps some length; a long one now and then.
        int64_t b = a, n = text_.size() > 1500 ? 400 : 1 + static_cast<int64_t>(rnd_.r(20));
        while (n-- && b < text_.size()) b = text_.next(b);
        begin();
        delete_at(a, b, false);
        end();
    }
    void two_edits() {
        begin();
        insert_at(rnd_.boundary(text_), rnd_.chars(1 + rnd_.r(3)));
        if (text_.size() > 0) {
            int64_t a = rnd_.boundary(text_);
            if (a < text_.size()) delete_at(a, text_.next(a), rnd_.r(2));
        }
        end();
    }
    void mark() {
        begin();
        int64_t p = rnd_.boundary(text_);
        ASSERT_EQ(undo_markpos(t_, p), 1);
        note('i', p, 0, "", false);
        end();
    }
    void move() {
        cur_ = rnd_.boundary(text_);
        text_setcur(t_, cur_);
    }
    void empty_group() {
        undo_group(t_, 0);
        EXPECT_EQ(undo_group(t_, 1), 0);
    }
    void save() {
        bk_on_save(t_);
        t_->modified = 0;
        m_.floor = m_.at;
        m_.floorlost = false;
        m_.saved = text_.s;
        m_.mkind = 0;
    }

    void step_undo(bool all) {
        int r = undo_steptext(t_, nullptr, all ? UNDO_ALL : 0);
        ASSERT_EQ(r, 1);
        m_.mkind = 0;
        bool refused = !t_->b48 && m_.floor >= m_.at;
        if (refused || m_.at == 0) return;
        size_t target = m_.at - 1;
        if (all) {
            if (m_.at == m_.floor) return;  // already there
            target = m_.floor < m_.at ? m_.floor : 0;
        }
        size_t last = target + 1;  // the step whose first record is replayed last
        m_.at = target;
        text_ = m_.states[m_.at];
        cur_ = m_.undo_cursor(last);
        if (m_.at == m_.floor && !m_.floorlost) expect_unmodified_ = true;
    }
    void step_redo(bool all) {
        int r = undo_redotext(t_, nullptr, all ? UNDO_ALL : 0);
        m_.mkind = 0;
        if (m_.at + 1 >= m_.steps.size()) {
            ASSERT_EQ(r, 0);
            return;
        }
        ASSERT_NE(r, 0);
        m_.at = all ? m_.steps.size() - 1 : m_.at + 1;
        text_ = m_.states[m_.at];
        cur_ = m_.redo_cursor(m_.at);
    }

    void check(int i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(tcontent(t_), text_.s);
        ASSERT_EQ(text_getcur(t_), cur_);
        ASSERT_TRUE(gap_sound(t_));
        HTEXT log = t_->undo->log;
        std::vector<int64_t> starts = record_starts(log);
        ASSERT_FALSE(starts.empty()) << "the log is not a run of whole records";
        ASSERT_EQ(starts.size() - 1, m_.records());
        ASSERT_TRUE(std::find(starts.begin(), starts.end(), text_getcur(log)) != starts.end());
        ASSERT_EQ(undo_can(t_, 1), m_.at + 1 < m_.steps.size() ? 1 : 0);
        if (expect_unmodified_) {
            ASSERT_EQ(t_->modified, 0u);
        }
        expect_unmodified_ = false;
        // Unmodified means the content is what was saved (or loaded).
        if (!t_->modified) {
            ASSERT_EQ(text_.s, m_.saved);
        }
    }

    Rand rnd_;
    HTEXT t_;
    Model m_;
    Chars text_;
    int64_t cur_ = 0;
    bool nomerge_ = false;
    bool first_ = false;
    bool expect_unmodified_ = false;
};

}  // namespace

// Thousands of commands in random groups with undo and redo between them, against the
// snapshots: content and cursor after every step, and the log a run of whole records.
TEST_F(UndoTest, RandomCommandsAgainstSnapshots) {
    const struct {
        uint64_t seed;
        bool pastsave, nomerge, linetab, crmode;
    } runs[] = {
        {1, false, false, false, false}, {2, true, false, true, false}, {3, false, true, false, false},
        {4, true, false, false, true},   {5, false, false, true, true}, {6, true, true, false, false},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.seed);
        UndoModelRun run(r.seed, r.pastsave, r.nomerge, r.linetab, r.crmode);
        run.run(3000);
        if (HasFatalFailure()) return;
    }
}
