// The user-level cases: each file of tests/gui/user/cases is one test that starts the built editor
// on a document in private folders (no window manager, XDG_RUNTIME_DIR removed), drives it with
// xdotool as a person would, and checks the saved bytes and what the window shows. The format of a
// case is in tests/gui/user/README.md. A failed case keeps its folder and its last screenshot.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "gui/x11.h"
#include "userkit.h"

namespace {

using namespace userkit;

constexpr std::time_t kOldTime = 978307200;  // 2001-01-01: a save shows as a new time

struct Doc {
    fs::path rel;                    // inside the case's folder
    std::string bytes;               // as written before the start
    std::vector<std::string> lines;  // UTF-8, for finding characters on the screen
    std::string tail;                // a "big" document's last line, with its LF
};

struct Step {
    int line = 0;  // in the case file, for messages
    std::vector<std::string> words;
    std::string rest;                // the text after the verb, as written
    std::vector<std::string> block;  // the lines of a "saved text", "clipboard text" or "xclip text" block
};

struct Case {
    std::vector<Doc> docs;
    std::vector<Step> steps;
    bool privateRuntime = false;
    bool windowManager = false;  // twm manages the windows
    bool vertical = false;  // the first document is written in columns, right to left
};

std::vector<std::string> split(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

// "%TAB%" in a file name or a launch word stands for a TAB, which a case line cannot hold in a word.
std::string tabs(std::string s) {
    for (std::size_t at; (at = s.find("%TAB%")) != std::string::npos;) s.replace(at, 5, "\t");
    return s;
}
std::vector<std::string> tabs(std::vector<std::string> w) {
    for (std::string& x : w) x = tabs(x);
    return w;
}

// Block lines with "@lines A B TEMPLATE" expanded: lines A to B, %d standing for the number.
std::vector<std::string> expand(const std::vector<std::string>& block) {
    std::vector<std::string> out;
    for (const std::string& l : block) {
        std::vector<std::string> w = split(l);
        if (w.size() >= 3 && w[0] == "@lines") {
            const std::size_t after = l.find(w[2], l.find(w[1]) + w[1].size()) + w[2].size();
            const std::string tmpl = l.substr(std::min(l.size(), after + 1));
            for (int n = std::stoi(w[1]); n <= std::stoi(w[2]); n++) {
                std::string t = tmpl;
                for (std::size_t at; (at = t.find("%d")) != std::string::npos;) t.replace(at, 2, std::to_string(n));
                out.push_back(t);
            }
        } else {
            out.push_back(l);
        }
    }
    return out;
}

// The lines in the code (CP932, EUC-JP, UTF-8, UTF-16LE-BOM, ISO-2022-JP, ...) with the line
// ends (CRLF, LF, CR), converted by iconv. Empty with a message when iconv refuses.
std::string encode(const std::vector<std::string>& lines, const std::string& code, const std::string& eol, bool lastEol,
                   std::string* err) {
    const std::string end = eol == "CRLF" ? "\r\n" : eol == "LF" ? "\n" : eol == "CR" ? "\r" : "";
    if (end.empty()) {
        *err = "unknown line end " + eol;
        return {};
    }
    std::string utf8;
    for (std::size_t i = 0; i < lines.size(); i++) utf8 += lines[i] + (i + 1 < lines.size() || lastEol ? end : "");
    if (code == "UTF-8") return utf8;
    // ISO-2022-JP-J: ends each double-byte run with ESC ( J (JIS X 0201 Roman), as the editor
    // writes it; the same bytes as ASCII but for backslash and tilde.
    const bool roman = code == "ISO-2022-JP-J";
    const bool bom = code == "UTF-16LE-BOM";
    const fs::path tmp = fs::path(::testing::TempDir()) / ("vv-user-iconv-" + std::to_string(getpid()));
    put(tmp, utf8);
    std::string out = sh("iconv -f UTF-8 -t " + quote(bom ? "UTF-16LE" : roman ? "ISO-2022-JP" : code) + " " +
                         quote(tmp.string()));
    for (std::size_t at = 0; roman && (at = out.find("\x1B(B", at)) != std::string::npos;) out[at + 2] = 'J';
    fs::remove(tmp);
    if (out.empty() && !utf8.empty()) *err = "iconv cannot write " + code;
    return bom ? "\xFF\xFE" + out : out;
}

std::string fromHex(const std::vector<std::string>& words, std::size_t from, std::string* err) {
    std::string out;
    for (std::size_t i = from; i < words.size(); i++) {
        const std::string& w = words[i];
        for (std::size_t j = 0; j + 1 < w.size() + 1; j += 2) {
            if (j + 2 > w.size() || !std::isxdigit(static_cast<unsigned char>(w[j])) ||
                !std::isxdigit(static_cast<unsigned char>(w[j + 1]))) {
                *err = "not hex: " + w;
                return {};
            }
            out += char(std::stoi(w.substr(j, 2), nullptr, 16));
        }
    }
    return out;
}

std::string showBytes(const std::string& b, std::size_t from = 0, std::size_t n = 48) {
    std::string s;
    char x[4];
    for (std::size_t i = from; i < b.size() && i < from + n; i++) {
        std::snprintf(x, sizeof x, "%02X ", static_cast<unsigned char>(b[i]));
        s += x;
    }
    return s + (b.size() > from + n ? "..." : "");
}

// Where two byte strings part, shown in hex.
std::string compareBytes(const std::string& got, const std::string& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) i++;
    const std::size_t from = i < 8 ? 0 : i - 8;
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) + ", first difference at " +
           std::to_string(i) + "\n  saved:    " + showBytes(got, from) + "\n  expected: " + showBytes(want, from);
}

// Character cells of UTF-8 text: two for wide characters, one for the rest.
std::vector<int> cellsOf(const std::string& s) {
    std::vector<int> cells;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
        for (int k = 1; k < len && i + k < s.size(); k++) cp = (cp << 6) | (s[i + k] & 0x3F);
        cells.push_back(cp >= 0x1100 && !(cp >= 0xFF61 && cp <= 0xFF9F) ? 2 : 1);
        i += len;
    }
    return cells;
}

// Where the document's characters are on the screen, measured on the first picture: the left
// edge of the text, the width of a cell, the ink top of line 1 below the view's border and the
// line pitch.
struct Geometry {
    bool ok = false;
    bool vertical = false;  // lines are columns from the right; left is the x of line 1's centre
    double left = 0, cell = 0, top = 0, pitch = 0;
    std::vector<std::string> lines;

    // Vertical writing: the columns with ink give the pitch (from the right), the longest
    // column's ink top and length the cell.
    std::string measureVertical(const Picture& p, const std::vector<std::string>& docLines) {
        vertical = true;
        lines = docLines;
        const int border = viewBorder(p);
        if (border < 0) return "no view border on the screen";
        const int y0 = border + 2, y1 = std::min(p.h(), kViewBottom) - 20;
        std::vector<std::pair<int, int>> bands;  // columns with ink, from the right: right edge first
        for (int x = p.w() - 18; x > kViewLeft; x--) {  // line 1 stands right of kViewRight, by the scroll bar
            const bool inked = p.ink(x, y0, x + 1, y1) > 0;
            if (inked && (bands.empty() || bands.back().second != x + 1)) bands.push_back({x, x});
            else if (inked) bands.back().second = x;
        }
        std::vector<int> full;
        for (std::size_t i = 0; i < lines.size() && full.size() < bands.size() && i < 20; i++)
            if (!lines[i].empty()) full.push_back(int(i));
        if (full.size() < 2 || bands.size() < 2) return "the first screen shows fewer than two columns of text";
        const std::size_t last = full.size() - 1;
        auto centre = [&](std::size_t k) { return (bands[k].first + bands[k].second) / 2.0; };
        pitch = (centre(0) - centre(last)) / (full[last] - full[0]);
        left = centre(0) + full[0] * pitch;
        int best = 0;
        for (std::size_t k = 0; k < full.size(); k++)
            if (cellsOf(lines[full[k]]).size() > cellsOf(lines[full[best]]).size()) best = int(k);
        int lo = 1 << 30, hi = -1;
        for (int x = bands[best].second; x <= bands[best].first; x++)
            for (int y = y0; y < y1; y++)
                if (p.dark(x, y)) lo = std::min(lo, y), hi = std::max(hi, y);
        const std::size_t chars = cellsOf(lines[full[best]]).size();
        if (hi < lo || chars == 0) return "no text to measure";
        cell = double(hi - lo + 2) / double(chars);
        top = lo - 1 - border;
        ok = pitch > 4 && cell > 2;
        return ok ? "" : "the text's columns or cells are too small to measure";
    }
    // The cells of places c0 to c1 of the line: x0, y0 (relative to the view's border), x1, y1.
    void cells(int line, int c0, int c1, double pad, double* x0, double* y0, double* x1, double* y1) const {
        if (!vertical) {
            *x0 = xOf(line, c0) - pad;
            *x1 = xOf(line, c1) + pad;
            *y0 = yTop(line);
            *y1 = yBottom(line);
            return;
        }
        const double c = left - (line - 1) * pitch;
        *x0 = c - pitch * 0.4;
        *x1 = c + pitch * 0.4;
        *y0 = top + c0 * cell - pad;
        *y1 = top + c1 * cell + pad;
    }

