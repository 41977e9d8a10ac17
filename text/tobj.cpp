#include "text/tobj.h"

#include "text/text.h"

// Native procedures are called; macro procedures and the default procedure come
// with the macro engine and the object layer, and answer nothing until then.
intptr_t tobj_send(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (!t) return 0;
    if (t->objkind == 1 && t->proc) return t->proc(t, msg, wparam, lparam);
    return 0;
}
