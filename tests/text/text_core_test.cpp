// The gap buffer, the edit cores and their edge cases.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/linetab.h"
#include "textutil.h"

// Huge requests must come back as null so that a failed growth can be seen.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

HTEXT text_of(const char* s) {
    HTEXT t = text_new();
    text_insert(t, s, 0);
    return t;
}

int count_hook(HTEXT, int64_t, int32_t, void* data) {
    ++*static_cast<int*>(data);
    return 0;
}

}  // namespace

using TextCore = TextTest;

TEST_F(TextCore, NullArgumentsGiveNeutralResults) {
    EXPECT_EQ(text_free(nullptr), 0);
    EXPECT_EQ(text_addref(nullptr), nullptr);
    EXPECT_STREQ(text_cstr(nullptr), "");
    EXPECT_EQ(text_len(nullptr), 0);
    EXPECT_EQ(text_getcur(nullptr), 0);
    EXPECT_EQ(text_insert(nullptr, "a", 0), 0);
    EXPECT_EQ(text_delete(nullptr, 1), 0);
    EXPECT_EQ(text_setcur(nullptr, 0), 0);
    EXPECT_EQ(text_logpos(nullptr, 3), -1);
    int64_t n = 5;
    EXPECT_EQ(text_line(nullptr, &n), nullptr);
    EXPECT_EQ(n, 0);
    HTEXT t = text_new();
    EXPECT_EQ(text_insert(t, nullptr, 0), 0);
    EXPECT_EQ(text_physpos(t, -1), -1);
    EXPECT_EQ(text_logpos(t, -1), -1);
    EXPECT_EQ(text_linestart(t, -1), -1);
    text_delhook(nullptr);
    text_free(t);
}

TEST_F(TextCore, FirstInsertFillsTheBufferEndAndCstrMovesTheGapBehind) {
    HTEXT t = text_new();
    ASSERT_EQ(t->buffsize, 250u);
    EXPECT_EQ(t->kind, 2u);
    EXPECT_EQ(t->plain, 1u);
    ASSERT_EQ(text_insert(t, "abc", 0), 3);
    EXPECT_EQ(t->gapstart, 0u);
    EXPECT_EQ(t->gapend, 247u);
    EXPECT_EQ(std::string(t->buf + 247, 3), "abc");
    EXPECT_EQ(text_len(t), 3);
    EXPECT_EQ(text_getcur(t), 0);  // the cursor stays in front of what was inserted
    EXPECT_STREQ(text_cstr(t), "abc");
    EXPECT_EQ(t->gapstart, 3u);
    EXPECT_EQ(t->gapend, 250u);
    EXPECT_EQ(text_getcur(t), 0);
    text_free(t);
}

