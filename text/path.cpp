// Paths and the path schemes.
#include "text/path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/id.h"
#include "text/textid.h"
#include "base/inert.h"
#include "base/mem.h"
#include "text/services.h"
#include "text/winfile.h"
#include "text/text.h"
#include "text/textstr.h"

namespace {

using std::string;
constexpr size_t npos = string::npos;

bool is_text(const void* x) { return x && text_ishandle(x); }
inline bool sep(char c) { return c == '/' || c == '\\'; }
inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// ---- The field a path stands for ----

struct Field {
    const char* p = nullptr;
    int64_t n = 0;
    int64_t start = 0;  // logical position of the field in a text
    int64_t linestart = 0, lineend = 0;
    string str() const { return p ? string(p, static_cast<size_t>(n)) : string(); }
};

Field field_of(const void* x) {
    Field f;
    if (!x) return f;
    if (!text_ishandle(x)) {
        f.p = static_cast<const char*>(x);
        f.n = static_cast<int64_t>(strcspn(f.p, "\t\r\n"));
        return f;
    }
    auto t = static_cast<HTEXT>(const_cast<void*>(x));
    int64_t len = 0;
    const char* lp = text_line(t, &len);
    if (!lp) {
        f.start = f.linestart = f.lineend = text_getcur(t);
        return f;
    }
    int64_t ls = text_logpos(t, lp - t->buf);
    int64_t c = std::clamp<int64_t>(text_getcur(t) - ls, 0, len);
    int64_t a = c, b = c;
    while (a > 0 && lp[a - 1] != '\t') a--;
    while (b < len && lp[b] != '\t' && lp[b] != '\r' && lp[b] != '\n') b++;
    f.p = lp + a;
    f.n = b - a;
    f.start = ls + a;
    f.linestart = ls;
    f.lineend = ls + len;
    return f;
}

string field_str(const void* x) { return field_of(x).str(); }

// Takes the first field of a new text and releases the text.
string take(HTEXT t) {
    string s = field_str(t);
    text_free(t);
    return s;
}

HTEXT text_of(const string& s) { return id_textofbytes(s.data(), int64_t(s.size())); }

// Replaces [from, to) of the text's content; the cursor then stands at `cur`.
bool replace(HTEXT t, int64_t from, int64_t to, const string& s, int64_t cur) {
    if (!text_setcur(t, from)) return false;
    if (to > from && text_delete(t, to - from) != to - from) return false;
    if (!s.empty() && text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size())) != int64_t(s.size()))
        return false;
    text_setcur(t, cur);
    return true;
}

// ---- Analysis of a path held as a string; offsets, whole characters ----

size_t clen(const string& s, size_t i) {
    if (i >= s.size()) return 1;
    int k = chr_seqlen(s.c_str() + i, 0);
    return std::min<size_t>(k < 1 ? 1 : static_cast<size_t>(k), s.size() - i);
}

bool sep_at(const string& s, size_t i) { return i < s.size() && sep(s[i]) && clen(s, i) == 1; }

size_t next_sep(const string& s, size_t i) {
    for (; i < s.size(); i += clen(s, i))
        if (sep_at(s, i)) return i;
    return npos;
}

size_t last_char(const string& s) {
    size_t last = npos;
    for (size_t i = 0; i < s.size(); i += clen(s, i)) last = i;
    return last;
}

// Length of a drive prefix: any first character followed by ":".
size_t drive_len(const string& s) {
    if (s.empty()) return 0;
    size_t k = clen(s, 0);
    return k < s.size() && s[k] == ':' ? k + 1 : 0;
}

size_t fname_off(const string& s) {
    size_t last = npos;
    for (size_t i = 0; i < s.size(); i += clen(s, i))
        if (sep_at(s, i)) last = i;
    return last != npos ? last + 1 : drive_len(s);
}

size_t ext_off(const string& s) {
    size_t dot = npos;
    for (size_t i = fname_off(s); i < s.size(); i += clen(s, i)) {
        if (clen(s, i) != 1) continue;
        if (s[i] == '.')
            dot = i;
        else if (s[i] == ':')
            dot = npos;
    }
    return dot != npos ? dot : s.size();
}

int abs_of(const string& s) {
    if (s.empty()) return 0;
    if (s[0] == '/') return 1;
    for (size_t i = 0; i < s.size(); i += clen(s, i)) {
        if (s[i] == ':' && clen(s, i) == 1) return s.compare(i + 1, 2, "//") == 0 ? static_cast<int>(i + 2) : 0;
    }
    return 0;
}

