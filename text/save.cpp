// Saving: the code check, save-time conversions, the save backup, and writing in the
// file's code through replacing handles.
#include "text/save.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/datetime.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/services.h"
#include "text/winfile.h"
#include "text/bk.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjprot.h"
#include "text/undo.h"

namespace {

constexpr int64_t CONV_LIMIT = 500000;   // texts this long or longer get no save-time conversions
constexpr uint32_t WRITE_STEP = 1u << 30;
constexpr int MAX_TAB_SPACES = 100;
constexpr int DATED_KEEP = 100;  // dated backups of one file that remain
constexpr int DATED_TRIES = 999;
constexpr uint16_t TLF3_NOCHECK = 0x00C0;  // word 3: the code check is bypassed

// 保存中...
const char MSG_SAVING[] = "\x95\xDB\x91\xB6\x92\x86...";
// 保存しました
const char MSG_SAVED[] = "\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// 保存に失敗しました
const char MSG_FAILED[] = "\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// バックアップが作成できませんでした:\n\t%s\n
const char MSG_NOBACKUP[] =
    "\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
    "\x82\xF1\x82\xC5\x82\xB5\x82\xBD:\n\t%s\n";
// バックアップ先が元のファイルと同じため、バックアップを作成しませんでした:\n\t%s\n
const char MSG_BACKUPISDOC[] =
    "\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x90\xE6\x82\xAA\x8C\xB3\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xC6"
    "\x93\xAF\x82\xB6\x82\xBD\x82\xDF\x81" "A\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x82\xF0\x8D\xEC\x90\xAC\x82\xB5"
    "\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD:\n\t%s\n";
// %d個置換しました
const char MSG_REPLACED[] = "%d\x8C\xC2\x92u\x8A\xB7\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// %idで保存
const char MSG_SAVEDAS[] = "%id\x82\xC5\x95\xDB\x91\xB6";

bool is_open(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

uint32_t nobom_option(uint32_t flags) { return (flags & TEC_NOBOM) ? static_cast<uint32_t>(CODE_NOBOM) : 0u; }

bool has_mark_or_units(uint32_t code) {
    return code == CODE_UNI || code == CODE_UNIB || code == CODE_UTFB || code == CODE_UNIBE;
}

std::string path_arg(const void* path) {
    int64_t n = 0;
    const char* p = path ? text_fieldptr(path, &n) : nullptr;
    return p && n > 0 ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// 1 regular file, 0 missing, -1 something else (a folder, a pipe that would wait for a
// reader, a device): only regular files are written and backed up.
int file_kind(const char* path) {
    FINDDATA fd;
    if (!path || !*path || !file_stat(path, &fd)) return 0;
    if (fd.mode == 0) return (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? -1 : 1;  // cloud entries
    return S_ISREG(fd.mode) ? 1 : -1;
}

uint32_t default_codedialog(HTEXT t) { return text_road_or(0u, text_roads.save_code_dialog, t); }
TEXTCODEDLG g_codedialog = default_codedialog;

// A new work text holding the bytes, its gap empty at the end.
HTEXT text_of_bytes(const std::string& s) {
    HTEXT c = text_new();
    if (!c) return nullptr;
    if (!text_initbuf(c, s.size())) {
        text_free(c);
        return nullptr;
    }
    memcpy(c->buf, s.data(), s.size());
    c->gapstart = c->gapend = s.size();
    c->buf[s.size()] = 0;
    c->cur = 0;
    return c;
}

// The content with every line break, CR LF, as the one byte nl. A lone CR or LF is no break of
// the text but a byte of its file, kept as it is.
std::string remade_breaks(HTEXT t, char nl) {
    std::string out;
    int64_t pc[4];
    int k = text_splitrange(t, 0, text_len(t), pc);
    out.reserve(static_cast<size_t>(text_len(t)));
    char prev = 0;
    for (int i = 0; i < k; i++) {
        const char* p = t->buf + pc[2 * i];
        const char* end = t->buf + pc[2 * i + 1];
        while (p < end) {
            auto* lf = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* stop = lf ? lf : end;
            out.append(p, static_cast<size_t>(stop - p));
            if (stop > p) prev = stop[-1];
            if (!lf) break;
            if (prev == '\r') out.back() = nl;
            else out += '\n';
            prev = '\n';
            p = lf + 1;
        }
    }
    return out;
}

// What a text's content needs on its way out: a code conversion, line breaks remade.
struct Plan {
    bool recode = false;
    char nl = 0;  // the one byte every CR LF becomes, 0 when they stay
    uint32_t code = 0, opts = 0;
    bool any() const { return recode || nl; }
};

Plan plan_of(HTEXT t, uint32_t flags) {
    Plan p;
    // A text without a code is written as Shift-JIS is.
    p.code = t->code ? t->code : CODE_SJIS;
    // Shift-JIS is written as it is but for the forms of its single bytes 0xA0, 0xFD-0xFF and
    // of the bytes a reader kept.
    p.recode = p.code != CODE_SJISEX && (p.code != CODE_SJIS || code_sjissingles(t));
    p.opts = nobom_option(flags) | (p.code == CODE_SJIS ? static_cast<uint32_t>(CODE_ASIS) : 0u);
    if (t->newline == 1) p.nl = '\r';
    else if (t->newline == 2) p.nl = '\n';
    return p;
}

// The content as it must be written: 0 when it needs no conversion (*out null), 1 with
// the copy in *out (or, asked only, none), -1 when the conversion failed. The whole
// content at once: the reference the piece-wise writer below must equal.
int encode_copy(HTEXT t, uint32_t flags, HTEXT* out) {
    *out = nullptr;
    Plan plan = plan_of(t, flags);
    uint32_t code = plan.code, opts = plan.opts;
    bool recode = plan.recode;
    if (!plan.any()) return 0;
    if (flags & TEC_ASK) return 1;
    HTEXT c = nullptr;
    if (plan.nl) {
        std::string s = remade_breaks(t, plan.nl);
        c = recode ? code_encode(s.data(), static_cast<int64_t>(s.size()), code, opts) : text_of_bytes(s);
    } else {
        // One piece to convert: the gap goes behind the content.
        if (t->buf) text_movegap(t, -1);
        const char* p = t->buf ? t->buf : "";
        c = code_encode(p, text_len(t), code, opts);
    }
    if (!c) return -1;
    c->ftpinfo = text_addref(t->ftpinfo);
    c->lineflags[3] = static_cast<uint16_t>((c->lineflags[3] & ~TLF3_FTPKIND) | (t->lineflags[3] & TLF3_FTPKIND));
    *out = c;
    return 1;
}

// ---- Writing in pieces ----
// A large text is converted and written a piece at a time, so that no second whole copy
// of it exists during a save. A piece ends only where the code writers are at rest: after
// an ASCII byte that starts a character of its own. Every writer reads such a byte alone
// and holds no state past it (no ISO-2022-JP double-byte mode, no UTF-8 high surrogate
// waiting), so the pieces' output joined is the whole text's output, byte for byte.

// Pieces of 1 MiB: the writers' buffers for them (up to 3 MiB) are used again from piece to
// piece, and what a save holds beside the text stays a few MiB; pieces of 4 MiB took 12 MiB
// and were no faster.
size_t g_piece = size_t{1} << 20;

bool is_lead_byte(unsigned char c) { return chr_class[c] & CHR_SJISLEAD; }

// Converts and writes runs of the bytes to be written, in order; the bytes not yet known
// to end at a resting place wait in `pend`.
class PieceWriter {
public:
    PieceWriter(HANDLE h, const Plan& plan) : h_(h), plan_(plan) {}

    bool take(const char* p, size_t n) {
        if (!ok_ || !n) return ok_;
        if (!plan_.recode) {
            if (put(p, n)) file_flush_start(h_);
            return ok_;
        }
        size_t P = pend_.size(), N = P + n;
        auto at = [&](size_t k) -> unsigned char {
            return static_cast<unsigned char>(k < P ? pend_[k] : p[k - P]);
        };
        // A place q ends a piece when the byte before it is a character of its own: one below
        // 0x40 (never a three-byte form's tail) that no lead byte takes as its second byte, or
        // one of 0x40-0x7F after two more ASCII bytes. Bytes before pend's start count as
        // ASCII: pend starts a character. Never inside CR LF, nor after a CR whose next byte
        // is still to come.
        auto ends = [&](size_t q) {
            unsigned char c = at(q - 1);
            if (c >= 0x80) return false;
            if (c == '\r' && (q == N || at(q) == '\n')) return false;
            unsigned char b = q >= 2 ? at(q - 2) : 0;
            if (c < 0x40) return !is_lead_byte(b);
            return b < 0x80 && (q < 3 || at(q - 3) < 0x80);
        };
        // Places up to pend's end were tried before; only its end may have become one.
        size_t lo = std::max<size_t>(P, 1), last = 0;
        for (size_t q = N; q >= lo; q--)
            if (ends(q)) {
                last = q;
                break;
            }
        if (!last) {
            pend_.append(p, n);
            return ok_;
        }
        size_t from = 0;  // in p
        if (P) {
            size_t first = lo;
            while (!ends(first)) first++;
            pend_.append(p, first - P);
            if (!encode(pend_.data(), pend_.size())) return false;
            pend_.clear();
            from = first - P;
        }
        if (last - P > from && !encode(p + from, last - P - from)) return false;
        pend_.assign(p + (last - P), n - (last - P));
        return ok_;
    }

    // The rest, as the end of the content.
    bool finish() {
        if (!ok_) return false;
        if (plan_.recode && (first_ || !pend_.empty())) return encode(pend_.data(), pend_.size());
        return ok_;
    }

private:
    bool put(const char* p, size_t n) {
        while (ok_ && n > 0) {
            uint32_t step = static_cast<uint32_t>(std::min<size_t>(n, WRITE_STEP));
            if (file_write(h_, p, step) != step) ok_ = false;
            p += step;
            n -= step;
        }
        return ok_;
    }
    // One piece through the code writer; the byte-order mark goes with the first only.
    bool encode(const char* p, size_t n) {
        uint32_t opts = plan_.opts | (first_ ? 0u : static_cast<uint32_t>(CODE_NOBOM));
        first_ = false;
        HTEXT c = code_encode(n ? p : "", static_cast<int64_t>(n), plan_.code, opts);
        if (!c) return ok_ = false;
        put(c->buf, static_cast<size_t>(text_len(c)));
        text_free(c);
        // The disk takes each piece while the next is converted, so the flush at the close
        // has little left to wait for.
        if (ok_) file_flush_start(h_);
        return ok_;
    }

    HANDLE h_;
    Plan plan_;
    std::string pend_;
    bool first_ = true, ok_ = true;
};

// Writes the content converted as the plan says, in pieces; 1 when every byte went out.
// A failure part-way marks the handle failed, so a replacing handle keeps the old file.
int write_pieces(HTEXT t, HANDLE h, const Plan& plan) {
    PieceWriter w(h, plan);
    int64_t pc[4];
    int k = text_splitrange(t, 0, text_len(t), pc);
    std::string remade;
    bool cr = false;  // a CR waits for the next byte: with an LF it is part of the break
    bool ok = true;
    for (int i = 0; i < k && ok; i++) {
        const char* p = t->buf + pc[2 * i];
        const char* end = t->buf + pc[2 * i + 1];
        while (p < end && ok) {
            size_t n = std::min(static_cast<size_t>(end - p), g_piece);
            if (!plan.nl) {
                ok = w.take(p, n);
                p += n;
                continue;
            }
            // The line breaks remade as the whole-text copy remakes them.
            remade.clear();
            const char* stop = p + n;
            while (p < stop) {
                auto* lf = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(stop - p)));
                const char* e = lf ? lf : stop;
                if (e > p) {
                    if (cr) remade += '\r';
                    cr = e[-1] == '\r';
                    remade.append(p, static_cast<size_t>(e - p) - (cr ? 1 : 0));
                }
                if (!lf) break;
                remade += cr ? plan.nl : '\n';
                cr = false;
                p = lf + 1;
            }
            p = stop;
            ok = w.take(remade.data(), remade.size());
        }
    }
    if (ok && cr) ok = w.take("\r", 1);
    ok = ok && w.finish();
    if (!ok) file_mark_failed(h);
    return ok ? 1 : 0;
}

// A text with an FTP kind and an FTP output record is uploaded after each successful write.
bool wants_upload(HTEXT t) { return t->ftpinfo && (t->lineflags[3] & TLF3_FTPKIND); }

// Saves write through text_writerange too; they queue the whole saved file once themselves.
thread_local int g_saving = 0;

struct Saving {
    Saving() { ++g_saving; }
    ~Saving() { --g_saving; }
};

// How the content goes out: as it is, through a whole copy, or converted in pieces.
struct Prepared {
    HTEXT copy = nullptr;
    bool pieces = false;
    Plan plan;
};

// What is to be written, made before any file is opened so that a failure here never
// leaves an emptied file behind; a failure of the piece-wise writer later marks its
// handle failed instead. A protected document, 8-bit Latin (whose lost characters get one
// trace line for the whole text) and a window, which needs the new length before writing,
// take the whole copy. False when the text cannot be written.
bool prepare(HTEXT t, uint32_t flags, Prepared* out, bool pieces_ok = true) {
    *out = Prepared();
    HTEXT* copy = &out->copy;
    // A protected document is kept in a code without a byte-order mark or UTF-16 units, with
    // CR LF: any other is switched to UTF-8.
    if (t->password && (has_mark_or_units(t->code) || t->newline != 0)) {
        svc_status_printf("%s", TOBJ_MSG_LIMITS);
        Sleep(1000);
        t->code = CODE_UTF;
        t->newline = 0;
    }
    // A PDF text is its file's bytes: written as they stand, or as a copy whose main text is
    // UTF-8; no line end or code conversion of the whole may touch its offsets. A password
    // still protects it.
    if (t->pdf) {
        if (!text_road_or(1, text_roads.pdf_prepare_save, t, copy)) return false;
    } else if (pieces_ok && !t->password && t->code != CODE_EURO) {
        out->plan = plan_of(t, flags);
        out->pieces = out->plan.any();
        return true;
    } else if (encode_copy(t, flags, copy) < 0) {
        return false;
    }
    if (!t->password || t->partwin) return true;
    // The protected form is made here too: the copy carries the password for it.
    HTEXT src = *copy ? *copy : t;
    if (*copy && !((*copy)->password = strdup(t->password))) src = nullptr;
    HTEXT prot = src ? tobj_encode(src, nullptr) : nullptr;
    text_free(*copy);
    *copy = prot;
    return prot != nullptr;
}

// ---- Save-time conversions ----

bool is_blank_at(std::string_view s, size_t i, size_t* n) {
    if (s[i] == '\t' || s[i] == ' ') {
        *n = 1;
        return true;
    }
    if (i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0x81 && static_cast<unsigned char>(s[i + 1]) == 0x40) {
        *n = 2;
        return true;
    }
    return false;
}

// The length of the character at s[i], never past the end of s.
size_t chr_at(std::string_view s, size_t i) {
    char tmp[12] = {};
    size_t left = std::min<size_t>(s.size() - i, 10);
    memcpy(tmp, s.data() + i, left);
    size_t n = static_cast<size_t>(std::max(text_chrlen(tmp), 1));
    return std::min(n, s.size() - i);
}

std::string kana_to_full(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t n = chr_at(s, i);
        auto b = static_cast<unsigned char>(s[i]);
        if (n != 1 || b < 0xA1 || b > 0xDF) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        int k = b - 0xA0;
        i++;
        unsigned char mark = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
        // A voiced or semi-voiced mark folds into the kana that takes it.
        if (mark == 0xDE && ((b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE))) {
            k += 42;
            i++;
        } else if (mark == 0xDE && b == 0xB3) {
            k = 89;
            i++;
        } else if (mark == 0xDF && b >= 0xCA && b <= 0xCE) {
            k += 37;
            i++;
        }
        out += static_cast<char>(chr_fullwidth_table[2 * k]);
        out += static_cast<char>(chr_fullwidth_table[2 * k + 1]);
    }
    return out;
}

std::string kana_to_half(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t n = chr_at(s, i);
        uint16_t h = 0;
        if (n == 2) {
            std::string c(s.substr(i, 2));
            if (text_chrclass(c.c_str()) == CK_KATA) h = chr_tohalfwidth(c.c_str());
        }
        if (h) {
            out += static_cast<char>(h & 0xFF);
            if (h > 0xFF) out += static_cast<char>(h >> 8);
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return out;
}

std::string trim_trailing(std::string_view s) {
    size_t keep = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = 0;
        if (is_blank_at(s, i, &n)) {
            i += n;
            continue;
        }
        i += chr_at(s, i);
        keep = i;
    }
    return std::string(s.substr(0, keep));
}

int column_width(std::string_view s, size_t i, size_t n) {
    if (n == 1) return 1;
    if (n == 2) return 2;
    if (n == 3 && (chr_class[static_cast<unsigned char>(s[i])] & CHR_EXLEAD)) {
        std::string c(s.substr(i, 3));
        uint32_t kind = text_chrclass(c.c_str());
        return kind == CK_ALNUM || kind == CK_SYMBOL ? 1 : 2;
    }
    return 2;
}

std::string tabs_to_spaces(std::string_view s, int tw) {
    std::string out;
    int col = 0;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\t') {
            int k = std::min(tw - col % tw, MAX_TAB_SPACES);
            out.append(static_cast<size_t>(k), ' ');
            col += k;
            i++;
            continue;
        }
        size_t n = chr_at(s, i);
        col += column_width(s, i, n);
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

// ---- Backups ----

std::string folder_of(const std::string& path) {
    const char* name = path_filename(path.c_str());
    return name ? path.substr(0, static_cast<size_t>(name - path.c_str())) : std::string();
}

std::string with_sep(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A dated backup of the stem and extension: stem "_2" and 7 digits "_" 6 digits, any
// suffix ("~1"), the extension. Digits only, so no other file of the folder is taken.
bool is_dated_backup(std::string_view name, std::string_view stem, std::string_view ext) {
    size_t fixed = stem.size() + 16;
    if (name.size() < fixed + ext.size()) return false;
    if (name.substr(0, stem.size()) != stem || name[stem.size()] != '_' || name[stem.size() + 1] != '2') return false;
    if (!all_digits(name.substr(stem.size() + 1, 8)) || name[stem.size() + 9] != '_') return false;
    if (!all_digits(name.substr(stem.size() + 10, 6))) return false;
    return name.substr(name.size() - ext.size()) == ext;
}

// Deletes the oldest dated backups of the name so that the newest 100 remain.
void prune_dated(const std::string& folder, const std::string& stem, const std::string& ext) {
    struct Entry {
        uint64_t time;
        std::string path;
    };
    std::vector<Entry> found;
    FINDDATA fd;
    std::string pattern = folder + "*";
    HANDLE h = file_find_first(pattern.c_str(), &fd);
    if (!is_open(h)) return;
    do {
        if (!fd.cFileName[0] || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        char* name = code_wtombdup(fd.cFileName);
        if (!name) continue;
        if (is_dated_backup(name, stem, ext)) {
            uint64_t t = (static_cast<uint64_t>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                         fd.ftLastWriteTime.dwLowDateTime;
            found.push_back({t, folder + name});
        }
        mem_free(name);
    } while (file_find_next(h, &fd));
    file_find_close(h);
    if (found.size() <= static_cast<size_t>(DATED_KEEP)) return;
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        return a.time != b.time ? a.time < b.time : a.path < b.path;
    });
    for (size_t i = 0; i < found.size() - DATED_KEEP; i++) file_delete(found[i].path.c_str());
}

// The write time the dated name carries: the recorded one, else the file's own.
FILETIME old_file_time(HTEXT t) {
    FILETIME ft = {t->filetime[0], t->filetime[1]};
    if (time_iszero(&ft)) {
        FINDDATA fd;
        if (file_stat(t->filename, &fd)) ft = fd.ftLastWriteTime;
    }
    return ft;
}

// The path of the backup for the mode, or "" when none can be had.
std::string backup_target(HTEXT t, uint32_t mode) {
    std::string file = t->filename;
    std::string folder;
    if (mode & 1) {
        HTEXT bk = text_bkfolderof(t);
        if (!bk) return {};
        folder = with_sep(text_cstr(bk));
        text_free(bk);
    } else {
        folder = folder_of(file);
    }
    std::string name = path_filename(file.c_str());
    if (name.empty()) return {};
    size_t dot = static_cast<size_t>(path_ext(name.c_str()) - name.c_str());
    std::string stem = name.substr(0, dot), ext = name.substr(dot);
    if (mode == 5) {
        prune_dated(folder, stem, ext);
        FILETIME ft = old_file_time(t);
        SYSTEMTIME st = {};
        if (!time_tolocaldate(&ft, &st)) return {};
        char stamp[40];
        snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                 st.wSecond);
        std::string dated = folder + stem + stamp;
        if (!file_stat((dated + ext).c_str(), nullptr)) return dated + ext;
        for (int i = 1; i <= DATED_TRIES; i++) {
            std::string p = dated + "~" + std::to_string(i) + ext;
            if (!file_stat(p.c_str(), nullptr)) return p;
        }
        // Every name is taken: no older backup is overwritten.
        return {};
    }
    if (mode == 2) return folder + stem + ".bak";
    if (mode == 10) return folder + name + ".bak";
    return folder + name;
}

// 1 made, 0 failed, -1 refused: the backup would be the document itself (its own folder,
// or a name that is another link of it), and copying a file onto itself makes no backup.
int backup_copy(HTEXT t, std::string* target) {
    uint32_t mode = text_road_or(0u, text_roads.backup_mode);
    if (!t || !t->filename || !*t->filename || !mode) return 0;
    if (t->partwin && (mode == 5 || t->hfile)) return 0;
    *target = backup_target(t, mode);
    if (target->empty()) return 0;
    if (file_same(t->filename, target->c_str())) return -1;
    if (t->hfile) {
        // The file is held open: its content is read through the handle.
        HTEXT work = text_new();
        int ok = work && text_readfile(work, t->hfile, 0, 0) && text_saveas(work, target->c_str());
        text_free(work);
        if (ok) {
            FILETIME ft = {t->filetime[0], t->filetime[1]};
            HANDLE b = file_open(target->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr);
            if (is_open(b)) {
                file_set_time(b, &ft);
                file_close(b);
            }
        }
        return ok;
    }
    if (file_kind(t->filename) != 1) return 0;
    // Work files of earlier backups whose writer was killed go first.
    file_drop_leftovers((folder_of(*target) + path_filename(t->filename)).c_str());
    if (mode != 5) {
        file_drop_leftovers(target->c_str());
        return file_copy(t->filename, target->c_str(), 0) ? 1 : 0;
    }
    // A dated backup never overwrites one: a name taken during the copy gets the next one.
    for (int tries = 0; tries < 3; tries++) {
        if (file_copy(t->filename, target->c_str(), 1)) return 1;
        if (!file_stat(target->c_str(), nullptr)) return 0;
        *target = backup_target(t, mode);
        if (target->empty()) return 0;
    }
    return 0;
}

// ---- Writing ----

int write_prepared(HTEXT t, const Prepared& w, HANDLE h) {
    if (w.pieces) return write_pieces(t, h, w.plan);
    return text_writetext(w.copy ? w.copy : t, h);
}

// A partially loaded text goes back into its window of the file. The new file is made
// beside the old one (the parts before and after the window copied from it) and renamed
// over it, as every save does: a save killed part-way leaves the old file whole.
int write_window(HTEXT t) {
    if (!t->filename || !text_checkcodes(t)) return 0;
    PARTWIN* w = t->partwin;
    Prepared prep;
    if (!prepare(t, w->offset ? static_cast<uint32_t>(TEC_NOBOM) : 0u, &prep, false)) return 0;
    HTEXT copy = prep.copy;
    HANDLE old = file_open(t->filename, GENERIC_READ, FILE_SHARE_READ, nullptr);
    HANDLE h = is_open(old) ? file_create(t->filename, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr)
                            : INVALID_HANDLE_VALUE;
    if (!is_open(h)) {
        if (is_open(old)) file_close(old);
        text_free(copy);
        return 0;
    }
    HTEXT src = copy ? copy : t;
    const int64_t size = file_seek_end64(old);
    const int64_t off = std::min<int64_t>(static_cast<int64_t>(w->offset), std::max<int64_t>(size, 0));
    const int64_t W = std::min<int64_t>(static_cast<int64_t>(w->len), std::max<int64_t>(size - off, 0));
    const int64_t L = text_len(src);
    int ok = size >= 0 && file_copy_range(old, 0, off, h);
    if (ok) {
        Saving saving;
        ok = L == 0 || text_writerange(src, h, 0, L);
    }
    if (ok) ok = file_copy_range(old, off + W, size - off - W, h);
    if (!ok) file_mark_failed(h);
    if (!file_close(h)) ok = 0;
    file_close(old);
    if (ok) {
        w->len = static_cast<uint64_t>(L);
        w->filesize = static_cast<uint64_t>(size + L - W);
        // Only a window of the file was written: the whole file goes up.
        if (wants_upload(t)) text_road(text_roads.upload, t, 0, 0, 1);
    }
    text_free(copy);
    return ok;
}

}  // namespace

