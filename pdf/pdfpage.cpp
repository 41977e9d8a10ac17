#include "pdf/pdfpage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "draw/drawprim.h"
#include "host/gdi.h"
#include "pdf/lzw.h"
#include "pdf/pdf.h"
#include "pdf/pdfbytes.h"
#include "pdf/pdfdict.h"
#include "pdf/pdfexport.h"
#include "pdf/pdfstr.h"
#include "pdf/pdfwrite.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/dizaro.h"

namespace {

// The export document of a view with a page being written, else null.
HTEXT pageDoc(HVIEW v) {
    HTEXT d = v ? v->exportdoc : nullptr;
    return d && d->pdf && d->pdf->content ? d : nullptr;
}

// The page's geometry as the writer uses it (device units).
struct Geom {
    int32_t w, h, top, half;
    bool vertical;
    HVIEW v;
    int32_t mirror(int32_t y) const { return draw_flip_x(v, y); }
};

Geom geomOf(HVIEW v) {
    Geom g{};
    g.v = v;
    g.w = pdf_page_width(v);
    g.h = pdf_page_height(v);
    g.top = v->rd.topmargin;
    // The right page of a two-up sheet, as the text writer places it.
    g.half = v->spread && v->rd.spread == 1 ? g.w / 2 : 0;
    g.vertical = v->vertical;
    return g;
}

// The component as the colour operators write it.
std::string component(uint32_t c) {
    if (c == 0) return "0";
    if (c == 128) return "0.5";
    if (c == 255) return "1";
    char b[16];
    std::snprintf(b, sizeof b, "%.3f", double(c) / 256);
    return b;
}

void put(HTEXT content, const std::string& s) { pdfx::add(content, s); }

struct Pt {
    int32_t x, y;
};

// The points of a segment or box corner in page space.
Pt pagePoint(const Geom& g, int32_t x, int32_t y, bool vertical) {
    if (vertical) return {g.mirror(y + g.top) - g.half, g.h - x};
    return {x + g.half, g.h - y - g.top};
}

// The bytes of an object in `from` copied into a new object of `to`: the text up to its stream
// data and Length bytes of data. 0 when the object cannot be read.
int32_t copyImageObject(HTEXT from, int32_t n, HTEXT to) {
    const int64_t cur = text_getcur(from);
    int32_t made = 0;
    if (pdf_goto_object(from, n, 0)) {
        pdfx::Bytes b(from);
        const int64_t body = text_getcur(from);
        HTEXT dict = pdf_dict_at_cursor(from);
        const int64_t len = dict ? pdf_dict_getint(dict, "Length") : -1;
        text_free(dict);
        const int64_t obj = b.prev(body);
        const int64_t data = obj >= 0 ? pdf_stream_data(from, obj) : -1;
        if (len >= 0 && data >= 0 && data + len <= b.len) {
            std::string s = b.str(body, data + len);
            // The store counts the line break before "endstream" into some lengths, not others.
            if (s.empty() || s.back() != '\n') s += '\n';
            s += "endstream\n";
            made = pdf_new_object(to);
            if (made) pdfx::add(to, s);
        }
    }
    text_setcur(from, cur);
    return made;
}

}  // namespace

void pdf_set_colour(HVIEW v, uint32_t colour, int mode) {
    HTEXT doc = pageDoc(v);
    if (!doc) return;
    std::string s;
    for (int k = 0; k < 3; k++) s += component((colour >> (8 * k)) & 0xFF) + " ";
    s += mode ? "rg\n" : "RG\n";
    put(doc->pdf->content, s);
}

void pdf_fill_colour(HVIEW v, uint32_t colour) {
    HTEXT doc = pageDoc(v);
    if (!doc || doc->pdf->fillcolour == int32_t(colour)) return;
    pdf_begin_text(doc, 0);
    doc->pdf->fillcolour = int32_t(colour);
    pdf_set_colour(v, colour, 1);
}

