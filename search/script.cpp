// Replacement scripts: lines of search and replacement pairs with "#" directive lines, held by
// an object text of kind TK_SEARCHCOND and run over a text on request; one pair at a time
// through search_replace.
#include <cstring>
#include <string>

#include "base/id.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "search/replace.h"
#include "text/search.h"
#include "text/text.h"
#include "text/tobj.h"
#include "view/dizaro.h"
#include "view/viewnotify.h"

namespace {

constexpr uint32_t PAIR_FROMSTART = 0x400000, PAIR_CONFIRM = 0x800000, PAIR_INSEL = 0x8000;

// The packed id of a word of at most six letters or digits; 0 for anything longer.
uint32_t word_id(const std::string& w, size_t from, size_t n) {
    if (n == 0 || n > 6) return 0;
    char buf[8];
    for (size_t i = 0; i < n; i++) {
        char c = w[from + i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return 0;
        buf[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    buf[n] = 0;
    return id_pack(buf);
}

bool starts_with_nocase(const std::string& w, const char* p) {
    size_t n = strlen(p);
    if (w.size() < n) return false;
    for (size_t i = 0; i < n; i++) {
        char c = w[i];
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (c != p[i]) return false;
    }
    return true;
}

// The flags after one directive line (its "#" already dropped).
uint32_t directives(const std::string& line, uint32_t flags) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '|')) i++;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '|') j++;
        if (i == j) break;
        std::string w = line.substr(i, j - i);
        i = j;
        if (!starts_with_nocase(w, "SEARCH_")) break;
        std::string part = w.substr(7);
        uint32_t id = word_id(part, 0, part.size());
        if (id == id_pack("RE"))
            flags |= SRCH_REGEX;
        else if (id == id_pack("WORD"))
            flags |= SRCH_WORD;
        else if (id == 24221631u)
            flags &= ~SRCH_ESCAPES;
        else if (starts_with_nocase(part, "PARA") && word_id(part, 4, part.size() - 4) == 26476u)
            flags |= SRCH_LINESTART;
        else if (starts_with_nocase(part, "NOSENSE") && word_id(part, 7, part.size() - 7) == id_pack("CASE"))
            flags |= SRCH_NOCASE;
        else if (starts_with_nocase(part, "NOSENSE") && word_id(part, 7, part.size() - 7) == 1581182258u)
            flags |= SRCH_NOWIDTH;
        else if (starts_with_nocase(part, "NO") && word_id(part, 2, part.size() - 2) == 1191457416u)
            flags |= SRCH_SKIPSYM;
    }
    return flags;
}

// Runs the script's lines over t, each pair from the start of the text as it then is.
void run_script(HTEXT script, HTEXT t) {
    HVIEW v = t->view;
    int64_t line = 0, cur = text_getcur(t);
    {
        const char* b = text_cstr(t);
        for (const char* p = b; (p = static_cast<const char*>(memchr(p, '\n', size_t(b + cur - p)))) != nullptr; p++) line++;
    }
    int32_t row = v ? caret_row(v) : 0;
    view_text_freeze(t, 1);
    text_setcur(t, 0);
    view_text_bulk(t, 1);

    std::string s(text_cstr(script), size_t(text_len(script)));
    uint32_t flags = SRCH_ESCAPES;
    size_t at = 0;
    while (at < s.size()) {
        size_t e = s.find('\n', at);
        if (e == std::string::npos) e = s.size();
        std::string ln = s.substr(at, e - at);
        at = e + 1;
        if (!ln.empty() && ln.back() == '\r') ln.pop_back();
        if (ln.empty() || ln.compare(0, 2, "//") == 0) continue;
        if (ln[0] == '#') {
            flags = directives(ln.substr(1), flags);
            continue;
        }
        size_t tab = ln.find('\t');
        std::string find = ln.substr(0, tab);
        std::string rep = tab == std::string::npos ? std::string() : ln.substr(tab + 1);
        text_setcur(t, 0);
        search_replace_pair(t, find.c_str(), rep.c_str(), flags);
    }

    view_text_bulk(t, 0);
    // The cursor back on its line.
    int64_t pos = 0;
    {
        const char* b = text_cstr(t);
        const int64_t n = text_len(t);
        for (int64_t k = 0; k < line; k++) {
            const char* p = static_cast<const char*>(memchr(b + pos, '\n', size_t(n - pos)));
            if (!p) break;
            pos = p - b + 1;
        }
    }
    text_setcur(t, pos);
    if (v) {
        caret_sync(v);
        caret_set_row(v, row);
    }
    view_text_freeze(t, 0);
}

intptr_t script_proc(HTEXT obj, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (msg == TM_SETTEXT && wparam == SCRIPT_FIELD) {
        tobj_defproc(obj, msg, wparam, lparam);
        return 1;
    }
    if (msg == TM_QUERY && wparam == SCRIPT_EXEC) {
        HTEXT t = reinterpret_cast<HTEXT>(lparam);
        if (!t || !text_islive(t)) return 0;
        HTEXT script = reinterpret_cast<HTEXT>(tobj_defproc(obj, TM_GETTEXT, SCRIPT_FIELD, 0));
        if (script) run_script(script, t);
        return 1;
    }
    return tobj_defproc(obj, msg, wparam, lparam);
}

}  // namespace

int search_replace_pair(HTEXT t, const void* find, const void* replacement, uint32_t flags) {
    if (!t) return 0;
    int64_t n = 0;
    const char* f = find ? text_line(find, &n) : nullptr;
    std::string fs = f ? std::string(f, size_t(n)) : std::string();
    n = 0;
    const char* r = replacement ? text_line(replacement, &n) : nullptr;
    std::string rs = r ? std::string(r, size_t(n)) : std::string();
    uint32_t options = ((flags & PAIR_FROMSTART) ? 2u : 0) | ((flags & PAIR_CONFIRM) ? 1u : 0) |
                       ((flags & PAIR_INSEL) ? 4u : 0);
    flags &= ~(PAIR_FROMSTART | PAIR_CONFIRM | PAIR_INSEL);
    return search_replace(t, fs.c_str(), rs.data(), flags, options, 0);
}

HTEXT search_script_new() {
    HTEXT t = text_new();
    if (t) tobj_setproc(t, script_proc);
    return t;
}
