#include "text/tobjlog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/textutil.h"
#include "view/dizaro.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t PARA = 748441;  // "PARA": whole paragraphs
constexpr uint32_t BOX = 3156;     // "BOX"

std::string record(const std::string& data, uint32_t id = PARA) {
    char name[16];
    std::string n = id_name(id, name);
    for (char& c : n) c = char(tolower(static_cast<unsigned char>(c)));
    std::string head("[");
    head.append(std::to_string(data.size())).append(",").append(n).append("]");
    return std::string(head).append(data).append(head).append("\r\n");
}

// The log lives in the test's own configuration folder.
class TobjLog : public TempConfigTest {
protected:
    HTEXT log = nullptr;
    fs::path file;

    void SetUp() override {
        TempConfigTest::SetUp();
        if (HasFatalFailure()) return;
        log = tobj_newlog(LOG_CLIPBOARD);
        ASSERT_NE(log, nullptr);
        file = cfg / "idCLIP.log";
    }
    void TearDown() override {
        text_free(log);
        TempConfigTest::TearDown();
    }
    void put(const std::string& s) { std::ofstream(file, std::ios::binary) << s; }
    int append(const std::string& data, uint32_t id = PARA) {
        HTEXT src = text_newstr(data.c_str());
        int r = tobj_log_append(log, src, 0, text_len(src), id);
        text_free(src);
        return r;
    }
    std::vector<std::string> lines() {
        std::vector<std::string> v;
        std::string s = tcontent(log);
        for (size_t p = 0; p < s.size();) {
            size_t e = s.find("\r\n", p);
            if (e == std::string::npos) e = s.size();
            v.push_back(s.substr(p, e - p));
            p = e + 2;
        }
        return v;
    }
};

TEST_F(TobjLog, NewLogIsAnObjectWithItsData) {
    EXPECT_EQ(log->objkind, 1u);
    auto* d = static_cast<LOGDATA*>(log->procdata);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->logid, uint32_t(LOG_CLIPBOARD));
    EXPECT_EQ(d->reversed, 0u);
    // The factory's kind makes the clipboard history.
    HTEXT made = tobj_create(TK_LOG);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<LOGDATA*>(made->procdata)->logid, uint32_t(LOG_CLIPBOARD));
    text_free(made);
    // No file until the first record.
    EXPECT_EQ(tobj_log_list(log, 0), 0);
    EXPECT_FALSE(fs::exists(file));
    // A text that is no log has no file.
    HTEXT plain = text_new();
    EXPECT_EQ(tobj_log_open(plain, 1), INVALID_HANDLE_VALUE);
    EXPECT_EQ(tobj_log_append(plain, plain, 0, 0, PARA), 0);
    EXPECT_EQ(tobj_log_list(plain, 0), 0);
    text_free(plain);
}

TEST_F(TobjLog, AppendWritesHeadDataHeadAndLineEnd) {
    EXPECT_EQ(append("abc"), 1);
    EXPECT_EQ(slurp(file), "[3,para]abc[3,para]\r\n");
    // The range of a longer text, bytes unchanged (a double-byte character and a CR LF).
    HTEXT src = text_newstr("xx\x82\xA0y\r\nzz");
    EXPECT_EQ(tobj_log_append(log, src, 2, 7, 0), 1);
    EXPECT_EQ(tobj_log_append(log, src, 3, 3, BOX), 1);
    // Ranges outside the source write nothing.
    EXPECT_EQ(tobj_log_append(log, src, 5, 4, PARA), 0);
    EXPECT_EQ(tobj_log_append(log, src, -1, 2, PARA), 0);
    EXPECT_EQ(tobj_log_append(log, src, 0, text_len(src) + 1, PARA), 0);
    EXPECT_EQ(tobj_log_append(log, nullptr, 0, 0, PARA), 0);
    text_free(src);
    EXPECT_EQ(slurp(file), "[3,para]abc[3,para]\r\n" + record("\x82\xA0y\r\n", 0) + record("", BOX));
}

