#include "edit/vcmdinfo.h"

#include "base/winfile.h"
#include "edit/caret.h"
#include "edit/caretsearch.h"
#include "edit/execseam.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/statusfield.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdunit.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/panel.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/word.h"
#include "markup/styleview.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "view/dizaro.h"
#include "view/layoutseam.h"
#include "view/lineindent.h"
#include "draw/drawstate.h"
#include "view/viewkind.h"

namespace {

std::string g_calls;

int note(const char* name, int64_t arg) {
    g_calls += name;
    g_calls += ":";
    g_calls += std::to_string(arg);
    g_calls += "\n";
    return 0;
}

constexpr uint32_t TEXT_MARKDOWN = 14;
constexpr uint32_t CMD_CMENU = 5652381;
constexpr uint32_t CMD_BASE_SETTINGS = 191805463;
constexpr uint32_t KEY_BASE = 95297;
constexpr uint32_t CMD_FRAME_ACTIVE_TAB = 432615724;
constexpr uint32_t CMD_FRAME_TABS_MOVED = 10665476;

bool markdown(HVIEW v) { return v->text && v->text->dockind == TEXT_MARKDOWN; }

std::string text_string(HTEXT t) {
    if (!t) return {};
    return std::string(text_cstr(t), size_t(text_len(t)));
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
    else name = ime_symbol_name(code);
    tip_printf("-cur -big -time(5) %ns %s", p, len, name.c_str());
    g_calls += "tip:" + std::string(p, size_t(len)) + " " + name + "\n";
}

// ---- Moving the selected text one unit ----
enum class Unit { Line, Char, LineEdge };

bool moves_forward(uint32_t id) {
    switch (id) {
    case 22563544: case 969995246: case 969755486: case 741380846: case 195462761: case 195465643:
    case 1416546475: return true;
    default: return false;
    }
}

// The place the text [a, b) goes to, in the text as it is before the cut; -1 when it stays.
int64_t destination(HTEXT t, int64_t a, int64_t b, Unit unit, bool fwd) {
    const int64_t lo = text_rangestart(t), hi = text_rangeend(t) > 0 ? text_rangeend(t) : text_len(t);
    int64_t d = -1;
    switch (unit) {
    case Unit::Line:
        if (fwd) {
            int64_t n = text_nextlinelog(t, b);
            // The last line without a line end would glue the moved text to it.
            if (n > b && !(n >= text_len(t) && !text_nlbefore(t, n))) d = n;
        } else {
            int64_t s = text_bol(t, a);
            d = s < a ? s : (a > lo ? text_prevlinelog(t, a) : -1);
        }
        break;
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
            uint32_t c = text_chrcode(text_curptr(t));
            d = b + (c > 0xFF ? 2 : 1);
        } else {
            if (a <= lo) break;
            text_setcur(t, a);
            uint32_t c = text_prevchrcode(t);
            d = a - (c > 0xFF ? 2 : 1);
        }
        break;
    }
    if (d < lo || d > hi || d == a) return -1;
    return d;
}

void move_selection(HVIEW v, uint32_t id, Unit unit) {
    HTEXT t = v->text;
    if (!v->selmode || v->selmode == SELMODE_BOX || !vcmd_can_edit_view(v)) return;
    int64_t a = sel_start(v), b = sel_end(v);
    if (a >= b) return;
    bool fwd = moves_forward(id);
    int64_t d = destination(t, a, b, unit, fwd);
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
        move_selection(v, id, Unit::Line);
        return true;
    case 969995246: case 969995860: case 741380846: case 741381460:
        move_selection(v, id, Unit::Line);
        return true;
    case 195462761: case 195462776: move_selection(v, id, Unit::LineEdge); return true;
    case 195465643: case 195457722: move_selection(v, id, Unit::Char); return true;
    case 969755486: case 969756100:  // heading blocks: no outline walk yet
    case 1416546475: case 1416538554:  // sentences: no sentence-end list yet
        return true;
    default: return false;
    }
}

