// The built editor on the X server, driven as a user would: opened with a Shift-JIS file, typed
// into and saved with a dated backup; later launches hand their files over to it; its close
// button ends it. Also a start without a file that saves through the save panel, and a crash
// whose auto-saved copy is restored by the next start. Each launch gets its own HOME,
// XDG_CONFIG_HOME and XDG_RUNTIME_DIR, with the system settings written first.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/instance.h"
#include "tests/shell.h"
#include "user/userkit.h"
#include "x11.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using userkit::At;
using userkit::darkRun;
using userkit::differing;
using userkit::hex;
using userkit::kMenuBottom;
using userkit::kTabLine;
using userkit::kViewBottom;
using userkit::kViewLeft;
using userkit::kViewRight;
using userkit::keyOf;
using userkit::menuTitles;
using userkit::pause;
using userkit::Picture;
using userkit::put;
using userkit::quote;
using userkit::run;
using userkit::sh;
using userkit::slurp;
using userkit::tabCells;
using userkit::tabLines;
using userkit::viewBorder;
using userkit::waitExit;
using userkit::waitFor;
using userkit::windowAt;
using userkit::windowsOf;

// What iconv makes of UTF-8 text in the code (an independent converter).
std::string iconv(const std::string& utf8, const char* code) {
    const fs::path tmp = fs::path(::testing::TempDir()) / ("vv-iconv-" + std::to_string(getpid()));
    put(tmp, utf8);
    std::string out = sh("iconv -f UTF-8 -t " + std::string(code) + " " + quote(tmp.string()));
    fs::remove(tmp);
    return out;
}

std::string screenshot(unsigned long xid, const std::string& name) {
    const std::string png = std::string(VV_BINARY_DIR) + "/milestone-" + name + ".png";
    std::remove(png.c_str());
    if (!run("xwd -silent -id " + hex(xid) + " | convert xwd:- png:" + quote(png))) return {};
    std::printf("screenshot: %s\n", png.c_str());
    return png;
}

// ---- The editor's processes ----

// One test's folders: home, configuration base, runtime folder, documents, another folder to
// start from, and the backup folder; the system settings written before the first launch.
struct Place {
    fs::path root, home, config, runtime, docs, other, backups;

