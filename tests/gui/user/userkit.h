// What the user-level cases need of the X server and of the editor's processes: screenshots read
// back as pictures, the view's place in the frame, starting the built editor in private folders
// and waiting for its windows.
#pragma once
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/setup.h"
#include "tests/shell.h"

extern char** environ;

namespace userkit {

// The system record's line saying the first-run set-up already ran at this version: without it
// every start is a first run, whose message box would stand in front of the editor.
inline std::string setupDoneLine() { return "VERMAC: " + std::to_string(APP_SETUP_LEVEL) + "\r\n"; }

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::string sh(const std::string& cmd) { return testshell::output(cmd); }
inline bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }
inline void pause(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

inline bool waitFor(const std::function<bool()>& done, double seconds, double step = 0.05) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        pause(step);
    }
    return true;
}

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void put(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

// A word for the shell, whatever it holds.
inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The xdotool key that the built-in key file binds to the command ("^S" -> "ctrl+s").
inline std::string keyOf(const char* command) {
    std::istringstream in(slurp(VV_SOURCE_DIR "/resources/win.key"));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos || line.substr(tab + 1) != command) continue;
        std::string key, spec = line.substr(0, tab);
        std::size_t i = 0;
        for (; i < spec.size() && std::strchr("^+%", spec[i]); i++)
            key += spec[i] == '^' ? "ctrl+" : spec[i] == '+' ? "shift+" : "alt+";
        std::string rest = spec.substr(i);
        if (rest.size() == 1) return key + char(std::tolower(static_cast<unsigned char>(rest[0])));
        if (rest.size() > 2 && rest.front() == '{' && rest.back() == '}') return key + rest.substr(1, rest.size() - 2);
    }
    return {};
}

// ---- Pictures read back from the X server ----

struct Picture {
    cairo_surface_t* s = nullptr;
    explicit Picture(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    Picture(const Picture&) = delete;
    ~Picture() { cairo_surface_destroy(s); }
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int w() const { return ok() ? cairo_image_surface_get_width(s) : 0; }
    int h() const { return ok() ? cairo_image_surface_get_height(s) : 0; }
    std::uint32_t rgb(int x, int y) const {
        auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }
    bool dark(int x, int y) const { return ((rgb(x, y) >> 8) & 0xFF) < 0x80; }
    // Dark pixels (text) in the rectangle.
    int ink(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(y1, h()); y++)
            for (int x = std::max(0, x0); x < std::min(x1, w()); x++) n += dark(x, y);
        return n;
    }
    // Pixels of the rectangle in a clear colour: neither grey, black nor white (coloured text).
    int tinted(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(y1, h()); y++)
            for (int x = std::max(0, x0); x < std::min(x1, w()); x++) {
                const std::uint32_t c = rgb(x, y);
                const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                n += std::max({r, g, b}) - std::min({r, g, b}) > 60;
            }
        return n;
    }
    // Pixels of the rectangle that are not of the colour c.
    int other(std::uint32_t c, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(y1, h()); y++)
            for (int x = std::max(0, x0); x < std::min(x1, w()); x++) n += rgb(x, y) != c;
        return n;
    }
};

// A window painted with its paper: a window not painted yet shows black.
inline bool painted(const Picture& p) { return p.ok() && p.ink(0, 0, p.w(), p.h()) * 2 < p.w() * p.h(); }

// Pixels of a rectangle of a that differ from b's rectangle of the same size dy rows lower.
inline int differing(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1, int dy = 0) {
    if (a.w() != b.w() || a.h() != b.h()) return -1;
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(y1, a.h()); y++)
        for (int x = std::max(0, x0); x < std::min(x1, a.w()); x++)
            n += y + dy < 0 || y + dy >= b.h() || a.rgb(x, y) != b.rgb(x, y + dy);
    return n;
}

// The frame in its default size: the menu line at the top, the toolbar row under it, the tab bar
// with the tabs side by side in one line, then the view inside a dark border line.
constexpr int kStatusBand = 20;  // px of the window's bottom the status bar shows in
constexpr int kMenuBottom = 17, kTabLine = 17, kViewLeft = 2, kViewRight = 740, kViewBottom = 620;

// Pixels of the rectangle that are not grey: even the pale colours of an icon.
inline int coloured(const Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(y1, p.h()); y++)
        for (int x = std::max(0, x0); x < std::min(x1, p.w()); x++) {
            const std::uint32_t c = p.rgb(x, y);
            const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            n += std::max({r, g, b}) - std::min({r, g, b}) > 20;
        }
    return n;
}

