#include "pdf/pdfdict.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "pdf/pdf.h"
#include "pdf/pdfbytes.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"

using pdfx::Bytes;

namespace {

constexpr int kMaxDepth = 64;  // nesting deeper than this is refused, not followed

bool delim(int c) {
    return c < 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || strchr("()[]{}/%<>", c) != nullptr;
}

HTEXT new_parsed(uint8_t kind) {
    HTEXT d = text_new();
    if (d) d->dockind = kind;
    return d;
}

// The whole content of a small work text.
std::string content(HTEXT t) {
    if (!t || !t->buf) return {};
    text_movegap(t, -1);
    return std::string(t->buf, size_t(text_len(t)));
}

void set_content(HTEXT t, const std::string& s) {
    text_clear(t);
    text_setcur(t, 0);
    if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_setcur(t, 0);
}

HTEXT handle_of(const std::string& v) {
    if (v.empty() || v[0] != '\t') return nullptr;
    uintptr_t h = uintptr_t(strtoull(v.c_str() + 1, nullptr, 10));
    auto* t = reinterpret_cast<HTEXT>(h);
    return text_islive(t) ? t : nullptr;
}

struct Line {
    std::string key, value;
};

std::vector<Line> lines_of(HTEXT d) {
    std::vector<Line> out;
    std::string s = content(d);
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) e = s.size();
        std::string l = s.substr(i, e - i);
        size_t tab = l.find('\t');
        if (tab == std::string::npos) out.push_back({l, ""});
        else out.push_back({l.substr(0, tab), l.substr(tab + 1)});
        i = e + 1;
    }
    return out;
}

HTEXT parse(const Bytes& b, int64_t& i, bool array, int depth);

// The token at i: its length, 0 when unreadable, -1 for a failed nested parse; a nested
// value goes to *nested with i moved after it.
int64_t token(const Bytes& b, int64_t& i, HTEXT* nested, int depth) {
    if (nested) *nested = nullptr;
    int c = b.at(i);
    if (c == '/') {
        int64_t k = i + 1;
        while (!delim(b.at(k))) k++;
        return k - i;
    }
    if (c == '(') {
        int level = 0;
        for (int64_t k = i; k < b.len; k++) {
            int x = b.at(k);
            if (x == '\r' || x == '\n') return 0;
            if (x == '\\') {
                k++;
                if (b.at(k) == '\r' || b.at(k) == '\n') return 0;
                continue;
            }
            if (x == '(') level++;
            else if (x == ')' && --level == 0) return k + 1 - i;
        }
        return 0;
    }
    if (c == '<' && b.at(i + 1) == '<') {
        if (depth >= kMaxDepth || !nested) return -1;
        int64_t k = i + 2;
        HTEXT n = parse(b, k, false, depth + 1);
        if (!n) return -1;
        *nested = n;
        i = k;
        return 0;
    }
    if (c == '[') {
        if (depth >= kMaxDepth || !nested) return -1;
        int64_t k = i + 1;
        HTEXT n = parse(b, k, true, depth + 1);
        if (!n) return -1;
        *nested = n;
        i = k;
        return 0;
    }
    if (c == '<') {
        for (int64_t k = i + 1; k < b.len; k++) {
            int x = b.at(k);
            if (x == '>') return k + 1 - i;
            if (!isxdigit(x) && x != ' ' && x != '\t') return 0;
        }
        return 0;
    }
    if (c >= '0' && c <= '9') {
        char tmp[64];
        int64_t n = 0;
        while (n < int64_t(sizeof tmp) && i + n < b.len) tmp[n] = char(b.at(i + n)), n++;
        if (int r = pdf_match_ref(tmp, tmp + n)) return r;
    }
    if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
        int64_t k = i + 1;
        while (b.digit(k) || b.at(k) == '.') k++;
        if (k == i + 1 && !(c >= '0' && c <= '9')) return 0;
        return delim(b.at(k)) ? k - i : 0;
    }
    return 0;
}

