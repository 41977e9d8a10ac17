#include "ui/propsethook.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/vcmd.h"
#include "frame/sidepane.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/framerec.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "ui/propsettings.h"
#include "ui/propcat.h"
#include "ui/propmaint.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewapply.h"

namespace {

constexpr uint32_t kBroadcast = 0x200;  // listmode: the loaded event is being passed to the sets
constexpr uint32_t kTypeCmd = 4360;
constexpr uint32_t kCurrentTab = 432615724, kIndexTop = 25762347, kPositioned = 32161660, kPreviewDone = 26404;
constexpr int kMaxSets = 9;
constexpr int32_t kFirstTab = 40000, kLastTab = 40011;


uint32_t kind_of(HTEXT set) { return set && text_islive(set) ? cfg_set_kind(set) : 0; }

HTEXT item_set(HVIEW v) { return HTEXT(const_cast<void*>(prop_cur_text(v, PROPK_RECORD))); }

HVIEW index_of(HWND w) {
    HWND i = GetDlgItem(GetParent(w), PS_ID_INDEX);
    return i ? i->view : nullptr;
}

void activate_tab(HWND tabbar, int32_t id) {
    if (HWND tab = tab_by_id(tabbar, uint32_t(id))) frame_activate_tab(win_get_toplevel(tabbar), tab);
}

int64_t page_key(HWND w, uint32_t ch) {
    HWND frame = win_get_toplevel(w);
    HWND tb = frame ? GetDlgItem(frame, ID_TABBAR) : nullptr;
    if (ch == 9 || ch == 25) {
        if (!tb) return 2;
        HWND cur = reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, kCurrentTab, 0));
        int32_t id = cur ? GetWindowLong(cur, -5) : kFirstTab;
        id += ch == 9 ? 1 : -1;
        if (!tab_by_id(tb, uint32_t(id))) id = id < kFirstTab ? kLastTab : kFirstTab;
        activate_tab(tb, id);
        return 2;
    }
    int index = -1;
    if (ch == '0') index = 9;
    else if (ch >= '1' && ch <= '9') index = int(ch - '1');
    else if (ch == 'A' || ch == 'a') index = 10;
    else if (ch == 'B' || ch == 'b') index = 11;
    if (index < 0) return 0;
    if (tb) activate_tab(tb, kFirstTab + index);
    return 2;
}

// The text type chose a style of another kind: that set's lines show the chosen record.
void type_choice(HVIEW v) {
    HTEXT set = item_set(v);
    if (kind_of(set) != CFGKIND_FILE) return;
    const uint32_t id = uint32_t(prop_cur_int(v, PROPK_ID));
    if (id != CFGKIND_VIEW && id != CFGKIND_COLOR && id != CFGKIND_PRINT && id != CFGKIND_PARA) return;
    const char* value = static_cast<const char*>(prop_cur_text(v, PROPK_VALUE));
    std::string s = value ? std::string(value, strcspn(value, "\t\r\n")) : std::string();
    HVIEW bound = static_cast<HVIEW>(tobj_getptr(set, CFGSET_VIEW));
    HTEXT other = cfg_set_open_view(id, bound);
    RECID rid{};
    HTEXT rec = other && rec_idparse(&rid, s.c_str()) ? cfg_rec_get(other, &rid, 0) : nullptr;
    prop_settings_apply_record(v, rec, prop_settings_find_set(v, id));
    text_free(rec);
    text_free(other);
    if (HVIEW i = index_of(v->hwnd)) view_redraw(i);
}

// Every set named by the list gets the loaded event once, as the list's current record.
void loaded(HWND w, HVIEW v, uint32_t msg, uint64_t wparam, int64_t lparam) {
    HTEXT t = v->text;
    if (!t) return;
    v->listmode |= kBroadcast;
    const int64_t cur = text_getcur(t);
    const std::string all = text_string(t);
    std::vector<HTEXT> seen;
    for (size_t at = 0; at < all.size() && int(seen.size()) < kMaxSets;) {
        size_t e = all.find('\n', at);
        const std::string line = all.substr(at, (e == std::string::npos ? all.size() : e) - at);
        const size_t start = at;
        at = e == std::string::npos ? all.size() : e + 1;
        HTEXT set = prop_item_record(v, int64_t(start));
        if (!set || kind_of(set) == 0 || std::find(seen.begin(), seen.end(), set) != seen.end()) continue;
        if (line.find("prp:") == std::string::npos) continue;
        seen.push_back(set);
        auto proc = reinterpret_cast<WINHOOKPROC>(tobj_getptr(set, CFGSET_CLASSPROC));
        if (!proc) continue;
        HTEXT keep = v->propcurrec;
        v->propcurrec = set;
        proc(w, msg, wparam, lparam, set);
        v->propcurrec = keep;
        if (IsWindow(w)) text_setcur(t, int64_t(start));
    }
    v->listmode &= ~kBroadcast;
    text_setcur(t, std::min<int64_t>(cur, text_len(t)));
}

