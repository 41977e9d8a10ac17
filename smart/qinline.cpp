#include "smart/qinline.h"

#include <cctype>
#include <cstring>

#include "base/id.h"
#include "text/str.h"
#include "text/strfield.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

std::string tag_name(uint32_t id) {
    char buf[16] = {};
    id_name(id, buf);
    std::string s(buf);
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// Sets the value of the tagged word in the line (the value's characters accepted by keep are
// replaced); a missing word is inserted at the start unless insert is false.
bool set_tag(std::string& line, uint32_t name, const std::string& value, bool insert, bool (*keep)(char, size_t)) {
    const char* v = str_tagfield(line.c_str(), name, STRF_WORDS);
    if (!v) {
        if (!insert) return false;
        line.insert(0, tag_name(name) + ":" + value + " ");
        return true;
    }
    size_t at = size_t(v - line.c_str()), n = 0;
    while (at + n < line.size() && keep(line[at + n], n)) n++;
    line.replace(at, n, value);
    return true;
}

bool number_char(char c, size_t i) { return (c >= '0' && c <= '9') || (c == '-' && i == 0); }
bool ident_char(char c, size_t) { return std::isalnum(uint8_t(c)) || c == '_' || c == '$'; }

bool ends_line(char c) { return c == '\r' || c == '\n' || c == 0x1A || c == 0; }

// Rewrites the current line of the text through edit; 1 when it wrote.
int rewrite_line(HTEXT t, bool (*edit)(std::string&, uint32_t, const std::string&, bool), uint32_t name,
                 const std::string& value, bool insert) {
    if (!t) return 0;
    int64_t bol = text_bol(t, text_getcur(t));
    if (bol < 0) return 0;
    int64_t eol = text_eolpos(t, bol);
    if (eol < bol) eol = bol;
    std::string line = text_range_string(t, bol, eol);
    if (!edit(line, name, value, insert)) return 0;
    text_setcur(t, bol);
    text_delete(t, eol - bol);
    text_insert(t, line.data(), TI_BYTES | uint32_t(line.size()));
    text_setcur(t, bol);
    // A rewritten line's field offsets are stale.
    if (LINEREC* r = text_linerec(t, text_linenumof(t, bol), 0)) r->statea = r->stateb = 0;
    return 1;
}

bool edit_int(std::string& line, uint32_t name, const std::string& v, bool insert) {
    return set_tag(line, name, v, insert, number_char);
}
bool edit_id(std::string& line, uint32_t name, const std::string& v, bool insert) {
    return set_tag(line, name, v, insert, ident_char);
}

// Field 2 of a line [p, p + n): its offset and length to the line's end (n excludes the break).
bool field2(const char* p, int64_t n, int64_t* off, int64_t* len) {
    const void* tab = std::memchr(p, '\t', size_t(n));
    if (!tab) return false;
    *off = static_cast<const char*>(tab) - p + 1;
    *len = n - *off;
    return true;
}

}  // namespace

bool qin_line_set_int(std::string& line, uint32_t name, int64_t value, bool insert) {
    return set_tag(line, name, std::to_string(value), insert, number_char);
}

void qin_line_set_id(std::string& line, uint32_t name, uint32_t value) {
    set_tag(line, name, tag_name(value), true, ident_char);
}

std::string qin_candidate_of(const std::string& line) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) return {};
    size_t end = line.find_first_of("\t\r\n", tab + 1);
    return line.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
}

