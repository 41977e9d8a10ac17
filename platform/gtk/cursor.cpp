#include "platform/gtk/cursor.h"

#include "platform/backend.h"

namespace pf::gtkcursor {
namespace {

GdkCursor* cursorOf(GdkDisplay* d, CursorKind k) {
    // Made once per kind and kept, like the platform's shared cursors.
    static GdkCursor* made[3] = {nullptr, nullptr, nullptr};
    static const char* const names[3] = {"default", "text", "vertical-text"};
    int i = int(k);
    if (!made[i]) made[i] = gdk_cursor_new_from_name(d, names[i]);
    if (!made[i]) made[i] = gdk_cursor_new_from_name(d, "default");
    return made[i];
}

gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
    auto* v = static_cast<View*>(data);
    const auto& rects = v->cursorRects();
    if (rects.empty() || !e->window) return FALSE;
    Point p = v->impl->fromDevice(Point{e->x, e->y});
    GdkCursor* c = nullptr;  // outside every rectangle: the parent's cursor
    for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
        const Rect& r = it->rect;
        if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h) {
            c = cursorOf(gdk_window_get_display(e->window), it->kind);
            break;
        }
    }
    if (gdk_window_get_cursor(e->window) != c) gdk_window_set_cursor(e->window, c);
    return FALSE;  // others may follow the pointer too
}

}  // namespace

void attach(View& v, GtkWidget* layout) {
    gtk_widget_add_events(layout, GDK_POINTER_MOTION_MASK);
    g_signal_connect(layout, "motion-notify-event", G_CALLBACK(onMotion), &v);
}

}  // namespace pf::gtkcursor
