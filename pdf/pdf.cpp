#include "pdf/pdf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/code.h"
#include "base/datetime.h"
#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "frame/sidepane.h"
#include "pdf/pdfbytes.h"
#include "pdf/pdfdict.h"
#include "pdf/pdffont.h"
#include "pdf/pdfwrite.h"
#include "pdf/pdfstr.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/undo.h"
#include "view/dizaro.h"
#include "ui/window.h"
#include "view/redraw.h"
#include "view/viewapply.h"

using pdfx::Bytes;

namespace pdfx {

int64_t add(HTEXT t, const std::string& s) {
    if (s.empty()) return 0;
    int64_t n = text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_skip(t, n);
    return n;
}

int64_t insert_at(HTEXT t, int64_t pos, const std::string& s) {
    if (!text_setcur(t, pos)) return 0;
    return add(t, s);
}

int64_t delete_range(HTEXT t, int64_t a, int64_t b) {
    if (b <= a || !text_setcur(t, a)) return 0;
    int64_t n = text_delete(t, b - a);
    text_setcur(t, a);
    return n;
}

}  // namespace pdfx

namespace {

constexpr const char kHead1[] = "%PDF-1.7\n";
constexpr const char kHead2[] = "%\xFF\xFF\xFF\xFF\n";
constexpr const char kHead3[] = "%QKPDF: 1.0\n";
constexpr uint32_t kSourceId = 29091963;

PDFDOC* doc_of(HTEXT t) { return t ? t->pdf : nullptr; }

// Walks the entry lines after the "xref" line at x up to "trailer"; f(line, number, kind)
// returns false to stop. Subsection headers set the number.
template <class F>
void walk_entries(const Bytes& b, int64_t x, F f) {
    int64_t n = 0;
    for (int64_t i = b.next(x); i >= 0 && i < b.len; i = b.next(i)) {
        if (b.line_is(i, "trailer")) break;
        if (char k = pdfx::entry_kind(b, i)) {
            if (!f(i, n, k)) return;
            n++;
        } else if (b.digit(i)) {
            n = b.num(i);
        }
    }
}

// The in-use entry's offset when it points inside the objects part, else -1.
int64_t entry_offset(const Bytes& b, int64_t line, int64_t xref) {
    int64_t e = b.num(line);
    return e >= 0 && e < xref ? e : -1;
}

bool word_end(const Bytes& b, int64_t i) {
    int c = b.at(i);
    return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

int index_object(HTEXT t, int32_t n, void*) {
    PDFDOC* d = doc_of(t);
    Bytes b(t);
    int64_t i = b.next(text_getcur(t));
    if (i < 0 || !b.starts(i, "<<")) return 1;
    i = b.next(i);
    if (i < 0) return 1;
    if (b.starts(i, "/fn_sys (.main.txt") && word_end(b, i + 18)) {
        d->maintext = n;
        d->maincode = 0;
        int64_t k = b.next(i);
        if (k >= 0 && b.starts(k, "/Type/EmbeddedFile")) {
            std::string l = b.line(k);
            std::string low = l;
            for (char& c : low) c = char(tolower(static_cast<unsigned char>(c)));
            size_t at = low.find("text/plain/");
            if (at != std::string::npos) d->maincode = int32_t(id_oftext(l.c_str() + at + 11));
        }
    } else if (b.starts(i, "/fn_sys (.") && b.digit(i + 10)) {
        int64_t slot = b.num(i + 10);
        int64_t k = slot - int64_t(PDF_FONT_BASE);
        if ((k >= 0 && k <= 8) || (k >= 20 && k <= 25)) d->fonts[k] = uint32_t(n);
    } else if (b.starts(i, "/Type/Catalog") && word_end(b, i + 13)) {
        if (n == 1) d->catalog = 1;
    } else if (b.starts(i, "/Type/Pages") && word_end(b, i + 11)) {
        d->pages = uint32_t(n);
    }
    return 1;
}

// The object start q's containing object and the next start among the in-use entries.
struct Around {
    int64_t start = -1, next = -1, entry = -1;
    int32_t number = 0;
};

Around around(HTEXT t, int64_t q) {
    Around r;
    PDFDOC* d = doc_of(t);
    if (!d) return r;
    Bytes b(t);
    int64_t x = int64_t(d->xref);
    walk_entries(b, x, [&](int64_t line, int64_t n, char k) {
        if (k != 'n') return true;
        int64_t e = entry_offset(b, line, x);
        if (e < 0) return true;
        if (e <= q && e > r.start) {
            r.start = e;
            r.entry = line;
            r.number = int32_t(n);
        } else if (e > q && (r.next < 0 || e < r.next)) {
            r.next = e;
        }
        return true;
    });
    if (r.next < 0) r.next = x;
    return r;
}

void view_follow(HTEXT t) {
    if (t && t->view) caret_from_text(t->view, 0);
}

}  // namespace

// ---- Work buffers ----

HTEXT pdf_buf_new() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    text_reset(t, 512000, 1024000);
    text_setrecsize(t, 1);
    return t;
}

