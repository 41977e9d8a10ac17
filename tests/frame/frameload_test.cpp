// Loading files into a frame's document text, checked against tools that know nothing of the
// editor: fixtures in every code and line end are made at test time (fixtures/make_fixtures.py)
// with the content they must load as from nkf, iconv and a converter of the internal code's
// rules; saving in the recorded code and mode must give the file's bytes back. Then the edge
// cases of partial windows, raw mode, preferences, ".cfg" files and failures, as one table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "frame/frameload.h"
#include "frame/textcode.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "ui/msgbox.h"

namespace fs = std::filesystem;

namespace {

std::string content(HTEXT t) {
    std::string s;
    if (!t || !t->buf) return s;
    s.append(t->buf, t->gapstart);
    s.append(t->buf + t->gapend, t->buffsize - t->gapend);
    return s;
}

void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// nkf's view of a file's bytes in Shift-JIS with CR LF lines.
std::string nkf_sjis(const std::string& flags, const fs::path& file) {
    std::string cmd = "nkf " + flags + " -s -Lw '" + file.string() + "'";
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[65536];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        pclose(f);
    }
    return out;
}

// What the loader saw of each load: the window length asked for (0 for none).
std::vector<uint64_t> g_windows;
intptr_t recording_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (msg == TM_LOAD) {
        g_windows.push_back(t->partwin ? t->partwin->len : 0);
        return text_loadcore(t, reinterpret_cast<const void*>(lparam), uint32_t(wparam));
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

class FrameLoadTest : public TempConfigTest {
protected:
    fs::path fx;
    std::vector<std::string> boxes;
    std::vector<std::string>* saved_boxes = nullptr;
    uint32_t saved_openf = 0;

    void SetUp() override {
        TempConfigTest::SetUp();
        cfg_sys_reset();
        saved_boxes = msgbox_capture(&boxes);
        saved_openf = cfg_prefs.openf;
        fx = root / "fx";
        std::string cmd = "python3 '" VV_SOURCE_DIR "/tests/frame/fixtures/make_fixtures.py' '" + fx.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    void TearDown() override {
        msgbox_capture(saved_boxes);
        cfg_prefs.openf = saved_openf;
        cfg_sys_reset();
        TempConfigTest::TearDown();
    }
};

TEST_F(FrameLoadTest, EveryCodeAndLineEndLoadsAsTheToolsSayAndSavesBack) {
    std::ifstream manifest(fx / "manifest");
    std::string line;
    int n = 0;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string name;
        uint32_t code = 0, mode = 0;
        fields >> name >> code >> mode;
        SCOPED_TRACE(name);
        n++;
        const fs::path file = fx / name;
        HTEXT t = text_newdoc();
        ASSERT_EQ(frame_load_file(t, file.c_str(), 0, nullptr), 1);
        EXPECT_EQ(t->code, code);
        EXPECT_EQ(t->newline, mode);
        EXPECT_EQ(t->modified, 0u);
        EXPECT_EQ(content(t), slurp(fx / (name + ".want")));
        const fs::path back = root / ("back_" + name);
        ASSERT_EQ(text_saveas(t, back.c_str()), 1);
        EXPECT_EQ(slurp(back), slurp(file));
        text_free(t);
    }
    EXPECT_EQ(n, 33);
    EXPECT_TRUE(boxes.empty());
}

std::string unhex(const std::string& h) {
    std::string s;
    for (size_t i = 0; i + 1 < h.size(); i += 2) s += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}

// A file of one line end holding stray ends of the other two kinds, in every code: saved
// unedited, cmp finds it unchanged; a line break typed at its end takes the file's own kind.
TEST_F(FrameLoadTest, StrayLineEndsOfOtherKindsSaveBackUnchanged) {
    std::ifstream manifest(fx / "stray_manifest");
    std::string line;
    int n = 0;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string name, tails;
        int mode = 0;
        fields >> name >> mode >> tails;
        SCOPED_TRACE(name);
        n++;
        const fs::path file = fx / name, back = root / ("back_" + name);
        HTEXT t = text_newdoc();
        ASSERT_EQ(frame_load_file(t, file.c_str(), 0, nullptr), 1);
        if (mode >= 0) EXPECT_EQ(int(t->newline), mode);
        ASSERT_EQ(text_saveas(t, back.c_str()), 1);
        const std::string cmp = "cmp -s '" + file.string() + "' '" + back.string() + "'";
        EXPECT_EQ(std::system(cmp.c_str()), 0) << cmp;
        text_setcur(t, text_len(t));
        text_insert(t, "\r\nZ", TI_BYTES | 3);
        ASSERT_EQ(text_saveas(t, back.c_str()), 1);
        std::istringstream each(tails);
        std::string tail;
        for (uint64_t k = 0; k <= t->newline; k++) std::getline(each, tail, ',');
        EXPECT_TRUE(slurp(back) == slurp(file) + unhex(tail));
        text_free(t);
    }
    EXPECT_EQ(n, 54);
}

