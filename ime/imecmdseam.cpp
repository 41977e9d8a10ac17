// temporary: built by ime/imecand, ime/candwin and ime/imeruby. Until they land a reading's
// candidates are its hiragana and katakana lines, the candidate window's keys are the list's
// own and a commit writes no ruby.
#include <cstring>

#include "ime/candwin.h"
#include "ime/imecand.h"
#include "ime/imepool.h"
#include "ime/imeruby.h"
#include "ime/roma.h"
#include "text/text.h"

HTEXT ime_candidates(HTEXT, const char* reading, uint32_t, const WORDSEG*) {
    if (!reading) return nullptr;
    uint8_t b = uint8_t(*reading);
    if (!(b >= 0xA1 && b <= 0xDF)) return nullptr;
    HTEXT t = ime_new_listtext();
    if (!t) return nullptr;
    int64_t n = int64_t(strlen(reading));
    text_insert(t, "q:ime hit:0 fit:0\t", 0);
    ime_widen_kana(t, reading, n, 2);
    text_gotoend(t);
    text_insert(t, "\r\nq:ime \t", 0);
    ime_widen_kana(t, reading, n, 3);
    text_gotoend(t);
    text_insert(t, "\r\n", 0);
    text_rewind(t);
    return t;
}

int64_t ime_cand_hook(HWND, uint32_t, uint64_t, int64_t, void*) { return 0; }

void ime_comp_ruby(HVIEW) {}
