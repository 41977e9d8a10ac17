// Key events as the host expects them: characters ignoring modifiers with the original platform's
// function-key characters (0xF700 ...), its key codes where the host names one, and its modifier
// bits. Both backends build their key events here from X keysyms, so they agree key for key.
#include <cstdint>

#include "platform/backend.h"
#include "platform/inputsource.h"

namespace pf {
namespace detail {
namespace {

// X keysyms (the values GDK uses too).
enum : unsigned {
    kBackSpace = 0xFF08,
    kTab = 0xFF09,
    kReturn = 0xFF0D,
    kEscape = 0xFF1B,
    kHome = 0xFF50,
    kLeft = 0xFF51,
    kUp = 0xFF52,
    kRight = 0xFF53,
    kDown = 0xFF54,
    kPageUp = 0xFF55,
    kPageDown = 0xFF56,
    kEnd = 0xFF57,
    kInsert = 0xFF63,
    kKpEnter = 0xFF8D,
    kF1 = 0xFFBE,
    kF12 = 0xFFC9,
    kDelete = 0xFFFF,
    kIsoLeftTab = 0xFE20,
    kShiftL = 0xFFE1,
    kShiftR = 0xFFE2,
    kControlL = 0xFFE3,
    kControlR = 0xFFE4,
    kAltL = 0xFFE9,
    kAltR = 0xFFEA,
    kSuperL = 0xFFEB,
    kSuperR = 0xFFEC,
    kMetaL = 0xFFE7,
    kMetaR = 0xFFE8,
    kMuhenkan = 0xFF22,
    kHenkan = 0xFF23,
    kHiraganaKatakana = 0xFF27,
    kZenkakuHankaku = 0xFF2A,
};

struct Special {
    unsigned keysym;
    char16_t ch;
    bool function;  // the original platform marks these keys with its Function bit
};
constexpr Special kSpecials[] = {
    {kBackSpace, 127, false}, {kTab, 9, false},        {kIsoLeftTab, 25, false}, {kReturn, 13, false},
    {kKpEnter, 3, false},     {kEscape, 27, false},    {kUp, 0xF700, true},      {kDown, 0xF701, true},
    {kLeft, 0xF702, true},    {kRight, 0xF703, true},  {kInsert, 0xF727, true},  {kDelete, 0xF728, true},
    {kHome, 0xF729, true},    {kEnd, 0xF72B, true},    {kPageUp, 0xF72C, true},  {kPageDown, 0xF72D, true},
};

// The original platform's codes of the digit row and the minus key, by X keycode (evdev + 8):
// "1" .. "9", "0", "-".
constexpr std::uint16_t kDigitRow[] = {18, 19, 20, 21, 23, 22, 26, 28, 25, 29, 27};
constexpr unsigned kFirstDigitKeycode = 10;

void appendUtf16(Utf16& out, char32_t c) {
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

std::uint32_t modifierOfKeysym(unsigned keyval) {
    switch (keyval) {
    case kShiftL: case kShiftR: return kShift;
    case kControlL: case kControlR: return kControl;
    case kAltL: case kAltR: case kMetaL: case kMetaR: return kOption;
    case kSuperL: case kSuperR: return kCommand;
    default: return 0;
    }
}

KeyEvent keyEventFromKeysym(unsigned keyval, char32_t unicode, unsigned hardware, std::uint32_t mods) {
    KeyEvent k;
    k.modifierFlags = mods & (kShift | kControl | kOption | kCommand);
    if (hardware >= kFirstDigitKeycode && hardware < kFirstDigitKeycode + std::size(kDigitRow))
        k.keyCode = kDigitRow[hardware - kFirstDigitKeycode];
    if (keyval == kKpEnter) k.keyCode = 76;
    // The input-method keys of a Japanese keyboard carry no character.
    switch (keyval) {
    case kHenkan: k.keyCode = kKeyCodeConvert; return k;
    case kHiraganaKatakana: k.keyCode = kKeyCodeKanaMode; return k;
    case kMuhenkan: k.keyCode = kKeyCodeNoConvert; return k;
    case kZenkakuHankaku: k.keyCode = kKeyCodeZenkaku; return k;
    default: break;
    }
    for (const Special& s : kSpecials) {
        if (s.keysym != keyval) continue;
        k.charactersIgnoringModifiers = Utf16(1, s.ch);
        k.characters = k.charactersIgnoringModifiers;
        if (s.function) k.modifierFlags |= kFunction;
        return k;
    }
    if (keyval >= kF1 && keyval <= kF12) {
        k.charactersIgnoringModifiers = Utf16(1, char16_t(0xF704 + (keyval - kF1)));
        k.characters = k.charactersIgnoringModifiers;
        k.modifierFlags |= kFunction;
        return k;
    }
    if (!unicode) return k;  // a key without a character: nothing to type
    appendUtf16(k.charactersIgnoringModifiers, unicode);
    k.characters = k.charactersIgnoringModifiers;
    // Control makes control codes of the letters and of @ [ \ ] ^ _, as a terminal does.
    if ((mods & kControl) && unicode >= 0x40 && unicode < 0x80 && unicode != 0x60 && unicode != 0x7F)
        k.characters = Utf16(1, char16_t(unicode & 0x1F));
    return k;
}

void keyFallback(View& v, const KeyEvent& k) {
    const Utf16& c = k.characters;
    bool command = (k.modifierFlags & (kControl | kCommand)) != 0;
    if (!c.empty() && !command && c[0] >= 32 && c[0] != 127 && (c[0] < 0xF700 || c[0] > 0xF8FF)) {
        v.insertText(c, {TextRange::NotFound, 0});
        return;
    }
    const char* sel = "noop:";
    switch (k.charactersIgnoringModifiers.empty() ? 0 : k.charactersIgnoringModifiers[0]) {
    case 13: case 3: sel = "insertNewline:"; break;
    case 9: sel = "insertTab:"; break;
    case 25: sel = "insertBacktab:"; break;
    case 27: sel = "cancelOperation:"; break;
    case 127: sel = "deleteBackward:"; break;
    case 0xF728: sel = "deleteForward:"; break;
    case 0xF700: sel = "moveUp:"; break;
    case 0xF701: sel = "moveDown:"; break;
    case 0xF702: sel = "moveLeft:"; break;
    case 0xF703: sel = "moveRight:"; break;
    case 0xF729: sel = "scrollToBeginningOfDocument:"; break;
    case 0xF72B: sel = "scrollToEndOfDocument:"; break;
    case 0xF72C: sel = "scrollPageUp:"; break;
    case 0xF72D: sel = "scrollPageDown:"; break;
    default: break;
    }
    v.doCommand(sel);
}

}  // namespace detail

void View::interpretKeyEvents(const KeyEvent& k) {
    detail::BackendImpl* b = detail::current();
    if (b && b->imeFilter(*this, k)) return;
    detail::keyFallback(*this, k);
}

TextInputContext* TextInputContext::current() {
    static TextInputContext context;
    detail::BackendImpl* b = detail::current();
    return b && b->keyView() ? &context : nullptr;
}

bool TextInputContext::handleEvent(const KeyEvent& k) {
    detail::BackendImpl* b = detail::current();
    View* v = b ? b->keyView() : nullptr;
    return v && b->imeFilter(*v, k);
}

std::optional<Utf8> TextInputContext::selectedKeyboardInputSource() { return inputsource::selected(); }
bool TextInputContext::selectKeyboardInputSource(const Utf8& id) { return inputsource::select(id); }

void TextInputContext::discardMarkedText() {
    detail::BackendImpl* b = detail::current();
    if (View* v = b ? b->keyView() : nullptr) b->imeDiscard(*v);
}

}  // namespace pf
