#include "html/zip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/datetime.h"
#include "base/dostime.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "text/recfield.h"
#include "html/deflate.h"
#include "text/lz.h"
#include "frame/frameload.h"
#include "html/xml.h"
#include "markup/styletype.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "text/undo.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {

// zip-flate展開のエラー\n
const char MSG_INFLATE[] = "zip-flate\x93W\x8AJ\x82\xCC\x83G\x83\x89\x81[\n";
// 対応しない形式(%d)、zipの圧縮はflate形式のみ対応\n
const char MSG_METHOD[] =
    "\x91\xCE\x89\x9E\x82\xB5\x82\xC8\x82\xA2\x8C`\x8E\xAE(%d)\x81" "Azip\x82\xCC\x88\xB3\x8Fk\x82\xCD"
    "flate\x8C`\x8E\xAE\x82\xCC\x82\xDD\x91\xCE\x89\x9E\n";
// zipにファイルが見つかりません。\n%cs
const char MSG_NOENTRY[] =
    "zip\x82\xC9\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\n%cs";

constexpr uint16_t kVersion = 20;
constexpr uint16_t FL_DESCRIPTOR = 0x0008;  // sizes and CRC follow the data
constexpr int64_t kUnknownRatio = 256;      // inflated bytes per archive byte, size unknown
constexpr int64_t kUnknownMax = int64_t{1} << 30;
constexpr uint16_t FL_UTF8 = 0x0800;        // the name is UTF-8
constexpr uint16_t kHostNtfs = 11;
constexpr uint32_t kSelfHeldKey = 257827664;  // property record: the text holds its archive's bytes

// The archive's record, owned by the text.
struct ZIPDATA {
    HTEXT list;      // cached entry list
    HTEXT deflater;  // made on first use
    HTEXT spare;
    uint8_t flags;
};
static_assert(sizeof(ZIPDATA) == 32);

ZIPDATA* data_of(HTEXT zip) {
    return zip && zip->proc == zip_on_message ? static_cast<ZIPDATA*>(zip->procdata) : nullptr;
}

void drop_list(ZIPDATA* d) {
    text_free(d->list);
    d->list = nullptr;
}

HTEXT deflater_of(ZIPDATA* d) {
    if (!d->deflater) d->deflater = deflate_new();
    return d->deflater;
}

// The archive's bytes, contiguous; valid until the text changes.
struct Bytes {
    const unsigned char* p = nullptr;
    uint64_t n = 0;
    bool has(uint64_t at, uint64_t k) const { return at <= n && k <= n - at; }
    uint16_t u16(uint64_t at) const { return get_u16_le(p + at); }
    uint32_t u32(uint64_t at) const { return get_u32_le(p + at); }
    bool sig(uint64_t at, uint32_t s) const { return has(at, 4) && u32(at) == s; }
};

Bytes bytes_of(HTEXT t) {
    int64_t n = 0;
    const char* p = deflate_source(t, &n);
    return {reinterpret_cast<const unsigned char*>(p), static_cast<uint64_t>(n)};
}

struct EndRec {
    uint32_t count, size, offset;
};

// The end record in the last 22 bytes, when its directory lies inside the bytes before it.
bool end_record(const Bytes& b, EndRec* e) {
    if (b.n <= ZIP_ENDSIZE || !b.sig(b.n - ZIP_ENDSIZE, ZIP_ENDSIG)) return false;
    uint64_t at = b.n - ZIP_ENDSIZE;
    *e = {b.u16(at + 10), b.u32(at + 12), b.u32(at + 16)};
    return e->offset <= at && e->size <= at - e->offset;
}

// Calls f(position, name length) for each directory record that fits the directory.
template <class F>
void each_dirrec(const Bytes& b, const EndRec& e, F f) {
    uint64_t pos = e.offset, end = uint64_t{e.offset} + e.size;
    for (uint32_t left = e.count; left > 0 && pos + ZIP_DIRSIZE <= end && b.u32(pos) == ZIP_DIRSIG; left--) {
        uint64_t nlen = b.u16(pos + 28);
        if (pos + ZIP_DIRSIZE + nlen > end) break;
        f(pos, nlen);
        pos += ZIP_DIRSIZE + nlen + b.u16(pos + 30) + b.u16(pos + 32);
    }
}

struct Sizes {
    uint32_t crc, csize, usize;
};