bool starts(const string& s, const char* head) { return s.compare(0, strlen(head), head) == 0; }

// Characters equal: single bytes with ASCII case folded, longer ones by their bytes.
bool same_char(const char* a, size_t la, const char* b, size_t lb) {
    if (la != lb) return false;
    if (la == 1) return upper(*a) == upper(*b);
    return memcmp(a, b, la) == 0;
}

bool same_nocase(const string& a, const string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size();) {
        size_t k = clen(a, i);
        if (!same_char(a.data() + i, k, b.data() + i, clen(b, i))) return false;
        i += k;
    }
    return true;
}

// Flag 1: a trailing "/" added; else one trailing separator removed (see path_end_sep).
// Answers the offset where the path changed, or npos.
size_t end_sep_at(const string& s, int flags) {
    size_t lc = last_char(s);
    if (flags & 1) return lc != npos && sep_at(s, lc) ? npos : s.size();
    if (lc == npos || !sep_at(s, lc)) return npos;
    if (lc > 0) {
        size_t before = last_char(s.substr(0, lc));
        if (sep_at(s, before)) return npos;
    }
    if ((flags & 2) && lc == 2) return npos;
    return lc;
}

string parent_str(string s) {
    s.erase(fname_off(s));
    size_t at = end_sep_at(s, 0);
    if (at != npos) s.erase(at);
    return s;
}

// The root a path keeps through normalisation: a scheme with its "//", a drive prefix,
// leading separators.
size_t root_len(const string& s) {
    int a = abs_of(s);
    size_t r = a > 1 ? static_cast<size_t>(a) + 1 : drive_len(s);
    while (sep_at(s, r)) r++;
    return r;
}

// "." and ".." steps that end in a separator are resolved. A ".." pops the step before
// it; at the root of an absolute path it goes; a relative path keeps its leading ".."
// steps, which name something outside it.
string normalize_str(const string& s) {
    size_t r = root_len(s);
    struct Step {
        string name;
        char sep;
    };
    std::vector<Step> out;
    size_t i = r;
    while (i < s.size()) {
        size_t e = next_sep(s, i);
        if (e == npos) {
            out.push_back({s.substr(i), 0});
            break;
        }
        string name = s.substr(i, e - i);
        if (name == "..") {
            if (!out.empty() && out.back().name != "..")
                out.pop_back();
            else if (r == 0)
                out.push_back({name, s[e]});
        } else if (name != ".") {
            out.push_back({name, s[e]});
        }
        i = e + 1;
    }
    string res = s.substr(0, r);
    for (const Step& st : out) {
        res += st.name;
        if (st.sep) res += st.sep;
    }
    return res;
}

// A name under a scheme's folder: every step resolved as if the folder were the root, so
// no ".." (and no leading separator) leads out of it.
string confine(const string& r) {
    std::vector<string> steps;
    size_t i = 0;
    while (i <= r.size()) {
        size_t e = next_sep(r, i);
        string name = r.substr(i, e == npos ? npos : e - i);
        if (name == "..") {
            if (!steps.empty()) steps.pop_back();
        } else if (!name.empty() && name != ".") {
            steps.push_back(name);
        }
        if (e == npos) break;
        i = e + 1;
    }
    string res;
    for (size_t k = 0; k < steps.size(); k++) res += (k ? "/" : "") + steps[k];
    if (!res.empty() && !r.empty() && sep_at(r, last_char(r))) res += '/';
    return res;
}

// path_join over strings.
string join_str(const string& cur, const string* add) {
    string res;
    if (add && abs_of(*add)) {
        res = *add;
    } else if (add && !add->empty() && sep(add->front())) {
        bool drive = cur.size() >= 2 && (chr_class[static_cast<unsigned char>(cur[0])] & CHR_ALPHA) && cur[1] == ':';
        res = drive ? cur.substr(0, 2) + *add : *add;
    } else {
        res = cur.substr(0, fname_off(cur)) + (add ? *add : string());
    }
    return normalize_str(res);
}

