#include "edit/oltext.h"

#include <algorithm>

#include "edit/clip.h"
#include "markup/heading.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textline.h"

std::string ol_bytes(HTEXT t, int64_t a, int64_t b) {
    std::string s;
    if (!t || !t->buf) return s;
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, text_len(t));
    if (b <= a) return s;
    s.reserve(size_t(b - a));
    for (int64_t i = a; i < b; i++) s += t->buf[text_physpos(t, i)];
    return s;
}

bool ol_insert(HTEXT t, const std::string& s) {
    if (s.empty()) return true;
    const int64_t at = text_getcur(t), before = text_len(t);
    if (s.size() <= size_t(TI_LENMASK)) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    if (text_len(t) - before == int64_t(s.size())) {
        text_setcur(t, at + int64_t(s.size()));
        return true;
    }
    if (text_len(t) > before) {
        text_setcur(t, at);
        text_delete(t, text_len(t) - before);
    }
    text_setcur(t, at);
    return false;
}

bool ol_delete(HTEXT t, int64_t a, int64_t b) {
    if (b <= a) return true;
    text_setcur(t, a);
    return text_delete(t, b - a) == b - a;
}

int ol_level(HTEXT t, int64_t ls) {
    if (!t || ls < 0 || ls >= text_len(t)) return 0;
    return outline_heading_level(t, text_physpos(t, ls), nullptr);
}

int64_t ol_curline(HTEXT t) { return text_bol(t, text_getcur(t)); }

int64_t ol_nextline(HTEXT t, int64_t ls) {
    int64_t n = text_nextlinelog(t, ls);
    return n >= 0 && n <= text_len(t) ? n : -1;
}

const char* ol_newline(HTEXT t) {
    // The first line break of the text shows its convention; an empty text takes the mode's.
    const int64_t n = t ? std::min<int64_t>(text_len(t), 65536) : 0;
    for (int64_t i = 0; i < n; i++)
        if (t->buf[text_physpos(t, i)] == '\n') return i > 0 && t->buf[text_physpos(t, i - 1)] == '\r' ? "\r\n" : "\n";
    return t && t->lfmode ? "\n" : "\r\n";
}

std::string ol_title(HTEXT t, int64_t ls) {
    HEADRANGE r{};
    if (!t || ls < 0 || outline_heading_level(t, text_physpos(t, ls), &r) <= 0) return {};
    return ol_bytes(t, ls + int64_t(r.start), ls + int64_t(r.start + r.len));
}

void ol_cfg_done(HTEXT cfg) {
    if (!cfg) return;
    text_saveifdirty(cfg);
    text_free(cfg);
}

HTEXT ol_work(const std::string& s) {
    HTEXT w = text_new();
    if (!w) return nullptr;
    if (!s.empty()) text_insert(w, s.data(), TI_BYTES | uint32_t(s.size()));
    text_rewind(w);
    return w;
}

std::string ol_with_break(HTEXT t, std::string s) {
    if (!s.empty() && s.back() != '\n' && s.back() != '\r') s += ol_newline(t);
    return s;
}

int outline_neutralise_headings(HTEXT t) {
    if (!t) return 0;
    int changed = 0;
    for (int64_t q = 0; q >= 0 && q < text_len(t); q = ol_nextline(t, q)) {
        if (ol_level(t, q) <= 0) continue;
        text_setcur(t, q);
        if (ol_insert(t, " ")) changed = 1;
    }
    text_rewind(t);
    return changed;
}

std::string ol_neutralised(const std::string& s) {
    HTEXT w = ol_work(s);
    if (!w) return s;
    outline_neutralise_headings(w);
    std::string out = ol_bytes(w, 0, text_len(w));
    text_free(w);
    return out;
}

std::string ol_clipboard(HTEXT into) {
    HTEXT w = text_new();
    if (!w) return {};
    clip_get_text(w);
    const std::string s = ol_bytes(w, 0, text_len(w));
    text_free(w);
    const std::string nl = ol_newline(into);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        if (s[i] == '\n') out += nl;
        else out += s[i];
    }
    return out;
}
