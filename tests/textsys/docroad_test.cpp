// The main road of a document: a file loads into a text, is edited and undone, and saves
// in its code, on real files. Expected bytes come from fixtures made by Python's codecs
// (tests/data/doc/make_fixtures.py).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "base/datetime.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/undo.h"
#include "text/textutil.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string fixture(const std::string& name) { return slurp(fs::path(VV_TEST_DATA) / "doc" / name); }

class DocRoadTest : public TextTest {
protected:
    fs::path root;
    std::string oldtz;
    bool hadtz = false;

    void SetUp() override {
        TextTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-road-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        cfg_sys_reset();
        // Dated backups are named in local time: a zone without summer time fixes them.
        if (const char* z = getenv("TZ")) hadtz = true, oldtz = z;
        setenv("TZ", "JST-9", 1);
        tzset();
        time_init();
    }
    void TearDown() override {
        cfg_sys_reset();
        fs::remove_all(root);
        if (hadtz) setenv("TZ", oldtz.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        time_init();
    }
    std::string copy_in(const std::string& name, const std::string& as) {
        fs::path p = root / as;
        std::ofstream(p, std::ios::binary) << fixture(name);
        return p.string();
    }
};

// What the frame does with a loaded document: the code detected (unless known) and
// converted, the line break noted and the lines remade as CR LF lines; then the text
// counts as unmodified.
void settle(HTEXT t, uint32_t code) {
    if (!code) code = code_detect(t);
    ASSERT_EQ(code_textdecode(t, code), 1);
    std::string s = tcontent(t);
    int newline = 0;
    size_t i = s.find_first_of("\r\n");
    if (i != std::string::npos) newline = s[i] == '\n' ? 2 : (i + 1 < s.size() && s[i + 1] == '\n') ? 0 : 1;
    std::string crlf;
    for (size_t k = 0; k < s.size(); k++) {
        if (s[k] == '\r' || s[k] == '\n') {
            crlf += "\r\n";
            if (s[k] == '\r' && k + 1 < s.size() && s[k + 1] == '\n') k++;
        } else {
            crlf += s[k];
        }
    }
    text_rewind(t);
    text_delete(t, text_len(t));
    text_insert(t, crlf.data(), TI_BYTES | static_cast<uint32_t>(crlf.size()));
    text_rewind(t);
    t->code = code;
    t->newline = static_cast<uint32_t>(newline);
    t->modified = 0;
    t->modcount = 0;
}

// "_YYYYMMDD_hhmmss" of a file's write time in Japan.
std::string stamp_of(const fs::path& p) {
    struct stat st;
    stat(p.c_str(), &st);
    time_t local = st.st_mtime + 9 * 3600;
    struct tm tm;
    gmtime_r(&local, &tm);
    char buf[32];
    strftime(buf, sizeof buf, "_%Y%m%d_%H%M%S", &tm);
    return buf;
}

TEST_F(DocRoadTest, LoadEditUndoSave) {
    cfg_sys_set_backupmode(5);
    cfg_sys_set_bkfolder("bak");
    const std::string original = fixture("road_sjis.txt");
    std::string path = copy_in("road_sjis.txt", "road.txt");
    struct utimbuf ut = {1577901845, 1577901845};  // 2020-01-02 03:04:05 in Japan
    utime(path.c_str(), &ut);

    HTEXT t = text_newbigdoc();
    ASSERT_EQ(text_loadfile(t, path.c_str(), TL_TRACKTIME), 1);
    // The document is in the internal code, which the detection takes for Shift-JIS; in
    // its own code the three-byte forms come through as they are.
    EXPECT_EQ(code_detect(t), CODE_SJIS);
    settle(t, CODE_SJISEX);
    EXPECT_EQ(t->newline, 0u);
    EXPECT_EQ(tcontent(t), original);
    undo_new(t);
    t->savemsgs = 1;
    t->b48 = 1;  // this document's type lets undo go past the last save

    // 1. A line inserted as one edit group, saved as UTF-8 with a byte-order mark.
    undo_group(t, 0);
    ASSERT_TRUE(text_gotoline(t, 2));
    std::string inserted = fixture("road_inserted_sjis.txt");
    text_insert(t, inserted.data(), TI_BYTES | static_cast<uint32_t>(inserted.size()));
    undo_group(t, 1);
    t->code = CODE_UTFB;
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), fixture("road_edited_utf8bom.txt"));
    EXPECT_FALSE(t->modified);
    std::string utf8stamp = stamp_of(path);
    EXPECT_EQ(slurp(root / "bak" / "road_20200102_030405.txt"), original);

    // 2. The group undone and saved as Shift-JIS: the original, byte for byte, and the
    // UTF-8 file is kept as a dated backup.
    ASSERT_EQ(undo_steptext(t, nullptr, 0), 1);
    EXPECT_EQ(tcontent(t), original);
    EXPECT_TRUE(t->modified);
    t->code = CODE_SJIS;
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), original);
    std::set<std::string> backups;
    for (auto& e : fs::directory_iterator(root / "bak")) backups.insert(e.path().filename().string());
    std::string utf8backup = "road" + utf8stamp + ".txt";
    EXPECT_EQ(backups, (std::set<std::string>{"road_20200102_030405.txt", utf8backup}));
    EXPECT_EQ(slurp(root / "bak" / utf8backup), fixture("road_edited_utf8bom.txt"));
    text_free(t);
}

