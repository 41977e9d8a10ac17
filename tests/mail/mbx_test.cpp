// The mail folder: where a stored message lands, what its index says, when an index is
// trusted, and the list a mailbox shows after files grow, vanish or are damaged.
#include "mail/mbx.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "tests/mail/mbxfixture.h"
#include "mail/mbxmsg.h"
#include "platform/headless.h"
#include "base/datetime.h"
#include "text/recfield.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary | std::ios::trunc) << s; }

std::string msg(const std::string& subject, const std::string& body, const std::string& extra = "") {
    return "From: a@b\r\nSubject: " + subject + "\r\nMessage-Id: <" + subject + "@x>\r\nDate: Tue, 5 Mar 2024 12:00:00 +0900\r\n" +
           extra + "\r\n" + body;
}

class MbxTest : public TempConfigTest {
protected:
    fs::path dir;
    std::vector<HTEXT> held;
    void SetUp() override {
        TempConfigTest::SetUp();
        dir = fs::path(::testing::TempDir()) / ("vv-mbx-" + std::to_string(getpid()) + "-" + std::to_string(rand()) + ".mbx");
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        for (HTEXT t : held) text_free(t);
        fs::remove_all(dir);
        TempConfigTest::TearDown();
    }
    HTEXT box() {
        HTEXT m = mbx_new_windowless();
        held.push_back(m);
        EXPECT_EQ(mbx_open(m, dir.c_str()), 1);
        EXPECT_EQ(mbx_wait_loaded(m), 1);
        return m;
    }
    HTEXT text(const std::string& s) {
        HTEXT t = text_new();
        held.push_back(t);
        text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        return t;
    }
    // Stores a message dated by the file time (UTC) of that month.
    int store(HTEXT m, const std::string& s, int year, int month, uint32_t flags = 0) {
        SYSTEMTIME st{};
        st.wYear = static_cast<uint16_t>(year);
        st.wMonth = static_cast<uint16_t>(month);
        st.wDay = 15;
        st.wHour = 12;
        FILETIME ft{};
        SystemTimeToFileTime(&st, &ft);
        return mbx_store(m, text(s), &ft, flags);
    }
    std::vector<std::string> lines(HTEXT m) {
        std::vector<std::string> v;
        for (int64_t i = 0, n = mbx_line_count(m); i < n; i++) v.push_back(mbx_line_at(m, i));
        return v;
    }
    std::map<std::string, std::string> by_id(HTEXT m) {
        std::map<std::string, std::string> r;
        for (const std::string& l : lines(m)) r[mbx_field(l, 3)] = l;
        return r;
    }
};

// Placement of stored messages by size, flags and date.
TEST_F(MbxTest, StorePlacement) {
    HTEXT m = box();
    const std::string small = msg("s", "body");  // no line break at the end
    struct Row {
        const char* what;
        int64_t pre;  // bytes already in 0o3000.mbx, -1 none
        size_t size;  // message length (padded body)
        uint32_t flags;
        int year;
        int ok;
        const char* file;
    } rows[] = {
        {"fresh folder", -1, 0, 0, 2024, 1, "0o3000.mbx"},
        {"1999 is year 00", -1, 0, 0, 1999, 1, "003000.mbx"},
        {"full month file", 499000, 1000, 0, 2024, 1, "0o3001.mbx"},
        {"empty month file takes any size", 0, 499999, 0, 2024, 1, "0o3000.mbx"},
        {"too long: own file", -1, 500000, 0, 2024, 1, "0o3000f.mbf"},
        {"too long, refused", -1, 500000, 2, 2024, 0, nullptr},
        {"own file asked", -1, 0, 1, 2024, 1, "0o3000f.mbf"},
    };
    for (const Row& r : rows) {
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        if (r.pre >= 0) spit(dir / (r.year == 1999 ? "003000.mbx" : "0o3000.mbx"), std::string(static_cast<size_t>(r.pre), 'x'));
        std::string s = small;
        if (r.size > s.size()) s += std::string(r.size - s.size(), 'b');
        EXPECT_EQ(store(m, s, r.year, 3, r.flags), r.ok) << r.what;
        if (!r.file) {
            EXPECT_TRUE(fs::is_empty(dir) || !fs::exists(dir / "0o3000f.mbf")) << r.what;
            continue;
        }
        ASSERT_TRUE(fs::exists(dir / r.file)) << r.what;
        std::string got = slurp(dir / r.file);
        bool own = std::string(r.file).find(".mbf") != std::string::npos;
        // Month files frame the message and end it with a line break; own files hold it as is.
        std::string want = own ? s : std::string(static_cast<size_t>(std::max<int64_t>(r.pre, 0)), 'x') + "\x08<mh>\r\n" + s + "\r\n";
        if (r.pre > 0 && std::string(r.file) != "0o3000.mbx") want = "\x08<mh>\r\n" + s + "\r\n";
        EXPECT_EQ(got, want) << r.what;
        if (r.pre < 0) EXPECT_TRUE(fs::exists(dir / "mbx.dir")) << r.what;
    }
    // A message with a line that reads as a record marker would split into records its sender
    // wrote (here one marked deleted): it keeps a file of its own, whole.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    const std::string forged = small + "\r\n\x08<mh>\r\nx:deled: 1\r\nSubject: forged\r\n\r\nbody";
    EXPECT_EQ(store(m, forged, 2024, 3, 0), 1);
    ASSERT_TRUE(fs::exists(dir / "0o3000f.mbf"));
    EXPECT_EQ(slurp(dir / "0o3000f.mbf"), forged);
    EXPECT_FALSE(fs::exists(dir / "0o3000.mbx"));
}

