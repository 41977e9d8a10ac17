#include "markup/rtdialog.h"

#include <algorithm>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "draw/drawhead.h"
#include "draw/drawstate.h"
#include "draw/drawtag.h"
#include "edit/caret.h"
#include "edit/vcmddo.h"
#include "edit/viewinfo.h"
#include "edit/viewutil.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "markup/rtable.h"
#include "markup/rtcell.h"
#include "markup/rtweight.h"
#include "settings/cfgres.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/prop.h"
#include "view/dizaro.h"
#include "view/linetext.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

// Remembered for the process, never saved.
int g_columns = 5, g_rows = 10, g_target = RTW_RUN;

constexpr int kMaxColumns = 30, kMaxRows = 100;
constexpr int64_t kPlaceInsert = 74607;  // the insert dialog's placement key
constexpr uint32_t kStylePictures = 18939940, kCountList = 17043458, kCountValue = 292108;
constexpr uint32_t kItemHeight = 223539318, kWidth = 171120, kIconTag = 424346;
constexpr uint16_t kKeepDisplayMode = 0x2000;
constexpr int kPicture = 32;   // width of one style picture in the strip
constexpr int kNoStrip = 3;    // the style without the strip: the list's initial one
constexpr uint32_t kKeyPlace = 217535454, kKeyButton1 = 119765, kKeyButton2 = 119766;

const uint32_t kVWeights[3] = {RTW_VNONE, RTW_VLIGHT, RTW_VHEAVY};
const uint32_t kHWeights[3] = {RTW_HNONE, RTW_HLIGHT, RTW_HHEAVY};

uint32_t g(const char* s) { return rtable_glyph(s, nullptr); }

// The internal-code bytes of a frame character.
std::string bytes_of_code(uint32_t c) {
    std::string s;
    if (c > 0xFFFF) s += char(c >> 16);
    if (c > 0xFF) s += char(c >> 8);
    s += char(c);
    return s;
}

int cursor_column(HTEXT t) {
    const char* p = text_posptr(t, text_getcur(t));
    return p ? rtable_column_of(t, p) : 0;
}

// The line break the line at line uses; a last line without one takes the line above's.
std::string line_break(HTEXT t, int64_t line) {
    int64_t eol = text_eolpos(t, line), next = text_nextlinelog(t, line);
    if (next > eol) return text_range_string(t, eol, next);
    int64_t prev = text_prevlinelog(t, line);
    if (prev >= 0 && prev < line) return text_range_string(t, text_eolpos(t, prev), line);
    return t->lfmode ? "\n" : "\r\n";
}

// One line of a new table: k of rows (0 the top, rows the bottom).
std::string table_line(int style, int cols, int rows, int k) {
    std::string s;
    if (style < 7) {
        const char* cell = k == 0 ? "┌┬┐" : k == rows ? "└┴┘" : "├┼┤";
        int n = 0;
        const uint32_t a = rtable_glyph(cell, &n), b = rtable_glyph(cell + 3, &n), close = rtable_glyph(cell + 6, &n);
        for (int i = 0; i < cols; i++) s += bytes_of_code(i ? b : a) + "\t";
        return s + bytes_of_code(close);
    }
    bool heavy = style == 10 || (style > 7 && (k == 0 || k == rows)) || (style == 9 && k == 1);
    const std::string h = bytes_of_code(g(heavy ? "━" : "─"));
    for (int i = 0; i <= cols; i++) s += (i ? "\t" : "") + h;
    return s;
}

void heavy_vertical(HVIEW v, int64_t line, int col) {
    if (text_gotoline(v->text, line)) rtable_set_vertical(v, col, RTW_VHEAVY, RTW_RUN);
}

void heavy_horizontal(HTEXT t, int64_t line) {
    if (text_gotoline(t, line)) rtable_set_horizontal(t, 1, RTW_HHEAVY, RTW_RUN);
}

// A drop-down list of the numbers from..to, on the remembered one.
HVIEW count_list(HWND pane, int id, int from, int to, int value) {
    std::string lines;
    for (int i = from; i <= to; i++) lines += std::to_string(i) + "\n";
    HTEXT lt = text_newstr(lines.c_str());
    if (!lt) return nullptr;
    HVIEW f = view_create(lt, pane, kCountList, id, kCountValue);
    text_free(lt);  // the view holds its own reference
    if (!f) return nullptr;
    f->dropdown = 1;
    list_find_number(f->text, value);
    caret_sync(f);
    PANELAYOUT pl = f->pane.layout;
    pl.side = SIDE_LEFT;
    pl.height = view_line_height(f) + 6;
    view_set_layout(f, &pl);
    view_set_info(f, kWidth, 10 * std::max(1, view_line_height(f) / 2));
    return f;
}