TEST_F(TextCore, LineFeedConversion) {
    struct Case {
        int lfmode;
        int src;  // 0 string, 1 bytes, 2 whole text
        uint32_t flags;
        const char* in;
        const char* out;
    } cases[] = {
        {0, 0, TI_LFCONV, "a\nb", "a\r\nb"},
        {1, 0, TI_LFCONV, "a\nb", "a\nb"},
        {0, 2, TI_LFCONV | TI_WHOLE, "a\nb", "a\nb"},
        {0, 0, TI_LFCONV, "a\r\nb", "a\r\nb"},
        {0, 0, 0, "a\nb", "a\nb"},
        {0, 0, TI_LFCONV, "\n\n\r", "\r\n\r\n\r"},
        {0, 1, TI_LFCONV, "a\nb\n", "a\r\nb\r\n"},
        {0, 0, TI_LFCONV, "\x82\xA0\n\x80\x41\x41\n", "\x82\xA0\r\n\x80\x41\x41\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        HTEXT t = text_new();
        t->lfmode = c.lfmode;
        HTEXT src = nullptr;
        int64_t got;
        if (c.src == 2) {
            src = text_new();
            text_insert(src, c.in, 0);
            got = text_insert(t, src, c.flags);
        } else if (c.src == 1) {
            got = text_insert(t, c.in, c.flags | TI_BYTES | static_cast<uint32_t>(strlen(c.in)));
        } else {
            got = text_insert(t, c.in, c.flags);
        }
        EXPECT_EQ(got, static_cast<int64_t>(strlen(c.out)));
        EXPECT_EQ(tcontent(t), c.out);
        text_free(src);
        text_free(t);
    }
}

TEST_F(TextCore, GrowthSteps) {
    HTEXT t = text_new();
    ASSERT_EQ(text_setstr(t, std::string(600000, 'x').c_str()), 1);
    EXPECT_EQ(t->buffsize, 600000u);  // exactly the string, gap empty
    EXPECT_EQ(t->gapstart, t->gapend);
    EXPECT_EQ(t->growstep, 250u);
    ASSERT_EQ(text_insert(t, "y", 0), 1);
    EXPECT_EQ(t->buffsize, 600001u + 250000u);
    EXPECT_EQ(text_len(t), 600001);

    text_setstr(t, std::string(1000, 'x').c_str());
    t->growstep = 0;
    ASSERT_EQ(text_insert(t, "yz", 0), 2);
    EXPECT_EQ(t->buffsize, 1002u + 8192u);

    text_setstr(t, std::string(600000, 'x').c_str());
    t->growstep = 300000;
    text_insert(t, "y", 0);
    EXPECT_EQ(t->buffsize, 600001u + 300000u);

    // A text emptied of its buffer gets its initial size plus what it needs.
    text_empty(t, 0);
    t->initsize = 100;
    ASSERT_EQ(text_insert(t, "abc", 0), 3);
    EXPECT_EQ(t->buffsize, 103u);
    EXPECT_EQ(tcontent(t), "abc");
    text_free(t);
}

TEST_F(TextCore, FailedGrowthLeavesTheTextAlone) {
    HTEXT t = text_of("keep");
    int32_t mods = t->modcount;
    t->modified = 0;
    EXPECT_EQ(text_makeroom(t, t->cur, 1ull << 50), -1);
    EXPECT_EQ(t->nomemory, 1u);
    EXPECT_EQ(t->modified, 0u);
    EXPECT_EQ(t->modcount, mods);
    EXPECT_EQ(tcontent(t), "keep");
    text_free(t);
}

TEST_F(TextCore, DeleteRefusesPastTheEndAndWorksAcrossTheGap) {
    HTEXT t = text_of("line1\r\nline2\r\n");
    text_setcur(t, 7);
    text_insert(t, "mid\r\n", 0);  // gap now at a line start inside the text
    ASSERT_EQ(tcontent(t), "line1\r\nmid\r\nline2\r\n");
    int32_t mods = t->modcount;
    text_setcur(t, 15);
    EXPECT_EQ(text_delete(t, 5), 0);
    EXPECT_EQ(t->modcount, mods);
    EXPECT_EQ(text_delete(t, 0), 0);
    EXPECT_EQ(text_delete(t, -2), 0);
    EXPECT_EQ(text_delete(t, 4), 4);
    EXPECT_EQ(tcontent(t), "line1\r\nmid\r\nlin");

    // A range that reaches the gap from before it.
    HTEXT u = text_of("abc\r\ndef\r\nghi");
    text_cstr(u);
    text_setcur(u, 10);
    text_insert(u, "X", 0);
    ASSERT_EQ(u->gapstart, 10u);
    text_setcur(u, 2);
    ASSERT_LT(u->cur, u->gapstart);
    ASSERT_EQ(text_delete(u, 9), 9);
    EXPECT_EQ(tcontent(u), "abghi");
    EXPECT_EQ(u->gapstart, 0u);  // moved to the cursor's line first
    EXPECT_EQ(text_getcur(u), 2);
    EXPECT_TRUE(gap_sound(u));
    text_free(u);
    text_free(t);
}

TEST_F(TextCore, ReadOnlyRefusesEveryEdit) {
    HTEXT t = text_of("abc");
    t->rdonly = 1;
    int32_t mods = t->modcount;
    EXPECT_FALSE(text_editable(t));
    EXPECT_EQ(text_insert(t, "x", 0), 0);
    EXPECT_EQ(text_insert(t, "x", TI_BYTES | 1), 0);
    EXPECT_EQ(text_delete(t, 1), 0);
    EXPECT_EQ(t->modcount, mods);
    EXPECT_EQ(tcontent(t), "abc");
    t->rdonly = 0;
    EXPECT_TRUE(text_editable(t));
    EXPECT_EQ(text_delete(t, 1), 1);
    text_free(t);
}

TEST_F(TextCore, CursorSetting) {
    HTEXT t = text_of("abcdef");
    text_setcur(t, 3);
    text_insert(t, "\r\n", 0);
    ASSERT_EQ(text_len(t), 8);
    EXPECT_EQ(text_setcur(t, 8), 1);
    EXPECT_EQ(text_getcur(t), 8);
    EXPECT_EQ(text_setcur(t, 9), 0);
    EXPECT_EQ(text_getcur(t), 8);
    EXPECT_EQ(text_setcur(t, -1), 0);
    EXPECT_EQ(text_setcur(t, 2), 1);
    EXPECT_EQ(text_skip(t, 3), 1);
    EXPECT_EQ(text_getcur(t), 5);
    EXPECT_EQ(text_skip(t, 10), 0);
    EXPECT_EQ(text_getcur(t), 5);
    EXPECT_EQ(text_setcurptr(t, nullptr), 0);
    // A pointer into the gap stands for the position where the gap is.
    if (t->gapend > t->gapstart) {
        ASSERT_EQ(text_setcurptr(t, t->buf + t->gapstart), 1);
        EXPECT_EQ(text_getcur(t), static_cast<int64_t>(t->gapstart));
        EXPECT_TRUE(gap_sound(t));
    }
    ASSERT_EQ(text_setcurptr(t, t->buf + t->buffsize - 1), 1);
    EXPECT_EQ(text_getcur(t), 7);
    EXPECT_EQ(text_rewind(t), 1);
    EXPECT_EQ(text_getcur(t), 0);
    EXPECT_TRUE(text_istop(t));
    text_gotoend(t);
    EXPECT_EQ(text_getcur(t), 8);
    EXPECT_FALSE(text_istop(t));
    text_free(t);
}

TEST_F(TextCore, HooksRunOnlyForTextsWithALineTable) {
    int plain = 0, tabled = 0;
    HTEXT a = text_new(), b = text_new();
    text_linetabinit(b);
    TEXTHOOK* ha = text_addhook(a, count_hook, &plain);
    TEXTHOOK* hb = text_addhook(b, count_hook, &tabled);
    for (HTEXT t : {a, b}) {
        text_insert(t, "one\r\ntwo", 0);
        text_setcur(t, 2);
        text_delete(t, 3);
        text_cut(t, t->cur, 1);  // the raw removal tells nobody
    }
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(tabled, 2);
    text_delhook(hb);
    text_insert(b, "x", 0);
    EXPECT_EQ(tabled, 2);
    text_delhook(ha);
    text_free(a);
    text_free(b);
}

TEST_F(TextCore, NotifyMovesHooksThenMarks) {
    struct Seen {
        std::vector<std::pair<int64_t, int32_t>> calls;
        uint64_t ms = 0, me = 0;
    } seen;
    HTEXT t = text_of("0123456789");
    TEXTHOOK* h = text_addhook(
        t,
        [](HTEXT t, int64_t pos, int32_t len, void* d) {
            auto* s = static_cast<Seen*>(d);
            s->calls.emplace_back(pos, len);
            s->ms = t->markstart;
            s->me = t->markend;
            return 0;
        },
        &seen);
    struct Case {
        uint64_t ms, me;
        int64_t at, n;
        int phase;
        uint64_t ms2, me2;
    } cases[] = {
        {2, 6, 4, 3, 0, 2, 9},  // insertion inside the region widens it
        {2, 6, 2, 3, 0, 2, 9},  // at the start: the start stays
        {2, 6, 6, 3, 0, 2, 6},  // at the end: the end stays
        {2, 6, 0, 2, 1, 0, 4},  // deletion before the region
        {2, 6, 3, 2, 1, 2, 4},  // inside
        {2, 6, 1, 3, 1, 1, 3},  // a mark inside the deleted range stays at the deletion point
        {2, 6, 1, 9, 1, 1, 1},  // both inside
        {2, 6, 4, 3, 3, 2, 6},  // after a deletion: nothing moves, no hook
        {5, 5, 1, 3, 0, 5, 5},  // an empty region is no region
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ms << "," << c.me << " at " << c.at << " n " << c.n << " phase " << c.phase);
        t->markstart = c.ms;
        t->markend = c.me;
        seen.calls.clear();
        text_notify(t, text_physpos(t, c.at), c.n, c.phase, nullptr);
        EXPECT_EQ(t->markstart, c.ms2);
        EXPECT_EQ(t->markend, c.me2);
        if (c.phase == 3) {
            EXPECT_TRUE(seen.calls.empty());
        } else {
            ASSERT_EQ(seen.calls.size(), 1u);
            EXPECT_EQ(seen.calls[0], std::make_pair(c.at, static_cast<int32_t>(c.phase == 0 ? c.n : -c.n)));
            EXPECT_EQ(seen.ms, c.ms);  // hooks see the marks before they move
            EXPECT_EQ(seen.me, c.me);
        }
    }
    // A bulk change holds back the line table only.
    t->bulk = 1;
    seen.calls.clear();
    text_notify(t, 0, 1, 0, nullptr);
    EXPECT_EQ(seen.calls.size(), 1u);
    text_delhook(h);
    text_free(t);
}

