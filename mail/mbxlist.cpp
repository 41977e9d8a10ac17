// Boxes that are not mail folders: the worker that lists them off the UI thread, the listing
// of a folder (flat, tree or search), and how the worker's lines reach the shared list.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/str.h"
#include "text/winfile.h"
#include "frame/board.h"
#include "host/msg.h"
#include "host/thr.h"
#include "mail/mbxint.h"
#include "mail/mbxlist.h"
#include "mail/mbxfold.h"
#include "markup/cond.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/statmsg.h"
#include "ui/window.h"

using namespace mbxi;

namespace {

std::atomic<int> g_slow_ms{0};

bool closing(const MAILBOX* b) { return (b->state.load() & 1) != 0; }
int tree_mode(const MAILBOX* b) { return static_cast<int>(b->flags.load() >> 8 & 3); }
bool is_plain(const MAILBOX* b) { return b->kind == static_cast<int32_t>(MBXK_FOLDER); }

std::string join_lines(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += l + "\r\n";
    return s;
}

// Field 5 (tree) or the first character (flat) is the status mark.
std::string field_of(const std::string& l, int n) { return mbx_field(l, n); }

std::string name_of(const FINDDATA& fd) {
    char* n = code_wtombdup(fd.cFileName);
    std::string s = n ? n : "";
    free(n);
    return s;
}

std::string ext_of(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

bool ext_in(const std::string& ext, const std::string& list) {
    if (ext.empty() || list.empty()) return false;
    size_t i = 0;
    while (i <= list.size()) {
        size_t e = list.find_first_of(";, ", i);
        if (e == std::string::npos) e = list.size();
        std::string x = list.substr(i, e - i);
        if (!x.empty() && x[0] == '.') x.erase(0, 1);
        if (!x.empty() && strcasecmp(x.c_str(), ext.c_str()) == 0) return true;
        i = e + 1;
    }
    return false;
}

bool symlink_native(const std::string& ipath) {
    std::string n = native(ipath);
    struct stat st;
    return !n.empty() && ::lstat(n.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// One pass over a folder: the job's lines and (flat) the status lines, held as vectors while
// the pass runs and written back at its end.
struct PASS {
    MAILBOX* b;
    HTEXT job;
    std::vector<std::string> jl;
    std::vector<std::string> fl;
    std::unordered_map<std::string, size_t> fidx;  // identifier -> status line
    std::string fresh;                             // lines appended since the last hand-over
    bool first;
    int tree;
    uint32_t boxno;
    int hits;
};

size_t find_job_id(const PASS& p, const std::string& id) {
    for (size_t i = 0; i < p.jl.size(); i++)
        if (field_of(p.jl[i], 3) == id) return i;
    return std::string::npos;
}

// Deletes the line with the identifier, with its level-2 hit lines when asked.
bool remove_id(std::vector<std::string>* v, const std::string& id, bool withhits) {
    for (size_t i = 0; i < v->size(); i++) {
        if (field_of((*v)[i], 3) != id) continue;
        size_t e = i + 1;
        if (withhits)
            while (e < v->size() && (*v)[e].compare(0, 3, "02\t") == 0) {
                MBXENTRY x{};
                if (!mbx_entry_get(nullptr, (*v)[e].c_str(), &x) || !(x.flags & MBXF_HIT)) break;
                e++;
            }
        v->erase(v->begin() + static_cast<long>(i), v->begin() + static_cast<long>(e));
        return true;
    }
    return false;
}

void hand_partial(PASS& p) {
    if (!p.first || p.fresh.empty()) return;
    if (GetTickCount() - p.b->handtick <= 100) return;
    HTEXT t = text_new();
    if (t) {
        text_insert(t, p.fresh.data(), TI_BYTES | static_cast<uint32_t>(p.fresh.size()));
        text_rewind(t);
        mbx_handover(p.b, 1444, t);
        text_free(t);
    }
    p.b->handpos += static_cast<int64_t>(p.fresh.size());
    p.b->handtick = GetTickCount();
    p.fresh.clear();
}

// The hit positions of the box's search in a file's decoded text (positions, lengths).
std::vector<std::pair<int64_t, int64_t>> file_hits(MAILBOX* b, const std::string& path, int max, std::string* linetext) {
    std::vector<std::pair<int64_t, int64_t>> hits;
    HTEXT t = text_new();
    if (!t) return hits;
    std::string bytes;
    if (read_all(native(path), &bytes) && !bytes.empty()) {
        text_insert(t, bytes.data(), TI_BYTES | static_cast<uint32_t>(bytes.size()));
        uint32_t code = text_code_guess(t, 0);
        if (code) code_textdecode(t, code);
        tobj_command(t, TC_EOLREPAIR);
    }
    const int64_t len = text_len(t);
    if (b->matcher) {
        text_rewind(t);
        // The matcher answers the matching paragraph's length with the cursor on it (0: none
        // left); the first walk includes the first paragraph, each later one starts after.
        for (int n = 0; n < max && !closing(b); n++) {
            const int64_t ml = search_match_next(b->matcher, t, n == 0 ? SRCH_ATSTART : 0, len);
            if (ml <= 0) break;
            hits.push_back({text_getcur(t), ml});
            if (b->selectonly) break;
        }
        // The paragraph is the hit: its length without the line break.
        text_movegap(t, -1);
        for (auto& h : hits)
            while (t->buf && h.second > 0 && h.first + h.second <= len &&
                   (t->buf[h.first + h.second - 1] == '\n' || t->buf[h.first + h.second - 1] == '\r'))
                h.second--;
    } else if (!b->search.empty()) {
        // The first search includes the start; each later one starts after the last hit.
        int64_t from = 0;
        uint32_t flags = b->searchflags | SRCH_ATSTART;
        for (int n = 0; n < max && !closing(b) && from < len; n++) {
            int64_t ml = 0;
            int64_t at = text_find(t, from, len, b->search.c_str(), flags, &ml);
            if (at < 0) break;
            hits.push_back({at, ml});
            if (b->selectonly) break;
            from = at;
            flags = b->searchflags;
        }
    }
    if (linetext && mbx_flag(b, MBB_TITLE)) {
        text_movegap(t, -1);
        std::string_view s(t->buf ? t->buf : "", static_cast<size_t>(len));
        for (auto& h : hits) {
            size_t a = s.rfind('\n', h.first > 0 ? static_cast<size_t>(h.first) - 1 : 0);
            a = h.first == 0 || a == std::string_view::npos ? 0 : a + 1;
            size_t e = s.find_first_of("\r\n", static_cast<size_t>(h.first));
            std::string l(s.substr(a, e == std::string_view::npos ? std::string_view::npos : e - a));
            for (char& c : l)
                if (static_cast<unsigned char>(c) < 32) c = ' ';
            *linetext += l;
            linetext->push_back('\0');
        }
    }
    text_free(t);
    return hits;
}

std::string title_of(const std::string& path) {
    std::string bytes;
    int fd = ::open(native(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    bytes.resize(512);
    ssize_t n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (n <= 0) return {};
    bytes.resize(static_cast<size_t>(n));
    HTEXT t = text_new();
    if (!t) return {};
    text_insert(t, bytes.data(), TI_BYTES | static_cast<uint32_t>(bytes.size()));
    uint32_t code = code_detect(t);
    if (code) code_textdecode(t, code);
    std::string r;
    if (HTEXT title = str_rangetitle(t, 0, text_len(t), 0)) {
        r = tstr(title);
        text_free(title);
    }
    text_free(t);
    for (char& c : r)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return r;
}

std::string display_name(MAILBOX* b, const std::string& name, const std::string& path, bool self, bool folder) {
    const int icons = static_cast<int>(b->flags.load() >> 25 & 3);
    const int tree = tree_mode(b);
    std::string base = name;
    size_t slash = base.rfind('/');
    if (slash != std::string::npos && self) base = base.substr(slash + 1);
    if (icons) {
        uint32_t icon = 36;
        if (folder) {
            HTEXT cfg = mbx_cfg_load(path.c_str());
            uint32_t kind = cfg ? rec_getidval(cfg, 1888) : 0;
            if (kind == 29990) icon = 37;
            else if (kind == 608160) icon = rec_getint(cfg, 872567122) ? 34 : 35;
            text_free(cfg);
        }
        std::string tag = std::string("\x1Fg\x1D=") + b36(icon) + "\x1E";
        std::string shown;
        size_t dot = base.rfind('.');
        std::string noext = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
        if (self) shown = icons == 2 ? std::string("vorevovo") : noext;
        else {
            static const struct {
                const char* file;
                const char* shown;
            } kNames[] = {{"mail.mbx", "\x83\x81\x81\x5B\x83\x8B"},
                          {"note.mbx", "\x83\x6D\x81\x5B\x83\x67"},
                          {"file.mbx", "\x83\x74\x83\x40\x83\x43\x83\x8B"},
                          {"memo.mbx", "\x83\x81\x83\x82"},
                          {"web.mbx", "\x83\x45\x83\x46\x83\x75"}};
            shown = noext;
            for (const auto& k : kNames)
                if (strcasecmp(base.c_str(), k.file) == 0) shown = k.shown;
        }
        return tag + shown;
    }
    if (tree) return base.empty() && self ? std::string("/ (root)") : base;
    return name;
}

// The sort key of a folder in a tree: its place in the parent's folder order.
std::string sort_key(const std::string& path) {
    intptr_t n = mbx_cfg(nullptr, path.c_str(), MBXCFG_LINE);
    return b36(n > 0 ? static_cast<uint64_t>(n) : 46655u, 3);
}

bool has_subfolder(const std::string& folder) {
    FINDDATA fd{};
    HANDLE h = file_find_first(join_path(folder, "*.*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool any = false;
    for (bool more = fd.cFileName[0] != 0; more && !any; more = file_find_next(h, &fd) != 0)
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !file_find_dots(&fd)) any = true;
    file_find_close(h);
    return any;
}

int list_folder(PASS& p, const char* pattern, int level, int mode);

// One entry of a listing (steps a to k); returns 1 when it added or changed lines.
int list_entry(PASS& p, const FINDDATA& fd, const std::string& listed, int level, int mode) {
    MAILBOX* b = p.b;
    const bool self = (mode & 2) != 0;
    const bool isdir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const int dots = file_find_dots(&fd);
    uint32_t eflags = 0;
    if (isdir) {
        if (!p.tree && !mbx_flag(b, MBB_SUBDIRS) && !self) return 0;
        if (b->hassearch && !b->search.empty()) return 0;
        if (b->matcher) return 0;
        if (dots && (b->parent || mbx_flag(b, MBB_NETROOT))) return 0;
        if (dots == 1) return 0;
        if (b->kindfilter && !dots) {
            std::string sub = self ? b->folder : join_path(listed, name_of(fd));
            if (path_kind(sub.c_str()) == MBXK_MAILBOX) {
                HTEXT cfg = mbx_cfg_load(sub.c_str());
                bool same = cfg && static_cast<int32_t>(rec_getidval(cfg, 1888)) == b->kindfilter;
                text_free(cfg);
                if (!same) return 0;
            }
        }
        eflags |= 2;
    }
    if (p.tree && (!isdir || dots == 2)) return 0;
    const std::string name = self ? b->folder : name_of(fd);
    if (!isdir) {
        if (ext_in(ext_of(name), b->binexts)) {
            if (!mbx_flag(b, MBB_KEEPBIN)) return 0;
            eflags |= 0x4000;
        }
        if (b->hasfilter && !b->filter.empty() && !self && !path_wildmatch_list(name.c_str(), b->filter.c_str())) return 0;
    }
    if (fd.dwFileAttributes & 1) eflags |= 0x8000;
    if (fd.dwFileAttributes & 6) eflags |= 0x10000;
    const std::string full = self ? b->folder : join_path(listed, name);
    const std::string id = "<" + b36(p.boxno) + "-" + (p.tree && !self ? full : name) + ">";
    const uint32_t whigh = fd.ftLastWriteTime.dwHighDateTime, wlow = fd.ftLastWriteTime.dwLowDateTime;
    bool isnew = true, expanded = false;
    int result = 0;
    if (p.tree) {
        if (!p.first) {
            size_t at = find_job_id(p, id);
            if (at != std::string::npos) {
                std::string& l = p.jl[at];
                set_field(&l, 5, "*");
                MBXENTRY e{};
                if (mbx_entry_get(nullptr, l.c_str(), &e) && (e.flags & 0x100)) expanded = true;
                isnew = false;
            }
        }
    } else {
        auto it = p.first ? p.fidx.end() : p.fidx.find(id);
        if (it != p.fidx.end()) {
            std::string& s = p.fl[it->second];
            std::string want = b36(whigh) + " " + b36(wlow) + " " + b36(fd.dwFileAttributes);
            if (field_of(s, 3) == want) {
                s[0] = '*';
                isnew = false;
            } else {
                s.clear();  // dropped when the pass writes the status lines back
                p.fidx.erase(it);
                remove_id(&p.jl, id, true);
            }
        }
        if (isnew) {
            p.fl.push_back("*\t" + id + "\t" + b36(whigh) + " " + b36(wlow) + " " + b36(fd.dwFileAttributes));
            p.fidx[id] = p.fl.size() - 1;
        }
    }
    // Searching a file.
    std::vector<std::pair<int64_t, int64_t>> hits;
    std::string hitlines;
    const bool searching = !isdir && ((b->hassearch && !b->search.empty()) || b->matcher);
    if (isnew && searching) {
        const std::string fpath = is_plain(b) ? join_path(b->folder, name) : b->folder;
        hits = file_hits(b, fpath, 100000, &hitlines);
        statmsg_printf("grep(%d)... %s", p.hits, name.c_str());
        if (hits.empty()) {
            if (!p.tree) {
                // Seen, so not swept, and not searched again until it changes.
                result = 1;
            }
            goto recurse;
        }
    }
    if (isnew) {
        result = 1;
        if (isdir && p.tree) {
            if (self || tree_mode(b) == 2) eflags |= 0x100;
            else if (!symlink_native(full) && has_subfolder(full)) eflags |= 0x80;
            else eflags |= 0x100;
        }
        const uint64_t size = fd.nFileSizeLow;
        std::string line = b36(static_cast<uint64_t>(level), 2) + "\t" + b36(p.boxno, 3) + " 0000 " + b36(eflags) + " 0 0 " +
                           b36(size) + " 0 0\t" + id + "\t";
        if (p.tree) {
            line += (isdir && !self ? sort_key(full) : std::string()) + "\t*\t";
        } else {
            line += "\t";
            if (!isdir) line += fd.nFileSizeHigh ? std::string("-1") : b36(size);
            line += "\t";
        }
        line += local_date(secs_of(fd.ftLastWriteTime)) + "\t";
        if (p.tree) line += std::to_string(b->flags.load() >> 10 & 7);
        else line += isdir ? "0" : "1";
        line += "\t" + display_name(b, name, full, self, isdir);
        if (!p.tree && mbx_flag(b, MBB_TITLE) && is_plain(b) && !isdir)
            line += "\t" + (searching ? name : title_of(join_path(b->folder, name)));
        std::vector<std::string> add{line};
        if (!b->selectonly) {
            size_t lt = 0;
            for (auto& h : hits) {
                std::string sub = b36(static_cast<uint64_t>(level + 1), 2) + "\t" + b36(p.boxno, 3) + " 0000 " +
                                  b36(eflags | MBXF_HIT) + " 0 0 0 0 0\t" + id + "\t\t\t(" + std::to_string(h.first) + ":" +
                                  std::to_string(h.second) + ")\t1\t" + name;
                if (mbx_flag(b, MBB_TITLE)) {
                    size_t z = hitlines.find('\0', lt);
                    sub += "\t" + hitlines.substr(lt, z == std::string::npos ? std::string::npos : z - lt);
                    lt = z == std::string::npos ? hitlines.size() : z + 1;
                }
                add.push_back(sub);
                p.hits++;
            }
        }
        size_t at = p.jl.size();
        if (p.tree && !p.first && !self) {
            size_t parent = find_job_id(p, "<" + b36(p.boxno) + "-" + listed + ">");
            if (parent != std::string::npos) at = parent + 1;
        }
        p.jl.insert(p.jl.begin() + static_cast<long>(at), add.begin(), add.end());
        if (at + add.size() == p.jl.size())
            for (const std::string& l : add) p.fresh += l + "\r\n";
    }
recurse:
    if (p.tree && isdir && !self && !closing(b)) {
        bool down = tree_mode(b) == 2 || expanded;
        // A link to a folder is listed but never entered: a loop would not end.
        if (down && !symlink_native(full)) result |= list_folder(p, join_path(full, "*.*").c_str(), level + 1, mode & ~2);
    }
    return result;
}

int list_folder(PASS& p, const char* pattern, int level, int mode) {
    MAILBOX* b = p.b;
    FINDDATA fd{};
    HANDLE h = INVALID_HANDLE_VALUE;
    if (pattern) h = mbx_find_first(b, pattern, &fd);
    std::string listed;
    if (pattern) {
        std::string pt = pattern;
        size_t slash = pt.rfind('/');
        listed = slash == std::string::npos ? std::string() : pt.substr(0, slash);
        if (listed.empty() && slash == 0) listed = "/";
    }
    int result = 0;
    if (h == INVALID_HANDLE_VALUE || !h) {
        if (is_plain(b) && !(mode & 2)) return 0;
        memset(&fd, 0, sizeof fd);
        if (!mbx_path_stat(b->folder.empty() ? "/" : b->folder.c_str(), &fd)) return 0;
        result = list_entry(p, fd, listed, level, mode | 2);
        return result;
    }
    for (bool more = true; more && !closing(b); more = mbx_find_next(b, h, &fd) != 0) {
        if (!fd.cFileName[0]) continue;
        result |= list_entry(p, fd, listed, level, mode);
        if (int slow = g_slow_ms.load()) Sleep(static_cast<uint32_t>(slow));
        hand_partial(p);
    }
    mbx_find_close(b, h);
    return result;
}

PASS pass_begin(MAILBOX* b, HTEXT job, bool first) {
    PASS p{b, job, split_lines(tstr(job)), {}, {}, {}, first, tree_mode(b), static_cast<uint32_t>(mbx_box_number(b)), 0};
    if (!p.tree && b->files) {
        p.fl = split_lines(tstr(b->files));
        for (size_t i = 0; i < p.fl.size(); i++)
            if (!p.fl[i].empty()) p.fidx[field_of(p.fl[i], 2)] = i;
    }
    return p;
}

void pass_end(PASS& p) {
    set_text(p.job, join_lines(p.jl));
    if (!p.tree && p.b->files) {
        std::vector<std::string> keep;
        for (std::string& s : p.fl)
            if (!s.empty()) keep.push_back(std::move(s));
        set_text(p.b->files, join_lines(keep));
    }
}

}  // namespace

void mbx_list_slow_hook(int ms) { g_slow_ms.store(ms); }

int mbx_has_line_search(MAILBOX* b) { return b && b->hassearch && !b->selectonly ? 1 : 0; }

int mbx_folder_tree(MAILBOX* b, HTEXT job, const char* pattern, int level, int mode) {
    if (!b || !job) return 0;
    PASS p = pass_begin(b, job, (mode & 1) != 0);
    p.first = (mode & 1) != 0 || !mbx_flag(b, MBB_LOADED);
    int r = list_folder(p, pattern, level, mode);
    pass_end(p);
    return r;
}

int mbx_list_remove_id(HTEXT list, const char* id, int withhits) {
    if (!list || !id) return 0;
    std::vector<std::string> v = split_lines(tstr(list));
    if (!remove_id(&v, id, withhits != 0)) {
        text_gotoend(list);
        return 0;
    }
    set_text(list, join_lines(v));
    return 1;
}

int mbx_add_subfolders(MAILBOX* b) {
    if (!b) return 0;
    mbx_flag_set(b, MBB_SUBADDED, 1);
    if (b->kind != static_cast<int32_t>(MBXK_MAILBOX) && !is_plain(b)) return 0;
    FINDDATA fd{};
    HANDLE h = file_find_first(join_path(b->folder, "*.*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    std::vector<std::string> subs;
    for (bool more = fd.cFileName[0] != 0; more; more = file_find_next(h, &fd) != 0)
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !file_find_dots(&fd)) {
            std::string p = join_path(b->folder, name_of(fd));
            if (!symlink_native(p)) subs.push_back(p);
        }
    file_find_close(h);
    for (const std::string& s : subs) mbx_add_subbox(b, s.c_str(), 1);
    return static_cast<int>(subs.size());
}

int mbx_virtual_next(MAILBOX* b, FINDDATA* fd) {
    if (!b || !fd || !b->virtlist) return 0;
    HTEXT v = b->virtlist;
    if (text_getcur(v) >= text_len(v)) return 0;
    std::string all = tstr(v);
    size_t s = static_cast<size_t>(text_getcur(v));
    size_t e = all.find('\n', s);
    std::string line = all.substr(s, (e == std::string::npos ? all.size() : e) - s);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string path = line.substr(0, line.find('\t'));
    memset(fd, 0, sizeof *fd);
    file_stat(path.c_str(), fd);
    uint16_t* w = code_mbtowdupn(path.data(), static_cast<int64_t>(path.size()));
    size_t n = 0;
    if (w)
        for (; w[n] && n < 256 && n < sizeof fd->cFileName / 2 - 1; n++) fd->cFileName[n] = w[n];
    fd->cFileName[n] = 0;
    free(w);
    fd->dwFileAttributes &= ~uint32_t(FILE_ATTRIBUTE_DIRECTORY);
    text_setcur(v, e == std::string::npos ? text_len(v) : static_cast<int64_t>(e) + 1);
    return 1;
}

// ---- The worker ----

int mbx_handover(MAILBOX* b, uint32_t event, HTEXT text) {
    if (!b || closing(b)) return 0;
    std::lock_guard<std::recursive_mutex> g(*mbx_global_mutex());
    switch (event) {
    case 1444:
        if (b->state.load() & 2) break;
        if (!b->result) b->result = text_new();
        if (b->result && text) {
            int64_t cur = text_getcur(text), len = text_len(text);
            if (cur < len) {
                std::string s = tstr(text).substr(static_cast<size_t>(cur));
                text_gotoend(b->result);
                text_insert(b->result, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
            }
            text_gotoend(text);
        }
        break;
    case 10665476: {
        if (!b->result) break;
        if (b->state.load() & 2) {
            mbx_update(b, 1);
            mbx_box_lines(b, nullptr);
            if (text_len(b->result) > 0 && b->list) {
                std::string s = tstr(b->result);
                int64_t cur = text_getcur(b->list);
                text_gotoend(b->list);
                text_insert(b->list, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
                text_setcur(b->list, std::min(cur, text_len(b->list)));
            }
            mbx_loaded_check(b, 0);
            mbx_update(b, 0);
            text_free(b->result);
            b->result = nullptr;
            b->state.fetch_and(static_cast<uint8_t>(~2));
        } else if (text_len(b->result) > 0 && b->list) {
            std::string s = tstr(b->result);
            int64_t cur = text_getcur(b->list);
            text_gotoend(b->list);
            text_insert(b->list, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
            text_setcur(b->list, cur);
            text_empty0(b->result);
            if (b->flags.load() >> 28 & 3) win_trace("%d,%s\n", __LINE__, "mbxlist.cpp");
        }
        break;
    }
    case 250829861:
        text_free(b->result);
        b->result = nullptr;
        b->state.fetch_and(static_cast<uint8_t>(~2));
        break;
    case 1097703380:
        if (!b->result) b->result = text_new();
        if (b->result && text) {
            b->state.fetch_or(2);
            std::string s = tstr(text);
            text_empty0(b->result);
            if (!s.empty()) text_insert(b->result, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        }
        break;
    default: break;
    }
    return 0;
}

namespace {

// One pass; the value flag bit 15 takes.
int run_job(MAILBOX* b, HTEXT job, int* changed) {
    const int tree = tree_mode(b);
    const bool loaded = mbx_flag(b, MBB_LOADED) != 0;
    std::string pattern = is_plain(b) ? join_path(b->folder, "*.*") : std::string();
    PASS p = pass_begin(b, job, !loaded);
    int r = 0;
    if (loaded) {
        if (tree) {
            for (size_t i = 1; i < p.jl.size(); i++) set_field(&p.jl[i], 5, " ");
        } else
            for (std::string& s : p.fl)
                if (!s.empty()) s[0] = ' ';
    } else {
        b->handtick = GetTickCount();
        b->handpos = 0;
        if (tree) r |= list_folder(p, nullptr, 1, 3);
    }
    r |= list_folder(p, pattern.empty() ? nullptr : pattern.c_str(), tree ? 2 : 1, loaded ? 0 : 1);
    if (!closing(b)) {
        if (tree) {
            for (size_t i = p.jl.size(); i-- > 1;)
                if (field_of(p.jl[i], 5) == " ") {
                    p.jl.erase(p.jl.begin() + static_cast<long>(i));
                    r = 1;
                }
        } else
            for (std::string& s : p.fl)
                if (!s.empty() && s[0] == ' ') {
                    remove_id(&p.jl, field_of(s, 2), true);
                    s.clear();
                    r = 1;
                }
    }
    pass_end(p);
    if (r) {
        statmsg_queue(SQ_SET, "");
        mbx_sort_list(b, job);
    }
    *changed = r;
    int bit15 = mbx_flag(b, MBB_LISTED) ? r : 1;
    mbx_flag_set(b, MBB_CHANGED, bit15);
    mbx_flag_set(b, MBB_LOADED, 1);
    mbx_flag_set(b, MBB_LISTED, 1);
    if (bit15) mbx_notify(b, MBXN_CHANGED, reinterpret_cast<intptr_t>(b->owner));
    return bit15;
}

void* mbx_worker_thread(void* arg) {
    MAILBOX* b = static_cast<MAILBOX*>(arg);
    thr_set_priority(thr_self(), mbx_flag(b, MBB_LOADED) ? THR_PRIO_LOWEST : THR_PRIO_LOWER);
    while (!closing(b)) {
        HTEXT job = nullptr;
        {
            std::lock_guard<std::recursive_mutex> g(*b->mutex);
            job = b->job;
        }
        if (job) {
            int changed = 0;
            mbx_handover(b, 250829861, nullptr);
            int bit15 = run_job(b, job, &changed);
            mbx_handover(b, 250829861, nullptr);
            if (closing(b)) break;
            if (bit15) mbx_handover(b, 1097703380, job);
            if (closing(b)) break;
            {
                std::lock_guard<std::recursive_mutex> g(*b->mutex);
                b->job = nullptr;
            }
            text_free(job);
            b->lastrun = std::max<uint32_t>(GetTickCount(), 1);
        }
        Sleep(10);
    }
    return nullptr;
}

}  // namespace

int mbx_run_job(MAILBOX* b, HTEXT job) {
    if (!b || !job) return 0;
    int changed = 0;
    run_job(b, job, &changed);
    return changed;
}

int mbx_schedule(MAILBOX* b) {
    if (!b) return 0;
    uint32_t now = GetTickCount();
    if (!mbx_global_mutex()) return 0;
    if (uint32_t last = b->lastrun.load()) {
        const int tree = tree_mode(b);
        uint32_t delay = tree == 0 ? 500 : tree == 1 ? 10000 : 60000;
        if (now - last <= delay) return 0;
    }
    if (closing(b)) return 0;
    {
        // A finished pass whose whole result waits for the UI thread's flush: a job built now
        // would start from the list without it, and its first hand-over would drop that result.
        std::lock_guard<std::recursive_mutex> g(*mbx_global_mutex());
        if (b->result && (b->state.load() & 2)) return 0;
    }
    if (!b->mutex) b->mutex = new std::recursive_mutex;
    {
        std::lock_guard<std::recursive_mutex> g(*b->mutex);
        if (!b->job) {
            HTEXT job = text_new();
            if (!job) return 0;
            b->lastrun = std::max<uint32_t>(now, 1);
            mbx_box_lines(b, job);
            b->job = job;
        }
    }
    if (!b->thread) {
        HTHREAD t = thr_create(mbx_worker_thread, b);
        if (t) b->thread = new HTHREAD(t);
    }
    return 1;
}

void mbx_worker_join(MAILBOX* b) {
    if (!b || !b->thread) return;
    HTHREAD* t = static_cast<HTHREAD*>(b->thread);
    pthread_join(*t, nullptr);
    delete t;
    b->thread = nullptr;
}

int mbx_workers_settled(MAILBOX* r) {
    for (int n = 0, k = mbx_box_count(r); n < k; n++) {
        MAILBOX* b = mbx_box(r, n);
        if (!b) continue;
        {
            std::lock_guard<std::recursive_mutex> g(*b->mutex);
            if (b->job) return 0;
        }
        std::lock_guard<std::recursive_mutex> g(*mbx_global_mutex());
        if (b->result) return 0;
    }
    return 1;
}
