#include "edit/vcmdunit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/path.h"
#include "draw/draw.h"
#include "draw/drawline.h"
#include "edit/caret.h"
#include "edit/caretrect.h"
#include "edit/caretscroll.h"
#include "edit/caretstop.h"
#include "edit/clip.h"
#include "edit/newline.h"
#include "edit/scrollbar.h"
#include "edit/sel.h"
#include "markup/tagunit.h"
#include "markup/textex.h"
#include "edit/vcmd.h"
#include "edit/vcolor.h"
#include "edit/viewscroll.h"
#include "frame/apptarget.h"
#include "frame/framecmd.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/shell.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "base/htmlscan.h"
#include "markup/htmlroads.h"
#include "draw/htmlview.h"
#include "frame/appcmd.h"
#include "markup/synlink.h"
#include "markup/tagrec.h"
#include "settings/prefs.h"
#include "edit/searchroads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/word.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/redraw.h"
#include "view/viewkind.h"
#include "markup/heading.h"
#include "view/pdfroads.h"

VCMDUNITOPTS vcmd_unit_opts{};

namespace {

constexpr uint32_t kKindA = 572240, kKindB = 741623592;
constexpr uint32_t kTexKind = 5;
constexpr uint32_t kDefaultKeys = 30146;
constexpr uint32_t kWordCfg = 4111;  // an address of the settings scheme opens as a file name
constexpr uint32_t kWordRgb = 23582;
constexpr uint32_t kInputHidden = 385061;
constexpr uint32_t kTagRunsToEol = 1187873573;

int char_len(const char* p) {
    int n = p ? text_chrlen(p) : 0;
    return n > 0 ? n : 1;
}

bool is_word_byte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

uint32_t tag_id(const char* name) { return id_pack(name); }

// The grouped run: the character before the tags and the tags that belong to it.
int64_t grouped_run(HVIEW v, const char* p, const char* eol, bool lenient) {
    static const uint32_t kImg = 12139, kArea = 70165, kInput = tag_id("input"),
                          kTextarea = tag_id("textarea"), kSelect = tag_id("select"), kTd = tag_id("td"),
                          kTh = tag_id("th"), kLi = tag_id("li"), kDd = tag_id("dd"), kDt = tag_id("dt"),
                          kForm = tag_id("form"), kOption = tag_id("option");
    int64_t k = 0;
    if (*p != '<') k = char_len(p);
    if (p + k >= eol || (p[k] != '<' && !(p[k] == ' ' && p + k + 1 < eol && p[k + 1] == '<'))) return k;
    if (lenient) return *p == '<' ? 0 : k;
    bool added = false, option = false, items = v->itemmode == 0;
    while (p + k < eol) {
        const char* c = p + k;
        if (*c == ' ' && c + 1 < eol && c[1] == '<') {
            k++;
            continue;
        }
        if (*c != '<') {
            if (!option) break;
            k += char_len(c);
            continue;
        }
        int n = html_tag_len(c);
        if (n <= 0 || c + n > eol) break;
        uint32_t open = html_tag_id(c, 0), close = html_tag_id(c, 1);
        if (c != p) {
            bool ends = open == kImg || open == kArea || open == kTextarea || open == kSelect || close == kForm;
            if (open == kInput) {
                uint32_t type = uint32_t(html_input_kind(c));
                ends = ends || (type != kInputHidden && type != 0);
            }
            if (items && (open == kTd || open == kTh || open == kLi || open == kDd || open == kDt)) ends = true;
            if (ends) break;
        }
        k += n;
        added = true;
        if (open == kOption) option = true;
        if (close == kOption) option = false;
        if (close == kSelect || (items && (close == kTd || close == kTh))) break;
    }
    if (!added) return char_len(p);
    return k;
}

// The inline tag at an open byte 0x1F, shown as a mark: up to its close byte.
int64_t shown_tag_run(const char* p, const char* eol) {
    const char* close = static_cast<const char*>(std::memchr(p, 0x1E, size_t(eol - p)));
    if (!close) return 0;
    const char* name = p + 1;
    if (name < close && *name == '/') name++;
    std::string nm;
    for (const char* q = name; q < close && is_word_byte(*q); q++) nm += *q;
    if (!nm.empty() && id_pack(nm.c_str()) == kTagRunsToEol) {
        const char* a = static_cast<const char*>(std::memchr(name, 0x1D, size_t(close - name)));
        if (a) {
            a++;
            if (a + 1 < close && a[1] == '=') a += 2;
            else if (a < close && *a == '=') a++;
            long val = 0;
            for (; a < close && *a >= '0' && *a <= '9'; a++) val = val * 10 + (*a - '0');
            if (val) {
                const char* e = p;
                while (e < eol && *e != '\r' && *e != '\n') e++;
                return e - p;
            }
        }
    }
    return close - p;
}

std::string link_address(HTEXT t, const std::string& link) {
    if (!t->filename || !*t->filename) return link;
    HTEXT a = text_newstr(t->filename);
    if (!a) return link;
    path_join(a, link.c_str());
    std::string s(text_cstr(a), size_t(text_len(a)));
    text_free(a);
    return s;
}

// The first attribute value of an inline tag (a link of the tag kinds), or "".
std::string first_attr(const char* tag, int64_t len) {
    const char* end = tag + len;
    const char* a = static_cast<const char*>(std::memchr(tag, 0x1D, size_t(len)));
    if (!a) return "";
    a++;
    if (a + 1 < end && a[1] == '=' && *a != '=') a += 2;
    else if (a < end && *a == '=') a++;
    const char* e = a;
    while (e < end && *e != 0x1D && *e != 0x1E) e++;
    return std::string(a, size_t(e - a));
}

uint32_t word_id(const std::string& s) {
    std::string w;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) break;
        w += c;
    }
    return w.empty() || w.size() > 6 ? 0 : id_pack(w.c_str());
}

}  // namespace