TEST_F(TextCore, LongLineIsSplitAtACharacterBoundary) {
    // 100,000 bytes of one line: double-byte characters with a blank every 1,000 bytes.
    std::string line;
    for (int i = 0; line.size() < 100000; i++) line += (i % 500 == 499) ? " " : "\x88\xA0";
    std::string text = "head\r\n" + line + "\r\ntail";
    HTEXT t = text_new();
    text_insert(t, text.c_str(), 0);
    text_cstr(t);  // gap at the end
    int64_t cur = 6 + 90001;
    ASSERT_EQ(text_setcur(t, cur), 1);
    ASSERT_EQ(text_movegap(t, t->cur), 1);
    uint64_t g = t->gapstart;
    EXPECT_GT(g, 6u);
    EXPECT_LE(g, static_cast<uint64_t>(cur - 4096));
    EXPECT_LT(static_cast<unsigned char>(t->buf[t->gapend]), 0x40);
    // The nearest such byte below the limit: none between it and the limit.
    for (uint64_t q = g + 1; q <= static_cast<uint64_t>(cur - 4096); q++) EXPECT_GE(static_cast<unsigned char>(text[q]), 0x40);
    size_t p = 6;
    while (p < g) p += chr_seqlen(text.c_str() + p, 0);
    EXPECT_EQ(p, g);
    EXPECT_EQ(tcontent(t), text);
    EXPECT_EQ(text_getcur(t), cur);

    // The line the gap bounds is read up to the gap.
    text_setcur(t, 10);
    int64_t n = 0;
    const char* lp = text_line(t, &n);
    EXPECT_EQ(lp, t->buf + 6);
    EXPECT_EQ(n, static_cast<int64_t>(g - 6));

    // Without a byte below 0x40 in reach the gap goes to the line start.
    std::string solid(80000, '\x88');
    for (size_t i = 1; i < solid.size(); i += 2) solid[i] = '\xA0';
    text_setstr(t, ("ab\n" + solid).c_str());
    text_setcur(t, 3 + 75000);
    text_movegap(t, t->cur);
    EXPECT_EQ(t->gapstart, 3u);
    EXPECT_EQ(text_getcur(t), 3 + 75000);
    text_free(t);
}

