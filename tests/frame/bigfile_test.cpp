// The size check before a load: which files ask, the dialog's items and choices, the refusals
// that show the dialog again, what each answer writes into the load options, the previous
// window of the same file, the missing-file question; then a 3 MiB Shift-JIS file opened in
// windows, checked against dd and iconv and against a small model of the line cut.
#include "frame/bigfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "cp932.h"
#include "frame/editframe.h"
#include "frame/filerec.h"
#include "frame/frameopen.h"
#include "frame/framelist.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/base/tmphome.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "ui/tab.h"
#include "view/dizaro.h"
#include "view/viewlist.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

constexpr uint64_t MB = 1048576, GB = uint64_t(1) << 30;

HVIEW dialog_list() {
    HWND d = dlg_modal_owner();
    HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    HWND l = pane ? GetDlgItem(pane, PROPDLG_ID_LIST) : nullptr;
    return l ? l->view : nullptr;
}

void button_rows(HWND w, std::vector<HWND>& out) {
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->view && c->view->kind == DLG_KIND_BAR) out.push_back(c);
        button_rows(c, out);
    }
}

// What one showing of the dialog saw, and how it is answered: values set first, then a
// button (1 OK, 0 cancel, else an extra button's id).
struct Answer {
    std::vector<std::pair<uint32_t, int32_t>> set;
    int button = 1;
};

class BigFileTest : public LiveUiTest {
protected:
    fs::path root;
    std::vector<std::string> boxes;
    std::vector<std::string> shown;  // the dialog's list text at each showing (UTF-8)
    EDITFRAME* frame = nullptr;
    ENVOPTS saved{};

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("big");
        ASSERT_FALSE(root.empty());
        saved = cfg_prefs;
        cfg_prefs.chkbig = 0;
        cfg_prefs.chknew = 0;
        msgbox_capture(&boxes);
        frame_set_pending_placement(nullptr);
        frame = frame_create(FK_DOCUMENT);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        cfg_prefs = saved;
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    // A file of the size whose head is lines of text (the rest, if any, a hole).
    std::string file(const std::string& name, uint64_t size, int lf_in_head = 1000) {
        const fs::path p = root / name;
        std::string head;
        for (int i = 0; head.size() < 16000 && i < lf_in_head; i++) head += "line of text " + std::to_string(i) + "\n";
        while (head.size() < 16000) head += 'x';
        if (head.size() > size) head.resize(size_t(size));
        std::ofstream(p, std::ios::binary) << head;
        fs::resize_file(p, size);
        return p.string();
    }
    void script(const std::vector<Answer>& answers) {
        for (const Answer& a : answers) {
            pf::headless()->modalStep(
                [this, a] {
                    HVIEW l = dialog_list();
                    ASSERT_NE(l, nullptr);
                    shown.push_back(testcp932::to_utf8(std::string(text_cstr(l->text), size_t(text_len(l->text)))));
                    for (auto [id, v] : a.set) EXPECT_EQ(prop_set_int(l, id, v), 1) << id;
                },
                20);
            const int b = a.button;
            pf::headless()->modalStep(
                [b] {
                    if (b == 1) EXPECT_TRUE(pf::headless()->key("Return"));
                    else if (b == 0) EXPECT_TRUE(pf::headless()->key("Escape"));
                    else {
                        std::vector<HWND> rows;
                        if (HWND d = dlg_modal_owner()) button_rows(d, rows);
                        for (HWND r : rows) SendMessage(r, WM_VIEWOP, LIST_OP_PICK, int64_t(b));
                    }
                },
                20);
        }
    }
    static bool has(const std::string& list, const char* what) { return list.find(what) != std::string::npos; }
};