HTEXT parse(const Bytes& b, int64_t& i, bool array, int depth) {
    HTEXT d = new_parsed(array ? PDF_KIND_ARRAY : PDF_KIND_DICT);
    if (!d) return nullptr;
    std::string out;
    auto fail = [&]() -> HTEXT {
        text_free(d);
        return nullptr;
    };
    for (;;) {
        while (b.at(i) == ' ' || b.at(i) == '\t' || b.at(i) == '\r' || b.at(i) == '\n') i++;
        if (i >= b.len) return fail();
        if (!array && b.at(i) == '>' && b.at(i + 1) == '>') {
            i += 2;
            break;
        }
        if (array && b.at(i) == ']') {
            i++;
            break;
        }
        std::string key;
        if (!array) {
            if (b.at(i) != '/') return fail();
            int64_t n = token(b, i, nullptr, depth);
            if (n <= 0) return fail();
            key = b.str(i, i + n);
            i += n;
            // Other writers put a nested value on the line after its key.
            while (b.at(i) == ' ' || b.at(i) == '\t' || b.at(i) == '\r' || b.at(i) == '\n') i++;
        }
        HTEXT nested = nullptr;
        int64_t n = token(b, i, &nested, depth);
        if (n < 0 || (n == 0 && !nested)) return fail();
        if (nested) {
            if (!rec_ownhtext(d, nested)) {
                text_free(nested);
                return fail();
            }
            text_free(nested);
            out += key + "\t\t" + std::to_string(reinterpret_cast<uintptr_t>(nested)) + "\n";
        } else {
            out += key + "\t" + b.str(i, i + n) + "\n";
            i += n;
        }
    }
    text_setcur(d, 0);
    if (!out.empty()) text_insert(d, out.data(), TI_BYTES | uint32_t(out.size()));
    text_setcur(d, 0);
    return d;
}

int64_t find_line(const std::vector<Line>& ls, const char* key) {
    std::string k = std::string("/") + key;
    for (size_t i = 0; i < ls.size(); i++)
        if (ls[i].key == k) return int64_t(i);
    return -1;
}

void store_lines(HTEXT d, const std::vector<Line>& ls) {
    std::string s;
    for (const Line& l : ls) s += l.key + "\t" + l.value + "\n";
    set_content(d, s);
}

}  // namespace

HTEXT pdf_parse_dict_body(HTEXT t, int64_t pos) {
    if (!t || !t->buf) return nullptr;
    Bytes b(t);
    int64_t i = pos;
    HTEXT d = parse(b, i, false, 0);
    if (!d) return nullptr;
    if (b.at(i) == '\r' && b.at(i + 1) == '\n') i += 2;
    else if (b.at(i) == '\n' || b.at(i) == '\r') i++;
    text_setcur(t, i);
    return d;
}

HTEXT pdf_parse_array(HTEXT t, int64_t pos) {
    if (!t || !t->buf) return nullptr;
    Bytes b(t);
    int64_t i = pos;
    HTEXT d = parse(b, i, true, 0);
    if (d) text_setcur(t, i);
    return d;
}

int64_t pdf_token_len(HTEXT t, int64_t pos, HTEXT* nested) {
    if (!t || !t->buf) return 0;
    Bytes b(t);
    int64_t i = pos;
    int64_t n = token(b, i, nested, 0);
    if (nested && *nested) text_setcur(t, i);
    return n;
}

HTEXT pdf_dict_at_cursor(HTEXT t) {
    if (!t || !t->buf) return nullptr;
    Bytes b(t);
    int64_t i = text_getcur(t);
    while (b.at(i) == ' ' || b.at(i) == '\t' || b.at(i) == '\r' || b.at(i) == '\n') i++;
    if (b.at(i) != '<' || b.at(i + 1) != '<') return nullptr;
    return pdf_parse_dict_body(t, i + 2);
}

std::string pdf_dict_value(HTEXT d, const char* key, bool* found) {
    auto ls = lines_of(d);
    int64_t k = find_line(ls, key);
    if (found) *found = k >= 0;
    return k >= 0 ? ls[size_t(k)].value : std::string();
}

HTEXT pdf_dict_nested(HTEXT d, const char* key) {
    bool found = false;
    std::string v = pdf_dict_value(d, key, &found);
    return found ? handle_of(v) : nullptr;
}

