#include "edit/vcmdinfo.h"

#include <algorithm>

#include "base/code.h"
#include "text/winfile.h"
#include "edit/caret.h"
#include "edit/caretsearch.h"
#include "edit/vcmdserve.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/statusfield.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdmode.h"
#include "edit/vcmdunit.h"
#include "edit/vpage.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/panel.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "view/imeroads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/save.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/word.h"
#include "frame/setup.h"
#include "markup/rtcell.h"
#include "markup/notation.h"
#include "markup/styleview.h"
#include "markup/tagrec.h"
#include "markup/synset.h"
#include "markup/textstyle.h"
#include "markup/headblock.h"
#include "markup/heading.h"
#include "markup/linerule.h"
#include "settings/cfglist.h"
#include "settings/cfgset.h"
#include "settings/cfgstate.h"
#include "settings/cfgstyle.h"
#include "settings/cfgsys.h"
#include "settings/cfgtheme.h"
#include "text/recfield.h"
#include "view/displine.h"
#include "view/viewapply.h"
#include "ui/propsettings.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "view/dizaro.h"
#include "view/layout.h"
#include "view/lineindent.h"
#include "draw/drawstate.h"
#include "view/viewkind.h"


namespace {

std::string g_calls;

constexpr uint32_t TEXT_MARKDOWN = 14, TEXT_MARKDOWN2 = 22;  // notation stored in the type, or headings alone
constexpr uint32_t CMD_CMENU = 5652381;
constexpr uint32_t CMD_BASE_SETTINGS = 191805463;
constexpr uint32_t KEY_BASE = 95297;
constexpr uint32_t CMD_VIEWS = 37378783;  // "VIEWS", the menus' display settings
constexpr uint32_t CMD_FRAME_ACTIVE_TAB = 432615724;
constexpr uint32_t CMD_FRAME_TABS_MOVED = 10665476;

bool markdown(HVIEW v) {
    HTEXT t = v->text;
    return t && (t->dockind == TEXT_MARKDOWN || t->dockind == TEXT_MARKDOWN2 ||
                 (t->style && t->style->notation == NOTATION_MARKDOWN));
}

// "%s %d": the character code at the caret and the cursor offset; the caller is then held
// for half a second so that the line can be read before the next key repaints the bar.
void show_charcode(HVIEW v) {
    HTEXT out = text_new();
    vcmd_status_charcode(v, out);
    std::string code = text_string(out);
    text_free(out);
    int off = int(text_getcur(v->text));
    statmsg_printf("%s %d", code.c_str(), off);
    g_calls += "status:" + code + " " + std::to_string(off) + "\n";
    Sleep(500);
}

// The character at the caret and its name in a guide tip.
void show_char_name(HVIEW v) {
    HTEXT t = v->text;
    const char* p = text_curptr(t);
    if (!p || text_getcur(t) >= text_len(t)) return;
    uint32_t code = text_chrcode(p);
    int len = code > 0xFFFF ? 4 : code > 0xFF ? 2 : 1;
    std::string name;
    if (code == 9) name = "\x83\x5E\x83\x75";  // タブ
    else if (code == 32) name = "\x8B\xF3\x94\x92";  // 空白
    else if (code == 0x0D0A || code == 13 || code == 10) name = "\x89\xFC\x8D\x73";  // 改行
    else if (code == 0x8140) name = "\x91\x53\x8A\x70\x8B\xF3\x94\x92";  // 全角空白
    else if (const char* n = text_road_or<const char*>(nullptr, ime_roads.symbol_name, code)) name = n;
    tip_printf("-cur -big -time(5) %ns %s", p, len, name.c_str());
    g_calls += "tip:" + std::string(p, size_t(len)) + " " + name + "\n";
}

// ---- Moving the selected text one unit ----
enum class Unit { Line, DisplayLine, Char, LineEdge, HeadingBlock, Sentence };

constexpr uint32_t CMD_HEADBLOCK_DOWN = 969755486, CMD_HEADBLOCK_UP = 969756100;

bool moves_forward(uint32_t id) {
    switch (id) {
    case 22563544: case 969995246: case CMD_HEADBLOCK_DOWN: case 741380846: case 195462761: case 195465643:
    case 1416546475: return true;
    default: return false;
    }
}

// MOVEU and MOVED follow the view's movement unit (823637957): bit 7 of the typing word set
// moves by paragraphs, else by display lines.
bool moves_by_display_line(HVIEW v) { return !(v->typingword & VMODE_BYPARA); }

bool is_sentence_end(uint32_t c) {
    switch (c) {
    case 0x8142: case 0x8144: case '.':  // 。 ． .
    case 0x8148: case 0x8149: case '?': case '!':  // ？ ！
        return true;
    default: return false;
    }
}

int char_len(uint32_t c) { return c > 0xFFFF ? 4 : c > 0xFF ? 2 : 1; }

// The logical end of the line at pos without its break.
int64_t line_text_end(HTEXT t, int64_t pos) {
    int64_t e = text_eolpos(t, pos);
    return e < 0 ? text_len(t) : e;
}

// A sentence ends after a character of the sentence-end list; a line start or end bounds it.
int64_t sentence_after(HTEXT t, int64_t b) {
    const int64_t e = line_text_end(t, b);
    for (int64_t q = b; q < e;) {
        text_setcur(t, q);
        uint32_t c = text_chrcode(text_curptr(t));
        q += char_len(c);
        if (is_sentence_end(c)) return std::min(q, e);
    }
    return e > b ? e : -1;
}

int64_t sentence_before(HTEXT t, int64_t a) {
    const int64_t s = text_bol(t, a);
    int64_t best = s;
    for (int64_t q = s; q < a;) {
        text_setcur(t, q);
        uint32_t c = text_chrcode(text_curptr(t));
        q += char_len(c);
        if (is_sentence_end(c) && q < a) best = q;
    }
    return best < a ? best : -1;
}

// The next or previous heading from the line at pos, at most as deep as that line's heading
// (any heading from a body line); -1 when there is none.
int64_t heading_step(HTEXT t, int64_t pos, bool fwd) {
    const int64_t line = text_physpos(t, text_bol(t, pos));
    int level = outline_heading_level(t, line, nullptr);
    int limit = level > 0 ? level : 255;
    int64_t p = fwd ? outline_find_next(t, line, limit, 0) : outline_find_prev(t, line, limit, 0);
    if (p < 0) return fwd ? -1 : text_rangestart(t);
    return text_logpos(t, p);
}

// The row that holds pos, or 0.
const DISPLINE* row_of(HVIEW v, int64_t pos, int64_t* n) {
    *n = view_line_of_pos(v, pos);
    return *n > 0 ? view_line(v, *n, 0) : nullptr;
}

// The place the text [a, b) goes to, in the text as it is before the cut; -1 when it stays.
int64_t destination(HVIEW v, int64_t a, int64_t b, Unit unit, bool fwd) {
    HTEXT t = v->text;
    const int64_t lo = text_rangestart(t), hi = text_rangeend(t) > 0 ? text_rangeend(t) : text_len(t);
    int64_t d = -1;
    switch (unit) {
    case Unit::Line:
        if (fwd) {
            d = text_nextlinelog(t, b);
        } else {
            int64_t s = text_bol(t, a);
            d = s < a ? s : (a > lo ? text_prevlinelog(t, a) : -1);
        }
        break;
    case Unit::DisplayLine: {
        int64_t n = 0;
        if (fwd) {
            // The row that holds b; when b ends a row that is the next one.
            const DISPLINE* r = row_of(v, b, &n);
            if (r) d = int64_t(r->pos + r->len);
        } else {
            const DISPLINE* r = row_of(v, a, &n);
            if (r && int64_t(r->pos) < a) {
                d = int64_t(r->pos);
            } else if (r) {
                for (int64_t k = n - 1; k >= 1; k--) {
                    const DISPLINE* p = view_line(v, k, 0);
                    if (p && p->height) {
                        d = int64_t(p->pos);
                        break;
                    }
                }
            }
        }
        break;
    }
    case Unit::LineEdge:
        if (fwd) {
            int64_t e = text_eolpos(t, b);
            d = e > b ? e : -1;
        } else {
            int64_t s = text_bol(t, a);
            d = s < a ? s : -1;
        }
        break;
    case Unit::Char:
        if (fwd) {
            if (b >= hi) break;
            text_setcur(t, b);
            d = b + char_len(text_chrcode(text_curptr(t)));
        } else {
            if (a <= lo) break;
            text_setcur(t, a);
            d = a - char_len(text_prevchrcode(t));
        }
        break;
    case Unit::HeadingBlock: d = heading_step(t, fwd ? b : a, fwd); break;
    case Unit::Sentence: d = fwd ? sentence_after(t, b) : sentence_before(t, a); break;
    }
    if (d < lo || d > hi || d == a || (fwd && d <= b)) return -1;
    // Moved lines put after a last line without a line end would be glued to it.
    if (fwd && d >= text_len(t) && !text_nlbefore(t, d) && text_nlbefore(t, b)) return -1;
    return d;
}

void move_selection(HVIEW v, uint32_t id, Unit unit) {
    HTEXT t = v->text;
    if (!v->selmode || v->selmode == SELMODE_BOX || !vcmd_can_edit_view(v)) return;
    int64_t a = sel_start(v), b = sel_end(v);
    if (a >= b) return;
    const int64_t cur = text_getcur(t);
    bool fwd = moves_forward(id);
    int64_t d = destination(v, a, b, unit, fwd);
    text_setcur(t, cur);
    if (d < 0 || (d > a && d < b)) return;
    std::string bytes;
    for (int64_t i = a; i < b; i++) {
        text_setcur(t, i);
        bytes += *text_curptr(t);
    }
    bool reversed = sel_is_reversed(v);
    vcmd_bracket_freeze(v);
    text_setcur(t, a);
    text_delete(t, b - a);
    if (d > a) d -= b - a;
    text_setcur(t, d);
    text_addbytes(t, bytes.data(), int64_t(bytes.size()));
    int64_t e = d + int64_t(bytes.size());
    if (reversed) sel_set_range(v, d, e);
    else sel_set_range(v, e, d);
}

// The current tab of the frame's strip swaps its control id with the neighbour's.
bool move_tab(HVIEW v, bool fwd) {
    if (!v->tabstrip || !v->hwnd) return false;
    HWND frame = GetParent(v->hwnd);
    if (!frame) return false;
    HWND tab = reinterpret_cast<HWND>(SendMessage(frame, WM_DOCOMMAND, CMD_FRAME_ACTIVE_TAB, 0));
    if (!tab) return true;
    int32_t id = tab->id;
    int32_t next = fwd ? id + 1 : id - 1;
    if (next <= 0 || next >= 40000) return true;
    HWND other = GetDlgItem(frame, next);
    if (!other) return true;
    other->id = id;
    tab->id = next;
    SendMessage(frame, WM_DOCOMMAND, CMD_FRAME_TABS_MOVED, 0);
    return true;
}

bool move_unit(HVIEW v, uint32_t id) {
    switch (id) {
    case 22563544:  // MOVED
    case 22563561:  // MOVEU
        if (move_tab(v, id == 22563544)) return true;
        move_selection(v, id, moves_by_display_line(v) ? Unit::DisplayLine : Unit::Line);
        return true;
    case 969995246: case 969995860: move_selection(v, id, Unit::Line); return true;
    case 741380846: case 741381460: move_selection(v, id, Unit::DisplayLine); return true;
    case 195462761: case 195462776: move_selection(v, id, Unit::LineEdge); return true;
    case 195465643: case 195457722: move_selection(v, id, Unit::Char); return true;
    case CMD_HEADBLOCK_DOWN: case CMD_HEADBLOCK_UP: {
        // A run of block moves keeps the place it started from.
        const int32_t last = v->cb.lastcmd;
        if (last != int32_t(CMD_HEADBLOCK_DOWN) && last != int32_t(CMD_HEADBLOCK_UP)) caret_save_pos(v);
        move_selection(v, id, Unit::HeadingBlock);
        return true;
    }
    case 1416546475: case 1416538554: move_selection(v, id, Unit::Sentence); return true;
    default: return false;
    }
}

// Kinds that wrap text: the scan for PROP stops at them even when they end before the caret.
bool wraps_text(uint32_t kind) {
    return (kind >= TAG_REGION1 && kind <= TAG_REGION9) || kind == TAG_BOLD || kind == TAG_ITALIC ||
           kind == TAG_UNDERLINE;
}

// The inline tag at or before the caret on its line, scanned from the line start; 0 none.
uint32_t tag_before_caret(HTEXT t, int64_t bol, int64_t cur) {
    if (!t->style) return 0;
    text_cstr(t);  // the gap at the end: pointers of the line stay valid while scanning
    const char* line = text_posptr(t, bol);
    const int64_t end = line_text_end(t, bol);
    if (!line) return 0;
    uint32_t found = 0;
    tag_scan_to(t, line);
    for (int64_t q = bol; q <= cur && q < end;) {
        int64_t len = 0;
        const char* p = text_posptr(t, q);
        uint32_t k = tag_scan(t, p, &len);
        if (k && len > 0) {
            if (q + len >= cur || wraps_text(k)) {
                found = k;
                break;
            }
            q += len;
            continue;
        }
        q += char_len(text_chrcode(p));
    }
    tag_scan_to(t, nullptr);
    return found;
}

// What PROP edits at the caret.
void prop(HVIEW v) {
    if (uint32_t(v->kind) == VIEWKIND_OUTLINE) {
        if (v->hwnd) PostMessage(v->hwnd, WM_ASYNCNOTIFY, CMD_CMENU, 0);
        return;
    }
    if (vcmd_edit_colour(v)) return;
    if (rtable_command(v, RTC_PROP)) return;
    HTEXT t = v->text;
    const int64_t cur = text_getcur(t);
    const int64_t bol = text_bol(t, cur);
    uint32_t category = 0, item = 0;
    uint32_t kind = tag_before_caret(t, bol, cur);
    if (!kind && v->inlinetags && (v->dispword & 0x40)) kind = tag_nearest_marker(v, bol, nullptr);
    text_setcur(t, cur);
    if (kind) item = vcmd_prop_tag_item(kind);
    if (item) {
        category = 4;
    } else if (int level = layout_heading_level(t, bol)) {
        category = 6;
        item = uint32_t(level) + 388670715;
    } else {
        DRAWSTATE ds{};
        const char* p = text_posptr(t, bol);
        int table = p ? layout_line_indent(v, p, &ds) : 0;
        if (table) item = 567902475;
        else if (ds.headlen) item = 567922851;  // leading TABs
        else if (ds.listhead) item = 567898803;
        if (item) {
            category = 3;
        } else if (int rule = outline_view_heading(v, text_physpos(t, bol), nullptr); rule > 0) {
            category = 5;
            item = uint32_t(rule) + 567917631;
        }
    }
    text_setcur(t, cur);
    if (!category) return;
    vcmd_settings_open(v, {{748049, int32_t(category)}, {595, 0}, {494260, 1}, {21400, 1038299}, {4662, int32_t(item)}}, 0);
}

// ---- Paragraph styles, colour themes and the menu switch ----

// The paragraph-style list of the view; the chosen style becomes the view's.
void choose_paragraph_style(HVIEW v) {
    HTEXT set = cfg_set_open_view(CFGKIND_PARA, v);
    if (!set) return;
    RECID id{};
    cfg_style_id(v, CFGKIND_PARA, &id);
    intptr_t r = cfg_list_dialog(set, &id, 0);
    text_free(set);
    if (!r) return;
    cfg_style_set(v, CFGKIND_PARA, &id);
    view_reload(v);
}

constexpr intptr_t LIST_CHOSE_ALL = 1740;  // SELMODE_ALL: the choice applies to every style

// The colour-theme list, starting on the theme last applied; the choice goes to the view style
// (or to all of them) and to every window.
void choose_theme(HVIEW v) {
    RECID id{};
    if (HTEXT sys = cfg_sys_record()) {
        rec_getrecid(sys, CFG_SYS_THEME, &id);
        text_free(sys);
    }
    HTEXT themes = cfg_set_open_view(CFGKIND_THEME, v);
    if (!themes) return;
    intptr_t r = cfg_list_dialog(themes, &id, 0);
    text_free(themes);
    if (!r) return;
    cfg_view_theme_apply(v, &id, r == LIST_CHOSE_ALL ? 1 : 0);
    app_apply_settings();
}

constexpr uint32_t KEY_WINF = 1085262;
constexpr uint32_t STATE_SETTINGS_CHANGED = 191806999;

// The switch's bit of the system key; the key's other bits are options of their own.
void flip_menu_switch() {
    if (HTEXT sys = cfg_sys_record()) {
        rec_setint(sys, KEY_WINF, rec_getint(sys, KEY_WINF) ^ 1);
        text_saveifdirty(sys);
        text_free(sys);
    }
    cfg_set_state(STATE_SETTINGS_CHANGED);
}

}  // namespace

