// Message files: names, framing, storing a message, deleting, the held-open registry and the
// folder's change marker.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/datetime.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "host/msg.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "settings/cfgitem.h"
#include "text/format.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"

namespace mbxi {

std::string tstr(HTEXT t) {
    if (!t) return {};
    text_movegap(t, -1);
    return std::string(t->buf ? t->buf : "", static_cast<size_t>(text_len(t)));
}

std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> v;
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        size_t end = e == std::string::npos ? s.size() : e;
        size_t le = end > i && s[end - 1] == '\r' ? end - 1 : end;
        v.emplace_back(s, i, le - i);
        i = e == std::string::npos ? s.size() : e + 1;
    }
    return v;
}

void set_text(HTEXT t, const std::string& s) {
    if (!t) return;
    int64_t cur = text_getcur(t);
    text_empty0(t);
    if (!s.empty()) text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_setcur(t, std::min<int64_t>(std::max<int64_t>(cur, 0), text_len(t)));
}

void set_field(std::string* l, int n, const std::string& v) {
    size_t i = 0;
    for (int f = 1; f < n; f++) {
        size_t t = l->find('\t', i);
        if (t == std::string::npos) {
            l->append(static_cast<size_t>(n - f), '\t');
            i = l->size();
            break;
        }
        i = t + 1;
    }
    size_t t = l->find('\t', i);
    l->replace(i, (t == std::string::npos ? l->size() : t) - i, v);
}

