#include "search/grepobj.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "search/grepidx.h"
#include "search/grepraw.h"
#include "markup/heading.h"
#include "search/replace.h"
#include "text/format.h"
#include "text/load.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace {

constexpr int kSlots = 20;
constexpr int64_t kContextCut = 4096;
constexpr uint32_t kExpandAllowed = 0x1000;
constexpr uint32_t kFixedFolder = 940484;
constexpr uint32_t kCurrentFolder = 112;
constexpr size_t kKeptBuffer = size_t(16) << 20;  // a larger read buffer is not kept
// What ties a match to a place: a field, a header, a word or a line start, a cell.
constexpr uint32_t kPlaceFlags = SRCH_FIELD | SRCH_BYTES | SRCH_HEADER | SRCH_WHOLE | SRCH_WORD | SRCH_LINESTART |
                                 SRCH_CELL | SRCH_BACKWARD | SRCH_ANCHORED;
constexpr uint16_t kPlaceState = SPS_WORDFIRST | SPS_WORDLAST | SPS_BYTES | SPS_ANCHORED;
const char kDot[] = "\x81\x45";  // ・

struct GREPOBJ {
    HTEXT index;  // made on first use
};

GREPOBJ* obj_of(HTEXT t) { return t ? static_cast<GREPOBJ*>(t->procdata) : nullptr; }

// The keys of the slots of a property, made once: a search asks for them file after file.
struct SlotKeys {
    uint32_t key[kSlots + 1];
    explicit SlotKeys(uint32_t base) {
        for (int n = 0; n <= kSlots; n++) key[n] = grep_obj_key(base, n);
    }
};

uint32_t slot_key(uint32_t base, int n) {
    static const SlotKeys pattern(GOBJ_PATTERN), replace(GOBJ_REPLACE), expand(GOBJ_EXPAND);
    const SlotKeys* k = base == GOBJ_PATTERN ? &pattern : base == GOBJ_REPLACE ? &replace : base == GOBJ_EXPAND ? &expand : nullptr;
    return k && n >= 0 && n <= kSlots ? k->key[n] : grep_obj_key(base, n);
}

SEARCHPAT* slot_pattern(HTEXT obj, int n) { return static_cast<SEARCHPAT*>(tobj_getptr(obj, slot_key(GOBJ_PATTERN, n))); }

int64_t opt(HTEXT opts, uint32_t key) { return opts ? rec_getint(opts, key) : 0; }

// Length of the prefix of at most n bytes that ends on a whole character.
int64_t whole_chars(const std::string& s, int64_t n) {
    int64_t i = 0;
    while (i < int64_t(s.size())) {
        int len = code_charlen(s.c_str() + i);
        if (len < 1) len = 1;
        if (i + len > n) break;
        i += len;
    }
    return i;
}

bool last_is_dots(const std::string& base) {
    size_t end = base.size();
    while (end && (base[end - 1] == '/' || base[end - 1] == '\\')) end--;
    size_t start = base.find_last_of("/\\", end ? end - 1 : 0);
    std::string last = base.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
    return last == "." || last == "..";
}

std::string relative_to(HTEXT folder, const std::string& path) {
    if (!folder) return path;
    HTEXT r = path_relative(folder, path.c_str());
    std::string s = r ? text_string(r) : path;
    text_free(r);
    text_free(folder);
    return s;
}

std::string display_name(HTEXT opts, const std::string& path) {
    const char* base = opts ? rec_gettext(opts, GOPT_BASE) : nullptr;
    if (base && path_is_absolute(base)) return path;
    if (base && last_is_dots(base)) return ".\\" + relative_to(path_folder_by_id(kCurrentFolder), path);
    return relative_to(path_folder_by_id(kFixedFolder), path);
}

template <typename... A>
void append_f(std::string& out, const char* format, A... args) {
    char buf[96];
    const int n = snprintf(buf, sizeof buf, format, args...);
    if (n < int(sizeof buf)) {
        out.append(buf, size_t(std::max(n, 0)));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    snprintf(big.data(), big.size(), format, args...);
    out.append(big, 0, size_t(n));
}

// As "%d" of a 32-bit value writes it.
void append_int(std::string& out, int64_t v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, int32_t(v));
    out.append(buf, size_t(r.ptr - buf));
}

