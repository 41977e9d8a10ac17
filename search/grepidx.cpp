#include "search/grepidx.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "text/fileutil.h"
#include "text/winfile.h"
#include "text/workdir.h"
#include "markup/heading.h"
#include "text/load.h"
#include "text/search.h"
#include "text/textadd.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace {

struct GREPIDX {
    int32_t tests[GIDX_TESTS];
    HTEXT spare[2];  // kept empty
    HTEXT idx;       // the loaded index file
    const GREPIDXHDR* header;
    // The work folder of the last file's folder: a search tests file after file of one folder.
    char* lastdir;
    char* lastwork;
    // The file text the last index was built from, for the search that follows.
    HTEXT built;
    std::string built_path;
};

GREPIDX* idx_of(HTEXT t) { return t ? static_cast<GREPIDX*>(t->procdata) : nullptr; }

inline unsigned ub(const char* p) { return static_cast<unsigned char>(*p); }

// 1 to 36 for digits and letters (either case), else 0.
int alnum_code(unsigned b) {
    if (b >= '0' && b <= '9') return int(b - '0') + 1;
    if (b >= 'a' && b <= 'z') return int(b - 'a') + 11;
    if (b >= 'A' && b <= 'Z') return int(b - 'A') + 11;
    return 0;
}

int dbl_row(unsigned lead) {
    if (lead >= 0x81 && lead <= 0x9F) return int(lead - 0x81);
    if (lead >= 0xE0 && lead <= 0xFC) return int(lead - 0xE0) + 31;
    return -1;
}

int dbl_trail(unsigned trail) {
    if (trail >= 0x40 && trail <= 0x7E) return int(trail - 0x40);
    if (trail >= 0x80 && trail <= 0xFC) return int(trail - 0x41);
    return -1;
}

// Bytes of the character at p before end: a double-byte pair, a three-byte extended
// character (lead 0x80 or 0xA0), or one byte.
int char_len(const char* p, const char* end) {
    unsigned b = ub(p);
    if (end - p >= 2 && dbl_row(b) >= 0 && dbl_trail(ub(p + 1)) >= 0) return 2;
    if (end - p >= 3 && (b == 0x80 || b == 0xA0)) return 3;
    return 1;
}

// The single, pair or triple value at i, looking ahead over bytes that may take part.
int32_t alnum_value(const unsigned char* s, size_t i, size_t n, const std::vector<bool>* literal) {
    auto code = [&](size_t k) -> int {
        if (k >= n || (literal && !(*literal)[k])) return 0;
        return alnum_code(s[k]);
    };
    int a = code(i), g = code(i + 1);
    if (!g) return a - 1;
    int h = code(i + 2);
    int32_t pair = a * 36 + g - 37;
    return h ? pair * 36 + h - 1 : pair;
}

void set_bit(uint8_t* set, uint32_t bit) { set[bit >> 3] |= uint8_t(1u << (bit & 7)); }
bool has_bit(const uint8_t* set, uint32_t bit) { return set[bit >> 3] & (1u << (bit & 7)); }

std::string path_str(const void* path) {
    if (!path) return std::string();
    if (text_ishandle(path)) return text_string(static_cast<HTEXT>(const_cast<void*>(path)));
    return static_cast<const char*>(path);
}

const char* last_component(const std::string& p) {
    const char* s = p.c_str();
    for (const char* q = s; *q; q++)
        if (*q == '/' || *q == '\\') s = q + 1;
    return s;
}

// The work folder of the file's folder, with a trailing "/"; empty when there is none.
std::string work_folder(const std::string& path) {
    HTEXT doc = text_new();
    if (!doc) return std::string();
    std::string out;
    // Named only: the file itself is not read.
    text_loadfile(doc, path.c_str(), TL_NOOPEN);
    if (doc->hasname) {
        if (HTEXT folder = getworkfolder(doc, WORKDIR_ID, 0)) {
            out = text_string(folder);
            if (!out.empty() && out.back() != '/') out += '/';
            text_free(folder);
        }
    }
    text_free(doc);
    return out;
}

// The index path of a file: its folder's work folder, its full name, ".idx".
std::string index_path(GREPIDX* d, const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string work;
    if (d->lastdir && d->lastwork && dir == d->lastdir) {
        work = d->lastwork;
    } else {
        work = work_folder(path);
        if (work.empty()) return work;
        free(d->lastdir);
        free(d->lastwork);
        d->lastdir = strdup(dir.c_str());
        d->lastwork = strdup(work.c_str());
    }
    return work + last_component(path) + ".idx";
}

