#include "edit/vmail.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/code.h"
#include "base/codeb64.h"
#include "base/codeconv.h"
#include "base/fileutil.h"
#include "base/path.h"
#include "base/rec.h"
#include "base/recfield.h"
#include "edit/caret.h"
#include "edit/vcmd.h"
#include "frame/appcmd.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/msgbox.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/rowsmail.h"

namespace {

constexpr uint32_t kCodeJis = 13303;
constexpr uint32_t kHdrReduce = 6004949;
constexpr uint32_t kCharsetReduce = 1166098236;
constexpr uint32_t kOpenByType = 934118612;
constexpr uint32_t kEncQp = 628, kEncB64 = 95297;

std::string bytes(HTEXT t, int64_t from, int64_t to) {
    std::string s;
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, text_len(t));
    if (!t || !t->buf || from >= to) return s;
    int64_t pc[4] = {0, 0, 0, 0};
    int n = text_splitrange(t, from, to, pc);
    for (int i = 0; i < n && i < 2; i++)
        if (pc[2 * i + 1] > pc[2 * i]) s.append(t->buf + pc[2 * i], size_t(pc[2 * i + 1] - pc[2 * i]));
    return s;
}

bool is_break(char c) { return c == '\r' || c == '\n'; }

bool starts_ci(const std::string& s, size_t at, const char* w) {
    size_t n = std::strlen(w);
    if (s.size() - std::min(at, s.size()) < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != std::tolower(static_cast<unsigned char>(w[i])))
            return false;
    return true;
}

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

// The header lines from log up to the first empty line, one string each.
template <class F>
void each_header_line(HTEXT t, int64_t log, F f) {
    const int64_t len = text_len(t);
    for (int guard = 0; log < len && guard < 100000; guard++) {
        int64_t next = text_nextlinelog(t, log);
        if (next <= log) next = len;
        std::string line = bytes(t, log, next);
        if (line.empty() || is_break(line[0])) return;
        if (!f(line)) return;
        log = next;
    }
}

// The value after "=" at s[at]: quoted up to the closing quote on its line, else up to ";" or
// the line's end, trailing blanks dropped.
std::string param_value(const std::string& s, size_t at) {
    std::string v;
    if (at < s.size() && s[at] == '"') {
        for (size_t i = at + 1; i < s.size() && s[i] != '"' && !is_break(s[i]); i++) v += s[i];
        return v;
    }
    for (size_t i = at; i < s.size() && s[i] != ';' && !is_break(s[i]); i++) v += s[i];
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
    return v;
}

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The part's header lines after its first line up to body, and the value of one header there.
std::string header_value(HTEXT t, int64_t log, const char* name) {
    std::string v;
    bool in = false;
    each_header_line(t, log, [&](const std::string& line) {
        if (starts_ci(line, 0, name)) {
            in = true;
            v = line.substr(std::strlen(name));
        } else if (in && (line[0] == ' ' || line[0] == '\t')) {
            v += line;
        } else if (in) {
            return false;
        }
        return true;
    });
    while (!v.empty() && (is_break(v.back()) || v.back() == ' ' || v.back() == '\t')) v.pop_back();
    size_t a = v.find_first_not_of(" \t");
    return a == std::string::npos ? std::string() : v.substr(a);
}

int64_t line_after(HTEXT t, int64_t log) {
    int64_t n = text_nextlinelog(t, log);
    return n <= log ? text_len(t) : n;
}

// The line after the first empty line at or after log; the text's end without one.
int64_t body_of(HTEXT t, int64_t log) {
    const int64_t len = text_len(t);
    for (int guard = 0; log < len && guard < 1000000; guard++) {
        int64_t next = line_after(t, log);
        std::string line = bytes(t, log, std::min(next, log + 2));
        if (!line.empty() && is_break(line[0])) return next;
        log = next;
    }
    return len;
}

struct Bracket {
    HVIEW v;
    uint32_t op;
    ~Bracket() { vcmd_end(v, int32_t(op)); }
};

