#include "platform/gtk/keys.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/backend.h"

namespace pf::gtkkeys {
namespace {

// IBus marks a key it hands back to the application with this state bit.
constexpr guint kForwarded = 1u << 25;

struct KeyState {
    Window* window = nullptr;
    GtkWidget* widget = nullptr;
    GtkIMContext* im = nullptr;
    // Keys offered to the input method before keyDown (keyval, time): when one comes back, keyDown
    // has not seen it yet. Any other key that comes back has been through keyDown already.
    std::deque<std::pair<guint, guint32>> preOffered;
};

KeyState* g_focused = nullptr;  // the window with the keyboard focus
KeyState* g_last = nullptr;     // the window of the last key event

KeyState* stateOf(GtkWidget* w) { return static_cast<KeyState*>(g_object_get_data(G_OBJECT(w), "vv-keys")); }

std::uint32_t modsOf(guint state) {
    std::uint32_t m = 0;
    if (state & GDK_SHIFT_MASK) m |= kShift;
    if (state & GDK_CONTROL_MASK) m |= kControl;
    if (state & GDK_MOD1_MASK) m |= kOption;
    if (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) m |= kCommand;
    return m;
}

Utf16 toUtf16(const char* s) {
    Utf16 out;
    if (!s) return out;
    glong n = 0;
    gunichar2* u = g_utf8_to_utf16(s, -1, nullptr, &n, nullptr);
    if (u) out.assign(reinterpret_cast<const char16_t*>(u), std::size_t(n));
    g_free(u);
    return out;
}

View* target(KeyState* ks) { return ks && ks->window ? ks->window->firstResponder() : nullptr; }

void onCommit(GtkIMContext*, const char* str, gpointer data) {
    if (View* v = target(static_cast<KeyState*>(data))) {
        if (v->hasMarkedText()) v->unmarkText();
        v->insertText(toUtf16(str), {TextRange::NotFound, 0});
    }
}

// UTF-16 units of the first `bytes` bytes of the UTF-8 string.
std::size_t unitsOf(const char* s, std::size_t bytes) {
    std::size_t units = 0;
    for (const char* p = s; p && *p && std::size_t(p - s) < bytes; p = g_utf8_next_char(p))
        units += g_utf8_get_char(p) >= 0x10000 ? 2 : 1;
    return units;
}

// The candidate window goes where the view says its composition (or caret) stands.
void placeCandidates(KeyState* ks) {
    View* v = target(ks);
    if (!v || !ks->widget) return;
    GdkWindow* gw = gtk_widget_get_window(ks->widget);
    if (!gw) return;
    Rect r = v->firstRectForCharacterRange({0, 0});
    if (r.w == 0 && r.h == 0 && r.x == 0 && r.y == 0) return;
    GdkMonitor* m = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (!m) m = gdk_display_get_monitor(gdk_display_get_default(), 0);
    if (!m) return;
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    Rect td = detail::screenToTopDown(r, {double(g.x), double(g.y), double(g.width), double(g.height)});
    int ox = 0, oy = 0;
    gdk_window_get_origin(gw, &ox, &oy);
    GdkRectangle loc{int(td.x) - ox, int(td.y) - oy, std::max(1, int(td.w)), std::max(1, int(td.h))};
    gtk_im_context_set_cursor_location(ks->im, &loc);
}

void onPreeditChanged(GtkIMContext* im, gpointer data) {
    auto* ks = static_cast<KeyState*>(data);
    View* v = target(ks);
    if (!v) return;
    gchar* str = nullptr;
    PangoAttrList* attrs = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(im, &str, &attrs, &cursor);
    Utf16 s = toUtf16(str);
    // The selected segment is the first run with a background; without one, the cursor (counted
    // in characters) with no length. The view counts UTF-16 units.
    TextRange sel{0, 0};
    bool found = false;
    if (attrs) {
        PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
        do {
            if (pango_attr_iterator_get(it, PANGO_ATTR_BACKGROUND)) {
                gint a = 0, b = 0;
                pango_attr_iterator_range(it, &a, &b);
                std::size_t len = std::strlen(str ? str : "");
                std::size_t end = std::min(std::size_t(b), len);
                sel.location = unitsOf(str, std::size_t(a));
                sel.length = unitsOf(str, end) - sel.location;
                found = true;
                break;
            }
        } while (pango_attr_iterator_next(it));
        pango_attr_iterator_destroy(it);
        pango_attr_list_unref(attrs);
    }
    if (!found) {
        const char* p = str;
        for (; p && *p && cursor > 0; p = g_utf8_next_char(p), cursor--) {}
        sel.location = unitsOf(str, std::size_t(p - str));
    }
    g_free(str);
    if (s.empty()) {
        if (v->hasMarkedText()) v->unmarkText();
    } else {
        v->setMarkedText(s, sel, {TextRange::NotFound, 0});
    }
    placeCandidates(ks);
}

void onPreeditEnd(GtkIMContext*, gpointer data) {
    View* v = target(static_cast<KeyState*>(data));
    if (v && v->hasMarkedText()) v->unmarkText();
}

void deliverPress(KeyState* ks, View& v, GdkEventKey* e, bool fallbackOnly) {
    KeyEvent k = detail::keyEventFromKeysym(e->keyval, gdk_keyval_to_unicode(e->keyval), e->hardware_keycode,
                                            modsOf(e->state));
    k.native = e;
    k.timestamp = e->time / 1000.0;
    if (fallbackOnly)
        detail::keyFallback(v, k);
    else
        v.keyDown(k);
}

gboolean onKey(GtkWidget* top, GdkEventKey* e, gpointer data) {
    auto* ks = static_cast<KeyState*>(data);
    g_last = ks;
    View* v = target(ks);
    bool press = e->type == GDK_KEY_PRESS;
    if (std::uint32_t bit = detail::modifierOfKeysym(e->keyval)) {
        // The input method sees modifier keys too: a code-point entry ends when they are let go.
        gtk_im_context_filter_keypress(ks->im, e);
        std::uint32_t m = modsOf(e->state);
        KeyEvent k;
        k.isModifierChange = true;
        k.modifierFlags = press ? (m | bit) : (m & ~bit);
        k.timestamp = e->time / 1000.0;
        if (v) v->flagsChanged(k);
        return TRUE;
    }
    if (!press) {
        gtk_im_context_filter_keypress(ks->im, e);  // releases belong to the input method alone
        return TRUE;
    }
    if (!v) return FALSE;
    if (e->state & kForwarded) {
        // Handed back by the input method: keyDown runs once per key, never twice.
        for (auto it = ks->preOffered.begin(); it != ks->preOffered.end(); ++it) {
            if (it->first == e->keyval && it->second == e->time) {
                ks->preOffered.erase(it);
                deliverPress(ks, *v, e, false);
                return TRUE;
            }
        }
        deliverPress(ks, *v, e, true);
        return TRUE;
    }
    // An input method claims Control combinations only as its own commands (Control+Shift+U starts
    // a code-point entry) and hands the others back at once; plain keys reach it only through the
    // view's own rules (interpretKeyEvents), so those rules see every key first.
    if (modsOf(e->state) & kControl) {
        if (gtk_im_context_filter_keypress(ks->im, e)) {
            ks->preOffered.emplace_back(e->keyval, e->time);
            if (ks->preOffered.size() > 32) ks->preOffered.pop_front();
            return TRUE;
        }
    }
    deliverPress(ks, *v, e, false);
    // The key may have closed the window (its state goes with it).
    if (stateOf(top) == ks) placeCandidates(ks);
    return TRUE;
}

void onRealize(GtkWidget* w, gpointer data) {
    gtk_im_context_set_client_window(static_cast<KeyState*>(data)->im, gtk_widget_get_window(w));
}

gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    auto* ks = static_cast<KeyState*>(data);
    g_focused = ks;
    gtk_im_context_focus_in(ks->im);
    return FALSE;
}

gboolean onFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
    auto* ks = static_cast<KeyState*>(data);
    if (g_focused == ks) g_focused = nullptr;
    gtk_im_context_focus_out(ks->im);
    return FALSE;
}

