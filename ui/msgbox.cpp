#include "edit/viewinfo.h"
#include "edit/vcmd.h"
#include "ui/msgbox.h"

#include <algorithm>
#include <cstdarg>
#include <string>

#include "text/recfield.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/uimetrics.h"
#include "edit/caret.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {
std::vector<std::string>* g_capture = nullptr;

// Yes- and no-button labels of the button sets; set 0 is the single OK button.
const char* const kLabels[8][2] = {
    {" OK (&Y) ", nullptr},
    {" \x82\xCD\x82\xA2(&Y) ", "\x82\xA2\x82\xA2\x82\xA6(&N)"},                          //  はい(&Y)  いいえ(&N)
    {"\x95\xDB\x91\xB6\x82\xB7\x82\xE9(&Y)", "\x95\xDB\x91\xB6\x82\xB5\x82\xC8\x82\xA2(&N)"},  // 保存する 保存しない
    {"\x94j\x8A\xFC\x82\xB7\x82\xE9(&Y)", "\x94j\x8A\xFC\x82\xB5\x82\xC8\x82\xA2(&N)"},        // 破棄する 破棄しない
    {"\x8DX\x90V\x82\xB7\x82\xE9(&Y)", "\x90\xEA\x97p\x90\xDD\x92\xE8\x82\xC9\x82\xB7\x82\xE9(&N)"},  // 更新する 専用設定にする
    {"\x8Fo\x97\xCD\x82\xB7\x82\xE9(&Y)", "\x8Fo\x97\xCD\x82\xB5\x82\xC8\x82\xA2(&N)"},        // 出力する 出力しない
    {"\x91O\x95\xFB\x82\xD6\x83W\x83\x83\x83\x93\x83v(&Y)", "\x8C\xE3\x95\xFB\x82\xD6\x83W\x83\x83\x83\x93\x83v(&N)"},  // 前方へ 後方へジャンプ
    {"\x8Ew\x92\xE8\x82\xB5\x82\xC8\x82\xA2(&Y)", "\x8Ew\x92\xE8\x82\xB7\x82\xE9(&N)"},        // 指定しない 指定する
};
const char kCancel[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";  // キャンセル
// IGNORE(cb)\t今後このメッセージを表示しない(&I)\n
const char kCheckLine[] =
    "IGNORE(cb)\t\x8D\xA1\x8C\xE3\x82\xB1\x82\xCC\x83\x81\x83" "b\x83Z\x81[\x83W\x82\xF0\x95\\\x8E\xA6\x82\xB5\x82\xC8\x82\xA2(&I)\n";
const char kAppName[] = "vorevovo";

int run_box(HTEXT msg, uint32_t flags) {
    HWND box = dlg_new();
    HWND pane = dlg_new_pane(box);
    if (!pane) {
        if (box) DestroyWindow(box);
        return IDCANCEL;
    }
    dlg_set(box, DLG_TITLE, reinterpret_cast<intptr_t>(kAppName));
    frame_set(box, 190475910, 1);
    uint32_t set = flags & 0xFF;
    std::string lines;
    if (set == 0) {
        lines = std::string("OK(b)\t") + kLabels[0][0] + "\n";
    } else {
        if (set > 7) set = 1;
        bool defno = flags & 0x100;
        lines = std::string("OK") + (defno ? "" : "(b)") + "\t" + kLabels[set][0] + "\n";
        lines += std::string("NO") + (defno ? "(b)" : "") + "\t" + kLabels[set][1] + "\n";
        lines += std::string("CANCEL\t") + kCancel + "\n";
    }
    HTEXT bt = text_newstr(lines.c_str());
    HVIEW buttons = dlg_add_buttons(pane, bt, 16779284, ID_FIELD_FIRST, SIDE_BOTTOM);
    text_free(bt);
    HVIEW check = nullptr;
    if (flags & 0x200) {
        HTEXT ct = text_newstr(kCheckLine);
        check = dlg_add_buttons(pane, ct, 16777255, ID_FIELD_FIRST + 2, SIDE_BOTTOM);
        text_free(ct);
    }
    // The message shows after an empty line and ends a line.
    int64_t n = text_len(msg);
    const char* p = text_cstr(msg);
    if (n == 0 || (p[n - 1] != '\n' && p[n - 1] != '\r')) {
        text_gotoend(msg);
        text_addnl(msg);
    }
    text_rewind(msg);
    text_insnl(msg);
    HVIEW mv = view_create(msg, pane, 262190, ID_FIELD_FIRST + 1, 0);
    if (mv) {
        if (mv->stylechoice) {
            rec_setint(mv->stylechoice, 540909, 1);
            rec_setint(mv->stylechoice, 770262, 0);
            view_reload(mv);
        }
        msgbox_fit_message(mv, buttons);
        view_set_info(mv, VI_READ, 1);
        vcmd_send_event(mv, 32665727, 1740);
    }
    if (GetSystemMetrics(80) < 2) SetWindowPos(box, nullptr, 0, 0, 0, 0, 3);
    dlg_show(box);
    if (buttons && (flags & 0x100) && set) {
        SetFocus(buttons->hwnd);
        // The caret to the line of "NO".
        caret_goto_line(buttons, 1);
        text_rewind(buttons->text);
        text_linedown(buttons->text);
    }
    int result = IDCANCEL;
    for (;;) {
        int64_t r = dlg_run_once(box);
        if (r == DLG_OK) {
            result = check && dlg_button_checked(check, DLG_IGNORE) ? IDYES_IGNORE : IDYES;
            break;
        }
        if (r == DLG_NO) {
            result = IDNO;
            break;
        }
        // The script's end counts as cancel, so a test without answers cannot hang here.
        if (r == DLG_CANCEL || r == -1 || !IsWindow(box)) break;
    }
    if (IsWindow(box)) dlg_close(box);
    return result;
}
}  // namespace