// normalize_str for a path that names one file or folder: repeated separators after the
// root go, and a last "." or ".." step is resolved as well.
string full_str(string s) {
    const size_t r = root_len(s);
    for (size_t i = r; i < s.size(); i += clen(s, i))
        while (sep_at(s, i) && sep_at(s, i + 1)) s.erase(i + 1, 1);
    const size_t f = fname_off(s);
    const string last = s.substr(f);
    const bool dots = f >= r && (last == "." || last == "..");
    if (dots) s += '/';
    s = normalize_str(s);
    if (dots && s.size() > root_len(s) && sep_at(s, last_char(s))) s.erase(last_char(s));
    return s;
}

// A native UTF-16 string (freed here) in the internal code.
string internal_of(uint16_t* w) {
    char* mb = code_wtombdup(w);
    string s = mb ? mb : "";
    free(mb);
    mem_free(w);
    return s;
}

string with_sep(string s) {
    if (end_sep_at(s, 1) != npos) s += '/';
    return s;
}
string without_sep(string s) {
    size_t at = end_sep_at(s, 0);
    if (at != npos) s.erase(at);
    return s;
}

// ---- The file system, by internal-code paths ----

uint16_t* wide(const string& s) { return code_mbtowdupn(s.data(), static_cast<int64_t>(s.size())); }

bool exists(const string& s) {
    uint16_t* w = wide(s);
    int r = PathFileExists(w);
    mem_free(w);
    return r;
}

bool stat_internal(const string& s, struct stat* st) {
    uint16_t* w = wide(s);
    char* u = file_wide_to_utf8(w, -1);
    bool ok = u && *u && stat(u, st) == 0;
    mem_free(u);
    mem_free(w);
    return ok;
}

void make_folder(const string& s) {
    uint16_t* w = wide(without_sep(s));
    if (w && !PathFileExists(w)) CreateDirectory(w);
    mem_free(w);
}

void copy_file(const string& from, const string& to) {
    uint16_t* a = wide(from);
    uint16_t* b = wide(to);
    CopyFile(a, b, 1);
    mem_free(a);
    mem_free(b);
}

// ---- The folder cache ----

std::mutex g_cache;
string g_app;                          // the application folder, with "/"
string g_docs, g_desk, g_cfgparent;    // the classification folders
bool g_classified = false;

string cfg_folder() { return take(svc_config_folder()); }

string app_folder() {
    std::lock_guard lk(g_cache);
    if (g_app.empty()) {
        string cfg = cfg_folder();
        if (cfg.empty()) return {};
        g_app = with_sep(cfg) + "vorevovo/";
        make_folder(g_app);
    }
    return g_app;
}

string special(int which) {
    string s = take(svc_user_folder(which));
    if (!s.empty()) make_folder(s);
    return s;
}

}  // namespace

// ---- Tests and parts ----

int path_is_sep(uint32_t c) { return c == '/' || c == '\\'; }

int path_is_empty(const void* p) { return !p || field_of(p).n == 0; }

int path_is_absolute(const void* p) { return p ? abs_of(field_str(p)) : 0; }

int path_drive_info(const void* p, char* root) {
    const string s = p ? field_str(p) : string();
    const unsigned char c = s.size() >= 2 ? static_cast<unsigned char>(s[0]) : 0;
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter || s[1] != ':' || (s.size() > 2 && s[2] != '\\' && s[2] != '/')) return 0;
    const char up = static_cast<char>(c & ~0x20);
    if (root) {
        root[0] = up;
        root[1] = ':';
        root[2] = '\\';
        root[3] = 0;
    }
    return up - 'A' + 1;
}

int path_has_scheme(const void* p) {
    if (!p) return 0;
    string s = field_str(p);
    return starts(s, "file://") || starts(s, "qk://") || starts(s, "qkcfg://") || starts(s, "icloud://");
}

int path_is_root(const void* p) {
    if (!p) return 0;
    string s = field_str(p);
    if (s.size() == 1) return 1;
    return s.size() == 9 && s.compare(6, 3, "://") == 0 && id_pack(s.c_str()) == PATH_CLOUD_WORD;
}

int path_is_unc_root(const void* p) {
    if (!p) return 0;
    string s = field_str(p);
    if (s.compare(0, 2, "\\\\") != 0) return 0;
    return fname_off(parent_str(s)) == 2;
}

int path_is_dots(const void* p) {
    if (!p) return 0;
    string s = field_str(p);
    string name = s.substr(fname_off(s));
    return name == "." || name == "..";
}