// The index line of a message, field by field, and the counts of the first line.
TEST_F(MbxTest, IndexLineFields) {
    setenv("TZ", "UTC", 1);
    time_init();
    const std::string f = std::string("\x08<mh>\r\n") + msg("one", "b1\r\n", "x:task: 1\r\nx:send: 1\r\nTo: c@d\r\n") +
                          "\x08<mh>\r\n" + "From: e@f\r\nx:sent: 1\r\nDate: 1 Jan 2024\r\n\r\n\r\n" + "\x08<mh>\r\n" +
                          "From: g\r\nx:new: 1\r\nReferences: <r1@x> <r2@x>\r\nContent-Type: multipart/mixed; b=1\r\n\r\nhello\r\n";
    std::string bytes = f, out;
    FILETIME ft{7, 0};
    ASSERT_EQ(mbx_parse_bytes(&bytes, &out, 0, &ft, 0, nullptr), 1);
    std::vector<std::string> v;
    std::stringstream ss(out);
    for (std::string l; std::getline(ss, l);) v.push_back(l.substr(0, l.size() - 1));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].substr(0, 7), "IDX118 ");
    EXPECT_EQ(v[0].substr(v[0].find('\t') + 1), "1|0|0|0|0|1");
    MBXENTRY e{};
    ASSERT_NE(mbx_entry_get(nullptr, v[1].c_str(), &e), nullptr);
    EXPECT_EQ(e.flags, 0x18u);
    EXPECT_EQ(e.start, 0);
    EXPECT_EQ(mbx_field(v[1], 5), "To:c@d");
    EXPECT_EQ(mbx_field(v[1], 6), "2024/03/05 03:00:00");
    EXPECT_EQ(mbx_field(v[1], 8), "one");
    // Sent without a To field shows the sender; a date alone has no time; no subject and an
    // empty body give the untitled title.
    EXPECT_EQ(mbx_field(v[2], 5), "e@f");
    EXPECT_EQ(mbx_field(v[2], 6), "2024/01/01");
    EXPECT_EQ(mbx_field(v[2], 8), MBX_UNTITLED);
    ASSERT_NE(mbx_entry_get(nullptr, v[3].c_str(), &e), nullptr);
    EXPECT_EQ(e.flags, uint32_t(MBXF_NEW | MBXF_MULTI));
    EXPECT_EQ(mbx_field(v[3], 4).find(' ') != std::string::npos, true);
    EXPECT_EQ(mbx_field(v[3], 8), "hello");
    EXPECT_EQ(e.end, static_cast<int64_t>(f.size()));
    // Records tile the file.
    MBXENTRY e1{}, e2{};
    mbx_entry_get(nullptr, v[1].c_str(), &e1);
    mbx_entry_get(nullptr, v[2].c_str(), &e2);
    EXPECT_EQ(e1.end, e2.start);
    EXPECT_EQ(f.compare(static_cast<size_t>(e2.start), 7, "\x08<mh>\r\n"), 0);
    // Fewer than eight words is no entry.
    EXPECT_EQ(mbx_entry_get(nullptr, "01\t000 0001 0 0 b 0 0\t\t\t\t\t1\tx", &e), nullptr);
    unsetenv("TZ");
    time_init();
}

// Deleted records are cut out by the rebuild, which keeps the file's time; a deleted own file
// goes with its index.
TEST_F(MbxTest, RebuildCutsDeletedRecords) {
    std::string a = msg("a", "1\r\n"), b = "x:deled:" + msg("b", "2\r\n"), c = msg("c", "3\r\n");
    spit(dir / "0o3000.mbx", "\x08<mh>\r\n" + a + "\x08<mh>\r\n" + b + "\x08<mh>\r\n" + c);
    struct utimbuf ut{1700000000, 1700000000};
    utime((dir / "0o3000.mbx").c_str(), &ut);
    spit(dir / "0o3001f.mbf", "x:deled:" + msg("d", "4"));
    ASSERT_EQ(mbx_index_rebuild_file((dir / "0o3000.mbx").c_str()), 1);
    EXPECT_EQ(slurp(dir / "0o3000.mbx"), "\x08<mh>\r\n" + a + "\x08<mh>\r\n" + c);
    EXPECT_EQ(fs::last_write_time(dir / "0o3000.mbx").time_since_epoch().count() != 0, true);
    struct stat st;
    stat((dir / "0o3000.mbx").c_str(), &st);
    EXPECT_EQ(st.st_mtime, 1700000000);
    std::string idx = slurp(dir / "0o3000.idx");
    EXPECT_EQ(std::count(idx.begin(), idx.end(), '\n'), 3);
    ASSERT_EQ(mbx_index_rebuild_file((dir / "0o3001f.mbf").c_str()), 1);
    EXPECT_FALSE(fs::exists(dir / "0o3001f.mbf"));
    EXPECT_FALSE(fs::exists(dir / "0o3001f.idx"));
}

