// The text's change notices reach its watchers after its own change hooks and marks, in the
// order the watchers were added.
#include <string>
#include <vector>

#include "text/linetab.h"
#include "text/roads.h"
#include "textutil.h"

namespace {

std::vector<std::string>* g_log = nullptr;
HTEXT g_text = nullptr;

void note(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

int hook(HTEXT, int64_t pos, int32_t len, void*) {
    note("hook " + std::to_string(pos) + " " + std::to_string(len));
    return 0;
}

// What a watcher sees of the text when told: the phase, the place, the text's length and its
// mark.
void told(const char* who, HTEXT t, int64_t phys, int64_t n, int phase) {
    if (t != g_text) return;
    note(std::string(who) + " " + std::to_string(phase) + " at " + std::to_string(text_logpos(t, phys)) + " n " +
         std::to_string(n) + " len " + std::to_string(text_len(t)) + " mark " +
         std::to_string(t->markend));
}

const TEXTWATCHER first = {[](HTEXT t, int64_t p, int64_t n, int phase) { told("first", t, p, n, phase); }, nullptr,
                           [](HTEXT t) {
                               if (t == g_text) note("first emptied");
                           }};
const TEXTWATCHER second = {[](HTEXT t, int64_t p, int64_t n, int phase) { told("second", t, p, n, phase); },
                            nullptr, nullptr};

class TextRoads : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        g_log = &log;
        ASSERT_TRUE(text_watch_add(&first));
        ASSERT_TRUE(text_watch_add(&second));
    }
    void TearDown() override {
        text_watch_remove(&first);
        text_watch_remove(&second);
        g_log = nullptr;
        g_text = nullptr;
    }
    std::vector<std::string> log;
};

TEST_F(TextRoads, WatchersComeAfterHooksAndMarksInTheirOrder) {
    HTEXT t = text_newdoc();
    ASSERT_NE(t, nullptr);
    text_insert(t, "ab\ncd\n", 0);
    text_linetabinit(t);  // hooks and marks are told with the line table
    t->markstart = 4;
    t->markend = 5;
    TEXTHOOK* h = text_addhook(t, hook, nullptr);
    g_text = t;

    text_setcur(t, 1);
    text_insert(t, "x\ny", 0);
    text_setcur(t, 0);
    text_delete(t, 2);
    EXPECT_EQ(tcontent(t), "\nyb\ncd\n");
    const std::vector<std::string> want = {
        "hook 1 3",
        "first 0 at 1 n 3 len 9 mark 8",
        "second 0 at 1 n 3 len 9 mark 8",
        // Before the bytes go: still there, the hooks and the mark already told.
        "hook 0 -2",
        "first 1 at 0 n 2 len 9 mark 6",
        "second 1 at 0 n 2 len 9 mark 6",
        "first 3 at 0 n 2 len 7 mark 6",
        "second 3 at 0 n 2 len 7 mark 6",
    };
    EXPECT_EQ(log, want);

    log.clear();
    text_empty(t, 2);
    EXPECT_EQ(log, std::vector<std::string>{"first emptied"});

    text_delhook(h);
    g_text = nullptr;
    text_free(t);
}

TEST_F(TextRoads, RemovedWatcherIsToldNothingAndAFullListRefuses) {
    text_watch_remove(&first);
    HTEXT t = text_newdoc();
    ASSERT_NE(t, nullptr);
    g_text = t;
    text_insert(t, "a", 0);
    EXPECT_EQ(log, std::vector<std::string>{"second 0 at 0 n 1 len 1 mark 0"});

    // The list holds eight; those of the start-up are in it too.
    std::vector<TEXTWATCHER> more(8);
    int added = 0;
    for (TEXTWATCHER& w : more) added += text_watch_add(&w);
    EXPECT_LT(added, 8);
    for (TEXTWATCHER& w : more) text_watch_remove(&w);
    g_text = nullptr;
    text_free(t);
}

}  // namespace
