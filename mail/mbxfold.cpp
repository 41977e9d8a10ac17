// A mail folder's own files: its settings record "mbx.cfg", its log "mbx.log", the lock
// around maintenance, folder identities, the virtual folder's listing, the user's order of
// sub-folders ("mbxsort.cfg") and the monthly auto-remove.
#include "mail/mbxfold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <cstring>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "host/msg.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "mail/mbxlist.h"
#include "mail/mbxmsg.h"
#include "mail/mbxage.h"
#include "settings/cfg.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/statmsg.h"
#include "ui/window.h"

using namespace mbxi;

namespace {

std::string folder_of(HTEXT mbx) {
    if (MAILBOX* b = mbx_of(mbx)) return b->folder;
    return {};
}

std::string in_folder(const std::string& folder, const char* name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string parent_of(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t s = p.rfind('/');
    if (s == std::string::npos) return {};
    return s == 0 ? std::string("/") : p.substr(0, s);
}

std::string idform(const RECID& id) {
    char buf[REC_IDFORMLEN + 8];
    rec_idformat(&id, buf);
    return buf;
}

std::string line_path(HTEXT mbx, const std::string& line) {
    HTEXT p = mbx_line_path(mbx, line.c_str());
    std::string s = tstr(p);
    text_free(p);
    return s;
}

bool id_zero(const RECID& id) { return (id.a | id.b | id.c | id.d) == 0; }

bool virtual_root(const std::string& p, size_t* rest) {
    int len = 0;
    if (path_virtual_id(p.c_str(), &len) != MBX_VIRTUAL_ROOT) return false;
    if (rest) *rest = static_cast<size_t>(len);
    return true;
}

}  // namespace

// ---- Settings, log and lock ----

HTEXT mbx_cfg_of(HTEXT mbx) { return mbx_cfg_load(folder_of(mbx).c_str()); }

HTEXT mbx_log_load(HTEXT mbx) {
    HTEXT log = text_new();
    std::string f = folder_of(mbx);
    if (log && !f.empty()) {
        std::string p = in_folder(f, "mbx.log");
        if (fstat_of(native(p)).exists) text_loadfile(log, p.c_str(), 0);
    }
    return log;
}

int mbx_log_save(HTEXT mbx, HTEXT log) {
    std::string f = folder_of(mbx);
    if (!log || f.empty()) return 0;
    return text_saveas(log, in_folder(f, "mbx.log").c_str()) ? 1 : 0;
}

namespace {
void copy_fields(HTEXT from, HTEXT to) {
    for (uint32_t id : {561872u, 660548u}) {
        char* v = rec_getdup(from, id);
        if (v) rec_settext(to, id, v);
        free(v);
    }
}
}  // namespace

int mbx_log_save_fields(HTEXT mbx, HTEXT rec) {
    HTEXT log = mbx_log_load(mbx);
    if (!log || !rec) {
        text_free(log);
        return 0;
    }
    copy_fields(rec, log);
    const int ok = mbx_log_save(mbx, log);
    text_free(log);
    return ok ? 1 : 0;
}

int mbx_log_load_fields(HTEXT mbx, HTEXT rec) {
    HTEXT log = mbx_log_load(mbx);
    if (log && rec) copy_fields(log, rec);
    text_free(log);
    return 1;
}

HTEXT mbx_lock(HTEXT mbx) {
    std::string f = folder_of(mbx);
    if (f.empty()) return nullptr;
    HTEXT path = text_newf("%s%/%id.loc", f.c_str(), 65652175u);
    std::string ip = tstr(path);
    text_free(path);
    std::string n = native(ip);
    if (!fstat_of(n).exists) {
        int fd = ::open(n.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    HTEXT lock = text_new();
    // The loader falls back to an unlocked read when the lock is taken: that is no lock.
    if (!lock || !text_loadfile(lock, ip.c_str(), 1) || lock->nolock) {
        text_free(lock);
        win_trace("%s",
                  "\x8C\xBB\x8D\xDD\x82\xB1\x82\xCC\x91\x80\x8D\xEC\x82\xCD\x8E\xC0\x8D\x73\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
                  "\x82\xF1\x81\x42\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x8C\x6F\x82\xC1\x82\xC4\x82\xA9\x82\xE7\x82\xE0\x82\xA4"
                  "\x88\xEA\x93\x78\x8D\x73\x82\xC1\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42\n");
        statmsg_printf("%s", "\x8C\xBB\x8D\xDD\x82\xB1\x82\xCC\x91\x80\x8D\xEC\x82\xCD\x8E\xC0\x8D\x73\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1");
        return nullptr;
    }
    return lock;
}

// ---- Folder identities ----

// ---- Listings with the virtual folder ----

int mbx_path_stat(const void* path, FINDDATA* fd) {
    std::string p;
    if (path) {
        HTEXT t = text_newfield(path);
        p = tstr(t);
        text_free(t);
    }
    if (p.empty()) p = "/";
    size_t rest = 0;
    if (virtual_root(p, &rest)) {
        if (fd) {
            memset(fd, 0, sizeof *fd);
            if (rest >= p.size() || p.find_first_not_of("\\/", rest) == std::string::npos) fd->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        }
        return 1;
    }
    if (path_virtual_id(p.c_str(), nullptr)) return 1;
    return file_stat(p.c_str(), fd);
}

HANDLE mbx_find_first(MAILBOX* b, const void* path, FINDDATA* fd) {
    if (!path || !fd) return nullptr;
    HTEXT t = text_newfield(path);
    std::string p = tstr(t);
    text_free(t);
    size_t rest = 0;
    if (virtual_root(p, &rest)) {
        memset(fd, 0, sizeof *fd);
        const bool below = p.find_first_not_of("\\/", rest) != std::string::npos;
        if (below) {
            if (!b) return nullptr;
            HTEXT list = text_new();
            if (HTEXT lp = cfg_file_path(MBX_VIRTUAL_ROOT, 385616)) {
                text_loadfile(list, lp, 0x100);
                text_free(lp);
            }
            text_rewind(list);
            {
                std::lock_guard<std::recursive_mutex> g(*b->mutex);
                text_free(b->virtlist);
                b->virtlist = list;
            }
            if (!mbx_virtual_next(b, fd)) {
                std::lock_guard<std::recursive_mutex> g(*b->mutex);
                text_free(b->virtlist);
                b->virtlist = nullptr;
                return nullptr;
            }
        } else
            fd->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        if (b) b->virt |= 1;
        return reinterpret_cast<HANDLE>(1);
    }
    if (!b) return nullptr;
    return file_find_first(p.c_str(), fd);
}

int mbx_find_next(MAILBOX* b, HANDLE h, FINDDATA* fd) {
    if (!h || h == INVALID_HANDLE_VALUE || !fd) return 0;
    if (b && (b->virt & 1) && h == reinterpret_cast<HANDLE>(1)) {
        memset(fd, 0, sizeof *fd);
        return b->virtlist ? mbx_virtual_next(b, fd) : 0;
    }
    return file_find_next(h, fd);
}

int mbx_find_close(MAILBOX* b, HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE) return 0;
    if (h == reinterpret_cast<HANDLE>(1)) {
        if (b) {
            b->virt &= ~1;
            std::lock_guard<std::recursive_mutex> g(*b->mutex);
            text_free(b->virtlist);
            b->virtlist = nullptr;
        }
        return 1;
    }
    return file_find_close(h);
}

// ---- Folder order ----

namespace {

std::vector<std::string> sort_lines(const std::string& parent) {
    std::string bytes;
    read_all(native(in_folder(parent, "mbxsort.cfg")), &bytes);
    return split_lines(bytes);
}

intptr_t line_of_id(const std::vector<std::string>& v, const std::string& form) {
    for (size_t i = 0; i < v.size(); i++)
        if (v[i] == form) return static_cast<intptr_t>(i) + 1;
    return 0;
}

// The level of a list line: its first field in base 36.
int64_t level_of(const std::string& l) {
    uint64_t v = 0;
    const char* p = l.c_str();
    return rd36(p, p + std::min<size_t>(l.size(), 2), &v) ? static_cast<int64_t>(v) : 0;
}

intptr_t move_folder(HTEXT mbx, uint32_t op) {
    MAILBOX* b = mbx_of(mbx);
    if (!b || !mbx_all_loaded(mbx)) return 0;
    std::vector<std::string> list;
    for (int64_t i = 0, n = mbx_line_count(mbx); i < n; i++) list.push_back(mbx_line_at(mbx, i));
    // The entry is the caret's line.
    int64_t cur = text_getcur(mbx);
    std::string all = tstr(mbx);
    int64_t entry = static_cast<int64_t>(std::count(all.begin(), all.begin() + std::min<int64_t>(cur, static_cast<int64_t>(all.size())), '\n'));
    if (entry < 0 || entry >= static_cast<int64_t>(list.size())) return 0;
    const int64_t lev = level_of(list[static_cast<size_t>(entry)]);
    int64_t parent = -1;
    for (int64_t i = entry - 1; i >= 0; i--)
        if (level_of(list[static_cast<size_t>(i)]) < lev) {
            parent = i;
            break;
        }
    std::vector<int64_t> sibs, order;
    for (int64_t i = parent + 1; i < static_cast<int64_t>(list.size()); i++) {
        int64_t l = level_of(list[static_cast<size_t>(i)]);
        if (l < lev) break;
        if (l == lev) sibs.push_back(i);
    }
    size_t at = static_cast<size_t>(std::find(sibs.begin(), sibs.end(), entry) - sibs.begin());
    if (at >= sibs.size()) return 0;
    order = sibs;
    order.erase(order.begin() + static_cast<long>(at));
    size_t to = at;
    if (op == MBXCFG_UP) to = at ? at - 1 : 0;
    else if (op == MBXCFG_TOP) to = 0;
    else if (op == MBXCFG_DOWN) to = std::min(at + 1, order.size());
    else if (op == MBXCFG_BOTTOM) to = order.size();
    if (to == at) return 0;
    order.insert(order.begin() + static_cast<long>(to), entry);
    // Every sibling gets its line in the new order.
    std::string path0 = line_path(mbx, list[static_cast<size_t>(entry)]);
    const std::string par = parent_of(path0);
    std::string out;
    for (int64_t i : order) {
        RECID id{};
        mbx_folder_id(line_path(mbx, list[static_cast<size_t>(i)]).c_str(), &id);
        if (!id_zero(id)) out += idform(id) + "\n";
    }
    if (!write_replace(native(in_folder(par, "mbxsort.cfg")), out, -1, false)) return 0;
    std::string key = mbx_field(list[static_cast<size_t>(entry)], 3);
    mbx_reopen(b);
    mbx_set_target(b, key.c_str(), 0x101);
    return 1;
}

}  // namespace

intptr_t mbx_cfg(HTEXT mbx, const void* folder, uint32_t op) {
    if (!folder) return 0;
    HTEXT t = text_newfield(folder);
    std::string f = tstr(t);
    text_free(t);
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    RECID id{};
    mbx_folder_id(f.c_str(), &id);
    const std::string par = parent_of(f);
    if (id_zero(id) || par.empty() || !fstat_of(native(in_folder(par, "mbx.cfg"))).exists) return 0;
    switch (op) {
    case MBXCFG_LINE: return line_of_id(sort_lines(par), idform(id));
    case MBXCFG_LOAD: {
        HTEXT s = text_new();
        std::string bytes;
        read_all(native(in_folder(par, "mbxsort.cfg")), &bytes);
        if (s && !bytes.empty()) text_insert(s, bytes.data(), TI_BYTES | static_cast<uint32_t>(bytes.size()));
        return reinterpret_cast<intptr_t>(s);
    }
    case MBXCFG_UP:
    case MBXCFG_DOWN:
    case MBXCFG_TOP:
    case MBXCFG_BOTTOM: return move_folder(mbx, op);
    default: return 0;
    }
}

// ---- Monthly auto-remove ----

namespace {
std::mutex g_today_lock;
bool g_today_set = false;
SYSTEMTIME g_today{};

void today(SYSTEMTIME* st) {
    std::lock_guard<std::mutex> g(g_today_lock);
    if (g_today_set) *st = g_today;
    else GetLocalTime(st);
}
uint32_t today_packed() {
    SYSTEMTIME st{};
    {
        std::lock_guard<std::mutex> g(g_today_lock);
        if (!g_today_set) return time_nowpacked();
        st = g_today;
    }
    return time_pack(&st);
}
}  // namespace

void mbx_set_today(const SYSTEMTIME* st) {
    std::lock_guard<std::mutex> g(g_today_lock);
    g_today_set = st != nullptr;
    if (st) g_today = *st;
}

void mbx_today(SYSTEMTIME* st) { today(st); }
uint32_t mbx_today_packed() { return today_packed(); }

int mbx_before_this_month(uint32_t packed) {
    if (!packed) return 1;
    SYSTEMTIME d{}, now{};
    time_unpacklocal(&d, packed);
    today(&now);
    return d.wYear < now.wYear || (d.wYear == now.wYear && d.wMonth < now.wMonth) ? 1 : 0;
}

int mbx_auto_remove_run(MAILBOX* b) {
    if (!b || !b->owner) return 0;
    HTEXT lock = mbx_lock(b->owner);
    if (!lock) return 0;
    win_trace("\x83\x49\x81\x5B\x83\x67\x83\x8A\x83\x80\x81\x5B\x83\x75\x3A\x20%s\n", b->folder.c_str());
    mbx_age_walk(b->owner, 0x100, nullptr);
    text_free(lock);
    return 1;
}

int mbx_auto_remove(MAILBOX* b) {
    if (!b || b->kind != static_cast<int32_t>(MBXK_MAILBOX) || mbx_flag(b, MBB_PLAIN) || mbx_flag(b, MBB_NOSORT) || !b->owner)
        return 0;
    mbx_monthly(b);
    HTEXT log = mbx_log_load(b->owner);
    HTEXT cfg = mbx_cfg_of(b->owner);
    const uint32_t last = static_cast<uint32_t>(rec_getint(log, 6967352));
    const uint32_t seen = static_cast<uint32_t>(rec_getint(log, 919371));
    const uint32_t kept = static_cast<uint32_t>(rec_getint(log, 788594740));
    bool due = mbx_before_this_month(last);
    if (due && !rec_getint(cfg, 872640075)) due = seen && !mbx_before_this_month(seen);
    if (due) due = !mbx_before_this_month(kept);
    int ran = 0;
    if (due) {
        ran = mbx_auto_remove_run(b);
        rec_setint(log, 6967352, ran ? static_cast<int32_t>(today_packed()) : 0);
        mbx_log_save(b->owner, log);
    }
    text_free(log);
    text_free(cfg);
    return ran;
}
