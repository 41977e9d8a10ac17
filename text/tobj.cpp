#include "text/tobj.h"

#include "text/text.h"

// Native procedures are called; macro procedures and the default procedure come
// with the macro engine and the object layer, and answer nothing until then.
intptr_t tobj_send(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (!t) return 0;
    if (t->objkind == 1 && t->proc) return t->proc(t, msg, wparam, lparam);
    return 0;
}

intptr_t tobj_defproc(HTEXT, uint32_t, uint64_t, intptr_t) { return 0; }

#include <cstdlib>
#include <cstring>

#include "text/textstr.h"

int tobj_setstr(HTEXT t, uint32_t id, const void* str) {
    if (!t || id != TP_FILENAME) return 0;
    int64_t n = 0;
    const char* p = str ? text_fieldptr(str, &n) : nullptr;
    char* name = nullptr;
    if (p && n > 0) {
        name = static_cast<char*>(malloc(size_t(n) + 1));
        if (!name) return 0;
        memcpy(name, p, size_t(n));
        name[n] = 0;
    }
    text_freenames(t);
    t->filename = name;
    t->hasname = name ? 1 : 0;
    return 1;
}