// ---- The code dialog ----

TEXTCODEDLG text_setcodedialog(TEXTCODEDLG proc) {
    TEXTCODEDLG old = g_codedialog;
    g_codedialog = proc ? proc : default_codedialog;
    return old;
}

uint32_t text_codedialog(HTEXT t) { return g_codedialog(t); }

namespace {

// Each character the text's code cannot write as itself, by its logical place and length;
// only the first when asked.
std::vector<std::pair<int64_t, int>> lost_chars(HTEXT t, bool first) {
    std::vector<std::pair<int64_t, int>> out;
    int64_t n = text_len(t);
    if (!t->buf || n <= 0) return out;
    const char* p = text_cstr(t);
    for (int64_t at = 0; p && at < n;) {
        int k = 1;
        int64_t r = code_nextlost(p + at, n - at, t->code, &k);
        if (r < 0) break;
        out.emplace_back(at + r, k);
        if (first) break;
        at += r + k;
    }
    return out;
}

// Every such character becomes "?", from the last one up so the places before stay right.
int64_t lost_to_q(HTEXT t) {
    auto lost = lost_chars(t, false);
    if (lost.empty()) return 0;
    if (t->undo) undo_group(t, 0);
    for (auto it = lost.rbegin(); it != lost.rend(); ++it) {
        text_setcur(t, it->first);
        text_delete(t, it->second);
        text_insert(t, "?", TI_BYTES | 1);
    }
    if (t->undo) undo_group(t, 1);
    text_setcur(t, lost.front().first);
    return static_cast<int64_t>(lost.size());
}

}  // namespace