// An index is used only while it matches its file and its records tile the file; any damage
// or a new zone brings a rebuild equal to the original.
TEST_F(MbxTest, StaleIndexesAreRebuilt) {
    HTEXT m = box();
    for (int i = 0; i < 6; i++) ASSERT_EQ(store(m, msg("m" + std::to_string(i), "body " + std::to_string(i) + "\r\n"), 2024, 3), 1);
    HTEXT m2 = box();
    const auto want = by_id(m2);
    ASSERT_EQ(want.size(), 6u);
    const fs::path idx = dir / "0o3000.idx";
    const std::string good = slurp(idx);
    ASSERT_FALSE(good.empty());
    struct Damage {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"missing", ""},
        {"emptied", "\x01"},
        {"cut after its first line", good.substr(0, good.find('\n') + 1)},
        {"cut in a line", good.substr(0, good.size() - 9)},
        {"garbled flags", [&] {
             std::string g = good;
             size_t p = g.find("\n01\t000 0000 ") + 13;
             g[p] = 'z';
             return g;
         }()},
        {"swapped lines", [&] {
             std::vector<std::string> v;
             std::stringstream ss(good);
             for (std::string l; std::getline(ss, l);) v.push_back(l + "\n");
             std::swap(v[1], v[2]);
             std::string g;
             for (auto& l : v) g += l;
             return g;
         }()},
    };
    for (const Damage& d : rows) {
        fs::remove(idx);
        if (d.bytes != "") spit(idx, d.bytes == "\x01" ? std::string() : d.bytes);
        // Same second as the file: only the content can tell.
        HTEXT again = box();
        EXPECT_EQ(by_id(again), want) << d.what;
        EXPECT_EQ(slurp(idx), good) << d.what;
    }
    // A new zone makes every index stale.
    setenv("TZ", "Asia/Tokyo", 1);
    time_init();
    HTEXT tokyo = box();
    EXPECT_EQ(by_id(tokyo).size(), 6u);
    EXPECT_NE(slurp(idx), good);
    unsetenv("TZ");
    time_init();
}

// Month files cut at every offset of their last record: every whole message stays listed with
// its fields; the cut one is listed only when something of it is left after its marker line.
TEST_F(MbxTest, CutMonthFileKeepsWholeMessages) {
    HTEXT m = box();
    for (int i = 0; i < 5; i++) ASSERT_EQ(store(m, msg("c" + std::to_string(i), "text " + std::to_string(i) + "\r\n"), 2024, 3), 1);
    const fs::path f = dir / "0o3000.mbx";
    const std::string whole = slurp(f);
    const auto want = by_id(box());
    const size_t last = whole.rfind("\x08<mh>\r\n");
    for (size_t cut = last; cut <= whole.size(); cut++) {
        spit(f, whole.substr(0, cut));
        fs::remove(dir / "0o3000.idx");
        auto got = by_id(box());
        size_t kept = 0;
        for (const auto& [id, line] : want) {
            auto it = got.find(id);
            if (it == got.end()) continue;
            kept++;
            MBXENTRY e{};
            ASSERT_NE(mbx_entry_get(nullptr, it->second.c_str(), &e), nullptr);
            EXPECT_EQ(whole.compare(static_cast<size_t>(e.start), 7, "\x08<mh>\r\n"), 0);
            if (static_cast<size_t>(e.start) < last) EXPECT_EQ(it->second.substr(12), line.substr(12)) << cut;
        }
        EXPECT_GE(kept, 4u) << cut;
    }
    // A garbled marker merges its message into the one before.
    std::string g = whole;
    g[last + 1] = 'X';
    spit(f, g);
    fs::remove(dir / "0o3000.idx");
    EXPECT_EQ(by_id(box()).size(), 4u);
    spit(f, whole);
    fs::remove(dir / "0o3000.idx");
    EXPECT_EQ(by_id(box()), want);
}

