#include "ui/cliphist.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "text/fileutil.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "text/text.h"
#include "text/textstr.h"
#include "view/dizaro.h"

namespace {

// The trailer is read from at most this many bytes before the end of an entry.
constexpr int64_t kTrailerBlock = 100;
// Longer lengths are damage: no entry is written that long, and reads stay in 32 bits.
constexpr int64_t kLengthMax = 0x7FFFFFFF;

// Another editor of the same user may change the history at the same moment: every change
// holds an exclusive lock on a file beside it across the read, the change and the replace
// (the replace renames a new file over the old one, so the history file itself cannot carry
// the lock). A busy lock is retried for a few seconds before the change gives up.
class HistoryLock {
public:
    HistoryLock() {
        const std::string path = file_native_utf8(CLIPHIST_PATH);
        if (path.empty()) return;
        fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        held_ = file_lock_wait(fd_, 10000, 1) != 0;
        if (held_) return;
        close(fd_);
        fd_ = -1;
    }
    ~HistoryLock() {
        if (fd_ >= 0) close(fd_);  // closing releases the lock
    }
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

struct Entry {
    char kind;        // 'R', 'C', 'B' or 0
    int64_t start;    // first content byte
    int64_t trailer;  // first trailer byte: the content is [start, trailer)
};

// Reads n bytes at off, all of them or false.
using Reader = std::function<bool(int64_t off, char* buf, int64_t n)>;

// The entry whose trailer ends at pos. False when the bytes there are no whole trailer, or its
// length reaches before the file start, or the content does not end in the line break that
// every writer leaves before a trailer.
bool entry_before(const Reader& read, int64_t pos, Entry* e) {
    if (pos < 3) return false;
    const int64_t n = pos < kTrailerBlock ? pos : kTrailerBlock;
    char block[kTrailerBlock];
    if (!read(pos - n, block, n)) return false;
    if (block[n - 2] != '\r' || block[n - 1] != '\n') return false;
    int64_t ts = n - 2;
    while (ts > 0 && block[ts - 1] != '\n') ts--;
    // A trailer that does not start inside the block is longer than any writer makes.
    if (ts == 0 && n < pos) return false;
    int64_t i = ts;
    char kind = 0;
    if (block[i] == 'R' || block[i] == 'C' || block[i] == 'B') kind = block[i++];
    if (i >= n - 2) return false;
    int64_t len = 0;
    for (; i < n - 2; i++) {
        if (block[i] < '0' || block[i] > '9') return false;
        len = len * 10 + (block[i] - '0');
        if (len > kLengthMax) return false;
    }
    const int64_t tpos = pos - (n - ts);
    if (tpos < len) return false;
    if (kind == 'R' && len < 2) return false;
    if (len > 0) {
        char tail[2] = {0, 0};
        const int64_t k = len < 2 ? 1 : 2;
        if (!read(tpos - k, tail + 2 - k, k)) return false;
        if (tail[1] != '\n' || (kind == 'R' && tail[0] != '\r')) return false;
    }
    e->kind = kind;
    e->start = tpos - len;
    e->trailer = tpos;
    return true;
}

Reader handle_reader(HANDLE h) {
    return [h](int64_t off, char* buf, int64_t n) {
        if (n < 0 || n > kLengthMax || file_seek64(h, off) != off) return false;
        return n == 0 || file_read(h, buf, uint32_t(n)) == uint32_t(n);
    };
}

Reader memory_reader(const std::string& s) {
    return [&s](int64_t off, char* buf, int64_t n) {
        if (off < 0 || n < 0 || off > int64_t(s.size()) || n > int64_t(s.size()) - off) return false;
        if (n) std::memcpy(buf, s.data() + off, size_t(n));
        return true;
    };
}

// The whole file; false when it exists and cannot be read. A missing file is empty.
bool read_history(std::string* out) {
    out->clear();
    if (!file_is_file(CLIPHIST_PATH)) return true;
    HANDLE h = file_open(CLIPHIST_PATH, GENERIC_READ, FILE_SHARE_READ, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const int64_t size = file_seek_end64(h);
    bool ok = size >= 0 && size <= kLengthMax && file_seek64(h, 0) == 0;
    if (ok) {
        out->resize(size_t(size));
        ok = size == 0 || file_read(h, out->data(), uint32_t(size)) == uint32_t(size);
    }
    file_close(h);
    return ok;
}

// Replaces the file as a whole, so that a failed write keeps the old history.
bool write_history(const std::string& s) {
    HANDLE h = file_create(CLIPHIST_PATH, GENERIC_WRITE, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = s.empty() || file_write(h, s.data(), uint32_t(s.size())) == uint32_t(s.size());
    return file_close(h) && ok;
}

std::string text_range(HTEXT t, int64_t first, int64_t last) {
    const char* p = text_cstr(t);
    return p ? std::string(p + first, size_t(last - first)) : std::string();
}

// The box selection's rows, each followed by a line break, as the box writer lays them out;
// false when the box covers no row.
bool box_content(HVIEW v, std::string* out) {
    BOXRANGES r{};
    if (!v || !v->text || !sel_box_op(v, BOX_RANGES, nullptr, &r)) return false;
    const int64_t len = text_len(v->text);
    for (int64_t i = 0; i < r.count; i++) {
        const BOXPIECE& p = r.pieces[i];
        if (p.len && int64_t(p.pos) <= len && int64_t(p.len) <= len - int64_t(p.pos))
            *out += text_range(v->text, int64_t(p.pos), int64_t(p.pos + p.len));
        *out += "\r\n";
    }
    std::free(r.pieces);
    return true;
}

uint32_t paste_mode(char kind) {
    switch (kind) {
    case 'R':
    case 'C': return SELMODE_CHAR;
    case 'B': return SELMODE_BOX;
    default: return SELMODE_PARA;
    }
}

}  // namespace

int clip_hist_add(HTEXT text, HVIEW view, int64_t first, int64_t last, uint32_t flags) {
    std::string content;
    char kind = 0;
    if ((flags & CHA_BOX) && view) {
        if (!box_content(view, &content)) return 0;
        kind = 'B';
    } else {
        if (!text || first < 0 || last <= first || last > text_len(text)) return 0;
        content = text_range(text, first, last);
        if (content.empty()) return 0;
        if (content.back() != '\n') {
            content += "\r\n";
            kind = 'R';
        } else if (flags & CHA_STREAM) {
            kind = 'C';
        }
    }
    HistoryLock lock;
    if (!lock.held()) return 0;
    std::string file;
    if (!read_history(&file)) return 0;
    const int64_t size = int64_t(file.size());
    const int64_t range = kind == 'R' ? int64_t(content.size()) - 2 : int64_t(content.size());
    if (range > CLIPHIST_ENTRY_MAX) {
        file.clear();
    } else if (size + range > CLIPHIST_FILE_MAX) {
        // Keep the oldest entries up to a third of the size; a history that cannot be walked
        // back is dropped whole.
        const Reader read = memory_reader(file);
        int64_t pos = size;
        while (pos * 3 > size) {
            Entry e{};
            if (!entry_before(read, pos, &e)) {
                pos = 0;
                break;
            }
            pos = e.start;
        }
        file.resize(size_t(pos));
    }
    file += content;
    if (kind) file += kind;
    file += std::to_string(content.size()) + "\r\n";
    return write_history(file) ? 1 : 0;
}

int clip_hist_get(HTEXT destination, HVIEW view, HANDLE file, uint32_t flags) {
    if (file == nullptr || file == INVALID_HANDLE_VALUE) return 0;
    const int64_t pos = (flags & CHG_STEP) ? file_tell64(file) : file_seek_end64(file);
    if (pos <= 0) return 0;
    const Reader read = handle_reader(file);
    Entry e{};
    if (!entry_before(read, pos, &e)) return 0;
    if (flags & CHG_STEP) return file_seek64(file, e.start) == e.start ? 1 : 0;
    if (view ? !view->text : !destination) return 0;
    std::string bytes(size_t(e.trailer - e.start), '\0');
    if (!read(e.start, bytes.data(), int64_t(bytes.size()))) return 0;
    if (e.kind == 'R') bytes.resize(bytes.size() - 2);
    if (view) {
        vcmd_paste_text(view, bytes.data(), int64_t(bytes.size()), paste_mode(e.kind), 0);
    } else if (!bytes.empty()) {
        const int64_t at = text_getcur(destination);
        text_insert(destination, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_setcur(destination, at + int64_t(bytes.size()));
    }
    if (flags & CHG_POP) {
        if (file_seek64(file, e.start) != e.start || !file_truncate(file)) return 0;
    }
    return 1;
}

HANDLE clip_hist_open() {
    if (!file_is_file(CLIPHIST_PATH)) return INVALID_HANDLE_VALUE;
    return file_open(CLIPHIST_PATH, GENERIC_READ | GENERIC_WRITE, 0, nullptr);
}

void clip_hist_clear() {
    HistoryLock lock;
    file_delete(CLIPHIST_PATH);
}

intptr_t clip_hist_api(HTEXT text, uint32_t operation) {
    switch (operation) {
    case CHAPI_ADD:
    case CHAPI_ADD_STREAM:
        if (!text) return 0;
        return clip_hist_add(text, nullptr, 0, text_len(text), operation == CHAPI_ADD_STREAM ? uint32_t(CHA_STREAM) : 0u);
    case CHAPI_POP:
    case CHAPI_PEEK: {
        if (!text) return 0;
        HistoryLock lock;
        if (!lock.held()) return 0;
        HANDLE h = clip_hist_open();
        if (h == INVALID_HANDLE_VALUE) return 0;
        int r = clip_hist_get(text, nullptr, h, operation == CHAPI_POP ? uint32_t(CHG_POP) : 0u);
        file_close(h);
        return r;
    }
    case CHAPI_CLEAR: clip_hist_clear(); return 1;
    default: return 0;
    }
}
