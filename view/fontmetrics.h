// Measured fonts shared by views. A FONTMETRICS object describes one font as views use it: full
// and half widths, height and a table of per-character widths that fills itself as characters
// are met (an entry only ever goes from 0 to a measured value). Views with the same face, size,
// style, vertical mode and unit scale hold one object from the program-wide list, counted by
// references; printer metrics are private to one view font and PDF metrics to their owner.
// Kana and kanji outside the measured codes are never measured: they take the full width.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HDC;
struct tagHFONT;
typedef tagHFONT* HFONT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct VIEWFONT;

// Width table: bytes 0x20-0x7F, two-byte codes 0x8100-0x87FF, half-width katakana 0xA1-0xDF.
enum : int {
    FM_BYTES = 0,
    FM_SJIS = 96,
    FM_KANA = 1888,
    FM_WIDTHS = 1951,
};

struct FONTMETRICS {
    char face[32];     // as the view font stores it; a vertical face begins with "@"
    int32_t size;      // tenths of a point
    int32_t fontid;    // non-zero: matched by id alone
    uint32_t style;    // the view font's flag word
    int32_t refs;
    int32_t priv;      // 1: printer metrics owned by one view font, never listed
    int32_t widths[FM_WIDTHS];  // view units; 0 = not measured yet
    uint32_t fixedmetrics : 1;  // nothing is measured (PDF standard fonts)
    uint32_t presetbytes : 1;   // entries 0-95 hold fixed widths
    uint32_t vertmode : 2;
    uint32_t vertoption : 1;
    uint32_t unitscale;         // view units per pixel when made
    uint32_t vertview : 1;
    uint32_t fixedpitch : 1;    // style flag 0x80000
    uint32_t allhalf : 1;       // style flag 0x800000
    int32_t halfwidth;   // px; fixed pitch and PDF metrics only
    int32_t height;      // px
    int32_t fullwidthpx;
    int32_t fullwidth;   // view units
    int32_t defwidth;    // for single bytes that are not measured
    uint32_t pdfid;
    int32_t pdfsize;
    FONTMETRICS* prev;
    FONTMETRICS* next;
};

// Head of the program-wide list of shared objects, newest first.
extern FONTMETRICS* font_metrics_list;

// The metrics of view font f measured on dc (handle selected for the measuring when given), or
// null when memory runs out. mode bit 0: private printer metrics, not searched for, not listed.
// A shared object found in the list gains a reference.
FONTMETRICS* font_metrics_find(VIEWFONT* f, HDC dc, int mode, HVIEW v, HFONT handle);
// The metrics to measure f with: its private printer metrics (made on first use) when device is
// non-zero and the view prints to a printer (not for PDF output, not showing a PDF); otherwise
// its screen metrics. Null for a null font.
FONTMETRICS* font_metrics_get(HVIEW v, VIEWFONT* f, int device);
// Null is ignored; fixed-metrics and private objects are freed at once; a shared object loses a
// reference and at zero leaves the list and is freed.
void font_metrics_release(FONTMETRICS* m);
// keep non-zero: nothing; 0: frees every listed object whatever its count (termination).
void font_metrics_free_all(int keep);
// Fills a zeroed object for a PDF standard font at a size: the single bytes of the proportional
// fonts from their width tables (pdf_font_widths), Courier at 60 % of the size.
void font_metrics_pdf(FONTMETRICS* m, uint32_t fontid, int32_t size);
// The width tables of the characters 32-127 in 1/330 of the size: the Times family (regular and
// italic) and the Helvetica family.
extern const uint16_t font_pdf_times[96];
extern const uint16_t font_pdf_helvetica[96];

// PDF standard fonts.
enum : uint32_t {
    PDF_TIMES = 247411000,
    PDF_TIMES_BOLD = 247411001,
    PDF_TIMES_ITALIC = 247411002,
    PDF_COURIER = 247411003,
    PDF_COURIER_OBLIQUE = 247411005,
    PDF_HELVETICA = 247411006,
    PDF_HELVETICA_OBLIQUE = 247411008,
    PDF_GOTHIC = 247411020,
    PDF_MINCHO = 247411021,
    PDF_JAPANESE_LAST = 247411025,
};

// Width in view units of the character at p (internal code): cached entries, measured on first
// use with handle selected into dc when given; 8 for null metrics. A fixed-pitch font measures
// nothing: half the full width below 0x80 and for half-width katakana, font_code_width for the
// three-byte form, the full width for the rest.
int32_t font_metrics_char_width(const char* p, FONTMETRICS* m, HDC dc, HFONT handle);
inline int32_t chr_width(const char* p, FONTMETRICS* m, HDC dc, HFONT handle) {
    return font_metrics_char_width(p, m, dc, handle);
}
// The width of a UTF-16 code without measuring: the single-byte entry below 128 when the
// single-byte entries are complete, half the full width for other codes below 128, combining
// marks 768-879 and half-width forms 0xFF61-0xFF9F, the full width for the rest.
int32_t font_code_width(const FONTMETRICS* m, uint32_t code);
// Width of "亜" measured on dc, 0 when it cannot be measured.
int32_t font_full_width(HDC dc, HVIEW v);