HTEXT pdf_buf_new_lf() {
    HTEXT t = pdf_buf_new();
    if (t) t->lfmode = 1;
    return t;
}

HTEXT pdf_text_new_lf() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    text_reset(t, 512000, 1024000);
    t->lfmode = 1;
    return t;
}

// ---- Finding the table and the header ----

namespace {

// The start of the number line under "startxref" when the text ends with "startxref", the
// number and "%%EOF" (one line break after it at most), else -1.
int64_t startxref_number(const Bytes& b) {
    if (b.len == 0) return -1;
    int64_t i = b.bol(b.len);
    if (i == b.len) {
        // The text ends with a line break: the last line is the one before it.
        i = b.prev(b.len);
        if (i < 0 || !b.line_is(i, "%%EOF")) return -1;
    } else if (!b.starts(i, "%%EOF")) {
        i = b.prev(i);
        if (i < 0 || !b.line_is(i, "%%EOF")) return -1;
    }
    i = b.prev(i);
    if (i < 0 || !b.digit(i)) return -1;
    const int64_t k = b.prev(i);
    return k >= 0 && b.line_is(k, "startxref") ? i : -1;
}

}  // namespace

int pdf_find_xref(HTEXT t) {
    if (!t || !t->buf) return 0;
    Bytes b(t, (t->lineflags[0] & TLF0_CRMODE) != 0);
    const int64_t i = startxref_number(b);
    const int64_t x = i >= 0 ? b.num(i) : -1;
    if (x < 0 || x >= b.prev(i)) return 0;
    int64_t k = x;
    while (b.at(k) == ' ' || b.at(k) == '\t') k++;
    if (!b.line_is(k, "xref")) return 0;
    // The table position must be a line start: a position inside a line is no table.
    if (b.bol(x) != x) return 0;
    text_setcur(t, x);
    return 1;
}

int pdf_has_own_header(HTEXT t) {
    if (!t) return 0;
    Bytes b(t);
    int64_t i = 0;
    for (const char* h : {kHead1, kHead2, kHead3}) {
        if (!b.starts(i, h)) return 0;
        i += int64_t(strlen(h));
    }
    return 1;
}

int64_t pdf_write_header(HTEXT t) {
    return pdfx::add(t, std::string(kHead1) + kHead2 + kHead3);
}

// ---- Attaching ----

int pdf_attach(HTEXT t, int with_fonts) {
    if (!t) return 0;
    pdf_detach(t);
    if (t->lfmode == 0) return 0;
    auto* d = static_cast<PDFDOC*>(calloc(1, sizeof(PDFDOC)));
    if (!d) return 0;
    if (!pdf_find_xref(t)) {
        free(d);
        return 0;
    }
    d->xref = uint64_t(text_getcur(t));
    d->flags = pdf_has_own_header(t) ? 1 : 0;
    t->pdf = d;
    t->pdfmode = d->flags & 1;
    pdf_foreach_object(t, index_object, nullptr);
    if (with_fonts || d->maintext) pdf_ensure_fonts(t, 0);
    return 1;
}