void pdf_draw_line(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t flags) {
    HTEXT doc = pageDoc(v);
    if (!doc) return;
    pdf_begin_text(doc, 1);
    pdf_set_colour(v, colour, 0);
    HTEXT c = doc->pdf->content;
    text_printf(c, "%.d w ", flags & PDFL_HEAVY ? 15 : flags & PDFL_THIN ? 5 : 10);
    put(c, flags & PDFL_DASH ? "[6] 0 d " : flags & PDFL_DOT ? "[2] 0 d " : "[] 0 d ");
    const Geom g = geomOf(v);
    const bool vert = g.vertical && !(flags & PDFL_FLAT);
    Pt a = pagePoint(g, x1, y1, vert), b = pagePoint(g, x2, y2, vert);
    text_printf(c, "%xd %xd m %xd %xd l ", a.x, a.y, b.x, b.y);
    put(c, "S\n");
}

void pdf_draw_box(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int setcolour) {
    HTEXT doc = pageDoc(v);
    if (!doc) return;
    pdf_begin_text(doc, 1);
    if (setcolour) {
        pdf_set_colour(v, colour, 0);
        pdf_set_colour(v, colour, 1);
        doc->pdf->fillcolour = -1;
    }
    HTEXT c = doc->pdf->content;
    const Geom g = geomOf(v);
    if (g.vertical) {
        const int32_t X1 = g.mirror(y1 + g.top) - g.half, X2 = g.mirror(y2 + g.top) - g.half;
        text_printf(c, "%xd %xd m %xd %xd l  %xd %xd l %xd %xd l B\n", X1, g.h - x1, X1, g.h - x2, X2, g.h - x2, X2,
                    g.h - x1);
    } else {
        const int32_t Y1 = g.h - y1 - g.top, Y2 = g.h - y2 - g.top;
        text_printf(c, "%xd %xd m %xd %xd l %xd %xd l %xd %xd l B\n", x1 + g.half, Y1, x1 + g.half, Y2, x2 + g.half, Y2,
                    x2 + g.half, Y1);
    }
}

int pdf_draw_image(HVIEW v, int32_t x, int32_t y, HBITMAP bm, HTEXT attrs) {
    HTEXT doc = pageDoc(v);
    if (!doc || !bm) return 0;
    pdf_begin_text(doc, 1);
    BITMAPBITS bb{};
    if (!mac_bitmap_bits(bm, &bb)) return 0;
    PDFDOC* d = doc->pdf;

    int32_t obj = attrs ? rec_getint(attrs, PDFA_OBJECT) : 0;
    if (obj && !(v->exportflags & PDFX_INTO)) {
        if (v->exportflags & PDFX_COPIED) {
            std::string name = rec_getstring(attrs, PDFA_FILE);
            obj = pdf_find_figure(doc, name.c_str()) ? d->lookup : 0;
        } else if (v->text && v->text->pdf) {
            // A source object that cannot be read is placed by its stored number.
            if (int32_t made = copyImageObject(v->text, obj, doc)) obj = made;
        }
    } else if (!obj && bb.planes == 1 && bb.bitspixel == 32) {
        obj = pdf_write_image(doc, bm, attrs);
    }
    if (!obj) return 0;

    int32_t scale = attrs ? rec_getint(attrs, PDFA_SCALE) : 0;
    if (scale <= 0) scale = 100;
    const int32_t w = int32_t(int64_t(bb.width) * scale * 120 / 100);
    const int32_t h = int32_t(int64_t(bb.height) * scale * 120 / 100);
    const Geom g = geomOf(v);
    int32_t X, Y;
    if (g.vertical) {
        X = g.w - (g.top + y) - g.half;
        Y = g.h - (x + h);
    } else {
        X = x + g.half;
        Y = g.h - g.top - y - h;
    }
    HTEXT c = d->content;
    text_printf(c, "q %xd 0 0 %xd %xd %xd cm\n", w, h, X, Y);
    pdf_page_use_image(doc, obj);
    text_printf(c, "/Im%d Do Q\n", obj);
    return 1;
}