// The bytes with the directory's sizes at hand for entries written with a descriptor.
struct Archive {
    Bytes b;
    bool dirread = false;
    std::unordered_map<uint32_t, Sizes> dir;
    explicit Archive(HTEXT zip) : b(bytes_of(zip)) {}
    const Sizes* dir_sizes(uint64_t pos) {
        if (!dirread) {
            dirread = true;
            EndRec e;
            if (end_record(b, &e))
                each_dirrec(b, e, [&](uint64_t at, uint64_t) {
                    dir.emplace(b.u32(at + 42), Sizes{b.u32(at + 16), b.u32(at + 20), b.u32(at + 24)});
                });
        }
        auto it = dir.find(static_cast<uint32_t>(pos));
        return pos <= UINT32_MAX && it != dir.end() ? &it->second : nullptr;
    }
};

// A local entry. With a descriptor the sizes come from the directory or the descriptor;
// `sized` is false when neither knows them.
struct Entry {
    uint64_t pos, name, data, next;
    uint16_t flags, method, time, date, nlen, xlen;
    uint32_t crc, csize, usize;
    bool sized;
};

// False when no whole local header (with its name and extra) starts at pos.
bool read_local(Archive& a, uint64_t pos, Entry* e) {
    const Bytes& b = a.b;
    if (!b.has(pos, ZIP_LOCALSIZE) || b.u32(pos) != ZIP_LOCALSIG) return false;
    *e = Entry{};
    e->pos = pos;
    e->flags = b.u16(pos + 6);
    e->method = b.u16(pos + 8);
    e->time = b.u16(pos + 10);
    e->date = b.u16(pos + 12);
    e->crc = b.u32(pos + 14);
    e->csize = b.u32(pos + 18);
    e->usize = b.u32(pos + 22);
    e->nlen = b.u16(pos + 26);
    e->xlen = b.u16(pos + 28);
    e->name = pos + ZIP_LOCALSIZE;
    e->data = e->name + e->nlen + e->xlen;
    if (!b.has(e->name, uint64_t{e->nlen} + e->xlen)) return false;
    e->sized = true;
    uint64_t desc = 0;
    if (e->flags & FL_DESCRIPTOR) {
        if (const Sizes* s = a.dir_sizes(pos)) {
            e->crc = s->crc;
            e->csize = s->csize;
            e->usize = s->usize;
        } else if (e->csize == 0) {
            e->sized = false;
        }
        uint64_t end = e->data + e->csize;
        if (e->sized && b.has(e->data, e->csize)) {
            if (b.has(end, 16) && b.u32(end) == ZIP_DESCSIG && b.u32(end + 8) == e->csize) {
                desc = 16;
                e->crc = b.u32(end + 4);
                e->usize = b.u32(end + 12);
            } else if (b.has(end, 12) && e->crc && b.u32(end) == e->crc && b.u32(end + 4) == e->csize) {
                desc = 12;
            }
        }
    }
    e->next = e->data + e->csize + desc;
    return true;
}

bool steppable(const Bytes& b, const Entry& e) { return e.sized && e.next <= b.n; }

// The local entries from the start. The walk ends cleanly at the end of the bytes or at a
// directory or end record; `last` is a readable header it could not step over.
struct Walk {
    std::vector<Entry> entries;
    uint64_t stop = 0;
    bool clean = false;
    bool haslast = false;
    Entry last{};
};

Walk walk_local(Archive& a) {
    Walk w;
    uint64_t pos = 0;
    for (;;) {
        Entry e;
        if (pos == a.b.n) {
            w.clean = true;
            break;
        }
        if (!read_local(a, pos, &e)) {
            w.clean = a.b.sig(pos, ZIP_DIRSIG) || a.b.sig(pos, ZIP_ENDSIG);
            break;
        }
        if (!steppable(a.b, e)) {
            w.haslast = true;
            w.last = e;
            break;
        }
        w.entries.push_back(e);
        pos = e.next;
    }
    w.stop = pos;
    return w;
}

// A name as it goes into the list: the line's own bytes cannot come from it.
void add_name(std::string& s, const unsigned char* p, uint64_t n) {
    for (uint64_t i = 0; i < n; i++) {
        char c = static_cast<char>(p[i]);
        s += (c == '\t' || c == '\r' || c == '\n' || c == 0) ? '_' : c;
    }
}

