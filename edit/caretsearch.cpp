#include "edit/caretsearch.h"

#include <algorithm>
#include <string>

#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "frame/hist.h"
#include "markup/synhl.h"
#include "markup/cond.h"
#include "view/smartroads.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/word.h"
#include "view/dizaro.h"
#include "view/viewkind.h"

namespace {

// text_getwordx: ASCII words by character kind, others by the analyser's segments.
constexpr uint32_t kWordStart = GW_NOSEL | GW_TOSTART, kWordEnd = GW_NOSEL | GW_TOEND;
constexpr uint32_t kSegStart = kWordStart | GW_SEGMENTS, kSegEnd = kWordEnd | GW_SEGMENTS;
constexpr uint32_t kWholeWordsFlags = 0x20100, kListFlags = 0x20000, kNoCaseFlags = 256;
constexpr int kKindNoCase = 13;  // texts of this kind search whole words with case

int64_t line_start(HTEXT t, int64_t pos) { return std::max<int64_t>(0, text_bol(t, pos)); }

int64_t line_end(HTEXT t, int64_t pos) {
    int64_t e = text_eolpos(t, pos);
    return e < 0 ? text_len(t) : e;
}

// Start of the character before pos.
int64_t prev_pos(HTEXT t, int64_t pos) {
    if (pos <= 0) return 0;
    return text_logpos(t, text_chrstart(t, text_physpos(t, pos - 1)));
}

uint32_t class_at(HTEXT t, int64_t pos) {
    return pos >= 0 && pos < text_len(t) ? text_chrclass(text_posptr(t, pos)) : CK_NONE;
}

// The single byte at pos when the character there is one byte long, else 0.
char byte_at(HTEXT t, int64_t pos) {
    const char* p = pos >= 0 && pos < text_len(t) ? text_posptr(t, pos) : nullptr;
    return p && text_chrlen(p) == 1 ? *p : 0;
}

std::string bytes_of(HTEXT t, int64_t a, int64_t b) {
    a = std::clamp<int64_t>(a, 0, text_len(t));
    b = std::clamp<int64_t>(b, 0, text_len(t));
    if (b <= a) return {};
    text_cstr(t);  // one piece: the range may cross the gap
    return std::string(text_posptr(t, a), size_t(b - a));
}

bool blank_only(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// From a cursor behind ")": the "(" that opens it, or the line start when none does.
int64_t call_name_end(HTEXT t, int64_t cur) {
    int64_t ls = line_start(t, cur);
    if (cur <= ls || byte_at(t, prev_pos(t, cur)) != ')') return cur;
    int64_t p = prev_pos(t, cur);
    for (int depth = 0;; p = prev_pos(t, p)) {
        char c = byte_at(t, p);
        if (c == ')') depth++;
        else if (c == '(' && --depth == 0) break;
        if (p <= ls) break;
    }
    return p;
}

bool word_kind(uint32_t k) {
    return k == CK_ALNUM || k == CK_KATA || k == CK_HIRA || k == CK_KANJI || k == CK_ZALNUM;
}

// Where the word's first character is; an empty word has the character the word finder looked
// at (the one at the cursor, or the one before it when that is no word character).
int64_t first_char(HTEXT t, int64_t start, int64_t end, int64_t at) {
    if (start < end) return start;
    if (!word_kind(class_at(t, at)) && at > line_start(t, at)) return prev_pos(t, at);
    return at;
}

void set_range(HVIEW v, int64_t a, int64_t b) {
    v->searchrange[0] = a;
    v->searchrange[1] = b;
}

// The entry's first field.
std::string first_field(const char* s, size_t n) {
    size_t e = 0;
    while (e < n && s[e] != '\t' && s[e] != '\r' && s[e] != '\n') e++;
    return std::string(s, e);
}

// Byte offset of the first whole character of entry equal to the n bytes at c, or npos.
size_t find_char(const std::string& entry, const char* c, int n) {
    for (size_t k = 0; k < entry.size();) {
        if (entry.compare(k, size_t(n), c, size_t(n)) == 0) return k;
        int step = text_chrlen(entry.c_str() + k);
        k += size_t(step > 0 ? step : 1);
    }
    return std::string::npos;
}

}  // namespace

int vcmd_at_word_class(HTEXT t, const char* p) {
    if (!t || !p) return 0;
    int64_t pos = text_ptrlog(t, p);
    if (pos < 0) return 0;
    if (class_at(t, pos) == CK_ALNUM) return 1;
    return pos > 0 && class_at(t, prev_pos(t, pos)) == CK_ALNUM ? 1 : 0;
}

int vcmd_search_range(HVIEW v, int64_t* start, int64_t* end) {
    if (!v) return 0;
    if (start) *start = v->searchrange[0];
    if (end) *end = v->searchrange[1];
    return v->searchrange[0] != v->searchrange[1] ? 1 : 0;
}

void vcmd_search_range_forget(HVIEW v) {
    if (v) set_range(v, 0, 0);
}

int vcmd_search_history_match(HVIEW v, const char* p) {
    if (!v || !v->text || !p) return 0;
    HTEXT t = v->text;
    const int64_t pos = text_ptrlog(t, p);
    if (pos < 0 || pos >= text_len(t)) return 0;
    const int n = text_chrlen(p);
    if (n <= 0) return 0;
    const std::string c(p, size_t(n));
    const int64_t ls = line_start(t, pos), le = line_end(t, pos);
    HTEXT list = hist_open(HIST_SEARCH, 0);
    if (!list) return 0;
    const char* s = text_cstr(list);
    const size_t len = size_t(text_len(list));
    int found = 0;
    for (size_t at = 0; at < len && !found;) {
        size_t eol = at;
        while (eol < len && s[eol] != '\n') eol++;
        std::string entry = first_field(s + at, eol - at);
        at = eol + 1;
        size_t k = entry.empty() ? std::string::npos : find_char(entry, c.data(), n);
        if (k == std::string::npos) continue;
        int64_t a = pos - int64_t(k), b = a + int64_t(entry.size());
        if (a < ls || b > le || bytes_of(t, a, b) != entry) continue;
        set_range(v, a, b);
        found = 1;
    }
    text_free(list);
    return found;
}

int vcmd_search_from_caret(HTEXT cond, HVIEW v, uint32_t id) {
    if (!v || !v->text || !cond) return 0;
    HTEXT t = v->text;
    set_range(v, 0, 0);
    const bool call = id == CSEARCH_CALL;
    const bool plain = id != CSEARCH_IMMEDIATE && !call;
    int64_t a = 0, b = 0;
    if (id != CSEARCH_HOVER && !call && sel_covers_line(v)) {
        a = sel_start(v);
        b = sel_end(v);
        v->sel.flags = uint16_t((v->sel.flags & ~SELF_EXTEND) | 1);
    } else {
        // The hover tip sets the cursor at the pointer itself; the caret would take it away.
        if (id != CSEARCH_HOVER) caret_to_text(v);
        const int64_t saved = text_getcur(t);
        const int64_t at = call ? call_name_end(t, saved) : saved;
        const bool ascii = vcmd_at_word_class(t, text_posptr(t, at)) != 0;
        text_setcur(t, at);
        text_getwordx(t, ascii ? kWordStart : kSegStart);
        const int64_t ws = text_getcur(t);
        text_setcur(t, at);
        text_getwordx(t, ascii ? kWordEnd : kSegEnd);
        const int64_t we = std::max(ws, text_getcur(t));
        const int64_t fc = first_char(t, ws, we, at);
        bool taken = false;
        switch (class_at(t, fc)) {
        case CK_HIRA:
        case CK_KANJI:
            if (vcmd_search_history_match(v, text_posptr(t, fc))) {
                a = v->searchrange[0];
                b = v->searchrange[1];
                taken = true;
            }
            break;
        case CK_KATA:
        case CK_ALNUM:
        case CK_ZALNUM:
            a = ws;
            b = we;
            taken = true;
            break;
        default:
            break;
        }
        if (!taken && plain) {
            a = ws;
            b = we;
        }
        if (call) text_setcur(t, saved);
    }
    set_range(v, a, b);
    const std::string s = bytes_of(t, a, b);
    if (s.empty() || blank_only(s)) return 0;

    rec_setraw(cond, SCF_FIND, s.c_str());
    if (id == 0 || id == CSEARCH_TEXT_ONLY || id == CSEARCH_HOVER) return 1;
    rec_setint(cond, SCF_ADVANCED, 0);
    if (plain) {
        switch (id) {
        case CSEARCH_REFER:
            rec_setint(cond, SCF_FFINDM, int32_t(SMODE_WORD));
            rec_setint(cond, SCF_FFIND, int32_t(kWholeWordsFlags));
            break;
        case CSEARCH_OVERVIEW:
            rec_setint(cond, SCF_FFINDM, 0);
            rec_setint(cond, SCF_FFIND, int32_t(kNoCaseFlags));
            break;
        case CSEARCH_LIST:
            rec_setint(cond, SCF_FFINDM, int32_t(SMODE_WORD));
            rec_setint(cond, SCF_FFIND, int32_t(kListFlags));
            break;
        default:
            break;
        }
        syn_update_highlight(v, 1);
        return 1;
    }
    if (id == CSEARCH_IMMEDIATE) {
        rec_setint(cond, SCF_FFINDM, int32_t(SMODE_WORD));
        rec_setint(cond, SCF_FFIND, int32_t(view_text_kind(t) == kKindNoCase ? kListFlags : kWholeWordsFlags));
    }
    rec_setint(cond, SCF_RANGE_START, int32_t(a));
    rec_setint(cond, SCF_RANGE_END, int32_t(b));
    return 1;
}

int vcmd_complete_word(HVIEW v, uint32_t flags) {
    if (!v) return 0;
    if (!(flags & 2) && (!view_is_editor_view(v) || !vcmd_search_from_caret(search_get_cond(), v, CSEARCH_REFER)))
        return 0;
    uint32_t f = 0x31 | ((flags & 1) ? 0x10000u : 0u) | (flags & (0x80 | 0x100 | 0x200 | 0x400));
    return text_road_or(0, smart_roads.build, v, int(f)) ? 1 : 0;
}
