// temporary: built by ime/dic (the dictionary file and its cache). A dictionary here is its
// text only, with no entry arrays, so lookups find nothing.
#include "base/fileutil.h"
#include "base/mem.h"
#include "ime/dic.h"
#include "text/load.h"
#include "text/text.h"

IMEDIC* dic_new(const void* path) {
    if (!path || !file_is_file(path)) return nullptr;
    auto* d = static_cast<IMEDIC*>(mem_zalloc(sizeof(IMEDIC)));
    HTEXT t = text_new();
    if (!d || !t || !text_load(t, path)) {
        text_free(t);
        mem_free(d);
        return nullptr;
    }
    d->text = t;
    return d;
}

void dic_free(IMEDIC* d, int keep) {
    if (!d) return;
    text_free(d->text);
    text_free(d->kanjitext);
    mem_free(d->kanjiindex);
    d->text = d->kanjitext = nullptr;
    d->kanjiindex = nullptr;
    if (!keep) *d = IMEDIC{};
}

void dic_delete(IMEDIC* d) {
    dic_free(d, 1);
    mem_free(d);
}

int dic_reload_if_changed(IMEDIC*) { return 0; }

uint32_t dic_word_key(const char* w, size_t len) {
    if (!w || !len || !w[0]) return 0;
    return uint32_t(uint8_t(w[0])) << 8 | (len > 1 ? uint8_t(w[1]) : 0u);
}

DICENTRY* dic_first_by_word(const IMEDIC*, uint32_t) { return nullptr; }
DICENTRY* dic_end_by_word(const IMEDIC*, uint32_t) { return nullptr; }