int vcmd_is_list_kind(HVIEW v) {
    if (!v || uint32_t(v->kind) == VIEWKIND_PROPLIST) return 0;
    return uint32_t(v->kind) == kKindA || uint32_t(v->kind) == kKindB;
}

int vcmd_is_list_or_tabbar(HVIEW v) {
    return v && (uint32_t(v->kind) == VIEWKIND_MENUBAR || uint32_t(v->kind) == VIEWKIND_LIST) ? 1 : 0;
}

int vcmd_moves_by_item(HVIEW v) {
    if (!v) return 0;
    uint32_t k = uint32_t(v->kind);
    if (k == VIEWKIND_PROPLIST) return v->itemmode ? 1 : 0;
    if (k == VIEWKIND_MENU || k == kKindA || k == kKindB || k == 33648600 || k == 30492840) return 1;
    return k == VIEWKIND_OUTLINE && !vcmd_can_edit_view(v) ? 1 : 0;
}

int vcmd_del_replaces_sel(HVIEW v) {
    if (!v || !sel_mode(v) || v->sellocked) return 0;
    uint16_t f = v->sel.flags;
    int extending = (f & SELF_EXTEND) || ((f & SELF_MOVED) && !(f & SELF_SEARCH)) ? 1 : 0;
    if (!view_is_editor_view(v)) return extending;
    switch (vcmd_unit_opts.delsel & 7) {
    case 0: {
        uint32_t keys = v->keyset ? v->keyset : (cfg_prefs.key ? cfg_prefs.key : kDefaultKeys);
        return extending || keys == kDefaultKeys ? 1 : 0;
    }
    case 2:
    case 6: return 1;
    default: return 0;
    }
}

