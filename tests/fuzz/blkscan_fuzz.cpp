// Block structure of program lines: the bytes as source lines under every block kind (the block
// word's flags and dialect from the first byte) through every scan mode and the start and end
// queries with each flag, then a fold and a block focus on a few lines of a headless view.
#include <cstring>

#include "base/mem.h"
#include "fuzzcommon.h"
#include "search/blkcmd.h"
#include "search/blkscan.h"
#include "view/ovw.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/fontmetrics.h"
#include "view/layout.h"

namespace {

const int kModes[] = {BLK_FALSECOND, BLK_COUNT, BLK_OPENER, BLK_PPCOUNT, BLK_CLOSER, BLK_LITERALS};

// A line pointer lies on a line start of the text or is null.
void check_line(HTEXT t, const char* p) {
    if (!p) return;
    if (p < t->buf || p > t->buf + text_len(t)) abort();
    if (p != t->buf && p[-1] != '\n' && p[-1] != '\r') abort();
}

void scan_all(HTEXT t) {
    OVWSTATE* o = static_cast<OVWSTATE*>(mem_zalloc(sizeof(OVWSTATE)));
    int n = 0;
    for (const char* p = text_cstr(t); p && n < 300; p = text_nextlineptr(t, p), n++) {
        for (int mode : kModes) {
            BLKSCAN r{};
            blk_scan_line(t, p, &r, mode, o);
            if (mode == BLK_LITERALS) check_line(t, o->scan_ptr == t->buf + text_len(t) ? nullptr : o->scan_ptr);
        }
        blk_is_opener(t, p);
        blk_is_closer(t, p);
        for (int flags = 0; flags < 8; flags++) {
            check_line(t, blk_find_start(t, p, flags));
            check_line(t, blk_find_end(t, p, flags));
        }
    }
    // The collected literals lie inside the text.
    if (o->list)
        for (int64_t k = 0; k + 16 <= text_len(o->list); k += 16) {
            uint64_t rec[2];
            memcpy(rec, text_cstr(o->list) + k, sizeof rec);
            if (rec[0] + rec[1] > uint64_t(text_len(t))) abort();
        }
    ovw_free(o);
}

struct Grid {
    FONTMETRICS m{};
    VIEWFONT f{};
    Grid() {
        for (int i = 0; i < FM_WIDTHS; i++) m.widths[i] = 8000;
        m.fullwidth = 16000;
        m.fullwidthpx = 16;
        m.defwidth = 8000;
        m.height = 20;
        m.unitscale = 1000;
        f.metrics = &m;
        f.unitscale = 1000;
    }
};

void in_view(const uint8_t* data, size_t size, uint16_t word) {
    static Grid grid;
    auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->unitscale = 1000;
    v->measurefont = &grid.f;
    v->lineheight = v->linepitch = 20;
    v->fullwidth = 16;
    v->wrapwidth = 160;
    v->text = text_newbigdoc();
    if (size) text_insert(v->text, data, TI_BYTES | uint32_t(size));
    v->text->blockword = word;
    v->text->view = v;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    int n = 0;
    for (int64_t ls = 0; ls >= 0 && ls < text_len(v->text) && n < 12; ls = text_nextlinelog(v->text, ls), n++) {
        text_setcur(v->text, ls);
        const uint32_t cmd = (n & 3) == 3 ? BLK_CMD_FOCUS : BLK_CMD_TOGGLE;
        ovw_block_command(v, cmd);
        if (v->layout.shownrows < 0) abort();
    }
    blk_fold_if0_all(v);
    ovw_close(v, 0);
    int64_t shown = 0;
    for (int64_t k = 1; DISPLINE* r = view_line(v, k, 0); k++) shown += !(r->flags & (DLF_HIDDEN | DLF_INFOLD));
    if (shown != v->layout.shownrows) abort();
    v->text->view = nullptr;
    layout_drop_lines(v, 1);
    text_free(v->text);
    mem_free(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size > 1 << 13) return 0;
    const uint8_t a = size ? data[0] : 0;
    const uint16_t flags = uint16_t(((a & 0x7F) << 4) | ((a >> 7) << BW_DIALECT_SHIFT << 1));
    for (int kind = 0; kind <= 7; kind++) {
        HTEXT t = fuzz::text_of(data, size);
        t->blockword = uint16_t(kind | flags);
        scan_all(t);
        text_free(t);
    }
    in_view(data, size, uint16_t((size > 1 ? data[1] & 7 : 2) | flags));
    return 0;
}