int chosen_number(HVIEW f, int lo, int hi, int fallback) {
    if (!f || !f->text) return fallback;
    caret_to_text(f);
    int64_t n = list_line_number(f->text);
    return n >= lo && n <= hi ? int(n) : fallback;
}

// ---- The picture list: its lines "name(icon) TAB i=n f=strip" shown as their pictures ----

constexpr int kPad = 4, kGap = 6;  // around the pictures and between them

// The picture a line names: its index in the strip (0 none) and the strip.
int picture_of(HVIEW v, int64_t line, uint32_t* strip) {
    *strip = 0;
    const char* all = text_cstr(v->text);  // the gap out of the way
    const char* end = all ? all + text_len(v->text) : nullptr;
    const char* p = all ? text_lineptrn(v->text, line) : nullptr;
    if (!p || p < all || p > end) return 0;
    const char* e = p;
    while (e < end && *e != '\n' && *e != '\r') e++;
    std::string s(p, size_t(e - p));
    const size_t tab = s.find('\t');
    if (tab == std::string::npos) return 0;
    uint32_t set = ICONSTRIP_FIRST;
    const int32_t index = draw_parse_bullet(s.c_str() + tab + 1, &set);
    *strip = set;
    return index;
}

int64_t picture_count(HVIEW v) {
    int64_t n = text_linecount(v->text);
    uint32_t set = 0;
    while (n > 0 && !picture_of(v, n, &set)) n--;  // the empty line after the last break
    return n;
}

// The x of the first picture, scrolled so that the current one is in view.
int pictures_left(HVIEW v, int width) {
    const int64_t cur = std::max<int64_t>(text_curline(v->text), 1);
    const int pitch = kPicture + kGap;
    const int right = kPad + int(cur) * pitch - kGap + kPad;
    return right > width ? width - right : 0;
}

void paint_pictures(HWND w, HVIEW v) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    RECT cr{};
    GetClientRect(w, &cr);
    HBRUSH white = CreateSolidBrush(0xFFFFFF), mark = CreateSolidBrush(0xD77800);
    HGDIOBJ was = SelectObject(dc, white);
    Rectangle(dc, 0, 0, cr.right, cr.bottom);
    const int64_t cur = text_curline(v->text), n = picture_count(v);
    const int left = pictures_left(v, int(cr.right));
    int x = left + kPad;
    // The scroll bar tells how much of the strip is in view and where.
    const int content = 2 * kPad + int(n) * (kPicture + kGap) - kGap;
    SCROLLSTATE bar{16, 7, 99, 0};
    if (content > cr.right && cr.right > 0) {
        bar.page = std::clamp(int(int64_t(cr.right) * 100 / content), 1, 99);
        bar.pos = std::clamp(int(int64_t(-left) * 100 / (content - cr.right)), 0, 100);
    }
    mac_set_scroll_state(w, 2, &bar, 1);
    for (int64_t line = 1; line <= n; line++, x += kPicture + kGap) {
        uint32_t set = 0;
        const int index = picture_of(v, line, &set);
        if (line == cur) {
            // The chosen picture stands in a frame of the selection colour.
            SelectObject(dc, mark);
            Rectangle(dc, x - 3, kPad - 3, x + kPicture + 3, kPad + kPicture + 3);
            SelectObject(dc, white);
            Rectangle(dc, x - 1, kPad - 1, x + kPicture + 1, kPad + kPicture + 1);
        }
        ICONENTRY* e = index > 0 ? icon_cache_get(v, int32_t(set)) : nullptr;
        tagBITMAP* b = e ? e->bitmap : nullptr;
        if (!b || !b->image || b->height <= 0 || index * kPicture > b->width) continue;
        const int h = std::min(b->height, kPicture);
        HGDIOBJ old = SelectObject(dc, b);
        BitBlt(dc, x, kPad + (kPicture - h) / 2, kPicture, h, dc, (index - 1) * kPicture, 0, 0);
        SelectObject(dc, old);
    }
    SelectObject(dc, was);
    DeleteObject(white);
    DeleteObject(mark);
    EndPaint(w, &ps);
}