HTEXT pdf_detach(HTEXT t) {
    if (!t) return t;
    if (PDFDOC* d = doc_of(t)) {
        text_free(d->pagelist);
        text_free(d->syscache);
        text_free(d->scratch);
        text_free(d->content);
        text_free(d->pageimages);
        pdf_font_metrics_free(d);
        free(d);
    }
    t->pdf = nullptr;
    t->pdfmode = 0;
    return t;
}

int pdf_has_main_text(HTEXT t) {
    PDFDOC* d = doc_of(t);
    return d && d->maintext != 0;
}

uint32_t pdf_variant(HTEXT t) {
    PDFDOC* d = doc_of(t);
    return d && d->sectstart ? uint32_t(d->sectkind) : 0;
}

int pdf_edit_region(HTEXT t, uint64_t* start, uint64_t* end) {
    PDFDOC* d = doc_of(t);
    if (!d || !d->sectstart) return 0;
    if (start) *start = d->sectstart;
    if (end) *end = d->sectend;
    return 1;
}

// ---- The object walk ----

int pdf_foreach_object(HTEXT t, PDFOBJPROC proc, void* user) {
    PDFDOC* d = doc_of(t);
    if (!d || !proc) return 0;
    const uint32_t restricted = t->restricted;
    t->restricted = 0;
    Bytes b(t);
    int64_t x = int64_t(d->xref);
    int64_t n = 0;
    for (int64_t i = b.next(x); i >= 0 && i < b.len; i = b.next(i)) {
        if (b.line_is(i, "trailer")) break;
        if (char k = pdfx::entry_kind(b, i)) {
            int64_t e = k == 'n' ? entry_offset(b, i, x) : -1;
            if (e >= 0) {
                text_setcur(t, e);
                int64_t here = i;
                if (!proc(t, int32_t(n), user)) break;
                // The callback may edit the text: the walk goes on from the same entry line
                // as the table moved with it.
                Bytes nb(t);
                int64_t shift = int64_t(d->xref) - x;
                x = int64_t(d->xref);
                i = here + shift;
                b = nb;
            }
            n++;
        } else if (b.digit(i)) {
            n = b.num(i);
        }
    }
    t->restricted = restricted;
    return 1;
}

// ---- The edit tracker ----

void pdf_track_edit(HTEXT t, int64_t p, int64_t n, int is_delete) {
    PDFDOC* d = doc_of(t);
    if (!d || n <= 0) return;
    Bytes b(t);
    const int64_t pos = text_logpos(t, p);
    if (pos < 0) return;
    if (d->sectstart) {
        uint64_t s = d->sectstart, e = d->sectend, up = uint64_t(pos), un = uint64_t(n);
        if (is_delete) {
            if (up < s) {
                // A deletion reaching into the range cuts its start back to the deletion point.
                uint64_t cut = std::min(un, s - up);
                s -= cut;
                e = e >= un ? e - un : up;
                if (e < s) e = s;
            } else if (up < e) {
                e = up + un <= e ? e - un : up;
            }
        } else {
            if (up < s) s += un, e += un;
            else if (up <= e) e += un;
        }
        d->sectstart = s;
        d->sectend = e;
    }
    int64_t x = int64_t(d->xref);
    if (pos > x) return;
    if (is_delete) x = pos + n > x ? pos : x - n;
    else x += n;
    d->xref = uint64_t(x);

    int64_t next = -1, owner = -1;
    walk_entries(b, x, [&](int64_t line, int64_t, char k) {
        if (k != 'n') return true;
        int64_t e = b.num(line);
        int64_t ne = e;
        if (!is_delete && pos <= e) ne = e + n;
        else if (is_delete && e > pos) ne = e >= pos + n ? e - n : pos;
        if (ne != e) {
            b.put10(line, ne);
            if (next < 0 || ne < next) next = ne;
        } else if (e < x && e > owner && (is_delete ? e <= pos : e < pos)) {
            owner = e;
        }
        return true;
    });
    if (next < 0) next = x;

    if (owner >= 0) {
        int64_t data = pdf_stream_data(t, owner);
        if (data >= 0 && pos >= data) {
            int64_t eo = b.prev(next);
            int64_t es = eo >= 0 ? b.prev(eo) : -1;
            if (es >= data && b.line_is(eo, "endobj") && b.line_is(es, "endstream")) {
                int64_t head = b.digit(owner) ? b.next(owner) : owner;
                if (head >= 0 && b.starts(head, "<</Length ") && b.ten_digits(head + 10)) b.put10(head + 10, es - data);
            }
        }
    }

    // The number keeps its width (leading zeros are allowed): the tracker runs inside an edit and
    // cannot move the bytes behind it.
    const int64_t tail = startxref_number(b);
    const int64_t width = tail >= 0 ? b.linelen(tail) : 0;
    bool digits = width > 0 && width <= 18;
    for (int64_t k = 0; digits && k < width; k++) digits = b.digit(tail + k);
    if (digits) {
        int64_t room = 1;
        for (int64_t k = 0; k < width && room <= x; k++) room *= 10;
        if (x < room)
            for (int64_t k = width - 1, v = x; k >= 0; k--, v /= 10) b.put(tail + k, char('0' + v % 10));
    }
}

