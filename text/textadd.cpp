// Filling texts: the add and ins families over text_insert and text_delete.
#include "text/textadd.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/datetime.h"
#include "text/path.h"
#include "text/services.h"
#include "text/winfile.h"
#include "text/format.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

int64_t advance(HTEXT t, int64_t n) {
    if (n > 0) text_skip(t, n);
    return n;
}

// n bytes at the cursor, cursor in front. Counts beyond what one call of the core
// carries go in as several pieces, the last first, so they end up in order.
int64_t put_bytes(HTEXT t, const char* p, int64_t n, uint32_t extra = 0) {
    if (!t || !p || n <= 0) return 0;
    int64_t total = 0;
    int64_t at = n;
    while (at > 0) {
        int64_t k = std::min<int64_t>(at, TI_LENMASK);
        int64_t got = text_insert(t, p + at - k, TI_BYTES | extra | static_cast<uint32_t>(k));
        if (got <= 0) {
            // Take back the pieces already in, so a refused insertion changes nothing.
            if (total > 0) text_delete(t, total);
            return 0;
        }
        total += got;
        at -= k;
    }
    return total;
}

// The bytes a text handle stands for with a byte count: its current line's start and
// as many bytes as lie contiguous there; a string as it is.
const char* byte_source(const void* src, int64_t* n) {
    if (!text_ishandle(src)) return static_cast<const char*>(src);
    auto* s = static_cast<HTEXT>(const_cast<void*>(src));
    int64_t len = 0;
    const char* p = text_line(src, &len);
    if (!p || !s->buf) {
        *n = 0;
        return nullptr;
    }
    int64_t phys = p - s->buf;
    bool gap = s->gapend > s->gapstart;
    uint64_t end = (gap && static_cast<uint64_t>(phys) <= s->gapstart) ? s->gapstart : s->buffsize;
    *n = std::min<int64_t>(*n, static_cast<int64_t>(end) - phys);
    return p;
}

// One fixed-size record at the cursor of a record array; no undo, no notification.
int64_t add_record(HTEXT t, const void* src) {
    uint32_t rs = t->recsize;
    std::vector<char> rec(rs, 0);
    if (text_ishandle(src)) {
        int64_t n = rs;
        const char* p = byte_source(src, &n);
        if (p && n > 0) memcpy(rec.data(), p, static_cast<size_t>(n));
    } else {
        memcpy(rec.data(), src, rs);  // the caller's record holds recsize bytes
    }
    TextLocked lk(t);
    int64_t at = text_getcur(t);
    int64_t hole = text_makeroom(t, static_cast<int64_t>(t->cur), rs);
    if (hole < 0) return 0;
    memcpy(t->buf + hole, rec.data(), rs);
    text_setcur(t, at + rs);
    return rs;
}

int64_t add_string(HTEXT t, const std::string& s) { return advance(t, put_bytes(t, s.data(), static_cast<int64_t>(s.size()))); }

// The field form of a text or string.
const char* field_of(const void* s, int64_t* n) {
    *n = 0;
    if (!s) return nullptr;
    const char* p = text_fieldptr(s, n);
    if (!p) *n = 0;
    return p;
}

// Bytes of s that fit in max without cutting a character.
size_t char_cut(const std::string& s, size_t max) {
    size_t i = 0;
    while (i < s.size()) {
        int k = chr_seqlen(s.c_str() + i, 0);
        if (i + k > max) break;
        i += k;
    }
    return std::min(i, s.size());
}

// The text's bytes as a string; "" for null.
std::string take(HTEXT t) {
    if (!t) return {};
    std::string s(text_cstr(t), static_cast<size_t>(text_len(t) - text_rangestart(t)));
    text_free(t);
    return s;
}

// Whether the path continues after n bytes with a separator or ends there: a folder
// prefix that stops inside a name ("Documents.old") holds nothing.
bool ends_folder(const std::string& s, size_t n) { return n >= s.size() || path_is_sep(static_cast<unsigned char>(s[n])); }