// What PROP edits at the caret.
void prop(HVIEW v) {
    if (uint32_t(v->kind) == VIEWKIND_OUTLINE) {
        if (v->hwnd) PostMessage(v->hwnd, WM_ASYNCNOTIFY, CMD_CMENU, 0);
        return;
    }
    if (vcmd_edit_colour(v)) return;
    HTEXT t = v->text;
    const int64_t bol = text_bol(t, text_getcur(t));
    uint32_t category = 0, item = 0;
    if (int level = layout_heading_level(t, bol)) {
        category = 6;
        item = uint32_t(level) + 388670715;
    } else {
        DRAWSTATE ds{};
        const int64_t cur = text_getcur(t);
        text_setcur(t, bol);
        const char* p = text_curptr(t);
        int table = p ? layout_line_indent(v, p, &ds) : 0;
        text_setcur(t, cur);
        if (table) item = 567902475;
        else if (ds.indent_depth) item = 567922851;
        else if (ds.list_level) item = 567898803;
        if (item) category = 3;
    }
    if (!category) return;
    prop_settings_list(v, {{748049, category}, {595, 0}, {494260, 1}, {21400, 1038299}, {4662, item}});
}

}  // namespace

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
    case 1080079: case 39146401: case 1398168261: case 1409443683: ime_word_list(v, id); return true;
    case 30478505: ime_reconvert(v); return true;
    case 991913: case 383892932: case 1234824500: case 1235509673: ime_open_file(v, id); return true;
    case 15729682: ime_command(v, id); return true;
    case 30474342: vcmd_complete_word(v, 512); return true;
    case 568789245: qin_word_dialog(v); return true;
    case 568803388: case 568789173: case 15781865: case 35710187: return true;
    case 1157818331: case 1115834800: src_block_command(v, id); return true;
    case 5511: {
        intptr_t w = text_getwordx(v->text, 2050);
        HTEXT word = w > 1 ? reinterpret_cast<HTEXT>(w) : nullptr;
        mac_show_definition(v, word);
        if (word) text_free(word);
        return true;
    }
    // Settings and style dialogs
    case 893684: case 5328450: prop_settings_list(v, {{5328450, 1}}); return true;
    case CMD_BASE_SETTINGS: prop_settings_list(v, {{KEY_BASE, 1}}); return true;
    case 1158216340:
        mac_message_box("\x83\x5A\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76\x81\x69\x8D\x58\x90\x56\x81\x6A"
                        "\x82\xF0\x8A\xAE\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n"
                        "\x8A\xEE\x96\x7B\x90\xDD\x92\xE8\x82\xF0\x8A\x4A\x82\xAB\x82\xDC\x82\xB7\x81\x42",
                        0, nullptr);
        vcmd_exec_send(v, CMD_BASE_SETTINGS);
        return true;
    case 1038299: style_view_dialog(v); return true;
    case 1345635559: style_view_settings_dialog(v, 8); return true;
    case 1345636211: style_view_settings_dialog(v, 0); return true;
    case 33648103: style_file_dialog(v, 8); return true;
    case 33648755: style_file_dialog(v, 0); return true;
    case 1211351128: style_file_list_dialog(v); return true;
    case 33648178: style_convert_notation(v); return true;
    case 5754798: syn_colour_dialog(v, 0); return true;
    case 5754947: syn_colour_dialog(v, 1); return true;
    // Markdown
    case 14387357:
        md_command(v, id);
        return true;
    case 2: case 9: case 21: case 25963: case 438354: case 15724625:
        if (markdown(v)) md_command(v, id);
        return true;
    case 770380: prop(v); return true;
    // HTML and CSS
    case 43817344: snip_expand(v); return true;
    case 1577397295: case 1577418667: case 1578165163: snip_tag_command(v, id); return true;
    case 43815360: case 43833505: case 43834800: case 1577633054: case 1577633056: case 1577646774:
    case 1577775475: case 1578003823: case 1578052814: case 1578052816: case 1578305131:
        html_edit_command(v, id);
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
        if (int cmd = vcmd_jump_menu(v, type); cmd && v->hwnd) PostMessage(v->hwnd, WM_DOCOMMAND, uint64_t(cmd), 0);
        return true;
    }
    case 748441: vcmd_newline(v, 748441); return true;
    default: return move_unit(v, id);
    }
}

int ime_word_list(HVIEW, uint32_t id) { return note("ime_word_list", id); }
int ime_reconvert(HVIEW) { return note("ime_reconvert", 0); }
int ime_open_file(HVIEW, uint32_t id) { return note("ime_open_file", id); }
int qin_word_dialog(HVIEW) { return note("qin_word_dialog", 0); }
int src_block_command(HVIEW, uint32_t id) { return note("src_block_command", id); }
int prop_settings_list(HVIEW, const std::vector<std::pair<uint32_t, int64_t>>& record) {
    g_calls += "prop_settings_list:";
    for (size_t i = 0; i < record.size(); i++) {
        if (i) g_calls += ",";
        g_calls += std::to_string(record[i].first);
        g_calls += "=";
        g_calls += std::to_string(record[i].second);
    }
    g_calls += "\n";
    return 0;
}
int style_view_settings_dialog(HVIEW, int options) { return note("style_view_settings_dialog", options); }
int style_file_dialog(HVIEW, int options) { return note("style_file_dialog", options); }
int style_file_list_dialog(HVIEW) { return note("style_file_list_dialog", 0); }
int style_convert_notation(HVIEW) { return note("style_convert_notation", 0); }
int syn_colour_dialog(HVIEW, int which) { return note("syn_colour_dialog", which); }
int snip_expand(HVIEW) { return note("snip_expand", 0); }
int snip_tag_command(HVIEW, uint32_t id) { return note("snip_tag_command", id); }
int html_edit_command(HVIEW, uint32_t id) { return note("html_edit_command", id); }
int tag_footnote_input(HVIEW) { return note("tag_footnote_input", 0); }
int tag_footnote_command(HVIEW, uint32_t id) { return note("tag_footnote_command", id); }
std::string ime_symbol_name(uint32_t) { return {}; }

const std::string& vcmd_info_calls() { return g_calls; }
void vcmd_info_calls_clear() { g_calls.clear(); }