// ---- Objects ----

int64_t pdf_stream_data(HTEXT t, int64_t obj) {
    if (!t || obj < 0) return -1;
    Bytes b(t);
    int64_t i = obj;
    if (b.digit(i)) i = b.next(i);
    if (i < 0 || !b.starts(i, "<</Length ") || !b.ten_digits(i + 10) || b.digit(i + 20)) return -1;
    int64_t q = i + 20, from = q;
    int depth = 1;
    while (depth > 0) {
        if (q - from > 5120 || q >= b.len) return -1;
        if (b.at(q) == '<' && b.at(q + 1) == '<') depth++, q += 2;
        else if (b.at(q) == '>' && b.at(q + 1) == '>') depth--, q += 2;
        else q++;
    }
    if (!b.isbreak(q)) return -1;
    int64_t s = b.next(q);
    if (s < 0 || !b.line_is(s, "stream")) return -1;
    return b.next(s);
}

int pdf_goto_object(HTEXT t, int32_t n, int flags) {
    PDFDOC* d = doc_of(t);
    if (!d || n < 0) return 0;
    Bytes b(t);
    int64_t x = int64_t(d->xref);
    int64_t c = -1;
    walk_entries(b, x, [&](int64_t line, int64_t k, char kind) {
        if (kind == 'n' && k == n) c = entry_offset(b, line, x);
        return c < 0;
    });
    if (c < 0) return 0;
    Around a = around(t, c);
    int64_t body = b.next(c);
    if (body < 0) return 0;
    text_setcur(t, body);
    if ((flags & 1) && a.next > body) {
        int64_t last = b.prev(a.next);
        if (last > body) pdfx::delete_range(t, body, last);
        text_setcur(t, body);
    }
    return 1;
}

int64_t pdf_object_at_cursor(HTEXT t, int64_t* next, int64_t* entry) {
    PDFDOC* d = doc_of(t);
    if (!d) return -1;
    int64_t q = text_getcur(t);
    if (q >= int64_t(d->xref)) return -1;
    Around a = around(t, q);
    if (next) *next = a.next;
    if (entry) *entry = a.entry;
    return a.start;
}

void pdf_mark_restructured(HTEXT t) {
    if (!t) return;
    if (t->undo) undo_reset(t);
    if (t->partwin) t->partwin->state = PW_RESTRUCTURED;
}