void msgbox_fit_message(HVIEW mv, HVIEW buttons) {
    if (!mv) return;
    SIZE s{};
    view_fit_content(mv, &s, 0);
    PANELAYOUT pl{};
    pl.side = int32_t(SIDE_TOP);
    // At least as wide as the row of buttons under it, so that it spans the box.
    pl.width = std::max<int32_t>(s.cx + 4 * view_line_height(mv), buttons ? buttons->pane.layout.min_width : 0);
    pl.height = s.cy + view_line_height(mv);
    view_set_layout(mv, &pl);
}

int msgbox_va(const char* fmt, va_list ap, uint32_t flags) {
    HTEXT t = (flags & 0x400) ? text_vformat(fmt, va_arg(ap, const uint64_t*), 0) : text_vformatf(fmt, ap);
    if (!t) return IDCANCEL;
    int r;
    // With no windows to be had the box counts as cancelled.
    if (!g_capture && !mac_platform_running()) {
        text_free(t);
        return IDCANCEL;
    }
    if (g_capture) {
        g_capture->push_back(std::string(text_cstr(t), size_t(text_len(t))));
        r = (flags & 0xFF) == 0 ? IDYES : IDCANCEL;
    } else {
        r = run_box(t, flags);
    }
    text_free(t);
    return r;
}

std::vector<std::string>* msgbox_capture(std::vector<std::string>* shown) {
    std::vector<std::string>* old = g_capture;
    g_capture = shown;
    return old;
}

void msgbox_ok(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    msgbox_va(fmt, ap, 0);
    va_end(ap);
}

int msgbox(uint32_t flags, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = msgbox_va(fmt, ap, flags);
    va_end(ap);
    return r;
}

int msgbox_yesno(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = msgbox_va(fmt, ap, 1);
    va_end(ap);
    return r;
}

int msgbox_yesno_no(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = msgbox_va(fmt, ap, 0x101);
    va_end(ap);
    return r;
}