// Timer 98, once the index has been shown: the list to the item (or line) of the work record.
void position(HWND w, HVIEW v, HTEXT work) {
    if (!work || !rec_getint(work, PSW_INDEX_SHOWN)) return;
    HVIEW index = index_of(w);
    vcmd_begin(v);
    if (index) vcmd_send(index, kIndexTop);
    const uint32_t kind = uint32_t(rec_getint(work, PSW_KIND)), item = uint32_t(rec_getint(work, PSW_ITEM));
    const int32_t line = rec_getint(work, PSW_LINE), bit = rec_getint(work, PSW_BIT);
    if (item) {
        if (kind)
            if (HTEXT set = prop_settings_find_set(v, kind)) v->propcurrec = set;
        if (!(bit > 0 && prop_find_bit_item(v, item, bit - 1) && (caret_sync(v), true))) prop_goto_item(v, item);
        v->propcurrec = nullptr;
    } else if (line > 0) {
        caret_goto_line(v, line);
    }
    caret_center(v);
    vcmd_send_event(v, kPositioned, 0);
    vcmd_end(v, 0);
    view_lock_redraw(v, VLR_END);
    if (index) view_lock_redraw(index, VLR_END);
    KillTimer(w, PS_TIMER_POSITION);
}

// Timer 99: the document view shows the list's values of its view style (and paragraph
// styles, or in page layout its print layout) until the dialog closes.
void preview(HWND w, HVIEW v) {
    KillTimer(w, PS_TIMER_PREVIEW);
    HTEXT vs = prop_settings_find_set(v, CFGKIND_VIEW);
    HVIEW doc = vs ? static_cast<HVIEW>(tobj_getptr(vs, CFGSET_VIEW)) : nullptr;
    if (!doc) return;
    HTEXT copy = prop_settings_record_copy(v, vs, doc, nullptr);
    if (copy) {
        doc->setoverride = copy;
        doc->previewmark = 1;
    }
    if (!doc->pagelayout) {
        HTEXT para = prop_settings_record_copy(v, prop_settings_find_set(v, CFGKIND_PARA), doc, nullptr);
        doc->paraoverride = para;
        view_reload(doc);
        if (HVIEW pane = outline_find_pane(doc)) {
            pane->paraoverride = para;
            pane->previewmark = 1;
            view_reload(pane);
            pane->paraoverride = nullptr;
        }
        if (doc->hwnd) SendMessage(doc->hwnd, WM_VIEWOP, CFGKIND_VIEW, kPreviewDone);
        doc->paraoverride = nullptr;
        text_free(para);
    } else {
        HTEXT print = prop_settings_record_copy(v, prop_settings_find_set(v, CFGKIND_PRINT), doc, nullptr);
        HTEXT para = prop_settings_record_copy(v, prop_settings_find_set(v, CFGKIND_PARA), doc, nullptr);
        doc->printoverride = print;
        doc->pageparaoverride = para;
        doc->printpreviewmark = 1;
        view_reload(doc);
        if (doc->hwnd) SendMessage(doc->hwnd, WM_VIEWOP, CFGKIND_VIEW, kPreviewDone);
        doc->printoverride = doc->pageparaoverride = nullptr;
        text_free(print);
        text_free(para);
    }
    doc->setoverride = nullptr;
    text_free(copy);
}

}  // namespace

int64_t prop_settings_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    HVIEW v = w ? w->view : nullptr;
    if (!v) return 0;
    HTEXT work = static_cast<HTEXT>(data);
    switch (msg) {
    case PS_MSG_PAGEKEY: return page_key(w, uint32_t(wparam));
    case WM_PROPCMD:
        switch (uint32_t(wparam)) {
        case PROPEV_CHANGED:
            if (v->listmode & kBroadcast) return 0;
            type_choice(v);
            prop_settings_dispatch(w, msg, wparam, lparam);
            return 0;
        case PROPEV_LOADED: loaded(w, v, msg, wparam, lparam); return 0;
        case PROPEV_REFERENCE:
            if (uint32_t(prop_cur_int(v, PROPK_TYPE)) == kTypeCmd) prop_settings_cmd(v, uint32_t(prop_cur_int(v, PROPK_ID)));
            else prop_settings_dispatch(w, msg, wparam, lparam);
            return 0;
        case PROPEV_STYLE:
            view_redraw(v);
            if (HVIEW i = index_of(w)) view_redraw(i);
            return 0;
        default: return 0;
        }
    case WM_VIEWOP:
        if (wparam == PS_VIEWOP_READY) SetTimer(w, PS_TIMER_POSITION, 100);
        return 0;
    case WM_TIMER:
        switch (int32_t(wparam)) {
        case PS_TIMER_FOLLOW: prop_panel_follow(v); return 1;
        case PS_TIMER_POSITION: position(w, v, work); return 1;
        case PS_TIMER_PREVIEW: preview(w, v); return 1;
        default: return 0;
        }
    default: return 0;
    }
}

int64_t prop_settings_index_hook(HWND, uint32_t msg, uint64_t wparam, int64_t, void* data) {
    if (msg == WM_VIEWOP && wparam == PS_VIEWOP_READY && data) rec_setint(static_cast<HTEXT>(data), PSW_INDEX_SHOWN, 1);
    return 0;
}
