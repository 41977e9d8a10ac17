// Source analysis: the caches in the work folder, their staleness, the rebuild thread of the
// Japanese word lists and the C-family scanner.
#include <cstring>
#include <string>

#include "text/fileutil.h"
#include "text/path.h"
#include "text/winfile.h"
#include "text/workdir.h"
#include "host/msg.h"
#include "macro/cclist.h"
#include "markup/textstyle.h"
#include "settings/cfgres.h"
#include "smart/ana.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/statmsg.h"

std::atomic<HTHREAD> ana_thread_handle{0};
std::atomic<int> ana_thread_running{0};
std::atomic<uint32_t> ana_collect_started{0};
std::atomic<int> ana_collect_told{0};

namespace {

constexpr uint32_t kCacheLimit = 1000000;  // a cache above this size is never rebuilt

struct ANAREQ {
    std::string source;
    std::string cache;
    uint32_t kind;
    TEXTSTYLE* style;  // copies of the document's, moved into the loaded text
    HTEXT texttype;
};

bool stat_of(const char* path, FINDDATA* fd) { return path && *path && file_stat(path, fd); }

uint64_t time_of(const FILETIME& f) { return (uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime; }

// The source file as a fresh document text in the internal code with CR LF lines and its
// line table; null when it cannot be read.
HTEXT load_source(const char* path, bool japanese) {
    HTEXT t = text_newdoc();
    if (!t) return nullptr;
    if (!text_loadfile(t, path, 0)) {
        text_free(t);
        return nullptr;
    }
    tobj_command(t, TC_DECODE);
    tobj_command(t, TC_EOLREPAIR);
    if (japanese) t->ltattr = 1;
    return t;
}

HTEXT load_cache(const char* path) {
    HTEXT t = text_newdoc();
    if (!t) return nullptr;
    if (!text_loadfile(t, path, 0)) {
        text_free(t);
        return nullptr;
    }
    text_rewind(t);
    return t;
}

void save_to(HTEXT result, const std::string& cache) {
    text_saveas(result, cache.c_str());
    text_rewind(result);
}

void free_request(ANAREQ* r) {
    if (r->style) style_free(r->style);
    if (r->texttype) text_free(r->texttype);
    delete r;
}

// "qkcfg://anaerr.lst" names files the user keeps out of the analysis: a line or TAB field that
// is the file's path or its name.
bool skipped(HTEXT t) {
    if (!t->filename) return false;
    HTEXT list = text_new();
    if (!list) return false;
    bool found = false;
    if (text_loadfile(list, "qkcfg://anaerr.lst", TL_PLAIN | TL_WORK)) {
        tobj_command(list, TC_DECODE);
        const std::string all = text_string(list);
        const std::string path = t->filename, name = path_filename(t->filename);
        size_t a = 0;
        while (a <= all.size() && !found) {
            size_t b = all.find_first_of("\t\r\n", a);
            if (b == std::string::npos) b = all.size();
            std::string cell = all.substr(a, b - a);
            found = !cell.empty() && (cell == path || cell == name);
            a = b + 1;
        }
    }
    text_free(list);
    return found;
}

}  // namespace

std::vector<ANALINE> ana_lines(const std::string& all) {
    std::vector<ANALINE> v;
    size_t a = 0;
    while (a < all.size()) {
        size_t b = all.find('\n', a);
        size_t e = b == std::string::npos ? all.size() : b;
        size_t ce = (e > a && all[e - 1] == '\r') ? e - 1 : e;
        v.push_back({int64_t(a), all.substr(a, ce - a)});
        a = b == std::string::npos ? all.size() : b + 1;
    }
    return v;
}

std::string ana_cache_path(HTEXT t, int flags) {
    if (!t || !t->filename || !*t->filename) return {};
    HTEXT folder = getworkfolder(t, ANA_WORK_ID, 0);
    if (!folder) return {};
    std::string p = text_string(folder);
    text_free(folder);
    if (!p.empty() && p.back() != '/') p += '/';
    p += path_filename(t->filename);
    p += (flags & ANA_WORDLIST) ? ".aja" : ".ana";
    return p;
}

int ana_cache_stale(HTEXT t, const char* cache) {
    FINDDATA c{}, s{};
    if (!t || !stat_of(cache, &c) || !stat_of(t->filename, &s)) return 1;
    if (c.nFileSizeLow > kCacheLimit) return 0;
    return time_of(c.ftLastWriteTime) < time_of(s.ftLastWriteTime) ? 1 : 0;
}

int ana_cache_touch(const char* cache, const uint32_t* filetime) {
    if (!cache || !filetime) return 0;
    HANDLE h = file_open(cache, GENERIC_WRITE, FILE_SHARE_READ, nullptr);
    if (!h || h == INVALID_HANDLE_VALUE) return 0;
    FILETIME ft{filetime[0], filetime[1]};
    int ok = file_set_time(h, &ft);
    file_close(h);
    return ok ? 1 : 0;
}

HTEXT ana_scan_kind(HTEXT t, uint32_t kind) {
    switch (kind) {
    case ANA_KIND_JS: return ana_scan_js(t);
    case ANA_KIND_PHP: return ana_scan_php(t);
    case ANA_KIND_JAVA: return ana_scan_java(t);
    case ANA_KIND_CS: return ana_scan_cs(t);
    default: return ana_scan_c(t);
    }
}

HTEXT ana_scan_c(HTEXT t) {
    if (!t || skipped(t)) return nullptr;
    const uint32_t started = ana_collect_started.load();
    if (started && GetTickCount() - started > 1000 && !ana_collect_told.exchange(1))
        statmsg_printf("%s", cfg_u8("解析中...").c_str());
    HTEXT listing = cc_list_symbols(t);
    if (!listing) return nullptr;
    // Cache lines end with CR LF; the listing ends its lines with LF alone.
    const std::string lf = text_string(listing);
    std::string crlf;
    crlf.reserve(lf.size() + lf.size() / 16);
    for (size_t i = 0; i < lf.size(); i++) {
        if (lf[i] == '\n' && (i == 0 || lf[i - 1] != '\r')) crlf += '\r';
        crlf += lf[i];
    }
    text_empty0(listing);
    text_addbytes(listing, crlf.data(), int64_t(crlf.size()));
    text_rewind(listing);
    return listing;
}

void* ana_thread(void* arg) {
    ANAREQ* r = static_cast<ANAREQ*>(arg);
    ana_thread_handle.store(thr_self());
    const bool words = r->kind == ANA_KIND_WORDLIST;
    HTEXT t = load_source(r->source.c_str(), words);
    if (t) {
        if (words) {
            if (t->style) style_free(t->style);
            t->style = r->style;
            r->style = nullptr;
            if (t->texttype) text_free(t->texttype);
            t->texttype = r->texttype;
            r->texttype = nullptr;
            tobj_command(t, TC_RESTYLE);
        }
        text_linetabinit(t);
        text_rewind(t);
        HTEXT result = words ? ana_wordlist(t) : ana_scan_kind(t, r->kind);
        if (result) {
            save_to(result, r->cache);
            text_free(result);
        }
        text_free(t);
    }
    free_request(r);
    ana_thread_handle.store(0);
    ana_thread_running.store(0);
    return nullptr;
}

HTEXT ana_analyse_file(HTEXT t, int flags) {
    if (!t || !t->filename) return nullptr;
    if (path_ext_is(t->filename, ".api")) return text_addref(t);
    FINDDATA fd{};
    if (!stat_of(t->filename, &fd)) return nullptr;
    const std::string cache = ana_cache_path(t, flags);
    if (cache.empty()) return nullptr;
    HTEXT result = nullptr;
    if (!ana_cache_stale(t, cache.c_str())) {
        result = load_cache(cache.c_str());
    } else if (flags & ANA_WORDLIST) {
        result = load_cache(cache.c_str());
        // The running bit is taken before the thread starts and given back by the thread, so a
        // thread that ends before its starter has stored the handle cannot leave it set.
        if (!ana_thread_running.exchange(1)) {
            uint32_t ft[2];
            if (result && text_statfiletime(t, ft)) ana_cache_touch(cache.c_str(), ft);
            ANAREQ* r = new ANAREQ{t->filename, cache, ANA_KIND_WORDLIST, t->style ? style_copy(t->style) : nullptr,
                                   t->texttype ? text_dup(t->texttype) : nullptr};
            HTHREAD th = thr_create(ana_thread, r);
            if (th) {
                pthread_detach(th);
            } else {
                free_request(r);
                ana_thread_running.store(0);
            }
        }
    } else {
        HTEXT src = load_source(t->filename, false);
        if (src) {
            text_linetabinit(src);
            text_rewind(src);
            src->dockind = t->dockind;
            result = ana_scan_kind(src, t->dockind);
            text_free(src);
            if (result) {
                save_to(result, cache);
                text_freenames(result);
                result->filename = strdup(cache.c_str());
                result->hasname = 1;
            }
        }
    }
    if (result) {
        result->modified = 0;
        text_rewind(result);
    }
    return result;
}
