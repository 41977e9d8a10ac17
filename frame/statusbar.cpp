#include "frame/statusbar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "edit/viewop.h"
#include "frame/chooser.h"
#include "frame/statline.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

bool known_side(uint32_t s) { return s == SBAR_TOP || s == SBAR_BOTTOM || s == SBAR_LEFT || s == SBAR_RIGHT; }

// A bar that goes away takes itself off its parent's list, so the list never names a freed view.
// A click on one of its command buttons runs the command in the parent view.
int64_t bar_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    if (msg == WM_VIEWOP && uint32_t(wparam) == VEV_MOUSE_CLICK) {
        HVIEW self = view_of_window(w);
        const uint32_t cmd = self && self->text ? statusbar_button_at(self, text_getcur(self->text)) : 0;
        if (!cmd) return 0;
        statusbar_forward(self, cmd);
        return 1;
    }
    if (msg == WM_DESTROY) {
        HVIEW self = view_of_window(w);
        HVIEW parent = view_of_window(GetParent(w));
        for (STATUSBAR* b = parent ? parent->statusbars : nullptr; b; b = b->next)
            if (b->view == self) b->view = nullptr;
        return 0;
    }
    return statline_hook(w, msg, wparam, lparam, data);
}

int32_t lines_of(HVIEW bar) {
    int32_t n = bar && bar->datarec ? rec_getint(bar->datarec, STATLINE_KEY_LINES) : 0;
    return std::max(1, n);
}

}  // namespace

void statusbar_rect(const STATUSBAR* b, const RECT* area, int32_t lh, RECT* r) {
    *r = *area;
    const bool across = b->side == SBAR_TOP || b->side == SBAR_BOTTOM;
    switch (b->side) {
    case SBAR_TOP: r->top += b->marginy; r->bottom = r->top + lh; break;
    case SBAR_BOTTOM: r->bottom -= b->marginy; r->top = r->bottom - lh; break;
    case SBAR_LEFT: r->left += b->marginx; r->right = r->left + lh; break;
    case SBAR_RIGHT: r->right -= b->marginx; r->left = r->right - lh; break;
    default: return;
    }
    int32_t& start = across ? r->left : r->top;
    int32_t& stop = across ? r->right : r->bottom;
    if (across) {
        start += b->marginx;
        stop -= b->marginx;
    } else {
        start += b->marginy;
        stop -= b->marginy;
    }
    const int32_t len = stop - start, s0 = start;
    switch (b->alignment) {
    case 1: stop = s0 + len / 2; break;
    case 2: start = stop - len / 2; break;
    case 3: stop = s0 + len / 3; break;
    case 4: start = s0 + len / 3; stop = s0 + 2 * len / 3; break;
    case 5: start = stop - len / 3; break;
    default: break;
    }
}

void statusbar_free(HVIEW v) {
    if (!v) return;
    STATUSBAR* b = v->statusbars;
    v->statusbars = nullptr;
    while (b) {
        STATUSBAR* next = b->next;
        if (b->view && b->view->hwnd) {
            HWND w = b->view->hwnd;
            b->view = nullptr;
            DestroyWindow(w);
        }
        std::free(b->definition);
        mem_free(b);
        b = next;
    }
}

void statusbar_build(HVIEW v) {
    if (!v || !v->smartbars) return;
    statusbar_free(v);
    if (!v->hwnd || v->printdc || v->printjob || v->pdfout) return;
    STATUSBAR* last = nullptr;
    for (uint32_t i = 0; i < SBAR_COUNT; i++) {
        const uint32_t side = uint32_t(view_setting_int(v, SBAR_SET_SIDE + i));
        if (!known_side(side)) continue;
        HTEXT doc = text_new();
        if (!doc) return;
        HVIEW bar = view_create(doc, v->hwnd, SBAR_VIEW_STYLE, SBAR_VIEW_ID, 0);
        text_free(doc);
        if (!bar) continue;
        auto* b = static_cast<STATUSBAR*>(mem_zalloc(sizeof(STATUSBAR)));
        if (!b) {
            view_destroy(bar);
            return;
        }
        bar->kind = int32_t(SBAR_VIEW_KIND);
        bar->nofocus = bar->nocaret = 1;
        if (!bar->datarec) bar->datarec = rec_new();
        view_set_info(bar, VI_READ, 1);
        view_set_hook(bar, bar_hook, nullptr);
        SetTimer(bar->hwnd, STATLINE_TIMER_REFRESH, STATLINE_REFRESH_MS);
        b->view = bar;
        b->side = side;
        if ((side == SBAR_LEFT || side == SBAR_RIGHT) && bar->stylechoice) {
            rec_setint(bar->stylechoice, VSET_VERTICAL, 1);
            view_apply_settings(bar, 0);
        }
        b->alignment = std::clamp(view_setting_int(v, SBAR_SET_ALIGN + i), 0, 5);
        if (int32_t place = view_setting_int(v, SBAR_SET_PLACE + i)) bar->barplace = uint32_t(place + 1) & 3;
        b->marginx = style_view_measure(v, SBAR_SET_MARGINX + i) / 10;
        b->marginy = style_view_measure(v, SBAR_SET_MARGINY + i) / 10;
        char* def = style_view_str(v, SBAR_SET_DEF + i);
        b->definition = strdup(def ? def : "");
        std::free(def);
        b->prev = last;
        if (last) last->next = b;
        else v->statusbars = b;
        last = b;
    }
    statusbar_layout(v);
    frame_refresh_status(v);
}

