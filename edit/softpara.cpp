#include "edit/softpara.h"

#include <cstring>
#include <string>

#include "edit/paramode.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/word.h"
#include "view/displine.h"
#include "view/dizaro.h"

namespace {

std::string bytes(HTEXT t) { return t && text_len(t) ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

void replace_all(HTEXT t, const std::string& s, int64_t cur) {
    text_clear(t);
    if (!s.empty()) text_addbytes(t, s.data(), int64_t(s.size()));
    text_setcur(t, cur < 0 ? 0 : cur > int64_t(s.size()) ? int64_t(s.size()) : cur);
}

// The bytes of a display line.
std::string line_bytes(const DISPLINE* l, HTEXT t) {
    std::string s;
    for (uint64_t i = 0; i < l->len; i++) s += *text_posptr(t, int64_t(l->pos + i));
    return s;
}

size_t break_len(const std::string& s) {
    if (s.size() >= 2 && s[s.size() - 2] == '\r' && s.back() == '\n') return 2;
    if (!s.empty() && (s.back() == '\n' || s.back() == '\r')) return 1;
    return 0;
}

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The start of the character before pos in s (Shift-JIS lead bytes take two).
size_t prev_char(const std::string& s, size_t pos) {
    size_t at = 0, last = 0;
    while (at < pos) {
        last = at;
        const int n = text_chrlen(s.c_str() + at);
        at += n > 0 ? size_t(n) : 1;
    }
    return last;
}

}  // namespace

int64_t soft_break_pos(const DISPLINE* line, HTEXT text) {
    if (!line || !text || !line->len || !(line->flags & DLF_EOL)) return -1;
    const std::string s = line_bytes(line, text);
    const size_t body = s.size() - break_len(s);
    bool visible = false;
    for (size_t i = 0; i < body; i++) visible |= static_cast<unsigned char>(s[i]) > 32;
    if (!visible || body == 0 || s[body - 1] != ' ') return -1;
    // The blank must be a character of its own, not the trail byte of a double-byte one.
    if (prev_char(s, body) != body - 1) return -1;
    return int64_t(line->pos + body - 1);
}

int64_t soft_para_first(HVIEW v, int64_t n) {
    if (n <= 1) return 1;
    for (int64_t i = n - 1; i >= 1; i--) {
        const DISPLINE* l = view_line(v, i, 1);
        if (!l || soft_break_pos(l, v->text) < 0) return i + 1;
    }
    return 1;
}

int64_t soft_para_last(HVIEW v, int64_t n) {
    for (int64_t i = n < 1 ? 1 : n;; i++) {
        const DISPLINE* l = view_line(v, i, 1);
        if (!l || soft_break_pos(l, v->text) < 0) return i;
    }
}

int list_prefix_len(const char* line, HTEXT text, uint32_t* kind) { return para_head_len(line, text, kind); }

int line_prefix_len(const DISPLINE* line, HTEXT text, uint32_t* kind) {
    if (kind) *kind = 0;
    if (!line || !text || !line->len) return 0;
    const std::string s = line_bytes(line, text);
    return list_prefix_len(s.c_str(), nullptr, kind);
}

HTEXT soft_para_join(HVIEW v, int64_t first, int64_t last) {
    if (!v || !v->text) return nullptr;
    HTEXT t = v->text;
    const int64_t caret = text_getcur(t);
    const int64_t caret_row = v->caretdisp > 0 ? v->caretdisp : view_line_of_pos(v, caret);
    std::string work;
    int64_t place = -1;
    int a = 0;
    for (int64_t i = first; i <= last; i++) {
        const DISPLINE* l = view_line(v, i, 1);
        if (!l) break;
        int c = 0;
        const int prefix = line_prefix_len(l, t, nullptr);
        if (i == first) a = prefix;
        else if (prefix == a) c = a;
        const std::string s = line_bytes(l, t);
        const int64_t soft = soft_break_pos(l, t);
        const size_t end = soft >= 0 ? size_t(soft - int64_t(l->pos)) : s.size();
        if (size_t(c) < s.size() && ascii_letter(s[size_t(c)]) && !work.empty() && ascii_letter(work.back())) work += ' ';
        if (i == caret_row) {
            int64_t col = caret - int64_t(l->pos);
            if (soft >= 0 && col > int64_t(end)) col = int64_t(end);
            place = int64_t(work.size()) + (col > c ? col - c : 0);
        }
        if (size_t(c) < end) work.append(s, size_t(c), end - size_t(c));
    }
    if (work.empty()) work = "\r\n";
    HTEXT out = text_new();
    if (!out) return nullptr;
    replace_all(out, work, place < 0 ? 0 : place);
    return out;
}

int text_add_blanks(HTEXT t, int n) {
    if (!t || n <= 0) return 0;
    const std::string blanks(size_t(n), ' ');
    text_insbytes(t, blanks.data(), n);
    return n;
}

int prefix_next_number(HTEXT t) {
    if (!t) return 0;
    const int64_t cur = text_getcur(t);
    text_setcur(t, 0);
    const std::string s = bytes(t);
    const int n = list_prefix_len(s.c_str(), t, nullptr);
    text_setcur(t, cur);
    return n;
}

int soft_para_edit(HTEXT work, uint32_t op, const char* string) {
    if (!work) return 0;
    std::string s = bytes(work);
    size_t cur = size_t(text_getcur(work));
    if (cur > s.size()) cur = s.size();
    const std::string brk = "\r\n";
    switch (op) {
    case SP_BACKSPACE: {
        if (cur == 0) return 0;
        const size_t p = prev_char(s, cur);
        s.erase(p, cur - p);
        replace_all(work, s, int64_t(p));
        return 1;
    }
    case SP_DELETE: {
        if (cur >= s.size()) return 0;
        const int n = text_chrlen(s.c_str() + cur);
        s.erase(cur, size_t(n > 0 ? n : 1));
        replace_all(work, s, int64_t(cur));
        return 1;
    }
    case SP_NEW_ITEM:
    case SP_NEW_LINE: {
        const size_t c = size_t(para_head_len(s.c_str(), nullptr, nullptr));
        if (c && cur >= c) {
            std::string head = s.substr(0, c);
            if (op == SP_NEW_ITEM) {
                // The copied marker counts on.
                HTEXT h = text_new();
                if (h) {
                    replace_all(h, head, 0);
                    prefix_next_number(h);
                    head = bytes(h);
                    text_free(h);
                }
            } else {
                head.assign(c, ' ');
            }
            s.insert(cur, brk + head);
            replace_all(work, s, int64_t(cur + brk.size() + head.size()));
        } else if (c) {
            s.insert(0, brk);
            replace_all(work, s, 0);
        } else {
            s.insert(cur, brk);
            replace_all(work, s, int64_t(cur + brk.size()));
        }
        return 1;
    }
    case SP_INDENT:
        s.insert(0, "  ");
        replace_all(work, s, int64_t(cur + 2));
        return 1;
    case SP_UNINDENT: {
        size_t n = 0;
        while (n < 2 && n < s.size() && s[n] == ' ') n++;
        if (!n) return 0;
        s.erase(0, n);
        replace_all(work, s, int64_t(cur >= n ? cur - n : 0));
        return 1;
    }
    case SP_TYPE:
    case SP_INSERT: {
        if (!string || !*string) return 0;
        s.insert(cur, string);
        replace_all(work, s, int64_t(cur + std::strlen(string)));
        return 1;
    }
    case SP_DELETE_WORD: {
        text_setcur(work, int64_t(cur));
        const int64_t edge = text_wordedge(work, text_physpos(work, int64_t(cur)), 128);
        const int64_t to = edge < 0 ? int64_t(s.size()) : text_logpos(work, edge);
        if (to <= int64_t(cur)) return 0;
        s.erase(cur, size_t(to) - cur);
        replace_all(work, s, int64_t(cur));
        return 1;
    }
    default: return 0;
    }
}
