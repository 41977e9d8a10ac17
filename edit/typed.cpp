#include "edit/typed.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "draw/draw.h"
#include "view/imeroads.h"
#include "view/geom.h"
#include "draw/drawline.h"
#include "edit/caret.h"
#include "edit/carethit.h"
#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "edit/caretscroll.h"
#include "edit/caretstop.h"
#include "edit/clip.h"
#include "edit/searchroads.h"
#include "ui/olpane.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/rtcell.h"
#include "view/ovw.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

TYPEDOPTS typed_opts{};

namespace {

enum : uint32_t {
    OUTLINE_NEW = 18347,
    ROLE_OUTLINE = 40,
    SYNKIND_NOESCAPE = 5,
    KEY_SHIFT = 0x10,
};

// Freezes taken by one call, all ended when it goes out of scope.
// A hook that closed the view has freed it: its freezes went with it.
struct Freezes {
    HVIEW v;
    HWND w;
    int n = 0;
    explicit Freezes(HVIEW v) : v(v), w(v->hwnd) {}
    void take() {
        view_lock_redraw(v, VLR_BEGIN);
        n++;
    }
    ~Freezes() {
        if (!vcmd_view_lives(v, w)) return;
        while (n-- > 0) view_lock_redraw(v, VLR_END);
    }
};

int64_t cursor(HVIEW v) { return text_getcur(v->text); }

// Inserts the bytes and leaves the cursor behind them; a lone lead byte before them stays alone.
void insert_bytes(HTEXT t, const char* s, size_t n) {
    if (!n) return;
    text_keeplead(t, static_cast<unsigned char>(s[0]));
    text_addbytes(t, s, int64_t(n));
}

// The row holding the logical position and its number; null when it is not laid out.
const DISPLINE* row_at(HVIEW v, int64_t pos, int64_t* n) {
    *n = view_line_of_pos(v, pos);
    return *n > 0 ? view_line(v, *n, 1) : nullptr;
}

// Pixels from the row's text start to the byte column; the width of the character there into w.
int32_t row_x(HVIEW v, int64_t n, const DISPLINE* r, int64_t col, int32_t* w) {
    int64_t q = text_physpos(v->text, int64_t(r->pos));
    int64_t P = v->hexbytes ? -1 : text_linestart(v->text, q);
    draw_get_dc(v);
    int32_t x = int32_t(draw_line(v, q, P, DRAWOP_OFFSET_X, n, r, intptr_t(col)));
    if (w) *w = v->measurew;
    draw_release_dc(v);
    return x;
}

// Display width (px) of the character at the logical position; 0 when it is not laid out.
int32_t width_at(HVIEW v, int64_t pos) {
    int64_t n = 0;
    const DISPLINE* r = row_at(v, pos, &n);
    if (!r || pos < int64_t(r->pos)) return 0;
    int32_t w = 0;
    row_x(v, n, r, pos - int64_t(r->pos), &w);
    return w;
}

bool is_break(uint32_t c) { return c == '\r' || c == '\n'; }

// The code of the character at the logical position and its byte length (0 at the end).
uint32_t code_at(HTEXT t, int64_t pos, int* len) {
    *len = 0;
    if (pos < 0 || pos >= text_len(t)) return 0;
    const char* p = text_posptr(t, pos);
    if (!p) return 0;
    if (p[0] == '\r' && pos + 1 < text_len(t) && p[1] == '\n') {
        *len = 2;
        return '\r';
    }
    // A surrogate pair or a variation sequence is one character: read it whole, never across the
    // gap of the text.
    char seq[17] = {};
    int m = int(std::min<int64_t>(16, text_len(t) - pos));
    for (int i = 0; i < m; i++) seq[i] = *text_posptr(t, pos + i);
    int n = std::clamp(chr_seqlen(seq, 0), 1, m);
    *len = n;
    uint32_t c = 0;
    for (int i = 0; i < n; i++) c = (c << 8) | uint8_t(seq[i]);
    return c;
}

void delete_at_cursor(HTEXT t, int64_t n) {
    if (n > 0) text_delete(t, n);
}

bool single_char(const char* s) {
    size_t n = strlen(s);
    return n > 0 && size_t(code_charlen(s)) == n;
}

// The hex digit's value, -1 for any other character.
int hex_value(const char* s) {
    char c = s[0];
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_insert_op(uint32_t op) { return op == VIEWOP_INSERT_TYPED || op == uint32_t(VIEWOP_INSERT_IME); }

void replace_byte(HTEXT t, int64_t at, uint8_t b) {
    text_setcur(t, at);
    text_delete(t, 1);
    char c = char(b);
    text_insert(t, &c, TI_BYTES | 1);
    text_setcur(t, at);
}

// A 16-bytes-per-line hex view takes typed digits nibble by nibble.
void hex_nibble(HVIEW v, const char* s, const Freezes& fz) {
    int d = hex_value(s);
    if (d < 0) return;
    HTEXT t = v->text;
    int64_t at = cursor(v);
    bool have = at < text_len(t);
    uint8_t old = have ? uint8_t(*text_posptr(t, at)) : 0;
    if (v->hexhalf) {
        if (have) {
            replace_byte(t, at, uint8_t((old & 0xF0) | d));
            text_setcur(t, at + 1);
        }
        v->hexhalf = 0;
    } else {
        uint8_t b = uint8_t(d << 4);
        if (v->overwrite && have) {
            replace_byte(t, at, uint8_t((old & 0x0F) | b));
        } else {
            char c = char(b);
            text_insert(t, &c, TI_BYTES | 1);
            text_setcur(t, at);
        }
        v->hexhalf = 1;
    }
    caret_sync(v);
    if (!fz.n && !(v->cb.flags & CB_FREEZE)) view_invalidate_line(v, v->caretdisp);
}

// BS, DELETE and the delete commands on one line of a multi-line input, or the string.
void multi_line_op(HVIEW v, uint32_t op, const char* s) {
    HTEXT t = v->text;
    auto unit = [&] {
        const char* p = text_posptr(t, cursor(v));
        return p ? vcmd_unit_len(v, p, 1) : 0;
    };
    if (op == VCMD_BS) {
        if (!caret_step_left(v, 0)) return;
        if (!caret_line_typable(v)) {
            caret_step_right(v, 0);
            return;
        }
        caret_to_text(v);
        vcmd_delete_bytes(v, unit());
        caret_sync(v);
    } else if (op == VCMD_DELETE) {
        vcmd_delete_bytes(v, unit());
        caret_sync(v);
    } else if (op == VCMD_DEWD || op == VCMD_DEL_WORD_BACK || op == MLOP_DEL_WORD_NOSYMS) {
        vcmd_delete_cmd(v, op);
    } else if (s && *s) {
        if (caret_past_eol(v)) caret_pad_to_x(v);
        if (v->overwrite) {
            vcmd_overwrite_str(v, s);
        } else {
            int64_t at = cursor(v);
            insert_bytes(t, s, strlen(s));
            text_setcur(t, at);
        }
    }
}

}  // namespace

// ---------------- editability ----------------

// No text carries the always-writable flag yet; the lock field is the text's read-only count.
int vcmd_can_edit_text(HTEXT t, HVIEW v) {
    if (!t || t->rdonly) return 0;
    if (!v) return 1;
    return vcmd_can_edit_view(v) && !v->readonly ? 1 : 0;
}

int view_edit_permit(HVIEW v, int target) {
    if (!v || !v->text) return 1;
    if ((v->inputflags & INF_LOCKED) && !v->editoverride) return 0;
    if (v->text->bulk) return v->text->rdonly == 0 ? 1 : 0;
    // Identical matches of an overview take edits only once the bulk edit is armed.
    if (ovw_refuses_edit(v)) return 0;
    int r = v->readonly;
    if (v->role == ROLE_OUTLINE) {
        HVIEW doc = outline_find_docview(v);
        r = doc ? doc->readonly : 0;
    }
    if (r && v->cb.nest && !v->editoverride) return 0;
    if (target && r) return 0;
    if (!target && (v->seldisp & 2)) return (v->seldisp >> 3) & 3;
    return 1;
}

int caret_line_typable(HVIEW v) {
    if (!v || !v->outlinedisp || v->outlineinput) return 1;
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    return r && r->height == 1 ? 0 : 1;
}

namespace {

// Makes the missing field line of a record-field view and puts the cursor after its name.
int make_field_line(HVIEW v) {
    HTEXT t = v->text;
    uint32_t flags = v->fieldsearch ? 1280 : 512;
    if (rec_hasfield(t, v->recfield, flags)) return 0;
    if (!rec_gotobody(t)) {
        text_gotoend(t);
        if (text_len(t) > 0 && !text_nlbefore(t, text_len(t))) text_insert(t, "\r\n", 0);
        text_insert(t, "\r\n", 0);
        if (!rec_gotobody(t)) return 0;
    }
    // The body starts on the line that follows the first empty line: the field goes before the
    // empty line, or with the after-blank flag before that following line (the end at the end).
    int64_t body = cursor(v);
    int64_t at = v->afterblank ? std::min(body, text_len(t)) : (body > 0 ? text_bol(t, body - 1) : 0);
    const char* name = rec_fieldnameof(t, v->recfield, flags);
    if (!name) return 0;
    std::string line = std::string(name) + " ";
    text_setcur(t, at);
    insert_bytes(t, line.data(), line.size());
    int64_t after = cursor(v);
    text_insert(t, "\r\n", 0);
    text_setcur(t, after);
    caret_sync(v);
    view_redraw(v);
    return 1;
}

}  // namespace

int vcmd_can_type_here(HVIEW v) {
    if (!v || !vcmd_can_edit_view(v) || !caret_line_typable(v)) return 0;
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (r && view_line_visible(v, r) && (!v->recfield || caret_offset(v) != 0)) return 1;
    if (!v->recfield || !v->text) return 0;
    return make_field_line(v);
}

int sel_replaces_on_input(HVIEW v) {
    if (!v || !v->selmode || v->mlinput) return 0;
    int a = (v->sel.flags & (SELF_MOVED | SELF_EXTEND)) ? 1 : 0;
    if (!view_is_editor_view(v)) return a;
    switch (typed_opts.oversel & 7) {
    case 0: return a;
    case 4:
    case 6: return 1;
    default: return 0;
    }
}

void sel_delete(HVIEW v) {
    // Without a selection CLEAR would take the caret's line.
    if (!v || !v->text || !v->selmode) return;
    sel_normalise(v);
    int64_t a = sel_start(v);
    // CLEAR is the executor's; a view whose window does not run it deletes the range here.
    if (!vcmd_send(v, VCMD_CLEAR)) sel_delete_range(v);
    text_setcur(v->text, std::min(a, text_len(v->text)));
}

void caret_follow_views(HVIEW v, int64_t offset, int flags) {
    if (!v || v->kind != 0 || !v->text) return;
    if (!(flags & 1) && !typed_opts.keepinstep) return;
    HWND frame = v->hwnd ? win_get_frame(v->hwnd) : nullptr;
    HWND parent = v->hwnd ? GetParent(v->hwnd) : nullptr;
    for (HVIEW w = v->text->view; w; w = w->nextview) {
        if (w == v || w->kind != 0 || !w->hwnd) continue;
        if (win_get_frame(w->hwnd) != frame || GetParent(w->hwnd) == parent) continue;
        sel_begin(w, 0);
        if (flags & 1) continue;
        view_lock_redraw(w, VLR_BEGIN);
        view_invalidate_line(w, w->caretdisp);
        text_setcur(w->text, offset);
        caret_sync(w);
        vcmd_send_event(w, VEV_PARA_CHANGED, 0);
        view_invalidate_line(w, w->caretdisp);
        caret_center(w);
        view_lock_redraw(w, VLR_END);
    }
}

int caret_set_textpos(HVIEW v, int64_t offset) {
    if (!v || !v->text || offset < 0 || offset > text_len(v->text)) return 0;
    text_setcur(v->text, offset);
    caret_sync(v);
    return 1;
}

int caret_jump_to(HVIEW v, int64_t offset) {
    if (!v) return 0;
    view_lock_redraw(v, VLR_BEGIN);
    int r = caret_set_textpos(v, offset);
    if (r) caret_center(v);
    view_lock_redraw(v, VLR_END);
    return r;
}

// ---------------- multi-line input ----------------

int vcmd_multi_begin(HVIEW v, uint32_t op) {
    if (!v || !v->text || !v->mlinput || !v->selmode) return 0;
    bool ok = op == uint32_t(VIEWOP_INSERT_IME) || (!v->imestate && !(v->imemode && op == VIEWOP_INSERT_TYPED));
    if (!ok) return 0;
    int64_t c = caret_offset(v);
    if (c < sel_start(v) || c >= sel_end(v)) return 0;
    v->mlcaretx = v->vc.caretx;
    v->mltextlen = uint64_t(text_len(v->text));
    return 1;
}

void vcmd_multi_apply(HVIEW v, uint32_t op, const char* s) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    v->inputflags |= INF_APPLYING;
    Freezes fz(v);
    fz.take();
    int64_t q = cursor(v), r = sel_start(v), e = sel_end(v);
    // The selection moved with the input at the caret; input at its start stays inside it.
    int64_t grown = text_len(t) - int64_t(v->mltextlen);
    if (grown > 0 && r == q) r -= grown;
    if (q >= r && q < e) {
        text_setcur(t, text_bol(t, r));
        caret_sync(v);
        for (;;) {
            int64_t c = caret_offset(v);
            if (c < 0 || c >= e) break;
            v->vc.desiredx = v->mlcaretx;
            caret_hit_desired_x(v, v->caretdisp, 0);
            caret_to_text(v);
            int64_t at = cursor(v), len0 = text_len(t);
            // q moves with the lines above it, so its line is looked up afresh.
            if (!(is_insert_op(op) && text_bol(t, at) == text_bol(t, q))) multi_line_op(v, op, s);
            int64_t d = text_len(t) - len0;
            int64_t from = std::min(at, cursor(v));
            if (e >= from) e += d;
            if (q >= from) q += d;
            if (at + d >= text_len(t) && cursor(v) >= text_len(t)) break;
            if (!caret_move_lines(v, 1, 0)) break;
            caret_to_text(v);
        }
        text_setcur(t, std::clamp<int64_t>(q, 0, text_len(t)));
    }
    v->sel.start = uint64_t(std::max<int64_t>(r, 0));
    v->sel.end = uint64_t(std::max<int64_t>(e, 0));
    if (op != VIEWOP_INSERT_TYPED) caret_sync(v);
    view_input_timer(v, 0);
    v->inputflags &= uint16_t(~INF_APPLYING);
}