// 3 MB of EUC-JP lines of 64 bytes: the first MB ends on a line end.
std::string euc_lines(size_t bytes) {
    std::string one;
    for (int i = 0; i < 31; i++) one += "\xC6\xFC";  // 日
    one += "\r\n";
    std::string s;
    while (s.size() < bytes) s += one;
    s.resize(bytes);
    return s;
}

TEST_F(FrameLoadTest, PartialWindowsSampleFirstThenReadTheWindow) {
    // A 10-byte file with a partial request is read whole and keeps no window.
    const fs::path small = root / "small.txt";
    spit(small, "0123456789");
    LOADOPTS o{};
    o.partial_size_mb = 1;
    o.size_low = 10;
    HTEXT t = text_newdoc();
    t->objkind = 1;
    t->proc = recording_proc;
    g_windows.clear();
    ASSERT_EQ(frame_load_file(t, small.c_str(), 0, &o), 1);
    EXPECT_EQ(content(t), "0123456789");
    EXPECT_EQ(t->partwin, nullptr);
    EXPECT_EQ(g_windows, std::vector<uint64_t>{10});

    // 3 MB of EUC-JP with split size 1: 32,768 sampled, then exactly the first MB.
    const fs::path big = root / "big.txt", first = root / "first.txt";
    const std::string euc = euc_lines(3 * 1048576);
    spit(big, euc);
    spit(first, euc.substr(0, 1048576));
    o = LOADOPTS{};
    o.partial_size_mb = 1;
    o.size_low = uint32_t(euc.size());
    g_windows.clear();
    ASSERT_EQ(frame_load_file(t, big.c_str(), 0, &o), 1);
    EXPECT_EQ(t->code, uint32_t(CODE_EUC));
    EXPECT_EQ(t->newline, 0u);
    ASSERT_EQ(g_windows.size(), 2u);
    EXPECT_EQ(g_windows[0], 32768u);
    EXPECT_EQ(g_windows[1], 1048576u);
    ASSERT_NE(t->partwin, nullptr);
    EXPECT_EQ(t->partwin->offset, 0u);
    EXPECT_EQ(t->partwin->len, 1048576u);
    EXPECT_TRUE(content(t) == nkf_sjis("-E", first)) << "the window is not the first MB converted";

    // Raw (binary) mode reads the asked window as it is: no sample, no conversion.
    o = LOADOPTS{};
    o.open_mode = 1;
    o.partial_size_mb = 1;
    o.partial_start_mb = 1;
    o.size_low = uint32_t(euc.size());
    g_windows.clear();
    ASSERT_EQ(frame_load_file(t, big.c_str(), FL_RAW, &o), 1);
    EXPECT_EQ(g_windows, std::vector<uint64_t>{1048576});
    EXPECT_EQ(t->code, 0u);
    EXPECT_TRUE(content(t) == euc.substr(1048576, 1048576));

    // An odd size is sampled with 32,769 bytes, so UTF-16 units stay whole.
    const fs::path odd = root / "odd.txt";
    spit(odd, std::string(40001, 'a'));
    o = LOADOPTS{};
    o.partial_size_mb = 1;
    o.size_low = 40001;
    g_windows.clear();
    ASSERT_EQ(frame_load_file(t, odd.c_str(), 0, &o), 1);
    ASSERT_FALSE(g_windows.empty());
    EXPECT_EQ(g_windows[0], 32769u);
    EXPECT_EQ(content(t).size(), 40001u);
    t->objkind = 0;
    t->proc = nullptr;
    text_free(t);
}