int32_t pdf_write_image(HTEXT doc, HBITMAP bm, HTEXT attrs) {
    if (!doc || !doc->pdf || !bm) return 0;
    BITMAPBITS bb{};
    if (!mac_bitmap_bits(bm, &bb)) return 0;
    if (const void* px = attrs ? rec_getptr(attrs, PDFA_PIXELS) : nullptr) {
        bb.bits = static_cast<const unsigned char*>(px);
        bb.bitspixel = 32;
        bb.planes = 1;
        bb.widthbytes = int32_t((int64_t(bb.width) * 4 + 3) / 4 * 4);
        bb.nbytes = int64_t(bb.widthbytes) * bb.height;
    }
    if (bb.planes != 1 || bb.bitspixel < 24) return 0;
    // The bitmap must hold every row it claims before any byte is read.
    const int step = bb.bitspixel / 8;
    if (bb.width <= 0 || bb.height <= 0 || bb.widthbytes <= 0 || !bb.bits) return 0;
    if (int64_t(bb.width) * step > bb.widthbytes) return 0;
    if (bb.nbytes / bb.widthbytes < bb.height) return 0;

    auto pixel = [&](int32_t row, int32_t col) {
        // Rows are kept from the bottom up.
        return bb.bits + int64_t(bb.height - 1 - row) * bb.widthbytes + int64_t(col) * step;
    };
    bool grey = true;
    for (int32_t r = 0; r < bb.height && grey; r++)
        for (int32_t c = 0; c < bb.width; c++) {
            const unsigned char* p = pixel(r, c);
            if (p[0] != p[1] || p[1] != p[2]) {
                grey = false;
                break;
            }
        }
    HTEXT samples = pdf_buf_new();
    if (!samples) return 0;
    std::string row;
    for (int32_t r = 0; r < bb.height; r++) {
        row.clear();
        for (int32_t c = 0; c < bb.width; c++) {
            const unsigned char* p = pixel(r, c);
            if (grey) {
                row += char((p[0] + p[1] + p[2]) / 3);
            } else {
                row += char(p[2]);
                row += char(p[1]);
                row += char(p[0]);
            }
        }
        pdfx::add(samples, row);
    }
    HTEXT coded = lzw_encode(samples);
    text_free(samples);
    if (!coded) return 0;

    std::string name = attrs ? rec_getstring(attrs, PDFA_FILE) : std::string();
    HTEXT head = text_newfpdf(
        "<</Length %Ld\n/fn_usr %Cs\n/Type/XObject /Subtype/Image\n/Width %d\n/Height %d\n/BitsPerComponent 8\n%s"
        "/Filter/LZWDecode\n>>\nstream\n",
        int32_t(text_len(coded)), name.c_str(), bb.width, bb.height,
        grey ? "/ColorSpace/DeviceGray\n" : "/ColorSpace/DeviceRGB\n");
    if (!head) {
        text_free(coded);
        return 0;
    }
    text_movegap(coded, -1);
    std::string s(text_cstr(head), size_t(text_len(head)));
    s.append(coded->buf, size_t(text_len(coded)));
    s += "\nendstream\n";
    text_free(head);
    text_free(coded);

    int64_t cur = text_getcur(doc);
    const int64_t len0 = text_len(doc), at = int64_t(doc->pdf->xref);
    int32_t n = pdf_new_object(doc);
    if (n) pdfx::add(doc, s);
    if (at <= cur) cur += text_len(doc) - len0;
    text_setcur(doc, cur);
    return n;
}

void pdf_page_use_image(HTEXT doc, int32_t n) {
    if (!doc || !doc->pdf) return;
    PDFDOC* d = doc->pdf;
    if (!d->pageimages) {
        d->pageimages = text_new();
        if (!d->pageimages) return;
        text_setrecsize(d->pageimages, 4);
    }
    text_gotoend(d->pageimages);
    text_insert(d->pageimages, &n, TI_BYTES | 4);
    text_skip(d->pageimages, 4);
}

