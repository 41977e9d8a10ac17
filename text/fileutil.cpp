// File utilities over the Windows-style file layer.
#include "text/fileutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "base/code.h"
#include "base/datetime.h"
#include "base/inert.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/services.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "base/trace.h"

namespace {

bool bad(HANDLE h) { return !h || h == INVALID_HANDLE_VALUE; }

// The field of a path text or string.
std::string field(const void* p) {
    int64_t n = 0;
    const char* s = p ? text_fieldptr(p, &n) : nullptr;
    return s ? std::string(s, static_cast<size_t>(n)) : std::string();
}

HTEXT text_of(const std::string& s) { return id_textofbytes(s.data(), int64_t(s.size())); }

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), static_cast<size_t>(text_len(t))) : std::string(); }

// A native path for the span of a call.
struct Native {
    uint16_t* w;
    explicit Native(const void* path) : w(path ? path_to_native(path) : nullptr) {
        if (w && path_refused(w)) {
            mem_free(w);
            w = nullptr;
        }
    }
    explicit Native(const std::string& utf8) : w(file_utf8_to_wide(utf8.c_str(), -1)) {}
    ~Native() { mem_free(w); }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
    std::string utf8() const {
        char* u = file_wide_to_utf8(w, -1);
        std::string s = u ? u : "";
        mem_free(u);
        return s;
    }
};

std::string to_internal(const std::string& utf8) {
    uint16_t* w = file_utf8_to_wide(utf8.c_str(), -1);
    char* s = code_wtombdup(w);
    mem_free(w);
    std::string r = s ? s : "";
    mem_free(s);
    return r;
}

HANDLE open_path(const void* path, uint32_t access, uint32_t share, uint32_t creation) {
    Native n(path);
    return n.w ? CreateFile(n.w, access, share, nullptr, creation) : INVALID_HANDLE_VALUE;
}

int fd_of(HANDLE h) {
    auto* r = static_cast<FILEREC*>(h);
    return (r->flags & FR_CLOUD) ? -1 : r->fd;
}

// ---- Replacing handles ----
// A handle that writes the new content to a file of its own, and the handle that keeps the
// old file locked until the new content is in place. At the close the new file is renamed
// onto the old one; where that cannot be (other hard links, a folder that takes no new
// file, an owner that cannot be kept) the finished, flushed content is copied into the old
// file instead.

struct Pending {
    HANDLE guard;
    std::string temp;    // UTF-8
    std::string target;  // UTF-8, symbolic links resolved
    bool failed;
    bool inplace;  // copied into the old file rather than renamed onto it
};

std::mutex g_pending_lock;
std::unordered_map<HANDLE, Pending> g_pending;
std::atomic<int> g_pending_count{0};

void mark_failed(HANDLE h) {
    if (!g_pending_count.load()) return;
    std::lock_guard lk(g_pending_lock);
    auto it = g_pending.find(h);
    if (it != g_pending.end()) it->second.failed = true;
}

void add_pending(HANDLE h, const Pending& p) {
    std::lock_guard lk(g_pending_lock);
    g_pending[h] = p;
    g_pending_count++;
}

std::atomic<uint32_t> g_temp_serial{0};

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The part of a work file's name that comes from the file it is for.
std::string work_base(const std::string& target) {
    std::string base = base_name(target);
    if (base.size() > 200) base.resize(200);
    return base;
}

// A name in the folder (with its separator) that nothing else uses; hidden, so a leftover
// stays out of sight. It carries the writer's process id, so a leftover of a writer that
// was killed can be told from the work of one that still runs.
std::string unused_name(const std::string& dir, const std::string& target) {
    return dir + "." + work_base(target) + "." + std::to_string(getpid()) + "-" + std::to_string(++g_temp_serial) +
           "~";
}

// The writer's process id of a work file for base ("." base "." pid "-" serial "~"), or 0.
long work_writer(const std::string& n, const std::string& base) {
    size_t at = base.size() + 2;
    if (n.size() < at + 4 || n[0] != '.' || n.compare(1, base.size(), base) != 0 || n[at - 1] != '.' ||
        n.back() != '~')
        return 0;
    auto digits = [&](size_t from, char end, size_t* stop) -> bool {
        size_t e = from;
        while (e < n.size() && n[e] >= '0' && n[e] <= '9') e++;
        *stop = e;
        return e > from && e - from <= 9 && e < n.size() && n[e] == end;
    };
    size_t dash = 0, tilde = 0;
    if (!digits(at, '-', &dash) || !digits(dash + 1, '~', &tilde) || tilde + 1 != n.size()) return 0;
    return atol(n.c_str() + at);
}

// Removes the work files for base in the folder (with its separator) whose writer no longer
// runs and that belong to this user; the count removed.
int drop_dead_work(const std::string& dir, const std::string& base) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    int n = 0;
    while (dirent* e = readdir(d)) {
        long pid = work_writer(e->d_name, base);
        if (pid <= 0 || pid == long(getpid())) continue;
        std::string path = dir + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        // Only a writer that is gone: a pid that now names another process keeps the file.
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        if (unlink(path.c_str()) == 0) n++;
    }
    closedir(d);
    return n;
}

std::string sibling_name(const std::string& target) {
    return unused_name(target.substr(0, target.size() - base_name(target).size()), target);
}

// The target a replacement renames onto, or "" when the content must go into the old file:
// it is missing or no regular file, has other hard links, or cannot be resolved.
std::string replace_target(const std::string& path, struct stat* st) {
    if (path.empty() || svc_is_cloud_path(path.c_str())) return {};
    if (stat(path.c_str(), st) != 0 || !S_ISREG(st->st_mode) || st->st_nlink != 1) return {};
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string r = real;
    free(real);
    return r;
}

