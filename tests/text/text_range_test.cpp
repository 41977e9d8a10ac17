// The restricted (visible) range and record-array mode.
#include <cstring>

#include "text/linetab.h"
#include "textutil.h"

namespace {

HTEXT text_of(const char* s) {
    HTEXT t = text_new();
    text_insert(t, s, 0);
    return t;
}

std::string record(int i) {
    char r[9];
    snprintf(r, sizeof r, "rec%05d", i);
    return r;
}

}  // namespace

using TextRange = TextTest;

TEST_F(TextRange, RestrictFromTheCursor) {
    HTEXT t = text_of("head\r\nbody1\r\nbody2\r\n");
    text_setcur(t, 6);
    EXPECT_EQ(text_restrict(t, 0x41), 1);  // on, starting at the saved cursor
    EXPECT_EQ(t->rangestart, 6u);
    EXPECT_EQ(text_rangestart(t), 6);
    EXPECT_EQ(text_rangeend(t), 20);
    text_gotoend(t);
    EXPECT_EQ(text_getcur(t), 20);
    text_rewind(t);
    EXPECT_EQ(text_getcur(t), 6);
    EXPECT_TRUE(text_istop(t));
    text_skip(t, 1);
    EXPECT_FALSE(text_istop(t));
    text_setcur(t, 2);  // not enforced by setcur; before the start still counts as the top
    EXPECT_TRUE(text_istop(t));

    // Edits do not move the saved start.
    text_setcur(t, 0);
    text_insert(t, "xx", 0);
    EXPECT_EQ(text_rangestart(t), 6);

    // Lifting and setting back: the start is taken from the cursor again.
    int state = text_unrestrict(t);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(text_rangestart(t), 0);
    EXPECT_EQ(text_rangeend(t), 22);
    text_setcur(t, 8);
    EXPECT_EQ(text_restrict_set(t, state), 1);
    EXPECT_EQ(t->rangestart, 8u);
    EXPECT_EQ(t->rangefromsaved, 0u);  // not restored
    EXPECT_EQ(text_rangestart(t), 0);
    EXPECT_EQ(text_restrict(t, 0), 1);
    EXPECT_EQ(text_restrict(t, 0), 0);  // it was not on
    text_setcur(t, 0);
    EXPECT_TRUE(text_istop(t));
    text_skip(t, 1);
    EXPECT_FALSE(text_istop(t));
    text_free(t);
}

TEST_F(TextRange, VisibleStartRules) {
    const char* rec = "From: a\r\nTo: b\r\n\r\nbody\r\n";
    struct Case {
        const char* text;
        bool header;
        int flags;
        uint64_t ms, me;
        int64_t start, end;
    } cases[] = {
        {rec, true, 0x01, 0, 0, 18, 24},    // a header text starts at its body
        {rec, true, 0x81, 0, 0, 0, 24},     // from the top anyway
        {rec, false, 0x01, 0, 0, 0, 24},    // no header: the top
        {rec, true, 0x41, 0, 0, 3, 24},     // the saved position wins over the header
        {rec, true, 0x41, 9, 14, 9, 14},    // a marked region wins over everything
        {"From: a\r\nNo blank\r\n", true, 0x01, 0, 0, 0, 19},  // no body: the top
        {"a\nb\n\nc", true, 0x01, 0, 0, 5, 6},  // LF line ends too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " flags " << c.flags);
        HTEXT t = text_of(c.text);
        t->textheader = c.header;
        text_setcur(t, 3);
        text_restrict(t, c.flags);
        t->markstart = c.ms;
        t->markend = c.me;
        EXPECT_EQ(text_rangestart(t), c.start);
        EXPECT_EQ(text_rangeend(t), c.end);
        EXPECT_EQ(text_viewstart(t), c.start);
        text_free(t);
    }
}

TEST_F(TextRange, MarksBeyondTheEndAreClipped) {
    HTEXT t = text_of("abcdef");
    text_restrict(t, 1);
    t->markstart = 4;
    t->markend = 6;
    text_setcur(t, 2);
    text_delete(t, 4);  // a text without a line table does not move its marks
    EXPECT_EQ(t->markend, 6u);
    EXPECT_EQ(text_rangestart(t), 2);
    EXPECT_EQ(text_rangeend(t), 2);
    EXPECT_STREQ(text_cstr(t), "");
    HTEXT d = text_dup(t);
    EXPECT_EQ(text_len(d), 0);
    text_free(d);
    text_free(t);
}

