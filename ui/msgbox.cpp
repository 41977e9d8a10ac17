#include "ui/msgbox.h"

#include <cstdarg>

#include "text/format.h"
#include "text/text.h"
#include "ui/window.h"

void msgbox_ok(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    HTEXT t = text_vformatf(fmt, ap);
    va_end(ap);
    if (!t) return;
    win_trace("%s\n", text_cstr(t));
    text_free(t);
}