int32_t pdf_new_object(HTEXT t) {
    PDFDOC* d = doc_of(t);
    if (!d) return 0;
    Bytes b(t);
    const int64_t x0 = int64_t(d->xref);
    int64_t reuse = -1, k = 0;
    walk_entries(b, x0, [&](int64_t line, int64_t, char kind) {
        if (kind == 'f' && b.num(line + 11) == 0 && b.num(line) > 0 && b.num(line) < (1LL << 31)) {
            reuse = line;
            k = b.num(line);
            return false;
        }
        return true;
    });
    if (reuse >= 0) {
        std::string obj = std::to_string(k) + " 0 obj\nendobj\n";
        int64_t added = pdfx::insert_at(t, x0, obj);
        if (added != int64_t(obj.size())) return 0;
        Bytes nb(t);
        nb.put10(reuse + added, x0);
        nb.put(reuse + added + 17, 'n');
        // After the header line by its length: a line move follows the text's own line ends,
        // which a converted text may not keep as LF.
        text_setcur(t, x0 + int64_t(obj.find('\n') + 1));
        pdf_mark_restructured(t);
        return int32_t(k);
    }

    // Growth: the new number is the trailer's "/Size".
    int64_t tr = -1;
    for (int64_t i = b.next(x0); i >= 0; i = b.next(i))
        if (b.line_is(i, "trailer")) {
            tr = i;
            break;
        }
    if (tr < 0) return 0;
    int64_t ds = b.next(tr);
    if (ds < 0 || !text_setcur(t, ds)) return 0;
    HTEXT dict = pdf_dict_at_cursor(t);
    if (!dict) return 0;
    int64_t de = text_getcur(t);
    int64_t s = pdf_dict_getint(dict, "Size");
    if (s <= 0 || s >= (1LL << 31) - 1) {
        text_free(dict);
        return 0;
    }
    // The new object goes in first: the entry then holds its start, which no later move shifts.
    std::string obj = std::to_string(s) + " 0 obj\nendobj\n";
    int64_t added = pdfx::insert_at(t, x0, obj);
    if (added != int64_t(obj.size())) {
        text_free(dict);
        return 0;
    }
    tr += added, ds += added, de += added;
    pdf_dict_setint(dict, "Size", s + 1);
    pdfx::delete_range(t, ds, de);
    HTEXT out = pdf_buf_new();
    pdf_dict_write(out, dict, 0);
    text_setcur(t, ds);
    text_insert(t, out, TI_WHOLE);
    text_free(out);
    text_free(dict);

    Bytes nb(t);
    int64_t last = -1;
    for (int64_t i = nb.next(int64_t(d->xref)); i >= 0 && i < tr; i = nb.next(i))
        if (!pdfx::entry_kind(nb, i)) last = i;
    std::string entry = pdfx::num10(x0) + " 00000 n\r\n";
    int64_t cnt_end = -1;
    int64_t first = last >= 0 ? nb.num(last, &cnt_end) : -1;
    int64_t count = first >= 0 && nb.at(cnt_end) == ' ' ? nb.num(cnt_end + 1) : -1;
    if (first >= 0 && count >= 0 && first + count == s) {
        pdfx::delete_range(t, last, nb.eol(last));
        pdfx::insert_at(t, last, std::to_string(first) + " " + std::to_string(count + 1));
        Bytes b3(t);
        for (int64_t i = b3.next(int64_t(d->xref)); i >= 0; i = b3.next(i))
            if (b3.line_is(i, "trailer")) {
                tr = i;
                break;
            }
        pdfx::insert_at(t, tr, entry);
    } else {
        pdfx::insert_at(t, tr, std::to_string(s) + " 1\n" + entry);
    }
    text_setcur(t, x0 + int64_t(obj.find('\n') + 1));
    pdf_mark_restructured(t);
    return int32_t(s);
}

int64_t pdf_delete_object(HTEXT t) {
    PDFDOC* d = doc_of(t);
    if (!d) return 0;
    int64_t next = -1, entry = -1;
    int64_t c = pdf_object_at_cursor(t, &next, &entry);
    if (c < 0 || entry < 0 || next <= c) return 0;
    Bytes b(t);
    int64_t k = b.num(c);
    if (k < 0) return 0;
    int64_t n = pdfx::delete_range(t, c, next);
    if (n <= 0) return 0;
    Bytes nb(t);
    int64_t line = entry - n;
    if (pdfx::entry_kind(nb, line)) {
        nb.put10(line, k);
        nb.put(line + 17, 'f');
    }
    text_setcur(t, c);
    pdf_mark_restructured(t);
    return n;
}

int pdf_ensure_fonts(HTEXT t, int refresh) {
    PDFDOC* d = doc_of(t);
    if (!d) return 0;
    for (int k = 0; k < PDF_FONT_SLOTS; k++) {
        uint32_t slot = PDF_FONT_BASE + uint32_t(k);
        if (!d->fonts[k]) {
            d->fonts[k] = uint32_t(pdf_write_fonts(t, slot));
        } else if (refresh && pdf_goto_object(t, int32_t(d->fonts[k]), 1)) {
            if (int32_t n = pdf_write_fonts(t, slot)) d->fonts[k] = uint32_t(n);
        }
    }
    return 1;
}

