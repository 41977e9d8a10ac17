// The loader: a file's bytes into a text, read with one call into one buffer, or decoded a
// piece at a time as they are read.
#include "text/load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/winfile.h"
#include "text/linetab.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjprot.h"
#include "text/undo.h"

namespace {

constexpr uint32_t DEFAULT_RESERVE = 8192;
constexpr uint32_t PREVIEW_BYTES = 4096;
constexpr int64_t LINE_SEARCH = 8192;  // how far back a window start looks for a line end
constexpr uint32_t READ_STEP = 1u << 30;
constexpr int64_t DECODE_PIECE = 4 << 20;  // bytes read at a time while decoding as read

// The code a load decodes its file from as it reads it into the text (text_loaddecoded), and
// whether the bytes held a NUL.
struct ReadDecoding {
    HTEXT t = nullptr;
    uint32_t code = 0;
    bool nul = false;
};
thread_local ReadDecoding* g_decoding = nullptr;

// ファイルを開けません\n%cs\n\n他のアプリケーションでファイルを開いていないか、ご確認ください。\n
const char MSG_CANTOPEN[] =
    "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\n%cs\n\n"
    "\x91\xBC\x82\xCC\x83" "A\x83v\x83\x8A\x83P\x81[\x83V\x83\x87\x83\x93\x82\xC5\x83t\x83@\x83" "C\x83\x8B"
    "\x82\xF0\x8AJ\x82\xA2\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x82\xA9\x81" "A\x82\xB2\x8Am\x94" "F\x82\xAD\x82\xBE"
    "\x82\xB3\x82\xA2\x81" "B\n";
// "(以降省略)" and a line feed, in the internal code.
const char PREVIEW_CUT[] = "(\x88\xC8\x8D\x7E\x8F\xC8\x97\xAA)\n";

constexpr uint32_t ID_TAG = 25963;        // the kind item of a text header
constexpr uint16_t TLF0_HDRJIS = 0x0800;   // word 0: the header's kind is JIS

bool is_open(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

// The path argument as one string: a text's field at its cursor, or a string's first
// field. Copied, because the text being loaded may be the path itself.
std::string path_arg(const void* path) {
    int64_t n = 0;
    const char* p = path ? text_fieldptr(path, &n) : nullptr;
    return p && n > 0 ? std::string(p, static_cast<size_t>(n)) : std::string();
}

void set_filename(HTEXT t, const std::string& path) {
    char* native = text_nativepath(path.c_str());
    free(t->filename);
    free(t->wfilename);
    t->filename = native;
    t->wfilename = nullptr;
}

void record_filetime(HTEXT t) {
    uint32_t ft[2] = {0, 0};
    text_statfiletime(t, ft);
    t->filetime[0] = ft[0];
    t->filetime[1] = ft[1];
}

void close_kept(HTEXT t) {
    if (t->hfile) file_close(t->hfile);
    t->hfile = nullptr;
    t->lineflags[0] &= ~TLF0_KEPTFILE;
}

// Handle closed, names and password freed, as emptying does, but the content stays.
void forget_file(HTEXT t) {
    close_kept(t);
    text_freenames(t);
    t->hasfile = 0;
    t->hasname = 0;
    t->dockind = 0;
}

// A file whose lock another holder has is still read (advisory locks guard writers, and
// the text then carries `nolock`): a handle of the file layer without any lock.
HANDLE open_unlocked(const std::string& path) {
    uint16_t* w = path_to_native(path.c_str());
    char* u = w ? file_wide_to_utf8(w, -1) : nullptr;
    mem_free(w);
    if (!u) return INVALID_HANDLE_VALUE;
    std::string p = u;
    mem_free(u);
    if (p.empty() || p.compare(0, 9, "icloud://") == 0) return INVALID_HANDLE_VALUE;
    int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat st;
    auto* r = static_cast<FILEREC*>(mem_zalloc(sizeof(FILEREC)));
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !r || !(r->path = text_newstr(p.c_str()))) {
        mem_free(r);
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    r->fd = fd;
    return r;
}

// Pipes, devices and sockets are no documents: opening a pipe would wait for a writer,
// and a device may never end. A missing path passes (it is handled as missing).
bool regular_or_missing(const std::string& path) {
    FINDDATA fd;
    if (!file_stat(path.c_str(), &fd) || fd.mode == 0) return true;
    return S_ISREG(fd.mode);
}

// ---- The partial window ----

// The start of the line that holds pos, found in the 8,192 bytes before it; pos itself
// when no line end lies there or they cannot be read. UTF-16 files are matched by units.
int64_t line_start_back(HANDLE h, int64_t pos, const PARTWIN* w) {
    int64_t from = std::max<int64_t>(0, pos - LINE_SEARCH);
    uint32_t n = static_cast<uint32_t>(pos - from);
    if (n == 0) return pos;
    std::string buf(n, '\0');
    if (file_seek64(h, from) != from || file_read(h, buf.data(), n) != n) return pos;
    char eol = w->wnl == 1 ? '\r' : '\n';
    bool le = w->wcode == CODE_UNI || w->wcode == CODE_UNIB;
    bool be = w->wcode == CODE_UNIBE;
    for (int64_t i = n - 1; i >= 0; i--) {
        if (buf[i] != eol) continue;
        int64_t after = from + i + 1;
        if (le) {
            // 0A 00: the unit's low byte at an even offset, its zero high byte read too.
            if (!(after & 1) || i + 1 >= n || buf[i + 1] != 0) continue;
            return after + 1;
        }
        if (be) {
            // 00 0A: the low byte at an odd offset after the zero high byte.
            if ((after & 1) || i == 0 || buf[i - 1] != 0) continue;
            return after;
        }
        return after;
    }
    return pos;
}

// Fits the window to the file; false when the file's size cannot be learnt or the window
// is too large for one buffer. A window that covers the file, or nothing, is dropped.
bool adjust_window(HTEXT t, HANDLE h, int64_t size) {
    PARTWIN* w = t->partwin;
    if (!w) return true;
    if (w->len >= static_cast<uint64_t>(size)) {
        free(t->partwin);
        t->partwin = nullptr;
        return true;
    }
    int64_t off = static_cast<int64_t>(std::min<uint64_t>(w->offset, size));
    int64_t end = static_cast<int64_t>(std::min<uint64_t>(w->offset + w->len, size));
    if (end < off) end = off;
    if (w->align) {
        int64_t n = w->align == 1 ? 16 : w->align;
        if (n > 0) {
            off -= off % n;
            if (end < size) end = size - end <= static_cast<int64_t>(PARTWIN_TAILSLACK) ? size : end - end % n;
        }
    } else if (w->wflags & PW_LINES) {
        if (off) off = line_start_back(h, off, w);
        if (end < size)
            end = size - end <= static_cast<int64_t>(PARTWIN_TAILSLACK) ? size : line_start_back(h, end, w);
    }
    if (end < off) end = off;
    w->offset = static_cast<uint64_t>(off);
    w->len = static_cast<uint64_t>(end - off);
    w->filesize = static_cast<uint64_t>(size);
    if (w->len == 0) {
        free(t->partwin);
        t->partwin = nullptr;
    }
    return !t->partwin || t->partwin->len <= INT32_MAX;
}

}  // namespace

// ---- Paths and times ----

char* text_nativepath(const void* path) {
    if (!path) return nullptr;
    uint16_t* w = path_to_native(path);
    if (!w) return static_cast<char*>(calloc(1, 1));
    char* s = code_wtombdup(w);
    mem_free(w);
    // One file has one name: every opener and every comparison takes the full form.
    HTEXT full = s ? path_full(s) : nullptr;
    if (!full) return s;
    if (char* f = text_dupbytes(full)) {
        free(s);
        s = f;
    }
    text_free(full);
    return s;
}

uint32_t text_sharemode(int mode) { return mode == 2 ? 0u : static_cast<uint32_t>(FILE_SHARE_READ); }

int text_statfiletime(HTEXT t, uint32_t* ft) {
    if (!t || !ft || !t->filename || !*t->filename) return 0;
    FINDDATA fd;
    if (!file_stat(t->filename, &fd) || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    ft[0] = fd.ftLastWriteTime.dwLowDateTime;
    ft[1] = fd.ftLastWriteTime.dwHighDateTime;
    return 1;
}

int text_updfiletime(HTEXT t) {
    if (!t || !t->trackfiletime) return 0;
    uint32_t ft[2] = {0, 0};
    int ok = text_statfiletime(t, ft);
    t->filetime[0] = ok ? ft[0] : 0;
    t->filetime[1] = ok ? ft[1] : 0;
    return ok;
}

int text_keepopen(HTEXT t, int mode) {
    if (!t || mode <= 0 || mode > 3 || t->hfile || !t->filename) return 0;
    HANDLE h = file_open(t->filename, GENERIC_READ, text_sharemode(mode), nullptr);
    if (!is_open(h)) return 0;
    t->hfile = h;
    t->openmode = static_cast<uint32_t>(mode);
    t->lineflags[0] |= TLF0_KEPTFILE;
    return 1;
}

int text_lock_option(HTEXT t) {
    return t && t->savemsgs && t->hasname && !t->objkind && t->filename && *t->filename ? 1 : 0;
}

int text_lock_file(HTEXT t, int mode) {
    if (!t || (mode != 1 && mode != 2) || t->hfile || t->objkind || t->archive || t->partwin) return 0;
    if (!text_keepopen(t, mode)) return 0;
    t->nolock = 0;  // the lock asked for is held now
    return 1;
}

// ---- Reading ----

namespace {

// The count bytes from the start decoded a piece at a time into the text, whose content they
// replace; the raw file is never whole in memory.
int read_decoding(HTEXT t, HANDLE h, int64_t count, ReadDecoding* d) {
    if (file_seek64(h, 0) != 0) return 0;
    CODESTREAM* s = code_stream_new(d->code, count);
    if (!s) {
        t->nomemory = 1;
        return 0;
    }
    std::string piece(static_cast<size_t>(std::min<int64_t>(count, DECODE_PIECE)), '\0');
    bool ok = true;
    for (int64_t got = 0; ok && got < count;) {
        uint32_t want = static_cast<uint32_t>(std::min<int64_t>(count - got, DECODE_PIECE));
        // A file cut off under us reads short: that fails the load rather than showing part.
        ok = file_read(h, piece.data(), want) == want;
        if (ok && memchr(piece.data(), 0, want)) d->nul = true;
        ok = ok && code_stream_put(s, piece.data(), want);
        got += want;
    }
    HTEXT r = code_stream_end(s);
    if (!ok || !r) {
        if (!r) t->nomemory = 1;
        text_free(r);
        return 0;
    }
    std::swap(t->buf, r->buf);
    std::swap(t->buffsize, r->buffsize);
    t->gapstart = r->gapstart;
    t->gapend = r->gapend;
    t->cur = 0;
    text_free(r);
    return 1;
}

}  // namespace

int text_loaddecoded(HTEXT t, const void* path, uint32_t flags, uint32_t code, bool* nul) {
    ReadDecoding d{t, code_stream_takes(code) ? code : 0};
    ReadDecoding* outer = g_decoding;
    g_decoding = &d;
    const int r = text_loadfile(t, path, flags);
    g_decoding = outer;
    if (nul) *nul = d.nul;
    return r;
}

int text_readfile(HTEXT t, HANDLE h, uint32_t reserve, int gapfront) {
    if (!t || !is_open(h)) return 0;
    int64_t size = file_seek_end64(h);
    if (size < 0 || !adjust_window(t, h, size)) return 0;
    int64_t offset = 0, count = size;
    if (t->partwin) {
        offset = static_cast<int64_t>(t->partwin->offset);
        count = static_cast<int64_t>(t->partwin->len);
    }
    // One buffer holds the whole count: larger files need a window.
    if (count > INT32_MAX) return 0;
    if (g_decoding && g_decoding->t == t && g_decoding->code && !t->partwin) {
        ReadDecoding* d = g_decoding;
        g_decoding = nullptr;  // the load's one file
        return read_decoding(t, h, count, d);
    }
    uint64_t total = static_cast<uint64_t>(count) + reserve;
    auto* b = static_cast<char*>(malloc(total + 2));
    if (!b) {
        t->nomemory = 1;
        return 0;
    }
    if (file_seek64(h, offset) != offset) {
        free(b);
        return 0;
    }
    char* dst = b + (gapfront ? reserve : 0);
    for (int64_t got = 0; got < count;) {
        uint32_t want = static_cast<uint32_t>(std::min<int64_t>(count - got, READ_STEP));
        // A file cut off under us reads short: that fails the load rather than showing part.
        if (file_read(h, dst + got, want) != want) {
            free(b);
            return 0;
        }
        got += want;
    }
    free(t->buf);
    t->buf = b;
    t->buffsize = total;
    b[total] = 0;
    b[total + 1] = 0;
    if (gapfront) {
        t->gapstart = 0;
        t->gapend = reserve;
        t->cur = reserve;
    } else {
        t->gapstart = static_cast<uint64_t>(count);
        t->gapend = total;
        b[count] = 0;
        t->cur = 0;
    }
    // A reserve of 0 leaves no gap: the content starts the buffer either way.
    if (t->gapstart == t->gapend) t->cur = 0;
    return 1;
}

// ---- Loading ----

int text_loadcore(HTEXT t, const void* pathx, uint32_t flags) {
    if (!t) return 0;
    std::string path = path_arg(pathx);
    bool hadtable = t->linetab != nullptr;
    bool hadundo = t->undo != nullptr;
    uint32_t reserve = t->initsize ? t->initsize : DEFAULT_RESERVE;
    int keep = static_cast<int>(flags & TL_KEEPMASK);
    bool reload = flags & TL_RELOAD;
    bool untouched = flags & (TL_NAMEONLY | TL_NOOPEN);

    // A reload keeps the recorded name, which emptying would free.
    char* keptname = nullptr;
    uint16_t* keptwname = nullptr;
    uint32_t keptnamebit = t->hasname;
    if (reload) {
        keptname = t->filename;
        keptwname = t->wfilename;
        t->filename = nullptr;
        t->wfilename = nullptr;
    }
    if (flags & TL_KEEPCONTENT) {
        forget_file(t);
        t->nolock = 0;
    } else {
        text_empty(t, 0);
    }
    if (reload) {
        free(t->filename);
        free(t->wfilename);
        t->filename = keptname;
        t->wfilename = keptwname;
        t->hasname = keptnamebit;
    }
    t->newfile = 0;
    t->trackfiletime = (flags & TL_TRACKTIME) ? 1 : 0;

    HANDLE h = INVALID_HANDLE_VALUE;
    if (!untouched && !path.empty() && regular_or_missing(path)) {
        h = file_open(path.c_str(), GENERIC_READ, text_sharemode(keep), nullptr);
        if (!is_open(h) && keep) {
            h = file_open(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr);
            if (!is_open(h)) h = open_unlocked(path);
            if (is_open(h)) {
                t->nolock = 1;
                keep = 0;
            }
        }
    }
    if (!reload) t->hasname = (!path.empty() && !(flags & TL_NAMEONLY)) ? 1 : 0;

    int result = 0;
    if (!is_open(h)) {
        free(t->partwin);
        t->partwin = nullptr;
        if (reload) {
            if (flags & TL_MSGBOX) text_message(MSG_CANTOPEN, path.c_str());
        } else if (untouched || path.empty() || !file_stat(path.c_str(), nullptr)) {
            t->newfile = 1;
            set_filename(t, path);
            if (!(flags & TL_KEEPCONTENT)) {
                text_initbuf(t, 100);
                t->modified = 0;
                t->modcount = 0;
            }
            if (flags & TL_MAYBEMISSING) {
                result = 1;
                if (!untouched && !path.empty() && keep) {
                    // A new file held open: made empty now, then opened under the lock.
                    result = 0;
                    HANDLE c = file_open_ex(path.c_str(), GENERIC_WRITE, text_sharemode(keep), nullptr, 1);
                    if (is_open(c) && file_close(c)) {
                        HANDLE k = file_open(path.c_str(), GENERIC_READ, text_sharemode(keep), nullptr);
                        if (is_open(k)) {
                            t->hfile = k;
                            t->lineflags[0] |= TLF0_KEPTFILE;
                            t->openmode = static_cast<uint32_t>(keep);
                            record_filetime(t);
                            result = 1;
                        }
                    }
                }
            }
        } else if (flags & TL_MSGBOX) {
            text_message(MSG_CANTOPEN, path.c_str());
        }
    } else {
        bool read = true;
        if (!(flags & TL_KEEPCONTENT)) {
            read = text_readfile(t, h, reserve, !(flags & TL_GAPBEHIND)) != 0;
            if (!read) text_empty(t, 2);
        }
        if (read) {
            if (!reload) {
                set_filename(t, path);
                record_filetime(t);
            }
            t->openmode = static_cast<uint32_t>(keep);
            result = 1;
            if (hadtable) {
                text_linetabfree(t);
                text_linetabinit(t);
            }
        }
        if (result && t->openmode) {
            t->hfile = h;
            t->lineflags[0] |= TLF0_KEPTFILE;
        } else {
            file_close(h);
            t->openmode = 0;
        }
    }

    if (result) {
        t->hasfile = 1;
        t->headpatok = 0;
        t->dockind = 0;
        t->plain = (flags & TL_PLAIN) ? 1 : 0;
        t->kind = (flags & (TL_PLAIN | TL_WORK)) == (TL_PLAIN | TL_WORK) ? 2 : 0;
        t->typeopt = 0;
        t->typeopt2 = 0;
        t->b27 = 0;
        if (flags & TL_HEADER) {
            t->textheader = 0;
            if (!t->partwin && tobj_headerver(t)) {
                t->textheader = 1;
                if (static_cast<uint32_t>(tobj_hdritem(t, ID_TAG)) == CODE_JIS) t->lineflags[0] |= TLF0_HDRJIS;
                if (tobj_isprotected(t)) {
                    result = tobj_unlock(t);
                    t->modcount = 0;
                    if (!result) {
                        // Neither the packed bytes nor an empty text may stand for the
                        // document: the name goes too, so nothing is saved over it.
                        text_empty(t, 2);
                        t->hasfile = 0;
                        t->hasname = 0;
                    }
                }
            }
        }
    }
    if (!t->buf) text_initbuf(t, 250);
    if (hadundo) {
        if (t->undo) undo_reset(t);
        else undo_new(t);
    }
    if (result && t->objkind) tobj_send(t, TM_LOADED, 0, 0);
    return result;
}

int text_loadfile(HTEXT t, const void* path, uint32_t flags) {
    if (!t) return 0;
    if (t->objkind) return static_cast<int>(tobj_send(t, TM_LOAD, flags, reinterpret_cast<intptr_t>(path)));
    return text_loadcore(t, path, flags);
}

int text_load(HTEXT t, const void* path) { return text_loadfile(t, path, 0); }

int text_reload(HTEXT t) {
    if (!t || !t->hasname || !t->filename) return 0;
    std::string copy = t->filename;
    return text_load(t, copy.c_str());
}

// ---- Heads and previews ----

int text_readhead(HTEXT t, const void* path, uint32_t n) {
    if (!t || !path) return 0;
    std::string p = path_arg(path);
    if (p.empty()) return 0;
    HANDLE h = file_open(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr);
    if (!is_open(h)) return 0;
    int64_t size = file_seek_end64(h);
    int result = 0;
    if (size >= 0 && file_rewind(h) == 0) {
        uint32_t k = static_cast<uint32_t>(std::min<int64_t>(size, n));
        std::string buf(k, '\0');
        if (file_read(h, buf.data(), k) == k) {
            int64_t at = text_getcur(t);
            bool ok = true;
            for (uint32_t done = 0; ok && done < k;) {
                uint32_t step = std::min<uint32_t>(k - done, TI_LENMASK);
                ok = text_insert(t, buf.data() + done, TI_BYTES | step) == step;
                text_skip(t, step);
                done += step;
            }
            text_setcur(t, at);
            if (ok) result = static_cast<int64_t>(k) == size ? 2 : 1;
        }
    }
    file_close(h);
    return result;
}

int text_loadpreview(HTEXT t, const void* path) {
    if (!t) return 0;
    std::string p = path_arg(path);
    text_clear(t);
    int r = text_readhead(t, p.c_str(), PREVIEW_BYTES);
    tobj_setstr(t, TP_FILENAME, p.c_str());
    code_textdecode(t, code_detect(t));
    if (r == 0 || text_len(t) == 0) return 0;
    if (r == 1) {
        // The head may end inside a line, even inside a character: that line goes.
        text_gotoend(t);
        int64_t end = text_getcur(t);
        int64_t bol = text_bol(t, end);
        if (bol >= 0 && bol < end) {
            text_setcur(t, bol);
            text_delete(t, end - bol);
        }
        if (text_len(t) > 0 && !text_endsnl(t)) text_addnlatlast(t);
        text_gotoend(t);
        text_addstr(t, PREVIEW_CUT);
    }
    text_rewind(t);
    return r;
}