TEST_F(BigFileTest, WhichFilesAskAndWhatTheAnswersWrite) {
    struct Case {
        const char* name;
        uint64_t size;
        int lf;                      // line feeds in the head
        int32_t threshold;           // cfg_prefs.chkbig
        std::vector<Answer> answers; // empty: no dialog
        int result;
        std::vector<std::string> want_boxes;
        uint16_t mode;
        uint8_t split, pflags;
        uint32_t start;
    };
    const std::string too_big = testcp932::to_utf8(
        "1GB\x82\xF0\x92\xB4\x82\xA6\x82\xE9\x83t\x83@\x83\x43\x83\x8B\x82\xCD\x81\x41\x95\x94\x95\xAA\x93\xC7\x82\xDD"
        "\x8D\x9E\x82\xDD\x82\xF0\x82\xB2\x8Eg\x97p\x82\xAD\x82\xBE\x82\xB3\x82\xA2");
    const std::vector<Case> cases = {
        {"five.txt", 5 * MB, 1000, 0, {{{}, 1}}, 1, {}, 0, 5, 1, 0},
        {"under.txt", 5 * MB - 1, 1000, 0, {}, 1, {}, 0, 0, 0, 0},
        {"under-long.txt", 5 * MB - 1, 9, 0, {{{}, BIG_ALL}}, BIG_ALL, {}, 0, 0, 0, 0},
        {"para.txt", 300000, 9, 0, {{{}, 1}}, BIG_ALL, {}, 0, 0, 0, 0},
        {"para10.txt", 300000, 10, 0, {}, 1, {}, 0, 0, 0, 0},
        {"edge.txt", 256000, 0, 0, {}, 1, {}, 0, 0, 0, 0},
        {"zero-setting.txt", 100, 1000, -1, {{{}, 1}}, BIG_ALL, {}, 0, 0, 0, 0},
        {"big.pdf", 6 * MB, 0, -1, {}, 1, {}, 0, 0, 0, 0},
        {"cancel.txt", 6 * MB, 1000, 0, {{{}, 0}}, 0, {}, 0, 0, 0, 0},
        {"one-gb.txt", GB, 1000, 0, {{{}, BIG_ALL}, {{}, 0}}, 0, {too_big}, 0, 0, 0, 0},
        {"under-gb.txt", GB - 1, 1000, 0, {{{}, BIG_ALL}}, BIG_ALL, {}, 0, 0, 0, 0},
        {"window.txt", 6 * MB, 1000, 0, {{{{BIG_OFFSET, 2}, {BIG_SPLIT, 3}, {BIG_LF, 0}}, 1}}, 1, {}, 0, 3, 0, 2},
        {"binary.txt", 6 * MB, 1000, 0, {{{{BIG_MODE, 1}}, BIG_ALL}}, BIG_ALL, {}, 1, 0, 0, 0},
        // A record size below 2 and a window past the end ask again with the user's values.
        {"record.txt", 6 * MB, 1000, 0, {{{{BIG_MODE, 2}, {BIG_RECORD, 1}}, 1}, {{{BIG_RECORD, 40}}, 1}}, 1,
         {testcp932::to_utf8("\x83\x8C\x83R\x81[\x83h\x83T\x83""C\x83Y\x82\xC9""2\x88\xC8\x8F\xE3\x82\xF0\x8Ew\x92\xE8"
                             "\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2")},
         40, 5, 1, 0},
        {"past-end.txt", 6 * MB, 1000, 0, {{{{BIG_OFFSET, 6}}, 1}, {{{BIG_OFFSET, 5}}, 1}}, 1, {}, 0, 5, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.name, c.size, c.lf);
        cfg_prefs.chkbig = c.threshold;
        boxes.clear();
        shown.clear();
        script(c.answers);
        LOADOPTS o{};
        EXPECT_EQ(frame_check_big_file(frame, p.c_str(), &o), c.result);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        EXPECT_EQ(shown.size(), c.answers.size());
        std::vector<std::string> got;
        for (const std::string& b : boxes) got.push_back(testcp932::to_utf8(b));
        EXPECT_EQ(got, c.want_boxes);
        EXPECT_EQ((uint64_t(o.size_high) << 32) | o.size_low, c.name == std::string("big.pdf") ? 0 : c.size);
        EXPECT_EQ(o.open_mode, c.mode);
        EXPECT_EQ(o.partial_size_mb, c.split);
        EXPECT_EQ(o.partial_flags, c.pflags);
        EXPECT_EQ(o.partial_start_mb, c.start);
        if (!shown.empty()) {
            const bool small = c.size < MB, longpara = c.lf < 10;
            EXPECT_EQ(has(shown[0], "OFFSET"), !small) << shown[0];
            EXPECT_EQ(has(shown[0], "SPLIT"), !small);
            EXPECT_EQ(has(shown[0], "段落が長いファイル"), longpara);
            EXPECT_EQ(has(shown[0], "巨大ファイル"), !longpara);
            EXPECT_TRUE(has(shown[0], "RECORD"));
        }
        std::error_code ec;
        fs::remove(p, ec);
    }
}

