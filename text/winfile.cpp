// The Windows-style file, find and memory-block API over POSIX.
#include "text/winfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "base/chr.h"
#include "base/code.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/services.h"
#include "text/text.h"
#include "base/trace.h"

namespace {

// ---- UTF-8 and UTF-16 ----

void put_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string to_utf8(const uint16_t* w, int64_t n) {
    std::string out;
    if (!w) return out;
    if (n < 0) {
        n = 0;
        while (w[n]) n++;
    }
    for (int64_t i = 0; i < n; i++) {
        uint32_t u = w[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
            put_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (w[i + 1] - 0xDC00u));
            i++;
        } else if (u >= 0xD800 && u < 0xE000) {
            put_utf8(out, 0xFFFD);
        } else {
            put_utf8(out, u);
        }
    }
    return out;
}

std::vector<uint16_t> to_utf16(const char* s, int64_t n) {
    std::vector<uint16_t> out;
    if (!s) return out;
    if (n < 0) n = static_cast<int64_t>(strlen(s));
    auto* p = reinterpret_cast<const unsigned char*>(s);
    for (int64_t i = 0; i < n;) {
        unsigned c = p[i];
        int k = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        uint32_t v = k == 1 ? c : k == 2 ? (c & 0x1F) : k == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = k > 0 && i + k <= n;
        for (int j = 1; ok && j < k; j++) {
            if ((p[i + j] & 0xC0) != 0x80) ok = false;
            v = v << 6 | (p[i + j] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are broken sequences too.
        static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (v < least[k] || (v >= 0xD800 && v < 0xE000) || v > 0x10FFFF)) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            i++;
            continue;
        }
        if (v >= 0x10000) {
            out.push_back(static_cast<uint16_t>(0xD800 + ((v - 0x10000) >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(v));
        }
        i += k;
    }
    return out;
}

HTEXT text_of(const std::string& s) { return id_textofbytes(s.data(), int64_t(s.size())); }

// The whole content of a work text as a C string.
const char* cstr(HTEXT t) { return t ? text_cstr(t) : ""; }

// ---- Handles ----

bool bad(HANDLE h) { return !h || h == INVALID_HANDLE_VALUE; }
FILEREC* rec(HANDLE h) { return bad(h) ? nullptr : static_cast<FILEREC*>(h); }
bool is_cloud(const FILEREC* r) { return r->flags & FR_CLOUD; }

bool stat_of(const std::string& p, struct stat* st) { return !p.empty() && stat(p.c_str(), st) == 0; }

// Seconds of a file time: both words as one signed count.
int64_t seconds_of(const FILETIME* ft) {
    return static_cast<int64_t>((static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime);
}
void set_seconds(FILETIME* ft, int64_t s) {
    ft->dwLowDateTime = static_cast<uint32_t>(static_cast<uint64_t>(s));
    ft->dwHighDateTime = static_cast<uint32_t>(static_cast<uint64_t>(s) >> 32);
}

bool write_all(int fd, const char* p, size_t n, uint32_t* done) {
    size_t w = 0;
    while (w < n) {
        ssize_t k = write(fd, p + w, n - w);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        w += static_cast<size_t>(k);
    }
    if (done) *done = static_cast<uint32_t>(w);
    return w == n;
}

// ---- Cloud handles: the content text is the file ----

void cloud_read(FILEREC* r, void* buf, uint32_t n, uint32_t* count) {
    HTEXT c = r->content;
    int64_t pos = text_getcur(c), len = text_len(c);
    uint32_t k = static_cast<uint32_t>(std::min<int64_t>(n, len - pos));
    if (k) {
        text_cstr(c);  // the content goes contiguous: the gap moves to the end
        memcpy(buf, c->buf + pos, k);
        text_setcur(c, pos + k);
    }
    if (count) *count = k;
}

bool cloud_write(FILEREC* r, const void* buf, uint32_t n) {
    HTEXT c = r->content;
    int64_t pos = text_getcur(c), len = text_len(c);
    int64_t over = std::min<int64_t>(n, len - pos);
    if (over > 0 && text_delete(c, over) != over) return false;
    for (uint32_t done = 0; done < n;) {
        uint32_t k = std::min<uint32_t>(n - done, TI_LENMASK);
        if (text_insert(c, static_cast<const char*>(buf) + done, TI_BYTES | k) != k) return false;
        done += k;
        text_setcur(c, pos + done);
    }
    c->modified = 1;
    return true;
}

bool cloud_cut(FILEREC* r) {
    HTEXT c = r->content;
    int64_t rest = text_len(c) - text_getcur(c);
    if (rest > 0 && text_delete(c, rest) != rest) return false;
    c->modified = 1;
    return true;
}

// ---- Listings ----

bool has_wild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

void put_name(FINDDATA* fd, const std::string& utf8) {
    std::vector<uint16_t> w = to_utf16(utf8.data(), static_cast<int64_t>(utf8.size()));
    size_t n = std::min<size_t>(w.size(), 255);
    // A surrogate pair is never cut in two.
    if (n == 255 && n < w.size() && w[n - 1] >= 0xD800 && w[n - 1] < 0xDC00) n--;
    std::copy(w.begin(), w.begin() + n, fd->cFileName);
    fd->cFileName[n] = 0;
}

void free_find(FINDREC* f) {
    if (f->dir) closedir(static_cast<DIR*>(f->dir));
    text_free(f->folder);
    text_free(f->pattern);
    mem_free(f);
}

}  // namespace

// ---- Path names ----

char* file_wide_to_utf8(const uint16_t* w, int64_t n) {
    if (!w) return nullptr;
    std::string s = to_utf8(w, n);
    return static_cast<char*>(mem_dup(s.c_str(), s.size() + 1));
}

uint16_t* file_utf8_to_wide(const char* s, int64_t n) {
    if (!s) return nullptr;
    std::vector<uint16_t> w = to_utf16(s, n);
    w.push_back(0);
    return static_cast<uint16_t*>(mem_dup(w.data(), w.size() * sizeof(uint16_t)));
}

HTEXT path_from_wide(const uint16_t* path) {
    if (!path) return nullptr;
    return text_of(to_utf8(path, -1));
}

// ---- Files ----

HANDLE CreateFile(const uint16_t* path, uint32_t access, uint32_t share, void*, uint32_t creation) {
    if (!path) return INVALID_HANDLE_VALUE;
    std::string p = to_utf8(path, -1);
    if (p.empty()) return INVALID_HANDLE_VALUE;
    bool make = creation & (CREATE_NEW | CREATE_ALWAYS | OPEN_ALWAYS | TRUNCATE_EXISTING);

    if (svc_is_cloud_path(p.c_str())) {
        auto* r = static_cast<FILEREC*>(mem_zalloc(sizeof(FILEREC)));
        if (!r) return INVALID_HANDLE_VALUE;
        r->fd = -1;
        r->flags = FR_CLOUD;
        r->path = text_of(p);
        r->content = text_newdoc();
        if (!r->path || !r->content) {
            text_free(r->path);
            text_free(r->content);
            mem_free(r);
            return INVALID_HANDLE_VALUE;
        }
        if (make) {
            r->content->modified = 1;  // closing writes it, empty or not
        } else {
            svc_cloud_file_op(p.c_str(), r->content, CLOUD_READ);
            text_setcur(r->content, 0);
            r->content->modified = 0;
        }
        return r;
    }

    int flags = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    bool truncate = false;
    if (creation & CREATE_NEW)
        flags |= O_CREAT | O_EXCL;
    else if (creation & CREATE_ALWAYS)
        flags |= O_CREAT, truncate = true;
    else if (creation & OPEN_ALWAYS)
        flags |= O_CREAT;
    else if (creation & TRUNCATE_EXISTING)
        truncate = true;
    int fd = open(p.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat st;
    // A folder is no file, though POSIX opens it for reading.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || flock(fd, (share ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    // Emptied only once the lock is held: a refused open leaves the holder's file alone.
    if (truncate && ftruncate(fd, 0) != 0) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    auto* r = static_cast<FILEREC*>(mem_zalloc(sizeof(FILEREC)));
    if (r) r->path = text_of(p);
    if (!r || !r->path) {
        mem_free(r);
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    r->fd = fd;
    return r;
}

int ReadFile(HANDLE h, void* buf, uint32_t n, uint32_t* count, void*) {
    if (count) *count = 0;
    FILEREC* r = rec(h);
    if (!r || (!buf && n)) return 0;
    if (is_cloud(r)) {
        cloud_read(r, buf, n, count);
        return 1;
    }
    uint32_t got = 0;
    while (got < n) {
        ssize_t k = read(r->fd, static_cast<char*>(buf) + got, n - got);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return 0;
        if (k == 0) break;
        got += static_cast<uint32_t>(k);
    }
    if (count) *count = got;
    return 1;
}

int WriteFile(HANDLE h, const void* buf, uint32_t n, uint32_t* count, void*) {
    if (count) *count = 0;
    FILEREC* r = rec(h);
    if (!r) return 0;
    if (n == 0) return SetEndOfFile(h);
    if (!buf) return 0;
    if (is_cloud(r)) {
        if (!cloud_write(r, buf, n)) return 0;
        if (count) *count = n;
        return 1;
    }
    return write_all(r->fd, static_cast<const char*>(buf), n, count) ? 1 : 0;
}

uint32_t SetFilePointer(HANDLE h, int32_t offset, int32_t* high, uint32_t origin) {
    FILEREC* r = rec(h);
    if (!r || origin > FILE_END) return 0;
    int64_t off = high ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                              static_cast<uint32_t>(offset))
                       : offset;
    int64_t pos;
    if (is_cloud(r)) {
        HTEXT c = r->content;
        int64_t len = text_len(c), cur = text_getcur(c);
        int64_t to = origin == FILE_BEGIN ? off : origin == FILE_CURRENT ? cur + off : len;
        // A target outside the content leaves the position where it was.
        if (to >= 0 && to <= len) text_setcur(c, to);
        pos = text_getcur(c);
    } else {
        static const int whence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
        pos = lseek(r->fd, off, whence[origin]);
        if (pos < 0) return INVALID_SET_FILE_POINTER;
    }
    if (high) *high = static_cast<int32_t>(static_cast<uint64_t>(pos) >> 32);
    return static_cast<uint32_t>(pos);
}

int SetEndOfFile(HANDLE h) {
    FILEREC* r = rec(h);
    if (!r) return 0;
    if (is_cloud(r)) return cloud_cut(r) ? 1 : 0;
    off_t pos = lseek(r->fd, 0, SEEK_CUR);
    return pos >= 0 && ftruncate(r->fd, pos) == 0 ? 1 : 0;
}

int CloseHandle(HANDLE h) {
    FILEREC* r = rec(h);
    if (!r) return 0;
    int ok = 1;
    if (is_cloud(r)) {
        if (r->content->modified && !svc_cloud_file_op(cstr(r->path), r->content, CLOUD_SAVE)) {
            // %sへの保存に失敗しました
            win_trace_show("%s\x82\xD6\x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94\x73"
                           "\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n",
                           cstr(r->path));
            ok = 0;
        }
    } else {
        // Closing the descriptor releases its lock.
        if (close(r->fd) != 0) ok = 0;
    }
    text_free(r->path);
    text_free(r->content);
    mem_free(r);
    return ok;
}

int SetFileTime(HANDLE h, const FILETIME*, const FILETIME* access, const FILETIME* write) {
    FILEREC* r = rec(h);
    if (!r) return 0;
    if (is_cloud(r)) {
        if (!write) return 1;
        FILETIME ft = *write;
        return svc_cloud_file_op(cstr(r->path), &ft, CLOUD_TIME);
    }
    struct timespec ts[2];
    ts[0].tv_nsec = access ? 0 : UTIME_OMIT;
    ts[0].tv_sec = access ? seconds_of(access) : 0;
    ts[1].tv_nsec = write ? 0 : UTIME_OMIT;
    ts[1].tv_sec = write ? seconds_of(write) : 0;
    return futimens(r->fd, ts) == 0 ? 1 : 0;
}

int PathFileExists(const uint16_t* path) {
    if (!path) return 0;
    std::string p = to_utf8(path, -1);
    if (svc_is_cloud_path(p.c_str())) return svc_cloud_file_op(p.c_str(), nullptr, CLOUD_EXIST);
    struct stat st;
    return stat_of(p, &st) ? 1 : 0;
}

int file_same_native(const uint16_t* a, const uint16_t* b) {
    if (!a || !b) return 0;
    if (!lstrcmpW(a, b)) return 1;
    std::string x = to_utf8(a, -1), y = to_utf8(b, -1);
    if (svc_is_cloud_path(x.c_str()) || svc_is_cloud_path(y.c_str())) return 0;
    struct stat sx, sy;
    return stat_of(x, &sx) && stat_of(y, &sy) && sx.st_dev == sy.st_dev && sx.st_ino == sy.st_ino ? 1 : 0;
}

int CopyFile(const uint16_t* from, const uint16_t* to, int failIfExists) {
    if (!from || !to) return 0;
    if (failIfExists && PathFileExists(to)) return 0;
    // Asked before the destination is opened: opening it empties it, and it is the source.
    if (file_same_native(from, to)) return 1;
    HANDLE in = CreateFile(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING);
    if (in == INVALID_HANDLE_VALUE) return 0;
    HANDLE out = CreateFile(to, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS);
    if (out == INVALID_HANDLE_VALUE) {
        CloseHandle(in);
        return 0;
    }
    int32_t high = 0;
    uint64_t size = SetFilePointer(in, 0, &high, FILE_END);
    size |= static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32;
    SetFilePointer(in, 0, nullptr, FILE_BEGIN);
    int ok = 1;
    std::vector<char> chunk(32768);
    // A failed chunk spoils the result, but the rest is still copied.
    for (uint64_t done = 0; done < size;) {
        uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(chunk.size(), size - done));
        uint32_t got = 0, put = 0;
        if (!ReadFile(in, chunk.data(), want, &got, nullptr) || got != want) ok = 0;
        if (got && (!WriteFile(out, chunk.data(), got, &put, nullptr) || put != got)) ok = 0;
        if (!got) break;
        done += got;
    }
    CloseHandle(in);
    if (!CloseHandle(out)) ok = 0;
    if (ok) file_copy_stamp(from, to);
    return ok;
}

void file_copy_stamp(const uint16_t* from, const uint16_t* to) {
    if (!from || !to) return;
    std::string f = to_utf8(from, -1), t = to_utf8(to, -1);
    struct stat st;
    if (!stat_of(f, &st) || svc_is_cloud_path(t.c_str())) return;
    struct timespec ts[2] = {st.st_atim, st.st_mtim};
    ts[0].tv_nsec = ts[1].tv_nsec = 0;  // whole seconds, as the file times hold them
    utimensat(AT_FDCWD, t.c_str(), ts, 0);
    chmod(t.c_str(), st.st_mode & 07777);
}

int MoveFile(const uint16_t* from, const uint16_t* to) {
    if (!from || !to || PathFileExists(to)) return 0;
    std::string f = to_utf8(from, -1), t = to_utf8(to, -1);
    if (svc_is_cloud_path(f.c_str()) || svc_is_cloud_path(t.c_str()))
        return CopyFile(from, to, 0) && DeleteFile(from) ? 1 : 0;
    if (rename(f.c_str(), t.c_str()) == 0) return 1;
    // Another file system: a file moves as a copy and a delete.
    struct stat st;
    if (errno == EXDEV && stat_of(f, &st) && S_ISREG(st.st_mode)) return CopyFile(from, to, 1) && DeleteFile(from) ? 1 : 0;
    return 0;
}

int DeleteFile(const uint16_t* path) {
    if (!path) return 0;
    std::string p = to_utf8(path, -1);
    if (svc_is_cloud_path(p.c_str())) return svc_cloud_file_op(p.c_str(), nullptr, CLOUD_DELETE);
    return !p.empty() && unlink(p.c_str()) == 0 ? 1 : 0;
}

int file_remove_item(const uint16_t* path) {
    if (!path) return 0;
    std::string p = to_utf8(path, -1);
    if (p.empty()) return 0;
    if (svc_is_cloud_path(p.c_str())) return svc_cloud_file_op(p.c_str(), nullptr, CLOUD_DELETE);
    std::error_code ec;
    return std::filesystem::remove_all(p, ec) > 0 && !ec ? 1 : 0;
}

int CreateDirectory(const uint16_t* path) {
    if (!path) return 0;
    std::string p = to_utf8(path, -1);
    if (svc_is_cloud_path(p.c_str())) return svc_cloud_file_op(p.c_str(), nullptr, CLOUD_NEWFOLDER);
    return !p.empty() && mkdir(p.c_str(), 0755) == 0 ? 1 : 0;
}

// ---- Listings ----

int stat_to_finddata(const char* utf8path, FINDDATA* fd) {
    struct stat st;
    if (!utf8path || !fd || stat(utf8path, &st) != 0) return 1;
    fd->dwFileAttributes = S_ISDIR(st.st_mode) ? uint32_t(FILE_ATTRIBUTE_DIRECTORY) : 0u;
    set_seconds(&fd->ftLastAccessTime, st.st_atime);
    set_seconds(&fd->ftLastWriteTime, st.st_mtime);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    fd->nFileSizeLow = static_cast<uint32_t>(size);
    fd->nFileSizeHigh = static_cast<uint32_t>(size >> 32);
    fd->dev = static_cast<uint32_t>(st.st_dev);
    fd->ino = static_cast<uint32_t>(st.st_ino);
    fd->mode = st.st_mode;
    return 0;
}

HANDLE FindFirstFile(const uint16_t* path, FINDDATA* fd) {
    if (!path) return INVALID_HANDLE_VALUE;
    if (fd) memset(fd, 0, sizeof *fd);
    std::string p = to_utf8(path, -1);
    if (p.empty()) return INVALID_HANDLE_VALUE;
    auto* f = static_cast<FINDREC*>(mem_zalloc(sizeof(FINDREC)));
    if (!f) return INVALID_HANDLE_VALUE;
    f->magic = FINDREC_MAGIC;
    size_t slash = p.rfind('/');
    std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    if (has_wild(p)) {
        std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (folder.empty()) folder = "/";
        DIR* d = opendir(folder.c_str());
        if (!d) {
            mem_free(f);
            return INVALID_HANDLE_VALUE;
        }
        f->dir = d;
        if (folder.back() != '/') folder += '/';
        f->folder = text_of(folder);
        // The pattern is matched in the internal code, where the matcher steps by whole characters.
        int64_t wslash = 0, wn = 0;
        for (; path[wn]; wn++)
            if (path[wn] == '/') wslash = wn + 1;
        std::string pat(static_cast<size_t>(3 * (wn - wslash) + 3), '\0');
        int64_t k = code_wtomb(path + wslash, wn - wslash, pat.data(), static_cast<int64_t>(pat.size()));
        pat.resize(static_cast<size_t>(k));
        if (pat == "*.*") pat = "*";
        f->pattern = text_of(pat);
        if (!f->folder || !f->pattern) {
            free_find(f);
            return INVALID_HANDLE_VALUE;
        }
        f->patstr = cstr(f->pattern);
        FINDDATA scratch;
        FindNextFile(f, fd ? fd : &scratch);
        return f;
    }
    FINDDATA scratch;
    FINDDATA* out = fd ? fd : &scratch;
    if (stat_to_finddata(p.c_str(), out) != 0) {
        mem_free(f);
        return INVALID_HANDLE_VALUE;
    }
    put_name(out, last);
    f->single = 1;
    return f;
}

int FindNextFile(HANDLE h, FINDDATA* fd) {
    if (bad(h) || !fd) return 0;
    auto* f = static_cast<FINDREC*>(h);
    memset(fd, 0, sizeof *fd);
    if (f->single || !f->dir) return 0;
    std::string folder = cstr(f->folder);
    while (struct dirent* e = readdir(static_cast<DIR*>(f->dir))) {
        std::vector<uint16_t> w = to_utf16(e->d_name, -1);
        w.push_back(0);
        std::string name(w.size() * 3 + 3, '\0');
        int64_t k = code_wtomb(w.data(), static_cast<int64_t>(w.size() - 1), name.data(), static_cast<int64_t>(name.size()));
        name.resize(static_cast<size_t>(k));
        if (f->patstr[0] && !path_wildmatch(name.c_str(), f->patstr)) continue;
        std::string full = folder + e->d_name;
        if (stat_to_finddata(full.c_str(), fd) != 0) memset(fd, 0, sizeof *fd);
        put_name(fd, e->d_name);
        return 1;
    }
    return 0;
}

int FindClose(HANDLE h) {
    if (h == INVALID_HANDLE_VALUE) return 0;
    if (!h) return 1;
    free_find(static_cast<FINDREC*>(h));
    return 1;
}

// ---- Memory blocks ----

GMEMBLOCK* GlobalAlloc(uint32_t flags, uint32_t size) {
    if (flags & GMEM_NOBLOCK) return nullptr;
    auto* b = static_cast<GMEMBLOCK*>(mem_zalloc(sizeof(GMEMBLOCK)));
    if (!b) return nullptr;
    b->data = (flags & GMEM_ZEROINIT) ? mem_zalloc(size ? size : 1) : mem_new(size ? size : 1);
    if (!b->data) {
        mem_free(b);
        return nullptr;
    }
    b->flags = static_cast<int32_t>(flags);
    b->size = size;
    return b;
}

void* GlobalLock(GMEMBLOCK* block) { return block ? block->data : nullptr; }

int GlobalUnlock(GMEMBLOCK*) { return 1; }

int GlobalFree(GMEMBLOCK* block) {
    if (block) {
        mem_free(block->data);
        mem_free(block);
    }
    return 0;
}

// ---- Times ----

void Sleep(uint32_t ms) {
    struct timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
    select(0, nullptr, nullptr, nullptr, &tv);
}

int file_set_times_native(const char* utf8path, const FILETIME*, const FILETIME* access, const FILETIME* write) {
    struct stat st;
    if (!utf8path || stat(utf8path, &st) != 0) return 0;
    struct timespec ts[2];
    ts[0].tv_sec = access ? seconds_of(access) : 0;
    ts[0].tv_nsec = access ? 0 : UTIME_OMIT;
    ts[1].tv_sec = write ? seconds_of(write) : 0;
    ts[1].tv_nsec = write ? 0 : UTIME_OMIT;
    return utimensat(AT_FDCWD, utf8path, ts, 0) == 0 ? 1 : 0;
}

int file_get_times_native(const char* utf8path, FILETIME*, FILETIME* access, FILETIME* write) {
    struct stat st;
    if (!utf8path || stat(utf8path, &st) != 0) return 0;
    if (access) set_seconds(access, st.st_atime);
    if (write) set_seconds(write, st.st_mtime);
    return 1;
}

// ---- Strings of the emulation ----

int lstrcmpW(const uint16_t* a, const uint16_t* b) {
    static const uint16_t empty = 0;
    if (!a) a = &empty;
    if (!b) b = &empty;
    for (; *a && *a == *b; a++, b++) {
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

int64_t str_atol_dec(const char* s) {
    if (!s) return 0;
    bool neg = *s == '-';
    if (neg) s++;
    uint64_t v = 0;
    for (; chr_class[static_cast<unsigned char>(*s)] & CHR_DIGIT; s++) v = v * 10 + static_cast<uint64_t>(*s - '0');
    return neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

char* str_ltoa_dec(int64_t value, char* buf, int) {
    if (!buf) return nullptr;
    char rev[24];
    int n = 0;
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        rev[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    char* o = buf;
    if (value < 0) *o++ = '-';
    while (n) *o++ = rev[--n];
    *o = 0;
    return buf;
}
