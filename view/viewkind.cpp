#include "view/viewkind.h"

#include "view/dizaro.h"

namespace {
VIEWTEXTKINDPROC g_textkind = nullptr;
}

void view_set_text_kind_proc(VIEWTEXTKINDPROC proc) { g_textkind = proc; }
int view_text_kind(HTEXT t) { return t && g_textkind ? g_textkind(t) : 0; }

int view_is_editor_view(HVIEW v) { return v && v->kind == 0 && v->hostkind == 0 ? 1 : 0; }

int view_is_special(HVIEW v) {
    if (!v) return 0;
    uint32_t kind = uint32_t(v->kind);
    if (view_text_kind(v->text) == 21) return kind == 15775116 ? 1 : 0;
    bool printing = v->printdc || v->printjob;
    return kind && !printing && kind != 27644236 && kind != 257044003 && kind != 1345636102 ? 1 : 0;
}

int view_is_form_kind(HVIEW v) {
    if (!v) return 0;
    return v->formkind == 890575 || v->formkind == 890824 || v->formkind == 32917302 ? 1 : 0;
}
