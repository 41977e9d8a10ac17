#include "markup/tagseam.h"

#include "base/id.h"
#include "text/textline.h"
#include "text/textstr.h"

// ---- Web pages: the scheme test; no cache and no HTML view ----
uint32_t url_is_web(const void* s) {
    int64_t n = 0;
    const char* p = text_fieldptr(s, &n);
    uint32_t id = id_ofstr(s);
    if (id != 399904 && id != 14396563) return 0;  // "http", "https"
    int64_t k = id == 399904 ? 4 : 5;
    return n >= k + 3 && p[k] == ':' && p[k + 1] == '/' && p[k + 2] == '/' ? id : 0;
}
HTEXT web_cache_file(const char*) { return nullptr; }
int html_link_at_op(HVIEW, uint32_t, int64_t, HTEXT) { return 0; }

