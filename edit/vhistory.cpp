#include "edit/vhistory.h"

#include <cstdlib>
#include <string>

#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "frame/hist.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/menu.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t FIND_ENTRY = SRCH_SETCUR | SRCH_ATSTART | SRCH_WHOLE;  // 0xa10000
constexpr uint32_t FOUND_FLAGS = 2560, NOT_FOUND_FLAGS = 512;

std::string whole(HTEXT t) {
    const char* s = text_cstr(t);
    return s ? std::string(s, size_t(text_len(t))) : std::string();
}

std::string line_of(HTEXT t, int64_t n) {
    int64_t from = text_lineoffset(t, n);
    if (from < 0) return {};
    int64_t to = text_eolpos(t, from);
    const char* s = text_cstr(t);
    return s && to > from ? std::string(s + from, size_t(to - from)) : std::string();
}

// The list with each line cut at its first TAB, its cursor on the same line.
HTEXT first_fields(HTEXT list) {
    HTEXT out = text_new();
    if (!out) return nullptr;
    out->histkind = list->histkind;
    out->plain = list->plain;
    const std::string all = whole(list);
    std::string lines;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\n', at);
        std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        if (size_t tab = line.find('\t'); tab != std::string::npos) {
            const bool cr = line.size() >= 2 && line[line.size() - 2] == '\r';
            const bool lf = !line.empty() && line.back() == '\n';
            line = line.substr(0, tab) + (cr ? "\r" : "") + (lf ? "\n" : "");
        }
        // A list line is a name and its caption: the entry is the caption.
        lines += "\t" + line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    text_addbytes(out, lines.data(), int64_t(lines.size()));
    text_gotoline(out, text_linenum(list, text_getcur(list)));
    return out;
}

}  // namespace

void vcmd_use_search_history(HVIEW v) {
    if (!v) return;
    v->historyid = int32_t(HIST_SEARCH);
    v->formkind = HIST_SEARCH;
    v->searchhist = 1;
}

int vcmd_history_popup(HVIEW v, HTEXT list, uint32_t id) {
    if (!list) return 0;
    if (!v || !v->text) {
        text_free(list);
        return 0;
    }
    const bool tabbed = id == HIST_SEARCH || (id == VIEWOP_HISTORY && v->formkind == HIST_SEARCH);
    bool found = false;
    if (id == VIEWOP_HISTORY || id == HIST_SEARCH) {
        // The popup opens on the entry the field holds now.
        std::string now = whole(v->text);
        text_rewind(list);
        found = !now.empty() && text_search(list, now.c_str(), FIND_ENTRY | (tabbed ? 1u : 0u)) > 0;
    }
    uint32_t flags = found ? FOUND_FLAGS : NOT_FOUND_FLAGS;
    if (id == VHP_WIDE_A || id == VHP_WIDE_B) flags |= 0x10000;
    // A tabbed entry shows its text only: the list's marking mode would show its flags as the
    // caption and the text as a mark.
    HTEXT shown = tabbed ? first_fields(list) : nullptr;
    if (tabbed && !shown) flags |= MENU_MARK;
    const int64_t chosen = menu_list_popup(shown ? shown : list, v->hwnd, flags);
    text_free(shown);
    int result = 0;
    // Only the list's own entries count (not the separator or the clearing item after them).
    const int64_t at = chosen > 0 ? text_lineoffset(list, chosen) : -1;
    if (at >= 0 && at < text_len(list) && text_gotoline(list, chosen)) {
        std::string entry = line_of(list, chosen), second;
        if (tabbed) {
            size_t tab = entry.find('\t');
            if (tab != std::string::npos) {
                second = entry.substr(tab + 1);
                second = second.substr(0, second.find('\t'));
                entry.resize(tab);
            }
        }
        vcmd_can_type_here(v);
        sel_begin(v, SELMODE_ALL_EXT);
        vcmd_send(v, VCMD_CLEAR);
        if (view_is_field_kind(v) && v->ctrlid) {
            vcmd_insert_typed(v, entry.c_str(), VIT_IME);
        } else {
            caret_to_text(v);
            text_insstr(v->text, entry.c_str());
            caret_sync(v);
        }
        sel_begin(v, SELMODE_ALL_EXT);
        vcmd_send_event(v, VEV_TEXT_CHANGED, 0);
        if (tabbed) vcmd_send_event(v, VEV_SEARCH_FLAGS, std::atoll(second.c_str()));
        result = 1;
    }
    text_free(list);
    view_input_timer(v, 0);
    return result;
}
