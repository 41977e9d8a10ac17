#include "macro/vmseam.h"

#include "macro/prog.h"
#include "text/text.h"
#include "ui/window.h"
#include "view/dizaro.h"

const char* vmseam_view_get_str(HVIEW, uint32_t) { return nullptr; }
int vmseam_view_set_info_str(HVIEW, uint32_t, const void*) { return 0; }
int64_t vmseam_vcmd_do(HVIEW, uint32_t, intptr_t) { return 0; }
int64_t vmseam_vcmd_info_text(HVIEW, uint32_t, intptr_t) { return 0; }
HTEXT vmseam_view_keymap(HVIEW) { return nullptr; }

int vmseam_caret_row(HVIEW) { return 0; }
void vmseam_caret_set_row(HVIEW, int) {}
int vmseam_view_line_shown(HVIEW, int64_t) { return 0; }
void vmseam_selwalk_add(HVIEW, int) {}

PCMODULE* cc_compile(HTEXT text, int) {
    std::string name = prog_text_name(text);
    win_trace("%sをコンパイルできません: コンパイラがありません\n", name.c_str());
    return nullptr;
}
