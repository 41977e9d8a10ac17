#include "mail/mbx.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/fileutil.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/winfile.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"

// The mail store does not exist yet; nothing takes the text.
void mbx_text_closed(HTEXT, int) {}

namespace {

// One own file of the folder as the list shows it.
struct MSGFILE {
    std::string name;    // file name inside the folder
    int64_t size = 0;    // whole file
    int64_t hdrlen = 0;  // header lines and the empty line
    int64_t mtime = 0;   // last write, nanoseconds
    std::string from, subject;
};

struct MBX {
    std::string folder;  // internal-code path, schemes resolved, no trailing "/"
    std::string native;  // the same as a UTF-8 native path
    bool open = false;
    intptr_t opennow = 0, sort = MBXSORT_NEWEST, batch = 0;
    std::vector<MSGFILE> files;  // in list order
    HTEXT list = nullptr;
};

intptr_t mbx_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);

MBX* mbx_of(HTEXT t) { return t && t->proc == mbx_proc && t->procdata ? static_cast<MBX*>(t->procdata) : nullptr; }

std::string tstr(HTEXT t) {
    if (!t) return {};
    text_movegap(t, -1);
    return std::string(t->buf ? t->buf : "", static_cast<size_t>(text_len(t)));
}

// Lower-case base 36, zero-padded to width.
std::string b36(uint64_t v, int width) {
    char tmp[24];
    int n = 0;
    do {
        int d = static_cast<int>(v % 36);
        tmp[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        v /= 36;
    } while (v && n < 23);
    while (n < width) tmp[n++] = '0';
    std::string s(tmp, static_cast<size_t>(n));
    std::reverse(s.begin(), s.end());
    return s;
}

bool is_own_name(const std::string& n) {
    return n.size() == 11 && (n[6] == 'f' || n[6] == 'F') && strcasecmp(n.c_str() + 7, ".mbf") == 0;
}

// Header lines of a message: From and Subject values and where the body starts. A file
// without an empty line is all header.
void parse_head(const std::string& s, MSGFILE* m) {
    size_t i = 0;
    m->hdrlen = static_cast<int64_t>(s.size());
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        size_t end = e == std::string::npos ? s.size() : e;
        size_t le = end > i && s[end - 1] == '\r' ? end - 1 : end;
        size_t next = e == std::string::npos ? s.size() : e + 1;
        if (le == i) {
            m->hdrlen = static_cast<int64_t>(next);
            return;
        }
        size_t colon = s.find(':', i);
        if (colon != std::string::npos && colon < le) {
            std::string name = s.substr(i, colon - i);
            size_t v = colon + 1;
            if (v < le && s[v] == '\t') v++;
            else
                while (v < le && s[v] == ' ') v++;
            std::string value = s.substr(v, le - v);
            if (strcasecmp(name.c_str(), "From") == 0) m->from = value;
            else if (strcasecmp(name.c_str(), "Subject") == 0) m->subject = value;
        }
        i = next;
    }
}

// Reads an own file's header (at most the first 64 KB: a header is short).
bool read_file(const std::string& native, const std::string& name, MSGFILE* m) {
    std::string p = native + "/" + name;
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    m->name = name;
    m->size = st.st_size;
    m->mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string head(static_cast<size_t>(std::min<int64_t>(st.st_size, 65536)), '\0');
    ssize_t got = head.empty() ? 0 : ::read(fd, head.data(), head.size());
    ::close(fd);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    parse_head(head, m);
    return true;
}

void sort_files(MBX* b) {
    if (b->sort != static_cast<intptr_t>(MBXSORT_NEWEST)) return;
    std::stable_sort(b->files.begin(), b->files.end(), [](const MSGFILE& a, const MSGFILE& c) {
        return a.mtime != c.mtime ? a.mtime > c.mtime : a.name > c.name;
    });
}

