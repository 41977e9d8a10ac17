#include "ime/dic.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "text/fileutil.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/winfile.h"
#include "edit/vsave.h"
#include "settings/cfg.h"
#include "text/format.h"
#include "text/load.h"
#include "text/text.h"
#include "text/tobjprot.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/window.h"

namespace {

// 日本語辞書キャッシュ更新中...
const char kBuilding[] =
    "\x93\xFA\x96\x7B\x8C\xEA\x8E\xAB\x8F\x91\x83\x4C\x83\x83\x83\x62\x83\x56\x83\x85\x8D\x58\x90\x56\x92\x86...";
const char kFailMake[] = "%cs:\nfail %cs make\n";
const char kDecodeFailed[] = "%d,%s";
const char kAmbiguous[] = "\x9E\x42\x96\x86";  // 曖昧

// The four numbers of the key of protected dictionary files; never changed, or the stored
// dictionaries no longer open.
constexpr uint32_t kKey[4] = {0x2F6B1C3Du, 0x0A9E5471u, 0x63D0B88Fu, 0x1C47E2A5u};

struct CacheHeader {
    uint32_t magic, version, size;
    uint32_t ftime[2];
    uint32_t n, readlast, wordlast;
};
static_assert(sizeof(CacheHeader) == DIC_HEADER, "the cache header is 32 bytes");

inline bool sjis_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool is_hiragana(const uint8_t* p) { return p[0] == 0x82 && p[1] >= 0x9F && p[1] <= 0xF1; }
inline bool is_katakana(const uint8_t* p) { return p[0] == 0x83 && p[1] >= 0x40 && p[1] <= 0x96; }
inline bool is_kanji(const uint8_t* p) {
    uint8_t b = p[0];
    return (b == 0x88 && p[1] >= 0x9F) || (b >= 0x89 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA) ||
           (b >= 0xED && b <= 0xEE) || (b >= 0xFA && b <= 0xFC);
}

// Begins with hiragana and holds a kanji after its first character.
bool hira_then_kanji(const char* w, size_t n) {
    auto p = reinterpret_cast<const uint8_t*>(w);
    if (n < 4 || !is_hiragana(p)) return false;
    for (size_t i = 2; i + 1 < n;) {
        if (is_kanji(p + i)) return true;
        i += sjis_lead(p[i]) ? 2 : 1;
    }
    return false;
}

// The stem cut of the class and row: bytes to remove, 0 for none.
int cut_of(DICENTRY* e) {
    uint32_t cls = e->attr & DA_CLASS, row = (e->attr & DA_ROWMASK) >> DA_ROWSHIFT;
    bool has_row = row >= 1 && row <= 13;
    bool voiced = row == 3 || row == 5 || row == 7 || row == 10;
    switch (cls) {
    case DC_GODAN:
        return has_row ? (voiced ? 3 : 2) : 0;
    case DC_ICHI_I:
    case DC_ICHI_E:
        if (e->readlen == 2) {
            e->eflags |= DE_ONEKANA;
            return 2;
        }
        return has_row ? (voiced ? 5 : 4) : 0;
    case DC_ADJ:
        return 2;
    default:
        return 0;
    }
}

int compare_bytes(const char* a, size_t an, const char* b, size_t bn) {
    size_t n = std::min(an, bn);
    int c = n ? std::memcmp(a, b, n) : 0;
    if (c) return c;
    return an < bn ? -1 : an > bn ? 1 : 0;
}

// The configuration folder's cache name of a dictionary path, in the internal code.
std::string cache_path_of(const void* path) {
    HTEXT folder = cfg_folder_current();
    if (!folder) return {};
    std::string out = text_cstr(folder);
    text_free(folder);
    const char* name = path_filename(path);
    const char* ext = path_ext(path);
    if (!name || !ext || ext <= name) return {};
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(name, static_cast<size_t>(ext - name));
    out += ".idx";
    return out;
}

// A dictionary text's bytes as the cache offsets count them.
struct TextView {
    const char* p;
    int64_t n;
};
TextView view_of(HTEXT t) { return {text_cstr(t), text_len(t)}; }

// One parsed line of a dictionary text while the cache is built.
struct BuildRec {
    DICENTRY e;
    uint32_t line;
    bool entry;  // false for a skipped line, whose zero record sorts before all others
};

// Parses the line [s, end) of the writable buffer into the entry; false for a skipped line.
bool parse_line(char* s, char* end, DICENTRY* e, bool* note) {
    *note = false;
    if (s >= end || *s == '#') return false;
    char* tab1 = static_cast<char*>(std::memchr(s, '\t', static_cast<size_t>(end - s)));
    if (!tab1) return false;
    char* w = tab1 + 1;
    char* tab2 = static_cast<char*>(std::memchr(w, '\t', static_cast<size_t>(end - w)));
    char* wend = tab2 ? tab2 : end;
    // A note: a blank, "(" and a ")" later on.
    for (char* q = w; q + 1 < wend; q++) {
        if (q[0] == ' ' && q[1] == '(' && std::memchr(q + 2, ')', static_cast<size_t>(wend - q - 2))) {
            *note = !(wend - q - 2 >= 4 && std::memcmp(q + 2, kAmbiguous, 4) == 0);
            wend = q;
            break;
        }
        if (sjis_lead(static_cast<uint8_t>(*q))) q++;
    }
    uint32_t attr = 0;
    if (tab2) {
        const char* a = tab2 + 1;
        if (end - a >= 2 && a[0] == '0' && a[1] == 'x') {
            for (a += 2; a < end; a++) {
                char c = *a;
                int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (d < 0) break;
                attr = attr * 16 + static_cast<uint32_t>(d);
            }
        } else {
            for (; a < end && *a >= '0' && *a <= '9'; a++) attr = attr * 10 + static_cast<uint32_t>(*a - '0');
        }
    }
    size_t rl = static_cast<size_t>(tab1 - s), wl = static_cast<size_t>(wend - w);
    // Lengths are bytes of 8 bits: a longer field cannot be an entry.
    if (rl > 255 || wl > 255) return false;
    std::memset(e, 0, sizeof *e);
    e->reading = rl ? s : nullptr;
    e->readlen = static_cast<uint8_t>(rl);
    e->word = wl ? w : nullptr;
    e->wordlen = static_cast<uint8_t>(wl);
    e->attr = attr;
    return true;
}

// Reads or writes all n bytes, in steps the file layer's 32-bit counts can carry.
bool transfer(HANDLE h, void* p, uint64_t n, bool write) {
    auto b = static_cast<char*>(p);
    while (n) {
        uint32_t step = n > (1u << 30) ? (1u << 30) : static_cast<uint32_t>(n);
        if ((write ? file_write(h, b, step) : file_read(h, b, step)) != step) return false;
        b += step;
        n -= step;
    }
    return true;
}
bool write_all(HANDLE h, const void* p, uint64_t n) { return transfer(h, const_cast<void*>(p), n, true); }
bool read_all(HANDLE h, void* p, uint64_t n) { return transfer(h, p, n, false); }

// Entries sorted by reading share their first two or three bytes in runs: a run whose prefix
// differs from the text's can be stepped over, but for its entries matched by written form.
bool same_prefix(const DICENTRY& a, const DICENTRY& b, int n) {
    return a.readlen >= n && b.readlen >= n && a.reading && b.reading && std::memcmp(a.reading, b.reading, size_t(n)) == 0;
}
void build_read_skip(IMEDIC* d) {
    const size_t n = size_t(d->byreading_end - d->byreading);
    for (int k = 0; k < 2; k++) {
        uint32_t* skip = static_cast<uint32_t*>(mem_new(uint32_t((n ? n : 1) * sizeof(uint32_t))));
        d->readskip[k] = skip;
        if (!skip) continue;
        for (size_t i = n; i-- > 0;) {
            const DICENTRY& next = d->byreading[i + 1 < n ? i + 1 : i];
            if (i + 1 == n) skip[i] = uint32_t(n);
            else if (!same_prefix(d->byreading[i], next, k + 2) || (next.eflags & DE_HIRAKANJI)) skip[i] = uint32_t(i + 1);
            else skip[i] = skip[i + 1];
        }
    }
}

// Frees the contents, keeping the record's fields as they are apart from the pointers.
void release(IMEDIC* d) {
    mem_free(d->byreading);
    mem_free(d->byword);
    mem_free(d->readbucket);
    mem_free(d->wordbucket);
    mem_free(d->kanjiindex);
    mem_free(d->readskip[0]);
    mem_free(d->readskip[1]);
    if (d->text) text_free(d->text);
    if (d->kanjitext) text_free(d->kanjitext);
    d->byreading = d->byreading_end = d->byword = d->byword_end = nullptr;
    d->readbucket = d->wordbucket = nullptr;
    d->kanjiindex = nullptr;
    d->readskip[0] = d->readskip[1] = nullptr;
    d->text = d->kanjitext = nullptr;
}

// Offsets plus 1 of the file record into pointers; false when a string lies outside the
// text or a length has no string.
inline bool resolve_one(const char*& p, uint8_t len, TextView v) {
    uint64_t o = reinterpret_cast<uintptr_t>(p);
    if (!o) return len == 0;
    if (o - 1 > static_cast<uint64_t>(v.n) || static_cast<uint64_t>(v.n) - (o - 1) < len) return false;
    p = v.p + (o - 1);
    return true;
}

// Reads n records into arr a block at a time, resolving each block while it is fresh.
bool read_records(HANDLE f, DICENTRY* arr, uint32_t n, TextView v) {
    constexpr uint32_t kBlock = 8192;
    for (uint32_t at = 0; at < n; at += kBlock) {
        uint32_t k = std::min(kBlock, n - at);
        if (!read_all(f, arr + at, uint64_t(k) * sizeof(DICENTRY))) return false;
        for (DICENTRY *e = arr + at, *end = e + k; e < end; e++)
            if (!resolve_one(e->reading, e->readlen, v) || !resolve_one(e->word, e->wordlen, v)) return false;
    }
    return true;
}

// Bucket slots as read from the file (1-based record numbers) into pointers, in place; false
// for a number past the array.
bool resolve_slots(DICENTRY** slots, size_t count, DICENTRY* arr, uint32_t n) {
    for (size_t i = 0; i < count; i++) {
        uint64_t s;
        std::memcpy(&s, &slots[i], sizeof s);
        if (s > n) return false;
        slots[i] = s ? arr + (s - 1) : nullptr;
    }
    return true;
}

// The first slot of each run of equal keys, as 1-based numbers; the last key stored.
template <class Key>
uint32_t fill_slots(const std::vector<BuildRec>& recs, std::vector<uint64_t>& slots, Key key) {
    uint32_t prev = 0, last = 0;
    for (size_t i = 0; i < recs.size(); i++) {
        uint32_t k = key(recs[i].e);
        // Keys that share a bucket but not their first bytes may come back later in the
        // order: the slot keeps the first record of the bucket.
        if (k != prev && !slots[k]) {
            slots[k] = i + 1;
            last = k;
        }
        prev = k;
    }
    return last;
}

}  // namespace

