// The mailbox object and the mailbox text: configuring a box from its path, the month list
// and the per-file rebuild of the list, the list update, timers and the text's messages.
#include "mail/mbx.h"
#include "mail/fileritem.h"
#include "mail/webitem.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text/fileutil.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/caret.h"
#include "edit/caretdate.h"
#include "edit/caretscroll.h"
#include "edit/vcmd.h"
#include "host/gdi.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "mail/mbxage.h"
#include "mail/mbxfold.h"
#include "mail/mbximport.h"
#include "mail/mbxint.h"
#include "mail/mbxline.h"
#include "mail/mbxlist.h"
#include "mail/mbxmsg.h"
#include "markup/cond.h"
#include "text/load.h"
#include "text/save.h"
#include "text/search.h"
#include "text/sort.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/geom.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"

using namespace mbxi;

int mbx_index_bytes(MAILBOX* box, const std::string& ip, std::string* idx, uint32_t* out);


namespace {

std::recursive_mutex* g_mutex = nullptr;  // the global mailbox mutex
const uint16_t kClass[] = {'M', 'B', 'X', 0};

std::vector<std::string> fl_get(MAILBOX* b) { return b->files ? split_lines(tstr(b->files)) : std::vector<std::string>(); }
void fl_put(MAILBOX* b, const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += l + "\r\n";
    set_text(b->files, s);
}

std::string list_str(MAILBOX* b) { return tstr(b->list); }

bool is_mailfolder(const MAILBOX* b) { return b->kind == static_cast<int32_t>(MBXK_MAILBOX); }

std::string box_prefix(uint32_t box, uint32_t fileno) { return b36(box, 3) + " " + b36(fileno, 4) + " "; }

// Removes the list lines whose characters 4 to 12 match the prefix (all of the box with a
// 4-character prefix).
bool remove_lines(MAILBOX* b, const std::string& prefix) {
    if (!b->list) return true;
    std::string s = list_str(b), o;
    o.reserve(s.size());
    size_t i = 0;
    bool any = false;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        size_t next = e == std::string::npos ? s.size() : e + 1;
        if (next - i > 3 + prefix.size() && s.compare(i + 3, prefix.size(), prefix) == 0) any = true;
        else o.append(s, i, next - i);
        i = next;
    }
    if (any) set_text(b->list, o);
    return true;
}

void append_list(MAILBOX* b, const std::string& lines) {
    if (!b->list || lines.empty()) return;
    int64_t cur = text_getcur(b->list);
    text_gotoend(b->list);
    text_insert(b->list, lines.data(), TI_BYTES | static_cast<uint32_t>(lines.size()));
    text_setcur(b->list, cur);
}

int32_t list_mods(MAILBOX* b) { return b->list ? static_cast<int32_t>(b->list->modcount) : 0; }

}  // namespace

std::recursive_mutex* mbx_global_mutex() { return g_mutex; }

// ---- Flags ----

int mbx_flag(const MAILBOX* b, int bit) { return b && (b->flags.load() >> bit & 1) ? 1 : 0; }
void mbx_flag_set(MAILBOX* b, int bit, int on) {
    if (!b) return;
    if (on) b->flags.fetch_or(uint64_t(1) << bit);
    else b->flags.fetch_and(~(uint64_t(1) << bit));
}

// ---- Boxes ----

MAILBOX* mbx_of(HTEXT t) {
    return t && t->proc == mbx_text_proc && t->procdata ? static_cast<MAILBOX*>(t->procdata) : nullptr;
}
MAILBOX* mbx_root(MAILBOX* b) { return b && b->parent ? b->parent : b; }

// The sub-box list is read by the workers too (box numbers): it changes under the global
// mailbox mutex.
int mbx_box_count(MAILBOX* b) {
    MAILBOX* r = mbx_root(b);
    std::lock_guard<std::recursive_mutex> g(*g_mutex);
    if (!r || !r->subboxes) return 1;
    return static_cast<int>(text_linecount(r->subboxes)) + 1;
}

MAILBOX* mbx_box(MAILBOX* b, int n) {
    MAILBOX* r = mbx_root(b);
    if (!r) return nullptr;
    if (n == 0) return r;
    std::lock_guard<std::recursive_mutex> g(*g_mutex);
    if (!r->subboxes || n < 0) return nullptr;
    std::vector<std::string> v = split_lines(tstr(r->subboxes));
    if (n > static_cast<int>(v.size())) return nullptr;
    const char* p = v[static_cast<size_t>(n) - 1].c_str();
    const char* end = p + strlen(p);
    uint64_t a = 0;
    if (!rd36(p, end, &a) || !a) return nullptr;
    return reinterpret_cast<MAILBOX*>(a);
}

int mbx_box_number(MAILBOX* b) {
    MAILBOX* r = mbx_root(b);
    if (!b || b == r) return 0;
    std::lock_guard<std::recursive_mutex> g(*g_mutex);
    if (!r->subboxes) return 0;
    std::vector<std::string> v = split_lines(tstr(r->subboxes));
    std::string me = b36(reinterpret_cast<uint64_t>(b));
    for (size_t i = 0; i < v.size(); i++)
        if (v[i] == me) return static_cast<int>(i) + 1;
    return 0;
}

void mbx_notify(MAILBOX* b, uint32_t event, intptr_t data) {
    if (!b || (b->state & 1) || !b->notifywnd) return;
    PostMessage(b->notifywnd, WM_MBXNOTIFY, event, data);
}

void mbx_register_class() {
    if (mac_find_class(kClass)) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = mbx_wndproc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
}

MAILBOX* mbx_alloc(MAILBOX* parent, int options) {
    MAILBOX* b = new MAILBOX{};
    if (!g_mutex) g_mutex = new std::recursive_mutex;
    b->mutex = new std::recursive_mutex;
    b->viewkind = static_cast<int32_t>(MBXSORT_DEFAULT);
    b->yearsback = 3;
    b->yearsahead = 1;
    if (parent) {
        b->parent = parent;
        b->list = parent->list;
        b->owner = parent->owner;
        return b;
    }
    mbx_register_class();
    if (!(options & 1)) {
        b->wnd = CreateWindowEx(0, kClass, nullptr, 0x40000000, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr);
        if (b->wnd) SetWindowLongPtr(b->wnd, 0, reinterpret_cast<int64_t>(b));
    }
    return b;
}

void mbx_set_target(MAILBOX* b, const char* target, uint32_t kind) {
    if (!b) return;
    if (target) {
        b->target = target;
        b->hastarget = true;
        b->targetkind = static_cast<uint8_t>(kind & 0xFF);
        b->targetflags = (kind & 0x100) ? 1 : 0;
        b->targettick = GetTickCount();
    } else {
        b->target.clear();
        b->hastarget = false;
        b->targetkind = 0;
        b->targetflags = 0;
    }
}

// ---- Configuration ----

int mbx_configure(MAILBOX* b, int mode) {
    if (!b) return 0;
    b->folder = b->path;
    if (!mbx_flag(b, MBB_KEEPFILTER)) {
        b->filter.clear();
        b->hasfilter = false;
    }
    uint32_t kind = b->folder.empty() ? MBXK_FOLDER : path_kind(b->folder.c_str());
    if (kind == MBXK_MAILBOX && mbx_flag(b, MBB_PLAIN)) kind = MBXK_FOLDER;
    const std::string name = b->folder.substr(b->folder.rfind('/') == std::string::npos ? 0 : b->folder.rfind('/') + 1);
    b->sendbox = 0;
    bool sbx = name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".sbx") == 0;
    if (sbx || kind == MBXK_NONE) kind = MBXK_PATTERN;
    if (kind == MBXK_PATTERN && !b->folder.empty()) {
        b->filter = name;
        b->hasfilter = true;
        if (sbx) b->sendbox = static_cast<int32_t>(id_ofstr(name.c_str()));
        size_t slash = b->folder.rfind('/');
        b->folder = slash == std::string::npos ? std::string() : b->folder.substr(0, slash);
        kind = b->folder.empty() ? MBXK_FOLDER : path_kind(b->folder.c_str());
    }
    b->kind = static_cast<int32_t>(kind);
    if (is_mailfolder(b)) {
        HTEXT cfg = mbx_cfg_load(b->folder.c_str());
        b->boxkind = static_cast<int32_t>(rec_getidval(cfg, 1888));
        mbx_flag_set(b, 32, rec_getint(cfg, 95297) != 0);
        b->viewkind = static_cast<int32_t>(rec_getidval(cfg, MBXP_SORT));
        if (!b->viewkind) b->viewkind = static_cast<int32_t>(MBXSORT_DEFAULT);
        MAILBOX* r = mbx_root(b);
        r->opts &= ~4;
        int level = static_cast<int>(b->flags.load() >> 30 & 3);
        if (!level) {
            if (mbx_flag(b, MBB_SPECIAL)) r->opts &= ~2;
            else if (rec_getint(cfg, 811933948)) r->opts |= 2;
            else r->opts &= ~2;
            if (!mbx_flag(b, MBB_SPECIAL) && rec_getint(cfg, 6967352)) r->opts |= 4;
        } else if (!(level & 2)) r->opts |= 2;
        b->yearsback = rec_getint(cfg, 42225652);
        b->yearsahead = rec_getint(cfg, 42225653);
        if (!b->yearsback) b->yearsback = 3;
        if (!b->yearsahead) b->yearsahead = 1;
        if (mbx_flag(b, MBB_SPECIAL)) b->yearsback = 3, b->yearsahead = 1;
        text_free(cfg);
    }
    if (mode != 1) {
        if (!b->files) b->files = text_new();
        mbx_monthly(b);
        mbx_scan_months(b);
    }
    if (!b->parent) {
        if (b->wnd) {
            SetTimer(b->wnd, 99, 100);
            SetTimer(b->wnd, 98, 10);
            SendMessage(b->wnd, WM_TIMER, 99, 0);
            SetTimer(b->wnd, 97, 100000);
        } else {
            mbx_timer(b, 99);
            mbx_timer(b, 98);
        }
    }
    if (mode != 1) mbx_notify(b, MBXN_OPENED, reinterpret_cast<intptr_t>(b->owner));
    return 1;
}