int can_edit(HVIEW v) { return text_editable(v->text) && vcmd_can_edit_view(v) && vcmd_can_edit_all(v); }

uint32_t part_type(HVIEW v, int64_t n) {
    for (int64_t m = n + 1;; m++) {
        DISPLINE* r = view_line(v, m, 1);
        if (!r) break;
        uint32_t k = r->kindbits & DLK_PART;
        if (k == PART_BOUNDARY) return 0;
        if (k == PART_TYPE) return code_mimetypeid(bytes(v->text, int64_t(r->pos), int64_t(r->pos + r->len)).c_str());
    }
    DISPLINE* r = view_line(v, n, 0);
    if (!r) return 0;
    std::string ty = header_value(v->text, line_after(v->text, int64_t(r->pos)), "Content-Type:");
    return ty.empty() ? 0 : code_mimetypeid(ty.c_str());
}

int delete_part(HVIEW v, const int64_t* range) {
    HTEXT t = v->text;
    text_setcur(t, range[0]);
    text_delete(t, range[2] - range[0]);
    vcmd_send_event(v, VEV_PARA_CHANGED, 0);
    // Two rows left, the second a plain text part: the message becomes that part alone.
    int64_t heads = 0, second = 0;
    for (int64_t n = 1;; n++) {
        DISPLINE* r = view_line(v, n, 1);
        if (!r) break;
        // Shown rows with bytes: the message's own and one per part (the empty last row aside).
        if (!(r->flags & DLF_HIDDEN) && r->len > 0 && ++heads == 2) second = n;
    }
    int64_t part[4] = {0, 0, 0, 0};
    if (heads != 2 || !mail_part_at_line(v, part, MAILOP_OPEN, second) || part_type(v, second) != MIME_PLAIN)
        return 1;
    std::string body = bytes(t, part[1], part[2]);
    rec_deletehdr(t, kHdrReduce);
    code_setcharsetparam(t, kCharsetReduce);
    rec_setbodystr(t, body.c_str());
    vcmd_send_event(v, VEV_PARA_CHANGED, 0);
    return 1;
}

int save_open(HVIEW v, uint32_t op, const int64_t* range) {
    HTEXT t = v->text;
    if (op == MAILOP_SAVEAS || op == MAILOP_EXTRACT) return 0;  // no save dialog, no zip handling yet
    HTEXT name = mail_part_filename(t, range[0]);
    HTEXT path = mail_temp_path(name ? text_cstr(name) : "");
    text_free(name);
    if (!path) return 0;
    const char* p = text_cstr(path);
    int res = 0;
    if (op == MAILOP_OPEN) {
        // The part without its boundary line: header lines, then the attached message.
        HTEXT part = text_new();
        std::string whole = bytes(t, line_after(t, range[0]), range[2]);
        text_addbytes(part, whole.data(), int64_t(whole.size()));
        res = mail_open_part(part, p);
        text_free(part);
        if (res) {
            text_free(path);
            return 1;
        }
    }
    std::string enc = header_value(t, line_after(t, range[0]), "Content-Transfer-Encoding:");
    HTEXT body = text_new();
    std::string b = bytes(t, range[1], range[2]);
    text_addbytes(body, b.data(), int64_t(b.size()));
    uint32_t e = enc.empty() ? 0 : code_transferencid(enc.c_str());
    int ok = 1;
    if (e == kEncQp) ok = code_qpdecodetext(body);
    else if (e == kEncB64) ok = code_base64decodetext(body);
    if (!ok) {
        res = 0;
    } else if (text_saveas(body, p)) {
        if (op == MAILOP_OPEN && v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, kOpenByType, int64_t(intptr_t(p)));
        res = 1;
    } else {
        msgbox_ok("%s\n保存できません", p);
    }
    text_free(body);
    text_free(path);
    return res;
}

}  // namespace