void choose_picture(HVIEW v, int64_t line) {
    const int64_t n = picture_count(v);
    if (n < 1) return;
    text_gotoline(v->text, std::clamp<int64_t>(line, 1, n));
    caret_sync(v);
    InvalidateRect(v->hwnd, nullptr);
}

// The list's painting, its arrow keys (either pair steps through the pictures) and clicks.
int64_t pictures_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    HVIEW v = w->view;
    if (!v || !v->text) return 0;
    switch (msg) {
    case WM_PAINT: paint_pictures(w, v); return 1;
    case WM_KEYDOWN: {
        const int64_t cur = text_curline(v->text);
        switch (wparam) {
        case VK_LEFT:
        case VK_UP: choose_picture(v, cur - 1); return 1;
        case VK_RIGHT:
        case VK_DOWN: choose_picture(v, cur + 1); return 1;
        case VK_HOME: choose_picture(v, 1); return 1;
        case VK_END: choose_picture(v, picture_count(v)); return 1;
        default: return 0;
        }
    }
    case WM_LBUTTONDOWN: {
        RECT cr{};
        GetClientRect(w, &cr);
        const int x = int(int16_t(lparam & 0xFFFF)) - pictures_left(v, int(cr.right)) - kPad + kGap / 2;
        if (x >= 0) choose_picture(v, x / (kPicture + kGap) + 1);
        SetFocus(w);
        return 1;
    }
    default: return 0;
    }
}

void label(HWND pane, const char* utf8) { dlg_add_label(pane, cfg_u8(utf8).c_str(), 0, SIDE_LEFT); }

// F → F' and the frame N of a column inserted before a cell; other characters stay and repeat.
const char* const kInsertColumn[] = {
    "┌┬┌", "┐┐┬", "┘┘┴", "└┴└", "├┼├", "┤┤┼", "┏┳┏", "┓┓┳", "┛┛┻", "┗┻┗", "┣╋┣", "┫┫╋",
    "┠╂┠", "┨┨╂", "┝┿┝", "┥┥┿", "┍┯┍", "┎┰┎", "┑┑┯", "┒┒┰", "┕┷┕", "┖┸┖", "┙┙┷", "┚┚┸",
};

void column_pair(uint32_t f, uint32_t* to, uint32_t* n) {
    *to = *n = f;
    for (const char* row : kInsertColumn) {
        int k = 0;
        if (rtable_glyph(row, &k) == f) {
            *to = rtable_glyph(row + 3, &k);
            *n = rtable_glyph(row + 6, &k);
            return;
        }
    }
}

// The frame character of a new rule row above the character f for a horizontal weight.
uint32_t row_frame(uint32_t f, int weight, bool last) {
    auto is = [f](const char* list) {
        for (const char* p = list; *p; p += 3)
            if (rtable_glyph(p, nullptr) == f) return true;
        return false;
    };
    const bool heavy = weight == 2, none = weight == 0;
    if (f == g("│")) return none ? f : heavy ? g(last ? "┥" : "┿") : g(last ? "┤" : "┼");
    if (is("├┤┝┥")) return none ? g("│") : heavy ? g("┿") : g("┼");
    if (f == g("┃")) return none ? f : heavy ? g(last ? "┫" : "╋") : g(last ? "┨" : "╂");
    if (is("┣┫┠┨")) return none ? g("┃") : heavy ? g("╋") : g("╂");
    if (is("┼┿")) return none ? g("│") : f;
    if (is("╋╂")) return none ? g("┃") : f;
    return f;
}

}  // namespace

int rtable_dialog_columns() { return g_columns; }
int rtable_dialog_rows() { return g_rows; }
int rtable_dialog_target() { return g_target; }

void rtable_dialog_reset() {
    g_columns = 5;
    g_rows = 10;
    g_target = RTW_RUN;
}