// Whether the loaded bytes are a valid index of the file as it stands.
const GREPIDXHDR* valid_index(HTEXT idx, const FINDDATA& fd) {
    if (!idx->buf || text_len(idx) < int64_t(GIDX_WRITTEN)) return nullptr;
    text_movegap(idx, -1);
    const char* p = idx->buf;
    uint32_t size, timelo, lo, hi, count;
    memcpy(&size, p, 4);
    memcpy(&timelo, p + 4, 4);
    memcpy(&lo, p + 12, 4);
    memcpy(&hi, p + 16, 4);
    memcpy(&count, p + 7308, 4);
    if (size != GIDX_HEADERSIZE || timelo != fd.ftLastWriteTime.dwLowDateTime || lo != fd.nFileSizeLow ||
        hi != fd.nFileSizeHigh)
        return nullptr;
    if (uint64_t(text_len(idx)) != GIDX_WRITTEN + uint64_t(count) * sizeof(GREPIDXHEAD)) return nullptr;
    return reinterpret_cast<const GREPIDXHDR*>(p);
}

// Builds the header and heading records of the file, converted as the searches convert it;
// the converted text is kept in *text.
bool build_index(HTEXT idx, const std::string& path, const FINDDATA& fd, HTEXT* text) {
    HTEXT doc = text_newdoc();
    if (!doc) return false;
    bool ok = text_loadfile(doc, path.c_str(), 0) != 0;
    if (ok) {
        tobj_command(doc, TC_DECODE);
        tobj_command(doc, TC_EOLREPAIR);
    }
    auto* h = ok ? static_cast<GREPIDXHDR*>(calloc(1, sizeof(GREPIDXHDR))) : nullptr;
    std::vector<GREPIDXHEAD> heads;
    if (h) {
        h->size = GIDX_HEADERSIZE;
        h->time[0] = fd.ftLastWriteTime.dwLowDateTime;
        h->time[1] = fd.ftLastWriteTime.dwHighDateTime;
        h->sizelo = fd.nFileSizeLow;
        h->sizehi = fd.nFileSizeHigh;
        // One contiguous run, so that no pair or triple is lost at the gap.
        if (doc->buf) {
            text_movegap(doc, -1);
            const int64_t len = text_len(doc);
            grepidx_mark(h, doc->buf, doc->buf + len);
            if (!text_isbinary(doc)) {
                int32_t line = 1;
                for (int64_t pos = 0; pos < len; line++) {
                    HEADRANGE r;
                    if (outline_heading_level(doc, pos, &r) > 0)
                        heads.push_back({line, 0, pos, uint32_t(r.start), uint32_t(r.len)});
                    const char* nl = static_cast<const char*>(memchr(doc->buf + pos, '\n', size_t(len - pos)));
                    if (!nl) break;
                    pos = nl - doc->buf + 1;
                }
            }
        }
        h->count = uint32_t(heads.size());
        text_clear(idx);
        text_addbytes(idx, h, GIDX_WRITTEN);
        if (!heads.empty()) text_addbytes(idx, heads.data(), int64_t(heads.size() * sizeof(GREPIDXHEAD)));
    }
    free(h);
    if (h && ok) *text = doc;
    else text_free(doc);
    return h != nullptr;
}