HTEXT build_list(HTEXT zip, ZIPDATA* d) {
    Archive a(zip);
    const Bytes& b = a.b;
    std::string s;
    EndRec e;
    if (end_record(b, &e)) {
        each_dirrec(b, e, [&](uint64_t at, uint64_t nlen) {
            add_name(s, b.p + at + ZIP_DIRSIZE, nlen);
            s += '\t' + std::to_string(b.u32(at + 42)) + "\r\n";
        });
    } else {
        Walk w = walk_local(a);
        if (w.haslast) w.entries.push_back(w.last);
        for (const Entry& en : w.entries) {
            add_name(s, b.p + en.name, en.nlen);
            s += '\t' + std::to_string(en.pos) + '\t';
            FILETIME ft{};
            if (dos_to_filetime(en.date, en.time, &ft)) {
                if (HTEXT date = text_newf("%yt", &ft)) {
                    s += text_cstr(date);
                    text_free(date);
                }
            }
            if ((d->flags & ZIPF_BACKUP) && en.xlen == ZIP_BKEXTRA) {
                uint64_t x = en.name + en.nlen;
                s += '\t' + std::to_string(b.u32(x)) + ',' + std::to_string(b.u32(x + 4)) + ',' +
                     std::to_string(b.u32(x + 8));
            }
            s += "\r\n";
        }
    }
    HTEXT list = code_decode(s.data(), static_cast<int64_t>(s.size()), CODE_UTF);
    if (!list) list = text_new();
    if (list) text_rewind(list);
    return list;
}

// The cursor line of the list: its name (field 1) and local header offset (field 2).
bool selected(HTEXT list, std::string* name, uint64_t* offset) {
    int64_t len = 0;
    const char* p = list ? text_line(list, &len) : nullptr;
    if (!p || len <= 0) return false;
    std::string line(p, static_cast<size_t>(len));
    size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    size_t end = line.find('\t', tab + 1);
    std::string num = line.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
    if (num.empty() || num.size() > 19 || num.find_first_not_of("0123456789") != std::string::npos) return false;
    if (name) *name = line.substr(0, tab);
    *offset = std::stoull(num);
    return true;
}

// Where data that runs to the next entry ends: the nearest later entry of the list, else
// the directory, else the end of the bytes.
uint64_t next_start(HTEXT list, const Bytes& b, uint64_t pos) {
    uint64_t best = b.n;
    EndRec e;
    if (end_record(b, &e) && e.offset > pos) best = e.offset;
    int64_t n = 0;
    const char* p = deflate_source(list, &n);
    for (const char* q = p; q < p + n;) {
        const char* eol = static_cast<const char*>(memchr(q, '\n', static_cast<size_t>(p + n - q)));
        const char* end = eol ? eol : p + n;
        const char* tab = static_cast<const char*>(memchr(q, '\t', static_cast<size_t>(end - q)));
        if (tab) {
            char* stop = nullptr;
            unsigned long long v = strtoull(tab + 1, &stop, 10);
            if (stop != tab + 1 && v > pos && v < best) best = v;
        }
        q = end + 1;
    }
    return best;
}

// Stored data that ran to the next entry may end with its descriptor: that goes.
uint64_t without_descriptor(const Bytes& b, uint64_t data, uint64_t len) {
    if (len >= 16 && b.u32(data + len - 16) == ZIP_DESCSIG && b.u32(data + len - 8) == len - 16) return len - 16;
    if (len >= 12 && b.u32(data + len - 8) == len - 12 && b.u32(data + len - 4) == len - 12) return len - 12;
    return len;
}

// The name's first field in UTF-8.
bool utf8_name(const void* name, std::string* out) {
    int64_t n = 0;
    const char* p = name ? text_fieldptr(name, &n) : nullptr;
    out->clear();
    if (!p || n <= 0) return true;
    HTEXT u = code_encode(p, n, CODE_UTF, CODE_NOBOM);
    if (!u) return false;
    int64_t k = 0;
    const char* q = deflate_source(u, &k);
    out->assign(q, static_cast<size_t>(k));
    text_free(u);
    return out->size() <= 0xFFFF;
}

uint16_t name_flag(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return FL_UTF8;
    return 0;
}

// The DOS date and time of a text's file time (UTC), or of now when it has none.
void dos_stamp(HTEXT src, uint16_t* date, uint16_t* time) {
    FILETIME ft{};
    if (src) ft = {src->filetime[0], src->filetime[1]};
    if (time_iszero(&ft)) {
        SYSTEMTIME st;
        GetSystemTime(&st);
        SystemTimeToFileTime(&st, &ft);
    }
    *date = *time = 0;
    filetime_to_dos(&ft, date, time);
}

// The data an entry stores for the content: deflated when that is smaller.
struct Packed {
    HTEXT deflated = nullptr;
    const char* p = nullptr;
    int64_t n = 0;
    uint16_t method = 0;
    ~Packed() { text_free(deflated); }
};

void pack(HTEXT deflater, const char* p, int64_t n, Packed* out) {
    out->p = p;
    out->n = n;
    out->deflated = deflate_bytes(deflater, p, n);
    if (!out->deflated) return;
    int64_t k = 0;
    const char* q = deflate_source(out->deflated, &k);
    if (k < n) {
        out->p = q;
        out->n = k;
        out->method = 8;
    }
}

