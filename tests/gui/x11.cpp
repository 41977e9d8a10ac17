#include "x11.h"

#include <X11/Xlib.h>

bool sendDeleteWindow(unsigned long xid) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xid;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    Status ok = XSendEvent(d, xid, False, NoEventMask, &ev);
    XSync(d, False);
    XCloseDisplay(d);
    return ok != 0;
}