// Gives the new file the old one's mode, owner and group; false when the owner cannot be kept.
bool keep_owner(int fd, const struct stat& st) {
    if (fchmod(fd, st.st_mode & 07777) != 0) return false;
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid == st.st_uid && now.st_gid == st.st_gid) return true;
    return fchown(fd, st.st_uid, st.st_gid) == 0 && fchmod(fd, st.st_mode & 07777) == 0;
}

void sync_folder(const std::string& file) {
    size_t slash = file.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : file.substr(0, slash ? slash : 1);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A new file only this process reads, for content on its way to the target: beside it when
// its folder takes one, else in the temp folder. Its UTF-8 path in *name.
HANDLE create_scratch(const std::string& target, std::string* name) {
    *name = sibling_name(target);
    HANDLE h = CreateFile(Native(*name).w, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW);
    if (h == INVALID_HANDLE_VALUE) {
        HTEXT folder = path_temp_folder();
        Native dir(folder);
        text_free(folder);
        if (!dir.w) return INVALID_HANDLE_VALUE;
        *name = unused_name(dir.utf8(), target);
        h = CreateFile(Native(*name).w, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW);
    }
    if (h != INVALID_HANDLE_VALUE) fchmod(fd_of(h), 0600);
    return h;
}

// Makes the content of `to` that of `from` and flushes it.
bool copy_over(int from, int to) {
    if (ftruncate(to, 0) != 0) return false;
    std::vector<char> buf(1 << 16);
    for (off_t at = 0;;) {
        ssize_t k = pread(from, buf.data(), buf.size(), at);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return false;
        if (k == 0) break;
        for (ssize_t w = 0; w < k;) {
            ssize_t r = pwrite(to, buf.data() + w, static_cast<size_t>(k - w), at + w);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            w += r;
        }
        at += k;
    }
    return fsync(to) == 0;
}

// %sへの保存に失敗し、元の内容に戻せませんでした。新しい内容は%s、元の内容は%sに残っています
const char MSG_KEPT[] =
    "%s\x82\xD6\x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x81\x41"
    "\x8C\xB3\x82\xCC\x93\xE0\x97\x65\x82\xC9\x96\xDF\x82\xB9\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD"
    "\x81\x42\x90\x56\x82\xB5\x82\xA2\x93\xE0\x97\x65\x82\xCD%s\x81\x41\x8C\xB3\x82\xCC\x93\xE0\x97\x65\x82\xCD"
    "%s\x82\xC9\x8E\x63\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";

// Copies the finished new content into the old file itself, so that its other names, its
// owner and its mode stay. The old content is saved first and copied back when the copy in
// fails. 1 done; 0 the old content is in place; -1 neither could be done: the staged and the
// saved file are kept, and the trace says where.
int copy_in(int staged, int old, const std::string& target, const std::string& staged_name) {
    std::string saved_name;
    HANDLE saved = create_scratch(target, &saved_name);
    if (saved == INVALID_HANDLE_VALUE) return 0;
    int r = 1;
    if (!copy_over(old, fd_of(saved))) r = 0;
    else if (!copy_over(staged, old)) r = copy_over(fd_of(saved), old) ? 0 : -1;
    CloseHandle(saved);
    if (r < 0)
        win_trace_show(MSG_KEPT, target.c_str(), staged_name.c_str(), saved_name.c_str());
    else
        unlink(saved_name.c_str());
    return r;
}

// A replacing handle for an existing regular file, or -1 when the old file refuses writing
// or its lock, or no file for the new content can be made.
HANDLE open_replacing(const std::string& path, uint32_t access, uint32_t share) {
    struct stat st;
    std::string target = replace_target(path, &st);
    if (!target.empty()) {
        // Write permission and the caller's lock are asked of the old file itself.
        HANDLE guard = CreateFile(Native(target).w, GENERIC_WRITE, share, nullptr, OPEN_EXISTING);
        if (guard == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
        std::string temp = sibling_name(target);
        HANDLE h = CreateFile(Native(temp).w, access | GENERIC_WRITE, share, nullptr, CREATE_NEW);
        if (h != INVALID_HANDLE_VALUE && keep_owner(fd_of(h), st)) {
            add_pending(h, Pending{guard, temp, target, false, false});
            return h;
        }
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            unlink(temp.c_str());
        }
        CloseHandle(guard);
    }
    // In place: the old content is read to be saved, and written.
    HANDLE guard = CreateFile(Native(path).w, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING);
    if (guard == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    std::string temp;
    HANDLE h = create_scratch(path, &temp);
    if (h == INVALID_HANDLE_VALUE) {
        CloseHandle(guard);
        return INVALID_HANDLE_VALUE;
    }
    add_pending(h, Pending{guard, temp, path, false, true});
    return h;
}

// ---- Byte moves ----

bool read_at(HANDLE h, int64_t pos, char* buf, uint32_t n) {
    uint32_t got = 0;
    return file_seek64(h, pos) == pos && ReadFile(h, buf, n, &got, nullptr) && got == n;
}
bool write_at(HANDLE h, int64_t pos, const char* buf, uint32_t n) {
    uint32_t put = 0;
    return file_seek64(h, pos) == pos && WriteFile(h, buf, n, &put, nullptr) && put == n;
}
bool cut_at(HANDLE h, int64_t pos) { return file_seek64(h, pos) == pos && SetEndOfFile(h); }

struct Progress {
    bool on;
    int last = -1;
    void show(int64_t done, int64_t total) {
        if (!on || total <= 0) return;
        int pct = static_cast<int>(done * 100 / total);
        if (pct == last) return;
        last = pct;
        svc_status_printf("%d%%", pct);
    }
};

// Moves the tail after [p, p + n) down to p and cuts the file behind it. Tails of at most
// `whole` bytes go through one block of their size, longer ones in `step`-byte steps.
int remove_core(HANDLE h, int64_t n, int64_t whole, uint32_t step, bool progress) {
    if (bad(h) || file_layer_off() || n < 0) return 0;
    int64_t p = file_tell64(h), s = file_seek_end64(h);
    if (p < 0 || s < 0) {
        if (p >= 0) file_seek64(h, p);
        return 0;
    }
    int ok = 1;
    if (n == 0 || p >= s) {
        // Nothing there to remove; a cut past the end would make the file longer.
    } else if (n >= s - p) {
        ok = cut_at(h, p) ? 1 : 0;
    } else {
        int64_t tail = s - p - n;
        uint32_t block = tail <= whole ? static_cast<uint32_t>(tail) : step;
        char* buf = static_cast<char*>(mem_new(block));
        if (!buf) {
            file_seek64(h, p);
            return 0;
        }
        Progress pr{progress && tail > whole};
        for (int64_t done = 0; ok && done < tail;) {
            uint32_t k = static_cast<uint32_t>(std::min<int64_t>(block, tail - done));
            pr.show(done, tail);
            // A failed move stops before the cut: the rest of the tail stays in the file.
            if (!read_at(h, p + n + done, buf, k) || !write_at(h, p + done, buf, k)) ok = 0;
            done += k;
        }
        mem_free(buf);
        if (ok && !cut_at(h, s - n)) ok = 0;
    }
    if (!ok) mark_failed(h);
    file_seek64(h, p);
    return ok;
}

// Makes the file n bytes longer and moves the tail after p up by n, back to front.
int insert_core(HANDLE h, int64_t n, uint32_t step, bool progress) {
    if (bad(h) || file_layer_off() || n < 0) return 0;
    int64_t p = file_tell64(h), s = file_seek_end64(h);
    if (p < 0 || s < 0 || p > s || n > INT64_MAX - s) {
        if (p >= 0) file_seek64(h, p);
        return 0;
    }
    if (n == 0) {
        file_seek64(h, p);
        return 1;
    }
    int64_t tail = s - p;
    uint32_t block = static_cast<uint32_t>(std::clamp<int64_t>(tail, 1, step));
    char* buf = static_cast<char*>(mem_zalloc(block));
    if (!buf) {
        file_seek64(h, p);
        return 0;
    }
    int ok = 1;
    int fd = fd_of(h);
    if (fd >= 0) {
        // The space is reserved before anything moves, so a full disk leaves the file as it was.
        int e = posix_fallocate(fd, s, n);
        if (e == ENOSPC || e == EFBIG) ok = 0;
        if (ok && !cut_at(h, s + n)) ok = 0;
        if (!ok) cut_at(h, s);
    } else {
        // A cloud file's content only grows by writing at its end.
        for (int64_t done = 0; ok && done < n;) {
            uint32_t k = static_cast<uint32_t>(std::min<int64_t>(block, n - done));
            if (!write_at(h, s + done, buf, k)) ok = 0;
            done += k;
        }
        if (!ok) cut_at(h, s);
    }
    Progress pr{progress};
    for (int64_t moved = 0; ok && moved < tail;) {
        uint32_t k = static_cast<uint32_t>(std::min<int64_t>(block, tail - moved));
        int64_t src = s - moved - k;
        pr.show(moved, tail);
        if (!read_at(h, src, buf, k) || !write_at(h, src + n, buf, k)) ok = 0;
        moved += k;
    }
    mem_free(buf);
    if (!ok) mark_failed(h);
    file_seek64(h, p);
    return ok;
}

// ---- Cloud listings ----

bool is_listing(HANDLE h) { return !bad(h) && *static_cast<const uint64_t*>(h) != FINDREC_MAGIC; }

// The line of a listing text at its cursor, or a string up to its line break.
std::string line_of(const void* line) {
    int64_t n = 0;
    const char* p = line ? text_line(line, &n) : nullptr;
    if (!p) return {};
    std::string s(p, static_cast<size_t>(n));
    size_t e = s.find_first_of("\r\n");
    if (e != std::string::npos) s.resize(e);
    return s;
}

std::string first_cell(const std::string& line) { return line.substr(0, line.find('\t')); }

HANDLE cloud_find_first(const void* path, FINDDATA* fd) {
    if (!svc_cloud_available()) return INVALID_HANDLE_VALUE;
    HTEXT c = svc_cloud_folder();
    std::string folder = to_internal(content(c));
    text_free(c);
    std::string s = field(path);
    std::string rest = s.size() > 9 ? s.substr(9) : std::string();
    std::string dir = folder, name;
    bool sub = false, wild = false;
    if (!rest.empty()) {
        if (rest[0] != '/') sub = rest.find('/') != std::string::npos;
        wild = rest.find_first_of("*?") != std::string::npos;
        std::string full = folder + "/" + rest;
        size_t k = full.rfind('/');
        name = full.substr(k + 1);
        dir = full.substr(0, k);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    }
    HTEXT list = svc_cloud_files(dir.c_str());
    if (!list) return INVALID_HANDLE_VALUE;
    if (wild || rest.empty()) {
        // The pattern itself is not applied: the whole folder is the listing.
        std::string top = sub ? ".\tdir\n..\tdir\n" : ".\tdir\n";
        text_setcur(list, 0);
        if (text_insbytes(list, top.data(), static_cast<int64_t>(top.size())) != static_cast<int64_t>(top.size())) {
            text_free(list);
            return INVALID_HANDLE_VALUE;
        }
        text_setcur(list, 0);
        file_find_from_line(list, fd);
        return list;
    }
    text_setcur(list, 0);
    do {
        if (text_getcur(list) >= text_len(list)) break;
        std::string line = line_of(list);
        if (first_cell(line) == name) {
            text_free(list);
            HTEXT one = text_of(line + "\r\n");
            if (!one) return INVALID_HANDLE_VALUE;
            file_find_from_line(one, fd);
            return one;
        }
    } while (text_linedown(list));
    text_free(list);
    return INVALID_HANDLE_VALUE;
}

// ---- Temporary files ----

std::mutex g_temp_lock;
bool g_temp_used = false;
uint32_t g_temp_last = 0;

// The clock's milliseconds, but never a number this process has tried before: names made
// within one millisecond, by any thread, still differ.
uint32_t temp_number() {
    uint32_t tick = GetTickCount();
    std::lock_guard lk(g_temp_lock);
    if (g_temp_used && static_cast<int32_t>(tick - g_temp_last) <= 0) tick = g_temp_last + 1;
    g_temp_used = true;
    g_temp_last = tick;
    return tick;
}

HTEXT temp_create(const std::string& suffix, const std::string& prefix = "") {
    // The name is a file in the temp folder, never one elsewhere.
    if (suffix.find('/') != std::string::npos || prefix.find('/') != std::string::npos) return nullptr;
    HTEXT f = path_temp_folder();
    if (!f) return nullptr;
    std::string folder = content(f);
    text_free(f);
    for (int attempt = 0; attempt < 50; attempt++) {
        int64_t v = static_cast<int32_t>(temp_number());
        std::string name = folder + prefix + std::to_string(v < 0 ? -v : v) + suffix;
        HANDLE h = file_create_new(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0);
        if (h != INVALID_HANDLE_VALUE) {
            file_close(h);
            return text_of(name);
        }
    }
    return nullptr;
}

// ---- Folder-list object ----

HTEXT record_of(HTEXT t) { return t ? static_cast<HTEXT>(t->procdata) : nullptr; }

std::string fd_name(const FINDDATA& fd) {
    char* s = code_wtombdup(fd.cFileName);
    std::string r = s ? s : "";
    mem_free(s);
    return r;
}

int folderlist_list(HTEXT rec, intptr_t what) {
    const char* pattern = rec_gettext(rec, FL_PATTERN);
    std::string out;
    FINDDATA fd;
    HANDLE h = pattern ? file_find_first(pattern, &fd) : INVALID_HANDLE_VALUE;
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd_name(fd);
            if (name.empty()) continue;  // a pattern that matched nothing
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (what == FL_LISTING && !file_find_dots(&fd)) out += name + "\\\r\n";
            } else if (what != FL_LISTING) {
                out += name + "\t" + std::to_string(fd.nFileSizeLow) + "\r\n";
            }
        } while (file_find_next(h, &fd));
        file_find_close(h);
    }
    HTEXT list = text_of(out);
    if (list) {
        rec_sethtext(rec, FL_LISTING, list);
        text_free(list);  // the record holds it now
    }
    return h != INVALID_HANDLE_VALUE ? 1 : 0;
}

}  // namespace

