#include "edit/newline.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/chr.h"
#include "draw/drawpaint.h"
#include "view/displine.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/viewscroll.h"
#include "edit/vcmdunit.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vload.h"
#include "edit/zenkaku.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "markup/tagrec.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/msgbox.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "markup/heading.h"

LINESTEPOPTS vcmd_step_opts;

namespace {

constexpr uint32_t kWideSpace = 0x8140, kBulletDot = 0x8145;
constexpr uint32_t kCircled1 = 0x8740, kCircled19 = 0x8752, kCircled20 = 0x8753;
constexpr uint32_t kTagOpenOn = 650, kTagOpenOff = 2238976766u, kTagPaired = 668, kTagPaired2 = 2238976784u;
constexpr uint32_t kStepScroll1 = 36030569, kStepScroll2 = 7383785;
constexpr uint32_t kUp = 772, kDown = 206906, kUps = 27811, kDowns = 7448635;
constexpr uint32_t kWmVscroll = 277;
constexpr uint32_t kChoiceItem = 0x20, kMouseClick = 822221436;

uint32_t code_at(const char* p, const char* end, int* n) {
    *n = 0;
    if (p >= end) return 0;
    int k = code_charlen(p);
    if (k > end - p) k = int(end - p);
    *n = k;
    uint32_t c = 0;
    for (int i = 0; i < k; i++) c = c << 8 | uint8_t(p[i]);
    return c;
}

bool is_wide_digit(uint32_t c) { return c >= 0x824F && c <= 0x8258; }

// The blanks at the start of the line: spaces and tabs, in mode 2 also full-width spaces.
int64_t blank_run(const char* p, const char* end, int wide) {
    const char* s = p;
    while (s < end) {
        if (*s == ' ' || *s == '\t') s++;
        else if (wide && end - s >= 2 && uint8_t(s[0]) == 0x81 && uint8_t(s[1]) == 0x40) s += 2;
        else break;
    }
    return s - p;
}

bool in_bullets(const char* set, uint32_t c, int n, const char* p) {
    if (!set || !n) return false;
    for (const char* s = set; *s;) {
        int k = code_charlen(s);
        if (k == n && std::string(s, size_t(k)) == std::string(p, size_t(n))) return true;
        s += k;
    }
    (void)c;
    return false;
}

// The next list mark after the old one at p (mlen bytes, number num, bullet part blen bytes).
std::string next_mark(const char* p, int64_t mlen, int num, int64_t blen) {
    std::string out(p, size_t(blen));
    const char* s = p + blen;
    const char* end = p + mlen;
    int n = 0;
    uint32_t c = code_at(s, end, &n);
    if (c >= kCircled1 && c <= kCircled19) {
        out += char((c + 1) >> 8);
        out += char((c + 1) & 0xFF);
        return out;
    }
    if (c == kCircled20) return out + "(21)";
    // Up to the number: brackets and the like are copied.
    while (s < end) {
        c = code_at(s, end, &n);
        if ((c >= '0' && c <= '9') || (c < 0x80 && (chr_class[c] & CHR_ALPHA)) || is_wide_digit(c)) break;
        out.append(s, size_t(n));
        s += n;
    }
    if (s >= end) return out;
    c = code_at(s, end, &n);
    if (c >= '0' && c <= '9') {
        out += std::to_string(num + 1);
        while (s < end && *s >= '0' && *s <= '9') s++;
    } else if (is_wide_digit(c)) {
        HTEXT w = text_new();
        text_add_wide_number(w, num + 1);
        out.append(text_cstr(w), size_t(text_len(w)));
        text_free(w);
        while (s < end && is_wide_digit(code_at(s, end, &n))) s += n;
    } else {
        // A letter: the next one, when there is one.
        bool upper = c >= 'A' && c <= 'Z';
        if (num + 1 <= 26) {
            out += char((upper ? 'A' : 'a') + num);
            s += n;
        }
    }
    out.append(s, size_t(end - s));
    return out;
}

// The list mark to continue from the line at ls (indent ind bytes) when the cursor is at cur.
std::string list_prefix(HVIEW v, const char* line, const char* lend, int64_t ind, int64_t cur) {
    const char* p = line + ind;
    int n = 0;
    uint32_t c = code_at(p, lend, &n);
    int64_t mlen = -1, blen = 0;
    int num = -1;
    if (n && in_bullets(v->bullets, c, n, p)) {
        mlen = n;
        blen = n;
        if (c != kBulletDot) {
            int k = list_number_read(p + n, lend, &num, v->numbering == 2 ? 2 : 0);
            if (k > 0) mlen += k;
        }
    } else {
        mlen = list_number_read(p, lend, &num, v->text->dockind == 21 ? 1 : 0);
    }
    if (mlen <= 0) return std::string();
    mlen += blank_run(p + mlen, lend, 0);
    if (ind + mlen > cur) return std::string();
    if (num < 0) return std::string(p, size_t(mlen));
    return next_mark(p, mlen, num, blen);
}

}  // namespace