int mail_part_at_line(HVIEW v, int64_t* range, uint32_t op, int64_t n) {
    if (!v || !v->text || n <= 0) return 0;
    DISPLINE* r = view_line(v, n, 1);
    if (!r) return 0;
    const uint32_t k = r->kindbits & DLK_PART;
    const bool loose = op == MAILOP_SAVEAS || op == MAILOP_OPEN;
    if (k != PART_BOUNDARY && !(k == PART_FIRST && loose)) return 0;
    HTEXT t = v->text;
    const int64_t begin = int64_t(r->pos);
    const int64_t body = body_of(t, begin);
    int64_t end = -1;
    for (int64_t m = n + 1;; m++) {
        DISPLINE* q = view_line(v, m, 1);
        if (!q) break;
        const uint32_t qk = q->kindbits & DLK_PART;
        if (qk == PART_BOUNDARY || qk == PART_CLOSE) {
            end = int64_t(q->pos);
            break;
        }
        if (loose && qk == 0 && int64_t(q->pos + q->len) >= text_len(t)) end = text_len(t);
    }
    if (end < 0 || body >= end) return 0;
    if (range) {
        range[0] = begin;
        range[1] = body;
        range[2] = end;
    }
    return 1;
}

int mail_part_at_caret(HVIEW v, int64_t* range, uint32_t op) {
    return v ? mail_part_at_line(v, range, op, v->caretdisp) : 0;
}

HTEXT mail_part_name(HTEXT t, int64_t log, int flags) {
    if (!t || !t->buf || log < 0 || log > text_len(t)) return nullptr;
    const char* hdr = (flags & 1) ? "Content-Disposition:" : "Content-Type:";
    const char* param = (flags & 1) ? "filename" : "name";
    const size_t plen = std::strlen(param);
    std::string h;
    bool in = false;
    each_header_line(t, (flags & 2) ? log : line_after(t, log), [&](const std::string& line) {
        if (starts_ci(line, 0, hdr)) {
            in = true;
            h += line.substr(std::strlen(hdr));
        } else if (in && (line[0] == ' ' || line[0] == '\t')) {
            h += line;
        } else {
            in = false;
        }
        return true;
    });
    std::string out;
    bool found = false;
    for (size_t i = 0; i < h.size(); i++) {
        if ((i > 0 && name_char(h[i - 1])) || !starts_ci(h, i, param)) continue;
        size_t j = i + plen;
        if (j < h.size() && h[j] == '=') {
            out += param_value(h, j + 1);
            found = true;
        } else if (j + 1 < h.size() && h[j] == '*' && std::isdigit(static_cast<unsigned char>(h[j + 1]))) {
            j++;
            while (j < h.size() && std::isdigit(static_cast<unsigned char>(h[j]))) j++;
            if (j + 1 < h.size() && h[j] == '*' && h[j + 1] == '=') {
                out += param_value(h, j + 2);
                found = true;
            }
        }
    }
    if (!found) return nullptr;
    HTEXT res = text_new();
    if (!res) return nullptr;
    static const char kJis[] = "ISO-2022-JP''";
    if (starts_ci(out, 0, kJis)) {
        std::string raw;
        for (size_t i = sizeof kJis - 1; i < out.size(); i++) {
            int hi, lo;
            if (out[i] == '%' && i + 2 < out.size() + 0 && (hi = hexval(out[i + 1])) >= 0 && (lo = hexval(out[i + 2])) >= 0) {
                raw += char(hi * 16 + lo);
                i += 2;
            } else {
                raw += out[i];
            }
        }
        text_addbytes(res, raw.data(), int64_t(raw.size()));
        if (!code_textdecode(res, kCodeJis)) {
            text_free(res);
            return nullptr;
        }
    } else if (!out.empty()) {
        text_addbytes(res, out.data(), int64_t(out.size()));
    }
    return res;
}

HTEXT mail_part_filename(HTEXT t, int64_t log) {
    HTEXT n = mail_part_name(t, log, 0);
    return n ? n : mail_part_name(t, log, 1);
}

