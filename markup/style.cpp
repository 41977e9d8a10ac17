#include "markup/style.h"

#include "search/outline.h"
#include "text/text.h"

// No style is compiled yet; the text-type record is a text and is released as one.
void style_detach(HTEXT t) {
    if (!t) return;
    outline_free_patterns(t);
    HTEXT type = t->texttype;
    t->texttype = nullptr;
    text_free(type);
}
