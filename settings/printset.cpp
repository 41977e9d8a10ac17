#include "settings/printset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "text/recfield.h"
#include "draw/drawsheet.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/cfgedit.h"
#include "settings/cfglist.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/tobjprot.h"
#include "host/msg.h"
#include "ui/proplist.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/pdfroads.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kMarkdownOff = 281936, kOpTitle = 34038581, kListBuild = 256;

struct PAPER {
    int32_t kind, w, h;
};
constexpr PAPER kPapers[] = {{9, 2101, 2969}, {13, 1820, 2570}, {1, 2159, 2794}, {5, 2159, 3556}};

int32_t dpi(HVIEW v) { return v ? v->devres : 0; }

HTEXT choice_list(std::initializer_list<std::pair<int, const char*>> items) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    tobj_setint(t, TP_DOCKIND, PRINT_LIST_KIND);
    char line[128];
    for (const auto& [n, name] : items) {
        int k = std::snprintf(line, sizeof line, "n:%d\t%s\n", n, name);
        text_addbytes(t, line, k);
    }
    text_rewind(t);
    return t;
}

// The record the view previews with while the page-setup dialog runs stands in for the cache.
HTEXT current(HVIEW v) { return v->printoverride ? v->printoverride : print_settings(v); }

}  // namespace

// ---------------- The record ----------------

HTEXT print_settings(HVIEW v) {
    if (!v) return nullptr;
    if (v->printoverride) return v->printoverride;
    if (!v->printrec) v->printrec = print_settings_load(v);
    return v->printrec;
}

HTEXT print_settings_load(HVIEW v) {
    if (!v) return nullptr;
    HTEXT set = cfg_set_open_view(CFGKIND_PRINT, v);
    if (!set) return nullptr;
    RECID id{};
    cfg_style_id(v, CFGKIND_PRINT, &id);
    HTEXT rec = cfg_rec_get(set, &id, 0);
    HTEXT t = v->text;
    if (rec && t && t->embedstyles && !t->partwin && cfg_rec_special(set, &id) != CFGKIND_EMBEDDED) {
        // A document that keeps its styles gets its print settings as its own from now on.
        RECID emb{};
        if (cfg_embedded_id_set(set, &emb)) {
            rec_setmsgid(rec, nullptr, &emb);
            cfg_style_set(v, CFGKIND_PRINT, &emb);
            tobj_addheader(t);
            cfg_embed_store(set, rec, t, CFGCOPY_HEADER);
        }
    }
    text_free(set);
    return rec;
}

void print_settings_reset(HVIEW v) {
    if (!v) return;
    text_free(v->printrec);
    v->printrec = nullptr;
}

void print_settings_apply(HVIEW v, const RECID* id) {
    if (!v) return;
    v->devchosen = 0;
    print_settings_reset(v);
    RECID choice = id ? *id : RECID{};
    cfg_style_set(v, CFGKIND_PRINT, &choice);
    print_settings(v);
    print_relayout(v);
}

void print_relayout(HVIEW v) {
    if (!v) return;
    if (v->pagelayout) {
        print_dc_release(v);
        print_dc_acquire(v);
        view_reload(v);
    } else if (v->drawsoutput) {
        view_reload(v);
    }
}

int32_t print_settings_int(HVIEW v, uint32_t id) {
    HTEXT r = v ? current(v) : nullptr;
    return r ? rec_getint(r, id) : 0;
}

int32_t print_settings_fix10(HVIEW v, uint32_t id) {
    HTEXT r = v ? current(v) : nullptr;
    return r ? rec_getfix10(r, id) : 0;
}

int32_t print_settings_fix100(HVIEW v, uint32_t id) {
    HTEXT r = v ? current(v) : nullptr;
    return r ? rec_getfix100(r, id) : 0;
}

// ---------------- Conversions ----------------

int32_t print_px(HVIEW v, int32_t mm10) { return v ? int32_t(int64_t(mm10) * dpi(v) / 254) : 0; }

int32_t print_get_px(HVIEW v, uint32_t id) { return print_px(v, print_settings_fix10(v, id)); }

int32_t print_get_px100(HVIEW v, uint32_t id) { return print_px(v, print_settings_fix100(v, id)); }

int32_t print_px_to_mm10(HVIEW v, int32_t px) {
    const int32_t d = dpi(v);
    if (!d) return px;
    const int64_t p = int64_t(px) * 254;
    int64_t q = p / d;
    if (p % d > d / 2) q++;
    return int32_t(q);
}