std::string file_native_utf8(const void* path) {
    uint16_t* w = path ? path_to_native(path) : nullptr;
    char* u = w ? file_wide_to_utf8(w, -1) : nullptr;
    std::string s = u ? u : "";
    mem_free(u);
    mem_free(w);
    return s;
}

// ---- Open and close ----

HANDLE file_open(const void* path, uint32_t access, uint32_t share, void*) {
    return open_path(path, access, share, OPEN_EXISTING);
}

HANDLE file_open_ex(const void* path, uint32_t access, uint32_t share, void*, int flag) {
    Native n(path);
    if (!n.w) return INVALID_HANDLE_VALUE;
    // An existing file is never emptied before the new content is whole.
    std::string u = n.utf8();
    struct stat st;
    if (!svc_is_cloud_path(u.c_str()) && stat(u.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return open_replacing(u, access, share);
    uint32_t creation = flag || !PathFileExists(n.w) ? CREATE_ALWAYS : TRUNCATE_EXISTING;
    return CreateFile(n.w, access, share, nullptr, creation);
}

HANDLE file_create(const void* path, uint32_t access, uint32_t share, void* ignored) {
    return file_open_ex(path, access, share, ignored, 0);
}

HANDLE file_create_new(const void* path, uint32_t access, uint32_t share) {
    return open_path(path, access, share, CREATE_NEW);
}

int file_close(HANDLE h) {
    if (bad(h)) return 0;
    Pending p;
    bool replacing = false;
    if (g_pending_count.load()) {
        std::lock_guard lk(g_pending_lock);
        auto it = g_pending.find(h);
        if (it != g_pending.end()) {
            p = it->second;
            g_pending.erase(it);
            g_pending_count--;
            replacing = true;
        }
    }
    if (!replacing) return CloseHandle(h);
    int ok = !p.failed;
    if (ok && fsync(fd_of(h)) != 0) ok = 0;
    bool keep = false;
    if (p.inplace) {
        if (ok) {
            int r = copy_in(fd_of(h), fd_of(p.guard), p.target, p.temp);
            ok = r > 0;
            keep = r < 0;
        }
        CloseHandle(h);
    } else {
        if (!CloseHandle(h)) ok = 0;
        if (ok && rename(p.temp.c_str(), p.target.c_str()) != 0) ok = 0;
        if (ok) sync_folder(p.target);
    }
    if ((p.inplace || !ok) && !keep) unlink(p.temp.c_str());
    // The old file's lock goes only now, when the new content has taken its place.
    CloseHandle(p.guard);
    return ok;
}

void file_mark_failed(HANDLE h) {
    if (!bad(h)) mark_failed(h);
}

int file_flush_start(HANDLE h) {
    int fd = bad(h) ? -1 : fd_of(h);
    return fd >= 0 && sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
}

// ---- Reading, writing, positions ----

uint32_t file_read(HANDLE h, void* buf, uint32_t n) {
    if (bad(h) || file_layer_off()) return 0;
    uint32_t got = 0;
    if (!ReadFile(h, buf, n, &got, nullptr)) return 0;
    return got;
}

uint32_t file_write(HANDLE h, const void* bytes, uint32_t n) {
    // No bytes write nothing: the layer below would cut the file there.
    if (bad(h) || file_layer_off() || !n) return 0;
    uint32_t put = 0;
    if (!WriteFile(h, bytes, n, &put, nullptr) || put != n) mark_failed(h);
    return put;
}

int file_read_handle(HANDLE h, void* buf, uint32_t n, uint32_t* count, void* ignored) {
    if (count) *count = 0;
    if (bad(h) || file_layer_off()) return 0;
    return ReadFile(h, buf, n, count, ignored);
}

int file_write_handle(HANDLE h, const void* bytes, uint32_t n, uint32_t* count, void* ignored) {
    if (count) *count = 0;
    if (bad(h) || file_layer_off()) return 0;
    uint32_t put = 0;
    int r = WriteFile(h, bytes, n, &put, ignored);
    if (!r || (n && put != n)) mark_failed(h);
    if (count) *count = put;
    return r;
}

int file_truncate(HANDLE h) {
    if (bad(h) || file_layer_off()) return 0;
    if (SetEndOfFile(h)) return 1;
    mark_failed(h);
    return 0;
}

int file_set_time(HANDLE h, const FILETIME* write) {
    if (bad(h) || file_layer_off()) return 0;
    return SetFileTime(h, nullptr, nullptr, write);
}

uint32_t file_seek(HANDLE h, uint32_t offset) {
    if (bad(h) || file_layer_off()) return 0;
    int32_t high = 0;  // the offset is unsigned: no high word would read it as signed
    return SetFilePointer(h, static_cast<int32_t>(offset), &high, FILE_BEGIN);
}

uint32_t file_seek_cur(HANDLE h, int32_t offset) {
    if (bad(h) || file_layer_off()) return 0;
    return SetFilePointer(h, offset, nullptr, FILE_CURRENT);
}

uint32_t file_rewind(HANDLE h) {
    if (!bad(h) && !file_layer_off()) SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    return 0;
}

uint32_t file_seek_end(HANDLE h) {
    if (bad(h) || file_layer_off()) return 0;
    return SetFilePointer(h, 0, nullptr, FILE_END);
}

uint32_t file_seek_from(HANDLE h, int32_t offset, int32_t* high, uint32_t origin) {
    if (bad(h) || file_layer_off()) return 0;
    return SetFilePointer(h, offset, high, origin);
}

namespace {

// One 64-bit move. The low word -1 is also a real position, so a failure is told from it
// by asking where the position is now.
int64_t seek64(HANDLE h, int64_t offset, uint32_t origin) {
    if (bad(h) || file_layer_off()) return 0;
    int32_t high = static_cast<int32_t>(static_cast<uint64_t>(offset) >> 32);
    uint32_t low = SetFilePointer(h, static_cast<int32_t>(static_cast<uint32_t>(offset)), &high, origin);
    int64_t pos = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() == 0 && origin != FILE_CURRENT) {
        int32_t hi = 0;
        uint32_t lo = SetFilePointer(h, 0, &hi, FILE_CURRENT);
        int64_t now = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) | lo);
        if (now != pos) return -1;
    }
    return pos;
}

}  // namespace