const char* pdf_dict_get(HTEXT d, const char* key) {
    if (!d || !d->buf || !key) return nullptr;
    text_movegap(d, -1);
    std::string k = std::string("/") + key + "\t";
    const char* p = d->buf;
    const char* end = p + text_len(d);
    while (p < end) {
        const char* e = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        if (!e) e = end;
        if (size_t(e - p) >= k.size() && memcmp(p, k.data(), k.size()) == 0) return p + k.size();
        p = e + 1;
    }
    return nullptr;
}

int64_t pdf_dict_getint(HTEXT d, const char* key) {
    bool found = false;
    std::string v = pdf_dict_value(d, key, &found);
    if (!found || v.empty() || v[0] == '\t') return 0;
    return strtoll(v.c_str(), nullptr, 10);
}

int pdf_dict_put(HTEXT d, const char* key, int mode, const void* value) {
    if (!d || !key) return 0;
    auto ls = lines_of(d);
    int64_t k = find_line(ls, key);
    std::string v;
    if (value) {
        if (mode == 4) {
            v = std::to_string(*static_cast<const int64_t*>(value));
        } else {
            int64_t n = 0;
            const char* p = text_line(value, &n);
            v.assign(p ? p : "", size_t(n));
            if (mode == 1) v = v.substr(0, v.find_first_of("\t\r\n"));
            else v = v.substr(0, v.find_first_of("\r\n"));
        }
    }
    if (k >= 0) {
        if (HTEXT h = handle_of(ls[size_t(k)].value)) rec_unownhtext(d, h);
        if (!value) ls.erase(ls.begin() + k);
        else ls[size_t(k)].value = v;
    } else {
        if (!value) return 0;
        ls.push_back({std::string("/") + key, v});
    }
    store_lines(d, ls);
    return 1;
}

int pdf_dict_delete(HTEXT d, const char* key) { return pdf_dict_put(d, key, 0, nullptr); }

int pdf_dict_setint(HTEXT d, const char* key, int64_t value) { return pdf_dict_put(d, key, 4, &value); }

int pdf_dict_set(HTEXT d, const char* key, const char* value) { return pdf_dict_put(d, key, 0, value); }

int pdf_dict_set_field(HTEXT d, const char* key, const char* value) { return pdf_dict_put(d, key, 1, value); }

int pdf_dict_put_nested(HTEXT d, const char* key, HTEXT nested) {
    if (!d || !key || !nested || !rec_ownhtext(d, nested)) return 0;
    auto ls = lines_of(d);
    int64_t k = find_line(ls, key);
    std::string v = "\t" + std::to_string(reinterpret_cast<uintptr_t>(nested));
    if (k >= 0) {
        if (HTEXT h = handle_of(ls[size_t(k)].value)) rec_unownhtext(d, h);
        ls[size_t(k)].value = v;
    } else {
        ls.push_back({std::string("/") + key, v});
    }
    store_lines(d, ls);
    return 1;
}

namespace {

std::string written(HTEXT d, bool inl, int depth) {
    std::string s;
    if (depth > kMaxDepth) return s;
    auto ls = lines_of(d);
    auto value = [&](const std::string& v) {
        if (HTEXT h = handle_of(v)) return written(h, true, depth + 1);
        return v;
    };
    if (d->dockind == PDF_KIND_ARRAY) {
        s += "[";
        for (const Line& l : ls) s += value(l.value) + " ";
        s += "]";
        return s;
    }
    s += "<<";
    if (!inl) s += "\n";
    for (const Line& l : ls) {
        if (!l.key.empty() && l.key[0] == '/') s += l.key + " " + value(l.value);
        else s += value(l.value) + " ";
        if (!inl) s += "\n";
    }
    s += ">>";
    if (!inl) s += "\n";
    return s;
}

void flat(HTEXT d, std::string& out, int depth) {
    if (depth > kMaxDepth) return;
    out += d->dockind == PDF_KIND_ARRAY ? "[\n" : "<<\n";
    for (const Line& l : lines_of(d)) {
        out += l.key + "\t";
        if (HTEXT h = handle_of(l.value)) flat(h, out, depth + 1);
        else out += l.value + "\n";
    }
    out += d->dockind == PDF_KIND_ARRAY ? "]\n" : ">>\n";
}

}  // namespace

