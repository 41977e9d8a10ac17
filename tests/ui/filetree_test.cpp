// Tree copy and delete against cp -r and diff -r, with the questions answered through the headless
// platform's alerts; links to folders; the Esc abort through the key-state seam; the panel record
// and the filter descriptions.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "base/cfgfixture.h"
#include "host/shell.h"
#include "platform/headless.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/filetree.h"
#include "ui/framerec.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

namespace fs = std::filesystem;

// Buttons of the question, in the order shown.
enum { YES = 0, NO = 1, ALL = 2, CANCEL = 3 };

const char kJapanese[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";  // 日本語.txt
const char kDeep[] = "\xE6\xB7\xB1\xE3\x81\x84";                       // 深い

void write(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

class FileTree : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        cfg_sys_reset();
        win_trace_clear();
        ctx = rec_new();
        src = root / "src";
        write(src / "a.txt", "alpha");
        write(src / kJapanese, "\x93\xFA\x96\x7B");
        write(src / "sub" / "b.txt", "beta");
        write(src / "sub" / kDeep / "c.txt", "gamma");
        write(src / "ro.txt", "read only");
        fs::permissions(src / "ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::create_directories(src / "empty");
    }
    void TearDown() override {
        key_set_state_proc(nullptr);
        text_free(ctx);
        std::error_code ec;
        fs::permissions(src / "ro.txt", fs::perms::owner_all, ec);
        TempConfigTest::TearDown();
    }
    int count() { return rec_getint(ctx, FT_COUNT); }
    const std::vector<pf::Alert>& h_alerts() { return pf::headless()->alertsShown(); }
    static std::string mac_utf8(HTEXT t) { return mac_utf8_of(text_cstr(t), text_len(t)); }
    int copy(const fs::path& from, const fs::path& to) { return file_tree_copy(from.c_str(), to.c_str(), ctx); }
    bool same(const fs::path& a, const fs::path& b) { return sh("diff -r " + q(a) + " " + q(b) + " >/dev/null") == 0; }

    HTEXT ctx = nullptr;
    fs::path src;
};

TEST_F(FileTree, CopyMatchesCpAndDeleteCountsTheFiles) {
    ASSERT_EQ(sh("cp -r " + q(src) + " " + q(root / "ref")), 0);
    EXPECT_EQ(copy(src, root / "dst"), 1);
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(rec_getint(ctx, FT_MADETOP), 1);
    EXPECT_TRUE(same(root / "ref", root / "dst"));
    EXPECT_TRUE(fs::is_directory(root / "dst" / "empty"));
    EXPECT_TRUE(h_alerts().empty());
    // The created-folder list is gone with the operation.
    EXPECT_EQ(rec_getptr(ctx, FT_MADE), nullptr);

    HTEXT del = rec_new();
    EXPECT_EQ(file_tree_delete((root / "dst").c_str(), del), 1);
    EXPECT_EQ(rec_getint(del, FT_COUNT), 5);
    EXPECT_FALSE(fs::exists(root / "dst"));
    text_free(del);
    EXPECT_TRUE(h_alerts().empty());

    // Nothing there, "." and "..": nothing done.
    EXPECT_EQ(file_tree_copy((root / "none").c_str(), (root / "x").c_str(), nullptr), 0);
    EXPECT_EQ(file_tree_delete((src / ".").c_str(), nullptr), 0);
    EXPECT_TRUE(fs::exists(src / "a.txt"));
}

TEST_F(FileTree, ExistingFilesAreAskedAbout) {
    struct Case {
        const char* name;
        std::vector<int> answers;
        int asked, counted;
        bool overwritten, cancelled;
    };
    const Case cases[] = {
        {"ALL answers the rest", {ALL}, 1, 5, true, false},
        {"NO skips each", {NO, NO}, 2, 3, false, false},
        {"YES each", {YES, YES}, 2, 5, true, false},
        {"CANCEL ends it", {CANCEL}, 1, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dst = root / "dst";
        fs::remove_all(dst);
        write(dst / "a.txt", "old a");
        write(dst / "sub" / "b.txt", "old b");
        text_free(ctx);
        ctx = rec_new();
        pf::headless()->reset();
        for (int a : c.answers) pf::headless()->answerAlert({a, false});
        EXPECT_EQ(copy(src, dst), 1);
        ASSERT_EQ(int(h_alerts().size()), c.asked);
        const pf::Alert& first = h_alerts()[0];
        EXPECT_EQ(first.title, "上書きしますか？");
        EXPECT_NE(first.message.find("コピー先に同じファイルがあります。\nコピー先の\n" + root.string() + "/dst/"),
                  std::string::npos);
        EXPECT_EQ(first.buttons, (std::vector<std::string>{"上書する(&Y)", "上書しない(&N)", "全て上書(&A)", "キャンセル"}));
        EXPECT_EQ(rec_getint(ctx, FT_CANCELLED), c.cancelled ? 1 : 0);
        if (c.cancelled) {
            // Everything up to the question was copied; nothing after it.
            int copied = 0;
            for (const auto& e : fs::recursive_directory_iterator(src))
                if (e.is_regular_file()) {
                    fs::path d = dst / fs::relative(e.path(), src);
                    if (fs::exists(d) && slurp(d) == slurp(e.path())) copied++;
                }
            EXPECT_EQ(count(), copied);
            EXPECT_LT(count(), 5);
            EXPECT_TRUE(slurp(dst / "a.txt") == "old a" || slurp(dst / "sub" / "b.txt") == "old b");
            continue;
        }
        EXPECT_EQ(count(), c.counted);
        EXPECT_EQ(slurp(dst / "a.txt"), c.overwritten ? "alpha" : "old a");
        EXPECT_EQ(slurp(dst / "sub" / "b.txt"), c.overwritten ? "beta" : "old b");
        EXPECT_EQ(slurp(dst / kJapanese), "\x93\xFA\x96\x7B");
        if (c.overwritten) {
            EXPECT_TRUE(same(src, dst));
        }
    }
}

TEST_F(FileTree, CopyIntoItsOwnSubfolderDoesNotDescend) {
    fs::path a = root / "a";
    write(a / "f1", "1");
    write(a / "f2", "2");
    write(a / "d" / "f3", "3");
    EXPECT_EQ(copy(a, a / "sub"), 1);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(slurp(a / "sub" / "d" / "f3"), "3");
    EXPECT_FALSE(fs::exists(a / "sub" / "sub"));
    EXPECT_TRUE(h_alerts().empty());
}

TEST_F(FileTree, LinksToFoldersAreNotFollowed) {
    fs::path outside = root / "outside", tree = root / "tree";
    write(outside / "keep.txt", "keep");
    write(tree / "own.txt", "own");
    fs::create_directory_symlink(outside, tree / "link");
    fs::create_directory_symlink(tree, tree / "loop");

    EXPECT_EQ(copy(tree, root / "copy"), 1);
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(fs::exists(root / "copy" / "link"));
    EXPECT_FALSE(fs::exists(root / "copy" / "loop"));
    EXPECT_NE(win_trace_contents().find((tree / "link").string()), std::string::npos);

    HTEXT del = rec_new();
    EXPECT_EQ(file_tree_delete(tree.c_str(), del), 1);
    text_free(del);
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(slurp(outside / "keep.txt"), "keep");
    // A link given itself is removed, not what it leads to.
    fs::create_directory_symlink(outside, root / "alone");
    EXPECT_EQ(file_tree_delete((root / "alone").c_str(), nullptr), 1);
    EXPECT_FALSE(fs::is_symlink(root / "alone"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(FileTree, QuestionAnswersAndTheirMarks) {
    struct Case {
        const char* name;
        uint32_t op;
        int preset;  // 0 none, 1 ALL already given, 2 already cancelled
        int button;  // -1: Escape
        int answer, all, cancelled;
        bool asked;
    };
    const Case cases[] = {
        {"yes", FT_COPY, 0, YES, 6, 0, 0, true},
        {"no", FT_COPY, 0, NO, 7, 0, 0, true},
        {"all", FT_DELETE, 0, ALL, 6, 1, 0, true},
        {"cancel", FT_DELETE, 0, CANCEL, 2, 0, 1, true},
        {"escape cancels", FT_COPY, 0, -1, 2, 0, 1, true},
        {"after ALL nothing is asked", FT_COPY, 1, NO, 6, 1, 0, false},
        {"after a cancel nothing is asked", FT_DELETE, 2, YES, 2, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::headless()->reset();
        HTEXT q = rec_new();
        rec_setint(q, FT_OP, int32_t(c.op));
        if (c.preset == 1) rec_setint(q, FT_ALL, 1);
        if (c.preset == 2) rec_setint(q, FT_CANCELLED, 1);
        pf::headless()->answerAlert({c.button, false});
        EXPECT_EQ(file_confirm_delete(q, "/x/\x93\xFA.txt"), c.answer);
        EXPECT_EQ(rec_getint(q, FT_ALL), c.all);
        EXPECT_EQ(rec_getint(q, FT_CANCELLED), c.cancelled);
        ASSERT_EQ(h_alerts().size(), c.asked ? 1u : 0u);
        if (c.asked && c.op == FT_DELETE) {
            EXPECT_EQ(h_alerts()[0].title, "削除しますか？");
            EXPECT_EQ(h_alerts()[0].message, "リードオンリーのファイルです。\n削除しますか？\n/x/日.txt");
            EXPECT_EQ(h_alerts()[0].buttons,
                      (std::vector<std::string>{"削除する(&Y)", "削除しない(&N)", "全て削除(&A)", "キャンセル"}));
        }
        text_free(q);
    }
}

int g_keyCalls = 0;
int32_t escOnce(int vk) { return vk == 27 && g_keyCalls++ == 0 ? -1 : 0; }

TEST_F(FileTree, EscAbortsAfterTheCurrentFileAndKeepsTheRest) {
    // Without a seam Esc never reads as down, so nothing is asked.
    EXPECT_EQ(key_esc_check(0), 0);
    g_keyCalls = 0;
    key_set_state_proc(escOnce);
    // 中止しますか？ yes, from inside the box's modal loop, its message read there; 中止しました
    // goes to the trace.
    std::string asked;
    auto answer = [&asked](int key) {
        HWND d = dlg_modal_owner();
        HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
        HWND m = pane ? GetDlgItem(pane, ID_FIELD_FIRST + 1) : nullptr;
        if (m && m->view && m->view->text) asked.append(text_cstr(m->view->text), size_t(text_len(m->view->text)));
        win_alt_accel(d, key);
    };
    pf::headless()->modalStep([&answer] { answer('Y'); });
    fs::path dst = root / "dst";
    EXPECT_EQ(copy(src, dst), 1);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(rec_getint(ctx, FT_CANCELLED), 1);
    EXPECT_EQ(h_alerts().size(), 0u);
    EXPECT_NE(asked.find("\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H"), std::string::npos);
    EXPECT_NE(win_trace_contents().find("\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n"), std::string::npos);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);

    // An aborted delete keeps the folder with what it did not delete.
    g_keyCalls = 0;
    pf::headless()->modalStep([] { win_alt_accel(dlg_modal_owner(), 'Y'); });
    HTEXT del = rec_new();
    EXPECT_EQ(file_tree_delete(src.c_str(), del), 1);
    EXPECT_EQ(rec_getint(del, FT_COUNT), 1);
    text_free(del);
    int left = 0;
    for (const auto& e : fs::recursive_directory_iterator(src)) left += e.is_regular_file();
    EXPECT_EQ(left, 4);
}

TEST_F(FileTree, FilterDescriptions) {
    struct Case {
        const char* pattern;
        int ext;
        const char* out;  // UTF-8
    } cases[] = {
        {"*.txt", 0, "テキスト(*.txt)"}, {".c", 1, "Cプログラム(*.c)"},   {"*.php", 0, "*.php"},
        {"*.HTML", 0, "HTML(*.HTML)"},   {".yxz", 1, "体裁文書(*.yxz)"},   {"*.cpp", 0, "Cプログラム(*.cpp)"},
        {"abc", 0, "abc"},               {".md", 1, "*.md"},
    };
    for (const auto& c : cases) {
        HTEXT t = text_new();
        filter_describe(t, c.pattern, c.ext);
        EXPECT_EQ(mac_utf8(t), c.out) << c.pattern;
        text_free(t);
    }
    EXPECT_EQ(filter_list_get(), nullptr);
    HTEXT sys = cfg_sys_record();
    rec_settext(sys, 343594454, "*.md  *.txt");
    text_free(sys);
    HTEXT list = filter_list_get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(text_cstr(list)), "*.md\t*.txt");
    HTEXT pairs = text_new(), lines = text_new();
    filter_add_list(pairs, lines, list);
    static const char kPairs[] = "*.md\0*.md\0テキスト(*.txt)\0*.txt\0";
    EXPECT_EQ(mac_utf8(pairs), std::string(kPairs, sizeof kPairs - 1));
    EXPECT_EQ(std::string(text_cstr(lines)), "*.md\r\n*.txt\r\n");
    text_free(list);
    text_free(pairs);
    text_free(lines);
}

// UTF-16 of a filter list up to its closing double 0, pieces joined with "|".
std::string pairs(const uint16_t* w) {
    std::u16string s;
    for (; w[0] || w[1]; w++) s += w[0] ? char16_t(*w) : u'|';
    std::string u8;
    for (char16_t c : s) {
        if (c < 0x80) {
            u8 += char(c);
        } else if (c < 0x800) {
            u8 += char(0xC0 | (c >> 6));
            u8 += char(0x80 | (c & 0x3F));
        } else {
            u8 += char(0xE0 | (c >> 12));
            u8 += char(0x80 | ((c >> 6) & 0x3F));
            u8 += char(0x80 | (c & 0x3F));
        }
    }
    return u8;
}

TEST_F(FileTree, PanelRecordForTheTwoRequests) {
    FILEDLGREC rec;
    HTEXT req = rec_new();
    rec_settext(req, FDR_FILTER, "*.txt *.c");
    rec_settext(req, FDR_TITLE, "\x8A" "J\x82\xAD");  // 開く
    file_dialog_fill(&rec, req);
    EXPECT_EQ(rec.size, 64u);
    EXPECT_EQ(rec.filesize, 300);
    ASSERT_NE(rec.file, nullptr);
    EXPECT_EQ(rec.file[0], 0);
    EXPECT_EQ(rec.title[0], 0x958B);  // 開
    EXPECT_EQ(pairs(rec.filter), "*.txt *.c|*.txt;*.c");
    file_dialog_free(&rec);
    EXPECT_EQ(rec.filter, nullptr);
    text_free(req);

    req = rec_new();
    HTEXT doc = text_newdoc();
    tobj_setstr(doc, TP_NAME, (root / "x.html").c_str());
    rec_setint(req, FDR_SAVEAS, 1);
    rec_sethtext(req, FDR_DOC, doc);
    file_dialog_fill(&rec, req);
    std::string p = pairs(rec.filter);
    EXPECT_EQ(p.rfind("HTML(*.html)|*.html|*.*|*.*|テキスト(*.txt)|*.txt|", 0), 0u) << p;
    EXPECT_EQ(p.substr(p.size() - std::string("|拡張子なし|*.").size()), "|拡張子なし|*.") << p;
    HTEXT patterns = rec_gethtext(req, FDR_PATTERNS);
    ASSERT_NE(patterns, nullptr);
    std::string lines(text_cstr(patterns), size_t(text_len(patterns)));
    EXPECT_EQ(lines.rfind("*.html\r\n*.*\r\n*.txt\r\n", 0), 0u);
    EXPECT_EQ(lines.substr(lines.size() - 12), "*.java\r\n*.\r\n");
    // The folder is the document's; the file buffer stays empty for a document without a real file.
    std::u16string folder(reinterpret_cast<const char16_t*>(rec.folder));
    EXPECT_EQ(std::string(folder.begin(), folder.end()), root.string());
    EXPECT_EQ(rec.file[0], 0);
    file_dialog_free(&rec);
    text_free(doc);
    text_free(req);
}

}  // namespace
