#include "pdf/pdfread.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "pdf/pdf.h"
#include "pdf/pdfbytes.h"
#include "pdf/pdfdict.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/window.h"

using pdfx::Bytes;

namespace {

// このPDFファイルの変換には対応しておりません。
constexpr const char kRefused[] =
    "\x82\xB1\x82\xCC\x50\x44\x46\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x95\xCF\x8A\xB7\x82\xC9\x82\xCD\x91\xCE\x89"
    "\x9E\x82\xB5\x82\xC4\x82\xA8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42";

bool is_inuse(const Bytes& b, int64_t i) {
    int64_t n = b.linelen(i);
    if (!b.ten_digits(i)) return false;
    if (n == 18) return b.at(i + 17) == 'n';
    if (n == 19) return b.at(i + 17) == 'n' && b.at(i + 18) == ' ';
    return false;
}

bool delim(int c) {
    return c < 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0' || c == '<' || c == '>' ||
           c == '[' || c == ']' || c == '(' || c == ')' || c == '/' || c == '%';
}

bool blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

// The keyword w at i, standing alone.
bool keyword(const Bytes& b, int64_t i, const char* w) {
    return b.starts(i, w) && delim(b.at(i - 1)) && delim(b.at(i + int64_t(strlen(w))));
}

int64_t skip_blanks(const Bytes& b, int64_t i, int64_t z) {
    while (i < z && blank(b.at(i))) i++;
    return i;
}

// The value of "/Length" in the dictionary bytes [a, z): its number, with *indirect set for
// "N G R"; -1 when there is none.
int64_t length_of(const Bytes& b, int64_t a, int64_t z, bool* indirect) {
    *indirect = false;
    for (int64_t i = a; i < z; i++) {
        if (!b.starts(i, "/Length") || !delim(b.at(i + 7))) continue;
        int64_t k = skip_blanks(b, i + 7, z), e = 0;
        const int64_t v = b.num(k, &e);
        if (v < 0 || e > z) return -1;
        int64_t g = skip_blanks(b, e, z), ge = 0;
        if (g > e && b.num(g, &ge) >= 0 && ge < z) {
            const int64_t r = skip_blanks(b, ge, z);
            if (r > ge && b.at(r) == 'R' && delim(b.at(r + 1))) *indirect = true;
        }
        return v;
    }
    return -1;
}

// The dictionary names the filter: "/Filter /FlateDecode", or that name first in an array.
bool flate(const Bytes& b, int64_t a, int64_t z) {
    for (int64_t i = a; i < z; i++) {
        if (!b.starts(i, "/Filter") || !delim(b.at(i + 7))) continue;
        int64_t k = skip_blanks(b, i + 7, z);
        if (b.at(k) == '[') k = skip_blanks(b, k + 1, z);
        return b.starts(k, "/FlateDecode") && delim(b.at(k + 12));
    }
    return false;
}

// Where the object starting at a ends: after the line break of its "endobj" (after the stream
// data, when it has some), or z when no "endobj" stands before z. Bytes after that are no part
// of this object: an older copy of another one, or anything else a writer left between.
int64_t object_end(const Bytes& b, int64_t a, int64_t z, bool* flate_indirect) {
    *flate_indirect = false;
    int depth = 0;
    for (int64_t i = a; i < z; i++) {
        const int c = b.at(i);
        if (c == '(') {
            depth++;
        } else if (depth > 0) {
            if (c == '\\') i++;
            else if (c == ')') depth--;
        } else if (c == '%') {
            // A comment runs to its line end.
            while (i + 1 < z && b.at(i + 1) != '\r' && b.at(i + 1) != '\n') i++;
        } else if (c == 'e' && keyword(b, i, "endobj")) {
            int64_t e = i + 6;
            if (b.at(e) == '\r') e++;
            if (b.at(e) == '\n') e++;
            return std::min(e, z);
        } else if (c == 's' && keyword(b, i, "stream")) {
            int64_t d = i + 6;
            if (b.at(d) == '\r') d++;
            if (b.at(d) == '\n') d++;
            bool indirect = false;
            const int64_t n = length_of(b, a, i, &indirect);
            *flate_indirect = indirect && flate(b, a, i);
            // A direct length that lands on "endstream" skips data that may hold any bytes;
            // otherwise the first "endstream" after the data start ends it.
            int64_t q = d;
            if (!indirect && n >= 0 && n <= z - d) {
                const int64_t k = skip_blanks(b, d + n, z);
                if (keyword(b, k, "endstream")) q = k;
            }
            while (q < z && !(b.at(q) == 'e' && keyword(b, q, "endstream"))) q++;
            if (q >= z) return z;
            i = q + 8;
        }
    }
    return z;
}

}  // namespace