// The menu path's head: the user's Documents and Desktop folders by their shown names,
// the configuration folder as "qkcfg://". cfg tells whether the path lies in the
// configuration folder, also when it was given in that form.
std::string menu_folder(const std::string& s, bool* cfg) {
    *cfg = false;
    int len = 0;
    uint32_t where = path_classify(s.c_str(), &len);
    size_t n = static_cast<size_t>(std::max(len, 0));
    if ((where == PF_DOCUMENTS || where == PF_DESKTOP) && ends_folder(s, n)) {
        // ドキュメント, デスクトップ
        const char* shown = where == PF_DOCUMENTS ? "\x83\x68\x83\x4c\x83\x85\x83\x81\x83\x93\x83\x67"
                                                  : "\x83\x66\x83\x58\x83\x4e\x83\x67\x83\x62\x83\x76";
        return shown + s.substr(n);
    }
    if (s.compare(0, 8, "qkcfg://") == 0) {
        *cfg = true;
        return s;
    }
    // Only the configuration folder itself: "qkcfg://" names it, so the shown path is
    // one that opens the same file.
    std::string folder = take(path_folder_by_id(PF_CONFIG));
    while (!folder.empty() && path_is_sep(static_cast<unsigned char>(folder.back()))) folder.pop_back();
    n = folder.size();
    if (n == 0 || path_prefix_match(s.c_str(), folder.c_str(), n) != 0 || !ends_folder(s, n)) return s;
    *cfg = true;
    return "qkcfg://" + s.substr(std::min(n + 1, s.size()));
}

// The folder part without its trailing separator, unless that separator follows
// another one ("qk://", "icloud://"), which would break the scheme.
std::string without_last_sep(const std::string& folder) {
    size_t prev = std::string::npos, last = std::string::npos;
    for (size_t i = 0; i < folder.size();) {
        prev = last;
        last = i;
        i += std::max(chr_seqlen(folder.c_str() + i, 0), 1);
    }
    if (last == std::string::npos || last + 1 != folder.size() || !path_is_sep(static_cast<unsigned char>(folder[last])))
        return folder;
    if (prev != std::string::npos && prev + 1 == last && path_is_sep(static_cast<unsigned char>(folder[prev]))) return folder;
    return folder.substr(0, last);
}

std::string utf16_to_internal(const uint16_t* w) {
    int64_t n = code_wtomb(w, -1, nullptr, 0);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n), '\0');
    int64_t got = code_wtomb(w, -1, s.data(), n);
    s.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
}

}  // namespace

// ---- Strings, lines and whole texts ----

int64_t text_addstr(HTEXT t, const void* s) {
    if (!t || !s) return 0;
    if (t->recsize) return add_record(t, s);
    return advance(t, text_insert(t, s, TI_LFCONV));
}

int64_t text_insstr(HTEXT t, const void* s) {
    if (!t || !s) return 0;
    return text_insert(t, s, TI_LFCONV);
}

int64_t text_addstrsync(HTEXT t, const void* s) {
    if (!t) return 0;
    TextLocked lk(t);
    return text_addstr(t, s);
}

int64_t text_addtext(HTEXT t, const void* s) {
    if (!t || !s) return 0;
    return advance(t, text_insert(t, s, TI_WHOLE));
}

int64_t text_instext(HTEXT t, const void* s) {
    if (!t || !s) return 0;
    if (text_ishandle(s)) {
        auto* src = static_cast<HTEXT>(const_cast<void*>(s));
        if (src->restricted) return text_inspart(t, src, text_rangestart(src), text_rangeend(src));
    }
    return text_insert(t, s, TI_WHOLE);
}

int64_t text_addbytes(HTEXT t, const void* p, int64_t n) { return advance(t, text_insbytes(t, p, n)); }

int64_t text_insbytes(HTEXT t, const void* p, int64_t n) {
    if (!t || !p || n <= 0) return 0;
    const char* b = byte_source(p, &n);
    return put_bytes(t, b, n);
}

int64_t text_addfield(HTEXT t, const void* s) { return advance(t, text_insfield(t, s)); }

int64_t text_insfield(HTEXT t, const void* s) {
    if (!t) return 0;
    int64_t n = 0;
    const char* p = field_of(s, &n);
    return put_bytes(t, p, n);
}

int64_t text_addwstr(HTEXT t, const uint16_t* w) { return advance(t, text_inswstr(t, w)); }

int64_t text_inswstr(HTEXT t, const uint16_t* w) {
    if (!t || !w) return 0;
    std::string s = utf16_to_internal(w);
    return put_bytes(t, s.data(), static_cast<int64_t>(s.size()), TI_LFCONV);
}

// ---- New texts from strings ----

HTEXT text_newfield(const void* s) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    text_insfield(t, s);
    text_rewind(t);
    return t;
}

int text_setfirstfield(HTEXT t, const void* s) {
    if (!t) return 0;
    int64_t n = 0;
    const char* p = field_of(s, &n);
    std::string field(p ? p : "", static_cast<size_t>(n));  // s may be t itself
    text_clear(t);
    return put_bytes(t, field.data(), n) == n;
}