// The toolbar row under the menu line, when the picture has one: its buttons' grey frames along
// its second row.
constexpr int kToolRow = 16;
inline bool hasToolbar(const Picture& p) {
    int n = 0;
    for (int x = 0; x < std::min(p.w(), kViewRight); x++) n += p.rgb(x, kMenuBottom + 2) == 0x808080;
    return n > 100;
}
// The x ranges of the toolbar's buttons: the runs of their grey frames along its second row.
inline std::vector<std::pair<int, int>> toolButtons(const Picture& p) {
    std::vector<std::pair<int, int>> out;
    for (int x = 0, from = -1; x <= std::min(p.w(), kViewRight); x++) {
        const bool frame = x < std::min(p.w(), kViewRight) && p.rgb(x, kMenuBottom + 2) == 0x808080;
        if (frame && from < 0) from = x;
        if (!frame && from >= 0) {
            if (x - from > 8) out.push_back({from, x});
            from = -1;
        }
    }
    return out;
}
// The top row of the tab bar: under the toolbar row when there is one.
inline int tabTop(const Picture& p) { return kMenuBottom + (hasToolbar(p) ? kToolRow : 0); }

// The row of the view's top border: the first long dark line below the menu line and toolbar.
inline int viewBorder(const Picture& p) {
    for (int y = tabTop(p); y < std::min(p.h(), 300); y++) {
        int n = 0;
        for (int x = 0; x < std::min(p.w(), kViewRight); x++) n += p.dark(x, y);
        if (n > kViewRight * 3 / 4) return y;
    }
    return -1;
}
// The vertical scroll bar right of the view: the column's run of light greys below the view's
// top border is the trough ([trough0, trough1)), its commonest grey the trough's colour and the
// longest run of another grey the thumb ([top, bottom); -1 when there is no bar or no thumb).
struct Thumb {
    int trough0 = -1, trough1 = -1, top = -1, bottom = -1;
};
inline Thumb thumbOf(const Picture& p) {
    Thumb best;
    const int y0 = viewBorder(p) + 1;
    if (y0 < 1) return best;
    auto light = [&](int x, int y) {
        const std::uint32_t c = p.rgb(x, y);
        const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
        return r == g && g == b && r >= 0xA0 && c != 0xFFFFFF;
    };
    for (int x = kViewRight; x < p.w(); x++) {
        Thumb t;
        t.trough0 = y0;
        t.trough1 = y0;
        std::map<std::uint32_t, int> count;
        while (t.trough1 < p.h() && light(x, t.trough1)) count[p.rgb(x, t.trough1++)]++;
        if (t.trough1 - t.trough0 < 40) continue;
        const std::uint32_t trough =
            std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        for (int y = t.trough0; y < t.trough1;) {
            const std::uint32_t c = p.rgb(x, y);
            int e = y;
            while (e < t.trough1 && p.rgb(x, e) == c) e++;
            if (c != trough && e - y > t.bottom - t.top) t.top = y, t.bottom = e;
            y = e;
        }
        if (t.top >= 0 && t.bottom - t.top > best.bottom - best.top) best = t;
    }
    return best;
}
// The tabs of the tab bar's first line as [x0, x1) ranges: each tab ends at the grey line that
// parts it from the next, a column of the tree-line grey through the middle of the line; the last
// tab, which has no such line, ends where its band or caption does.
inline std::vector<std::pair<int, int>> tabCells(const Picture& p) {
    std::vector<std::pair<int, int>> out;
    const int b = viewBorder(p), top = tabTop(p);
    if (b < top + 6) return out;
    const int y0 = top + 4, y1 = std::min(b, top + kTabLine) - 4;
    const int right = std::min(p.w(), kViewRight);
    int from = 0;
    for (int x = 0; x < right; x++) {
        bool line = y1 > y0;
        for (int y = y0; y < y1 && line; y++) line = p.rgb(x, y) == 0x3C3C3C || p.rgb(x, y) == 0xC8C8C8;
        if (!line) continue;
        out.push_back({from, x});
        from = x + 1;
    }
    // Columns that are not paper, up to a gap wider than a caption's own.
    int end = -1;
    for (int x = from, gap = 0; x < right && gap < 24; x++) {
        bool paper = true;
        for (int y = y0; y < y1 && paper; y++) paper = p.rgb(x, y) == 0xFFFFFF;
        if (paper) {
            if (end >= 0) gap++;
            continue;
        }
        end = x;
        gap = 0;
    }
    // A band runs one column on, under the next tab's first: where a parting line would stand.
    if (end > from + 1) out.push_back({from, end - 1});
    return out;
}
// Whether a parting line of the tab bar's first line has no tab after it (a line right of the
// last tab, which looks like a caret there).
inline bool tabLineAtEnd(const Picture& p) {
    const int top = tabTop(p), y0 = top + 4, y1 = top + kTabLine - 4;
    const int right = std::min(p.w(), kViewRight);
    int last = -1;
    for (int x = 0; x < right; x++) {
        bool line = y1 > y0;
        for (int y = y0; y < y1 && line; y++) line = p.rgb(x, y) == 0x3C3C3C;
        if (line) last = x;
    }
    if (last < 0) return false;
    for (int x = last + 1; x < std::min(right, last + 24); x++)
        for (int y = y0; y < y1; y++)
            if (p.rgb(x, y) != 0xFFFFFF) return false;
    return true;
}
// Tabs in the tab bar.
inline int tabLines(const Picture& p) { return int(tabCells(p).size()); }

