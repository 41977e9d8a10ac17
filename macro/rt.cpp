#include "macro/rt.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/chr.h"
#include "base/id.h"
#include "text/str.h"
#include "text/strfield.h"
#include "host/msg.h"
#include "host/sound.h"
#include "host/winmsg.h"
#include "macro/pcmod.h"
#include "markup/re.h"
#include "search/replace.h"
#include "markup/styletype.h"
#include "text/format.h"
#include "text/winfile.h"
#include "base/wstr.h"
#include "ui/hooks.h"
#include "view/dizaro.h"
#include "text/text.h"
#include "text/search.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"

namespace {

struct Arg {
    const char* p = nullptr;
    int64_t n = 0;
    HTEXT text = nullptr;
};

// A string, or a text's current line.
Arg arg_of(const void* x) {
    Arg a;
    if (!x) return a;
    if (text_ishandle(x)) a.text = static_cast<HTEXT>(const_cast<void*>(x));
    a.p = text_line(x, &a.n);
    if (!a.p) a.n = 0;
    return a;
}

// A find in a text moves its cursor to the place found.
const char* found(const Arg& a, const char* at) {
    if (at && a.text) text_setcurptr(a.text, at);
    return at;
}

// A text's current line replaced by the bytes.
void replace_line(const Arg& a, const char* src, int64_t n) {
    std::string copy(src ? src : "", src ? size_t(n) : 0);  // the source may be the line itself
    text_setcurptr(a.text, a.p);
    if (a.n) text_delete(a.text, a.n);
    if (!copy.empty()) text_insbytes(a.text, copy.data(), int64_t(copy.size()));
}

uint32_t cls(uint32_t c) { return c > 255 ? 0 : chr_class[c]; }

}  // namespace

const char* rt_strstr(const void* s, const void* pat) {
    Arg a = arg_of(s), b = arg_of(pat);
    if (!a.p || !b.p) return nullptr;
    return found(a, str_memfind(a.p, b.p, size_t(a.n), size_t(b.n)));
}

const char* rt_stristr(const void* s, const void* pat) {
    Arg a = arg_of(s), b = arg_of(pat);
    if (!a.p || !b.p) return nullptr;
    return found(a, str_nifindn(a.p, b.p, size_t(a.n), size_t(b.n)));
}

const char* rt_stristr_word(const void* s, const void* word) {
    Arg a = arg_of(s), b = arg_of(word);
    if (!a.p || !b.p) return nullptr;
    return found(a, str_nifindword(a.p, b.p, size_t(a.n), size_t(b.n)));
}

const char* rt_strchr(const void* s, uint32_t code) {
    Arg a = arg_of(s);
    return a.p ? found(a, str_chrn(a.p, size_t(a.n), code)) : nullptr;
}

const char* rt_strichr(const void* s, uint32_t code) {
    Arg a = arg_of(s);
    return a.p ? found(a, str_ichrn(a.p, size_t(a.n), code)) : nullptr;
}

int64_t rt_strlen(const void* s) { return arg_of(s).n; }

int rt_strcmp(const void* x, const void* y) {
    Arg a = arg_of(x), b = arg_of(y);
    if (a.n != b.n) return a.n < b.n ? -1 : 1;
    int r = a.n ? strncmp(a.p, b.p, size_t(a.n)) : 0;
    return r < 0 ? -1 : r > 0;
}

void* rt_strcpy(void* dst, const void* src) {
    Arg s = arg_of(src);
    if (!dst) return dst;
    if (text_ishandle(dst)) {
        replace_line(arg_of(dst), s.p, s.n);
    } else {
        memmove(dst, s.p ? s.p : "", size_t(s.n));
        static_cast<char*>(dst)[s.n] = 0;
    }
    return dst;
}

void* rt_strcpy_max(void* dst, const void* src, int64_t size) {
    if (!dst || size <= 0 || text_ishandle(dst)) return rt_strcpy(dst, src);
    Arg s = arg_of(src);
    int64_t n = s.n < size - 1 ? s.n : size - 1;
    memmove(dst, s.p ? s.p : "", size_t(n));
    static_cast<char*>(dst)[n] = 0;
    return dst;
}

