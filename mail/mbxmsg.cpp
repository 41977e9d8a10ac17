// Message access through list lines. A month file's bytes of other messages are never moved
// in place: a deleted, moved or rewritten record is marked "x:deled:" and its index dropped,
// and the next rebuild of the file's lines removes marked records through a whole new file.
// A rewrite appends the new record before it marks the old one, so a crash between the two
// leaves the message twice, never not at all.
#include "mail/mbxmsg.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/caretdate.h"
#include "frame/board.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "markup/styletype.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "view/dizaro.h"

using namespace mbxi;

namespace {

std::string line_or_current(HTEXT mbx, const char* line) {
    if (line) {
        const char* e = strpbrk(line, "\r\n");
        return std::string(line, e ? static_cast<size_t>(e - line) : strlen(line));
    }
    if (!mbx) return {};
    int64_t cur = text_getcur(mbx);
    if (cur < 0 || cur >= text_len(mbx)) return {};
    return mbx_line_at(mbx, text_linenum(mbx, cur) - 1);
}

int64_t line_index(HTEXT mbx, const std::string& line) {
    for (int64_t i = 0, n = mbx_line_count(mbx); i < n; i++)
        if (mbx_line_at(mbx, i) == line) return i;
    return -1;
}

bool held(MAILBOX* b) { return b && mbx_root(b)->held > 0; }

bool pread_all(int fd, char* p, int64_t n, int64_t at) {
    while (n > 0) {
        ssize_t k = ::pread(fd, p, static_cast<size_t>(n), at);
        if (k <= 0) return false;
        p += k, n -= k, at += k;
    }
    return true;
}
bool pwrite_all(int fd, const char* p, int64_t n, int64_t at) {
    while (n > 0) {
        ssize_t k = ::pwrite(fd, p, static_cast<size_t>(n), at);
        if (k <= 0) return false;
        p += k, n -= k, at += k;
    }
    return true;
}
int64_t size_of(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The length of the marker line at a record's start in the file: 7 with CR LF, 6 with a bare
// LF, 0 when there is none.
int marker_at(int fd, int64_t start, int64_t end) {
    char m[REC_MARKERLEN];
    const int64_t n = std::min<int64_t>(REC_MARKERLEN, end - start);
    return n >= MBX_MARKER_LEN && pread_all(fd, m, n, start) ? mbx_marker_len(m, n) : 0;
}

// Writes the deletion mark over the first header line of the record at start; false when the
// record has no marker line or too little behind it.
bool mark_deleted(int fd, int64_t start, int64_t end) {
    const int m = marker_at(fd, start, end);
    return m && end - start >= m + 8 && pwrite_all(fd, MBX_DELED, 8, start + m);
}

// Removes the record [start, end) from the month file: marked when it is long enough, else cut.
// The index goes first: an index that outlives the change could still be trusted (same size,
// same second) and list the marked record.
bool drop_record(int fd, int64_t start, int64_t end, const std::string& path) {
    mbx_idx_delete(path.c_str());
    int64_t size = size_of(fd);
    if (size < end) return false;
    const int m = marker_at(fd, start, end);
    if (m && end - start >= m + 8) return mark_deleted(fd, start, end) && fsync(fd) == 0;
    // Moving the tail needs the file to itself.
    if (lock_file(fd, native(path), LOCK_EX) <= 0) return false;
    std::string tail(static_cast<size_t>(size - end), '\0');
    if (!tail.empty() && !pread_all(fd, tail.data(), static_cast<int64_t>(tail.size()), end)) return false;
    return (tail.empty() || pwrite_all(fd, tail.data(), static_cast<int64_t>(tail.size()), start)) &&
           ::ftruncate(fd, size - (end - start)) == 0;
}

// Appends a record to a month file so that a crash never leaves a part of it listed: it is
// written marked deleted, flushed, and only then unmarked. The old record is marked after
// this, so a crash in between leaves the message twice, old and new, both whole.
// The record goes through a handle of its own in append mode, since other writers append
// at the same time; fd is the caller's locked handle of the same file.
bool append_record(int fd, const std::string& bytes, const std::string& path) {
    mbx_idx_delete(path.c_str());
    // A text that brings its own marker line keeps it; any other gets one of 7 bytes.
    const int m = mbx_marker_len(bytes.data(), static_cast<int64_t>(bytes.size()));
    const size_t head = m ? size_t(m) : size_t(REC_MARKERLEN);
    const bool mark = bytes.size() >= size_t(m) + 8;
    std::string first = mark ? bytes.substr(size_t(m), 8) : std::string();
    std::string rec = bytes;
    if (mark) rec.replace(size_t(m), 8, MBX_DELED, 8);
    rec = record_of(rec.data(), static_cast<int64_t>(rec.size()));
    const int afd = open_locked(native(path), O_WRONLY | O_APPEND, LOCK_SH);
    if (afd < 0) return false;
    struct stat a, b;
    bool ok = ::fstat(afd, &a) == 0 && ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
              write_fd(afd, rec.data(), rec.size()) && fsync(afd) == 0;
    // Written in one piece, the record ends where the append left the handle.
    const int64_t at = ok ? int64_t(lseek(afd, 0, SEEK_CUR)) - int64_t(rec.size()) : -1;
    ::close(afd);
    if (!ok || at < 0) return false;
    if (mark && (!pwrite_all(fd, first.data(), 8, at + int64_t(head)) || fsync(fd) != 0)) return false;
    return true;
}

// The record at the entry's place is the message its list line names: the same header and
// body lengths, identifier, sender and subject.
bool same_record(int fd, const MBXENTRY& e, const std::string& line) {
    std::string rec(static_cast<size_t>(e.end - e.start), '\0');
    if (!pread_all(fd, rec.data(), e.end - e.start, e.start)) return false;
    std::string out;
    const FILETIME none{0, 0};
    mbx_parse_bytes(&rec, &out, 0, &none, 0, nullptr);
    const std::vector<std::string> v = split_lines(out);
    MBXENTRY n{};
    if (v.size() != 2 || !mbx_entry_get(nullptr, v[1].c_str(), &n)) return false;
    if (n.body - n.start != e.body - e.start || n.end - n.start != e.end - e.start) return false;
    for (int f : {3, 5, 8})
        if (mbx_field(v[1], f) != mbx_field(line, f)) return false;
    return true;
}

void set_bytes(HTEXT t, const std::string& s) {
    text_empty0(t);
    if (!s.empty()) text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_rewind(t);
}

bool is_month_name(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".mbx") == 0;
}

std::string ext_dot(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// A list line naming a plain file: its content behind a made-up header.
int read_plain(HTEXT mbx, const std::string& line, HTEXT text, uint32_t flags) {
    HTEXT p = mbx_line_path(mbx, line.c_str());
    if (!p) return 0;
    std::string path = tstr(p);
    text_free(p);
    if (flags & MIO_HEADER) return 1;
    if (!text) return 0;
    const std::string name = mbx_field(line, 8);
    const std::string ext = ext_dot(name);
    const bool image = style_is_image_ext(ext.c_str()) || strcasecmp(ext.c_str(), ".gif") == 0 ||
                       strcasecmp(ext.c_str(), ".bmp") == 0 || strcasecmp(ext.c_str(), ".jpg") == 0 ||
                       strcasecmp(ext.c_str(), ".png") == 0;
    std::string bytes;
    if (!read_all(native(path), &bytes)) return 0;
    set_bytes(text, (flags & MIO_PREVIEW) && !image && bytes.size() > 4096 ? bytes.substr(0, 4096) : bytes);
    if (!image && !(flags & MIO_PREVIEW)) {
        uint32_t code = text_code_guess(text, 0);
        if (code) code_textdecode(text, code);
        tobj_command(text, TC_EOLREPAIR);
    }
    MBXENTRY e{};
    mbx_entry_get(mbx, line.c_str(), &e);
    HTEXT head = text_newf("Message-Id: <%zd-%cs>\n\n", static_cast<size_t>(e.box), name.c_str());
    std::string h = tstr(head);
    text_free(head);
    text_rewind(text);
    text_insert(text, h.data(), TI_BYTES | static_cast<uint32_t>(h.size()));
    const char* type = nullptr;
    if (image) type = "image";
    else if (strcasecmp(ext.c_str(), ".htm") == 0 || strcasecmp(ext.c_str(), ".html") == 0) type = "text/html";
    else if (style_is_binary_ext(ext.c_str())) type = "application/octet-stream";
    if (type) rec_settextbyname(text, "Content-Type", type);
    text_rewind(text);
    return 1;
}

struct FILEREF {
    MAILBOX* box = nullptr;
    std::string path;  // internal code
    std::string name;
    bool own = false;
};

bool file_of(HTEXT mbx, const MBXENTRY& e, uint32_t flags, HTEXT req, FILEREF* f) {
    MAILBOX* root = mbx_of(mbx);
    f->box = mbx_box(root, static_cast<int>(e.box));
    if (!f->box) return false;
    if ((flags & MIO_PATH) && req) {
        char* v = rec_getdup(req, MREQ_FILE);
        f->path = v ? v : "";
        free(v);
    } else {
        std::string all = f->box->files ? tstr(f->box->files) : std::string();
        std::vector<std::string> v = split_lines(all);
        if (e.fileline > v.size() || v[e.fileline - 1].empty()) return false;
        f->path = f->box->folder + "/" + mbx_field(v[e.fileline - 1], 1);
    }
    size_t s = f->path.rfind('/');
    f->name = s == std::string::npos ? f->path : f->path.substr(s + 1);
    f->own = !is_month_name(f->name);
    return !f->path.empty();
}

}  // namespace

int mbx_message_io(HTEXT mbx, const char* line, HTEXT text, uint32_t flags, HTEXT req) {
    MAILBOX* root = mbx_of(mbx);
    if (!root) return 0;
    const std::string l = line_or_current(mbx, line);
    MBXENTRY e{};
    if (l.empty() || !mbx_entry_get(mbx, l.c_str(), &e)) return 0;
    if (!e.infile) return (flags & (MIO_WRITE | MIO_DELETE)) ? 0 : read_plain(mbx, l, text, flags);
    FILEREF f;
    if (!file_of(mbx, e, flags, req, &f)) return 0;
    MAILBOX* box = f.box;
    const bool hold = held(box);

    if (flags & MIO_WRITE) {
        if (!req || !text) return 0;
        int fd = rec_getint(req, MREQ_HANDLE) - 1;
        if (fd < 0) return 0;
        const std::string bytes = tstr(text);
        bool ok = false;
        if (f.own) {
            // The new bytes go in before the tail is cut: a failed write keeps the old message.
            ok = pwrite_all(fd, bytes.data(), static_cast<int64_t>(bytes.size()), 0) &&
                 ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
            if (ok) rec_setint(req, MREQ_OWNFILE, 1);
        } else {
            const int m = e.end > size_of(fd) ? 0 : marker_at(fd, e.start, e.end);
            if (!m) return 0;
            const int64_t rest = e.end - e.start - m;
            if ((flags & MIO_INPLACE) == MIO_INPLACE && static_cast<int64_t>(bytes.size()) == rest) {
                mbx_idx_delete(f.path.c_str());
                ok = pwrite_all(fd, bytes.data(), rest, e.start + m) && fsync(fd) == 0;
                if (ok) rec_setint(req, MREQ_INPLACE, 1);
            } else
                ok = append_record(fd, bytes, f.path) && drop_record(fd, e.start, e.end, f.path);
        }
        if (ok) {
            rec_setint(req, MREQ_FILELINE, static_cast<int32_t>(e.fileline));
            mbx_idx_delete(f.path.c_str());
        }
        return ok ? 1 : 0;
    }

    if ((flags & MIO_OWN) && f.own) {
        if ((flags & MIO_DELETE) == MIO_DELETE) {
            if (hold) {
                int fd = mbx_file_open(box, f.path.c_str(), 3, 1, 0, MBX_OPEN_EXISTING);
                bool ok = fd >= 0 && ::ftruncate(fd, 0) == 0 && pwrite_all(fd, MBX_DELED, 8, 0);
                mbx_file_close(box, fd);
                return ok ? 1 : 0;
            }
            int ok = mbx_file_delete(f.path.c_str());
            mbx_idx_delete(f.path.c_str());
            if (ok) mbx_index_update(box, e.fileline, 0);
            return ok;
        }
        if (!text) return 0;
        return text_loadfile(text, f.path.c_str(), (flags & MIO_LOAD1) ? 1 : 0) ? 1 : 0;
    }

    // Reading a record.
    int64_t from = e.start, to = e.end;
    if (flags & MIO_HEADER) to = e.body;
    else if (flags & MIO_BODY) from = e.body;
    const bool write = (flags & (MIO_OWN | MIO_KEEP)) != 0;
    int fd = mbx_file_open(box, f.path.c_str(), write ? 3 : 1, write ? 1 : 3, 0, MBX_OPEN_EXISTING);
    if (fd < 0) return 0;
    auto fail = [&]() {
        mbx_file_close(box, fd);
        return 0;
    };
    const int64_t size = size_of(fd);
    // A garbled index line must not ask for more than the file holds.
    if (from < 0 || to < from || e.end > size || e.start < 0) return fail();
    const bool verify = !(flags & (MIO_HEADER | MIO_BODY)) || (flags & MIO_VERIFY);
    auto whole_failed = [&]() {
        // The index is out of step: the next list update rebuilds it and finds the message again.
        mbx_idx_delete(f.path.c_str());
        if (text) text_empty0(text);
        mbx_file_close(box, fd);
        mbx_index_update(box, e.fileline, 0);
        return 0;
    };
    if (verify) {
        if (f.own) {
            if (e.end != size) return whole_failed();
        } else {
            char m[MBX_MARKER_LEN], n[MBX_MARKER_LEN];
            if (!pread_all(fd, m, MBX_MARKER_LEN, e.start) || memcmp(m, MBX_MARKER, MBX_MARKER_LEN) != 0) return whole_failed();
            if (e.end != size && (!pread_all(fd, n, MBX_MARKER_LEN, e.end) || memcmp(n, MBX_MARKER, MBX_MARKER_LEN) != 0))
                return whole_failed();
            // Before a change: another process may have cut records out of the file since
            // the list was made, and put another message of the same length in this place.
            if (write && !same_record(fd, e, l)) return whole_failed();
        }
    }
    if ((flags & MIO_DELETE) == MIO_DELETE) {
        bool ok;
        if (hold) {
            // The index goes too (first), so that the next list update rebuilds the file without it.
            mbx_idx_delete(f.path.c_str());
            ok = mark_deleted(fd, e.start, e.end);
            mbx_file_close(box, fd);
            return ok ? 1 : 0;
        }
        if (e.start == 0 && size == e.end) {
            mbx_file_close(box, fd);
            ok = mbx_file_delete(f.path.c_str()) != 0;
            mbx_idx_delete(f.path.c_str());
        } else {
            ok = drop_record(fd, e.start, e.end, f.path);
            mbx_file_close(box, fd);
            mbx_idx_delete(f.path.c_str());
        }
        if (ok) mbx_index_update(box, e.fileline, 0);
        return ok ? 1 : 0;
    }
    std::string bytes(static_cast<size_t>(to - from), '\0');
    if (!bytes.empty() && !pread_all(fd, bytes.data(), static_cast<int64_t>(bytes.size()), from)) return fail();
    const int m = from == e.start ? mbx_marker_len(bytes.data(), static_cast<int64_t>(bytes.size())) : 0;
    if (verify && !f.own && bytes.find("\x08<mh>", static_cast<size_t>(m)) != std::string::npos) return whole_failed();
    // A record marked deleted is gone, whatever an index still says.
    if (verify && !f.own && m && bytes.compare(static_cast<size_t>(m), 8, MBX_DELED) == 0) return whole_failed();
    std::string content = bytes.substr(static_cast<size_t>(m));
    if (text) set_bytes(text, content);
    if ((flags & MIO_OWN) && !f.own) {
        if (hold && e.end - e.start - m <= 7) return fail();
        HTEXT msg = text ? text : text_new();
        if (!text) set_bytes(msg, content);
        int stored = mbx_store(mbx, msg, nullptr, 1 | (flags & MIO_LOAD1));
        std::string own = msg->filename ? msg->filename : "";
        if (!text) text_free(msg);
        if (!stored) return fail();
        if (text && !own.empty()) text_loadfile(text, own.c_str(), (flags & MIO_LOAD1) ? 1 : 0);
        if (hold) {
            mbx_idx_delete(f.path.c_str());
            mark_deleted(fd, e.start, e.end);
        } else
            drop_record(fd, e.start, e.end, f.path);
        mbx_file_close(box, fd);
        mbx_idx_delete(f.path.c_str());
        int64_t ownline = 0;
        if (box->files && !(flags & MIO_PATH) && !own.empty()) ownline = mbx_filelist_add(box, own.substr(own.rfind('/') + 1).c_str(), 0);
        mbx_index_update(box, e.fileline, 0);
        if (ownline) mbx_index_update(box, ownline, 1);
        return 1;
    }
    if ((flags & MIO_KEEP) && req) {
        rec_setint(req, MREQ_HANDLE, fd + 1);
        rec_settext(req, MREQ_PATH, f.path.c_str());
        return 1;
    }
    mbx_file_close(box, fd);
    return 1;
}

int mbx_read_message(HTEXT mbx, const char* line, HTEXT text, int part) {
    int r = mbx_message_io(mbx, line, text, part == 1 ? uint32_t(MIO_HEADER) : part == 2 ? uint32_t(MIO_BODY) : 0u, nullptr);
    if (text) text->modified = 0;
    return r;
}

int mbx_open_message(HTEXT mbx, const char* line, HTEXT text, uint32_t flags) {
    return mbx_message_io(mbx, line, text, MIO_OWN | (flags & MIO_LOAD1), nullptr);
}

HTEXT mbx_open_message_new(HTEXT mbx, const char* line) {
    HTEXT t = text_new();
    if (t && !mbx_open_message(mbx, line, t, 0)) {
        text_free(t);
        return nullptr;
    }
    return t;
}

int mbx_store_message(HTEXT mbx, HTEXT text) {
    MAILBOX* b = mbx_of(mbx);
    if (!b || !mbx_store(mbx, text, nullptr, 0)) return 0;
    mbx_index_update(b, 0, 0);
    return 1;
}

int mbx_delete_message(HTEXT mbx, const char* line) {
    const std::string l = line_or_current(mbx, line);
    if (l.empty()) return 0;
    mbx_target_neighbour(mbx, l.c_str());
    return mbx_message_io(mbx, l.c_str(), nullptr, MIO_DELETE, nullptr);
}

namespace {

// The year and month of a month file's name; false for a name without them.
bool name_month(const std::string& name, int* year, int* month) {
    if (name.size() <= 5) return false;
    uint64_t y = 0, m = 0;
    const char* p = name.c_str();
    if (!rd36(p, name.c_str() + 2, &y)) return false;
    p = name.c_str() + 2;
    if (!rd36(p, name.c_str() + 3, &m)) return false;
    *year = static_cast<int>(y) + 2000;
    *month = static_cast<int>(m);
    return true;
}

int store_then_delete(HTEXT mbx, HTEXT edited, const std::string& old) {
    if (!mbx_store_message(mbx, edited)) return 0;
    int64_t at = line_index(mbx, old);
    return at >= 0 ? mbx_delete_message(mbx, old.c_str()) : 1;
}

}  // namespace

int mbx_rewrite_message(HTEXT mbx, const char* line, HTEXT edited, uint32_t flags) {
    MAILBOX* root = mbx_of(mbx);
    if (!root || !edited) return 0;
    const std::string l = line_or_current(mbx, line);
    MBXENTRY e{};
    if (l.empty() || !mbx_entry_get(mbx, l.c_str(), &e) || !e.infile) return 0;
    if (rec_getint(edited, 1481672236)) return store_then_delete(mbx, edited, l);
    HTEXT old = text_new(), req = text_new();
    int ok = 0;
    if (mbx_message_io(mbx, l.c_str(), old, MIO_KEEP, req)) {
        int fd = rec_getint(req, MREQ_HANDLE) - 1;
        RECID a{}, b{};
        bool same = rec_getmsgid(old, nullptr, &a) && rec_getmsgid(edited, nullptr, &b) && rec_idcmp(&a, &b) == 0;
        FILEREF f;
        file_of(mbx, e, 0, nullptr, &f);
        SYSTEMTIME d{};
        mbx_message_date(edited, &d);
        int y = 0, m = 0;
        const bool moved = !f.own && name_month(f.name, &y, &m) && (y != d.wYear || m != d.wMonth);
        if (!same) {
            mbx_file_close(f.box, fd);
        } else if (moved) {
            mbx_file_close(f.box, fd);
            std::string key = mbx_field(l, 3);
            ok = store_then_delete(mbx, edited, l);
            if (ok) mbx_set_target(root, key.c_str(), 1);
        } else {
            const std::string bytes = tstr(edited);
            const bool inplace = text_len(edited) == text_len(old) && !mbx_marker_len(bytes.data(), static_cast<int64_t>(bytes.size()));
            ok = mbx_message_io(mbx, l.c_str(), edited, inplace ? MIO_INPLACE : MIO_WRITE, req);
            mbx_file_close(f.box, fd);
            if (ok && !held(f.box)) {
                if (rec_getint(req, MREQ_INPLACE) || rec_getint(req, MREQ_OWNFILE)) {
                    // The patched line is what a full parse of the file gives.
                    std::string fb, out;
                    read_all(native(f.path), &fb);
                    FILETIME ft = ft_of(fstat_of(native(f.path)).mtime);
                    mbx_parse_bytes(&fb, &out, f.own ? 0 : e.start, &ft, f.own ? 1 : 0, nullptr);
                    std::vector<std::string> lines = split_lines(out);
                    std::string fresh;
                    for (const std::string& x : lines) {
                        MBXENTRY n{};
                        if (x.size() > 12 && mbx_entry_get(nullptr, x.c_str(), &n) && n.start == e.start) {
                            fresh = x;
                            break;
                        }
                    }
                    int64_t at = line_index(mbx, l);
                    if (!fresh.empty() && at >= 0) {
                        int64_t off = text_lineoffset(mbx, at + 1);
                        std::string patched = l.substr(0, 12) + fresh.substr(12);
                        int64_t cur = text_getcur(mbx);
                        text_setcur(mbx, off + 12);
                        text_delete(mbx, static_cast<int64_t>(l.size()) - 12);
                        text_insert(mbx, patched.data() + 12, TI_BYTES | static_cast<uint32_t>(patched.size() - 12));
                        text_setcur(mbx, cur);
                    }
                } else if (rec_getint(req, MREQ_FILELINE) && !(flags & 1))
                    mbx_index_update(f.box, rec_getint(req, MREQ_FILELINE), 2);
            }
        }
    }
    text_free(old);
    text_free(req);
    return ok;
}

void mbx_own_file_release(HTEXT text, int discard) {
    if (!text || !text->filename) return;
    const std::string path = text->filename;
    if (!discard && text_len(text) > MBX_OWN_LIMIT) return;
    const std::string n = native(path);
    int fd = ::open(n.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    // Opened for itself alone: while another holder has the file open under a lock, the
    // message stays in its own file rather than being cut out from under it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    bool filed = discard != 0;
    if (!discard) {
        HTEXT m = mbx_new_windowless();
        const std::string folder = path.substr(0, path.rfind('/'));
        bool stays = rec_getint(text, MBXC_SEND) || (text_len(text) > 20000 && !rec_getint(text, 1481659276));
        if (m && !stays && mbx_open(m, folder.c_str())) {
            // The text keeps its own file's name: the store sees only its bytes.
            HTEXT copy = text_new();
            std::string bytes = tstr(text);
            set_bytes(copy, bytes);
            filed = mbx_store(m, copy, nullptr, 2) != 0;
            text_free(copy);
        }
        text_free(m);
    }
    if (filed) {
        (void)!::ftruncate(fd, 0);
        ::close(fd);
        mbx_file_delete(path.c_str());
        mbx_idx_delete(path.c_str());
    } else
        ::close(fd);
}

int mbx_drop_own_file(HTEXT text, HTEXT mbx) {
    MAILBOX* b = mbx_of(mbx);
    if (!text || !text->filename || !held(b)) return 0;
    const std::string path = text->filename;
    int fd = ::open(native(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return 0;
    (void)!::ftruncate(fd, 0);
    ::close(fd);
    mbx_file_delete(path.c_str());
    mbx_idx_delete(path.c_str());
    return 1;
}

int mbx_save_own_message(HTEXT text, HTEXT mbx) {
    if (!text) return 0;
    if (!text->filename) return mbx_store_message(mbx, text);
    if (!held(mbx_of(mbx))) return text_save(text) ? 1 : 0;
    HTEXT copy = text_new();
    set_bytes(copy, tstr(text));
    int ok = mbx_store_message(mbx, copy);
    text_free(copy);
    if (ok) mbx_drop_own_file(text, mbx);
    return ok;
}

// ---- List-line lookups ----

HTEXT mbx_line_fileref_path(const char* line) {
    if (!line) return nullptr;
    std::string f3 = mbx_field(line_or_current(nullptr, line), 3);
    if (f3.size() < 4 || f3[0] != '<' || f3.back() != '>') return nullptr;
    size_t dash = f3.find('-');
    if (dash == std::string::npos || dash < 2) return nullptr;
    for (size_t i = 1; i < dash; i++)
        if (!isalnum(static_cast<unsigned char>(f3[i]))) return nullptr;
    std::string p = f3.substr(dash + 1, f3.size() - dash - 2);
    return text_newstr(p.empty() ? "/" : p.c_str());
}

HTEXT mbx_line_path(HTEXT mbx, const char* line) {
    MAILBOX* b = mbx_of(mbx);
    const std::string l = line_or_current(mbx, line);
    if (!b || l.empty()) return nullptr;
    if (b->flags.load() >> 8 & 3) return mbx_line_fileref_path(l.c_str());
    MBXENTRY e{};
    if (!mbx_entry_get(mbx, l.c_str(), &e) || e.infile) return nullptr;
    MAILBOX* box = mbx_box(b, static_cast<int>(e.box));
    if (!box) return nullptr;
    if (box->kind == static_cast<int32_t>(MBXK_FILE)) return text_newstr(box->folder.c_str());
    // The name comes from the entry's identifier "<box-name>": field 8 is what the list shows,
    // an icon tag and the name without its extension when icons are on.
    const std::string id = mbx_field(l, 3);
    const size_t dash = id.find('-');
    if (id.size() < 4 || id[0] != '<' || id.back() != '>' || dash == std::string::npos) return nullptr;
    std::string f = box->folder;
    if (f.empty() || f.back() != '/') f += "/";
    return text_newstr((f + id.substr(dash + 1, id.size() - dash - 2)).c_str());
}

int mbx_target_neighbour(HTEXT mbx, const char* line) {
    MAILBOX* b = mbx_of(mbx);
    if (!b) return 0;
    // In the calendar the caret's day is the target: its messages may all go.
    HVIEW v = mbx->view;
    if (v && mbx_root(b)->viewkind == static_cast<int32_t>(MBXVIEW_DIARY)) {
        if (const uint32_t date = caret_diary_line_date(v, v->caretdisp)) {
            mbx_set_target(mbx_root(b), std::to_string(date).c_str(), 4);
            return 1;
        }
    }
    const std::string l = line_or_current(mbx, line);
    if (l.empty()) return 0;
    int64_t at = line_index(mbx, l), n = mbx_line_count(mbx);
    if (at < 0) return 0;
    std::string other = at + 1 < n ? mbx_line_at(mbx, at + 1) : at > 0 ? mbx_line_at(mbx, at - 1) : std::string();
    if (other.empty()) return 0;
    mbx_set_target(mbx_root(b), mbx_field(other, 3).c_str(), 1);
    return 1;
}