void put_local(char* h, uint16_t flags, uint16_t method, uint16_t time, uint16_t date, uint32_t crc,
               uint32_t csize, uint32_t usize, uint16_t nlen, uint16_t xlen) {
    char* p = put_u32_le(h, ZIP_LOCALSIG);
    p = put_u16_le(p, kVersion);
    p = put_u16_le(p, flags);
    p = put_u16_le(p, method);
    p = put_u16_le(p, time);
    p = put_u16_le(p, date);
    p = put_u32_le(p, crc);
    p = put_u32_le(p, csize);
    p = put_u32_le(p, usize);
    p = put_u16_le(p, nlen);
    put_u16_le(p, xlen);
}

// Appends pieces at the end; on a short append the archive is cut back to where it was.
bool append_all(HTEXT zip, std::initializer_list<std::pair<const char*, int64_t>> pieces) {
    int64_t was = text_len(zip);
    text_gotoend(zip);
    for (const auto& [p, n] : pieces) {
        if (n > 0 && text_addbytes(zip, p, n) != n) {
            text_setcur(zip, was);
            text_delete(zip, text_len(zip) - was);
            return false;
        }
    }
    return true;
}

// Writes bytes over the archive's own at a logical position (the content is contiguous).
void overwrite(HTEXT zip, uint64_t at, const char* p, size_t n) {
    text_cstr(zip);
    memcpy(zip->buf + at, p, n);
    zip->modified = 1;
    zip->modcount++;
}

// Deletes n bytes at a logical position.
bool cut_at(HTEXT zip, uint64_t at, uint64_t n) {
    if (n == 0) return true;
    text_setcur(zip, static_cast<int64_t>(at));
    return text_delete(zip, static_cast<int64_t>(n)) == static_cast<int64_t>(n);
}

// Entries written with a descriptor get their sizes into their local headers, where the
// walks find them once the directory that also knew them is cut.
void settle_descriptors(HTEXT zip, const Walk& w, const Bytes& b) {
    for (const Entry& e : w.entries) {
        if (!(e.flags & FL_DESCRIPTOR)) continue;
        if (b.u32(e.pos + 14) == e.crc && b.u32(e.pos + 18) == e.csize && b.u32(e.pos + 22) == e.usize) continue;
        char f[12];
        put_u32_le(put_u32_le(put_u32_le(f, e.crc), e.csize), e.usize);
        overwrite(zip, e.pos + 14, f, sizeof f);
    }
}

HTEXT open_with(const void* path, uint8_t flags) {
    HTEXT zip = zip_new();
    if (!zip) return nullptr;
    data_of(zip)->flags = flags;
    if (!text_loadfile(zip, path, TL_MAYBEMISSING | TL_GAPBEHIND | TL_PLAIN | TL_WORK)) {
        text_free(zip);
        return nullptr;
    }
    return zip;
}

// The archive a text was opened from: its own bytes when its property record says so,
// else its container file.
HTEXT container_of(HTEXT t) {
    HTEXT props = tobj_props(t);
    if (props && rec_getint(props, kSelfHeldKey)) {
        HTEXT zip = zip_new();
        if (zip && text_len(t) > 0 && text_insert(zip, t, TI_WHOLE) != text_len(t)) {
            text_free(zip);
            return nullptr;
        }
        return zip;
    }
    return t->archive ? zip_open_file(t->archive) : nullptr;
}

// Appends a text as an entry under its own name.
int add_text(HTEXT zip, HTEXT t, bool assaved) {
    if (!t) return 0;
    HTEXT name = zip_name_of_text(t);
    HTEXT content = assaved ? zip_text_bytes(t) : text_addref(t);
    int r = name && content ? zip_add_entry(zip, t, content, name, nullptr) : 0;
    text_free(content);
    text_free(name);
    return r;
}

}  // namespace

uint32_t crc32_update(const void* bytes, int64_t n, uint32_t init) {
    // zlib's CRC-32 is this one; it takes and gives the inverted register.
    uLong c = ~init;
    const auto* p = static_cast<const Bytef*>(bytes);
    for (int64_t done = 0; p && done < n;) {
        auto k = static_cast<uInt>(std::min<int64_t>(n - done, 1 << 30));
        c = crc32(c, p + done, k);
        done += k;
    }
    return static_cast<uint32_t>(c);
}

HTEXT zip_new() {
    HTEXT t = text_new();
    auto* d = static_cast<ZIPDATA*>(calloc(1, sizeof(ZIPDATA)));
    if (!t || !d) {
        free(d);
        text_free(t);
        return nullptr;
    }
    text_setrecsize(t, 1);
    t->procdata = d;
    tobj_setproc(t, zip_on_message);
    return t;
}