const char* path_filename(const void* p) {
    Field f = field_of(p);
    if (!f.p) return nullptr;
    size_t off = fname_off(f.str());
    if (is_text(p)) text_setcur(static_cast<HTEXT>(const_cast<void*>(p)), f.start + static_cast<int64_t>(off));
    return f.p + off;
}

const char* path_next_sep(const char* s) {
    if (!s) return nullptr;
    while (*s && *s != '\t' && *s != '\r' && *s != '\n') {
        int k = chr_seqlen(s, 0);
        if (k < 1) k = 1;
        if (k == 1 && sep(*s)) return s;
        s += k;
    }
    return nullptr;
}

const char* path_ext(const void* p) {
    Field f = field_of(p);
    if (!f.p) return nullptr;
    string s = f.str();
    size_t off = ext_off(s);
    if (is_text(p))
        text_setcur(static_cast<HTEXT>(const_cast<void*>(p)), off < s.size() ? f.start + int64_t(off) : f.lineend);
    return f.p + off;
}

int path_ext_is(const void* p, const void* ext) {
    if (!p) return 0;
    string s = field_str(p);
    string have = s.substr(ext_off(s));
    string want = field_str(ext);
    if (want.empty()) return have.empty();
    return same_nocase(have, want);
}

int path_compare(const void* a, const void* b) { return text_cmpi(a, b); }

int path_ncmp_sep(const void* a, const void* b, size_t n) {
    string x = field_str(a), y = field_str(b);
    for (size_t i = 0; i < n;) {
        // Both fields ending together match, as strings ending at their NUL do.
        if (i >= x.size() || i >= y.size()) return i >= x.size() && i >= y.size() ? 0 : 1;
        size_t kx = clen(x, i), ky = clen(y, i);
        if (kx != ky) return 1;
        if (kx == 1) {
            if (!(sep(x[i]) && sep(y[i])) && upper(x[i]) != upper(y[i])) return 1;
        } else if (x.compare(i, kx, y, i, ky) != 0) {
            return 1;
        }
        i += kx;
    }
    return 0;
}

int path_prefix_match(const void* path, const void* folder, size_t n) {
    if (!path || !folder) return 1;
    string p = field_str(path), f = field_str(folder);
    if (p.size() < n || f.size() < n) return 1;
    for (size_t i = 0; i < n;) {
        size_t k = clen(p, i);
        if (i + k > n || !same_char(p.data() + i, k, f.data() + i, clen(f, i))) return 1;
        i += k;
    }
    if (n < p.size()) {
        unsigned char c = static_cast<unsigned char>(p[n]);
        if ((chr_class[c] & CHR_ALNUM) || c == '$' || c == '_') return 1;
    }
    return 0;
}

uint32_t path_virtual_id(const void* p, int* len) {
    if (!p) return 0;
    string s = field_str(p);
    if (s.compare(0, 3, "0:\\") != 0) return 0;
    size_t e = 3;
    while (e < s.size() && ((chr_class[static_cast<unsigned char>(s[e])] & CHR_ALNUM) || s[e] == '$' || s[e] == '_'))
        e++;
    if (len) *len = static_cast<int>(e);
    return id_pack(s.substr(3, e - 3).c_str());
}

uint32_t path_kind(const void* p) {
    if (!p) return PK_NONE;
    string s = field_str(p);
    if (s.empty()) return PK_NONE;
    if (s.find_first_of("*?") != npos) return PK_PATTERN;
    if (path_is_root(p)) return PK_FOLDER;
    HTEXT native = path_resolve(p);
    string n = take(native);
    struct stat st;
    if (stat_internal(n, &st)) {
        if (!S_ISDIR(st.st_mode)) return PK_FILE;
        return path_ext_is(without_sep(n).c_str(), ".mbx") ? PK_MAILBOX : PK_FOLDER;
    }
    return path_is_unc_root(p) ? PK_FOLDER : PK_NONE;
}

// ---- Changes ----

int path_set_root(HTEXT t) {
    if (!is_text(t)) return 0;
    return text_setstr(t, "/");
}

int path_end_sep(HTEXT t, int flags) {
    if (!is_text(t)) return 0;
    Field f = field_of(t);
    string s = f.str();
    size_t at = end_sep_at(s, flags);
    int64_t end = f.start + f.n;
    if (at == npos) {
        text_setcur(t, end);
        return 0;
    }
    if (flags & 1) return replace(t, end, end, "/", end + 1) ? 1 : 0;
    int64_t from = f.start + static_cast<int64_t>(at);
    return replace(t, from, end, "", from) ? 1 : 0;
}