// ---- Month list ----

int64_t mbx_filelist_add(MAILBOX* b, const char* name, uint32_t flags) {
    if (!b || !b->files || !name) return 0;
    std::vector<std::string> v = fl_get(b);
    for (size_t i = 0; i < v.size(); i++)
        if (!v[i].empty() && mbx_field(v[i], 1) == name) return static_cast<int64_t>(i) + 1;
    if (flags & 1) return 0;
    std::string l = std::string(name) + "\t" + ((flags & 2) ? "2" : "0") + "\t\t";
    size_t at = v.size();
    if (b->freelines > 0)
        for (size_t i = 0; i < v.size(); i++)
            if (v[i].empty()) {
                at = i;
                b->freelines--;
                break;
            }
    if (at == v.size()) v.push_back(l);
    else v[at] = l;
    fl_put(b, v);
    return static_cast<int64_t>(at) + 1;
}

namespace {

// Names of the folder's entries that start with prefix, of message-file extensions,
// newest name first.
std::vector<std::string> month_names(const std::string& nfolder, const std::string& prefix, bool own_items) {
    std::vector<std::string> out;
    DIR* d = opendir(nfolder.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.empty() || n[0] == '.') {
            if (!n.empty() && n != "." && n != "..") drop_leftover(nfolder, n);
            continue;
        }
        if (n.compare(0, prefix.size(), prefix) != 0 || n.size() < 4) continue;
        const char* ext = n.c_str() + n.size() - 4;
        if (strcasecmp(ext, ".mbx") != 0 && strcasecmp(ext, ".mbf") != 0) continue;
        if (own_items && strcasecmp(ext, ".mbf") != 0) continue;
        struct stat st;
        if (::stat((nfolder + "/" + n).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        out.push_back(n);
    }
    closedir(d);
    std::sort(out.rbegin(), out.rend());
    return out;
}

}  // namespace

int mbx_scan_month(MAILBOX* b, int year, int month) {
    if (!b || !b->files) return 0;
    std::string prefix = b36(static_cast<uint64_t>(std::max(0, year - 2000)), 2) + b36(static_cast<uint64_t>(month), 1);
    bool ordinary = !(b->flags.load() >> 30 & 3);
    for (const std::string& n : month_names(native(b->folder), prefix, false)) {
        if (ordinary && mbx_is_dfile(n.c_str())) continue;
        mbx_filelist_add(b, n.c_str(), 0);
    }
    return 1;
}

int mbx_scan_own_files(MAILBOX* b) {
    if (!b || !b->files || !(b->flags.load() >> 30 & 3)) return 0;
    for (const std::string& n : month_names(native(b->folder), "_", true)) mbx_filelist_add(b, n.c_str(), 0);
    return 1;
}

int mbx_scan_months(MAILBOX* b) {
    if (!b || !b->files || !is_mailfolder(b)) return 0;
    if (mbx_flag(b, MBB_SUBDIRS_WAS) && !mbx_flag(b, MBB_SUBDIRS)) {
        std::vector<std::string> v = fl_get(b);
        for (std::string& l : v)
            if (mbx_field(l, 2) == "2") set_field(&l, 3, "0 0 0 0");
        fl_put(b, v);
    }
    mbx_flag_set(b, MBB_SUBDIRS_WAS, mbx_flag(b, MBB_SUBDIRS));
    if (mbx_flag(b, MBB_SUBDIRS)) {
        // Sub-folders listed as entries of the list; "." would be the folder itself.
        if (DIR* d = opendir(native(b->folder).c_str())) {
            std::vector<std::string> subs;
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n == "." || (n == ".." && b->parent)) continue;
                struct stat st {};
                if (stat((native(b->folder) + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subs.push_back(n);
            }
            closedir(d);
            std::sort(subs.begin(), subs.end());
            for (const std::string& n : subs) mbx_filelist_add(b, n.c_str(), 2);
        }
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    int cy = now.wYear, cm = now.wMonth;
    b->firstyear = std::max(2000, cy - b->yearsback);
    b->lastyear = std::max(2000, cy + b->yearsahead);
    if (mbx_root(b)->opts & 2) {
        for (int y = b->lastyear; y > cy; y--)
            for (int m = 12; m >= 1; m--) mbx_scan_month(b, y, m);
        for (int m = 12; m >= cm; m--) mbx_scan_month(b, cy, m);
        if (cm == 1) {
            if (cy > 2000) mbx_scan_month(b, cy - 1, 12);
        } else mbx_scan_month(b, cy, cm - 1);
    } else {
        for (int y = b->lastyear; y >= b->firstyear; y--)
            for (int m = 12; m >= 1; m--) mbx_scan_month(b, y, m);
        if (b->lastyear == cy && cm == 12) mbx_scan_month(b, cy + 1, 1);
        if (b->firstyear == cy && cm == 1 && cy > 2000)
            for (int m = 12; m >= 1; m--) mbx_scan_month(b, cy - 1, m);
    }
    mbx_scan_own_files(b);
    mbx_dir_check(b, 0);
    return 1;
}

int mbx_filesig_set(HTEXT files, int64_t line, const FINDDATA* fd) {
    if (!files) return 0;
    std::vector<std::string> v = split_lines(tstr(files));
    if (line < 1 || line > static_cast<int64_t>(v.size())) return 0;
    std::string sig = fd ? b36(fd->nFileSizeLow) + " " + b36(fd->ftLastWriteTime.dwHighDateTime) + " " +
                               b36(fd->ftLastWriteTime.dwLowDateTime) + " " + b36(fd->dwFileAttributes)
                         : std::string("0 0 0 0");
    set_field(&v[static_cast<size_t>(line) - 1], 3, sig);
    std::string s;
    for (const std::string& l : v) s += l + "\r\n";
    set_text(files, s);
    return 1;
}

int mbx_remove_file_lines(MAILBOX* b, int64_t fileno) {
    if (!b) return 0;
    return remove_lines(b, box_prefix(static_cast<uint32_t>(mbx_box_number(b)), static_cast<uint32_t>(fileno))) ? 1 : 0;
}

namespace {

// Keeps the index lines a send box or a search lets through; hit sub-lines follow their
// message when hits are listed.
std::string filter_lines(MAILBOX* b, const std::string& lines, const std::string& path) {
    std::string bytes;
    if (b->hassearch || b->matcher) read_all(native(path), &bytes);
    HTEXT loaded = nullptr;
    std::string out;
    for (const std::string& l : split_lines(lines)) {
        MBXENTRY e{};
        if (!mbx_entry_get(nullptr, l.c_str(), &e)) continue;
        if (b->sendbox) {
            uint32_t need = b->sendbox == 893452 ? uint32_t(MBXF_SEND) : b->sendbox == 893468 ? uint32_t(MBXF_SENT) : 0u;
            if (!need || !(e.flags & need)) continue;
        }
        std::vector<std::pair<int64_t, int64_t>> hits;  // offset in the file, length
        if (b->matcher) {
            if (e.end > static_cast<int64_t>(bytes.size()) || e.start > e.end) continue;
            if (!loaded) {
                loaded = text_new();
                if (loaded && !bytes.empty()) text_insert(loaded, bytes.data(), TI_BYTES | static_cast<uint32_t>(bytes.size()));
                if (loaded) text_movegap(loaded, -1);
            }
            if (!loaded) continue;
            if (b->selectonly) {
                // Only whether it matches: the whole message as one paragraph.
                if (!search_match_para(b->matcher, loaded, e.start, e.end)) continue;
            } else {
                // Every matching line of the message is a hit, the line without its break.
                text_setcur(loaded, e.start);
                uint32_t how = SRCH_ATSTART | SRCH_COUNTED;
                for (int64_t ml; (ml = search_match_next(b->matcher, loaded, how, e.end)) > 0; how = SRCH_COUNTED) {
                    const int64_t at = text_getcur(loaded);
                    int64_t n = std::min(ml, e.end - at);
                    while (n > 0 && (bytes[static_cast<size_t>(at + n - 1)] == '\n' || bytes[static_cast<size_t>(at + n - 1)] == '\r')) n--;
                    hits.push_back({at, n});
                }
                if (hits.empty()) continue;
            }
        } else if (b->hassearch && !b->search.empty()) {
            if (e.end > static_cast<int64_t>(bytes.size()) || e.start > e.end) continue;
            for (int64_t at = e.start; at < e.end;) {
                const void* h = memmem(bytes.data() + at, static_cast<size_t>(e.end - at), b->search.data(), b->search.size());
                if (!h || static_cast<const char*>(h) - bytes.data() + static_cast<int64_t>(b->search.size()) > e.end) break;
                int64_t p = static_cast<const char*>(h) - bytes.data();
                hits.push_back({p, static_cast<int64_t>(b->search.size())});
                at = p + static_cast<int64_t>(std::max<size_t>(1, b->search.size()));
            }
            if (hits.empty()) continue;
        }
        std::string line = l;
        if (mbx_flag(b, MBB_TITLE)) {
            size_t i = 0;
            for (int f = 1; f < 8 && i != std::string::npos; f++) i = line.find('\t', i) == std::string::npos ? std::string::npos : line.find('\t', i) + 1;
            if (i != std::string::npos) line += "\t" + line.substr(i);
        }
        out += line + "\r\n";
        if (b->selectonly) continue;
        for (auto [p, hitlen] : hits) {
            if (p < e.body) continue;
            std::string f2 = mbx_field(l, 2);
            size_t sp = f2.find(' ', 4);
            sp = sp == std::string::npos ? f2.size() : f2.find(' ', sp + 1);
            std::string rest = sp == std::string::npos ? std::string() : f2.substr(sp);
            std::string sub = "02\t" + f2.substr(0, 8) + " " + b36(e.flags | MBXF_HIT) + rest + "\t" + mbx_field(l, 3) + "\t" +
                              mbx_field(l, 4) + "\t" + mbx_field(l, 5) + "\t(" + std::to_string(p - e.body) + ":" +
                              std::to_string(hitlen) + ")\t" + mbx_field(l, 7) + "\t" + mbx_field(l, 8);
            out += sub + "\r\n";
        }
    }
    text_free(loaded);
    return out;
}

}  // namespace

int mbx_index_rebuild(MAILBOX* b, int64_t fileno, uint32_t flags) {
    if (!b || !b->files) return 0;
    mbx_flag_set(b, MBB_IDXCHANGED, 0);
    std::vector<std::string> v = fl_get(b);
    if (fileno < 1 || fileno > static_cast<int64_t>(v.size()) || v[static_cast<size_t>(fileno) - 1].empty()) return 0;
    std::string& fl = v[static_cast<size_t>(fileno) - 1];
    const std::string name = mbx_field(fl, 1);
    const std::string path = b->folder + "/" + name;
    const bool defer = !(flags & 1) && mbx_flag(b, MBB_DEFER);
    FINDDATA fd{};
    if (!mbx_file_stat(b, path.c_str(), &fd)) {
        if (flags & 2) return 1;
        mbx_remove_file_lines(b, fileno);
        fl.clear();
        b->freelines++;
        fl_put(b, v);
        mbx_flag_set(b, MBB_IDXCHANGED, 1);
        return 0;
    }
    const std::string sig = mbx_field(fl, 3);
    const char* sp = sig.c_str();
    const char* se = sp + sig.size();
    uint64_t ssize = 0, shigh = 0, slow = 0;
    bool listed = !sig.empty() && isalnum(static_cast<unsigned char>(sig[0]));
    if (listed) {
        rd36(sp, se, &ssize);
        while (sp < se && *sp == ' ') sp++;
        rd36(sp, se, &shigh);
        while (sp < se && *sp == ' ') sp++;
        rd36(sp, se, &slow);
    }
    bool changed = !listed || ssize != fd.nFileSizeLow || shigh != fd.ftLastWriteTime.dwHighDateTime ||
                   slow != fd.ftLastWriteTime.dwLowDateTime;
    const bool msgfile = mbx_field(fl, 2) != "2";
    if (!changed && msgfile && !mbx_flag(b, MBB_NOIDXTEST)) {
        changed = !fstat_of(native(idx_of(path))).exists;
    }
    mbx_flag_set(b, MBB_IDXCHANGED, changed);
    if (!changed) return 0;
    if (flags & 2) return 1;
    mbx_flag_set(b, MBB_NOIDXTEST, 0);
    if (defer) {
        mbx_flag_set(b, MBB_DEFERRED, 1);
        return 0;
    }
    const bool waslisted = listed && (shigh || slow);
    std::string counts;
    if (!msgfile) {
        mbx_remove_file_lines(b, fileno);
        if (mbx_flag(b, MBB_SUBDIRS)) {
            const uint64_t boxno = static_cast<uint64_t>(mbx_box_number(b));
            append_list(b, "01\t" + b36(boxno, 3) + " " + b36(static_cast<uint64_t>(fileno), 4) + " 2 0 0 0 0 0\t<" + b36(boxno) +
                               "-" + name + ">\t\t\t" + local_date(secs_of(fd.ftLastWriteTime)) + "\t0\t" + name + "\r\n");
        }
    } else {
        std::string idx;
        uint32_t out = 0;
        int got = mbx_index_bytes(b, path, &idx, &out);
        if (!got && (out & 1)) return 0;  // taken up again on the next pass
        size_t nl = idx.find('\n');
        if (nl != std::string::npos) {
            std::string head = idx.substr(0, nl);
            size_t tab = head.find('\t');
            counts = tab == std::string::npos ? std::string() : head.substr(tab + 1);
            if (!counts.empty() && counts.back() == '\r') counts.pop_back();
        }
        if (waslisted) mbx_remove_file_lines(b, fileno);
        if (nl != std::string::npos && nl + 1 < idx.size()) {
            std::string lines = idx.substr(nl + 1);
            std::string num = b36(static_cast<uint64_t>(mbx_box_number(b)), 3) + " " + b36(static_cast<uint64_t>(fileno), 4);
            for (size_t i = 0; i < lines.size();) {
                size_t e = lines.find('\n', i);
                if (e == std::string::npos) e = lines.size();
                if (e - i >= 11) lines.replace(i + 3, 8, num);
                i = e + 1;
            }
            if (b->hassearch || b->matcher || b->sendbox) lines = filter_lines(b, lines, path);
            if (!lines.empty() && lines.back() != '\n') lines += "\r\n";
            append_list(b, lines);
        }
        // The file may have been cut or removed by its rebuild.
        if (!mbx_file_stat(b, path.c_str(), &fd)) {
            v = fl_get(b);
            v[static_cast<size_t>(fileno) - 1].clear();
            b->freelines++;
            fl_put(b, v);
            return 0;
        }
    }
    v = fl_get(b);
    fl_put(b, v);
    mbx_filesig_set(b->files, fileno, &fd);
    v = fl_get(b);
    set_field(&v[static_cast<size_t>(fileno) - 1], 4, counts);
    fl_put(b, v);
    return 0;
}

int mbx_rebuild_stale(MAILBOX* b, int all) {
    if (!b || !b->files) return 1;
    uint32_t began = GetTickCount();
    int result = 1;
    bool any = false;
    int64_t n = static_cast<int64_t>(fl_get(b).size());
    for (int64_t i = 1; i <= n; i++) {
        std::vector<std::string> v = fl_get(b);
        if (i > static_cast<int64_t>(v.size()) || v[static_cast<size_t>(i) - 1].empty()) continue;
        if (!all) {
            std::string sig = mbx_field(v[static_cast<size_t>(i) - 1], 3);
            bool has = !sig.empty() && isalnum(static_cast<unsigned char>(sig[0])) && sig.compare(0, 4, "0 0 ") != 0;
            if (has) continue;
            if (mbx_flag(b, MBB_DEFER)) {
                mbx_flag_set(b, MBB_DEFERRED, 1);
                break;
            }
        }
        mbx_index_rebuild(b, i, 0);
        if (mbx_flag(b, MBB_IDXCHANGED)) {
            any = true;
            if (mbx_flag(mbx_root(b), MBB_SLICES) && !mbx_flag(b, MBB_DEFER) && GetTickCount() - began > 1000) {
                mbx_flag_set(b, MBB_DEFER, 1);
                result = 0;
            }
        }
    }
    mbx_flag_set(b, MBB_IDXCHANGED, any);
    return result;
}

int mbx_index_update(MAILBOX* b, int64_t fileline, uint32_t flags) {
    if (!b) return 0;
    MAILBOX* r = mbx_root(b);
    if (r->held > 0 || (is_mailfolder(b) && !b->files)) return 0;
    mbx_flag_set(b, MBB_DEFER, 0);
    mbx_flag_set(b, MBB_DEFERRED, 0);
    const int32_t mods = list_mods(b);
    mbx_update(b, 1);
    if (flags & 1) {
        std::string t = b36(static_cast<uint64_t>(mbx_box_number(b)), 3) + " " + b36(static_cast<uint64_t>(fileline), 4);
        mbx_set_target(r, t.c_str(), 2);
    }
    bool changed = false;
    if (is_mailfolder(b)) {
        if (!(flags & 2) && mbx_dir_check(b, 2)) mbx_scan_months(b);
        if (fileline > 0) {
            mbx_index_rebuild(b, fileline, 1);
            changed = mbx_flag(b, MBB_IDXCHANGED);
        }
        if (!(flags & 2)) {
            mbx_rebuild_stale(b, mbx_flag(b, MBB_LOADED));
            changed = changed || mbx_flag(b, MBB_IDXCHANGED);
        }
        const bool modified = list_mods(b) != mods;
        if (modified || changed) {
            mbx_flag_set(b, MBB_CHANGED, 1);
            if (modified) mbx_notify(r, MBXN_CHANGED, reinterpret_cast<intptr_t>(b->owner));
            if (!mbx_flag(b, MBB_DEFERRED)) mbx_flag_set(b, MBB_LOADED, 1);
            if (modified && !r->updates) mbx_loaded_check(b, 0);
        } else if (!mbx_flag(b, MBB_LISTED)) {
            mbx_flag_set(b, MBB_CHANGED, 1);
            mbx_flag_set(b, MBB_LOADED, 1);
            mbx_notify(r, MBXN_CHANGED, reinterpret_cast<intptr_t>(b->owner));
            mbx_loaded_check(b, 0);
        }
        mbx_flag_set(b, MBB_LISTED, 1);
    } else mbx_schedule(b);
    mbx_update(b, 0);
    return 1;
}

int mbx_add_message(HTEXT mbx, HTEXT msg, uint32_t flags) {
    MAILBOX* b = mbx_of(mbx);
    if (!b) return 0;
    if (!mbx_store(mbx, msg, nullptr, 1 | (flags & 0x2000))) {
        mbx_index_update(b, 0, 0);
        return 0;
    }
    int64_t line = 0;
    if (b->files && msg->filename) {
        std::string fn = msg->filename;
        line = mbx_filelist_add(b, fn.substr(fn.rfind('/') + 1).c_str(), 0);
    }
    mbx_index_update(b, line, flags & 1);
    return 1;
}

// ---- Counts ----

namespace {
void sum_counts(MAILBOX* r, int32_t c[6]) {
    for (int i = 0; i < 6; i++) c[i] = 0;
    for (int n = 0, k = mbx_box_count(r); n < k; n++) {
        MAILBOX* b = mbx_box(r, n);
        if (!b) continue;
        for (const std::string& l : fl_get(b)) {
            std::string f = mbx_field(l, 4);
            const char* p = f.c_str();
            for (int i = 0; i < 6 && *p; i++) {
                c[i] += atoi(p);
                p = strchr(p, '|');
                if (!p) break;
                p++;
            }
        }
    }
}
}  // namespace

int mbx_counts(HTEXT mbx, HTEXT rec) {
    MAILBOX* b = mbx_of(mbx);
    if (!b || !rec) return 0;
    int32_t c[6];
    sum_counts(mbx_root(b), c);
    rec_settext(rec, MBXK_FILE, b->folder.c_str());
    rec_setint(rec, MBXC_NEW, c[0]);
    rec_setint(rec, MBXC_SEND, c[1]);
    rec_setint(rec, MBXC_TASK, c[2]);
    rec_setint(rec, MBXC_RECV, c[3]);
    rec_setint(rec, MBXC_DEL, c[4]);
    rec_setint(rec, MBXC_HELD, c[5]);
    return 1;
}

int32_t mbx_count(HTEXT mbx, uint32_t prop) {
    MAILBOX* b = mbx_of(mbx);
    if (!b || !mbx_wait_loaded(mbx)) return 0;
    int32_t c[6];
    sum_counts(mbx_root(b), c);
    switch (prop) {
    case MBXC_NEW: return c[0];
    case MBXC_SEND: return c[1];
    case MBXC_TASK: return c[2];
    case MBXC_RECV: return c[3];
    case MBXC_DEL: return c[4];
    case MBXC_HELD: return c[5];
    default: return 0;
    }
}

// ---- Update bracket, caret and sorting ----

namespace {
int trace_level(const MAILBOX* b) { return static_cast<int>(b->flags.load() >> 28 & 3); }

// The caret restore; *nosync set when the caret went to a calendar date itself and must not
// be put back on the text cursor.
int restore_caret(MAILBOX* r, int mode, bool* nosync);
}  // namespace

int mbx_update(MAILBOX* box, int begin) {
    MAILBOX* r = mbx_root(box);
    if (!r) return 0;
    HVIEW v = r->list ? r->list->view : nullptr;
    if (begin) {
        if (!r->updnest) {
            r->opts |= 1;
            if (v) caret_to_text(v);
            if (r->hastarget && !(r->targetflags & 1) && GetTickCount() - r->targettick > 3000) mbx_set_target(r, nullptr, 0);
            r->savedmods = list_mods(r);
            int64_t cur = r->list ? text_getcur(r->list) : 0;
            r->savedline = r->list ? static_cast<int32_t>(text_linenum(r->list, cur)) : 0;
            r->savedtop = v ? static_cast<int32_t>(caret_top_line(v)) : 0;
            r->saveddate = v && r->viewkind == static_cast<int32_t>(MBXVIEW_DIARY)
                               ? static_cast<int32_t>(caret_diary_line_date(v, v->caretdisp))
                               : 0;
            r->savedkey.clear();
            // The caret's message is kept for a view only.
            MBXENTRY e{};
            if (v && mbx_entry_get(r->list, nullptr, &e)) {
                std::string all = list_str(r);
                size_t s = all.rfind('\n', cur ? static_cast<size_t>(cur) - 1 : 0);
                s = cur == 0 || s == std::string::npos ? 0 : s + 1;
                r->savedkey = mbx_field(all.substr(s, all.find('\n', s) - s), 3);
            }
            if (r->list) view_text_freeze(r->list, 1);
        }
        r->updnest++;
        return 1;
    }
    if (!r->updnest) return 0;
    if (--r->updnest > 0) return 0;
    if (list_mods(r) == r->savedmods) {
        r->opts &= ~1;
        if (r->list) view_text_freeze(r->list, 2);
        return 0;
    }
    bool nosync = false;
    restore_caret(r, 0, &nosync);
    v = r->list ? r->list->view : nullptr;
    if (v && r->viewkind != static_cast<int32_t>(MBXVIEW_DIARY)) {
        text_setcur(r->list, text_bol(r->list, text_getcur(r->list)));
        // The top line where it was, while the shorter list still reaches it.
        if (r->savedtop > 0 && r->savedtop <= view_line_count(v)) caret_set_top(v, r->savedtop);
    }
    if (r->list) {
        view_text_freeze(r->list, nosync ? 2 : 0);
        if (nosync)
            for (HVIEW w = r->list->view; w; w = w->nextview) view_redraw(w);
    }
    r->opts &= ~1;
    mbx_notify(r, MBXN_REBUILT, reinterpret_cast<intptr_t>(r->owner));
    if (trace_level(r) > 0) {
        const int64_t line = r->list ? text_linenum(r->list, text_getcur(r->list)) : 0;
        win_trace("xbase:%d\n", r->savedline);
        win_trace("%d: xbase:%d top:%d %d\n", __LINE__, static_cast<int>(line), v ? static_cast<int>(caret_top_line(v)) : 0,
                  r->savedtop);
    }
    return 1;
}

int mbx_restore_caret(MAILBOX* box, int mode) {
    bool nosync = false;
    return restore_caret(mbx_root(box), mode, &nosync);
}

namespace {
int restore_caret(MAILBOX* r, int mode, bool* nosync) {
    if (!r || !r->list) return 0;
    HVIEW v = r->list->view;
    const int64_t keep = text_getcur(r->list), oldline = text_linenum(r->list, keep);
    text_rewind(r->list);
    std::string all = list_str(r);
    auto go_line_with = [&](const std::string& needle, bool atfield2) -> bool {
        size_t i = 0;
        while (i < all.size()) {
            size_t e = all.find('\n', i);
            size_t next = e == std::string::npos ? all.size() : e + 1;
            std::string l = all.substr(i, next - i);
            if (atfield2 ? l.size() >= 3 + needle.size() && l.compare(3, needle.size(), needle) == 0
                         : l.find(needle) != std::string::npos) {
                text_setcur(r->list, static_cast<int64_t>(i));
                return true;
            }
            i = next;
        }
        return false;
    };
    int result = 0;
    if (r->hastarget) {
        int k = r->targetkind;
        bool found = false;
        if (k == 2) found = go_line_with(r->target, true);
        else if (k == 1) found = !r->target.empty() && go_line_with(r->target, false);
        else if (k == 3) found = mbx_find_folder_id(r->list, r->target.c_str());
        else if (k == 4) found = *nosync = mbx_goto_date(r->list, r->target.c_str());
        else if (k == 5 || k == 6) {
            // The first existing file when there is one, else the top: used either way.
            if (k == 6) mbx_goto_first_file(r->list);
            found = true;
        }
        if (found) {
            mbx_set_target(r, nullptr, 0);
            result = 1;
        }
    }
    if (!result && mode == 1) {
        text_setcur(r->list, keep);
        return 0;
    }
    if (!result) {
        if (r->saveddate && r->viewkind == static_cast<int32_t>(MBXVIEW_DIARY) && v) {
            const std::string date = std::to_string(static_cast<uint32_t>(r->saveddate));
            r->saveddate = 0;
            *nosync = mbx_goto_date(r->list, date.c_str());
        }
        if (!*nosync && !(!r->savedkey.empty() && go_line_with(r->savedkey, false))) {
            // Else the caret line by its number, or the end when that line is gone.
            size_t i = 0;
            int32_t n = 1;
            while (n < r->savedline && i < all.size()) {
                size_t e = all.find('\n', i);
                if (e == std::string::npos) break;
                i = e + 1;
                n++;
            }
            text_setcur(r->list, n == r->savedline || r->savedline < 2 ? static_cast<int64_t>(std::min(i, all.size()))
                                                                        : text_len(r->list));
        }
    }
    if (trace_level(r) > 0) win_trace("%d: caret %d\n", __LINE__, static_cast<int>(text_linenum(r->list, text_getcur(r->list))));
    if (v && !*nosync && (mode == 0 || result)) {
        caret_sync(v);
        vcmd_send_event(v, 32161660, oldline);
    }
    return result;
}
}  // namespace

int mbx_sort_range(MAILBOX* b, HTEXT list, int64_t first, int64_t last, uint32_t kind) {
    if (!b || !list) return 0;
    if (!kind) kind = mbx_flag(b, MBB_RELEVANCE) ? 1183393805u : static_cast<uint32_t>(b->viewkind);
    const bool tree = (b->flags.load() >> 8 & 3) != 0;
    const bool linesearch = b->hassearch && !b->selectonly;
    const bool own = list == mbx_root(b)->list;
    uint32_t base = tree ? 0x1000000u : linesearch ? 0x800000u : own ? 0x20000u : 0u;
    uint32_t o;
    switch (kind) {
    case 17176: o = 3; break;
    case 5101250:
    case 32865700: o = base + 6; break;
    case 32848747: o = base + 0x2040005; break;
    case 32853188: o = base + 0x380008; break;
    case 32864171: o = base + 0x40006; break;
    case 32870530: o = base + 0x200008; break;
    case 32870928: o = base + 0x2000005; break;
    case 1183357047: o = base + 4; break;
    case 1183393805: o = linesearch ? 0x850000 : own ? 0x10603 : 6; break;
    case 1183587755: o = base + 0x680608; break;
    default: return 0;
    }
    return text_sort(list, first, last, o, 0, 0) >= 0;
}

int mbx_sort_list(MAILBOX* b, HTEXT list) {
    if (!b || !list || (b->state & 1) || mbx_flag(b, MBB_NOSORT)) return 0;
    MAILBOX* r = mbx_root(b);
    const bool calendar = r->viewkind == static_cast<int32_t>(MBXVIEW_DIARY) && !mbx_flag(r, MBB_RELEVANCE);
    auto views = [&](bool on, int count) {
        for (HVIEW v = list->view; v; v = v->nextview) {
            if (on) view_set_diary(v, 6, 8, 22553720, count);
            else view_set_diary(v, 0, 0, 0, 0);
        }
    };
    if ((r->flags.load() >> 8 & 3) != 0) {
        if (!mbx_loaded_check(r, 1)) return 0;
        if (!mbx_flag(r, MBB_RELEVANCE) && r->viewkind != 1183393805) {
            views(calendar, 0);
            mbx_sort_range(r, list, 0, -1, 0);
        }
        if (r->opts & 8) text_sort(list, 0, -1, 0x40007, 0, 0);
        return 1;
    }
    int64_t n = text_linecount(list);
    text_sort(list, 0, -1, 7, 0, 0);
    if (r->viewkind == 1183357047) return 1;
    if (calendar) {
        mbx_sort_range(r, list, 0, -1, 0);
        views(true, r->boxkind == 673349 ? std::clamp(r->yearsahead, 1, 15) : 0);
        return 1;
    }
    views(false, 0);
    // Folder lines (field 7 "0") come first and are sorted apart.
    int64_t folders = 0;
    for (;; folders++) {
        std::string l = mbx_line_at(list, folders);
        if (l.empty() || mbx_field(l, 7) == "1") break;
    }
    if (folders > 1) mbx_sort_range(r, list, 1, folders, static_cast<uint32_t>(r->foldersort));
    if (folders < n) mbx_sort_range(r, list, folders + 1, -1, 0);
    return 1;
}

int mbx_box_lines(MAILBOX* b, HTEXT out) {
    if (!b || !b->list) return 0;
    std::string prefix = b36(static_cast<uint64_t>(mbx_box_number(b)), 3) + " ";
    if (!out) {
        std::string s = list_str(b);
        bool had = s.find("\t" + prefix) != std::string::npos;
        remove_lines(b, prefix);
        return had;
    }
    bool any = false;
    for (const std::string& l : split_lines(list_str(b)))
        if (l.size() > 7 && l.compare(3, 4, prefix) == 0) {
            std::string x = l + "\r\n";
            text_gotoend(out);
            text_insert(out, x.data(), TI_BYTES | static_cast<uint32_t>(x.size()));
            any = true;
        }
    return any;
}

// ---- Loaded check and timers ----

int mbx_loaded_check(MAILBOX* box, int query) {
    MAILBOX* r = mbx_root(box);
    if (!r) return 0;
    bool all = true, changed = false;
    for (int n = 0, k = mbx_box_count(r); n < k; n++) {
        MAILBOX* b = mbx_box(r, n);
        if (!b) continue;
        if (!mbx_flag(b, MBB_LOADED)) {
            all = false;
            break;
        }
        if (mbx_flag(b, MBB_CHANGED)) changed = true;
    }
    if (query) return all ? 1 : 0;
    if (changed && is_mailfolder(r) && r->counts) {
        mbx_counts(r->owner, r->counts);
        mbx_notify(r, MBXN_COUNTS, reinterpret_cast<intptr_t>(r->counts));
    }
    if (all && changed) {
        for (int n = 0, k = mbx_box_count(r); n < k; n++)
            if (MAILBOX* b = mbx_box(r, n)) mbx_flag_set(b, MBB_CHANGED, 0);
        if (!mbx_flag(r, MBB_NOSORT)) {
            mbx_sort_list(r, r->list);
            mbx_notify(r, MBXN_LOADED, reinterpret_cast<intptr_t>(r->owner));
        }
    }
    return 0;
}

int mbx_all_loaded(HTEXT mbx) { return mbx_loaded_check(mbx_of(mbx), 1); }

namespace {
void refresh_box(MAILBOX* r, int n) {
    MAILBOX* b = mbx_box(r, n);
    if (!b) return;
    mbx_index_update(b, 0, 0);
    if (mbx_flag(b, MBB_EXPAND) && !mbx_flag(b, MBB_SUBADDED)) mbx_add_subfolders(b);
}
}  // namespace

int mbx_timer(MAILBOX* b, int id) {
    if (!b || mbx_flag(b, MBB_CLOSING) || mbx_flag(b, MBB_FREEING) || mbx_flag(b, MBB_IMPORT) || mbx_root(b)->held > 0 ||
        !b->owner)
        return 0;
    MAILBOX* r = mbx_root(b);
    switch (id) {
    case 95:
        for (int n = 0, k = mbx_box_count(r); n < k; n++) refresh_box(r, n);
        break;
    case 97:
        if (r->wnd) KillTimer(r->wnd, 97);
        mbx_auto_remove(r);
        break;
    case 98:
        for (int n = 0, k = mbx_box_count(r); n < k; n++)
            // The hand-over looks at the result under the global mutex: a worker may be setting it.
            if (MAILBOX* x = mbx_box(r, n)) mbx_handover(x, 10665476, nullptr);
        break;
    case 99: {
        if (!r->owner || !r->owner->procdata) break;
        int n = r->cycle++;
        if (r->cycle >= mbx_box_count(r)) {
            refresh_box(r, 0);
            r->cycle = 1;
        } else refresh_box(r, n);
        if (r->wnd) {
            bool tree = (r->flags.load() >> 8 & 3) != 0;
            SetTimer(r->wnd, 99, mbx_loaded_check(r, 1) ? (tree ? 10000 : 1000) : (tree ? 10 : 100));
        }
        break;
    }
    default: break;
    }
    return 1;
}

int64_t mbx_wndproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
    } else if (msg == WM_TIMER) {
        MAILBOX* b = reinterpret_cast<MAILBOX*>(GetWindowLongPtr(w, 0));
        if (b) mbx_timer(b, static_cast<int>(wparam));
    }
    return DefWindowProc(w, msg, wparam, lparam);
}

int mbx_wait_loaded(HTEXT mbx) {
    MAILBOX* b = mbx_root(mbx_of(mbx));
    if (!b) return 0;
    if (mbx_loaded_check(b, 1) && mbx_workers_settled(b)) return 1;
    uint32_t start = GetTickCount();
    // Counted as well as timed: a stepped clock does not move while this waits.
    for (int i = 0; i <= 600 && GetTickCount() - start < 30001; i++) {
        if (b->wnd) {
            SendMessage(b->wnd, WM_TIMER, 99, 0);
            SendMessage(b->wnd, WM_TIMER, 98, 0);
        } else {
            mbx_timer(b, 99);
            mbx_timer(b, 98);
        }
        // A worker's pass counts once its lines are in the list.
        if (mbx_loaded_check(b, 1) && mbx_workers_settled(b)) return 1;
        Sleep(50);
    }
    return 0;
}

int mbx_refresh_all(HTEXT mbx) {
    MAILBOX* b = mbx_root(mbx_of(mbx));
    if (!b) return 0;
    mbx_timer(b, 95);
    mbx_timer(b, 98);
    return 1;
}

int mbx_refresh_soon(HTEXT mbx) {
    MAILBOX* b = mbx_root(mbx_of(mbx));
    if (!b) return 0;
    b->lastrun = 0;
    mbx_refresh_all(mbx);
    if (b->wnd) SetTimer(b->wnd, 99, 100);
    return 1;
}

// ---- Opening and closing ----

int mbx_close_text(HTEXT mbx) {
    MAILBOX* b = mbx_of(mbx);
    return b ? mbx_close(b) : 0;
}

HTEXT mbx_line_box_text(HTEXT mbx, const char* line) {
    MAILBOX* b = mbx_of(mbx);
    if (!b) return nullptr;
    MBXENTRY e{};
    if (line && mbx_entry_get(mbx, line, &e))
        if (MAILBOX* x = mbx_box(mbx_root(b), int(e.box))) return x->owner;
    return b->owner;
}

int mbx_close(MAILBOX* b) {
    if (!b) return 0;
    mbx_flag_set(b, MBB_CLOSING, 1);
    b->state |= 1;
    // The worker tests the closing bit at every entry: waiting for it is short, and it must
    // be gone before its job, result and status lines are freed.
    mbx_worker_join(b);
    if (!b->parent) {
        if (b->wnd) {
            KillTimer(b->wnd, 99);
            KillTimer(b->wnd, 98);
            KillTimer(b->wnd, 97);
        }
        if (b->list) text_empty0(b->list);
        if (b->subboxes) {
            std::vector<MAILBOX*> subs;
            for (int n = 1, k = mbx_box_count(b); n < k; n++)
                if (MAILBOX* s = mbx_box(b, n)) subs.push_back(s);
            for (MAILBOX* s : subs) s->state |= 1;
            // Every worker ends before any box goes: a tree listing reads its sibling boxes.
            for (MAILBOX* s : subs) mbx_worker_join(s);
            for (MAILBOX* s : subs) mbx_free(s);
            std::lock_guard<std::recursive_mutex> g(*g_mutex);
            text_free(b->subboxes);
            b->subboxes = nullptr;
        }
    } else mbx_box_lines(b, nullptr);
    text_free(b->job);
    b->job = nullptr;
    text_free(b->result);
    b->result = nullptr;
    b->state &= ~2;
    if (b->files) text_empty0(b->files);
    b->dirtime = {0, 0};
    b->freelines = 0;
    b->savedkey.clear();
    b->extra.clear();
    mbx_set_target(b, nullptr, 0);
    if (!(b->flags.load() >> 34 & 3)) {
        b->search.clear();
        b->hassearch = false;
        text_free(b->matcher);
        b->matcher = nullptr;
    }
    for (int bit : {2, 4, 14, 15, 16, 20}) mbx_flag_set(b, bit, 0);
    b->lastrun = 0;
    b->state &= ~1;
    mbx_flag_set(b, MBB_CLOSING, 0);
    b->boxkind = 0;
    b->updates = 0;
    if (b->held) mbx_close_held_files(b);
    b->held = 0;
    b->firstyear = b->lastyear = 0;
    return 1;
}

void mbx_free(MAILBOX* b) {
    if (!b) return;
    mbx_flag_set(b, MBB_FREEING, 1);
    mbx_close(b);
    if (b->wnd) {
        SetWindowLongPtr(b->wnd, 0, 0);
        DestroyWindow(b->wnd);
        b->wnd = nullptr;
    }
    text_free(b->files);
    text_free(b->counts);
    if (!b->parent) {
        std::lock_guard<std::recursive_mutex> g(*g_mutex);
        text_free(b->subboxes);
        b->subboxes = nullptr;
        mbx_close_held_files(b);
    }
    text_free(b->virtlist);
    delete b->mutex;
    delete b;
}

int mbx_open_box(MAILBOX* b, const void* path, int mode) {
    if (!b) return 0;
    std::string p = ipath(path);
    if (b->flags.load() >> 28 & 3) win_trace("%s\n", p.c_str());
    mbx_close(b);
    b->path = p;
    return mbx_configure(b, mode);
}

int mbx_open(HTEXT mbx, const void* path) {
    MAILBOX* b = mbx_of(mbx);
    if (!b || !path) return 0;
    // A folder that is not there opens as an empty pattern over its parent.
    return mbx_open_box(b, path, 0);
}

int mbx_reopen(MAILBOX* b) {
    if (!b || b->folder.empty()) return 0;
    std::string f = b->path.empty() ? b->folder : b->path;
    return mbx_open_box(b, f.c_str(), 0);
}

MAILBOX* mbx_add_subbox(MAILBOX* box, const void* path, int expand) {
    MAILBOX* r = mbx_root(box);
    if (!r || (r->state & 1) || mbx_flag(r, MBB_CLOSING)) return nullptr;
    MAILBOX* b = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(*g_mutex);
        if (!r->subboxes) r->subboxes = text_new();
        if (!r->subboxes) return nullptr;
        b = mbx_alloc(r, 0);
        mbx_flag_set(b, MBB_EXPAND, expand);
        std::string line = b36(reinterpret_cast<uint64_t>(b)) + "\n";
        text_gotoend(r->subboxes);
        text_insert(r->subboxes, line.data(), TI_BYTES | static_cast<uint32_t>(line.size()));
    }
    mbx_open_box(b, path, 0);
    if (r->hassearch) {
        b->search = r->search;
        b->hassearch = true;
        b->searchflags = r->searchflags;
        b->selectonly = r->selectonly;
        if (r->matcher) b->matcher = text_addref(r->matcher);
    }
    if (r->hasfilter) {
        b->filter = r->filter;
        b->hasfilter = true;
    }
    for (int bit : {int(MBB_TITLE), 8, 9, int(MBB_NOSORT)}) mbx_flag_set(b, bit, mbx_flag(r, bit));
    return b;
}