// The x ranges of the menu line's titles: runs of ink parted by gaps of 10 px or more. Read on a
// picture without an open menu: the open one's title is marked across its cell.
inline std::vector<std::pair<int, int>> menuTitles(const Picture& p) {
    std::vector<std::pair<int, int>> out;
    int gap = 100;
    for (int x = 0; x < std::min(p.w(), kViewRight); x++) {
        if (p.ink(x, 0, x + 1, kMenuBottom - 1) == 0) {
            gap++;
            continue;
        }
        if (gap >= 10) out.push_back({x, x + 1});
        else out.back().second = x + 1;
        gap = 0;
    }
    return out;
}

// Whether the rows y0..y1 of [x0, x1) hold a dark horizontal run at least n px long.
inline bool darkRun(const Picture& p, int x0, int x1, int y0, int y1, int n) {
    for (int y = y0; y < y1; y++) {
        int run = 0;
        for (int x = x0; x < x1; x++) {
            run = p.dark(x, y) ? run + 1 : 0;
            if (run >= n) return true;
        }
    }
    return false;
}

// The rows of a menu window holding ink, as [y0, y1) bands: entries (the marked entry's
// background counts as ink) and separators.
inline std::vector<std::pair<int, int>> menuBands(const Picture& p) {
    std::vector<std::pair<int, int>> bands;
    for (int y = 1; y < p.h() - 1; y++) {
        // Greyed entries count too: their text is lighter than ink but still off the paper.
        bool marked = false;
        for (int x = 2; x < p.w() - 2 && !marked; x++) marked = ((p.rgb(x, y) >> 8) & 0xFF) < 0xC8;
        if (!marked) continue;
        if (!bands.empty() && bands.back().second == y) bands.back().second = y + 1;
        else bands.push_back({y, y + 1});
    }
    return bands;
}

// Whether a band is a separator: a lone dark line across the menu.
inline bool menuSeparator(const Picture& p, const std::pair<int, int>& b) {
    return b.second - b.first <= 2 && darkRun(p, 2, p.w() - 2, b.first, b.second, (p.w() - 4) * 3 / 4);
}

// The bands of a menu window's entries, without the separators.
inline std::vector<std::pair<int, int>> menuEntries(const Picture& p) {
    std::vector<std::pair<int, int>> out;
    for (const auto& b : menuBands(p))
        if (!menuSeparator(p, b)) out.push_back(b);
    return out;
}

inline std::string hex(unsigned long xid) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", xid);
    return id;
}

inline bool screenshot(unsigned long xid, const std::string& png) {
    std::remove(png.c_str());
    return run("xwd -silent -id " + hex(xid) + " | convert xwd:- png:" + quote(png) + " 2>/dev/null");
}

