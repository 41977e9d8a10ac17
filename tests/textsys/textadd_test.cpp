// The add and ins families: what goes in, where the cursor ends, LF conversion.
#include <climits>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "base/datetime.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/winfile.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "text/format.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textutil.h"

namespace fs = std::filesystem;

namespace {

HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    text_insbytes(t, s.data(), static_cast<int64_t>(s.size()));
    return t;
}

HTEXT restricted(const std::string& s, int64_t a, int64_t b) {
    HTEXT t = text_of(s);
    t->markstart = a;
    t->markend = b;
    t->restricted = 1;
    return t;
}

}  // namespace

using TextAdd = TextTest;

// Each operation into "AB" with the cursor between the two letters: the bytes that go
// in, and whether the cursor ends behind them (add) or stays in front (ins).
TEST_F(TextAdd, FamilyPlacesTheCursorAndConvertsLineFeeds) {
    const std::string S = "x\ny\r\nz\tw";
    HTEXT src = text_of(S);  // cursor at 0: its current line is "x"
    text_setcur(src, 0);
    HTEXT fld = text_of("ab\tcd\tef");
    text_setcur(fld, 4);  // inside the field "cd"
    HTEXT part = restricted("head\nbody\ntail", 5, 10);
    const uint16_t wide[] = {'x', '\n', 'y', 0xE9, 0x3042, 0};  // é has no code page 932 code

    struct Case {
        const char* name;
        std::function<int64_t(HTEXT)> op;
        std::string lf0, lf1;  // bytes inserted with lfmode 0 and 1
        bool advances;
    };
    const Case cases[] = {
        {"addstr string", [&](HTEXT t) { return text_addstr(t, S.c_str()); }, "x\r\ny\r\nz\tw", S, true},
        {"insstr string", [&](HTEXT t) { return text_insstr(t, S.c_str()); }, "x\r\ny\r\nz\tw", S, false},
        {"addstrsync string", [&](HTEXT t) { return text_addstrsync(t, S.c_str()); }, "x\r\ny\r\nz\tw", S, true},
        {"addstr text", [&](HTEXT t) { return text_addstr(t, src); }, "x", "x", true},
        {"insstr text", [&](HTEXT t) { return text_insstr(t, src); }, "x", "x", false},
        {"addstr leading LF", [&](HTEXT t) { return text_addstr(t, "\nq\r\n"); }, "\r\nq\r\n", "\nq\r\n", true},
        {"addtext string", [&](HTEXT t) { return text_addtext(t, S.c_str()); }, S, S, true},
        {"addtext text", [&](HTEXT t) { return text_addtext(t, src); }, S, S, true},
        {"instext text", [&](HTEXT t) { return text_instext(t, src); }, S, S, false},
        {"instext restricted text", [&](HTEXT t) { return text_instext(t, part); }, "body\n", "body\n", false},
        {"addbytes", [&](HTEXT t) { return text_addbytes(t, S.c_str(), 3); }, "x\ny", "x\ny", true},
        {"insbytes", [&](HTEXT t) { return text_insbytes(t, S.c_str(), 3); }, "x\ny", "x\ny", false},
        {"addbytes of a text", [&](HTEXT t) { return text_addbytes(t, src, 3); }, "x\ny", "x\ny", true},
        {"addfield string", [&](HTEXT t) { return text_addfield(t, "cd\tef"); }, "cd", "cd", true},
        {"insfield string", [&](HTEXT t) { return text_insfield(t, "cd\r\nef"); }, "cd", "cd", false},
        {"addfield text", [&](HTEXT t) { return text_addfield(t, fld); }, "cd", "cd", true},
        {"addwstr", [&](HTEXT t) { return text_addwstr(t, wide); }, "x\r\ny\x80\x41\x6D\x82\xA0", "x\ny\x80\x41\x6D\x82\xA0", true},
        {"inswstr", [&](HTEXT t) { return text_inswstr(t, wide); }, "x\r\ny\x80\x41\x6D\x82\xA0", "x\ny\x80\x41\x6D\x82\xA0", false},
        {"addnl", text_addnl, "\r\n", "\n", true},
        {"insnl", text_insnl, "\r\n", "\r\n", false},
        {"addchar", [](HTEXT t) { return text_addchar(t, 0x82A0); }, "\x82\xA0", "\x82\xA0", true},
        {"inschar", [](HTEXT t) { return text_inschar(t, 0x82A0); }, "\x82\xA0", "\x82\xA0", false},
        {"addint", [](HTEXT t) { return text_addint(t, -42); }, "-42", "-42", true},
        // The formatter's work text keeps CR LF whatever the destination keeps.
        {"insf", [](HTEXT t) { return text_insf(t, "%d-%s", 7, "q\n"); }, "7-q\r\n", "7-q\r\n", false},
        {"insf own conversions", [](HTEXT t) { return text_insf(t, "%id.acc %zd", id_pack("Main"), 71); }, "main.acc 1z",
         "main.acc 1z", false},
    };
    for (const Case& c : cases) {
        for (int lf = 0; lf < 2; lf++) {
            SCOPED_TRACE(testing::Message() << c.name << ", lfmode " << lf);
            HTEXT t = text_of("AB");
            t->lfmode = lf;
            text_setcur(t, 1);
            const std::string& want = lf ? c.lf1 : c.lf0;
            EXPECT_EQ(c.op(t), static_cast<int64_t>(want.size()));
            EXPECT_EQ(tcontent(t), "A" + want + "B");
            EXPECT_EQ(text_getcur(t), c.advances ? 1 + static_cast<int64_t>(want.size()) : 1);
            EXPECT_TRUE(gap_sound(t));

            // A read-only text takes nothing and keeps its cursor.
            HTEXT r = text_of("AB");
            r->lfmode = lf;
            text_setcur(r, 1);
            r->rdonly = 1;
            EXPECT_EQ(c.op(r), 0);
            EXPECT_EQ(tcontent(r), "AB");
            EXPECT_EQ(text_getcur(r), 1);
            text_free(r);
            text_free(t);
        }
    }
    text_free(src);
    text_free(fld);
    text_free(part);
}

