#include "ime/anacache.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "html/zip.h"
#include "ime/ana.h"
#include "ime/anastats.h"
#include "ime/ime.h"
#include "ime/wcache.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"

// The paragraph's bytes; null when it has none or the gap splits them.
const char* ana_para_bytes(HTEXT t, const LINEREC* rec, int64_t* len) {
    *len = rec ? linerec_len(rec) : 0;
    if (*len <= 0) return nullptr;
    const int64_t a = text_physpos(t, int64_t(rec->start));
    const char* p = text_physptr(t, a);
    if (!p || !text_hasptr(t, p)) return nullptr;
    if (text_physpos(t, int64_t(rec->start) + *len - 1) - a != *len - 1) return nullptr;
    return p;
}

namespace {

constexpr int64_t kMinKeyed = 7;


uint32_t key_of(const char* b, int64_t n) {
    if (!b || n < kMinKeyed || n >= ANA_MAXPARA) return 0;
    uint32_t k = 0;
    for (int64_t i = 1; i <= 5; i++) k = k * 192u + ((uint32_t(uint8_t(b[i * n / 6])) - 64u) & 0xBFu);
    return k ? k : 1;
}

bool fits(uint64_t pos, uint64_t n, size_t size) { return pos <= size && n <= size - pos; }

// The stored positions lie inside the data.
bool record_in_data(const WCACHEREC& r, size_t size) {
    if (r.segpos > size || !fits(r.segpos, uint64_t(r.nsegs) * sizeof(WORDSEG), size)) return false;
    if (r.nmarks && !fits(r.markpos, uint64_t(r.nmarks) * sizeof(WORDSEG), size)) return false;
    if (r.poolstored && !fits(r.poolpos, r.poolstored, size)) return false;
    return true;
}

// The stored segments describe this paragraph: inside it, on its bytes, with readings inside
// a NUL-ended pool.
bool record_matches(const WCACHEREC& r, const uint8_t* data, const char* p, int64_t n) {
    const char* pool = r.poolstored ? reinterpret_cast<const char*>(data + r.poolpos) : nullptr;
    if (pool && pool[r.poolstored - 1] != 0) return false;
    for (int i = 0; i < r.nsegs; i++) {
        WORDSEG g;
        memcpy(&g, data + r.segpos + size_t(i) * sizeof g, sizeof g);
        if (!g.len || g.offset + g.len > n) return false;
        if (g.reading && (!pool || g.reading >= r.poolstored)) return false;
        if (g.firstchar != ana_firstchar(p + g.offset, g.len)) return false;
    }
    for (int i = 0; i < r.nmarks; i++) {
        WORDSEG g;
        memcpy(&g, data + r.markpos + size_t(i) * sizeof g, sizeof g);
        if (g.offset + g.len > n) return false;
        if (g.kind == 3 && g.reading + g.wordlen > n) return false;  // a ruby's second range
    }
    return true;
}

template <class T>
T* copy_of(const uint8_t* p, size_t n, size_t extra = 0) {
    void* m = malloc(n + extra);
    if (!m) return nullptr;
    memcpy(m, p, n);
    memset(static_cast<char*>(m) + n, 0, extra);
    return static_cast<T*>(m);
}

// Installs the record's analysis into an unanalysed block.
void install(LINEANA* a, const WCACHEREC& r, const uint8_t* data) {
    text_linerec_freeattr(a);
    WORDSEG* segs = copy_of<WORDSEG>(data + r.segpos, size_t(r.nsegs) * sizeof(WORDSEG), sizeof(WORDSEG));
    if (!segs) return;
    a->segs = segs;
    a->nsegs = r.nsegs;
    if (r.nmarks) {
        a->marks = copy_of<WORDSEG>(data + r.markpos, size_t(r.nmarks) * sizeof(WORDSEG));
        a->nmarks = a->marks ? r.nmarks : 0;
    }
    if (r.hasstats) a->stats = copy_of<void>(r.stats, sizeof r.stats);
    if (r.poolstored) {
        a->pool = copy_of<char>(data + r.poolpos, r.poolstored);
        if (a->pool) {
            a->poolsize = r.poolstored;
            a->poolused = std::min<uint16_t>(r.poolused, r.poolstored);
        }
    }
    a->state = uint8_t((a->state & ~LINEANA_STATE) | 1);
}

void append(std::vector<uint8_t>& d, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    d.insert(d.end(), b, b + n);
}

// The number of paragraphs: the line table's records, or the text's lines when the table has
// not reached its end yet.
int64_t paragraphs(HTEXT t, size_t records) {
    int64_t p = text_linetabcount(t);
    if (p * 150 / 100 >= int64_t(records)) return p;
    // text_linecount also counts the empty line after a last line end, which has no record.
    int64_t lines = text_linecount(t), len = text_len(t);
    if (len > 0) {
        const char* last = text_physptr(t, text_physpos(t, len - 1));
        if (last && (*last == '\n' || *last == '\r')) lines--;
    }
    return std::max<int64_t>(p, lines);
}

}  // namespace