TEST_F(DocRoadTest, UndoAndRedoAcrossGroupsFollowAModel) {
    std::string path = copy_in("road_sjis.txt", "road.txt");
    HTEXT t = text_newbigdoc();
    ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
    settle(t, 0);
    undo_new(t);

    // Groups of edits: insertions and deletions of ASCII, double-byte and three-byte
    // characters and line breaks, typed characters among them.
    const char* pieces[] = {"a", "\x82\xA0", "\x80\x41\x6D", "\r\n", "word ", "\xCA\xDD"};
    std::mt19937 rng(6);
    std::vector<std::string> states{tcontent(t)};
    for (int g = 0; g < 8; g++) {
        undo_group(t, 0);
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; e++) {
            int64_t lines = text_linecount(t);
            text_gotoline(t, 1 + static_cast<int64_t>(rng() % lines));
            if (rng() % 3 == 0 && text_curlinelen(t) > 0) {
                text_delete(t, text_curlinelen(t));  // a whole line with its break
            } else {
                const char* p = pieces[rng() % 6];
                text_insert(t, p, 0);
            }
        }
        undo_group(t, 1);
        states.push_back(tcontent(t));
    }
    size_t at = states.size() - 1;
    ASSERT_GE(at, 5u);
    // Redo, undo, redo again: the text matches the model after every step.
    int moves[] = {-1, -1, -1, +1, -1, -1, +1, +1, +1, -1, -1, -1, -1, +1, +1, +1, +1, +1, +1, -1};
    for (int m : moves) {
        if (m < 0 && at > 0) {
            ASSERT_EQ(undo_steptext(t, nullptr, 0), 1);
            at--;
        } else if (m > 0 && at + 1 < states.size()) {
            undo_redotext(t, nullptr, 0);
            at++;
        } else {
            continue;
        }
        ASSERT_EQ(tcontent(t), states[at]) << "at state " << at;
        EXPECT_TRUE(gap_sound(t));
    }
    // Everything undone is the loaded file; everything redone the last state.
    while (undo_can(t, 0)) ASSERT_EQ(undo_steptext(t, nullptr, 0), 1);
    EXPECT_EQ(tcontent(t), states[0]);
    EXPECT_FALSE(t->modified);  // the undo ended at the content of the file
    while (undo_can(t, 1)) undo_redotext(t, nullptr, 0);
    EXPECT_EQ(tcontent(t), states.back());
    text_free(t);
}

std::string codefixture(const std::string& name) { return slurp(fs::path(VV_TEST_DATA) / "code" / name); }

