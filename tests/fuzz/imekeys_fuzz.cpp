// The input method's key table and keys from outside bytes: the first bytes are the user's
// "qkime.key", loaded through ime_load_keys, the rest are keys (letters, Space, arrows, BS, Esc,
// Return, F6 to F10, with Shift or Control) sent to a document view with the input method on.
// The dictionaries are those the build made when present; a candidate window ends at once
// (the headless modal loop has no steps).
//
// Layout: 1 byte n, then n * 2 bytes of key table, then one byte a key.
#include <fstream>
#include <string>

#include "fuzzcommon.h"
#include "edit/viewinfo.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "ime/comp.h"
#include "ime/ime.h"
#include "ime/imekeys.h"
#include "settings/prefs.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewwnd.h"

namespace {

HWND frame_window() {
    static HWND f = [] {
        view_register_class();
        win_register_classes();
        ime_module_init();
        return win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    }();
    return f;
}

void key(HVIEW v, uint8_t b) {
    static const uint32_t kNamed[] = {VK_SPACE, VK_RETURN, 8, VK_ESCAPE, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN,
                                      VK_DELETE, 165, 166, 167, 168, 169};
    uint32_t mods = (b & 0x80 ? uint32_t(pf::kShift) : 0u) | (b & 0x40 ? uint32_t(pf::kControl) : 0u);
    uint8_t k = b & 0x3F;
    mac_set_key_state(mods, 0);
    if (k < 26)
        SendMessage(v->hwnd, WM_CHAR, uint64_t('a' + k), 0);
    else if (k - 26 < sizeof kNamed / sizeof kNamed[0])
        SendMessage(v->hwnd, WM_KEYDOWN, kNamed[k - 26], 0);
    else
        SendMessage(v->hwnd, WM_CHAR, uint64_t("-,./!?"[k % 6]), 0);
    mac_set_key_state(0, 0);
    pf::headless()->pump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    HWND f = frame_window();
    if (!f || size < 1) return 0;
    size_t n = std::min<size_t>(size_t(data[0]) * 2, size - 1);
    {
        std::ofstream out(fuzz::cfgdir() + "qkime.key", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(n));
    }
    cfg_prefs.imef |= 1u << 8;  // "ユーザキー定義"
    ime_forget_keys();
    ime_load_keys();
    HTEXT t = text_newbigdoc();
    HVIEW v = view_create(t, f, 0, 1, 0);
    text_free(t);
    if (!v) return 0;
    SetWindowPos(v->hwnd, nullptr, 0, 0, 300, 200, SWP_NOZORDER);
    view_set_info(v, VI_QKIME, 1);
    for (size_t i = 1 + n; i < size && i < 1 + n + 400; i++) key(v, data[i]);
    ime_comp_end(v, COMP_ABANDON);
    DestroyWindow(v->hwnd);
    pf::headless()->pump();
    return 0;
}