void statusbar_layout(HVIEW v) {
    if (!v || !v->hwnd) return;
    // The client rectangle is in the coordinates the view's children are placed in (a border
    // moves its corner off 0, 0).
    RECT c{};
    GetClientRect(v->hwnd, &c);
    for (STATUSBAR* b = v->statusbars; b; b = b->next) {
        if (!b->view || !b->view->hwnd) continue;
        RECT r{};
        statusbar_rect(b, &c, view_line_height(b->view) * lines_of(b->view), &r);
        SetWindowPos(b->view->hwnd, nullptr, r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top),
                     SWP_NOZORDER);
    }
}

void frame_refresh_status(HVIEW v) {
    for (STATUSBAR* b = v ? v->statusbars : nullptr; b; b = b->next)
        if (b->view && b->view->hwnd) PostMessage(b->view->hwnd, WM_TIMER, STATLINE_TIMER_REFRESH, 0);
}

void statusbar_forward(HVIEW bar, int64_t value) {
    HVIEW parent = bar && bar->hwnd ? view_of_window(GetParent(bar->hwnd)) : nullptr;
    if (!parent || !parent->statusbars) return;
    SetFocus(parent->hwnd);
    vcmd_send_event(parent, SBAR_FORWARD_EVENT, value);
}

uint32_t statusbar_button_at(HVIEW bar, int64_t pos) {
    if (!bar || !bar->text || pos < 0) return 0;
    const std::string s = text_string(bar->text);
    static const char kOpen[] = "\x1F" "cmd\x1D" "=";
    for (size_t at = s.find(kOpen); at != std::string::npos; at = s.find(kOpen, at + 1)) {
        const size_t name = at + sizeof kOpen - 1;
        const size_t stop = s.find_first_of("\x1D\x1E\r\n", name);
        const size_t close = s.find_first_of("\x1E\r\n", name);
        if (stop == std::string::npos || close == std::string::npos) break;
        // The check-box icon of a toggling command stands directly before its button and is part of it.
        size_t start = at;
        if (start > 0 && s[start - 1] == '\x1E') {
            const size_t icon = s.rfind("\x1F" "g\x1D", start - 1);
            if (icon != std::string::npos && s.find('\x1E', icon) == start - 1) start = icon;
        }
        // A click on a button's right half puts the cursor just after it.
        if (uint64_t(pos) >= start && uint64_t(pos) <= close + 1) return id_pack(s.substr(name, stop - name).c_str());
    }
    return 0;
}

uint32_t statusbar_pick_command(uint32_t command) { return cmd_chooser_open(nullptr, SBAR_CHOOSER_KIND, command); }

// ---- The definition dialog ----

