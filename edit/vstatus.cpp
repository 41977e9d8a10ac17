#include "edit/vstatus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/path.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/vpage.h"
#include "edit/statusfield.h"
#include "edit/vcmd.h"
#include "edit/vcmdfile.h"
#include "edit/viewinfo.h"
#include "host/focus.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/statmsg.h"
#include "frame/apptarget.h"
#include "frame/statusbar.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t CMD_STATUS_FIELD1 = 15730259;
constexpr uint32_t CMD_CODE_MENU = 194995013;
constexpr uint32_t CMD_NEWLINE_MENU = 735831365;
constexpr uint32_t REC_FNAME = 10732649;
constexpr uint32_t REC_OFFSET = 1458;
constexpr uint32_t REC_ROW = 457;

// 現在位置を保存しました
const char* const kSaved =
    "\x8C\xBB\x8D\xDD\x88\xCA\x92\x75\x82\xF0\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// 現在位置を保存するには、上書き保存をおこなってファイル付けてください
const char* const kNoFile =
    "\x8C\xBB\x8D\xDD\x88\xCA\x92\x75\x82\xF0\x95\xDB\x91\xB6\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x81\x41\x8F\xE3"
    "\x8F\x91\x82\xAB\x95\xDB\x91\xB6\x82\xF0\x82\xA8\x82\xB1\x82\xC8\x82\xC1\x82\xC4\x83\x74\x83\x40\x83\x43"
    "\x83\x8B\x95\x74\x82\xAF\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// 保存されている位置はありません
const char* const kNone =
    "\x95\xDB\x91\xB6\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x88\xCA\x92\x75\x82\xCD\x82\xA0\x82\xE8\x82\xDC"
    "\x82\xB9\x82\xF1";

// The process-wide stack of saved places: made on first use, never freed.
HTEXT position_stack() {
    static HTEXT stack = [] {
        HTEXT t = text_new();
        if (t) t->kind = 2;
        return t;
    }();
    return stack;
}

bool has_path(HTEXT t) { return t && t->hasfile && t->filename && *t->filename; }

// A live field of the bar's view: a child window whose view a display line carries.
bool shown_by_line(HVIEW bar, HVIEW field) {
    for (int64_t n = 1;; n++) {
        const DISPLINE* r = view_line(bar, n, 0);
        if (!r) return false;
        if (r->extra && r->extra == uint64_t(reinterpret_cast<uintptr_t>(field))) return true;
    }
}