uint32_t dic_read_bucket(const char* reading, size_t len) {
    if (!reading || !len) return 0;
    auto p = reinterpret_cast<const uint8_t*>(reading);
    uint32_t b0 = p[0], b1 = len >= 2 && b0 ? p[1] : 0;
    return (b0 & 0x7F) * 128 + (b1 & 0x7F);
}

uint32_t dic_word_key(const char* word, size_t len) {
    if (!word || !len) return 0;
    auto p = reinterpret_cast<const uint8_t*>(word);
    uint32_t b0 = p[0], b1 = len >= 2 && b0 ? p[1] : 0;
    return b0 * 256 + b1;
}

uint8_t dic_attr_pack(const DICENTRY* e) {
    if (!e) return 0;
    uint32_t row = (e->attr & DA_ROWMASK) >> DA_ROWSHIFT;
    return static_cast<uint8_t>((row * 16) | (e->attr + 1));
}

void dic_entry_normalise(DICENTRY* e, int cut) {
    if (!e) return;
    if (cut == 1) {
        int k = cut_of(e);
        if (k) {
            int wcut = k - (k & 1), rcut = (k & 1) + (k - (k & 1)) / 2;
            if (e->word && e->wordlen > wcut) {
                e->wordlen = static_cast<uint8_t>(e->wordlen - wcut);
                const_cast<char*>(e->word)[e->wordlen] = 0;
            }
            if (e->reading && e->readlen > rcut) {
                e->readlen = static_cast<uint8_t>(e->readlen - rcut);
                const_cast<char*>(e->reading)[e->readlen] = 0;
            }
        }
    }
    if (e->word && e->wordlen && (e->attr & DA_OKURI)) e->eflags |= DE_OKURI | DE_OKURI2;
    if (e->word && hira_then_kanji(e->word, e->wordlen)) e->eflags |= DE_HIRAKANJI;
    e->packed = dic_attr_pack(e);
}