void percent_encode(std::string& out, const char* s, int64_t len) {
    for (int64_t i = 0; i < len; i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            out += "%%";
        } else if (c == '\r' && i + 1 < len && s[i + 1] == '\n') {
            out += "%0D%0A";
            i++;
        } else if (c < 32) {
            append_f(out, "%%%02X", unsigned(c));
        } else {
            out += char(c);
        }
    }
}

// What the file's raw bytes tell when every pattern set is a plain literal (grepraw_screen);
// -1 when one is not. The literals and the bytes read are left in *lits and *bytes, and
// *anywhere says whether each literal matches wherever its bytes stand.
int raw_screen(HTEXT obj, const char* path, std::vector<std::string>* lits, std::string* bytes, bool* anywhere) {
    *anywhere = true;
    for (int n = 1; n <= kSlots; n++) {
        SEARCHPAT* sp = slot_pattern(obj, n);
        if (!sp) continue;
        lits->emplace_back();
        if (!grepraw_literal(sp, &lits->back())) return -1;
        // Only a pattern that matches its bytes wherever they stand is found in the raw lines.
        if ((sp->flags & kPlaceFlags) || sp->field || sp->prefix || (sp->state & kPlaceState)) *anywhere = false;
    }
    return grepraw_screen(path, *lits, bytes);
}

// Bytes in the internal code as a file of the kind loads them.
std::string loaded(const char* p, int64_t n, GrepRawLines kind) {
    if (kind == GREPRAW_ASCII || n <= 0) return std::string(p, size_t(std::max<int64_t>(n, 0)));
    HTEXT t = code_decode(p, n, CODE_UTF);
    std::string s = t ? text_string(t) : std::string();
    text_free(t);
    return s;
}

// The plain result lines of the literals in bytes whose lines load on their own
// (grepraw_lines): what the search of the loaded text writes, without loading it.
int64_t raw_lines(const std::vector<std::string>& lits, const std::string& bytes, GrepRawLines kind, const std::string& name,
                  int64_t context, std::string& out) {
    const char* b = bytes.data();
    const int64_t len = int64_t(bytes.size());
    int64_t count = 0;
    for (const std::string& lit : lits) {
        const int64_t mlen = int64_t(lit.size());
        // The line of the last match: its number, its start and its end (its LF or the end;
        // -1 before the first match), and how it loads.
        int64_t line = 1, bol = 0, eol = -1;
        GrepRawLines line_kind = kind;
        for (int64_t from = 0; from + mlen <= len;) {
            const char* m = grepraw_find(b + from, size_t(len - from), lit.data(), lit.size());
            if (!m) break;
            const int64_t at = m - b;
            count++;
            // A literal holds no LF: a match before the line's end is on the same line.
            if (eol < at) {
                const int64_t scan = std::max<int64_t>(eol, 0);
                line += int64_t(grepraw_count_lf(b + scan, size_t(at - scan)));
                if (const void* nl = memrchr(b + scan, '\n', size_t(at - scan))) bol = static_cast<const char*>(nl) - b + 1;
                const char* e = static_cast<const char*>(memchr(m, '\n', size_t(len - at)));
                eol = e ? e - b : len;
                // A line of ASCII only loads as it is.
                int64_t plain = bol;
                while (plain < eol && static_cast<unsigned char>(b[plain]) < 0x80) plain++;
                line_kind = plain >= eol ? GREPRAW_ASCII : kind;
            }
            out += '"';
            out += name;
            out += "\"(";
            append_int(out, line);
            out += ',';
            append_int(out, line_kind == GREPRAW_ASCII ? at - bol : int64_t(loaded(b + bol, at - bol, line_kind).size()));
            out += ',';
            append_int(out, mlen);
            out += ")\t";
            const int64_t cfrom = context == 1 ? bol : at, cto = context == 2 ? at + mlen : eol;
            if (line_kind == GREPRAW_ASCII) {
                // One byte a character: the cut needs no decoding.
                out.append(b + cfrom, size_t(context != 2 ? std::min(cto - cfrom, kContextCut) : cto - cfrom));
            } else {
                std::string ctx = loaded(b + cfrom, cto - cfrom, line_kind);
                if (context != 2 && int64_t(ctx.size()) > kContextCut) ctx.resize(size_t(whole_chars(ctx, kContextCut)));
                out += ctx;
            }
            out += "\r\n";
            from = at + mlen;
        }
    }
    return count;
}