int path_join(HTEXT t, const void* p) {
    if (!is_text(t)) return 0;
    Field f = field_of(t);
    string add = field_str(p);
    string res = join_str(f.str(), p ? &add : nullptr);
    return replace(t, f.start, f.start + f.n, res, f.start) ? 1 : 0;
}

int path_join_copy(HTEXT t, const uint16_t* w) {
    if (!is_text(t)) return 0;
    if (!w) return path_join(t, nullptr);
    int64_t n = lstrlenW(w);
    string s(static_cast<size_t>(3 * n + 3), '\0');
    s.resize(static_cast<size_t>(code_wtomb(w, n, s.data(), static_cast<int64_t>(s.size()))));
    return path_join(t, s.c_str());
}

int path_parent(HTEXT t) {
    if (!is_text(t)) return 0;
    Field f = field_of(t);
    string s = f.str();
    size_t fn = fname_off(s);
    int64_t end = f.start + f.n;
    if (fn < s.size() && !replace(t, f.start + int64_t(fn), end, "", f.start)) return 0;
    text_setcur(t, f.start);
    path_end_sep(t, 0);
    return field_of(t).n < f.n ? 1 : 0;
}

int path_normalize(HTEXT t) {
    if (!is_text(t)) return 0;
    Field f = field_of(t);
    string s = f.str();
    string res = normalize_str(s);
    if (res != s && !replace(t, f.start, f.start + f.n, res, f.start)) return 0;
    text_setcur(t, f.start);
    return 1;
}

int path_set_ext(HTEXT t, const void* ext) {
    if (!is_text(t)) return 0;
    Field f = field_of(t);
    string s = f.str();
    size_t e = ext_off(s);
    string x = field_str(ext);
    int64_t from = f.start + static_cast<int64_t>(e);
    return replace(t, from, f.start + f.n, x, from + static_cast<int64_t>(x.size())) ? 1 : 0;
}

int path_add_ext(HTEXT t, const void* ext) {
    if (!is_text(t)) return 0;
    Field f = field_of(t);
    string s = f.str();
    if (s.size() - ext_off(s) <= 1) return path_set_ext(t, ext);
    string x = field_str(ext);
    int64_t end = f.start + f.n;
    return replace(t, end, end, x, end + static_cast<int64_t>(x.size())) ? 1 : 0;
}

void path_to_slashes(void* p) {
    if (!p) return;
    Field f = field_of(p);
    if (!f.p) return;
    string s = f.str();
    char* w = const_cast<char*>(f.p);
    for (size_t i = 0; i < s.size(); i += clen(s, i))
        if (s[i] == '\\' && clen(s, i) == 1) w[i] = '/';
}

int path_fix_root(HTEXT t) {
    if (!is_text(t)) return 0;
    Field f = field_of(t);
    int64_t len = f.lineend - f.linestart;
    const char* lp = f.p ? f.p - (f.start - f.linestart) : "";
    bool ce = len == 5 && upper(lp[0]) == 'C' && upper(lp[1]) == 'E' && memcmp(lp + 2, "://", 3) == 0;
    if (len != 0 && !ce) return 0;
    return replace(t, f.lineend, f.lineend, "/", f.lineend + 1) ? 1 : 0;
}

// ---- New texts and strings ----

HTEXT path_relative(const void* from, const void* to) {
    if (!from || !to) return nullptr;
    string f = field_str(from), g = field_str(to);
    f.erase(0, drive_len(f));
    g.erase(0, drive_len(g));
    string out;
    size_t fi = 0, gi = 0;
    bool differ = false;
    for (;;) {
        size_t fe = next_sep(f, fi);
        if (fe == npos) {
            // The last step of `from` is its file name (or the end of a folder path).
            out += g.substr(std::min(gi, g.size()));
            break;
        }
        if (!differ) {
            // Only a folder step of `to` can be a common folder.
            size_t ge = gi <= g.size() ? next_sep(g, gi) : npos;
            if (ge != npos && same_nocase(f.substr(fi, fe - fi), g.substr(gi, ge - gi)))
                gi = ge + 1;
            else
                differ = true;
        }
        if (differ) out += "..\\";
        fi = fe + 1;
    }
    return text_of(out);
}