int pdf_xref_collect(HTEXT t, std::vector<PDFREADENTRY>* list, int section) {
    if (!t || !list) return 0;
    Bytes b(t, true);
    int64_t x = text_getcur(t);
    list->push_back({-1, x, section});
    int64_t n = 0;
    for (int64_t i = b.next(x); i >= 0 && i < b.len; i = b.next(i)) {
        // The dictionary may stand on the keyword's own line ("trailer << ... >>").
        if (b.starts(i, "trailer") && (i + 7 >= b.len || b.isbreak(i + 7) || b.at(i + 7) == ' ' ||
                                       b.at(i + 7) == '\t' || b.at(i + 7) == '<')) {
            text_setcur(t, i + 7);
            return 1;
        }
        int64_t L = b.linelen(i);
        if (L == 18 || L == 19) {
            if (is_inuse(b, i)) {
                int64_t off = b.num(i);
                // An entry that points outside the file or a number no file of this size can
                // hold is skipped.
                if (off >= 0 && off < b.len && n >= 0 && n <= b.len) list->push_back({n, off, section});
            }
            n++;
        } else if (b.digit(i)) {
            n = b.num(i);
        }
    }
    return 0;
}

int pdf_dict_merge(HTEXT merged, HTEXT dict) {
    if (!merged || !dict) return 0;
    text_movegap(dict, -1);
    std::string s(dict->buf ? dict->buf : "", size_t(text_len(dict)));
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) e = s.size();
        std::string l = s.substr(i, e - i);
        i = e + 1;
        size_t tab = l.find('\t');
        if (l.empty() || l[0] != '/' || tab == std::string::npos) continue;
        std::string key = l.substr(1, tab - 1), value = l.substr(tab + 1);
        bool found = false;
        pdf_dict_value(merged, key.c_str(), &found);
        if (found) continue;
        if (HTEXT h = pdf_dict_nested(dict, key.c_str())) pdf_dict_put_nested(merged, key.c_str(), h);
        else pdf_dict_set(merged, key.c_str(), value.c_str());
    }
    return 1;
}

