// The global search conditions and their file, and the one-line form of multi-line lists.
// Invariant: the global record's FFIND always carries the mode bits its FFINDM implies; every
// path that loads a record or changes a mode normalises it.
#include "markup/cond.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "text/rec.h"
#include "text/recfield.h"
#include "text/load.h"
#include "text/save.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"

bool search_count_pane_opened = false;

namespace {

constexpr char kCondFile[] = "qkcfg://idsearch.cfg";
constexpr uint32_t kModeBits = ~SEARCH_MODE_MASK;  // 0x10, 0x200, 0x20000, 0x1000000, 0x40000000
static_assert(kModeBits == 0x41020210u, "the mode bits of a flag word");

constexpr uint32_t kFuzzyBits = SRCH_FUZZY | SRCH_NOCASE | SRCH_NOWIDTH;  // 0x310

// Bits a caller gives a single search call, never a stored condition: a stored flag word that
// carried them would make a search take its search text for an expression object, a counted
// string or a compiled pattern.
constexpr uint32_t kCallBits = SRCH_COMPILED | SRCH_WHOLETEXT | SRCH_SETCUR | SRCH_REGEXOBJ | SRCH_COUNTED | SRCH_PHYS;

HTEXT g_cond = nullptr;
bool g_final_saved = false;  // the termination save ran

std::string content(HTEXT t) {
    if (!t) return std::string();
    const char* p = text_cstr(t);
    return p ? std::string(p, size_t(text_len(t))) : std::string();
}

// The fields the file and the record share as they are.
constexpr uint32_t kCopied[] = {SCF_FIND, SCF_FINDWIDTH, SCF_REPLWIDTH};

// Writes an integer field of the file only when it differs from what the file holds (a missing
// field reads as 0, so 0 is not written for it).
void put_int(HTEXT file, uint32_t id, int32_t value) {
    if (rec_getint(file, id) != value) rec_setint(file, id, value);
}

}  // namespace

HTEXT search_get_cond() {
    if (!g_cond) {
        g_cond = text_new();
        if (!g_cond) return nullptr;
        g_cond->kind = 2;
        search_load_cond();
    }
    return g_cond;
}

void search_load_cond() {
    if (!g_cond) return;
    HTEXT file = text_new();
    if (file && text_loadfile(file, kCondFile, TL_PLAIN | TL_WORK)) {
        static const uint32_t fields[] = {SCF_FFINDM, SCF_FFIND,     SCF_FTO,      SCF_BDVF,
                                          SCF_FIND,   SCF_FINDWIDTH, SCF_REPLWIDTH};
        for (uint32_t id : fields)
            if (rec_has(file, id)) rec_copy(g_cond, id, file);
        if (rec_has(file, SCF_FFIND))
            rec_setint(g_cond, SCF_FFIND, int32_t(uint32_t(rec_getint(g_cond, SCF_FFIND)) & ~kCallBits));
    } else {
        // Backslash escapes on, case distinguished, ask before each replacement.
        rec_setint(g_cond, SCF_FTO, REPL_CONFIRM);
        rec_setint(g_cond, SCF_FFIND, int32_t(SRCH_ESCAPES));
    }
    search_cond_normalise(g_cond);
    text_free(file);
}

void search_cond_reload() {
    if (g_cond) search_load_cond();
}

void search_save_cond(int mode) {
    if (mode == 0) {
        if (g_final_saved) return;
        g_final_saved = true;
    }
    HTEXT rec = g_cond;
    // Without a record there is nothing to write; the reduction for privacy still runs.
    if (rec || mode == 2) {
        HTEXT file = text_new();
        if (file && text_loadfile(file, kCondFile, TL_MAYBEMISSING | TL_PLAIN | TL_WORK)) {
            file->kind = 2;
            const std::string before = content(file);
            if (rec) {
                put_int(file, SCF_FFINDM, rec_getint(rec, SCF_FFINDM));
                put_int(file, SCF_BDVF, rec_getint(rec, SCF_BDVF));
                put_int(file, SCF_FFIND, int32_t(uint32_t(rec_getint(rec, SCF_FFIND)) & SEARCH_SAVE_MASK));
                put_int(file, SCF_FTO, rec_getint(rec, SCF_FTO) & 1);
                for (uint32_t id : kCopied) rec_copyfield(file, id, rec, REC_IDKEY | REC_BODY | REC_IFCHANGED);
            }
            if (mode == 2) {
                static const uint32_t kept[] = {SCF_FFINDM, SCF_FFIND};
                std::string value[2];
                bool has[2] = {};
                for (int i = 0; i < 2; i++) {
                    int64_t n = 0;
                    if (const char* v = rec_getraw(file, kept[i], &n)) {
                        value[i].assign(v, size_t(n));
                        has[i] = true;
                    }
                }
                text_clear(file);
                for (int i = 0; i < 2; i++)
                    if (has[i]) rec_setraw(file, kept[i], value[i].c_str());
            }
            if (content(file) != before) text_save(file);
        }
        text_free(file);
    }
    if (mode == 0) search_cond_free();
}

