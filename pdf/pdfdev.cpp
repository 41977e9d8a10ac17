#include "pdf/pdfdev.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/mem.h"
#include "text/recfield.h"
#include "draw/drawprim.h"
#include "host/wnd.h"
#include "pdf/pdf.h"
#include "pdf/pdfexport.h"
#include "pdf/pdfpage.h"
#include "pdf/pdfwrite.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/mtimer.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"

namespace {

constexpr int64_t kDpi = 8640;
constexpr int32_t kGothic = 20, kMincho = 21;
constexpr uint32_t kStyleChild = 0x40000000u;

int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

PDFDEV* dev_of(HTEXT t) { return t ? static_cast<PDFDEV*>(t->procdata) : nullptr; }

PDFDOC* doc_of(PDFDEV* d) {
    HTEXT doc = d && d->view ? d->view->exportdoc : nullptr;
    return doc ? doc->pdf : nullptr;
}

void set_family(PDFDEV* d, int32_t n) { d->font.pdfids[0] = d->font.pdfids[1] = PDF_FONT_BASE + uint32_t(n); }

// A page side: never negative, and small enough that the page arithmetic (a width less a
// height less an em) stays inside 32 bits.
int32_t page_len(int64_t tenths) { return std::clamp(pdf_dev_in(tenths), 0, 1 << 28); }

void set_size(PDFDEV* d, int32_t tenths) { d->font.size = d->font.reqsize = tenths; }

void set_page(PDFDEV* d, int32_t w, int32_t h) {
    d->view->rd.paperw = w;
    d->view->rd.paperh = h;
    d->winwidth = h;
}

// What vertical writing mirrors against: the page while the view draws for output (the text
// writer mirrors the same way), else the window width.
int32_t mirror(PDFDEV* d, int32_t y) {
    HVIEW v = d->view;
    if (v->pdfdc && v->rd.paperw > 0) return draw_flip_x(v, y);
    return clamp32(int64_t(d->winwidth) - y);
}

// Between begin and finish the view draws for output: columns of vertical writing are placed
// from the page's right edge.
void begin(PDFDEV* d) {
    pdf_export_begin(d->view, nullptr);
    d->view->pdfdc = d->view->exportdoc;
}

intptr_t finish(PDFDEV* d, HTEXT options) {
    intptr_t r = pdf_finish_doc(d->view, options);
    d->view->pdfdc = nullptr;
    return r;
}

int64_t draw_line(PDFDEV* d) {
    PDFDOC* p = doc_of(d);
    if (!p || !p->content) return 1;
    const int32_t h = d->view->rd.paperh;
    int32_t x1, y1, x2, y2;
    if (d->view->vertical) {
        x1 = mirror(d, d->peny), y1 = clamp32(int64_t(h) - d->penx);
        x2 = mirror(d, d->endy), y2 = clamp32(int64_t(h) - d->endx);
    } else {
        x1 = d->penx, y1 = clamp32(int64_t(h) - d->peny);
        x2 = d->endx, y2 = clamp32(int64_t(h) - d->endy);
    }
    text_printf(p->content, "%xd %xd m %xd %xd l ", x1, y1, x2, y2);
    text_printf(p->content, "S\n");
    d->penx = d->endx;
    d->peny = d->endy;
    return 1;
}

void set_current(PDFDEV* d, const void* s, bool first_field) {
    text_free(d->current);
    d->current = nullptr;
    if (!s) return;
    if (first_field) {
        char* f = text_fielddup(s);
        d->current = f ? text_newstr(f) : nullptr;
        mem_free(f);
    } else d->current = text_dup(s);
}

void save_template(PDFDEV* d) {
    if (d->templ && d->templ->modified && d->templ->filename) text_save(d->templ);
}

int load_template(PDFDEV* d, const void* path) {
    rec_settext(d->options, PDFD_TEMPLATE, path);
    save_template(d);
    text_free(d->templ);
    d->templ = text_new();
    if (!d->templ) return 0;
    char* p = text_fielddup(path);
    int ok = p && text_load(d->templ, p);
    mem_free(p);
    if (!ok) return 0;
    tobj_command(d->templ, TC_PDF);
    return 1;
}

// The trace line of a page copied into a template object: the fonts the page named.
void trace_fonts(PDFDEV* d, int32_t n) {
    PDFDOC* p = doc_of(d);
    PDFDOC* tp = d->templ ? d->templ->pdf : nullptr;
    HTEXT line = text_newfpdf("/Font << ");
    if (!line) return;
    for (int k = 0; p && k < PDF_FONT_SLOTS; ++k)
        if (p->fontsused[k]) {
            text_gotoend(line);
            text_printf(line, "/F%dqk %Rd ", k, int32_t(tp ? tp->fonts[k] : p->fonts[k]));
        }
    text_gotoend(line);
    text_addstr(line, ">>");
    win_trace("%d: %s\n", n, text_string(line).c_str());
    text_free(line);
}

int64_t end_page(PDFDEV* d, int32_t n) {
    pdf_end_page(d->view);
    PDFDOC* p = doc_of(d);
    if (p && d->templ && d->templ->pdf && n) {
        pdf_copy_object_body(d->view->exportdoc, int32_t(p->pagecontent), d->templ, n);
        trace_fonts(d, n);
    }
    return 1;
}

int64_t start_page(PDFDEV* d) {
    d->penx = d->peny = d->endx = d->endy = 0;
    set_family(d, kMincho);
    set_size(d, 120);
    pdf_page_begin(d->view);
    return 1;
}

int64_t set_paper(PDFDEV* d, int64_t paper) {
    int32_t w = 0, h = 0;
    switch (paper) {
    case 67: w = 2101, h = 2969; break;
    case 103: w = 2570, h = 3640; break;
    case 2424: w = 2969, h = 2101; break;
    case 3720: w = 3640, h = 2570; break;
    default: d->winwidth = d->view->rd.paperh; return 0;
    }
    set_page(d, pdf_dev_in(w), pdf_dev_in(h));
    return paper;
}

intptr_t set_int(PDFDEV* d, uint32_t id, intptr_t a) {
    HVIEW v = d->view;
    switch (id) {
    case PDFD_PENX: d->penx = pdf_dev_in(a); return a;
    case PDFD_PENY: d->peny = pdf_dev_in(a); return a;
    case PDFD_ENDX: d->endx = pdf_dev_in(a); return a;
    case PDFD_ENDY: d->endy = pdf_dev_in(a); return a;
    case PDFD_PAGEW: v->rd.paperw = page_len(a); return a;
    case PDFD_PAGEH: v->rd.paperh = d->winwidth = page_len(a); return a;
    case PDFD_PAPER: return set_paper(d, a);
    case PDFD_FAMILY:
        if (uint32_t(a) == PDFD_GOTHIC) set_family(d, kGothic);
        else if (uint32_t(a) == PDFD_MINCHO) set_family(d, kMincho);
        return 0;
    case PDFD_VERTICAL:
        if (a) d->font.flags |= VF_VERTICAL;
        else d->font.flags &= ~uint32_t(VF_VERTICAL);
        v->vertical = a ? 1 : 0;
        return 1;
    case PDFD_SIZE: set_size(d, clamp32(a)); return a;
    case PDFD_STROKE:
    case PDFD_FILL:
        if (doc_of(d) && doc_of(d)->content) pdf_set_colour(v, uint32_t(a), id == PDFD_FILL ? 1 : 0);
        return a;
    case PDFD_WIDTH:
        if (PDFDOC* p = doc_of(d); p && p->content) text_printf(p->content, "%.d w ", int(clamp32(a)));
        return a;
    case PDFD_NAMED:
        if (PDFDOC* p = doc_of(d)) p->flags |= PDFM_NAMED;
        return 1;
    case PDFD_ROTATION:
        if (PDFDOC* p = doc_of(d)) p->rotation = int16_t(a == 90 || a == 270 ? a : 0);
        return 1;
    case PDFD_EMBED: rec_setint(d->options, PDFX_EMBED, clamp32(a)); return 1;
    default: return 0;
    }
}

intptr_t get_int(PDFDEV* d, uint32_t id) {
    switch (id) {
    case PDFD_PENX: return pdf_dev_out(d->penx);
    case PDFD_PENY: return pdf_dev_out(d->peny);
    case PDFD_ENDX: return pdf_dev_out(d->endx);
    case PDFD_ENDY: return pdf_dev_out(d->endy);
    case PDFD_PAGEW: return pdf_dev_out(d->view->rd.paperw);
    case PDFD_PAGEH: return pdf_dev_out(d->view->rd.paperh);
    case PDFD_SIZE: return d->font.size;
    case PDFD_POINTS: return intptr_t(int64_t(d->font.size) * 72 / 254);
    default: return 0;
    }
}

intptr_t command(PDFDEV* d, uint32_t id, intptr_t a) {
    switch (id) {
    case PDFD_IN: return pdf_dev_in(a);
    case PDFD_INFROMBOTTOM: return clamp32(int64_t(d->view->rd.paperh) - pdf_dev_in(a));
    case PDFD_LINE: return draw_line(d);
    case PDFD_MEASURE: return intptr_t(pdf_device_text(d, 1));
    case PDFD_DRAW: return intptr_t(pdf_device_text(d, 0));
    case PDFD_FINISH:
        save_template(d);
        return finish(d, d->options);
    case PDFD_BEGIN: begin(d); return 1;
    case PDFD_ENDPAGE: return end_page(d, clamp32(a));
    case PDFD_PAGE: return start_page(d);
    default: return 0;
    }
}

intptr_t set_str(PDFDEV* d, uint32_t id, const void* s) {
    switch (id) {
    case PDFD_TEMPLATE: return load_template(d, s);
    case PDFD_TEXT: set_current(d, s, true); return 1;
    case PDFD_MEASURETEXT: set_current(d, s, false); return intptr_t(pdf_device_text(d, 1));
    case PDFD_DRAWTEXT: set_current(d, s, false); return intptr_t(pdf_device_text(d, 0));
    case PDFD_PATH: rec_settext(d->options, PDFX_PATH, s); return 1;
    default: return 0;
    }
}

void destroy(HTEXT t, PDFDEV* d) {
    save_template(d);
    text_free(d->templ);
    text_free(d->current);
    if (d->view) {
        // An export never finished is dropped without writing anything.
        if (d->view->exportdoc) {
            HTEXT none = rec_new();
            if (none) rec_setint(none, PDFX_TEMPLATE, 1);
            finish(d, none);
            text_free(none);
        }
        d->view->measurefont = nullptr;
    }
    text_free(d->options);
    if (d->hidden) DestroyWindow(d->hidden);
    free(d->path);
    free(d);
    t->procdata = nullptr;
}

// A line of the document text classified: the number of a line "<n> 0 obj", -1 for "xref",
// else 0.
int64_t line_number(const std::string& s, size_t at, size_t end) {
    std::string_view l(s.data() + at, end - at);
    if (l == "xref") return -1;
    size_t i = 0;
    while (i < l.size() && l[i] >= '0' && l[i] <= '9') ++i;
    if (i == 0 || i > 10 || l.substr(i) != " 0 obj") return 0;
    return std::atoll(std::string(l.substr(0, i)).c_str());
}

// The body of object n: [start, end) from the line after its opening line to its "endobj" line.
bool find_body(const std::string& s, int32_t n, size_t* start, size_t* end) {
    size_t i = 0;
    bool in = false;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) return false;
        size_t le = e > i && s[e - 1] == '\r' ? e - 1 : e;
        if (!in) {
            int64_t k = line_number(s, i, le);
            if (k < 0) return false;
            if (k == n) {
                in = true;
                *start = e + 1;
            }
        } else if (std::string_view(s.data() + i, le - i) == "endobj") {
            *end = i;
            return true;
        }
        i = e + 1;
    }
    return false;
}

}  // namespace

