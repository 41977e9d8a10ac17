// Stand-ins for the composition's state and operations while they are being built elsewhere:
// each does the least that is true for the candidate lists and the candidate window.
#include <cstring>

#include "ime/comp.h"
#include "ime/ime.h"
#include "ime/imecmd.h"
#include "ime/imekeys.h"
#include "ime/imeseg.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "ui/menu.h"
#include "view/viewlist.h"

// temporary: built by ime/imecmd
HTEXT ime_typed = nullptr;
// temporary: built by ime/imecmd
int ime_rubymode = 0;
// temporary: built by ime/imeseg
int ime_candwin_open = 0;
// temporary: built by ime/imeseg
HVIEW ime_candwin_view = nullptr;
// temporary: built by ime/imekeys
IMEHELDKEY ime_held_key = {};

// temporary: built by ime/comp
int ime_seg_replace(HTEXT t, LINEREC* rec, WORDSEG* seg, const char* repl, int64_t len) {
    if (!t || !rec || !seg) return 1;
    int64_t start = rec->start + seg->offset;
    if (!repl) len = 0;
    LINEANA* a = text_linerec_attr(t, rec);
    if (a) a->state = uint8_t(a->state + 0x04);  // the edit keeps the analysis
    text_setcur(t, start);
    text_delete(t, seg->len);
    if (len > 0) text_insert(t, repl, TI_BYTES | uint32_t(len));
    int64_t d = len - seg->len;
    if (a)
        for (int i = 0; a->segs && i < a->nsegs; i++)
            if (a->segs[i].offset > seg->offset) a->segs[i].offset = uint16_t(a->segs[i].offset + d);
    seg->len = uint8_t(len);
    if (a) a->state = uint8_t(a->state - 0x04);
    if (HVIEW v = t->view; v && v->imecompstart >= 0 && start < v->imecompstart + v->imecomplen)
        v->imecomplen = uint16_t(v->imecomplen + d > 0 ? v->imecomplen + d : 0);
    text_setcur(t, start);
    return 1;
}

// temporary: built by ime/comp
void ime_redraw_caret_para(HVIEW) {}

// temporary: built by ime/imecmd
int ime_choose_visible(HVIEW cand, int n) {
    if (!cand || n < 1) return 0;
    for (int64_t row = cand->toprow > 0 ? cand->toprow : 1; DISPLINE* r = view_line(cand, row, 1); row++) {
        if (r->flags & DLF_HIDDEN || --n > 0) continue;
        if (!view_list_set_row(cand, row) && cand->caretdisp != row) return 0;
        menu_end(-1);
        return 1;
    }
    return 0;
}

// temporary: built by ime/imecmd
void ime_note_choice(HVIEW, const WORDSEG*, const char*) {}

// temporary: built by ime/imecmd
char* ime_strip_ruby(char* s) {
    if (!s) return s;
    char* o = std::strstr(s, "\x1FRT\x1E");
    char* c = o ? std::strstr(o, "\x1F/RT\x1E") : nullptr;
    if (c) std::memmove(o, c + 5, std::strlen(c + 5) + 1);
    return s;
}