int pdf_toggle_section(HTEXT t, int flags) {
    PDFDOC* d = doc_of(t);
    if (!d) return 0;
    const bool quiet = flags & 1;
    HVIEW v = quiet ? nullptr : t->view;
    const int64_t cur = text_getcur(t);
    int32_t row = 0;
    if (v) {
        view_lock_redraw(v, VLR_BEGIN);
        row = caret_row(v);
    }
    if (!d->sectstart || quiet) {
        int64_t next = -1;
        int64_t c = pdf_object_at_cursor(t, &next, nullptr);
        if (c < 0) {
            if (v) view_lock_redraw(v, VLR_END);
            return 0;
        }
        Bytes b(t);
        int64_t s = c, e = next;
        int64_t data = pdf_stream_data(t, c);
        if (data >= 0) {
            s = data;
            int64_t eo = b.prev(next);
            int64_t es = eo >= 0 ? b.prev(eo) : -1;
            if (es >= data && b.line_is(eo, "endobj") && b.line_is(es, "endstream")) {
                // The stream's own line break stays outside: typing at the end of the range
                // must never join the "endstream" line.
                e = es;
                if (e > s && b.at(e - 1) == '\n') e--;
            }
        }
        d->sectstart = uint64_t(s);
        d->sectend = uint64_t(std::max(s, e));
        text_setcur(t, s);
        t->textheader = b.starts(s, "text-header:") ? 1 : 0;
    } else {
        d->sectstart = d->sectend = 0;
        t->textheader = 0;
    }
    // A view shows and edits the open section only: the text's range is the section's.
    if (v) pdf_restrict_to_section(t);
    if (!v) return 1;
    view_reload(v);
    // The cursor comes back where it was: inside the range just opened (else its start), or
    // anywhere once the range is closed.
    if (!d->sectstart || (uint64_t(cur) >= d->sectstart && uint64_t(cur) <= d->sectend)) text_setcur(t, cur);
    caret_from_text(v, 0);
    if (HVIEW pane = outline_find_pane(v); pane && pane != v) {
        view_reload(pane);
        caret_from_text(pane, 0);
    }
    caret_set_row(v, row);
    view_lock_redraw(v, VLR_END);
    return 1;
}

// ---- The skeleton and copies ----

int pdf_new_skeleton(HTEXT t, HTEXT source) {
    if (!t) return 0;
    pdf_detach(t);
    int64_t srclen = source ? text_len(source) : 0;
    uint64_t init = source ? uint64_t(std::max<int64_t>(2 * srclen, 8192)) : 1048576;
    text_clear(t);
    text_reset(t, uint32_t(std::min<uint64_t>(init, 0x7FFFFFFF)), 1048576);
    text_setcur(t, 0);
    std::string s = std::string(kHead1) + kHead2 + kHead3;
    if (source && source->filename) {
        char name[16];
        id_name(kSourceId, name);
        for (char* c = name; *c; c++) *c = char(toupper(static_cast<unsigned char>(*c)));
        const char* base = strrchr(source->filename, '/');
        s += std::string("%") + name + ": " + (base ? base + 1 : source->filename) + "\n";
    }
    int64_t o1 = int64_t(s.size());
    s += "1 0 obj\nendobj\n";
    int64_t p = int64_t(s.size());
    s += "xref\n0 2\n0000000000 65535 f\r\n" + pdfx::num10(o1) + " 00000 n\r\n";
    s += "trailer\n<<\n/Size 2\n/Root 1 0 R\n>>\nstartxref\n" + pdfx::num10(p) + "\n%%EOF\n";
    if (pdfx::add(t, s) != int64_t(s.size())) return 0;
    if (!pdf_attach(t, 1)) return 0;
    PDFDOC* d = doc_of(t);
    d->catalog = 1;
    int32_t pages = pdf_new_object(t);
    if (!pages) return 0;
    d->pages = uint32_t(pages);
    pdfx::add(t, "<<\n/Type/Pages\n>>\n");
    if (!pdf_goto_object(t, 1, 0)) return 0;
    pdfx::add(t, "<<\n/Type/Catalog\n/Pages " + std::to_string(pages) + " 0 R\n>>\n");
    pdf_ensure_fonts(t, 0);
    if (!source) {
        int32_t m = pdf_new_object(t);
        if (!m) return 0;
        d->maintext = m;
        d->maincode = int32_t(CODE_SJISEX);
        pdf_write_section_stream(t, 0, PDF_SECT_MAIN, CODE_SJISEX);
    }
    pdf_mark_restructured(t);
    return 1;
}