uint32_t ana_para_key(HTEXT t, LINEREC* rec) {
    if (!t || !rec) return 0;
    int64_t n = 0;
    const char* p = ana_para_bytes(t, rec, &n);
    return key_of(p, n);
}

int ana_cache_compact(HTEXT t, int mode) {
    if (!t || mode != 0) return 0;
    TextLocked lk(t);
    WCACHE* c = wcache_get(t, 1);
    if (!c) return 0;
    const int64_t P = paragraphs(t, c->recs.size());
    const int64_t R = int64_t(c->recs.size());
    if (P * 150 / 100 >= R) return 0;
    std::vector<WCACHEREC> kept(c->recs.end() - P, c->recs.end());
    std::vector<uint8_t> data;
    data.reserve(100000);
    // In record order: the most recent first.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        WCACHEREC& r = *it;
        if (!record_in_data(r, c->data.size())) {
            r.nsegs = 0;  // never matches again; dropped by a later compaction
            r.nmarks = 0;
            r.poolstored = 0;
            continue;
        }
        if (r.nsegs) {
            uint64_t at = data.size();
            append(data, c->data.data() + r.segpos, size_t(r.nsegs) * sizeof(WORDSEG));
            r.segpos = at;
        }
        if (r.nmarks) {
            uint64_t at = data.size();
            append(data, c->data.data() + r.markpos, size_t(r.nmarks) * sizeof(WORDSEG));
            r.markpos = at;
        }
        if (r.poolstored) {
            uint64_t at = data.size();
            append(data, c->data.data() + r.poolpos, r.poolstored);
            r.poolpos = at;
        }
    }
    c->recs = std::move(kept);
    c->data = std::move(data);
    c->changed = true;
    return 1;
}

int ime_cache_restore(HTEXT t, LINEREC* rec) {
    if (!t || !rec) return 0;
    TextLocked lk(t);
    if (ime_para_in_composition(t, rec)) return 0;
    WCACHE* c = wcache_get(t, 0);
    if (!c) return 0;
    int64_t n = 0;
    const char* p = ana_para_bytes(t, rec, &n);
    uint32_t key = key_of(p, n);
    if (!key) return 0;
    uint32_t crc = crc32_update(p, n, 0xFFFFFFFFu);
    LINEANA* a = text_linerec_attr(t, rec);
    for (size_t i = c->recs.size(); i-- > 0;) {
        const WCACHEREC& r = c->recs[i];
        if (r.len != uint16_t(n) || r.key != key || r.crc != crc || !r.nsegs) continue;
        if (r.tag != WCACHE_TAG || !record_in_data(r, c->data.size())) {
            // A damaged cache is dropped whole, here and at the next save.
            c->recs.clear();
            c->data.clear();
            c->changed = true;
            return 0;
        }
        if (!record_matches(r, c->data.data(), p, n)) continue;
        if (a && !(a->state & LINEANA_STATE)) install(a, r, c->data.data());
        if (i + 1 != c->recs.size()) {
            std::swap(c->recs[i], c->recs.back());
            c->changed = true;
        }
        return 1;
    }
    return 0;
}

int ana_cache_store(HTEXT t, LINEREC* rec) {
    if (!t || !rec) return 0;
    TextLocked lk(t);
    if (ime_para_in_composition(t, rec)) return 0;
    ana_cache_compact(t, 0);
    LINEANA* a = text_linerec_attr(t, rec);
    if (!a || !(a->state & LINEANA_STATE) || (a->state & LINEANA_NESTING) || !a->nsegs || !a->segs) return 0;
    if (ime_cache_restore(t, rec)) return 1;
    int64_t n = 0;
    const char* p = ana_para_bytes(t, rec, &n);
    uint32_t key = key_of(p, n);
    if (!key) return 1;
    WCACHE* c = wcache_get(t, 1);
    if (!c) return 1;
    WCACHEREC r;
    memset(&r, 0, sizeof r);
    r.tag = WCACHE_TAG;
    r.len = uint16_t(n);
    r.key = key;
    r.crc = crc32_update(p, n, 0xFFFFFFFFu);
    r.state = 1;
    r.spare1 = a->spare;
    r.nsegs = a->nsegs;
    r.nmarks = a->marks ? a->nmarks : 0;
    r.poolused = a->poolused;
    if (a->stats) {
        r.hasstats = 1;
        memcpy(r.stats, a->stats, sizeof r.stats);
    }
    r.segpos = c->data.size();
    append(c->data, a->segs, size_t(a->nsegs) * sizeof(WORDSEG));
    if (r.nmarks) {
        r.markpos = c->data.size();
        append(c->data, a->marks, size_t(r.nmarks) * sizeof(WORDSEG));
    }
    if (a->pool && a->poolused) {
        r.poolpos = c->data.size();
        r.poolstored = a->poolused;
        append(c->data, a->pool, a->poolused);
    }
    c->recs.push_back(r);
    c->changed = true;
    return 1;
}