// Any 64-bit length comes in: it is held to what still saturates the 32-bit result before the
// product is formed.
int32_t pdf_dev_in(int64_t tenths) { return clamp32(std::clamp<int64_t>(tenths, -(1LL << 40), 1LL << 40) * kDpi / 254); }
int32_t pdf_dev_out(int64_t units) { return clamp32(std::clamp<int64_t>(units, -(1LL << 40), 1LL << 40) * 254 / kDpi); }

HTEXT pdf_device_create() {
    auto* d = static_cast<PDFDEV*>(calloc(1, sizeof(PDFDEV)));
    HTEXT t = d ? text_new() : nullptr;
    if (!t) {
        free(d);
        return nullptr;
    }
    d->object = t;
    d->options = rec_new();
    d->hidden = win_new_hidden();
    HTEXT empty = text_new();
    d->view = d->hidden && empty ? view_create(empty, d->hidden, kStyleChild, 0, 0) : nullptr;
    text_free(empty);
    if (!d->options || !d->view) {
        text_free(d->options);
        if (d->hidden) DestroyWindow(d->hidden);
        free(d);
        text_free(t);
        return nullptr;
    }
    rec_setint(d->options, PDFX_NOEMBED, 1);
    HVIEW v = d->view;
    v->pdfout = 1;
    v->unitscale = 1;
    v->devres = v->devresy = int32_t(kDpi);
    v->rd.printoffx = v->rd.printoffy = 0;
    v->rd.topmargin = 0;
    set_page(d, pdf_dev_in(2101), pdf_dev_in(2969));
    set_family(d, kMincho);
    set_size(d, 120);
    v->measurefont = &d->font;
    t->procdata = d;
    tobj_setproc(t, pdf_dc_proc);
    return t;
}

