#include "edit/vcolor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "edit/keydown.h"
#include "edit/vcmdunit.h"
#include "draw/drawprim.h"
#include "edit/viewinfo.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/panel.h"
#include "host/textout.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/colorname.h"
#include "settings/cfgres.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

bool ident_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '$' || c == '_';
}

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void skip_blank(const char*& s) {
    if (*s == ' ' || *s == '\t') ++s;
}

bool read_number(const char*& s, int& out) {
    if (*s < '0' || *s > '9') return false;
    long n = 0;
    while (*s >= '0' && *s <= '9') {
        if (n < 1000000) n = n * 10 + (*s - '0');
        ++s;
    }
    out = int(n);
    return true;
}

// "rgb" at s, blanks, "(", three numbers separated by ",", ")"; s is left past ")".
bool read_rgb(const char*& s, uint32_t& out) {
    const char* q = s;
    while ((*q >= '0' && *q <= '9') || (*q >= 'A' && *q <= 'Z') || (*q >= 'a' && *q <= 'z')) ++q;
    if (q == s || id_oftext(std::string(s, q).c_str()) != COLOR_HIST) return false;
    int v[3];
    skip_blank(q);
    if (*q++ != '(') return false;
    for (int i = 0; i < 3; ++i) {
        skip_blank(q);
        if (!read_number(q, v[i])) return false;
        skip_blank(q);
        if (*q++ != (i < 2 ? ',' : ')')) return false;
    }
    out = uint32_t(v[0] & 255) | uint32_t(v[1] & 255) << 8 | uint32_t(v[2] & 255) << 16;
    s = q;
    return true;
}

}  // namespace

uint32_t md_parse_color(const char** p, HVIEW) {
    if (!p || !*p) return 0;
    const char* s = *p;
    if (*s == '#') {
        const char* q = s + 1;
        while (ident_char(*q)) ++q;
        int n = int(q - s - 1);
        if (n != 6 && n != 3) return 0;
        // Digits that are no hexadecimal ones make no colour rather than a made-up one.
        for (int i = 1; i <= n; ++i)
            if (hexval(s[i]) < 0) return 0;
        uint32_t c = 0;
        for (int k = 0; k < 3; ++k) {
            int v = n == 6 ? hexval(s[1 + 2 * k]) * 16 + hexval(s[2 + 2 * k]) : hexval(s[1 + k]) * 17;
            c |= uint32_t(v) << (8 * k);
        }
        *p = q;
        return c;
    }
    uint32_t c = 0;
    if (read_rgb(s, c)) {
        *p = s;
        return c;
    }
    const char* q = s;
    while (ident_char(*q)) ++q;
    if (q == s) return 0;
    html_color_table_init();
    if (!html_color_name(s, q - s, &c)) return 0;
    *p = q;
    return c;
}

uint32_t color_from_record(HTEXT rec) {
    if (!rec) return 0;
    auto part = [rec](uint32_t id) { return uint32_t(rec_getint(rec, id) & 255); };
    uint32_t c = part(COLORREC_RED) | part(COLORREC_GREEN) << 8 | part(COLORREC_BLUE) << 16;
    if (rec_hasfield(rec, COLORREC_ALPHA, REC_IDKEY | REC_BODY)) c |= part(COLORREC_ALPHA) << 24;
    return c;
}

int64_t vcmd_color_hook(HWND, uint32_t msg, uint64_t, int64_t, void*) { return msg == 24 ? 1 : 0; }

