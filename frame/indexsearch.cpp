#include "frame/indexsearch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/filter.h"
#include "edit/sel.h"
#include "edit/viewinfo.h"
#include "frame/editframe.h"
#include "frame/indexview.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "markup/cond.h"
#include "settings/cfgres.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/outline.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kNoJumpFrame = 0x200;
constexpr uint32_t kShowAll = 515017;
constexpr uint32_t kFindMode = 373312957, kFindFlags = 10369804, kWordMode = 1093180, kIndexFlag = 0x20000;
constexpr uint32_t kFrameSearch = 32063307;
constexpr int kListId = 30200, kBookListId = 30289;
constexpr size_t kWordMax = 79;

std::string u8(const char* s) { return cfg_u8(s); }

HVIEW list_of(HWND dialog) {
    HWND w = dialog ? GetDlgItem(GetDlgItem(dialog, ID_TEXTPANE), kListId) : nullptr;
    return w ? view_of_window(w) : nullptr;
}

const DISPLINE* term_at(HVIEW list, int64_t n) {
    const DISPLINE* e = list && list->displines ? view_line(list, n, 0) : nullptr;
    return e && e->level == 3 ? e : nullptr;
}

// The first term whose first character passes the test: the list caret goes there, centred.
bool caret_to_first(HVIEW list, bool (*pass)(const std::string&, uint32_t), uint32_t arg) {
    vcmd_clear_filter(list);
    for (int64_t k = 1, n = list->displines ? view_line_total(list) : 0; k <= n; k++) {
        const DISPLINE* e = term_at(list, k);
        if (!e || !pass(index_entry_text(list, e), arg)) continue;
        list->caretline = list->caretdisp = int32_t(k);
        caret_center(list);
        view_redraw(list);
        return true;
    }
    return false;
}

bool ascii_letter(const std::string& s, uint32_t) {
    return !s.empty() && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}
bool of_class(const std::string& s, uint32_t cls) { return !s.empty() && text_chrclass(s.c_str()) == cls; }

// ---- Kana rows ----

struct ROW {
    const char* members;  // UTF-8
    const char* head;
};
const ROW kRows[] = {
    {"アイウエオ", "ア"},
    {"カキクケコガギグゲゴ", "カ"},
    {"サシスセソザジズゼゾ", "サ"},
    {"タチツテトダヂヅデド", "タ"},
    {"ナニヌネノ", "ナ"},
    {"ハヒフヘホバビブベボパピプペポ", "ハ"},
    {"マミムメモ", "マ"},
    {"ヤユヨ", "ヤ"},
    {"ラリルレロ", "ラ"},
    {"ワヲン", "ワ"},
};

// The row's head of the line's first character, empty when it has none.
std::string row_of(const std::string& line) {
    static std::vector<std::pair<std::string, std::string>> rows = [] {
        std::vector<std::pair<std::string, std::string>> r;
        for (const ROW& x : kRows) r.emplace_back(u8(x.members), u8(x.head));
        return r;
    }();
    if (line.size() < 2 || code_charlen(line.c_str()) != 2) return {};
    const std::string c = line.substr(0, 2);
    for (const auto& [members, head] : rows)
        for (size_t i = 0; i + 1 < members.size(); i += 2)
            if (members.compare(i, 2, c) == 0) return head;
    return {};
}

bool is_kanji(const std::string& s) { return !s.empty() && text_chrclass(s.c_str()) == IXS_KANJI; }

std::string no_reading(const char*, int64_t) { return {}; }

}  // namespace

void book_index_group(HVIEW, HTEXT index, IXREADINGPROC reading) {
    if (!index) return;
    if (!reading) reading = no_reading;
    struct LINE {
        std::string key;   // reading and ":" in front of a kanji term, else the line
        std::string line;
        size_t cut;        // bytes of the reading prefix to drop at the end
    };
    std::vector<LINE> lines;
    const std::string all = text_string(index);
    for (size_t at = 0; at < all.size();) {
        size_t eol = all.find('\n', at);
        std::string line = all.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
        at = eol == std::string::npos ? all.size() : eol + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Only the prefix added here is removed again: a term may hold a colon of its own.
        if (is_kanji(line)) {
            const size_t tab = line.find('\t');
            const std::string term = line.substr(0, tab);
            const std::string r = reading(term.c_str(), int64_t(term.size())) + ":";
            lines.push_back({r + line, line, r.size()});
        } else {
            lines.push_back({line, line, 0});
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const LINE& a, const LINE& b) { return index_term_cmp(a.key, b.key) < 0; });
    std::string out = u8(".英数字") + "\n";
    std::string prev;
    for (const LINE& l : lines) {
        const std::string row = row_of(l.key);
        if (row != prev) {
            out += row.empty() ? u8(".その他") + "\n" : "." + row + u8("行") + "\n";
            prev = row;
        }
        out += l.line + "\n";
    }
    text_clear(index);
    text_addtext(index, out.c_str());
    text_rewind(index);
    index->modified = 0;
}

HTEXT book_index_text(HVIEW view) {
    if (!view || !view->text || !view->hwnd) return nullptr;
    statmsg_printf("%s", u8("索引の作成中...").c_str());
    HVIEW list = view_create(view->text, view->hwnd, INDEX_STYLE, kBookListId, 2);
    if (!list) return nullptr;
    HTEXT out = outline_index_build(list, view);
    DestroyWindow(list->hwnd);
    if (out) out->modified = 0;
    return out;
}