namespace {

int default_settings(HVIEW v, HTEXT options, int entry) {
    return entry ? prop_settings_dialog(v, options) : prop_settings_list(v, options);
}
VCMDSETTINGSPROC g_settings = default_settings;

}  // namespace

VCMDSETTINGSPROC vcmd_set_settings_proc(VCMDSETTINGSPROC proc) {
    VCMDSETTINGSPROC old = g_settings;
    g_settings = proc ? proc : default_settings;
    return old;
}

int vcmd_settings_open(HVIEW v, std::initializer_list<std::pair<uint32_t, int32_t>> options, int entry) {
    HTEXT o = rec_new();
    if (!o) return 0;
    for (const auto& [key, value] : options) rec_setint(o, key, value);
    const int r = g_settings(v, o, entry);
    text_free(o);
    return r;
}

uint32_t vcmd_prop_tag_item(uint32_t kind) {
    if (kind >= 136 && kind <= 144) return kind + 388648548;
    if (kind >= 4852 && kind <= 4857) return kind + 388643832;
    switch (kind) {
    case 5198405: case 2244174521u: return 388648687;
    case 5610899: case 2244587015u: return 388648688;
    case 98: return 2;
    case 350: return 9;
    case 782: return 21;
    case 2: case 9: case 21: return kind;
    default: return 0;
    }
}

