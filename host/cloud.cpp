// The cloud-documents container over a local folder that stands for it.
#include "host/cloud.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/datetime.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/winfile.h"
#include "text/text.h"
#include "text/textstr.h"
#include "base/trace.h"

namespace {

constexpr uint32_t CLOUD_WORD = 549814504;  // the packed scheme word

std::mutex g_mutex;
std::string g_folder;  // empty: not signed in

std::string folder() {
    std::lock_guard lk(g_mutex);
    return g_folder;
}

std::string field(const void* x) {
    int64_t n = 0;
    const char* p = text_fieldptr(x, &n);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

bool cloud(const std::string& s) { return s.size() >= 9 && s.compare(6, 3, "://") == 0 && id_pack(s.c_str()) == CLOUD_WORD; }

// The local form; empty when a step would lead out of the container.
std::string local_form(const std::string& s) {
    std::string inside = s.substr(8);
    std::string parts = inside + "/";
    for (size_t i = 0; (i = parts.find("..", i)) != std::string::npos; i += 2)
        if ((i == 0 || parts[i - 1] == '/') && parts[i + 2] == '/') return {};
    return folder() + inside;
}

int read_into(const std::string& p, HTEXT t) {
    if (!t) return 0;
    int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::vector<char> data;
    char chunk[65536];
    for (;;) {
        ssize_t k = read(fd, chunk, sizeof chunk);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        data.insert(data.end(), chunk, chunk + k);
    }
    close(fd);
    if (data.empty()) return 0;
    for (size_t done = 0; done < data.size();) {
        uint32_t k = static_cast<uint32_t>(std::min<size_t>(data.size() - done, TI_LENMASK));
        if (text_insert(t, data.data() + done, TI_BYTES | k) != k) return 0;
        text_skip(t, k);
        done += k;
    }
    t->modified = 0;
    return 1;
}

// Written beside the file and renamed over it once whole: a failed write leaves the old file.
int write_from(const std::string& p, HTEXT t) {
    if (!t) return 0;
    static std::atomic<unsigned> serial{0};
    size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : p.substr(0, slash);
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    std::string tmp = dir + "/." + base + "." + std::to_string(getpid()) + "." + std::to_string(serial++) + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    struct stat old;
    if (stat(p.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
    text_cstr(t);  // the gap goes to the end: the content lies in one piece
    const char* b = t->buf ? t->buf : "";
    size_t n = static_cast<size_t>(text_len(t)), w = 0;
    while (w < n) {
        ssize_t k = write(fd, b + w, n - w);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        w += static_cast<size_t>(k);
    }
    bool ok = w == n && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(tmp.c_str(), p.c_str()) == 0) return 1;
    unlink(tmp.c_str());
    return 0;
}

}  // namespace

int mac_is_cloud_path(const void* path) { return path && cloud(field(path)) ? 1 : 0; }

int mac_cloud_available() { return folder().empty() ? 0 : 1; }

HTEXT mac_cloud_folder() {
    std::string f = folder();
    if (f.empty()) return nullptr;
    HTEXT t = text_newdoc();
    if (t && text_insert(t, f.data(), TI_BYTES | static_cast<uint32_t>(f.size())) != int64_t(f.size())) {
        text_free(t);
        return nullptr;
    }
    text_setcur(t, 0);
    return t;
}

int mac_cloud_file_op(const void* path, void* data, uint32_t code) {
    std::string s = field(path);
    if (s.empty()) return 0;
    std::string p;
    if (cloud(s)) {
        if (!mac_cloud_available()) return 0;
        p = local_form(s);
        if (p.empty()) return 0;
    } else {
        if (code != CLOUD_DELETE) return 0;
        p = s;
    }
    std::error_code ec;
    struct stat st;
    switch (code) {
    case CLOUD_SAVE:
        return write_from(p, static_cast<HTEXT>(data));
    case CLOUD_DELETE:
        return std::filesystem::remove_all(p, ec) > 0 && !ec ? 1 : 0;
    case CLOUD_TIME: {
        if (!data || stat(p.c_str(), &st) != 0) return 0;
        auto* ft = static_cast<const FILETIME*>(data);
        struct timespec ts[2];
        ts[0].tv_sec = 0;
        ts[0].tv_nsec = UTIME_OMIT;
        ts[1].tv_sec = static_cast<time_t>((static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime);
        ts[1].tv_nsec = 0;
        return utimensat(AT_FDCWD, p.c_str(), ts, 0) == 0 ? 1 : 0;
    }
    case CLOUD_EXIST:
        return stat(p.c_str(), &st) == 0 ? 1 : 0;
    case CLOUD_NEWFOLDER:
        std::filesystem::create_directories(p, ec);
        return std::filesystem::is_directory(p, ec) ? 1 : 0;
    default:
        return read_into(p, static_cast<HTEXT>(data));
    }
}

std::optional<std::string> mac_nspath(const void* path) {
    if (!path) return std::nullopt;
    return field(path);
}

void mac_cloud_set_folder(const char* utf8folder) {
    std::lock_guard lk(g_mutex);
    g_folder = utf8folder ? utf8folder : "";
    while (g_folder.size() > 1 && g_folder.back() == '/') g_folder.pop_back();
}

HTEXT icloudGetFiles(const void* folder) {
    int64_t n = 0;
    const char* f = folder ? text_fieldptr(folder, &n) : nullptr;
    uint16_t* w = f && n > 0 ? code_mbtowdupn(f, n) : nullptr;
    char* u = file_wide_to_utf8(w, -1);
    mem_free(w);
    if (!u) {
        win_trace_show("icloudGetFiles fail: %.*s\n", static_cast<int>(n), f ? f : "");
        return nullptr;
    }
    std::string dir = u;
    mem_free(u);
    DIR* d = opendir(dir.c_str());
    if (!d) return nullptr;
    if (dir.back() != '/') dir += '/';
    std::string out;
    while (struct dirent* e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        uint16_t* wn = file_utf8_to_wide(e->d_name, -1);
        char* name = code_wtombdup(wn);
        mem_free(wn);
        if (!name) continue;
        out += name;
        mem_free(name);
        struct stat st;
        if (stat((dir + e->d_name).c_str(), &st) == 0) {
            out += '\t';
            out += S_ISDIR(st.st_mode) ? std::string("dir") : std::to_string(static_cast<uint64_t>(st.st_size));
            struct tm tm;
            time_t mt = st.st_mtime;
            if (gmtime_r(&mt, &tm)) {
                char b[48];
                snprintf(b, sizeof b, "\t%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1,
                         tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
                out += b;
            }
        }
        out += "\r\n";
    }
    closedir(d);
    HTEXT t = text_new();
    if (!t) return nullptr;
    for (size_t done = 0; done < out.size();) {
        uint32_t k = static_cast<uint32_t>(std::min<size_t>(out.size() - done, TI_LENMASK));
        if (text_insert(t, out.data() + done, TI_BYTES | k) != k) {
            text_free(t);
            return nullptr;
        }
        done += k;
        text_setcur(t, static_cast<int64_t>(done));
    }
    text_setcur(t, 0);
    return t;
}
