// Backup generations end to end on real files: the test makes the frame's calls (open,
// span, edits, saves, auto-saves, close) and reads the archives with Python's walker of
// local headers (tests/html/zip_oracle.py), since backup archives have no directory.
#include "text/bk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <set>
#include <vector>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "text/workdir.h"
#include "html/zip.h"
#include "platform/headless.h"
#include "text/load.h"
#include "text/save.h"
#include "text/textadd.h"
#include "text/undo.h"
#include "text/textutil.h"
#include "tests/ui/dlganswer.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "ui/bkhist.h"
#include "ui/dlg.h"
#include "view/dizaro.h"
#include "ui/window.h"
#include "tests/shell.h"

namespace fs = std::filesystem;

namespace {

struct Walked {
    std::string name;
    long size = -1;  // the extra's size, -1 without the extra
    bool crc_ok = false;
};

std::string shell(const std::string& cmd) { return testshell::output(cmd); }

std::string json_str(const std::string& line, const std::string& key) {
    size_t i = line.find("\"" + key + "\": \"");
    if (i == std::string::npos) return {};
    i += key.size() + 5;
    return line.substr(i, line.find('"', i) - i);
}

// The members of a backup archive as Python reads its local headers.
std::vector<Walked> walk(const fs::path& p) {
    std::vector<Walked> v;
    std::string out = shell("python3 " VV_TEST_DATA "/../html/zip_oracle.py walk '" + p.string() + "'");
    size_t i = 0;
    while (i < out.size()) {
        size_t e = out.find('\n', i);
        std::string line = out.substr(i, e - i);
        i = e == std::string::npos ? out.size() : e + 1;
        if (line.find("\"name\"") == std::string::npos) continue;
        Walked w;
        w.name = json_str(line, "name");
        w.crc_ok = line.find("\"crc_ok\": true") != std::string::npos;
        size_t x = line.find("\"extra\": [");
        if (x != std::string::npos) w.size = atol(line.c_str() + x + 10);
        v.push_back(w);
    }
    return v;
}

std::vector<std::string> names(const std::vector<Walked>& v) {
    std::vector<std::string> n;
    for (const Walked& w : v) n.push_back(w.name);
    return n;
}

class BkTest : public TempConfigTest {
protected:
    fs::path docs;
    fs::path file;
    HTEXT doc = nullptr;
    std::optional<dlganswer::Live> live;  // the history dialog takes its keys