bool begins_subject(const std::string& line) { return line.size() >= 8 && strncasecmp(line.c_str(), "Subject:", 8) == 0; }

intptr_t on_query(HTEXT obj, uint32_t id, intptr_t data) {
    if (id == GOBJ_QSEARCH) {
        const char* path = reinterpret_cast<const char*>(data);
        if (path && text_ishandle(path)) path = text_cstr(reinterpret_cast<HTEXT>(data));
        HTEXT result = tobj_gettext(obj, GOBJ_RESULT);
        if (result) {
            text_clear(result);
        } else {
            HTEXT r = text_newdoc();
            if (!r) return 0;
            tobj_settext(obj, GOBJ_RESULT, r);
            text_free(r);
            result = tobj_gettext(obj, GOBJ_RESULT);
        }
        return result && path ? grep_obj_search_file(obj, path, result) : 0;
    }
    if (id == GOBJ_QJUMP) {
        HTEXT rec = reinterpret_cast<HTEXT>(data);
        HTEXT lines = rec ? rec_gethtext(rec, GOBJ_JUMPTEXT) : nullptr;
        if (!lines) return 0;
        HTEXT jump = grep_parse_jump(lines, text_getcur(lines));
        if (!jump) return 0;
        rec_sethtext(rec, GOBJ_RESULT, jump);
        text_free(jump);
        return 1;
    }
    return -1;
}

}  // namespace

uint32_t grep_obj_key(uint32_t base, int n) {
    if (n <= 1) return base;
    char name[32];
    id_name(base, name);
    HTEXT t = text_newf("%s%d", name, n);
    uint32_t id = t ? id_pack(text_cstr(t)) : 0;
    text_free(t);
    return id;
}

intptr_t grep_obj_proc(HTEXT obj, uint32_t msg, uint64_t id, intptr_t data) {
    if (msg == TM_DESTROY) {
        for (int n = 1; n <= kSlots; n++)
            if (SEARCHPAT* sp = slot_pattern(obj, n)) {
                text_patfree(sp);
                tobj_setptr(obj, slot_key(GOBJ_PATTERN, n), nullptr);
            }
        if (GREPOBJ* d = obj_of(obj)) {
            text_free(d->index);
            free(d);
            obj->procdata = nullptr;
        }
        return tobj_defproc(obj, msg, id, data);
    }
    if (msg == TM_QUERY) {
        intptr_t r = on_query(obj, uint32_t(id), data);
        if (r >= 0) return r;
    }
    return tobj_defproc(obj, msg, id, data);
}

HTEXT grep_obj_new() {
    HTEXT t = text_new();
    auto* d = static_cast<GREPOBJ*>(calloc(1, sizeof(GREPOBJ)));
    if (!t || !d) {
        free(d);
        text_free(t);
        return nullptr;
    }
    t->procdata = d;
    tobj_setproc(t, grep_obj_proc);
    return t;
}