int64_t caret_save_pos(HVIEW v) {
    if (!v) return -1;
    int64_t p = caret_offset(v);
    v->vc.saved[0] = p;
    return p;
}

void caret_mark_jump(HVIEW v) {
    if (v) v->vc.saved[5] = caret_offset(v);
}

int64_t caret_skip_line_marks(HVIEW v, int64_t pos) {
    if (!v || !v->text || pos < 0) return pos;
    HTEXT t = v->text;
    if (v->headmarks && text_bol(t, pos) == pos) {
        HEADRANGE r{};
        if (outline_heading_level(t, text_physpos(t, pos), &r) > 0 && r.kind == HEADK_MARK && r.start > 0)
            pos += int64_t(r.start);
    }
    if (v->inlinetags && (v->dispword & 0x40) && t->style) {
        bool all = (v->dispword & 0x400) != 0;
        bool open = false;
        tag_scan_to(t, text_posptr(t, pos));
        while (pos < text_len(t)) {
            int64_t len = 0;
            uint32_t kind = tag_scan(t, text_posptr(t, pos), &len);
            if (!kind || len <= 0) break;
            if (all) {
                if (kind == kTagOpenOn) open = true;
                else if (kind == kTagOpenOff) open = false;
                else if ((kind == kTagPaired || kind == kTagPaired2) && !open) break;
            }
            pos += len;
        }
    }
    return pos;
}

void vcmd_newline(HVIEW v, uint32_t command) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    if (v->eolnewline && !vcmd_can_type_here(v) && vcmd_can_edit_view(v)) {
        caret_to_text(v);
        v->eolguard = 1;
        int64_t e = text_eolpos(t, text_getcur(t));
        text_setcur(t, e < 0 ? text_len(t) : e);
        text_addnl(t);
        v->eolguard = 0;
        caret_sync(v);
        return;
    }
    if (!vcmd_can_type_here(v) || view_is_field_kind(v)) return;
    caret_to_text(v);
    bool lf = command == VCMD_LF, para = command == VCMD_PARA;
    if (command == VCMD_LFF) {
        if ((v->listindent & 7) || v->numbering || v->layoutbits1314 || v->alignmode || t->dockind == 6) {
            text_addbytes(t, "\r", 1);
            caret_sync(v);
            return;
        }
    }
    int64_t cur = text_getcur(t);
    int64_t ls = std::max<int64_t>(0, text_bol(t, cur));
    if (lf && (v->headmarks || (v->dispword & 0x40))) {
        int64_t m = caret_skip_line_marks(v, ls);
        if (m == cur && m != ls) {
            text_setcur(t, ls);
            cur = ls;
        }
    }
    int64_t le = text_eolpos(t, ls);
    if (le < 0) le = text_len(t);
    const char* line = text_posptr(t, ls);
    std::string line_bytes(line ? line : "", line ? size_t(le - ls) : 0);
    const char* lb = line_bytes.data();
    const char* lend = lb + line_bytes.size();
    std::string prefix;
    int mode = t->autoindent;
    int64_t ind = 0;
    if (mode == 4) {
        prefix = "\x81\x40";
    } else if (mode) {
        ind = blank_run(lb, lend, mode == 2);
        if (!para && ind > cur - ls) ind = cur - ls;
        prefix.assign(lb, size_t(ind));
    }
    if (v->numbering) prefix += list_prefix(v, lb, lend, blank_run(lb, lend, mode == 2), cur - ls);
    caret_line_repaint(v);
    // The new line may be a thin row of an outline display: it takes this command's insertion.
    const uint32_t keepinput = v->outlineinput;
    v->outlineinput = 1;
    if (para) {
        text_setcur(t, ls);
        text_insnl(t);
        text_addbytes(t, prefix.data(), int64_t(prefix.size()));
    } else {
        if (v->hwnd) PostMessage(v->hwnd, WM_VIEWOP, VIEWOP_NEWLINE, 0);
        text_addnl(t);
        text_addbytes(t, prefix.data(), int64_t(prefix.size()));
        if (lf) {
            int64_t p = text_getcur(t);
            if (text_bol(t, p) == p) text_setcur(t, caret_skip_line_marks(v, p));
        }
    }
    v->syncnest++;
    caret_sync(v);
    v->syncnest--;
    v->outlineinput = keepinput;
}