// ---------------- padding and overwriting ----------------

int caret_pad_to_x(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    text_chralignc(t);
    // The x where the line really ends, not the caret x that stands at the desired x.
    int64_t n = 0;
    const DISPLINE* r = row_at(v, cursor(v), &n);
    if (!r) return 0;
    int32_t x = row_x(v, n, r, cursor(v) - int64_t(r->pos), nullptr);
    v->vc.caretx = x;
    int32_t d = v->vc.desiredx - x, unit = v->spacewidth + v->charspacing;
    if (d <= 0 || unit <= 0) return 0;
    int32_t k = d / unit;
    if (k <= 0) return 0;
    std::string sp(size_t(k), ' ');
    int32_t keep = v->vc.desiredx;
    insert_bytes(t, sp.data(), sp.size());
    caret_sync(v);
    v->vc.desiredx = keep;
    return 1;
}

void vcmd_overwrite_str(HVIEW v, const char* s) {
    if (!v || !v->text || !s) return;
    HTEXT t = v->text;
    draw_get_dc(v);
    view_keep_line(v, 1);
    const int32_t sw = std::max(v->spacewidth, 1);
    for (const char* p = s; *p;) {
        int n = chr_seqlen(p, 0);
        if (n <= 0) n = 1;
        for (int i = 1; i < n; i++)
            if (!p[i]) n = i;
        uint32_t c = 0;
        for (int i = 0; i < n; i++) c = (c << 8) | uint8_t(p[i]);
        if (!c) break;
        int64_t at = cursor(v);
        if (at >= text_len(t)) {
            insert_bytes(t, p, size_t(n));
            caret_sync(v);
            p += n;
            continue;
        }
        int olen = 0;
        uint32_t o = code_at(t, at, &olen);
        int32_t wo = width_at(v, at);
        text_setcur(t, at);
        insert_bytes(t, p, size_t(n));
        caret_sync(v);
        int32_t wn = width_at(v, at);
        text_setcur(t, at + n);
        if (is_break(o) || (o == '\t' && wn < wo)) {
            // the break or the wider TAB stays
        } else if (wo >= wn + sw) {
            delete_at_cursor(t, olen);
            int k = std::min((wo - wn) / sw, 8);
            std::string sp(size_t(k), ' ');
            insert_bytes(t, sp.data(), sp.size());
            text_setcur(t, at + n);
        } else if (wn < wo + sw) {
            delete_at_cursor(t, olen);
        } else {
            delete_at_cursor(t, olen);
            int32_t need = wn - wo;
            while (need > 0) {
                int len = 0;
                uint32_t nx = code_at(t, at + n, &len);
                if (!len || is_break(nx)) break;
                // A character not measured counts as a space, so the loop always ends.
                int32_t w = width_at(v, at + n);
                need -= w > 0 ? w : sw;
                delete_at_cursor(t, len);
            }
        }
        caret_sync(v);
        p += n;
    }
    draw_release_dc(v);
    // Keeping the line keeps the caret's row; the cursor stays behind what was written, before
    // any spaces that hold the columns.
    int64_t end = cursor(v);
    view_keep_line(v, 0);
    text_setcur(t, end);
    caret_sync(v);
}

