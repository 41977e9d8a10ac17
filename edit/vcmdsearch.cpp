#include "edit/vcmdsearch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/fileutil.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/searchroads.h"
#include "frame/hist.h"
#include "edit/vcmdserve.h"
#include "edit/filter.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/vcmddo.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdunit.h"
#include "edit/vhistory.h"
#include "edit/viewinfo.h"
#include "edit/viewreplace.h"
#include "edit/viewstr.h"
#include "frame/apptarget.h"
#include "frame/frameopen.h"
#include "markup/htmlroads.h"
#include "view/imeroads.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "ui/mtimer.h"
#include "markup/synhl.h"
#include "markup/tagrec.h"
#include "markup/tagsearch.h"
#include "markup/textstyle.h"
#include "edit/searchroads.h"
#include "markup/cond.h"
#include "markup/heading.h"
#include "markup/headstep.h"
#include "settings/cfgres.h"
#include "frame/sidepane.h"
#include "settings/prefs.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/linetab.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/proplist.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "view/viewpane.h"
#include "view/viewtimer.h"
#include "view/viewwnd.h"

VCMDSEARCHOPTS vcmd_search_opts{};

void vcmd_search_opts_load() { vcmd_search_opts.headjump = uint8_t(cfg_prefs.oljmp & 1); }

