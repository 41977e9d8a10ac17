#include "ui/uimetrics.h"

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "host/panel.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/str.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/window.h"

UISETTINGS win_uiset = {110, 0, 0, 0, 1, 0};
void* win_marker_pen = nullptr;

void win_uiset_load(HTEXT rec) {
    HTEXT own = rec ? nullptr : cfg_sys_record();
    HTEXT r = rec ? rec : own;
    if (!r) return;
    win_uiset.uisize = rec_getint(r, UISET_SIZE);
    win_uiset.uisizeon = uint8_t(rec_getint(r, UISET_SIZEON) & 1);
    win_uiset.hires = uint8_t(rec_getint(r, UISET_HIRES) & 1);
    win_uiset.menushadow = rec_getint(r, UISET_SHADOW) ? 1 : 0;
    win_uiset.quitlast = rec_has(r, UISET_QUITLAST) ? uint8_t(rec_getint(r, UISET_QUITLAST) & 1) : 1;
    win_uiset.cmdline7 = uint8_t(rec_getint(r, UISET_CMDLINE7) & 1);
    text_free(own);
}

int win_ui_size() { return win_uiset.uisizeon && win_uiset.uisize > 0 ? win_uiset.uisize : 110; }

int win_ui_size_pt(int* tenths) {
    int size = win_ui_size();
    if (tenths) *tenths = size / 2 % 10;
    return size / 20;
}

int win_ui_size_px(int* tenths) {
    int size = win_ui_size();
    HWND desktop = GetDesktopWindow();
    if (!desktop) return win_ui_size_pt(tenths);
    int r = GetDeviceCaps(desktop, 88);  // LOGPIXELSX
    if (tenths) *tenths = r * size / 144 % 10;
    return r * size / 1440;
}

namespace {
int ceil_div(int64_t a, int64_t b) { return int((a + b - 1) / b); }
int vertical_dpi() { return GetDeviceCaps(win_first_frame() ? win_first_frame() : GetDesktopWindow(), 90); }
}  // namespace

int win_px_to_pt(int px) {
    int r = vertical_dpi();
    return r > 0 ? ceil_div(int64_t(px) * 72, r) : px;
}

int win_pt_to_px(int pt) {
    int r = vertical_dpi();
    return r > 0 ? ceil_div(int64_t(r) * pt, 72) : pt;
}

int win_pt_to_px_hires(HWND, int pt) { return win_uiset.hires ? ceil_div(int64_t(pt) * 96, 72) : win_pt_to_px(pt); }

int view_pt_to_px(HWND w, int pt) { return win_pt_to_px_hires(w, pt); }

HTEXT font_family_list(HWND, uint32_t, int, int) {
    HTEXT u8 = mac_font_families();
    if (!u8) return nullptr;
    HTEXT t = code_decode(text_cstr(u8), text_len(u8), CODE_UTF);
    text_free(u8);
    if (t) text_rewind(t);
    return t;
}

int win_dpi(HWND) { return 96; }

int win_tenths(HDC, int value, int* tenths) {
    if (tenths) *tenths = value % 10;
    return value / 10;
}

int win_metric(int index) { return GetSystemMetrics(index); }

RECT* win_get_workarea(RECT* r) {
    if (r) mac_work_area(r);
    return r;
}

RECT* win_get_workarea_of(HWND, RECT* r) { return win_get_workarea(r); }
RECT* mac_work_area_rect(RECT* r) { return win_get_workarea(r); }

int win_workarea_width() {
    RECT r{};
    win_get_workarea(&r);
    return r.right - r.left;
}

int win_workarea_height() {
    RECT r{};
    win_get_workarea(&r);
    return r.bottom - r.top;
}

void win_fit_rect(RECT* r, const RECT* a) {
    if (!r || !a) return;
    if (a->right - a->left < r->right - r->left) r->left = a->left, r->right = a->right;
    if (a->bottom - a->top < r->bottom - r->top) r->top = a->top, r->bottom = a->bottom;
    int w = r->right - r->left, h = r->bottom - r->top;
    if (r->left < a->left) r->left = a->left, r->right = a->left + w;
    if (r->right > a->right) r->right = a->right, r->left = a->right - w;
    if (r->top < a->top) r->top = a->top, r->bottom = a->top + h;
    if (r->bottom > a->bottom) r->bottom = a->bottom, r->top = a->bottom - h;
}