// The list text made anew from the files.
void rebuild_list(MBX* b) {
    if (!b->list) b->list = text_new();
    if (!b->list) return;
    std::string s;
    for (size_t i = 0; i < b->files.size(); i++) {
        const MSGFILE& m = b->files[i];
        s += "01\t000 " + b36(i + 1, 4) + " 0 0 " + b36(static_cast<uint64_t>(m.hdrlen), 1) + " " +
             b36(static_cast<uint64_t>(m.size - m.hdrlen), 1) + " 0 0\t\t\t" + m.from + "\t\t1\t" +
             (m.subject.empty() ? std::string("\x96\xB3\x91\xE8") : m.subject) + "\r\n";
    }
    text_empty0(b->list);
    if (!s.empty()) text_insert(b->list, s.c_str(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_rewind(b->list);
}

// The process id in a hidden work file a writer leaves in the folder while it writes: a new
// message (".mbxnew-<pid>-XXXXXX") or a fresh copy replacing an own file ("." own name "."
// <pid> "-" n "~"); 0 for any other name.
long writer_of(const std::string& n) {
    auto digits = [&](size_t at, char end) -> long {
        size_t e = at;
        while (e < n.size() && isdigit(static_cast<unsigned char>(n[e]))) e++;
        if (e == at || e >= n.size() || n[e] != end || e - at > 9) return 0;
        return atol(n.c_str() + at);
    };
    if (n.compare(0, 8, ".mbxnew-") == 0) return digits(8, '-');
    if (n.size() > 13 && n[0] == '.' && is_own_name(n.substr(1, 11)) && n[12] == '.' && n.back() == '~') {
        long pid = digits(13, '-');
        size_t dash = n.find('-', 13);
        return pid && dash != std::string::npos && digits(dash + 1, '~') ? pid : 0;
    }
    return 0;
}

// A writer killed part-way leaves its work file behind; it goes when the mailbox opens. A
// file of a writer that still runs (or of another user) stays.
void drop_leftover(const std::string& folder, const std::string& n) {
    long pid = writer_of(n);
    if (pid <= 0 || pid == long(getpid())) return;
    const std::string p = folder + "/" + n;
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return;
    if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) ::unlink(p.c_str());
}

void scan(MBX* b) {
    b->files.clear();
    DIR* d = opendir(b->native.c_str());
    if (d) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            MSGFILE m;
            if (n[0] == '.') drop_leftover(b->native, n);
            else if (is_own_name(n) && read_file(b->native, n, &m)) b->files.push_back(m);
        }
        closedir(d);
    }
    sort_files(b);
    rebuild_list(b);
}

void release(MBX* b) {
    if (!b) return;
    text_free(b->list);
    delete b;
}