int text_checkcodes(HTEXT t) {
    if (!t) return 0;
    t->checkfailed = 0;
    // No view reports a binary display yet, so that exemption cannot apply here. Every length
    // is checked, and 8-bit Latin too: no save drops a character without asking.
    if (!t->checkcodes || t->pdf || lost_chars(t, true).empty()) return 1;
    if (t->lineflags[3] & TLF3_NOCHECK) {
        t->code = CODE_SJISEX;
        return 1;
    }
    uint32_t choice = text_codedialog(t);
    switch (choice) {
    case TCD_JUMP: {
        auto first = lost_chars(t, true);
        if (!first.empty()) text_setcur(t, first.front().first);
        text_road(text_roads.caret_sync, t->view);
        break;
    }
    case CODE_SJIS: {
        int64_t n = lost_to_q(t);
        text_road(text_roads.caret_sync, t->view);
        svc_status_printf(MSG_REPLACED, static_cast<int>(n));
        return 1;
    }
    case CODE_UTF:
    case CODE_UNI:
    case CODE_UNIB:
    case CODE_SJISEX:
        t->code = choice;
        svc_status_printf(MSG_SAVEDAS, choice);
        return 1;
    default:
        break;
    }
    t->checkfailed = 1;
    return 0;
}

// ---- Encoded copies and writers ----

