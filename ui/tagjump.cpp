#include "ui/tagjump.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/vcmddo.h"
#include "frame/apptarget.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/synlink.h"
#include "view/pdfroads.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/outline.h"
#include "view/dizaro.h"

namespace {

constexpr uint8_t kGrepKind = 8;  // dockind of a multi-file search result text
constexpr uint8_t kPdfKind = 9;   // dockind of a PDF source text
constexpr int32_t kNumberMax = 0x7FFFFFFF;

bool is_eol(uint8_t c) { return c == '\r' || c == '\n' || c == 0x1A || c == 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where the line that holds p ends: its first end-of-line byte, and never past the text's
// editing gap or buffer end when p lies in the text's buffer.
const char* line_end(HTEXT t, const char* p) {
    const char* limit = nullptr;
    if (t && t->buf) {
        const char* gs = t->buf + t->gapstart;
        const char* ge = t->buf + t->gapend;
        const char* be = t->buf + t->buffsize;
        if (p >= t->buf && p <= gs) limit = gs;
        else if (p >= ge && p <= be) limit = be;
    }
    const char* q = p;
    while ((!limit || q < limit) && !is_eol(uint8_t(*q))) q++;
    return q;
}

// One character's bytes, never past end.
const char* step(const char* p, const char* end) {
    int n = code_charlen(p);
    if (n < 1) n = 1;
    return end - p < n ? end : p + n;
}

const char* skip_blanks(const char* p, const char* end) {
    while (p < end) {
        if (*p == ' ' || *p == '\t') p++;
        else if (end - p >= 2 && uint8_t(p[0]) == 0x81 && uint8_t(p[1]) == 0x40) p += 2;
        else break;
    }
    return p;
}

// A decimal number at p (a digit there), capped so that a record field holds it.
int32_t number(const char*& p, const char* end) {
    int64_t n = 0;
    while (p < end && is_digit(*p)) {
        n = n * 10 + (*p - '0');
        if (n > kNumberMax) n = kNumberMax;
        p++;
    }
    return int32_t(n);
}

bool exists(const std::string& path) { return file_is_file(path.c_str()) || file_is_dir(path.c_str()); }

// A relative path joined onto the text's file (the document folder for a search result list),
// then normalised.
std::string resolve_path(HTEXT t, const std::string& path) {
    HTEXT base = nullptr;
    if (!path_is_absolute(path.c_str()) && !path_has_scheme(path.c_str()) && t) {
        if (t->dockind == kGrepKind) {
            base = cfg_doc_folder();
            if (base) path_end_sep(base, 1);
        } else if (t->filename && *t->filename) {
            base = text_newstr(t->filename);
        }
    }
    if (!base) {
        HTEXT p = text_newstr(path.c_str());
        if (!p) return path;
        path_normalize(p);
        std::string r = text_string(p);
        text_free(p);
        return r;
    }
    text_rewind(base);
    path_join(base, path.c_str());
    path_normalize(base);
    std::string r = text_string(base);
    text_free(base);
    return r;
}

int64_t parse_ana(HTEXT t, const char* line, const char* end, HTEXT record) {
    if (!t || !t->filename || !path_ext_is(t->filename, ".ana")) return 0;
    static const char kAdr[] = "//adr:";
    for (const char* p = line; end - p >= 6; p = step(p, end)) {
        if (std::memcmp(p, kAdr, 6) != 0) continue;
        if (record) {
            char* dup = rec_gethdrdup(t, TJ_PATH);
            rec_settext(record, TJ_PATH, dup ? dup : "");
            std::free(dup);
            const char* q = p + 6;
            rec_setint(record, TJ_ADDRESS, number(q, end));
        }
        return p - line;
    }
    return 0;
}

// Reads the place after an accepted path: a quoted search string with ":n" flags, "(a" and
// an address, or a line with ",column". Where reading stopped.
const char* parse_place(const char* p, const char* end, HTEXT record) {
    p = skip_blanks(p, end);
    while (p < end) {
        if (*p == '"') {
            const char* s = ++p;
            while (p < end && *p != '"') p = step(p, end);
            if (record) rec_settext(record, TJ_SEARCH, std::string(s, size_t(p - s)).c_str());
            if (p < end) {
                p++;
                if (end - p >= 2 && p[0] == ':' && is_digit(p[1])) {
                    p++;
                    int32_t f = number(p, end);
                    if (record) rec_setint(record, TJ_SEARCHFLAGS, f);
                }
            }
            return p;
        }
        if (end - p >= 3 && p[0] == '(' && p[1] == 'a' && is_digit(p[2])) {
            p += 2;
            int32_t a = number(p, end);
            if (record) rec_setint(record, TJ_ADDRESS, a);
            if (p < end && *p == ')') p++;
            return p;
        }
        if (is_digit(*p)) {
            int32_t n = number(p, end);
            if (record) rec_setint(record, TJ_LINE, n);
            if (end - p >= 2 && p[0] == ',' && is_digit(p[1])) {
                p++;
                int32_t c = number(p, end);
                if (record) rec_setint(record, TJ_COLUMN, c);
            }
            if (p < end && *p == ')') p++;
            return p;
        }
        p = step(p, end);
    }
    return p;
}

int64_t parse_reference(HTEXT t, const char* line, const char* end, HTEXT record) {
    const char* p = skip_blanks(line, end);
    if (end - p >= 2 && is_digit(p[0]) && p[1] == '>') p += 2;
    const char* s = p;
    bool inquote = false, alnum = false;
    while (p < end) {
        const uint8_t c = uint8_t(*p);
        if (c < 32) break;
        if (c == '"') {
            inquote = !inquote;
            p++;
            continue;
        }
        if (!inquote) {
            if (c == ' ' || c == '(' || c == ')') break;
            if (c == ':' && !(end - p >= 2 && (p[1] == '\\' || p[1] == '"'))) break;
        }
        if (is_alnum(char(c))) alnum = true;
        p = step(p, end);
    }
    if (!alnum) return 0;
    std::string path(s, size_t(p - s));
    bool quoted = false;
    if (!path.empty() && path.front() == '"') path.erase(0, 1);
    if (!path.empty() && path.back() == '"') {
        path.pop_back();
        quoted = true;
    }
    if (path.empty()) return 0;
    path = resolve_path(t, path);
    // A one-character path counts only as a root: a lone letter naming nothing is no file.
    const bool root = path.size() == 1 && (path[0] == '/' || path[0] == '\\');
    // A "*" makes a pattern, which would open a file list: never a reference, quoted or not.
    const bool accepted =
        path.find('*') == std::string::npos && (exists(path) || root || path == "icloud://" || quoted);
    if (!accepted) return 0;
    if (record) rec_settext(record, TJ_PATH, path.c_str());
    return parse_place(p, end, record) - line;
}

// Appends a " -%id(%d)" switch.
void add_switch(std::string* out, uint32_t id, int32_t n) {
    HTEXT s = text_newf(" -%id(%d)", id, n);
    *out += text_string(s);
    text_free(s);
}

// The line of t that holds log offset pos, without its line break.
std::string line_at(HTEXT t, int64_t pos) {
    const char* all = text_cstr(t);
    const int64_t len = text_len(t);
    if (!all || pos < 0 || pos > len) return std::string();
    int64_t a = pos, b = pos;
    while (a > 0 && all[a - 1] != '\n') a--;
    while (b < len && all[b] != '\n') b++;
    return std::string(all + a, size_t(b - a));
}

// The text's cursor to off through the view's caret jump, or directly without a view.
int jump_in_text(HTEXT t, int64_t off) {
    if (off < 0 || off > text_len(t)) return 0;
    if (t->view) return caret_jump_save(t->view, off);
    return text_setcur(t, off) ? 1 : 0;
}

bool all_digits(const std::string& s, size_t from, size_t n) {
    if (s.size() < from + n) return false;
    for (size_t i = from; i < from + n; i++)
        if (!is_digit(s[i])) return false;
    return true;
}

int pdf_jump(HTEXT t, int64_t cur) {
    const std::string line = line_at(t, cur);
    const int64_t keep = text_getcur(t);
    text_setcur(t, cur);
    const int64_t entry = text_road_or(-1, pdf_roads.xref_entry_offset, t);
    text_setcur(t, keep);
    if (entry >= 0) return jump_in_text(t, entry);
    if (line.empty() || !is_digit(line[0])) return 0;
    const char* all = text_cstr(t);
    int64_t bol = cur;
    while (bol > 0 && all[bol - 1] != '\n') bol--;
    if (bol == 0) return 0;
    const std::string above = line_at(t, bol - 1);
    if (above.compare(0, 9, "startxref") != 0) return 0;
    const char* p = line.c_str();
    return jump_in_text(t, number(p, p + line.size()));
}

// A result line "・" with a line number, or a file line ."path", under its file line.
int search_result_jump(HTEXT t, int64_t cur) {
    std::string line = line_at(t, cur);
    int32_t row = 0, col = 0;
    const char* end = line.c_str() + line.size();
    if (line.size() >= 2 && uint8_t(line[0]) == 0x81 && uint8_t(line[1]) == 0x45) {
        const char* p = skip_blanks(line.c_str() + 2, end);
        if (p >= end || !is_digit(*p)) return 0;
        row = number(p, end);
        if (end - p >= 2 && p[0] == ',' && is_digit(p[1])) {
            p++;
            col = number(p, end);
        }
    } else if (line.compare(0, 2, ".\"") == 0) {
        row = 1;
    } else {
        return 0;
    }
    // Up to the nearest file line.
    const char* all = text_cstr(t);
    int64_t bol = cur;
    while (bol > 0 && all[bol - 1] != '\n') bol--;
    for (;;) {
        line = line_at(t, bol);
        if (line.compare(0, 2, ".\"") == 0) break;
        if (bol == 0) return 0;
        bol--;
        while (bol > 0 && all[bol - 1] != '\n') bol--;
    }
    const size_t close = line.find('"', 2);
    if (close == std::string::npos) return 0;
    const std::string path = line.substr(2, close - 2);
    if (path.empty() || !exists(path)) return 0;
    HTEXT rec = rec_new();
    if (!rec) return 0;
    rec_settext(rec, TJ_PATH, path.c_str());
    rec_setint(rec, TJ_LINE, row);
    if (col) rec_setint(rec, TJ_COLUMN, col);
    int r = tagjump_exec(rec, nullptr);
    text_free(rec);
    return r;
}

int link_jump(HTEXT t, int64_t phys) {
    int64_t n = 0;
    uint32_t kind = 0;
    const char* p = syn_find_link(t, phys, &n, &kind, 0);
    if (!p && t->dockind != kGrepKind) p = syn_find_link(t, phys, &n, &kind, SYNL_ANYWHERE);
    if (!p || n <= 0) return 0;
    std::string link(p, size_t(n));
    if (kind == LINK_SEGMENT && (rec_hashdr(t, TJH_PAGEURL) || rec_hashdr(t, TJH_PAGEURL2))) {
        HTEXT url = tagjump_web_link(t, link.c_str());
        if (!url) return 0;
        const std::string u = text_string(url);
        text_free(url);
        return app_open_target(u.c_str(), APPT_URL);
    }
    if (kind == LINK_QUOTEDFILE) link = resolve_path(t, link);
    return app_open_target(link.c_str(), kind);
}

}  // namespace

int64_t tagjump_parse(HTEXT t, const char* line, const char*, HTEXT record) {
    if (!line) return 0;
    const char* end = line_end(t, line);
    if (int64_t n = parse_reference(t, line, end, record)) return n;
    return parse_ana(t, line, end, record);
}

HTEXT tagjump_options(HTEXT rec) {
    std::string out;
    if (rec && rec_has(rec, TJ_SEARCH)) {
        uint32_t id = TJSW_SEARCH;
        if (rec_has(rec, TJ_SEARCHFLAGS)) {
            const uint32_t f = uint32_t(rec_getint(rec, TJ_SEARCHFLAGS));
            if (f & 0x1000000) id = TJSW_SEARCH_REGEX;
            else if (f & 0x20000) id = (f & 0x100) ? TJSW_SEARCH_WORD_CASE : TJSW_SEARCH_WORD;
            else if (f & 0x100) id = TJSW_SEARCH_CASE;
        }
        char* s = rec_getdup(rec, TJ_SEARCH);
        HTEXT sw = text_newf(" -%id(\"%cs\")", id, s ? s : "");
        out += text_string(sw);
        text_free(sw);
        std::free(s);
    } else if (rec && rec_getint(rec, TJ_LINE)) {
        add_switch(&out, TJSW_LINE, rec_getint(rec, TJ_LINE));
        if (int32_t c = rec_getint(rec, TJ_COLUMN)) add_switch(&out, TJSW_COLUMN, c);
    } else if (rec && rec_getint(rec, TJ_ADDRESS)) {
        add_switch(&out, TJSW_ADDRESS, rec_getint(rec, TJ_ADDRESS));
    }
    if (rec && rec_has(rec, TJ_VIEWSTATE)) {
        add_switch(&out, TJ_VIEWSTATE, rec_getint(rec, TJ_VIEWSTATE));
    } else if (cfg_prefs.scrjmp & 7) {
        HTEXT sw = text_newf(" -%id", TJSW_JUMPMARK);
        out += text_string(sw);
        text_free(sw);
    }
    return text_newstr(out.c_str());
}

int tagjump_exec(HTEXT record, HVIEW v) {
    if (!record) return 0;
    if (v && v->hwnd && rec_has(record, TJ_COMMAND)) {
        PostMessage(v->hwnd, WM_DOCOMMAND, uint32_t(rec_getint(record, TJ_COMMAND)), 0);
        return 1;
    }
    char* path = rec_getdup(record, TJ_PATH);
    if (!path || !*path) {
        std::free(path);
        return 0;
    }
    HTEXT opts = tagjump_options(record);
    HWND w = app_open_file(path, opts ? text_cstr(opts) : "");
    text_free(opts);
    std::free(path);
    return w ? 1 : 0;
}

int tagjump_open(HTEXT t, const char* line, const char* cursor) {
    if (!t || !line) return 0;
    HTEXT rec = rec_new();
    if (!rec) return 0;
    // A search result's file line ."path" belongs to the result-list step: read as a quoted
    // reference it would name the path with the leading dot.
    const bool fileline = line[0] == '.' && line[1] == '"';
    if (!fileline && tagjump_parse(t, line, cursor, rec) > 0) {
        int r = tagjump_exec(rec, t->view);
        text_free(rec);
        return r;
    }
    text_free(rec);
    // The other steps need the cursor as a position of the text (taken before anything moves
    // the editing gap).
    if (!cursor || !t->buf) return 0;
    const char* gs = t->buf + t->gapstart;
    const char* ge = t->buf + t->gapend;
    int64_t cur;
    if (cursor >= t->buf && cursor <= gs) cur = cursor - t->buf;
    else if (cursor >= ge && cursor <= t->buf + t->buffsize) cur = int64_t(t->gapstart) + (cursor - ge);
    else return 0;
    if (cur > text_len(t)) return 0;
    if (link_jump(t, text_physpos(t, cur))) return 1;
    if (t->dockind == kPdfKind && pdf_jump(t, cur)) return 1;
    return search_result_jump(t, cur);
}

int tagjump_cursor(HTEXT t) {
    if (!t) return 0;
    const char* all = text_cstr(t);
    if (!all) return 0;
    const int64_t cur = text_getcur(t);
    return tagjump_open(t, all + text_bol(t, cur), all + cur);
}

int caret_jump_save(HVIEW v, int64_t offset) {
    if (!v || !v->text || offset < 0 || offset > text_len(v->text)) return 0;
    v->vc.saved[0] = caret_offset(v);
    vcmd_do0(v, TJSW_JUMPMARK);
    text_setcur(v->text, offset);
    ovw_expand_cursor(v);
    caret_sync(v);
    return 1;
}

int caret_jump_saved(HVIEW v) {
    if (!v) return 0;
    return caret_jump_save(v, v->vc.saved[0]);
}

HTEXT tagjump_web_link(HTEXT t, const char* link) {
    if (!t || !link) return nullptr;
    char* base = rec_gethdrdup(t, TJH_PAGEURL);
    if (!base || !*base) {
        std::free(base);
        base = rec_gethdrdup(t, TJH_PAGEURL2);
    }
    if (!base || !*base) {
        std::free(base);
        return nullptr;
    }
    std::string b = base;
    std::free(base);
    std::string l = link;
    if (!l.empty() && l[0] == '`') l.erase(0, 1);
    std::string r;
    const size_t scheme = b.find("://");
    if (l.find("://") != std::string::npos) {
        r = l;
    } else if (l.compare(0, 2, "//") == 0) {
        r = (scheme == std::string::npos ? std::string("http:") : b.substr(0, scheme + 1)) + l;
    } else if (!l.empty() && l[0] == '/') {
        const size_t host_end = scheme == std::string::npos ? std::string::npos : b.find('/', scheme + 3);
        r = (host_end == std::string::npos ? b : b.substr(0, host_end)) + l;
    } else {
        const size_t from = scheme == std::string::npos ? 0 : scheme + 3;
        const size_t slash = b.rfind('/');
        r = (slash == std::string::npos || slash < from ? b + "/" : b.substr(0, slash + 1)) + l;
    }
    return text_newstr(r.c_str());
}
