// Input-method dictionaries as they lie on disk: the bytes are split into a dictionary text
// and the content of its cache beside it. The cache gets a header that passes the reuse
// check (magic, version, the dictionary's size) with the count taken from the bytes; the
// rest patches the tables and records, so slots, offsets and lengths are arbitrary. The
// dictionary is loaded with dic_new (reading that cache, or rebuilding it when it does not
// fit) and every entry is looked up by reading bucket and by word key, touching every string.
//
// Layout: 2 bytes (the dictionary's length), the dictionary text, then the cache part: 1 byte
// count N (0-63), 1 byte of flags (bit 0: cut the file short by the next byte times 8), then
// patches of 3 bytes of position and 8 bytes of value until the end.
#include <cstring>
#include <vector>

#include "fuzzcommon.h"
#include "ime/dic.h"

namespace {

volatile uint32_t g_sink;

void touch(const DICENTRY* e) {
    uint32_t s = e->attr + e->eflags + e->packed;
    for (int i = 0; i < e->readlen; i++) s += static_cast<uint8_t>(e->reading[i]);
    for (int i = 0; i < e->wordlen; i++) s += static_cast<uint8_t>(e->word[i]);
    g_sink = g_sink + s;
}

void look_up(const IMEDIC* d) {
    for (const DICENTRY* e = d->byreading; e < d->byreading_end; e++) {
        touch(e);
        uint32_t b = dic_read_bucket(e->reading, e->readlen);
        const DICENTRY* end = dic_end_by_reading(d, b);
        for (const DICENTRY* r = dic_first_by_reading(d, b); r && r < end; r++) touch(r);
    }
    for (const DICENTRY* e = d->byword; e < d->byword_end; e++) {
        touch(e);
        uint32_t k = dic_word_key(e->word, e->wordlen);
        const DICENTRY* end = dic_end_by_word(d, k);
        for (const DICENTRY* r = dic_first_by_word(d, k); r && end && r < end; r++) touch(r);
    }
    for (uint32_t k = 0; k < DIC_WORDBUCKETS; k += 97) {
        const DICENTRY* end = dic_end_by_word(d, k);
        for (const DICENTRY* r = dic_first_by_word(d, k); r && end && r < end; r++) touch(r);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size < 2) return 0;
    size_t k = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    const uint8_t* text = data + 2;
    const uint8_t* rest = text + k;
    size_t nrest = size - 2 - k;
    std::string dic = fuzz::file_of("fz.ime", text, k);

    std::string cache;
    uint32_t n = nrest ? rest[0] % 64 : 0;
    uint8_t flags = nrest > 1 ? rest[1] : 0;
    cache.assign(DIC_TABLES + 48 * n, '\0');
    uint32_t head[8] = {DIC_MAGIC, DIC_VERSION, static_cast<uint32_t>(k), 0, 0, n, 0, 0};
    std::memcpy(cache.data(), head, sizeof head);
    size_t at = 2;
    if (flags & 1) {
        size_t cut = nrest > 2 ? rest[2] * size_t(8) : 0;
        at = 3;
        cache.resize(cache.size() - std::min(cut, cache.size() - 32));
    }
    for (; at + 11 <= nrest; at += 11) {
        size_t pos = (rest[at] | rest[at + 1] << 8 | rest[at + 2] << 16) % (cache.size() - 24) + 24;
        std::memcpy(cache.data() + pos, rest + at + 3, std::min<size_t>(8, cache.size() - pos));
    }
    fuzz::file_of("cache.tmp", reinterpret_cast<const uint8_t*>(cache.data()), cache.size());
    std::filesystem::rename(fuzz::root() + "/cache.tmp", fuzz::cfgdir() + "fz.idx");

    IMEDIC* d = dic_new(dic.c_str());
    if (d) {
        look_up(d);
        dic_delete(d);
    }
    return 0;
}