int mbx_set_search(HTEXT mbx, HTEXT rec, int selectonly) {
    MAILBOX* b = mbx_of(mbx);
    if (!b) return 0;
    mbx_close(b);
    text_free(b->matcher);
    b->matcher = nullptr;
    b->search.clear();
    b->hassearch = false;
    if (rec && rec_getint(rec, 373312952)) {
        b->matcher = search_new_matcher(rec);
        char* v = rec_getdup(rec, MBXN_OPENED);
        b->search = v ? v : "";
        free(v);
        b->hassearch = b->matcher != nullptr;
    } else if (rec) {
        char* v = rec_getdup(rec, 292108);
        if (v) b->search = v, b->hassearch = true;
        free(v);
        b->searchflags = static_cast<uint32_t>(rec_getint(rec, 10369804)) & ~(3u << 20);
    }
    if (b->hassearch) {
        mbx_flag_set(b, 1, rec_getint(rec, 10427812) & 1);
        b->selectonly = b->search.empty() ? 1 : static_cast<uint8_t>(selectonly & 1);
    } else {
        mbx_flag_set(b, 1, 0);
        b->selectonly = 0;
    }
    return mbx_configure(b, 0);
}

int mbx_reopen_keep_search(HTEXT mbx) {
    MAILBOX* b = mbx_of(mbx);
    if (!b) return 0;
    b->flags.fetch_add(uint64_t(1) << 34);
    int r = mbx_reopen(b);
    b->flags.fetch_sub(uint64_t(1) << 34);
    return r;
}

