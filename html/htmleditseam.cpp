// temporary: built by html/snip (snip_find_tag, snip_expand, snip_in_braces) until its bodies
// are merged; the tag finder answers as the snippet module's does, expansion expands nothing.
#include "html/html.h"
#include "html/htmleditseam.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"

int64_t snip_find_tag(HTEXT t, int64_t at) {
    if (!t || at < 0 || at > text_len(t)) return -1;
    const char* b = text_cstr(t);
    if (b[at] == '<') return at;
    for (int64_t p = text_bol(t, at); p < at; p++) {
        if (b[p] != '<') continue;
        const int n = html_tag_len(b + p);
        if (n > 0 && p + n > at) return p;
    }
    return -1;
}

int snip_expand(HVIEW, HTEXT, int) { return 0; }
int snip_in_braces(HVIEW) { return 0; }