void freeState(gpointer data) {
    auto* ks = static_cast<KeyState*>(data);
    if (g_focused == ks) g_focused = nullptr;
    if (g_last == ks) g_last = nullptr;
    gtk_im_context_set_client_window(ks->im, nullptr);
    g_object_unref(ks->im);
    delete ks;
}

}  // namespace

void attach(Window& window, GtkWidget* top) {
    auto* ks = new KeyState;
    ks->window = &window;
    ks->widget = top;
    ks->im = gtk_im_multicontext_new();
    g_signal_connect(ks->im, "commit", G_CALLBACK(onCommit), ks);
    g_signal_connect(ks->im, "preedit-changed", G_CALLBACK(onPreeditChanged), ks);
    g_signal_connect(ks->im, "preedit-end", G_CALLBACK(onPreeditEnd), ks);
    gtk_widget_add_events(top, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(top, "key-press-event", G_CALLBACK(onKey), ks);
    g_signal_connect(top, "key-release-event", G_CALLBACK(onKey), ks);
    g_signal_connect(top, "realize", G_CALLBACK(onRealize), ks);
    g_signal_connect(top, "focus-in-event", G_CALLBACK(onFocusIn), ks);
    g_signal_connect(top, "focus-out-event", G_CALLBACK(onFocusOut), ks);
    if (gtk_widget_get_realized(top)) onRealize(top, ks);
    g_object_set_data_full(G_OBJECT(top), "vv-keys", ks, freeState);
}

void detach(GtkWidget* top) {
    KeyState* ks = stateOf(top);
    if (!ks) return;
    g_signal_handlers_disconnect_by_data(top, ks);
    g_signal_handlers_disconnect_by_data(ks->im, ks);
    g_object_set_data(G_OBJECT(top), "vv-keys", nullptr);  // frees it
}

bool filter(View& v, const KeyEvent& k) {
    Window* w = v.window();
    if (!w || !k.native) return false;
    for (KeyState* ks : {g_last, g_focused}) {
        if (ks && ks->window == w)
            return gtk_im_context_filter_keypress(ks->im, static_cast<GdkEventKey*>(const_cast<void*>(k.native)));
    }
    return false;
}

void discard(View& v) {
    for (KeyState* ks : {g_last, g_focused})
        if (ks && ks->window == v.window()) {
            gtk_im_context_reset(ks->im);
            return;
        }
}

std::uint32_t modifiers(guint state) { return modsOf(state); }

View* keyView() {
    if (View* v = target(g_focused)) return v;
    return target(g_last);
}

}  // namespace pf::gtkkeys