HTEXT zip_open_file(const void* path) { return open_with(path, 0); }

HTEXT zip_open_backup(const void* path) { return open_with(path, ZIPF_BACKUP); }

HTEXT zip_open_for_write(const void* path) {
    if (!path) return nullptr;
    if (!file_stat(path, nullptr)) file_close(file_create_new(path, GENERIC_WRITE, 0));
    return open_with(path, ZIPF_WRITE);
}

uint8_t zip_flags(HTEXT zip) {
    ZIPDATA* d = data_of(zip);
    return d ? d->flags : 0;
}

HTEXT zip_entrylist(HTEXT zip) {
    ZIPDATA* d = data_of(zip);
    if (!d) return nullptr;
    if (!d->list) d->list = build_list(zip, d);
    return d->list;
}

HTEXT zip_member_list(HTEXT zip) {
    ZIPDATA* d = data_of(zip);
    if (!d) return nullptr;
    drop_list(d);
    return zip_entrylist(zip);
}

std::string zip_confine_name(const std::string& name) {
    std::string out, seg;
    auto flush = [&] {
        if (!seg.empty() && seg != "." && seg != "..") out += (out.empty() ? "" : "/") + seg;
        seg.clear();
    };
    for (size_t i = 0; i < name.size();) {
        const char c = name[i];
        if (c == '/' || c == '\\') {
            flush();
            i++;
            continue;
        }
        // A double-byte character's trail byte may be "\": it stays with its lead.
        size_t k = std::min<size_t>(std::max(code_charlen(name.c_str() + i), 1), name.size() - i);
        seg.append(name, i, k);
        i += k;
    }
    flush();
    return out;
}

int zip_select_entry(HTEXT list, const void* name) {
    if (!list || !name) return 0;
    int64_t n = 0;
    const char* p = deflate_source(list, &n);
    auto find = [&](auto same) {
        for (const char* q = p; q < p + n;) {
            if (same(q)) {
                text_setcur(list, q - p);
                return 1;
            }
            const char* eol = static_cast<const char*>(memchr(q, '\n', static_cast<size_t>(p + n - q)));
            if (!eol) break;
            q = eol + 1;
        }
        return 0;
    };
    // The field ends at the TAB; a line without one is compared whole.
    if (find([&](const char* q) { return text_cmpfieldsf(q, name, TCF_PATH) == 0; })) return 1;
    // A document named from a confined entry name finds its entry again in its place.
    int64_t len = 0;
    const char* f = text_fieldptr(name, &len);
    const std::string want = f && len > 0 ? zip_confine_name(std::string(f, size_t(len))) : std::string();
    if (want.empty()) return 0;
    return find([&](const char* q) {
        const char* e = q;
        while (e < p + n && *e != '\t' && *e != '\n' && *e != '\r') e++;
        const std::string have = zip_confine_name(std::string(q, size_t(e - q)));
        return text_cmpfieldsf(have.c_str(), want.c_str(), TCF_PATH) == 0;
    });
}

int zip_extract(HTEXT zip, HTEXT out, int flags) {
    ZIPDATA* d = data_of(zip);
    if (!d || !out || out == zip) return 0;
    HTEXT list = zip_entrylist(zip);
    std::string name;
    uint64_t pos = 0;
    if (!selected(list, &name, &pos)) return 0;
    Archive a(zip);
    const Bytes& b = a.b;
    Entry e;
    if (!read_local(a, pos, &e)) return 0;
    uint64_t len = e.csize;
    bool torun = !e.sized;  // written with a descriptor and no size known: to the next entry
    if (torun) {
        uint64_t next = next_start(list, b, pos);
        if (next < e.data) return 0;
        len = next - e.data;
        if (e.method == 0) len = without_descriptor(b, e.data, len);
    }
    if (!b.has(e.data, len)) return 0;
    const char* data = reinterpret_cast<const char*>(b.p + e.data);

    text_clear(out);
    if (e.method == 8) {
        HTEXT defl = deflater_of(d);
        // A stated size binds, 0 too (an empty entry). A size no header knows is bounded
        // by what a sane ratio to the archive gives, so a bomb stops instead of filling memory.
        int64_t limit = e.usize;
        if (!e.usize && (e.flags & FL_DESCRIPTOR))
            limit = std::min(static_cast<int64_t>(b.n) * kUnknownRatio, kUnknownMax);
        HTEXT r = defl ? inflate_bytes(defl, data, static_cast<int64_t>(len), limit) : nullptr;
        int64_t got = r ? text_len(r) : 0;
        bool ok = r && (got == 0 || text_insert(out, r, TI_WHOLE) == got);
        text_free(r);
        if (!ok) {
            win_trace("%s", MSG_INFLATE);
            return 0;
        }
    } else if (len > 0 && text_insbytes(out, data, static_cast<int64_t>(len)) != static_cast<int64_t>(len)) {
        return 0;
    }
    if (e.method != 0 && e.method != 8) {
        win_trace(MSG_METHOD, e.method);
        return 0;
    }
    if (!(flags & ZX_KEEPNAME)) {
        // The entry name names the text but is no path: saving it does not write there.
        // Confined: a name with ".." steps never climbs out of its archive.
        tobj_propsetstr(out, TP_NAME, zip_confine_name(name).c_str());
        out->hasname = 0;
    }
    if (!(d->flags & (ZIPF_BACKUP | ZIPF_WRITE))) {
        const char* ext = path_ext(name.c_str());
        if (style_is_image_ext(ext)) {
            out->dockind = 4;
        } else if (style_is_binary_ext(ext)) {
            out->dockind = 3;
        } else {
            if (out->dockind == 3 || out->dockind == 4) out->dockind = 0;
            if (xml_text_detect(out)) {
                if (flags & ZX_XMLLINES) xml_pretty(out);
            } else {
                frame_decode_loaded(out, -1);
            }
        }
    }
    out->modified = 0;
    FILETIME ft{};
    dos_to_filetime(e.date, e.time, &ft);
    out->filetime[0] = ft.dwLowDateTime;
    out->filetime[1] = ft.dwHighDateTime;
    text_rewind(out);
    return 1;
}