int rec_field_tab(HVIEW v, int both) {
    if (!v || !v->text || !v->recfield) return 0;
    HTEXT t = v->text;
    int64_t line = rec_find(t, v->recfield, v->fieldsearch ? 1280 : 512);
    if (line < 0) return 0;
    const char* p = text_posptr(t, line);
    if (!p) return 0;
    const char* colon = static_cast<const char*>(memchr(p, ':', size_t(std::min<int64_t>(text_len(t) - line, 256))));
    if (!colon) return 0;
    int64_t at = line + (colon - p) + 1;
    if (at >= text_len(t) || colon[1] != ' ') return 0;
    if (both && (at + 1 >= text_len(t) || colon[2] != ' ')) return 0;
    int64_t cur = cursor(v);
    text_setcur(t, at);
    text_delete(t, 1);
    text_insert(t, "\t", 0);
    text_setcur(t, cur);
    return 1;
}

// ---------------- typed input ----------------

namespace {

// The caret's row is an outline title, which takes a new entry before typing.
bool on_outline_title(HVIEW v) {
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    return r && ((r->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT) == 4;
}

}  // namespace

void vcmd_insert_typed(HVIEW v, const char* s, int flags) {
    if (!v || !v->text || !s) return;
    HTEXT t = v->text;
    bool outline = uint32_t(v->kind) == VIEWKIND_OUTLINE && !v->readonly;
    if (!vcmd_can_type_here(v)) {
        if (!outline) return;
        text_road_or(0, search_roads.outline_command, v, OUTLINE_NEW);
        if (!vcmd_can_type_here(v)) return;
    } else if (outline && on_outline_title(v)) {
        text_road_or(0, search_roads.outline_command, v, OUTLINE_NEW);
    }
    text_gaptocur(t);
    vcmd_begin(v);
    Freezes fz(v);
    if (sel_replaces_on_input(v)) {
        fz.take();
        sel_delete(v);
        flags &= ~VIT_NOPAD;
    }
    std::string str = s;
    if ((v->dispword & 0x10) && view_text_kind(t) != int(SYNKIND_NOESCAPE) && single_char(s)) {
        switch (s[0]) {
        case '"': str = "&quot;"; break;
        case '&': str = "&amp;"; break;
        case '<': str = "&lt;"; break;
        case '>': str = "&gt;"; break;
        default: break;
        }
    }
    if (!(flags & VIT_NOPAD) && caret_past_eol(v) && v->freecaretset != 2 && !v->hexbytes && !v->overwrite) {
        fz.take();
        caret_to_text(v);
        caret_pad_to_x(v);
    }
    rtable_command(v, RTC_AFTERTYPE);
    bool ownime = v->imemode && !(flags & VIT_IME), skipstate = false;
    if (ownime) {
        v->imenest++;
        if (!v->imespace && str == " ") {
            skipstate = true;
            if (GetKeyState(KEY_SHIFT) >= 0) str = "\x81\x40";
        } else {
            view_input_timer_start(v);
            view_keep_line(v, 1);
            text_road(ime_roads.compose_update, v, IMECU_BEFORE);
        }
    } else if (!(flags & VIT_IME)) {
        view_input_timer_start(v);
    }
    v->nocaret++;
    caret_to_text(v);

    bool hex16 = v->hexbytes == 1 || v->hexbytes == 16;
    if (hex16) {
        hex_nibble(v, str.c_str(), fz);
    } else {
        int b = v->hexbytes ? 0 : vcmd_multi_begin(v, VIEWOP_INSERT_TYPED);
        text_chralignc(t);
        if (!v->hexbytes) {
            int64_t at = cursor(v);
            if (v->dotspace && str[0] == '.' && at == text_bol(t, at)) insert_bytes(t, " ", 1);
            if (str[0] == ' ') rec_field_tab(v, 0);
        }
        if (b) v->inputflags |= INF_APPLYING;
        int64_t start = cursor(v);
        if (!text_road_or(0, search_roads.overview_bulk_edit, v, str.c_str(), 0)) {
            if (v->overwrite) {
                if (flags & VIT_NOPAD) caret_sync(v);
                vcmd_overwrite_str(v, str.c_str());
            } else {
                insert_bytes(t, str.data(), str.size());
            }
            if (flags & VIT_NOPAD) {
                int64_t a = view_line_of_pos(v, start), z = view_line_of_pos(v, cursor(v));
                for (int64_t n = a; n > 0 && n <= z; n++) view_invalidate_line(v, n);
            }
        }
        v->inputflags &= uint16_t(~INF_APPLYING);
        if (b) vcmd_multi_apply(v, VIEWOP_INSERT_TYPED, str.c_str());
    }

    if (v->caretplace)
        caret_from_text(v, 1);
    else
        caret_sync(v);
    if (v->nocaret) v->nocaret--;
    if (ownime) {
        if (!skipstate) {
            text_road(ime_roads.compose_update, v, IMECU_AFTER);
            view_keep_line(v, 0);
        }
        view_analysis_timer(v, 0);
        v->imenest--;
        if (!v->imenest && v->deferfreeze) {
            view_analysis_timer(v, 0);
            view_lock_redraw(v, VLR_END);
            v->deferfreeze = 0;
        }
    }
    // A bracket freeze ends at an id-0 close without a redraw: our own freeze brings it.
    if (v->cb.flags & (CB_FREEZE | CB_SCROLL)) fz.take();
    vcmd_end(v, 0);
    if (vcmd_view_lives(v, fz.w)) v->typedmark = 1;
}

