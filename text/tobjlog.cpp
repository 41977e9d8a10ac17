#include "text/tobjlog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/format.h"
#include "text/roads.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/tobj.h"

namespace {

bool bad(HANDLE h) { return !h || h == INVALID_HANDLE_VALUE; }

LOGDATA* data_of(HTEXT t) {
    return t && t->proc == tobj_log_proc ? static_cast<LOGDATA*>(t->procdata) : nullptr;
}

bool write_all(HANDLE h, const char* p, int64_t n) {
    return n >= 0 && n <= INT32_MAX && file_write(h, p, uint32_t(n)) == uint32_t(n);
}

// The file's size; the position goes back to the start.
int64_t size_and_rewind(HANDLE h) {
    int64_t size = file_seek_end64(h);
    return size >= 0 && file_seek64(h, 0) == 0 ? size : -1;
}

// From just after a record's head at datastart: its data of L bytes, the tail head and CR
// LF. False when any of them is missing; a length that runs past the file never reads.
bool skip_rest(HANDLE h, int64_t datastart, int64_t len, int64_t size) {
    if (datastart < 0 || len > size - datastart) return false;
    if (file_seek64(h, datastart + len) < 0) return false;
    return tobj_log_readhead(h, nullptr) >= 0 && tobj_log_readeol(h);
}

bool is_eol(unsigned char c) {
    return c == '\r' || c == '\n' || c == 0x1A || c == 0 || (chr_class[c] & CHR_EOL);
}

// The summary line of a record whose data is len bytes, of which the first n (at most
// LOG_SUMMARY) were read into buf, NUL-terminated: its first line, with "..." wherever
// more of the data follows.
std::string summary(const char* buf, size_t n, int64_t len) {
    for (size_t i = 0; i < n;) {
        if (is_eol(static_cast<unsigned char>(buf[i]))) {
            size_t j = i;
            if (buf[j] == '\r') j++;
            if (buf[j] == '\n') j++;
            return std::string(buf, i) + (int64_t(j) == len ? "" : "...");
        }
        size_t k = size_t(std::max(text_chrlen(buf + i), 1));
        if (i + k >= n) {
            // A character cut off by the summary limit reads as a partial one (one byte).
            if (int64_t(i + k) == len) return std::string(buf, n);
            return std::string(buf, i) + "...";
        }
        i += k;
    }
    return std::string();
}

// Cuts the file at a damaged record, unless another writer changed it meanwhile: a record
// appended after our listing must not go with the damage.
void cut_at(HTEXT log, int64_t pos, int64_t size) {
    HANDLE h = tobj_log_open(log, 1);
    if (bad(h)) return;
    if (file_seek_end64(h) == size && file_seek64(h, pos) == pos) file_truncate(h);
    file_close(h);
}

}  // namespace

HTEXT tobj_newlog(uint32_t logid) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    LOGDATA* d = static_cast<LOGDATA*>(mem_new(sizeof(LOGDATA)));
    if (!d) {
        text_free(t);
        return nullptr;
    }
    d->logid = logid;
    d->reversed = 0;
    t->procdata = d;
    tobj_setproc(t, tobj_log_proc);
    return t;
}

HANDLE tobj_log_open(HTEXT log, int write) {
    LOGDATA* d = data_of(log);
    if (!d) return INVALID_HANDLE_VALUE;
    HTEXT path = text_road_or<HTEXT>(nullptr, text_roads.log_path, d->logid);
    if (!path) return INVALID_HANDLE_VALUE;
    HANDLE h = file_open(path, GENERIC_READ | GENERIC_WRITE, write ? 0u : uint32_t(FILE_SHARE_READ), nullptr);
    // Made only when missing, never by replacing: a log another process just made stays.
    if (write && bad(h) && !file_stat(path, nullptr)) h = file_create_new(path, GENERIC_READ | GENERIC_WRITE, 0);
    text_free(path);
    return bad(h) ? INVALID_HANDLE_VALUE : h;
}

int64_t tobj_log_readhead(HANDLE h, uint32_t* id) {
    if (bad(h)) return -1;
    int64_t at = file_tell64(h);
    if (at < 0) return -1;
    char b[LOG_HEADMAX + 1];
    uint32_t n = file_read(h, b, LOG_HEADMAX);
    size_t i = 0;
    int64_t len = 0;
    if (n > 0 && b[0] == '[') {
        i = 1;
        size_t digits = i;
        while (i < n && b[i] >= '0' && b[i] <= '9' && len <= INT32_MAX) len = len * 10 + (b[i++] - '0');
        if (i > digits && len <= INT32_MAX && i < n && b[i] == ',') {
            size_t name = ++i;
            while (i < n && (chr_class[static_cast<unsigned char>(b[i])] & CHR_ALNUM || b[i] == '_')) i++;
            if (i < n && b[i] == ']') {
                std::string s(b + name, i - name);
                if (id) *id = id_pack(s.c_str());
                file_seek64(h, at + int64_t(i) + 1);
                return len;
            }
        }
    }
    file_seek64(h, at);
    return -1;
}

