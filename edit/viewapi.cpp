#include "edit/viewapi.h"

#include <cstring>
#include <string>

#include "edit/clip.h"
#include "edit/zenkaku.h"
#include "markup/synset.h"
#include "markup/heading.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/widthconv.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/linefilter.h"
#include "view/redraw.h"

int view_set_filter(HVIEW v, const void* pattern, uint32_t flags) {
    if (!v) return 0;
    int64_t n = 0;
    const char* p = pattern ? text_fieldptr(pattern, &n) : nullptr;
    const std::string field(p ? p : "", size_t(p ? n : 0));
    const int r = layout_set_line_pattern(v, field.empty() ? nullptr : field.c_str(), flags);
    view_layout_reset(v);
    view_redraw(v);
    return r;
}

int view_settings_dialog(HVIEW v) { return v ? syn_choose_set(v, 0) : 0; }

int view_heading_at(HVIEW v, const char* p, HEADRANGE* range) {
    return v && v->text && p ? outline_heading_at(v->text, p, range) : 0;
}

void view_freeze_once(HVIEW v) {
    if (v) view_lock_redraw(v, VLR_BEGIN | VLR_IDLE);
}

int view_displine_info(HVIEW v, int64_t n, void* out) {
    const DISPLINE* d = v && out && n > 0 ? view_line(v, n, 1) : nullptr;
    if (!d) return 0;
    memcpy(out, d, DISPLINE_SHORT);
    return 1;
}

// The object data is a pointer-sized value, not always a text: only a live text is answered.
HTEXT view_object_text(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || !t->proc || !text_islive(t->procdata)) return nullptr;
    return static_cast<HTEXT>(t->procdata);
}

HTEXT text_selection_copy(HTEXT t) { return text_sel_text(t); }

HTEXT str_to_zenkaku(const void* s) {
    HTEXT in = text_dup(s);
    HTEXT out = in ? text_to_zenkaku(in) : nullptr;
    text_free(in);
    return out;
}

HTEXT str_convert_width(const void* s, HTEXT options, uint32_t code) {
    HTEXT out = text_dup(s);
    if (!out) return nullptr;
    text_convert_width(out, options, code);
    text_rewind(out);
    return out;
}