intptr_t mbx_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    MBX* b = static_cast<MBX*>(t->procdata);
    switch (msg) {
    case TM_SETINT:
        if (!b) break;
        if (wparam == MBXP_OPENNOW) return b->opennow = lparam, 1;
        if (wparam == MBXP_SORT) {
            b->sort = lparam;
            sort_files(b);
            rebuild_list(b);
            return 1;
        }
        if (wparam == MBXP_BATCH) {
            // Batch mode nests; its end brings the list up to date.
            b->batch = lparam ? b->batch + 1 : std::max<intptr_t>(0, b->batch - 1);
            if (!b->batch && b->open) rebuild_list(b);
            return 1;
        }
        break;
    case TM_GETINT:
        if (!b) break;
        if (wparam == MBXP_OPENNOW) return b->opennow;
        if (wparam == MBXP_SORT) return b->sort;
        if (wparam == MBXP_BATCH) return b->batch;
        break;
    case TM_DESTROY:
        t->procdata = nullptr;
        release(b);
        break;
    default:
        break;
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

// Writes all bytes, retrying short writes.
bool write_all(int fd, const char* p, size_t n) {
    while (n) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

HTEXT mbx_new() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    MBX* b = new MBX;
    t->procdata = b;
    tobj_setproc(t, mbx_proc);
    return t;
}

int mbx_is_mailbox(HTEXT t) { return t && t->proc == mbx_proc ? 1 : 0; }

HTEXT mbx_asave_create() {
    HTEXT p = path_resolve(MBX_ASAVE_PATH);
    std::string folder = file_native_utf8(p);
    text_free(p);
    if (folder.empty()) return nullptr;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return nullptr;
    HTEXT m = mbx_new();
    if (m && !mbx_open(m, MBX_ASAVE_PATH)) {
        text_free(m);
        return nullptr;
    }
    return m;
}

int mbx_open(HTEXT mbx, const void* path) {
    MBX* b = mbx_of(mbx);
    if (!b || !path) return 0;
    HTEXT r = path_resolve(path);
    std::string f = tstr(r);
    text_free(r);
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    std::string n = file_native_utf8(f.c_str());
    struct stat st;
    if (f.empty() || n.empty() || stat(n.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    b->folder = f;
    b->native = n;
    b->open = true;
    scan(b);
    return 1;
}

int mbx_wait_ready(HTEXT mbx, int) { return mbx_of(mbx) && mbx_of(mbx)->open ? 1 : 0; }

HTEXT mbx_list(HTEXT mbx) {
    MBX* b = mbx_of(mbx);
    return b ? b->list : nullptr;
}

int64_t mbx_count(HTEXT mbx) {
    MBX* b = mbx_of(mbx);
    return b ? static_cast<int64_t>(b->files.size()) : 0;
}

std::string mbx_line_field(HTEXT mbx, int64_t line, int field) {
    MBX* b = mbx_of(mbx);
    if (!b || line < 0 || line >= static_cast<int64_t>(b->files.size())) return {};
    const MSGFILE& m = b->files[static_cast<size_t>(line)];
    switch (field) {
    case 1: return "01";
    case 5: return m.from;
    case 7: return "1";
    case 8: return m.subject.empty() ? std::string("\x96\xB3\x91\xE8") : m.subject;
    default: return {};
    }
}

int64_t mbx_line_size(HTEXT mbx, int64_t line) {
    MBX* b = mbx_of(mbx);
    if (!b || line < 0 || line >= static_cast<int64_t>(b->files.size())) return -1;
    return b->files[static_cast<size_t>(line)].size;
}

HTEXT mbx_line_path(HTEXT mbx, int64_t line) {
    MBX* b = mbx_of(mbx);
    if (!b || line < 0 || line >= static_cast<int64_t>(b->files.size())) return nullptr;
    std::string p = b->folder + "/" + b->files[static_cast<size_t>(line)].name;
    return text_newstr(p.c_str());
}

int mbx_delete_line(HTEXT mbx, int64_t line) {
    MBX* b = mbx_of(mbx);
    HTEXT p = mbx_line_path(mbx, line);
    if (!p) return 0;
    int ok = mbx_file_delete(p);
    mbx_idx_delete(p);
    text_free(p);
    if (!ok) return 0;
    b->files.erase(b->files.begin() + line);
    if (!b->batch) rebuild_list(b);
    return 1;
}

std::string mbx_folder(HTEXT mbx) {
    MBX* b = mbx_of(mbx);
    return b && b->open ? b->folder : std::string();
}

HTEXT mbx_filename(HTEXT mbx, int year, int month, int seq, int type) {
    MBX* b = mbx_of(mbx);
    if (!b || !b->open) return nullptr;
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
    std::string s = tstr(p);
    text_free(p);
    size_t slash = s.rfind('/');
    size_t dot = s.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = s.size();
    s = s.substr(0, dot) + ".idx";
    return mbx_file_delete(s.c_str());
}

int mbx_add_message(HTEXT mbx, HTEXT msg, uint32_t) {
    MBX* b = mbx_of(mbx);
    if (!b || !b->open || !msg) return 0;
    std::string bytes = tstr(msg);
    // The whole message goes to a hidden file first, so no partial own file ever exists.
    // Named with the writer's process id, so that the next opening knows a dead writer's file.
    std::string tmp = b->native + "/.mbxnew-" + std::to_string(getpid()) + "-XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return 0;
    bool ok = write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::string placed;
    for (int seq = 0; ok && seq < 46656; seq++) {
        HTEXT name = mbx_filename(mbx, now.wYear, now.wMonth, seq, 1);
        std::string n = file_native_utf8(name);
        text_free(name);
        if (n.empty()) break;
        // link fails on an existing name: a taken sequence number is never overwritten.
        if (::link(tmp.c_str(), n.c_str()) == 0) {
            placed = n;
            break;
        }
        if (errno != EEXIST) break;
    }
    ::unlink(tmp.c_str());
    if (placed.empty()) return 0;
    std::string fname = placed.substr(placed.rfind('/') + 1);
    std::string path = b->folder + "/" + fname;
    mbx_idx_delete(path.c_str());
    text_loadfile(msg, path.c_str(), TL_NAMEONLY);
    MSGFILE m;
    if (read_file(b->native, fname, &m)) {
        b->files.push_back(m);
        sort_files(b);
        if (!b->batch) rebuild_list(b);
    }
    return 1;
}