intptr_t pdf_dc_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    PDFDEV* d = dev_of(t);
    if (!d) return tobj_defproc(t, msg, wparam, lparam);
    const uint32_t id = uint32_t(wparam);
    switch (msg) {
    case TM_COMMAND: return command(d, id, lparam);
    case TM_SETINT: return set_int(d, id, lparam);
    case TM_GETINT: return get_int(d, id);
    case TM_SETSTR: return set_str(d, id, reinterpret_cast<const void*>(lparam));
    case TM_GETSTR:
        if (id != PDFD_PATH || !rec_has(d->options, PDFX_PATH)) return 0;
        free(d->path);
        d->path = strdup(rec_getstring(d->options, PDFX_PATH).c_str());
        return reinterpret_cast<intptr_t>(d->path);
    case TM_GETTEXT:
        if (id == PDFD_CONTENT) return doc_of(d) ? reinterpret_cast<intptr_t>(doc_of(d)->content) : 0;
        if (id == PDFD_VIEWTEXT) return reinterpret_cast<intptr_t>(d->view->text);
        return 0;
    case TM_DESTROY:
        destroy(t, d);
        return 0;
    default: return tobj_defproc(t, msg, wparam, lparam);
    }
}

int64_t pdf_device_text(PDFDEV* d, int measure) {
    if (!d || !d->current) return 0;
    uint16_t* w = text_fieldw(d->current);
    if (!w) return 0;
    int n = 0;
    while (w[n]) ++n;
    HVIEW v = d->view;
    int64_t r = 0;
    if (pdf_text_out(v, d->penx, d->peny, w, n, measure ? PDFT_MEASURE : 0)) {
        PDFDOC* p = doc_of(d);
        const int32_t end = p ? p->runend : d->penx;
        pdf_begin_text(v->exportdoc, 1);
        if (measure) r = pdf_dev_out(int64_t(end) - d->penx);
        else {
            d->penx = end;
            r = 1;
        }
    }
    mem_free(w);
    return r;
}

int pdf_copy_object_body(HTEXT doc, int32_t from, HTEXT templ, int32_t to) {
    if (!doc || !templ || from <= 0 || to <= 0) return 0;
    const std::string src = text_string(doc);
    size_t a = 0, b = 0, c = 0, e = 0;
    if (!find_body(src, from, &a, &b)) return 0;
    // Objects lie outside a document's open section: its range is lifted for the edit.
    const uint32_t restricted = templ->restricted;
    templ->restricted = 0;
    const std::string dst = text_string(templ);
    int ok = 0;
    if (find_body(dst, to, &c, &e)) {
        const std::string body = src.substr(a, b - a);
        text_setcur(templ, int64_t(c));
        if (body.empty() || text_insbytes(templ, body.data(), int64_t(body.size())) == int64_t(body.size())) {
            text_setcur(templ, int64_t(c + body.size()));
            text_delete(templ, int64_t(e - c));
            templ->modified = 1;
            ok = 1;
        }
    }
    templ->restricted = restricted;
    return ok;
}
