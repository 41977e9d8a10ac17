#include "edit/vmail.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/code.h"
#include "text/charset.h"
#include "base/codeb64.h"
#include "text/textdecode.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/vcmd.h"
#include "edit/vcmdunit.h"
#include "frame/appcmd.h"
#include "frame/apptarget.h"
#include "frame/mailroads.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/propdlg.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "view/menu.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/rowsmail.h"

namespace {

constexpr uint32_t kCodeJis = 13303;
constexpr uint32_t kHdrReduce = 6004949;
constexpr uint32_t kCharsetReduce = 1166098236;
constexpr uint32_t kOpenByType = 934118612;
constexpr uint32_t kMailerLoad = 579352;
constexpr uint32_t kEncQp = 628, kEncB64 = 95297;
constexpr uint32_t kFieldFname = 10732649, kFieldSize = 899069, kFieldFile = 292037, kFieldBody = 940484;
const uint32_t kFieldName = id_pack("NAME"), kFieldType = id_pack("TYPE"), kFieldTitle = id_pack("TITLE");
// "NAME\t名前\tstr\nFNAME\tファイル名\tstr\nTYPE\tMIMEタイプ\tstr\nSIZE\tサイズ\tint\tバイト\n"
constexpr char kPropItems[] =
    "NAME\t\x96\xBC\x91\x4F\tstr\nFNAME\t\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\tstr\n"
    "TYPE\tMIME\x83\x5E\x83\x43\x83\x76\tstr\nSIZE\t\x83\x54\x83\x43\x83\x59\tint\t\x83\x6F\x83\x43\x83\x67\n";
constexpr char kPropTitle[] = "\x93\x59\x95\x74\x82\xCC\x83\x76\x83\x8D\x83\x70\x83\x65\x83\x42";  // 添付のプロパティ
// "PROP\tプロパティ(&R)\nDELETE\t削除(&X)\nSAVEAS\t名前を付けて保存(&A)...\nOPEN\t開く(&O)\n"
// "OPENED\tQKで開く(&E)\n--\nUP\t上へ(&U)\nDOWN\t下へ(&D)\n"
constexpr char kMenu[] =
    "PROP\t\x83\x76\x83\x8D\x83\x70\x83\x65\x83\x42(&R)\nDELETE\t\x8D\xED\x8F\x9C(&X)\n"
    "SAVEAS\t\x96\xBC\x91\x4F\x82\xF0\x95\x74\x82\xAF\x82\xC4\x95\xDB\x91\xB6(&A)...\nOPEN\t\x8A\x4A\x82\xAD(&O)\n"
    "OPENED\tQK\x82\xC5\x8A\x4A\x82\xAD(&E)\n--\nUP\t\x8F\xE3\x82\xD6(&U)\nDOWN\t\x89\xBA\x82\xD6(&D)\n";
constexpr char kCantSave[] = "%s\n\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";  // 保存できません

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
    DISPLINE* r = view_line(v, n, 0);
    if (!r) return 0;
    HTEXT ty = mail_part_type_line(v, n, line_after(v->text, int64_t(r->pos)));
    uint32_t id = ty && text_len(ty) > 0 ? code_mimetypeid(text_cstr(ty)) : 0;
    text_free(ty);
    return id;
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

// The part without its boundary line (header lines, then an attached message) to the mail
// program; 1 when it holds a message.
int open_message(HTEXT t, const int64_t* range, const std::string& path) {
    HTEXT part = text_new();
    if (!part) return 0;
    std::string whole = bytes(t, line_after(t, range[0]), range[2]);
    text_addbytes(part, whole.data(), int64_t(whole.size()));
    int res = mail_open_part(part, path.c_str());
    text_free(part);
    return res;
}

// The part's name and type as a record; its field 292037 is the name to save it under.
HTEXT part_record(HTEXT t, const int64_t* range) {
    HTEXT rec = text_new();
    if (!rec) return nullptr;
    std::string hdr = bytes(t, line_after(t, range[0]), range[1]);
    text_addbytes(rec, hdr.data(), int64_t(hdr.size()));
    if (!text_road_or(0, mail_roads.part_attachment, rec, rec, 0)) {
        // Without part records the name comes from the header lines as they stand.
        HTEXT name = mail_part_filename(t, range[0]);
        if (name) rec_settext(rec, kFieldFile, text_cstr(name));
        text_free(name);
    }
    return rec;
}

int save_open(HVIEW v, uint32_t op, const int64_t* range, HTEXT out) {
    HTEXT t = v->text;
    HTEXT part = part_record(t, range);
    if (!part) return 0;
    char* fname = rec_getdup(part, kFieldFile);
    text_free(part);
    HTEXT req = rec_new();
    if (req) rec_settext(req, kFieldFname, fname ? fname : "");
    HTEXT path = !req                  ? nullptr
                 : op == MAILOP_SAVEAS ? text_road_or<HTEXT>(nullptr, mail_roads.prompt_save_as_ex, req)
                                       : mail_temp_path(fname ? fname : "");
    mem_free(fname);
    text_free(req);
    if (!path) return 0;
    // The path's field: a dialog's answer may carry more lines.
    int64_t plen = 0;
    const char* pp = text_fieldptr(text_cstr(path), &plen);
    const std::string p = pp ? std::string(pp, size_t(plen)) : std::string();
    text_free(path);
    if (p.empty()) return 0;
    std::string enc = header_value(t, line_after(t, range[0]), "Content-Transfer-Encoding:");
    HTEXT body = text_new();
    if (!body) return 0;
    std::string b = bytes(t, range[1], range[2]);
    text_addbytes(body, b.data(), int64_t(b.size()));
    uint32_t e = enc.empty() ? 0 : code_transferencid(enc.c_str());
    int ok = 1;
    if (e == kEncQp) ok = code_qpdecodetext(body);
    else if (e == kEncB64) ok = code_base64decodetext(body);
    int res = 0;
    if (!ok) {
        res = 0;
    } else if (op == MAILOP_EXTRACT) {
        if (out && path_ext_is(p.c_str(), ".zip")) {
            rec_settext(out, kFieldFname, p.c_str());
            res = rec_sethtext(out, kFieldBody, body) ? 1 : 0;
        }
    } else if (op == MAILOP_OPEN && open_message(t, range, p)) {
        res = 1;
    } else if (text_saveas(body, p.c_str())) {
        if (op == MAILOP_OPENED) app_open_file(p.c_str(), nullptr);
        else if (op == MAILOP_OPEN && v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, kOpenByType, int64_t(intptr_t(p.c_str())));
        res = 1;
    } else {
        msgbox_ok(kCantSave, p.c_str());
    }
    text_free(body);
    return res;
}

// Moves the part before the previous one or after the next one.
int move_part(HVIEW v, uint32_t op, int check, const int64_t* range) {
    HTEXT t = v->text;
    if (!can_edit(v)) return 0;
    const int64_t kept = text_getcur(t);
    text_setcur(t, range[0]);
    if (!text_road_or(0, mail_roads.find_boundary, t, HTEXT(), op == MAILOP_UP ? 136u : 132u)) {
        text_setcur(t, kept);
        return 0;
    }
    int64_t to = text_getcur(t);
    if (check) {
        text_setcur(t, kept);
        return 1;
    }
    const std::string part = bytes(t, range[0], range[2]);
    const int64_t n = int64_t(part.size());
    text_setcur(t, range[0]);
    text_delete(t, n);
    if (op == MAILOP_DOWN) to -= n;
    text_setcur(t, std::clamp<int64_t>(to, 0, text_len(t)));
    text_insert(t, part.data(), TI_BYTES | uint32_t(n));
    vcmd_send_event(v, VEV_PARA_CHANGED, 0);
    return 1;
}

int edit_properties(HVIEW v, int check, const int64_t* range) {
    HTEXT t = v->text;
    if (!text_editable(t)) return 0;
    if (check) return 1;
    const int64_t from = line_after(t, range[0]);
    HTEXT rec = part_record(t, range);
    if (!rec) return 0;
    HTEXT name = mail_part_name(t, range[0], 0);
    HTEXT file = mail_part_name(t, range[0], 1);
    HTEXT type = mail_part_type_line(v, v->caretdisp, from);
    if (name) rec_settext(rec, kFieldName, text_cstr(name));
    if (file) rec_settext(rec, kFieldFname, text_cstr(file));
    if (type) rec_settext(rec, kFieldType, text_cstr(type));
    text_free(name);
    text_free(file);
    text_free(type);
    rec_setint(rec, kFieldSize, int32_t(std::min<int64_t>(range[2] - range[1], INT32_MAX)));
    rec_settext(rec, kFieldTitle, kPropTitle);
    int res = 0;
    if (prop_dialog_flags(rec, v->hwnd, kPropItems, 0) && text_road_or(0, mail_roads.part_attachment, rec, rec, 1)) {
        for (uint32_t f : {kFieldName, kFieldFname, kFieldType, kFieldSize, kFieldTitle, kFieldFile})
            rec_deletefield(rec, f, 0);
        std::string hdr = bytes(rec, 0, rec_bodypos(rec));
        if (hdr.empty() || !is_break(hdr.back())) hdr += "\r\n";
        text_setcur(t, from);
        text_delete(t, range[1] - from);
        text_insert(t, hdr.data(), TI_BYTES | uint32_t(hdr.size()));
        if (uint32_t(v->kind) == VIEWKIND_LIST)
            layout_after_edit(v, text_physpos(t, from), text_physpos(t, from + int64_t(hdr.size())), 0);
        vcmd_send_event(v, VEV_PARA_CHANGED, 0);
        res = 1;
    }
    text_free(rec);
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
            } else if (j < h.size() && h[j] == '=') {
                out += param_value(h, j + 1);
                found = true;
            }
        }
    }
    if (!found) return nullptr;
    HTEXT res = text_new();
    if (!res) return nullptr;
    static const char kJis[] = "ISO-2022-JP''", kUtf[] = "UTF-8''";
    const bool utf = starts_ci(out, 0, kUtf);
    if (utf || starts_ci(out, 0, kJis)) {
        std::string raw;
        for (size_t i = utf ? sizeof kUtf - 1 : sizeof kJis - 1; i < out.size(); i++) {
            int hi, lo;
            if (out[i] == '%' && i + 2 < out.size() + 0 && (hi = hexval(out[i + 1])) >= 0 && (lo = hexval(out[i + 2])) >= 0) {
                raw += char(hi * 16 + lo);
                i += 2;
            } else {
                raw += out[i];
            }
        }
        text_addbytes(res, raw.data(), int64_t(raw.size()));
        if (!code_textdecode(res, utf ? CODE_UTF : kCodeJis)) {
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
    // A path string ends at a TAB or line break: none may stay inside the name.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = '_';
    if (s.empty() || s[0] == '.') s = "noname" + s;
    return text_newstr((folder + "/" + s).c_str());
}

HTEXT mail_part_type_line(HVIEW v, int64_t n, int64_t pos) {
    if (!v || !v->text) return nullptr;
    for (int64_t m = n + 1;; m++) {
        DISPLINE* r = view_line(v, m, 1);
        if (!r) break;
        uint32_t k = r->kindbits & DLK_PART;
        if (k == PART_BOUNDARY) return nullptr;
        if (k == PART_TYPE) return text_newstr(bytes(v->text, int64_t(r->pos), int64_t(r->pos + r->len)).c_str());
    }
    std::string ty = header_value(v->text, pos, "Content-Type:");
    return ty.empty() ? nullptr : text_newstr(ty.c_str());
}

int mail_part_command(HVIEW v, uint32_t op, int check, HTEXT out) {
    int64_t range[4] = {0, 0, 0, 0};
    if (!v || !v->text || op == 0 || !mail_part_at_caret(v, range, op)) return 0;
    vcmd_begin(v);
    Bracket close{v, op};
    switch (op) {
    case MAILOP_UP:
    case MAILOP_DOWN:
        return move_part(v, op, check, range);
    case MAILOP_DELETE:
        if (!can_edit(v)) return 0;
        return check ? 1 : delete_part(v, range);
    case MAILOP_OPEN:
    case MAILOP_OPENED:
    case MAILOP_SAVEAS:
    case MAILOP_EXTRACT:
        return check ? 1 : save_open(v, op, range, out);
    case MAILOP_PROP:
        return edit_properties(v, check, range);
    default:
        return 0;
    }
}

void mail_menu_enable(HTEXT menu, HVIEW v, uint32_t op) { menu_enable(menu, op, mail_part_command(v, op, 1, nullptr)); }

int mail_attachment_menu(HVIEW v) {
    if (!v) return 0;
    HTEXT menu = text_newstr(kMenu);
    if (!menu) return 0;
    for (uint32_t op : {MAILOP_DELETE, MAILOP_PROP, MAILOP_SAVEAS, MAILOP_OPEN, MAILOP_OPENED, MAILOP_UP, MAILOP_DOWN})
        mail_menu_enable(menu, v, op);
    const int64_t chosen = menu_popup(menu, GetFocus(), 0);
    text_free(menu);
    return chosen ? mail_part_command(v, uint32_t(chosen), 0, nullptr) : 0;
}

int mail_delete_attachments(HVIEW v) {
    if (!v || !v->text) return 0;
    int deleted = 0;
    for (int64_t n = 1;; n++) {
        DISPLINE* r = view_line(v, n, 1);
        if (!r) break;
        if ((r->kindbits & DLK_PART) != PART_BOUNDARY) continue;
        // A part without a type is text; one of a type the code table does not know is not.
        HTEXT type = mail_part_type_line(v, n, line_after(v->text, int64_t(r->pos)));
        const uint32_t ty = type ? code_mimetypeid(text_cstr(type)) : MIME_PLAIN;
        text_free(type);
        if (ty == MIME_HTML || ty == MIME_PLAIN) continue;
        const int64_t before = text_len(v->text);
        caret_goto_line(v, n);
        mail_part_command(v, MAILOP_DELETE, 0, nullptr);
        if (text_len(v->text) < before) {
            deleted = 1;
            n--;  // the next part moved up to this line
        }
    }
    return deleted;
}

void mail_temp_open() {
    HTEXT folder = mail_temp_path(nullptr);
    if (!folder) return;
    app_run_path(text_cstr(folder), "");
    text_free(folder);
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
    // The path goes into a quoted launch argument: one that could end it runs nothing.
    if (!vcmd_mail_address_safe(path, int64_t(std::strlen(path)))) return 0;
    HTEXT msg = text_new();
    if (!msg) return 0;
    std::string m = s.substr(size_t(body));
    text_addbytes(msg, m.data(), int64_t(m.size()));
    int saved = text_saveas(msg, path);
    text_free(msg);
    if (!saved) return 0;
    char name[16];
    std::string id = id_name(kMailerLoad, name);
    for (char& c : id) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string line = "@mailer -" + id + "(\"" + path + "\")";
    app_run_cmdline(line.c_str());
    return 1;
}

int mail_boundary_kind(HVIEW v, const char* line, int64_t count) {
    if (!v || !line) return 0;
    return mime_part_boundary(v, line, line + std::strlen(line), count);
}