int zip_add_entry(HTEXT zip, HTEXT datesrc, const void* content, const void* name, HTEXT extra) {
    ZIPDATA* d = data_of(zip);
    HTEXT defl = d ? deflater_of(d) : nullptr;
    if (!defl || content == zip) return 0;
    std::string uname;
    if (!utf8_name(name, &uname)) return 0;
    int64_t xn = 0;
    const char* xp = extra ? deflate_source(extra, &xn) : "";
    int64_t n = 0;
    const char* p = deflate_source(content, &n);
    if (xn > 0xFFFF || n > int64_t{UINT32_MAX}) return 0;
    Packed data;
    pack(defl, p, n, &data);
    uint16_t date = 0, time = 0;
    dos_stamp(datesrc, &date, &time);
    char h[ZIP_LOCALSIZE];
    put_local(h, name_flag(uname), data.method, time, date, crc32_update(p, n, 0xFFFFFFFFu),
              static_cast<uint32_t>(data.n), static_cast<uint32_t>(n), static_cast<uint16_t>(uname.size()),
              static_cast<uint16_t>(xn));
    bool ok = append_all(zip, {{h, ZIP_LOCALSIZE},
                               {uname.data(), static_cast<int64_t>(uname.size())},
                               {xp, xn},
                               {data.p, data.n}});
    drop_list(d);
    return ok ? 1 : 0;
}

int zip_add_member(HTEXT zip, HTEXT content, HTEXT source, int sizeflag) {
    if (!data_of(zip) || !content || !source) return 0;
    uint32_t size = 0;
    if (sizeflag) {
        size = static_cast<uint32_t>(text_len(source));
    } else {
        FINDDATA fd{};
        if (source->filename && *source->filename && file_stat(source->filename, &fd)) size = fd.nFileSizeLow;
    }
    char x[ZIP_BKEXTRA];
    put_u32_le(put_u32_le(put_u32_le(x, size), source->filetime[0]), source->filetime[1]);
    HTEXT extra = text_new();
    HTEXT name = zip_name_of_text(content);
    int r = 0;
    if (extra && name && text_addbytes(extra, x, ZIP_BKEXTRA) == ZIP_BKEXTRA)
        r = zip_add_entry(zip, content, content, name, extra);
    text_free(name);
    text_free(extra);
    return r;
}

int zip_replace_entry(HTEXT zip, HTEXT datesrc, const void* content, const void* name) {
    ZIPDATA* d = data_of(zip);
    HTEXT list = d ? zip_entrylist(zip) : nullptr;
    if (!list || content == zip) return 0;
    if (!zip_select_entry(list, name)) return zip_add_entry(zip, datesrc, content, name, nullptr);
    HTEXT defl = deflater_of(d);
    uint64_t pos = 0;
    if (!defl || !selected(list, nullptr, &pos)) return 0;
    Archive a(zip);
    Entry e;
    if (!read_local(a, pos, &e) || !steppable(a.b, e)) return 0;
    int64_t n = 0;
    const char* p = deflate_source(content, &n);
    if (n > int64_t{UINT32_MAX}) return 0;
    Packed data;
    pack(defl, p, n, &data);
    uint16_t date = 0, time = 0;
    dos_stamp(datesrc, &date, &time);
    char h[ZIP_LOCALSIZE];
    // The new data is whole and sized: no descriptor follows it any more.
    put_local(h, e.flags & ~FL_DESCRIPTOR, data.method, time, date, crc32_update(p, n, 0xFFFFFFFFu),
              static_cast<uint32_t>(data.n), static_cast<uint32_t>(n), e.nlen, e.xlen);
    put_u16_le(h + 4, a.b.u16(pos + 4));
    uint64_t old = e.next - e.data;
    drop_list(d);
    // In first, then the old data out: a failed insertion leaves the entry as it was.
    text_setcur(zip, static_cast<int64_t>(e.data));
    if (data.n > 0 && text_insbytes(zip, data.p, data.n) != data.n) return 0;
    if (!cut_at(zip, e.data + data.n, old)) return 0;
    overwrite(zip, pos, h, ZIP_LOCALSIZE);
    return 1;
}

