#include "edit/filter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "draw/drawprim.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/caretstop.h"
#include "markup/cond.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "edit/viewop.h"
#include "edit/yxpane.h"
#include "view/ovw.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/textout.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "view/imeroads.h"
#include "markup/synhl.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/menu.h"
#include "ui/outline.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/geom.h"
#include "view/linefilter.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "view/viewpane.h"

namespace {

constexpr uint8_t kRoleFolds = 53;
constexpr uint32_t kKindList1 = 572240, kKindList2 = 741623592;
constexpr uint32_t kCmdFilter = 378499590, kCmdClose = 5618849;
constexpr uint32_t kHlPlain = 256, kHlWordRec = 0x4000000;
const uint16_t kBarClass[] = {'Y', 'X', 'P', 'A', 'N', 'E', 0};

// "-", "見出" and the mark names of the list-mark filters, in the internal code.
constexpr const char kDash[] = "-";
constexpr const char kHeadings[] = "\x8c\xa9\x8f" "o";
struct MarkName {
    uint32_t id;
    const char* name;
};
constexpr MarkName kMarkNames[] = {
    {LISTMARK_NEW, "(\x90V\x92\x85)"},                   // (新着)
    {LISTMARK_ATTACHED, "(\x93Y\x95t)"},                 // (添付)
    {LISTMARK_SENT, "(\x91\x97\x90M)"},                  // (送信)
    {LISTMARK_TASK, "(\x83^\x83X\x83N)"},                // (タスク)
    {LISTMARK_MARKED, "(\x83}\x81[\x83N)"},              // (マーク)
};
// The bar's menu: "FILTER\t絞込み(&F)...\n" "CLOSE\t絞込みの解除(&Z)\n".
constexpr const char kBarMenu[] =
    "FILTER\t\x8di\x8d\x9e\x82\xdd(&F)...\n"
    "CLOSE\t\x8di\x8d\x9e\x82\xdd\x82\xcc\x89\xf0\x8f\x9c(&Z)\n";

bool usage_top(HVIEW v) { return v->hostkind == VIEWUSAGE_TOPFILTER || v->formkind == VIEWUSAGE_TOPFILTER; }

// Diary views, views in field mode and print or PDF previews keep no condition.
bool can_filter(HVIEW v) { return !v->fieldmode && uint32_t(v->kind) != VIEWKIND_DIARY && !v->previewbyte; }

// The first field of a text (its current line) or of a string.
std::string first_field(const void* x) {
    if (!x) return std::string();
    if (text_ishandle(x)) text_cstr(static_cast<HTEXT>(const_cast<void*>(x)));
    const char* p = str_field(x, 1);
    const char* e = p ? str_fieldend(p) : nullptr;
    return p && e && e >= p ? std::string(p, size_t(e - p)) : std::string();
}

// The romaji of the condition read as kana and widened to hiragana; characters that are no
// romaji stay as they are. No match text when nothing converts.
void vcmd_filter_reading(HVIEW v) {
    text_free(v->filtermatch);
    v->filtermatch = nullptr;
    std::string cond = v->filtercond ? text_string(v->filtercond) : std::string();
    HTEXT kana = cond.empty() ? nullptr : text_new();
    if (!kana) return;
    bool converted = false;
    const char* p = cond.data();
    const char* end = p + cond.size();
    while (p < end) {
        const char* q = ime_roads.romaji_convert ? ime_roads.romaji_convert(kana, p, end - p, 0) : p;
        converted |= q > p;
        if (q >= end) break;
        int n = std::max(1, std::min(code_charlen(q), int(end - q)));
        text_addbytes(kana, q, n);
        p = q + n;
    }
    HTEXT m = converted ? text_new() : nullptr;
    if (m) text_road_or<int64_t>(0, ime_roads.widen_kana, m, text_cstr(kana), text_len(kana), 2);
    text_free(kana);
    v->filtermatch = m;
}

void vcmd_filter_highlight(HVIEW v, const char* s, uint32_t flags) { syn_set_highlight(v, s, flags); }

// The word of a word record, read from the view's text.
std::string record_word(HVIEW v) {
    std::string w;
    if (!v->filterword || !v->text) return w;
    for (int i = 0; i < v->filterword->len; i++) {
        const char* c = text_posptr(v->text, v->filterword->pos + i);
        if (!c) break;
        w += *c;
    }
    return w;
}

// A shown line that holds text: the empty row after the text's last line break is no line a
// filter lets through.
bool shown_line(HVIEW v, int64_t n) {
    const DISPLINE* r = n > 0 ? view_line(v, n, 1) : nullptr;
    if (!r || !view_line_visible(v, r)) return false;
    return r->len > 0 || int64_t(r->pos) < text_len(v->text);
}

int64_t first_visible_line(HVIEW v) {
    for (int64_t n = 1;; n++) {
        if (!view_line(v, n, 1)) return 0;
        if (shown_line(v, n)) return n;
    }
}

// The caret goes to the first shown line at or after offset's line, else to the first shown
// line; offset itself when that line holds it. 1 with a line found.
int place_caret(HVIEW v, int64_t offset) {
    int64_t n = offset >= 0 ? view_line_of_pos(v, offset) : 0;
    int64_t line = 0;
    if (n > 1) line = caret_next_visible(v, n - 1, 1);
    else if (n == 1 && shown_line(v, 1)) line = 1;
    if (line <= 0 || !shown_line(v, line) || (n > 1 && line <= n - 1)) line = first_visible_line(v);
    if (line <= 0) return 0;
    caret_goto_line(v, line);
    const DISPLINE* r = view_line(v, line, 0);
    if (r && offset >= int64_t(r->pos) && offset < int64_t(r->pos + r->len)) {
        text_setcur(v->text, offset);
        caret_sync(v);
    }
    return 1;
}

}  // namespace

