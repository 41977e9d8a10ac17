#include "ime/imekeys.h"

#include "edit/caretmove.h"
#include "edit/caretrect.h"
#include "frame/hist.h"
#include "frame/keytab.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "ime/imecmd.h"
#include "ime/imekana.h"
#include "ime/imeseg.h"
#include "ime/roma.h"
#include "settings/prefs.h"
#include "text/load.h"
#include "text/text.h"
#include "ui/menudef.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewpane.h"

IMEHELDKEY ime_held_key = {};
KEYSTATE* ime_keys = nullptr;

namespace {

constexpr uint32_t IMEF_USERKEYS = 1u << 8;  // "ユーザキー定義"
constexpr uint32_t kKeySection = 14461;      // KEY
constexpr uint32_t kWorkKey = 1093187;
constexpr uint32_t kPaneKey = 748301;
constexpr uint32_t kLoadPlain = 1024;

bool vertical(HVIEW v) { return v->vertical || (v->hwnd && mac_get_window_option(v->hwnd, WOPT_VERTICAL)); }

}  // namespace

uint64_t ime_turn_key(uint64_t key) {
    switch (key) {
    case VK_LEFT: return VK_DOWN;
    case VK_UP: return VK_LEFT;
    case VK_RIGHT: return VK_UP;
    case VK_DOWN: return VK_RIGHT;
    default: return key;
    }
}

void ime_load_keys() {
    if (ime_keys) return;
    HTEXT src = nullptr;
    if (cfg_prefs.imef & IMEF_USERKEYS) {
        src = text_new();
        // A missing file gives an empty table.
        if (src && !text_loadfile(src, "qkcfg://qkime.key", kLoadPlain)) text_empty0(src);
    } else {
        src = menu_get_def(MENUSET_IME, kKeySection);
    }
    ime_keys = id_keystate_new();
    if (ime_keys && ime_keys->table && src && text_len(src)) {
        text_gotoend(ime_keys->table);
        text_insert(ime_keys->table, text_cstr(src), 0);
        text_rewind(ime_keys->table);
    }
    if (src) text_free(src);
}

void ime_forget_keys() {
    if (ime_keys) id_keystate_free(ime_keys);
    ime_keys = nullptr;
    ime_roma_rules_free();
}

int ime_kana_key_input(HVIEW v, uint32_t msg, uint64_t key) {
    if (!v || !v->text) return 0;
    if (msg != WM_KEYDOWN && msg != WM_CHAR && msg != WM_SYSKEYDOWN) return 0;
    if (ime_candwin_key(v, msg, key)) return 1;
    if (ime_kana_keyboard(v, msg, key)) return 1;
    bool active = v->imestage || (v->imemode && v->imestate && v->imecomplen);
    ime_load_keys();
    if (!ime_keys || (!active && !v->imemode)) return 0;
    if (msg != WM_CHAR && vertical(v)) key = ime_turn_key(key);
    uint32_t flags = KEY_QUERY | (active ? 0 : KEY_NOSWALLOW);
    uint32_t id = id_keyevent(ime_keys, v->hwnd, msg, key, flags);
    if (!id) return 0;
    if (id == IMECMD_CFGIME) {
        if (!active) id_keyevent(ime_keys, v->hwnd, msg, key, KEY_QUERY);
        vcmd_send(v, id);
        return 1;
    }
    return active && ime_command(v, id) ? 1 : 0;
}

void ime_repost_key(HVIEW v) {
    if (!v || !v->hwnd || !ime_held_key.msg) return;
    IMEHELDKEY k = ime_held_key;
    ime_held_key = {};
    // The conversion key that opened the window asked to drop the character after it; the held
    // key is a character of its own.
    v->hwnd->bits2 &= ~WND2_SWALLOWCHAR;
    PostMessage(v->hwnd, k.msg, k.wparam, k.lparam);
}

HVIEW ime_candidate_view(HVIEW v) {
    if (!v) return v;
    if (uint32_t(v->historyid) == HIST_RECENTFILES || !v->hwnd) return v;
    HWND frame = win_get_frame(v->hwnd);
    if (!frame) return v;
    if (HWND w = win_find(frame, kWorkKey); w && w->view && w->view->text) return w->view;
    if (HWND p = win_find(frame, kPaneKey))
        if (HVIEW last = view_last_active(p, 0)) return last;
    return v;
}
