// The configuration folder, its file names, the start-up settings cache, base folders,
// folder references and the document folder.
#include "settings/cfg.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "base/id.h"
#include "text/textid.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "host/shell.h"
#include "settings/cfgsys.h"
#include "settings/foldercfg.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"

uint32_t cfg_program_flags = 0;

namespace {

std::recursive_mutex g_lock;
std::string g_folder;    // with a trailing "/"
HTEXT g_cache = nullptr;  // record of owned texts keyed by identifier

std::string take(HTEXT t) {
    int64_t n = 0;
    const char* p = text_fieldptr(t, &n);
    std::string s = p ? std::string(p, static_cast<size_t>(n)) : std::string();
    text_free(t);
    return s;
}

HTEXT text_of(const std::string& s) { return id_textofbytes(s.data(), int64_t(s.size())); }

// Makes every missing folder of the chain with mode 0700: the folder holds the history
// lists, the clipboard log and scrambled secret values.
void make_chain(const std::string& folder) {
    for (size_t i = 1; i <= folder.size(); i++) {
        if (i < folder.size() && folder[i] != '/') continue;
        std::string native = mac_nsstring(folder.substr(0, i).c_str());
        struct stat st;
        if (!native.empty() && stat(native.c_str(), &st) != 0) mkdir(native.c_str(), 0700);
    }
}

const char* extension_of(uint32_t kind) {
    switch (kind) {
    case CFGFILE_LOG: return ".log";
    case CFGFILE_HST: return ".hst";
    case CFGFILE_LST: return ".lst";
    case CFGFILE_CFG: return ".cfg";
    case CFGFILE_SYS: return ".sys";
    default: return "";
    }
}

// 1 when the folder's "mbx.cfg" holds a non-zero integer under 95297.
int marks_base(HTEXT folder) {
    HTEXT rec = mbx_cfg_load(folder);
    int on = rec && rec_getint(rec, CFG_KEY_BASE) != 0;
    text_free(rec);
    return on;
}

// New text: the base folder at or above the path, with a trailing separator; the
// configuration folder when none is found.
HTEXT base_of(const void* path) {
    int64_t n = 0;
    const char* p = path ? text_fieldptr(path, &n) : nullptr;
    if (p && n > 0) {
        HTEXT level = id_textofbytes(p, n);
        path_end_sep(level, 0);
        for (;;) {
            if (marks_base(level)) {
                path_end_sep(level, 1);
                return level;
            }
            int64_t before = text_len(level);
            if (!path_parent(level) || text_len(level) >= before) break;
        }
        text_free(level);
    }
    return cfg_folder_current();
}

HTEXT base_file_of(const void* path, uint32_t id) {
    HTEXT f = base_of(path);
    if (!f) return nullptr;
    char name[80];
    char idname[16];
    snprintf(name, sizeof name, "_i%s.mbf", id_name(id, idname));
    text_gotoend(f);
    path_join(f, name);
    return f;
}

}  // namespace

// ---- The folder and the file names ----

HTEXT cfg_folder(int) {
    std::lock_guard lk(g_lock);
    if (g_folder.empty()) {
        std::string support = take(mac_user_folder(MAC_FOLDER_SUPPORT));
        if (support.empty()) return nullptr;
        if (support.back() != '/') support += '/';
        g_folder = support + "vorevovo.config/";
        make_chain(g_folder);
    }
    return text_of(g_folder);
}

HTEXT cfg_folder_current() { return cfg_folder(cfg_program_flags & CFG_PF_USERCFG); }

HTEXT cfg_make_path(uint32_t id, uint32_t kind, int location) {
    HTEXT folder = cfg_folder(location);
    if (!folder) return nullptr;
    char name[80];
    char idname[16];
    snprintf(name, sizeof name, "id%s%s", id_name(id, idname), extension_of(kind));
    text_gotoend(folder);
    path_join(folder, name);
    text_rewind(folder);
    return folder;
}

HTEXT cfg_file_path(uint32_t id, uint32_t kind) {
    return cfg_make_path(id, kind, cfg_program_flags & CFG_PF_USERCFG);
}

HTEXT cfg_read_log(uint32_t id) {
    HTEXT path = cfg_file_path(id, CFGFILE_LOG);
    HTEXT t = text_new();
    if (t && path) text_loadfile(t, path, TL_MAYBEMISSING);
    text_free(path);
    return t;
}

