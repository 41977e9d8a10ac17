#include "settings/cfgsys.h"

#include <atomic>
#include <mutex>
#include <cstring>
#include <string>

#include "text/fileutil.h"
#include "text/path.h"
#include "text/recfield.h"
#include "settings/cfg.h"
#include "settings/cfgbak.h"
#include "settings/cfgres.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/window.h"

namespace {

std::recursive_mutex g_lock;
std::atomic<int> g_showresult{0};

// Field-indexed reading: the line table keeps every line's field identifier.
void index_fields(HTEXT t) {
    t->ltheadids = 1;
    text_linetabinit(t);
}

// The record's fields follow one empty line. A byte-order mark, NUL bytes and more empty
// lines before them hide every field: they are cut, so the next save writes the proper form.
void repair_top(HTEXT t) {
    const int64_t i = cfg_top_junk(t);
    const char* p = text_len(t) > 0 ? text_contigat(t, 0) : nullptr;
    if (!p || i == text_len(t) || (i == 2 && p[0] == '\r' && p[1] == '\n') || (i == 1 && p[0] == '\n')) return;
    text_setcur(t, 0);
    text_delete(t, i);
    text_insbytes(t, "\r\n", 2);
    text_setcur(t, 0);
}

// The first line after the empty one is a field "NAME: value".
bool readable(HTEXT t) {
    const int64_t len = text_len(t);
    const char* p = len > 0 ? text_contigat(t, 0) : nullptr;
    if (!p) return true;
    int64_t i = 0;
    while (i < len && (p[i] == '\r' || p[i] == '\n')) i++;
    if (i == len) return true;
    int64_t name = i;
    while (i < len && p[i] > ' ' && p[i] < 0x7F && p[i] != ':') i++;
    return i > name && i < len && p[i] == ':';
}

}  // namespace

HTEXT cfg_sys_record() {
    std::lock_guard lk(g_lock);
    if (HTEXT cached = cfg_cache_get(CFGFILE_SYS)) return cached;
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (HTEXT path = cfg_file_path(CFGFILE_SYS, CFGFILE_SYS)) {
        if (text_loadfile(t, path, 0x3000) && text_len(t) > 0) {
            repair_top(t);
            if (!readable(t)) {
                // Not a record at all: kept aside, and the record starts anew.
                const std::string copy = cfg_copy_aside(text_cstr(path));
                text_clear(t);
                win_trace_show("%s", (cfg_u8("システム設定を読めませんでした。") + "\n" + cfg_copy_notice(copy)).c_str());
            }
        }
        text_free(path);
    }
    index_fields(t);
    cfg_cache_put(CFGFILE_SYS, t);
    return t;
}

int32_t cfg_sys_int(uint32_t key) {
    HTEXT rec = cfg_sys_record();
    int32_t v = rec ? rec_getint(rec, key) : 0;
    text_free(rec);
    return v;
}

HTEXT cfg_sys_folder(uint32_t key) {
    HTEXT rec = cfg_sys_record();
    const char* s = rec ? rec_gettext(rec, key) : nullptr;
    HTEXT p = s && *s ? text_newfield(s) : nullptr;
    text_free(rec);
    if (!p) return nullptr;
    path_end_sep(p, 0);
    if (file_is_dir(p)) return p;
    if (!file_stat(p, nullptr) && file_mkdir_all(p)) return p;
    text_free(p);
    return nullptr;
}

uint32_t cfg_sys_backupmode() { return static_cast<uint32_t>(cfg_sys_int(CFG_SYS_BACKUP)) & 0xF; }

int cfg_sys_showresult() { return g_showresult.load(); }

void cfg_sys_set_backupmode(uint32_t mode) {
    std::lock_guard lk(g_lock);
    HTEXT rec = cfg_sys_record();
    if (!rec) return;
    uint32_t old = static_cast<uint32_t>(rec_getint(rec, CFG_SYS_BACKUP));
    uint32_t v = (old & ~0xFu) | (mode & 0xF);
    if (!rec_has(rec, CFG_SYS_BACKUP) || v != old) rec_setint(rec, CFG_SYS_BACKUP, static_cast<int32_t>(v));
    text_saveifdirty(rec);
    text_free(rec);
}

void cfg_sys_set_showresult(int on) { g_showresult.store(on ? 1 : 0); }

void cfg_sys_set_bkfolder(const char* path) {
    std::lock_guard lk(g_lock);
    HTEXT rec = cfg_sys_record();
    if (!rec) return;
    if (path && *path) rec_settext(rec, CFG_SYS_BKFOLDER, path);
    else rec_delete(rec, CFG_SYS_BKFOLDER);
    text_saveifdirty(rec);
    text_free(rec);
}

void cfg_sys_reset() {
    std::lock_guard lk(g_lock);
    g_showresult.store(0);
    HTEXT t = text_new();
    if (!t) return;
    index_fields(t);
    cfg_cache_put(CFGFILE_SYS, t);
    text_free(t);
}

// ---- Input-method toggle modifier (key lists) ----

namespace {
std::atomic<uint32_t> g_imetoggle{0};
}  // namespace

uint32_t cfg_sys_imetoggle() { return g_imetoggle.load(); }

void cfg_sys_set_imetoggle(uint32_t mod) { g_imetoggle.store(mod & 0xFF); }
