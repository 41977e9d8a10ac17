#include "edit/execseam.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/recfield.h"
#include "edit/selseam.h"


int snip_tab_expand(HVIEW) { return 0; }
int md_command(HVIEW, uint32_t id) {
    link_seam_note("md_command", std::to_string(id).c_str());
    return 0;
}

// ---- Loading into an open text and saving ----

#include "base/recfield.h"
#include "edit/vsave.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "view/dizaro.h"

void frame_refresh_file_attrs(HVIEW v) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return;
    int prot = t->filename && vsave_file_readonly(t->filename);
    vsave_set_write_protected(t, prot);
    if (prot) v->readonly = 1;
}

namespace {
uint32_t g_app_options = 0;
}

void doc_record_prepare(HTEXT) {}

uint32_t app_option_word() { return g_app_options; }
void app_set_option_word(uint32_t w) { g_app_options = w; }

// ---- String properties and view operations ----
int smart_input_on() { return 0; }