// The list follows the folder: a grown file keeps its file number, a vanished file's line is
// reused by the next new file; a send box lists only its status.
TEST_F(MbxTest, ListFollowsFiles) {
    HTEXT m = box();
    ASSERT_EQ(store(m, msg("a", "1\r\n"), 2024, 3), 1);
    ASSERT_EQ(store(m, msg("b", "2\r\n"), 2024, 2), 1);
    ASSERT_EQ(mbx_refresh_all(m), 1);
    MBXENTRY e{};
    auto number_of = [&](const std::string& id) -> int {
        auto r = by_id(m);
        return r.count(id) && mbx_entry_get(nullptr, r[id].c_str(), &e) ? static_cast<int>(e.fileline) : -1;
    };
    auto ids = by_id(m);
    ASSERT_EQ(ids.size(), 2u);
    std::string ida, idb;
    for (auto& [id, l] : ids) (mbx_field(l, 8) == "a" ? ida : idb) = id;
    const int fa = number_of(ida), fb = number_of(idb);
    ASSERT_EQ(store(m, msg("a2", "more\r\n"), 2024, 3), 1);  // 0o3000.mbx grows
    mbx_refresh_all(m);
    EXPECT_EQ(by_id(m).size(), 3u);
    EXPECT_EQ(number_of(ida), fa);
    fs::remove(dir / "0o2000.mbx");
    fs::remove(dir / "0o2000.idx");
    mbx_refresh_all(m);
    EXPECT_EQ(by_id(m).size(), 2u);
    ASSERT_EQ(store(m, msg("c", "3\r\n"), 2024, 1), 1);
    mbx_refresh_all(m);
    auto r = by_id(m);
    std::string idc;
    for (auto& [id, l] : r)
        if (mbx_field(l, 8) == "c") idc = id;
    EXPECT_EQ(number_of(idc), fb);

    // Send boxes: the parent folder through a status filter.
    ASSERT_EQ(store(m, msg("tosend", "x\r\n", "x:send: 1\r\n"), 2024, 3), 1);
    ASSERT_EQ(store(m, msg("sent", "x\r\n", "x:sent: 1\r\n"), 2024, 3), 1);
    struct Row {
        const char* name;
        const char* subject;
    } rows[] = {{"outbox.sbx", "tosend"}, {"sent.sbx", "sent"}};
    for (const Row& row : rows) {
        HTEXT sb = mbx_new_windowless();
        held.push_back(sb);
        mbx_open(sb, (dir / row.name).c_str());
        mbx_wait_loaded(sb);
        EXPECT_EQ(mbx_folder(sb), dir.string());
        EXPECT_STREQ(tobj_getstr(sb, MBXK_PATTERN), row.name);
        uint32_t id = static_cast<uint32_t>(mbx_of(sb)->sendbox);
        auto got = lines(sb);
        if (id == 893452 || id == 893468) {
            ASSERT_EQ(got.size(), 1u) << row.name;
            EXPECT_EQ(mbx_field(got[0], 8), row.subject);
        } else EXPECT_TRUE(got.empty()) << row.name;
    }
}

// Properties of the mailbox text: held-open nesting, clearing, and the counts.
TEST_F(MbxTest, TextProperties) {
    HTEXT m = box();
    ASSERT_EQ(store(m, msg("n", "x\r\n", "x:new: 1\r\n"), 2024, 3), 1);
    ASSERT_EQ(store(m, msg("o", "x\r\n"), 2024, 3, 1), 1);
    mbx_refresh_all(m);
    EXPECT_EQ(mbx_count(m, MBXC_NEW), 1);
    EXPECT_EQ(tobj_getint(m, MBXC_NEW), 1);
    MAILBOX* b = mbx_of(m);
    for (int v : {1, 1}) tobj_setint(m, MBXP_BATCH, v);
    EXPECT_EQ(tobj_getint(m, MBXP_BATCH), 2);
    int fd = mbx_file_open(b, (dir / "0o3000.mbx").c_str(), 1, 0, 0, MBX_OPEN_EXISTING);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(mbx_file_open(b, (dir / "0o3000.mbx").c_str(), 1, 0, 0, MBX_OPEN_EXISTING), fd);
    EXPECT_EQ(mbx_file_close(b, fd), 1);  // stays open while held
    EXPECT_EQ(mbx_timer(b, 99), 0);       // no timer work while held
    tobj_setint(m, MBXP_BATCH, 0);
    EXPECT_NE(b->heldfiles, nullptr);
    tobj_setint(m, MBXP_BATCH, 0);
    EXPECT_EQ(b->heldfiles, nullptr);
    EXPECT_EQ(tobj_getint(m, MBXP_BATCH), 0);
    tobj_setint(m, MBXP_BATCH, 0);
    EXPECT_EQ(tobj_getint(m, MBXP_BATCH), 0);
    // CLEAR leaves no message or index file; sub-folders stay.
    fs::create_directory(dir / "sub.mbx");
    EXPECT_EQ(tobj_command(m, MBX_CLEAR), 1);
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string x = e.path().extension().string();
        EXPECT_TRUE(x != ".mbx" || e.is_directory()) << e.path();
        EXPECT_TRUE(x != ".mbf" && x != ".idx") << e.path();
    }
    EXPECT_TRUE(fs::exists(dir / "sub.mbx"));
    // Unknown identifiers reach the default procedure (record fields of the text).
    EXPECT_EQ(tobj_getint(m, 123456), 0);
}