std::string qin_line_field(const std::string& line, int n) {
    size_t from = 0;
    for (int i = 1; i < n; i++) {
        from = line.find('\t', from);
        if (from == std::string::npos) return {};
        from++;
    }
    const size_t to = line.find('\t', from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string qin_current_line(HTEXT t) {
    const int64_t bol = text_bol(t, text_getcur(t));
    if (bol < 0) return {};
    std::string l = text_range_string(t, bol, text_eolpos(t, bol));
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    return l;
}

std::vector<std::string> qin_text_lines(HTEXT t) {
    std::vector<std::string> out;
    const std::string all = t ? text_string(t) : std::string();
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        if (e == std::string::npos) e = all.size();
        std::string line = all.substr(at, e - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        at = e + 1;
    }
    return out;
}

int64_t qin_tag_int(const char* line, uint32_t name) {
    const char* v = line ? str_tagfield(line, name, STRF_WORDS) : nullptr;
    return v ? str_atoi(v) : 0;
}

uint32_t qin_tag_id(const char* line, uint32_t name) {
    const char* v = line ? str_tagfield(line, name, STRF_WORDS) : nullptr;
    return v ? id_pack(std::string(v, strcspn(v, " \t\r\n")).c_str()) : 0;
}

int qin_set_tag_int(HTEXT list, uint32_t name, int64_t value) {
    return rewrite_line(list, edit_int, name, std::to_string(value), value != 0);
}

int qin_set_tag_id(HTEXT list, uint32_t name, uint32_t value) {
    return rewrite_line(list, edit_id, name, value ? tag_name(value) : std::string(), value != 0);
}

const char* qin_find_word_line(HTEXT list, const char* word, int64_t len, uint32_t kind, int64_t from) {
    if (!list || !word || len < 0) return nullptr;
    if (kind == QIN_KIND_WORDLIST || kind == QIN_KIND_HISTWORD || from < 1) from = 1;
    const int64_t end = text_len(list);
    if (list->linetab && !list->bulk) {
        for (int64_t n = from;; n++) {
            LINEREC* r = text_linerec(list, n, 1);
            if (!r || r->start >= end) return nullptr;
            if (!r->statea) {
                int64_t e = text_eolpos(list, r->start);
                const char* p = text_posptr(list, r->start);
                int64_t off = 0, flen = 0;
                if (p && e > r->start && field2(p, e - r->start, &off, &flen)) {
                    r->statea = uint32_t(off);
                    r->stateb = uint32_t(flen);
                }
            }
            if (r->statea && int64_t(r->stateb) == len) {
                const char* p = text_posptr(list, r->start);
                if (p && std::memcmp(p + r->statea, word, size_t(len)) == 0) {
                    text_setcur(list, r->start);
                    return p;
                }
            }
        }
    }
    int64_t at = text_lineoffset(list, from);
    while (at >= 0 && at < end) {
        int64_t e = text_eolpos(list, at);
        const char* p = text_posptr(list, at);
        if (!p || e < at) return nullptr;
        const char* tab = static_cast<const char*>(std::memchr(p, '\t', size_t(e - at)));
        if (tab) {
            const char* f = tab + 1;
            if (f + len <= p + (e - at) && std::memcmp(f, word, size_t(len)) == 0 &&
                (f + len == p + (e - at) || ends_line(f[len]))) {
                text_setcur(list, at);
                return p;
            }
        }
        int64_t next = text_nextlinelog(list, at);
        if (next <= at) return nullptr;
        at = next;
    }
    return nullptr;
}

int64_t qin_hit_count(HTEXT list, const char* word, int64_t len) {
    if (!list || !word) return -1;
    if (qin_find_word_line(list, word, len, 0, 1)) {
        const uint32_t hit = id_pack("hit");
        qin_set_tag_int(list, hit, qin_tag_int(text_lineptr_cur(list), hit) + 1);
    } else {
        std::string line = "hit:1\t" + std::string(word, size_t(len)) + "\r\n";
        std::string all = text_string(list);
        if (!all.empty() && all.back() != '\n') line.insert(0, "\r\n");
        text_gotoend(list);
        text_insert(list, line.data(), TI_BYTES | uint32_t(line.size()));
    }
    text_gotoend(list);
    return text_getcur(list);
}

HTEXT qin_line_text(HTEXT list, const char* line) {
    const char* v = line ? str_tagfield(line, id_pack("fn"), STRF_WORDS) : nullptr;
    if (!v) return nullptr;
    HTEXT t = reinterpret_cast<HTEXT>(intptr_t(str_atoi(v)));
    (void)list;
    if (!t || !text_islive(t)) return nullptr;
    size_t n = strcspn(v, " \t\r\n");
    const char* comma = static_cast<const char*>(std::memchr(v, ',', n));
    if (comma) text_gotoline(t, str_atoi(comma + 1));
    return t;
}

const char* qin_cand_file(HTEXT list) {
    HTEXT t = list ? qin_line_text(list, text_lineptr_cur(list)) : nullptr;
    return t ? text_lineptr_cur(t) : nullptr;
}