    std::string measure(const Picture& p, const std::vector<std::string>& docLines) {
        lines = docLines;
        const int border = viewBorder(p);
        if (border < 0) return "no view border on the screen";
        std::vector<std::pair<int, int>> bands;  // rows with ink, relative to the border
        for (int y = border + 2; y < std::min(p.h(), kViewBottom); y++) {
            const bool inked = p.ink(kViewLeft + 1, y, kViewRight - 4, y + 1) > 0;
            if (inked && (bands.empty() || bands.back().second != y - border - 1)) bands.push_back({y - border, y - border});
            else if (inked) bands.back().second = y - border;
        }
        std::vector<int> full;  // the lines that show ink
        for (std::size_t i = 0; i < lines.size() && full.size() < bands.size() && i < 20; i++)
            if (!lines[i].empty()) full.push_back(int(i));
        if (full.size() < 2 || bands.size() < 2) return "the first screen shows fewer than two lines of text";
        const std::size_t last = full.size() - 1;  // the farthest apart, for the least error
        pitch = double(bands[last].first - bands[0].first) / (full[last] - full[0]);
        top = bands[0].first - full[0] * pitch;
        // The widest of the shown lines gives the cell.
        int best = full[0];
        for (std::size_t k = 0; k < full.size(); k++) {
            int c = 0, b = 0;
            for (int x : cellsOf(lines[full[k]])) c += x;
            for (int x : cellsOf(lines[best])) b += x;
            if (c > b) best = full[k];
        }
        const std::size_t k = std::find(full.begin(), full.end(), best) - full.begin();
        int lo = 1 << 30, hi = -1;
        for (int y = border + bands[k].first; y <= border + bands[k].second; y++)
            for (int x = kViewLeft + 1; x < kViewRight - 4; x++)
                if (p.dark(x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
        int cells = 0;
        for (int x : cellsOf(lines[best])) cells += x;
        if (hi < lo || cells == 0) return "no text to measure";
        cell = double(hi - lo + 2) / cells;
        left = lo - 1;
        ok = pitch > 4 && cell > 2;
        return ok ? "" : "the text's lines or cells are too small to measure";
    }
    // The x of the place before character col (0-based) of line (1-based).
    double xOf(int line, int col) const {
        double cells = 0;
        std::vector<int> c = line - 1 < int(lines.size()) ? cellsOf(lines[line - 1]) : std::vector<int>{};
        for (int i = 0; i < col; i++) cells += i < int(c.size()) ? c[i] : 1;
        return left + cells * cell;
    }
    // The row range of the line, relative to the view's border.
    double yTop(int line) const { return top + (line - 1) * pitch - pitch * 0.3; }
    double yBottom(int line) const { return top + line * pitch - pitch * 0.3; }
};

std::vector<std::string> caseFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(VV_SOURCE_DIR "/tests/gui/user/cases", ec))
        if (e.path().extension() == ".case") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The status bar's band (below the last line across the window) and its first field there: from
// its first ink to the first gap as wide as a field's spacing; first -1 when nothing is inked.
struct StatusField {
    int y0 = 0, first = -1, last = -1;
};
StatusField statusField(const Picture& now) {
    StatusField f;
    f.y0 = now.h() - kStatusBand;
    for (int y = now.h() - 1; y >= now.h() - kStatusBand; y--)
        if (now.ink(0, y, now.w(), y + 1) > now.w() / 2) {
            f.y0 = y + 1;
            break;
        }
    auto inked = [&](int x) { return now.ink(x, f.y0, x + 1, now.h()) > 0; };
    int first = 0;
    while (first < now.w() / 2 && !inked(first)) first++;
    if (first >= now.w() / 2) return f;
    f.first = f.last = first;
    for (int x = first, gap = 0; x < now.w() && gap < 20; x++) {
        if (inked(x)) f.last = x, gap = 0;
        else gap++;
    }
    return f;
}

struct UserCase : ::testing::TestWithParam<std::string> {
    std::string name;
    fs::path root;
    Case c;
    std::string saveKey;
    pid_t pid = -1;
    unsigned long xid = 0;
    std::map<std::string, std::string> shots;  // name -> png
    Geometry geo;
    int shotCount = 0;
    pid_t clipServer = -1;  // the xclip that serves the clipboard of an "xclip" step
    pid_t wm = -1;          // the window manager of a "wm twm" case
    bool ended = false;     // an "exits" step saw the editor end

    void TearDown() override {
        if (pid > 0) waitExit(pid, 0);  // killed
        stopClipServer();
        if (wm > 0) waitExit(wm, 0);  // killed, before the next case shares the display
        if (!root.empty() && !HasFailure() && !getenv("VV_USER_KEEP")) {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    }

    fs::path log() const { return root / "editor.log"; }

    std::vector<std::string> env() const {
        std::vector<std::string> e{"HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
                                   "TMPDIR=" + (root / "tmp").string()};
        e.push_back(c.privateRuntime ? "XDG_RUNTIME_DIR=" + (root / "run").string() : "XDG_RUNTIME_DIR");
        // Nor the session bus of whoever runs the tests: a case sees the bare server CI has.
        e.push_back("DBUS_SESSION_BUS_ADDRESS");
        return e;
    }

    std::string parse(const std::string& path) {
        std::istringstream in(slurp(path));
        std::vector<std::string> all;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            all.push_back(l);
        }
        Doc* doc = nullptr;
        auto current = [&]() -> Doc& {
            if (!doc) {
                c.docs.push_back({"docs/doc.txt", {}, {}});
                doc = &c.docs.back();
            }
            return *doc;
        };
        for (std::size_t i = 0; i < all.size(); i++) {
            std::vector<std::string> w = split(all[i]);
            if (w.empty() || w[0][0] == '#') continue;
            const std::string where = path + ":" + std::to_string(i + 1) + ": ";
            auto block = [&] {
                std::vector<std::string> b;
                while (++i < all.size() && all[i] != "end") b.push_back(all[i]);
                return expand(b);
            };
            std::string err;
            if (w[0] == "file" && w.size() == 2) {
                c.docs.push_back({tabs(w[1]), {}, {}});
                doc = &c.docs.back();
            } else if (w[0] == "text" && w.size() >= 3) {
                std::vector<std::string> lines = block();
                current().lines = lines;
                // Adds to what `hex` wrote before: a file may begin with a byte no text holds.
                current().bytes += encode(lines, w[1], w[2], !(w.size() > 3 && w[3] == "noeol"), &err);
            } else if (w[0] == "hex") {
                current().bytes += fromHex(w, 1, &err);
            } else if (w[0] == "big" && (w.size() == 2 || w.size() == 3)) {
                // Megabytes of short LF lines, and a last line of its own; the first lines are what
                // the screen shows.
                current().bytes = "big:" + w[1];
                current().tail = w.size() == 3 ? w[2] + "\n" : "";
                current().lines.assign(20, "0123456789 abcdefghij ABCDEFGHIJ");
            } else if (w[0] == "runtime" && w.size() == 2 && w[1] == "private") {
                c.privateRuntime = true;
            } else if (w[0] == "wm" && w.size() == 2 && w[1] == "twm") {
                c.windowManager = true;
            } else if (w[0] == "layout" && w.size() == 2 && w[1] == "vertical") {
                c.vertical = true;
            } else {
                Step s;
                s.line = int(i + 1);
                s.words = w;
                const std::size_t at = all[i].find(w[0]) + w[0].size();
                s.rest = at < all[i].size() ? all[i].substr(at + 1) : "";
                if ((w[0] == "saved" || w[0] == "clipboard" || w[0] == "xclip") && w.size() >= 4 && w[1] == "text")
                    s.block = block();
                c.steps.push_back(s);
            }
            if (!err.empty()) return where + err;
        }
        if (c.docs.empty()) return path + ": no document";
        return {};
    }