HTEXT mail_temp_path(const char* name) {
    HTEXT path = path_temp_folder();
    if (!path) return nullptr;
    std::string folder(text_cstr(path), size_t(text_len(path)));
    text_free(path);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += "mbtemp";
    if (!file_is_dir(folder.c_str())) file_mkdir_all(folder.c_str());
    if (!name) return text_newstr(folder.c_str());
    // The name comes from the message: only its last component, never a way out of the folder.
    std::string s(name);
    size_t cut = s.find_last_of("/\\");
    if (cut != std::string::npos) s = s.substr(cut + 1);
    if (s == "." || s == "..") s.clear();
    if (s.empty() || s[0] == '.') s = "noname" + s;
    return text_newstr((folder + "/" + s).c_str());
}

int mail_part_command(HVIEW v, uint32_t op, int check, HTEXT) {
    int64_t range[4] = {0, 0, 0, 0};
    if (!v || !v->text || op == 0 || !mail_part_at_caret(v, range, op)) return 0;
    vcmd_begin(v);
    Bracket close{v, op};
    switch (op) {
    case MAILOP_UP:
    case MAILOP_DOWN:
        return 0;  // no neighbouring part can be found yet
    case MAILOP_DELETE:
        if (!can_edit(v)) return 0;
        return check ? 1 : delete_part(v, range);
    case MAILOP_OPEN:
    case MAILOP_OPENED:
    case MAILOP_SAVEAS:
    case MAILOP_EXTRACT:
        return check ? 1 : save_open(v, op, range);
    case MAILOP_PROP:
        return check ? (text_editable(v->text) ? 1 : 0) : 0;  // no part record to edit yet
    default:
        return 0;
    }
}

void mail_goto_textpart(HVIEW v) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    int64_t kept = text_getcur(t);
    for (int64_t n = 1;; n++) {
        DISPLINE* r = view_line(v, n, 1);
        if (!r) break;
        if ((r->kindbits & DLK_PART) != PART_BOUNDARY) continue;
        uint32_t ty = part_type(v, n);
        if (ty != MIME_PLAIN && ty != MIME_HTML) continue;
        const int64_t start = int64_t(r->pos);
        int64_t next = text_len(t);
        for (int64_t m = n + 1;; m++) {
            DISPLINE* q = view_line(v, m, 1);
            if (!q) break;
            if ((q->kindbits & DLK_PART) == PART_BOUNDARY) {
                next = int64_t(q->pos);
                break;
            }
        }
        caret_goto_line(v, n);
        if (kept < start || kept >= next) kept = -1;
        break;
    }
    vcmd_send_event(v, VEV_PARA_CHANGED, 0);
    if (kept >= 0) text_setcur(t, kept);
    if (v->hwnd) InvalidateRect(v->hwnd, nullptr);
}

int mail_open_part(HTEXT part, const char* path) {
    if (!part || !path) return 0;
    std::string s = bytes(part, 0, text_len(part));
    int64_t body = body_of(part, 0);
    if (body >= text_len(part)) return 0;
    bool typed = false;
    each_header_line(part, body, [&](const std::string& line) {
        if (starts_ci(line, 0, "Content-Type:")) typed = true;
        return !typed;
    });
    if (!typed) return 0;
    HTEXT msg = text_new();
    std::string m = s.substr(size_t(body));
    text_addbytes(msg, m.data(), int64_t(m.size()));
    int saved = text_saveas(msg, path);
    text_free(msg);
    if (!saved) return 0;
    HTEXT line = text_new();
    text_addstr(line, "@mailer -");
    text_addid(line, 579352);
    text_addstr(line, "(\"");
    text_addstr(line, path);
    text_addstr(line, "\")");
    app_run_cmdline(text_cstr(line));
    text_free(line);
    return 1;
}

int mail_boundary_kind(HVIEW v, const char* line, int64_t count) {
    if (!v || !line) return 0;
    return mime_part_boundary(v, line, line + std::strlen(line), count);
}