namespace {

constexpr uint32_t kDialogKey = 257044003, kDialogValue = 5754798;
constexpr uint32_t kSampleStyle = 0x40038, kFieldStyle = 0x114001C;
constexpr uint32_t kSampleHeight1 = 171120, kSampleHeight2 = 172416, kSampleSide = 27435137,
                   kSideRight = 30662372;
constexpr uint32_t kAlphaBit = 1u << 15;  // the view's transparency flag
constexpr uint32_t kBackColour = 207155279;  // window option: the colour a paint starts from
constexpr uint32_t kDialogGrey = 0xF0F0F0;

struct Picker {
    HTEXT rec = nullptr;
    HVIEW sample = nullptr;
    HVIEW field[4] = {};
    HTEXT fieldtext[4] = {};
    bool alpha = false;
};

constexpr uint32_t kFieldKey[4] = {COLORREC_RED, COLORREC_GREEN, COLORREC_BLUE, COLORREC_ALPHA};

int field_value(HTEXT t) {
    if (!t) return 0;
    char* all = text_dupbytes(t);
    if (!all) return 0;
    int v = std::clamp(std::atoi(all), 0, 255);
    std::free(all);
    return v;
}

// The field views edit their own one-line texts; the record is brought up to date from them.
void record_from_fields(Picker& pk) {
    for (int i = 0; i < (pk.alpha ? 4 : 3); ++i)
        if (pk.fieldtext[i]) rec_setint(pk.rec, kFieldKey[i], field_value(pk.fieldtext[i]));
}

void fields_from_colour(Picker& pk, uint32_t c, bool with_alpha) {
    for (int i = 0; i < (with_alpha ? 4 : 3); ++i) {
        int v = int(c >> (8 * i) & 255);
        rec_setint(pk.rec, kFieldKey[i], v);
        if (HTEXT t = pk.fieldtext[i]) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%d", v);
            text_clear(t);
            text_addtext(t, buf);
            text_rewind(t);
        }
        if (pk.field[i]) view_redraw(pk.field[i]);
    }
    if (pk.sample) view_redraw(pk.sample);
}


// What a button or label line shows: the part after its TAB, without the access key's "&".
std::string caption_of(const std::string& line) {
    const size_t tab = line.find('\t');
    std::string cap;
    for (char c : tab == std::string::npos ? line : line.substr(tab + 1))
        if (c != '&') cap += c;
    return cap;
}

// Until the renderer draws label lines, the label column paints its captions itself, each
// level with the text of its field and close to it.
int64_t label_paint(HWND w, uint32_t msg, uint64_t, int64_t, void*) {
    HVIEW v = w->view;
    if (msg != WM_PAINT || !v || !v->text) return 0;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    RECT cr{};
    GetClientRect(w, &cr);
    const int scale = w->posscale > 0 ? w->posscale : 1, lh = view_line_height(v);
    const std::vector<std::string> lines = dlg_text_lines(v->text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string cap = caption_of(lines[i]);
        int y = 2 + int(i) * lh;
        if (HWND f = GetDlgItem(GetParent(w), COLOR_ID_RED + int(i))) {
            RECT fr{};
            GetWindowRect(f, &fr);
            POINT at{fr.left, fr.top};
            ScreenToClient(w, &at);
            y = at.y + std::max(0, (fr.bottom - fr.top - lh) / 2);
        }
        SIZE sz{};
        GetTextExtentPoint(dc, cap.data(), int(cap.size()), &sz);
        const int x = std::max(0, int(cr.right) - int((sz.cx + scale - 1) / scale) - lh / 2);
        if (uint16_t* wide = code_mbtowdupn(cap.data(), int64_t(cap.size()))) {
            int n = 0;
            while (wide[n]) n++;
            mac_textout_batch(dc, TOB_OPEN);
            TextOut(dc, x * scale, y, 0, nullptr, wide, n);
            mac_textout_batch(dc, TOB_END);
            mem_free(wide);
        }
    }
    EndPaint(w, &ps);
    return 1;
}

// The sample shows the colour the fields make as its background, its lines in black or white,
// whichever reads better on it. Runs whenever a field paints, so typing is followed too.
void sample_follow_fields(HWND pane) {
    HWND s = GetDlgItem(pane, COLOR_ID_SAMPLE);
    HVIEW v = s ? s->view : nullptr;
    if (!v) return;
    uint32_t c = 0;
    for (int i = 0; i < 3; ++i) {
        HWND f = GetDlgItem(pane, COLOR_ID_RED + i);
        if (f && f->view) c |= uint32_t(field_value(f->view->text)) << (8 * i);
    }
    if (!v->colorsok) draw_setup_colors(v);
    if (v->textbg == c && s->bkcolor == c) return;
    mac_set_window_option(s, kBackColour, c);
    v->textbg = c;
    const int luma = 299 * int(c & 255) + 587 * int(c >> 8 & 255) + 114 * int(c >> 16 & 255);
    v->textfg = luma < 128 * 1000 ? 0xFFFFFF : 0x000000;
    InvalidateRect(s, nullptr);
}