TEST_F(BigFileTest, ChoicesOfTheWindow) {
    EXPECT_EQ(bigfile_offset_choices(3 * MB), "0,1,2,3");
    EXPECT_EQ(bigfile_offset_choices(20 * MB), "0,2,4,6,8,10,12,14,16,18,20");
    EXPECT_EQ(bigfile_offset_choices(100), "0");
    struct Case {
        uint64_t size;
        uint32_t prev;
        const char* want;
        uint32_t def;
    } cases[] = {
        {3 * MB, 0, "1:1,2:2,3:3", 3},
        {100, 0, "1:1", 1},
        {25 * MB, 0, "1:1,2:2,3:3,4:4,5:5,10:10,20:20", 10},
        {8 * MB, 0, "1:1,2:2,3:3,4:4,5:5", 5},
        {500 * MB, 0, "1:1,2:2,3:3,4:4,5:5,10:10,20:20,30:30,40:40,50:50,60:60,70:70,80:80,90:90,100:100", 10},
        {25 * MB, 7, "1:1,2:2,3:3,4:4,5:5,10:10,20:20,7:7", 7},
        {25 * MB, 20, "1:1,2:2,3:3,4:4,5:5,10:10,20:20", 20},
    };
    for (const Case& c : cases) {
        uint32_t def = 0;
        EXPECT_EQ(bigfile_split_choices(c.size, c.prev, &def), c.want) << c.size;
        EXPECT_EQ(def, c.def) << c.size;
    }
    EXPECT_EQ(bigfile_size_text(uint64_t(5) << 32), "20 GB");
    EXPECT_EQ(bigfile_size_text(3 * MB), "3.00 MB");
    EXPECT_EQ(bigfile_size_text(1000), "1000 Bytes");
}

TEST_F(BigFileTest, TheDialogOfAThreeMegabyteFile) {
    const std::string p = file("three.txt", 3 * MB);
    cfg_prefs.chkbig = 2;
    script({{{}, 0}});
    LOADOPTS o{};
    EXPECT_EQ(frame_check_big_file(frame, p.c_str(), &o), 0);
    ASSERT_EQ(shown.size(), 1u);
    // The items as the list holds them: value, unit and choices.
    EXPECT_TRUE(has(shown[0], "(&O)\t0\tMB\tlist:0,1,2,3")) << shown[0];
    EXPECT_TRUE(has(shown[0], "(&S)\t3\tMB\tlist:1:1,2:2,3:3")) << shown[0];
    EXPECT_TRUE(IsWindowVisible(frame->window));  // the dialog has its owner on screen
}

// The dialog of a 6 MiB file as the headless window system paints it (looked at by eye).
TEST_F(BigFileTest, TheDialogOfASixMegabyteFilePaints) {
    const std::string p = file("six.txt", 6 * MB);
    const std::string png = std::string(VV_BINARY_DIR) + "/bigfile-dialog-headless.png";
    bool painted = false;
    pf::headless()->modalStep([] {}, 300);  // the list lays itself out and paints
    pf::headless()->modalStep(
        [&] {
            HWND d = dlg_modal_owner();
            ASSERT_NE(d, nullptr);
            ASSERT_NE(d->nswindow, nullptr);
            painted = pf::headless()->screenshot(*d->nswindow, png);
        },
        50);
    pf::headless()->modalStep([] { pf::headless()->key("Escape"); }, 20);
    LOADOPTS o{};
    EXPECT_EQ(frame_check_big_file(frame, p.c_str(), &o), 0);
    EXPECT_TRUE(painted);
    std::printf("screenshot: %s\n", png.c_str());
}

TEST_F(BigFileTest, AMissingFileAsksOnlyWhenTheSettingSaysSo) {
    const std::string p = (root / "missing.txt").string();
    LOADOPTS o{};
    EXPECT_EQ(frame_check_big_file(frame, p.c_str(), &o), 1);
    EXPECT_TRUE(boxes.empty());
    cfg_prefs.chknew = 1;
    EXPECT_EQ(frame_check_big_file(frame, "RC://help", &o), 1);
    EXPECT_TRUE(boxes.empty());
    // A captured yes/no box counts as cancelled: not opened.
    EXPECT_EQ(frame_check_big_file(frame, p.c_str(), &o), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(testcp932::to_utf8(boxes[0]), p + "\r\n存在しないファイルです。\r\n開きますか？");
}

}  // namespace