int64_t pdf_dict_write(HTEXT out, HTEXT d, int inline_form) {
    if (!out || !d) return 0;
    return pdfx::add(out, written(d, inline_form != 0, 0));
}

std::string pdf_dict_flat(HTEXT d) {
    std::string s;
    if (d) flat(d, s, 0);
    return s;
}

// ---- Object utilities ----

int pdf_has_fixed_length(const char* p, const char* end) {
    if (!p || !end || end - p < 20 || memcmp(p, "<</Length ", 10) != 0) return 0;
    for (int k = 10; k < 20; k++)
        if (p[k] < '0' || p[k] > '9') return 0;
    return !(end - p > 20 && p[20] >= '0' && p[20] <= '9');
}

uint32_t pdf_private_stream_id(HTEXT t, uint32_t ext) {
    if (!t) return 0;
    Bytes b(t);
    int64_t i = b.next(b.bol(text_getcur(t)));
    if (i < 0 || !b.starts(i, "<<")) return 0;
    i = b.next(i);
    if (i < 0 || !b.starts(i, "/fn_sys (.")) return 0;
    std::string l = b.line(i).substr(10);
    size_t dot = l.find('.');
    if (dot == std::string::npos || dot == 0) return 0;
    std::string first = l.substr(0, dot), second = l.substr(dot + 1);
    size_t e = second.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    second = second.substr(0, e);
    if (second.empty() || id_oftext(second.c_str()) != ext) return 0;
    if (first.find_first_not_of("0123456789") == std::string::npos) return uint32_t(strtoul(first.c_str(), nullptr, 10));
    return id_oftext(first.c_str());
}

int pdf_cfg_object_filter(HTEXT t, int32_t n, void* user) {
    auto* want = static_cast<uint32_t*>(user);
    if (!want) return 1;
    if (pdf_private_stream_id(t, PDF_EXT_CFG) == *want) {
        if (t->pdf) t->pdf->lookup = n;
        return 0;
    }
    return 1;
}

int pdf_empty_object(HTEXT t) {
    int64_t next = -1;
    int64_t c = pdf_object_at_cursor(t, &next, nullptr);
    if (c < 0) return 0;
    Bytes b(t);
    int64_t body = b.next(c), last = b.prev(next);
    if (body < 0 || last < body || !b.starts(last, "endobj")) return 0;
    if (last > body) pdfx::delete_range(t, body, last);
    text_setcur(t, body);
    pdf_mark_restructured(t);
    return 1;
}

int64_t pdf_line_object_number(HTEXT t) {
    if (!t) return 0;
    Bytes b(t);
    int64_t i = b.bol(text_getcur(t));
    if (b.line_is(i, "xref") && b.at(i + 4) == '\n') return -1;
    int64_t e = 0;
    int64_t n = b.num(i, &e);
    if (n < 0 || !b.starts(e, " 0 obj") || b.at(e + 6) != '\n') return 0;
    return n;
}

int pdf_line_is_endobj(HTEXT t) {
    if (!t) return 0;
    Bytes b(t);
    int64_t i = b.bol(text_getcur(t));
    return b.starts(i, "endobj") && b.at(i + 6) == '\n';
}

int pdf_bytes_left(HTEXT t, int64_t n) { return t && n >= 0 && text_len(t) - text_getcur(t) >= n; }

int pdf_read_u8(HTEXT t, uint8_t* out) {
    if (!pdf_bytes_left(t, 1)) return 0;
    Bytes b(t);
    int64_t i = text_getcur(t);
    if (out) *out = uint8_t(b.at(i));
    text_setcur(t, i + 1);
    return 1;
}

int pdf_read_u16(HTEXT t, uint16_t* out) {
    if (!pdf_bytes_left(t, 2)) return 0;
    Bytes b(t);
    int64_t i = text_getcur(t);
    if (out) *out = uint16_t((b.at(i) << 8) | b.at(i + 1));
    text_setcur(t, i + 2);
    return 1;
}
