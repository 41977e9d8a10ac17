#include "frame/framesearch.h"

#include <vector>

#include "edit/caret.h"
#include "edit/vcmd.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framelookup.h"
#include "edit/searchroads.h"
#include "text/search.h"
#include "text/text.h"
#include "ui/framecmd.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t kActivateTab = 27595204;
constexpr uint32_t kCmdFindNext = 1154288468, kCmdFindPrev = 1154290829;
// "見つかりません", "%d個置換しました"
const char kNotFound[] = "\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
const char kReplaced[] = "%d\x8C\xC2\x92u\x8A\xB7\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

std::vector<HWND> tabs_of(EDITFRAME* f) {
    std::vector<HWND> tabs(size_t(frame_search_tabs(f, nullptr, 0)));
    tabs.resize(size_t(frame_search_tabs(f, tabs.data(), int(tabs.size()))));
    return tabs;
}

}  // namespace

void frame_mark_other_tabs(EDITFRAME* frame) {
    if (!frame) return;
    HWND active = frame_active_tab(frame);
    for (HWND tab : tabs_of(frame)) {
        HTEXT t = frame_tab_text(tab);
        if (!t) continue;
        if (tab == active) t->b32 &= ~TEXT_TAB_MARK;
        else t->b32 |= TEXT_TAB_MARK;
    }
    // A text shown in the active tab and another one is searched here, not visited again.
    if (HTEXT t = frame_tab_text(active)) t->b32 &= ~TEXT_TAB_MARK;
}

int frame_search_next_tab(EDITFRAME* frame, uint32_t cmd) {
    if (!frame || !frame->window) return 0;
    const bool back = cmd == FRAMECMD_PREV_TAB;
    HWND tab = frame_find_marked_tab(frame, back ? MARKED_BEFORE_ACTIVE : MARKED_FROM_ACTIVE);
    if (!tab) tab = frame_find_marked_tab(frame, back ? MARKED_LAST : MARKED_FIRST);
    if (!tab) {
        if (cmd == FRAMECMD_REPLACED_TAB) msgbox_ok(kReplaced, text_road_or(0, search_roads.replaced_total));
        else statmsg_printf("%s", kNotFound);
        return 0;
    }
    frame_cmd(tab, kActivateTab, 0);
    HVIEW v = tab_view(tab);
    HTEXT t = v ? v->text : nullptr;
    if (HTEXT m = frame_tab_text(tab)) m->b32 &= ~TEXT_TAB_MARK;
    if (!t) return 1;
    vcmd_begin(v);
    text_setcur(t, back ? text_len(t) : 0);
    caret_sync(v);
    // A replace-all posts 1154288322 again when it is done in this tab.
    if (cmd == FRAMECMD_REPLACED_TAB) text_road(search_roads.replace_cmd, v, uint32_t(REPLCALL_NEXTTAB));
    else text_road(search_roads.find, v, back ? uint32_t(SRCH_BACKWARD) : 0u, uint32_t(FINDOPT_HILITE | FINDOPT_ATCUR));
    vcmd_end(v, int32_t(back ? kCmdFindPrev : kCmdFindNext));
    return 1;
}