TEST_F(TextAdd, RecordArraysTakeOneWholeRecord) {
    HTEXT t = text_of("rec00001rec00002");
    text_setrecsize(t, 8);
    text_setcur(t, 8);
    EXPECT_EQ(text_addstr(t, "12345678 and more"), 8);
    EXPECT_EQ(text_getcur(t), 16);
    HTEXT shortline = text_of("ab\ncd");
    text_setcur(shortline, 0);
    t->rdonly = 1;  // the record path is no edit of the text's content
    EXPECT_EQ(text_addstr(t, shortline), 8);
    EXPECT_EQ(text_getcur(t), 24);
    EXPECT_EQ(tcontent(t), std::string("rec0000112345678ab\ncd\0\0\0rec00002", 32));
    EXPECT_EQ(text_delrecs(t, 2), 0);  // read-only for deletions
    t->rdonly = 0;
    text_setcur(t, 8);
    EXPECT_EQ(text_delrecs(t, 2), 2);
    EXPECT_EQ(tcontent(t), "rec00001rec00002");
    text_free(shortline);
    text_free(t);
    t = text_of("abcdef");
    text_setcur(t, 1);
    EXPECT_EQ(text_delrecs(t, 3), 3);
    EXPECT_EQ(tcontent(t), "aef");
    text_free(t);
}

TEST_F(TextAdd, LineBreaksAtTheEndOfLines) {
    HTEXT t = text_new();
    EXPECT_EQ(text_endline(t), 0);  // an empty text is at a line start
    text_addstr(t, "ab");
    EXPECT_EQ(text_endline(t), 2);
    EXPECT_EQ(text_endline(t), 0);
    EXPECT_EQ(tcontent(t), "ab\r\n");
    t->lfmode = 1;
    text_addstr(t, "c");
    EXPECT_EQ(text_endline(t), 1);
    EXPECT_EQ(tcontent(t), "ab\r\nc\n");
    text_free(t);
}