void arm_fields(HWND bar) {
    HVIEW bv = view_of_window(bar);
    if (!bv) return;
    for (HWND c = GetWindow(bar, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        HVIEW f = view_of_window(c);
        if (f && shown_by_line(bv, f)) SetTimer(c, TIMER_STATUS_FIELD, vcmd_status_field_period(f->hostkind));
    }
}

// The current line of the status view and the cursor's place in it, as one contiguous string.
int clicked_field(HVIEW status) {
    HTEXT t = status ? status->text : nullptr;
    if (!t) return 0;
    const char* all = text_cstr(t);
    int64_t cur = text_getcur(t);
    int64_t bol = text_bol(t, cur);
    if (!all || bol < 0 || cur < bol) return 0;
    std::string line(all + bol, size_t(text_len(t) - bol));
    size_t e = line.find_first_of("\r\n");
    if (e != std::string::npos) line.resize(e);
    size_t at = std::min<size_t>(size_t(cur - bol), line.size());
    return str_fieldindex(line.c_str(), line.c_str() + at);
}

std::string g_message;  // the last saved-position message

void say(const char* s) {
    g_message = s;
    statmsg_printf("%s", s);
}

// Field n of a stack line (from 1), without its TAB.
std::string stack_field(const std::string& line, int n) {
    size_t a = 0;
    for (int i = 1; i < n; i++) {
        a = line.find('\t', a);
        if (a == std::string::npos) return {};
        a++;
    }
    size_t b = line.find('\t', a);
    return line.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

}  // namespace

int32_t vcmd_status_field_period(uint32_t usage) {
    if (usage == FIELD_USAGE_FAST) return 300;
    if (usage == FIELD_USAGE_CARET) return 150;
    return 1000;
}

void vcmd_update_status(HVIEW v) {
    if (!v || !v->paneview) return;
    frame_refresh_status(v);
    vcmd_status_refresh(v, 0);
    HWND frame = v->hwnd ? win_get_frame(v->hwnd) : nullptr;
    if (!frame) return;
    for (uint32_t id : {STATUS_BAR_ID, STATUS_BAR2_ID, STATUS_BAR3_ID})
        if (HWND bar = GetDlgItem(frame, int(id))) arm_fields(bar);
}

void vcmd_statusbar_click(HVIEW status) {
    if (!status) return;
    HVIEW target = view_of_window(GetFocus());
    int field = clicked_field(status);
    if (!target) return;
    switch (field) {
    case 1: vcmd_send(target, CMD_STATUS_FIELD1); break;
    case 4: vcmd_send_event(target, VIEWOP_RUN_COMMAND, VCMD_INSERT_MODE); break;
    case 5: vcmd_jump_menu(target, 0); break;
    case 7: vcmd_send(target, CMD_CODE_MENU); break;
    case 8: vcmd_send(target, CMD_NEWLINE_MENU); break;
    case 9:
        if (view_get_info(target, VI_FILTER)) view_set_info(target, VI_FILTER, 0);
        break;
    default: break;
    }
    if (target->hwnd) {
        SetTimer(target->hwnd, TIMER_STATUS_CLICK, 100);
        SetFocus(target->hwnd);
    }
}

int vcmd_position_slot(HVIEW v, uint32_t command) {
    if (command != VCMD_POS_SAVE && command != VCMD_POS_BACK) return 0;
    HTEXT stack = position_stack();
    if (!stack) return 1;
    if (command == VCMD_POS_SAVE) {
        HTEXT t = v ? v->text : nullptr;
        if (!has_path(t)) {
            say(kNoFile);
            return 1;
        }
        int64_t off = caret_offset(v);
        if (off < 0) off = text_getcur(t);
        std::string line = std::string(t->filename) + "\t" + std::to_string(off) + "\t" +
                           std::to_string(caret_row(v)) + "\n";
        text_setcur(stack, 0);
        text_insert(stack, line.data(), TI_BYTES | uint32_t(line.size()));
        say(kSaved);
        return 1;
    }
    int64_t len = text_len(stack);
    if (len <= 0) {
        say(kNone);
        return 1;
    }
    const char* all = text_cstr(stack);
    std::string first(all, size_t(len));
    size_t e = first.find('\n');
    int64_t cut = e == std::string::npos ? len : int64_t(e) + 1;
    first.resize(size_t(cut));
    while (!first.empty() && (first.back() == '\n' || first.back() == '\r')) first.pop_back();
    HTEXT rec = rec_new();
    if (rec) {
        rec_settext(rec, REC_FNAME, stack_field(first, 1).c_str());
        rec_setint(rec, REC_OFFSET, int32_t(std::strtoll(stack_field(first, 2).c_str(), nullptr, 10)));
        rec_setint(rec, REC_ROW, int32_t(std::strtol(stack_field(first, 3).c_str(), nullptr, 10)));
        tagjump_exec(rec, v);
        text_free(rec);
    }
    text_setcur(stack, 0);
    text_delete(stack, cut);
    return 1;
}

const char* vcmd_position_stack() {
    HTEXT s = position_stack();
    return s ? text_cstr(s) : "";
}

void vcmd_position_clear() {
    if (HTEXT s = position_stack()) {
        text_setcur(s, 0);
        text_delete(s, text_len(s));
    }
    g_message.clear();
}

const char* vcmd_position_message() { return g_message.c_str(); }

int vcmd_open_folder(HTEXT t) {
    if (!has_path(t)) return 0;
    HTEXT p = text_new();
    if (!p) return 0;
    text_insert(p, t->filename, TI_BYTES | uint32_t(strlen(t->filename)));
    path_join(p, nullptr);
    path_end_sep(p, 0);
    app_shell_open(text_cstr(p));
    text_free(p);
    return 1;
}