int text_setfield(HTEXT t, const void* s) { return text_setfirstfield(t, s); }

// ---- Line breaks ----

int64_t text_insnl(HTEXT t) { return put_bytes(t, "\r\n", 2); }

int64_t text_addnl(HTEXT t) {
    if (!t) return 0;
    bool crlf = t->lfmode == 0;
    uint64_t rs = 0, re = 0;
    if (!crlf && t->pdf && svc_pdf_edit_region(t, &rs, &re)) {
        uint64_t c = static_cast<uint64_t>(text_getcur(t));
        crlf = c >= rs && c < re;
    }
    return advance(t, crlf ? put_bytes(t, "\r\n", 2) : put_bytes(t, "\n", 1));
}

int64_t text_endline(HTEXT t) {
    if (!t || text_isbol(t)) return 0;
    return text_addnl(t);
}

// ---- Numbers and formatted text ----

int64_t text_addint(HTEXT t, int32_t n) { return t ? text_printf(t, "%d", n) : 0; }

int64_t text_addid(HTEXT t, uint32_t id) { return t ? text_printf(t, "%id", id) : 0; }

int64_t text_addidu(HTEXT t, uint32_t id) { return t ? text_printf(t, "%ID", id) : 0; }

int64_t text_addb36(HTEXT t, uint32_t n) { return t ? text_printf(t, "%zd", n) : 0; }

int64_t text_addhex8(HTEXT t, uint32_t n) { return t ? text_printf(t, "%08lX", n) : 0; }

// The system's pointers print as decimal 64-bit numbers.
int64_t text_addptr(HTEXT t, const void* v) {
    return t ? text_printf(t, "%p", static_cast<uint64_t>(reinterpret_cast<uintptr_t>(v))) : 0;
}

// The local wall-clock time of a file time of a file.
int64_t text_addfiletime(HTEXT t, const uint32_t* filetime) {
    if (!t || !filetime) return 0;
    FILETIME ft{filetime[0], filetime[1]};
    SYSTEMTIME st;
    if (!time_tolocaldate(&ft, &st)) return 0;
    return text_printf(t, "%04d/%02d/%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                       st.wSecond);
}

int64_t text_insf(HTEXT t, const char* fmt, ...) {
    if (!t || !fmt) return 0;
    va_list ap;
    va_start(ap, fmt);
    HTEXT r = text_vformatf(fmt, ap);
    va_end(ap);
    if (!r) return 0;
    int64_t n = text_instext(t, r);
    text_free(r);
    return n;
}

// ---- Parts of other texts ----

int text_splitrange(HTEXT t, int64_t from, int64_t to, int64_t* pieces) {
    if (!t || !t->buf || !pieces) return 0;
    if (from > to) std::swap(from, to);
    int64_t len = text_len(t);
    from = std::max<int64_t>(from, 0);
    to = std::min(to, len);
    if (from >= to) return 0;
    int64_t gs = static_cast<int64_t>(t->gapstart), g = static_cast<int64_t>(t->gapend - t->gapstart);
    if (to <= gs || g == 0) {
        pieces[0] = from;
        pieces[1] = to;
        return 1;
    }
    if (from >= gs) {
        pieces[0] = from + g;
        pieces[1] = to + g;
        return 1;
    }
    pieces[0] = from;
    pieces[1] = gs;
    pieces[2] = gs + g;
    pieces[3] = to + g;
    return 2;
}

int64_t text_inspart(HTEXT t, HTEXT src, int64_t a, int64_t b) {
    if (!t || !src || !src->buf) return 0;
    int64_t pc[4];
    int k = text_splitrange(src, a, b, pc);
    if (k == 0) return 0;
    TextLocked lk(t);
    int64_t c = text_getcur(t);
    if (src == t) {
        // The pieces move as soon as the first goes in: copy the range out first.
        std::string copy(t->buf + pc[0], static_cast<size_t>(pc[1] - pc[0]));
        if (k == 2) copy.append(t->buf + pc[2], static_cast<size_t>(pc[3] - pc[2]));
        int64_t n = put_bytes(t, copy.data(), static_cast<int64_t>(copy.size()));
        text_setcur(t, c);
        return n == static_cast<int64_t>(copy.size()) ? n : 0;
    }
    int64_t n1 = pc[1] - pc[0];
    int64_t got = advance(t, put_bytes(t, src->buf + pc[0], n1));
    if (got != n1) {
        text_setcur(t, c);
        if (got > 0) text_delete(t, got);
        return 0;
    }
    int64_t total = n1;
    if (k == 2) {
        int64_t n2 = pc[3] - pc[2];
        got = put_bytes(t, src->buf + pc[2], n2);
        if (got != n2) {
            if (got > 0) text_delete(t, got);
            text_setcur(t, c);
            text_delete(t, n1);
            return 0;
        }
        total += n2;
    }
    text_setcur(t, c);
    return total;
}

int64_t text_addpart(HTEXT t, HTEXT src, int64_t a, int64_t b) { return advance(t, text_inspart(t, src, a, b)); }

int64_t text_insfilepart(HTEXT t, HANDLE hfile, int64_t first, int64_t size) {
    if (!t || !hfile || hfile == INVALID_HANDLE_VALUE || first < 0 || first >= size) return 0;
    // A range beyond the file's end could never be read whole: nothing is taken for it.
    int32_t endhigh = 0;
    uint32_t endlow = SetFilePointer(hfile, 0, &endhigh, FILE_END);
    if (size > static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(endhigh)) << 32) | endlow)) return 0;
    int32_t high = static_cast<int32_t>(static_cast<uint64_t>(first) >> 32);
    uint32_t low = SetFilePointer(hfile, static_cast<int32_t>(static_cast<uint32_t>(first)), &high, FILE_BEGIN);
    // Only the position itself proves the seek: a bad handle also answers 0.
    if (low != static_cast<uint32_t>(first) || high != static_cast<int32_t>(static_cast<uint64_t>(first) >> 32)) return 0;
    int64_t n = size - first;
    char* b = static_cast<char*>(malloc(static_cast<size_t>(n)));
    if (!b) return 0;
    int64_t got = 0;
    while (got < n) {
        uint32_t want = static_cast<uint32_t>(std::min<int64_t>(n - got, 1 << 30)), k = 0;
        if (!ReadFile(hfile, b + got, want, &k, nullptr) || k == 0) break;
        got += k;
    }
    int64_t r = got == n ? put_bytes(t, b, n) : 0;
    free(b);
    return r;
}