int mbx_reload_at(HTEXT mbx, const char* target) {
    MAILBOX* b = mbx_of(mbx);
    if (!b) return 0;
    mbx_reopen(b);
    mbx_set_target(b, target, 257);
    return 1;
}

namespace {
HTEXT mbx_new_text(int options) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    text_setsizes(t, 50000, 500000);
    MAILBOX* b = mbx_alloc(nullptr, options);
    b->owner = t;
    b->list = t;
    t->procdata = b;
    tobj_setproc(t, mbx_text_proc);
    return t;
}

}  // namespace

HTEXT mbx_new() { return mbx_new_text(0); }
HTEXT mbx_new_windowless() { return mbx_new_text(1); }

int mbx_is_mailbox(HTEXT t) { return t && t->proc == mbx_text_proc ? 1 : 0; }

HTEXT mbx_asave_create() {
    HTEXT p = path_resolve(MBX_ASAVE_PATH);
    std::string folder = file_native_utf8(p);
    text_free(p);
    if (folder.empty()) return nullptr;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return nullptr;
    HTEXT m = mbx_new();
    if (m && (!fstat_of(native(ipath(MBX_ASAVE_PATH))).dir || !mbx_open(m, MBX_ASAVE_PATH))) {
        text_free(m);
        return nullptr;
    }
    // Copies are offered newest first; the order is kept in the folder's "mbx.cfg".
    tobj_setint(m, MBXP_SORT, MBXSORT_NEWEST);
    return m;
}