int view_rest_fits(HVIEW v, int flags) {
    (void)flags;
    if (!v || !v->text) return 0;
    const int64_t full = draw_paint(v, PAINT_COUNT_FULL);
    int64_t n = 0;
    for (int64_t k = std::max<int64_t>(1, v->toprow); n <= full; k++) {
        const DISPLINE* r = view_line(v, k, 1);
        if (!r) break;
        if (view_line_visible(v, r)) n++;
    }
    return n <= full ? 1 : 0;
}

int vcmd_step_accel(HVIEW v, uint32_t command) {
    if (!v || vcmd_step_opts.off || v->kind == VIEWKIND_DIARY || vcmd_step_opts.accel < 2) return 0;
    if (command != kUp && command != kDown && command != kUps && command != kDowns) return 0;
    bool down = command == kDown || command == kDowns;
    uint32_t now = GetTickCount();
    if (v->cb.lastcmd == int32_t(command) && now - v->cb.lastcmdtime < 100 && v->steprunline) {
        int32_t moved = v->toprow - v->steprunline;
        if (!moved) return 0;
        return (down ? moved : -moved) > int32_t(vcmd_step_opts.threshold);
    }
    v->steprunline = v->toprow;
    return 0;
}

void vcmd_menu_autopick(HVIEW v) {
    if (!v || !v->text) return;
    if (uint32_t(v->kind) != VIEWKIND_MENU && uint32_t(v->kind) != VIEWKIND_MENUBAR) return;
    if (!(menu_line_state(v->text, text_getcur(v->text)) & kChoiceItem) || !view_is_pick_list(v)) return;
    view_list_command(v, kMouseClick);
}

void vcmd_pixel_step(HVIEW v, uint32_t command, int flags) {
    (void)command;
    if (!v || !v->text) return;
    const bool down = flags & LS_DOWN;
    if ((down || v->toprow <= 1) && view_rest_fits(v, 0)) {
        caret_move_lines(v, down ? 1 : -1, 0);
        return;
    }
    v->pixnest++;
    view_lock_redraw(v, VLR_BEGIN);
    const int32_t step = v->pixelstep > 0 ? v->pixelstep : std::max<int32_t>(1, v->lineheight);
    const int64_t top0 = v->toprow;
    const int32_t off0 = v->vc.toppx;
    const DISPLINE* r = view_line(v, top0, 1);
    const int32_t h = r ? r->height : 0;
    if (down && h > off0 + step) {
        v->vc.toppx = off0 + step;
    } else if (down && h > step) {
        // The bottom of a tall line: the next line comes to the top.
        v->vc.toppx = 0;
        caret_move_lines(v, 1, CML_SCROLL);
    } else if (!down && off0 > 0) {
        v->vc.toppx = std::max<int32_t>(0, off0 - step);
    } else {
        caret_move_lines(v, down ? 1 : -1, CML_SCROLL);
        if (!down && v->toprow != top0) {
            const DISPLINE* e = view_line(v, v->toprow, 1);
            if (e && e->height > step) v->vc.toppx = e->height - step;
        }
    }
    int32_t by = 0;
    bool scrolled = false;
    if (v->toprow == top0 && v->vc.toppx != off0) {
        by = v->vc.toppx - off0;
        scrolled = true;
    } else if (v->toprow != top0 && v->vc.toppx == off0) {
        const DISPLINE* m = view_line(v, down ? top0 : v->toprow, 1);
        by = (m ? m->height : 0) * (down ? 1 : -1);
        scrolled = true;
    }
    if (scrolled) {
        view_lock_redraw(v, VLR_END | VLR_NOREDRAW);
        view_scroll_pixels(v, -by);
        caret_show(v);
    } else {
        view_lock_redraw(v, VLR_END);
    }
    caret_to_text(v);
    v->pixnest--;
}

