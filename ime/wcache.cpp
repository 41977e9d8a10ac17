#include "ime/wcache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "text/fileutil.h"
#include "text/path.h"
#include "text/workdir.h"
#include "ime/ime.h"
#include "ime/comp.h"
#include "ime/imedic.h"
#include "ime/imeidle.h"
#include "text/text.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

// Texts that have a cache, for the periodic save.
std::mutex g_listmu;
std::vector<HTEXT> g_cached;

WCACHE*& slot(IMETEXTSTATE* st) { return st->wcache; }

bool excluded(HTEXT t) {
    if (!t->filename || !*t->filename) return false;
    const char* dot = path_ext(t->filename);
    if (!dot || *dot != '.') return false;
    return strcasecmp(dot + 1, "ime") == 0 || strcasecmp(dot + 1, "hst") == 0;
}

bool read_file(const std::string& native, std::vector<uint8_t>* out) {
    out->clear();
    FILE* f = fopen(native.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// Written beside the target and renamed over it, so a failed save leaves the old file whole.
bool write_file(const std::string& native, const void* p, size_t n) {
    std::string tmp = native + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = (n == 0 || fwrite(p, 1, n, f) == n);
    ok = (fclose(f) == 0) && ok;
    if (ok) ok = rename(tmp.c_str(), native.c_str()) == 0;
    if (!ok) unlink(tmp.c_str());
    return ok;
}

void load(WCACHE* c, const std::string& wci, const std::string& wcb) {
    std::vector<uint8_t> bytes;
    c->recs.clear();
    c->data.clear();
    if (!read_file(wci, &bytes) || bytes.empty()) return;
    if (bytes.size() % WCACHE_RECSIZE != 0) return;
    size_t n = bytes.size() / WCACHE_RECSIZE;
    c->recs.resize(n);
    // The file lists the most recent first; the vector keeps it last.
    for (size_t i = 0; i < n; i++) memcpy(&c->recs[n - 1 - i], bytes.data() + i * WCACHE_RECSIZE, WCACHE_RECSIZE);
    if (c->recs.back().tag != WCACHE_TAG) {
        c->recs.clear();
        return;
    }
    if (!read_file(wcb, &c->data)) {
        c->data.clear();
        c->recs.clear();
    }
}

}  // namespace

WCACHE* wcache_get(HTEXT t, int create) {
    if (!t) return nullptr;
    TextLocked lk(t);
    ime_module_init();
    thr_lock(&ime_mutex);
    IMETEXTSTATE* st = ime_text_state(t, create == 0 || create == 128);
    WCACHE* c = st ? slot(st) : nullptr;
    bool made = false;
    if (!c && st && (create == 0 || create == 128) && !excluded(t)) {
        c = new WCACHE();
        c->changed = false;
        slot(st) = c;
        made = true;
    }
    thr_unlock(&ime_mutex);
    if (made) {
        {
            std::lock_guard<std::mutex> g(g_listmu);
            g_cached.push_back(t);
        }
        wcache_io(t, 0);
    }
    return c;
}

int wcache_io(HTEXT t, int mode) {
    if (!t) return 1;
    TextLocked lk(t);
    WCACHE* c = wcache_get(t, 1);
    if (!c || !t->filename || !*t->filename) return 1;
    std::string doc = file_native_utf8(t->filename);
    struct stat sb;
    if (doc.empty() || stat(doc.c_str(), &sb) != 0) return 1;
    HTEXT folder = getworkfolder(t, WORKDIR_ID, 0);
    if (!folder) return 0;
    std::string base(text_cstr(folder), size_t(text_len(folder)));
    text_free(folder);
    base += path_filename(t->filename);
    std::string wci = file_native_utf8((base + ".wci").c_str());
    std::string wcb = file_native_utf8((base + ".wcb").c_str());
    if (wci.empty() || wcb.empty()) return 0;
    switch (mode) {
    case 0:
        load(c, wci, wcb);
        c->changed = false;
        return 1;
    case 1: {
        std::vector<uint8_t> bytes(c->recs.size() * WCACHE_RECSIZE);
        for (size_t i = 0, n = c->recs.size(); i < n; i++)
            memcpy(bytes.data() + i * WCACHE_RECSIZE, &c->recs[n - 1 - i], WCACHE_RECSIZE);
        // The data first: an index must never point into data it was not written with.
        bool b = write_file(wcb, c->data.data(), c->data.size());
        bool a = b && write_file(wci, bytes.data(), bytes.size());
        if (a && b) c->changed = false;
        return a && b ? 1 : 0;
    }
    case 2:
        load(c, wci, wcb);
        c->recs.clear();
        c->data.clear();
        c->changed = true;
        return 1;
    default: return 1;
    }
}

int wcache_save(HTEXT t) { return wcache_io(t, 1); }

void wcache_free(HTEXT t) {
    if (!t) return;
    TextLocked lk(t);
    ime_module_init();
    thr_lock(&ime_mutex);
    IMETEXTSTATE* st = ime_text_state(t, 0);
    WCACHE* c = st ? slot(st) : nullptr;
    if (st) slot(st) = nullptr;
    thr_unlock(&ime_mutex);
    if (!c) return;
    delete c;
    std::lock_guard<std::mutex> g(g_listmu);
    g_cached.erase(std::remove(g_cached.begin(), g_cached.end(), t), g_cached.end());
}

void ime_save_changed() {
    ime_apply_options();
    HVIEW v = win_focus_view();
    int64_t cs = 0, cl = 0;
    if (v && v->imemode && ime_view_composition(v, &cs, &cl) && cl > 0) return;
    // The list stays locked so that no text of it is freed meanwhile; a text that another
    // thread holds is saved on a later tick (freeing takes the text's lock before the list's).
    std::lock_guard<std::mutex> g(g_listmu);
    for (HTEXT t : g_cached) {
        if (t->mutex && pthread_mutex_trylock(t->mutex) != 0) continue;
        WCACHE* c = wcache_get(t, 1);
        if (c && c->changed) wcache_io(t, 1);
        if (t->mutex) thr_unlock(t->mutex);
    }
}