std::string mbx_folder(HTEXT mbx) {
    MAILBOX* b = mbx_of(mbx);
    return b ? b->folder : std::string();
}

// ---- Reading the list ----

namespace {
// The text's bytes contiguous (the gap moved behind them), without a copy.
std::string_view bytes_of(HTEXT t) {
    if (!t) return {};
    text_movegap(t, -1);
    return std::string_view(t->buf ? t->buf : "", static_cast<size_t>(text_len(t)));
}
}  // namespace

int64_t mbx_line_count(HTEXT mbx) {
    std::string_view s = bytes_of(mbx);
    return static_cast<int64_t>(std::count(s.begin(), s.end(), '\n')) + (!s.empty() && s.back() != '\n');
}

std::string mbx_line_at(HTEXT mbx, int64_t n) {
    if (!mbx || n < 0) return {};
    std::string_view s = bytes_of(mbx);
    size_t i = 0;
    for (int64_t k = 0; k < n; k++) {
        size_t e = s.find('\n', i);
        if (e == std::string_view::npos) return {};
        i = e + 1;
    }
    if (i >= s.size()) return {};
    size_t e = s.find('\n', i);
    std::string l(s.substr(i, e == std::string_view::npos ? std::string_view::npos : e - i));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return l;
}

HTEXT mbx_entry_file(HTEXT mbx, const char* line) {
    MAILBOX* b = mbx_of(mbx);
    MBXENTRY e{};
    if (!b || !line || !mbx_entry_get(mbx, line, &e) || !e.infile) return nullptr;
    MAILBOX* box = mbx_box(b, static_cast<int>(e.box));
    if (!box) return nullptr;
    std::vector<std::string> v = fl_get(box);
    if (e.fileline > v.size() || v[e.fileline - 1].empty()) return nullptr;
    return text_newstr((box->folder + "/" + mbx_field(v[e.fileline - 1], 1)).c_str());
}