namespace {

constexpr uint32_t CMD_FILTER = 378499590;
constexpr uint32_t CMD_SEARCH_REPLACE = 30986933;
constexpr uint32_t CMD_OPEN_OUTLINE = 943213586;
constexpr uint32_t CMD_NEW = 18347;
constexpr uint32_t STR_PANE_SEARCH = 32063592;
constexpr uint32_t STR_INDEX = 15775116;
constexpr uint32_t KIND_OUTLINE_FIELD = 21233667;
constexpr uint32_t KIND_TAGSTYLE_JIS = 854;
constexpr uint32_t FIND_ALL = 9;  // highlight and take the selection, from the top
constexpr uint32_t HIST_SEARCH = 1157325524;
constexpr uint32_t HIST_URL = 27876;
constexpr uint16_t CH_RUBYO = 33139;  // 《
constexpr uint16_t CH_RUBYC = 33140;  // 》

uint32_t g_find_flags = 0, g_find_options = 0;

int find(HVIEW v, uint32_t flags, uint32_t options) {
    g_find_flags = flags;
    g_find_options = options;
    return text_road_or(0, search_roads.find, v, flags, options);
}

bool any_of(uint32_t id, std::initializer_list<uint32_t> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

FRAMEINFO* frame_rec(HVIEW v) {
    if (!v || !v->hwnd) return nullptr;
    HWND top = win_get_toplevel(v->hwnd);
    return top ? win_get_framerec(top) : nullptr;
}

const char* cond_text() {
    HTEXT c = search_get_cond();
    const char* s = c ? rec_gettext(c, SCF_FIND) : nullptr;
    return s ? s : "";
}

// The all-matches list follows a find when the program asks for it.
void list_matches(HVIEW v) {
    if (vcmd_search_opts.lists) text_road(search_roads.count_start, v, search_get_cond(), nullptr, 1);
}

void popup(const char* utf8) { statmsg_printf("%s", cfg_u8(utf8).c_str()); }

// ---- Searching ----

bool search_entry(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    switch (id) {
    case VCMD_SEARCH: case CMD_FILTER: case 1157325544: case 32063244: case 32063337: case 35716580:
    case 1154294264: case 1157325532:
        vcmd_served(v, id);
        return true;
    case VCMD_SEARCH_AGAIN: vcmd_served(v, VCMD_SEARCH); return true;
    case 30995340: case 35715756: case 1115826301: case 1115826303: case 1115826305: case 1115826309:
    case 1115826317:
        if (view_is_plain_kind(v) && vcmd_can_edit_view(v) && !v->readonly) vcmd_served(v, id);
        return true;
    case CMD_SEARCH_REPLACE: vcmd_served(v, id); return true;
    case VCMD_SCHPRE: {
        uint32_t o = FINDOPT_HILITE | FINDOPT_PICKUP | (v->cb.lastcmd == int32_t(VCMD_SCHPRE) ? uint32_t(FINDOPT_QUIET) : 0u);
        find(v, SRCH_BACKWARD, o);
        list_matches(v);
        return true;
    }
    case VCMD_SCHNXT: {
        if (v->linesearch) {
            // The search goes on from the end of the caret's display line.
            if (const DISPLINE* r = view_line(v, v->caretdisp, 0)) {
                int64_t e = int64_t(r->pos + r->len);
                while (e > int64_t(r->pos)) {
                    const char* p = text_posptr(t, e - 1);
                    if (!p || (*p != '\n' && *p != '\r')) break;
                    e--;
                }
                text_setcur(t, std::min(e, text_len(t)));
            }
        }
        uint32_t o = FINDOPT_HILITE | FINDOPT_PICKUP | (v->cb.lastcmd == int32_t(VCMD_SCHNXT) ? uint32_t(FINDOPT_QUIET) : 0u);
        find(v, 0, o);
        list_matches(v);
        return true;
    }
    case VCMD_SCHTOP:
        text_setcur(t, 0);
        caret_from_text(v, 4);
        if (v->caretdisp != 1) vcmd_line_step(v, VCMD_DOWN, LS_DOWN | LS_NOWRAP);
        find(v, SRCH_ATSTART, FIND_ALL);
        return true;
    case VCMD_TAG_NEXT: case VCMD_TAG_PREV: tag_search(v, id, 1048576); return true;
    case VCMD_HILITE: syn_update_highlight(v, v->hlstr ? 0 : 1); return true;
    case VCMD_JUMPMODE: {
        uint32_t m = vcmd_jump_mode(v), next;
        if (m == JUMP_HEADINGS) next = JUMP_SEARCH;
        else if (m == JUMP_SEARCH) next = JUMP_PAGES;
        else next = vcmd_search_opts.headjump ? JUMP_HEADINGS : JUMP_SEARCH;
        if (!vcmd_set_jump_mode(v, next)) return true;
        syn_update_highlight(v, next == JUMP_SEARCH);
        vcmd_send_event(v, VEV_STATE_CHANGED, 0);
        popup(next == JUMP_HEADINGS ? "見出" : next == JUMP_PAGES ? "ページ" : "検索");
        return true;
    }
    case VCMD_PANE_SEARCH: case VCMD_PANE_SEARCH_ON:
        if (HVIEW pane = outline_find_pane(v)) {
            const char* s = cond_text();
            bool same = id == VCMD_PANE_SEARCH && pane->olmarker && std::strcmp(pane->olmarker, s) == 0;
            view_set_info_str(pane, STR_PANE_SEARCH, same ? "" : s);
            if (!v->hlstr) syn_update_highlight(v, 1);
        } else {
            // The frame opens the pane; the timer asks again once it is there.
            vcmd_send_event(v, VIEWOP_RUN_COMMAND, CMD_OPEN_OUTLINE);
            if (v->hwnd && !v->notimers) SetTimer(v->hwnd, VT_RUNNARROW, 100);
        }
        return true;
    case VCMD_SCHREF: vcmd_served(v, id); return true;
    default: return false;
    }
}

// ---- Filters, overview and Escape ----

bool filter_entry(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    switch (id) {
    case VCMD_FILTEX: {
        // The filtered overview ends; the cursor stays where it is.
        const int64_t at = text_getcur(t);
        if (ovw_clear_filter(t, 0)) {
            text_setcur(t, std::min(at, text_len(t)));
            caret_sync(v);
        }
        return true;
    }
    case VCMD_FILTES:
        if (v->filtercond) {
            ovw_clear_filter(t, 1);
        } else if (v->filtersaved >= 0) {
            text_setcur(t, std::min(v->filtersaved, text_len(t)));
            caret_sync(v);
        }
        return true;
    case VCMD_ESC:
        if (v->ovwblock) {
            text_road(search_roads.block_command, v, VCMD_ESC);
            return true;
        }
        if (v->filtercond) vcmd_clear_filter(v);
        else if (v->narrowstr) view_set_info_str(v, STR_INDEX, nullptr);
        syn_update_highlight(v, 0);
        sel_begin(v, SEL_CMD_CLEAR);
        return true;
    default: return false;
    }
}

// ---- Headings, outline lists and narrowing ----

bool is_heading(HTEXT t, int64_t ls) { return outline_heading_level(t, text_physpos(t, ls), nullptr) > 0; }

// The start of the line after the one at ls, or the text's length on the last line.
int64_t next_line(HTEXT t, int64_t ls) {
    int64_t n = text_nextlinelog(t, ls);
    return n < 0 || n <= ls ? text_len(t) : n;
}

void narrow_section(HVIEW v) {
    HTEXT t = v->text;
    if (t->markstart != t->markend) {
        t->markstart = t->markend = 0;
        text_restrict(t, 0);
    } else {
        const int64_t len = text_len(t), cur = text_getcur(t);
        int64_t s = 0, e = len;
        const bool lines = sel_mode(v) && sel_start(v) < sel_end(v) &&
                           text_bol(t, sel_start(v)) != text_bol(t, sel_end(v));
        if (lines) {
            s = text_bol(t, sel_start(v));
            e = sel_end(v);
            if (text_bol(t, e) != e) e = next_line(t, text_bol(t, e));
        } else {
            int64_t ls = text_bol(t, cur);
            while (ls > 0 && !is_heading(t, ls)) ls = text_bol(t, ls - 1);
            s = ls > 0 || is_heading(t, 0) ? ls : 0;
            for (int64_t q = next_line(t, s); q < len; q = next_line(t, q))
                if (is_heading(t, q)) {
                    e = q;
                    break;
                }
        }
        if (e <= s) return;
        sel_begin(v, 0);
        t->markstart = uint64_t(s);
        t->markend = uint64_t(e);
        text_restrict(t, 1);
        if (cur < s || cur > e) text_setcur(t, s);
    }
    view_reload(v);
    caret_sync(v);
    if (HVIEW pane = outline_find_pane(v)) view_reload(pane);
}

void step_heading(HVIEW v, bool back) {
    vcmd_do0(v, VDO_SCROLL_FREEZE);
    outline_step_heading(v->text, HSTEP_NOPANE | (back ? HSTEP_BACK : 0));
    caret_sync(v);
    vcmd_heading_mark_skip(v, 0);
}

// "アウトライン": a second view of the text at the caret, moved there by TOP and END, taken by OK.
void outline_dialog(HVIEW v) {
    HTEXT t = v->text;
    const int64_t start = caret_offset(v) >= 0 ? caret_offset(v) : text_getcur(t);
    HWND d = dlg_new();
    HWND pane = dlg_new_pane(d);
    if (!pane) {
        if (d) DestroyWindow(d);
        return;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(cfg_u8("アウトライン").c_str()));
    if (HVIEW row = dlg_add_okcancel(pane)) {
        text_gotoend(row->text);
        text_addtext(row->text, cfg_u8("TOP\t先頭\nEND\t末尾\n").c_str());
        text_rewind(row->text);
        dlg_fit_buttons(row);
    }
    HVIEW f = view_create(t, pane, 0, ID_FIELD_FIRST, 0);
    if (!f) {
        DestroyWindow(d);
        return;
    }
    f->kind = int32_t(KIND_OUTLINE_FIELD);
    PANELAYOUT pl = f->pane.layout;
    pl.side = int32_t(SIDE_TOP);
    pl.width = 40 * std::max(1, view_line_height(f) / 2);
    pl.height = 12 * view_line_height(f);
    view_set_layout(f, &pl);
    text_setcur(t, start);
    caret_sync(f);
    dlg_show(d);
    if (f->hwnd) SetFocus(f->hwnd);
    for (;;) {
        int64_t r = dlg_run_once(d);
        if (!IsWindow(d)) {
            f = nullptr;
            r = DLG_CANCEL;
        }
        if (r == VCMD_TOP || r == VCMD_END) {
            vcmd_exec_send(f, uint32_t(r));
            continue;
        }
        int64_t at = r == DLG_OK ? caret_offset(f) : start;
        text_setcur(t, std::clamp<int64_t>(at >= 0 ? at : start, 0, text_len(t)));
        caret_sync(v);
        if (r == DLG_OK) caret_center(v);
        break;
    }
    if (IsWindow(d)) dlg_close(d);
}

// ---- The history of lines ----

void line_to_history(HVIEW v) {
    if (uint32_t(v->kind) == VIEWKIND_PROPLIST) {
        prop_item_history_add(v);
        return;
    }
    if (!v->historyid || v->nohistory) return;
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (!r || (r->flags & DLF_INFOLD)) return;
    std::string line;
    for (uint64_t i = 0; i < r->len; i++) {
        const char* p = text_posptr(v->text, int64_t(r->pos + i));
        if (!p || *p == '\r' || *p == '\n' || *p == 0) break;
        line += *p;
    }
    if (line.empty()) return;
    HTEXT list = hist_open(uint32_t(v->historyid), HO_CHANGE);
    if (!list) return;
    if (v->searchhist) {
        char tail[16];
        std::snprintf(tail, sizeof tail, "\t%u", search_cond_flags(search_get_cond()) & ~uint32_t(SRCH_BACKWARD));
        hist_add_ex(list, (line + tail).c_str(), HA_WHOLE);
    } else {
        hist_add(list, line.c_str());
    }
    text_free(list);
}

// ---- Ruby and tags ----

// The range a rebuild works on: the selection, else the shown part of the text.
void work_range(HVIEW v, int64_t* s, int64_t* e) {
    HTEXT t = v->text;
    if (sel_mode(v) && sel_start(v) < sel_end(v)) {
        *s = sel_start(v);
        *e = sel_end(v);
    } else {
        *s = text_viewstart(t);
        *e = std::max(*s, text_viewend(t));
    }
}

bool line_end_at(const char* p, const char* end) { return p >= end || *p == '\r' || *p == '\n'; }

int64_t break_len(const char* p, const char* end) {
    if (p < end && *p == '\r') return p + 1 < end && p[1] == '\n' ? 2 : 1;
    return p < end && *p == '\n' ? 1 : 0;
}

// A word the reading stands over: it holds a kanji.
bool has_kanji(const char* p, int64_t n) {
    for (int64_t i = 0; i < n; i += std::clamp<int64_t>(text_chrlen(p + i), 1, n - i))
        if (text_chrclass(p + i) == CK_KANJI) return true;
    return false;
}

// One paragraph [p, q) of the range into out, each analysed word that holds a kanji written as
// ruby with its reading; true when any was.
bool paragraph_with_readings(HTEXT t, const std::string& bytes, int64_t p, int64_t q, HTEXT out) {
    const int64_t n = text_linenumof(t, p);
    LINEREC* r = n ? text_road_or<LINEREC*>(nullptr, text_roads.para_analysis, t, n) : nullptr;
    LINEANA* a = r ? text_linerec_attr(t, r) : nullptr;
    if (!a || !a->segs) {
        text_addbytes(out, bytes.data(), int64_t(bytes.size()));
        return false;
    }
    struct Word {
        int64_t at, len;
        std::string reading;
    };
    std::vector<Word> words;
    const int64_t para = r->start;
    for (int i = 0; i < a->nsegs; i++) {
        const WORDSEG& g = a->segs[i];
        const int64_t at = para + g.offset, len = g.wordlen > 0 && g.wordlen < g.len ? g.wordlen : g.len;
        if (!g.reading || len <= 0 || at < p || at + len > q || !has_kanji(bytes.data() + (at - p), len)) continue;
        HTEXT rd = text_new();
        if (!rd) continue;
        text_road_or<int64_t>(0, ime_roads.reading_text, rd, a, &g, IMECMD_HIRA);
        std::string reading(text_cstr(rd), size_t(text_len(rd)));
        text_free(rd);
        // Trailing kana that repeat the reading's end stand outside the ruby (泊ま, とま: 泊, と).
        int64_t wl = len;
        while (wl > 2 && reading.size() > 2 && text_chrclass(bytes.data() + (at - p + wl - 2)) == CK_HIRA &&
               bytes.compare(size_t(at - p + wl - 2), 2, reading, reading.size() - 2, 2) == 0 &&
               has_kanji(bytes.data() + (at - p), wl - 2)) {
            wl -= 2;
            reading.resize(reading.size() - 2);
        }
        if (!reading.empty()) words.push_back({at, wl, std::move(reading)});
    }
    int64_t done = p;
    for (const Word& w : words) {
        if (w.at < done) continue;
        text_addbytes(out, bytes.data() + (done - p), w.at - done);
        text_gotoend(out);
        if (ime_roads.ruby_notation)
            ime_roads.ruby_notation(out, bytes.data() + (w.at - p), w.len, w.reading.data(),
                                    int64_t(w.reading.size()), t, para, w.at);
        else
            text_addbytes(out, bytes.data() + (w.at - p), w.len);
        done = w.at + w.len;
    }
    text_addbytes(out, bytes.data() + (done - p), q - done);
    return !words.empty();
}

void add_readings(HVIEW v) {
    HTEXT t = v->text;
    int64_t s, e;
    work_range(v, &s, &e);
    text_cstr(t);
    // The analysis may rebuild the line table: the range's bytes are read once, first.
    const std::string range(t->buf + s, size_t(std::max<int64_t>(e - s, 0)));
    const char* base = range.data();
    HTEXT out = text_new();
    if (!out) return;
    bool changed = false;
    for (int64_t p = 0, end = int64_t(range.size()); p < end;) {
        int64_t q = p;
        while (q < end && !line_end_at(base + q, base + end)) q++;
        if (paragraph_with_readings(t, range.substr(size_t(p), size_t(q - p)), s + p, s + q, out)) changed = true;
        int64_t b = std::min(break_len(base + q, base + end), end - q);
        text_addbytes(out, base + q, b);
        if (b == 0 && q == p) break;
        p = q + b;
    }
    if (changed) view_replace_selection(v, out);
    text_free(out);
}

void web_command(HVIEW v, uint32_t id) {
    if (vcmd_search_opts.weboff) return;
    const bool web = id == VCMD_WEB_SEARCH;
    HTEXT in = text_new();
    if (!in) return;
    HWND d = dlg_new_input(cfg_u8(web ? "WEB検索" : "テキストブラウズ").c_str(), cfg_u8(web ? "検索" : "URL").c_str(), in);
    if (!d) {
        text_free(in);
        return;
    }
    for (HVIEW f = in->view; f; f = f->nextview) {
        // Search-string entries are a text, a TAB and flags: the field takes the text.
        if (web) vcmd_use_search_history(f);
        else f->historyid = int32_t(HIST_URL);
    }
    int ok = dlg_run(d);
    dlg_close(d);
    std::string s = ok ? std::string(text_cstr(in), size_t(std::max<int64_t>(0, text_len(in)))) : std::string();
    text_free(in);
    if (auto n = s.find_first_of("\r\n"); n != std::string::npos) s.resize(n);
    if (!ok || s.empty()) return;
    if (web) {
        text_road(html_roads.search, s.c_str());
        return;
    }
    if (auto h = s.find('#'); h != std::string::npos) s.resize(h);
    HTEXT path = text_road_or(nullptr, html_roads.cache_file, s.c_str());
    if (path && file_is_file(path)) mtimer_open_later(path, nullptr);
    else text_road_or(0, html_roads.open_cached, s.c_str(), 1);
    text_free(path);
    (void)v;
}

bool outline_family(uint32_t id) {
    return any_of(id, {27795, 7448619, 20397171, 1103845395, 379768, 492319479, 492326283, 715503, 715516, 715613,
                       715861, 715864, 715872, 715876, 715878, 715880, 715881, 715899, 715909, 715915, 3550520,
                       3566647, 25758776, 25759488, 25762224, 25762321, 25771124, 25771395, 25771611, 25771736,
                       25774903, 127810825, 492318601, 927293526, 927308041, 927774797, 928055684}) ||
           (id >= 25762347 && id <= 25762353);
}

bool overview_family(uint32_t id) {
    return any_of(id, {253492, 299812, VCMD_RUBY, 3574596, 9121579, 10793259, 128680283, 128681737, 128681910,
                       128684415, 128687152, 128687800, 128692986, 128693504, 128694152, 128694155, 128697278,
                       128698038, 128700673, 128700907, 128701988, 128702284, 128702317, 128702610, 128703611,
                       141605401, 141607948, 141608320, 141609172, 141619988, 141621748, 141621750, 141621880,
                       141622349, 141622363, 141625776, 141626966, 141626968, 141627436, 142027852, 142047340,
                       VCMD_MD_BLOCK, 327732026, 328091708, 388557059, 1154272198});
}

}  // namespace

uint32_t vcmd_jump_mode(HVIEW v) {
    FRAMEINFO* r = frame_rec(v);
    return r ? r->hilite_mode : 0;
}

int vcmd_set_jump_mode(HVIEW v, uint32_t mode) {
    FRAMEINFO* r = frame_rec(v);
    if (!r) return 0;
    r->hilite_mode = mode;
    return 1;
}

void vcmd_search_last_find(uint32_t* flags, uint32_t* options) {
    if (flags) *flags = g_find_flags;
    if (options) *options = g_find_options;
}

HTEXT vcmd_strip_tags(HVIEW v, uint32_t id) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || !t->style) return nullptr;
    int64_t s, e;
    work_range(v, &s, &e);
    text_cstr(t);  // the gap at the end: logical offsets are buffer offsets
    const char* base = t->buf;
    const char* end = base + e;
    const bool all = id == VCMD_DELTAGS;
    const bool jis = t->style->notation == KIND_TAGSTYLE_JIS;
    std::string out;
    out.reserve(size_t(e - s));
    // The scan pairs tags along a line from its start.
    int64_t ls = s;
    while (ls > 0 && base[ls - 1] != '\n' && base[ls - 1] != '\r') ls--;
    tag_scan_to(t, base + s);
    bool inruby = false;           // a ruby base is open
    int64_t reading = -1;          // where a dropped reading began, -1 none
    size_t readingout = 0;         // the output's length then
    int64_t linestart = ls;
    for (int64_t q = s; q < e;) {
        if (int64_t b = break_len(base + q, end)) {
            if (reading >= 0) {
                // A reading left open at the line end is no ruby: its bytes stay.
                out.resize(readingout);
                out.append(base + reading, size_t(q - reading));
                reading = -1;
            }
            out.append(base + q, size_t(b));
            q += b;
            linestart = q;
            inruby = false;
            tag_scan_to(t, nullptr);
            continue;
        }
        int64_t n = 0;
        uint32_t k = tag_scan(t, base + q, &n);
        if (k && n > 0 && q + n <= e) {
            if (all) {
                // A tag alone on its line takes the line break with it.
                const bool alone = q == linestart && q + n < e && line_end_at(base + q + n, end);
                q += n;
                if (alone) {
                    q += std::min<int64_t>(break_len(base + q, end), e - q);
                    linestart = q;
                    tag_scan_to(t, nullptr);
                }
                continue;
            }
            if (reading >= 0) {
                if (k == tag_close(TAG_RUBY)) {
                    reading = -1;
                    inruby = false;
                }
                q += n;
                continue;
            }
            if (k == TAG_RUBYBASE) {
                inruby = true;
                q += n;
                continue;
            }
            if (k == tag_close(TAG_RUBYBASE)) {
                inruby = false;
                q += n;
                continue;
            }
            if (k == TAG_RUBY) {
                uint16_t c = uint16_t((uint8_t(base[q]) << 8) | uint8_t(base[q + 1]));
                if (!jis || inruby || c == CH_RUBYO || c == CH_RUBYC) {
                    reading = q;
                    readingout = out.size();
                    q += n;
                    continue;
                }
            }
            out.append(base + q, size_t(n));
            q += n;
            continue;
        }
        int w = code_charlen(base + q);
        w = int(std::clamp<int64_t>(w > 0 ? w : 1, 1, e - q));
        if (reading < 0) out.append(base + q, size_t(w));
        q += w;
    }
    if (reading >= 0) {
        out.resize(readingout);
        out.append(base + reading, size_t(e - reading));
    }
    tag_scan_to(t, nullptr);
    HTEXT r = text_new();
    if (r && !out.empty()) text_addbytes(r, out.data(), int64_t(out.size()));
    return r;
}