int grep_obj_search_file(HTEXT obj, const char* path, HTEXT result) {
    GREPOBJ* d = obj_of(obj);
    if (!d || !path || !result) return 0;
    HTEXT opts = tobj_gettext(obj, GOBJ_OPTIONS);
    SEARCHPAT* first = slot_pattern(obj, 1);
    const bool as_loaded = opt(opts, GOPT_ASLOADED) != 0;
    // Plain literals are screened by the file's own bytes, which say more than its index: a
    // file without them is ruled out neither decoded nor indexed, one with them is searched.
    std::vector<std::string> lits;
    // Buffers for file after file (a fresh one for each large file costs its pages again): the
    // bytes read, and the file's result lines, gathered and written at once because a result
    // text grown match by match copies itself over and over.
    thread_local std::string bytes, out;
    out.clear();
    struct Kept {
        std::string& s;
        ~Kept() {
            if (s.capacity() > kKeptBuffer) std::string().swap(s);
        }
    } keep_bytes{bytes}, keep_out{out};
    bool anywhere = false;
    const int screen = as_loaded ? -1 : raw_screen(obj, path, &lits, &bytes, &anywhere);
    if (screen == 0) return 0;
    const GrepRawLines kind = screen == 1 && anywhere && !opt(opts, GOPT_PREVIEW) && !opt(opts, GOPT_GROUPED)
                                  ? grepraw_lines(bytes.data(), bytes.size())
                                  : GREPRAW_OTHER;
    if (kind != GREPRAW_OTHER) {
        // Only the matching lines are read and decoded, from the bytes as they are.
        const int64_t count = raw_lines(lits, bytes, kind, display_name(opts, path), opt(opts, GOPT_CONTEXT), out);
        text_gotoend(result);
        text_addbytes(result, out.data(), int64_t(out.size()));
        tobj_setint(obj, GOBJ_TOTAL, tobj_getint(obj, GOBJ_TOTAL) + count);
        return 1;
    }
    const bool use_index = tobj_getint(obj, GOBJ_USEINDEX) && opt(opts, GOPT_USEINDEX) && first && screen < 0;
    if (use_index && !d->index) {
        d->index = grepidx_new();
        grepidx_setquery(d->index, first);
    }
    if (use_index && d->index && grepidx_test(d->index, path) == 0) return 0;
    // The text the index was just built from is the one a search loads: the file is read once.
    HTEXT t = use_index && d->index && !as_loaded ? grepidx_take_text(d->index, path) : nullptr;
    if (!t) {
        if (!(t = text_newdoc())) return 0;
        t->initsize = 0x10000;
        if (!text_loadfile(t, path, 0)) {
            text_free(t);
            return 0;
        }
        if (!as_loaded) {
            tobj_command(t, TC_DECODE);
            tobj_command(t, TC_EOLREPAIR);
        }
    }
    // One contiguous buffer: the searches and the line reads below then never move the gap.
    text_movegap(t, -1);
    const std::string name = display_name(opts, path);
    const bool preview = opt(opts, GOPT_PREVIEW) != 0;
    const bool grouped = opt(opts, GOPT_GROUPED) != 0;
    const int64_t context = opt(opts, GOPT_CONTEXT);
    const bool expand_ok = (tobj_getint(obj, GOBJ_FLAGS) & kExpandAllowed) != 0;
    const int64_t len = text_len(t);
    int64_t count = 0, score = 0, fileline_end = -1;
    for (int n = 1; n <= kSlots; n++) {
        SEARCHPAT* sp = slot_pattern(obj, n);
        if (!sp) continue;
        HTEXT reptext = tobj_gettext(obj, slot_key(GOBJ_REPLACE, n));
        const std::string rep = reptext ? text_string(reptext) : std::string();
        const bool expand = expand_ok && tobj_getint(obj, slot_key(GOBJ_EXPAND, n));
        int64_t from = 0, counted = 0, line = 1;  // line of position counted
        int64_t level_bol = -1;
        int level = 0;
        bool after_empty = false;
        while (from <= len) {
            int64_t mlen = 0;
            const uint32_t f = SRCH_COMPILED | (after_empty ? 0 : SRCH_ATSTART);
            const int64_t at = text_find(t, from, len, sp, f, &mlen);
            if (at < 0 || at < from) break;
            count++;
            const int64_t bol = text_bol(t, at);
            // Lines counted on from the last match, not from the top for every match.
            line += text_countlf(t, counted, at - counted);
            counted = at;
            if (preview) {
                const std::string matched = text_range_string(t, at, at + mlen);
                std::string replacement = rep;
                if (expand && reptext) {
                    HTEXT scratch = text_new();
                    if (scratch) {
                        search_expand_replace(scratch, t, sp, rep.c_str(), text_physpos(t, at), mlen, EXPAND_PATTERN);
                        replacement = text_string(scratch);
                        text_free(scratch);
                    }
                }
                append_f(out, "\"%s\"(a%d,%d,%d)\t\t", name.c_str(), int(at), int(mlen), int(replacement.size()));
                percent_encode(out, matched.data(), int64_t(matched.size()));
                out += '\t';
                percent_encode(out, replacement.data(), int64_t(replacement.size()));
            } else {
                const int64_t eol = text_eolpos(t, at);
                if (grouped) {
                    // Only the grouped lines carry a score.
                    score += 1;
                    // Matches on one line share its heading level.
                    if (bol != level_bol) {
                        level_bol = bol;
                        level = outline_heading_level(t, text_physpos(t, bol), nullptr);
                    }
                    if (level > 0) score += 1000 * int64_t(level);
                    else if (begins_subject(text_range_string(t, bol, std::min(eol, bol + 8)))) score += 1000000;
                    if (fileline_end < 0) {
                        append_f(out, ".\"%s\"", name.c_str());
                        fileline_end = int64_t(out.size());
                        out += "\r\n";
                    }
                    out += kDot;
                } else {
                    out += '"';
                    out += name;
                    out += "\"(";
                }
                append_int(out, line);
                out += ',';
                append_int(out, at - bol);
                out += ',';
                append_int(out, mlen);
                out += grouped ? "\t" : ")\t";
                const int64_t cfrom = context == 1 ? bol : at, cto = context == 2 ? at + mlen : eol;
                std::string ctx = text_range_string(t, cfrom, cto);
                if (context != 2 && int64_t(ctx.size()) > kContextCut) ctx.resize(size_t(whole_chars(ctx, kContextCut)));
                out += ctx;
            }
            out += "\r\n";
            after_empty = mlen == 0;
            from = at + mlen;
        }
    }
    if (grouped && !preview && fileline_end >= 0) {
        std::string tag;
        append_f(tag, " score:%d", int(score));
        out.insert(size_t(fileline_end), tag);
    }
    text_gotoend(result);
    text_addbytes(result, out.data(), int64_t(out.size()));
    tobj_setint(obj, GOBJ_TOTAL, tobj_getint(obj, GOBJ_TOTAL) + count);
    text_free(t);
    return 1;
}

