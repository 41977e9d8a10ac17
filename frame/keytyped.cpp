#include "frame/keytyped.h"

#include <cstring>
#include <string>

#include "edit/caret.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "host/key.h"
#include "view/imeroads.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/window.h"
#include "view/dizaro.h"

uint8_t key_commit_off = 0;

namespace {
HWND g_prefix_window = nullptr;

// 1 when the letters stand right before the caret, inside the caret's line.
bool letters_before_caret(HVIEW v, const std::string& letters) {
    if (!v || !v->text) return false;
    const int64_t caret = caret_offset(v);
    const int64_t n = int64_t(letters.size());
    if (caret < n) return false;
    const char* s = text_cstr(v->text);
    if (!s || caret > text_len(v->text)) return false;
    for (int64_t i = caret - n; i < caret; i++)
        if (s[i] == '\n' || s[i] == '\r') return false;
    return std::memcmp(s + caret - n, letters.data(), size_t(n)) == 0;
}
}  // namespace

int key_commit_typed(HVIEW v) {
    const std::string letters = mac_typed_letters();
    mac_typed_clear();
    if (letters.empty() || key_commit_off) return 0;
    if (letters_before_caret(v, letters)) {
        text_road(ime_roads.on_command, v, 0);  // a command runs: the own input method ends its composition
        if (cfg_sys_int(KEY_KANA_SOURCE_SETTING))
            if (HWND f = v->hwnd ? win_get_frame(v->hwnd) : nullptr) frame_set(f, KEY_KANA_SOURCE_PROP, 1);
        const int64_t at = caret_offset(v) - int64_t(letters.size());
        vcmd_begin(v);
        text_setcur(v->text, at);
        text_delete(v->text, int64_t(letters.size()));
        caret_sync(v);
        caret_flush(v, 1);
        vcmd_insert_typed(v, letters.c_str(), 0);
        vcmd_end(v, 0);
    }
    return 1;
}

void key_prefix_window_set(HWND w, int pending) { g_prefix_window = pending ? w : nullptr; }

HWND key_prefix_window() { return g_prefix_window; }

uint32_t key_ime_char(HWND, int64_t) { return 0; }
