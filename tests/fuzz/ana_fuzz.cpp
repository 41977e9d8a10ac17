// Japanese analysis of outside bytes: the bytes are a paragraph of an analysed text (under no
// style, the jtext or the bracket notation, chosen by the first byte) run through the word
// analysis and the markup table, then the user's romaji rules (the ROMA setting) that the rule
// list compiles and the romaji conversion applies to the same bytes.
//
// Layout: 1 byte of mode (bits 0-1 the notation, bits 2-3 the user-rule setting), then the
// bytes.
#include <string>

#include "fuzzcommon.h"
#include "base/id.h"
#include "ime/ime.h"
#include "ime/imemarkup.h"
#include "ime/roma.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "settings/prefs.h"
#include "text/linetab.h"
#include "text/recfield.h"
#include "settings/cfgsys.h"

namespace {

volatile uint32_t g_sink;

void analyse(const uint8_t* data, size_t size, int notation) {
    HTEXT t = fuzz::text_of(data, size);
    static const uint32_t kNotes[][2] = {{0, 0}, {NOTATION_JTEXT, 8}, {NOTATION_BRACKET, 2 | 4 | 8}, {NOTATION_JIS, 1}};
    if (notation) {
        TEXTSTYLE s{};
        s.notation = kNotes[notation][0];
        s.flags = kNotes[notation][1];
        t->style = style_copy(&s);
        t->notypeauto = 1;
    }
    t->ltattr = 1;
    text_linetabinit(t);
    for (int64_t n = 1;; n++) {
        LINEREC* r = ime_para_analysis(t, n);
        if (!r) break;
        LINEANA* a = text_linerec_attr(t, r);
        for (int i = 0; a->segs && i < a->nsegs; i++) {
            const WORDSEG& w = a->segs[i];
            if (w.offset + w.len > linerec_len(r) || w.reading >= a->poolused + (a->pool ? 0 : 1)) abort();
            g_sink = g_sink + w.kind + (w.reading ? uint8_t(a->pool[w.reading]) : 0);
        }
        if (!ime_para_markup(t, n)) abort();
    }
    text_free(t);
}

void romaji(const uint8_t* data, size_t size, int user) {
    std::string s = fuzz::str_of(data, size);
    HTEXT sys = cfg_sys_record();
    if (!sys) return;
    rec_settext(sys, id_pack("ROMA"), s.c_str());
    text_free(sys);
    uint32_t saved = cfg_prefs.imef;
    cfg_prefs.imef = uint32_t(user) << IMEF_USERSHIFT;
    ime_roma_rules_free();
    if (HTEXT rules = ime_roma_rules()) g_sink = g_sink + uint32_t(text_len(rules));
    HTEXT out = text_new();
    for (int pending = 0; pending < 2; pending++) {
        const char* rest = ime_romaji_convert(out, s.data(), int64_t(s.size()), pending);
        if (rest < s.data() || rest > s.data() + s.size()) abort();
    }
    text_free(out);
    ime_roma_rules_free();
    cfg_prefs.imef = saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::cfgdir();
    if (size < 1) return 0;
    analyse(data + 1, size - 1, data[0] & 3);
    romaji(data + 1, size - 1, (data[0] >> 2) % 3);
    return 0;
}