int32_t print_px_to_mm10_trunc(HVIEW v, int32_t px) {
    const int32_t d = dpi(v);
    return d ? int32_t(int64_t(px) * 254 / d) : px;
}

// ---------------- Paper ----------------

int print_paper_size(int32_t kind, int32_t* w, int32_t* h) {
    if (kind == 0) return 0;
    PAPER p = kPapers[0];
    for (const PAPER& q : kPapers)
        if (q.kind == kind) p = q;
    *w = p.w;
    *h = p.h;
    return 1;
}

void print_set_paper(HVIEW v, int32_t kind) {
    HTEXT r = v ? current(v) : nullptr;
    int32_t w = 0, h = 0;
    if (!r || !print_paper_size(kind, &w, &h)) return;
    rec_setfix100(r, PS_WIDTH, w);
    rec_setfix100(r, PS_HEIGHT, h);
}

int32_t print_paper_from_devmode(HVIEW v) {
    if (!v) return 1;
    int32_t kind, orient;
    if (auto* dm = static_cast<PRINTDEVMODE*>(v->devmode)) {
        kind = dm->paper;
        orient = dm->orient;
    } else {
        kind = print_settings_int(v, PS_PAPER);
        orient = print_settings_int(v, PS_ORIENT);
    }
    print_set_paper(v, kind);
    return orient == 2 ? 2 : 1;
}

HTEXT print_paper_list() {
    return choice_list({{9, "A4"},
                        {13, "B5"},
                        {1, "\x83\x8C\x83^\x81["},
                        {5, "\x83\x8A\x81[\x83K\x83\x8B"},
                        {0, "\x83T\x83""C\x83Y\x82\xF0\x8Ew\x92\xE8"}});
}

HTEXT print_orient_list() { return choice_list({{1, "\x8F""c\x95\xFB\x8C\xFC"}, {2, "\x89\xA1\x95\xFB\x8C\xFC"}}); }

HTEXT print_tag_list() {
    return text_newstr(
        "<filename>\n<fname>\n<fullname>\n<ext>\n<date>\n<time>\n<filedate>\n<filetime>\n<page>\n<allpages>\n"
        "<title1>\n<title2>\n<title3>\n<bl>\n<br>\n");
}

void print_apply_page(HVIEW v) {
    HTEXT r = v ? current(v) : nullptr;
    if (!r || !(v->pagelayout || v->printdc || v->pdfout)) return;
    if (!v->devres) v->devres = v->devresy = 72;
    const int32_t orient = print_paper_from_devmode(v);
    int32_t W = print_get_px100(v, PS_WIDTH), H = print_get_px100(v, PS_HEIGHT);
    if (W <= 0 || H <= 0) {
        W = print_px(v, kPapers[0].w);
        H = print_px(v, kPapers[0].h);
    }
    if (orient == 2) std::swap(W, H);
    v->rd.paperw = W;
    v->rd.paperh = H;
    if (rec_has(r, PS_VERTICAL) && uint32_t(rec_getint(r, PS_VERTICAL) & 1) != v->vertical) {
        v->vertical = rec_getint(r, PS_VERTICAL) & 1;
        if (v->hwnd) {
            mac_set_window_option(v->hwnd, PS_VERTICAL, v->vertical);
            mac_update_client_area(v->hwnd, 0);
        }
    }
    const bool spread = rec_getint(r, PS_SPREAD) != 0;
    v->rd.twopages = spread ? 1 : 0;
    v->rd.spreadgap = spread ? print_get_px(v, PS_PAGEGAP) : 0;
    // A page of a spread is half the sheet across its pages.
    if (spread) W /= 2;
    const int32_t top = print_get_px(v, PS_TOP), bottom = print_get_px(v, PS_BOTTOM);
    const int32_t left = print_get_px(v, PS_LEFT), right = print_get_px(v, PS_RIGHT);
    int32_t along, across;
    if (v->vertical) {
        // Columns run down from the top margin; the first stands at the right margin.
        v->rd.leftmargin = top;
        v->rd.topmargin = right;
        v->rd.printleft = top;
        v->rd.printright = bottom;
        along = H - top - bottom;
        across = W - left - right;
    } else {
        v->rd.leftmargin = left;
        v->rd.topmargin = top;
        v->rd.printleft = left;
        v->rd.printright = right;
        along = W - left - right;
        across = H - top - bottom;
    }
    along = std::max(along, 1);
    across = std::max(across, 1);
    // PDF pages are written from the paper's edge: the margin goes into the column x instead.
    if (v->pdfout) v->rd.leftmargin = 0;
    v->spread = spread ? 1 : 0;

    if (char* face = rec_getdup(r, PS_FONT)) {
        const int32_t size = rec_getfix10(r, PS_SIZE);
        if (VIEWFONT* f = font_select(v, face, size > 0 ? size : 100, 0, FS_CURRENT)) {
            view_set_measure_font(v, f);
            v->basesize = f->size;
        }
        free(face);
    }
    const int32_t lh = std::max(v->lineheight, 1);
    int32_t pitch = lh;
    if (rec_getint(r, PS_USESPACING)) pitch = std::max(lh, int32_t(int64_t(lh) * rec_getfix10(r, PS_SPACING) / 10));
    v->columns = std::clamp(rec_getint(r, PS_COLUMNS), 1, 7);
    v->columngap = v->columns > 1 ? print_get_px(v, PS_COLGAP) : 0;
    int32_t lines = across / pitch;
    if (rec_getint(r, PS_LINEMODE) == 1) {
        const int32_t chars = std::max(rec_getint(r, PS_CHARS), 1), half = std::max(v->halfwidth, 1);
        const int32_t colw = int32_t(std::min<int64_t>(int64_t(chars) * half, along));
        v->wrapwidth = colw * v->columns + v->columngap * (v->columns - 1);
        if (rec_getint(r, PS_LINES) > 0) {
            lines = rec_getint(r, PS_LINES);
            pitch = std::max(lh, across / lines);
            lines = std::min(lines, across / pitch);
        }
    } else {
        v->wrapwidth = along;
    }
    v->wrapmode = 1;
    v->linepitch = pitch;
    v->rd.linesperpage = std::max(lines, 1);
    v->rd.fixedlines = 1;
}