    // Writes the documents and the settings, in a fresh folder per case.
    std::string prepare() {
        std::string tmpl = (fs::path(::testing::TempDir()) / ("vv-user-" + name + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) return "no temporary folder";
        root = tmpl;
        for (const char* d : {"home", "config/vorevovo.config", "tmp", "run", "docs", "other"}) fs::create_directories(root / d);
        fs::permissions(root / "run", fs::perms::owner_all);
        fs::permissions(root / "tmp", fs::perms::owner_all);
        put(root / "config/vorevovo.config/idSYSTEM.sys", "\r\nQUITLF: 1\r\n" + userkit::setupDoneLine());
        for (const Doc& d : c.docs) {
            const fs::path p = root / d.rel;
            if (d.bytes.rfind("big:", 0) == 0) {
                const std::string line = d.lines[0] + "\n";
                std::string mb;
                while (mb.size() + line.size() <= (1u << 20)) mb += line;
                fs::create_directories(p.parent_path());
                std::ofstream out(p, std::ios::binary);
                for (int n = std::stoi(d.bytes.substr(4)); n > 0; n--) out << mb;
                out << d.tail;
            } else {
                put(p, d.bytes);
            }
            struct utimbuf t{kOldTime, kOldTime};
            utime(p.c_str(), &t);
        }
        // A case's own system record is a later start's unless it names the set-up level itself.
        const fs::path sys = root / "config/vorevovo.config/idSYSTEM.sys";
        std::string rec = slurp(sys);
        if (rec.find("VERMAC:") == std::string::npos) put(sys, rec + userkit::setupDoneLine());
        return {};
    }

    std::string shoot(const std::string& tag) {
        const std::string png = (root / ("shot-" + std::to_string(++shotCount) + "-" + tag + ".png")).string();
        return screenshotOnScreen(xid, png) ? png : std::string();  // popups show too
    }

    bool focus() {
        if (!run("xdotool mousemove --window " + std::to_string(xid) + " 300 300")) return false;
        pause(0.2);
        bool ok = run("xdotool windowfocus --sync " + std::to_string(xid) + " 2>/dev/null");
        pause(0.3);
        return ok;
    }

    std::string xdo(const std::string& args) {
        if (!run("xdotool " + args)) return "xdotool " + args + " failed";
        pause(0.3);
        return {};
    }

    void stopClipServer() {
        if (clipServer > 0) waitExit(clipServer, 0);  // killed, or already gone
        clipServer = -1;
    }

    // The bytes of a one-line TEXT or of a "text CODE EOL [noeol]" block, for the clipboard.
    static std::string clipBytes(const Step& s, const std::vector<std::string>& w, std::string* err) {
        if (w.size() >= 4 && w[1] == "text") return encode(s.block, w[2], w[3], !(w.size() > 4 && w[4] == "noeol"), err);
        return s.rest;
    }

    // Another client owns the clipboard with the text, as another program's copy would.
    std::string xclip(const Step& s, const std::vector<std::string>& w) {
        std::string err;
        const std::string bytes = clipBytes(s, w, &err);
        if (!err.empty()) return err;
        stopClipServer();
        clipServer = serveClipboard(bytes, root / "tmp" / "xclip-in");
        if (clipServer <= 0) return "xclip did not start";
        if (!waitFor([&] { return clipboardText() == bytes; }, 5, 0.1)) return "xclip does not serve the text";
        return "";
    }

    // What the clipboard holds, read by another client.
    std::string clipboard(const Step& s, const std::vector<std::string>& w, double within) {
        std::string err;
        const std::string want = clipBytes(s, w, &err);
        if (!err.empty()) return err;
        std::string got;
        if (waitFor([&] { return (got = clipboardText()) == want; }, within, 0.2)) return "";
        return "the clipboard holds other bytes: " + compareBytes(got, want);
    }

    // Gives the characters of the text that the keymap lacks keys of their own (see
    // bindCharacters); answers how many are still without one.
    static int bindKeys(const std::string& text) {
        std::u32string chars;
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char c = text[i];
            const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
            for (int k = 1; k < n && i + k < text.size(); k++) cp = (cp << 6) | (text[i + k] & 0x3F);
            i += n;
            if (cp >= 0x80) chars.push_back(cp);
        }
        return chars.empty() ? 0 : bindCharacters(chars);
    }

    // The dialog: the newest window of the process besides the frame that has a title (a dialog,
    // a message box or a panel, not the match count, a tip or a list standing beside it), else
    // the newest one; 0 when there is none.
    unsigned long dialogWindow() const {
        const auto others = menusOf(pid, xid);
        unsigned long d = 0;
        for (unsigned long o : others)
            if (o > d && !windowName(o).empty()) d = o;
        if (!d && !others.empty()) d = *std::max_element(others.begin(), others.end());
        return d;
    }

    // Keys to the dialog, focused first: no window manager gives it the focus.
    std::string dialogKeys(const std::string& keys) {
        const unsigned long d = dialogWindow();
        if (!d) return "no window of the editor besides the frame";
        if (!run("xdotool windowfocus --sync " + std::to_string(d) + " 2>/dev/null")) return "cannot focus the dialog";
        pause(0.3);
        return xdo("key --delay 80 " + keys);
    }

    // Text typed into the dialog (a panel's name field: a leading "/" opens the location field
    // of the platform's open panel), "%ROOT%" standing for the case's folder.
    std::string dialogType(std::string text) {
        for (std::size_t at; (at = text.find("%ROOT%")) != std::string::npos;) text.replace(at, 6, root.string());
        const unsigned long d = dialogWindow();
        if (!d) return "no window of the editor besides the frame";
        if (!run("xdotool windowfocus --sync " + std::to_string(d) + " 2>/dev/null")) return "cannot focus the dialog";
        pause(0.3);
        // xdotool maps a spare key for a character the keymap lacks and maps it back when it
        // ends, which can beat the dialog to its last key press: a space typed after such text
        // (and taken back) is the key that may be lost instead.
        const bool mapped = bindKeys(text) != 0;
        // A leading "/" opens the open panel's location field, which a loaded machine shows only
        // after a moment: the keys typed before it stands are lost.
        if (text.size() > 1 && text[0] == '/') {
            if (std::string e = xdo("type /"); !e.empty()) return e;
            pause(0.8);
            text.erase(0, 1);
        }
        if (!mapped) return xdo("type --delay 60 " + quote(text));
        // Each mapped character remaps the spare key: a slower pace lets a loaded editor read one
        // press before the key means the next character.
        if (std::string e = xdo("type --delay 150 " + quote(text + " ")); !e.empty()) return e;
        pause(0.3);
        return xdo("key BackSpace");
    }

    // The editor ends by itself with the status; a later start runs it again.
    std::string exits(int want, double within) {
        const int status = waitExit(pid, within);
        pid = -1;
        xid = 0;
        ended = true;
        if (status == want) return "";
        return status < 0 ? "the editor did not end (killed)" : "the editor ended with " + std::to_string(status);
    }

    std::string start(const std::vector<std::string>& w, double within) {
        fs::path cwd = root / "docs";
        std::vector<std::string> args{(root / c.docs[0].rel).string()};
        if (w.size() >= 2) {
            cwd = root / w[1];
            args = tabs(std::vector<std::string>(w.begin() + 2, w.end()));
        }
        pid = launch(cwd, args, env(), log());
        if (pid <= 0) return "the editor did not start";
        if (!waitFor([&] { return !windowsOf(pid).empty(); }, within, 0.1))
            return "no window of the editor within " + std::to_string(int(within)) + " s";
        pause(1.0);  // the first paints reach the X server
        // The frame is the largest window: a message box of the start may stand beside it.
        long area = 0;
        for (unsigned long w : windowsOf(pid)) {
            const At sz = windowSize(w);
            if (long(sz.x) * sz.y > area) area = long(sz.x) * sz.y, xid = w;
        }
        if (!xid) return "no window of the editor";
        if (!focus()) return "cannot focus the window";
        shots["start"] = shoot("start");
        return {};
    }

    std::string needGeometry() {
        if (geo.ok) return {};
        Picture p(shots["start"]);
        if (!p.ok()) return "no first picture";
        std::string err = c.vertical ? geo.measureVertical(p, c.docs[0].lines) : geo.measure(p, c.docs[0].lines);
        return err.empty() ? err : "cannot find the characters on the screen: " + err;
    }