int64_t vcmd_unit_len(HVIEW v, const char* p, int flags) {
    if (!v || !v->text || !v->text->buf || !p) return 0;
    HTEXT t = v->text;
    int64_t phys = p - t->buf;
    if (phys < 0 || uint64_t(phys) > t->buffsize) return 0;
    int64_t log = text_logpos(t, phys);
    if (log < 0 || log >= text_len(t)) return 0;
    // A hex view steps by bytes.
    if (v->hexbytes) return 1;
    // Every unit ends inside its text line, before the gap.
    const char* eol = t->buf + std::max<int64_t>(text_lineend(t, phys), phys + 1);
    const uint8_t opts = v->markupopts;
    const bool tex = view_text_kind(t) == int(kTexKind);
    const bool mail = view_is_mail_message(v, 0) != 0;
    bool tags_off = false;
    // TeX commands and PDF strings.
    if (tex && (opts & (MKU_ENTITY | MKU_GROUP))) {
        int n = tag_tex_command(p, nullptr);
        if (n > 0) return n;
        if ((opts & MKU_GROUP) && *p == '\\' && p + 1 < eol && !is_word_byte(p[1])) {
            int m = tag_tex_cmdlen(p);
            if (m > 0) return m;
        }
    }
    if (t->pdf && (opts & MKU_ENTITY)) {
        // A decoded string is one unit: its brackets and the body between them.
        const int64_t at = text_ptrlog(t, p);
        if (at >= 0 && (*p == '(' || *p == '<')) {
            if (HTEXT s = text_road_or(nullptr, pdf_roads.string_edit, t, text_bol(t, at), at + 1, nullptr,
                                       -1, 0)) {
                const int64_t n = text_road_or(0, pdf_roads.string_width, s) + 2;
                text_free(s);
                if (p + n <= eol + 1) return n;
            }
        }
    }
    // Entities.
    if ((opts & MKU_ENTITY) && !tex && *p == '&') {
        char out[16];
        int n = html_entity_decode(p, out);
        if (n > 0 && p + n <= eol) return n;
        tags_off = true;
    }
    if (!tags_off && mail) {
        // Tags grouped with the character before them.
        if (opts & MKU_GROUP) return grouped_run(v, p, eol, (flags & VUL_LENIENT) != 0);
        // One tag at a time.
        if (opts & MKU_TAG) {
            if (*p == '<') {
                int n = html_tag_len(p);
                if (n > 0 && p + n <= eol) return n;
            }
            return char_len(p);
        }
    }
    // The markup units of the text type.
    if (!mail) {
        if (opts & MKU_GROUP) {
            int64_t n = tag_unit_length(v, p, 1);
            if (n > 0) return n;
        }
        if ((opts & MKU_TAG) && t->style) {
            int64_t n = 0;
            if (tag_scan(t, p, &n) && n > 0) return n;
        }
    }
    // Inline tags shown as marks.
    if ((v->dispword & 0x60) && *p == 0x1F) {
        int64_t n = shown_tag_run(p, eol);
        if (n > 0) return n;
    }
    // One character (a CR LF is one).
    return char_len(p);
}

int64_t vcmd_delete_bytes(HVIEW v, int64_t n) {
    if (!v || !v->text || n <= 0) return 0;
    HTEXT t = v->text;
    int64_t s = 0, e = 0, cur = text_getcur(t);
    view_edit_range(v, &s, &e);
    if (cur < s || cur > e) return 0;
    n = std::min({n, e - cur, text_len(t) - cur});
    if (n <= 0) return 0;
    if (text_road_or(0, search_roads.overview_bulk_edit, v, nullptr, n)) return 0;
    // A lone lead byte before the bytes stays alone when what follows them could pair with it.
    text_setcur(t, cur);
    if (text_keeplead_over(t, n)) cur = text_getcur(t);
    if (v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, VIEWOP_DELETE, n);
    text_setcur(t, cur);
    return text_delete(t, n);
}

int vcmd_delete_cmd(HVIEW v, uint32_t command) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    bool back = command == VCMD_DEL_WORD_BACK;
    uint32_t flags = (back ? uint32_t(WE_BACK) : 0u) | (command != VCMD_DEWD ? uint32_t(WE_NOSYMS) : 0u) | WE_SEGPART |
                     (t->imevalid ? 0 : 0x80);
    int64_t cur = text_getcur(t);
    int64_t edge = text_wordedge(t, text_curphys(t), flags);
    int64_t to = edge < 0 ? cur : text_logpos(t, edge);
    int64_t done = 0;
    if (back && to < cur) {
        text_setcur(t, to);
        done = vcmd_delete_bytes(v, cur - to);
        if (!done) text_setcur(t, cur);
    } else if (!back && to > cur) {
        done = vcmd_delete_bytes(v, to - cur);
    }
    caret_sync(v);
    return done > 0 ? 1 : 0;
}

