#include "macro/ccph.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "text/fileutil.h"
#include "text/path.h"
#include "macro/ccerror.h"
#include "macro/cclist.h"
#include "macro/cclex.h"
#include "macro/ccpre.h"
#include "macro/compile.h"
#include "macro/prog.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/window.h"

const char cc_ph_magic[11] = "quorc-ph1 ";
const char* const cc_ph_words[29] = {
    "BYTE", "void", "struct", "typedef", "WINAPI", "UINT", "LPSTR", "LPCSTR", "DWORD", "FAR",
    "_pascal", "int", "HWND", "CHAR", "WCHAR", "HDC", "WPARAM", "LPARAM", "LPVOID", "LPDWORD",
    "LPBYTE", "HANDLE", "RECT", "WORD", "BOOL", "__stdcall", "LONG", "unsigned", "short",
};

namespace {

CCSTATE& S = cc_state;

void put(const void* p, size_t n) { S.phout->append(static_cast<const char*>(p), n); }
void put8(int v) { S.phout->push_back(char(v)); }
void put16(uint32_t v) { put8(int(v & 0xFF)), put8(int((v >> 8) & 0xFF)); }
void put32(uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); }
void put_name(const CCTOKEN* t) {
    put8(t->namelen);
    put(t->name, t->namelen);
    put8(0);
}

// A damaged item ends the header: one trace line, then "eof".
int damaged() {
    win_trace("%s(a%d): pre-compiled header damaged\n", cc_cur_file(),
              int(S.rp - text_cstr(S.inputs[S.ninputs - 1].text)));
    S.rp = S.ep;
    S.tok.code = 62;
    return 62;
}

bool need(int64_t n) { return S.ep - S.rp >= n; }
uint32_t rd16() {
    uint32_t v = uint8_t(S.rp[0]) | uint32_t(uint8_t(S.rp[1])) << 8;
    S.rp += 2;
    return v;
}

// A name item: length, bytes, NUL. False for a damaged one.
bool read_name(CCTOKEN* t) {
    if (!need(1)) return false;
    uint32_t n = uint8_t(*S.rp);
    if (n == 0 || n > 63 || !need(n + 2)) return false;
    memcpy(t->name, S.rp + 1, n);
    t->name[n] = 0;
    t->namelen = uint8_t(n);
    S.rp += n + 2;
    return true;
}

bool active() { return !S.ncond || S.conds[S.ncond - 1].active; }

bool ends_with_ci(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    return s.size() >= n && !strcasecmp(s.c_str() + s.size() - n, tail);
}

std::string file_name(const std::string& p) {
    size_t k = p.find_last_of("/\\");
    return k == std::string::npos ? p : p.substr(k + 1);
}

// The path with its file name replaced.
std::string with_name(const std::string& path, const char* name) {
    HTEXT t = text_newstr(path.c_str());
    if (!t) return name;
    path_join(t, name);
    std::string r = text_string(t);
    text_free(t);
    return r;
}

std::string ph_form(const std::string& path, bool texth) {
    HTEXT t = text_newstr(path.c_str());
    if (!t) return path;
    if (texth) path_join(t, "textmac.ph");
    path_set_ext(t, ".ph");
    std::string r = text_string(t);
    text_free(t);
    return r;
}

// A file's bytes as a new text, unconverted, bound to the path.
HTEXT load_raw(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    HTEXT t = text_new();
    char buf[65536];
    size_t n;
    bool ok = t != nullptr;
    while (ok && (n = fread(buf, 1, sizeof buf, f)) > 0) {
        text_setcur(t, text_len(t));
        ok = text_addbytes(t, buf, int64_t(n)) == int64_t(n);
    }
    ok = ok && !ferror(f);
    fclose(f);
    if (!ok) {
        if (t) text_free(t);
        return nullptr;
    }
    t->filename = text_nativepath(path.c_str());
    return t;
}

bool save_raw(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    if (ok) ok = rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) remove(tmp.c_str());
    return ok;
}

}  // namespace

int cc_ph_keyword() {
    for (int i = 0; i < 29; i++)
        if (S.tok.namelen == strlen(cc_ph_words[i]) && !memcmp(S.tok.name, cc_ph_words[i], S.tok.namelen)) return 192 + i;
    return 0;
}

void cc_ph_define(const CCTOKEN* name, const char* body, uint32_t len) {
    if (!S.phout) return;
    if (len > 0xFFFF) len = 0xFFFF;
    put8(129);
    put_name(name);
    put16(len);
    put(body, len);
}