int partial_window_step(const PARTWIN* w, int forward, uint64_t* start, uint64_t* len) {
    if (!w || !start || !len) return 0;
    uint64_t s = w->offset, n = w->len;
    if (forward) {
        if (s + n < w->filesize) {
            s += n;
            n = uint64_t(w->mb) << 20;
        }
    } else if (s) {
        n = uint64_t(w->mb) << 20;
        if (s < n) {
            n = s;
            s = 0;
        } else {
            s -= n;
        }
    }
    *start = s;
    *len = n;
    return s != w->offset ? 1 : 0;
}

void vcmd_line_step(HVIEW v, uint32_t command, int flags) {
    if (!v || !v->text) return;
    bool down = flags & LS_DOWN;
    if (caret_pixel_scroll_on(v)) {
        vcmd_pixel_step(v, command, flags);
        return;
    }
    // A dialog item with a list to open notifies instead; one with nothing to open still steps.
    if ((v->ctrlid || v->updownnotify) && vcmd_notify_control(v)) return;
    if (view_top_line_tall(v)) {
        if (v->hwnd) PostMessage(v->hwnd, kWmVscroll, down ? 2 : 1, 0);
        return;
    }
    int64_t n = down ? 1 : -1;
    v->singlestep = 1;
    int mode = 0;
    bool fixed = command == kStepScroll1 || command == kStepScroll2;
    if (fixed) mode = CML_SCROLL;
    else if (caret_scroll_mode(v)) mode = (down && view_rest_fits(v, 0)) || v->toprow <= 1 ? 0 : CML_KEY;
    if (!fixed && vcmd_step_accel(v, command)) {
        n *= vcmd_step_opts.accel;
        v->singlestep = vcmd_step_opts.accel <= 2;
    }
    int64_t moved = caret_move_lines(v, n, mode);
    if (!moved && !(flags & LS_NOWRAP) &&
        (v->kind == VIEWKIND_MENU || v->kind == VIEWKIND_MENUBAR || view_is_list_mode(v) || v->wraplist))
        vcmd_send(v, down ? VCMD_TOP : VCMD_END);
    vcmd_menu_autopick(v);
    if (!moved) vcmd_partial_shift(v, down ? PS_FORWARD : 0);
    v->singlestep = 0;
}

int vcmd_partial_shift(HVIEW v, int flags) {
    if (!v || !v->text || !v->text->partwin) return 0;
    HTEXT t = v->text;
    PARTWIN* w = t->partwin;
    bool fwd = flags & PS_FORWARD;
    // No other window: nothing to ask about, not even the save.
    uint64_t start = 0, len = 0;
    if (!partial_window_step(w, fwd, &start, &len)) return 0;
    if (flags & PS_ASK) {
        if (msgbox_yesno("\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42\n"
                         "\x95\x94\x95\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xCC\x91\x4F\x8C\xE3\x82\xD6\x88\xDA"
                         "\x93\xAE\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48") != 6)
            return 0;
    }
    if (t->modified) {
        int r = msgbox_yesno("\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48\n\n%s\n", t->filename ? t->filename : "");
        if (r == 2) return 0;
        if (r == 6) {
            vcmd_send(v, VCMD_SAVE);
            if (t->modified) return 0;
        }
    }
    if (!t->hasname || !t->filename || !t->partwin) return 0;
    const PARTWIN was = *t->partwin;
    t->partwin->offset = start;
    t->partwin->len = len;
    const std::string path = t->filename;
    if (vcmd_open_file(t, path.c_str(), fwd ? VLF_TOP : VLF_END)) return 1;
    // The text kept the old window's bytes: it must keep saving them into their own place.
    if (!t->partwin) t->partwin = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
    if (t->partwin) *t->partwin = was;
    return 0;
}