// ---------------- Dialogs ----------------

intptr_t print_settings_choose(HVIEW v, int flags) {
    if (!v) return 0;
    if (v->markdown) {
        vcmd_exec(v, kMarkdownOff);
        if (v->hwnd) PostMessage(v->hwnd, WM_VIEWOP, kOpTitle, 0);
    }
    HTEXT set = cfg_set_open_view(CFGKIND_PRINT, v);
    if (!set) return 0;
    RECID id{};
    cfg_style_id(v, CFGKIND_PRINT, &id);
    const intptr_t r = cfg_list_dialog(set, &id, flags & 0x08);
    text_free(set);
    if (r) print_settings_apply(v, &id);
    return r;
}

intptr_t print_settings_list(HVIEW v) {
    if (!v) return 0;
    HTEXT set = cfg_set_open_view(CFGKIND_PRINT, v);
    if (!set) return 0;
    RECID id{};
    cfg_style_id(v, CFGKIND_PRINT, &id);
    const intptr_t r = cfg_list_dialog(set, &id, kListBuild);
    text_free(set);
    return r;
}

void print_page_setup(HVIEW v) {
    if (!v) return;
    HTEXT set = cfg_set_open_view(CFGKIND_PRINT, v);
    if (!set) return;
    HTEXT rec = print_settings(v);
    RECID id{};
    cfg_style_id(v, CFGKIND_PRINT, &id);
    if (rec && v->text && v->text->embedstyles && cfg_rec_special(set, &id) == CFGKIND_EMBEDDED) {
        // The modeless dialog hands its result to the view when it closes.
        cfg_edit_dialog(set, rec, CFGEDIT_MODELESS);
        text_free(set);
        return;
    }
    tobj_setint(set, PS_SETUPOPT, 1);
    const intptr_t r = rec ? cfg_edit_dialog(set, rec, 0) : 0;
    switch (r) {
    case 0: break;
    case CFGCMD_SAVEAS: {
        RECID picked{};
        if (HTEXT cur = rec_gethtext(set, CFGEDIT_CURRENT); cur && rec_getmsgid(cur, nullptr, &picked))
            print_settings_apply(v, &picked);
        break;
    }
    case CFGCMD_MAINTE: print_settings_choose(v, 0); break;
    case CFGCMD_INIT: print_settings_reset(v); break;
    default: break;
    }
    text_free(set);
    if (r) {
        v->devchosen = 0;
        print_settings_reset(v);
        print_relayout(v);
    }
}