int zip_rename_member(HTEXT zip, const void* newname) {
    ZIPDATA* d = data_of(zip);
    if (!d) return 0;
    Archive a(zip);
    Entry e;
    uint64_t pos = static_cast<uint64_t>(text_getcur(zip));
    std::string uname;
    if (!read_local(a, pos, &e) || !utf8_name(newname, &uname)) return 0;
    uint16_t flags = static_cast<uint16_t>((e.flags & ~FL_UTF8) | name_flag(uname));
    drop_list(d);
    text_setcur(zip, static_cast<int64_t>(e.name));
    if (!uname.empty() && text_insbytes(zip, uname.data(), static_cast<int64_t>(uname.size())) !=
                              static_cast<int64_t>(uname.size()))
        return 0;
    if (!cut_at(zip, e.name + uname.size(), e.nlen)) return 0;
    char f[2], len[2];
    put_u16_le(f, flags);
    put_u16_le(len, static_cast<uint16_t>(uname.size()));
    overwrite(zip, pos + 6, f, 2);
    overwrite(zip, pos + 26, len, 2);
    text_setcur(zip, static_cast<int64_t>(pos));
    return 1;
}

int zip_drop_directory(HTEXT zip) {
    ZIPDATA* d = data_of(zip);
    if (!d) return 0;
    if (d->flags & ZIPF_BACKUP) {
        text_gotoend(zip);
        return 1;
    }
    Archive a(zip);
    Walk w = walk_local(a);
    if (!w.clean) return 0;
    drop_list(d);
    settle_descriptors(zip, w, a.b);
    cut_at(zip, w.stop, a.b.n - w.stop);
    text_gotoend(zip);
    return 1;
}

int zip_cut_directory(HTEXT zip) {
    ZIPDATA* d = data_of(zip);
    if (!d) return 0;
    Archive a(zip);
    Walk w = walk_local(a);
    drop_list(d);
    settle_descriptors(zip, w, a.b);
    cut_at(zip, w.stop, a.b.n - w.stop);
    text_gotoend(zip);
    return w.clean ? 1 : 0;
}

int zip_write_directory(HTEXT zip) {
    ZIPDATA* d = data_of(zip);
    if (!d) return 0;
    if (d->flags & ZIPF_BACKUP) return 1;
    Archive a(zip);
    const Bytes& b = a.b;
    Walk w = walk_local(a);
    if (!w.clean || w.entries.size() > 0xFFFF || w.stop > UINT32_MAX) return 0;
    std::string dir;
    for (const Entry& e : w.entries) {
        char r[ZIP_DIRSIZE] = {};
        char* p = put_u32_le(r, ZIP_DIRSIG);
        // Made by: the version needed, host 0. Unzip reads a host-0 name as an OEM code page
        // whatever its flags say, so a UTF-8 name says NTFS, whose attributes are the same.
        uint16_t version = b.u16(e.pos + 4);
        p = put_u16_le(p, static_cast<uint16_t>((version & 0xFF) | ((e.flags & FL_UTF8) ? kHostNtfs << 8 : 0)));
        p = put_u16_le(p, version);
        p = put_u16_le(p, e.flags);
        p = put_u16_le(p, e.method);
        p = put_u16_le(p, e.time);
        p = put_u16_le(p, e.date);
        p = put_u32_le(p, e.crc);
        p = put_u32_le(p, e.csize);
        p = put_u32_le(p, e.usize);
        p = put_u16_le(p, e.nlen);
        p = put_u16_le(p, e.xlen);
        put_u32_le(r + 42, static_cast<uint32_t>(e.pos));
        dir.append(r, ZIP_DIRSIZE);
        dir.append(reinterpret_cast<const char*>(b.p + e.name), uint64_t{e.nlen} + e.xlen);
    }
    if (dir.size() > UINT32_MAX - w.stop) return 0;
    char end[ZIP_ENDSIZE] = {};
    char* p = put_u32_le(end, ZIP_ENDSIG);
    p = put_u32_le(p, 0);  // this disk and the directory's
    p = put_u16_le(p, static_cast<uint16_t>(w.entries.size()));
    p = put_u16_le(p, static_cast<uint16_t>(w.entries.size()));
    p = put_u32_le(p, static_cast<uint32_t>(dir.size()));
    put_u32_le(p, static_cast<uint32_t>(w.stop));
    uint64_t oldend = b.n;
    drop_list(d);
    // The new directory goes in behind the old bytes first, so a failure changes nothing.
    if (!append_all(zip, {{dir.data(), static_cast<int64_t>(dir.size())}, {end, ZIP_ENDSIZE}})) return 0;
    cut_at(zip, w.stop, oldend - w.stop);
    text_gotoend(zip);
    return 1;
}

