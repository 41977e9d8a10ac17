#include "platform/gtk/mouse.h"

#include <cmath>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/gtk/keys.h"

namespace pf::gtkmouse {
namespace {

struct LastPress {
    int button = -1, count = 0;
    double x = 0, y = 0;
    guint32 time = 0;
};
LastPress g_last;

int buttonOf(guint b) { return b == 1 ? 0 : b == 3 ? 1 : 2; }

MouseEvent eventOf(View& v, double x, double y, guint state, guint32 time) {
    MouseEvent e;
    e.locationInWindow = v.convertToWindow(v.impl->fromDevice(Point{x, y}));
    e.modifierFlags = gtkkeys::modifiers(state);
    e.timestamp = time / 1000.0;
    e.window = v.window();
    return e;
}

void settings(int* time, int* distance) {
    *time = 400;
    *distance = 5;
    if (GtkSettings* s = gtk_settings_get_default())
        g_object_get(s, "gtk-double-click-time", time, "gtk-double-click-distance", distance, nullptr);
}

gboolean onButton(GtkWidget*, GdkEventButton* e, gpointer data) {
    auto* v = static_cast<View*>(data);
    // GDK's own double and triple presses come after a plain press that was counted already.
    if (e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS) return TRUE;
    MouseEvent m = eventOf(*v, e->x, e->y, e->state, e->time);
    m.button = buttonOf(e->button);
    if (e->type == GDK_BUTTON_PRESS) {
        int t = 0, d = 0;
        settings(&t, &d);
        m.clickCount = clickCount(m.button, e->x_root, e->y_root, e->time, t, d);
        if (m.button == 0)
            v->mouseDown(m);
        else if (m.button == 1)
            v->rightMouseDown(m);
    } else if (e->type == GDK_BUTTON_RELEASE) {
        m.clickCount = g_last.count > 0 ? g_last.count : 1;
        if (m.button == 0)
            v->mouseUp(m);
        else if (m.button == 1)
            v->rightMouseUp(m);
    }
    return TRUE;
}

// A move without a button goes to the application's mouse-moved monitor, in screen coordinates.
void monitorMove(View& v, GdkEventMotion* e) {
    GdkDisplay* d = gdk_display_get_default();
    GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
    if (!m && d) m = gdk_display_get_monitor(d, 0);
    if (!m) return;
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    Rect main{double(g.x), double(g.y), double(g.width), double(g.height)};
    AppEvent a;
    a.kind = AppEvent::MouseMoved;
    a.screenLocation = {e->x_root - main.x, main.y + main.h - e->y_root};
    a.timestamp = e->time / 1000.0;
    a.window = v.window();
    detail::deliverEvent(a);
}

gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
    auto* v = static_cast<View*>(data);
    if (!(e->state & GDK_BUTTON1_MASK)) {
        monitorMove(*v, e);
        return TRUE;  // once, for the innermost view; the cursor's handler has run before
    }
    v->mouseDragged(eventOf(*v, e->x, e->y, e->state, e->time));
    return FALSE;
}

gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
    auto* v = static_cast<View*>(data);
    ScrollEvent s;
    s.modifierFlags = gtkkeys::modifiers(e->state);
    // GDK counts downwards and rightwards as positive; the platform the other way round.
    switch (e->direction) {
    case GDK_SCROLL_UP: s.deltaY = 1; break;
    case GDK_SCROLL_DOWN: s.deltaY = -1; break;
    case GDK_SCROLL_LEFT: s.deltaX = 1; break;
    case GDK_SCROLL_RIGHT: s.deltaX = -1; break;
    case GDK_SCROLL_SMOOTH:
        s.deltaX = -e->delta_x;
        s.deltaY = -e->delta_y;
        if (s.deltaX == 0 && s.deltaY == 0) return TRUE;  // the end of a touchpad scroll
        break;
    default: return TRUE;
    }
    v->scrollWheel(s);
    return TRUE;
}

// The previous scale of the pinch under way, per widget; a gesture is one widget's at a time.
double g_pinchScale = 1;

gboolean onEvent(GtkWidget*, GdkEvent* e, gpointer data) {
    if (e->type != GDK_TOUCHPAD_PINCH) return FALSE;
    const GdkEventTouchpadPinch& p = e->touchpad_pinch;
    if (const double m = pinchStep(GdkTouchpadGesturePhase(p.phase), p.scale, &g_pinchScale))
        static_cast<View*>(data)->magnify(m);
    return TRUE;
}

}  // namespace

double pinchStep(GdkTouchpadGesturePhase phase, double scale, double* last) {
    if (phase == GDK_TOUCHPAD_GESTURE_PHASE_BEGIN || *last <= 0) *last = 1;
    if (phase != GDK_TOUCHPAD_GESTURE_PHASE_UPDATE || scale <= 0) return 0;
    // The host counts a step when the size changed by a whole percent: smaller changes add up.
    const double m = scale / *last - 1;
    if (int((m + 1) * 100) == 100) return 0;
    *last = scale;
    return m;
}

int clickCount(int button, double x, double y, guint32 time, int doubleTime, int doubleDistance) {
    bool near = button == g_last.button && g_last.count > 0 && guint32(time - g_last.time) <= guint32(doubleTime) &&
                std::fabs(x - g_last.x) <= doubleDistance && std::fabs(y - g_last.y) <= doubleDistance;
    g_last.count = near ? g_last.count + 1 : 1;
    g_last.button = button;
    g_last.x = x;
    g_last.y = y;
    g_last.time = time;
    return g_last.count;
}

void attach(View& v, GtkWidget* layout) {
    gtk_widget_add_events(layout, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON_MOTION_MASK |
                                      GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                                      GDK_TOUCHPAD_GESTURE_MASK);
    g_signal_connect(layout, "button-press-event", G_CALLBACK(onButton), &v);
    g_signal_connect(layout, "button-release-event", G_CALLBACK(onButton), &v);
    g_signal_connect(layout, "motion-notify-event", G_CALLBACK(onMotion), &v);
    g_signal_connect(layout, "scroll-event", G_CALLBACK(onScroll), &v);
    // Touchpad pinches come where the server has them (XInput 2.4, Wayland).
    g_signal_connect(layout, "event", G_CALLBACK(onEvent), &v);
}

}  // namespace pf::gtkmouse
