#include "markup/tagbytes.h"

#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/text.h"

uint32_t tagb::packn(const char* p, int64_t n) {
    if (!p || n <= 0) return 0;
    char b[16];
    int64_t k = 0;
    while (k < n && k < 15 && (alnum(p + k) || p[k] == '_')) {
        b[k] = p[k];
        k++;
    }
    b[k] = 0;
    // A name cut short by the buffer is too long to pack.
    if (k == 15 && k < n && alnum(p + k)) return 0;
    return id_pack(b);
}

std::string tagb::recvalue(tagTEXT* rec, uint32_t id) {
    int64_t n = 0;
    const char* p = rec ? rec_getraw(rec, id, &n) : nullptr;
    return p && n > 0 ? std::string(p, static_cast<size_t>(n)) : std::string();
}

const char* tagb::filename(const tagTEXT* t) { return t && t->hasname && t->filename && *t->filename ? t->filename : nullptr; }

tagTEXT* tagb::joined(const tagTEXT* t, const char* name) {
    const char* f = filename(t);
    if (!f || !name) return nullptr;
    HTEXT r = text_newstr(f);
    if (r) path_join(r, name);
    return r;
}