int filterbar_compact = 0;

// ---- State ----

HTEXT vcmd_filter(HVIEW v) { return v ? v->filtercond : nullptr; }

int vcmd_narrowed(HVIEW v) { return v && v->filterpat ? 1 : 0; }

int64_t vcmd_filter_saved_offset(HVIEW v) { return v && v->filtercond ? v->filtersaved : -1; }

void vcmd_filter_drop(HVIEW v) {
    if (!v) return;
    text_free(v->filtercond);
    text_free(v->filtermatch);
    text_free(v->filtermatcher);
    v->filtercond = v->filtermatch = v->filtermatcher = nullptr;
    v->searchflags = 0;
    v->markkind = 0;
    v->filterwords = 0;
    mem_free(v->filterword);
    v->filterword = nullptr;
    text_patfree(v->filtersp);
    text_patfree(v->filtersp2);
    v->filtersp = v->filtersp2 = nullptr;
    filterbar_destroy(v);
}

void vcmd_filter_free(HVIEW v) {
    if (!v) return;
    // The bar goes with the view's window; it must not find the record afterwards.
    if (v->filterbar) win_set_view(v->filterbar, nullptr);
    v->filterbar = nullptr;
    vcmd_filter_drop(v);
    text_free(v->filterfolds);
    v->filterfolds = nullptr;
    layout_filter_free(v);
}

// ---- Setting and applying ----

int vcmd_set_filter(HVIEW v, const void* condition, uint32_t flags) {
    if (!v || !v->text) return 0;
    int64_t offset = caret_offset(v);
    int32_t row = caret_row(v);
    if (!v->filtercond && usage_top(v)) {
        offset = 0;
        row = 1;
    }
    if (offset < 0) offset = text_getcur(v->text);
    view_lock_redraw(v, VLR_BEGIN);
    vcmd_filter_drop(v);
    v->filtersaved = offset;
    bool install = can_filter(v) && (condition || flags);
    if ((flags & VFF_WORDREC) && !condition) install = false;
    if ((flags & VFF_LISTMARK) && !condition) install = false;
    if (install) {
        v->filtercond = text_new();
        // The folds open before the first of a row of filters come back when the last goes.
        if (v->role == kRoleFolds && !v->filterfolds) v->filterfolds = view_folds_save(v);
        if (flags & VFF_WORDREC) {
            v->filterword = static_cast<FILTERWORD*>(mem_new(sizeof(FILTERWORD)));
            if (v->filterword) memcpy(v->filterword, condition, sizeof(FILTERWORD));
        } else if (flags & VFF_LISTMARK) {
            v->markkind = uint32_t(reinterpret_cast<uintptr_t>(condition));
        } else {
            v->filterwords = (flags & VFF_WORDS) ? 1 : 0;
            v->searchflags = flags;
            std::string f = first_field(condition);
            if (v->filtercond && !f.empty()) text_insert(v->filtercond, f.data(), TI_BYTES | uint32_t(f.size()));
        }
    }
    int r = vcmd_filter_apply(v, offset);
    caret_set_row(v, row);
    view_lock_redraw(v, VLR_END);
    return r;
}

