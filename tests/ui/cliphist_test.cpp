// The clip history file: its bytes after copies, the size limits and the cut-back, reading
// back from damaged files, a model in Python on random steps, and pasting each kind of entry
// into a view in its selection mode.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/base/tmphome.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "settings/cfg.h"
#include "tests/edit/editfixture.h"
#include "ui/cliphist.h"

namespace {

namespace fs = std::filesystem;
using namespace edittest;

class ClipHistTest : public EditTest {
protected:
    fs::path root, cfgdir;
    void SetUp() override {
        EditTest::SetUp();
        root = testhome::make("cliphist");
        ASSERT_FALSE(root.empty());
        cfgdir = root / "support" / "vorevovo.config";
        fs::create_directories(cfgdir);
    }
    void TearDown() override {
        EditTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    fs::path file() const { return cfgdir / "clip.ts"; }
    std::string bytes() const {
        std::ifstream in(file(), std::ios::binary);
        if (!in) return "<missing>";
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void set_bytes(const std::string& s) const { std::ofstream(file(), std::ios::binary) << s; }
    // Copies the bytes through a text of their own.
    static int add(const std::string& s, uint32_t flags = 0) {
        HTEXT t = text_new();
        text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
        int r = clip_hist_add(t, nullptr, 0, text_len(t), flags);
        text_free(t);
        return r;
    }
    // Reads the newest entry into a new text (pop: and removes it); what it got, or "<none>".
    static std::string take(bool pop) {
        HTEXT t = text_new();
        std::string got = clip_hist_api(t, pop ? CHAPI_POP : CHAPI_PEEK) ? text_of(t) : "<none>";
        text_free(t);
        return got;
    }
    // An entry of n bytes in all: content of 'a's ending in CR LF, its trailer.
    static std::string entry_of_size(size_t n, char c = 'a') {
        for (size_t len = n; len > 0; len--) {
            std::string trailer = std::to_string(len) + "\r\n";
            if (len + trailer.size() == n) return std::string(len - 2, c) + "\r\n" + trailer;
        }
        return "";
    }
};

TEST_F(ClipHistTest, EntriesOnBytes) {
    EXPECT_EQ(add("abc"), 1);
    EXPECT_EQ(bytes(), "abc\r\nR5\r\n");
    EXPECT_EQ(take(false), "abc");
    EXPECT_EQ(add("ab\r\n"), 1);
    EXPECT_EQ(add("cd\r\n", CHA_STREAM), 1);
    EXPECT_EQ(add("x\n"), 1);  // a lone LF ends a line too
    EXPECT_EQ(bytes(), "abc\r\nR5\r\nab\r\n4\r\ncd\r\nC4\r\nx\n2\r\n");
    for (const char* want : {"x\n", "cd\r\n", "ab\r\n", "abc", "<none>"}) EXPECT_EQ(take(true), want);
    EXPECT_EQ(bytes(), "");
    // Nothing to copy, a range outside the text.
    EXPECT_EQ(add(""), 0);
    HTEXT t = text_newstr("abc");
    EXPECT_EQ(clip_hist_add(t, nullptr, 2, 5, 0), 0);
    EXPECT_EQ(clip_hist_add(t, nullptr, -1, 2, 0), 0);
    EXPECT_EQ(clip_hist_add(t, nullptr, 1, 3, 0), 1);
    text_free(t);
    EXPECT_EQ(bytes(), "bc\r\nR4\r\n");
}

TEST_F(ClipHistTest, TheSizeLimits) {
    // 40,000 bytes are one more entry; 40,001 replace the whole history.
    ASSERT_EQ(add("x\r\n"), 1);
    const std::string big(39998, 'b');
    ASSERT_EQ(add(big + "\r\n"), 1);
    EXPECT_EQ(bytes(), "x\r\n3\r\n" + big + "\r\n40000\r\n");
    ASSERT_EQ(add(big + "c\r\n"), 1);
    EXPECT_EQ(bytes(), big + "c\r\n40001\r\n");

    // 60,000 bytes of history and a copy of 20,000: cut back to the entries that end at or
    // below 20,000 bytes, then appended.
    std::string history;
    for (char c : std::string("pqrstu")) history += entry_of_size(10000, c);
    ASSERT_EQ(history.size(), 60000u);
    set_bytes(history);
    const std::string copy(20000, 'z');
    ASSERT_EQ(add(copy), 1);
    EXPECT_EQ(bytes(), history.substr(0, 20000) + copy + "\r\nR20002\r\n");

    // Just at the limit nothing is cut.
    set_bytes(history);
    ASSERT_EQ(add(std::string(9998, 'y') + "\r\n"), 1);
    EXPECT_EQ(bytes(), history + std::string(9998, 'y') + "\r\n10000\r\n");
}

TEST_F(ClipHistTest, EmptyMissingAndDamagedFilesGiveNothing) {
    EXPECT_EQ(take(true), "<none>");  // no file
    EXPECT_EQ(bytes(), "<missing>");
    const std::string cases[] = {
        "",                             // empty
        "abc\r\nR5\r",                  // cut inside the trailer
        "abc\r\nR5",                    //
        "abc\r\nR9\r\n",                // the length reaches before the file start
        "abc\r\nR-5\r\n",               // not a number
        "abc\r\nX5\r\n",                // no kind letter
        "abc\r\nR\r\n",                 // no length
        "abc\r\nR99999999999999\r\n",   // too large
        "abcR5\r\n",                    // no line before the trailer
        "abc\nR2\r\n",                  // the added separator is no CR LF
        "ab\r\nR1\r\n",                 // shorter than the separator
        "abcd3\r\n",                    // no line before the trailer either
        std::string(200, '7') + "\r\n", // a trailer longer than any written
        "\r\n\r\n",
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(0, 30));
        set_bytes(c);
        EXPECT_EQ(take(false), "<none>");
        EXPECT_EQ(take(true), "<none>");
        EXPECT_EQ(bytes(), c);
        HANDLE h = clip_hist_open();
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        file_seek_end64(h);
        EXPECT_EQ(clip_hist_get(nullptr, nullptr, h, CHG_STEP), 0);
        file_close(h);
    }
    // A damaged history that must be cut back for a new entry is dropped whole.
    set_bytes(std::string(69998, 'd') + "\r\n");
    ASSERT_EQ(add("new\r\n"), 1);
    EXPECT_EQ(bytes(), "new\r\n5\r\n");
}

TEST_F(ClipHistTest, TheBackwardStepAndTheOtherOperations) {
    ASSERT_EQ(add("one\r\n"), 1);
    ASSERT_EQ(add("two"), 1);
    HANDLE h = clip_hist_open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    file_seek_end64(h);
    EXPECT_EQ(clip_hist_get(nullptr, nullptr, h, CHG_STEP), 1);
    EXPECT_EQ(file_tell64(h), 8);  // "one\r\n5\r\n" lies before
    EXPECT_EQ(clip_hist_get(nullptr, nullptr, h, CHG_STEP), 1);
    EXPECT_EQ(file_tell64(h), 0);
    EXPECT_EQ(clip_hist_get(nullptr, nullptr, h, CHG_STEP), 0);
    // Nowhere to put it: nothing read, nothing removed.
    file_seek_end64(h);
    EXPECT_EQ(clip_hist_get(nullptr, nullptr, h, CHG_POP), 0);
    file_close(h);
    EXPECT_EQ(bytes(), "one\r\n5\r\ntwo\r\nR5\r\n");

    HTEXT t = text_newstr("whole\r\n");
    EXPECT_EQ(clip_hist_api(t, CHAPI_ADD_STREAM), 1);
    EXPECT_EQ(clip_hist_api(t, 4711), 0);
    EXPECT_EQ(clip_hist_api(nullptr, CHAPI_ADD), 0);
    text_setcur(t, 2);
    EXPECT_EQ(clip_hist_api(t, CHAPI_POP), 1);
    EXPECT_EQ(text_of(t), "whwhole\r\nole\r\n");
    EXPECT_EQ(text_getcur(t), 9);  // after what came in
    EXPECT_EQ(clip_hist_api(t, CHAPI_CLEAR), 1);
    EXPECT_EQ(bytes(), "<missing>");
    EXPECT_EQ(clip_hist_api(t, CHAPI_PEEK), 0);
    text_free(t);
}

// The file after each of many random copies, pops and peeks equals the model's bytes.
TEST_F(ClipHistTest, RandomStepsAgreeWithTheModel) {
    const fs::path model = fs::path(VV_TEST_DATA) / ".." / "ui" / "cliphist_model.py";
    ASSERT_TRUE(fs::exists(model)) << model;
    struct Op {
        int what;  // 0 add, 1 pop, 2 peek
        int c, len, eol, stream;
    };
    std::mt19937 rng(20261228);
    std::vector<Op> ops;
    for (int i = 0; i < 150; i++) {
        const int r = int(rng() % 10);
        if (i % 25 == 7 || i % 25 == 19) {
            // Now and then past each limit: an entry alone, and a cut-back.
            ops.push_back({0, int('a' + i % 26), i % 25 == 7 ? 40001 + int(rng() % 100) : 30000, 0, 0});
        } else if (r < 6) {
            // Mostly small copies, now and then large ones to reach both limits.
            const int len = rng() % 8 == 0 ? int(rng() % 45000) : int(rng() % 3000);
            ops.push_back({0, int('A' + rng() % 26), len, int(rng() % 2), int(rng() % 2)});
            if (ops.back().len == 0) ops.back().len = 1;
        } else {
            ops.push_back({r < 9 ? 1 : 2, 0, 0, 0, 0});
        }
    }
    const fs::path out = root / "model";
    fs::create_directories(out);
    {
        std::ofstream f(root / "ops.txt");
        for (const Op& o : ops) {
            if (o.what == 0) f << "add " << o.c << " " << o.len << " " << o.eol << " " << o.stream << "\n";
            else f << (o.what == 1 ? "pop" : "peek") << "\n";
        }
    }
    const std::string cmd = "python3 '" + model.string() + "' '" + (root / "ops.txt").string() + "' '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    for (size_t i = 0; i < ops.size(); i++) {
        SCOPED_TRACE(i);
        const Op& o = ops[i];
        std::string got = "<none>";
        if (o.what == 0) {
            ASSERT_EQ(add(std::string(size_t(o.len), char(o.c)) + (o.eol ? "\r\n" : ""), o.stream ? uint32_t(CHA_STREAM) : 0u), 1);
        } else {
            got = take(o.what == 1);
        }
        const std::string want = slurp(out / ("step-" + std::to_string(i) + ".bin"));
        std::string now = bytes();
        if (now == "<missing>") now = "";
        ASSERT_EQ(now.size(), want.size());
        ASSERT_TRUE(now == want);
        if (o.what) {
            ASSERT_TRUE(got == slurp(out / ("got-" + std::to_string(i) + ".bin")));
        }
    }
}

// Each kind pastes into a view in its selection mode: whole lines before the caret's line,
// characters at the caret, a box down the rows from the caret's column.
TEST_F(ClipHistTest, EachKindPastesInItsMode) {
    struct Case {
        const char* name;
        std::string file;
        std::string after;
    };
    const Case cases[] = {
        {"a line entry", "new\r\n5\r\n", "ab\r\nnew\r\ncd\r\nef\r\n"},
        {"a range without a line break", "xy\r\nR4\r\n", "ab\r\ncxyd\r\nef\r\n"},
        {"a character-stream copy", "x\r\nC3\r\n", "ab\r\ncx\r\nd\r\nef\r\n"},
        {"a box", "12\r\n34\r\nB8\r\n", "ab\r\nc12d\r\ne34f\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view("ab\r\ncd\r\nef\r\n");
        text_setcur(v->text, 5);  // between c and d
        caret_sync(v);
        set_bytes(c.file);
        HANDLE h = clip_hist_open();
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(clip_hist_get(nullptr, v, h, CHG_POP), 1);
        file_close(h);
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(bytes(), "");
    }
}

// A box selection is stored as its rows and pastes back as a box.
TEST_F(ClipHistTest, ABoxCopyRoundTrips) {
    HVIEW v = edit_view("abcdef\r\nab\r\nABCDEF\r\nrest");
    text_setcur(v->text, 1);
    caret_sync(v);
    sel_begin(v, SELMODE_BOX);
    text_setcur(v->text, 12 + 4);
    caret_sync(v);
    sel_follow_caret(v, 1);
    sel_normalise(v);
    ASSERT_EQ(clip_hist_add(nullptr, v, 0, 0, CHA_BOX), 1);
    EXPECT_EQ(bytes(), "bcd\r\nb\r\nBCD\r\nB13\r\n");
    HVIEW w = edit_view("xy\r\nxy\r\nxy\r\n");
    text_setcur(w->text, 1);
    caret_sync(w);
    HANDLE h = clip_hist_open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(clip_hist_get(nullptr, w, h, 0), 1);
    file_close(h);
    EXPECT_EQ(text_of(w->text), "xbcdy\r\nxby\r\nxBCDy\r\n");
    // No box without a view.
    EXPECT_EQ(clip_hist_add(nullptr, nullptr, 0, 0, CHA_BOX), 0);
}

// Two processes of one user copying at once: every copy that reported success is in the file,
// and the file walks back entry by entry to its start.
TEST_F(ClipHistTest, TwoWritersLoseNothing) {
    constexpr int kAdds = 1000;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    struct Child {
        pid_t pid;
        int out;
    };
    std::vector<Child> kids;
    for (int c = 0; c < 2; c++) {
        int res[2];
        ASSERT_EQ(pipe(res), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            close(res[0]);
            char b;
            if (read(go[0], &b, 1) != 0) _exit(2);  // starts when the parent closes its end
            std::string ok;
            for (int i = 0; i < kAdds; i++) ok += add("P" + std::to_string(c) + "-" + std::to_string(i)) ? '1' : '0';
            _exit(write(res[1], ok.data(), ok.size()) == ssize_t(ok.size()) ? 0 : 3);
        }
        close(res[1]);
        kids.push_back({pid, res[0]});
    }
    close(go[0]);
    close(go[1]);
    std::vector<std::string> ok(2);
    for (int c = 0; c < 2; c++) {
        char buf[4096];
        for (ssize_t n; (n = read(kids[c].out, buf, sizeof buf)) > 0;) ok[c].append(buf, size_t(n));
        close(kids[c].out);
        int status = 0;
        ASSERT_EQ(waitpid(kids[c].pid, &status, 0), kids[c].pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(ok[c].size(), size_t(kAdds));
    }
    // The file as entries, oldest first: "P<c>-<i>" CR LF, then "R<length>" CR LF.
    const std::string all = bytes();
    std::vector<std::vector<int>> seen(2, std::vector<int>(kAdds, 0));
    int entries = 0;
    for (size_t at = 0; at < all.size(); entries++) {
        size_t e1 = all.find("\r\n", at);
        ASSERT_NE(e1, std::string::npos);
        size_t e2 = all.find("\r\n", e1 + 2);
        ASSERT_NE(e2, std::string::npos);
        const std::string content = all.substr(at, e1 - at), trailer = all.substr(e1 + 2, e2 - e1 - 2);
        ASSERT_EQ(trailer, "R" + std::to_string(content.size() + 2)) << "at " << at;
        int c = -1, i = -1;
        ASSERT_EQ(sscanf(content.c_str(), "P%d-%d", &c, &i), 2) << content;
        ASSERT_TRUE(c >= 0 && c < 2 && i >= 0 && i < kAdds) << content;
        seen[c][i]++;
        at = e2 + 2;
    }
    int reported = 0;
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < kAdds; i++) {
            reported += ok[c][i] == '1';
            EXPECT_EQ(seen[c][i], ok[c][i] == '1' ? 1 : 0) << "P" << c << "-" << i;
        }
    EXPECT_EQ(entries, reported);
    // A brief wait for the other writer is no failure.
    EXPECT_EQ(reported, 2 * kAdds);
    HANDLE h = clip_hist_open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_EQ(file_seek_end64(h), int64_t(all.size()));
    int steps = 0;
    while (clip_hist_get(nullptr, nullptr, h, CHG_STEP)) steps++;
    EXPECT_EQ(file_tell64(h), 0);
    file_close(h);
    EXPECT_EQ(steps, entries);
}

}  // namespace
