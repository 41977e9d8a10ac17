#include "host/ime.h"

#include <string>
#include <string_view>

#include "base/chr.h"
#include "base/code.h"
#include "host/geom.h"
#include "host/roads.h"
#include "host/winstate.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winview.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "host/viewhost.h"

uint32_t mac_ime_options = 0;

namespace {

enum : int32_t { VIEW_KIND_MENU = 613533, VIEW_KIND_LIST = 22087196 };
enum : int { VK_SPACE_ = 32, VK_ESCAPE_ = 27 };
constexpr uint64_t kInsertTyped = 15791240;  // the view window's typed insert operation

bool gone(HWND w) { return !w || (w->bits2 & WND2_DESTROYED); }
bool isLetter(uint32_t c) { return c < 128 && (chr_class[c] & (CHR_UPPER | CHR_LOWER)); }
bool isDigit(uint32_t c) { return c < 128 && (chr_class[c] & CHR_DIGIT); }
uint32_t upper(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

std::string toInternal(const pf::Utf16& s) {
    auto* w = reinterpret_cast<const uint16_t*>(s.data());
    std::string out(size_t(code_wtomb(w, int64_t(s.size()), nullptr, 0)), '\0');
    if (!out.empty()) code_wtomb(w, int64_t(s.size()), out.data(), int64_t(out.size()));
    return out;
}

pf::Utf16 toUtf16(const char* p, int64_t n) {
    pf::Utf16 out(size_t(code_mbtow(p, n, nullptr, 0)), u'\0');
    if (!out.empty()) code_mbtow(p, n, reinterpret_cast<uint16_t*>(out.data()), int64_t(out.size()));
    return out;
}

// Byte position `chars` whole characters after pos, stopping at the end of the text. Asked on
// every key: the character's bytes are read where they stand, never moving the gap of a text
// that may be a gigabyte long.
int64_t walk(HTEXT t, int64_t pos, int64_t chars) {
    const int64_t n = text_len(t);
    while (chars-- > 0 && pos < n) {
        char c[4] = {};
        for (int i = 0; i < 3 && pos + i < n; i++)
            if (const char* q = text_posptr(t, pos + i)) c[i] = *q;
        pos += code_charlen(c);
    }
    return pos < n ? pos : n;
}

// Edits of a shown composition: undo suspended, the modified flag as it was before.
struct Quiet {
    HTEXT t;
    uint64_t modified;
    explicit Quiet(HTEXT t) : t(t), modified(t->modified) { undo_suspend(t, 1); }
    ~Quiet() {
        undo_suspend(t, 0);
        t->modified = modified;
    }
};

// Takes the composition's bytes out of the text.
void removeShown(WinView& nv, VIEWHOST* v) {
    if (!v->text || nv.lenime <= 0) return;
    Quiet q(v->text);
    text_setcur(v->text, nv.adrime);
    text_delete(v->text, nv.lenime);
}

}  // namespace

// ---------------- the text-input client ----------------

void WinView::setMarkedText(const pf::Utf16& s, pf::TextRange selected, pf::TextRange) {
    HWND w = hwnd;
    if (gone(w) || !w->view) return;
    VIEWHOST* v = view_host(w->view);
    HTEXT t = v->text;
    if (!t || !text_road_or(t->rdonly ? 0 : 1, text_roads.can_edit_text, t, host_view(v))) {
        if (pf::TextInputContext* ctx = pf::TextInputContext::current()) ctx->discardMarkedText();
        v->sysimebits &= ~SYSIME_SHOWN;
        return;
    }
    if ((v->sysimebits & SYSIME_OFFERED) && v->selmode) text_road(host_roads.sel_delete, host_view(v));

    bool shown = lenime != 0;
    {
        Quiet q(t);
        if (shown) {
            text_setcur(t, adrime);
            text_delete(t, lenime);
        } else {
            adrime = text_road_or(-1, text_roads.caret_offset, host_view(v));
        }
        selectedRange = selected;
        markedRange = {0, s.size()};
        if (adrime < 0 || adrime > text_len(t)) {
            // No valid caret: an empty typed insert clears a selection and places it.
            SendMessage(w, WM_VIEWOP, VIEWOP_INSERT_IME, reinterpret_cast<int64_t>(""));
            if (gone(w) || w->view != host_view(v)) return;
            adrime = text_road_or(-1, text_roads.caret_offset, host_view(v));
            // Still none (no display lines yet): where the text cursor stands.
            if (adrime < 0 || adrime > text_len(t)) adrime = text_getcur(t);
        }
        v->sysimestart = adrime;
        text_setcur(t, adrime);
        std::string bytes = toInternal(s);
        lenime = bytes.empty() ? 0 : text_insert(t, bytes.c_str(), 0);
        v->sysimelen = lenime;
    }
    if (!shown) {
        v->sysimebits |= SYSIME_SHOWN;
        text_road(host_roads.send_event, host_view(v), VIEWEVENT_SYSIME, 0);
        text_road(host_roads.caret_place, host_view(v), nullptr);
    }
    text_road(host_roads.input_timer_start, host_view(v));

    int64_t seg = walk(t, adrime, int64_t(selected.location));
    if (seg > adrime + lenime) seg = adrime + lenime;
    v->sysimesegstart = seg;
    if (selected.length != 0) {
        v->sysimebits |= SYSIME_SEGMENT;
        if (HWND popup = text_road_or(nullptr, host_roads.completion_popup)) SendMessage(popup, WM_KEYDOWN, VK_ESCAPE_, 0);
        int64_t end = walk(t, seg, int64_t(selected.length));
        if (end > adrime + lenime) end = adrime + lenime;
        v->sysimeseglen = end - seg;
    } else {
        v->sysimebits &= ~SYSIME_SEGMENT;
        v->sysimeseglen = 0;
    }
    text_setcur(t, lenime != 0 ? seg : adrime);
    text_road(text_roads.caret_sync, host_view(v));
    if (text_road_or(0, host_roads.is_field, host_view(v))) text_road(text_roads.view_redraw, host_view(v));
}

void WinView::unmarkText() {
    HWND w = hwnd;
    VIEWHOST* v = gone(w) ? nullptr : view_host(w->view);
    if (!v || !v->text) {
        // Nothing was shown in a text: only the range goes.
        markedRange = {pf::TextRange::NotFound, 0};
        lenime = 0;
        return;
    }
    if (markedRange.length != 0) {
        removeShown(*this, v);
        lenime = 0;
        v->sysimelen = 0;
        v->sysimebits &= ~SYSIME_SHOWN;
        text_road(text_roads.caret_sync, host_view(v));
        text_road(host_roads.send_event, host_view(v), VIEWEVENT_SYSIME, 0);
        text_road(host_roads.caret_place, host_view(v), nullptr);
        markedRange = {pf::TextRange::NotFound, 0};
        mac_kana_clear();
    }
    v->sysimebits &= ~SYSIME_SHOWN;
}

void WinView::yxime_decided() {
    HWND w = hwnd;
    VIEWHOST* v = gone(w) ? nullptr : view_host(w->view);
    if (v && v->text && markedRange.length != 0) removeShown(*this, v);
    if (v) {
        v->sysimebits &= ~SYSIME_SHOWN;
        v->sysimelen = 0;
    }
    markedRange.length = 0;
    lenime = 0;
    mac_kana_clear();
}

void mac_ime_commit(HWND w) {
    if (gone(w) || !w->nsview) return;
    w->nsview->yxime_decided();
    if (pf::TextInputContext* ctx = pf::TextInputContext::current()) ctx->discardMarkedText();
}

void mac_insert_text_chars(HWND w, const char* s) {
    if (gone(w) || !s) return;
    uint32_t c = static_cast<unsigned char>(s[0]);
    VIEWHOST* view = view_host(w->view);
    if (win_popup_menu || (view && (view->kind == VIEW_KIND_MENU || view->kind == VIEW_KIND_LIST))) {
        if (isLetter(c) || isDigit(c))
            mac_post_message(w, WM_KEYDOWN, upper(c), 0, 1);
        else
            mac_post_message(w, WM_CHAR, c, 0, 1);
        return;
    }
    if (c != ' ') {
        SendMessage(w, WM_VIEWOP, kInsertTyped, reinterpret_cast<int64_t>(s));
        return;
    }
    SendMessage(w, WM_KEYDOWN, VK_SPACE_, 0);
    PostMessage(w, WM_CHAR, ' ', 0);
}

void WinView::insertText(const pf::Utf16& s, pf::TextRange) {
    HWND w = hwnd;
    if (gone(w)) return;
    if (w->view && lenime) {
        mac_ime_last_start = adrime;
        mac_ime_last_length = lenime;
    } else {
        mac_ime_last_start = mac_ime_last_length = 0;
    }
    mac_kana_clear();
    if (hasMarkedText()) unmarkText();

    std::string bytes = toInternal(s);
    if (s.size() == 1 && s[0] < 0x80) {
        mac_insert_text_chars(w, bytes.c_str());
        return;
    }
    if (mac_ime_options & IMEOPT_WAVEDASH) {
        char dash[4] = {};
        int n = code_wtomb1(0x301C, dash);
        std::string out;
        for (size_t i = 0; i < bytes.size();) {
            size_t len = size_t(code_charlen(bytes.c_str() + i));
            if (len == 0 || i + len > bytes.size()) len = 1;
            if (len == size_t(n) && bytes.compare(i, len, dash, size_t(n)) == 0)
                out += "\x81\x60";
            else
                out.append(bytes, i, len);
            i += len;
        }
        bytes.swap(out);
    }
    if (bytes == "\x81\x40") {  // one full-width space
        SendMessage(w, WM_KEYDOWN, VK_SPACE_, 0);
        PostMessage(w, WM_CHAR, 0x8140, 0);
    } else {
        SendMessage(w, WM_VIEWOP, VIEWOP_INSERT_IME, reinterpret_cast<int64_t>(bytes.c_str()));
    }
    if (!gone(w) && w->view && view_host(w->view)->imemode) view_host(w->view)->imestate = 0;
}

pf::TextRange WinView::querySelectedRange() {
    HWND w = hwnd;
    VIEWHOST* v = gone(w) ? nullptr : view_host(w->view);
    if (!v || !v->text) return {0, 0};
    if (lenime != 0) {
        v->sysimebits &= ~SYSIME_OFFERED;
        return selectedRange;
    }
    if (text_road_or(0, host_roads.sel_covers_line, host_view(v))) {
        int64_t a = text_road_or(0, text_roads.sel_start, host_view(v)), b = text_road_or(0, text_roads.sel_end, host_view(v));
        if (a < b) {
            v->sysimebits |= SYSIME_OFFERED;
            const char* p = text_cstr(v->text);
            size_t chars = 0;
            for (int64_t i = a; i < b; chars++) i += code_charlen(p + i);
            return {size_t(a), chars};
        }
    }
    return {0, 0};
}

std::optional<pf::Utf16> WinView::substringForRange(pf::TextRange r) {
    HWND w = hwnd;
    VIEWHOST* v = gone(w) ? nullptr : view_host(w->view);
    if (!v || !v->text) return std::nullopt;
    v->sysimebits |= SYSIME_RECONV;
    HTEXT t = v->text;
    if (r.location == pf::TextRange::NotFound) return std::nullopt;
    if (lenime != 0) {
        if (markedRange.length < r.location || markedRange.length - r.location < r.length) return std::nullopt;
        if (adrime < 0 || adrime + lenime > text_len(t)) return std::nullopt;
        pf::Utf16 all = toUtf16(text_cstr(t) + adrime, lenime);
        if (r.location + r.length > all.size()) return std::nullopt;
        return all.substr(r.location, r.length);
    }
    if (r.length == 0) {
        v->sysimebits &= ~SYSIME_RECONV;
        return std::nullopt;
    }
    int64_t n = text_len(t);
    if (r.location > size_t(n)) return std::nullopt;
    int64_t cur = text_getcur(t);
    int64_t a = int64_t(r.location), b = walk(t, a, int64_t(r.length));
    pf::Utf16 out = toUtf16(text_cstr(t) + a, b - a);
    text_setcur(t, cur);
    return out;
}

pf::Rect WinView::firstRectForCharacterRange(pf::TextRange r) {
    HWND w = hwnd;
    VIEWHOST* v = gone(w) ? nullptr : view_host(w->view);
    if (!v || !v->text) return {};
    HTEXT t = v->text;
    int64_t at = text_road_or(-1, text_roads.caret_offset, host_view(v));
    if (at < 0 || at > text_len(t)) at = text_getcur(t);  // no display lines yet
    size_t loc = r.location == pf::TextRange::NotFound ? 0 : r.location;
    at = walk(t, at, int64_t(loc));
    // A query: the text cursor goes back where it stood.
    struct Keep {
        HTEXT t;
        int64_t cur;
        ~Keep() { text_setcur(t, cur); }
    } keep{t, text_getcur(t)};
    text_setcur(t, at);
    // The character's corner along and across its line (a vertical window's frame is turned).
    auto corner = [v](int64_t pos, int32_t* along, int32_t* across) {
        POINT c{};
        int64_t n = text_road_or(0, host_roads.char_rect, host_view(v), pos, &c, 0);
        *along = c.x;
        *across = c.y;
        return n;
    };
    int32_t x0 = 0, y0 = 0;
    int64_t line = corner(at, &x0, &y0);
    int32_t x1 = x0;
    if (line <= 0) {
        // No display line for it (a view not laid out): the window's caret, a character advance
        // per character of the range.
        x0 = x1 = w->caretx - w->insetl;
        y0 = w->carety - w->insett;
        for (size_t i = 0, p = size_t(at); i < r.length && int64_t(p) < text_len(t); i++) {
            x1 += v->advance;
            p = size_t(walk(t, int64_t(p), 1));
        }
    } else {
        int64_t p = at;
        for (size_t i = 0; i < r.length && p < text_len(t); i++) {
            int32_t xi = 0, yi = 0;
            if (corner(p, &xi, &yi) != line) break;
            x1 = xi + v->advance;
            p = walk(t, p, 1);
        }
    }
    RECT wr{};
    if (!GetWindowRect(w, &wr)) return {};
    int S = 0, sw = 0;
    mac_screen_size(&sw, &S);
    double h = v->lineheight;
    // The client origin lies the insets inside the window rectangle, on both axes.
    if (w->bits2 & WND2_VERTICAL)
        return {double(wr.right - w->insett - y0) - h, double(S - wr.top - w->insetl - x1), h, double(x1 - x0)};
    return {double(x0 + wr.left + w->insetl), double(S - wr.top - w->insett - y0) - h, double(x1 - x0), h};
}

void WinView::doCommand(const char* selector) {
    // The standard actions the responder chain would take; others go nowhere.
    static const std::pair<std::string_view, pf::StandardAction> kActions[] = {
        {"copy:", pf::StandardAction::Copy},     {"cut:", pf::StandardAction::Cut},
        {"paste:", pf::StandardAction::Paste},   {"selectAll:", pf::StandardAction::SelectAll},
        {"undo:", pf::StandardAction::Undo},     {"redo:", pf::StandardAction::Redo},
        {"delete:", pf::StandardAction::Delete},
    };
    if (!selector) return;
    for (const auto& [name, action] : kActions)
        if (name == selector) {
            standardAction(action);
            return;
        }
}
