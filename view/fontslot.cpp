#include "view/fontslot.h"

#include <cstring>

#include "text/textchr.h"
#include "view/fontmetrics.h"

namespace {

// Faces in the internal code.
constexpr char kGothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
constexpr char kMinchoMS[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";                 // ＭＳ 明朝
constexpr char kMincho[] = "\x96\xBE\x92\xA9";                                       // 明朝
constexpr char kPMincho[] = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";         // ＭＳ Ｐ明朝
constexpr char kMSP[] = "\x82\x6C\x82\x72\x20\x82\x6F";                             // ＭＳ Ｐ
constexpr char kMeiryo[] = "\x83\x81\x83\x43\x83\x8A\x83\x49";                       // メイリオ

constexpr uint32_t kTimes = PDF_FONT_BASE, kCourier = PDF_FONT_BASE + 3, kHelvetica = PDF_FONT_BASE + 6,
                   kGothicSlot = PDF_FONT_BASE + 20, kMinchoSlot = PDF_FONT_BASE + 21;

bool startsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Whether s holds sub at a character boundary.
bool contains(const char* s, const char* sub) {
    for (const char* p = s; *p;) {
        if (startsWith(p, sub)) return true;
        int n = text_chrlen(p);
        p += n > 0 ? n : 1;
    }
    return false;
}

}  // namespace

// ---- Faces and font slots ----

uint32_t pdf_font_slot(const char* face, uint32_t flags) {
    if (!face) face = "";
    if (*face == '@') face++;
    if (!std::strcmp(face, kMincho) || !std::strcmp(face, kMinchoMS)) return kMinchoSlot;
    if (!std::strcmp(face, kGothic)) return kGothicSlot;
    const bool latin = flags & PDF_FACE_LATIN;
    if (!std::strcmp(face, kPMincho)) return latin ? kTimes : kMinchoSlot;
    if (startsWith(face, kMSP) || !std::strcmp(face, kMeiryo) || startsWith(face, "Arial") ||
        startsWith(face, "Helvetica"))
        return latin ? kHelvetica : kGothicSlot;
    if (startsWith(face, "Courier")) return latin ? kCourier : kGothicSlot;
    if (startsWith(face, "Times")) return latin ? kTimes : kMinchoSlot;
    return contains(face, kMincho) ? kMinchoSlot : kGothicSlot;
}

const char* pdf_font_face(const char* face, uint32_t flags) {
    uint32_t slot = pdf_font_slot(face, flags);
    if (slot <= kTimes + 2) return "Times New Roman";
    if (slot <= kCourier + 2) return "Courier New";
    if (slot <= kHelvetica + 2) return "Arial";
    return slot == kMinchoSlot ? kMinchoMS : kGothic;
}

const char* pdf_font_screen_face(const char* name) {
    if (!name) return name;
    if (!std::strcmp(name, kMincho)) return kMinchoMS;
    if (startsWith(name, "Helvetica")) return "Arial";
    if (startsWith(name, "Courier")) return "Courier New";
    if (startsWith(name, "Times")) return "Times New Roman";
    return name;
}

uint32_t pdf_font_style_bits(uint32_t slot) {
    if (slot == kTimes + 1 || slot == kCourier + 1 || slot == kHelvetica + 1) return 256;
    if (slot == kTimes + 2 || slot == kCourier + 2 || slot == kHelvetica + 2) return 1024;
    return 0;
}

int pdf_font_kind(uint32_t slot) { return slot >= kGothicSlot && slot <= PDF_FONT_BASE + 25 ? 84 : 73; }

const uint16_t* pdf_font_widths(uint32_t slot) {
    if (slot == kTimes || slot == kTimes + 2) return font_pdf_times;
    if (slot >= kHelvetica && slot <= kHelvetica + 2) return font_pdf_helvetica;
    return nullptr;
}

int32_t pdf_char_width(const FONTMETRICS* m, uint32_t unit) {
    if (!m) return 0;
    const int32_t em = m->pdfsize ? m->pdfsize : m->fullwidth;
    if (unit >= 128) {
        if ((unit >= 0x300 && unit <= 0x36F) || (unit >= 0xFF61 && unit <= 0xFF9F)) return em / 2;
        return em;
    }
    if (unit >= 32 && m->presetbytes) return m->widths[unit - 32];
    return m->halfwidth ? m->halfwidth : em / 2;
}
