// The tag expansion and update dialog: an abbreviation (or a tag's new name and attributes)
// typed in an input line while a preview shows the HTML it gives.
#include <string>

#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "host/timer.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "text/textadd.h"
#include "html/html.h"
#include "html/snip.h"
#include "html/snipint.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/tobjwin.h"
#include "ui/dlg.h"
#include "ui/hooks.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"
#include "ui/framerec.h"
#include <algorithm>

namespace {

HTEXT g_lastupdate;  // field 1578165163: the last input of a confirmed update

enum : uint32_t {
    OPT_CSS = 4591,
    OPT_UPDATE = 1296852197,
    OPT_CLOSING = 6988,
    OPT_VIEW = 22,
    OPT_LAST = 572045,
    OPT_INPUT = 30200,    // the input view's id
    OPT_PREVIEW = 30201,  // the preview view's id
};
constexpr int32_t kTimer = 101;
constexpr uint32_t kSampleFirst = 25623;  // answers above it are sample commands

std::string text_string(HTEXT t) {
    const char* p = t ? text_cstr(t) : nullptr;
    return p ? std::string(p, size_t(text_len(t))) : std::string();
}

void set_text(HTEXT t, const std::string& s) {
    text_setstr(t, s.c_str());
    text_gotoend(t);
}

std::string nl_of(HTEXT t) { return t && t->lfmode != 0 ? "\n" : "\r\n"; }

// The view of the dialog with the id.
HVIEW view_of(HWND dlg, int id) {
    if (!dlg) return nullptr;
    const HWND root = mac_root_window(dlg);
    for (HWND w = mac_window_list; w; w = w->next)
        if (w->id == id && w->view && mac_root_window(w) == root) return w->view;
    return nullptr;
}

bool has_selection(HVIEW v) { return v && sel_mode(v) && sel_start(v) < sel_end(v); }

std::string selected_text(HVIEW v) {
    const std::string all = text_string(v->text);
    const int64_t s = sel_start(v), e = sel_end(v);
    if (s < 0 || e > int64_t(all.size()) || s >= e) return {};
    return all.substr(size_t(s), size_t(e - s));
}

// The name of the tag at p ("<" or "</"): its identifier run.
std::string tag_name_at(const char* p, size_t n) {
    size_t i = 1;
    if (i < n && p[i] == '/') i++;
    const size_t s = i;
    while (i < n && (snip_alnum(static_cast<unsigned char>(p[i])) || p[i] == '-' || p[i] == '_' || p[i] == ':')) i++;
    return std::string(p + s, i - s);
}

// The update preview: the tag at the editor's cursor rewritten by the input.
std::string update_preview(HVIEW ev, const std::string& input, bool closing) {
    HTEXT t = ev->text;
    const int64_t at = snip_find_tag(t, text_getcur(t));
    if (at < 0) return {};
    const char* p = text_cstr(t) + at;
    const int len = html_tag_len(p);
    if (len <= 0) return {};
    const std::string name = tag_name_at(p, size_t(len));
    const bool selfclosed = len >= 3 && p[len - 2] == '/';
    std::string work = name;
    size_t from = 1 + (p[1] == '/' ? 1 : 0) + name.size();
    size_t to = size_t(len) - 1 - (selfclosed ? 1 : 0);
    if (to > from) snip_attrs_str(work, std::string_view(p + from, to - from), 0, 0);
    std::string in = input.substr(0, input.find_first_of("\r\n"));
    size_t i = 0;
    if (!in.empty() && snip_alnum(static_cast<unsigned char>(in[0]))) {
        while (i < in.size() && (snip_alnum(static_cast<unsigned char>(in[i])) || in[i] == '-' || in[i] == '_' || in[i] == ':'))
            i++;
        if (i >= in.size() || in[i] != '=') {
            work = in.substr(0, i);  // a new name: the old attributes go
            in.erase(0, i);
        }
    }
    if (!in.empty()) snip_attrs_str(work, in, 0, 2);
    std::string out = "<";
    if (closing) out += '/';
    const size_t tab = work.find('\t');
    out += work.substr(0, tab);
    if (!closing && tab != std::string::npos) {
        size_t f = tab;
        while (f < work.size()) {
            size_t e = work.find('\t', f + 1);
            if (e == std::string::npos) e = work.size();
            const std::string field = work.substr(f + 1, e - f - 1);
            const size_t eq = field.find('=');
            out += ' ';
            out += field.substr(0, eq);
            if (eq != std::string::npos && eq + 1 < field.size()) out += "=\"" + field.substr(eq + 1) + "\"";
            f = e;
        }
    }
    if (selfclosed) out += '/';
    out += '>';
    return out;
}

// The selected lines of the editor wrapped in the element marked "<*" in the preview.
void wrap_selection(HVIEW ev, HVIEW pv) {
    HTEXT pt = pv->text;
    caret_to_text(pv);
    std::string s = text_string(pt);
    const size_t cur = size_t(text_getcur(pt));
    const std::string sel = selected_text(ev);
    const size_t a = cur <= s.size() ? s.rfind("<*", cur) : std::string::npos;
    if (a == std::string::npos) {
        text_setcur(pt, int64_t(cur));
        if (!sel.empty()) text_insert(pt, sel.data(), TI_BYTES | uint32_t(sel.size()));
        return;
    }
    const size_t b = s.find("</*", cur);
    if (b == std::string::npos) return;
    const size_t gt = s.find('>', b);
    const size_t end = gt == std::string::npos ? s.size() : gt + 1;
    const std::string open = "<" + s.substr(a + 2, cur - a - 2);
    const std::string close = s.substr(cur, b - cur) + "</" + s.substr(b + 3, end - b - 3);
    const std::string nl = nl_of(pt);
    // The wrap element's line, when nothing else stands on it, gives its indent to the lines.
    size_t ls = a;
    while (ls > 0 && s[ls - 1] != '\n') ls--;
    size_t le = end;
    while (le < s.size() && s[le] != '\r' && s[le] != '\n') le++;
    const bool alone = s.find_first_not_of(" \t", ls) >= a && le == end;
    std::string lines;
    const std::string ind = alone ? s.substr(ls, a - ls) : std::string();
    size_t p = 0;
    while (p < sel.size()) {
        size_t e = sel.find_first_of("\r\n", p);
        if (e == std::string::npos) e = sel.size();
        const std::string line = sel.substr(p, e - p);
        const size_t blanks = line.find_first_not_of(" \t");
        const size_t k = blanks == std::string::npos ? line.size() : blanks;
        lines += ind + line.substr(0, k) + open + line.substr(k) + close + nl;
        if (e < sel.size() && sel[e] == '\r') e++;
        if (e < sel.size() && sel[e] == '\n') e++;
        p = e;
    }
    if (alone) {
        size_t after = le;
        if (after < s.size() && s[after] == '\r') after++;
        if (after < s.size() && s[after] == '\n') after++;
        else if (!lines.empty() && after >= s.size()) lines.resize(lines.size() - nl.size());
        s.replace(ls, after - ls, lines);
    } else {
        s.replace(a, end - a, nl + lines);
    }
    text_setstr(pt, s.c_str());
    text_rewind(pt);
}

}  // namespace