int64_t file_seek64(HANDLE h, int64_t position) {
    if (position < 0) return bad(h) ? 0 : -1;
    return seek64(h, position, FILE_BEGIN);
}

int64_t file_seek_cur64(HANDLE h, int64_t offset) {
    if (bad(h)) return 0;
    int64_t from = file_tell64(h);
    int64_t to = seek64(h, offset, FILE_CURRENT);
    // A move that did not go where it was asked to fails.
    if (from >= 0 && to != from + offset) return -1;
    return to;
}

int64_t file_seek_end64(HANDLE h) { return seek64(h, 0, FILE_END); }

int64_t file_tell64(HANDLE h) {
    if (bad(h) || file_layer_off()) return 0;
    int32_t high = 0;
    uint32_t low = SetFilePointer(h, 0, &high, FILE_CURRENT);
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

// ---- Whole files and folders ----

int file_stat(const void* path, FINDDATA* fd) {
    FINDDATA scratch;
    FINDDATA* out = fd ? fd : &scratch;
    memset(out, 0, sizeof *out);
    std::string s = field(path);
    if (s.empty()) return 0;
    if (s.size() == 2 && s[1] == ':') {
        out->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        return 1;
    }
    HANDLE h = file_find_first(path, out);
    if (h == INVALID_HANDLE_VALUE) return 0;
    file_find_close(h);
    return 1;
}

int file_is_dir(const void* path) {
    FINDDATA fd;
    return file_stat(path, &fd) && (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int file_native_check(const void* path) {
    uint16_t* n = path_to_native(path);
    const int r = n && PathFileExists(n) ? 1 : 0;
    mem_free(n);
    return r;
}

int file_native_stub(const void* path) {
    mem_free(path_to_native(path));
    return 0;
}

int file_is_file(const void* path) {
    FINDDATA fd;
    return file_stat(path, &fd) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int file_mkdir(const void* path) {
    Native n(path);
    return n.w ? CreateDirectory(n.w) : 0;
}

int file_ensure_dir(const void* path) {
    FINDDATA fd;
    if (file_stat(path, &fd)) return (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    return file_mkdir(path);
}

int file_mkdir_all(const void* path) {
    if (file_is_dir(path)) return 1;
    // The walk goes over the resolved path, so a scheme's own name never becomes a folder.
    HTEXT r = path ? path_resolve(path) : nullptr;
    std::string s = content(r);
    text_free(r);
    if (s.empty()) return 0;
    size_t start = svc_is_cloud_path(s.c_str()) ? 9 : 1;
    for (size_t i = start; i <= s.size(); i++) {
        if (i < s.size() && s[i] != '/') continue;
        std::string prefix = s.substr(0, i);
        if (file_is_dir(prefix.c_str())) continue;
        if (file_stat(prefix.c_str(), nullptr) || !file_mkdir(prefix.c_str())) return 0;
    }
    return file_is_dir(s.c_str());
}

int file_remove_folder(const void* path) {
    if (!file_is_dir(path)) return 0;
    Native n(path);
    if (!n.w) return 0;
    std::string u = n.utf8();
    // Never the whole file system, nor the whole cloud container.
    std::string inner = svc_is_cloud_path(u.c_str()) ? u.substr(9) : u;
    if (inner.find_first_not_of('/') == std::string::npos) return 0;
    return file_remove_item(n.w);
}

int file_delete(const void* path) {
    Native n(path);
    return n.w ? DeleteFile(n.w) : 0;
}

int file_same(const void* a, const void* b) {
    Native x(a), y(b);
    return x.w && y.w ? file_same_native(x.w, y.w) : 0;
}

namespace {

// A copy onto a free name: into a hidden work file beside it, flushed, then linked under the
// name (or renamed onto it, when an existing one may be replaced), so that a copy cut short
// never leaves part of one under the name. 1 done, 0 failed, -1 no work file could be made.
int copy_through_work(const Native& f, const std::string& tu, bool noreplace) {
    std::string fu = f.utf8();
    std::string work = unused_name(tu.substr(0, tu.size() - base_name(tu).size()), fu);
    Native wn(work);
    if (!wn.w) return -1;
    HANDLE in = CreateFile(f.w, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING);
    if (in == INVALID_HANDLE_VALUE) return 0;
    HANDLE out = CreateFile(wn.w, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW);
    if (out == INVALID_HANDLE_VALUE) {
        CloseHandle(in);
        return -1;
    }
    fchmod(fd_of(out), 0600);
    int ok = copy_over(fd_of(in), fd_of(out)) ? 1 : 0;
    CloseHandle(in);
    if (!CloseHandle(out)) ok = 0;
    if (ok) file_copy_stamp(f.w, wn.w);
    if (ok && !noreplace) {
        ok = rename(work.c_str(), tu.c_str()) == 0;
    } else if (ok) {
        // A name taken meanwhile is never overwritten.
        if (link(work.c_str(), tu.c_str()) != 0) {
            ok = 0;
            // A file system without hard links: renamed when the name is still free.
            struct stat st;
            if (errno != EEXIST) {
                if (renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, tu.c_str(), RENAME_NOREPLACE) == 0)
                    ok = 1;
                else if ((errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) && lstat(tu.c_str(), &st) != 0 &&
                         errno == ENOENT)
                    ok = rename(work.c_str(), tu.c_str()) == 0;
            }
        }
    }
    unlink(work.c_str());
    if (ok) sync_folder(tu);
    return ok;
}

}  // namespace

int file_copy(const void* from, const void* to, int failIfExists) {
    Native f(from), t(to);
    if (!f.w || !t.w) return 0;
    if (failIfExists && PathFileExists(t.w)) return 0;
    if (file_same_native(f.w, t.w)) return 1;
    std::string tu = t.utf8();
    struct stat st;
    bool cloud = svc_is_cloud_path(tu.c_str()) || svc_is_cloud_path(f.utf8().c_str());
    if (!cloud && !tu.empty() && lstat(tu.c_str(), &st) != 0 && errno == ENOENT) {
        int r = copy_through_work(f, tu, failIfExists != 0);
        if (r >= 0) return r;
        // No work file could be made beside it: copied straight into the name, as before.
    }
    if (cloud || stat(tu.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return CopyFile(f.w, t.w, failIfExists);
    // An existing destination changes only once the whole copy is there. Its lock and write
    // permission are asked as an in-place copy would.
    HANDLE h = open_replacing(tu, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    if (h == INVALID_HANDLE_VALUE) return 0;
    Pending p;
    {
        std::lock_guard lk(g_pending_lock);
        p = g_pending[h];
    }
    Native temp(p.temp);
    if (!CopyFile(f.w, temp.w, 0)) mark_failed(h);
    int ok = file_close(h);
    // Copied in, the destination keeps its inode: the stamp of the copy is given to it.
    if (ok && p.inplace) file_copy_stamp(f.w, t.w);
    return ok;
}

int file_drop_leftovers(const void* path) {
    Native n(path);
    if (!n.w) return 0;
    std::string u = n.utf8();
    if (u.empty() || u.back() == '/' || svc_is_cloud_path(u.c_str())) return 0;
    std::string base = work_base(u);
    int count = drop_dead_work(u.substr(0, u.size() - base_name(u).size()), base);
    // A replacing handle works beside the file a symbolic link names, under that one's name.
    if (char* real = realpath(u.c_str(), nullptr)) {
        std::string r = real;
        free(real);
        if (r != u) count += drop_dead_work(r.substr(0, r.size() - base_name(r).size()), work_base(r));
    }
    return count;
}

int file_move(const void* from, const void* to) {
    Native f(from), t(to);
    return f.w && t.w ? MoveFile(f.w, t.w) : 0;
}

int file_set_attributes(const void* path, uint32_t attributes) {
    Native n(path);
    if (n.w) SetFileAttributes(n.w, attributes);
    return 0;
}

uint32_t file_read_head(const void* path, void* buf, uint32_t n) {
    if (!buf) return 0;
    HANDLE h = file_open(path, GENERIC_READ, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int64_t size = file_seek_end64(h);
    file_rewind(h);
    uint32_t want = size < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(n, size));
    uint32_t got = want ? file_read(h, buf, want) : 0;
    file_close(h);
    return got;
}

// ---- Listings ----

HANDLE file_find_first(const void* path, FINDDATA* fd) {
    FINDDATA scratch;
    FINDDATA* out = fd ? fd : &scratch;
    memset(out, 0, sizeof *out);
    if (!path) return INVALID_HANDLE_VALUE;
    if (svc_is_cloud_path(path)) return cloud_find_first(path, out);
    Native n(path);
    return n.w ? FindFirstFile(n.w, out) : INVALID_HANDLE_VALUE;
}

int file_find_next(HANDLE h, FINDDATA* fd) {
    if (bad(h) || !fd) return 0;
    if (!is_listing(h)) return FindNextFile(h, fd);
    auto t = static_cast<HTEXT>(h);
    memset(fd, 0, sizeof *fd);
    if (!text_linedown(t) || text_getcur(t) >= text_len(t)) return 0;
    file_find_from_line(t, fd);
    return 1;
}

int file_find_close(HANDLE h) {
    if (h == INVALID_HANDLE_VALUE) return 0;
    if (is_listing(h))
        text_free(static_cast<HTEXT>(h));
    else
        FindClose(h);
    return 1;
}

int file_find_is_listing(HANDLE h) { return is_listing(h) ? 1 : 0; }

void file_find_from_line(const void* line, FINDDATA* fd) {
    if (!fd) return;
    memset(fd, 0, sizeof *fd);
    std::string s = line_of(line);
    std::string cells[3];
    for (size_t i = 0, at = 0; i < 3 && at <= s.size(); i++) {
        size_t tab = i < 2 ? s.find('\t', at) : std::string::npos;
        cells[i] = s.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    uint16_t* w = code_mbtowdupn(cells[0].data(), static_cast<int64_t>(cells[0].size()));
    if (w) {
        size_t n = 0;
        while (w[n] && n < 255) n++;
        if (n == 255 && w[n] && w[n - 1] >= 0xD800 && w[n - 1] < 0xDC00) n--;  // a pair stays whole
        memcpy(fd->cFileName, w, n * sizeof(uint16_t));
        fd->cFileName[n] = 0;
        mem_free(w);
    }
    if (cells[1] == "dir") {
        fd->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    } else {
        uint64_t size = 0;
        for (char c : cells[1]) {
            if (c < '0' || c > '9') break;
            size = size * 10 + static_cast<uint64_t>(c - '0');
        }
        fd->nFileSizeLow = static_cast<uint32_t>(size);
        fd->nFileSizeHigh = static_cast<uint32_t>(size >> 32);
    }
    if (!cells[2].empty()) {
        uint32_t v[6] = {0, 0, 0, 0, 0, 0};
        const char seps[] = "-- ::";
        const char* p = cells[2].c_str();
        for (int i = 0; i < 6; i++) {
            while (*p >= '0' && *p <= '9') v[i] = v[i] * 10 + static_cast<uint32_t>(*p++ - '0');
            if (i == 5 || *p != seps[i]) break;
            p++;
        }
        SYSTEMTIME st = {};
        st.wYear = static_cast<uint16_t>(v[0]);
        st.wMonth = static_cast<uint16_t>(v[1]);
        st.wDay = static_cast<uint16_t>(v[2]);
        st.wHour = static_cast<uint16_t>(v[3]);
        st.wMinute = static_cast<uint16_t>(v[4]);
        st.wSecond = static_cast<uint16_t>(v[5]);
        SystemTimeToFileTime(&st, &fd->ftLastWriteTime);
    }
}

int file_find_dots(const FINDDATA* fd) {
    if (!fd || fd->cFileName[0] != '.') return 0;
    if (!fd->cFileName[1]) return 1;
    return fd->cFileName[1] == '.' && !fd->cFileName[2] ? 2 : 0;
}

int file_find_is_dot(const FINDDATA* fd) {
    return fd && (fd->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && file_find_dots(fd) == 1 ? 1 : 0;
}

HTEXT file_find_path(const FINDDATA* fd, const void* path) {
    if (!fd) return nullptr;
    HTEXT t = text_of(field(path));
    if (t) path_join_copy(t, fd->cFileName);
    return t;
}

// ---- Temporary files ----

HTEXT path_temp_folder() {
    HTEXT c = svc_config_folder();
    if (!c) return nullptr;
    std::string folder = content(c) + "temp";
    text_free(c);
    file_ensure_dir(folder.c_str());
    return text_of(folder + "/");
}

HTEXT file_temp_create(const uint16_t* suffix) {
    std::string s;
    if (suffix) {
        char* m = code_wtombdup(suffix);
        if (!m) return nullptr;
        s = m;
        mem_free(m);
    }
    return temp_create(s);
}

HTEXT file_temp_name() { return temp_create(".tmp"); }

HTEXT file_temp_create_for(const void* suffix) { return suffix ? temp_create(field(suffix)) : file_temp_name(); }

HTEXT file_temp_path(const void* prefix) { return temp_create(".tmp", prefix ? field(prefix) : std::string()); }

const char* file_temp_copy_of(const void*) { return nullptr; }

void file_temp_cleanup() {}

// ---- Moving bytes inside an open file ----

int file_copy_range(HANDLE from, int64_t at, int64_t n, HANDLE to) {
    if (bad(from) || bad(to) || at < 0 || n < 0) return 0;
    int in = fd_of(from), out = fd_of(to);
    int64_t done = 0;
    if (in >= 0 && out >= 0) {
        loff_t pos = at;
        while (done < n) {
            ssize_t k = copy_file_range(in, &pos, out, nullptr, size_t(std::min<int64_t>(n - done, 1 << 30)), 0);
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) break;  // not supported here, or the source ended: copied by hand below
            done += k;
        }
    }
    int64_t back = file_tell64(from);
    std::vector<char> buf(size_t(std::min<int64_t>(std::max<int64_t>(n - done, 1), 1 << 20)));
    int ok = 1;
    while (ok && done < n) {
        uint32_t k = uint32_t(std::min<int64_t>(int64_t(buf.size()), n - done));
        uint32_t put = 0;
        if (!read_at(from, at + done, buf.data(), k) || !WriteFile(to, buf.data(), k, &put, nullptr) || put != k) ok = 0;
        done += k;
    }
    if (back >= 0) file_seek64(from, back);
    if (!ok) mark_failed(to);
    return ok;
}

int file_remove_bytes(HANDLE h, uint32_t n) { return remove_core(h, n, 1000000, 4096, false); }

int file_remove_bytes64(HANDLE h, int64_t n) { return remove_core(h, n, 100000, 1048576, true); }

int file_insert_gap64(HANDLE h, int64_t n) { return insert_core(h, n, 1048576, true); }

int file_insert_gap(HANDLE h, uint32_t n) { return insert_core(h, n, 4096, false); }

// ---- Folder-list object ----

HTEXT tobj_folderlist_new() {
    HTEXT t = text_new();
    HTEXT rec = rec_new();
    if (!t || !rec) {
        text_free(t);
        text_free(rec);
        return nullptr;
    }
    t->procdata = rec;
    t->proc = tobj_folderlist_proc;
    t->objkind = 1;
    return t;
}

intptr_t tobj_folderlist_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    HTEXT rec = record_of(t);
    switch (msg) {
    case TM_SETSTR:
        if (wparam == FL_PATTERN && rec) {
            std::string p = field(reinterpret_cast<const void*>(lparam));
            // The root keeps its separator: an empty pattern would list nothing.
            if (p.size() > 1) {
                HTEXT c = text_of(p);
                if (c) path_end_sep(c, 0);
                p = content(c);
                text_free(c);
            }
            if (!p.empty() && file_is_dir(p.c_str())) p += p == "/" ? "*.*" : "/*.*";
            int r = rec_settext(rec, FL_PATTERN, p.c_str());
            tobj_defproc(t, msg, wparam, lparam);
            return r;
        }
        break;
    case TM_GETSTR:
        if (wparam == FL_PATTERN && rec) return reinterpret_cast<intptr_t>(rec_gettext(rec, FL_PATTERN));
        break;
    case TM_COMMAND:
        if (wparam == FL_LIST && rec) return folderlist_list(rec, lparam);
        break;
    case TM_GETTEXT:
        if (wparam == FL_LISTING && rec) return reinterpret_cast<intptr_t>(rec_gethtext(rec, FL_LISTING));
        break;
    case TM_DESTROY:
        if (t) {
            t->procdata = nullptr;
            text_free(rec);
        }
        return 1;
    default:
        break;
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

int file_lock_wait(int fd, int wait_ms, int step_ms) {
    if (fd < 0) return 0;
    // Measured on the clock, not in steps: on a loaded machine each sleep runs long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, wait_ms));
    const int step = std::max(1, step_ms);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return 0;
        usleep(static_cast<useconds_t>(step) * 1000);
    }
}

uint32_t file_disk_free(const void* path, int flag) {
    if (!path) return 0;
    const std::string n = file_native_utf8(path);
    struct statvfs st{};
    if (n.empty() || statvfs(n.c_str(), &st) != 0) return 0;
    const uint64_t bytes = uint64_t(st.f_bavail) * uint64_t(st.f_frsize ? st.f_frsize : st.f_bsize);
    if (flag == 1) return uint32_t(bytes >> 32);
    return bytes >> 32 ? 0xFFFFFFFFu : uint32_t(bytes);
}