// Writes the index bytes as they stand: a text save converts the line ends a header happens
// to hold, and an index saved short is never valid, so it would be built again every time.
bool write_index(HTEXT idx, const std::string& ipath) {
    text_movegap(idx, -1);
    const int64_t n = text_len(idx);
    HANDLE f = file_create(ipath.c_str(), GENERIC_WRITE, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    uint32_t done = 0;
    bool ok = n <= 0 || (file_write_handle(f, idx->buf, uint32_t(n), &done, nullptr) && done == uint32_t(n));
    if (!ok) file_mark_failed(f);
    if (!file_close(f)) ok = false;
    return ok;
}

intptr_t grepidx_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (msg == TM_DESTROY) {
        GREPIDX* d = idx_of(t);
        if (d) {
            text_free(d->idx);
            text_free(d->built);
            free(d->lastdir);
            free(d->lastwork);
            d->~GREPIDX();
            free(d);
            t->procdata = nullptr;
        }
        return 1;
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

}  // namespace

HTEXT grepidx_new() {
    HTEXT t = text_new();
    void* mem = calloc(1, sizeof(GREPIDX));
    if (!t || !mem) {
        free(mem);
        text_free(t);
        return nullptr;
    }
    auto* d = new (mem) GREPIDX{};
    t->procdata = d;
    tobj_setproc(t, grepidx_proc);
    return t;
}

void grepidx_query(const char* str, int32_t* tests, int regex) {
    memset(tests, 0, sizeof(int32_t) * GIDX_TESTS);
    if (!str) return;
    const auto* s = reinterpret_cast<const unsigned char*>(str);
    const size_t n = strlen(str);
    const char* end = str + n;
    // Which bytes stand for themselves. In a regular expression an atom under "*", "?" or a
    // count may be absent, and an alternative or an optional group makes every literal
    // optional: such a pattern tests nothing rather than rule out a file that matches.
    std::vector<bool> literal(n, !regex);
    if (regex) {
        auto optional_after = [&](size_t k) { return k < n && (s[k] == '*' || s[k] == '?' || s[k] == '{'); };
        size_t i = 0;
        while (i < n) {
            unsigned c = s[i];
            if (c == '\\') {
                size_t k = i + 1;
                if (k + 2 < n && isdigit(s[k]) && isdigit(s[k + 1]) && isdigit(s[k + 2])) i += 4;
                else if (k < n && s[k] == 'x') i += (k + 2 < n && alnum_code(s[k + 1]) && alnum_code(s[k + 2])) ? 4 : 2;
                else i = k < n ? k + size_t(char_len(str + k, end)) : n;
            } else if (c == '$') {
                i += (i + 1 < n && isdigit(s[i + 1])) ? 2 : 1;
            } else if (c == '[') {
                size_t k = i + 1;
                while (k < n && s[k] != ']') k += size_t(char_len(str + k, end));
                i = k < n ? k + 1 : n;
            } else if (c == '{') {
                const char* close = static_cast<const char*>(memchr(str + i, '}', n - i));
                i = close ? size_t(close - str) + 1 : n;
            } else if (c == '(' && i + 2 < n && s[i + 1] == '?' && s[i + 2] == '=') {
                // What a look-ahead requires stands in the file; its marks do not.
                i += 3;
            } else if (c == '|' || (c == '(' && i + 1 < n && s[i + 1] == '?')) {
                // Alternatives and the other lookarounds: the letters inside need not stand in
                // the file.
                return;
            } else if (c == ')' && optional_after(i + 1)) {
                return;
            } else if (strchr("()*+.<>?^}", int(c)) && c) {
                i++;
            } else {
                size_t len = size_t(char_len(str + i, end));
                bool lit = !optional_after(i + len);
                for (size_t k = 0; k < len; k++) literal[i + k] = lit;
                i += len;
            }
        }
    }
    int count = 0;
    bool ext80 = false, exta0 = false;
    for (size_t i = 0; i < n && count < GIDX_TESTS;) {
        size_t len = size_t(char_len(str + i, end));
        if (!literal[i]) {
            i += len;
            continue;
        }
        unsigned c = s[i];
        int32_t test = -1;
        if (alnum_code(c)) {
            test = alnum_value(s, i, n, &literal);
        } else if (len == 1 && c >= 32 && c <= 127) {
            test = int32_t(GIDX_SYMBOL + (c - 32));
        } else if (len == 2) {
            test = int32_t(GIDX_DOUBLE + dbl_row(c) * 256 + dbl_trail(s[i + 1]));
        } else if (len == 3 && c == 0x80 && !ext80) {
            ext80 = true;
            test = GIDX_EXT80;
        } else if (len == 3 && c == 0xA0 && !exta0) {
            exta0 = true;
            test = GIDX_EXTA0;
        }
        if (test >= 0) tests[count++] = test;
        i += len;
    }
}

void grepidx_setquery(HTEXT index, const SEARCHPAT* sp) {
    GREPIDX* d = idx_of(index);
    if (!d) return;
    memset(d->tests, 0, sizeof(d->tests));
    if (!sp || !sp->pattern) return;
    // Matching that lets other bytes stand for the string's (folds of width or symbols,
    // fuzzy matching, word lists, escapes) proves nothing about single characters.
    const uint32_t f = sp->flags;
    if (f & (SRCH_FUZZY | SRCH_NOWIDTH | SRCH_SKIPSYM | SRCH_AND | SRCH_ESCAPES | SRCH_REGEXOBJ)) return;
    std::string s(sp->pattern, size_t(sp->len > 0 ? sp->len : strlen(sp->pattern)));
    grepidx_query(s.c_str(), d->tests, (f & SRCH_REGEX) != 0);
    // Without case, double-byte letters fold too: only the ASCII tests stay sound.
    if (f & SRCH_NOCASE) {
        int k = 0;
        for (int i = 0; i < GIDX_TESTS && d->tests[i]; i++)
            if (d->tests[i] < int32_t(GIDX_DOUBLE)) d->tests[k++] = d->tests[i];
        for (int i = k; i < GIDX_TESTS; i++) d->tests[i] = 0;
    }
}

// Per byte: its letter or digit code, its double-byte row and its trail index (-1: none).
struct MarkTables {
    uint8_t alnum[256];
    int8_t row[256];
    int16_t trail[256];
    MarkTables() {
        for (unsigned b = 0; b < 256; b++) {
            alnum[b] = uint8_t(alnum_code(b));
            row[b] = int8_t(dbl_row(b));
            trail[b] = int16_t(dbl_trail(b));
        }
    }
};

void grepidx_mark(GREPIDXHDR* h, const char* from, const char* to) {
    if (!h || !from || to <= from) return;
    static const MarkTables k;
    const auto* s = reinterpret_cast<const unsigned char*>(from);
    const size_t n = size_t(to - from);
    for (size_t i = 0; i < n;) {
        const unsigned c = s[i];
        if (const unsigned a = k.alnum[c]) {
            set_bit(h->alnum, a - 1);
            const unsigned g = i + 1 < n ? k.alnum[s[i + 1]] : 0;
            if (g) {
                const uint32_t pair = a * 36 + g - 37;
                set_bit(h->alnum, pair);
                const unsigned x = i + 2 < n ? k.alnum[s[i + 2]] : 0;
                if (x) set_bit(h->alnum, pair * 36 + x - 1);
            }
            i++;
        } else if (c < 0x80) {
            if (c >= 32) set_bit(h->symbol, c - 32);
            i++;
        } else if (i + 1 < n && k.row[c] >= 0 && k.trail[s[i + 1]] >= 0) {
            set_bit(h->dbl[k.row[c]], uint32_t(k.trail[s[i + 1]]));
            i += 2;
        } else if (i + 2 < n && (c == 0x80 || c == 0xA0)) {
            h->ext |= c == 0x80 ? 1 : 2;
            i += 3;
        } else {
            i++;
        }
    }
}

int grepidx_load(HTEXT index, const void* pathx) {
    GREPIDX* d = idx_of(index);
    if (!d) return 0;
    d->header = nullptr;
    text_free(d->built);
    d->built = nullptr;
    d->built_path.clear();
    if (!d->idx && !(d->idx = text_new())) return 0;
    text_clear(d->idx);
    std::string path = path_str(pathx);
    FINDDATA fd;
    if (path.empty() || !file_stat(path.c_str(), &fd) || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    std::string ipath = index_path(d, path);
    if (ipath.empty()) return 0;
    // A missing index fails the load itself: no look at the folder first.
    if (text_loadfile(d->idx, ipath.c_str(), 0)) {
        if ((d->header = valid_index(d->idx, fd))) return 1;
    }
    if (!build_index(d->idx, path, fd, &d->built)) return 0;
    d->built_path = path;
    int ok = write_index(d->idx, ipath) ? 1 : 0;
    d->header = reinterpret_cast<const GREPIDXHDR*>(d->idx->buf);
    return ok;
}

int grepidx_test(HTEXT index, const void* path) {
    GREPIDX* d = idx_of(index);
    if (!d || !grepidx_load(index, path) || !d->header) return -1;
    const GREPIDXHDR* h = d->header;
    for (int i = 0; i < GIDX_TESTS; i++) {
        const int32_t v = d->tests[i];
        if (!v) return i ? 1 : -1;
        bool has;
        if (v < int32_t(GIDX_SYMBOL)) has = has_bit(h->alnum, uint32_t(v));
        else if (v < int32_t(GIDX_DOUBLE)) has = has_bit(h->symbol, uint32_t(v & 0xFFFF));
        else if (v == int32_t(GIDX_EXT80)) has = h->ext & 1;
        else if (v == int32_t(GIDX_EXTA0)) has = h->ext & 2;
        else has = has_bit(h->dbl[((v - GIDX_DOUBLE) >> 8) & 0xFF], uint32_t(v & 0xFF));
        if (!has) return 0;
    }
    return 1;
}

const GREPIDXHEAD* grepidx_headings(HTEXT index, int* count) {
    GREPIDX* d = idx_of(index);
    if (count) *count = 0;
    if (!d || !d->header) return nullptr;
    if (count) *count = int(d->header->count);
    return d->header->count ? reinterpret_cast<const GREPIDXHEAD*>(reinterpret_cast<const char*>(d->header) + GIDX_WRITTEN)
                            : nullptr;
}

HTEXT grepidx_take_text(HTEXT index, const void* path) {
    GREPIDX* d = idx_of(index);
    if (!d || !d->built || d->built_path != path_str(path)) return nullptr;
    HTEXT t = d->built;
    d->built = nullptr;
    d->built_path.clear();
    return t;
}

const GREPIDXHDR* grepidx_header(HTEXT index) {
    GREPIDX* d = idx_of(index);
    return d ? d->header : nullptr;
}