void* rt_strcpyn(void* dst, const void* src, int64_t n) {
    Arg s = arg_of(src);
    if (!dst || n < 0) return dst;
    if (n > s.n) n = s.n;
    if (text_ishandle(dst)) {
        replace_line(arg_of(dst), s.p, n);
    } else {
        memmove(dst, s.p ? s.p : "", size_t(n));
        static_cast<char*>(dst)[n] = 0;
    }
    return dst;
}

void* rt_strncpy(void* dst, const void* src, int64_t n, int64_t size) {
    if (dst && !text_ishandle(dst) && size > 0 && n > size - 1) n = size - 1;
    return rt_strcpyn(dst, src, n);
}

void* rt_strcat(void* dst, const void* src) {
    Arg s = arg_of(src);
    if (!dst) return dst;
    if (text_ishandle(dst)) {
        Arg d = arg_of(dst);
        std::string copy(s.p ? s.p : "", size_t(s.n));
        text_setcurptr(d.text, d.p + d.n);
        text_insbytes(d.text, copy.data(), int64_t(copy.size()));
    } else {
        char* d = static_cast<char*>(dst);
        const size_t l = strlen(d);  // the NUL is overwritten below: measure once
        memmove(d + l, s.p ? s.p : "", size_t(s.n));
        d[l + size_t(s.n)] = 0;
    }
    return dst;
}

namespace {
// ASCII letters of the string or line, in place, stepping by whole characters.
void* recase(void* s, bool upper) {
    if (!s) return s;
    Arg a = arg_of(s);
    if (!a.p) return s;
    char* p = const_cast<char*>(a.p);
    char* e = p + a.n;
    while (p < e) {
        int k = code_charlen(p);
        if (k <= 1) {
            if (upper && *p >= 'a' && *p <= 'z') *p = char(*p - 32);
            if (!upper && *p >= 'A' && *p <= 'Z') *p = char(*p + 32);
            k = 1;
        }
        p += k;
    }
    return s;
}
}  // namespace

void* rt_strlwr(void* s) { return recase(s, false); }
void* rt_strupr(void* s) { return recase(s, true); }

int64_t rt_atoi(const void* s) {
    Arg a = arg_of(s);
    if (!a.p) return 0;
    std::string copy(a.p, size_t(a.n));
    return atoll(copy.c_str());
}

// Codes beyond a byte pass unchanged: the C library is defined on bytes only.
int rt_toupper(int c) { return c >= 0 && c <= 255 ? toupper(c) : c; }
int rt_tolower(int c) { return c >= 0 && c <= 255 ? tolower(c) : c; }