int vcmd_setcur_in_range(HVIEW v, int64_t pos) {
    if (!v || !v->text) return 0;
    int64_t s = 0, e = 0;
    view_edit_range(v, &s, &e);
    int64_t marks = caret_skip_line_marks(v, pos);
    if (marks > pos) s = std::max(s, marks);
    if (pos < s) pos = s;
    else if (pos >= e) pos = e;
    return text_setcur(v->text, pos);
}

int vcmd_heading_mark_skip(HVIEW v, int to_line_start) {
    if (!v || !v->text || !v->headmarks) return 0;
    HTEXT t = v->text;
    int64_t cur = text_getcur(t), ls = text_bol(t, cur);
    HEADRANGE r{};
    if (outline_heading_level(t, text_physpos(t, ls), &r) <= 0 || r.kind != HEADK_MARK) return 0;
    const int64_t title = ls + int64_t(r.start);
    if (cur <= ls || cur >= title) return 0;
    text_setcur(t, to_line_start ? ls : title);
    caret_sync(v);
    return 1;
}

void vcmd_hscroll_left(HVIEW v) {
    if (!v || v->halfwidth <= 0) return;
    int32_t old = v->scrollx;
    // The offset is 0 or negative (the text shifted left): towards the start it grows to 0.
    v->scrollx = std::min(0, v->scrollx + v->halfwidth);
    v->rd.hshift = v->scrollx;
    if (v->scrollx != old) view_redraw(v);
    caret_show(v);
    caret_measure_x(v);
    // The caret keeps its place on the screen: it goes one unit left with the text.
    if (-v->scrollx < v->vc.caretx) caret_step_left(v, 0);
}

void vcmd_hscroll_right(HVIEW v) {
    if (!v || v->halfwidth <= 0) return;
    int64_t units = v->unitscale > 0 ? v->unitscale : 1;
    int64_t widest = view_content_width(v) / units;
    int64_t limit = widest - int64_t(v->halfwidth);  // one character of the widest line stays in view
    int64_t next = std::min<int64_t>(int64_t(v->scrollx) + v->halfwidth, limit);
    if (next > v->scrollx) {
        v->scrollx = int32_t(next);
        view_redraw(v);
    }
    caret_show(v);
}

void view_scroll_pixels(HVIEW v, int32_t n) {
    if (!v || !v->hwnd || n == 0) return;
    if (vcmd_unit_opts.immediate || v->dirmode == 2) {
        caret_scroll_deferred(v);
        return;
    }
    RECT c{};
    GetClientRect(v->hwnd, &c);
    RECT r = c;
    if (!v->vertical) {
        r.top = c.top + v->headerh;
        view_scroll_window(v, 0, n, &r);
    } else {
        r.right = c.right - v->headerh;
        view_scroll_window(v, -n, 0, &r);
    }
}

void vcmd_separator_step(HVIEW v, int forward) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    int64_t len = text_len(t);
    auto is_sep = [&](int64_t ls) {
        const char* p = ls < len ? text_posptr(t, ls) : nullptr;
        return p && *p == '-';
    };
    auto shown = [&](int64_t ls) {
        const DISPLINE* r = view_line(v, view_line_of_pos(v, ls), 0);
        return r && view_line_visible(v, r) && r->height;
    };
    int64_t ls = text_bol(t, text_getcur(t));
    bool passed = false;
    int64_t target = -1;
    for (;;) {
        if (is_sep(ls)) {
            if (shown(ls)) passed = true;
        } else if (passed) {
            target = ls;
            break;
        }
        if (forward) {
            int64_t next = text_logpos(t, text_lineend(t, text_physpos(t, ls)));
            // Past the line break: the next line's start.
            const char* p = next < len ? text_posptr(t, next) : nullptr;
            if (!p) break;
            next += char_len(p);
            if (next >= len) break;
            ls = next;
        } else {
            if (ls <= 0) break;
            ls = text_bol(t, ls - 1);
        }
    }
    text_setcur(t, target >= 0 ? target : (forward ? 0 : len));
    caret_sync(v);
}