TEST_F(TobjLog, SummaryLines) {
    struct Case {
        std::string data, line;
    } cases[] = {
        {"abc", "abc"},
        {"ab\r\ncd", "ab..."},
        {"line\r\n", "line"},
        {"line\n", "line"},
        {"line\r", "line"},
        {"a\rb", "a..."},
        {"a\x1a" "b", "a..."},
        {std::string("a\0b", 3), "a..."},
        {"", ""},
        {std::string(300, 'x'), std::string(199, 'x') + "..."},
        {std::string(200, 'x'), std::string(200, 'x')},
        {std::string(201, 'x'), std::string(199, 'x') + "..."},
        {std::string(198, 'x') + "\x82\xA0", std::string(198, 'x') + "\x82\xA0"},
        // A character that the 200 bytes cut in two is replaced, not split.
        {std::string(199, 'x') + "\x82\xA0", std::string(199, 'x') + "..."},
        {std::string(197, 'x') + "\x82\xA0" "zz", std::string(197, 'x') + "\x82\xA0..."},
        {"\x82\xA0\r\n", "\x82\xA0"},
    };
    std::string all;
    for (const Case& c : cases) all += record(c.data);
    put(all);
    ASSERT_EQ(tobj_log_list(log, 0), int(std::size(cases)));
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], cases[i].line) << i;
    EXPECT_EQ(slurp(file), all);  // a sound file is left as it is
    // Newest first through the command.
    EXPECT_EQ(tobj_command(log, LOG_LISTREV), intptr_t(std::size(cases)));
    got = lines();
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], cases[std::size(cases) - 1 - i].line) << i;
    EXPECT_EQ(static_cast<LOGDATA*>(log->procdata)->reversed, 1u);
}

TEST_F(TobjLog, QueryInsertsTheRecordUnderTheCursorIntoTheView) {
    ASSERT_EQ(append("one"), 1);
    ASSERT_EQ(append("two\r\nlines", BOX), 1);
    ASSERT_EQ(append("three"), 1);
    HTEXT target = text_newstr("<>");
    intptr_t arg = reinterpret_cast<intptr_t>(target);
    // Without a view there is nowhere to insert.
    EXPECT_EQ(tobj_log_show(log, target, 1), 0);
    tagDIZARO v{};
    v.text = target;
    target->view = &v;

    // Newest first: the first line is the newest record. Each goes in at the view's caret, which
    // this view without rows keeps at the start.
    ASSERT_EQ(tobj_command(log, LOG_LISTREV), 3);
    text_gotoline(log, 1);
    EXPECT_EQ(tobj_query(log, LOG_PASTE, arg), 1);
    EXPECT_EQ(tcontent(target), "three<>");
    text_gotoline(log, 3);
    EXPECT_EQ(tobj_query(log, LOG_PASTE, arg), 1);
    EXPECT_EQ(tcontent(target), "onethree<>");
    EXPECT_EQ(v.redrawlock, 0);  // the freeze ended

    // Oldest first: the line number is the record number.
    ASSERT_EQ(tobj_command(log, LOG_LIST), 3);
    text_gotoline(log, 1);
    text_setstr(target, "");
    EXPECT_EQ(tobj_query(log, LOG_PASTE, arg), 1);
    EXPECT_EQ(tcontent(target), "one");
    EXPECT_EQ(tobj_log_show(log, target, 4), 0);
    EXPECT_EQ(tobj_log_show(log, target, 0), 0);
    EXPECT_EQ(tobj_query(log, LOG_PASTE, 12345), 0);  // no text
    target->view = nullptr;
    text_free(target);
}

// Cut anywhere inside its last record, a log lists the whole records before it and is cut
// back to them, so what is listed is exactly what can be shown.
TEST_F(TobjLog, FileCutInsideTheLastRecordListsTheWholeOnesAndIsCutThere) {
    const std::string first = record("first"), second = record("\x82\xA0 two\r\nmore", BOX);
    const std::string last = record("last \x82\xA0\r\n");
    const std::string whole = first + second + last;
    for (size_t k = first.size() + second.size(); k <= whole.size(); k++) {
        SCOPED_TRACE(k);
        put(whole.substr(0, k));
        bool complete = k == whole.size();
        ASSERT_EQ(tobj_log_list(log, 0), complete ? 3 : 2);
        std::vector<std::string> want = {"first", "\x82\xA0 two..."};
        if (complete) want.push_back("last \x82\xA0");
        EXPECT_EQ(lines(), want);
        EXPECT_EQ(slurp(file), complete ? whole : first + second);
    }
    // A damaged record in the middle ends the listing there, and what follows goes too.
    std::string broken = first + second.substr(0, second.size() - 3) + "\r\n" + last;
    put(broken);
    EXPECT_EQ(tobj_log_list(log, 1), 1);
    EXPECT_EQ(slurp(file), first);
}