void snip_tag_cleanup() {
    if (g_lastupdate) text_free(g_lastupdate);
    g_lastupdate = nullptr;
}

int64_t snip_find_tag(HTEXT text, int64_t at) {
    if (!text || at < 0 || at > text_len(text)) return -1;
    const char* p = text_cstr(text);
    if (!p) return -1;
    if (p[at] == '<') return at;
    for (int64_t i = text_bol(text, at); i < at; i++) {
        if (p[i] != '<') continue;
        const int n = html_tag_len(p + i);
        if (n > 0 && i + n > at) return i;
    }
    return -1;
}

intptr_t snip_tag_preview(HWND w, uint32_t msg, uintptr_t wparam, intptr_t, HTEXT opts) {
    if (msg != WM_TIMER || wparam != uintptr_t(kTimer) || !opts) return 0;
    HVIEW iv = view_of(w, OPT_INPUT), pv = view_of(w, OPT_PREVIEW);
    HVIEW ev = static_cast<HVIEW>(rec_getptr(opts, OPT_VIEW));
    if (!iv || !pv || !ev || !ev->text) return 0;
    const std::string input = text_string(iv->text);
    if (rec_getstring(opts, OPT_LAST) == input) return 0;
    rec_settext(opts, OPT_LAST, input.c_str());
    HTEXT pt = pv->text;
    text_setstr(pt, "");
    text_gotoend(iv->text);
    if (rec_getint(opts, OPT_UPDATE)) {
        set_text(pt, update_preview(ev, input, rec_getint(opts, OPT_CLOSING) != 0));
    } else {
        snip_expand(pv, iv->text, (rec_getint(opts, OPT_CSS) ? SNIP_CSS : 0) | SNIP_DIALOG);
        if (has_selection(ev)) {
            // The editor's selection stays extended while the dialog holds the focus.
            ev->sel.flags = uint16_t((ev->sel.flags & ~SELF_EXTEND) | 1);
            wrap_selection(ev, pv);
        }
    }
    view_reload(pv);
    return 0;
}

namespace {

int64_t preview_hook(HWND w, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
    return snip_tag_preview(w, msg, uintptr_t(wp), intptr_t(lp), static_cast<HTEXT>(data));
}

// The sample line's abbreviation (its second field).
std::string sample_of(HTEXT menu, uint32_t id) {
    if (!menu || !menu_find(menu, id)) return {};
    int64_t n = 0;
    const char* l = text_line(menu, &n);
    const std::string line = l ? std::string(l, size_t(n)) : std::string();
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return {};
    const size_t e = line.find('\t', tab + 1);
    return line.substr(tab + 1, e == std::string::npos ? std::string::npos : e - tab - 1);
}

// The view placed at the top of the pane, 80 characters wide and lines high; lines 0 makes
// it a row break, so that the next view stands below.
void place(HVIEW v, int lines) {
    const int line = view_line_height(v);
    PANELAYOUT pl{};
    if (lines) {
        pl.side = SIDE_TOP;
        pl.width = 80 * std::max(1, line / 2);
        pl.height = lines * line + 6;
    } else {
        pl.marker = SIDE_TOP;
        pl.height = 4;
    }
    view_set_layout(v, &pl);
}

}  // namespace