int vcmd_focus_control(HVIEW v, int backward) {
    if (!v || !v->hwnd) return 0;
    HWND self = v->hwnd;
    auto tabstop = [](HWND w) { return (uint32_t(GetWindowLong(w, GWL_STYLE)) & 0x1000000u) != 0; };
    HWND found = nullptr;
    if (!backward) {
        for (HWND w = GetWindow(self, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
            if (tabstop(w)) {
                found = w;
                break;
            }
    } else {
        HWND parent = GetParent(self);
        for (HWND w = parent ? GetWindow(parent, GW_CHILD) : nullptr; w && w != self; w = GetWindow(w, GW_HWNDNEXT))
            if (tabstop(w)) found = w;
    }
    if (!found) return 0;
    SetFocus(found);
    return 1;
}

int vcmd_web_link(HTEXT t, uint32_t command) {
    if (!t || !text_road_or(0, html_roads.is_web, t, 0)) return 0;
    int64_t len = 0;
    uint32_t kind = 0;
    const char* l = syn_find_link(t, text_curphys(t), &len, &kind, 0);
    if (!l || kind != LINKK_WEB || len < 2) return 0;
    std::string url(l + 1, size_t(len - 1));
    if (command == VCMD_COPYW) {
        HTEXT s = text_newstr(url.c_str());
        if (s) {
            clip_copy_range(s, 0, text_len(s), SELMODE_CHAR, 0);
            text_free(s);
        }
    } else if (command == VCMD_OPENIE) {
        mac_open_url(url.c_str());
    }
    return 1;
}

int vcmd_mail_address_safe(const char* s, int64_t n) {
    if (!s || n <= 0) return 0;
    for (int64_t i = 0; i < n; i++)
        if (std::strchr("\"()\r\n", s[i]) && s[i]) return 0;
    return std::memchr(s, 0, size_t(n)) ? 0 : 1;
}

void vcmd_open_link(HVIEW v, uint32_t command) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    if (vcmd_web_link(t, command)) return;
    int64_t len = 0;
    uint32_t kind = 0;
    const char* l = syn_find_link(t, text_curphys(t), &len, &kind, 0);
    if (!l || len <= 0) return;
    std::string link(l, size_t(len));
    if (command == VCMD_MAIL_LINK) {
        // The address goes into the launch line as it stands in the text; one that could close
        // the quoted argument or start a line of its own runs nothing.
        if (!vcmd_mail_address_safe(link.data(), int64_t(link.size()))) return;
        char name[16];
        std::string id = id_name(VCMD_MAIL_LINK, name);
        for (char& c : id) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        std::string line = "@mailer -" + id + "(\"" + link + "\")";
        app_run_cmdline(line.c_str());
        return;
    }
    std::string addr = link_address(t, link);
    if (kind == LINKK_COMMAND) {
        std::string a = first_attr(l, len);
        uint32_t id = 0;
        if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) id = uint32_t(std::stoul(a));
        else if (!a.empty()) id = id_pack(a.c_str());
        if (id) vcmd_parent_command(v, id);
    } else if (kind == LINKK_TAGJUMP) {
        std::string a = first_attr(l, len);
        HTEXT j = text_newstr(a.c_str());
        if (j) {
            tagjump_cursor(j);
            text_free(j);
        }
    } else if (command == VCMD_OPENIE) {
        mac_open_url(addr.c_str());
    } else if (command == VCMD_OPEN_SHELL) {
        app_shell_open(addr.c_str());
    } else if (kind == LINKK_SPEC) {
        vcmd_run_spec(v, link.c_str());
    } else if (kind == LINKK_FNAME) {
        app_open_target(addr.c_str(), LINKK_FNAME);
    } else if (kind == LINKK_FILE) {
        app_open_target(addr.c_str(), word_id(link) == kWordCfg ? LINKK_FNAME : LINKK_FILE);
    } else {
        app_open_target(addr.c_str(), kind);
    }
}