namespace {

struct ITEM {
    const char* name;
    const char* desc;
};
const ITEM kItems[] = {
    {"prekey", "2\x83\x58\x83\x67\x83\x8D\x81\x5B\x83\x4E\x83\x4C\x81\x5B\x82\xCC\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58"},  // 2ストロークキーのステータス
    {"IME", "IME\x82\xCC\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58"},  // IMEのステータス
    {"insovr", "\x81\x75\x91\x7D\x93\xFC\x81\x76\x81\x75\x8F\xE3\x8F\x91\x81\x76\x82\xCC\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58"},  // 「挿入」「上書」のステータス
    {"fedit", "\x81\x75\x95\xCF\x8D\x58\x81\x76\x82\xCC\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58"},  // 「変更」のステータス
    {"pagep", "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x83\x79\x81\x5B\x83\x57/\x95\xB6\x8F\x91\x82\xCC\x91\x8D\x83\x79\x81\x5B\x83\x57\x90\x94"},  // カーソルページ/文書の総ページ数
    {"linep", "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x8D\x73/\x95\xB6\x8F\x91\x82\xCC\x91\x8D\x8D\x73\x90\x94"},  // カーソル行/文書の総行数
    {"LOCATE", "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x82\xCC\x8C\x85\x88\xCA\x92\x75"},  // カーソルの桁位置
    {"LINE", "\x8D\x73\x94\xD4\x8D\x86"},  // 行番号
    {"CHAR", "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x95\xB6\x8E\x9A\x83\x52\x81\x5B\x83\x68"},  // カーソル文字コード
    {"TITLE", "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x82\xCC\x91\xAE\x82\xB7\x82\xE9\x8C\xA9\x8F\x6F\x82\xB5\x96\xBC"},  // カーソルの属する見出し名
    {"CHC", "\x8E\x9A\x90\x94"},  // 字数
    {"CHCPAR", "\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x92\x69\x97\x8E\x82\xCC\x8E\x9A\x90\x94"},  // カーソル段落の字数
    {"TIME", "\x8E\x9E\x8D\x8F"},  // 時刻
    {"DATE", "\x93\xFA\x95\x74"},  // 日付
    {"GENKOS", "\x8C\xB4\x8D\x65\x97\x70\x8E\x86\x96\x87\x90\x94"},  // 原稿用紙枚数
    {"lfcode", "\x89\xFC\x8D\x73\x83\x52\x81\x5B\x83\x68"},  // 改行コード
    {"unis", "\x91\x8DUnicode\x93\xC1\x97\x4C\x95\xB6\x8E\x9A\x90\x94"},  // 総Unicode特有文字数
    {"pages", "\x91\x8D\x83\x79\x81\x5B\x83\x57\x90\x94"},  // 総ページ数
    {"words", "\x91\x8D\x89\x70\x92\x50\x8C\xEA"},  // 総英単語
    {"lines", "\x91\x8D\x8D\x73\x90\x94"},  // 総行数
    {"chcode", "\x95\xB6\x8E\x9A\x83\x52\x81\x5B\x83\x68"},  // 文字コード
    {"NAME", "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC"},  // ファイル名
    {"FNAME", "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xC6\x8A\x67\x92\xA3\x8E\x71"},  // ファイル名と拡張子
};

constexpr uint32_t kStr = 25362;
constexpr uint32_t OP_UP = 969995860, OP_DOWN = 969995246, OP_TOP = 970004716;  // PARMUP PARMDN PARTOP
constexpr uint32_t OP_STRING = 20044, OP_COMMAND = 20045, OP_BREAK = 20046;  // OP1 OP2 OP3
constexpr uint32_t kListStyle = 20971538;
constexpr int kListId = 30200, kCmdFieldId = 30202, kCmdLabelId = 30201, kCmdButtonsId = 30203;

const char kTitle[] = "\x83X\x83}\x81[\x83g\x83X\x83" "e\x81[\x83^\x83X\x83o\x81[\x82\xCC\x90\xDD\x92\xE8";  // スマートステータスバーの設定
const char kButtons[] =
    "PARMUP\t\x8F\xE3\x82\xD6(&U)\n"              // 上へ(&U)
    "PARMDN\t\x89\xBA\x82\xD6(&D)\n"              // 下へ(&D)
    "PARTOP\t\x90\xE6\x93\xAA\x82\xD6(&T)\n"      // 先頭へ(&T)
    "--\n"
    "OP1\t\x95\xB6\x8E\x9A\x97\xF1(&S)...\n"      // 文字列(&S)...
    "OP2\t\x83R\x83}\x83\x93\x83h(&C)...\n"       // コマンド(&C)...
    "OP3\t\x89\xFC\x8Ds(&E)\n";                   // 改行(&E)
const char kStrPrefix[] = "\x95\xB6\x8E\x9A\x97\xF1 ";          // 文字列 + blank
const char kCmdPrefix[] = "\x83R\x83}\x83\x93\x83h:";            // コマンド:
const char kBreakText[] = "\x89\xFC\x8Ds";                      // 改行
const char kStrLabel[] = "\x95\xB6\x8E\x9A\x97\xF1";            // 文字列
const char kAddString[] = "\x95\xB6\x8E\x9A\x97\xF1\x82\xCC\x92\xC7\x89\xC1";   // 文字列の追加
const char kEditString[] = "\x95\xB6\x8E\x9A\x97\xF1\x82\xCC\x95\xD2\x8FW";     // 文字列の編集
const char kAddCommand[] = "\x83R\x83}\x83\x93\x83h\x82\xCC\x92\xC7\x89\xC1";   // コマンドの追加
const char kEditCommand[] = "\x83R\x83}\x83\x93\x83h\x82\xCC\x95\xD2\x8FW";     // コマンドの編集
const char kCaption[] = "\x83L\x83\x83\x83v\x83V\x83\x87\x83\x93";            // キャプション
const char kCmdLabel[] = "2\t\x83R\x83}\x83\x93\x83h:\n";                        // 2 TAB コマンド:
const char kCmdButton[] = "CMD\t\x83R\x83}\x83\x93\x83h\x82\xCC\x91I\x91\xF0(&C)...\n";  // コマンドの選択(&C)...
// 文字列に「"」は使用できません。他の文字に置き換えてください。
const char kNoQuote[] =
    "\x95\xB6\x8E\x9A\x97\xF1\x82\xC9\x81u\"\x81v\x82\xCD\x8Eg\x97p\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B"
    "\x91\xBC\x82\xCC\x95\xB6\x8E\x9A\x82\xC9\x92u\x82\xAB\x8A\xB7\x82\xA6\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";

struct LINE {
    std::string body;  // "name(cb)\t..." without its line end
    bool marked;
};

std::string spelt(uint32_t id) {
    HTEXT t = text_newf("%id", int(id));
    std::string s = text_string(t);
    text_free(t);
    return s;
}

std::string item_line(const char* name, const std::string& rest) { return spelt(id_pack(name)) + "(cb)\t" + rest; }
std::string string_line(const std::string& s) { return spelt(kStr) + "(cb)\t" + kStrPrefix + "\"" + s + "\""; }
std::string command_line(const std::string& cmd) { return spelt(SLF_CMD) + "(cb)\t" + kCmdPrefix + cmd; }
std::string break_line() { return spelt(SLF_BREAK) + "(cb)\t" + kBreakText; }

uint32_t line_id(const std::string& body) { return id_oftext(body.c_str()); }
std::string after_tab(const std::string& body) {
    size_t t = body.find('\t');
    return t == std::string::npos ? std::string() : body.substr(t + 1);
}

// The quoted string of a string line.
std::string string_of(const std::string& body) {
    std::string s = after_tab(body).substr(std::min(after_tab(body).size(), std::strlen(kStrPrefix)));
    if (!s.empty() && s.front() == '"') s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
    return s;
}
std::string command_of(const std::string& body) {
    const std::string a = after_tab(body);
    return a.substr(std::min(a.size(), std::strlen(kCmdPrefix)));
}

std::vector<LINE> model_of(const char* def) {
    std::vector<LINE> rest;
    for (const ITEM& it : kItems) rest.push_back({item_line(it.name, it.desc), false});
    std::sort(rest.begin(), rest.end(), [](const LINE& a, const LINE& b) { return a.body < b.body; });
    std::vector<LINE> marked;
    const char* p = def ? def : "";
    const char* end = p + std::strlen(p);
    while (p < end) {
        while (p < end && *p == ' ') p++;
        if (p >= end) break;
        if (*p == '"') {
            const char* s = p + 1;
            const char* e = static_cast<const char*>(std::memchr(s, '"', size_t(end - s)));
            if (!e) e = end;
            marked.push_back({string_line(std::string(s, e)), true});
            p = e < end ? e + 1 : end;
            continue;
        }
        const char* we = p;
        if (end - p > 6 && std::strncmp(p + 3, "://", 3) == 0 && id_oftext(std::string(p, 3).c_str()) == SLF_CMD) {
            // The command and its caption, blanks inside the caption's quotes included.
            we = p + 6;
            while (we < end && *we != ' ' && *we != '"') we++;
            if (we < end && *we == '"') {
                const char* e = static_cast<const char*>(std::memchr(we + 1, '"', size_t(end - we - 1)));
                we = e ? e + 1 : end;
            }
            marked.push_back({command_line(std::string(p + 6, we)), true});
            p = we;
            continue;
        }
        while (we < end && *we != ' ') we++;
        const uint32_t id = id_oftext(std::string(p, we).c_str());
        p = we;
        if (id == SLF_BREAK) {
            marked.push_back({break_line(), true});
        } else if (id) {
            auto it = std::find_if(rest.begin(), rest.end(), [&](const LINE& l) { return line_id(l.body) == id; });
            if (it != rest.end()) {
                marked.push_back({it->body, true});
                rest.erase(it);
            }
        }
    }
    marked.insert(marked.end(), rest.begin(), rest.end());
    return marked;
}

// The line's state prefix back to "(cb)".
std::string plain_body(const std::string& line) {
    size_t open = line.find('('), tab = line.find('\t');
    size_t close = open == std::string::npos ? open : line.find(')', open);
    if (open == std::string::npos || close == std::string::npos || (tab != std::string::npos && close > tab)) return line;
    return line.substr(0, open) + "(cb)" + line.substr(close + 1);
}

std::vector<LINE> model_read(HTEXT t) {
    std::vector<LINE> out;
    const std::string all = text_string(t);
    size_t at = 0;
    while (at < all.size()) {
        size_t e = all.find('\n', at);
        std::string line = all.substr(at, e == std::string::npos ? std::string::npos : e - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back({plain_body(line), (menu_line_state(t, int64_t(at)) & MS_CHECKED) != 0});
        if (e == std::string::npos) break;
        at = e + 1;
    }
    return out;
}

void model_write(HTEXT t, const std::vector<LINE>& m, size_t cursor) {
    std::string all;
    for (const LINE& l : m) all += l.body + "\n";
    text_setstr(t, all.c_str());
    size_t at = 0, cur = 0;
    for (size_t i = 0; i < m.size(); i++) {
        if (m[i].marked) menu_write_state(t, int64_t(at), MS_CHECKED);
        // The marks change the lines' lengths: find the next start afresh.
        const std::string now = text_string(t);
        if (i == cursor) cur = at;
        size_t e = now.find('\n', at);
        at = e == std::string::npos ? now.size() : e + 1;
    }
    text_setcur(t, int64_t(cursor < m.size() ? cur : 0));
}

size_t cursor_line(HTEXT t) {
    const std::string all = text_string(t);
    const size_t cur = size_t(std::clamp<int64_t>(text_getcur(t), 0, int64_t(all.size())));
    return size_t(std::count(all.begin(), all.begin() + int64_t(cur), '\n'));
}

bool has_quote(HTEXT t) { return text_string(t).find('"') != std::string::npos; }

// The one-line string dialog until a text without a double quote or a cancel.
bool ask_string(bool edit, std::string& s) {
    HTEXT t = text_newstr(s.c_str());
    bool ok = false;
    while (t && dlg_input(edit ? kEditString : kAddString, kStrLabel, t)) {
        if (has_quote(t)) {
            msgbox_ok("%s", kNoQuote);
            continue;
        }
        s = text_string(t);
        ok = true;
        break;
    }
    text_free(t);
    return ok;
}

// The command dialog: the caption, the command and the chooser's button. cmd holds the command
// and its quoted caption.
bool ask_command(bool edit, std::string& cmd) {
    std::string name = cmd, caption;
    size_t q = cmd.find('"');
    if (q != std::string::npos) {
        name = cmd.substr(0, q);
        caption = cmd.substr(q + 1);
        if (!caption.empty() && caption.back() == '"') caption.pop_back();
    }
    HTEXT ct = text_newstr(caption.c_str()), nt = text_newstr(name.c_str());
    HWND d = ct && nt ? dlg_new_input(edit ? kEditCommand : kAddCommand, kCaption, ct) : nullptr;
    HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    bool ok = false;
    if (pane) {
        dlg_add_label(pane, kCmdLabel, kCmdLabelId, SIDE_TOP);
        if (HVIEW f = view_create(nt, pane, 18087937, kCmdFieldId, 0)) {
            PANELAYOUT pl = f->pane.layout;
            pl.side = int32_t(SIDE_TOP);
            pl.width = 20 * std::max(1, view_line_height(f) / 2);
            pl.height = view_line_height(f) + 6;
            view_set_layout(f, &pl);
        }
        HTEXT bt = text_newstr(kCmdButton);
        dlg_add_buttons(pane, bt, 16777255, kCmdButtonsId, SIDE_TOP);
        text_free(bt);
        dlg_show(d);
        for (;;) {
            const int64_t r = dlg_run_once(d);
            if (r == -1 || r == DLG_CANCEL || !IsWindow(d)) break;
            if (r == int64_t(id_pack("CMD"))) {
                if (uint32_t c = statusbar_pick_command(id_oftext(text_string(nt).c_str()))) {
                    text_setstr(nt, spelt(c).c_str());
                    if (HWND fw = GetDlgItem(pane, kCmdFieldId); fw && fw->view) view_reload(fw->view);
                }
                continue;
            }
            if (r != DLG_OK) continue;
            if (has_quote(ct)) {
                msgbox_ok("%s", kNoQuote);
                continue;
            }
            cmd = text_string(nt) + "\"" + text_string(ct) + "\"";
            ok = !text_string(nt).empty();
            break;
        }
    }
    if (d && IsWindow(d)) dlg_close(d);
    text_free(ct);
    text_free(nt);
    return ok;
}

}  // namespace

HTEXT statusbar_dialog_list(const char* definition) {
    HTEXT t = text_new();
    if (t) model_write(t, model_of(definition), 0);
    return t;
}

std::string statusbar_dialog_definition(HTEXT list) {
    std::string def;
    for (const LINE& l : model_read(list)) {
        if (!l.marked) continue;
        const uint32_t id = line_id(l.body);
        if (id == kStr) def += "\"" + string_of(l.body) + "\" ";
        else if (id == SLF_CMD) def += "cmd://" + command_of(l.body) + " ";
        else def += spelt(id) + " ";
    }
    return def;
}

int statusbar_dialog_op(HTEXT list, uint32_t op) {
    if (!list) return 0;
    std::vector<LINE> m = model_read(list);
    size_t cur = std::min(cursor_line(list), m.empty() ? 0 : m.size() - 1);
    switch (op) {
    case OP_UP:
        if (cur == 0 || m.size() < 2) return 1;
        std::swap(m[cur], m[cur - 1]);
        cur--;
        break;
    case OP_DOWN:
        if (cur + 1 >= m.size()) return 1;
        std::swap(m[cur], m[cur + 1]);
        cur++;
        break;
    case OP_TOP:
        if (cur == 0 || m.empty()) return 1;
        std::rotate(m.begin(), m.begin() + int64_t(cur), m.begin() + int64_t(cur) + 1);
        cur = 0;
        break;
    case OP_STRING:
    case OP_COMMAND: {
        const uint32_t kind = op == OP_STRING ? kStr : SLF_CMD;
        const bool edit = cur < m.size() && line_id(m[cur].body) == kind;
        std::string s = edit ? (op == OP_STRING ? string_of(m[cur].body) : command_of(m[cur].body)) : std::string();
        if (!(op == OP_STRING ? ask_string(edit, s) : ask_command(edit, s))) return 1;
        LINE l{op == OP_STRING ? string_line(s) : command_line(s), true};
        if (edit) m[cur] = l;
        else m.insert(m.begin() + int64_t(std::min(cur, m.size())), l);
        break;
    }
    case OP_BREAK: m.insert(m.begin() + int64_t(std::min(cur, m.size())), LINE{break_line(), true}); break;
    default: return 0;
    }
    model_write(list, m, cur);
    return 1;
}

int statusbar_dialog(HTEXT record) {
    if (!record) return 0;
    char* def = rec_getdup(record, SBAR_DLG_FIELD);
    HTEXT list = statusbar_dialog_list(def);
    mem_free(def);
    HWND d = list ? dlg_new() : nullptr;
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    int result = 0;
    if (pane) {
        dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kTitle));
        dlg_add_okcancel(pane);
        HTEXT bt = text_newstr(kButtons);
        dlg_add_buttons(pane, bt, 16777255, kCmdButtonsId, SIDE_RIGHT);
        text_free(bt);
        if (HVIEW lv = view_create(list, pane, kListStyle, kListId, 0)) {
            lv->kind = int32_t(VIEWKIND_MENU);
            lv->menurole = 22;
            lv->role = 22;
            view_layout_reset(lv);
        }
        dlg_show(d);
        for (;;) {
            const int64_t r = dlg_run_once(d);
            if (r == -1 || r == DLG_CANCEL || !IsWindow(d)) break;
            if (r == DLG_OK) {
                rec_settext(record, SBAR_DLG_FIELD, statusbar_dialog_definition(list).c_str());
                result = 1;
                break;
            }
            if (statusbar_dialog_op(list, uint32_t(r))) {
                HWND lw = GetDlgItem(pane, kListId);
                if (lw && lw->view) {
                    view_layout_reset(lw->view);
                    InvalidateRect(lw, nullptr);
                }
            }
        }
    }
    if (d && IsWindow(d)) dlg_close(d);
    text_free(list);
    return result;
}