void rtable_write_table(HVIEW v, int style, int cols, int rows) {
    if (!v || !v->text || cols < 1 || rows < 1) return;
    HTEXT t = v->text;
    style = std::max(style, 1);  // past 10 drawn like 8
    view_lock_redraw(v, 1);
    undo_group(t, 0);
    caret_to_text(v);
    text_gotobol(t);
    text_insnl(t);
    text_addnl(t);
    const int64_t z = text_curline(t);
    for (int k = 0; k <= rows; k++) {
        std::string line = table_line(style, cols, rows, k);
        text_addbytes(t, line.data(), int64_t(line.size()));
        text_addnl(t);
    }
    text_addnl(t);
    if (style >= 2 && style <= 6) {
        heavy_vertical(v, z, 1);
        heavy_vertical(v, z, cols + 1);
        heavy_horizontal(t, z);
        heavy_horizontal(t, z + rows);
        if (style == 3 || style == 5) heavy_horizontal(t, z + 1);
        if (style == 4 || style == 5) heavy_vertical(v, z, 2);
        if (style == 6) {
            for (int c = 2; c <= cols; c++) heavy_vertical(v, z, c);
            for (int64_t k = z + 1; k < z + rows; k++) heavy_horizontal(t, k);
        }
    }
    text_gotoline(t, z);
    rtable_goto_cell(v, 1, 0);
    undo_group(t, 1);
    view_lock_redraw(v, 0);
}

void rtable_insert_column(HVIEW v) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    const int col = cursor_column(t);
    const int64_t ln0 = text_curline(t);
    if (col < 1 || rtable_cell_pos(t, text_getcur(t), col) < 0) return;
    rtable_find_top(t, 0);
    int64_t line = text_bol(t, text_getcur(t));
    for (int i = 0; line >= 0 && line < text_len(t); i++) {
        int64_t s = rtable_cell_pos(t, line, col);
        if (s < 0) break;
        int len = 0;
        if (uint32_t f = rtable_frame_at(t, s, &len)) {
            uint32_t to = f, n = f;
            column_pair(f, &to, &n);
            std::string cell = bytes_of_code(n) + "\t";
            text_setcur(t, s);
            text_addbytes(t, cell.data(), int64_t(cell.size()));
            if (to != f) rtable_replace_frame(t, s + int64_t(cell.size()), to);
        }
        if (i > 0 && rtable_line_has_corner(t, text_posptr(t, line))) break;
        int64_t next = text_nextlinelog(t, line);
        if (next <= line) break;
        line = next;
    }
    text_gotoline(t, ln0);
    rtable_goto_cell(v, col, 0);
}

void rtable_insert_row(HVIEW v, int weight) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    const int col = cursor_column(t);
    const int64_t line = text_bol(t, text_getcur(t));
    std::string b = text_range_string(t, line, text_eolpos(t, line));
    const size_t n = b.size();
    b.append(8, '\0');
    std::string row;
    for (size_t i = 0; i < n;) {
        if (b[i] == '\t') {
            row += '\t';
            i++;
            continue;
        }
        DRAWSTATE ds{};
        if (int fl = rtable_box_len(nullptr, b.c_str() + i, &ds)) {
            const bool last = b.find('\t', i) >= n;
            row += bytes_of_code(row_frame(ds.framecode, weight, last));
            i += size_t(fl);
        } else {
            i += size_t(std::max(1, text_chrlen(b.c_str() + i)));
        }
    }
    row += line_break(t, line);
    text_setcur(t, line);
    text_insbytes(t, row.data(), int64_t(row.size()));
    text_setcur(t, line);
    rtable_goto_cell(v, col, 0);
}