    bool make(const char* tag) {
        std::string tmpl = (fs::path(::testing::TempDir()) / (std::string("vv-milestone-") + tag + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) return false;
        root = tmpl;
        home = root / "home";
        config = root / "config";
        runtime = root / "run";
        docs = root / "docs";
        other = root / "other";
        backups = root / "backups";
        for (const fs::path& p : {home, config / "vorevovo.config", runtime, docs, other / "sub", backups})
            fs::create_directories(p);
        fs::permissions(runtime, fs::perms::owner_all);
        // Backups with dated names into the test folder, quit with the last frame, auto-save
        // after one interval.
        put(config / "vorevovo.config" / "idSYSTEM.sys",
            "\r\nBACKUP: 5\r\nBAKDIR: " + backups.string() + "\r\nQUITLF: 1\r\nASAVE: 1\r\n" +
                userkit::setupDoneLine());
        return true;
    }
    fs::path configFolder() const { return config / "vorevovo.config"; }
    ~Place() {
        if (root.empty() || ::testing::Test::HasFailure()) return;  // kept to look at
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Starts the built editor in the folder with the arguments; its output goes to a log in the
// test's root. The process id, -1 when it could not be started.
pid_t launch(const Place& p, const fs::path& cwd, const std::vector<std::string>& args) {
    return userkit::launch(cwd, args,
                           {"HOME=" + p.home.string(), "XDG_CONFIG_HOME=" + p.config.string(),
                            "XDG_RUNTIME_DIR=" + p.runtime.string()},
                           p.root / "editor.log");
}

// Top-level windows that the X server shows (children of the root that are viewable).
int viewableTopLevels() {
    int n = 0;
    bool listed = false;  // the children follow the line that counts them
    std::istringstream in(sh("xwininfo -root -children 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        if (line.find("child") != std::string::npos) {
            listed = true;
            continue;
        }
        std::size_t at = line.find("0x");
        if (!listed || at == std::string::npos) continue;
        const std::string id = line.substr(at, line.find(' ', at) - at);
        if (sh("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos) n++;
    }
    return n;
}

// A running editor with its first window.
struct Editor {
    pid_t pid = -1;
    unsigned long xid = 0;

    // Waits for exactly one visible window of the process.
    bool start(const Place& p, const fs::path& cwd, const std::vector<std::string>& args) {
        pid = launch(p, cwd, args);
        if (pid <= 0) return false;
        if (!waitFor([&] { return windowsOf(pid).size() == 1; }, 30)) return false;
        pause(1.0);  // the first paints reach the X server
        std::vector<unsigned long> w = windowsOf(pid);
        if (w.size() != 1) return false;
        xid = w[0];
        return true;
    }
    // The pointer over the window (without a window manager the focus follows it) and the
    // keyboard focus on it.
    bool focus() {
        if (!run("xdotool mousemove --window " + std::to_string(xid) + " 300 300")) return false;
        pause(0.2);
        bool ok = run("xdotool windowfocus --sync " + std::to_string(xid));
        pause(0.3);
        return ok;
    }
    void keys(const std::string& args) {
        ASSERT_TRUE(run("xdotool " + args));
        pause(0.3);
    }
    std::string shot(const std::string& name) {
        pause(0.5);
        return screenshot(xid, name);
    }
    void kill9() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            int st;
            waitpid(pid, &st, 0);
        }
        pid = -1;
    }
    ~Editor() {
        if (pid > 0) kill9();
    }
};

struct GuiMilestone : ::testing::Test {
    Place place;
    std::string saveKey;

    void SetUp() override {
        if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display: run under xvfb-run";
        for (const char* tool : {"xdotool", "xwd", "convert", "iconv", "xwininfo"})
            if (!run(std::string("command -v ") + tool + " >/dev/null 2>&1")) GTEST_SKIP() << tool << " missing";
        ASSERT_TRUE(place.make(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        saveKey = keyOf("SAVE");
        ASSERT_FALSE(saveKey.empty()) << "no key for SAVE in the built-in key file";
    }
    // The factory settings as the first start writes them, then line numbers on (PRHEAD 1: the
    // display lines numbered) in every view setting.
    void numbersOn() {
        Editor first;
        ASSERT_TRUE(first.start(place, place.root, {})) << slurp(place.root / "editor.log");
        ASSERT_TRUE(sendDeleteWindow(first.xid));
        ASSERT_EQ(waitExit(first.pid, 20), 0) << slurp(place.root / "editor.log");
        first.pid = -1;
        const fs::path view = place.configFolder() / "idVIEW.cfg";
        std::string s = slurp(view);
        int n = 0;
        for (std::size_t at = 0; (at = s.find("\r\nPRHEAD: ", at)) != std::string::npos; n++) {
            at += 10;
            s.replace(at, s.find("\r\n", at) - at, "1");
        }
        ASSERT_GT(n, 0) << "no PRHEAD in " << view;
        put(view, s);
    }
    // A Shift-JIS CR LF fixture from the UTF-8 lines, dated as given.
    fs::path fixture(const fs::path& p, const std::string& utf8, const char* date) {
        put(p, iconv(utf8, "CP932"));
        EXPECT_TRUE(run("touch -d " + quote(date) + " " + quote(p.string())));
        return p;
    }
};

// The dated backup name of the file's old time: name_YYYYMMDD_HHMMSS.ext in the folder.
fs::path datedBackup(const fs::path& folder, const fs::path& file, std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "_%Y%m%d_%H%M%S", &tm);
    return folder / (file.stem().string() + stamp + file.extension().string());
}

std::time_t mtimeOf(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_mtime : 0;
}

const char kFirstText[] = "こんにちは世界\r\n二行目です\r\n";
const char kSecondText[] = "二つ目のファイル\r\nsecond\r\n";

}  // namespace

TEST_F(GuiMilestone, OpenEditSaveHandOverAndClose) {
    const fs::path first = fixture(place.docs / "first.txt", kFirstText, "2024-03-05 06:07:08");
    fixture(place.other / "sub" / "second.txt", kSecondText, "2024-03-06 07:08:09");
    const std::string oldBytes = slurp(first);
    const std::time_t oldTime = mtimeOf(first);
    ASSERT_EQ(oldBytes.substr(0, 4), "\x82\xB1\x82\xF1");  // "こん" in Shift-JIS

    // 1. One frame with one tab, the view painting the file.
    Editor ed;
    ASSERT_TRUE(ed.start(place, place.docs, {first.string()})) << slurp(place.root / "editor.log");
    EXPECT_EQ(viewableTopLevels(), 1);
    const std::string opened = ed.shot("1-opened");
    {
        Picture pic(opened);
        ASSERT_TRUE(pic.ok());
        const int top = viewBorder(pic) + 2;
        EXPECT_EQ(tabLines(pic), 1);
        EXPECT_GT(pic.ink(0, userkit::tabTop(pic), 200, top), 30) << "the tab's caption";
        EXPECT_GT(pic.ink(kViewLeft, top, kViewRight, top + 40), 150) << "the file's two lines";
        EXPECT_EQ(pic.ink(kViewLeft, top + 60, kViewRight, kViewBottom), 0) << "nothing below them";
    }

    // 2. Right across line 1, "abc", Return, SAVE.
    ASSERT_TRUE(ed.focus());
    ed.keys("key --delay 60 Right Right Right Right Right Right Right");
    ed.keys("type --delay 60 abc");
    ed.keys("key Return");
    ed.keys("key " + saveKey);
    const std::string want = iconv("こんにちは世界abc\r\n\r\n二行目です\r\n", "CP932");
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(waitFor([&] { return slurp(first) == want; }, 10)) << slurp(first);
    const fs::path backup = datedBackup(place.backups, first, oldTime);
    EXPECT_TRUE(fs::exists(backup)) << backup;
    EXPECT_EQ(slurp(backup), oldBytes);
    const std::string saved = ed.shot("2-saved");

    // 3. A second process in another folder with a relative path adds a tab and ends.
    ASSERT_EQ(waitExit(launch(place, place.other, {"sub/second.txt"}), 30), 0) << slurp(place.root / "editor.log");
    const Picture before(saved);
    const int savedTop = viewBorder(before) + 2;
    std::string second;
    EXPECT_TRUE(waitFor(
        [&] {
            second = ed.shot("3-second");
            Picture pic(second);
            const int top = viewBorder(pic) + 2;
            return tabLines(pic) == 2 &&
                   differing(pic, before, kViewLeft, top, kViewRight, top + 40, savedTop - top) > 300;
        },
        15))
        << "no second tab showing the second file";
    {
        Picture pic(second);
        const auto cells = userkit::tabCells(pic);
        for (const auto& c : cells)  // each tab's caption is seen
            EXPECT_GT(pic.ink(c.first, userkit::tabTop(pic), c.second, userkit::tabTop(pic) + kTabLine), 30) << c.first;
    }

    // A third with the first path makes the first tab current again: its text is shown.
    ASSERT_EQ(waitExit(launch(place, place.root, {first.string()}), 30), 0) << slurp(place.root / "editor.log");
    std::string third;
    int offFirst = -1;
    EXPECT_TRUE(waitFor(
        [&] {
            third = ed.shot("3-third");
            Picture pic(third);
            const int top = viewBorder(pic) + 2;
            offFirst = differing(pic, before, kViewLeft, top, kViewRight, kViewBottom - 20, savedTop - top);
            return offFirst >= 0 && offFirst < 100;  // the caret may blink
        },
        15))
        << offFirst << " pixels differ from the first text";
    EXPECT_EQ(tabLines(Picture(third)), 2) << "still two tabs";
    EXPECT_EQ(slurp(first), want);  // a file that is already open is not loaded again
    EXPECT_EQ(windowsOf(ed.pid).size(), 1u);
    EXPECT_EQ(viewableTopLevels(), 1);

    // 4. The close button: no question, exit 0.
    ASSERT_TRUE(sendDeleteWindow(ed.xid));
    int status = -1;
    bool asked = false;
    const pid_t pid = ed.pid;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            ed.pid = -1;
            break;
        }
        if (windowsOf(pid).size() > 1) asked = true;
        pause(0.1);
    }
    EXPECT_FALSE(asked) << "a question appeared";
    EXPECT_EQ(status, 0) << slurp(place.root / "editor.log");
}

TEST_F(GuiMilestone, WithoutAFileTheSavePanelNamesTheText) {
    Editor ed;
    ASSERT_TRUE(ed.start(place, place.root, {})) << slurp(place.root / "editor.log");
    EXPECT_EQ(viewableTopLevels(), 1);
    {
        Picture pic(ed.shot("4-empty"));
        ASSERT_TRUE(pic.ok());
        EXPECT_EQ(pic.ink(kViewLeft, viewBorder(pic) + 2, kViewRight, kViewBottom), 0) << "an empty text";
        EXPECT_EQ(tabLines(pic), 1) << "a lone untitled tab shows its name";
    }
    ASSERT_TRUE(ed.focus());
    ed.keys("type --delay 60 hello");
    ed.keys("key Return");
    ed.keys("type --delay 60 world");
    // "あ" composed by code point through the input method, so that the code shows in the file.
    ed.keys("key ctrl+shift+u");
    ed.keys("type --delay 60 3042");
    ed.keys("key space");
    ed.keys("key " + saveKey);
    std::vector<unsigned long> panel;
    ASSERT_TRUE(waitFor([&] { return (panel = windowsOf(ed.pid)).size() == 2; }, 15)) << "no save panel";
    pause(1.0);
    const unsigned long panelId = panel[0] == ed.xid ? panel[1] : panel[0];
    screenshot(panelId, "4-panel");
    const fs::path name = place.docs / "fresh";
    ASSERT_TRUE(run("xdotool mousemove --window " + std::to_string(panelId) + " 20 20"));
    ASSERT_TRUE(run("xdotool windowfocus --sync " + std::to_string(panelId)));
    pause(0.3);
    ed.keys("key ctrl+a");
    ed.keys("type --delay 40 " + quote(name.string()));
    ed.keys("key Return");
    const fs::path file = place.docs / "fresh.txt";
    ASSERT_TRUE(waitFor([&] { return fs::exists(file); }, 15)) << "no " << file;
    EXPECT_FALSE(fs::exists(name));
    ASSERT_TRUE(waitFor([&] { return windowsOf(ed.pid).size() == 1; }, 10));
    // The recorded code and line ends of a new text: UTF-8 with CR LF.
    EXPECT_TRUE(waitFor([&] { return slurp(file) == "hello\r\nworld\xE3\x81\x82"; }, 5)) << slurp(file);

    // More typing and SAVE write the same file, with no panel.
    ASSERT_TRUE(ed.focus());
    ed.keys("type --delay 60 '!'");
    ed.keys("key " + saveKey);
    EXPECT_TRUE(waitFor([&] { return slurp(file) == "hello\r\nworld\xE3\x81\x82!"; }, 10)) << slurp(file);
    pause(0.5);
    EXPECT_EQ(windowsOf(ed.pid).size(), 1u);
    ed.shot("4-saved");

    ASSERT_TRUE(sendDeleteWindow(ed.xid));
    EXPECT_EQ(waitExit(ed.pid, 20), 0) << slurp(place.root / "editor.log");
    ed.pid = -1;
}

TEST_F(GuiMilestone, AFileHandedOverTakesThePlaceOfTheEmptyTab) {
    const fs::path first = fixture(place.docs / "first.txt", kFirstText, "2024-03-05 06:07:08");
    Editor ed;
    ASSERT_TRUE(ed.start(place, place.root, {})) << slurp(place.root / "editor.log");
    ASSERT_EQ(tabLines(Picture(ed.shot("6-empty"))), 1);  // a lone untitled tab shows its name
    ASSERT_EQ(waitExit(launch(place, place.docs, {"first.txt"}), 30), 0) << slurp(place.root / "editor.log");
    std::string shot;
    EXPECT_TRUE(waitFor(
        [&] {
            Picture pic(shot = ed.shot("6-replaced"));
            return tabLines(pic) == 1 && pic.ink(kViewLeft, viewBorder(pic) + 2, kViewRight, kViewBottom) > 150;
        },
        15))
        << "the file is not the only tab";
    pause(1.0);
    EXPECT_EQ(tabLines(Picture(ed.shot("6-replaced"))), 1);
    EXPECT_EQ(windowsOf(ed.pid).size(), 1u);
    ASSERT_TRUE(sendDeleteWindow(ed.xid));
    EXPECT_EQ(waitExit(ed.pid, 20), 0) << slurp(place.root / "editor.log");
    ed.pid = -1;
}

// The underline of a title's access letter: the longest dark run on the rows below the glyphs.
struct Underline {
    int first = 0, second = 0, row = 0;
};
Underline underline(const Picture& p, std::pair<int, int> title) {
    Underline best;
    for (int y = kMenuBottom - 5; y < kMenuBottom; y++)
        for (int x = title.first, run = 0; x < title.second + 1; x++) {
            run = x < title.second && p.dark(x, y) ? run + 1 : 0;
            if (run > best.second - best.first) best = {x - run + 1, x + 1, y};
        }
    return best;
}

// The width of the glyph left of column x: the inked columns (above the row) after the gap
// that parts it from x.
int glyphLeftOf(const Picture& p, int x, int row) {
    auto inked = [&](int c) { return c >= 0 && p.ink(c, 0, c + 1, row) > 0; };
    while (x > 0 && !inked(x - 1)) x--;
    int w = 0;
    while (inked(x - 1 - w)) w++;
    return w;
}

std::string rootShot(const std::string& name) {
    const std::string png = std::string(VV_BINARY_DIR) + "/milestone-" + name + ".png";
    std::remove(png.c_str());
    if (!run("import -window root " + quote(png) + " 2>/dev/null")) return {};
    std::printf("screenshot: %s\n", png.c_str());
    return png;
}

// Two files: the seven titles on the menu line with their access letters underlined, the two
// tabs side by side with the current one marked; a click on a title opens its menu right below
// it, the entry under the pointer highlighted; a click on the other tab makes it current.
TEST_F(GuiMilestone, TheMenuBarAndTheTabBar) {
    numbersOn();
    const fs::path first = fixture(place.docs / "first.txt", kFirstText, "2024-03-05 06:07:08");
    fixture(place.docs / "second.txt", kSecondText, "2024-03-06 07:08:09");
    Editor ed;
    ASSERT_TRUE(ed.start(place, place.docs, {first.string()})) << slurp(place.root / "editor.log");
    ASSERT_EQ(waitExit(launch(place, place.docs, {"second.txt"}), 30), 0) << slurp(place.root / "editor.log");
    std::string one;
    EXPECT_TRUE(waitFor([&] { return tabLines(Picture(one = ed.shot("7-bar"))) == 2; }, 15)) << "no two tabs";
    const Picture pic(one);
    const auto titles = menuTitles(pic);
    ASSERT_EQ(titles.size(), 7u) << "titles on the menu line";
    for (const auto& t : titles) {
        // Each title underlines its access letter, and the "&" before it is not drawn: the glyph
        // left of the underlined letter is the narrow "(", not an "&" as wide as a letter.
        const auto u = underline(pic, t);
        ASSERT_GE(u.second - u.first, 5) << "no underline in the title at x " << t.first;
        EXPECT_LE(glyphLeftOf(pic, u.first, u.row), (u.second - u.first) / 2) << "an \"&\" in the title at x " << t.first;
    }
    // Numbers in the margin: its own background beside the three lines (the last one empty),
    // each line's number another glyph, the text after it and nothing below the last line.
    const int top = viewBorder(pic) + 1;
    int m0 = top, m1 = top, mx = kViewLeft;
    while (m0 < top + 10 && !pic.tinted(kViewLeft + 1, m0, kViewLeft + 2, m0 + 1)) m0++;
    for (int y = m0; y < m0 + 150; y++)  // rows parted by a line of paper
        if (pic.tinted(kViewLeft + 1, y, kViewLeft + 2, y + 1)) m1 = y + 1;
    while (mx < 100 && (pic.tinted(mx, m0 + 2, mx + 1, m0 + 3) || pic.dark(mx, m0 + 2))) mx++;
    const int pitch = (m1 - m0) / 3;
    EXPECT_GE(pitch, 12) << "no margin beside three lines: rows " << m0 << " to " << m1;
    EXPECT_LE(pitch, 24);
    EXPECT_GE(mx, 15) << "the margin's width";
    EXPECT_LE(mx, 60);
    std::vector<std::vector<bool>> digits(3);
    for (int k = 0; k < 3; k++) {
        for (int y = m0 + k * pitch; y < m0 + (k + 1) * pitch; y++)
            for (int x = kViewLeft; x < mx; x++) digits[size_t(k)].push_back(pic.dark(x, y));
        EXPECT_GT(std::count(digits[size_t(k)].begin(), digits[size_t(k)].end(), true), 5) << "no number beside line " << k + 1;
    }
    for (int a = 0; a < 3; a++)
        for (int b = a + 1; b < 3; b++) EXPECT_NE(digits[size_t(a)], digits[size_t(b)]) << "lines " << a + 1 << " and " << b + 1;
    EXPECT_GT(pic.ink(mx, m0, kViewRight, m0 + pitch), 50) << "the first line's text after the margin";
    EXPECT_EQ(pic.ink(kViewLeft, m1 + 2, mx, kViewBottom), 0) << "numbers below the last line";

    const auto tabs = tabCells(pic);
    ASSERT_EQ(tabs.size(), 2u);
    const int tabsTop = userkit::tabTop(pic);
    const std::uint32_t bg0 = pic.rgb(tabs[0].first + 1, tabsTop + 2), bg1 = pic.rgb(tabs[1].first + 1, tabsTop + 2);
    EXPECT_NE(bg0, bg1) << "the current tab is marked";
    EXPECT_NE(bg1, 0xFFFFFFu) << "the second tab, opened last, is current";

    // A click on 編集(E): its menu opens right below the title.
    const At win = windowAt(ed.xid);
    ASSERT_GE(win.x, 0);
    const int editx = (titles[1].first + titles[1].second) / 2;
    ASSERT_TRUE(run("xdotool mousemove --window " + std::to_string(ed.xid) + " " + std::to_string(editx) + " 8 click 1"));
    unsigned long popup = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            for (unsigned long w : windowsOf(ed.pid))
                if (w != ed.xid) popup = w;
            return popup != 0;
        },
        5))
        << "no menu opened";
    ASSERT_NE(popup, 0u);
    pause(0.5);
    const At at = windowAt(popup);
    EXPECT_NEAR(at.y, win.y + kMenuBottom, 3) << "the menu's top at the bar's bottom";
    EXPECT_LE(at.x, win.x + titles[1].first);
    EXPECT_GE(at.x, win.x + titles[0].second);
    // The pointer on its second entry highlights it.
    ASSERT_TRUE(run("xdotool mousemove " + std::to_string(at.x + 30) + " " + std::to_string(at.y + kTabLine * 3 / 2)));
    pause(0.6);
    const Picture menu(rootShot("7-menu"));
    ASSERT_TRUE(menu.ok());
    int lit = 0, plain = 0;
    for (int x = at.x + 2; x < at.x + 60; x++) {
        lit += menu.rgb(x, at.y + kTabLine + 2) == bg1;
        plain += menu.rgb(x, at.y + 2) == bg1;
    }
    EXPECT_GT(lit, 40) << "the entry under the pointer is highlighted";
    EXPECT_EQ(plain, 0) << "the first entry is not";
    // The separator below the second entry is a line across the menu, not a "-".
    EXPECT_TRUE(darkRun(menu, at.x + 2, at.x + 60, at.y + 2 * kTabLine, at.y + 3 * kTabLine, 50)) << "no separator line";

    // The pointer on 表示(V) while the menu is open: the menu of 表示 takes its place, below
    // that title.
    ASSERT_TRUE(run("xdotool mousemove --window " + std::to_string(ed.xid) + " " +
                    std::to_string((titles[3].first + titles[3].second) / 2) + " 8"));
    At shown{-1, -1};
    EXPECT_TRUE(waitFor(
        [&] {
            const auto menus = userkit::menusOf(ed.pid, ed.xid);
            if (menus.size() != 1 || menus[0] == popup) return false;
            shown = windowAt(menus[0]);
            return true;
        },
        5))
        << "the menu of 編集 stays open";
    EXPECT_NEAR(shown.y, win.y + kMenuBottom, 3);
    EXPECT_GT(shown.x, win.x + titles[2].second);
    EXPECT_LE(shown.x, win.x + titles[3].first);
    rootShot("7-other-menu");

    // Escape closes it; a click on the first tab makes it current.
    ASSERT_TRUE(run("xdotool key Escape"));
    pause(0.5);
    ASSERT_TRUE(run("xdotool mousemove --window " + std::to_string(ed.xid) + " " +
                    std::to_string((tabs[0].first + tabs[0].second) / 2) + " " + std::to_string(tabsTop + kTabLine / 2) +
                    " click 1"));
    EXPECT_TRUE(waitFor(
        [&] {
            Picture now(ed.shot("7-first"));
            const auto cells = tabCells(now);
            return cells.size() == 2 && now.rgb(cells[0].first + 1, tabsTop + 2) == bg1 &&
                   now.rgb(cells[1].first + 1, tabsTop + 2) == bg0;
        },
        10))
        << "the first tab did not become current";
    ed.kill9();
}