HTEXT pdf_text_copy(HTEXT t) {
    if (!t) return nullptr;
    HTEXT c = text_newbigdoc();
    if (!c) return nullptr;
    const uint32_t restricted = t->restricted;
    t->restricted = 0;
    text_setcur(c, 0);
    text_insert(c, t, TI_WHOLE);
    t->restricted = restricted;
    if (PDFDOC* d = doc_of(t)) {
        auto* n = static_cast<PDFDOC*>(calloc(1, sizeof(PDFDOC)));
        if (n) {
            memcpy(n, d, offsetof(PDFDOC, flags) + sizeof d->flags);
            c->pdf = n;
            c->pdfmode = t->pdfmode;
        }
    }
    if (t->filename) c->filename = strdup(t->filename);
    c->hasname = t->hasname;
    c->textheader = t->textheader;
    c->lfmode = t->lfmode;
    c->newline = t->newline;
    c->restricted = t->restricted;
    c->rangefromtop = t->rangefromtop;
    c->dockind = t->dockind;
    c->code = t->code;
    text_setcur(c, 0);
    return c;
}

// ---- Line and number forms ----

char* pdf_putnum10(char* buf, int32_t value) {
    if (!buf) return nullptr;
    int n = snprintf(buf, 16, "%010d", value);
    return buf + n;
}