int vcmd_filter_apply(HVIEW v, int64_t offset) {
    if (!v || !v->text) return 0;
    int32_t row = caret_row(v);
    view_lock_redraw(v, VLR_BEGIN);
    ovw_close(v, 1);
    vcmd_send_event(v, VEV_FILTER_CHANGING, 0);
    if (v->readmatch && !v->markkind && !v->filtermatcher && !v->filterword && v->filtercond) vcmd_filter_reading(v);
    vcmd_filter_highlight(v, nullptr, 0);
    if (v->outlinelist) {
        // An outline list re-evaluates its own entries under the new filter.
        outline_refilter(v);
        outline_sync_caret(v);
    } else {
        RECT area{};
        view_text_area(v, &area);
        view_layout_reset(v);
    }
    view_redraw(v);
    int result = 0;
    if (v->filtercond) {
        if (!v->filtermatcher) {
            std::string cond = text_string(v->filtercond);
            if (v->filterwords) {
                size_t sp = cond.find(' ');
                if (sp != std::string::npos) cond.resize(sp);
                if (!cond.empty()) vcmd_filter_highlight(v, cond.c_str(), kHlPlain);
            } else if (v->filterword) {
                std::string w = record_word(v);
                if (!w.empty()) vcmd_filter_highlight(v, w.c_str(), kHlWordRec);
            } else if (!cond.empty()) {
                vcmd_filter_highlight(v, cond.c_str(), kHlPlain);
            }
        }
        result = v->outlinelist ? 1 : place_caret(v, offset);
    } else {
        if (offset >= 0) text_setcur(v->text, std::min(offset, text_len(v->text)));
        caret_sync(v);
        if (v->filterfolds) {
            view_folds_restore(v, v->filterfolds, 0);
            text_free(v->filterfolds);
            v->filterfolds = nullptr;
        }
    }
    caret_set_row(v, row);
    vcmd_send_event(v, VEV_FILTER, result);
    vcmd_send_event(v, VEV_PARA_CHANGED, 0);
    filterbar_refresh(v);
    view_lock_redraw(v, VLR_END);
    vcmd_send_event(v, VEV_STATE_CHANGED, 0);
    return result;
}

int vcmd_clear_filter(HVIEW v) {
    if (!v || !v->filtercond) return 0;
    int64_t offset = caret_offset(v);
    if (offset < 0 && v->text) offset = text_getcur(v->text);
    vcmd_filter_drop(v);
    return vcmd_filter_apply(v, offset);
}

int vcmd_filter_reapply(HVIEW v) {
    if (!v) return 0;
    int64_t offset = caret_offset(v);
    if (offset < 0 && v->text) offset = text_getcur(v->text);
    return vcmd_filter_apply(v, offset);
}

int vcmd_filter_backspace(HVIEW v) {
    if (!v || !v->filtercond) return 0;
    HTEXT c = v->filtercond;
    text_gotoend(c);
    if (text_len(c) > 0 && text_backspace(c) > 0) {
        view_lock_redraw(v, VLR_BEGIN);
        if (text_len(c) > 0) {
            filterbar_refresh(v);
            vcmd_filter_reapply(v);
        } else {
            vcmd_clear_filter(v);
        }
        view_lock_redraw(v, VLR_END);
        return 1;
    }
    if (v->markkind) {
        vcmd_clear_filter(v);
        return 1;
    }
    return 0;
}