int vcmd_search_command(HVIEW v, uint32_t& id) {
    if (!v || !v->text) return 0;
    if (search_entry(v, id) || filter_entry(v, id)) return 1;
    switch (id) {
    case VCMD_HEAD_PREV: case VCMD_HEAD_PREV2: step_heading(v, true); return 1;
    case VCMD_HEAD_NEXT: case VCMD_HEAD_NEXT2: step_heading(v, false); return 1;
    case VCMD_NARROW_SECTION: narrow_section(v); return 1;
    case VCMD_OUTLINE_DIALOG: outline_dialog(v); return 1;
    case VCMD_RELAYOUT_FROM_CARET:
        view_layout_truncate(v, std::max<int64_t>(1, v->caretdisp));
        view_redraw(v);
        return 1;
    case VCMD_SYMBOLS: vcmd_served(v, id); return 1;
    case VCMD_LINE_TO_HISTORY: line_to_history(v); return 1;
    case VCMD_DELRBY: case VCMD_DELTAGS:
        if (HTEXT r = vcmd_strip_tags(v, id)) {
            view_replace_selection(v, r);
            text_free(r);
        }
        return 1;
    case VCMD_ADD_READINGS: add_readings(v); return 1;
    case VCMD_WEB_SEARCH: case VCMD_TEXT_BROWSE: web_command(v, id); return 1;
    default: break;
    }
    if (outline_family(id)) {
        text_road_or(0, search_roads.outline_command, v, id);
        return 1;
    }
    if (overview_family(id)) {
        const bool md = view_get_info(v, 788594126) != 0;
        if ((id == VCMD_RUBY && (md || view_get_info(v, 17736644))) || (id == VCMD_MD_BLOCK && md)) vcmd_served(v, id);
        else text_road(search_roads.block_command, v, id);
        return 1;
    }
    return 0;
}