// Sets the C library's zone for one test and puts the old one back.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz) {
        const char* old = getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        time_init();
    }
    ~ZoneGuard() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        time_init();
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST_F(TextAdd, NumbersAndNames) {
    struct Case {
        std::function<int64_t(HTEXT)> op;
        std::string want;
    };
    ZoneGuard zone("JST-9");
    // Python: datetime.utcfromtimestamp(s) + timedelta(hours=9)
    const uint32_t ft[2] = {1700000000u, 0};
    const uint32_t zero[2] = {0, 0};
    const uint32_t before1970[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};  // -1
    const uint32_t high[2] = {0, 1};                            // 2^32 seconds
    const Case cases[] = {
        {[](HTEXT t) { return text_addint(t, INT32_MIN); }, "-2147483648"},
        {[](HTEXT t) { return text_addid(t, id_pack("ABC9")); }, "abc9"},
        {[](HTEXT t) { return text_addidu(t, id_pack("abc9")); }, "ABC9"},
        {[](HTEXT t) { return text_addid(t, 0); }, ""},
        {[](HTEXT t) { return text_addb36(t, 0); }, "0"},
        {[](HTEXT t) { return text_addb36(t, 35); }, "z"},
        {[](HTEXT t) { return text_addb36(t, 36); }, "10"},
        {[](HTEXT t) { return text_addb36(t, 0xFFFFFFFFu); }, "1z141z3"},
        {[](HTEXT t) { return text_addhex8(t, 0xAB); }, "000000AB"},
        {[](HTEXT t) { return text_addhex8(t, 0xFFFFFFFFu); }, "FFFFFFFF"},
        // Pointers print as decimal 64-bit numbers, not as the C library's hexadecimal.
        {[](HTEXT t) { return text_addptr(t, reinterpret_cast<const void*>(uintptr_t{1234567890123})); }, "1234567890123"},
        {[](HTEXT t) { return text_addptr(t, nullptr); }, "0"},
        {[&](HTEXT t) { return text_addfiletime(t, ft); }, "2023/11/15 07:13:20"},
        {[&](HTEXT t) { return text_addfiletime(t, zero); }, "1970/01/01 09:00:00"},
        {[&](HTEXT t) { return text_addfiletime(t, before1970); }, "1970/01/01 08:59:59"},
        {[&](HTEXT t) { return text_addfiletime(t, high); }, "2106/02/07 15:28:16"},
    };
    for (const Case& c : cases) {
        HTEXT t = text_of(">");
        text_gotoend(t);
        EXPECT_EQ(c.op(t), static_cast<int64_t>(c.want.size()));
        EXPECT_EQ(tcontent(t), ">" + c.want);
        EXPECT_EQ(text_getcur(t), 1 + static_cast<int64_t>(c.want.size()));
        text_free(t);
    }
    {
        ZoneGuard west("EST5");
        HTEXT t = text_new();
        EXPECT_EQ(text_addfiletime(t, ft), 19);
        EXPECT_EQ(tcontent(t), "2023/11/14 17:13:20");
        text_free(t);
    }
}