    int lineOf(const std::string& s) { return std::stoi(s); }

    // A point at the place before the character (as an xdotool window position).
    std::string point(int line, int col) {
        Picture p(shots["start"]);
        const int border = viewBorder(p);
        const int x = int(std::lround(geo.xOf(line, col)));
        const int y = int(std::lround(border + (geo.yTop(line) + geo.yBottom(line)) / 2));
        return std::to_string(x) + " " + std::to_string(y);
    }

    // Pixels of the view (without its bottom bar) that differ from the picture then's.
    static int viewChange(const Picture& now, const std::string& then) {
        Picture before(then);
        const int top = viewBorder(now) + 2;
        return differing(now, before, kViewLeft, top, kViewRight, kViewBottom - 20, viewBorder(before) + 2 - top);
    }

    // A screen condition, checked on fresh pictures until it holds or the time is up.
    // `screen title TEXT`: the frame window's own title (the window manager's name) is TEXT.
    std::function<std::string(const Picture&)> titleTest(std::string title) {
        while (!title.empty() && title.back() == ' ') title.pop_back();
        return [=, this](const Picture&) -> std::string {
            const std::string n = windowName(xid);
            return n == title ? "" : "the title is \"" + n + "\"";
        };
    }

    std::string screen(const Step& s, double within) {
        const std::vector<std::string>& w = s.words;
        const std::string what = w.size() > 1 ? w[1] : "";
        std::function<std::string(const Picture&)> test;  // empty when it holds
        auto shotOf = [&](const std::string& n) { return shots.count(n) ? shots[n] : std::string(); };
        if ((what == "changes" && w.size() == 6) || (what == "band" && w.size() == 5)) {
            if (std::string e = needGeometry(); !e.empty()) return e;
            const int line = lineOf(w[what == "changes" ? 3 : 2]);
            const int c0 = std::stoi(w[what == "changes" ? 4 : 3]), c1 = std::stoi(w[what == "changes" ? 5 : 4]);
            const bool band = what == "band";
            const std::string then = band ? std::string() : shotOf(w[2]);
            if (!band && then.empty()) return "no picture named " + w[2];
            test = [=, this](const Picture& now) -> std::string {
                const int border = viewBorder(now);
                const double pad = band ? 0 : geo.cell * 0.6;
                double fx0, fy0, fx1, fy1;
                geo.cells(line, c0, c1, pad, &fx0, &fy0, &fx1, &fy1);
                const int x0 = int(fx0), x1 = int(fx1), y0 = border + int(fy0), y1 = border + int(fy1);
                if (band) {
                    // Nearly all of the selected cells differ from the view's paper (a blank corner): text alone
                    // covers about half.
                    const std::uint32_t paper = now.rgb(kViewRight - 10, kViewBottom - 10);
                    const int n = now.other(paper, x0 + 1, y0 + 2, x1 - 1, y1 - 2), area = (x1 - x0 - 2) * (y1 - y0 - 4);
                    return n * 20 > area * 17 ? "" : std::to_string(n) + " of " + std::to_string(area) +
                                                   " pixels of the selected cells differ from the paper";
                }
                Picture before(then);
                const int d = differing(now, before, x0, y0, x1, y1, viewBorder(before) - border);
                return d >= 4 ? "" : std::to_string(d) + " pixels changed at line " + std::to_string(line) + " between places " +
                                         std::to_string(c0) + " and " + std::to_string(c1);
            };
        } else if ((what == "coloured" || what == "plain") && w.size() == 5) {
            // The text of those places is drawn in a colour of its own (a colour rule), or in the
            // plain text colour only.
            if (std::string e = needGeometry(); !e.empty()) return e;
            const int line = lineOf(w[2]), c0 = std::stoi(w[3]), c1 = std::stoi(w[4]);
            const bool want = what == "coloured";
            test = [=, this](const Picture& now) -> std::string {
                const int border = viewBorder(now);
                double fx0, fy0, fx1, fy1;
                geo.cells(line, c0, c1, 0, &fx0, &fy0, &fx1, &fy1);
                const int x0 = int(fx0), x1 = int(fx1), y0 = border + int(fy0), y1 = border + int(fy1);
                const int n = now.tinted(x0, y0, x1, y1);
                if (want ? n >= 8 : n == 0) return "";
                return std::to_string(n) + " coloured pixels at line " + std::to_string(line) + " between places " +
                       std::to_string(c0) + " and " + std::to_string(c1);
            };
        } else if (what == "moved" && w.size() == 3) {
            const std::string then = shotOf(w[2]);
            if (then.empty()) return "no picture named " + w[2];
            test = [=](const Picture& now) -> std::string {
                const int d = viewChange(now, then);
                return d > 60 ? "" : "the view changed in " + std::to_string(d) + " pixels only";
            };
        } else if (what == "still" && w.size() == 3) {
            // No more changed since SHOT than a caret's blink: keys that must not edit what is shown.
            const std::string then = shotOf(w[2]);
            if (then.empty()) return "no picture named " + w[2];
            test = [=](const Picture& now) -> std::string {
                const int d = viewChange(now, then);
                return d >= 0 && d <= 60 ? "" : "the view changed in " + std::to_string(d) + " pixels";
            };
        } else if (what == "black-blocks" && w.size() == 6) {
            // At most MAX solid black blocks of W x H px in the picture SHOT (a bar or a stroke
            // where only a box and its label belong); each block counts once, at its top left.
            const std::string then = shotOf(w[2]);
            if (then.empty()) return "no picture named " + w[2];
            const int bw = std::stoi(w[3]), bh = std::stoi(w[4]), most = std::stoi(w[5]);
            test = [=](const Picture&) -> std::string {
                Picture p(then);
                auto black = [&](int x, int y) {
                    const std::uint32_t c = p.rgb(x, y);
                    return std::max({c >> 16, (c >> 8) & 0xFF, c & 0xFF}) < 0x40;
                };
                auto block = [&](int x, int y) {
                    if (x < 0 || y < 0 || x + bw > p.w() || y + bh > p.h()) return false;
                    for (int j = y; j < y + bh; j++)
                        for (int i = x; i < x + bw; i++)
                            if (!black(i, j)) return false;
                    return true;
                };
                int n = 0;
                for (int y = 0; y < p.h(); y++)
                    for (int x = 0; x < p.w(); x++) n += block(x, y) && !block(x - 1, y) && !block(x, y - 1);
                return n <= most ? "" : w[2] + " shows " + std::to_string(n) + " black blocks";
            };
        } else if (what == "caret" && w.size() == 3) {
            // A caret's worth of change anywhere in the view (either writing direction): the bar
            // drawn at its new place, or taken from its old one.
            const std::string then = shotOf(w[2]);
            if (then.empty()) return "no picture named " + w[2];
            test = [=](const Picture& now) -> std::string {
                const int d = viewChange(now, then);
                return d >= 4 && d <= 400 ? "" : "the view changed in " + std::to_string(d) + " pixels, not a caret's worth";
            };
        } else if (what == "status" && w.size() == 3) {
            // The status bar along the window's bottom shows text, and that text changed since
            // the picture (the caret's position is one of its fields).
            const std::string then = shotOf(w[2]);
            if (then.empty()) return "no picture named " + w[2];
            test = [=](const Picture& now) -> std::string {
                Picture before(then);
                const int y0 = now.h() - kStatusBand, y1 = now.h();
                const int n = now.ink(0, y0, now.w(), y1);
                if (n < 40) return "the window's bottom band shows " + std::to_string(n) + " pixels of ink";
                if (before.w() != now.w() || before.h() != now.h()) return "the picture changed its size";
                return differing(now, before, 0, y0, now.w(), y1) > 0 ? "" : "the window's bottom band did not change";
            };
        } else if (what == "status-lead" && w.size() == 3) {
            // The status bar's first field (from its first ink to the first gap as wide as a
            // field's spacing) is at most MAX px wide: a mark of the input mode, no markup.
            const int most = std::stoi(w[2]);
            test = [=](const Picture& now) -> std::string {
                const StatusField f = statusField(now);
                if (f.first < 0) return "the status bar shows nothing at its left";
                const int wide = f.last + 1 - f.first;
                return wide <= most ? "" : "the status bar's first field is " + std::to_string(wide) + " px wide";
            };
        } else if (what == "status-box" && w.size() == 2) {
            // The status bar's first field ends in the side of a box: its last inked column is
            // inked over half the strip's height (a mark's own last column is not).
            test = [=](const Picture& now) -> std::string {
                const StatusField f = statusField(now);
                if (f.first < 0) return "the status bar shows nothing at its left";
                return 2 * now.ink(f.last, f.y0, f.last + 1, now.h()) > now.h() - f.y0
                           ? ""
                           : "no side of a box ends the status bar's first field";
            };
        } else if (what == "edge-bar" && w.size() == 3) {
            // The view's last row above its horizontal scroll bar (a smart status bar along its
            // bottom) shows text, and that text changed since the picture.
            const std::string then = shotOf(w[2]);
            if (then.empty()) return "no picture named " + w[2];
            test = [=](const Picture& now) -> std::string {
                Picture before(then);
                const int y0 = kViewBottom - 28, y1 = kViewBottom - 12;
                const int n = now.ink(kViewLeft, y0, kViewRight, y1);
                if (n < 20) return "the view's bottom row shows " + std::to_string(n) + " pixels of ink";
                if (before.w() != now.w() || before.h() != now.h()) return "the picture changed its size";
                return differing(now, before, kViewLeft, y0, kViewRight, y1) > 0 ? "" : "the view's bottom row did not change";
            };
        } else if (what == "thumb" && w.size() == 3) {
            // The vertical scroll bar's thumb stands lower than in the picture.
            const std::string then = shotOf(w[2]);
            if (then.empty()) return "no picture named " + w[2];
            test = [=](const Picture& now) -> std::string {
                const Thumb a = thumbOf(Picture(then)), b = thumbOf(now);
                if (a.top < 0 || b.top < 0) return "no scroll-bar thumb in " + std::string(a.top < 0 ? w[2] : "the view");
                return b.top > a.top + 2 ? "" : "the thumb's top stands at " + std::to_string(b.top) + ", " + w[2] + "'s at " +
                                                    std::to_string(a.top);
            };
        } else if (what == "thumb-end" && w.size() == 2) {
            // The thumb reaches the end of its trough.
            test = [](const Picture& now) -> std::string {
                const Thumb t = thumbOf(now);
                if (t.top < 0) return "no scroll-bar thumb";
                return t.trough1 - t.bottom <= 2 ? "" : "the thumb ends at " + std::to_string(t.bottom) + ", its trough at " +
                                                           std::to_string(t.trough1);
            };
        } else if (what == "text" && w.size() == 2) {
            test = [](const Picture& now) -> std::string {
                const int top = viewBorder(now) + 2;
                const int n = top < 2 ? 0 : now.ink(kViewLeft, top, kViewRight, top + 60);
                return n > 150 ? "" : "the view's first lines show " + std::to_string(n) + " pixels of ink";
            };
        } else if (what == "no-text" && w.size() == 2) {
            // The frame shows no document's lines where a view's first lines would be.
            test = [](const Picture& now) -> std::string {
                const int border = viewBorder(now), top = (border < 0 ? tabTop(now) : border) + 2;
                const int n = now.ink(kViewLeft, top, kViewRight, top + 60);
                return n < 20 ? "" : "the view's first lines show " + std::to_string(n) + " pixels of ink";
            };
        } else if (what == "tabs" && w.size() == 3) {
            const int want = std::stoi(w[2]);
            test = [=](const Picture& now) -> std::string {
                const auto cells = tabCells(now);
                const int n = int(cells.size());
                if (n != want) return "the tab bar has " + std::to_string(n) + " tabs";
                for (int i = 0; i < n; i++)
                    if (now.ink(cells[size_t(i)].first, tabTop(now), cells[size_t(i)].second, tabTop(now) + kTabLine) < 30)
                        return "tab " + std::to_string(i + 1) + " is blank";
                return "";
            };
        } else if (what == "tabs-end" && w.size() == 2) {
            test = [](const Picture& now) -> std::string {
                return tabLineAtEnd(now) ? "a line stands right of the last tab" : "";
            };
        } else if (what == "current-tab" && w.size() == 3) {
            // The Nth tab alone is marked: its background differs from the paper and from every
            // other tab's.
            const int want = std::stoi(w[2]);
            test = [=](const Picture& now) -> std::string {
                const auto cells = tabCells(now);
                if (want < 1 || want > int(cells.size())) return "the tab bar has " + std::to_string(cells.size()) + " tabs";
                auto bg = [&](size_t i) { return now.rgb(cells[i].first + 1, tabTop(now) + 2); };
                const std::uint32_t mine = bg(size_t(want - 1));
                if (mine == 0xFFFFFF) return "tab " + std::to_string(want) + " is not marked";
                for (size_t i = 0; i < cells.size(); i++)
                    if (int(i) != want - 1 && bg(i) == mine) return "tab " + std::to_string(i + 1) + " is marked too";
                return "";
            };
        } else if (what == "caption" && w.size() == 3) {
            const std::string then = shotOf(w[2]);
            if (then.empty()) return "no picture named " + w[2];
            test = [=](const Picture& now) -> std::string {
                Picture before(then);
                const auto was = tabCells(before);
                if (was.empty()) return "the picture " + w[2] + " shows no tab";
                // The first tab's caption, current then or not: its glyphs against each cell's own
                // background.
                const int width = was[0].second - was[0].first;
                auto glyphs = [](const Picture& p, int x0) {
                    std::vector<bool> m;
                    const int top = tabTop(p);
                    const std::uint32_t bg = p.rgb(x0 + 1, top + 2);
                    for (int y = top + 2; y < top + kTabLine - 2; y++)
                        for (int x = x0 + 2; x < x0 + 200 && x < p.w(); x++) m.push_back(p.rgb(x, y) != bg);
                    return m;
                };
                for (const auto& c : tabCells(now)) {
                    if (c.second - c.first != width) continue;
                    auto a = glyphs(now, c.first), b = glyphs(before, was[0].first);
                    int off = 0;
                    for (size_t i = 0, n = std::min(a.size(), b.size()); i < n; i++) {
                        const int x = int(i % 198) + 2;
                        if (x < width - 2) off += a[i] != b[i];
                    }
                    if (off <= 10) return "";
                }
                return "the caption of the first tab of " + w[2] + " is not in the tab bar";
            };
        } else if (what == "menu" && w.size() == 3) {
            // One menu is open, right below the menu bar's Nth title: its top at the bar's bottom,
            // its left edge past the title before and not right of the title's text.
            const auto titles = menuTitles(Picture(shotOf("start")));
            const int n = std::stoi(w[2]);
            if (n < 1 || n > int(titles.size())) return "the menu bar has " + std::to_string(titles.size()) + " titles";
            const int from = n > 1 ? titles[size_t(n - 2)].second : 0, to = titles[size_t(n - 1)].first;
            test = [=, this](const Picture&) -> std::string {
                const auto menus = menusOf(pid, xid);
                if (menus.size() != 1) return std::to_string(menus.size()) + " menus are open";
                const At win = windowAt(xid), at = windowAt(menus[0]);
                if (std::abs(at.y - (win.y + kMenuBottom)) > 3)
                    return "the menu's top is " + std::to_string(at.y - win.y) + " px below the window's";
                if (at.x - win.x < from || at.x - win.x > to)
                    return "the menu's left edge is at x " + std::to_string(at.x - win.x) + ", not between " +
                           std::to_string(from) + " and " + std::to_string(to);
                return "";
            };
        } else if (what == "tool-icons" && w.size() == 2) {
            // Every toolbar button shows an icon: pixels of some colour (captions and frames are
            // black, grey and white; the printer's icon, mostly grey, has few of them at 12 px).
            test = [](const Picture& p) -> std::string {
                const auto buttons = toolButtons(p);
                if (buttons.empty()) return "no toolbar";
                for (size_t i = 0; i < buttons.size(); i++)
                    if (coloured(p, buttons[i].first, kMenuBottom, buttons[i].second, kMenuBottom + kToolRow + 6) < 4)
                        return "toolbar button " + std::to_string(i + 1) + " shows no icon";
                return "";
            };
        } else if (what == "menu-icons" && w.size() == 3) {
            // The open menu's first N entries show an icon in the column left of their captions.
            const int want = std::stoi(w[2]);
            test = [=, this](const Picture&) -> std::string {
                const auto menus = menusOf(pid, xid);
                if (menus.size() != 1) return std::to_string(menus.size()) + " menus are open";
                const std::string png = (root / ("shot-" + std::to_string(++shotCount) + "-menu.png")).string();
                if (!screenshot(menus[0], png)) return "no screenshot of the menu";
                shots["menu"] = png;
                Picture m(png);
                const auto entries = menuEntries(m);
                if (int(entries.size()) < want) return "the menu has " + std::to_string(entries.size()) + " entries";
                for (int i = 0; i < want; i++)
                    if (coloured(m, 0, entries[size_t(i)].first, 24, entries[size_t(i)].second) < 6)
                        return "menu entry " + std::to_string(i + 1) + " shows no icon";
                return "";
            };
        } else if (what == "popup" && w.size() == 2) {
            // One popup menu is open by the pointer: a corner of it within a few pixels of the
            // pointer (it opens down and right of it, or flipped where the screen ends), and
            // entries in it.
            test = [this](const Picture&) -> std::string {
                const At ptr = pointer();
                const auto menus = menusOf(pid, xid);
                if (menus.size() != 1) return std::to_string(menus.size()) + " popups are open";
                const At at = windowAt(menus[0]), size = windowSize(menus[0]);
                int best = 1 << 30;
                for (int cx : {at.x, at.x + size.x})
                    for (int cy : {at.y, at.y + size.y}) best = std::min(best, std::max(std::abs(cx - ptr.x), std::abs(cy - ptr.y)));
                if (best > 24)
                    return "the popup at " + std::to_string(at.x) + "," + std::to_string(at.y) + " (" + std::to_string(size.x) +
                           "x" + std::to_string(size.y) + ") has no corner by the pointer at " + std::to_string(ptr.x) + "," +
                           std::to_string(ptr.y);
                const std::string png = (root / ("shot-" + std::to_string(++shotCount) + "-popup.png")).string();
                if (!screenshot(menus[0], png)) return "no screenshot of the popup";
                shots["popup"] = png;
                Picture p(png);
                if (!painted(p)) return "the popup is not painted yet";
                const auto bands = menuBands(p), entries = menuEntries(p);
                if (entries.empty()) return "the popup shows no entries";
                // It ends with an entry: no separator after the last one and no empty row.
                if (menuSeparator(p, bands.back())) return "the popup ends with a separator";
                const int row = entries.back().second - entries.back().first;
                if (p.h() - entries.back().second > row) return "the popup ends with an empty row";
                return "";
            };
        } else if (what == "list-row" && w.size() == 3) {
            // The newest window besides the frame (a popup list) marks its Nth row alone: one band
            // of colour across it, as high as a row, N rows down.
            const int want = std::stoi(w[2]);
            test = [=, this](const Picture&) -> std::string {
                const auto others = menusOf(pid, xid);
                if (others.empty()) return "no window besides the frame";
                const std::string png = (root / ("shot-" + std::to_string(++shotCount) + "-list.png")).string();
                if (!screenshot(*std::max_element(others.begin(), others.end()), png)) return "no screenshot of the list";
                Picture p(png);
                if (!painted(p)) return "the list is not painted yet";
                auto coloured = [&](int y) {
                    int n = 0;
                    for (int x = 0; x < p.w(); x++) {
                        const std::uint32_t c = p.rgb(x, y);
                        const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                        n += std::max({r, g, b}) - std::min({r, g, b}) > 60;
                    }
                    return n * 2 > p.w();
                };
                std::vector<std::pair<int, int>> bands;
                for (int y = 0; y < p.h(); y++) {
                    if (!coloured(y)) continue;
                    if (!bands.empty() && bands.back().second == y) bands.back().second = y + 1;
                    else bands.push_back({y, y + 1});
                }
                if (bands.size() != 1) return "the list shows " + std::to_string(bands.size()) + " marked rows";
                const int h = bands[0].second - bands[0].first;
                if (h < 8) return "the marked band is " + std::to_string(h) + " pixels high";
                // A band below the first also covers the last pixel row of the one above it.
                const int pitch = bands[0].first > 2 ? h - 1 : h;
                const int row = (bands[0].first + pitch / 2) / pitch + 1;
                return row == want ? "" : "row " + std::to_string(row) + " is marked";
            };
        } else if (what == "window" && w.size() >= 3) {
            // A window of the process besides the frame with this title, painted.
            std::string title;
            for (std::size_t i = 2; i < w.size(); i++) title += (i > 2 ? " " : "") + w[i];
            test = [=, this](const Picture&) -> std::string {
                std::string seen;
                for (unsigned long o : menusOf(pid, xid)) {
                    const std::string n = windowName(o);
                    if (n != title) {
                        seen += " \"" + n + "\"";
                        continue;
                    }
                    const std::string png = (root / ("shot-" + std::to_string(++shotCount) + "-window.png")).string();
                    if (!screenshotOnScreen(o, png)) return "no screenshot of the window";
                    shots["window"] = png;
                    Picture p(png);
                    const int ink = p.ink(0, 0, p.w(), p.h());
                    if (!painted(p)) return "the window is not painted yet";
                    return ink > 50 ? "" : "the window shows " + std::to_string(ink) + " pixels of ink";
                }
                return "no window \"" + title + "\" besides the frame" + (seen.empty() ? "" : "; there are" + seen);
            };
        } else if (what == "title" && w.size() >= 3) {
            test = titleTest(s.rest.substr(s.rest.find("title") + 6));
        } else if (what == "tip" && (w.size() == 3 || w.size() == 4)) {
            // A tip beside the one open menu: the newest window of the process besides the frame,
            // painted with text; its picture is NAME and, with PREV, differs from that picture.
            const std::string name = w[2], prev = w.size() == 4 ? shotOf(w[3]) : std::string();
            if (w.size() == 4 && prev.empty()) return "no picture " + w[3];
            test = [=, this](const Picture&) -> std::string {
                auto others = menusOf(pid, xid);
                if (others.size() != 2) return std::to_string(others.size()) + " windows besides the frame (a menu and a tip wanted)";
                const unsigned long tip = std::max(others[0], others[1]);
                const std::string png = (root / ("shot-" + std::to_string(++shotCount) + "-" + name + ".png")).string();
                if (!screenshot(tip, png)) return "no screenshot of the tip";
                Picture p(png);
                if (!painted(p)) return "the tip is not painted yet";
                const int ink = p.ink(0, 0, p.w(), p.h());
                if (ink < 50) return "the tip shows " + std::to_string(ink) + " pixels of ink";
                if (!prev.empty()) {
                    Picture q(prev);
                    if (q.w() == p.w() && q.h() == p.h() && differing(p, q, 0, 0, p.w(), p.h()) < 20)
                        return "the tip is the same as " + w[3];
                }
                shots[name] = png;
                return "";
            };
        } else if (what == "tool-tip" && w.size() >= 3) {
            // A tip of the toolbar: the one window of the process besides the frame, painted with
            // text; its picture is NAME, with PREV it differs from that picture, with "as-wide
            // SHOT" its text reaches as far as that picture's (a text as long).
            const std::string name = w[2];
            std::string prev, wide;
            for (std::size_t i = 3; i < w.size(); i++) {
                if (w[i] == "as-wide" && i + 1 < w.size()) wide = w[++i];
                else prev = w[i];
            }
            if (!prev.empty() && shotOf(prev).empty()) return "no picture " + prev;
            if (!wide.empty() && shotOf(wide).empty()) return "no picture " + wide;
            const std::string prevPng = prev.empty() ? "" : shotOf(prev), widePng = wide.empty() ? "" : shotOf(wide);
            test = [=, this](const Picture&) -> std::string {
                auto others = menusOf(pid, xid);
                if (others.size() != 1) return std::to_string(others.size()) + " windows besides the frame (a tip wanted)";
                const std::string png = (root / ("shot-" + std::to_string(++shotCount) + "-" + name + ".png")).string();
                if (!screenshot(others[0], png)) return "no screenshot of the tip";
                Picture p(png);
                if (!painted(p)) return "the tip is not painted yet";
                if (const int ink = p.ink(0, 0, p.w(), p.h()); ink < 20) return "the tip shows " + std::to_string(ink) + " pixels of ink";
                if (!prevPng.empty()) {
                    Picture q(prevPng);
                    if (q.w() == p.w() && q.h() == p.h() && differing(p, q, 0, 0, p.w(), p.h()) < 20)
                        return "the tip is the same as " + prev;
                }
                if (!widePng.empty()) {
                    // The text's extent: the tip window itself may be as wide for any text.
                    auto right = [](const Picture& r) {
                        int x = r.w();
                        while (x > 0 && r.ink(x - 1, 0, x, r.h()) == 0) x--;
                        return x;
                    };
                    Picture q(widePng);
                    if (std::abs(right(q) - right(p)) > 3)
                        return "the tip's text reaches " + std::to_string(right(p)) + " px, " + wide + "'s " + std::to_string(right(q));
                }
                shots[name] = png;
                return "";
            };
        } else if (what == "tip-clear" && w.size() == 3) {
            // A tip beside the one open dialog or menu, painted with text and not over any of it.
            const std::string name = w[2];
            test = [=, this](const Picture&) -> std::string {
                auto others = menusOf(pid, xid);
                if (others.size() != 2) return std::to_string(others.size()) + " windows besides the frame (a dialog and a tip wanted)";
                const unsigned long tip = std::max(others[0], others[1]), under = std::min(others[0], others[1]);
                const std::string png = (root / ("shot-" + std::to_string(++shotCount) + "-" + name + ".png")).string();
                if (!screenshot(tip, png)) return "no screenshot of the tip";
                Picture p(png);
                if (!painted(p)) return "the tip is not painted yet";
                if (const int ink = p.ink(0, 0, p.w(), p.h()); ink < 20) return "the tip shows " + std::to_string(ink) + " pixels of ink";
                shots[name] = png;
                const Box a = windowBox(tip), b = windowBox(under);
                if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
                    return "the tip " + a.str() + " stands over the window " + b.str();
                return "";
            };
        } else if (what == "no-menu" && w.size() == 2) {
            test = [this](const Picture&) -> std::string {
                const std::size_t n = menusOf(pid, xid).size();
                return n == 0 ? "" : std::to_string(n) + " menus are open";
            };
        } else {
            return "unknown screen condition: " + s.rest;
        }
        std::string why;
        waitFor(
            [&] {
                Picture now(shoot("screen"));
                why = now.ok() ? test(now) : "no screenshot";
                return why.empty();
            },
            within, 0.3);
        return why;
    }