void cc_ph_undef(const CCTOKEN* name) {
    if (!S.phout) return;
    put8(130);
    put_name(name);
}

void cc_ph_untypedef(const CCTOKEN* name) {
    if (!S.phout) return;
    put8(132);
    put_name(name);
}

void cc_ph_pragma(int kind, int value) {
    if (!S.phout) return;
    put8(131);
    put8(kind & 0xFF);
    put8(value & 0xFF);
}

void cc_untypedef() {
    for (CCHASH* h : {S.globals, S.tags}) {
        if (!h) continue;
        if (auto* e = static_cast<uint8_t*>(cc_hash_find(h, S.tok.name, S.tok.namelen)))
            *reinterpret_cast<uint32_t*>(e + 8) = 0;
    }
}

int cc_make_ph() {
    std::string src = cc_cur_file();
    if (src.empty()) return 0;
    std::string out = ph_form(src, !strcasecmp(file_name(src).c_str(), "text.h"));
    win_trace("make pre-compiled: %s\n", out.c_str());
    delete S.phout;
    S.phout = new std::string;
    S.phout->reserve(500000);
    S.options |= CCO_PHCOPY | CCO_MULTIDEF;
    put(cc_ph_magic, 10);
    for (;;) {
        int code = cc_next_token();
        if (code < 0 || code > 255) code = 47;  // never a code of its own
        size_t at = S.phout->size();
        put8(code);
        const CCTOKEN& t = S.tok;
        if (code == 56 || code == 57) {
            put32(uint32_t(uint64_t(t.value)));
        } else if (code == 58 || code == 75) {
            size_t n = t.pool <= S.data.size() ? S.data.size() - t.pool : 0;
            if (code == 75) n /= 2;
            if (n > 0xFFFF) n = 0xFFFF;
            put16(uint32_t(n));
            put(S.data.data() + t.pool, code == 75 ? n * 2 : n);
        } else if (code == 59) {
            if (int k = cc_ph_keyword()) (*S.phout)[at] = char(k);
            else put_name(&t);
        } else if (code == 76) {
            double d = 0;
            if (t.pool + 8 <= S.data.size()) memcpy(&d, S.data.data() + t.pool, 8);
            put(&d, 8);
        }
        if (code == 62) break;
    }
    bool ok = save_raw(out, *S.phout);
    delete S.phout;
    S.phout = nullptr;
    if (!ok) {
        cc_warning(44);
        return 0;
    }
    win_trace("OK\n");
    return 1;
}

int cc_ph_next() {
    for (;;) {
        bool on = active();
        if (!need(1)) return damaged();
        uint8_t c = uint8_t(*S.rp++);
        CCTOKEN& t = S.tok;
        switch (c) {
        case 66:
            if (S.flags & CCF_LINEMODE) return t.code = 66;
            continue;
        case 129: {
            CCTOKEN name{};
            if (!read_name(&name) || !need(2)) return damaged();
            uint32_t m = rd16();
            if (!need(m)) return damaged();
            const char* body = S.rp;
            S.rp += m;
            if (on) {
                if (int r = cc_define(&name, body, m)) {
                    t.value = r;
                    return t.code = CC_TOKEN_FAILED;
                }
            }
            continue;
        }
        case 130: case 132: {
            CCTOKEN name{};
            if (!read_name(&name)) return damaged();
            if (on) {
                if (c == 132) {
                    CCTOKEN keep = t;
                    t = name;
                    cc_untypedef();
                    t = keep;
                } else if (CCMACRO* mac = cc_find_macro(name.name, name.namelen)) {
                    mac->namelen = 0;
                }
            }
            continue;
        }
        case 131:
            if (!need(2)) return damaged();
            S.rp += 2;
            if (on) cc_pragma_set(uint8_t(S.rp[-2]), uint8_t(S.rp[-1]));
            continue;
        case 56: case 57: {
            if (!need(4)) return damaged();
            // The lexer's numbers are never negative: the four bytes read back unsigned.
            uint32_t v;
            memcpy(&v, S.rp, 4);
            S.rp += 4;
            t.value = int64_t(v);
            return t.code = c;
        }
        case 58: case 75: {
            if (!need(2)) return damaged();
            uint32_t n = rd16();
            uint32_t bytes = c == 75 ? n * 2 : n;
            if (!need(bytes)) return damaged();
            t.pool = uint32_t(S.data.size());
            cc_data_add(S.rp, bytes);
            S.rp += bytes;
            return t.code = c;
        }
        case 59:
            if (!read_name(&t)) return damaged();
            return t.code = 59;
        case 76: {
            if (!need(8)) return damaged();
            t.pool = uint32_t(S.data.size());
            cc_data_add(S.rp, 8);
            S.rp += 8;
            return t.code = 76;
        }
        default:
            if (c >= 192 && c <= 220) {
                const char* w = cc_ph_words[c - 192];
                t.namelen = uint8_t(strlen(w));
                memcpy(t.name, w, t.namelen + 1);
                return t.code = 59;
            }
            if (c > 220) return damaged();
            if (c == 62) S.rp = S.ep;  // nothing is read past the end item
            return t.code = c;
        }
    }
}