TEST_F(TextAdd, PartsOfOtherTexts) {
    HTEXT src = text_of("ab\ncd\n");
    text_movegap(src, text_physpos(src, 3));
    int64_t ge = static_cast<int64_t>(src->gapend);
    int64_t pc[4] = {};
    EXPECT_EQ(text_splitrange(src, 1, 5, pc), 2);
    EXPECT_EQ(pc[0], 1);
    EXPECT_EQ(pc[1], 3);
    EXPECT_EQ(pc[2], ge);
    EXPECT_EQ(pc[3], ge + 2);
    EXPECT_EQ(text_splitrange(src, 2, 0, pc), 1);
    EXPECT_EQ(pc[0], 0);
    EXPECT_EQ(pc[1], 2);
    EXPECT_EQ(text_splitrange(src, 4, 6, pc), 1);
    EXPECT_EQ(pc[0], ge + 1);
    EXPECT_EQ(pc[1], ge + 3);
    EXPECT_EQ(text_splitrange(src, 2, 2, pc), 0);

    for (auto [a, b] : {std::pair<int64_t, int64_t>{1, 5}, {5, 1}}) {
        HTEXT t = text_of("[]");
        text_setcur(t, 1);
        EXPECT_EQ(text_inspart(t, src, a, b), 4);
        EXPECT_EQ(tcontent(t), "[b\ncd]");
        EXPECT_EQ(text_getcur(t), 1);
        EXPECT_EQ(text_addpart(t, src, a, b), 4);
        EXPECT_EQ(tcontent(t), "[b\ncdb\ncd]");
        EXPECT_EQ(text_getcur(t), 5);
        text_free(t);
    }
    // From itself: the range is read before it moves.
    text_setcur(src, 1);
    EXPECT_EQ(text_inspart(src, src, 0, 6), 6);
    EXPECT_EQ(tcontent(src), "aab\ncd\nb\ncd\n");
    EXPECT_EQ(text_getcur(src), 1);
    text_free(src);
}

TEST_F(TextAdd, PathsInMenuForm) {
    const std::string name24 = "abcdefghijklmnopqrstuvwx";
    const std::string fold40 = "/0123456789012345678901234567890123456789";
    struct Case {
        std::string path, want;
    };
    const Case cases[] = {
        {"/home/u/docs/file.txt", "file.txt\x07/home/u/docs"},
        {"/a/" + name24, name24 + "\x07/a/"},
        {"/a/" + name24 + "y", name24 + "...\x07/a/"},
        {"/a/" + name24.substr(1) + "\x82\xA0z", name24.substr(1) + "...\x07/a/"},  // not cut inside the character
        {"/tmp/a&b", "a&&b\x07/tmp"},
        {fold40 + "/f", "f\x07" + fold40.substr(0, 30) + "..."},
        {"file", "file\x07"},
    };
    for (const Case& c : cases) {
        HTEXT t = text_new();
        EXPECT_EQ(text_addmenupath(t, c.path.c_str()), static_cast<int64_t>(c.want.size())) << c.path;
        EXPECT_EQ(tcontent(t), c.want);
        EXPECT_EQ(text_getcur(t), text_len(t));
        text_free(t);
    }
}

// The known folders lie in a temporary home; the real ones are never seen.
class TextAddPlaces : public TextTest {
protected:
    fs::path root, home, support;

    void SetUp() override {
        TextTest::SetUp();
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-textadd-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        home = root / "home";
        support = home / "cfgbase";
        fs::create_directories(home);
        pf::headless()->setHome(home.string());
        pf::headless()->setSupport(support.string());
        path_cleanup();
        cfg_cleanup();
    }
    void TearDown() override {
        path_cleanup();
        cfg_cleanup();
        pf::headless()->reset();
        fs::remove_all(root);
    }
    std::string cfg() const { return (support / "vorevovo.config").string(); }
    // The folder column of a folder longer than 30 bytes.
    static std::string cut30(const std::string& folder) { return folder.substr(0, 30) + "..."; }
};