HTEXT zip_text_bytes(HTEXT t) {
    if (!t) return nullptr;
    HTEXT c = text_encodedcopy(t, 0);
    return c ? c : text_addref(t);
}

HTEXT zip_name_of_text(HTEXT t) {
    const char* name = t ? t->filename : nullptr;
    if (!name) name = "";
    if (path_is_absolute(name)) name = path_filename(name);
    HTEXT r = text_newfield(name);
    if (r) path_to_slashes(r);
    return r;
}

HTEXT zip_entry_path(HTEXT t) {
    if (!t || !t->archive || !t->filename) return nullptr;
    std::string from = std::string(t->archive) + "/";
    return path_relative(from.c_str(), t->filename);
}

int zip_reload_entry(HTEXT t) {
    if (!t) return 0;
    HTEXT zip = container_of(t);
    HTEXT name = zip_entry_path(t);
    int r = 0;
    if (zip && name) {
        if (!zip_select_entry(zip_entrylist(zip), name)) {
            msgbox(0, MSG_NOENTRY, name);
        } else {
            r = zip_extract(zip, t, ZX_KEEPNAME);
            undo_clear(t);
        }
    }
    text_free(name);
    text_free(zip);
    return r;
}

int zip_save_entry(HTEXT t) {
    if (!t || !t->archive) return 0;
    HTEXT zip = zip_open_file(t->archive);
    HTEXT name = zip_entry_path(t);
    int r = 0;
    if (zip && name && zip_cut_directory(zip)) {
        HTEXT content = zip_text_bytes(t);
        if (content && zip_replace_entry(zip, t, content, name) && zip_write_directory(zip)) r = text_save(zip);
        text_free(content);
    }
    text_free(name);
    text_free(zip);
    return r;
}

intptr_t zip_on_message(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    const uint32_t id = static_cast<uint32_t>(wparam);
    HTEXT arg = reinterpret_cast<HTEXT>(lparam);
    switch (msg) {
    case TM_COMMAND:
        if (id == ZM_DROPDIR) return zip_drop_directory(t), 1;
        if (id == ZM_WRITEDIR) return zip_write_directory(t);
        if (id == ZM_NOP) return 0;
        break;
    case TM_QUERY:
        switch (id) {
        case ZM_ADDTEXT: return add_text(t, arg, true);
        case ZM_ADDRAW: return add_text(t, arg, false);
        case ZM_EXTRACT: return zip_extract(t, arg, 0);
        case ZM_EXTRACTXML: return zip_extract(t, arg, ZX_XMLLINES);
        case ZM_REPLACE: {
            if (!arg) return 0;
            HTEXT name = zip_name_of_text(arg);
            int r = name ? zip_replace_entry(t, arg, arg, name) : 0;
            text_free(name);
            return r;
        }
        case 7364:
        case 741623812: return 0;
        default: break;
        }
        break;
    case TM_GETTEXT:
        if (id == ZM_LIST) return reinterpret_cast<intptr_t>(zip_entrylist(t));
        if (id == ZM_RELIST) return reinterpret_cast<intptr_t>(zip_member_list(t));
        break;
    case TM_SETSTR:
        if (id == ZM_LIST) return zip_select_entry(zip_entrylist(t), arg);
        if (id == 5888 || id == 10732649) return 0;
        break;
    case TM_GETSTR:
        if (id == 5888 || id == 10732649) return 0;
        break;
    case TM_DESTROY: {
        auto* d = static_cast<ZIPDATA*>(t->procdata);
        if (d) {
            text_free(d->list);
            text_free(d->deflater);
            text_free(d->spare);
            free(d);
            t->procdata = nullptr;
        }
        return 1;
    }
    default: break;
    }
    return tobj_defproc(t, msg, wparam, lparam);
}