TEST_F(GuiMilestone, AfterACrashTheAutoSavedCopyIsRestored) {
    const fs::path first = fixture(place.docs / "first.txt", kFirstText, "2024-03-05 06:07:08");
    const std::string onDisk = slurp(first);
    const fs::path mbx = place.configFolder() / "autosave.mbx";
    // One of the mailbox's message files holds the bytes (a fresh file still to be renamed
    // into place does not count: a crash before the rename leaves the older copy).
    auto holds = [&](const std::string& bytes) {
        std::error_code ec;
        if (!fs::is_directory(mbx, ec)) return false;
        for (const auto& e : fs::directory_iterator(mbx, ec))
            if (e.is_regular_file() && e.path().extension() == ".mbf" && slurp(e.path()).find(bytes) != std::string::npos)
                return true;
        return false;
    };

    std::string beforeEdit;
    {
        Editor ed;
        ASSERT_TRUE(ed.start(place, place.docs, {first.string()})) << slurp(place.root / "editor.log");
        beforeEdit = ed.shot("5-opened");
        ASSERT_TRUE(ed.focus());
        ed.keys("type --delay 60 zz1");
        EXPECT_TRUE(waitFor([&] { return holds("zz1\x82\xB1"); }, 40)) << "no auto-saved copy of the edit";
        ed.keys("type --delay 60 zz2");
        EXPECT_TRUE(waitFor([&] { return holds("zz1zz2\x82\xB1"); }, 40)) << "no second copy";
        ed.kill9();
    }
    EXPECT_EQ(slurp(first), onDisk);
    EXPECT_TRUE(fs::exists(place.runtime / "vorevovo" / pf::instanceSocketName())) << "the killed process's socket";

    // The next start takes over the stale socket (the hand-over below reaches it) and shows the
    // file as it is on disk.
    Editor ed;
    ASSERT_TRUE(ed.start(place, place.docs, {first.string()})) << slurp(place.root / "editor.log");
    {
        Picture now(ed.shot("5-restarted")), then(beforeEdit);
        const int top = viewBorder(now) + 2;
        EXPECT_LT(differing(now, then, kViewLeft, top, kViewRight, kViewBottom, viewBorder(then) + 2 - top), 100);
    }
    // The restore command, handed over by a launch: the chooser with the copy preselected.
    ASSERT_EQ(waitExit(launch(place, place.root, {first.string(), "-BACKUP"}), 30), 0)
        << slurp(place.root / "editor.log");
    std::vector<unsigned long> wins;
    ASSERT_TRUE(waitFor([&] { return (wins = windowsOf(ed.pid)).size() == 2; }, 15)) << "no chooser";
    pause(1.0);
    const unsigned long chooser = wins[0] == ed.xid ? wins[1] : wins[0];
    screenshot(chooser, "5-chooser");
    ASSERT_TRUE(run("xdotool mousemove --window " + std::to_string(chooser) + " 20 20"));
    ASSERT_TRUE(run("xdotool windowfocus --sync " + std::to_string(chooser)));
    pause(0.3);
    // The box's "load" button by its access key.
    ed.keys("key alt+l");
    ASSERT_TRUE(waitFor([&] { return windowsOf(ed.pid).size() == 1; }, 10)) << "the chooser stays";
    ed.shot("5-restored");
    ASSERT_TRUE(ed.focus());
    ed.keys("key " + saveKey);
    const std::string want = iconv("zz1zz2こんにちは世界\r\n二行目です\r\n", "CP932");
    EXPECT_TRUE(waitFor([&] { return slurp(first) == want; }, 10)) << slurp(first);

    ASSERT_TRUE(sendDeleteWindow(ed.xid));
    EXPECT_EQ(waitExit(ed.pid, 20), 0) << slurp(place.root / "editor.log");
    ed.pid = -1;
}