    void SetUp() override {
        TempConfigTest::SetUp();
        if (HasFatalFailure()) return;
        live.emplace();
        win_trace_clear();
        docs = root / "docs";
        fs::create_directories(docs);
        file = docs / "memo.txt";
        std::ofstream(file, std::ios::binary) << "first line\r\nsecond line\r\n";
        pf::headless()->advance(1000);
    }
    void TearDown() override {
        close();
        live.reset();
        TempConfigTest::TearDown();
    }
    // What the frame does for a document it shows.
    void open() {
        doc = text_newbigdoc();
        ASSERT_EQ(text_loadfile(doc, file.c_str(), TL_TRACKTIME), 1);
        doc->modified = 0;
        ASSERT_TRUE(undo_new(doc));
        doc->savemsgs = 1;
        bk_beginspan(doc);
        bk_start(doc);
        folder();
    }
    void close() {
        if (!doc) return;
        bk_endspan(doc);
        text_free(doc);
        doc = nullptr;
    }
    void type(int64_t at, const std::string& s) {
        for (size_t i = 0; i < s.size(); i++) {
            undo_group(doc, 0);
            text_setcur(doc, at + static_cast<int64_t>(i));
            text_insert(doc, s.data() + i, TI_BYTES | 1);
            undo_group(doc, 1);
        }
    }
    void save() {
        pf::headless()->advance(1000);
        ASSERT_EQ(text_save(doc), 1);
    }
    fs::path dir;  // the backup folder, known once a document was open
    fs::path folder() {
        if (doc) {
            HTEXT f = bk_folder(doc, nullptr);
            dir = tcontent(f);
            text_free(f);
        }
        return dir;
    }
    fs::path archive() { return folder() / "memo.txt.bk"; }
};

// Saves append "flow" members holding the edits; a save without an edit appends nothing.
TEST_F(BkTest, SavesAppendFlowMembers) {
    open();
    ASSERT_TRUE(fs::exists(archive()));
    EXPECT_EQ(names(walk(archive())), std::vector<std::string>{"file:memo.txt"});
    for (int i = 0; i < 3; i++) {
        type(0, "ab" + std::to_string(i));
        save();
    }
    save();
    std::vector<Walked> w = walk(archive());
    EXPECT_EQ(names(w), (std::vector<std::string>{"file:memo.txt", "flow", "flow", "flow"}));
    for (const Walked& m : w) EXPECT_TRUE(m.crc_ok) << m.name;
    // "flow" records the document's length as saved.
    EXPECT_EQ(w[1].size, 25 + 3);
    EXPECT_EQ(w[3].size, 25 + 9);
    EXPECT_EQ(w[0].size, 25);
}

// A window of a file opened in part keeps no archive: its first member would be the whole file.
TEST_F(BkTest, APartialWindowKeepsNoArchive) {
    doc = text_newbigdoc();
    auto* w = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
    ASSERT_TRUE(w);
    w->len = 5;
    doc->partwin = w;
    ASSERT_EQ(text_loadfile(doc, file.c_str(), TL_TRACKTIME), 1);
    ASSERT_TRUE(doc->partwin);
    doc->modified = 0;
    ASSERT_TRUE(undo_new(doc));
    doc->savemsgs = 1;
    bk_beginspan(doc);
    EXPECT_EQ(bk_start(doc), 0);
    type(0, "ab");
    EXPECT_FALSE(fs::exists(archive()));
}

// Auto-saves replace each other, at most once per 100 ms; the next save replaces the last.
TEST_F(BkTest, AutoSaveReplacedBySave) {
    open();
    type(0, "x");
    pf::headless()->advance(200);
    EXPECT_EQ(bk_autosave(doc), 1);
    type(1, "y");
    pf::headless()->advance(50);
    EXPECT_EQ(bk_autosave(doc), 0);  // too soon
    pf::headless()->advance(100);
    EXPECT_EQ(bk_autosave(doc), 1);
    pf::headless()->advance(200);
    EXPECT_EQ(bk_autosave(doc), 0);  // the log did not grow
    EXPECT_EQ(names(walk(archive())), (std::vector<std::string>{"file:memo.txt", "asave"}));
    save();
    EXPECT_EQ(names(walk(archive())), (std::vector<std::string>{"file:memo.txt", "flow"}));
}

// Closing with unsaved edits appends "leaf:trunc"; closing without any deletes an empty archive.
TEST_F(BkTest, CloseWithUnsavedEdits) {
    open();
    type(0, "zz");
    close();
    EXPECT_EQ(names(walk(archive())), (std::vector<std::string>{"file:memo.txt", "leaf:trunc"}));
}

// A reopening that finds the recorded size different traces the left-over backup and
// moves the archive to generation 1; a changed file time gives the edited-outside message.
TEST_F(BkTest, ReopenChecksLastMember) {
    open();
    type(0, "zz");
    close();
    fs::path a = archive();
    std::string before = slurp(a);
    // Another size with the same file time.
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    std::ofstream(file, std::ios::binary | std::ios::app) << "more\r\n";
    struct utimbuf ut = {st.st_atime, st.st_mtime};
    utime(file.c_str(), &ut);
    win_trace_clear();
    open();
    // 自動保存のバックアップが残っています。
    std::string left = "\x8E\xA9\x93\xAE\x95\xDB\x91\xB6\x82\xCC\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x82\xAA\x8E"
                       "c\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";
    std::string tr = win_trace_contents();
    EXPECT_NE(tr.find(left + file.string()), std::string::npos) << tr;
    EXPECT_EQ(slurp(folder() / "memo.txt.1.bk"), before);
    // The new archive got its first member again from the file as it is now.
    EXPECT_EQ(names(walk(a)), std::vector<std::string>{"file:memo.txt"});
    close();

    // Another program touches the file.
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    ut = {st.st_atime, st.st_mtime + 100};
    utime(file.c_str(), &ut);
    win_trace_clear();
    open();
    // ファイルが他のツールで編集されています
    std::string edited = "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xBC\x82\xCC\x83" "c\x81[\x83\x8B\x82\xC5\x95\xD2\x8FW"
                         "\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 ";
    tr = win_trace_contents();
    EXPECT_NE(tr.find(edited + file.string()), std::string::npos) << tr;
    EXPECT_TRUE(fs::exists(folder() / "memo.txt.2.bk"));
}

// A left-over auto-save is renamed "leaf:asave" and reported when the document opens.
TEST_F(BkTest, LeftOverAutoSave) {
    open();
    type(0, "q");
    pf::headless()->advance(200);
    ASSERT_EQ(bk_autosave(doc), 1);
    // The process ends without closing: nothing more is written.
    text_free(doc);
    doc = nullptr;
    win_trace_clear();
    open();
    // 自動保存のバックアップが残っています
    std::string left = "\x8E\xA9\x93\xAE\x95\xDB\x91\xB6\x82\xCC\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x82\xAA\x8E"
                       "c\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7 ";
    EXPECT_NE(win_trace_contents().find(left + file.string()), std::string::npos) << win_trace_contents();
    EXPECT_EQ(names(walk(archive())), (std::vector<std::string>{"file:memo.txt", "leaf:asave"}));
}

// Pruning keeps generations 1 to 100 in their order.
TEST_F(BkTest, PruneTo100Generations) {
    open();
    fs::path f = folder();
    for (int g = 1; g <= 101; g++) std::ofstream(f / ("memo.txt." + std::to_string(g) + ".bk")) << g;
    std::ofstream(f / "memo.txt.x.bk") << "no number";
    EXPECT_EQ(bk_cleanup(doc, 0), 101);
    EXPECT_EQ(bk_cleanup(doc, 1), 100);
    EXPECT_FALSE(fs::exists(f / "memo.txt.101.bk"));
    for (int g = 1; g <= 100; g++) EXPECT_EQ(slurp(f / ("memo.txt." + std::to_string(g) + ".bk")), std::to_string(g + 1));
    EXPECT_TRUE(fs::exists(f / "memo.txt.x.bk"));
    EXPECT_EQ(bk_gennum("memo.txt.12.bk"), 12);
    EXPECT_EQ(bk_gennum("memo.txt.bk"), 0);
}

// A log with its error bit writes nothing and says why.
TEST_F(BkTest, ErrorBitRefusesMembers) {
    open();
    type(0, "e");
    doc->undo->state |= UNDO_ERROR;
    win_trace_clear();
    save();
    EXPECT_NE(win_trace_contents().find("\x83" "A\x83\x93\x83h\x83" "D\x83o\x83" "b\x83t\x83@"), std::string::npos);
    EXPECT_EQ(names(walk(archive())), std::vector<std::string>{"file:memo.txt"});
}

// Every member line shows the text as it stood there: a "flow" line the state before its
// records, an "asave" or "leaf" line the state after them; NEXT steps through a "flow".
TEST_F(BkTest, HistoryShowsEveryState) {
    open();
    std::vector<std::string> saved{tcontent(doc)};
    for (int i = 0; i < 3; i++) {
        type(text_len(doc), "v" + std::to_string(i) + " w");
        save();
        saved.push_back(tcontent(doc));
    }
    type(0, "tail");
    pf::headless()->advance(200);
    ASSERT_EQ(bk_autosave(doc), 1);
    std::string asaved = tcontent(doc);
    type(0, "!");  // after the auto-save: only ".now" shows it

    BKHIST h;
    ASSERT_EQ(bk_history_begin(&h, doc, nullptr, 0), 1);
    EXPECT_EQ(tcontent(h.list), ".memo.txt.bk\r\n.now\r\n");
    ASSERT_EQ(bk_history_show(&h, 1), 1);
    EXPECT_EQ(tcontent(h.list), ".memo.txt.bk\r\nflow\r\nflow\r\nflow\r\nasave\r\n.now\r\n");
    EXPECT_EQ(tcontent(h.preview), saved[0]);
    for (int k = 1; k <= 3; k++) {
        ASSERT_EQ(bk_history_show(&h, 1 + k), 1);
        EXPECT_EQ(tcontent(h.preview), saved[size_t(k - 1)]) << k;
    }
    ASSERT_EQ(bk_history_show(&h, 5), 1);
    EXPECT_EQ(tcontent(h.preview), asaved);
    ASSERT_EQ(bk_history_show(&h, 6), 1);
    EXPECT_EQ(tcontent(h.preview), tcontent(doc));
    // The second "flow": NEXT to its end gives the next saved state, PREV goes back.
    ASSERT_EQ(bk_history_show(&h, 3), 1);
    for (int i = 0; i < 10; i++) EXPECT_EQ(bk_history_command(&h, id_pack("NEXT")), 0);
    EXPECT_EQ(tcontent(h.preview), saved[2]);
    for (int i = 0; i < 10; i++) bk_history_command(&h, id_pack("PREV"));
    EXPECT_EQ(tcontent(h.preview), saved[1]);
    bk_history_end(&h);
    EXPECT_TRUE(doc->undo->log);
    EXPECT_FALSE(doc->undo->histtext);
}

// The dialog answered through its keys and buttons: SAVE of an older state makes it the document's
// content and starts a new generation; ASAVE without such members finds nothing.
TEST_F(BkTest, HistoryDialogSave) {
    open();
    std::string first = tcontent(doc);
    type(0, "new ");
    save();
    // The preview below the list follows its caret: ".now" shows the document as it stands.
    // Over the list and over the preview stands its caption; the buttons carry their help texts.
    std::string shown, row;
    std::vector<std::string> labels;
    bool above = true;
    auto look = [&] {
        HWND pane = GetDlgItem(dlg_modal_owner(), 30000);
        HWND pv = pane ? GetDlgItem(pane, 30201) : nullptr;
        shown = pv && pv->view ? tcontent(pv->view->text) : "<no preview>";
        HWND rw = pane ? GetDlgItem(pane, DLG_ID_OKROW) : nullptr;
        row = rw && rw->view ? tcontent(rw->view->text) : "";
        for (HWND c = pane ? GetWindow(pane, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (c->id != DLG_ID_LABEL || !c->view) continue;
            labels.push_back(tcontent(c->view->text));
            // The caption's bottom is above the top of the part made after it.
            RECT lr{}, nr{};
            GetWindowRect(c, &lr);
            HWND next = GetDlgItem(pane, labels.size() == 1 ? 30200 : 30201);
            if (next) GetWindowRect(next, &nr);
            above = above && next && lr.bottom <= nr.top;
        }
    };
    const std::string now = tcontent(doc);
    dlganswer::button(id_pack("ASAVE"));
    dlganswer::keys({"Down", "Down"});
    dlganswer::step(look);
    dlganswer::keys({"Up"});  // the "flow" line: the state before the save
    dlganswer::button(id_pack("SAVE"));
    EXPECT_EQ(bk_history(doc, reinterpret_cast<HVIEW>(1), 0), 1);
    EXPECT_EQ(shown, now);
    // バックアップファイル／世代一覧(&L) and テキスト(&T)
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "1\t\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x83t\x83\x40\x83" "C\x83\x8B\x81\x5E\x90\xA2\x91\xE3\x88\xEA\x97\x97(&L)\n",
                          "1\t\x83" "e\x83L\x83X\x83g(&T)\n"}));
    EXPECT_TRUE(above);
    // 世代の末尾へ(&E) with バックアップファイルの末尾の世代へジャンプ, アンドゥ(&P) with 1つ前の...
    EXPECT_NE(row.find("LAST\t\x90\xA2\x91\xE3\x82\xCC\x96\x96\x94\xF6\x82\xD6(&E)\t\x83o\x83"), std::string::npos) << row;
    EXPECT_NE(row.find("\nPREV\t\x83" "A\x83\x93\x83h\x83" "D(&P)\t1\x82\xC2"), std::string::npos) << row;
    EXPECT_EQ(tcontent(doc), first);
    EXPECT_TRUE(doc->undo->log);
    EXPECT_TRUE(fs::exists(folder() / "memo.txt.1.bk"));
    // A text without undo state has no history.
    HTEXT plain = text_newdoc();
    EXPECT_EQ(bk_history(plain, nullptr, 0), 0);
    text_free(plain);
}