// A document text no one watches yet is converted and given its CR LF breaks in itself, read
// whole or as a window cut at line starts: the bytes are nkf's all the same.
TEST_F(FrameLoadTest, QuietTextsConvertInThemselvesAsNkf) {
    std::string lf = euc_lines(3 * 1048576);
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    lf += "\n";
    const fs::path big = root / "lf.txt";
    spit(big, lf);
    const std::string want = nkf_sjis("-E", big);
    ASSERT_GT(want.size(), lf.size());
    HTEXT t = text_newdoc();
    ASSERT_EQ(frame_load_file(t, big.c_str(), 0, nullptr), 1);
    EXPECT_EQ(t->code, uint32_t(CODE_EUC));
    EXPECT_EQ(t->newline, 2u);
    EXPECT_FALSE(t->modified);
    EXPECT_TRUE(content(t) == want);
    text_free(t);

    LOADOPTS o{};
    o.partial_size_mb = 1;
    o.partial_flags = 1;
    o.size_low = uint32_t(lf.size());
    t = text_newdoc();
    ASSERT_EQ(frame_load_file(t, big.c_str(), 0, &o), 1);
    const std::string got = content(t);
    EXPECT_GT(got.size(), 900000u);
    EXPECT_LT(got.size(), want.size() / 2);
    EXPECT_EQ(got.substr(got.size() - 2), "\r\n");
    EXPECT_TRUE(want.compare(0, got.size(), got) == 0) << "the window is not the first lines converted";
    text_free(t);
}

