// temporary: built by html/snip (snip_find_tag); answers like the snippet module's tag finder.
#include "html/tagdlgseam.h"

#include "html/html.h"
#include "text/text.h"
#include "text/textline.h"

const char* snip_find_tag(HTEXT t, const char* at) {
    if (!t || !at) return nullptr;
    if (*at == '<') return at;
    const char* p = text_bolptr(t, at);
    for (; p && p < at; p++) {
        if (*p != '<') continue;
        const int n = html_tag_len(p);
        if (n > 0 && p + n > at) return p;
    }
    return nullptr;
}