HTEXT text_encodedcopy(HTEXT t, uint32_t flags) {
    if (!t) return nullptr;
    HTEXT c = nullptr;
    int r = encode_copy(t, flags, &c);
    if (flags & TEC_ASK) return r == 1 ? reinterpret_cast<HTEXT>(static_cast<intptr_t>(1)) : nullptr;
    return r == 1 ? c : nullptr;
}

size_t text_savepiece(size_t bytes) {
    size_t old = g_piece;
    if (bytes) g_piece = bytes;
    return old;
}

int text_writerange(HTEXT t, HANDLE h, int64_t from, int64_t to) {
    if (!t || !is_open(h)) return 0;
    int64_t pc[4];
    int k = text_splitrange(t, from, to, pc);
    for (int i = 0; i < k; i++) {
        const char* p = t->buf + pc[2 * i];
        int64_t n = pc[2 * i + 1] - pc[2 * i];
        while (n > 0) {
            uint32_t step = static_cast<uint32_t>(std::min<int64_t>(n, WRITE_STEP));
            if (file_write(h, p, step) != step) return 0;
            p += step;
            n -= step;
        }
    }
    if (!g_saving && wants_upload(t)) text_road(text_roads.upload, t, from, to, 0);
    return 1;
}

int text_writetext(HTEXT t, HANDLE h) {
    if (!t) return 0;
    if (t->password && !t->partwin) return tobj_encode(t, h) ? 1 : 0;
    return text_writerange(t, h, 0, text_len(t));
}

