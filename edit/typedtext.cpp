#include "edit/typedtext.h"

#include <cstring>

#include "base/recfield.h"
#include "edit/caret.h"
#include "edit/execseam.h"
#include "edit/selseam.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "host/key.h"
#include "text/search.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/viewseam.h"

namespace {

enum : uint32_t {
    PROP_EDIT_ITEM = 32660609,
    SEARCH_FILTER = 378499590,
    FORM_USAGE = 890575,
    FILTER_TYPED = 0x900,
    FIND_FORWARD = 0x100,
    FIND_AGAIN_TOP = 0x400100,
};

constexpr const char* kWideSpace = "\x81\x40";

// Typed text that narrows a list: the search, the list jump or the filter condition.
void narrow_by(HVIEW v, const char* s) {
    HTEXT t = v->text;
    if (v->inputmodebits) {
        HTEXT work = text_new();
        if (!work) return;
        rec_settext(work, uint32_t(VIEWOP_INSERT_TYPED), s);
        search_cmd(v, SEARCH_FILTER, work);
        text_free(work);
    } else if (v->listbits & 3) {
        vcmd_begin(v);
        int64_t at = caret_offset(v);
        if (!text_search(t, s, FIND_FORWARD) && !text_search(t, s, FIND_AGAIN_TOP) && at >= 0) text_setcur(t, at);
        caret_sync(v);
        vcmd_end(v, 0);
    } else if (HTEXT f = vcmd_filter(v)) {
        text_gotoend(f);
        text_insert(f, s, 0);
        vcmd_filter_reapply(v);
    } else {
        vcmd_set_filter(v, s, FILTER_TYPED);
    }
}

}  // namespace

int64_t vcmd_viewop_typed(HVIEW v, uint32_t op, const char* s) {
    if (!v || !v->text || !s) return 0;
    bool ime = op == uint32_t(VIEWOP_INSERT_IME);
    if (uint32_t(v->kind) == VIEWKIND_PROPLIST && v->propitem) {
        // A typed blank opens the item for editing; other text has no place in the list.
        if (s[0] == ' ' || strcmp(s, kWideSpace) == 0) prop_edit_item(v, PROP_EDIT_ITEM);
        return 0;
    }
    if (vcmd_filter_typing(v) && !(v->formkind == FORM_USAGE && strcmp(s, " ") == 0 && !vcmd_filter(v))) {
        narrow_by(v, s);
        return 0;
    }
    if (ime && md_typed_text(v, s)) return 0;
    if (ime) {
        if (uint16_t word = text_input_conv_word(v->text)) {
            HTEXT work = text_new();
            if (!work) return 0;
            text_insert(work, s, 0);
            text_conv_input(work, nullptr, word);
            vcmd_insert_typed(v, text_cstr(work), VIT_NOPAD);
            text_free(work);
            return 0;
        }
    }
    vcmd_insert_typed(v, s, ime ? VIT_NOPAD | VIT_IME : 0);
    return 0;
}