// ---- Path in menu form ----

int64_t text_addmenupath(HTEXT t, const void* path) {
    if (!t || !path) return 0;
    int64_t n = 0;
    const char* p = text_line(path, &n);
    if (!p) return 0;
    bool cfg = false;
    std::string s = menu_folder(std::string(p, static_cast<size_t>(n)), &cfg);

    std::string d;
    for (size_t i = 0; i < s.size();) {
        size_t k = std::min<size_t>(std::max(chr_seqlen(s.c_str() + i, 0), 1), s.size() - i);
        d.append(s, i, k);
        if (k == 1 && s[i] == '&') d += '&';
        i += k;
    }
    const char* fn = path_filename(d.c_str());
    size_t namepos = fn ? static_cast<size_t>(fn - d.c_str()) : 0;
    std::string name = d.substr(namepos), folder = d.substr(0, namepos);

    std::string out;
    if (name.size() >= 25) out = name.substr(0, char_cut(name, 24)) + "...";
    else out = name;
    out += '\x07';
    if (folder.size() > 30) out += folder.substr(0, char_cut(folder, 30)) + "...";
    else if (folder.size() >= 4 && !cfg) out += without_last_sep(folder);
    else out += folder;
    return add_string(t, out);
}

// ---- Deleting ----

void text_clear(HTEXT t) {
    if (!t || !t->buf) return;
    int64_t s = text_rangestart(t), e = text_rangeend(t);
    text_setcur(t, s);
    if (e > s) text_delete(t, e - s);
    // The range a restricted text shows may have closed up with its content: the cursor
    // stays where the visible part began.
    if (!t->restricted) text_rewind(t);
    else text_setcur(t, s);
}

int text_erase(HTEXT t) {
    if (!t) return 0;
    if (!t->buf) return text_initbuf(t, 100) ? 1 : 0;
    text_clear(t);
    return 1;
}

int text_delline(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t s = text_bol(t, text_getcur(t));
    int64_t e = text_nextlinelog(t, s);
    if (e < 0) e = text_rangeend(t);
    text_setcur(t, s);
    if (e <= s) return 0;
    return text_delete(t, e - s) == e - s;
}

int64_t text_delrecs(HTEXT t, int64_t n) {
    if (!t || n <= 0) return 0;
    int64_t unit = t->recsize ? t->recsize : 1;
    return text_delete(t, n * unit) / unit;
}

// ---- Small fixed operations ----

void text_nop(HTEXT) {}

HTEXT text_nullhandle() { return nullptr; }

int text_fmtvalid(double) { return 1; }
