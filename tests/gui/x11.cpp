#include "x11.h"

#include <X11/Xlib.h>
#include <unistd.h>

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

int bindCharacters(const std::u32string& chars) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return -1;
    int lo = 0, hi = 0, per = 0;
    XDisplayKeycodes(d, &lo, &hi);
    KeySym* map = XGetKeyboardMapping(d, KeyCode(lo), hi - lo + 1, &per);
    if (!map || per < 1) {
        if (map) XFree(map);
        XCloseDisplay(d);
        return -1;
    }
    auto has = [&](KeySym ks) {
        for (int i = 0; i < (hi - lo + 1) * per; i++)
            if (map[i] == ks) return true;
        return false;
    };
    int missing = 0, bound = 0, code = lo;
    for (char32_t ch : chars) {
        // Latin-1 keysyms are the code points themselves; the rest are 0x1000000 above them.
        const KeySym ks = ch < 0x100 ? KeySym(ch) : KeySym(0x1000000 | ch);
        if (has(ks)) continue;
        for (; code <= hi; code++) {
            bool empty = true;
            for (int i = 0; i < per; i++) empty &= map[(code - lo) * per + i] == NoSymbol;
            if (empty) break;
        }
        if (code > hi) {
            missing++;
            continue;
        }
        KeySym syms[2] = {ks, ks};
        XChangeKeyboardMapping(d, code, 2, syms, 1);
        for (int i = 0; i < per; i++) map[(code - lo) * per + i] = i < 2 ? ks : NoSymbol;
        bound++;
    }
    XFree(map);
    XSync(d, False);
    XCloseDisplay(d);
    // A client reads the new keymap when it is told of the change: give it a moment.
    if (bound) usleep(500 * 1000);
    return missing;
}