int vcmd_colour_text(char* out, int fnword, int upper, int r, int g, int b) {
    if (!out) return 0;
    r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
    if (fnword) return std::snprintf(out, 40, "%s(%d,%d,%d)", upper ? "RGB" : "rgb", r, g, b);
    return std::snprintf(out, 40, "#%02X%02X%02X", r, g, b);
}

int vcmd_edit_colour(HVIEW v) {
    if (!v || !v->text || !v->colorvalues) return 0;
    HTEXT t = v->text;
    const int64_t start = text_getcur(t);
    // A colour value is short; a NUL-ended copy keeps the reader inside the text.
    const int64_t n = std::min<int64_t>(64, text_len(t) - start);
    const char* at = n > 0 ? text_contigat(t, start) : nullptr;
    if (!at) return 0;
    std::string head(at, size_t(n));
    const char* p = head.c_str();
    uint32_t rgb = md_parse_color(&p, v);
    if (p == head.c_str()) return 0;
    const int64_t len = p - head.c_str();
    if (!color_choose(v->hwnd, &rgb, nullptr, 1)) return 1;
    std::string old = head.substr(0, size_t(len));
    uint32_t w = word_id(old);
    bool fn = w == kWordRgb;
    char buf[40];
    int k = vcmd_colour_text(buf, fn, fn && old[0] >= 'A' && old[0] <= 'Z', int(rgb & 255), int(rgb >> 8 & 255),
                             int(rgb >> 16 & 255));
    text_setcur(t, start);
    text_delete(t, len);
    text_insert(t, buf, TI_BYTES | uint32_t(k));
    caret_sync(v);
    return 1;
}

void vcmd_set_control(HVIEW v, int32_t id, int bound) {
    if (!v) return;
    v->ctrlid = id;
    if (uint32_t(id) == VCTL_FOLLOW_LINKS) v->followlinks = 1;
    v->boundfield = bound & 1;
}

void vcmd_set_control_id(HVIEW v, int32_t id) { vcmd_set_control(v, id, 0); }

int64_t sel_fold_end_before(HVIEW v, int64_t n) {
    if (!v || n < 2) return -1;
    const DISPLINE* prev = view_line(v, n - 1, 0);
    if (!prev || view_line_visible(v, prev)) return -1;
    int64_t k = caret_line_add(v, n, -1);
    const DISPLINE* r = k >= 1 && k < n ? view_line(v, k, 0) : nullptr;
    if (!r) return -1;
    return int64_t(r->pos + r->len);
}

int64_t caret_char_width(HVIEW v) {
    if (!v || !v->text) return 0;
    const DISPLINE* r = v->caretdisp >= 1 ? view_line(v, v->caretdisp, 0) : nullptr;
    if (!r) return 0;
    HTEXT t = v->text;
    draw_get_dc(v);
    int64_t q = text_physpos(t, int64_t(r->pos));
    int64_t P = v->hexbytes ? -1 : text_linestart(t, q);
    int64_t x = draw_line(v, q, P, DRAWOP_OFFSET_X, v->caretdisp, r, intptr_t(std::min<uint64_t>(v->vc.column, r->len)));
    draw_release_dc(v);
    return x;
}

int64_t vcmd_line_end(HTEXT t, int64_t pos) {
    int64_t e = text_eolpos(t, pos);
    return e < 0 ? text_len(t) : e;
}

int64_t vcmd_break_len(HTEXT t, int64_t pos) {
    const char* p = text_posptr(t, pos);
    if (!p || pos >= text_len(t)) return 0;
    if (p[0] == '\r') {
        const char* q = pos + 1 < text_len(t) ? text_posptr(t, pos + 1) : nullptr;
        return q && *q == '\n' ? 2 : 1;
    }
    return p[0] == '\n' ? 1 : 0;
}