TEST_F(FrameLoadTest, EdgeCases) {
    const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n";  // 日本語
    const std::string sjis = "\x93\xFA\x96{\x8C\xEA\r\n";
    spit(root / "u.txt", utf8);
    spit(root / "seven.txt", "abc\r\n");
    spit(root / "e.txt", "\xC6\xFC\xCB\xDC\r\n");
    spit(root / "raw.pdf", "%PDF-1.4 \xC6\xFC\n");
    spit(cfg / "idTEST.cfg", "");
    spit(root / "idTEST.cfg", "");

    struct Case {
        const char* what;
        std::function<int(HTEXT)> run;
        uint32_t code;
        std::string text;  // "" and want_any: not checked
        bool any = false;
    };
    auto decode = [](HTEXT t, const fs::path& p, int code, uint32_t typeopt, bool always) {
        if (text_loadfile(t, p.c_str(), 0) != 1) return 0;
        t->typeopt = typeopt;
        t->eolextra = always;
        return frame_decode_loaded(t, code);
    };
    const Case cases[] = {
        {"UTF-8 with a SJIS preference stays UTF-8",
         [&](HTEXT t) { return decode(t, root / "u.txt", -1, 2, false); }, CODE_UTF, sjis},
        {"UTF-8 with a SJIS preference always used is Shift-JIS",
         [&](HTEXT t) { return decode(t, root / "u.txt", -1, 2, true); }, CODE_SJIS, utf8},
        {"7-bit with UNI keeps its code", [&](HTEXT t) { return decode(t, root / "seven.txt", CODE_UNI, 0, false); },
         0, "abc\r\n"},
        {"7-bit with EUC records EUC", [&](HTEXT t) { return decode(t, root / "seven.txt", CODE_EUC, 0, false); },
         CODE_EUC, "abc\r\n"},
        {"raw mode keeps the bytes", [&](HTEXT t) { return frame_load_file(t, (root / "e.txt").c_str(), FL_RAW, nullptr); },
         0, "\xC6\xFC\xCB\xDC\r\n"},
        {".cfg inside the configuration folder",
         [&](HTEXT t) { return frame_load_file(t, (cfg / "idTEST.cfg").c_str(), 0, nullptr); }, CODE_SJISEX, ""},
        {".cfg elsewhere", [&](HTEXT t) { return frame_load_file(t, (root / "idTEST.cfg").c_str(), 0, nullptr); }, 0,
         ""},
        {"a missing file is a new empty text",
         [&](HTEXT t) { return frame_load_file(t, (root / "none.txt").c_str(), 0, nullptr); }, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HTEXT t = text_newdoc();
        EXPECT_EQ(c.run(t), 1);
        EXPECT_EQ(t->code, c.code);
        EXPECT_EQ(content(t), c.text);
        text_free(t);
    }

    // Raw mode leaves a PDF unconverted but still in PDF mode.
    HTEXT t = text_newdoc();
    ASSERT_EQ(frame_load_file(t, (root / "raw.pdf").c_str(), FL_RAW, nullptr), 1);
    EXPECT_EQ(t->dockind, 9u);
    EXPECT_EQ(t->lfmode, 1u);
    EXPECT_EQ(content(t), "%PDF-1.4 \xC6\xFC\n");
    // Without a PDF layer the same file opens read-only as a binary text.
    ASSERT_EQ(frame_load_file(t, (root / "raw.pdf").c_str(), 0, nullptr), 1);
    EXPECT_EQ(t->dockind, 3u);
    EXPECT_EQ(t->lfmode, 0u);
    EXPECT_EQ(tobj_propgetint(t, 846328), 1);

    // A null path: a new document "noname" in the document folder.
    ASSERT_EQ(frame_load_file(t, nullptr, 0, nullptr), 1);
    EXPECT_EQ(t->newfile, 1u);
    ASSERT_NE(t->filename, nullptr);
    EXPECT_EQ(fs::path(t->filename).filename(), "noname");
    EXPECT_TRUE(boxes.empty());

    // A file that exists but cannot be read: the message and 0.
    fs::path locked = root / "locked.txt";
    if (geteuid() == 0) fs::create_directory(locked);  // root reads any file: a folder cannot be read as one
    else spit(locked, "x"), chmod(locked.c_str(), 0);
    EXPECT_EQ(frame_load_file(t, locked.c_str(), 0, nullptr), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(locked.string()), std::string::npos) << boxes[0];
    text_free(t);
}

TEST_F(FrameLoadTest, DamagedTextsAskFirst) {
    cfg_prefs.openf |= 0x1000;
    spit(root / "nul.txt", std::string("ab\0cd\r\n", 7));
    std::string u16 = "\xFF\xFE";
    for (char c : std::string("ab\r\n")) u16 += c, u16 += '\0';
    spit(root / "u16.txt", u16);
    HTEXT t = text_newdoc();
    // The box is answered with cancel: the file is not opened.
    EXPECT_EQ(frame_load_file(t, (root / "nul.txt").c_str(), 0, nullptr), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("nul.txt"), std::string::npos);
    // UTF-16 holds NUL bytes by nature: no question.
    EXPECT_EQ(frame_load_file(t, (root / "u16.txt").c_str(), 0, nullptr), 1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(content(t), "ab\r\n");
    // Without the option nothing is asked.
    cfg_prefs.openf &= ~0x1000u;
    EXPECT_EQ(frame_load_file(t, (root / "nul.txt").c_str(), 0, nullptr), 1);
    EXPECT_EQ(boxes.size(), 1u);
    text_free(t);
}

}  // namespace