int64_t field_paint(HWND w, uint32_t msg, uint64_t, int64_t, void*) {
    if (msg == WM_PAINT) sample_follow_fields(GetParent(w));
    return 0;
}

// The labels stand in a column at the left, each beside its field; the fields stack to the
// right of it, one row each.
void lay_out_rows(HVIEW label, HVIEW* field, int n, int gap) {
    const int lh = view_line_height(field[0] ? field[0] : label);
    const int fh = lh + 6;
    if (label && label->hwnd) {
        int wide = 0;
        const int scale = label->hwnd->posscale > 0 ? label->hwnd->posscale : 1;
        if (HDC dc = GetDC(label->hwnd)) {
            for (const std::string& line : dlg_text_lines(label->text)) {
                const std::string cap = caption_of(line);
                SIZE sz{};
                GetTextExtentPoint(dc, cap.data(), int(cap.size()), &sz);
                wide = std::max(wide, int((sz.cx + scale - 1) / scale));
            }
            ReleaseDC(label->hwnd, dc);
        }
        PANELAYOUT pl{};
        pl.side = int32_t(SIDE_LEFT);
        pl.width = wide + lh;
        view_set_layout(label, &pl);
        view_set_insets(label, gap, 0, 0, 0);
        view_set_hook(label, label_paint, nullptr);
        mac_set_window_option(label->hwnd, kBackColour, kDialogGrey);  // what a paint starts from
    }
    for (int i = 0; i < n; ++i) {
        HVIEW f = field[i];
        if (!f) continue;
        PANELAYOUT pl{};
        pl.side = int32_t(SIDE_LEFT);
        pl.width = 4 * lh;
        pl.height = fh;
        view_set_layout(f, &pl);
        view_set_insets(f, 0, gap / 2, 0, i == n - 1 ? gap / 2 : 0);
    }
}

}  // namespace