std::string ipath(const void* path) {
    if (!path) return {};
    HTEXT r = path_resolve(path);
    std::string f = tstr(r);
    text_free(r);
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

std::string native(const std::string& ip) { return ip.empty() ? std::string() : file_native_utf8(ip.c_str()); }

std::string b36(uint64_t v, int width) {
    char tmp[24];
    int n = 0;
    do {
        int d = static_cast<int>(v % 36);
        tmp[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        v /= 36;
    } while (v && n < 23);
    while (n < width && n < 23) tmp[n++] = '0';
    std::string s(tmp, static_cast<size_t>(n));
    std::reverse(s.begin(), s.end());
    return s;
}

bool rd36(const char*& p, const char* end, uint64_t* v) {
    uint64_t r = 0;
    const char* s = p;
    while (p < end) {
        char c = *p;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : -1;
        if (d < 0) break;
        if (r > (UINT64_MAX - 35) / 36) return false;
        r = r * 36 + static_cast<uint64_t>(d);
        p++;
    }
    if (p == s) return false;
    *v = r;
    return true;
}

FSTAT fstat_of(const std::string& n) {
    FSTAT f;
    struct stat st;
    if (n.empty() || ::stat(n.c_str(), &st) != 0) return f;
    f.exists = true;
    f.dir = S_ISDIR(st.st_mode);
    f.size = st.st_size;
    f.mtime = st.st_mtim.tv_sec;
    return f;
}

bool read_fd(int fd, std::string* out) {
    out->clear();
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out->reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (off_t at = 0;;) {
        ssize_t r = ::pread(fd, buf, sizeof buf, at);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) return true;
        out->append(buf, static_cast<size_t>(r));
        at += r;
    }
}

bool read_all(const std::string& n, std::string* out) {
    out->clear();
    int fd = ::open(n.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = read_fd(fd, out);
    ::close(fd);
    return ok;
}

int lock_file(int fd, const std::string& n, int how) {
    if (fd < 0) return -1;
    bool got = false;
    for (int i = 0; i < 6000 && !got; i++) {
        if (::flock(fd, how | LOCK_NB) == 0) got = true;
        else if (errno != EWOULDBLOCK && errno != EINTR) return -1;
        else usleep(i < 100 ? 100 : 2000);
    }
    if (!got) return -1;
    struct stat a, b;
    if (::fstat(fd, &a) == 0 && ::stat(n.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) return 1;
    ::flock(fd, LOCK_UN);
    return 0;
}

int open_locked(const std::string& n, int oflags, int how) {
    for (int tries = 0; tries < 100; tries++) {
        int fd = ::open(n.c_str(), oflags | O_CLOEXEC, 0666);
        if (fd < 0 || !how) return fd;
        const int r = lock_file(fd, n, how);
        if (r > 0) return fd;
        ::close(fd);
        if (r < 0) {
            errno = EWOULDBLOCK;
            return -1;
        }
    }
    errno = EWOULDBLOCK;
    return -1;
}

bool write_fd(int fd, const char* p, size_t n) {
    while (n) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

std::string work_template(const std::string& folder) { return folder + "/.mbxnew-" + std::to_string(getpid()) + "-XXXXXX"; }

mode_t new_file_mode() {
    // The umask as the kernel reports it: reading it through umask() would change it for a
    // moment under the other threads' feet.
    mode_t mask = 022;
    if (FILE* f = fopen("/proc/self/status", "re")) {
        char l[128];
        while (fgets(l, sizeof l, f))
            if (strncmp(l, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(strtoul(l + 6, nullptr, 8));
                break;
            }
        fclose(f);
    }
    return 0666 & ~mask;
}

int make_work_file(std::string* tmp, const std::string& like) {
    int fd = mkstemp(tmp->data());
    if (fd < 0) return -1;
    // A work file becomes a message file or index: it takes the mode of the file it replaces,
    // else the mode any new file gets, not the private 0600 of mkstemp.
    struct stat st;
    fchmod(fd, !like.empty() && ::stat(like.c_str(), &st) == 0 ? st.st_mode & 07777 : new_file_mode());
    return fd;
}

bool write_replace(const std::string& n, const std::string& bytes, int64_t mtime, bool sync, int guard, int64_t guard_size) {
    size_t slash = n.rfind('/');
    std::string tmp = work_template(slash == std::string::npos ? std::string(".") : n.substr(0, slash));
    int fd = make_work_file(&tmp, n);
    if (fd < 0) return false;
    bool ok = write_fd(fd, bytes.data(), bytes.size()) && (!sync || fsync(fd) == 0);
    if (ok && mtime >= 0) {
        struct timespec ts[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
        futimens(fd, ts);
    }
    if (::close(fd) != 0) ok = false;
    struct stat st;
    if (ok && guard >= 0 && (::fstat(guard, &st) != 0 || st.st_size != guard_size)) ok = false;
    if (ok && ::rename(tmp.c_str(), n.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

int64_t file_mtime_fd(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) : 0;
}

FILETIME ft_of(int64_t s) {
    FILETIME f;
    f.dwLowDateTime = static_cast<uint32_t>(static_cast<uint64_t>(s));
    f.dwHighDateTime = static_cast<uint32_t>(static_cast<uint64_t>(s) >> 32);
    return f;
}

int64_t secs_of(const FILETIME& f) {
    return static_cast<int64_t>((static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
}

std::string local_date(int64_t secs) {
    time_t t = static_cast<time_t>(secs);
    struct tm tm {};
    localtime_r(&t, &tm);
    char buf[32];
    snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
             tm.tm_min, tm.tm_sec);
    return buf;
}

namespace {
// The process id in a writer's hidden work file: a new message or index (".mbxnew-<pid>-
// XXXXXX") or a fresh copy replacing an own file ("." own name "." <pid> "-" n "~"); 0 for
// any other name.
long writer_of(const std::string& n) {
    auto digits = [&](size_t at, char end) -> long {
        size_t e = at;
        while (e < n.size() && isdigit(static_cast<unsigned char>(n[e]))) e++;
        if (e == at || e >= n.size() || n[e] != end || e - at > 9) return 0;
        return atol(n.c_str() + at);
    };
    if (n.compare(0, 8, ".mbxnew-") == 0) return digits(8, '-');
    if (n.size() > 13 && n[0] == '.' && n[7] == 'f' && strcasecmp(n.substr(8, 4).c_str(), ".mbf") == 0 && n[12] == '.' &&
        n.back() == '~') {
        long pid = digits(13, '-');
        size_t dash = n.find('-', 13);
        return pid && dash != std::string::npos && digits(dash + 1, '~') ? pid : 0;
    }
    return 0;
}
}  // namespace

void drop_leftover(const std::string& folder, const std::string& n) {
    long pid = writer_of(n);
    if (pid <= 0 || pid == long(getpid())) return;
    const std::string p = folder + "/" + n;
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return;
    if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) ::unlink(p.c_str());
}

std::string idx_of(const std::string& p) {
    size_t slash = p.rfind('/');
    size_t dot = p.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = p.size();
    return p.substr(0, dot) + ".idx";
}

}  // namespace mbxi

using namespace mbxi;

HTEXT mbx_filename(HTEXT mbx, int year, int month, int seq, int type) {
    MAILBOX* b = mbx_of(mbx);
    if (!b || b->folder.empty()) return nullptr;
    // Years before 2000 are filed under "00".
    uint64_t yy = year < 2000 ? 0 : static_cast<uint64_t>(year - 2000);
    uint64_t mm = month < 0 ? 0 : static_cast<uint64_t>(month);
    uint64_t ss = seq < 0 ? 0 : static_cast<uint64_t>(seq);
    std::string s = b->folder + "/";
    switch (type) {
    case 0: s += b36(yy, 2) + b36(mm, 1) + b36(ss, 3) + ".mbx"; break;
    case 1: s += b36(yy, 2) + b36(mm, 1) + b36(ss, 3) + "f.mbf"; break;
    case 16: s += b36(yy, 2) + b36(mm, 1) + b36(ss, 3) + "d.mbx"; break;
    case 2: s += b36(yy, 2) + b36(mm, 1) + "*.mb?"; break;
    case 4: s += b36(yy, 2) + "*.mb?"; break;
    case 3: s += "*.mb?"; break;
    default: return nullptr;
    }
    return text_newstr(s.c_str());
}

int mbx_is_dfile(const char* name) {
    if (!name) return 0;
    const char* slash = strrchr(name, '/');
    if (slash) name = slash + 1;
    return strlen(name) == 11 && (name[6] == 'd' || name[6] == 'D') && name[7] == '.' ? 1 : 0;
}

int mbx_marker_len(const char* p, int64_t n) {
    if (!p || n < MBX_MARKER_LEN || memcmp(p, MBX_MARKER, MBX_MARKER_LEN) != 0) return 0;
    if (n >= 7 && p[5] == '\r' && p[6] == '\n') return 7;
    if (n >= 6 && p[5] == '\n') return 6;
    return 0;
}

std::string mbxi::record_of(const char* p, int64_t n) {
    std::string s;
    if (!p || n < 0) return s;
    s.reserve(static_cast<size_t>(n) + 9);
    if (!mbx_marker_len(p, n)) s.append(MBX_MARKER, MBX_MARKER_LEN).append("\r\n");
    s.append(p, static_cast<size_t>(n));
    if (!n || p[n - 1] != '\n') s += "\r\n";
    return s;
}

int mbx_write_record(int fd, const char* p, int64_t n, int skipmarker) {
    if (fd < 0 || !p || n < 0) return 0;
    int m = mbx_marker_len(p, n);
    if (skipmarker) return write_fd(fd, p + m, static_cast<size_t>(n - m)) ? 1 : 0;
    const std::string s = record_of(p, n);
    return write_fd(fd, s.data(), s.size()) ? 1 : 0;
}

int mbx_file_delete(const void* path) {
    std::string n = file_native_utf8(path);
    if (n.empty()) return 0;
    for (int i = 0; i < 4; i++) {
        if (::unlink(n.c_str()) == 0) return 1;
        if (errno == ENOENT) return 0;
        Sleep(50);
    }
    return 0;
}

int mbx_idx_delete(const void* path) {
    if (!path) return 0;
    HTEXT p = text_dup(path);
    if (!p) return 0;
    const std::string s = idx_of(tstr(p));
    text_free(p);
    return mbx_file_delete(s.c_str());
}

// ---- Held-open registry (on the root) ----

namespace {
bool holding(MAILBOX* box) { return box && mbx_root(box)->held > 0; }

struct HELD {
    std::string path;
    int fd;
};
// Lines "path TAB fd".
bool held_line(const std::string& l, HELD* h) {
    size_t tab = l.rfind('\t');
    if (tab == std::string::npos) return false;
    h->path = l.substr(0, tab);
    h->fd = atoi(l.c_str() + tab + 1);
    return true;
}
std::string lines_of(HTEXT t) { return tstr(t); }
}  // namespace

void mbx_hold_file(MAILBOX* box, const char* path, int fd) {
    if (!box || fd < 0 || !path) return;
    MAILBOX* r = mbx_root(box);
    if (!r->heldfiles) r->heldfiles = text_new();
    if (!r->heldfiles) return;
    std::string l = std::string(path) + "\t" + std::to_string(fd) + "\n";
    text_gotoend(r->heldfiles);
    text_insert(r->heldfiles, l.data(), TI_BYTES | static_cast<uint32_t>(l.size()));
}

int mbx_held_handle(MAILBOX* box, const char* path) {
    if (!box || !path) return -1;
    MAILBOX* r = mbx_root(box);
    if (!r->heldfiles) return -1;
    std::string s = lines_of(r->heldfiles);
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) e = s.size();
        HELD h;
        if (held_line(s.substr(i, e - i), &h) && strcasecmp(h.path.c_str(), path) == 0) return h.fd;
        i = e + 1;
    }
    return -1;
}

int mbx_release_file(MAILBOX* box, int fd, int close) {
    if (!box) return 0;
    MAILBOX* r = mbx_root(box);
    if (!r->heldfiles) return 0;
    std::string s = lines_of(r->heldfiles);
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        size_t next = e == std::string::npos ? s.size() : e + 1;
        HELD h;
        if (held_line(s.substr(i, (e == std::string::npos ? s.size() : e) - i), &h) && h.fd == fd) {
            if (close) {
                s.erase(i, next - i);
                text_empty0(r->heldfiles);
                if (!s.empty()) text_insert(r->heldfiles, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
                ::close(fd);
            }
            return 1;
        }
        i = next;
    }
    return 0;
}

void mbx_close_held_files(MAILBOX* box) {
    if (!box) return;
    MAILBOX* r = mbx_root(box);
    if (!r->heldfiles) return;
    std::string s = lines_of(r->heldfiles);
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) e = s.size();
        HELD h;
        if (held_line(s.substr(i, e - i), &h) && h.fd >= 0) ::close(h.fd);
        i = e + 1;
    }
    text_free(r->heldfiles);
    r->heldfiles = nullptr;
}

int mbx_file_open(MAILBOX* box, const void* path, uint32_t access, uint32_t share, uint32_t, uint32_t mode) {
    std::string ip = tstr(HTEXT(nullptr));
    if (path) {
        HTEXT t = text_dup(path);
        ip = tstr(t);
        text_free(t);
    }
    std::string n = native(ip);
    if (n.empty()) return -1;
    // Share mode 1 (others may read) is a shared lock, 0 an exclusive one; a reader that lets
    // others write (3) takes none. The lock lasts until the handle is closed or released.
    const int how = share == 0 ? LOCK_EX : share == 1 ? LOCK_SH : 0;
    if (holding(box)) {
        int fd = mbx_held_handle(box, ip.c_str());
        if (fd >= 0) {
            const int r = lock_file(fd, n, LOCK_SH);
            if (r > 0) return fd;
            // A rebuild put a new copy in its place: the held handle is of no use any more.
            mbx_release_file(box, fd, 1);
            if (r < 0) return -1;
        }
        // Held mode still creates a file the store asks for (a carried message's new month).
        int create = mode == MBX_OPEN_NEW ? O_CREAT | O_TRUNC : mode == MBX_OPEN_CREATE ? O_CREAT | O_EXCL : 0;
        fd = open_locked(n, O_RDWR | create, LOCK_SH);
        if (fd >= 0) mbx_hold_file(box, ip.c_str(), fd);
        return fd;
    }
    int o = (access & 2) ? ((access & 1) ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (mode == MBX_OPEN_NEW) o |= O_CREAT | O_TRUNC;
    else if (mode == MBX_OPEN_CREATE) o |= O_CREAT | O_EXCL;
    if ((o & O_CREAT) && !(access & 2)) o = (o & ~O_ACCMODE) | O_RDWR;
    return open_locked(n, o, how);
}

int mbx_file_close(MAILBOX* box, int fd) {
    if (fd < 0) return 0;
    // A held handle stays open, but not locked: the lock is for one operation.
    ::flock(fd, LOCK_UN);
    if (holding(box) && mbx_release_file(box, fd, 0)) return 1;
    return ::close(fd) == 0 ? 1 : 0;
}

int mbx_file_release(MAILBOX* box, int fd) {
    if (fd < 0) return 0;
    ::flock(fd, LOCK_UN);
    if (holding(box)) {
        if (mbx_release_file(box, fd, 1)) return 1;
    }
    return ::close(fd) == 0 ? 1 : 0;
}

int mbx_file_stat(MAILBOX* box, const void* path, FINDDATA* fd) {
    if (holding(box) && path) {
        HTEXT t = text_dup(path);
        std::string ip = tstr(t);
        text_free(t);
        int h = mbx_held_handle(box, ip.c_str());
        if (h >= 0) {
            off_t cur = lseek(h, 0, SEEK_CUR);
            off_t end = lseek(h, 0, SEEK_END);
            lseek(h, cur, SEEK_SET);
            if (fd) {
                fd->nFileSizeHigh = 0;
                fd->nFileSizeLow = static_cast<uint32_t>(end);
            }
            return 1;
        }
    }
    return file_stat(path, fd);
}

// ---- The folder's change marker ----

int mbx_dir_touch(const void* path) {
    std::string n = file_native_utf8(path);
    if (n.empty()) return 0;
    for (int i = 0; i < 5; i++) {
        if (i) Sleep(100);
        int fd = ::open(n.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        bool ok = write_fd(fd, "", 1);
        // A second touch within the same second must still read as a change.
        struct timespec ts[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
        futimens(fd, ts);
        if (::close(fd) == 0 && ok) return 1;
    }
    return 0;
}

int mbx_dir_check(MAILBOX* box, int mode) {
    if (!box || box->kind != static_cast<int32_t>(MBXK_MAILBOX)) return 0;
    std::string marker = box->folder + "/mbx.dir";
    std::string n = native(marker);
    struct stat st;
    bool exists = !n.empty() && ::stat(n.c_str(), &st) == 0;
    if (mode == 1 || mode == 3 || !exists) {
        if (mbx_dir_touch(marker.c_str())) box->lastrun = GetTickCount() | 1;
        else {
            box->dirtime = {0, 0};
            box->lastrun = 0;
        }
    }
    if (mode == 3) return 0;
    // The marker's time in nanoseconds folded into the two words: a touch within the same
    // second is still a change.
    FILETIME t{0, 0};
    if (!n.empty() && ::stat(n.c_str(), &st) == 0) {
        uint64_t v = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec);
        t.dwLowDateTime = static_cast<uint32_t>(v);
        t.dwHighDateTime = static_cast<uint32_t>(v >> 32);
    }
    if (mode == 2) {
        if (t.dwLowDateTime != box->dirtime.dwLowDateTime || t.dwHighDateTime != box->dirtime.dwHighDateTime) return 1;
        if (mbx_flag(box, MBB_SUBDIRS) != mbx_flag(box, MBB_SUBDIRS_WAS)) return 1;
        if (mbx_flag(box, MBB_SUBDIRS) && GetTickCount() - box->lastrun > 60000) return 1;
        return 0;
    }
    box->dirtime = t;
    return 0;
}

// ---- Storing ----

int mbx_message_date(HTEXT msg, SYSTEMTIME* date) {
    if (!msg || !date) return 0;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The status lines are mail headers ("x:task:"), not body fields.
    if (rec_gethdrint(msg, MBXC_RECV) || rec_gethdrint(msg, MBXC_TASK) || rec_gethdrint(msg, MBXC_SEND) ||
        rec_gethdrint(msg, 1456606919)) {
        *date = now;
        return 1;
    }
    uint32_t a = static_cast<uint32_t>(rec_getint(msg, 1459774949));
    uint32_t b = static_cast<uint32_t>(rec_getint(msg, 1493367269));
    if (a > b) {
        time_unpacklocal(date, a);
        return 1;
    }
    FILETIME ft{};
    char* d = rec_getdupbyname(msg, "Date");
    uint32_t got = d ? time_parse(d, &ft, time_bias()) : 0;
    free(d);
    uint32_t p = static_cast<uint32_t>(rec_getint(msg, 1456415717));
    SYSTEMTIME fromdate{}, frompacked{};
    bool hd = (got & TMP_DATE) && FileTimeToSystemTime(&ft, &fromdate);
    bool hp = p && time_unpacklocal(&frompacked, p);
    if (hd && hp) {
        FILETIME pf{};
        SystemTimeToFileTime(&frompacked, &pf);
        *date = secs_of(pf) > secs_of(ft) ? frompacked : fromdate;
    } else if (hd) *date = fromdate;
    else if (hp) *date = frompacked;
    else if (a) time_unpacklocal(date, a);
    else *date = now;
    return 1;
}

namespace {

// Links the hidden work file under the name; false when the name is taken.
bool link_new(const std::string& tmp, const std::string& n) { return ::link(tmp.c_str(), n.c_str()) == 0; }

}  // namespace

int mbx_store(HTEXT mbx, HTEXT msg, const FILETIME* ft, uint32_t flags) {
    MAILBOX* b = mbx_of(mbx);
    if (!b || b->folder.empty() || !msg) return 0;
    std::string bytes = tstr(msg);
    int64_t len = static_cast<int64_t>(bytes.size());
    // 1. Kind of file.
    int type = 0;
    uint32_t item = 0;
    if (rec_getint(msg, 1481672236)) type = 16;
    else {
        RECID id{};
        if (rec_getmsgid(msg, nullptr, &id)) item = cfg_recid_item(&id);
        // A message whose own lines look like a record marker would split into records that its
        // sender wrote (flags, deletion marks): such a message keeps a file of its own.
        const bool marker_inside = bytes.rfind("\x08<mh>", 0) == 0 || bytes.find("\n\x08<mh>") != std::string::npos;
        bool own = (flags & 1) || item || len > MBX_OWN_LIMIT || marker_inside;
        if (own && !(flags & 1) && (flags & 2)) return 0;
        if (own) type = 1;
    }
    // 2. Date.
    SYSTEMTIME st{};
    if (ft && !time_iszero(ft)) time_tolocaldate(ft, &st);
    else mbx_message_date(msg, &st);
    const std::string nfolder = native(b->folder);
    if (nfolder.empty()) return 0;
    const int m = mbx_marker_len(bytes.data(), len);
    std::string placed;  // internal-code path of the file written
    bool isnew = false, ok = false;
    if (type == 1) {
        // Own and fixed-item files appear whole: the message goes to a hidden work file, which
        // is then linked under a free name (or renamed over the fixed item it replaces).
        std::string tmp = work_template(nfolder);
        std::string fixed;
        if (item) {
            HTEXT f = text_newf("%s/_i%ID.mbf", b->folder.c_str(), item);
            fixed = native(tstr(f));
            text_free(f);
        }
        int fd = make_work_file(&tmp, fixed);
        if (fd < 0) return 0;
        bool w = write_fd(fd, bytes.data() + m, bytes.size() - static_cast<size_t>(m)) && fsync(fd) == 0;
        if (::close(fd) != 0) w = false;
        if (w && item) {
            HTEXT f = text_newf("%s/_i%ID.mbf", b->folder.c_str(), item);
            placed = tstr(f);
            text_free(f);
            std::string n = native(placed);
            if (link_new(tmp, n)) isnew = ok = true;
            else if (errno == EEXIST && ::rename(tmp.c_str(), n.c_str()) == 0) ok = true;
        } else if (w) {
            for (int seq = 0; seq < MBX_SEQ_COUNT; seq++) {
                HTEXT name = mbx_filename(mbx, st.wYear, st.wMonth, seq, 1);
                std::string ipn = tstr(name);
                text_free(name);
                FINDDATA fdd;
                if (mbx_file_stat(b, ipn.c_str(), &fdd)) continue;
                // A name taken meanwhile is never overwritten: the next number is tried.
                if (link_new(tmp, native(ipn))) {
                    placed = ipn;
                    isnew = ok = true;
                    break;
                }
                if (errno != EEXIST) break;
            }
        }
        ::unlink(tmp.c_str());
    } else {
        // Other writers (another editor, another user of a shared folder) append at the same
        // time: the record goes through a handle of its own in append mode under a shared
        // lock, which keeps a rebuild's cut and rename of the file out meanwhile.
        auto fits = [&](int64_t size) { return size == 0 || size + len < MBX_MONTH_LIMIT; };
        int fd = -1, again = 0;
        for (int seq = 0; seq < MBX_SEQ_COUNT && fd < 0; seq++) {
            HTEXT name = mbx_filename(mbx, st.wYear, st.wMonth, seq, type);
            std::string ipn = tstr(name);
            text_free(name);
            const std::string n = native(ipn);
            FINDDATA fdd{};
            const bool exists = mbx_file_stat(b, ipn.c_str(), &fdd) != 0;
            if (exists && !fits((static_cast<int64_t>(fdd.nFileSizeHigh) << 32) | fdd.nFileSizeLow)) continue;
            isnew = false;
            if (!exists) {
                fd = open_locked(n, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, LOCK_SH);
                isnew = fd >= 0;
            }
            if (fd < 0 && (exists || errno == EEXIST)) fd = open_locked(n, O_WRONLY | O_APPEND, LOCK_SH);
            if (fd < 0) {
                // A file removed meanwhile (a rebuild of one holding only deleted messages)
                // leaves its name free: it is tried again.
                if (errno == ENOENT && again++ < 100) seq--;
                else if (!exists) return 0;
                continue;
            }
            // Others may have filled it meanwhile.
            struct stat now;
            if (!isnew && (::fstat(fd, &now) != 0 || !fits(now.st_size))) {
                ::close(fd);
                fd = -1;
                continue;
            }
            placed = ipn;
        }
        if (fd < 0) return 0;
        ok = mbx_write_record(fd, bytes.data(), len, 0);
        ::close(fd);
    }
    if (!ok) return 0;
    // 7. The index goes, so that the next load rebuilds it.
    mbx_idx_delete(placed.c_str());
    // Recording the marker's time would hide a change this box has not listed yet: then the
    // marker is only touched.
    if (isnew) mbx_dir_check(b, type == 1 && !mbx_dir_check(b, 2) ? 1 : 3);
    // 8. The text is bound to its new own file.
    // Only an own file: a month or "d" file holds other messages too.
    if (isnew && (flags & 1) && type == 1) text_loadfile(msg, placed.c_str(), TL_NAMEONLY | ((flags & 0x2000) ? 1u : 0u));
    return 1;
}