TEST_F(TextCore, GapFollowsTheCursorOnlyWhenFar) {
    std::string s;
    for (int i = 0; i < 2000; i++) s += "0123456789\r\n";
    HTEXT t = text_new();
    text_insert(t, s.c_str(), 0);
    text_cstr(t);
    text_setcur(t, 24000);
    EXPECT_FALSE(text_gapfar(t));
    EXPECT_FALSE(text_gaptocur(t));
    text_setcur(t, 100);
    EXPECT_TRUE(text_gapfar(t));
    EXPECT_TRUE(text_gaptocur(t));
    EXPECT_EQ(t->gapstart, 96u);  // the start of the cursor's line
    EXPECT_EQ(text_getcur(t), 100);
    EXPECT_FALSE(text_gapfar(t));
    EXPECT_EQ(tcontent(t), s);
    text_free(t);
}

TEST_F(TextCore, AppendingKeepsTheLastLineContiguous) {
    HTEXT t = text_of("ab\r\ncd");
    text_cstr(t);
    text_gotoend(t);
    ASSERT_EQ(text_insert(t, "ef", 0), 2);
    EXPECT_EQ(t->gapstart, 4u);
    EXPECT_EQ(tcontent(t), "ab\r\ncdef");
    text_gotoend(t);
    int64_t n = 0;
    const char* p = text_line(t, &n);
    EXPECT_EQ(std::string(p, n), "cdef");
    text_free(t);
}