int64_t index_list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    HTEXT rec = static_cast<HTEXT>(data);
    if (msg != WM_VIEWOP || !rec) return 0;
    HVIEW list = view_of_window(w);
    uint32_t op = uint32_t(wparam);
    if (op == IXS_SEEN) {
        if ((list && view_get_info(list, IXS_SEEN)) || rec_getint(rec, IXS_SEEN)) return 0;
        rec_setint(rec, IXS_SEEN, 1);
        op = IXS_POST;
    }
    if (op == IXS_POST) {
        if (const uint32_t cmd = uint32_t(rec_getint(rec, IXS_COMMAND)))
            if (HWND d = dlg_front(w)) PostMessage(d, WM_DOCOMMAND, cmd, 0);
        return 1;
    }
    return 0;
}

int index_search_dialog(EDITFRAME* frame, HVIEW view, HTEXT cond) {
    if (!view || !view->text) return 0;
    HTEXT doc = view->text;
    const bool no_jump = frame && (frame->flags & kNoJumpFrame);
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        return 0;
    }
    const std::string title = u8("索引から検索");
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(title.c_str()));
    HTEXT rec = rec_new();
    if (HVIEW row = dlg_add_okcancel(pane); row && row->text) {
        std::string more = no_jump ? std::string() : u8("JUMP\tジャンプ(&J)\n");
        more += u8("PVR\tプレビュー(&V)\n--\nALPHA\t英字(&A)\nKATA\tカタカナ(&N)\nHIRA\tひらがな(&H)\nKANJI\t漢字(&K)\n");
        text_gotoend(row->text);
        text_addtext(row->text, more.c_str());
        dlg_fit_buttons(row);
    }
    if (no_jump && !cond && rec) rec_setint(rec, IXS_COMMAND, int32_t(IXS_KANJI));

    statmsg_printf("%s", u8("索引作成中...").c_str());
    HVIEW list = view_create(doc, pane, INDEX_STYLE, kListId, 0);
    if (list) {
        PANELAYOUT pl{};
        view_set_layout(list, &pl);
        win_hook_add(list->hwnd, index_list_hook, rec);
        list->listflags |= 0x8;
        if (!(uint32_t(style_view_int(view, INDEX_OPTIONS)) & 0x40)) view_set_info(list, kShowAll, 1);
        index_refresh(list);
    }
    dlg_show(d);
    if (list && frame && frame->index_word[0]) index_select_term(list, doc, frame->index_word);
    statmsg_show(nullptr);
    if (list) SetFocus(list->hwnd);

    int result = 0;
    for (bool open = true; open && IsWindow(d);) {
        const int64_t r = dlg_run_once(d);
        if (!IsWindow(d)) break;
        list = list_of(d);
        switch (uint32_t(r)) {
        case IXS_HIRA:
        case IXS_KATA:
        case IXS_KANJI:
        case IXS_ALPHA: {
            const bool found = list && (uint32_t(r) == IXS_ALPHA ? caret_to_first(list, ascii_letter, 0)
                                                                  : caret_to_first(list, of_class, uint32_t(r)));
            if (!found) statmsg_printf("%s", u8("見つかりません").c_str());
            break;
        }
        case IXS_OK:
        case IXS_PVR:
        case IXS_JUMP: {
            const DISPLINE* e = list ? term_at(list, list->caretline) : nullptr;
            if (!e) {
                if (uint32_t(r) == IXS_OK) open = false;
                break;
            }
            const std::string term = index_entry_text(list, e).substr(0, size_t(e->len ? e->len : std::string::npos));
            const std::string occ = index_find_occurrences(list, e, 0);
            if (frame) {
                // Cut at a character's start, never inside a double-byte one.
                size_t n = 0;
                while (n < term.size()) {
                    const size_t k = size_t(code_charlen(term.c_str() + n));
                    if (n + (k ? k : 1) > kWordMax) break;
                    n += k ? k : 1;
                }
                std::memcpy(frame->index_word, term.data(), n);
                frame->index_word[n] = 0;
            }
            int64_t at = -1;
            if (occ.size() >= sizeof(INDEXOCC)) {
                INDEXOCC o{};
                std::memcpy(&o, occ.data(), sizeof o);
                at = o.offset;
                text_setcur(doc, at);
            }
            if (uint32_t(r) == IXS_PVR) {
                tip_printf("-cur -tagnul %s", term.c_str());
                break;
            }
            if (at >= 0) {
                ovw_expand_cursor(view);
                caret_sync(view);
                sel_set_range(view, at + int64_t(term.size()), at);
            }
            if (uint32_t(r) == IXS_JUMP) break;
            HTEXT target = cond ? cond : search_get_cond();
            if (target) {
                HTEXT s = text_newf("%ns", term.c_str(), int64_t(term.size()));
                rec_settext(target, SCF_FIND, s ? text_cstr(s) : term.c_str());
                text_free(s);
                if (!cond) {
                    rec_setint(target, kFindMode, int32_t(kWordMode));
                    rec_setint(target, kFindFlags, int32_t(kIndexFlag));
                    if (frame && frame->window) PostMessage(frame->window, WM_DOCOMMAND, kFrameSearch, 0);
                }
            }
            result = 1;
            open = false;
            break;
        }
        default:  // cancel, a close, or a script out of answers
            open = false;
            break;
        }
    }
    if (IsWindow(d)) DestroyWindow(d);
    text_free(rec);
    return result;
}