int text_writeall(HTEXT t, HANDLE h) { return text_writetext(t, h); }

int text_writecoded(HTEXT t, HANDLE h) {
    if (!t || !is_open(h)) return 0;
    // The handle may be any kind, one that keeps whatever it got among them: the content is
    // made whole before anything is written. A failure marks a replacing handle failed, so
    // its close keeps the old file rather than putting an empty one in its place.
    Prepared prep;
    int ok = prepare(t, 0, &prep, false) ? write_prepared(t, prep, h) : 0;
    text_free(prep.copy);
    if (!ok) file_mark_failed(h);
    return ok;
}

int text_range_utf8(HTEXT t, int todecode) { return text_road_or(0, text_roads.pdf_recode, t, todecode); }
int text_pdfregioncode(HTEXT t, int todecode) { return text_range_utf8(t, todecode); }

// ---- Saving ----

namespace {

// The upload of a whole save: the bytes written, from the converted copy when there is one,
// else from the file at the text's own path, else converted anew.
void queue_saved(HTEXT t, HTEXT copy, const std::string& path) {
    if (copy) text_road(text_roads.upload, copy, 0, text_len(copy), 0);
    else if (t->filename && path == t->filename) text_road(text_roads.upload, t, 0, text_len(t), 1);
    else if (HTEXT c = text_encodedcopy(t, 0)) {
        text_road(text_roads.upload, c, 0, text_len(c), 0);
        text_free(c);
    } else text_road(text_roads.upload, t, 0, text_len(t), 0);
}

}  // namespace