int rt_isdigit(uint32_t c) { return int(cls(c) & CHR_DIGIT); }
int rt_isspace(uint32_t c) { return int(cls(c) & CHR_BLANK); }
int rt_isupper(uint32_t c) { return int(cls(c) & CHR_UPPER); }
int rt_islower(uint32_t c) { return int(cls(c) & CHR_LOWER); }
int rt_isalpha(uint32_t c) { return int(cls(c) & (CHR_UPPER | CHR_LOWER)); }
int rt_isalnum(uint32_t c) { return int(cls(c) & (CHR_UPPER | CHR_LOWER | CHR_DIGIT)); }
int rt_isxdigit(uint32_t c) {
    if (uint32_t d = cls(c) & CHR_DIGIT) return int(d);
    return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
int rt_iskanji(uint32_t c) { return int(cls(c) & CHR_SJISLEAD); }
int rt_iskanji2(uint32_t c) { return int(cls(c) & CHR_SJISTRAIL); }
int rt_iskana(uint32_t c) { return int(cls(c) & CHR_KANA); }
int rt_isident(uint32_t c) { return int(cls(c) & (CHR_UPPER | CHR_LOWER | CHR_DIGIT | CHR_IDEXTRA)); }
int rt_iseol(uint32_t c) { return c == 0x0D0A || (cls(c) & CHR_EOL) ? 1 : 0; }
int rt_isexlead(uint32_t c) { return cls(c) & CHR_EXLEAD ? 1 : 0; }

void* rt_malloc(uint64_t size) { return malloc(size ? size : 1); }
void* rt_zalloc(uint64_t size) { return calloc(1, size ? size : 1); }
void* rt_realloc(void* p, uint64_t size) { return realloc(p, size ? size : 1); }
void rt_free(void* p) { free(p); }

int32_t rt_cas32(int32_t* p, int32_t comparand, int32_t value) {
    __atomic_compare_exchange_n(p, &comparand, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;  // the old value either way
}
int64_t rt_cas64(int64_t* p, int64_t comparand, int64_t value) {
    __atomic_compare_exchange_n(p, &comparand, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
int32_t rt_xchg32(int32_t* p, int32_t value) { return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST); }
int64_t rt_xchg64(int64_t* p, int64_t value) { return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST); }

int rt_release_module() { return 0; }

void* rt_strset(void* s, int byte, int64_t n) {
    Arg a = arg_of(s);
    if (!a.p || n <= 0) return s;
    if (n > a.n) n = a.n;
    memset(const_cast<char*>(a.p), byte, size_t(n));
    return s;
}

uint16_t* rt_wcscat(uint16_t* dst, const uint16_t* src) { return dst && src ? wstr_cat(dst, src) : dst; }

int rt_wcscmp(const uint16_t* a, const uint16_t* b) { return a && b ? lstrcmpW(a, b) : (a ? 1 : b ? -1 : 0); }

int64_t rt_wtoi(const uint16_t* s) {
    if (!s) return 0;
    bool neg = *s == '-';
    if (neg) s++;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; s++) v = v * 10 + (*s - '0');
    return neg ? -v : v;
}

int rt_is_binary_ext(const void* name) {
    Arg a = arg_of(name);
    if (!a.p) return 0;
    std::string n(a.p, size_t(a.n));
    size_t dot = n.find_last_of('.');
    size_t sep = n.find_last_of("/\\");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return 0;
    return style_ext_in_list(style_binary_exts(), n.c_str() + dot) ? 1 : 0;
}

namespace {

void keep_module(uint64_t proc) {
    if (PCMODULE* m = vm_module_of(proc)) m->flags |= PCM_KEPT;
}

int64_t hook(HWND w, uint32_t msg, uint64_t proc, uint64_t data) {
    keep_module(proc);
    return w ? SendMessage(w, msg, data, int64_t(proc)) : 0;
}

int64_t view_hook(void* view, uint32_t msg, uint64_t proc, uint64_t data) {
    if (view) return hook(static_cast<tagDIZARO*>(view)->hwnd, msg, proc, data);
    keep_module(proc);
    return win_hooks_msg(win_hooks_process(), msg, data, int64_t(proc));
}

}  // namespace

int64_t rt_window_hook(HWND w, uint64_t proc, uint64_t data) { return hook(w, WM_HOOKPCODE, proc, data); }
int64_t rt_window_hook_first(HWND w, uint64_t proc, uint64_t data) { return hook(w, WM_HOOKPCODEFRONT, proc, data); }
int64_t rt_view_hook(void* view, uint64_t proc, uint64_t data) { return view_hook(view, WM_HOOKPCODE, proc, data); }
int64_t rt_view_hook_first(void* view, uint64_t proc, uint64_t data) {
    return view_hook(view, WM_HOOKPCODEFRONT, proc, data);
}

// ---- sound ----

namespace {

HWND g_notify = nullptr;  // told when playing ends; UI thread only

// The words of the command's first field: the command word first.
struct Words {
    std::string w[6];
    int n = 0;
};

Words words_of(const std::string& field) {
    Words ws;
    const char* p = str_skipblanks(field.c_str());
    while (p && *p && ws.n < 6) {
        int64_t len = str_wordlen(p);
        if (len <= 0) break;
        ws.w[ws.n++].assign(p, size_t(len));
        p = str_nextword(p);
    }
    return ws;
}

uint32_t idw(const std::string& s) { return s.empty() ? 0 : id_pack(s.c_str()); }

}  // namespace

int rt_audio_command(const void* command, char* answer, int64_t size, HWND notify) {
    int64_t n = 0;
    const char* p = command ? text_line(command, &n) : nullptr;
    if (!p) return 0;
    std::string line(p, size_t(n));
    size_t end = line.find_first_of("\t\r\n");
    if (end != std::string::npos) line.resize(end);
    // The file name may hold blanks: take it from the line itself.
    const char* lp = str_skipblanks(line.c_str());
    Words ws = words_of(line);
    if (!ws.n) return 0;
    uint32_t cmd = idw(ws.w[0]);
    if (!cmd && !strncasecmp(ws.w[0].c_str(), "setaudio", 8)) cmd = 2664915;
    if (!cmd || (cmd != 378579140 && ws.n < 2)) return 0;
    std::string reply;
    bool have = false;
    switch (cmd) {
    case 720770: {  // open
        const char* q = strchr(str_nextword(lp), '"');
        if (!q || q != str_nextword(lp)) return 0;
        const char* close = strchr(q + 1, '"');
        if (!close) return 0;
        std::string file(q + 1, size_t(close - q - 1));
        return mac_sound_open(file.c_str()) == 1 ? 1 : 0;
    }
    case 762109:  // play
        g_notify = nullptr;
        if (ws.n >= 4 && idw(ws.w[2]) == 872665729) g_notify = notify;
        mac_sound_control(SOUND_PLAY, 0);
        break;
    case 893135:  // seek
        if (ws.n >= 4 && idw(ws.w[2]) == 735)
            mac_sound_control(SOUND_SEEK, idw(ws.w[3]) == 32847788 ? 0 : atoll(ws.w[3].c_str()));
        break;
    case 912940: mac_sound_control(SOUND_STOP, 0); break;
    case 26948417: mac_sound_control(SOUND_PAUSE, 0); break;
    case 1097703401: mac_sound_control(SOUND_PLAY, 0); break;
    case 2664915:  // setaudio
        if (ws.n >= 5 && idw(ws.w[2]) == 1356037673 && idw(ws.w[3]) == 735)
            mac_sound_control(SOUND_VOLUME, atoll(ws.w[4].c_str()) / 10);
        break;
    case 5618849: g_notify = nullptr; break;
    case 378579140:  // the host: playing finished
        if (g_notify) PostMessage(g_notify, 784, ws.n >= 2 && idw(ws.w[1]) == 551 ? 1 : 8, 0);
        break;
    case 1182523015: {  // status
        have = true;
        uint32_t what = ws.n >= 3 ? idw(ws.w[2]) : 0;
        if (what == 734655176) {
            if (int64_t v = mac_sound_status(SOUND_DURATION)) reply = std::to_string(v);
        } else if (what == 626117) {
            int64_t st = mac_sound_status(SOUND_STATE);
            if (st == SOUND_PLAY) reply = "playing";
            else if (st == SOUND_PAUSE) reply = "paused";
            else if (st == SOUND_STOP) reply = "stopped";
            else if (st) {
                char buf[16];
                reply = id_name(uint32_t(st), buf);
                for (char& c : reply) c = char(tolower(uint8_t(c)));
            }
        } else if (ws.n >= 3 && !strncasecmp(ws.w[2].c_str(), "position", 8)) {
            if (int64_t v = mac_sound_status(SOUND_SEEK)) reply = std::to_string(v);
        }
        break;
    }
    default: break;
    }
    if (have && answer && size >= 1) str_copyn(answer, reply.c_str(), size_t(size));
    return 0;
}

HTEXT rt_format(const void* format, const uint64_t* args) {
    if (!format) return nullptr;
    static const uint64_t none[1] = {0};
    return text_vformat(format, args ? args : none, TFMT_ARGS, args ? -1 : 0);
}

// ---- the regular-expression object ----

namespace {

RTREGEX* regex_of(HTEXT obj) {
    return obj && text_ishandle(obj) && obj->proc == rt_regex_proc ? static_cast<RTREGEX*>(obj->procdata) : nullptr;
}

// The held match's range (n 0) or group n's; false without one.
bool match_range(const RTREGEX* r, int n, int64_t* start, int64_t* len) {
    // The searched text is borrowed: a macro may have freed it since.
    if (!r || !(r->flags & RTR_HELD) || !r->text || !text_islive(r->text) || n < 0 || n > r->groups || n > 10)
        return false;
    *start = n ? r->gstart[n - 1] : r->start;
    *len = n ? r->glen[n - 1] : r->len;
    if (*start < 0 || *len < 0 || *start > text_len(r->text)) return false;
    if (*len > text_len(r->text) - *start) *len = text_len(r->text) - *start;
    return true;
}

std::string range_bytes(HTEXT t, int64_t start, int64_t len) {
    text_movegap(t, -1);
    return std::string(t->buf + start, size_t(len));
}

}  // namespace

intptr_t rt_regex_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (msg == TM_DESTROY) {
        if (auto* r = static_cast<RTREGEX*>(t->procdata)) {
            text_patfree(r->pattern);
            free(r);
            t->procdata = nullptr;
        }
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

HTEXT rt_regex_new(const void* pattern, uint32_t flags) {
    Arg a = arg_of(pattern);
    if (!a.p) return nullptr;
    const std::string copy(a.p, size_t(a.n));
    SEARCHPAT* sp = text_patnew(nullptr, copy.c_str(), (flags | SRCH_REGEX) & ~(SRCH_COUNTED | SRCH_REGEXOBJ | SRCH_FIELDTEXT));
    if (!sp || !sp->re) {
        text_patfree(sp);
        return nullptr;
    }
    auto* r = static_cast<RTREGEX*>(calloc(1, sizeof(RTREGEX)));
    HTEXT t = r ? text_new() : nullptr;
    if (!t) {
        free(r);
        text_patfree(sp);
        return nullptr;
    }
    r->pattern = sp;
    r->regex = sp->re;
    t->procdata = r;
    tobj_setproc(t, rt_regex_proc);
    return t;
}

int64_t rt_regex_search(HTEXT obj, HTEXT t, uint32_t flags) {
    RTREGEX* r = regex_of(obj);
    if (!r || !t || !text_ishandle(t)) return 0;
    r->text = t;
    r->flags &= uint8_t(~RTR_HELD);
    const int64_t found = text_search(t, r->pattern, (flags & ~SRCH_REGEXOBJ) | SRCH_COMPILED);
    if (!found) return 0;
    r->flags |= RTR_HELD;
    r->start = text_getcur(t);
    r->len = found - 1;
    const int count = re_tag_count(r->regex);
    r->groups = count < 0 ? 0 : count > 10 ? 10 : count;
    for (int i = 0; i < r->groups; i++) {
        int64_t glen = 0;
        const char* p = re_get_tag(r->regex, i, &glen, 1);
        r->gstart[i] = p ? text_ptrlog(t, p) : -1;
        r->glen[i] = p && r->gstart[i] >= 0 ? glen : 0;
    }
    return found;
}

const char* rt_regex_search_str(HTEXT obj, const char* s, int64_t len, int64_t, int64_t* mlen) {
    RTREGEX* r = regex_of(obj);
    if (mlen) *mlen = 0;
    if (!r || !s || len < 0) return nullptr;
    int64_t n = 0;
    const char* at = re_search(r->regex, s, len, 0, &n);
    if (at && mlen) *mlen = n;
    return at;
}

int64_t rt_regex_match_get(HTEXT obj, int n, HTEXT out) {
    RTREGEX* r = regex_of(obj);
    int64_t start = 0, len = 0;
    if (!match_range(r, n, &start, &len)) return 0;
    text_setcur(r->text, start);
    if (out) {
        const std::string bytes = range_bytes(r->text, start, len);  // out may be the searched text
        text_clear(out);
        text_insbytes(out, bytes.data(), int64_t(bytes.size()));
        text_setcur(r->text, start);
    }
    return len + 1;
}

HTEXT rt_regex_match_text(HTEXT obj, int n) {
    RTREGEX* r = regex_of(obj);
    int64_t start = 0, len = 0;
    if (!match_range(r, n, &start, &len)) return nullptr;
    HTEXT t = text_new();
    if (t && !rt_regex_match_get(obj, n, t)) {
        text_free(t);
        return nullptr;
    }
    return t;
}

int rt_regex_replace(HTEXT obj, const void* replacement) {
    RTREGEX* r = regex_of(obj);
    int64_t start = 0, len = 0;
    if (!match_range(r, 0, &start, &len)) return 0;
    Arg a = arg_of(replacement);
    const std::string rep(a.p ? a.p : "", size_t(a.n));
    HTEXT scratch = text_new();
    if (!scratch) return 0;
    scratch->lfmode = r->text->lfmode;
    const SEARCHGROUPS g{r->groups, r->gstart, r->glen};
    search_expand_replace(scratch, r->text, &g, rep.c_str(), text_physpos(r->text, start), len, EXPAND_GROUPS);
    const std::string out = range_bytes(scratch, 0, text_len(scratch));
    text_free(scratch);
    text_setcur(r->text, start);
    if (len) text_delete(r->text, len);
    if (!out.empty()) text_insbytes(r->text, out.data(), int64_t(out.size()));
    text_setcur(r->text, start);
    r->flags &= uint8_t(~RTR_HELD);
    return 1;
}