int vcmd_color_pick(COLORREQ* req) {
    Picker pk;
    pk.alpha = req && (req->flags & COLORREQ_ALPHA);
    // The components live in a record of their own: a view would show its field lines.
    pk.rec = text_newstr("\r\n");
    if (!pk.rec) return 0;
    pk.rec->recform = 1;
    uint32_t start = req ? req->color : 0;
    for (int i = 0; i < (pk.alpha ? 4 : 3); ++i) rec_setint(pk.rec, kFieldKey[i], int(start >> (8 * i) & 255));

    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        text_free(pk.rec);
        return 0;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(cfg_u8("色の選択").c_str()));
    frame_set(d, kDialogKey, kDialogValue);
    win_hook_add(d, vcmd_color_hook, nullptr);
    if (HVIEW row = dlg_add_okcancel(pane)) {
        text_gotoend(row->text);
        text_addtext(row->text, cfg_u8("HIST\t履歴(&I)...\nWRITE\tカラーパネルへ >> (&S)\n"
                                       "READ\t<< カラーパネルから読込(&L)\n").c_str());
        text_rewind(row->text);
        dlg_fit_buttons(row);  // the three buttons added after OK and Cancel
    }
    const uint32_t factor = ((req ? req->flags & 0xFF : 0) >> 6) | 5;
    if (HTEXT st = text_newstr(cfg_u8("A あ 漢\nA あ 漢\n").c_str())) {
        pk.sample = view_create(st, pane, kSampleStyle, COLOR_ID_SAMPLE, 0);
        text_free(st);
    }
    if (pk.sample) {
        if (pk.alpha) pk.sample->hostflags |= kAlphaBit;
        else pk.sample->hostflags &= ~kAlphaBit;
        int h = view_line_height(pk.sample) * int(factor);
        view_set_info(pk.sample, kSampleHeight1, h);
        view_set_info(pk.sample, kSampleHeight2, h);
        view_set_info(pk.sample, kSampleSide, kSideRight);
    }
    const int gap = win_ui_size_pt();
    if (HVIEW spacer = view_create(nullptr, pane, 27, 0, uint64_t(gap))) {
        // A column break: what follows starts again at the top, left of the sample.
        PANELAYOUT pl{};
        pl.marker = int32_t(SIDE_RIGHT);
        pl.width = gap;
        view_set_layout(spacer, &pl);
        // A marker is never placed: it would stay a dot in the corner.
        if (spacer->hwnd) SetWindowPos(spacer->hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    }
    std::string labels = "1\t赤(&R):\n2\t緑(&G):\n3\t青(&B):\n";
    if (pk.alpha) labels += "4\t透明度(&A):\n";
    HVIEW label = nullptr;
    if (HTEXT lt = text_newstr(cfg_u8(labels.c_str()).c_str())) {
        label = view_create(lt, pane, 42, 0, 0);
        text_free(lt);  // the view holds its own reference
    }
    for (int i = 0; i < (pk.alpha ? 4 : 3); ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%d", int(start >> (8 * i) & 255));
        pk.fieldtext[i] = text_newstr(buf);
        pk.field[i] = view_create(pk.fieldtext[i], pane, kFieldStyle, COLOR_ID_RED + i, 0);
        if (HVIEW f = pk.field[i]) {
            f->updownnotify = 1;
            vcmd_set_control(f, int32_t(i < 3 ? CTLID_BYTE : CTLID_ALPHA), 1);
            view_set_hook(f, field_paint, nullptr);
        }
    }
    lay_out_rows(label, pk.field, pk.alpha ? 4 : 3, gap);
    dlg_show(d);
    if (pk.field[0] && pk.field[0]->hwnd) SetFocus(pk.field[0]->hwnd);
    if (pk.sample) view_redraw(pk.sample);

    int result = 0;
    for (;;) {
        int64_t r = IsWindow(d) ? dlg_run_once(d) : int64_t(DLG_CANCEL);
        if (!IsWindow(d)) r = r == DLG_OK ? r : int64_t(DLG_CANCEL);
        if (r == DLG_OK) {
            record_from_fields(pk);
            uint32_t c = color_from_record(pk.rec);
            if (req) req->color = c;
            if (HTEXT h = hist_open(COLOR_HIST, HO_CHANGE)) {
                char e[40];
                std::snprintf(e, sizeof e, "RGB(%d,%d,%d)", int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255));
                hist_add(h, e);
                text_free(h);
            }
            result = 1;
            break;
        }
        if (r == DLG_CANCEL) break;
        if (r == COLORBTN_HIST) {
            if (HTEXT e = hist_dialog_simple(COLOR_HIST, "")) {
                char* s = text_dupbytes(e);
                const char* q = s;
                uint32_t c = s ? md_parse_color(&q, nullptr) : 0;
                if (s && q != s) fields_from_colour(pk, c | (pk.alpha ? 0xFF000000u : 0), pk.alpha);
                std::free(s);
                text_free(e);
            }
        } else if (r == COLORBTN_READ) {
            if (mac_colorpanel_visible()) fields_from_colour(pk, mac_colorpanel_get(), pk.alpha);
        } else if (r == COLORBTN_WRITE) {
            record_from_fields(pk);
            mac_colorpanel_show(color_from_record(pk.rec), pk.alpha ? uint32_t(COLORPANEL_ALPHA) : 0u);
        }
    }
    if (IsWindow(d)) dlg_close(d);
    for (HTEXT t : pk.fieldtext)
        if (t) text_free(t);
    text_free(pk.rec);
    mac_colorpanel_close();
    return result;
}

int color_choose(HWND, uint32_t* color, const void*, uint32_t flags) {
    COLORREQ req{color ? *color : 0, flags};
    if (!vcmd_color_pick(&req)) return 0;
    if (color) *color = req.color;
    return 1;
}
