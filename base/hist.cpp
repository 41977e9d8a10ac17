#include "base/hist.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/chr.h"
#include "base/fileutil.h"
#include "base/id.h"
#include "base/path.h"
#include "base/recfield.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"

namespace {

// A file of the configuration folder; "" when there is no folder.
std::string cfg_path(const std::string& file) {
    HTEXT cfg = cfg_folder_current();
    if (!cfg) return std::string();
    std::string p(text_cstr(cfg), size_t(text_len(cfg)));
    text_free(cfg);
    if (p.empty()) return p;
    if (p.back() != '/') p += '/';
    return p + file;
}

// "id", the identifier's name and the extension of the file's kind.
std::string list_path(uint32_t id, const char* ext = ".hst") {
    char name[16] = {};
    id_name(id, name);
    return cfg_path(std::string("id") + name + ext);
}

void delete_if_there(const std::string& p) {
    if (!p.empty() && file_stat(p.c_str(), nullptr)) file_delete(p.c_str());
}

// The saved search conditions keep their mode and flags; the strings searched for, which
// are stored with them, go with the histories.
void forget_search_history() {
    std::string path = cfg_path("idsearch.cfg");
    if (path.empty() || !file_stat(path.c_str(), nullptr)) return;
    HTEXT t = text_new();
    if (!t) return;
    if (text_loadfile(t, path.c_str(), TL_PLAIN | TL_WORK)) {
        std::string before(text_cstr(t), size_t(text_len(t)));
        static const uint32_t kept[] = {HIST_COND_MODE, HIST_COND_FLAGS};
        std::string value[2];
        bool has[2] = {};
        for (int i = 0; i < 2; i++) {
            int64_t n = 0;
            if (const char* v = rec_getraw(t, kept[i], &n)) {
                value[i].assign(v, size_t(n));
                has[i] = true;
            }
        }
        text_clear(t);
        for (int i = 0; i < 2; i++)
            if (has[i]) rec_setraw(t, kept[i], value[i].c_str());
        if (std::string_view(text_cstr(t), size_t(text_len(t))) != before) text_save(t);
    }
    text_free(t);
}

// The entry's line: a text's current line, a string up to its first line break.
std::string entry_line(const void* entry) {
    int64_t n = 0;
    const char* p = text_line(entry, &n);
    if (!p || n <= 0) return std::string();
    std::string_view s(p, size_t(n));
    size_t e = s.find_first_of("\r\n");
    return std::string(s.substr(0, e));
}

std::string_view first_field(std::string_view s) { return s.substr(0, s.find('\t')); }

bool ascii_lower_eq(unsigned char a, unsigned char b) {
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
    return a == b;
}

// Equal by whole characters: only single-byte ASCII letters fold, never a byte inside a
// double-byte or three-byte character. Both views lie in NUL-terminated storage, so the
// character length may look past a view's end; it is cut to the view.
bool nocase_eq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size();) {
        size_t k = std::min(size_t(std::max(chr_seqlen(a.data() + i, 0), 1)), a.size() - i);
        if (k == 1 ? !ascii_lower_eq(static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i]))
                   : a.compare(i, k, b, i, k) != 0)
            return false;
        i += k;
    }
    return true;
}

int64_t find_line(HTEXT list, std::string_view key, bool whole) {
    if (!list) return -1;
    const char* buf = text_cstr(list);
    size_t len = size_t(text_len(list));
    std::string_view all(buf, len);
    bool paths = list->histkind == int32_t(HIST_RECENTFILES);
    bool withcase = hist_is_string_list(list);
    size_t pos = 0;
    while (pos < len) {
        size_t nl = all.find('\n', pos);
        size_t end = nl == std::string_view::npos ? len : nl;
        size_t next = nl == std::string_view::npos ? len : nl + 1;
        if (end > pos && all[end - 1] == '\r') end--;
        std::string_view line = all.substr(pos, end - pos);
        if (paths) {
            if (line.size() == key.size() && path_ncmp_sep(std::string(line).c_str(), std::string(key).c_str(), key.size()) == 0)
                return int64_t(pos);
        } else {
            std::string_view cmp = whole ? line : first_field(line);
            if (withcase ? cmp == key : nocase_eq(cmp, key)) return int64_t(pos);
        }
        pos = next;
    }
    return -1;
}

void put_top(HTEXT list, std::string_view line) {
    std::string s(line);
    s += "\r\n";
    text_setcur(list, 0);
    text_insbytes(list, s.data(), int64_t(s.size()));
}

}  // namespace

int64_t hist_limit(uint32_t id) {
    if (id == HIST_SHORT) return 50;
    if (id == HIST_RECENTFILES) return 3000;
    return 300;
}