int text_savecheck(HTEXT t, const void* pathx) {
    if (!t) return 0;
    std::string path = path_arg(pathx);
    if (path.empty() || !text_checkcodes(t)) return 0;
    // A cloud file's handle writes whatever it got when it closes: it gets the whole copy,
    // made before the file is opened.
    Prepared prep;
    if (!prepare(t, 0, &prep, !svc_is_cloud_path(path.c_str()))) return 0;
    HTEXT copy = prep.copy;
    int kind = file_kind(path.c_str());
    if (kind < 0) {
        text_free(copy);
        return 0;
    }
    bool existed = kind != 0;
    // A file with the read-only attribute is emptied and written; any other is made anew.
    int flag = (t->lineflags[0] & TLF0_FILERONLY) ? 0 : 1;
    HANDLE h = file_open_ex(path.c_str(), GENERIC_WRITE, 0, nullptr, flag);
    int ok = 0;
    if (is_open(h)) {
        {
            Saving saving;
            ok = write_prepared(t, prep, h);
        }
        if (!file_close(h)) ok = 0;
        // A file this save made and could not fill goes again; an old one was never touched.
        if (!ok && !existed) file_delete(path.c_str());
    }
    if (ok && wants_upload(t)) queue_saved(t, copy, path);
    text_free(copy);
    return ok;
}