namespace {

std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string lf_only(std::string s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); i++)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

// A 3 MiB Shift-JIS file of 51-byte lines: 20 two-byte characters, ten digits and LF, so that
// the MiB boundaries fall on character starts inside lines.
class BigFileWindow : public BigFileTest {
protected:
    std::string path;
    void SetUp() override {
        BigFileTest::SetUp();
        cfg_prefs.chkbig = 2;
        const std::string kanji = testcp932::from_utf8("日本語の長い文章を部分読み込みで開くテストです。");
        std::string line = kanji.substr(0, 40) + "0123456789\n";
        ASSERT_EQ(line.size(), 51u);
        std::string all;
        while (all.size() < 3 * MB) all += line;
        all.resize(3 * MB);
        path = (root / "sjis3.txt").string();
        std::ofstream(path, std::ios::binary) << all;
    }
    // Opens the file with the window answered; the loaded text as UTF-8 with LF line ends.
    std::string open_window(int32_t offset, int32_t split, int32_t lf, HWND* frame_out = nullptr) {
        script({{{{BIG_OFFSET, offset}, {BIG_SPLIT, split}, {BIG_LF, lf}}, 1}});
        HWND w = frame_open_text(path.c_str(), 0, frame->window, nullptr);
        EXPECT_EQ(w, frame->window);
        HWND tab = reinterpret_cast<HWND>(tab_op(GetDlgItem(frame->window, ID_TABPANE), TABOP_FIRST));
        HVIEW v = tab ? tab_view(tab) : nullptr;
        if (!v) return "<no view>";
        if (frame_out) *frame_out = tab;
        return lf_only(testcp932::to_utf8(std::string(text_cstr(v->text), size_t(text_len(v->text)))));
    }
};

TEST_F(BigFileWindow, OneMegabyteAtOneEqualsDdThroughIconv) {
    const std::string got = open_window(1, 1, 0);
    const std::string want = run("dd if='" + path + "' bs=1M skip=1 count=1 2>/dev/null | iconv -f CP932 -t UTF-8");
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << got.substr(0, 120);
}

TEST_F(BigFileWindow, CutAtLineEndsAsTheModelCuts) {
    HWND tab = nullptr;
    const std::string got = open_window(1, 1, 1, &tab);
    // The model: both edges go back to the start of the line that holds them.
    const std::string model =
        "import sys\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "M = 1 << 20\n"
        "def back(p):\n"
        "    i = d.rfind(b'\\n', max(0, p - 8192), p)\n"
        "    return p if i < 0 else i + 1\n"
        "s, e = back(M), back(2 * M)\n"
        "sys.stdout.write(d[s:e].decode('cp932'))\n";
    const fs::path script_path = root / "cut.py";
    std::ofstream(script_path) << model;
    const std::string want = run("python3 '" + script_path.string() + "' '" + path + "'");
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << got.substr(0, 120);
    EXPECT_EQ(got.back(), '\n');

    // The per-file record keeps the window; the next open proposes it.
    HVIEW v = tab_view(tab);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(filerec_state(v, FRS_SAVE, frame), 1);
    shown.clear();
    script({{{}, 0}});
    LOADOPTS o{};
    EXPECT_EQ(frame_check_big_file(frame, path.c_str(), &o), 0);
    ASSERT_EQ(shown.size(), 1u);
    // The window began at the line start before 1 MiB (1,048,576 = 51 x 20,560 + 16), so its
    // start in whole MiB is 0; its exact edges come back as the previous window.
    EXPECT_TRUE(has(shown[0], "(&O)\t0\tMB")) << shown[0];
    EXPECT_TRUE(has(shown[0], "(&S)\t1\tMB")) << shown[0];
    EXPECT_EQ(o.cont_flags & 1, 1);
    EXPECT_EQ(o.prev_start, 1048560u);
    EXPECT_EQ(o.prev_size, 2097120u - 1048560u);
}

}  // namespace