namespace {

// Digits, blanks, digits, blanks and the word, not followed by a letter or digit: the length
// through the word, else 0. A reference may break its line between the numbers.
int match_numbers_word(const char* p, const char* end, const char* word, bool breaks) {
    if (!p || !end) return 0;
    const char* q = p;
    auto digits = [&] {
        const char* s = q;
        while (q < end && *q >= '0' && *q <= '9') q++;
        return q > s;
    };
    auto blanks = [&] {
        const char* s = q;
        while (q < end && (*q == ' ' || (breaks && (*q == '\r' || *q == '\n' || *q == '\t')))) q++;
        return q > s;
    };
    if (!digits() || !blanks() || !digits() || !blanks()) return 0;
    const size_t n = strlen(word);
    if (size_t(end - q) < n || memcmp(q, word, n) != 0) return 0;
    q += n;
    if (q < end && ((*q >= '0' && *q <= '9') || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z'))) return 0;
    return int(q - p);
}

}  // namespace

int pdf_match_obj(const char* p, const char* end) { return match_numbers_word(p, end, "obj", false); }

int pdf_match_ref(const char* p, const char* end) { return match_numbers_word(p, end, "R", true); }

int64_t pdf_xref_entry_offset(HTEXT t) {
    if (!t || !t->buf) return -1;
    Bytes b(t);
    int64_t i = b.bol(text_getcur(t));
    if (pdfx::entry_kind(b, i) != 'n' || b.at(i + 18) != '\r') return -1;
    return b.num(i);
}

char* pdf_put_offset(char* p, int64_t n) {
    if (!p) return nullptr;
    std::string s = pdfx::num10(n);
    memcpy(p, s.data(), 10);
    return p + 10;
}

int pdf_add_offset(HTEXT t, int64_t n) { return int(pdfx::add(t, pdfx::num10(n).substr(0, 10))); }

int pdf_line_is(const char* p, const char* end, const char* word) {
    if (!p || !word || !end) return 0;
    size_t n = strlen(word);
    if (size_t(end - p) <= n || memcmp(p, word, n) != 0) return 0;
    return p[n] == '\r' || p[n] == '\n' ? int(n) : 0;
}

int pdf_cur_line_is(HTEXT t, const char* word) {
    if (!t || !word) return 0;
    Bytes b(t);
    return b.line_is(text_getcur(t), word) ? int(strlen(word)) : 0;
}

int pdf_line_is_word(HTEXT t, const char* word) {
    if (!t || !word) return 0;
    Bytes b(t);
    int64_t i = b.bol(text_getcur(t));
    while (b.at(i) == ' ' || b.at(i) == '\t') i++;
    return b.line_is(i, word) ? 1 : 0;
}

// ---- Object commands ----

void pdf_restrict_to_section(HTEXT t) {
    PDFDOC* d = doc_of(t);
    if (!d) return;
    t->restricted = d->sectstart ? 1 : 0;
    t->rangefromtop = t->rangefromsaved = 0;
}

int pdf_object_command(HVIEW v, uint32_t id) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    caret_to_text(v);
    if (id == 309119509) {
        PDFDOC* d = doc_of(t);
        if (!d) return 0;
        d->sectobj = 0;
        d->sectkind = 0;
        return pdf_toggle_section(t, 0);
    }
    // The other commands work on the whole file, whatever section the view shows.
    struct Whole {
        HTEXT t;
        uint32_t was;
        ~Whole() { t->restricted = was; }
    } whole{t, t->restricted};
    t->restricted = 0;
    switch (id) {
    case 8610066: return pdf_edit_string_dialog(v);
    case 194906110: return pdf_view_char_review(v);
    case 910819876:
        if (pdf_new_object(t)) view_follow(t);
        return 0;
    case 910822753: {
        int64_t next = -1;
        int64_t c = pdf_object_at_cursor(t, &next, nullptr);
        if (c < 0) return 0;
        Bytes b(t);
        int64_t body = b.next(c), last = b.prev(next);
        if (body >= 0 && last >= body && b.line_is(last, "endobj")) {
            if (last > body) pdfx::delete_range(t, body, last);
            pdf_mark_restructured(t);
            text_setcur(t, body);
            view_follow(t);
        }
        return 0;
    }
    case 910823808:
        if (pdf_delete_object(t)) view_follow(t);
        return 0;
    default: return 0;
    }
}

// ---- File ids ----

uint32_t fidgen_file(const char* native, const SYSTEMTIME* now) {
    if (!native || !now) return 0;
    uint32_t b = uint32_t(now->wMonth) * 31 + now->wDay - 32;
    uint32_t q = (uint32_t(now->wHour) * 60 + now->wMinute) / 15;
    uint32_t y = now->wYear % 100;
    uint32_t base = b * 10000000u + q * 100000u + y * 1000u;
    HTEXT rec = text_new();
    if (!rec) return 0;
    if (FILE* f = fopen(native, "rb")) {
        std::string all;
        char chunk[4096];
        size_t n;
        while (all.size() < (1u << 20) && (n = fread(chunk, 1, sizeof chunk, f)) > 0) all.append(chunk, n);
        fclose(f);
        if (!all.empty()) text_insert(rec, all.data(), TI_BYTES | uint32_t(all.size()));
    }
    uint32_t result = 0;
    if (uint32_t(rec_getint(rec, 95297)) == base) {
        int32_t c = rec_getint(rec, 1158106944) + 1;
        if (c >= 1000) {
            win_trace("%s", "fidgen:syserr\n");
            text_free(rec);
            return 0;
        }
        rec_setint(rec, 1158106944, c);
        result = base + uint32_t(c);
    } else {
        rec_setint(rec, 95297, int32_t(base));
        rec_setint(rec, 1158106944, 0);
        result = base;
    }
    text_movegap(rec, -1);
    const int64_t len = text_len(rec);
    FILE* f = fopen(native, "wb");
    bool ok = f && (len == 0 || fwrite(rec->buf, 1, size_t(len), f) == size_t(len));
    if (f && fclose(f) != 0) ok = false;
    text_free(rec);
    return ok ? result : 0;
}

uint32_t fidgen() {
    SYSTEMTIME st{};
    if (!GetLocalTime(&st)) return 0;
    char* path = text_nativepath("qk://fid.cfg");
    if (!path) return 0;
    uint32_t r = fidgen_file(path, &st);
    free(path);
    return r;
}