uint16_t* path_to_native(const void* p) {
    if (!p) return nullptr;
    string s = field_str(p), out;
    auto rest = [&](size_t head) {
        string r = s.substr(head);
        if (!r.empty() && sep(r[0])) r.erase(0, 1);
        return confine(r);
    };
    if (starts(s, "qk://")) {
        string r = rest(5);
        if (s == "qk://" || r.empty()) {
            out = without_sep(app_folder());
        } else {
            HTEXT found = svc_bundle_path(r.c_str());
            out = found ? take(found) : join_str(app_folder(), &r);
        }
    } else if (starts(s, "qkcfg://")) {
        string cfg = with_sep(cfg_folder()), r = rest(8);
        if (s == "qkcfg://" || r.empty()) {
            out = without_sep(cfg);
        } else {
            out = join_str(cfg, &r);
            // A configuration file that is missing is first seeded from the application folder.
            if (svc_config_in_user_folder() && !exists(out)) {
                string seed = join_str(app_folder(), &r);
                if (exists(seed)) copy_file(seed, out);
            }
        }
    } else if (starts(s, "file://")) {
        string r = s.substr(7);
        out = abs_of(r) ? r : join_str(with_sep(take(svc_doc_folder())), &r);
    } else {
        out = s;
    }
    return wide(out);
}

HTEXT path_resolve(const void* p) {
    uint16_t* w = path_to_native(p);
    return w ? text_of(internal_of(w)) : nullptr;
}

HTEXT path_full(const void* p) {
    if (!p) return nullptr;
    string s = field_str(p);
    if (!s.empty() && abs_of(s) == 0) {
        char cwd[PATH_MAX];
        uint16_t* w = getcwd(cwd, sizeof cwd) && cwd[0] == '/' ? file_utf8_to_wide(cwd, -1) : nullptr;
        if (!w) return text_of(s);
        s = with_sep(internal_of(w)) + s;
    }
    return text_of(abs_of(s) == 1 ? full_str(s) : s);
}

uint16_t* path_to_native_room(const void* p, int extra) {
    uint16_t* w = path_to_native(p);
    if (!w) return nullptr;
    size_t n = static_cast<size_t>(lstrlenW(w));
    size_t room = n + 1 + static_cast<size_t>(extra > 0 ? extra : 0);
    auto* r = static_cast<uint16_t*>(mem_zalloc(static_cast<uint32_t>(room * sizeof(uint16_t))));
    if (r) memcpy(r, w, (n + 1) * sizeof(uint16_t));
    mem_free(w);
    return r;
}

// ---- Places ----

HTEXT path_app_folder() {
    string a = app_folder();
    return a.empty() ? nullptr : text_of(a);
}

HTEXT path_special_folder(int n) {
    if (n == 0) return text_of(special(MAC_FOLDER_DOCUMENTS));
    if (n == 1 || n == 2) return text_of(special(MAC_FOLDER_DESKTOP));
    return nullptr;
}

HTEXT path_folder_by_id(uint32_t id) {
    switch (id) {
    case PF_APP:
        return text_of(without_sep(app_folder()));
    case PF_CONFIG:
        return text_of(without_sep(cfg_folder()));
    case PF_DOCUMENTS:
        return path_special_folder(0);
    case PF_DESKTOP:
        return path_special_folder(1);
    case PF_DOCFOLDER:
        return svc_doc_folder();
    case PF_STOREDDOC:
        return svc_doc_folder_get();
    case PF_MAILTEMP: {
        // "mbtemp" inside the temp folder of the configuration folder, made when missing.
        string temp = with_sep(cfg_folder()) + "temp/";
        make_folder(temp);
        make_folder(temp + "mbtemp");
        return text_of(temp + "mbtemp");
    }
    default:
        return nullptr;
    }
}

uint32_t path_classify(const void* p, int* len) {
    if (len) *len = 0;
    if (!p) return 0;
    std::unique_lock lk(g_cache);
    if (!g_classified) {
        lk.unlock();
        string docs = take(path_folder_by_id(PF_DOCUMENTS));
        string desk = take(path_folder_by_id(PF_DESKTOP));
        string parent = parent_str(without_sep(cfg_folder()));
        lk.lock();
        g_docs = docs;
        g_desk = desk;
        g_cfgparent = parent;
        g_classified = true;
    }
    string docs = g_docs, desk = g_desk, parent = g_cfgparent;
    lk.unlock();
    struct Place {
        const string& folder;
        uint32_t id;
    } places[] = {{docs, PF_DOCUMENTS}, {desk, PF_DESKTOP}, {parent, PF_CFGPARENT}};
    for (const Place& pl : places) {
        if (pl.folder.empty() || path_prefix_match(p, pl.folder.c_str(), pl.folder.size()) != 0) continue;
        if (len) {
            *len = static_cast<int>(pl.folder.size());
            if (pl.id == PF_CFGPARENT && sep_at(field_str(p), pl.folder.size())) ++*len;
        }
        return pl.id;
    }
    return 0;
}