TEST_F(TextCore, InsertingFromItsOwnBuffer) {
    HTEXT t = text_of("abc\r\ndef");
    text_gotoend(t);
    ASSERT_EQ(text_insert(t, t, TI_WHOLE), 8);
    EXPECT_EQ(tcontent(t), "abc\r\ndefabc\r\ndef");
    text_rewind(t);
    int64_t n = 0;
    const char* p = text_line(t, &n);
    ASSERT_EQ(n, 3);
    ASSERT_EQ(text_insert(t, p, TI_BYTES | 3), 3);
    EXPECT_EQ(tcontent(t), "abcabc\r\ndefabc\r\ndef");
    text_setcur(t, 8);
    ASSERT_EQ(text_insert(t, t, 0), 6);  // line form: the cursor's line
    EXPECT_EQ(tcontent(t), "abcabc\r\ndefabcdefabc\r\ndef");
    text_free(t);
}

TEST_F(TextCore, LineOfTextOrString) {
    int64_t n = 0;
    EXPECT_STREQ(text_line("plain", &n), "plain");
    EXPECT_EQ(n, 5);
    HTEXT t = text_of("first\r\nsecond\nthird");
    struct Case {
        int64_t cur;
        const char* line;
    } cases[] = {{0, "first"}, {3, "first"}, {7, "second"}, {14, "third"}, {19, "third"}};
    for (const Case& c : cases) {
        text_setcur(t, c.cur);
        const char* p = text_line(t, &n);
        EXPECT_EQ(std::string(p, n), c.line) << c.cur;
    }
    t->lineflags[0] |= TLF0_WHOLEFORM;
    const char* whole = text_line(t, &n);
    EXPECT_EQ(std::string(whole, n), "first\r\nsecond\nthird");
    text_empty(t, 0);
    EXPECT_EQ(text_line(t, &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(text_cstr(t), "");
    text_free(t);
}

TEST_F(TextCore, LineStartWithCrMode) {
    HTEXT t = text_of("a\rb\r\nc");
    EXPECT_EQ(text_linestart(t, text_physpos(t, 2)), text_physpos(t, 0));
    t->lineflags[0] |= TLF0_CRMODE;
    EXPECT_EQ(text_linestart(t, text_physpos(t, 2)), text_physpos(t, 2));
    EXPECT_EQ(text_linestart(t, text_physpos(t, 4)), text_physpos(t, 2));  // CR LF is one break
    EXPECT_EQ(text_linestart(t, text_physpos(t, 5)), text_physpos(t, 5));
    text_free(t);
}

TEST_F(TextCore, SetStrEmptyAndSizes) {
    HTEXT src = text_of("one\r\ntwo");
    text_setcur(src, 6);
    HTEXT t = text_newdoc();
    EXPECT_EQ(t->kind, 0u);
    text_insert(t, "old", 0);
    ASSERT_EQ(text_setstr(t, src), 1);  // a text gives its current line
    EXPECT_EQ(tcontent(t), "two");
    EXPECT_EQ(t->buffsize, 3u);
    EXPECT_EQ(t->gapstart, 0u);
    EXPECT_EQ(t->gapend, 0u);
    EXPECT_EQ(t->modcount, 0);
    EXPECT_EQ(t->initsize, 250u);
    ASSERT_EQ(text_setstr(t, t), 1);
    EXPECT_EQ(tcontent(t), "two");

    // Emptying with flag 2 keeps the file; without it the file is forgotten.
    t->filename = strdup("/tmp/x.txt");
    t->hasfile = 1;
    t->hasname = 1;
    text_empty(t, 2);
    EXPECT_STREQ(t->filename, "/tmp/x.txt");
    EXPECT_EQ(t->hasname, 1u);
    EXPECT_EQ(t->buf, nullptr);
    text_empty(t, 0);
    EXPECT_EQ(t->filename, nullptr);
    EXPECT_EQ(t->hasfile, 0u);
    EXPECT_EQ(t->hasname, 0u);

    // A line table comes back after emptying unless flag 0 says not.
    text_linetabinit(t);
    ASSERT_NE(t->linetab, nullptr);
    text_empty(t, 0);
    EXPECT_NE(t->linetab, nullptr);
    EXPECT_EQ(t->linetab->owner, t);
    text_empty(t, 1);
    EXPECT_EQ(t->linetab, nullptr);

    text_clearall(t);
    EXPECT_EQ(t->buffsize, 250u);
    text_reset(t, 100, 50);
    EXPECT_EQ(t->buffsize, 100u);
    EXPECT_EQ(t->growstep, 50u);
    text_setrecsize(t, 8);
    text_setsizes(t, 10, 4);
    EXPECT_EQ(t->initsize, 80u);
    EXPECT_EQ(t->growstep, 32u);
    EXPECT_EQ(t->buf, nullptr);
    text_setstr(t, "12345678");
    EXPECT_EQ(t->initsize, 2000u);  // 250 records
    text_free(t);
    text_free(src);
}

TEST_F(TextCore, Constructors) {
    HTEXT big = text_newbigdoc();
    EXPECT_EQ(big->buffsize, 65536u);
    EXPECT_EQ(big->kind, 0u);
    EXPECT_EQ(big->refcount, 1);
    EXPECT_EQ(big->longsplit, 1u);
    text_insert(big, "doc\r\nline", 0);

    HTEXT s = text_newstr("copy");
    EXPECT_EQ(tcontent(s), "copy");
    EXPECT_EQ(s->kind, 2u);
    HTEXT l = text_newstr(big);
    EXPECT_EQ(tcontent(l), "doc");
    HTEXT e = text_newstr(nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(text_len(e), 0);

    HTEXT d0 = text_dup(nullptr);
    EXPECT_EQ(text_len(d0), 0);
    EXPECT_EQ(d0->kind, 2u);
    HTEXT d1 = text_dup("str");
    EXPECT_EQ(tcontent(d1), "str");
    HTEXT d2 = text_dup(big);
    EXPECT_EQ(tcontent(d2), "doc\r\nline");
    EXPECT_EQ(d2->kind, 0u);
    EXPECT_GE(d2->buffsize, 65536u);
    HTEXT d3 = text_dup(s);
    EXPECT_EQ(d3->kind, 2u);
    EXPECT_EQ(d3->plain, 1u);
    EXPECT_EQ(tcontent(d3), "copy");
    EXPECT_EQ(text_getcur(d3), 0);
    for (HTEXT t : {big, s, l, e, d0, d1, d2, d3}) text_free(t);
}
