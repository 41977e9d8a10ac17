#include "handback.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

bool sendHandedBackKey(unsigned long xid, unsigned keyval, unsigned hardwareKeycode) {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* top = display ? gdk_x11_window_lookup_for_display(display, xid) : nullptr;
    if (!top) return false;
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(top));
    e->key.send_event = TRUE;
    e->key.time = GDK_CURRENT_TIME;
    e->key.state = 1u << 25;  // IBus's forward mask
    e->key.keyval = keyval;
    e->key.hardware_keycode = guint16(hardwareKeycode);
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(e);
    gdk_event_free(e);
    return true;
}