TEST_F(TobjLog, HeadsAreReadFromTwentyBytes) {
    struct Case {
        std::string bytes;
        int64_t len;
        uint32_t id;
        int64_t after;  // position after the call
    } cases[] = {
        {"[3,para]abc", 3, PARA, 8},
        {"[0,]", 0, 0, 4},
        {"[17,PARA]", 17, PARA, 9},
        {"[5,_a]", 5, ID_HIGHBASE + 1, 6},
        {"[2147483647,abcdef]x", 2147483647, id_pack("abcdef"), 19},
        {"[2147483648,a]", -1, 0, 0},     // longer than a record can be
        {"[12,abcdefghijklmnopq]", -1, 0, 0},  // "]" past the 20 bytes
        {"[,para]", -1, 0, 0},
        {"[3para]", -1, 0, 0},
        {"[3,pa ra]", -1, 0, 0},
        {"3,para]", -1, 0, 0},
        {"", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        put(c.bytes);
        HANDLE h = tobj_log_open(log, 0);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        uint32_t id = 99;
        EXPECT_EQ(tobj_log_readhead(h, &id), c.len);
        if (c.len >= 0) {
            EXPECT_EQ(id, c.id);
        }
        EXPECT_EQ(file_tell64(h), c.after);
        file_close(h);
    }
    put("\r\n\r");
    HANDLE h = tobj_log_open(log, 0);
    EXPECT_EQ(tobj_log_readeol(h), 1);
    EXPECT_EQ(tobj_log_readeol(h), 0);
    file_close(h);
}

// Records of the given data lengths, one after the other, as a file.
std::string records_of(const std::vector<size_t>& lengths) {
    std::string s;
    for (size_t i = 0; i < lengths.size(); i++) s += record(std::string(lengths[i], char('a' + i % 26)));
    return s;
}

TEST_F(TobjLog, AppendTrimsWholeRecordsFromTheFront) {
    // 130,000 bytes of records: the fewest from the front whose data lengths add up to more
    // than size - 64,000 go before the new record is added.
    std::vector<size_t> lengths;
    size_t size = 0;
    for (size_t i = 0; 130000 - size > 2400; i++) {
        lengths.push_back(500 + (i * 37) % 900);
        size += record(std::string(lengths.back(), 'x')).size();
    }
    for (size_t digits = 1; digits < 6; digits++) {
        size_t len = 130000 - size - 2 * (7 + digits) - 2;
        if (std::to_string(len).size() == digits) {
            lengths.push_back(len);
            break;
        }
    }
    const std::string before = records_of(lengths);
    ASSERT_EQ(before.size(), 130000u);
    put(before);
    int64_t n = int64_t(before.size()) - 64000, sum = 0;
    size_t cut = 0;
    for (size_t i = 0; sum <= n; i++) {
        sum += int64_t(lengths[i]);
        cut += record(std::string(lengths[i], 'x')).size();
    }
    ASSERT_EQ(append("new"), 1);
    std::string after = slurp(file);
    EXPECT_LT(after.size() - record("new").size(), 64000u);
    EXPECT_EQ(after, before.substr(cut) + record("new"));

    // 128,000 bytes are not cut.
    std::string exact = record(std::string(128000 - 2 * 13 - 2, 'q'));  // heads "[127972,para]"
    ASSERT_EQ(exact.size(), 128000u);
    put(exact);
    ASSERT_EQ(append("x"), 1);
    EXPECT_EQ(slurp(file), exact + record("x"));
}

TEST_F(TobjLog, UntrimmableFilesStillTakeRecords) {
    // Empty records: their data lengths never add up to anything.
    std::string tiny;
    while (tiny.size() <= 130000) tiny += record("");
    put(tiny);
    ASSERT_EQ(append("x"), 1);
    EXPECT_EQ(slurp(file), tiny + record("x"));
    // A damaged record at the front stops the trimming; the record goes in all the same.
    std::string damaged = "[9,para]abc" + records_of(std::vector<size_t>(200, 900));
    put(damaged);
    ASSERT_EQ(append("y"), 1);
    EXPECT_EQ(slurp(file), damaged + record("y"));
}

TEST_F(TobjLog, LocksNeverWait) {
    ASSERT_EQ(append("one"), 1);
    const std::string one = slurp(file);
    HANDLE reader = tobj_log_open(log, 0);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    HANDLE reader2 = tobj_log_open(log, 0);
    EXPECT_NE(reader2, INVALID_HANDLE_VALUE);  // readers share
    file_close(reader2);
    EXPECT_EQ(tobj_log_open(log, 1), INVALID_HANDLE_VALUE);
    EXPECT_EQ(append("two"), 0);
    EXPECT_EQ(tobj_log_list(log, 0), 1);
    file_close(reader);
    EXPECT_EQ(slurp(file), one);

    HANDLE writer = tobj_log_open(log, 1);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(tobj_log_open(log, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(tobj_log_list(log, 0), 0);
    EXPECT_EQ(text_len(log), 0);
    file_close(writer);
    EXPECT_EQ(tobj_log_list(log, 0), 1);
}

// A write that stops short (here the file-size limit) leaves the file as it was.
TEST_F(TobjLog, FailedWriteCutsTheRecordOff) {
    ASSERT_EQ(append("kept"), 1);
    const std::string kept = slurp(file);
    struct sigaction ign {}, old {};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ign, &old);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = kept.size() + 12;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int r = append(std::string(100, 'z'));
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(slurp(file), kept);
    EXPECT_EQ(append("more"), 1);
    EXPECT_EQ(slurp(file), kept + record("more"));
}

}  // namespace
