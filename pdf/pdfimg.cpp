#include "pdf/pdfimg.h"

#include <cstring>
#include <string>

#include "text/recfield.h"
#include "edit/caret.h"
#include "host/gdi.h"
#include "markup/tagrec.h"
#include "pdf/pdf.h"
#include "pdf/pdfdict.h"
#include "pdf/pdfstr.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/format.h"
#include "text/load.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/fontmetrics.h"

namespace {

uint32_t u16be(HTEXT t, int64_t i) {
    int64_t len = text_len(t);
    if (i < 0 || i + 2 > len) return 0x10000;  // out of range
    const auto* p = reinterpret_cast<const unsigned char*>(text_cstr(t));
    return uint32_t(p[i] << 8 | p[i + 1]);
}

}  // namespace

// ---- JPEG ----

int jpeg_probe(HTEXT bytes, HTEXT rec) {
    if (!bytes || !rec || u16be(bytes, 0) != 0xFFD8) return 0;
    const int64_t len = text_len(bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(text_cstr(bytes));
    int64_t i = 2;
    while (i + 2 <= len) {
        uint32_t marker = uint32_t(p[i] << 8 | p[i + 1]);
        if (marker == 0xFFD9 || marker == 0xFFFF) return 0;
        if (marker == 0xFFC0 || marker == 0xFFC2) {
            // Length (2), precision (1), height (2), width (2), components (1).
            if (i + 10 > len) return 0;
            int32_t h = p[i + 5] << 8 | p[i + 6], w = p[i + 7] << 8 | p[i + 8];
            int comps = p[i + 9];
            if (comps != 3 && comps != 4) return 0;
            rec_setint(rec, JPEG_HEIGHT, h);
            rec_setint(rec, JPEG_WIDTH, w);
            rec_setint(rec, JPEG_CMYK, comps == 4 ? 1 : 0);
            return 1;
        }
        if (i + 4 > len) return 0;
        int64_t seg = p[i + 2] << 8 | p[i + 3];
        if (i + 2 + seg > len) return 0;
        i += 2 + seg;
    }
    return 0;
}

HTEXT jpeg_probe_file(const char* path) {
    if (!path) return nullptr;
    HTEXT bytes = text_new();
    if (!bytes) return nullptr;
    if (!text_loadfile(bytes, path, TL_PLAIN | TL_WORK)) {
        text_free(bytes);
        return nullptr;
    }
    HTEXT rec = rec_new();
    if (!rec || !jpeg_probe(bytes, rec)) {
        text_free(rec);
        text_free(bytes);
        return nullptr;
    }
    rec_setint(rec, JPEG_LENGTH, int32_t(text_len(bytes)));
    rec_sethtext(rec, JPEG_BYTES, bytes);
    rec_ownhtext(rec, bytes);
    return rec;
}

// ---- Figures ----

HBITMAP pdf_getbitmap(HVIEW v, HTEXT pdf, HTEXT rec) {
    if (!rec) return nullptr;
    HTEXT t = pdf;
    if (!t && v) t = v->pdfdc && v->exportdoc ? v->exportdoc : v->text;
    if (!t || !t->pdf) return nullptr;
    const int64_t cur = text_getcur(t);
    const uint32_t restricted = t->restricted, fromtop = t->rangefromtop, fromsaved = t->rangefromsaved;
    t->restricted = 0;
    std::string name = rec_getstring(rec, PDFIMG_NAME);
    HTEXT form = text_newfpdf("%Cs", name.c_str());
    std::string shown = form ? std::string(text_cstr(form), size_t(text_len(form))) : std::string();
    text_free(form);
    if (!pdf_find_figure(t, name.c_str())) {
        win_trace("pdf_getbitmap: Not find: %s\n", shown.c_str());
    } else {
        int32_t n = t->pdf->lookup;
        if (!pdf_goto_object(t, n, 0)) {
            win_trace("pdf_getbitmap: Jump err: %s\n", shown.c_str());
        } else {
            rec_setint(rec, PDFIMG_OBJECT, n);
            if (HTEXT d = pdf_dict_at_cursor(t)) {
                rec_setint(rec, PDFIMG_WIDTH, int32_t(pdf_dict_getint(d, "Width")));
                rec_setint(rec, PDFIMG_HEIGHT, int32_t(pdf_dict_getint(d, "Height")));
                rec_setint(rec, PDFIMG_GREY, pdf_dict_value(d, "ColorSpace") == "/DeviceGray");
                text_free(d);
            }
        }
    }
    t->restricted = restricted;
    t->rangefromtop = fromtop;
    t->rangefromsaved = fromsaved;
    text_setcur(t, cur);
    return nullptr;
}

const char* pdf_image_tag_at_cursor(HTEXT t) {
    if (!t) return nullptr;
    const int64_t cur = text_getcur(t);
    const char* base = text_cstr(t) - text_rangestart(t);
    int64_t ls = text_logpos(t, text_linestart(t, text_physpos(t, cur)));
    for (int64_t i = ls; i <= cur && i < text_len(t);) {
        const char* p = base + i;
        if (*p == '\n' || *p == '\r') break;
        int64_t len = 0;
        uint32_t kind = tag_recognise(t->style, p, &len, t, nullptr);
        if (kind && len > 0) {
            if (kind == PDF_IMAGE_TAG && cur < i + len) return p;
            i += len;
            continue;
        }
        int n = text_chrlen(p);
        i += n > 0 ? n : 1;
    }
    return nullptr;
}

int pdf_clipboard_put_bitmap(HBITMAP) { return 0; }

int pdf_bitmap_from_clipboard(HVIEW, uint32_t) { return 0; }

int pdf_copy_figure(HVIEW v) {
    if (!v || !v->text || !caret_to_text(v)) return 0;
    HTEXT t = v->text;
    if (!t->pdf) return 0;
    const char* tag = pdf_image_tag_at_cursor(t);
    if (!tag) return 0;
    HTEXT link = tag_link_text(v, tag);
    if (!link) return 1;
    rec_setint(link, PDFIMG_ASKED, 1);
    HBITMAP bm = pdf_getbitmap(v, nullptr, link);
    if (!bm) {
        std::string file = rec_getstring(link, PDFIMG_FILE);
        if (!file.empty()) bm = mac_load_image_file(file.c_str());
    }
    if (bm) {
        if (pdf_clipboard_put_bitmap(bm)) statmsg_printf("%s", "\x90\x7D\x82\xF0\x83\x4E\x83\x8A\x83\x62\x83\x76\x83\x7B\x81\x5B\x83\x68\x82\xD6\x83\x52\x83\x73\x81\x5B\x82\xB5\x82\xDC\x82\xB5\x82\xBD");
        DeleteObject(bm);
    }
    text_free(link);
    return 1;
}