TEST_F(TextAddPlaces, MenuPathsShowTheKnownFolders) {
    const std::string docs = "\x83\x68\x83\x4c\x83\x85\x83\x81\x83\x93\x83\x67";  // ドキュメント
    const std::string desk = "\x83\x66\x83\x58\x83\x4e\x83\x67\x83\x62\x83\x76";  // デスクトップ
    const std::string hyo = "\x95\x5C";  // 表: its trail byte is a backslash
    struct Case {
        std::string path, want;
    };
    const Case cases[] = {
        {(home / "Documents" / "a&b.txt").string(), "a&&b.txt\x07" + docs},
        {(home / "Documents" / "sub" / "c.txt").string(), "c.txt\x07" + docs + "/sub"},
        {(home / "Desktop" / "d.txt").string(), "d.txt\x07" + desk},
        // Only the configuration folder itself is "qkcfg://", and its folder keeps the separator.
        {cfg() + "/settings.cfg", "settings.cfg\x07qkcfg://"},
        {cfg() + "/keys/k.cfg", "k.cfg\x07qkcfg://keys/"},
        {"qkcfg://settings.cfg", "settings.cfg\x07qkcfg://"},
        {(support / "other" / "o.txt").string(), "o.txt\x07" + cut30((support / "other/").string())},
        // A folder whose name only begins like a known one is none of them.
        {(home / "Documents.old" / "e.txt").string(), "e.txt\x07" + cut30((home / "Documents.old/").string())},
        // A separator that follows another belongs to the scheme.
        {"qk://menu.txt", "menu.txt\x07qk://"},
        {"icloud://n.txt", "n.txt\x07icloud://"},
        {"/a" + hyo + "/f", "f\x07/a" + hyo},
        {"/d/" + hyo, hyo + "\x07/d/"},
        {"C:\\dir\\f.txt", "f.txt\x07" "C:\\dir"},
    };
    for (const Case& c : cases) {
        HTEXT t = text_new();
        EXPECT_EQ(text_addmenupath(t, c.path.c_str()), static_cast<int64_t>(c.want.size())) << c.path;
        EXPECT_EQ(tcontent(t), c.want) << c.path;
        text_free(t);
    }
    // The formatter's "%ms" is the same operation.
    HTEXT t = text_newf("[%ms]", (cfg() + "/settings.cfg").c_str());
    EXPECT_EQ(tcontent(t), "[settings.cfg\x07qkcfg://]");
    text_free(t);
}

TEST_F(TextAddPlaces, FilePartsComeThroughTheFileLayer) {
    const fs::path file = root / "part.bin";
    std::ofstream(file, std::ios::binary) << std::string("0123456789", 10);
    uint16_t* w = path_to_native(file.string().c_str());
    HANDLE h = CreateFile(w, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING);
    mem_free(w);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    struct Case {
        int64_t first, size;
        std::string want;  // between "[" and "]"
    };
    const Case cases[] = {
        {2, 5, "234"},
        {0, 10, "0123456789"},
        {5, 5, ""},
        {6, 2, ""},
        {-1, 3, ""},
        {8, 12, ""},  // fewer bytes than asked: nothing
        {(int64_t{5} << 32) + 1, (int64_t{5} << 32) + 3, ""},  // far past the end
        {0, INT64_MAX, ""},  // no room is sought for what the file cannot hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.size);
        HTEXT t = text_of("[]");
        text_setcur(t, 1);
        EXPECT_EQ(text_insfilepart(t, h, c.first, c.size), static_cast<int64_t>(c.want.size()));
        EXPECT_EQ(tcontent(t), "[" + c.want + "]");
        EXPECT_EQ(text_getcur(t), 1);
        text_free(t);
    }
    HTEXT t = text_of("[]");
    t->rdonly = 1;
    EXPECT_EQ(text_insfilepart(t, h, 0, 4), 0);
    EXPECT_EQ(text_insfilepart(t, INVALID_HANDLE_VALUE, 0, 4), 0);
    text_free(t);
    CloseHandle(h);
}