// ---- Loading ----

int dic_load_text(HTEXT t, const void* path) {
    if (!t || !path) return 0;
    if (!text_loadfile(t, path, TL_PLAIN | TL_WORK | TL_TRACKTIME)) return 0;
    if (tobj_headerver(t)) {
        t->textheader = 1;
        if (tobj_isprotected(t)) {
            char key[64];
            dic_key_make(key, sizeof key);
            if (!tobj_decode(t, key, TDC_INPLACE)) {
                msgbox_ok(kDecodeFailed, 3409, "ime");
                text_empty(t, 2);
            }
        }
    }
    return 1;
}

int dic_key_make(char* buf, size_t size) {
    if (!buf || size < REC_IDFORMLEN) return 0;
    RECID id{kKey[0], kKey[1], kKey[2], kKey[3]};
    rec_idformat(&id, buf);
    return static_cast<int>(std::strlen(buf));
}

HTEXT dic_cache_path(const void* path) {
    std::string p = cache_path_of(path);
    return p.empty() ? nullptr : text_newstr(p.c_str());
}

int dic_build_cache(const void* path, const void* cachepath) {
    statmsg_printf("%s", kBuilding);
    struct Clear {
        ~Clear() { statmsg_hide(); }
    } clear;
    FINDDATA fd{};
    if (!path || !cachepath || !file_stat(path, &fd)) return 0;
    HTEXT t = text_new();
    if (!t) return 0;
    if (!dic_load_text(t, path)) {
        text_free(t);
        return 0;
    }
    TextView v = view_of(t);
    // A private copy: the cut writes NULs into the strings.
    std::vector<char> buf(v.p, v.p + v.n);
    buf.push_back(0);
    int64_t body = 0;
    if (t->textheader) {
        int64_t b = rec_bodypos(t);
        if (b > 0 && b <= v.n) body = b;
    }
    text_free(t);
    char* base = buf.data();
    int64_t len = static_cast<int64_t>(buf.size()) - 1;

    std::vector<BuildRec> recs;
    std::string kata_reading;  // of the last entry whose word began with katakana, uncut
    bool kata_seen = false;
    uint32_t line = 0;
    for (int64_t at = 0; at < len;) {
        char* s = base + at;
        char* nl = static_cast<char*>(std::memchr(s, '\n', static_cast<size_t>(len - at)));
        char* end = nl ? nl : base + len;
        int64_t next = nl ? nl + 1 - base : len;
        if (end > s && end[-1] == '\r') end--;
        BuildRec r{};
        r.line = line++;
        bool note = false;
        if (at >= body && parse_line(s, end, &r.e, &note)) {
            r.entry = true;
            DICENTRY& e = r.e;
            if (note) e.eflags |= DE_NOTE;
            auto w = reinterpret_cast<const uint8_t*>(e.word);
            bool kata = e.wordlen >= 2 && is_katakana(w);
            if (kata || (kata_seen && compare_bytes(e.reading, e.readlen, kata_reading.data(), kata_reading.size()) == 0))
                e.eflags |= DE_KATA;
            if (kata) {
                kata_reading.assign(e.reading ? e.reading : "", e.readlen);
                kata_seen = true;
            }
            dic_entry_normalise(&e, 1);
        }
        recs.push_back(r);
        at = next;
    }
    uint32_t n = static_cast<uint32_t>(recs.size());

    std::stable_sort(recs.begin(), recs.end(), [](const BuildRec& a, const BuildRec& b) {
        if (a.entry != b.entry) return !a.entry;
        int c = compare_bytes(a.e.reading, a.e.readlen, b.e.reading, b.e.readlen);
        return c ? c < 0 : a.line < b.line;
    });
    std::vector<uint64_t> rslots(DIC_READBUCKETS, 0), wslots(DIC_WORDBUCKETS, 0);
    CacheHeader h{};
    h.magic = DIC_MAGIC;
    h.version = DIC_VERSION;
    h.size = fd.nFileSizeLow;
    h.ftime[0] = fd.ftLastWriteTime.dwLowDateTime;
    h.ftime[1] = fd.ftLastWriteTime.dwHighDateTime;
    h.n = n;
    h.readlast = fill_slots(recs, rslots, [](const DICENTRY& e) { return dic_read_bucket(e.reading, e.readlen); });
    std::vector<BuildRec> byword = recs;
    std::stable_sort(byword.begin(), byword.end(), [](const BuildRec& a, const BuildRec& b) {
        return compare_bytes(a.e.word, a.e.wordlen, b.e.word, b.e.wordlen) < 0;
    });
    h.wordlast = fill_slots(byword, wslots, [](const DICENTRY& e) { return dic_word_key(e.word, e.wordlen); });

    auto to_file = [&](const std::vector<BuildRec>& from, bool byw) {
        std::vector<DICENTRY> out(from.size());
        for (size_t i = 0; i < from.size(); i++) {
            DICENTRY e = from[i].e;
            uintptr_t r = e.reading && !(byw && e.readlen == 0) ? static_cast<uintptr_t>(e.reading - base) + 1 : 0;
            uintptr_t w = e.word ? static_cast<uintptr_t>(e.word - base) + 1 : 0;
            e.reading = reinterpret_cast<const char*>(r);
            e.word = reinterpret_cast<const char*>(w);
            out[i] = e;
        }
        return out;
    };
    std::vector<DICENTRY> ra = to_file(recs, false), wa = to_file(byword, true);

    HANDLE f = file_create(cachepath, GENERIC_WRITE, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 0;
    bool ok = write_all(f, &h, sizeof h) && write_all(f, rslots.data(), rslots.size() * 8) &&
              write_all(f, wslots.data(), wslots.size() * 8) && write_all(f, ra.data(), ra.size() * sizeof(DICENTRY)) &&
              write_all(f, wa.data(), wa.size() * sizeof(DICENTRY));
    if (!ok) file_mark_failed(f);
    if (!file_close(f)) ok = false;
    return ok ? 1 : 0;
}

int dic_read_cache(IMEDIC* d, const void* path, void* file) {
    HANDLE f = static_cast<HANDLE>(file);
    if (!d || !path || !file || f == INVALID_HANDLE_VALUE) return 0;
    uint8_t dflags = d->dflags;
    auto fail = [&] {
        dic_free(d, 0);
        d->dflags = dflags;
        return 0;
    };
    CacheHeader h{};
    int64_t size = file_seek_end64(f);
    file_rewind(f);
    if (!read_all(f, &h, sizeof h) || h.magic != DIC_MAGIC || h.version != DIC_VERSION) return 0;
    // The header's count must fit the file before anything is allocated for it.
    uint64_t arrays = uint64_t(h.n) * DIC_RECORD;
    if (size < 0 || uint64_t(size) < DIC_TABLES + 2 * arrays || arrays > 0x7FFFFFFFu ||
        h.readlast >= DIC_READBUCKETS || h.wordlast >= DIC_WORDBUCKETS)
        return 0;
    release(d);
    uint32_t bytes = static_cast<uint32_t>(arrays);
    d->byreading = static_cast<DICENTRY*>(mem_new(bytes ? bytes : 1));
    d->byword = static_cast<DICENTRY*>(mem_new(bytes ? bytes : 1));
    d->readbucket = static_cast<DICENTRY**>(mem_new(DIC_READBUCKETS * sizeof(DICENTRY*)));
    d->wordbucket = static_cast<DICENTRY**>(mem_new(DIC_WORDBUCKETS * sizeof(DICENTRY*)));
    if (!d->byreading || !d->byword || !d->readbucket || !d->wordbucket) return fail();
    if (!read_all(f, d->readbucket, DIC_READBUCKETS * 8) || !read_all(f, d->wordbucket, DIC_WORDBUCKETS * 8))
        return fail();
    d->text = text_new();
    if (!d->text || !dic_load_text(d->text, path)) return fail();
    TextView v = view_of(d->text);
    if (!read_records(f, d->byreading, h.n, v) || !read_records(f, d->byword, h.n, v)) return fail();
    if (!resolve_slots(d->readbucket, DIC_READBUCKETS, d->byreading, h.n) ||
        !resolve_slots(d->wordbucket, DIC_WORDBUCKETS, d->byword, h.n))
        return fail();
    d->byreading_end = d->byreading + h.n;
    d->byword_end = d->byword + h.n;
    d->readlast = h.readlast;
    d->wordlast = h.wordlast;
    build_read_skip(d);
    return 1;
}

int dic_load_cache(IMEDIC* d, const void* path) {
    FINDDATA fd{};
    if (!d || !path || !file_stat(path, &fd)) return 0;
    std::string cache = cache_path_of(path);
    if (cache.empty()) return 0;
    int ok = 0;
    HANDLE f = file_open(cache.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        CacheHeader h{};
        // Only the size decides reuse: the write time is not compared.
        if (file_read(f, &h, sizeof h) == sizeof h && h.magic == DIC_MAGIC && h.version == DIC_VERSION &&
            h.size == fd.nFileSizeLow)
            ok = dic_read_cache(d, path, f);
        file_close(f);
    }
    if (ok) return 1;
    if (dic_build_cache(path, cache.c_str())) {
        f = file_open(cache.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            ok = dic_read_cache(d, path, f);
            file_close(f);
        }
        return ok;
    }
    HTEXT line = text_newf(kFailMake, path, cache.c_str());
    win_trace_show("%s", line ? text_cstr(line) : "");
    if (line) text_free(line);
    return 0;
}

IMEDIC* dic_new(const void* path) {
    auto* d = static_cast<IMEDIC*>(mem_zalloc(sizeof(IMEDIC)));
    if (!d) return nullptr;
    if (!dic_load_cache(d, path)) {
        dic_delete(d);
        return nullptr;
    }
    return d;
}

void dic_free(IMEDIC* d, int keep) {
    if (!d) return;
    release(d);
    if (keep != 1) std::memset(d, 0, sizeof *d);
}

void dic_delete(IMEDIC* d) {
    if (!d) return;
    dic_free(d, 1);
    mem_free(d);
}

int dic_reload_if_changed(IMEDIC* d) {
    if (!d || !d->text || !d->text->filename || !text_file_changed(d->text)) return 0;
    std::string path = d->text->filename;
    uint8_t dflags = d->dflags;
    dic_free(d, 0);
    // A reload keeps what kind of dictionary it is.
    d->dflags = dflags;
    return dic_load_cache(d, path.c_str());
}

// ---- Runs by word key and by reading bucket ----

DICENTRY* dic_first_by_word(const IMEDIC* d, uint32_t key) {
    if (!d) return nullptr;
    if (d->dflags & DD_TEXT) {
        for (TDICENTRY* e = d->revlist; e; e = e->next) {
            uint32_t k = dic_word_key(e->word, e->wordlen);
            if (k == key) return e;
            if (k > key) break;
        }
        return nullptr;
    }
    return d->wordbucket && key < DIC_WORDBUCKETS ? d->wordbucket[key] : nullptr;
}

DICENTRY* dic_end_by_word(const IMEDIC* d, uint32_t key) {
    if (!d || (d->dflags & DD_TEXT) || !d->wordbucket || key >= DIC_WORDBUCKETS) return nullptr;
    for (uint32_t k = key + 1; k <= d->wordlast && k < DIC_WORDBUCKETS; k++)
        if (d->wordbucket[k]) return d->wordbucket[k];
    return d->byword_end;
}

DICENTRY* dic_first_by_reading(const IMEDIC* d, uint32_t bucket) {
    if (!d || (d->dflags & DD_TEXT) || !d->readbucket || bucket >= DIC_READBUCKETS) return nullptr;
    return d->readbucket[bucket];
}

DICENTRY* dic_end_by_reading(const IMEDIC* d, uint32_t bucket) {
    DICENTRY* e = dic_first_by_reading(d, bucket);
    if (!e) return nullptr;
    while (e < d->byreading_end && dic_read_bucket(e->reading, e->readlen) == bucket) e++;
    return e;
}
