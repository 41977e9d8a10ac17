// CR mode: a lone CR ends a line too, CR LF stays one break wherever the gap is.
#include <random>
#include <string>

#include "text/textline.h"
#include "textutil.h"

namespace {

// Line starts of the content as the mode defines them.
bool model_isbol(const std::string& s, size_t i) {
    if (i == 0) return true;
    char c = s[i - 1];
    return c == '\n' || (c == '\r' && (i == s.size() || s[i] != '\n'));
}

size_t model_linestart(const std::string& s, size_t i) {
    while (!model_isbol(s, i)) i--;
    return i;
}

// Every position's line start agrees with the model, and the gap sits at a line start.
::testing::AssertionResult lines_sound(HTEXT t) {
    std::string s = tcontent(t);
    for (size_t i = 0; i <= s.size(); i++) {
        int64_t got = text_logpos(t, text_linestart(t, text_physpos(t, static_cast<int64_t>(i))));
        if (got != static_cast<int64_t>(model_linestart(s, i)))
            return ::testing::AssertionFailure() << "line start of " << i << " is " << got << ", want "
                                                 << model_linestart(s, i) << " (gap at " << t->gapstart << ")";
    }
    if (t->gapend < t->buffsize && !model_isbol(s, t->gapstart))
        return ::testing::AssertionFailure() << "gap at " << t->gapstart << " is inside a line";
    return gap_sound(t);
}

HTEXT crtext(const std::string& s, int64_t gap) {
    HTEXT t = text_new();
    text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    t->lineflags[0] |= TLF0_CRMODE;
    text_movegap(t, text_physpos(t, gap));
    return t;
}

}  // namespace

using TextCrMode = TextTest;

// Edits that bring a CR before the gap and an LF after it together.
TEST_F(TextCrMode, CrLfAcrossTheGapIsOneBreak) {
    struct Case {
        const char* name;
        std::string before;
        int64_t gap, at;
        std::string ins;  // inserted at `at`, or
        int64_t del;      // bytes deleted at `at`
        std::string after;
    };
    const Case cases[] = {
        {"LF inserted after a lone CR", "a\rb", 2, 2, "\n", 0, "a\r\nb"},
        {"LF and more inserted", "x\ra\rb", 4, 4, "\nc\r", 0, "x\ra\r\nc\rb"},
        {"deletion joins them", "a\rX\nb", 2, 2, "", 1, "a\r\nb"},
        {"deletion reaching the gap joins them", "a\rX\n\nb", 4, 2, "", 2, "a\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT t = crtext(c.before, c.gap);
        ASSERT_EQ(t->gapstart, static_cast<uint64_t>(c.gap));
        text_setcur(t, c.at);
        if (c.del) EXPECT_EQ(text_delete(t, c.del), c.del);
        else EXPECT_EQ(text_insert(t, c.ins.data(), TI_BYTES | static_cast<uint32_t>(c.ins.size())),
                       static_cast<int64_t>(c.ins.size()));
        EXPECT_EQ(tcontent(t), c.after);
        EXPECT_EQ(text_getcur(t), c.at);
        EXPECT_TRUE(lines_sound(t));
        // The line that holds the CR LF ends at it.
        text_setcur(t, static_cast<int64_t>(c.after.find("\r\n")));
        int64_t n = -1;
        const char* p = text_line(t, &n);
        size_t bol = model_linestart(c.after, c.after.find("\r\n"));
        EXPECT_EQ(std::string(p, static_cast<size_t>(n)), c.after.substr(bol, c.after.find("\r\n") - bol));
        text_free(t);
    }
}

// A full buffer grows around the gap: the new bytes land right behind it.
TEST_F(TextCrMode, GrowingBufferKeepsThePairTogether) {
    HTEXT t = text_new();
    text_setstr(t, "a\rb");
    t->lineflags[0] |= TLF0_CRMODE;
    text_movegap(t, 2);
    ASSERT_EQ(t->gapstart, t->gapend);
    text_setcur(t, 2);
    EXPECT_EQ(text_insert(t, "\n", TI_BYTES | 1), 1);
    EXPECT_EQ(tcontent(t), "a\r\nb");
    EXPECT_TRUE(lines_sound(t));
    text_free(t);
}

// Random edits and gap moves over CR, LF and letters, checked against the model.
TEST_F(TextCrMode, RandomEditsAgreeWithTheModel) {
    std::mt19937 rng(20240517);
    const char alphabet[] = {'\r', '\n', 'a'};
    for (int round = 0; round < 200; round++) {
        HTEXT t = crtext("", 0);
        std::string model;
        for (int step = 0; step < 40; step++) {
            int64_t at = std::uniform_int_distribution<int64_t>(0, static_cast<int64_t>(model.size()))(rng);
            text_setcur(t, at);
            int op = std::uniform_int_distribution<int>(0, 9)(rng);
            if (op < 5) {
                std::string ins;
                for (int k = std::uniform_int_distribution<int>(1, 3)(rng); k > 0; k--) ins += alphabet[rng() % 3];
                ASSERT_EQ(text_insert(t, ins.data(), TI_BYTES | static_cast<uint32_t>(ins.size())),
                          static_cast<int64_t>(ins.size()));
                model.insert(static_cast<size_t>(at), ins);
            } else if (op < 8) {
                int64_t n = std::min<int64_t>(std::uniform_int_distribution<int64_t>(1, 3)(rng),
                                              static_cast<int64_t>(model.size()) - at);
                if (n > 0) {
                    ASSERT_EQ(text_delete(t, n), n);
                    model.erase(static_cast<size_t>(at), static_cast<size_t>(n));
                }
            } else {
                text_movegap(t, text_physpos(t, at));
            }
            ASSERT_EQ(tcontent(t), model);
            ASSERT_TRUE(lines_sound(t)) << "round " << round << ", step " << step;
        }
        text_free(t);
    }
}