TEST_F(DocRoadTest, EveryCodeAndLineBreakRoundTrips) {
    struct Row {
        std::string name, original;
        uint32_t given, code;     // given 0: detected
        uint32_t newline;
        std::string internal;     // after the load and the conversion
        std::string saved;        // the file after an unchanged save: empty for the original
    };
    std::vector<Row> rows;
    const char* codes[] = {"sjis", "euc", "jis", "utf8", "utf8bom", "uni", "unib", "unibe", "latin", "ascii"};
    const uint32_t ids[] = {CODE_SJIS, CODE_EUC, CODE_JIS, CODE_UTF, CODE_UTFB,
                            CODE_UNI,  CODE_UNIB, CODE_UNIBE, CODE_EURO, CODE_ASCII};
    const char* newlines[] = {"crlf", "cr", "lf"};
    for (size_t c = 0; c < std::size(codes); c++) {
        std::string kind = codes[c];
        std::string internal = fixture(kind == "latin"   ? "rt_latin_internal.txt"
                                       : kind == "ascii" ? "rt_ascii_internal.txt"
                                                         : "rt_japanese_internal.txt");
        for (uint32_t n = 0; n < 3; n++) {
            std::string name = "rt_" + kind + "_" + newlines[n] + ".txt";
            // UTF-16 without a mark is told by an LF unit: a CR file has none to show.
            bool undetectable = kind == "unib" && n == 1;
            rows.push_back({name, fixture(name), undetectable ? CODE_UNIB : 0u, ids[c], n, internal, ""});
        }
    }
    // Files that once lost bytes: UTF-8 whose first non-ASCII character needs four bytes;
    // UTF-8 with one stray byte, which is kept as it is; the code page's single bytes 0xA0
    // and 0xFD in Shift-JIS, which the detection reads as EUC-JP.
    rows.push_back({"utf8_emoji.txt", codefixture("utf8_emoji.txt"), 0, CODE_UTF, 0,
                    codefixture("utf8_emoji_internal.txt"), ""});
    rows.push_back({"utf8_stray.txt", codefixture("utf8_stray.txt"), 0, CODE_UTF, 0,
                    codefixture("utf8_stray_internal.txt"), codefixture("utf8_stray_saved.txt")});
    rows.push_back({"sjis_singles.txt", codefixture("sjis_singles.txt"), CODE_SJIS, CODE_SJIS, 0,
                    codefixture("sjis_singles_internal.txt"), ""});

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_FALSE(r.original.empty());
        const std::string& saved = r.saved.empty() ? r.original : r.saved;
        std::string path = (root / r.name).string();
        std::ofstream(path, std::ios::binary) << r.original;
        HTEXT t = text_newbigdoc();
        ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
        EXPECT_EQ(tcontent(t), r.original);  // loading alone converts nothing
        settle(t, r.given);
        EXPECT_EQ(t->code, r.code);
        EXPECT_EQ(t->newline, r.newline);
        EXPECT_EQ(tcontent(t), r.internal);
        EXPECT_EQ(text_linecount(t), std::count(r.internal.begin(), r.internal.end(), '\n') + 1);
        std::string out = (root / ("out_" + r.name)).string();
        ASSERT_EQ(text_saveas(t, out.c_str()), 1);
        EXPECT_EQ(slurp(out), saved);
        // Saving to its own file after an edit and its undo gives the same bytes.
        undo_new(t);
        text_insert(t, "x", 0);
        ASSERT_EQ(undo_steptext(t, nullptr, 0), 1);
        ASSERT_EQ(text_save(t), 1);
        EXPECT_EQ(slurp(path), saved);
        text_free(t);
    }
}