// With undo past the save: a new edit after undoing below the saved state writes no "leaf"
// line, since its records would replay onto a state they never followed.
TEST_F(BkTest, NoLeafLineFromAStateTheLogLeft) {
    std::ofstream(file, std::ios::binary) << "first";
    open();
    doc->b48 = 1;
    type(0, "X");
    save();
    type(0, "Y");
    ASSERT_EQ(undo_steptext(doc, nullptr, 0), 1);
    ASSERT_EQ(undo_steptext(doc, nullptr, 0), 1);
    ASSERT_EQ(tcontent(doc), "first");
    type(0, "Z");
    ASSERT_EQ(undo_steptext(doc, nullptr, 0), 1);
    type(0, "W");
    ASSERT_EQ(tcontent(doc), "Wfirst");
    BKHIST h;
    ASSERT_EQ(bk_history_begin(&h, doc, nullptr, 0), 1);
    ASSERT_EQ(bk_history_show(&h, 1), 1);
    std::string list = tcontent(h.list);
    std::vector<std::string> lines;  // shown from line 1
    for (size_t i = 0, e; (e = list.find("\r\n", i)) != std::string::npos; i = e + 2) lines.push_back(list.substr(i, e - i));
    const std::set<std::string> states = {"first", "Xfirst", "YXfirst", "Zfirst", "Wfirst"};
    for (size_t n = 1; n + 1 < lines.size(); n++) {
        if (lines[n].rfind("leaf", 0) != 0) continue;
        ASSERT_EQ(bk_history_show(&h, int(n) + 1), 1);
        EXPECT_TRUE(states.count(tcontent(h.preview))) << lines[n] << " shows " << tcontent(h.preview);
    }
    bk_history_end(&h);
}

// Saves go on being recorded after the archive rolls over to a new generation.
TEST_F(BkTest, SavesAfterARolloverAreRecorded) {
    open();
    std::string block(1'500'000, 'a');
    uint32_t seed = 1;
    for (int i = 0; i < 10; i++) {
        for (char& c : block) c = char('a' + (seed = seed * 1103515245u + 12345u) % 26);
        text_setcur(doc, 0);
        text_delete(doc, text_len(doc));
        text_insert(doc, block.data(), TI_BYTES | uint32_t(block.size()));
        save();
    }
    ASSERT_TRUE(fs::exists(folder() / "memo.txt.1.bk"));
    std::vector<Walked> w = walk(archive());
    ASSERT_FALSE(w.empty()) << "the archive after the rollover holds nothing";
    EXPECT_EQ(w[0].name, "file:memo.txt");
    EXPECT_GE(w.size(), 2u);
    for (const Walked& m : w) EXPECT_TRUE(m.crc_ok) << m.name;
}

}  // namespace