HTEXT pdf_read(HTEXT src) {
    if (!src || !src->buf) return nullptr;
    const uint16_t oldflags = src->lineflags[0];
    src->lineflags[0] |= TLF0_CRMODE;
    const int64_t cur = text_getcur(src);
    auto restore = [&] {
        src->lineflags[0] = oldflags;
        text_setcur(src, std::min(cur, text_len(src)));
    };
    if (!pdf_find_xref(src)) {
        win_trace_show("%s\n", kRefused);
        restore();
        return nullptr;
    }
    std::vector<PDFREADENTRY> list;
    HTEXT merged = text_new();
    if (!merged) {
        restore();
        return nullptr;
    }
    merged->dockind = PDF_KIND_DICT;
    std::set<int64_t> seen;
    Bytes b(src, true);
    for (int section = 0;; section++) {
        seen.insert(text_getcur(src));
        if (!pdf_xref_collect(src, &list, section)) break;
        HTEXT d = pdf_dict_at_cursor(src);
        if (!d) break;
        int64_t prev = pdf_dict_getint(d, "Prev");
        pdf_dict_merge(merged, d);
        text_free(d);
        // A chain that loops or leaves the file ends here.
        if (prev <= 0 || prev >= b.len || seen.count(prev)) break;
        int64_t k = prev;
        while (b.at(k) == ' ' || b.at(k) == '\t') k++;
        if (!b.line_is(k, "xref")) break;
        text_setcur(src, prev);
    }

    std::stable_sort(list.begin(), list.end(), [](const PDFREADENTRY& a, const PDFREADENTRY& c) { return a.offset < c.offset; });
    // The newest section's entry of each number; older definitions are not copied, so the
    // body holds one "obj" line per number.
    std::map<int64_t, size_t> newest;
    for (size_t i = 0; i < list.size(); i++) {
        const PDFREADENTRY& e = list[i];
        if (e.number <= 0) continue;
        auto it = newest.find(e.number);
        if (it == newest.end() || e.section < list[it->second].section) newest[e.number] = i;
    }
    std::string out = "%PDF-1.7\n%\xFF\xFF\xFF\xFF\n%QKPDF: 1.0\n";
    // Object number -> offset in the result.
    std::map<int64_t, int64_t> table;
    for (size_t i = 0; i < list.size(); i++) {
        const PDFREADENTRY& e = list[i];
        if (e.number <= 0 || newest[e.number] != i) continue;
        // The span runs to the next known position (the file's end after the last one) and
        // stops at the object's own end.
        size_t j = i + 1;
        while (j < list.size() && list[j].offset <= e.offset) j++;
        const int64_t a = e.offset;
        bool report = false;
        const int64_t z = object_end(b, a, j < list.size() ? std::min(list[j].offset, b.len) : b.len, &report);
        if (z <= a) continue;
        // A compressed stream whose length is another object's: an inconsistency worth a line.
        if (report) win_trace("%d,%s\n", __LINE__, "pdfread");
        std::string span = b.str(a, z);
        const int m = pdf_match_obj(span.data(), span.data() + span.size());
        if (m > 0) {
            size_t after = size_t(m);
            if (after < span.size()) {
                if (span[after] == '\r' && (after + 1 >= span.size() || span[after + 1] != '\n')) span[after] = '\n';
                else if (span[after] != '\n') span.insert(after, "\n");
            }
        }
        if (!span.empty() && span.back() == '\r') span.back() = '\n';
        // The next object starts on a line of its own.
        if (!span.empty() && span.back() != '\n') span += '\n';
        table[e.number] = int64_t(out.size());
        out += span;
    }
    int64_t h = table.empty() ? 0 : table.rbegin()->first;
    int64_t xref = int64_t(out.size());
    out += "xref\n0 " + std::to_string(h + 1) + "\n";
    auto it = table.begin();
    for (int64_t n = 0; n <= h; n++) {
        if (it != table.end() && it->first == n) {
            out += pdfx::num10(it->second) + " 00000 n\r\n";
            ++it;
        } else {
            out += "0000000000 65535 f\r\n";
        }
    }
    out += "trailer\n";
    pdf_dict_delete(merged, "Prev");
    pdf_dict_setint(merged, "Size", h + 1);
    HTEXT tr = pdf_buf_new();
    pdf_dict_write(tr, merged, 0);
    text_movegap(tr, -1);
    out.append(tr->buf ? tr->buf : "", size_t(text_len(tr)));
    text_free(tr);
    text_free(merged);
    out += "startxref\n" + pdfx::num10(xref) + "\n%%EOF\n";
    restore();

    HTEXT r = pdf_buf_new_lf();
    if (!r) return nullptr;
    text_setcur(r, 0);
    for (size_t at = 0; at < out.size();) {
        size_t n = std::min<size_t>(out.size() - at, 1u << 26);
        if (text_insert(r, out.data() + at, TI_BYTES | uint32_t(n)) != int64_t(n)) {
            text_free(r);
            return nullptr;
        }
        text_skip(r, int64_t(n));
        at += n;
    }
    text_setcur(r, 0);
    return r;
}