int text_saveas(HTEXT t, const void* path) {
    if (!t) return 0;
    if (t->objkind) return tobj_send(t, TM_SAVEAS, 0, reinterpret_cast<intptr_t>(path)) ? 1 : 0;
    return text_savecheck(t, path);
}

int text_savecore(HTEXT t) {
    if (!t) return 0;
    bool msgs = t->savemsgs;
    bool showresult = text_road_or(0, text_roads.show_save_result) != 0;
    if (msgs && showresult) svc_status_printf(MSG_SAVING);
    int ok = 0;
    // The question about characters the code cannot hold comes before anything is touched.
    if (t->hasname && text_checkcodes(t)) {
        // Fresh files that saves killed part-way left beside the document go first.
        if (t->filename && *t->filename) file_drop_leftovers(t->filename);
        int reopen = 0;
        if (t->hfile) {
            reopen = static_cast<int>(t->openmode);
            file_close(t->hfile);
            t->hfile = nullptr;
            t->lineflags[0] &= ~TLF0_KEPTFILE;
        }
        if (msgs) {
            // The tab width comes from the view's display settings, which no view keeps yet.
            if (!t->partwin && text_len(t) < CONV_LIMIT && (t->kanaconv || t->trimtrail || t->tabtospace) && t->view)
                text_saveconv(t, 0);
            // A new file has nothing to back up.
            if (text_road_or(0u, text_roads.backup_mode) && t->modified && file_kind(t->filename) == 1) {
                std::string target;
                int made = backup_copy(t, &target);
                if (made <= 0) {
                    svc_status_printf(made < 0 ? MSG_BACKUPISDOC : MSG_NOBACKUP,
                                   target.empty() ? t->filename : target.c_str());
                    Sleep(100);
                }
            }
        }
        if (t->partwin) ok = write_window(t);
        else if (t->archive) ok = text_road_or(0, text_roads.archive_save, t);
        else if (t->filename && *t->filename) ok = text_saveas(t, t->filename);
        if (reopen) {
            t->openmode = 0;
            text_keepopen(t, reopen);
        }
        if (ok) {
            if (t->mailmode == 2) t->mailmode = 1;
            if (t->linetab) text_linetab_unmark(t);
            text_updfiletime(t);
            t->modified = 0;
            bk_on_save(t);
            if (t->objkind) tobj_send(t, TM_SAVED, 0, 0);
        }
    }
    if (msgs) {
        if (!ok) svc_status_printf(MSG_FAILED);
        else if (showresult) svc_status_printf(MSG_SAVED);
    }
    return ok;
}

