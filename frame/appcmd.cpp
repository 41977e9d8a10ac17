#include "frame/appcmd.h"

#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/str.h"
#include "frame/app.h"
#include "frame/frameopen.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/prefs.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"

int app_plugins_off = 0;

namespace {

bool is_blank(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool is_alnum(unsigned char c) { return (c < 0x80) && (chr_class[c] & CHR_ALNUM); }
bool is_alpha(unsigned char c) { return (c < 0x80) && (chr_class[c] & CHR_ALPHA); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The next double quote at or after p by whole characters; null when there is none.
const char* find_quote(const char* p) {
    while (*p && *p != '"') {
        int n = code_charlen(p);
        for (int i = 0; i < n && *p; i++) p++;
    }
    return *p ? p : nullptr;
}

// ".es" in any case after a switch name.
bool is_es(const char* q) {
    return q[0] == '.' && (q[1] == 'e' || q[1] == 'E') && (q[2] == 's' || q[2] == 'S');
}

std::string idname(uint32_t id) {
    char nb[16];
    std::string s = id_name(id, nb);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A field goes into one instruction line: a line break inside it would start a line of its
// own (an escaped "\0A" could otherwise smuggle in a "file" line).
std::string one_line(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c) r += (c == '\r' || c == '\n') ? ' ' : c;
    return r;
}

// Decimal digits at p (no sign); 0 without any.
int32_t decimal(const char* p) {
    uint32_t n = 0;
    while (is_digit(static_cast<unsigned char>(*p))) n = n * 10 + static_cast<uint32_t>(*p++ - '0');
    return static_cast<int32_t>(n);
}

struct Parser {
    std::string out;
    uint32_t defkind = APPK_TEXT;
    int show = 1;
    bool group_open = false, kind_last = false;
    int32_t jump = 0;

    void app_line(uint32_t kind) {
        out += "app\t" + idname(kind) + "\r\n";
        out += "show\t" + std::to_string(show) + "\r\n";
    }
    // The nearest "show" line upwards from the end gets the value; none: nothing.
    void rewrite_show(int32_t value) {
        for (size_t end = out.size(); end >= 2;) {
            size_t prev = out.rfind('\n', end - 2);
            size_t start = prev == std::string::npos ? 0 : prev + 1;
            if (out.compare(start, 5, "show\t") == 0) {
                size_t eol = out.find("\r\n", start);
                out.replace(start + 5, eol - start - 5, std::to_string(value));
                return;
            }
            end = start;
        }
    }

    void switch_word(const std::string& s) {
        const char* name = s.c_str() + 1;
        uint32_t id = id_pack(name);
        const char* q = name;
        while (is_alnum(static_cast<unsigned char>(*q))) q++;
        bool esc = false;
        if (is_es(q)) {
            esc = true;
            q += 3;
        }
        if (id == 0) return;
        kind_last = false;
        if (q[0] == '(' && q[1] == '"') {
            const char* b = q + 2;
            const char* e = strchr(b, '"');
            if (!e) e = strchr(b, ')');
            if (!e) e = b + strlen(b);
            std::string str;
            for (const char* p = b; p < e; p++) {
                if (esc && *p == '\\' && e - p >= 3 && is_hex(p[1]) && is_hex(p[2])) {
                    str += static_cast<char>(str_hexbyte(p + 1));
                    p += 2;
                } else {
                    str += *p;
                }
            }
            out += "swstr\t" + idname(id) + "\t" + one_line(str) + "\r\n";
            return;
        }
        int32_t n = 0;
        if (q[0] == '(') n = is_digit(static_cast<unsigned char>(q[1])) ? decimal(q + 1) : static_cast<int32_t>(id_pack(q + 1));
        if (id == APPC_SHOW || id == APP_SHOW_KEEP) {
            rewrite_show(id == APPC_SHOW ? n : static_cast<int32_t>(APP_SHOW_KEEP));
            return;
        }
        out += "sw\t" + idname(id) + "\t" + std::to_string(n) + "\r\n";
    }
    static bool is_hex(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    void kind_word(const std::string& s) {
        uint32_t kind = id_pack(s.c_str() + 1);
        kind_last = false;
        if (kind == APPK_NOPLUGINS) {
            app_plugins_off = 1;
            return;
        }
        app_line(kind);
        kind_last = kind == APPK_TEXT_ANY;
    }

    void file_word(const std::string& path) {
        out += "file\t" + one_line(path) + "\r\n";
        if (jump) {
            out += "sw\t" + idname(APPSW_JUMP) + "\t" + std::to_string(jump) + "\r\n";
            if (cfg_prefs.scrjmp & 7) out += "sw\t" + idname(APPSW_SCRJMP) + "\r\n";
        }
        kind_last = false;
    }
};

bool names_something(const std::string& path) {
    uint32_t k = path_kind(path.c_str());
    return k == PK_FILE || k == PK_FOLDER || k == PK_MAILBOX;
}

}  // namespace

const char* app_cmd_tokenize(const char* p, int64_t* len) {
    int64_t dummy;
    if (!len) len = &dummy;
    *len = 0;
    if (!p) return nullptr;
    while (is_blank(static_cast<unsigned char>(*p))) p++;
    if (!*p) return nullptr;
    if (*p == '"') {
        if (const char* e = find_quote(p + 1)) {
            *len = e + 1 - p;
            return p;
        }
        *len = static_cast<int64_t>(strlen(p + 1));
        return p + 1;
    }
    if (*p == '-' || *p == '/') {
        const char* q = p + 1;
        while (is_alnum(static_cast<unsigned char>(*q))) q++;
        // An escaped string switch keeps its quoted argument in the word too.
        if (*p == '-' && is_es(q) && q[3] == '(') q += 3;
        if (q[0] == '(' && q[1] == '"') {
            for (const char* e = find_quote(q + 2); e; e = find_quote(e + 1)) {
                if (e[1] == ')') {
                    *len = e + 2 - p;
                    return p;
                }
            }
        }
    }
    const char* e = strchr(p, ' ');
    *len = e ? e - p : static_cast<int64_t>(strlen(p));
    return p;
}

HTEXT app_cmd_parse(const char* cmd, int show, int flags) {
    Parser ps;
    ps.show = show;
    ps.defkind = (flags & APPCMD_OWNFRAME) ? APPK_TEXT_OWN : APPK_TEXT;
    const char* p = cmd ? cmd : "";
    int64_t n = 0;
    for (int index = 0; const char* w = app_cmd_tokenize(p, &n); index++) {
        p = w + n;
        if (index == 0 && (flags & APPCMD_SKIPPROG)) continue;
        if (n == 0) continue;
        const bool quoted = w[0] == '"';
        std::string s = quoted ? std::string(w + 1, static_cast<size_t>(n - 2)) : std::string(w, static_cast<size_t>(n));
        if (quoted && s.size() >= 3 && s[0] == '/' && s[1] == 'j' && is_digit(static_cast<unsigned char>(s[2]))) {
            ps.jump = decimal(s.c_str() + 2);
            continue;
        }
        const unsigned char c1 = s.size() > 1 ? static_cast<unsigned char>(s[1]) : 0;
        const bool is_switch = !s.empty() && s[0] == '-' && (!quoted || is_alpha(c1));
        const bool is_kind = !s.empty() && s[0] == '@' && (!quoted || is_alpha(c1));
        if (is_kind) {
            ps.group_open = true;
        } else if (!ps.group_open) {
            ps.app_line(ps.defkind);
            ps.group_open = true;
        }
        if (is_switch) {
            ps.switch_word(s);
        } else if (is_kind) {
            ps.kind_word(s);
        } else {
            // Blanks split an unquoted absolute path: the whole stretch up to the next switch,
            // path or quoted word is tried once.
            if (!quoted && path_is_absolute(s.c_str()) && !names_something(s)) {
                const char* end = nullptr;
                const char* q = p;
                int64_t m = 0;
                while (const char* t = app_cmd_tokenize(q, &m)) {
                    if (*t == '-' || *t == '/' || *t == '"') break;
                    end = t + m;
                    q = end;
                }
                if (end) {
                    std::string stretch(w, static_cast<size_t>(end - w));
                    if (names_something(stretch)) {
                        s = stretch;
                        p = end;
                    }
                }
            }
            ps.file_word(s);
        }
    }
    if ((flags & APPCMD_FALLBACK) && (ps.kind_last || ps.out.empty())) {
        ps.out.clear();
        uint32_t kind = ps.defkind;
        if ((ps.defkind == APPK_TEXT || ps.defkind == APPK_TEXT_ANY) && !app_find_window(APPK_TEXT_ANY, nullptr, 0) &&
            cfg_prefs.resume != 0 && !cfg_prefs.opennewwindow2)
            kind = APPK_RESTORE;
        ps.app_line(kind);
    }
    HTEXT t = text_new();
    if (!t) return nullptr;
    text_addbytes(t, ps.out.data(), static_cast<int64_t>(ps.out.size()));
    text_rewind(t);
    return t;
}

// ---- The executor ----

namespace {

constexpr uint32_t kApp = 1888, kShow = 897395, kSw = 707, kSwstr = 33011154, kFile = 292037;

std::string cur_line(HTEXT t) {
    int64_t n = 0;
    const char* p = text_line(t, &n);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// The fields of an instruction line; the last one asked for takes the rest of the line.
std::string field(const std::string& line, int index, bool rest = false) {
    size_t start = 0;
    for (int i = 0; i < index; i++) {
        start = line.find('\t', start);
        if (start == std::string::npos) return {};
        start++;
    }
    if (rest) return line.substr(start);
    size_t end = line.find('\t', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int32_t number(const std::string& s) {
    const char* p = s.c_str();
    bool neg = *p == '-';
    if (neg) p++;
    int32_t n = decimal(p);
    return neg ? -n : n;
}

void send_or_post(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int send) {
    if (send)
        SendMessage(w, msg, wp, lp);
    else
        PostMessage(w, msg, wp, lp);
}

void bracket(HWND w, int open, int send) { send_or_post(w, WM_DOCOMMAND, APPC_WORKING, open, send); }

bool is_text_kind(uint32_t kind) { return kind == APPK_TEXT || kind == APPK_TEXT_ANY || kind == APPK_TEXT_OWN; }

int run_line(const char* cmd, int show, int flags) {
    HTEXT t = app_cmd_parse(cmd, show, flags);
    if (!t) return 0;
    int any = 0;
    text_rewind(t);
    do {
        if (id_pack(cur_line(t).c_str()) != kApp) continue;
        const int64_t at = text_getcur(t);
        if (app_cmd_run(t, 0)) any = 1;
        text_setcur(t, at);
    } while (text_linedown(t));
    text_free(t);
    return any;
}

}  // namespace

HWND app_cmd_run(HTEXT t, int posted) {
    if (!t) return nullptr;
    std::string line = cur_line(t);
    if (id_pack(line.c_str()) != kApp) return nullptr;
    uint32_t kind = id_pack(field(line, 1).c_str());
    if (kind == APPK_TEXT_ANY) kind = APPK_TEXT;
    HWND reused = nullptr;
    if (kind == APPK_ICON || kind == APPK_APPPROG) reused = app_find_window(kind, nullptr, 1);
    int show = 1;
    HWND win = nullptr;
    int files = 0;
    while (text_linedown(t)) {
        line = cur_line(t);
        const uint32_t key = id_pack(line.c_str());
        if (key == kApp) break;
        if (key == kShow) {
            show = number(field(line, 1));
        } else if (key == kSw || key == kSwstr) {
            if (!win) {
                if (reused) {
                    bracket(reused, 1, posted);
                    win = reused;
                } else if (!(win = app_window_of_kind(kind, nullptr, show))) {
                    return nullptr;
                }
            }
            const uint32_t id = id_pack(field(line, 1).c_str());
            if (key == kSw) {
                send_or_post(win, WM_DOCOMMAND, id, number(field(line, 2)), posted);
            } else if (id) {
                // Every window takes strings by chunks: a posted pointer would have no owner
                // to release it.
                const std::string s = field(line, 2, true);
                app_post_strcmd(win, id, s.c_str(), s.c_str() + s.size(), posted);
            }
        } else if (key == kFile) {
            const std::string path = field(line, 1, true);
            const uint32_t pk = path_kind(path.c_str());
            HWND got = nullptr;
            if (pk == PK_FOLDER || pk == PK_PATTERN || pk == PK_MAILBOX) {
                got = app_window_of_kind(is_text_kind(kind) ? APPK_FILER : kind, path.c_str(), show);
            } else if (HWND shown = path.empty() ? nullptr : app_find_window(kind, path.c_str(), 1)) {
                bracket(shown, 1, posted);
                got = shown;
            } else if (reused) {
                app_post_strcmd(reused, APPCMD_OPENFILE, path.c_str(), path.c_str() + path.size(), posted);
                bracket(reused, 1, posted);
                got = reused;
            } else {
                // While a launch opens a file, the active frame's empty untitled tab gives way to it.
                const int was = frame_open_running();
                frame_set_open_running(1);
                got = app_window_of_kind(kind, path.c_str(), show);
                frame_set_open_running(was);
            }
            if (win) bracket(win, 0, posted);
            if (!got) return nullptr;
            win = got;
            files++;
        }
    }
    if (kind != 0 && !win && !reused && files == 0) win = app_window_of_kind(kind, nullptr, show);
    if (!win) return nullptr;
    bracket(win, 0, posted);
    return win;
}

const char* app_stored_launch_line() { return cfg_prefs.qkname; }

int app_run_process_cmdline(const uint16_t* cmdline, int show, int flags) {
    const char* stored = app_stored_launch_line();
    if (strncmp(stored, "@qk ", 4) == 0) return run_line(stored, show, flags);
    char* cmd = cmdline ? code_wtombdup(cmdline) : nullptr;
    int r = run_line(cmd ? cmd : "", show, flags);
    mem_free(cmd);
    return r;
}

// A line built inside the application is never replaced by the stored start line: that line
// stands for the process command line only.
int app_winmain(const void*, const uint16_t* cmdline) {
    char* cmd = cmdline ? code_wtombdup(cmdline) : nullptr;
    run_line(cmd ? cmd : "", 1, APPCMD_FALLBACK);
    mem_free(cmd);
    return 1;
}

int app_run_cmdline(const void* cmdline) {
    int64_t n = 0;
    const char* p = text_line(cmdline, &n);
    if (!p) return 0;
    uint16_t* wide = code_mbtowdupn(p, n);
    if (!wide) return 0;
    int r = app_winmain(nullptr, wide);
    mem_free(wide);
    return r;
}

int app_cmd_file_word(const void* path, std::string* word) {
    int64_t n = 0;
    const char* p = path ? text_fieldptr(path, &n) : nullptr;
    const std::string s = p ? std::string(p, static_cast<size_t>(n)) : std::string();
    if (s.find('"') != std::string::npos) return 0;
    if (word) *word = (s[0] == '-' || s[0] == '@') ? "\"./" + s + "\"" : "\"" + s + "\"";
    return 1;
}

int app_run_file_cmdline(const void* path, const void* args) {
    std::string word;
    if (!app_cmd_file_word(path, &word)) return 0;
    HTEXT line = text_newf("%s %cs", word.c_str(), args);
    if (!line) return 0;
    int r = app_run_cmdline(text_cstr(line));
    text_free(line);
    return r;
}

int app_run_path(const void* path, const void* arg) { return app_run_file_cmdline(path, arg); }