namespace {

// The views the dialog of a set previews into: the set carries the edited view (CFGSET_VIEW);
// a test binds the dialog's own preview.
struct SETUPBIND {
    HTEXT set;
    HVIEW preview;
};
SETUPBIND g_bind{};

void enable(HVIEW list, uint32_t id, bool on) { prop_set_able(list, id, on ? 1 : 0); }

int32_t item(HVIEW list, uint32_t id) { return prop_get_int(list, id); }

// Non-custom kinds show their size in the two fields.
void paper_fields(HVIEW list, uint32_t kind_id, uint32_t w_id, uint32_t h_id) {
    const int32_t kind = item(list, kind_id);
    enable(list, w_id, kind == 0);
    enable(list, h_id, kind == 0);
    int32_t w = 0, h = 0;
    if (!print_paper_size(kind, &w, &h)) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", w / 100, w % 100);
    prop_set_text(list, w_id, buf);
    std::snprintf(buf, sizeof buf, "%d.%02d", h / 100, h % 100);
    prop_set_text(list, h_id, buf);
}

bool is_book_body(HTEXT set) {
    HVIEW v = static_cast<HVIEW>(tobj_getptr(set, CFGSET_VIEW));
    HTEXT t = v ? v->text : nullptr;
    if (!t || !t->pdf || !text_road_or(0, pdf_roads.has_main_text, t)) return true;
    const uint32_t kind = text_road_or(0, pdf_roads.section_kind, t);
    return kind == 0 || kind == 608162;
}

void enabling(HVIEW list, HTEXT set) {
    paper_fields(list, PS_PAPER, PS_WIDTH, PS_HEIGHT);
    const int32_t opts = item(list, PS_OPTIONS);
    const bool page2 = opts & PSO_PAGE2;
    enable(list, PS_PAGE2, page2);
    if (page2) paper_fields(list, PS_PAGE2, PS_PAGE2W, PS_PAGE2H);
    else enable(list, PS_PAGE2W, false), enable(list, PS_PAGE2H, false);
    prop_set_bit_able(list, PS_OPTIONS, 8, page2 ? 1 : 0);
    const bool body = is_book_body(set);
    prop_set_bit_able(list, PS_OPTIONS, 4, body ? 1 : 0);
    enable(list, PS_FIRSTNO, body);
    const bool fixed = item(list, PS_LINEMODE) == 1;
    enable(list, PS_CHARS, fixed);
    enable(list, PS_LINES, fixed);
    const bool hdr = item(list, PS_HEADER) != 0, ftr = item(list, PS_FOOTER) != 0;
    const bool second = item(list, PS_SECOND) != 0;
    enable(list, PS_HDR1, hdr);
    enable(list, PS_HDRDIST, hdr);
    enable(list, PS_HDR2, hdr && second);
    enable(list, PS_FTR1, ftr);
    enable(list, PS_FTRDIST, ftr);
    enable(list, PS_FTR2, ftr && second);
    for (uint32_t id : {uint32_t(PS_HFFONT), uint32_t(PS_HFSIZE), 94908853u, uint32_t(PS_SECOND), 1175881728u, 1175881734u}) enable(list, id, hdr || ftr);
    enable(list, PS_SPACING, item(list, PS_USESPACING) != 0);
    enable(list, PS_COLGAP, item(list, PS_COLUMNS) > 1);
}

void fill_lists(HVIEW list) {
    HTEXT t = list->text;
    const int64_t cur = text_getcur(t);
    auto give = [&](uint32_t id, HTEXT choices) {
        if (choices && prop_goto_item(list, id)) prop_cur_set(list, PROPK_LIST, reinterpret_cast<intptr_t>(choices));
        else text_free(choices);
    };
    give(PS_PAPER, print_paper_list());
    give(PS_PAGE2, print_paper_list());
    give(PS_ORIENT, print_orient_list());
    for (uint32_t id : {PS_HDR1, PS_FTR1, PS_HDR2, PS_FTR2, PS_TEMPLATE}) give(id, print_tag_list());
    text_setcur(t, std::min(cur, text_len(t)));
    list->listmode &= ~0x400u;  // the record view's layout bit
}

// The record the dialog's values give: a copy of the record under edit with the list stored in.
HTEXT dialog_record(HVIEW list, HTEXT set) {
    HTEXT cur = prop_current_record(set);
    if (!cur) return nullptr;
    HTEXT rec = text_dup(cur);
    if (rec) prop_store(list, rec);
    return rec;
}

void preview_into(HVIEW target, HTEXT rec, bool keep_override) {
    if (!target || !rec) return;
    if (keep_override && target->printoverride) {
        RECID id{};
        if (rec_getmsgid(target->printoverride, nullptr, &id)) rec_setmsgid(rec, nullptr, &id);
        text_free(target->printoverride);
        target->printoverride = text_dup(rec);
        print_relayout(target);
        return;
    }
    // One relayout with the values, then the view's own record again.
    text_free(target->printoverride);
    target->printoverride = text_dup(rec);
    print_relayout(target);
    text_free(target->printoverride);
    target->printoverride = nullptr;
}

void setup_timer(HWND w, HVIEW list, HTEXT set, uintptr_t id) {
    KillTimer(w, id);
    HTEXT rec = dialog_record(list, set);
    if (!rec) return;
    HVIEW target = id == PRINT_TIMER_VIEWS ? static_cast<HVIEW>(tobj_getptr(set, CFGSET_VIEW))
                                           : (g_bind.set == set ? g_bind.preview : nullptr);
    if (id == PRINT_TIMER_VIEWS) {
        const bool takes = target && (target->pagelayout || (target->text && target->text->embedstyles));
        if (takes) preview_into(target, rec, (target->viewflags & 0x08) != 0);
    } else if (target) {
        preview_into(target, rec, true);
    }
    text_free(rec);
}

}  // namespace