// Auto-save's own-file store: a name taken meanwhile is never overwritten.
TEST_F(MbxTest, OwnFileTakesNextFreeName) {
    HTEXT m = box();
    // The message is filed under its Date header.
    SYSTEMTIME now{};
    now.wYear = 2024;
    now.wMonth = 3;
    HTEXT n0 = mbx_filename(m, now.wYear, now.wMonth, 0, 1);
    spit(text_cstr(n0), "From: someone\r\n\r\nkeep");
    text_free(n0);
    HTEXT t = text(msg("new", "x"));
    ASSERT_EQ(mbx_add_message(m, t, 0), 1);
    HTEXT n1 = mbx_filename(m, now.wYear, now.wMonth, 1, 1);
    EXPECT_STREQ(t->filename, text_cstr(n1));
    text_free(n1);
    EXPECT_EQ(slurp(dir / fs::path(text_cstr(n1 = mbx_filename(m, now.wYear, now.wMonth, 0, 1))).filename()), "From: someone\r\n\r\nkeep");
    text_free(n1);
    EXPECT_EQ(lines(box()).size(), 2u);
}

}  // namespace

#include "text/rec.h"
#include "tests/shell.h"

namespace {

// Real mail written by Python's email package, stored unconverted in month and own files,
// with and without a filing time: every list line's record, cut out by its start and
// lengths, parses in Python to the original, and fields 5, 6, 8 and the flag word agree with
// Python's reading of the headers, in two zones.
TEST_F(MbxTest, RoundTripWithRealMail) {
    const fs::path src = dir.parent_path() / (dir.stem().string() + "-eml");
    fs::remove_all(src);
    const std::string script = VV_TEST_DATA "/../mail/mail_roundtrip.py";
    ASSERT_EQ(system(("python3 " + script + " gen '" + src.string() + "' 240").c_str()), 0);
    for (const char* tz : {"UTC", "Asia/Tokyo"}) {
        setenv("TZ", tz, 1);
        time_init();
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        // The corpus is dated from late 2023: the folder lists that far back whatever today is
        // (by default only three years back from the local year).
        HTEXT cfg = mbx_cfg_load(dir.c_str());
        ASSERT_TRUE(cfg);
        rec_setint(cfg, 42225652, 50);
        ASSERT_EQ(text_saveas(cfg, (dir / "mbx.cfg").c_str()), 1);
        text_free(cfg);
        HTEXT m = box();
        std::map<std::string, std::string> source;  // field 3 -> .eml
        int i = 0;
        for (const auto& e : fs::directory_iterator(src)) {
            if (e.path().extension() != ".eml") continue;
            std::string bytes = slurp(e.path());
            size_t at = bytes.find("\r\nMessage-Id: ");
            ASSERT_NE(at, std::string::npos);
            std::string v = bytes.substr(at + 14, bytes.find("\r\n", at + 14) - at - 14);
            RECID id{};
            rec_idparse(&id, v.c_str());
            char buf[REC_IDFORMLEN] = {};
            source[rec_idformat(&id, buf)] = e.path().string();
            i++;
            if (i % 3 == 0) ASSERT_EQ(mbx_store(m, text(bytes), nullptr, i % 2), 1);
            else ASSERT_EQ(store(m, bytes, 2024, 1 + i % 12, i % 2), 1);
        }
        HTEXT again = box();
        std::string manifest;
        auto all = lines(again);
        ASSERT_EQ(all.size(), source.size());
        for (const std::string& l : all) {
            MBXENTRY e{};
            ASSERT_NE(mbx_entry_get(again, l.c_str(), &e), nullptr);
            HTEXT p = mbx_entry_file(again, l.c_str());
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(source.count(mbx_field(l, 3)), 1u) << l;
            manifest += std::string(text_cstr(p)) + "\t" + std::to_string(e.start) + "\t" + std::to_string(e.body - e.start) +
                        "\t" + std::to_string(e.end - e.body) + "\t" + std::to_string(e.flags) + "\t" + mbx_field(l, 5) + "\t" +
                        mbx_field(l, 6) + "\t" + mbx_field(l, 8) + "\t" + source[mbx_field(l, 3)] + "\n";
            text_free(p);
        }
        spit(src / "manifest.txt", manifest);
        std::string got = testshell::output("python3 " + script + " check '" + src.string() + "'");
        EXPECT_EQ(got, "ok " + std::to_string(source.size()) + "\n") << tz;
        // The message reads: whole, header and body, each written out for Python's reading.
        std::string readlist;
        int k = 0;
        for (const std::string& l : all) {
            std::string names[3];
            for (int part = 0; part < 3; part++) {
                HTEXT t = text_new();
                ASSERT_EQ(mbx_read_message(again, l.c_str(), t, part), 1) << l;
                names[part] = (src / ("read-" + std::to_string(k) + "-" + std::to_string(part))).string();
                spit(names[part], std::string(text_cstr(t), static_cast<size_t>(text_len(t))));
                text_free(t);
            }
            HTEXT p = mbx_entry_file(again, l.c_str());
            const bool own = fs::path(text_cstr(p)).extension() == ".mbf";
            text_free(p);
            readlist += names[0] + "\t" + names[1] + "\t" + names[2] + "\t" + (own ? "1" : "0") + "\t" + source[mbx_field(l, 3)] + "\n";
            k++;
        }
        spit(src / "reads.txt", readlist);
        got = testshell::output("python3 " + script + " reads '" + src.string() + "'");
        EXPECT_EQ(got, "ok " + std::to_string(source.size()) + "\n") << tz;
    }
    unsetenv("TZ");
    time_init();
    fs::remove_all(src);
}

}  // namespace

