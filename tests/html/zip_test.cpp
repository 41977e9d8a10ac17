#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "base/datetime.h"
#include "base/dostime.h"
#include "text/recfield.h"
#include "html/deflate.h"
#include "text/lz.h"
#include "html/zip.h"
#include "frame/frameload.h"
#include "html/xml.h"
#include "markup/styletype.h"
#include "settings/cfgsys.h"
#include "tests/html/allocwatch.h"
#include "tests/html/ziptest.h"
#include "text/format.h"
#include "text/save.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/undo.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "ui/msgbox.h"
#include "ui/window.h"

using namespace ziptest;

namespace {

// 日本語/表.txt in the internal code and in UTF-8; 表 ends with the byte 0x5C.
const char JA_NAME[] = "\x93\xFA\x96\x7B\x8C\xEA/\x95\x5C.txt";
const char JA_UTF8[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/\xE8\xA1\xA8.txt";

FILETIME utc(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(mo);
    st.wDay = static_cast<uint16_t>(d);
    st.wHour = static_cast<uint16_t>(h);
    st.wMinute = static_cast<uint16_t>(mi);
    st.wSecond = static_cast<uint16_t>(s);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// The value of a key in one line of the oracle's JSON: a string without its quotes, or
// the raw text of any other value.
std::string json(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\": ");
    if (at == std::string::npos) return "?";
    at += key.size() + 4;
    if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
    size_t end = line[at] == '[' ? line.find(']', at) + 1 : line.find_first_of(",}", at);
    return line.substr(at, end - at);
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> v;
    size_t at = 0;
    while (at < s.size()) {
        size_t eol = s.find('\n', at);
        if (eol == std::string::npos) eol = s.size();
        std::string l = s.substr(at, eol - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        v.push_back(l);
        at = eol + 1;
    }
    return v;
}

// What a member's bytes become when an ordinary archive extracts them as text.
std::string decoded(const std::string& raw) {
    HTEXT t = text_of(raw);
    frame_decode_loaded(t, -1);
    std::string s = content(t);
    text_free(t);
    return s;
}

// An archive of one deflated entry "z.bin" of the bytes and no directory, its local header
// stating an uncompressed size of 0: with the descriptor flag the sizes are unknown, without
// it the entry claims to be empty. Of many zeros, a deflate bomb.
std::string deflate_bomb(std::string in, bool descriptor) {
    size_t n = in.size();
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string data(deflateBound(&z, static_cast<uLong>(n)), '\0');
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(n);
    z.next_out = reinterpret_cast<Bytef*>(data.data());
    z.avail_out = static_cast<uInt>(data.size());
    deflate(&z, Z_FINISH);
    data.resize(z.total_out);
    deflateEnd(&z);
    std::string h(ZIP_LOCALSIZE, '\0');
    put_u32_le(&h[0], ZIP_LOCALSIG);
    put_u16_le(&h[4], 20);
    put_u16_le(&h[6], descriptor ? 8 : 0);
    put_u16_le(&h[8], 8);
    if (!descriptor) {
        put_u32_le(&h[14], static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(in.data()), uInt(n))));
        put_u32_le(&h[18], static_cast<uint32_t>(data.size()));
    }
    put_u16_le(&h[26], 5);
    return h + "z.bin" + data;
}

class ZipTest : public TempDirTest {
protected:
    std::vector<std::string> boxes;
    void SetUp() override {
        TempDirTest::SetUp();
        // The extension lists the preferences give the system record at start-up, in a
        // record no file backs.
        cfg_sys_reset();
        HTEXT sys = cfg_sys_record();
        rec_settext(sys, STYLE_SYS_IMAGEEXTS, ".bmp .jpg .jpeg .png .gif .2bp");
        rec_settext(sys, STYLE_SYS_BINARYEXTS, ".wav .avi .fon .cpl .dll .exe .lnk .lib .obj .xls .zip .doc .pdf .mp4 .m4a");
        text_free(sys);
        style_ext_caches_expire();
        msgbox_capture(&boxes);
        win_trace_clear();
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        TempDirTest::TearDown();
    }
    static HTEXT dated(const FILETIME& ft) {
        HTEXT t = text_new();
        t->filetime[0] = ft.dwLowDateTime;
        t->filetime[1] = ft.dwHighDateTime;
        return t;
    }
    // Appends an entry dated by the file time.
    static int add(HTEXT zip, const std::string& name, const std::string& bytes, const FILETIME& ft = {}) {
        HTEXT src = dated(ft);
        HTEXT c = text_of(bytes);
        int r = zip_add_entry(zip, src, c, name.c_str(), nullptr);
        text_free(c);
        text_free(src);
        return r;
    }
    static std::vector<std::string> list(HTEXT zip) { return lines_of(content(zip_member_list(zip))); }
    // The selected entry extracted: its bytes, or "<failed>".
    static std::string extract(HTEXT zip, const std::string& name, int flags = 0) {
        if (!zip_select_entry(zip_entrylist(zip), name.c_str())) return "<missing>";
        HTEXT out = text_new();
        std::string s = zip_extract(zip, out, flags) ? content(out) : "<failed>";
        text_free(out);
        return s;
    }
    // An archive of the bytes; with flags, opened from a file as a backup archive or for
    // writing.
    HTEXT open_bytes(const std::string& bytes, uint8_t flags = 0) {
        if (flags) {
            fs::path p = dir / "opened.zip";
            write_file(p, bytes);
            return flags == ZIPF_BACKUP ? zip_open_backup(p.string().c_str()) : zip_open_for_write(p.string().c_str());
        }
        HTEXT zip = zip_new();
        if (!bytes.empty()) text_addbytes(zip, bytes.data(), static_cast<int64_t>(bytes.size()));
        return zip;
    }
    bool save(HTEXT zip, const fs::path& p) { return text_saveas(zip, p.string().c_str()) == 1; }
    std::string oracle_info(const fs::path& p) { return sh(oracle() + "info " + q(p)).out; }
};

TEST_F(ZipTest, DosTimes) {
    struct Case {
        FILETIME ft;
        int ok;
        uint16_t date, time;
    } cases[] = {
        {utc(1980, 1, 1, 0, 0, 0), 1, 0x21, 0},
        {utc(2024, 3, 5, 12, 34, 57), 1, uint16_t(5 + 3 * 32 + 44 * 512), uint16_t(28 + 34 * 32 + 12 * 2048)},
        {utc(2107, 12, 31, 23, 59, 59), 1, uint16_t(31 + 12 * 32 + 127 * 512), uint16_t(29 + 59 * 32 + 23 * 2048)},
        {utc(1979, 12, 31, 23, 59, 59), 0, 1, 1},  // outputs untouched
        {utc(2108, 1, 1, 0, 0, 0), 0, 1, 1},
    };
    for (const Case& c : cases) {
        uint16_t d = 1, t = 1;
        EXPECT_EQ(filetime_to_dos(&c.ft, &d, &t), c.ok);
        EXPECT_EQ(d, c.date);
        EXPECT_EQ(t, c.time);
        if (!c.ok) continue;
        FILETIME back{};
        ASSERT_EQ(dos_to_filetime(d, t, &back), 1);
        // Seconds are kept to the even one below.
        EXPECT_EQ(back.dwLowDateTime, c.ft.dwLowDateTime & ~1u) << d;
    }
}

TEST_F(ZipTest, Crc32MatchesZlib) {
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    std::vector<std::string> bufs = {"", "a", "123456789", random_bytes(1000, 1), random_bytes(1 << 20, 2)};
    std::string files;
    for (size_t i = 0; i < bufs.size(); i++) {
        write_file(dir / std::to_string(i), bufs[i]);
        files += ' ';
        files += q(dir / std::to_string(i));
    }
    std::vector<std::string> want = lines_of(sh(oracle() + "crc" + files).out);
    ASSERT_EQ(want.size(), bufs.size());
    for (size_t i = 0; i < bufs.size(); i++)
        EXPECT_EQ(std::to_string(crc32_update(bufs[i].data(), static_cast<int64_t>(bufs[i].size()), 0xFFFFFFFFu)),
                  want[i]);
    EXPECT_EQ(crc32_update("123456789", 9, 0xFFFFFFFFu), 0xCBF43926u);
    // Going on over a second part with the inverted result.
    uint32_t part = crc32_update(bufs[4].data(), 1000, 0xFFFFFFFFu);
    EXPECT_EQ(crc32_update(bufs[4].data() + 1000, (1 << 20) - 1000, ~part), std::stoul(want[4]));
}

TEST_F(ZipTest, WrittenArchivesPassTheTools) {
    for (const char* tool : {"python3", "unzip", "zipinfo"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    std::string text;
    for (int i = 0; i < 2000; i++) text += "a line of text " + std::to_string(i % 17) + "\n";
    std::string noise = random_bytes(5000, 7);
    struct Entry {
        std::string name, bytes;
        FILETIME ft;
        int method;
        const char* date_time;
    } entries[] = {
        {"text.txt", text, utc(2024, 3, 5, 12, 34, 57), 8, "[2024, 3, 5, 12, 34, 56]"},
        {"dir/noise.bin", noise, utc(1999, 12, 31, 23, 59, 58), 0, "[1999, 12, 31, 23, 59, 58]"},
        {"empty.txt", "", utc(1979, 6, 1, 0, 0, 0), 0, "[1980, 0, 0, 0, 0, 0]"},  // no DOS date
        {JA_NAME, "ja", utc(2010, 1, 2, 3, 4, 6), 0, "[2010, 1, 2, 3, 4, 6]"},
    };
    HTEXT zip = tobj_create(TK_ZIP);
    ASSERT_NE(zip, nullptr);
    for (const Entry& e : entries) ASSERT_EQ(add(zip, e.name, e.bytes, e.ft), 1) << e.name;
    ASSERT_EQ(zip_write_directory(zip), 1);
    fs::path p = dir / "ours.zip";
    ASSERT_TRUE(save(zip, p));
    text_free(zip);

    EXPECT_EQ(sh("unzip -tqq " + q(p)).rc, 0);
    EXPECT_EQ(sh("python3 -m zipfile -t " + q(p) + " >/dev/null").rc, 0);
    std::vector<std::string> info = lines_of(oracle_info(p));
    ASSERT_EQ(info.size(), 5u);
    std::string methods = sh("zipinfo -v " + q(p) + " | grep 'compression method:'").out;
    std::vector<std::string> zmeth = lines_of(methods);
    ASSERT_EQ(zmeth.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
        const Entry& e = entries[i];
        bool ja = e.name == JA_NAME;
        EXPECT_EQ(json(info[i], "name"), ja ? JA_UTF8 : e.name);
        EXPECT_EQ(json(info[i], "method"), std::to_string(e.method)) << e.name;
        EXPECT_EQ(json(info[i], "flags"), ja ? "2048" : "0") << e.name;
        EXPECT_EQ(json(info[i], "date_time"), e.date_time) << e.name;
        EXPECT_EQ(zmeth[i].find(e.method == 8 ? "deflated" : "none (stored)") != std::string::npos, true) << zmeth[i];
        // zipfile checked the CRC while reading; unzip gives the same bytes.
        std::string uname = ja ? JA_UTF8 : e.name;
        EXPECT_TRUE(sh("LC_ALL=C.UTF-8 unzip -p " + q(p) + " '" + uname + "'").out == e.bytes) << e.name;
        if (e.method == 0) {
            EXPECT_EQ(json(info[i], "csize"), std::to_string(e.bytes.size()));
        }
    }

    // Two entries: two 46-byte records with their names, counted in the end record, which
    // points at the first of them.
    HTEXT two = zip_new();
    ASSERT_EQ(add(two, "a", "x"), 1);
    ASSERT_EQ(add(two, "bb", std::string(100, 'y')), 1);
    int64_t locals = text_len(two);
    ASSERT_EQ(zip_write_directory(two), 1);
    std::string b = content(two);
    ASSERT_EQ(b.size(), size_t(locals) + 46 + 1 + 46 + 2 + 22);
    const char* end = b.data() + b.size() - 22;
    EXPECT_EQ(get_u32_le(end), ZIP_ENDSIG);
    EXPECT_EQ(get_u16_le(end + 8), 2);
    EXPECT_EQ(get_u16_le(end + 10), 2);
    EXPECT_EQ(get_u32_le(end + 12), 46u + 1 + 46 + 2);
    EXPECT_EQ(get_u32_le(end + 16), uint32_t(locals));
    EXPECT_EQ(get_u32_le(b.data() + locals), ZIP_DIRSIG);
    EXPECT_EQ(get_u16_le(b.data() + 8), 0);  // "x" is not made smaller: stored
    text_free(two);
}

// Archives of other tools: zipfile stored and deflated, with file and archive comments and
// with descriptors; zip stored, deflated, with an archive comment and with -fd.
TEST_F(ZipTest, ToolArchivesListAndExtract) {
    for (const char* tool : {"python3", "zip"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_EQ(sh(oracle() + "make " + q(dir)).rc, 0);
    std::string text;
    for (int i = 0; i < 40; i++) text += "zipfile text, line after line\n";
    std::string blob;
    for (int i = 0; i < 3000; i++) blob += static_cast<char>((i * 7919 + 13) % 251);
    std::map<std::string, std::string> want = {{"docs/a.txt", decoded(text)}, {"blob.dll", blob}, {"empty.dll", ""}};
    std::vector<std::string> archives = {"py-stored", "py-deflated", "py-stored-comment", "py-deflated-comment",
                                         "py-stored-stream", "py-deflated-stream"};
    fs::create_directories(dir / "src/docs");
    write_file(dir / "src/docs/a.txt", text);
    write_file(dir / "src/blob.dll", blob);
    write_file(dir / "src/empty.dll", "");
    struct Cli {
        const char* name;
        const char* opts;
    } cli[] = {{"zip-stored", "-0"}, {"zip-deflated", ""}, {"zip-fd", "-fd"}, {"zip-fd-stored", "-fd -0"}};
    for (const Cli& c : cli) {
        ASSERT_EQ(sh("cd " + q(dir / "src") + " && zip -q -X " + c.opts + " ../" + c.name +
                     ".zip docs/a.txt blob.dll empty.dll")
                      .rc,
                  0);
        archives.push_back(c.name);
    }
    fs::copy_file(dir / "zip-deflated.zip", dir / "zip-comment.zip");
    ASSERT_EQ(sh("echo 'an archive comment' | zip -q -z " + q(dir / "zip-comment.zip")).rc, 0);
    archives.push_back("zip-comment");
    FILETIME stamp = utc(2021, 6, 7, 8, 9, 10);
    HTEXT stampstr = text_newf("%yt", &stamp);

    for (const std::string& a : archives) {
        SCOPED_TRACE(a);
        HTEXT zip = zip_open_file((dir / (a + ".zip")).string().c_str());
        ASSERT_NE(zip, nullptr);
        std::vector<std::string> l = lines_of(content(zip_entrylist(zip)));
        ASSERT_EQ(l.size(), 3u);
        bool commented = a.find("comment") != std::string::npos;
        for (const std::string& line : l) {
            // Listed from the local headers there is a date: zipfile's entries carry the stamp.
            size_t tabs = std::count(line.begin(), line.end(), '\t');
            EXPECT_EQ(tabs, commented ? 2u : 1u) << line;
            if (commented && a[0] == 'p') {
                EXPECT_NE(line.find(text_cstr(stampstr)), std::string::npos) << line;
            }
        }
        for (const auto& [name, bytes] : want) {
            EXPECT_TRUE(extract(zip, name) == bytes) << name;
            if (a[0] == 'p') {
                HTEXT out = text_new();
                ASSERT_TRUE(zip_select_entry(zip_entrylist(zip), name.c_str()));
                ASSERT_EQ(zip_extract(zip, out, 0), 1);
                EXPECT_EQ(out->filetime[0], stamp.dwLowDateTime);
                text_free(out);
            }
        }
        text_free(zip);
    }
    text_free(stampstr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(win_trace_contents(), "");
}

TEST_F(ZipTest, OrdinaryMembersAreDecodedBackupsAreNot) {
    const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n\xE8\xA1\xA8\n";  // 日本語 表
    const std::string png = "\x89PNG\r\n\x1a\n" + random_bytes(300, 4);
    HTEXT zip = zip_new();
    ASSERT_EQ(add(zip, "u.txt", utf8), 1);
    ASSERT_EQ(add(zip, "P.PNG", png), 1);
    ASSERT_EQ(add(zip, "x.exe", "MZ\n\n"), 1);
    ASSERT_EQ(add(zip, "../../evil.txt", "x"), 1);
    HTEXT out = text_newdoc();
    ASSERT_TRUE(zip_select_entry(zip_entrylist(zip), "u.txt"));
    ASSERT_EQ(zip_extract(zip, out, 0), 1);
    EXPECT_EQ(content(out), "\x93\xFA\x96\x7B\x8C\xEA\r\n\x95\x5C\r\n");
    EXPECT_EQ(out->code, uint32_t(CODE_UTF));
    EXPECT_EQ(tobj_getint(out, TP_NEWLINE), 438);
    EXPECT_STREQ(tobj_getstr(out, TP_NAME), "u.txt");
    EXPECT_EQ(out->modified, 0u);
    EXPECT_EQ(text_getcur(out), 0);
    ASSERT_TRUE(zip_select_entry(zip_entrylist(zip), "p.png"));
    ASSERT_EQ(zip_extract(zip, out, 0), 1);
    EXPECT_TRUE(content(out) == png);
    EXPECT_EQ(out->dockind, 4);
    ASSERT_TRUE(zip_select_entry(zip_entrylist(zip), "x.exe"));
    ASSERT_EQ(zip_extract(zip, out, 0), 1);
    EXPECT_EQ(content(out), "MZ\n\n");
    EXPECT_EQ(out->dockind, 3);
    // A name is never a path to save to, and never climbs out of its archive.
    ASSERT_TRUE(zip_select_entry(zip_entrylist(zip), "../../evil.txt"));
    ASSERT_EQ(zip_extract(zip, out, 0), 1);
    EXPECT_EQ(out->dockind, 0);
    EXPECT_STREQ(tobj_getstr(out, TP_NAME), "evil.txt");
    EXPECT_EQ(tobj_getstr(out, TP_FILENAME), nullptr);
    EXPECT_EQ(text_save(out), 0);
    // Reloading keeps the text's own name.
    tobj_setstr(out, TP_NAME, "mine.txt");
    ASSERT_TRUE(zip_select_entry(zip_entrylist(zip), "u.txt"));
    ASSERT_EQ(zip_extract(zip, out, ZX_KEEPNAME), 1);
    EXPECT_STREQ(tobj_getstr(out, TP_NAME), "mine.txt");
    // Neither a backup archive nor one opened for writing converts anything.
    for (uint8_t flags : {uint8_t(ZIPF_BACKUP), uint8_t(ZIPF_WRITE)}) {
        HTEXT raw = open_bytes(content(zip), flags);
        EXPECT_EQ(extract(raw, "u.txt"), utf8);
        text_free(raw);
    }
    text_free(out);
    text_free(zip);
}

TEST_F(ZipTest, SelectsEntriesAsPaths) {
    HTEXT zip = zip_new();
    for (const char* n : {"Dir/Sub/\x95\x5C.TXT", "a\x95\x5C" "b", "plain"}) ASSERT_EQ(add(zip, n, n), 1);
    HTEXT list = zip_entrylist(zip);
    struct Case {
        const char* ask;
        int found;
        int64_t line;  // 0-based line the cursor lands on
    } cases[] = {
        {"dir\\sub\\\x95\x5C.txt", 1, 0},
        {"DIR/SUB/\x95\x5C.Txt", 1, 0},
        {"Dir/Sub/\x95\x5D.TXT", 0, 0},  // another double-byte character
        {"a\x95/b", 0, 0},               // the trail byte 0x5C is no separator
        {"a\x95\x5C" "b", 1, 1},
        {"PLAIN", 1, 2},
        {"plai", 0, 2},
        {"", 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zip_select_entry(list, c.ask), c.found) << c.ask;
        std::vector<std::string> l = lines_of(content(list));
        int64_t at = 0;
        for (int64_t i = 0; i < c.line; i++) at += int64_t(l[size_t(i)].size()) + 2;
        EXPECT_EQ(text_getcur(list), at) << c.ask;
    }
    // A text's field at its cursor works as the name too.
    HTEXT name = text_newstr("x\tdir/sub/\x95\x5C.txt");
    text_setcur(name, 2);
    EXPECT_EQ(zip_select_entry(list, name), 1);
    text_free(name);
    text_free(zip);
}

TEST_F(ZipTest, EditsKeepTheArchiveWhole) {
    for (const char* tool : {"python3", "unzip"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    fs::path p = dir / "e.zip";
    HTEXT zip = zip_open_for_write(p.string().c_str());
    ASSERT_NE(zip, nullptr);
    EXPECT_TRUE(fs::exists(p));
    EXPECT_EQ(zip_flags(zip), ZIPF_WRITE);
    ASSERT_EQ(add(zip, "a.txt", std::string(1000, 'a')), 1);
    ASSERT_EQ(add(zip, "b.bin", random_bytes(500, 1)), 1);
    ASSERT_EQ(zip_write_directory(zip), 1);
    ASSERT_TRUE(save(zip, p));
    text_free(zip);

    // Reopened: the list comes from the directory; appending after dropping it keeps the
    // earlier entries and gives one directory for all.
    zip = zip_open_file(p.string().c_str());
    ASSERT_NE(zip, nullptr);
    std::vector<std::string> first = list(zip);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], "a.txt\t0");
    EXPECT_EQ(first[1].substr(0, 6), "b.bin\t");
    ASSERT_EQ(tobj_command(zip, ZM_DROPDIR), 1);
    ASSERT_EQ(add(zip, "c.txt", "see"), 1);
    std::string bigger = random_bytes(3000, 2) + std::string(3000, 'q');
    HTEXT bt = text_of(bigger);
    ASSERT_EQ(zip_replace_entry(zip, nullptr, bt, "B.BIN"), 1);
    text_free(bt);
    ASSERT_EQ(zip_replace_entry(zip, nullptr, "new entry", "d.txt"), 1);  // absent: appended
    ASSERT_EQ(tobj_command(zip, ZM_WRITEDIR), 1);
    ASSERT_TRUE(save(zip, p));
    EXPECT_EQ(sh("unzip -tqq " + q(p)).rc, 0);
    EXPECT_EQ(sh("python3 -m zipfile -t " + q(p) + " >/dev/null").rc, 0);
    EXPECT_TRUE(sh("unzip -p " + q(p) + " b.bin").out == bigger);
    EXPECT_EQ(sh("unzip -p " + q(p) + " a.txt").out, std::string(1000, 'a'));
    EXPECT_EQ(sh("unzip -p " + q(p) + " c.txt").out, "see");
    EXPECT_EQ(sh("unzip -p " + q(p) + " d.txt").out, "new entry");

    // Renaming the entry at the cursor: a UTF-8 name is marked as one.
    ASSERT_EQ(zip_cut_directory(zip), 1);
    std::vector<std::string> l = list(zip);
    ASSERT_EQ(l.size(), 4u);
    text_setcur(zip, std::stoll(l[2].substr(l[2].find('\t') + 1)));
    ASSERT_EQ(zip_rename_member(zip, JA_NAME), 1);
    text_setcur(zip, 1);
    EXPECT_EQ(zip_rename_member(zip, "x"), 0);  // no header there
    ASSERT_EQ(zip_write_directory(zip), 1);
    ASSERT_TRUE(save(zip, p));
    EXPECT_EQ(sh("unzip -tqq " + q(p)).rc, 0);
    std::vector<std::string> info = lines_of(oracle_info(p));
    ASSERT_EQ(info.size(), 5u);
    EXPECT_EQ(json(info[2], "name"), JA_UTF8);
    EXPECT_EQ(json(info[2], "flags"), "2048");
    EXPECT_EQ(json(info[2], "data"), "736565");  // "see"
    EXPECT_EQ(extract(zip, JA_NAME), "see");
    text_free(zip);
}

TEST_F(ZipTest, MessagesOfTheObject) {
    HTEXT zip = tobj_create(TK_ZIP);
    ASSERT_NE(zip, nullptr);
    HTEXT doc = text_newdoc();
    text_addstr(doc, "line one\nline two\n");
    tobj_setstr(doc, TP_NAME, "/docs/memo.txt");
    doc->newline = 2;  // saved with LF
    EXPECT_EQ(tobj_query(zip, ZM_ADDTEXT, reinterpret_cast<intptr_t>(doc)), 1);
    tobj_setstr(doc, TP_NAME, "sub\\raw.txt");
    EXPECT_EQ(tobj_query(zip, ZM_ADDRAW, reinterpret_cast<intptr_t>(doc)), 1);
    HTEXT l = tobj_gettext(zip, ZM_LIST);
    ASSERT_NE(l, nullptr);
    std::vector<std::string> lines = lines_of(content(l));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find('\t')), "memo.txt");  // base name of an absolute path
    EXPECT_EQ(lines[1].substr(0, lines[1].find('\t')), "sub/raw.txt");
    HTEXT relisted = tobj_gettext(zip, ZM_RELIST);
    EXPECT_EQ(tobj_gettext(zip, ZM_LIST), relisted);  // the new list is the cached one
    HTEXT out = text_new();
    EXPECT_EQ(tobj_setstr(zip, ZM_LIST, "memo.txt"), 1);
    EXPECT_EQ(tobj_query(zip, ZM_EXTRACT, reinterpret_cast<intptr_t>(out)), 1);
    EXPECT_EQ(tobj_getint(out, TP_NEWLINE), 438);  // written as saved, with LF
    EXPECT_EQ(tobj_setstr(zip, ZM_LIST, "SUB/RAW.TXT"), 1);
    EXPECT_EQ(tobj_query(zip, ZM_EXTRACTXML, reinterpret_cast<intptr_t>(out)), 1);
    EXPECT_EQ(content(out), "line one\r\nline two\r\n");
    text_clear(doc);
    text_addstr(doc, "changed");
    EXPECT_EQ(tobj_query(zip, ZM_REPLACE, reinterpret_cast<intptr_t>(doc)), 1);
    EXPECT_EQ(tobj_setstr(zip, ZM_LIST, "sub/raw.txt"), 1);
    EXPECT_EQ(tobj_query(zip, ZM_EXTRACT, reinterpret_cast<intptr_t>(out)), 1);
    EXPECT_EQ(content(out), "changed");
    EXPECT_EQ(tobj_setstr(zip, ZM_LIST, "none"), 0);
    EXPECT_EQ(tobj_command(zip, ZM_WRITEDIR), 1);
    EXPECT_EQ(tobj_command(zip, ZM_NOP), 0);
    EXPECT_EQ(tobj_query(zip, 7364, 0), 0);
    EXPECT_EQ(tobj_query(zip, 741623812, 0), 0);
    EXPECT_EQ(tobj_getstr(zip, 5888), nullptr);
    EXPECT_EQ(tobj_setstr(zip, 10732649, "x"), 0);
    EXPECT_EQ(tobj_command(zip, ZM_DROPDIR), 1);
    EXPECT_EQ(lines_of(content(tobj_gettext(zip, ZM_RELIST))).size(), 2u);
    text_free(out);
    text_free(doc);
    text_free(zip);
}

TEST_F(ZipTest, SavesAndReloadsEntriesOfItsContainer) {
    for (const char* tool : {"zip", "unzip"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    fs::create_directories(dir / "src/docs");
    write_file(dir / "src/docs/a.txt", "first version\n");
    std::string blob = random_bytes(2000, 3);
    write_file(dir / "src/blob.dll", blob);
    fs::path p = dir / "fd.zip";
    // Written with data descriptors: the save steps over them with the directory's sizes.
    ASSERT_EQ(sh("cd " + q(dir / "src") + " && zip -q -fd ../fd.zip docs/a.txt blob.dll").rc, 0);
    std::string before = read_file(p);

    HTEXT doc = text_newdoc();
    doc->archive = strdup(p.string().c_str());
    tobj_setstr(doc, TP_FILENAME, (p.string() + "/docs/a.txt").c_str());
    HTEXT ep = zip_entry_path(doc);
    ASSERT_NE(ep, nullptr);
    EXPECT_EQ(content(ep), "docs/a.txt");
    text_free(ep);
    text_addstr(doc, "second version\r\n");
    ASSERT_EQ(zip_save_entry(doc), 1);
    EXPECT_EQ(sh("unzip -tqq " + q(p)).rc, 0);
    EXPECT_EQ(sh("unzip -p " + q(p) + " docs/a.txt").out, "second version\r\n");
    EXPECT_TRUE(sh("unzip -p " + q(p) + " blob.dll").out == blob);

    text_clear(doc);
    text_addstr(doc, "edited, then reloaded");
    undo_new(doc);
    ASSERT_EQ(zip_reload_entry(doc), 1);
    EXPECT_EQ(content(doc), "second version\r\n");
    EXPECT_EQ(tobj_getstr(doc, TP_FILENAME), p.string() + "/docs/a.txt");
    undo_free(doc);

    // A text holding its archive's bytes itself reloads from them.
    HTEXT self = text_newdoc();
    text_addbytes(self, before.data(), int64_t(before.size()));
    tobj_setint(self, TP_PROPS, 1);
    tobj_setint(self, TP_KEYBASE + 257827664u, 1);
    self->archive = strdup(p.string().c_str());
    tobj_setstr(self, TP_FILENAME, (p.string() + "/docs/a.txt").c_str());
    ASSERT_EQ(zip_reload_entry(self), 1);
    EXPECT_EQ(content(self), "first version\r\n");
    text_free(self);

    // A missing entry.
    tobj_setstr(doc, TP_FILENAME, (p.string() + "/docs/gone.txt").c_str());
    EXPECT_EQ(zip_reload_entry(doc), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "zip\x82\xC9\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\r\ndocs/gone.txt");
    text_free(doc);

    // An archive whose last entry runs past its end is neither rewritten nor saved.
    std::string b = read_file(p);
    std::string damaged = b.substr(0, b.find("PK\x01\x02")) ;
    put_u32_le(&damaged[18], 0x7FFFFFFF);  // the first entry's compressed size
    write_file(p, damaged);
    HTEXT zip = zip_open_file(p.string().c_str());
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip_write_directory(zip), 0);
    EXPECT_EQ(zip_drop_directory(zip), 0);
    EXPECT_TRUE(content(zip) == damaged);
    text_free(zip);
    HTEXT doc2 = text_newdoc();
    doc2->archive = strdup(p.string().c_str());
    tobj_setstr(doc2, TP_FILENAME, (p.string() + "/blob.dll").c_str());
    EXPECT_EQ(zip_save_entry(doc2), 0);
    EXPECT_TRUE(read_file(p) == damaged);
    text_free(doc2);
}

// An entry name with ".." steps names its document inside the archive; the document saves
// back into that entry, in its place, and nothing is written outside.
TEST_F(ZipTest, ClimbingEntryNamesStayInsideTheArchive) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"../../evil.txt", "evil.txt"},
        {"ok/../../up.txt", "ok/up.txt"},
        {"/abs//./x.txt", "abs/x.txt"},
        {"..\\..\\win.txt", "win.txt"},
        {"..", ""},
        {"../\x95\x5C.txt", "\x95\x5C.txt"},  // 表's trail byte is no step
        {"docs/a.txt", "docs/a.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(zip_confine_name(c.in), c.out) << c.in;

    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    fs::create_directories(dir / "in/deep");
    fs::path p = dir / "in/deep/up.zip";
    ASSERT_EQ(sh("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
                 "z.writestr('first.txt','1'); z.writestr('../../evil.txt','old'); "
                 "z.writestr('last.txt','3'); z.close()\" " + q(p)).rc, 0);
    HTEXT doc = text_newdoc();
    doc->archive = strdup(p.string().c_str());
    tobj_setstr(doc, TP_FILENAME, (p.string() + "/" + zip_confine_name("../../evil.txt")).c_str());
    text_addstr(doc, "new");
    ASSERT_EQ(zip_save_entry(doc), 1);
    EXPECT_EQ(sh("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                 "print([(i.filename, z.read(i).decode()) for i in z.infolist()])\" " + q(p)).out,
              "[('first.txt', '1'), ('../../evil.txt', 'new'), ('last.txt', '3')]\n");
    text_clear(doc);
    ASSERT_EQ(zip_reload_entry(doc), 1);
    EXPECT_EQ(content(doc), "new");
    text_free(doc);
    EXPECT_FALSE(fs::exists(dir / "evil.txt"));
    EXPECT_FALSE(fs::exists(dir / "in/evil.txt"));
}

TEST_F(ZipTest, BackupArchives) {
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    fs::path p = dir / "doc.txt.bk";
    write_file(dir / "doc.txt", std::string(1234, 'd'));
    HTEXT zip = zip_open_backup(p.string().c_str());
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(text_len(zip), 0);
    EXPECT_EQ(zip_flags(zip), ZIPF_BACKUP);
    HTEXT docsrc = text_newdoc();
    tobj_setstr(docsrc, TP_FILENAME, (dir / "doc.txt").string().c_str());
    docsrc->filetime[0] = 0x12345678;
    docsrc->filetime[1] = 0x9;
    text_addstr(docsrc, "the document, 27 bytes long");
    HTEXT m1 = text_of("first member");
    tobj_setstr(m1, TP_NAME, "file:doc.txt");
    HTEXT m2 = text_of(std::string(5000, 'f'));
    tobj_setstr(m2, TP_NAME, "flow");
    ASSERT_EQ(zip_add_member(zip, m1, docsrc, 0), 1);  // the file's size
    ASSERT_EQ(zip_add_member(zip, m2, docsrc, 1), 1);  // the text's length
    int64_t len = text_len(zip);
    EXPECT_EQ(zip_write_directory(zip), 1);
    EXPECT_EQ(text_len(zip), len);  // no directory in a backup
    std::vector<std::string> l = list(zip);
    ASSERT_EQ(l.size(), 2u);
    auto fields = [](const std::string& line) {
        std::vector<std::string> f;
        size_t at = 0;
        for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) f.push_back(line.substr(at, tab - at));
        f.push_back(line.substr(at));
        return f;
    };
    std::vector<std::string> f1 = fields(l[0]), f2 = fields(l[1]);
    ASSERT_EQ(f1.size(), 4u);
    ASSERT_EQ(f2.size(), 4u);
    EXPECT_EQ(f1[0], "file:doc.txt");
    EXPECT_EQ(f1[1], "0");
    EXPECT_EQ(f1[3], "1234,305419896,9");
    EXPECT_EQ(f2[0], "flow");
    EXPECT_EQ(f2[1], std::to_string(30 + 12 + 12 + 12));
    EXPECT_EQ(f2[3], "27,305419896,9");
    EXPECT_EQ(f1[2].size(), 19u);  // "2024/01/02 03:04:05"
    EXPECT_EQ(zip_drop_directory(zip), 1);
    EXPECT_EQ(text_getcur(zip), text_len(zip));
    ASSERT_EQ(text_save(zip), 1);
    text_free(zip);

    // A walker of local headers reads what was written.
    std::vector<std::string> w = lines_of(sh(oracle() + "walk " + q(p)).out);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(json(w[0], "extra"), "[1234, 305419896, 9]");
    EXPECT_EQ(json(w[0], "crc_ok"), "true");
    EXPECT_EQ(json(w[0], "method"), "0");
    EXPECT_EQ(json(w[1], "method"), "8");
    EXPECT_EQ(json(w[1], "crc_ok"), "true");
    EXPECT_EQ(json(w[2], "end"), json(w[2], "length"));

    // Reopened, renamed at the cursor, extracted as it stands.
    zip = zip_open_backup(p.string().c_str());
    ASSERT_NE(zip, nullptr);
    l = list(zip);
    ASSERT_EQ(l.size(), 2u);
    text_setcur(zip, std::stoll(fields(l[1])[1]));
    ASSERT_EQ(zip_rename_member(zip, "leaf:asave"), 1);
    l = list(zip);
    EXPECT_EQ(fields(l[1])[0], "leaf:asave");
    EXPECT_EQ(fields(l[1])[3], "27,305419896,9");
    EXPECT_EQ(extract(zip, "leaf:asave"), std::string(5000, 'f'));
    EXPECT_EQ(extract(zip, "file:doc.txt"), "first member");
    text_free(zip);
    text_free(m1);
    text_free(m2);
    text_free(docsrc);
}

TEST_F(ZipTest, DamagedEntriesAreRefused) {
    HTEXT zip = zip_new();
    ASSERT_EQ(add(zip, "a.txt", std::string(4000, 'a')), 1);  // deflated
    ASSERT_EQ(add(zip, "b.dll", "stored bytes"), 1);
    std::string good = content(zip);
    text_free(zip);
    uint64_t b = good.find("b.dll") - 30;
    const char* inflate_error = "zip-flate\x93W\x8AJ\x82\xCC\x83G\x83\x89\x81[\n";
    struct Case {
        const char* what;
        uint64_t at;
        uint32_t value;
        int width;
        const char* entry;  // the entry tried, which is refused
        const char* list;   // the names listed
        const char* trace;
        const char* box;
    } cases[] = {
        {"deflated size past the end", 18, 0xFFFFFF00u, 4, "a.txt", "a.txt", "", nullptr},
        {"stored size past the end", b + 18, 13, 4, "b.dll", "a.txt b.dll", "", nullptr},
        {"stated size too small", 22, 3999, 4, "a.txt", "a.txt b.dll", inflate_error, "-5"},
        {"deflated data cut", 18, 9, 4, "a.txt", "a.txt", inflate_error, "-5"},
        {"method 12", 8, 12, 2, "a.txt", "a.txt b.dll",
         "\x91\xCE\x89\x9E\x82\xB5\x82\xC8\x82\xA2\x8C`\x8E\xAE(12)\x81" "Azip\x82\xCC\x88\xB3\x8Fk\x82\xCD"
         "flate\x8C`\x8E\xAE\x82\xCC\x82\xDD\x91\xCE\x89\x9E\n",
         nullptr},
        {"name past the end", b + 26, 0xFFFF, 2, "b.dll", "a.txt", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        if (c.width == 4) put_u32_le(&bad[c.at], c.value);
        else put_u16_le(&bad[c.at], static_cast<uint16_t>(c.value));
        HTEXT z = open_bytes(bad);
        boxes.clear();
        win_trace_clear();
        std::string names;
        for (const std::string& line : list(z)) {
            if (!names.empty()) names += ' ';
            names += line.substr(0, line.find('\t'));
        }
        EXPECT_EQ(names, c.list);
        HTEXT out = text_new();
        if (zip_select_entry(zip_entrylist(z), c.entry)) {
            EXPECT_EQ(zip_extract(z, out, 0), 0);
        }
        text_free(out);
        EXPECT_EQ(win_trace_contents(), c.trace);
        EXPECT_EQ(boxes.size(), c.box ? 1u : 0u);
        if (c.box && !boxes.empty()) {
            EXPECT_EQ(boxes[0], c.box);
        }
        text_free(z);
    }
    // Exactly the bytes stated, no more.
    HTEXT z = open_bytes(good);
    EXPECT_EQ(extract(z, "b.dll"), "stored bytes");
    EXPECT_EQ(extract(z, "a.txt"), std::string(4000, 'a'));
    // An unsupported method keeps the raw bytes in the output.
    std::string m = good;
    put_u16_le(&m[b + 8], 99);
    HTEXT z2 = open_bytes(m);
    HTEXT out = text_new();
    ASSERT_TRUE(zip_select_entry(zip_entrylist(z2), "b.dll"));
    EXPECT_EQ(zip_extract(z2, out, 0), 0);
    EXPECT_EQ(content(out), "stored bytes");
    text_free(out);
    text_free(z2);
    text_free(z);
}

TEST_F(ZipTest, DeflateBombsStopAtABound) {
    const char* inflate_error = "zip-flate\x93W\x8AJ\x82\xCC\x83G\x83\x89\x81[\n";
    const size_t zeros = size_t{32} << 20;
    for (bool descriptor : {false, true}) {
        SCOPED_TRACE(descriptor ? "sizes unknown" : "stated empty");
        std::string bomb = deflate_bomb(std::string(zeros, '\0'), descriptor);
        ASSERT_LT(bomb.size(), zeros / 500);
        HTEXT z = open_bytes(bomb);
        boxes.clear();
        win_trace_clear();
        ASSERT_TRUE(allocwatch::alloc_watch_begin());
        EXPECT_EQ(extract(z, "z.bin"), "<failed>");
        size_t largest = allocwatch::alloc_watch_end();
        EXPECT_EQ(win_trace_contents(), inflate_error);
        EXPECT_EQ(boxes.size(), 1u);
        // Stopped at 256 times the archive's size at most, far short of the 32 MiB.
        EXPECT_LT(largest, bomb.size() * 256 * 2);
        text_free(z);
    }
    // A stated size of 0 holding an empty stream is an empty entry; an unknown size below
    // the bound inflates whole.
    HTEXT z = open_bytes(deflate_bomb("", false));
    EXPECT_EQ(extract(z, "z.bin"), "");
    text_free(z);
    std::string text = std::string(20000, 'a') + random_bytes(300, 4);
    z = open_bytes(deflate_bomb(text, true));
    EXPECT_TRUE(extract(z, "z.bin") == text);
    text_free(z);
}

TEST_F(ZipTest, MutatedArchivesNeverFault) {
    for (const char* tool : {"python3", "zip"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    // Seeds: ours with a directory, zipfile's with comments and descriptors, zip's -fd,
    // and a backup archive.
    std::vector<std::pair<std::string, uint8_t>> seeds;
    HTEXT zip = zip_new();
    add(zip, "a.txt", std::string(3000, 'a') + random_bytes(200, 1));
    add(zip, "b.bin", random_bytes(300, 2));
    add(zip, JA_NAME, "");
    zip_write_directory(zip);
    seeds.push_back({content(zip), 0});
    text_free(zip);
    zip = zip_new();
    HTEXT src = text_of("source");
    HTEXT m = text_of(std::string(2000, 'm'));
    tobj_setstr(m, TP_NAME, "flow");
    zip_add_member(zip, m, src, 1);
    zip_add_member(zip, m, src, 1);
    seeds.push_back({content(zip), ZIPF_BACKUP});
    text_free(zip);
    text_free(m);
    text_free(src);
    ASSERT_EQ(sh(oracle() + "make " + q(dir)).rc, 0);
    for (const char* a : {"py-deflated-comment", "py-stored-stream", "py-deflated-stream"})
        seeds.push_back({read_file(dir / (std::string(a) + ".zip")), 0});
    fs::create_directories(dir / "src");
    write_file(dir / "src/t.txt", std::string(5000, 't'));
    write_file(dir / "src/u.dll", random_bytes(100, 3));
    ASSERT_EQ(sh("cd " + q(dir / "src") + " && zip -q -fd ../fd.zip t.txt u.dll").rc, 0);
    seeds.push_back({read_file(dir / "fd.zip"), 0});

    std::mt19937 rng(20240611);
    const uint32_t huge[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFu, 0x10000u, 1, 0};
    size_t biggest_seed = 0;
    for (const auto& s : seeds) biggest_seed = std::max(biggest_seed, s.first.size());
    ASSERT_TRUE(allocwatch::alloc_watch_begin());
    int extracted = 0;
    for (int round = 0; round < 3000; round++) {
        const auto& [seed, flags] = seeds[rng() % seeds.size()];
        std::string b = seed;
        switch (rng() % 4) {
        case 0:  // flipped bytes
            for (int k = 0, n = 1 + int(rng() % 8); k < n; k++) b[rng() % b.size()] ^= char(1 << (rng() % 8));
            break;
        case 1:  // cut short
            b.resize(rng() % b.size());
            break;
        case 2:  // a huge or small size, count, offset or length: anywhere, or in a record
        case 3: {
            size_t at = rng() % (b.size() - 4);
            size_t sig = b.rfind("PK", at);
            if (rng() % 2 && sig != std::string::npos) at = std::min(sig + (rng() % 23) * 2, b.size() - 4);
            uint32_t v = huge[rng() % std::size(huge)];
            if (rng() % 2) put_u32_le(&b[at], v);
            else put_u16_le(&b[at], static_cast<uint16_t>(v));
            break;
        }
        }
        HTEXT z = open_bytes(b, flags);
        HTEXT list = zip_entrylist(z);
        HTEXT out = text_new();
        int lines = 0;
        for (text_rewind(list); text_getcur(list) < text_len(list) && lines < 100; lines++) {
            extracted += zip_extract(z, out, 0);
            if (!text_linedown(list)) break;
        }
        if (rng() % 4 == 0) {
            // The directory operations on the damaged bytes, then the result listed again.
            zip_cut_directory(z);
            add(z, "new.txt", "n");
            zip_write_directory(z);
            zip_member_list(z);
        }
        text_free(out);
        text_free(z);
    }
    size_t largest = allocwatch::alloc_watch_end();
    EXPECT_GT(extracted, 1000);
    // Inflating is bounded by the data there, never by a size a header claims.
    EXPECT_LT(largest, size_t{1} << 20);
    EXPECT_GT(biggest_seed, 0u);
}

}  // namespace