// ---- The mailbox text's messages ----

namespace {

thread_local std::string g_str;

const char* str_or_null(bool has, const std::string& s) { return has ? s.c_str() : nullptr; }

std::string cur_line(HTEXT t) {
    int64_t cur = text_getcur(t);
    std::string all = tstr(t);
    if (cur < 0 || cur > static_cast<int64_t>(all.size())) return {};
    size_t s = cur == 0 ? 0 : all.rfind('\n', static_cast<size_t>(cur) - 1);
    s = cur == 0 || s == std::string::npos ? 0 : s + 1;
    size_t e = all.find_first_of("\r\n", s);
    return all.substr(s, e == std::string::npos ? std::string::npos : e - s);
}

void clear_folder(MAILBOX* b) {
    std::string n = native(b->folder);
    DIR* d = opendir(n.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
    for (const char* ext : {".mbx", ".mbf", ".idx"})
        for (const std::string& x : names) {
            if (x.size() < 4 || strcasecmp(x.c_str() + x.size() - 4, ext) != 0) continue;
            struct stat st;
            std::string p = n + "/" + x;
            if (::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(p.c_str());
        }
}

intptr_t set_int(HTEXT t, MAILBOX* b, uint32_t id, intptr_t v) {
    switch (id) {
    case 1888: b->kindfilter = static_cast<int32_t>(v); return 1;
    case MBXP_BATCH:
        if (v) b->held++;
        else if (b->held > 0 && --b->held == 0) mbx_close_held_files(b);
        return 1;
    case MBXP_UPDATES:
        if (v) {
            if (++b->updates == 1) mbx_update(b, 1);
        } else if (b->updates > 0 && --b->updates == 0) {
            mbx_loaded_check(b, 0);
            mbx_update(b, 0);
        }
        return 1;
    case MBXP_SORT: {
        b->viewkind = static_cast<int32_t>(v);
        if (is_mailfolder(b)) {
            HTEXT cfg = mbx_cfg_load(b->folder.c_str());
            if (cfg && static_cast<uint32_t>(rec_getidval(cfg, MBXP_SORT)) != static_cast<uint32_t>(v)) {
                rec_setidval(cfg, MBXP_SORT, static_cast<uint32_t>(v));
                text_saveas(cfg, (b->folder + "/mbx.cfg").c_str());
            }
            text_free(cfg);
        }
        mbx_sort_list(b, b->list);
        return 1;
    }
    case 912440: mbx_flag_set(b, MBB_NOSORT, v & 1); return 1;
    case 919371:
        mbx_flag_set(b, 30, v & 1);
        mbx_flag_set(b, 31, v >> 1 & 1);
        return 1;
    case 940304:
        mbx_flag_set(b, 28, v & 1);
        mbx_flag_set(b, 29, v >> 1 & 1);
        return 1;
    case 4205567: b->state |= 1; return 1;
    case 383164256: b->foldersort = static_cast<int32_t>(v); return 1;
    case MBXK_FOLDER:
        mbx_flag_set(b, 8, v & 1);
        mbx_flag_set(b, 9, v >> 1 & 1);
        return 1;
    case MBXP_OPENNOW: mbx_flag_set(b, MBB_SPECIAL, v & 1); return 1;
    case MBXP_SELECTION: {
        if (!is_mailfolder(b)) return 0;
        HTEXT cfg = mbx_cfg_load(b->folder.c_str());
        std::string key = mbx_field(cur_line(t), 3);
        if (cfg) {
            rec_settext(cfg, 17539, key.c_str());
            text_saveas(cfg, (b->folder + "/mbx.cfg").c_str());
        }
        text_free(cfg);
        return 1;
    }
    case 788175558:
        mbx_flag_set(b, 25, v & 1);
        mbx_flag_set(b, 26, v >> 1 & 1);
        return 1;
    case 969985244: b->notifywnd = reinterpret_cast<HWND>(v); return 1;
    case 1184228118: mbx_flag_set(b, 1, v & 1); return 1;
    case 1223606776:
        mbx_flag_set(b, MBB_RELEVANCE, v & 1);
        mbx_sort_list(b, b->list);
        return 1;
    case 1302554396: mbx_flag_set(b, MBB_SLICES, v & 1); return 1;
    case 5526:
    case 159932:
    case 136704049:
    case 790544790: {
        int bit = id == 5526 ? 3 : id == 159932 ? 7 : id == 136704049 ? 6 : 5;
        for (int n = 0, k = mbx_box_count(b); n < k; n++)
            if (MAILBOX* x = mbx_box(b, n)) {
                mbx_flag_set(x, bit, v & 1);
                if (bit == 7 && x->kind == static_cast<int32_t>(MBXK_FOLDER) && x->owner) mbx_reopen_keep_search(x->owner);
                if (bit == 5 && ((is_mailfolder(x) && (v & 1)) || (x->kind == static_cast<int32_t>(MBXK_FOLDER) && !(v & 1))))
                    mbx_reopen(x);
            }
        return 1;
    }
    default: return -1;
    }
}

intptr_t get_int(HTEXT t, MAILBOX* b, uint32_t id) {
    switch (id) {
    case 1888: return b->boxkind;
    case 2034: return b->kind;
    case MBXK_MAILBOX: return is_mailfolder(b) && !mbx_flag(b, MBB_PLAIN);
    case 5526: return mbx_flag(b, 3);
    case 159932: return mbx_flag(b, 7);
    case 136704049: return mbx_flag(b, 6);
    case 790544790: return mbx_flag(b, 5);
    case 1184228118: return mbx_flag(b, 1);
    case MBXK_FOLDER: return static_cast<intptr_t>(b->flags.load() >> 8 & 3);
    case 295531: {
        MBXENTRY e{};
        return mbx_entry_get(t, nullptr, &e) ? e.flags : 0;
    }
    case MBXP_BATCH: return b->held;
    case MBXP_UPDATES: return b->updates;
    case MBXP_SORT: return b->viewkind;
    case 4205567: return b->state & 1;
    case 969985244: return reinterpret_cast<intptr_t>(b->notifywnd);
    case 1157827471: return b->opts & 1;
    case MBXC_NEW:
    case MBXC_DEL:
    case MBXC_RECV: return mbx_count(t, id);
    case 1520122504: return static_cast<intptr_t>(b->lastyear) * 65536 + b->firstyear;
    case MBXP_SELECTION: {
        if (!is_mailfolder(b)) return 0;
        HTEXT cfg = mbx_cfg_load(b->folder.c_str());
        char* v = rec_getdup(cfg, 17539);
        text_free(cfg);
        bool found = v && *v;
        if (found) {
            mbx_set_target(b, v, 257);
            if (mbx_loaded_check(b, 1)) mbx_restore_caret(b, 0);
        }
        free(v);
        return found;
    }
    case 899069: return mbx_age_command(t, MBXAGE_COUNT);
    case 32366512:
    case 32366513:
    case 32366514: return mbx_age_command(t, MBXAGE_COUNT | (id - 32366511));
    case 1520122503: return mbx_year_range(t, MBXAGE_SCAN);
    default: return -1;
    }
}

}  // namespace

intptr_t mbx_text_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    MAILBOX* b = static_cast<MAILBOX*>(t->procdata);
    const uint32_t id = static_cast<uint32_t>(wparam);
    if (b) switch (msg) {
        case TM_DESTROY:
            t->procdata = nullptr;
            b->owner = nullptr;
            b->list = nullptr;
            mbx_free(b);
            tobj_defproc(t, msg, wparam, lparam);
            return 1;
        case 432604962u:
        case 1158199074u: {
            uint32_t what = lparam && text_ishandle(reinterpret_cast<void*>(lparam))
                                ? static_cast<uint32_t>(rec_getint(reinterpret_cast<HTEXT>(lparam), 0))
                                : 0;
            win_trace("%d %u\n", msg == 432604962u ? 7172 : 7167, what);
            return 0;
        }
        case TM_COMMAND:
            switch (id) {
            case MBX_CLEAR: clear_folder(b); return 1;
            case 26476:
            case 34313126:
                mbx_set_target(b, "", id == 26476 ? 261 : 262);
                if (mbx_loaded_check(b, 1)) mbx_restore_caret(b, 0);
                return 1;
            case 432602647: {
                MBXENTRY e{};
                std::string l = cur_line(t);
                return mbx_entry_get(t, l.c_str(), &e) ? e.flags : 0;
            }
            case 627248640: mbx_target_neighbour(t, nullptr); return 1;
            case MBXP_OPENNOW:
                mbx_refresh_all(t);
                return mbx_wait_loaded(t);
            case 1097368600: mbx_reopen(b); return 1;
            case 1183357047: {
                if (lparam == 566588 || lparam == 30662372) return filer_move_folder(t, lparam == 30662372 ? 1 : 0);
                HTEXT p = mbx_line_path(t, nullptr);
                intptr_t r = p ? mbx_cfg(t, p, static_cast<uint32_t>(lparam)) : 0;
                text_free(p);
                return r;
            }
            case 32366512:
            case 32366513:
            case 32366514: return mbx_age_command(t, MBXAGE_DELETE | (id - 32366511));
            case 26945861: return filer_paste(t);
            case 250824692: return msg_strip_attachments(t, nullptr);
            case 250829861: return mbx_line_to_trash(t, nullptr);
            case 1097416013: return mbx_delete_message(t, nullptr);
            default: break;
            }
            break;
        case TM_QUERY: {
            HTEXT arg = lparam && text_ishandle(reinterpret_cast<void*>(lparam)) ? reinterpret_cast<HTEXT>(lparam) : nullptr;
            switch (id) {
            case 1444: return arg ? mbx_add_message(t, arg, 0) : 0;
            case 67384708: return arg ? mbx_add_message(t, arg, 1) : 0;
            case 67388803: return arg ? mbx_store_message(t, arg) : 0;
            case 7364: return arg ? mbx_open_message(t, nullptr, arg, 0) : 0;
            case 343599697: return arg ? mbx_open_message(t, nullptr, arg, 0x2000) : 0;
            case 432624540: return arg ? mbx_read_message(t, nullptr, arg, 0) : 0;
            case 432604962: return arg ? mbx_read_message(t, nullptr, arg, 1) : 0;
            case 432597193: return arg ? mbx_read_message(t, nullptr, arg, 2) : 0;
            case 1296852197: return arg ? mbx_rewrite_message(t, nullptr, arg, 0) : 0;
            case 1297242983: return arg ? mbx_save_own_message(arg, t) : 0;
            case 1110805607: return arg ? mbx_drop_own_file(arg, t) : 0;
            case 5600719: return arg ? filer_apply_rules(t, arg, nullptr) : 0;
            case 432598771: {
                HTEXT moves = arg ? filer_read_rules(t, arg, 0) : nullptr;
                if (!moves) return 0;
                text_setstr(arg, text_cstr(moves));
                text_free(moves);
                return 1;
            }
            case WEB_FETCH: return b->boxkind == int32_t(WEB_KIND) ? filer_receive(t) : 0;
            case 432611608: {
                if (!arg) return 0;
                std::string k = mbx_field(cur_line(t), 3);
                rec_settext(arg, 17176, k.c_str());
                return 1;
            }
            case 10732649: {
                if (!arg) return 0;
                HTEXT p = mbx_line_path(t, nullptr);
                if (!p) p = mbx_entry_file(t, cur_line(t).c_str());
                if (!p) return 0;
                text_setstr(arg, text_cstr(p));
                text_free(p);
                return 1;
            }
            default: break;
            }
            break;
        }
        case TM_GETSTR:
            switch (id) {
            case 4662: g_str = cur_line(t); return reinterpret_cast<intptr_t>(g_str.c_str());
            case 10732649: return reinterpret_cast<intptr_t>(b->folder.c_str());
            case 386375377: return reinterpret_cast<intptr_t>(b->path.c_str());
            case MBXK_PATTERN: return reinterpret_cast<intptr_t>(str_or_null(b->hasfilter, b->filter));
            case 494260: return reinterpret_cast<intptr_t>(str_or_null(b->hastarget, b->target));
            case 350116: return reinterpret_cast<intptr_t>(str_or_null(b->hassearch && !b->selectonly, b->search));
            case 378499590: return reinterpret_cast<intptr_t>(str_or_null(b->hassearch && b->selectonly, b->search));
            case 801389648: return reinterpret_cast<intptr_t>(b->extra.c_str());
            default: break;
            }
            break;
        case TM_GETTEXT:
            if (id == MBXP_COUNTS) return reinterpret_cast<intptr_t>(b->counts);
            break;
        case TM_GETINT: {
            intptr_t r = get_int(t, b, id);
            if (r != -1 || id == 1888 || id == 2034) return r;
            break;
        }
        case TM_SETINT: {
            intptr_t r = set_int(t, b, id, lparam);
            if (r != -1) return r;
            break;
        }
        case TM_SETSTR: {
            std::string s;
            if (lparam) {
                HTEXT f = text_newfield(reinterpret_cast<const void*>(lparam));
                s = tstr(f);
                text_free(f);
            }
            switch (id) {
            case 494260:
                mbx_set_target(b, lparam ? s.c_str() : nullptr, 1);
                return lparam ? mbx_restore_caret(b, 0) : 0;
            case MBXN_LOADED: return mbx_open_box(b, s.c_str(), 0);
            case 10732649: return mbx_open_box(b, s.c_str(), 1);
            case MBXK_PATTERN:
                mbx_flag_set(b, MBB_KEEPFILTER, 0);
                if (lparam) {
                    b->filter = s;
                    b->hasfilter = true;
                    mbx_flag_set(b, MBB_KEEPFILTER, 1);
                }
                return 1;
            case 801389648: b->extra = s; return 1;
            case 566797196:
                mbx_import_file(t, s.c_str());
                return 1;
            default: break;
            }
            break;
        }
        case TM_SETTEXT:
            if (id == 350116 || id == 378499590) {
                HTEXT rec = lparam && text_ishandle(reinterpret_cast<void*>(lparam)) ? reinterpret_cast<HTEXT>(lparam) : nullptr;
                if (!rec && !b->hassearch) return 1;
                mbx_set_search(t, rec, id == 378499590);
                return 1;
            }
            if (id == MBXP_COUNTS) {
                HTEXT c = lparam && text_ishandle(reinterpret_cast<void*>(lparam)) ? reinterpret_cast<HTEXT>(lparam) : nullptr;
                if (c) text_addref(c);
                text_free(b->counts);
                b->counts = c;
                return 1;
            }
            break;
        default: break;
        }
    return tobj_defproc(t, msg, wparam, lparam);
}