TEST_F(TextRange, DupAndCstrOfARestrictedText) {
    HTEXT t = text_newdoc();
    text_insert(t, "skip\r\nshow\r\nrest", 0);
    text_setcur(t, 6);
    text_restrict(t, 0x41);
    t->markstart = 6;
    t->markend = 12;
    HTEXT d = text_dup(t);
    EXPECT_EQ(tcontent(d), "show\r\n");
    EXPECT_EQ(d->kind, 0u);
    EXPECT_EQ(d->restricted, 0u);  // nothing else is copied
    const char* c = text_cstr(t);
    EXPECT_EQ(c, t->buf + 6);
    EXPECT_EQ(std::string(c, 6), "show\r\n");
    EXPECT_EQ(t->buf[16], 0);  // the terminators follow the whole content
    EXPECT_EQ(t->buf[17], 0);
    EXPECT_EQ(std::string(c), "show\r\nrest");
    text_free(d);
    text_free(t);
}

TEST_F(TextRange, RecordArrayInsertionKeepsRecordsWhole) {
    HTEXT t = text_new();
    text_setrecsize(t, 8);
    text_reset(t, 4, 4);
    ASSERT_EQ(t->buffsize, 32u);
    std::string model;
    // Records at the end, at the start and in the middle; growth counts records.
    const int positions[] = {0, 1, 0, 2, 4, 1, 3, 5, 0, 9, 6, 2, 11, 7, 13, 4};
    int i = 0;
    for (int at : positions) {
        SCOPED_TRACE(::testing::Message() << "record " << i << " at " << at);
        std::string r = record(i++);
        ASSERT_EQ(text_setcur(t, at * 8), 1);
        ASSERT_EQ(text_insert(t, r.data(), TI_BYTES | 8), 8);
        model.insert(at * 8, r);
        ASSERT_EQ(tcontent(t), model);
        ASSERT_EQ(t->gapstart % 8, 0u);  // the gap sits between records
        ASSERT_EQ(text_getcur(t), at * 8);
        ASSERT_TRUE(gap_sound(t));
        EXPECT_EQ(t->buffsize % 8, 0u);
    }
    // A record start is the line start; the line is the record.
    text_setcur(t, 8 * 5 + 3);
    EXPECT_EQ(text_linestart(t, t->cur), text_physpos(t, 40));
    int64_t n = 0;
    const char* p = text_line(t, &n);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(std::string(p, 8), model.substr(40, 8));
    // The gap moves only to make the records contiguous.
    uint64_t g = t->gapstart;
    text_movegap(t, t->cur);
    EXPECT_EQ(t->gapstart, g);
    EXPECT_EQ(std::string(text_cstr(t), model.size()), model);
    // Deleting a record.
    text_setcur(t, 16);
    EXPECT_EQ(text_delete(t, 8), 8);
    model.erase(16, 8);
    EXPECT_EQ(tcontent(t), model);
    text_free(t);
}

TEST_F(TextRange, LineTableGrowsToItsOwnersSize) {
    HTEXT owner = text_new();
    text_insert(owner, std::string(20000, 'x').c_str(), 0);
    text_linetabinit(owner);
    HTEXT lt = owner->linetab;
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(lt->recsize, 32u);
    EXPECT_EQ(lt->owner, owner);
    EXPECT_TRUE(lt->lineflags[2] & TLF2_FORTEXT);
    EXPECT_EQ(lt->buffsize, 2000u * 32);  // one record per 10 bytes of the owner
    EXPECT_EQ(lt->growstep, 2000u * 32);
    char rec[32] = {};
    text_gotoend(lt);
    ASSERT_EQ(text_insert(lt, rec, TI_BYTES | 32), 32);
    // Full: the owner has grown meanwhile, so the table is sized from it at once.
    text_insert(owner, std::string(30000, 'y').c_str(), 0);
    while (lt->gapend > lt->gapstart) {
        text_gotoend(lt);
        text_insert(lt, rec, TI_BYTES | 32);
    }
    text_gotoend(lt);
    text_insert(lt, rec, TI_BYTES | 32);
    EXPECT_EQ(lt->buffsize, 5000u * 32);
    text_free(owner);
}