    std::string saved(const Step& s, double within) {
        const std::vector<std::string>& w = s.words;
        const Doc& d = c.docs[0];
        std::string want, err;
        const bool check = w.size() >= 3 && w[1] == "check";
        if (check) {}
        else if (w.size() >= 2 && w[1] == "unchanged") want = d.bytes;
        else if (w.size() >= 4 && w[1] == "text") want = encode(s.block, w[2], w[3], !(w.size() > 4 && w[4] == "noeol"), &err);
        else if (w.size() >= 2 && w[1] == "hex") want = fromHex(w, 2, &err);
        else return "unknown expectation: " + s.rest;
        if (!err.empty()) return err;
        const fs::path p = root / d.rel;
        auto written = [&] {
            struct stat st{};
            return stat(p.c_str(), &st) == 0 && st.st_mtime != kOldTime;
        };
        if (!waitFor(written, within, 0.1)) return "the document was not saved";
        if (check) {
            // The command line after "check", %FILE% the saved document: it must end with 0.
            std::string cmd = s.rest.substr(s.rest.find("check") + 6);
            for (size_t at; (at = cmd.find("%FILE%")) != std::string::npos;) cmd.replace(at, 6, quote(p.string()));
            if (waitFor([&] { return run(cmd + " >/dev/null 2>&1"); }, 3, 0.2)) return {};
            return "the check failed: " + cmd;
        }
        std::string got;
        if (waitFor([&] { return (got = slurp(p)) == want; }, 3, 0.1)) return {};
        return "saved bytes differ: " + compareBytes(got, want);
    }