HTEXT hist_open(uint32_t id, uint32_t flags) {
    std::string path = list_path(id);
    if (path.empty()) return nullptr;
    HTEXT t = text_new();
    if (!t) return nullptr;
    int ok;
    if (flags & HO_NOLOAD) {
        // Named but not read, so a list emptied on purpose can still be written.
        ok = text_loadfile(t, path.c_str(), TL_NOOPEN | TL_MAYBEMISSING | TL_PLAIN | TL_WORK);
    } else {
        ok = text_loadfile(t, path.c_str(), TL_MAYBEMISSING | TL_PLAIN | TL_WORK | (flags & HO_CHANGE));
        if (ok && id == HIST_FILTERS && text_len(t) == 0) {
            text_insbytes(t, "*.txt\r\n*.c\r\n*.c;*.cpp;*.h\r\n", 27);
            text_setcur(t, 0);
        }
    }
    t->kind = 2;
    t->histkind = int32_t(id);
    t->histlist = 1;
    if (!ok) {
        text_free(t);
        return nullptr;
    }
    if (!(flags & (HO_CHANGE | HO_NOLOAD))) t->rdonly++;
    return t;
}

int64_t hist_find(HTEXT list, const void* entry, int whole) {
    if (!list || !entry) return -1;
    std::string key = entry_line(entry);
    return find_line(list, key, whole != 0);
}

int64_t hist_find_default(HTEXT list, const void* entry) { return hist_find(list, entry, 0); }

int hist_add_ex(HTEXT list, const void* entry, uint32_t flags) {
    if (!list || !entry || !text_editable(list)) return 0;
    std::string line = entry_line(entry);
    std::string key = (flags & HA_FIELD) ? std::string(first_field(line)) : line;
    // An empty entry would only push an empty line in front of every real one.
    if (key.empty()) return 0;
    int64_t at = find_line(list, key, flags & HA_WHOLE);
    std::string top;
    if (at < 0) {
        top = (flags & HA_FIELD) ? line : key;
    } else {
        int64_t next = text_nextlinelog(list, at);
        int64_t end = next < 0 ? text_len(list) : next;
        std::string_view all(text_cstr(list), size_t(text_len(list)));
        std::string_view old = all.substr(size_t(at), size_t(end - at));
        while (!old.empty() && (old.back() == '\n' || old.back() == '\r')) old.remove_suffix(1);
        // Without a field look-up the existing line keeps its extra fields.
        top = (flags & HA_FIELD) ? line : std::string(old);
        text_delrange(list, at, end);
    }
    put_top(list, top);
    if (list->histkind == int32_t(HIST_SEARCH)) hist_add_by_id(HIST_STRINGS, std::string(first_field(line)).c_str());
    return 1;
}

int hist_add(HTEXT list, const void* entry) { return hist_add_ex(list, entry, 0); }

int hist_add_by_id(uint32_t id, const void* entry) {
    std::string line = entry_line(entry);
    std::string key(first_field(line));
    if (key.empty()) return 0;
    HTEXT list = hist_open(id, HO_CHANGE);
    if (!list) return 0;
    int r = hist_add_ex(list, key.c_str(), 0);
    text_free(list);
    return r;
}

// A list opened for changing is written even when another holder kept it from taking
// its lock; a read-only list cannot have changed.
void hist_close(HTEXT list) {
    if (!list || list->rdonly || !list->hasname || !list->modified) return;
    hist_save(list);
}

int hist_save(HTEXT list) {
    if (!list || !list->modified) return 1;
    int64_t cut = text_lineoffset(list, hist_limit(uint32_t(list->histkind)));
    if (cut >= 0 && cut < text_len(list)) {
        text_setcur(list, cut);
        text_deltoend(list);
    }
    text_setcur(list, 0);
    return text_save(list);
}

void hist_record_file(const void* path) {
    if (!path) return;
    std::string line = entry_line(path);
    std::string file(first_field(line));
    if (file.empty()) return;
    const char* name = path_filename(file.c_str());
    if (path_ext_is(file.c_str(), ".hst") && name && (name[0] == 'i' || name[0] == 'I') &&
        (name[1] == 'd' || name[1] == 'D'))
        return;
    // Pages of the web cache carry their title after the path; there is no cache yet.
    hist_add_by_id(HIST_RECENTFILES, file.c_str());
    HTEXT dir = text_newstr(file.c_str());
    if (!dir) return;
    text_setcur(dir, 0);
    path_parent(dir);
    std::string d(text_cstr(dir), size_t(text_len(dir)));
    text_free(dir);
    if (!d.empty() && d != file) hist_add_by_id(HIST_RECENTFOLDERS, d.c_str());
}

void hist_erase_all() {
    HTEXT sys = cfg_sys_record();
    int32_t erase = sys ? rec_getint(sys, HIST_SETTING_ERASE) : 0;
    text_free(sys);
    if (!(erase & 1)) return;
    static const uint32_t lists[] = {HIST_SEARCH, HIST_STRINGS, HIST_RECENTFILES, HIST_RECENTFOLDERS,
                                     998399856,  627245903,    95297,            21886215};
    for (uint32_t id : lists) delete_if_there(list_path(id));
    delete_if_there(list_path(HIST_CLIPLOG, ".log"));
    forget_search_history();
}

int hist_is_string_list(HTEXT list) {
    return list && (list->histkind == int32_t(HIST_STRINGS) || list->histkind == int32_t(HIST_SEARCH));
}