int text_save(HTEXT t) {
    if (!t) return 0;
    if (t->objkind) return tobj_send(t, TM_SAVE, 0, 0) ? 1 : 0;
    return text_savecore(t);
}

int text_saveifdirty(HTEXT t) {
    if (!t) return 0;
    return t->modified ? text_save(t) : 1;
}

// ---- Backups ----

int text_backupcopy(HTEXT t) {
    std::string target;
    return backup_copy(t, &target) > 0 ? 1 : 0;
}

bool text_isfolder(const void* path, int nocreate) {
    if (!path) return false;
    if (file_is_dir(path)) return true;
    if (nocreate || file_stat(path, nullptr)) return false;
    return file_mkdir_all(path) != 0;
}

bool text_bkfolder(HTEXT path, int nocreate) { return path && text_isfolder(text_cstr(path), nocreate); }

HTEXT text_bkfolderof(HTEXT t) {
    if (!t || !t->filename || !*t->filename) return nullptr;
    const std::string setting = text_road_or(std::string(), text_roads.backup_folder);
    HTEXT p = text_newstr(t->filename);
    if (!p) return nullptr;
    auto root_bak = [p]() {
        text_setstr(p, "/");
        path_join(p, "bak");
    };
    if (!setting.empty()) path_join(p, setting.c_str());
    else root_bak();
    if (text_bkfolder(p, 0)) return p;
    root_bak();
    if (text_bkfolder(p, 0)) return p;
    text_free(p);
    return nullptr;
}

// ---- Save-time conversions ----

int64_t text_saveconv(HTEXT t, int tabwidth) {
    if (!t || !t->buf) return 0;
    int kana = static_cast<int>(t->kanaconv);
    bool trim = t->trimtrail;
    int tw = t->tabtospace ? tabwidth : 0;
    if (!kana && !trim && tw <= 0) return 0;

    // The caret's place by line and non-blank characters, which survive the changes.
    int64_t line = text_curline(t);
    int64_t nb = text_nbcount(t);

    // Restricted so that a text header's lines stay as they are.
    uint32_t was_restricted = t->restricted, was_top = t->rangefromtop, was_saved = t->rangefromsaved;
    uint64_t was_start = t->rangestart;
    text_restrict(t, 1);
    int64_t from = text_rangestart(t), to = text_rangeend(t);
    t->restricted = was_restricted;
    t->rangefromtop = was_top;
    t->rangefromsaved = was_saved;
    t->rangestart = was_start;

    std::string body;
    int64_t pc[4];
    int k = text_splitrange(t, from, to, pc);
    for (int i = 0; i < k; i++) body.append(t->buf + pc[2 * i], static_cast<size_t>(pc[2 * i + 1] - pc[2 * i]));

    struct Change {
        int64_t at, len;
        std::string now;
    };
    std::vector<Change> changes;
    for (size_t s = 0; s <= body.size();) {
        size_t lf = body.find('\n', s);
        size_t e = lf == std::string::npos ? body.size() : lf;
        if (lf != std::string::npos && e > s && body[e - 1] == '\r') e--;
        std::string_view old(body.data() + s, e - s);
        std::string now(old);
        if (kana == 1) now = kana_to_full(now);
        else if (kana >= 2) now = kana_to_half(now);
        if (trim) now = trim_trailing(now);
        if (tw > 0) now = tabs_to_spaces(now, tw);
        if (now != old) changes.push_back({from + static_cast<int64_t>(s), static_cast<int64_t>(e - s), std::move(now)});
        if (lf == std::string::npos) break;
        s = lf + 1;
    }
    if (changes.empty()) return 0;

    if (t->undo) undo_group(t, 0);
    // From the last line up, so the positions of the lines before stay right.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        text_setcur(t, it->at);
        if (it->len) text_delete(t, it->len);
        for (size_t done = 0; done < it->now.size();) {
            uint32_t n = static_cast<uint32_t>(std::min<size_t>(it->now.size() - done, TI_LENMASK));
            text_insert(t, it->now.data() + done, TI_BYTES | n);
            text_skip(t, n);
            done += n;
        }
    }
    if (t->undo) undo_group(t, 1);

    if (line > 0 && text_gotoline(t, line)) text_gotonbcol(t, nb);
    else text_gotoend(t);
    text_road(text_roads.caret_sync, t->view);
    return static_cast<int64_t>(changes.size());
}