int tobj_log_readeol(HANDLE h) {
    char b[2];
    return !bad(h) && file_read(h, b, 2) == 2 && b[0] == '\r' && b[1] == '\n' ? 1 : 0;
}

void tobj_log_trim(HANDLE h, int64_t n) {
    if (bad(h)) return;
    int64_t size = size_and_rewind(h);
    if (size < 0) return;
    int64_t sum = 0;
    while (sum <= n) {
        int64_t len = tobj_log_readhead(h, nullptr);
        if (len < 0 || !skip_rest(h, file_tell64(h), len, size)) return;
        sum += len;
    }
    int64_t keep = file_tell64(h);
    if (keep <= 0 || file_seek64(h, 0) != 0) return;
    file_remove_bytes64(h, keep);
}

int tobj_log_append(HTEXT log, HTEXT src, int64_t start, int64_t end, uint32_t id) {
    if (!data_of(log) || !src || start < 0 || end < start || end > text_len(src) || end - start > INT32_MAX)
        return 0;
    HANDLE h = tobj_log_open(log, 1);
    if (bad(h)) return 0;
    int64_t s = file_seek_end64(h);
    if (s > LOG_TRIM_ABOVE) {
        tobj_log_trim(h, s - LOG_TRIM_TO);
        s = file_seek_end64(h);
    }
    HTEXT head = text_newf("[%d,%id]", int(end - start), id);
    int ok = s >= 0 && head;
    if (ok) {
        const char* hp = text_cstr(head);
        int64_t hn = text_len(head);
        ok = write_all(h, hp, hn) && text_writerange(src, h, start, end) && write_all(h, hp, hn) &&
             write_all(h, "\r\n", 2);
    }
    // No part of a record stays behind a failed write.
    if (!ok && s >= 0 && file_seek64(h, s) == s) file_truncate(h);
    if (!file_close(h)) ok = 0;
    text_free(head);
    return ok ? 1 : 0;
}

int tobj_log_list(HTEXT log, int reversed) {
    LOGDATA* d = data_of(log);
    if (!d) return 0;
    d->reversed = reversed ? 1 : 0;
    text_clear(log);
    HANDLE h = tobj_log_open(log, 0);
    if (bad(h)) return 0;
    int64_t size = size_and_rewind(h);
    int count = 0;
    int64_t at = 0;  // start of the record being read
    char buf[LOG_SUMMARY + 1];
    while (size >= 0) {
        at = file_tell64(h);
        int64_t len = tobj_log_readhead(h, nullptr);
        if (len < 0) break;
        int64_t data = file_tell64(h);
        uint32_t want = uint32_t(std::min<int64_t>(len, LOG_SUMMARY));
        if (file_read(h, buf, want) != want) break;
        buf[want] = 0;
        // Only a whole record is listed; a damaged one goes with the cut below.
        if (!skip_rest(h, data, len, size)) break;
        std::string line = summary(buf, want, len);
        if (reversed) {
            text_insnl(log);
            text_insstr(log, line.c_str());
        } else {
            text_addstr(log, line.c_str());
            text_addnl(log);
        }
        count++;
    }
    file_close(h);
    if (size >= 0 && at >= 0 && at < size) cut_at(log, at, size);
    return count;
}

int tobj_log_show(HTEXT log, HTEXT target, int64_t n) {
    if (!data_of(log) || n < 1) return 0;
    HANDLE h = tobj_log_open(log, 0);
    if (bad(h)) return 0;
    int64_t size = size_and_rewind(h);
    int r = 0;
    for (int64_t i = 1; size >= 0; i++) {
        uint32_t id = 0;
        int64_t len = tobj_log_readhead(h, &id);
        if (len < 0) break;
        int64_t data = file_tell64(h);
        if (i < n) {
            if (!skip_rest(h, data, len, size)) break;
            continue;
        }
        HVIEW v = target ? target->view : nullptr;
        if (v && data >= 0 && len <= size - data) {
            char* buf = static_cast<char*>(mem_new(uint32_t(len) + 1));
            if (buf && file_read(h, buf, uint32_t(len)) == uint32_t(len)) {
                r = text_road_or(0, text_roads.view_paste, v, static_cast<const char*>(buf), len, id) ? 1 : 0;
            }
            mem_free(buf);
        }
        break;
    }
    file_close(h);
    return r;
}

intptr_t tobj_log_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    switch (msg) {
    case TM_COMMAND:
        if (wparam == LOG_LIST) return tobj_log_list(t, 0);
        if (wparam == LOG_LISTREV) return tobj_log_list(t, 1);
        break;
    case TM_QUERY:
        if (wparam == LOG_PASTE) {
            LOGDATA* d = data_of(t);
            const void* target = reinterpret_cast<const void*>(lparam);
            if (!d || !text_ishandle(target)) return 0;
            int64_t n = text_curline(t);
            if (d->reversed) n = text_linecount(t) - n;
            return tobj_log_show(t, static_cast<HTEXT>(const_cast<void*>(target)), n);
        }
        break;
    case TM_DESTROY:
        if (t) {
            mem_free(t->procdata);
            t->procdata = nullptr;
        }
        break;
    default:
        break;
    }
    return tobj_defproc(t, msg, wparam, lparam);
}
