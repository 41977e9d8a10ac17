#include <cstring>
#include "host/key.h"

#include <string>
#include <string_view>

#include "base/chr.h"
#include "base/code.h"
#include "host/ime.h"
#include "host/roads.h"
#include "host/winstate.h"
#include "host/focus.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/winview.h"
#include "host/viewhost.h"

uint32_t mac_option_time = 0;
uint32_t mac_last_key_char = 0;
int64_t mac_ime_last_start = 0, mac_ime_last_length = 0;

namespace {

constexpr uint32_t kKindPropList = 32292632;
constexpr uint32_t kOptionPageKey = 259;  // the Option character offered to a paged property list
constexpr uint32_t kMenuKeyMode = 0x4;     // the menu bar's flag: it is in keyboard mode

std::string g_typed;  // letters that reached the view since the last other key
std::string g_kana;   // characters typed in kana mode

enum : int32_t { VIEW_KIND_MENU = 613533, VIEW_KIND_LIST = 22087196 };
enum : uint32_t { VIEWINFO_KEYS_ARE_COMMANDS = 674730704 };
enum : char16_t { CH_BACKTAB = 25, CH_DELETE = 127, CH_YEN = 165, CH_DOWN = 0xF701 };

bool gone(HWND w) { return !w || (w->bits2 & WND2_DESTROYED); }

void post(HWND w, uint32_t msg, uint64_t wp) { mac_post_message(w, msg, wp, 0, 1); }

bool isLetter(uint32_t c) { return c < 128 && (chr_class[c] & (CHR_UPPER | CHR_LOWER)); }
bool isDigit(uint32_t c) { return c < 128 && (chr_class[c] & CHR_DIGIT); }
bool oneOf(uint32_t c, std::string_view set) { return c && c < 128 && set.find(char(c)) != std::string_view::npos; }
bool isPunctKey(uint32_t c) { return oneOf(c, "[],.@;:/"); }
uint32_t upper(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// The digit printed on the key, by the original platform's code of the digit row.
uint32_t digitOfKeyCode(uint16_t code) {
    switch (code) {
    case 18: return '1';
    case 19: return '2';
    case 20: return '3';
    case 21: return '4';
    case 23: return '5';
    case 22: return '6';
    case 26: return '7';
    case 28: return '8';
    case 25: return '9';
    case 29: return '0';
    default: return 0;
    }
}

// The code of a key of the kana layout (a letter, a digit of the digit row, or a punctuation key
// of a Japanese keyboard with or without Shift), or 0.
int kanaKeyCode(uint32_t ch, const pf::KeyEvent& e) {
    if (isLetter(ch)) return int(upper(ch));
    if (uint32_t d = digitOfKeyCode(e.keyCode)) return int(d);
    if (isDigit(ch)) return int(ch);
    static const struct {
        const char* chars;
        int code;
    } kPunct[] = {{":*", 186}, {";+", 187}, {",<", 188}, {"-=", 189}, {".>", 190}, {"/?", 191},
                  {"@`", 192}, {"[{", 219}, {"|", 220},  {"]}", 221}, {"^~", 222}, {"\\_", 226}};
    for (const auto& p : kPunct)
        if (ch < 128 && ch && strchr(p.chars, int(ch))) return p.code;
    return 0;
}

}  // namespace

const char* mac_typed_letters() { return g_typed.c_str(); }
void mac_typed_clear() { g_typed.clear(); }
const char* mac_kana_letters() { return g_kana.c_str(); }
void mac_kana_clear() { g_kana.clear(); }

void mac_key_reset() {
    g_typed.clear();
    g_kana.clear();
    mac_option_time = 0;
    mac_last_key_char = 0;
    mac_ime_last_start = mac_ime_last_length = 0;
}

int mac_vkey_from_char(int c) {
    switch (c) {
    case ',': return VK_COMMA;
    case '.': return VK_PERIOD;
    case '/': return VK_SLASH;
    case ':': return VK_COLON;
    case ';': return VK_SEMICOLON;
    case '@': return VK_AT;
    case '[': return VK_LBRACKET;
    case ']': return VK_RBRACKET;
    default: return 0;
    }
}

int mac_vkey_of_code(int code) {
    switch (code) {
    case pf::kKeyCodeConvert: return VK_CONVERTKEY;
    case pf::kKeyCodeKanaMode: return VK_KANAMODEKEY;
    case pf::kKeyCodeNoConvert: return VK_NOCONVERTKEY;
    case pf::kKeyCodeZenkaku: return VK_ZENKAKUKEY;
    default: return 0;
    }
}

int mac_vkey_special(int ch) {
    switch (ch) {
    case 9: case CH_BACKTAB: return VK_TAB;
    case 13: return VK_RETURN;
    case 27: return VK_ESCAPE;
    case 32: return VK_SPACE;
    case CH_DELETE: return VK_BACK;
    case 0xF700: return VK_UP;
    case 0xF701: return VK_DOWN;
    case 0xF702: return VK_LEFT;
    case 0xF703: return VK_RIGHT;
    case 0xF727: return VK_INSERT;
    case 0xF728: return VK_DELETE;
    case 0xF729: return VK_HOME;
    case 0xF72B: return VK_END;
    case 0xF72C: return VK_PRIOR;
    case 0xF72D: return VK_NEXT;
    default: break;
    }
    if (ch >= 0xF704 && ch <= 0xF70F) return VK_F1 + (ch - 0xF704);
    return 0;
}

int mac_ime_source_known() {
    pf::TextInputContext* ctx = pf::TextInputContext::current();
    return ctx && ctx->selectedKeyboardInputSource() ? 1 : 0;
}

int mac_ime_kana() {
    pf::TextInputContext* ctx = pf::TextInputContext::current();
    if (!ctx) return 0;
    std::optional<pf::Utf8> id = ctx->selectedKeyboardInputSource();
    if (!id) return 0;
    std::string lower;
    for (char c : *id) lower += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    return lower.find("japan") != std::string::npos && lower.find("japanese.roman") == std::string::npos;
}

int mac_select_input_source(const char* id) {
    pf::TextInputContext* ctx = pf::TextInputContext::current();
    if (!ctx || !id) return 0;
    ctx->selectKeyboardInputSource(id);
    return 1;
}

HWND mac_modal_root(HWND w) {
    HWND root = mac_root_window(w);
    if (gone(root) || !root->nswindow || !mac_modal_flag(root)) return nullptr;
    return root;
}

int mac_dialog_key(int vk, HWND w) {
    if (vk != VK_RETURN && vk != VK_ESCAPE) return 0;
    if (text_road_or(nullptr, host_roads.completion_popup)) return 0;  // a completion is under way
    HWND root = mac_modal_root(w);
    if (!root || win_popup || win_popup_menu) return 0;
    if (w && w->view && view_host(w->view)->imestate) return 0;  // the built-in input method is composing
    if (text_road_or(0, host_roads.has_frame_record, root)) return 0;  // a dialog frame's own keyboard rules decide
    // The close-on-escape bit of dialogs comes with the window layer; until then Escape cancels.
    EndDialog(root, nullptr, vk == VK_RETURN ? MODAL_OK : MODAL_CANCEL);
    return 1;
}

tagDIZARO* mac_menu_view(HWND w) {
    HWND frame = gone(w) ? nullptr : text_road_or(nullptr, host_roads.frame_of, w);
    HWND bar = frame ? GetDlgItem(text_road_or(frame, host_roads.key_target, frame), 30005) : nullptr;
    return bar ? bar->view : nullptr;
}

void mac_fkey_guide_refresh(int) {}

// ---------------- keyDown ----------------

void WinView::keyDown(const pf::KeyEvent& e) {
    HWND w = hwnd;
    if (gone(w)) return;
    VIEWHOST* view = view_host(w->view);
    const pf::Utf16& chars = e.charactersIgnoringModifiers;
    uint32_t c = chars.empty() ? 0 : chars[0];
    uint32_t flags = e.modifierFlags;
    mac_modifier_flags = flags;
    mac_escape_down = c == 27;
    mac_arrow_repeat(c == CH_DOWN ? 152 : c == 0xF700 ? 150 : 0, e.isRepeat);
    int kana = mac_ime_kana();
    mac_option_time = 0;
    bool shift = flags & pf::kShift, control = flags & pf::kControl, option = flags & pf::kOption,
         command = flags & pf::kCommand, function = flags & pf::kFunction;
    if (int vk = mac_vkey_of_code(e.keyCode)) {
        post(w, WM_KEYDOWN, uint64_t(vk));
        return;
    }

    // A stale request to drop the next character must not swallow this key's character.
    w->bits2 &= ~WND2_SWALLOWCHAR;

    if (kana && !control && !option && !command && !function) {
        if (c == CH_DELETE) {
            if (!g_kana.empty()) g_kana.pop_back();
        } else if (c >= 32 && c <= 126) {
            g_kana += char(c);
        }
    } else {
        g_kana.clear();
    }

    // Shift+Return turns the letters just typed into input for the built-in input method.
    if (view && !view->imemode && (mac_ime_options & IMEOPT_RECONVERT) && c == 13 && shift && !g_typed.empty() &&
        !kana) {
        text_road(host_roads.commit_typed, host_view(view));
        return;
    }

    if (lenime != 0) {
        // A system composition is shown: the input method has the keys.
        if (HWND popup = text_road_or(nullptr, host_roads.completion_popup); popup && c == CH_DOWN) {
            SendMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
            return;
        }
        if (pf::TextInputContext* ctx = pf::TextInputContext::current()) {
            ctx->handleEvent(e);  // a key it does not take goes nowhere else
            mac_last_key_char = 0;
            return;
        }
    }

    uint32_t ch = c;
    mac_last_key_char = ch;
    if (e.keyCode == 76) ch = 13;  // keypad Enter
    bool letter = isLetter(ch), digit = isDigit(ch);
    bool keyish = letter || digit || isPunctKey(ch);
    bool remember = false;  // for the typed letters
    HWND root = mac_modal_root(w);

    // A property list that shows a range of its lines (a page of a tabbed dialog) is offered
    // the Option characters first: they pick its pages.
    if (option && !control && !command && view && uint32_t(view->kind) == kKindPropList && view->firstentry &&
        (letter || digit || ch == 9 || ch == 25) && SendMessage(w, kOptionPageKey, ch, 0) == 2)
        return;

    if (keyish && !control && view && text_road_or(0, text_roads.view_info, host_view(view), VIEWINFO_KEYS_ARE_COMMANDS)) {
        if (letter || digit)
            post(w, WM_KEYDOWN, upper(ch));
        else if (int vk = mac_vkey_from_char(int(ch)))
            post(w, WM_KEYDOWN, uint64_t(vk));
    } else if (control && letter) {
        post(w, WM_KEYDOWN, upper(ch));
        post(w, WM_CHAR, upper(ch) - 64);
    } else if (control && e.keyCode == 27) {
        post(w, WM_KEYDOWN, VK_CTRLMINUS);
    } else if (control && keyish) {
        if (digit)
            post(w, WM_KEYDOWN, ch + VK_CTRLDIGIT);
        else if (int vk = mac_vkey_from_char(int(ch)))
            post(w, WM_KEYDOWN, uint64_t(vk));
    } else if (option && (letter || digit) && root && text_road_or(0, host_roads.dialog_mnemonic, root, int(upper(ch)))) {
        // taken by a control of the dialog
    } else if (option && (letter || digit)) {
        post(w, WM_SYSKEYDOWN, upper(ch));
        post(w, WM_SYSCHAR, upper(ch));
    } else if (letter && (!view || view->kind == VIEW_KIND_MENU || view->kind == VIEW_KIND_LIST) && root &&
               !win_popup && !win_popup_menu) {
        text_road(host_roads.dialog_mnemonic, root, int(upper(ch)));
    } else if (ch && (letter || digit || (view && view->imemode && ch >= 32 && ch <= 126) ||
                      oneOf(ch, "[],.@ ")) &&
               !control && !option && !command && !function) {
        if (win_popup || win_popup_menu) {
            if (ch == ' ')
                post(w, WM_KEYDOWN, VK_SPACE);
            else if (letter || digit)
                post(w, WM_KEYDOWN, upper(ch));
        } else {
            remember = letter;
            if (int jis = (view && view->imemode && (mac_ime_options & IMEOPT_KANAKEYS)) ? kanaKeyCode(ch, e) : 0) {
                post(w, WM_KEYDOWN, uint64_t(jis));  // typed as kana by the input method
            } else if (view && view->imemode) {
                if (ch == ' ') post(w, WM_KEYDOWN, VK_SPACE);
                // With a composition of the built-in input method open, Space is the key alone.
                if (!(ch == ' ' && view->imestate)) post(w, WM_CHAR, shift ? upper(ch) : ch);
            } else if (HVIEW menu = letter ? mac_menu_view(w) : nullptr;
                       menu && (view_host(menu)->menuflags & kMenuKeyMode)) {
                text_road(host_roads.menubar_key, menu, int(upper(ch)));  // the frame's menu bar is in keyboard mode
            } else {
                interpretKeyEvents(e);
            }
        }
    } else if (ch == CH_YEN) {
        post(w, WM_CHAR, '\\');
    } else {
        uint32_t k = ch;
        if (command && shift)
            if (uint32_t d = digitOfKeyCode(e.keyCode)) k = d;
        if (int vk = mac_vkey_special(int(k))) {
            if (option && vk >= VK_F1 && vk <= VK_F1 + 11)
                mac_modifier_flags = (mac_modifier_flags & ~uint32_t(pf::kOption)) | pf::kControl;
            if (!mac_dialog_key(vk, w)) post(w, WM_KEYDOWN, uint64_t(vk));
            if (k == CH_DELETE && !g_typed.empty()) {
                g_typed.pop_back();
                return;  // the record is not touched again
            }
        } else if (command && (k == '{' || k == '}')) {
            post(w, WM_KEYDOWN, k == '{' ? VK_LBRACKET : VK_RBRACKET);
        } else {
            interpretKeyEvents(e);
            remember = isLetter(k) || k == '-';
            ch = k;
        }
    }

    if (remember)
        g_typed += char(ch);
    else
        g_typed.clear();
}

// ---------------- flagsChanged ----------------

void WinView::flagsChanged(const pf::KeyEvent& e) {
    mac_modifier_flags = e.modifierFlags;
    mac_escape_down = 0;
    mac_fkey_guide_refresh(0);
    if (e.modifierFlags & pf::kOption) {
        uint32_t t = GetTickCount();
        mac_option_time = t ? t : 1;
        return;
    }
    // A lone tap of Option (released within 1,000 ms, no key in between) toggles the menu view of
    // the frame, or first closes its open submenu.
    if (!mac_option_time || GetTickCount() - mac_option_time >= 1000) return;
    if (HVIEW menu = mac_menu_view(hwnd)) {
        if (view_host(menu)->submenuwnd) text_road(host_roads.menu_close_sub, menu);
        else text_road(host_roads.menubar_toggle, menu);
    }
}