// ---- The settings cache ----

HTEXT cfg_cache_get(uint32_t id) {
    std::lock_guard lk(g_lock);
    if ((cfg_program_flags & CFG_PF_CACHEOFF) || !g_cache) return nullptr;
    HTEXT h = rec_gethtext(g_cache, id);
    return h ? text_addref(h) : nullptr;
}

void cfg_cache_put(uint32_t id, HTEXT obj) {
    std::lock_guard lk(g_lock);
    if ((cfg_program_flags & CFG_PF_CACHEOFF) || !obj) return;
    if (!g_cache && !(g_cache = text_new())) return;
    rec_sethtext(g_cache, id, obj);
}

void cfg_cache_flush() {
    std::lock_guard lk(g_lock);
    if (!g_cache) return;
    if (HTEXT sys = rec_gethtext(g_cache, CFGFILE_SYS)) text_saveifdirty(sys);
    HTEXT c = g_cache;
    g_cache = nullptr;
    text_free(c);
}

void cfg_cache_off() {
    std::lock_guard lk(g_lock);
    cfg_program_flags |= CFG_PF_CACHEOFF;
    cfg_cache_flush();
}

// ---- Base folders and folder references ----

int cfg_set_path(HTEXT set, const void* path) { return set ? tobj_setstr(set, CFG_KEY_BOUNDPATH, path) : 0; }

HTEXT cfg_base_file(HTEXT set, uint32_t id) {
    return base_file_of(set ? tobj_getstr(set, CFG_KEY_BOUNDPATH) : nullptr, id);
}

// Walks from the path itself: binding the shared view-style set of the start-up cache to
// the path, as a set-based walk would, would move every other holder to the base file.
HTEXT cfg_base_folder(const void* path) {
    HTEXT f = base_of(path);
    if (f) path_end_sep(f, 0);
    return f;
}

const char* cfg_rec_boundpath(HTEXT obj) {
    if (!obj) return nullptr;
    const char* p = rec_gethdrtext(obj, CFG_KEY_BOUNDPATH);
    if (p && *p) return p;
    p = tobj_getstr(obj, CFG_KEY_BOUNDPATH);
    return p && *p ? p : nullptr;
}

HTEXT cfg_resolve_folderref(const void* base, const void* ref, int flags) {
    int64_t n = 0;
    const char* p = ref ? text_fieldptr(ref, &n) : nullptr;
    if (!p || n <= 0 || *p != '<') return nullptr;
    std::string f(p, static_cast<size_t>(n));
    RECID id{};
    rec_idparse(&id, f.c_str());
    if (!id.a && !id.b && !id.c && !id.d) return nullptr;
    if (!(flags & CFG_REF_NOPATH)) {
        size_t i = f.find_first_of(" \t");
        if (i != std::string::npos) i = f.find_first_not_of(' ', i);
        if (i != std::string::npos && f[i] == '"') {
            size_t j = f.find('"', i + 1);
            if (j != std::string::npos) {
                std::string folder = f.substr(i + 1, j - i - 1);
                if (!folder.empty() && mbx_folder_has_id(folder.c_str(), &id)) {
                    // Relative to the base as a folder, not to its last component.
                    HTEXT from = base ? text_newfield(base) : nullptr;
                    if (from) path_end_sep(from, 1);
                    std::string rel = take(path_relative(from, folder.c_str()));
                    text_free(from);
                    if (rel.compare(0, 2, "..") != 0) return text_of(folder);
                }
            }
        }
    }
    if (!(flags & CFG_REF_NOSEARCH)) return mbx_find_folder_by_id(base, &id);
    return nullptr;
}

// ---- The document folder ----

HTEXT cfg_doc_folder_get() {
    HTEXT rec = cfg_sys_record();
    const char* s = rec ? rec_gettext(rec, CFG_SYS_DOCFOLDER) : nullptr;
    HTEXT t = s && *s ? text_newfield(s) : nullptr;
    text_free(rec);
    return t;
}

HTEXT cfg_doc_folder() {
    HTEXT t = cfg_doc_folder_get();
    return t ? t : path_special_folder(0);
}

void cfg_cleanup() {
    std::lock_guard lk(g_lock);
    cfg_cache_flush();
    g_folder.clear();
}