bool vcmd_info_command(HVIEW v, uint32_t id) {
    switch (id) {
    // Input method and smart input
    case 1080079: case 39146401: case 1398168261: case 1409443683:
    case 30478505:
    case 991913: case 383892932: case 1234824500: case 1235509673:
    case 15729682: vcmd_served(v, id); return true;
    case 30474342: vcmd_complete_word(v, 512); return true;
    case 568789245: case 568803388: case 568789173: vcmd_served(v, id); return true;
    case 15781865: case 35710187: return true;
    case 1157818331: case 1115834800: vcmd_served(v, id); return true;
    case 5511: {
        intptr_t w = text_getwordx(v->text, 2050);
        HTEXT word = w > 1 ? reinterpret_cast<HTEXT>(w) : nullptr;
        mac_show_definition(v, word);
        if (word) text_free(word);
        return true;
    }
    // Settings and style dialogs
    case 893684: case 5328450: vcmd_settings_open(v, {{5328450, 1}}, 0); return true;
    case CMD_BASE_SETTINGS: vcmd_settings_open(v, {{KEY_BASE, 1}}, 0); return true;
    case CMD_VIEWS: vcmd_settings_open(v, {}, 0); return true;
    case 1158216340:
        mac_message_box("\x83\x5A\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76\x81\x69\x8D\x58\x90\x56\x81\x6A"
                        "\x82\xF0\x8A\xAE\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n"
                        "\x8A\xEE\x96\x7B\x90\xDD\x92\xE8\x82\xF0\x8A\x4A\x82\xAB\x82\xDC\x82\xB7\x81\x42",
                        0, nullptr);
        vcmd_exec_send(v, CMD_BASE_SETTINGS);
        return true;
    case 1038299: style_view_dialog(v); return true;
    case 1345635559: style_view_list_dialog(v, CFGLD_SAVEAS); return true;  // VIEWAS
    case 1345636211: style_view_list_dialog(v, 0); return true;             // VIEWSW
    case 33648103: style_type_list_dialog(v, CFGLD_SAVEAS); return true;    // TAGAS
    case 33648755: style_type_list_dialog(v, 0); return true;               // TAGSW
    case 1211351128: style_type_dialog(v); return true;                     // TAGPRP
    case 33648178: style_convert_notation(v); return true;
    case 26941955: choose_paragraph_style(v); return true;
    case 1222998168: choose_theme(v); return true;
    case 795139391: flip_menu_switch(); return true;
    case 490686779: vcmd_recent_headings(v); return true;
    case 613533: vcmd_refresh_menu_names(v); return true;  // MENU
    case 5754798: syn_choose_set(v, 0); return true;  // COLOR: edit the set
    case 5754947: syn_choose_set(v, 1); return true;  // COLSW: pick one
    // Markdown
    case 14387357: case 517944853: case 517944855: case 517944868:  // HTML2 and its upload variants
        vcmd_served(v, id);
        return true;
    case 2: case 9: case 21: case 438354: case 15724625:
        if (markdown(v)) vcmd_served(v, id);
        return true;
    case 25963: vcmd_served(v, id); return true;  // the tag menu of Markdown and of other texts
    case 770380: prop(v); return true;
    case 15771: case 33642005: case 151886210: case 281936: case 386805940: case 386972228: case 387037644:
    case 387081706: case 387170401: case 439324022: case 506285186: case 612310: case 912550: case 970051013:
    case 1235129910: case 1235482422:
        vcmd_served(v, id);
        return true;
    // HTML and CSS, and the HTML dialogs and structure commands of the context menu
    case 43817344: case 1577397295: case 1577418667: case 1578165163:
    case 43815360: case 43833505: case 43834800: case 1577633054: case 1577633056: case 1577646774:
    case 1577775475: case 1578003823: case 1578052814: case 1578052816: case 1578305131:
    case 214219096: case 517377794: case 517377512: case 517371413: case 492806790: case 516404504:
    case 507390924: case 490886151:
        vcmd_served(v, id);
        return true;
    // Information and positions
    case 4662: show_charcode(v); return true;
    case 6042068: show_char_name(v); return true;
    // Popup menus
    case CMD_CMENU:
        if (v->hwnd) PostMessage(v->hwnd, WM_ASYNCNOTIFY, CMD_CMENU, 0);
        return true;
    case 795139086: case 795139085: case 22087196: {
        int type = id == 795139086 ? 3 : id == 795139085 ? 2 : 1;
        vcmd_jump_menu(v, type);  // posts the chosen command itself
        return true;
    }
    case 748441: vcmd_newline(v, 748441); return true;
    default: return move_unit(v, id);
    }
}



const std::string& vcmd_info_calls() { return g_calls; }
void vcmd_info_calls_clear() { g_calls.clear(); }
