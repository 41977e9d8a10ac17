#include "pdf/pdffont.h"

#include <strings.h>

#include <cstring>

#include "base/chr.h"
#include "pdf/pdf.h"
#include "pdf/pdfimg.h"
#include "settings/prefs.h"
#include "text/format.h"
#include "text/text.h"

namespace {

constexpr const char* kType1Names[9] = {
    "Times-Roman", "Times-Bold", "Times-Italic", "Courier", "Courier-Bold", "Courier-Oblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
};
// The single-byte fonts take the proportional CMap: the half-width one sends the space to CID 231,
// which renderers substituting a font without U+2002 draw as a missing-glyph box. Their W array
// gives CIDs 1-95 the half-width advance the page layout measured.
constexpr const char* kEncodings[3] = {"UniJIS-UTF16-H", "UniJIS-UTF16-V", "90msp-RKSJ-H"};

bool starts_nocase(const char* s, const char* prefix) { return strncasecmp(s, prefix, std::strlen(prefix)) == 0; }

void type1(HTEXT t, uint32_t id, int n) {
    text_printf(t, "<<\n/fn_sys (.%u.fon)\n/Type/Font /Subtype/Type1\n/BaseFont/%s\n", id, kType1Names[n]);
    if (const uint16_t* w = pdf_font_widths(id)) {
        text_printf(t, "/FirstChar 32\n/LastChar 127\n/Widths [");
        for (int i = 0; i < 96; i++) {
            text_printf(t, "%d ", int(w[i]) * 1000 / 330);
            if (i % 16 == 15) text_printf(t, "\n");
        }
        text_printf(t, "]\n");
    }
    text_printf(t, ">>\n");
}

void name_line(HTEXT t, const char* prefix, const char* name) {
    text_printf(t, "%s", prefix);
    pdf_put_name(t, name);
    text_printf(t, "\n");
}

void type0(HTEXT t, uint32_t id, const char* base, const char* encoding, bool single) {
    const bool mincho = starts_nocase(base, "KozMin"), gothic = starts_nocase(base, "KozGo");
    text_printf(t, "<<\n/fn_sys (.%u.fon)\n/Type/Font /Subtype/Type0\n", id);
    name_line(t, "/BaseFont", base);
    text_printf(t, "/Encoding/%s\n", encoding);
    text_printf(t, "/DescendantFonts [<< /Type/Font /Subtype/CIDFontType%d /BaseFont", mincho || gothic ? 0 : 2);
    name_line(t, "", base);
    name_line(t, "/FontDescriptor << /Type/FontDescriptor /FontName", base);
    if (mincho) {
        text_printf(t, "/Flags 6 /FontBBox [-437 -340 1147 1317] /ItalicAngle 0\n"
                       "/Ascent 1317 /Descent -340 /CapHeight 742 /StemV 80 /StemH 80\n");
    } else if (gothic) {
        text_printf(t, "/Flags 4 /FontBBox [-538 -374 1254 1418] /ItalicAngle 0\n"
                       "/Ascent 1418 /Descent -374 /CapHeight 763 /StemV 116 /StemH 116\n");
    } else {
        text_printf(t, "/FontBBox [ -150 -147 1100 853 ] /MissingWidth 507 /ItalicAngle 0\n"
                       "/Flags 39 /StemV 92 /StemH 92 /XHeight 597\n"
                       "/Ascent 853 /CapHeight 853 /Descent -147 /Leading 0 /MaxWidth 1000 /AvgWidth 507\n");
    }
    text_printf(t, "/Style << /Panose <0805020B0609000000000000> >> >>\n"
                   "/CIDSystemInfo << /Registry (Adobe)/Ordering (Japan1)/Supplement 6 >>\n");
    text_printf(t, "/DW 1000 /W [ %s231 389 500 631 631 500 ] >>]\n>>\n", single ? "1 95 500 " : "");
}

}  // namespace

int32_t pdf_write_fonts(HTEXT t, uint32_t fontid) {
    if (!t || !t->pdf || fontid < PDF_FONT_BASE) return 0;
    const uint32_t n = fontid - PDF_FONT_BASE;
    if (n >= uint32_t(PDF_FONT_SLOTS) || (n >= 9 && n <= 19)) return 0;
    const int32_t obj = pdf_new_object(t);
    if (!obj) return 0;
    if (n <= 8) {
        type1(t, fontid, int(n));
    } else {
        const bool gothic = (n - 20) % 2 == 0;
        const char* field = gothic ? cfg_prefs.pdfgss : cfg_prefs.pdfmnc;
        const char* base = field[0] ? field : gothic ? PDF_GOTHIC_DEFAULT : PDF_MINCHO_DEFAULT;
        type0(t, fontid, base, kEncodings[(n - 20) / 2], n >= 24);
    }
    return obj;
}

void pdf_put_name_byte(HTEXT t, uint8_t b) {
    if (b <= 32 || b > 126 || std::strchr("%()<>[]{}/#", b)) text_printf(t, "#%02x", unsigned(b));
    else text_printf(t, "%c", int(b));
}

void pdf_put_name(HTEXT t, const char* s) {
    if (!t) return;
    text_printf(t, "/");
    if (!s) return;
    while (*s) {
        const int k = chr_seqlen(s, 0);
        if (k <= 0 || k > 2) break;
        pdf_put_name_byte(t, uint8_t(s[0]));
        if (k == 2) pdf_put_name_byte(t, uint8_t(s[1]));
        s += k;
    }
}