std::vector<int32_t> pdf_list_numbers(HTEXT t) {
    std::vector<int32_t> out;
    if (!t) return out;
    const int64_t n = text_len(t) / 4;
    text_movegap(t, -1);
    for (int64_t i = 0; i < n; i++) {
        int32_t k;
        std::memcpy(&k, t->buf + i * 4, 4);
        out.push_back(k);
    }
    return out;
}

int pdf_write_page_stream(HTEXT doc, int32_t index) {
    if (!doc || !doc->pdf) return 0;
    HTEXT head = text_newfpdf("<</Length %Ld\n/fn_page (.page.%d)\n>>\nstream\n", 0, index + 1);
    if (!head) return 0;
    std::string s(text_cstr(head), size_t(text_len(head)));
    text_free(head);
    const int64_t at = text_getcur(doc);
    pdfx::add(doc, s + "endstream\n");
    text_setcur(doc, at + int64_t(s.size()));
    return 1;
}

int pdf_page_begin(HVIEW v) {
    HTEXT doc = v ? v->exportdoc : nullptr;
    if (!doc || !doc->pdf) return 1;
    PDFDOC* d = doc->pdf;
    text_free(d->content);
    d->content = pdf_text_new_lf();
    std::memset(d->fontsused, 0, sizeof d->fontsused);
    d->fillcolour = -1;  // a page starts in the default colour: the next colour is written again
    return 1;
}

int pdf_end_page(HVIEW v) {
    HTEXT doc = pageDoc(v);
    if (!doc) return 1;
    PDFDOC* d = doc->pdf;
    const int32_t n = int32_t(text_len(d->pagelist) / 4);
    pdf_begin_text(doc, 1);

    // Content object: the content goes between "stream" and "endstream"; the store keeps the
    // stream's length.
    int32_t content = pdf_new_object(doc);
    d->pagecontent = uint32_t(content);
    // "endstream" must stand on a line of its own, whatever operator the page ended with.
    if (const int64_t len = text_len(d->content); len > 0 && pdfx::Bytes(d->content).at(len - 1) != '\n') {
        text_setcur(d->content, len);
        text_addstr(d->content, "\n");
    }
    if (content && pdf_write_page_stream(doc, n)) text_insert(doc, d->content, TI_WHOLE);
    text_free(d->content);
    d->content = nullptr;

    int32_t page = pdf_new_object(doc);
    if (page) {
        if (!d->pagelist) {
            d->pagelist = text_new();
            if (d->pagelist) text_setrecsize(d->pagelist, 4);
        }
        if (d->pagelist) {
            text_gotoend(d->pagelist);
            text_insert(d->pagelist, &page, TI_BYTES | 4);
            text_skip(d->pagelist, 4);
        }
        HTEXT p = pdf_text_new_lf();
        text_printf(p, "<<\n/Type/Page\n/Parent %Rd\n/Resources\n<<\n/Font << ", int32_t(d->pages));
        // Only fonts that have an object: "0 0 R" names no object, and readers reject it.
        for (int k = 0; k < PDF_FONT_SLOTS; k++)
            if (d->fonts[k]) text_printf(p, "/F%zd %Rd ", k, int32_t(d->fonts[k]));
        text_addstr(p, ">>\n");
        if (d->pageimages) {
            text_addstr(p, "/XObject << ");
            for (int32_t im : pdf_list_numbers(d->pageimages)) text_printf(p, "/Im%d %Rd ", im, im);
            text_addstr(p, ">>\n/ProcSet [ /PDF /ImageC ]\n");
            text_free(d->pageimages);
            d->pageimages = nullptr;
        }
        const Geom g = geomOf(v);
        text_printf(p, ">>\n/MediaBox [ 0 0 %xd %xd ]\n/Contents %Rd\n>>\n", g.w, g.h, content);
        text_insert(doc, p, TI_WHOLE);
        text_free(p);
    }
    return 1;
}