TEST_F(TextAdd, ClearingAndFields) {
    HTEXT t = text_of("old text");
    EXPECT_EQ(text_setfirstfield(t, "ab\tcd"), 1);
    EXPECT_EQ(tcontent(t), "ab");
    EXPECT_EQ(text_getcur(t), 0);
    text_clear(t);
    EXPECT_EQ(text_len(t), 0);
    t->rdonly = 1;
    text_insbytes(t, "x", 1);
    EXPECT_EQ(text_setfirstfield(t, "xy"), 0);  // nothing went in
    t->rdonly = 0;

    text_empty(t, 0);
    ASSERT_EQ(t->buf, nullptr);
    EXPECT_EQ(text_erase(t), 1);
    EXPECT_NE(t->buf, nullptr);
    text_addstr(t, "abc");
    EXPECT_EQ(text_erase(t), 1);
    EXPECT_EQ(text_len(t), 0);
    text_free(t);

    t = text_newfield("x\ty");
    EXPECT_EQ(tcontent(t), "x");
    EXPECT_EQ(text_getcur(t), 0);
    text_free(t);
    t = text_newfield(nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(text_len(t), 0);
    text_free(t);
}

TEST_F(TextAdd, NullArgumentsGiveTheNoneValue) {
    HTEXT t = text_of("ab");
    text_setcur(t, 1);
    EXPECT_EQ(text_addstr(t, nullptr), 0);
    EXPECT_EQ(text_insstr(t, nullptr), 0);
    EXPECT_EQ(text_addtext(t, nullptr), 0);
    EXPECT_EQ(text_instext(t, nullptr), 0);
    EXPECT_EQ(text_addbytes(t, nullptr, 3), 0);
    EXPECT_EQ(text_addbytes(t, "x", 0), 0);
    EXPECT_EQ(text_addfield(t, nullptr), 0);
    EXPECT_EQ(text_addwstr(t, nullptr), 0);
    EXPECT_EQ(text_addmenupath(t, nullptr), 0);
    EXPECT_EQ(text_inspart(t, nullptr, 0, 1), 0);
    EXPECT_EQ(text_addfiletime(t, nullptr), 0);
    EXPECT_EQ(text_insf(t, nullptr), 0);
    EXPECT_EQ(tcontent(t), "ab");
    EXPECT_EQ(text_getcur(t), 1);
    text_free(t);

    HTEXT n = nullptr;
    EXPECT_EQ(text_addstr(n, "x"), 0);
    EXPECT_EQ(text_insstr(n, "x"), 0);
    EXPECT_EQ(text_addstrsync(n, "x"), 0);
    EXPECT_EQ(text_addtext(n, "x"), 0);
    EXPECT_EQ(text_instext(n, "x"), 0);
    EXPECT_EQ(text_insbytes(n, "x", 1), 0);
    EXPECT_EQ(text_insfield(n, "x"), 0);
    const uint16_t w[] = {'x', 0};
    EXPECT_EQ(text_inswstr(n, w), 0);
    EXPECT_EQ(text_setfirstfield(n, "x"), 0);
    EXPECT_EQ(text_insnl(n), 0);
    EXPECT_EQ(text_addnl(n), 0);
    EXPECT_EQ(text_endline(n), 0);
    EXPECT_EQ(text_addint(n, 1), 0);
    EXPECT_EQ(text_addid(n, 1), 0);
    EXPECT_EQ(text_addidu(n, 1), 0);
    EXPECT_EQ(text_addb36(n, 1), 0);
    EXPECT_EQ(text_addhex8(n, 1), 0);
    EXPECT_EQ(text_addptr(n, nullptr), 0);
    EXPECT_EQ(text_insf(n, "x"), 0);
    int64_t pc[4];
    EXPECT_EQ(text_splitrange(n, 0, 1, pc), 0);
    EXPECT_EQ(text_addpart(n, n, 0, 1), 0);
    EXPECT_EQ(text_insfilepart(n, nullptr, 0, 1), 0);
    EXPECT_EQ(text_addmenupath(n, "x"), 0);
    text_clear(n);
    EXPECT_EQ(text_erase(n), 0);
    EXPECT_EQ(text_delline(n), 0);
    EXPECT_EQ(text_delrecs(n, 1), 0);
    text_nop(n);
    EXPECT_EQ(text_nullhandle(), nullptr);
    EXPECT_EQ(text_fmtvalid(std::nan("")), 1);
}