int cc_header_module(HTEXT text) {
    if (!(S.options & CCO_WINH) || (S.options & CCO_WINCE) || !text || !text->filename) return 0;
    static const struct { const char* file; const char* module; } table[] = {
        {"winbase.h", "kernel32"}, {"wincon.h", "kernel32"}, {"wingdi.h", "gdi32"}, {"winuser.h", "user32"},
        {"ddeml.h", "user32"}, {"winnls.h", "winnls"}, {"lzexpand.h", "lz32"}, {"mmsystem.h", "mmsystem"},
        {"shellapi.h", "shell32"}, {"commdlg.h", "comdlg32"}, {"prsht.h", "comctl32"},
    };
    std::string name = file_name(text->filename);
    for (const auto& e : table) {
        if (strcasecmp(name.c_str(), e.file)) continue;
        std::string head = std::string("extern \"") + e.module + ".dll\" { ";
        text_setcur(text, 0);
        text_insbytes(text, head.data(), int64_t(head.size()));
        int64_t len = text_len(text);
        const char* all = text_cstr(text);
        std::string tail = len && (all[len - 1] == '\n') ? "}\n" : "\n}\n";
        text_setcur(text, text_len(text));
        text_addbytes(text, tail.data(), int64_t(tail.size()));
        text_setcur(text, 0);
        return 1;
    }
    return 0;
}

int cc_include(const char* name, int quoted) {
    if (S.flags & CCF_SYMLIST) {
        cc_list_include(name, quoted);
        return 0;
    }
    std::string path;
    bool texth = false;
    if (quoted) {
        if (S.phout && !strcmp(name, "osex.h")) {
            path.clear();
        } else if (HTEXT ref = prog_ref_path(name)) {
            path = text_string(ref);
            text_free(ref);
        } else {
            path = with_name(cc_cur_file(), name);
        }
    } else {
        HTEXT app = path_app_folder();
        std::string base = app ? text_string(app) : std::string();
        if (app) text_free(app);
        if (!strcasecmp(name, "text.h")) {
            path = with_name(cc_cur_file(), "text.h");
            texth = true;
        } else if (S.options & CCO_WINH) {
            path = with_name(base, name);
        } else if (!strcasecmp(name, "windows.h")) {
            cc_predefine(1);
            path = with_name(cc_cur_file(), "osex.h");
            if (S.flags & CCF_QUORC) S.flags |= CCF_WANTTEXTH;
        } else if (!strcasecmp(name, "windowsx.h")) {
            path = with_name(base, (S.options & CCO_WINCE) ? "winxce.h" : "winx.h");
        } else {
            path = with_name(base, name);
        }
    }
    if (!path.empty() && !S.phout && !(S.options & CCO_WINH)) {
        std::string ph = ph_form(path, texth);
        if (file_is_file(ph.c_str())) path = ph;
    }
    // The headers shipped with the application are found wherever the source was saved.
    if (!path.empty() && !file_is_file(path.c_str())) {
        std::string base = file_name(path);
        for (const char* h : {"text.h", "osex.h", "winx.h", "winxce.h"})
            if (!strcasecmp(base.c_str(), h)) path = std::string("qk://") + h;
    }
    if (path.empty() || !file_is_file(path.c_str())) {
        win_trace("\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1: %s\n", path.c_str());  // 見つかりません: %s
        return 0;
    }
    if (S.ninputs >= CC_MAXINPUT) {
        cc_macro_error(43);  // also ends a header that includes itself
        return 0;
    }
    HTEXT t = nullptr;
    if (ends_with_ci(path, ".ph")) {
        t = load_raw(path);
    } else {
        t = text_new();
        if (t && !text_load(t, path.c_str())) {
            text_free(t);
            t = nullptr;
        }
    }
    if (!t) {
        cc_warning(44);
        return 0;
    }
    cc_header_module(t);
    if (!cc_open_ph(t)) cc_warning(44);
    return 0;
}