int vcmd_filter_by_search(HVIEW v, HTEXT conds) {
    if (!v || !v->text) return 0;
    vcmd_filter_drop(v);
    HTEXT matcher = conds ? search_new_matcher(conds) : nullptr;
    if (matcher) {
        if (can_filter(v)) {
            v->filtercond = text_new();
            v->filtermatcher = matcher;
        } else {
            text_free(matcher);
        }
        return vcmd_filter_reapply(v);
    }
    // No matcher can be built yet: a plain search text of the conditions filters as a text.
    const char* s = conds ? rec_gettext(conds, 292108) : nullptr;
    uint32_t flags = conds ? uint32_t(rec_getint(conds, 10369804)) : 0;
    flags &= ~(0x100000u | 0x200000u);
    if (s && *s && !(flags & (SRCH_REGEX | SRCH_REGEXOBJ))) return vcmd_set_filter(v, s, flags ? flags : kHlPlain);
    return vcmd_filter_reapply(v);
}

int vcmd_filter_typing(HVIEW v) {
    if (!v || view_is_pick_list(v)) return 0;
    if (v->vi.w[VIW_MISC] & VIM_ONEBIT) return 0;
    uint32_t kind = uint32_t(v->kind);
    if (kind == kKindList1 || kind == kKindList2 || kind == VIEWKIND_LIST) return 1;
    return v->propitem ? 1 : 0;
}

int vcmd_filter_type(HVIEW v, const char* s) {
    if (!v || !s || !*s) return 0;
    if (HTEXT f = v->filtercond) {
        text_gotoend(f);
        text_insert(f, s, 0);
        vcmd_filter_reapply(v);
        return 1;
    }
    vcmd_set_filter(v, s, VFF_TYPED);
    return 1;
}

int vcmd_filter_space(HVIEW v) {
    if (!v || !v->filtercond || !v->filterwords || uint32_t(v->kind) == VIEWKIND_PROPLIST) return 0;
    text_gotoend(v->filtercond);
    text_insert(v->filtercond, " ", 0);
    vcmd_filter_reapply(v);
    return 1;
}

int ovw_clear_filter(HTEXT t, int flags) {
    HVIEW v = t ? t->view : nullptr;
    if (!v || !v->filtercond) return 0;
    int64_t offset = v->filtersaved;
    vcmd_filter_drop(v);
    vcmd_filter_apply(v, offset);
    if ((flags & 1) && offset >= 0 && v->text) {
        text_setcur(v->text, std::min(offset, text_len(v->text)));
        caret_sync(v);
    }
    return 1;
}

// ---- The filter bar ----

HWND filterbar_window(HVIEW v) { return v ? v->filterbar : nullptr; }

int filterbar_text(HVIEW v, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (!v || !v->filtercond) return 0;
    std::string s;
    if (v->searchflags & VFF_HEADINGS) {
        s = kHeadings;
    } else if (v->filterword) {
        s = "[" + record_word(v) + "]";
    } else if (v->markkind) {
        for (const MarkName& m : kMarkNames)
            if (m.id == v->markkind) s = m.name;
        if (s.empty()) {
            char id[16] = {};
            s = id_name(v->markkind, id);
        }
    } else if (v->filtermatcher && !v->filterwords) {
        const char* name = tobj_getstr(v->filtermatcher, 34038581);
        s = name ? name : "";
    } else {
        s = text_string(v->filtercond);
    }
    size_t n = std::min(s.size(), size_t(size - 1));
    memcpy(out, s.data(), n);
    out[n] = 0;
    return int(n);
}