int rtable_insert_dialog(HVIEW v) {
    // A view without a window has no screen to show a dialog on.
    if (!v || !v->text || !v->hwnd) return 0;
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        return 0;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(cfg_u8("表の挿入").c_str()));
    frame_set(d, DLG_PLACE, kPlaceInsert);
    dlg_add_okcancel(pane);
    HVIEW pictures = nullptr;
    auto* strip = reinterpret_cast<tagBITMAP*>(uintptr_t(vcmd_do(v, VDO_ICON, RTD_ICON_STYLES)));
    if (strip && strip->width >= kPicture) {
        HTEXT lt = text_new();
        for (int i = 1; i <= strip->width / kPicture; i++)
            text_printf(lt, "%ID(%id)\ti=%d f=%id\n", kIconTag, kIconTag, i, RTD_ICON_STYLES);
        pictures = view_create(lt, pane, kStylePictures, RTD_ID_STYLES, 0);
        text_free(lt);
        if (pictures) {
            view_set_info(pictures, kItemHeight, kPicture);
            pictures->dispflags |= kKeepDisplayMode;
            view_reload(pictures);
            text_gotoline(pictures->text, kNoStrip);
            caret_sync(pictures);
            view_set_hook(pictures, pictures_hook, nullptr);
            // A strip across the dialog: every picture side by side, its scroll bar below.
            PANELAYOUT pl = pictures->pane.layout;
            pl.side = SIDE_TOP;
            pl.width = 0;  // across the pane, at least as wide as the pictures
            pl.min_width = 2 * kPad + int(picture_count(pictures)) * (kPicture + kGap) - kGap;
            pl.height = 2 * kPad + kPicture + GetSystemMetrics(3) /* the horizontal scroll bar */ + 2;
            view_set_layout(pictures, &pl);
        }
    }
    label(pane, "1\t桁数(&X):\n");
    HVIEW cols = count_list(pane, RTD_ID_COLUMNS, 2, kMaxColumns, g_columns);
    label(pane, "2\t行数(&Y):\n");
    HVIEW rows = count_list(pane, RTD_ID_ROWS, 2, kMaxRows, g_rows);
    dlg_show(d);
    int64_t r = DLG_CANCEL;
    for (;;) {
        r = IsWindow(d) ? dlg_run_once(d) : int64_t(DLG_CANCEL);
        // A loop that ended without a code (a script out of answers) is a cancel.
        if (r == -1 || (!IsWindow(d) && r != DLG_OK)) r = DLG_CANCEL;
        if (r == DLG_OK || r == DLG_CANCEL) break;
    }
    int style = kNoStrip;
    if (r == DLG_OK && IsWindow(d)) {
        if (pictures) {
            caret_to_text(pictures);
            style = int(std::max<int64_t>(text_curline(pictures->text), 1));
        }
        g_columns = chosen_number(cols, 2, kMaxColumns, g_columns);
        g_rows = chosen_number(rows, 2, kMaxRows, g_rows);
    }
    if (IsWindow(d)) dlg_close(d);
    if (r != DLG_OK) return 0;
    rtable_write_table(v, style, g_columns, g_rows);
    return 1;
}

int rtable_cell_dialog(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    caret_to_text(v);
    const bool restrict = !t->restricted && text_restrict(t, 1);
    const uint32_t f = rtable_frame_at(t, text_getcur(t), nullptr);
    DRAWSTATE arms{};
    if (!f || !rtable_box_class(f, &arms)) {
        if (restrict) text_restrict(t, 0);
        return 0;
    }
    const uint32_t kVert = id_pack("VERT"), kH = id_pack("H"), kSingle = id_pack("SINGLE");
    HTEXT rec = rec_new(), opts = rec_new();
    rec_setint(rec, kVert, arms.down);
    rec_setint(rec, kH, arms.right);
    rec_setint(rec, kSingle, g_target);
    rec_setint(opts, kKeyPlace, 1);
    rec_settext(opts, kKeyButton1, cfg_u8("INSV 縦セルの挿入(&X)").c_str());
    rec_settext(opts, kKeyButton2, cfg_u8("INSH 横セルの挿入(&Y)").c_str());
    const std::string items = cfg_u8(
        ".プロパティ\n"
        "VERT\t縦線(&V)\tchoice;str=なし,細線,太線\n"
        "H\t横線(&H)\tchoice;str=なし,細線,太線\n"
        ".プロパティの操作対象\n"
        "SINGLE\t対象セル(&G)\tchoice;str=連続セル,単独セル,段落\n");
    const int64_t r = prop_dialog(rec, cfg_u8("表のセルのプロパティ").c_str(), items.c_str(), opts);
    const int vert = std::clamp(rec_getint(rec, kVert), 0, 2), horz = std::clamp(rec_getint(rec, kH), 0, 2);
    const int target = std::clamp(rec_getint(rec, kSingle), 0, 2);
    text_free(rec);
    text_free(opts);
    if (r != 0) {
        g_target = target;
        const int64_t first = v->caretdisp;
        const int col = cursor_column(t);
        view_lock_redraw(v, 1);
        undo_group(t, 0);
        if (r == RTD_INSV) {
            rtable_insert_column(v);
        } else if (r == RTD_INSH) {
            rtable_insert_row(v, horz);
        } else {
            rtable_set_vertical(v, col, kVWeights[vert], target);
            rtable_set_horizontal(t, col, kHWeights[horz], uint32_t(target));
            rtable_goto_cell(v, col, 0);
        }
        undo_group(t, 1);
        caret_sync(v);
        const int64_t last = v->caretdisp + (r == RTD_INSH ? 1 : 0);
        view_align_lines_now(v, std::min(first, last), std::max(first, last));
        view_lock_redraw(v, 0);
    }
    if (restrict) text_restrict(t, 0);
    return 1;
}