void print_setup_bind(HTEXT set, HVIEW, HVIEW preview) { g_bind = {set, preview}; }

int64_t print_setup_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    HVIEW list = w && w->view && w->view->text ? w->view : nullptr;
    HTEXT set = static_cast<HTEXT>(data);
    if (!list) return 0;
    if (msg == WM_TIMER && (wparam == PRINT_TIMER_PREVIEW || wparam == PRINT_TIMER_VIEWS)) {
        setup_timer(w, list, set, uintptr_t(wparam));
        return 1;
    }
    if (msg != WM_PROPCMD || (wparam != PROPEV_LOADED && wparam != PROPEV_CHANGED && wparam != 0)) return 0;
    if (wparam == PROPEV_LOADED) fill_lists(list);
    enabling(list, set);
    // A change an item's own procedure makes is followed by that item's notification.
    if (IsWindow(w) && (!prop_cur_text(list, PROPK_RECORD) || wparam == PROPEV_LOADED)) {
        SetTimer(w, PRINT_TIMER_PREVIEW, 100);
        SetTimer(w, PRINT_TIMER_VIEWS, 300);
    }
    return 0;
}

// ---------------- Device context ----------------

void print_dc_switch(HVIEW v, int flags) {
    if (!v) return;
    if (flags & 1) print_dc_acquire(v);
    else print_dc_release(v);
}

void print_dc_acquire(HVIEW v) {
    if (!v) return;
    if (v->dcuse > 0) {
        v->dcuse++;
        return;
    }
    HTEXT r = print_settings(v);
    if ((r && rec_getint(r, PS_SCREEN)) || !v->devnames || v->pdfout) {
        v->printdc = v->hwnd ? GetDC(v->hwnd) : nullptr;
        v->screenprinter = 1;
    } else {
        // The platform offers no printer context.
        v->printdc = nullptr;
        v->screenprinter = 0;
    }
    v->printstart = int64_t(std::time(nullptr));
    v->dcuse = 1;
    print_device_metrics(v, 1);
}

void print_dc_release(HVIEW v) {
    if (!v || v->dcuse <= 0) return;
    if (--v->dcuse > 0) return;
    if (v->printdc) {
        if (v->screenprinter) ReleaseDC(v->hwnd, v->printdc);
        else DeleteDC(v->printdc);
    }
    v->printdc = nullptr;
    v->screenprinter = 0;
}

void print_device_metrics(HVIEW v, int force) {
    if (!v || !v->printdc) return;
    const int32_t oldx = v->devres, oldy = v->devresy;
    if (v->pdfout) {
        v->devres = v->devresy = 8640;
        v->rd.printoffx = v->rd.printoffy = 0;
    } else {
        v->devres = GetDeviceCaps(v->printdc, 88);
        v->devresy = GetDeviceCaps(v->printdc, 90);
        v->rd.printoffx = int16_t(GetDeviceCaps(v->printdc, 12));
        v->rd.printoffy = int16_t(GetDeviceCaps(v->printdc, 13));
    }
    if (force || oldx != v->devres || oldy != v->devresy) font_free_all(v);
}

void print_free_devblocks(HVIEW v) {
    if (!v) return;
    free(v->devmode);
    free(v->devnames);
    v->devmode = v->devnames = nullptr;
    v->devchosen = 0;
}

void print_view_free(HVIEW v) {
    if (!v) return;
    print_free_devblocks(v);
    print_settings_reset(v);
    text_free(v->printoverride);
    v->printoverride = nullptr;
    draw_page_tops_forget(v);
}