int32_t filterbar_paint(HVIEW v, HDC dc, int measure) {
    if (!v || !v->filtercond || !dc) return 0;
    char desc[512];
    int n = filterbar_text(v, desc, int(sizeof desc));
    uint32_t vertical = v->vertical;
    v->vertical = 0;  // the bar is written horizontally
    HGDIOBJ oldfont = v->hfont ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(v->hfont)) : nullptr;
    const int scale = dc->posscale > 0 ? dc->posscale : 1;
    SIZE dash{}, text{};
    GetTextExtentPoint(dc, kDash, 1, &dash);
    if (n > 0) GetTextExtentPoint(dc, desc, n, &text);
    const int32_t dashw = (dash.cx + scale - 1) / scale, textw = (text.cx + scale - 1) / scale;
    int32_t result = dashw + textw;
    if (!measure) {
        RECT cr{};
        GetClientRect(dc, &cr);
        HBRUSH bg = CreateSolidBrush(v->textbg ? v->textbg : 0xFFFFFF);
        HGDIOBJ oldbrush = SelectObject(dc, bg);
        Rectangle(dc, 0, 0, cr.right, cr.bottom);
        SelectObject(dc, oldbrush);
        DeleteObject(bg);
        uint32_t oldcolor = SetTextColor(dc, v->textfg);
        mac_textout_batch(dc, TOB_OPEN);
        auto draw = [&](const char* s, int len, int x) {
            uint16_t* wide = code_mbtowdupn(s, len);
            if (!wide) return;
            int k = 0;
            while (wide[k]) k++;
            TextOut(dc, x * scale, 1, 0, nullptr, wide, k);
            mem_free(wide);
        };
        draw(kDash, 1, 2);
        if (n > 0) draw(desc, n, 2 + dashw);
        mac_textout_batch(dc, TOB_END);
        SetTextColor(dc, oldcolor);
        HPEN pen = CreatePen(0, 1, v->rulecolor);
        HGDIOBJ oldpen = SelectObject(dc, pen);
        MoveToEx(dc, 0, cr.bottom - 1, nullptr);
        LineTo(dc, cr.right, cr.bottom - 1);
        SelectObject(dc, oldpen);
        DeleteObject(pen);
    }
    if (oldfont) SelectObject(dc, oldfont);
    v->vertical = vertical;
    return result;
}

void filterbar_update(HVIEW v, int force) {
    if (!v || !v->hwnd || v->nofilterbar || !v->filtercond) return;
    if (!yxpane_register()) return;
    RECT cr{};
    GetClientRect(v->hwnd, &cr);
    const int32_t lh = std::max(1, v->lineheight ? v->lineheight : view_line_height(v));
    const int32_t buttons = vcmd_buttons_width(v);
    bool created = false;
    if (!v->filterbar) {
        v->filterbar =
            CreateWindowEx(0, kBarClass, nullptr, FILTERBAR_STYLE, 0, 0, 1, 1, v->hwnd, FILTERBAR_ID, nullptr, nullptr);
        if (!v->filterbar) return;
        win_set_view(v->filterbar, v);
        created = true;
    }
    HWND bar = v->filterbar;
    RECT now{};
    win_get_rect_in_parent(bar, &now);
    int32_t x, y, w, h;
    bool place;
    if (!v->vertical && !filterbar_compact) {
        x = 1;
        y = draw_topbar_height(v);
        w = std::max(1, int32_t(cr.right) - buttons - x);
        h = draw_zoom(v, lh + 2);
        place = force || created || now.right - now.left != w || now.bottom - now.top != h;
    } else {
        HDC dc = GetDC(bar);
        int32_t content = filterbar_paint(v, dc, 1);
        ReleaseDC(bar, dc);
        int32_t cw = std::max(1, v->fullwidth ? v->fullwidth : lh);
        w = std::min(15 * cw, content + 4);
        if (cr.right < 30 * cw) w = std::min(w, int32_t(cr.right) / 2);
        w = std::max(1, draw_zoom(v, w));
        if (v->printdc) w += 2;
        x = int32_t(cr.right) - buttons - w;
        y = draw_top_offset(v);
        h = draw_zoom(v, lh + lh / 2);
        RECT area{};
        view_text_area(v, &area);
        place = force || created || now.left + w != area.right - area.left;
    }
    if (place) SetWindowPos(bar, nullptr, x, y, w, h, SWP_NOZORDER);
    InvalidateRect(bar, nullptr);
}

void filterbar_refresh(HVIEW v) { filterbar_update(v, 0); }

uint32_t filterbar_menu(HVIEW v) {
    if (!v || !v->filtercond) return 0;
    HTEXT menu = text_newstr(kBarMenu);
    if (!menu) return 0;
    uint32_t id = uint32_t(menu_popup(menu, v->filterbar ? v->filterbar : v->hwnd, 0));
    text_free(menu);
    if (id == kCmdClose) {
        vcmd_clear_filter(v);
    } else if (id == kCmdFilter && v->hwnd) {
        SendMessage(v->hwnd, WM_VIEWOP, VIEWOP_RUN_COMMAND, int64_t(kCmdFilter));
    }
    return id;
}

void filterbar_destroy(HVIEW v) {
    if (!v || !v->filterbar) return;
    HWND bar = v->filterbar;
    v->filterbar = nullptr;
    win_set_view(bar, nullptr);
    DestroyWindow(bar);
}