// Undo and redo by their keys, each followed by typing: every typed word after an undo or a
// redo is a step of its own, so the last undo takes only it.
TEST_F(GuiMilestone, TypingAfterUndoOrRedoIsAStepOfItsOwn) {
    const fs::path first = fixture(place.docs / "first.txt", kFirstText, "2024-03-05 06:07:08");
    const std::string undoKey = keyOf("UNDO"), redoKey = keyOf("REDO");
    ASSERT_FALSE(undoKey.empty());
    ASSERT_FALSE(redoKey.empty());
    Editor ed;
    ASSERT_TRUE(ed.start(place, place.docs, {first.string()})) << slurp(place.root / "editor.log");
    ASSERT_TRUE(ed.focus());
    ed.keys("type --delay 60 'abc def'");
    ed.keys("key --delay 60 " + undoKey);  // "abc "
    ed.keys("type --delay 60 g");
    ed.keys("key --delay 60 " + undoKey);  // "abc " again, not "abc"
    ed.keys("key --delay 60 " + undoKey + " " + undoKey + " " + redoKey);  // "abc"
    ed.keys("type --delay 60 Z");
    ed.keys("key --delay 60 " + undoKey);  // "abc" again, not ""
    ed.keys("key " + saveKey);
    const std::string want = iconv("abcこんにちは世界\r\n二行目です\r\n", "CP932");
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(waitFor([&] { return slurp(first) == want; }, 10)) << slurp(first);
    ed.shot("7-undone");
    ASSERT_TRUE(sendDeleteWindow(ed.xid));
    EXPECT_EQ(waitExit(ed.pid, 20), 0) << slurp(place.root / "editor.log");
    ed.pid = -1;
}