void grep_percent_encode(HTEXT target, const char* s, int64_t len) {
    if (!target || !s) return;
    std::string out;
    percent_encode(out, s, len);
    text_addbytes(target, out.data(), int64_t(out.size()));
}

HTEXT grep_parse_jump(HTEXT t, int64_t pos) {
    if (!t) return nullptr;
    auto line_at = [&](int64_t p) { return text_range_string(t, text_bol(t, p), text_eolpos(t, p)); };
    int64_t bol = text_bol(t, pos);
    std::string s = line_at(bol);
    int64_t line = 1, column = 0;
    if (s.rfind(kDot, 0) == 0) {
        size_t i = 2;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
        if (i >= s.size() || !isdigit(static_cast<unsigned char>(s[i]))) return nullptr;
        line = strtoll(s.c_str() + i, nullptr, 10);
        while (i < s.size() && isdigit(static_cast<unsigned char>(s[i]))) i++;
        if (i < s.size() && s[i] == ',') column = strtoll(s.c_str() + i + 1, nullptr, 10);
        // The file line: the nearest line above that begins with ".".
        do {
            if (bol == 0) return nullptr;
            bol = text_bol(t, text_prevlinelog(t, bol));
            s = line_at(bol);
        } while (s.empty() || s[0] != '.');
    } else if (s.rfind(".\"", 0) != 0) {
        return nullptr;
    }
    if (s.size() < 2 || s[1] != '"') return nullptr;
    const size_t close = s.find('"', 2);
    if (close == std::string::npos || close == 2) return nullptr;
    const std::string name = s.substr(2, close - 2);
    if (!file_stat(name.c_str(), nullptr)) return nullptr;
    HTEXT rec = text_new();
    if (!rec) return nullptr;
    rec_setint(rec, GJUMP_LINE, int32_t(line));
    rec_setint(rec, GJUMP_COLUMN, int32_t(column));
    rec_settext(rec, GJUMP_PATH, name.c_str());
    return rec;
}