TEST_F(DocRoadTest, AWindowOfALargerFileLoadsThePartAsked) {
    // 4 MB of numbered Shift-JIS lines.
    std::string data;
    std::vector<size_t> starts;
    char head[32];
    for (int i = 0; data.size() < (4u << 20); i++) {
        starts.push_back(data.size());
        snprintf(head, sizeof head, "%07d ", i);
        data += head;
        data += std::string(static_cast<size_t>(i % 50), 'x') + "\x93\xFA\x96\x7B\r\n";
    }
    fs::path p = root / "huge.txt";
    std::ofstream(p, std::ios::binary) << data;

    const uint64_t ask = 1u << 20, mb = 1u << 20;
    auto line_at_or_before = [&](size_t pos) { return *(std::upper_bound(starts.begin(), starts.end(), pos) - 1); };
    size_t from = line_at_or_before(ask), to = line_at_or_before(ask + mb);

    HTEXT t = text_newbigdoc();
    auto* w = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
    w->offset = ask;
    w->len = mb;
    w->mb = 1;
    w->wflags = PW_LINES;
    t->partwin = w;
    ASSERT_EQ(text_loadfile(t, p.c_str(), 0), 1);
    ASSERT_NE(t->partwin, nullptr);
    EXPECT_EQ(t->partwin->offset, from);
    EXPECT_EQ(t->partwin->len, to - from);
    EXPECT_EQ(t->partwin->filesize, data.size());
    EXPECT_EQ(tcontent(t), data.substr(from, to - from));

    // The window edited and saved goes back into its place in the file.
    text_insert(t, "inserted\r\n", 0);
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(p), data.substr(0, from) + "inserted\r\n" + data.substr(from));
    text_free(t);
}

}  // namespace

namespace {

// Python's codecs as the oracle: the UTF-16 bytes (an odd last byte completed by a 0) decoded
// by their mark, the lines made CR LF, in the code page the internal code is built on.
std::string python_internal(const std::string& bytes) {
    std::string hex;
    for (unsigned char c : bytes) {
        char b[3];
        snprintf(b, sizeof b, "%02x", c);
        hex += b;
    }
    std::string cmd = "python3 -c \"import sys; b = bytes.fromhex(sys.argv[1]); b += bytes(len(b) % 2); "
                      "print(b.decode('utf-16').replace(chr(10), chr(13) + chr(10)).encode('cp932').hex(), end='')\" " +
                      hex;
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    std::string r;
    for (size_t i = 0; i + 1 < out.size(); i += 2) r += char(std::stoi(out.substr(i, 2), nullptr, 16));
    return r;
}

}  // namespace

// A byte-order mark makes a file UTF-16 whatever its length: an odd last byte is kept (as a
// unit whose missing byte is 0), and the save writes the mark and that unit back.
TEST_F(DocRoadTest, AByteOrderMarkDecidesUtf16WhateverTheLength) {
    const std::string le = std::string("\xFF\xFE\xE5\x65\x2C\x67\x9E\x8A\x0A\x00\x41\x00", 12);  // 日本語 LF A
    const std::string be = std::string("\xFE\xFF\x65\xE5\x67\x2C\x8A\x9E\x00\x0A\x00\x41", 12);
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t code;
    } cases[] = {
        {"little-endian, even", le, CODE_UNI},
        {"little-endian, odd", le + "B", CODE_UNI},
        {"little-endian, the mark and one byte", "\xFF\xFE" "A", CODE_UNI},
        {"big-endian, even", be, CODE_UNIBE},
        {"big-endian, odd", be + "\x30", CODE_UNIBE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (root / "u16.txt").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        HTEXT t = text_newbigdoc();
        ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
        EXPECT_EQ(code_detect(t), c.code);
        settle(t, 0);
        EXPECT_EQ(t->code, c.code);
        std::string want = python_internal(c.bytes);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(tcontent(t), want);
        std::string out = (root / "u16_out.txt").string();
        ASSERT_EQ(text_saveas(t, out.c_str()), 1);
        std::string saved = c.bytes.size() % 2 ? c.bytes + std::string(1, '\0') : c.bytes;
        EXPECT_EQ(slurp(out), saved);
        text_free(t);
    }
}