    // `launch CWD ARGS...` ends with 0, `refused CWD ARGS...` with another status.
    std::string launchOther(const std::vector<std::string>& w, double within, bool refused) {
        const std::vector<std::string> args = tabs(std::vector<std::string>(w.begin() + 2, w.end()));
        const int status = waitExit(launch(root / w[1], args, env(), log()), within < 0 ? 10 : within);
        if (status < 0) return "the launch did not end (killed)";
        if (refused && status == 0) return "the launch was not refused";
        if (!refused && status != 0) return "the second launch ended with " + std::to_string(status);
        pause(0.3);
        return "";
    }

    // `check COMMAND`: the shell command line, run in the case's folder with %ROOT% standing for
    // it, ends with 0; it is run again until it does or the time is up.
    std::string check(std::string cmd, double within) {
        for (std::size_t at; (at = cmd.find("%ROOT%")) != std::string::npos;) cmd.replace(at, 6, root.string());
        const fs::path out = root / "tmp" / "check.out";
        const std::string line = "cd " + quote(root.string()) + " && (" + cmd + ") >" + quote(out.string()) + " 2>&1";
        if (waitFor([&] { return run(line); }, within, 0.3)) return {};
        return "the check failed: " + cmd + "\n" + slurp(out).substr(0, 1500);
    }