int snip_tag_command(HVIEW v, uint32_t command) {
    if (!v || !v->text) return 0;
    const bool update = command == SNIPCMD_UPDATE, css = command == SNIPCMD_CSS;
    int64_t tagat = -1;
    if (update) {
        tagat = snip_find_tag(v->text, text_getcur(v->text));
        if (tagat < 0) {
            statmsg_printf("%s", cfg_u8("カーソルを更新するタグに合わせてください。").c_str());
            return 0;
        }
    }
    HTEXT dlg = tobj_newdialog(cfg_u8(update ? "HTMLタグの更新" : css ? "CSSプロパティの展開" : "HTMLタグの展開").c_str());
    if (!dlg) return 0;
    HWND w = reinterpret_cast<HWND>(tobj_getint(dlg, TOBJW_WINDOW));
    HWND pane = reinterpret_cast<HWND>(tobj_getint(dlg, TOBJW_PANE));
    HVIEW row = pane ? dlg_add_okcancel(pane) : nullptr;
    HTEXT opts = rec_new();
    HTEXT input = text_new();
    HTEXT preview = text_new();
    int result = 0;
    if (row && opts && input && preview) {
        text_gotoend(row->text);
        // The samples as buttons of the row (its bar shows no submenus), grouped by gaps; each
        // answers its command and names its sample in its second field.
        text_addtext(row->text, css ? "--\ns01\tw600\n--\ns04\tc#123\n"
                                    : "--\ns01\tp>.class\ns02\tem>.class\ns03\tul>.class\n"
                                      "--\ns04\ttable>.row>.col\ns05\ttable>tr>td\n--\ns06\tdl>(dt+dd)*3\n");
        text_rewind(row->text);
        dlg_fit_buttons(row);
        rec_setint(opts, OPT_CSS, css ? 1 : 0);
        rec_setint(opts, OPT_UPDATE, update ? 1 : 0);
        if (update) rec_setint(opts, OPT_CLOSING, text_cstr(v->text)[tagat + 1] == '/' ? 1 : 0);
        rec_setptr(opts, OPT_VIEW, v);
        rec_settext(opts, OPT_LAST, "first");
        if (update && g_lastupdate) set_text(input, rec_getstring(g_lastupdate, SNIPCMD_UPDATE));
        HVIEW iv = view_create(input, pane, 0x1040001, OPT_INPUT, 0);
        if (iv) {
            view_set_info_str(iv, 2239356292u, "a:datep");
            view_set_info(iv, 43122281, 0);
            place(iv, 1);
            if (HVIEW gap = view_create(input, pane, 24, 0, 0)) place(gap, 0);
        }
        preview->dockind = 1;  // coloured as HTML
        HVIEW pv = iv ? view_create(preview, pane, 0x1048000, OPT_PREVIEW, 0) : nullptr;
        if (pv) {
            view_set_info_str(pv, 598, ".htm");
            place(pv, 10);
        }
        if (iv && pv) {
            text_gotoend(input);
            caret_sync(iv);
            win_hook_add(w, preview_hook, opts);
            SetTimer(w, kTimer, 100);
            frame_set(w, DLG_PLACE, 74607);  // sized to its parts
            tobj_command(dlg, TOBJW_SHOW);
            int64_t r;
            while (true) {
                r = dlg_run_once(w);
                if (r > int64_t(kSampleFirst) && r != int64_t(DLG_CANCEL) && IsWindow(w)) {
                    set_text(input, sample_of(row->text, uint32_t(r)));
                    caret_sync(iv);
                    continue;
                }
                break;
            }
            if (r == DLG_OK && IsWindow(w)) {
                // The last input is always previewed before it is used.
                snip_tag_preview(w, WM_TIMER, uintptr_t(kTimer), 0, opts);
                if (update) {
                    HTEXT t = v->text;
                    text_setcur(t, tagat);
                    const int n = html_tag_len(text_cstr(t) + tagat);
                    if (n > 0) text_delete(t, n);
                    const std::string out = text_string(preview);
                    if (!out.empty()) text_insert(t, out.data(), TI_BYTES | uint32_t(out.size()));
                    text_setcur(t, tagat + int64_t(out.size()));
                    caret_sync(v);
                    if (!g_lastupdate) g_lastupdate = rec_new();
                    if (g_lastupdate) rec_settext(g_lastupdate, SNIPCMD_UPDATE, text_string(input).c_str());
                } else {
                    text_gotoend(input);
                    if (has_selection(v)) {
                        view_replace_selection(v, preview);
                        caret_sync(v);
                    } else {
                        snip_expand(v, input, css ? SNIP_CSS : 0);
                    }
                }
                result = 1;
            }
            if (IsWindow(w)) {
                KillTimer(w, kTimer);
                win_hook_remove(w, preview_hook, opts);
            }
        }
    }
    text_free(dlg);
    if (opts) text_free(opts);
    if (input) text_free(input);
    if (preview) text_free(preview);
    return result;
}