// The absolute position of a window.
struct At {
    int x, y;
};
inline At windowAt(unsigned long xid) {
    At pt{-1, -1};
    std::istringstream in(sh("xwininfo -id " + hex(xid) + " 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        if (line.find("Absolute upper-left X:") != std::string::npos) pt.x = std::stoi(line.substr(line.find(':') + 1));
        if (line.find("Absolute upper-left Y:") != std::string::npos) pt.y = std::stoi(line.substr(line.find(':') + 1));
    }
    return pt;
}

// ---- The editor's processes ----

// Starts the built editor in the folder with the arguments and the environment's changes (NAME=
// value sets, a bare NAME removes); its output goes to the log. The process id, -1 when it could
// not be started.
inline pid_t launch(const fs::path& cwd, const std::vector<std::string>& args, const std::vector<std::string>& change,
                    const fs::path& log) {
    const std::string exe = VV_BINARY_DIR "/vorevovo";
    // Everything the child needs is made before the fork: it only changes folder and executes.
    std::vector<std::string> env;
    for (const std::string& c : change)
        if (c.find('=') != std::string::npos) env.push_back(c);
    for (char** e = environ; *e; ++e) {
        bool keep = true;
        for (const std::string& c : change) {
            const std::string name = c.substr(0, c.find('=')) + "=";
            keep = keep && std::strncmp(*e, name.c_str(), name.size()) != 0;
        }
        if (keep) env.push_back(*e);
    }
    std::vector<char*> envp, argv{const_cast<char*>(exe.c_str())};
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_t pid = fork();
    if (pid == 0) {
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (chdir(cwd.c_str()) == 0) execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (fd >= 0) close(fd);
    return pid;
}

// The exit status once the process ended; -1 after the timeout (the process is then killed).
inline int waitExit(pid_t pid, double seconds) {
    int status = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pause(0.02);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The process's visible top-level windows.
inline std::vector<unsigned long> windowsOf(pid_t pid) {
    std::vector<unsigned long> ids;
    std::istringstream in(sh("xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '' 2>/dev/null"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) ids.push_back(std::stoul(line));
    return ids;
}

// The process's visible windows besides the frame: its open menus, popups and dialogs.
inline std::vector<unsigned long> menusOf(pid_t pid, unsigned long frame) {
    std::vector<unsigned long> out;
    for (unsigned long w : windowsOf(pid))
        if (w != frame) out.push_back(w);
    return out;
}

// A window's place on the screen, right and bottom edges excluded.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string str() const {
        return "(" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" + std::to_string(x1) + "," + std::to_string(y1) + ")";
    }
};
inline Box windowBox(unsigned long xid) {
    Box b;
    std::istringstream in(sh("xwininfo -id " + hex(xid) + " 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        const auto num = [&] { return std::stoi(line.substr(line.find(':') + 1)); };
        if (line.find("Absolute upper-left X:") != std::string::npos) b.x0 = num();
        if (line.find("Absolute upper-left Y:") != std::string::npos) b.y0 = num();
        if (line.find("  Width:") != std::string::npos) b.x1 = num();
        if (line.find("  Height:") != std::string::npos) b.y1 = num();
    }
    b.x1 += b.x0;
    b.y1 += b.y0;
    return b;
}

// The window's size.
inline At windowSize(unsigned long xid) {
    At sz{-1, -1};
    std::istringstream in(sh("xwininfo -id " + hex(xid) + " 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        if (line.find("  Width:") != std::string::npos) sz.x = std::stoi(line.substr(line.find(':') + 1));
        if (line.find("  Height:") != std::string::npos) sz.y = std::stoi(line.substr(line.find(':') + 1));
    }
    return sz;
}

// The window as the screen shows it: its place cut out of the root window. A dialog that
// another window of the process covered once can read back black through xwd while the
// screen shows it painted.
inline bool screenshotOnScreen(unsigned long xid, const std::string& png) {
    const At at = windowAt(xid), sz = windowSize(xid);
    if (at.x < 0 || at.y < 0 || sz.x <= 0 || sz.y <= 0) return screenshot(xid, png);
    std::remove(png.c_str());
    return run("import -silent -window root -crop " + std::to_string(sz.x) + "x" + std::to_string(sz.y) + "+" +
               std::to_string(at.x) + "+" + std::to_string(at.y) + " +repage " + quote(png) + " 2>/dev/null");
}

// The window's title as UTF-8, without the line end xdotool adds.
inline std::string windowName(unsigned long xid) {
    std::string n = sh("xdotool getwindowname " + std::to_string(xid) + " 2>/dev/null");
    while (!n.empty() && (n.back() == '\n' || n.back() == '\r')) n.pop_back();
    return n;
}

// The pointer's place on the screen.
inline At pointer() {
    At pt{-1, -1};
    std::istringstream in(sh("xdotool getmouselocation --shell 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("X=", 0) == 0) pt.x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) pt.y = std::stoi(line.substr(2));
    }
    return pt;
}

// What another client reads from the clipboard (xclip's default target, UTF-8); empty when
// nobody serves it.
inline std::string clipboardText() { return sh("timeout 5 xclip -o -selection clipboard 2>/dev/null"); }

// twm on the display with settings of the case's own (fonts every X server has, windows placed
// where their program asks, as no one is there to place them); its process id, -1 when it did
// not start.
inline pid_t startTwm(const fs::path& rc) {
    put(rc, "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
            "IconManagerFont \"fixed\"\nUsePPosition \"on\"\nRandomPlacement\n");
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = fork();
    if (pid == 0) {
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("twm", "twm", "-f", rc.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (null >= 0) close(null);
    if (pid < 0) return -1;
    pause(0.5);
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0 ? pid : -1;  // it ended at once: no display or no font
}

// An xclip that owns the clipboard with the bytes and serves them from the foreground until
// another client takes the clipboard or it is killed; its process id, -1 when it did not start.
inline pid_t serveClipboard(const std::string& bytes, const fs::path& scratch) {
    put(scratch, bytes);
    const int in = open(scratch.c_str(), O_RDONLY | O_CLOEXEC);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (in < 0 || null < 0) {
        if (in >= 0) close(in);
        if (null >= 0) close(null);
        return -1;
    }
    const char* argv[] = {"xclip", "-quiet", "-i", "-selection", "clipboard", nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], const_cast<char**>(argv));
        _exit(127);
    }
    close(in);
    close(null);
    return pid;
}

}  // namespace userkit