void search_cond_forget() { search_save_cond(2); }

void search_cond_free() {
    HTEXT t = g_cond;
    g_cond = nullptr;
    text_free(t);
}

uint32_t search_cond_flags(HTEXT cond) {
    if (!cond) return 0;
    uint32_t flags = uint32_t(rec_getint(cond, SCF_FFIND)) & SEARCH_MODE_MASK;
    switch (uint32_t(rec_getint(cond, SCF_FFINDM))) {
    case SMODE_FUZZY:
    case 1: flags |= kFuzzyBits; break;
    case SMODE_WORD:
    case 2: flags |= SRCH_WORD; break;
    case SMODE_RE:
    case 3: flags |= SRCH_REGEX; break;
    default: break;
    }
    return flags;
}

uint32_t search_cond_normalise(HTEXT cond) {
    if (!cond) return 0;
    uint32_t flags = search_cond_flags(cond);
    if (uint32_t(rec_getint(cond, SCF_FFIND)) != flags || !rec_has(cond, SCF_FFIND))
        rec_setint(cond, SCF_FFIND, int32_t(flags));
    return flags;
}

uint32_t search_mode_of_flags(uint32_t flags) {
    if (flags & SRCH_REGEX) return SMODE_RE;
    if (flags & SRCH_WORD) return SMODE_WORD;
    if ((flags & kFuzzyBits) == kFuzzyBits) return SMODE_FUZZY;
    return SMODE_BASIC;
}

void search_show_count(int before, int after) {
    if (!search_count_pane_opened) return;
    HTEXT cond = search_get_cond();
    if (!cond) return;
    char buf[32];
    // A total counted inside a selection comes as -1 and the total.
    if (before != -1 && int64_t(before) + after != 0)
        snprintf(buf, sizeof buf, "%d/%d", before, before + after);
    else
        snprintf(buf, sizeof buf, "%d", after);
    rec_settext(cond, SCF_NFIND, buf);
}

HTEXT search_join_lines(const char* p, int64_t len) {
    if (!p || len < 0) len = 0;
    std::string body(p ? p : "", size_t(len));
    std::string nums;
    int64_t prev = 0;
    bool any = false;
    for (int64_t i = 0; i < len; i++) {
        if (body[size_t(i)] != '\n') continue;
        if (any) nums += ',';
        nums += std::to_string(i - prev);
        if (i > 0 && body[size_t(i - 1)] == '\r') {
            nums += 'c';
            body[size_t(i - 1)] = ' ';
        }
        body[size_t(i)] = ' ';
        prev = i;
        any = true;
    }
    std::string form = any ? "[" + nums + "]" + body : body;
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (!form.empty() && text_addbytes(t, form.data(), int64_t(form.size())) != int64_t(form.size())) {
        text_free(t);
        return nullptr;
    }
    text_setcur(t, 0);
    return t;
}

HTEXT search_split_lines(const char* p, int64_t len) {
    if (!p || len < 2 || p[0] != '[') return nullptr;
    const void* close = memchr(p, ']', size_t(len));
    if (!close) return nullptr;
    const int64_t after = static_cast<const char*>(close) - p + 1;
    std::string body(p + after, size_t(len - after));
    const int64_t n = int64_t(body.size());
    int64_t sum = 0;
    int64_t i = 1;
    for (;;) {
        if (i >= after || p[i] < '0' || p[i] > '9') return nullptr;
        int64_t d = 0;
        while (i < after && p[i] >= '0' && p[i] <= '9') {
            d = d * 10 + (p[i] - '0');
            if (d >= n) return nullptr;  // also keeps the sum from overflowing
            i++;
        }
        sum += d;
        if (sum >= n) return nullptr;
        body[size_t(sum)] = '\n';
        if (i < after && p[i] == 'c') {
            if (sum < 1) return nullptr;
            body[size_t(sum - 1)] = '\r';
            i++;
        }
        if (i >= after) return nullptr;
        if (p[i] == ']') break;
        if (p[i] != ',') return nullptr;
        i++;
    }
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (n && text_addbytes(t, body.data(), n) != n) {
        text_free(t);
        return nullptr;
    }
    text_setcur(t, 0);
    return t;
}

intptr_t search_cond_record_cb(HTEXT set, uint32_t msg, HTEXT record) {
    (void)set;
    if (msg == SEARCH_RECORD_STORE) search_cond_normalise(record);
    return 0;
}