    std::string step(const Step& s) {
        std::vector<std::string> w = s.words;
        double within = -1;
        if (w.size() >= 3 && w[w.size() - 2] == "within") {
            within = std::stod(w.back());
            w.resize(w.size() - 2);
        }
        Step t = s;
        t.words = w;
        if (within >= 0) {
            t.rest = t.rest.substr(0, t.rest.rfind("within"));
            while (!t.rest.empty() && t.rest.back() == ' ') t.rest.pop_back();
        }
        const std::string& v = w[0];
        if (v == "start") return start(w, within < 0 ? 30 : within);
        if (v == "check" && w.size() >= 2) return check(t.rest, within < 0 ? 10 : within);  // needs no editor
        if (v == "refused" && w.size() >= 2) return launchOther(w, within, true);  // nor does this
        if (pid <= 0)
            if (std::string e = start({"start"}, 30); !e.empty()) return e;
        if (v == "keys") return xdo("key --delay 80 " + s.rest);
        if (v == "type") {
            bindKeys(s.rest);
            return xdo("type --delay 80 " + quote(s.rest));
        }
        if (v == "commit") {
            // Each character committed by the input method: Control+Shift+U, its code point, space.
            for (std::size_t i = 0; i < s.rest.size();) {
                unsigned char b = s.rest[i];
                const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                std::uint32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
                for (int k = 1; k < len && i + k < s.rest.size(); k++) cp = (cp << 6) | (s.rest[i + k] & 0x3F);
                i += len;
                char code[16];
                std::snprintf(code, sizeof code, "%x", unsigned(cp));
                if (std::string e = xdo("key ctrl+shift+u"); !e.empty()) return e;
                if (std::string e = xdo(std::string("type --delay 60 ") + code); !e.empty()) return e;
                if (std::string e = xdo("key space"); !e.empty()) return e;
            }
            return "";
        }
        if (v == "wait" && w.size() == 2) return pause(std::stod(w[1])), "";
        if (v == "shot" && w.size() == 2) return (shots[w[1]] = shoot(w[1])).empty() ? "no screenshot" : "";
        if (v == "save") return xdo("key " + saveKey);
        if ((v == "click" && w.size() == 3) || (v == "rclick" && w.size() == 3) || (v == "drag" && w.size() == 5)) {
            if (std::string e = needGeometry(); !e.empty()) return e;
            const std::string at = point(std::stoi(w[1]), std::stoi(w[2])), win = "--window " + std::to_string(xid) + " ";
            if (v == "click") return xdo("mousemove " + win + at + " click 1");
            if (v == "rclick") return xdo("mousemove " + win + at + " click 3");
            const std::string to = point(std::stoi(w[3]), std::stoi(w[4]));
            return xdo("mousemove " + win + at + " mousedown 1 sleep 0.2 mousemove " + win + to + " sleep 0.2 mouseup 1");
        }
        if ((v == "click" || v == "rclick") && w.size() == 4 && w[1] == "at") {
            // A pixel of the frame; negative numbers count from its right and bottom edges.
            const At size = windowSize(xid);
            int x = std::stoi(w[2]), y = std::stoi(w[3]);
            if (x < 0) x += size.x;
            if (y < 0) y += size.y;
            return xdo("mousemove --window " + std::to_string(xid) + " " + std::to_string(x) + " " + std::to_string(y) +
                       (v == "click" ? " click 1" : " click 3"));
        }
        if (v == "drag" && w.size() == 6 && w[1] == "at") {
            // From a pixel of the frame to another, the left button held.
            const At size = windowSize(xid);
            int c[4];
            for (int i = 0; i < 4; i++) {
                c[i] = std::stoi(w[2 + i]);
                if (c[i] < 0) c[i] += i % 2 ? size.y : size.x;
            }
            const std::string win = "mousemove --window " + std::to_string(xid) + " ";
            auto at = [&](int i) { return std::to_string(c[i]) + " " + std::to_string(c[i + 1]); };
            return xdo(win + at(0) + " mousedown 1 sleep 0.2 " + win + at(2) + " sleep 0.2 mouseup 1");
        }
        if (v == "tab" && w.size() == 2) {
            // A click in the middle of the tab bar's Nth tab.
            const std::string png = shoot("tab");
            if (png.empty()) return "no screenshot";
            Picture now(png);
            const auto cells = tabCells(now);
            const int n = std::stoi(w[1]);
            if (n < 1 || n > int(cells.size())) return "the tab bar has " + std::to_string(cells.size()) + " tabs";
            const auto& c = cells[size_t(n - 1)];
            return xdo("mousemove --window " + std::to_string(xid) + " " + std::to_string((c.first + c.second) / 2) + " " +
                       std::to_string(tabTop(now) + kTabLine / 2) + " click 1");
        }
        if (v == "menu" && (w.size() == 2 || (w.size() == 3 && w[2] == "hover"))) {
            // A click on the menu bar's Nth title, or with hover the pointer moved onto it; the
            // titles as the first picture shows them.
            const int n = std::stoi(w[1]);
            auto titles = menuTitles(Picture(shots["start"]));
            // A loaded machine may take the first picture before the menu bar is drawn whole:
            // the bar is taken again for a while before the title counts as missing.
            for (int i = 0; i < 20 && n > int(titles.size()); i++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                shots["start"] = shoot("start");
                titles = menuTitles(Picture(shots["start"]));
            }
            if (n < 1 || n > int(titles.size())) return "the menu bar has " + std::to_string(titles.size()) + " titles";
            const auto& t = titles[size_t(n - 1)];
            return xdo("mousemove --window " + std::to_string(xid) + " " + std::to_string((t.first + t.second) / 2) + " " +
                       std::to_string(kMenuBottom / 2) + (w.size() == 3 ? "" : " click 1"));
        }
        if (v == "tool" && (w.size() == 2 || (w.size() == 3 && w[2] == "hover"))) {
            // A click on the toolbar's Nth button, or with hover the pointer comes to rest on it;
            // the buttons as the first picture shows them.
            const auto buttons = toolButtons(Picture(shots["start"]));
            const int n = std::stoi(w[1]);
            if (n < 1 || n > int(buttons.size())) return "the toolbar has " + std::to_string(buttons.size()) + " buttons";
            const auto& b = buttons[size_t(n - 1)];
            const std::string win = "--window " + std::to_string(xid) + " ", y = " " + std::to_string(kMenuBottom + kToolRow / 2);
            const std::string at = std::to_string((b.first + b.second) / 2) + y;
            if (w.size() == 3) return xdo("mousemove " + win + std::to_string((b.first + b.second) / 2 - 2) + y + " sleep 0.2 mousemove " + win + at);
            return xdo("mousemove " + win + at + " click 1");
        }
        if (v == "item" && (w.size() == 2 || (w.size() == 3 && w[2] == "hover"))) {
            // A click on the Nth entry of the open menu, separators not counted; with hover the
            // pointer only comes to rest on it (a tip of an earlier entry may stand beside it).
            auto menus = menusOf(pid, xid);
            if (w.size() == 3 && menus.size() == 2) menus = {std::min(menus[0], menus[1])};
            // A list opened in a dialog stands beside the dialog, which has a title.
            if (menus.size() > 1) std::erase_if(menus, [](unsigned long o) { return !windowName(o).empty(); });
            if (menus.size() != 1) return std::to_string(menus.size()) + " menus are open";
            const std::string png = (root / ("shot-" + std::to_string(++shotCount) + "-menu.png")).string();
            if (!screenshot(menus[0], png)) return "no screenshot of the menu";
            Picture m(png);
            const auto entries = menuEntries(m);
            const int n = std::stoi(w[1]);
            if (n < 1 || n > int(entries.size())) return "the menu has " + std::to_string(entries.size()) + " entries";
            const auto& e = entries[size_t(n - 1)];
            const std::string at = std::to_string((e.first + e.second) / 2);
            if (w.size() == 3)
                return xdo("mousemove --window " + std::to_string(menus[0]) + " " + std::to_string(m.w() / 3 - 2) + " " + at +
                           " sleep 0.2 mousemove --window " + std::to_string(menus[0]) + " " + std::to_string(m.w() / 3) + " " + at);
            return xdo("mousemove --window " + std::to_string(menus[0]) + " " + std::to_string(m.w() / 3) + " " + at + " click 1");
        }
        if (v == "wheel" && w.size() == 3 && (w[1] == "up" || w[1] == "down")) {
            // Steps of the wheel with the pointer over the view's first line (buttons 4 and 5).
            if (std::string e = needGeometry(); !e.empty()) return e;
            const std::string win = "--window " + std::to_string(xid) + " ";
            return xdo("mousemove " + win + point(1, 0) + " click --repeat " + std::to_string(std::stoi(w[2])) +
                       " --delay 150 " + (w[1] == "down" ? "5" : "4"));
        }
        if (v == "launch" && w.size() >= 2) return launchOther(w, within, false);
        if (v == "xclip" && w.size() >= 2) return xclip(t, w);
        if (v == "clipboard" && w.size() >= 2) return clipboard(t, w, within < 0 ? 6 : within);
        if (v == "dialog" && w.size() >= 3 && w[1] == "keys") {
            std::string keys;
            for (std::size_t i = 2; i < w.size(); i++) keys += (i > 2 ? " " : "") + w[i];
            return dialogKeys(keys);
        }
        if (v == "dialog" && w.size() >= 3 && w[1] == "type") return dialogType(t.rest.substr(t.rest.find("type") + 5));
        if (v == "dialog" && w.size() == 4 && w[1] == "click") {
            // A pixel of the dialog; negative numbers count from its right and bottom edges.
            const unsigned long d = dialogWindow();
            if (!d) return "no window of the editor besides the frame";
            const At size = windowSize(d);
            int x = std::stoi(w[2]), y = std::stoi(w[3]);
            if (x < 0) x += size.x;
            if (y < 0) y += size.y;
            std::string e = xdo("mousemove --window " + std::to_string(d) + " " + std::to_string(x) + " " +
                                std::to_string(y) + " click 1");
            pause(0.3);
            return e;
        }
        if (v == "exits" && w.size() == 2) return exits(std::stoi(w[1]), within < 0 ? 10 : within);
        if (v == "screen") return screen(t, within < 0 ? 6 : within);
        if (v == "saved") return saved(t, within < 0 ? 15 : within);
        return "unknown step";
    }
};

TEST_P(UserCase, Run) {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display: run under xvfb-run";
    for (const char* tool : {"xdotool", "xwd", "convert", "iconv"})
        if (!run(std::string("command -v ") + tool + " >/dev/null 2>&1")) GTEST_SKIP() << tool << " missing";
    name = fs::path(GetParam()).stem().string();
    saveKey = keyOf("SAVE");
    ASSERT_FALSE(saveKey.empty()) << "no key for SAVE in the built-in key file";
    std::string err = parse(GetParam());
    ASSERT_TRUE(err.empty()) << err;
    err = prepare();
    ASSERT_TRUE(err.empty()) << err;
    if (c.windowManager) {
        if (!run("command -v twm >/dev/null 2>&1")) GTEST_SKIP() << "twm missing";
        wm = startTwm(root / "twmrc");
        ASSERT_GT(wm, 0) << "twm did not start";
    }
    for (const Step& s : c.steps) {
        err = step(s);
        if (err.empty()) continue;
        std::string last;
        if (xid) {
            last = std::string(VV_BINARY_DIR) + "/user-" + name + "-failed.png";
            if (!screenshot(xid, last)) last = "(none)";
        }
        std::printf("screenshot: %s\nfolder: %s\n", last.c_str(), root.c_str());
        if (geo.ok) std::printf("text at x %.1f, cell %.2f, line 1 at %.1f, pitch %.2f\n", geo.left, geo.cell, geo.top, geo.pitch);
        FAIL() << GetParam() << ":" << s.line << ": " << s.rest.substr(0, 60) << (s.rest.empty() ? "" : " ") << "(" << s.words[0]
               << "): " << err << "\n" << slurp(log()).substr(0, 2000);
    }
    if (pid <= 0 && !ended) FAIL() << "the case has no steps";
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string n = fs::path(info.param).stem().string();
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, UserCase, ::testing::ValuesIn(caseFiles()), caseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UserCase);

}  // namespace