namespace {

// Timer 99 refreshes one box per firing: with two sub-boxes (box count 4) boxes 0, 1, 2, 0,
// 1, 2; sub-box lines carry their box number and go with their box.
TEST_F(MbxTest, TimerWalksSubBoxes) {
    const fs::path sub1 = dir / "one.mbx", sub2 = dir / "two.mbx";
    fs::create_directory(sub1);
    fs::create_directory(sub2);
    spit(sub1 / "0o3000.mbx", "\x08<mh>\r\n" + msg("s1", "x\r\n"));
    spit(sub2 / "0o3000.mbx", "\x08<mh>\r\n" + msg("s2", "x\r\n"));
    HTEXT m = box();
    MAILBOX* r = mbx_of(m);
    MAILBOX* b1 = mbx_add_subbox(r, sub1.c_str(), 0);
    MAILBOX* b2 = mbx_add_subbox(r, sub2.c_str(), 0);
    ASSERT_NE(b1, nullptr);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(mbx_box_count(r), 4);
    EXPECT_EQ(mbx_box(r, 3), nullptr);
    EXPECT_EQ(mbx_box_number(b2), 2);
    EXPECT_EQ(mbx_loaded_check(r, 1), 0);
    r->cycle = 0;
    // Each firing lists the next box: the sub-boxes become loaded one after the other.
    std::vector<int> cycles;
    for (int k = 0; k < 6; k++) {
        ASSERT_EQ(mbx_timer(r, 99), 1);
        cycles.push_back(r->cycle);
        if (k == 0) EXPECT_FALSE(mbx_flag(b1, MBB_LOADED));
        if (k == 1) EXPECT_TRUE(mbx_flag(b1, MBB_LOADED) && !mbx_flag(b2, MBB_LOADED));
        if (k == 2) EXPECT_EQ(mbx_loaded_check(r, 1), 1);
    }
    EXPECT_EQ(cycles, (std::vector<int>{1, 2, 3, 1, 2, 3}));
    auto got = lines(m);
    ASSERT_EQ(got.size(), 2u);
    std::map<std::string, std::string> boxof;
    for (auto& l : got) boxof[mbx_field(l, 8)] = l.substr(3, 3);
    EXPECT_EQ(boxof["s1"], "001");
    EXPECT_EQ(boxof["s2"], "002");
    // A sub-box's line, and a line of no box, lead to the list's mailbox text.
    EXPECT_EQ(mbx_line_box_text(m, got[0].c_str()), m);
    EXPECT_EQ(mbx_line_box_text(m, "no entry"), m);
    HTEXT plain = text_new();
    EXPECT_EQ(mbx_line_box_text(plain, got[0].c_str()), nullptr);
    EXPECT_EQ(mbx_close_text(plain), 0);
    text_free(plain);
    EXPECT_EQ(mbx_close_text(m), 1);
    EXPECT_TRUE(lines(m).empty());
    EXPECT_EQ(mbx_box_count(r), 1);
}

}  // namespace

namespace {

// A search lists only the messages that hold the string; listed with hits, every hit in a
// body adds a sub-line with its offset from the body start.
TEST_F(MbxTest, SearchFiltersTheList) {
    HTEXT m = box();
    ASSERT_EQ(store(m, msg("a", "one needle\r\n"), 2024, 3), 1);
    ASSERT_EQ(store(m, msg("b", "nothing\r\n"), 2024, 3), 1);
    ASSERT_EQ(store(m, msg("c", "needle needle\r\n"), 2024, 3), 1);
    HTEXT rec = text(std::string());
    rec_settext(rec, 292108, "needle");
    ASSERT_EQ(tobj_settext(m, 378499590, rec), 1);  // select only
    mbx_wait_loaded(m);
    auto got = lines(m);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_STREQ(tobj_getstr(m, 378499590), "needle");
    ASSERT_EQ(tobj_settext(m, 350116, rec), 1);  // with hit lines
    mbx_wait_loaded(m);
    got = lines(m);
    int subs = 0;
    for (const std::string& l : got)
        if (l.compare(0, 3, "02\t") == 0) {
            subs++;
            MBXENTRY e{};
            ASSERT_NE(mbx_entry_get(nullptr, l.c_str(), &e), nullptr);
            EXPECT_TRUE(e.flags & MBXF_HIT);
            EXPECT_EQ(e.hitlen, 6);
            EXPECT_TRUE(e.hitpos == 4 || e.hitpos == 0 || e.hitpos == 7) << l;
        }
    EXPECT_EQ(got.size(), 5u);
    EXPECT_EQ(subs, 3);
    // A multi-condition search: each matching body line is a hit, its length the line's.
    HTEXT rec2 = matcher_search("needle");
    EXPECT_EQ(tobj_settext(m, 350116, rec2), 1);
    text_free(rec2);
    mbx_wait_loaded(m);
    std::vector<std::string> hits;
    for (const std::string& l : lines(m))
        if (l.compare(0, 3, "02\t") == 0) hits.push_back(mbx_field(l, 6));
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<std::string>{"(0:10)", "(0:13)"}));
    EXPECT_EQ(lines(m).size(), 4u);
}

}  // namespace

