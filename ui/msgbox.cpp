#include "ui/msgbox.h"

#include <cstdarg>

#include "host/modal.h"
#include "text/format.h"
#include "text/text.h"

namespace {
std::vector<std::string>* g_capture = nullptr;

int show(uint32_t flags, const char* fmt, va_list ap) {
    HTEXT t = text_vformatf(fmt, ap);
    const char* s = t ? text_cstr(t) : "";
    int r;
    if (g_capture) {
        g_capture->push_back(s);
        r = (flags & MB_SETMASK) == MB_OK ? IDYES : IDCANCEL;
    } else {
        r = mac_message_box(s, flags, nullptr);
    }
    if (t) text_free(t);
    return r;
}
}  // namespace

std::vector<std::string>* msgbox_capture(std::vector<std::string>* shown) {
    std::vector<std::string>* old = g_capture;
    g_capture = shown;
    return old;
}

void msgbox_ok(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    show(MB_OK, fmt, ap);
    va_end(ap);
}

int msgbox(uint32_t flags, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = show(flags, fmt, ap);
    va_end(ap);
    return r;
}

int msgbox_yesno(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = show(MB_YESNOCANCEL, fmt, ap);
    va_end(ap);
    return r;
}

int msgbox_yesno_no(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = show(MB_YESNOCANCEL | MB_DEFNO, fmt, ap);
    va_end(ap);
    return r;
}