void win_clamp_rect(HWND w, RECT* r, int) {
    RECT a{};
    win_get_workarea_of(w, &a);
    win_fit_rect(r, &a);
}

void win_clamp_rect0(HWND w, RECT* r) { win_clamp_rect(w, r, 0); }

int win_show_placed(HWND w, const SIZE* size) {
    if (!w || !size || size->cx <= 0 || size->cy <= 0) return 0;
    if (FRAMEINFO* r = win_get_framerec(w)) {
        r->flags |= FI_PLACED;
    } else if (FRAMEINFO* p = win_get_panerec(w)) {
        p->flags |= FI_PLACED;
        p->placed_size = *size;
    }
    return SetWindowPos(w, nullptr, 0, 0, size->cx, size->cy, 22);
}

int win_cursor_pos(POINT* p) { return GetCursorPos(p); }

int win_is_japanese_font(const char* face) {
    if (!face) return 0;
    static const char* const known[] = {"FixedSys", "Terminal",    "System",      "MS UI Gothic",
                                        "TicagoFix", "Ticago",     "Hagoromo BT", "NOW Medium Bold BT"};
    for (const char* k : known)
        if (str_icmp(face, k) == 0) return 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(face); *p; p++)
        if (chr_class[*p] & (CHR_SJISLEAD | CHR_KANA)) return 1;
    return 0;
}

void win_font_desc(LOGFONT* desc, const char* face, int size, HDC) {
    if (!desc) return;
    *desc = LOGFONT{};
    if (face) {
        if (uint16_t* w = code_mbtowdup(face)) {
            int i = 0;
            for (; w[i] && i < 31; i++) desc->lfFaceName[i] = w[i];
            desc->lfFaceName[i] = 0;
            mem_free(w);
        }
    }
    desc->lfHeight = -(size / 10);
    desc->lfCharSet = win_is_japanese_font(face) ? 128 : 1;
    desc->lfPitchAndFamily = 0;
}

int win_bitmap_size(void* bitmap, SIZE* size) {
    if (size) *size = {};
    auto* b = static_cast<tagBITMAP*>(bitmap);
    if (!b || b->tag != GDI_BITMAP) return 0;
    if (size) *size = {b->width, b->height};
    return 1;
}

void* win_stock_pen() {
    static HGDIOBJ pen = GetStockObject(1001);
    return pen;
}

void win_select_back(HDC dc, void* old, void* made) {
    if (!dc) return;
    if (old) {
        SelectObject(dc, old);
        return;
    }
    if (dc->selbrush == made) dc->selbrush = nullptr;
    if (dc->selpen == made) dc->selpen = nullptr;
}

void win_draw_triangle(HDC dc, int x, int y, uint32_t flags) {
    int s = int(flags & 0xFF);
    if (!s) s = 8;
    int h = s >= 8 ? s / 2 : 4;
    int rows = (h + 1) & ~1;
    int cx = x + s / 2;
    HPEN made = CreatePen(0, 1, GetSysColor(1));
    HGDIOBJ old = nullptr;
    bool selected = !(flags & 0x8000);
    if (selected) old = SelectObject(dc, (flags & 0x1000) || !win_marker_pen ? made : win_marker_pen);
    for (int k = 0; k < rows; k++) {
        MoveToEx(dc, cx - k, y + rows / 2 - k, nullptr);
        LineTo(dc, cx + k, y + rows / 2 - k);
    }
    if (selected) win_select_back(dc, old, made);
    DeleteObject(made);
}

void win_fill_face(HWND w, HDC dc) {
    if (!w || !dc) return;
    RECT rc{};
    GetClientRect(w, &rc);
    SelectObject(dc, win_stock_pen());
    HBRUSH b = CreateSolidBrush(GetSysColor(4));
    HGDIOBJ old = SelectObject(dc, b);
    Rectangle(dc, -1, -1, rc.right + 2, rc.bottom + 2);
    win_select_back(dc, old, b);
    DeleteObject(b);
}