HTEXT path_drive_list() { return nullptr; }

int64_t path_disk_free(const void* p, int flags) {
    uint16_t* w = path_to_native(p);
    if (!w) return 0;
    int n = lstrlenW(w), cut = n;
    if (n >= 2 && w[1] == ':') {
        cut = std::min(n, 3);
    } else {
        // The first two steps of a network path.
        int i = 0, steps = 0;
        while (i < n && (w[i] == '\\' || w[i] == '/')) i++;
        for (; i < n && steps < 2; i++)
            if ((w[i] == '\\' || w[i] == '/') && ++steps == 2) break;
        cut = std::min(n, i + 1);
    }
    w[cut] = 0;
    uint32_t spc = 0, bps = 0, freec = 0, total = 0;
    int ok = GetDiskFreeSpace(w, &spc, &bps, &freec, &total);
    mem_free(w);
    if (!ok) return 0;
    uint64_t bytes = uint64_t(spc) * bps * freec;
    if (flags & 1) return static_cast<int64_t>(bytes);
    return bytes >> 32 ? -1 : static_cast<int64_t>(bytes);
}

void path_cleanup() {
    std::lock_guard lk(g_cache);
    g_app.clear();
    g_docs.clear();
    g_desk.clear();
    g_cfgparent.clear();
    g_classified = false;
}

void path_prepare(const void*) {}

int path_refused(const uint16_t*) { return 0; }

// ---- Matching ----

int path_wildmatch(const void* name, const void* pattern) {
    string s = field_str(name), pat = field_str(pattern);
    size_t i = 0, j = 0;
    auto eq = [&](size_t a, size_t b) {
        return a < s.size() && b < pat.size() && same_char(s.data() + a, clen(s, a), pat.data() + b, clen(pat, b));
    };
    while (i < s.size()) {
        if (j < pat.size() && pat[j] == '?') {
            i += clen(s, i);
            j++;
            if (i >= s.size()) return j >= pat.size();
            continue;
        }
        if (j < pat.size() && pat[j] == '*') {
            size_t c = j + 1;  // the pattern character after the star
            bool moved = false;
            if (eq(i, c)) {
                if (pat[c] == '.') i = ext_off(s);
                j = c + clen(pat, c);
                moved = true;
            }
            i = std::min(i + clen(s, i), s.size());
            if (i >= s.size()) {
                if (moved) break;
                if (c >= pat.size()) return 1;
                return pat[c] == '.' && (c + 1 >= pat.size() || pat[c + 1] == '*');
            }
            continue;
        }
        if (!eq(i, j)) break;
        i += clen(s, i);
        j += clen(pat, j);
    }
    return i >= s.size() && (j >= pat.size() || pat.compare(j, npos, "*") == 0);
}

int path_wildmatch_list(const void* name, const void* list) {
    string l = field_str(list);
    size_t i = 0;
    while (i <= l.size()) {
        size_t e = l.find(';', i);
        string item = l.substr(i, e == npos ? npos : e - i);
        // Each pattern sits in a 40-byte buffer: 39 bytes count, never half a character.
        if (item.size() > 39) {
            size_t cut = 0;
            while (cut < item.size() && cut + clen(item, cut) <= 39) cut += clen(item, cut);
            item.resize(cut);
        }
        if (path_wildmatch(name, item.c_str())) return 1;
        if (e == npos) break;
        i = e + 1;
    }
    return 0;
}

int path_match(const void* name, const void* pattern) {
    if (!name || !pattern) return 0;
    Field f = field_of(pattern);
    if (f.n > 0 && f.p[0] == '(') {
        // An expression, without case, found anywhere in the name.
        Field n = field_of(name);
        return n.n > 0 ? svc_regex_find(f.str().c_str(), 1, n.p, n.n) : 0;
    }
    return path_wildmatch_list(name, pattern);
}