namespace {

// Random damage to month files, indexes and the change marker over 50 messages: every record
// before the damage keeps its line (start and fields 5, 6, 8); a garbled index is rebuilt or
// differs only in its damaged line; with the originals back the list is the original again.
TEST_F(MbxTest, RandomDamage) {
    HTEXT m = box();
    std::map<std::string, std::string> text_of;  // by subject
    for (int i = 0; i < 50; i++) {
        const std::string s = "r" + std::to_string(i);
        text_of[s] = msg(s, std::string(static_cast<size_t>(50 + i * 37 % 900), 'a' + i % 26) + "\r\n");
        ASSERT_EQ(store(m, text_of[s], 2024, 1 + i % 3), 1);
    }
    // A whole read of the message a line names; "" when it fails.
    auto read_whole = [&](HTEXT in, const std::string& line) {
        HTEXT t = text_new();
        std::string r;
        if (mbx_read_message(in, line.c_str(), t, 0) == 1) r.assign(text_cstr(t), static_cast<size_t>(text_len(t)));
        text_free(t);
        return r;
    };
    HTEXT first = box();
    const auto want = by_id(first);
    ASSERT_EQ(want.size(), 50u);
    std::map<std::string, fs::path> fileof;
    for (const auto& [id, line] : want) {
        HTEXT p = mbx_entry_file(first, line.c_str());
        ASSERT_NE(p, nullptr);
        fileof[id] = text_cstr(p);
        text_free(p);
    }
    std::map<fs::path, std::string> orig;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".mbx" || e.path().extension() == ".idx") orig[e.path()] = slurp(e.path());
    std::mt19937 rng(73);
    std::vector<fs::path> months;
    for (auto& [p, s] : orig)
        if (p.extension() == ".mbx") months.push_back(p);
    for (int round = 0; round < 60; round++) {
        for (auto& [p, s] : orig) spit(p, s);
        const fs::path f = months[rng() % months.size()];
        const fs::path idx = fs::path(f).replace_extension(".idx");
        std::string bytes = orig[f];
        const int op = static_cast<int>(rng() % 4);
        size_t at = rng() % bytes.size();
        if (op == 0) bytes.resize(at);
        else if (op == 1) bytes[at] = static_cast<char>(rng());
        if (op <= 1) {
            spit(f, bytes);
            fs::remove(idx);
        } else if (op == 2) {
            std::string g = orig[idx];
            size_t k = rng() % g.size();
            g[k] = static_cast<char>(g[k] ^ (1 + rng() % 255));
            spit(idx, g);
        } else fs::remove(dir / "mbx.dir");
        HTEXT now = box();
        const auto got = by_id(now);
        if (op == 2) {
            // A garbled index is rebuilt, or differs from the rebuilt one in its damaged line.
            int differ = 0;
            for (const auto& [id, line] : want) {
                auto it = got.find(id);
                if (it == got.end() || it->second != line) differ++;
            }
            EXPECT_LE(differ, 1) << round;
            // A read that fails its check sends the list back to the file: the next box reads it.
            HTEXT again = box();
            EXPECT_EQ(lines(again).size(), want.size()) << round;
            for (const auto& [id, line] : by_id(again)) {
                // Named by the undamaged list: the garbled byte may lie in this line's key or
                // subject (a line the check above allows for).
                if (!want.count(id)) continue;
                const std::string subject = mbx_field(want.at(id), 8);
                if (read_whole(again, line) == text_of[subject]) continue;
                HTEXT third = box();
                const auto listed = by_id(third);
                auto it = listed.find(id);
                ASSERT_NE(it, listed.end()) << round;
                EXPECT_EQ(read_whole(third, it->second), text_of[subject]) << round << " " << subject;
            }
            continue;
        }
        for (const auto& [id, line] : want) {
            MBXENTRY e{};
            mbx_entry_get(nullptr, line.c_str(), &e);
            const bool here = fileof[id] == f;
            // Damage to this file at or before the record's end (or its next marker) may touch it.
            if (here && op <= 1 && static_cast<size_t>(e.end) + 7 > at) continue;
            auto it = got.find(id);
            ASSERT_NE(it, got.end()) << "round " << round << " op " << op << " lost " << mbx_field(line, 8);
            EXPECT_EQ(it->second.substr(12), line.substr(12)) << round;
            EXPECT_EQ(read_whole(now, it->second), text_of[mbx_field(line, 8)]) << round << " op " << op;
        }
        if (op == 3) EXPECT_EQ(got, want) << round;
    }
    for (auto& [p, s] : orig) spit(p, s);
    EXPECT_EQ(by_id(box()), want);
}

}  // namespace

namespace {

// Messages with header 1481672236 set go to "d" month files, also when an own file was asked
// for; a plain message never goes into one, and only a box that asks for them lists them.
TEST_F(MbxTest, DMonthFiles) {
    const struct {
        const char* name;
        int d;
    } names[] = {{"0o3000d.mbx", 1}, {"/x/y/0o3000D.mbx", 1}, {"0o3000f.mbf", 0}, {"0o3000.mbx", 0}, {"0o300d.mbx", 0}};
    for (const auto& n : names) EXPECT_EQ(mbx_is_dfile(n.name), n.d) << n.name;

    HTEXT m = box();
    auto dmsg = [&](const std::string& s) {
        HTEXT t = text(msg(s, "d body\r\n"));
        rec_setint(t, 1481672236, 1);
        EXPECT_EQ(rec_getint(t, 1481672236), 1);
        return std::string(text_cstr(t), static_cast<size_t>(text_len(t)));
    };
    const std::string d1 = dmsg("d1"), d2 = dmsg("d2");
    // This month, which every box's range of years holds.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::string month = std::string{digits[(now.wYear - 2000) / 36], digits[(now.wYear - 2000) % 36], digits[now.wMonth]} + "000";
    ASSERT_EQ(store(m, d1, now.wYear, now.wMonth, 0), 1);
    ASSERT_EQ(store(m, d2, now.wYear, now.wMonth, 1), 1);
    ASSERT_EQ(store(m, msg("plain", "p\r\n"), now.wYear, now.wMonth, 0), 1);
    EXPECT_EQ(slurp(dir / (month + "d.mbx")), "\x08<mh>\r\n" + d1 + "\x08<mh>\r\n" + d2);
    EXPECT_FALSE(fs::exists(dir / (month + "f.mbf")));
    EXPECT_EQ(slurp(dir / (month + ".mbx")), "\x08<mh>\r\n" + msg("plain", "p\r\n"));

    HTEXT plain = box();
    ASSERT_EQ(lines(plain).size(), 1u);
    EXPECT_EQ(mbx_field(lines(plain)[0], 8), "plain");
    HTEXT all = mbx_new_windowless();
    held.push_back(all);
    ASSERT_EQ(mbx_open(all, dir.c_str()), 1);
    tobj_setint(all, 919371, 1);  // a special-box level
    ASSERT_EQ(mbx_reopen(mbx_of(all)), 1);
    ASSERT_EQ(mbx_wait_loaded(all), 1);
    std::vector<std::string> subjects;
    for (const std::string& l : lines(all)) subjects.push_back(mbx_field(l, 8));
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string>{"d1", "d2", "plain"}));
}

}  // namespace

namespace {

// With sub-folders listed as entries, a mail folder's list shows its folders first (".."
// in a root box, never "."), follows a folder that goes, and drops them all when switched off.
TEST_F(MbxTest, SubFoldersAsEntries) {
    fs::create_directories(dir / "sub.mbx");
    fs::create_directories(dir / "plain");
    HTEXT m = box();
    ASSERT_EQ(store(m, msg("only", "x\r\n"), 2024, 3), 1);
    auto names = [&] {
        mbx_of(m)->lastrun = 0;
        pf::headless()->clock().jump(60001);
        mbx_refresh_all(m);
        EXPECT_EQ(mbx_wait_loaded(m), 1);
        std::vector<std::string> v;
        for (const std::string& l : lines(m)) v.push_back(mbx_field(l, 7) + ":" + mbx_field(l, 8));
        return v;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"1:only"}));
    tobj_setint(m, 5526, 1);
    std::vector<std::string> got = names();
    ASSERT_EQ(got.size(), 4u);
    std::sort(got.begin(), got.begin() + 3);
    EXPECT_EQ(got, (std::vector<std::string>{"0:..", "0:plain", "0:sub.mbx", "1:only"}));
    for (const std::string& l : lines(m)) {
        MBXENTRY e{};
        ASSERT_NE(mbx_entry_get(m, l.c_str(), &e), nullptr) << l;
        if (mbx_field(l, 8) == "plain") {
            EXPECT_EQ(e.flags, 2u);
            EXPECT_EQ(mbx_field(l, 3), "<0-plain>");
        }
    }
    fs::remove(dir / "plain");
    got = names();
    std::sort(got.begin(), got.begin() + 2);
    EXPECT_EQ(got, (std::vector<std::string>{"0:..", "0:sub.mbx", "1:only"}));
    tobj_setint(m, 5526, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"1:only"}));
}

}  // namespace
