#include "edit/execseam.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/recfield.h"
#include "edit/selseam.h"



// ---- File commands, saved positions and the status bar ----

void filer_open_text_box(HVIEW) {}
void filer_open_at(HTEXT) {}

// ---- Loading into an open text and saving ----

#include "base/recfield.h"
#include "edit/vsave.h"
#include "host/panel.h"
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

HTEXT file_saveas_dialog(HTEXT request) {
    HTEXT t = request ? rec_gethtext(request, 940484) : nullptr;
    const char* fname = request ? rec_gettext(request, 10732649) : nullptr;
    if (!fname || !*fname) return mac_save_panel(t);
    // The panel proposes the name of the text it is given: a stand-in text carries FNAME.
    HTEXT named = text_new();
    if (!named) return nullptr;
    tobj_setstr(named, TP_NAME, fname);
    HTEXT r = mac_save_panel(named);
    text_free(named);
    return r;
}

HTEXT file_saveas_own(HTEXT t) { return mac_save_panel(t); }

void doc_record_prepare(HTEXT) {}

uint32_t app_option_word() { return g_app_options; }
void app_set_option_word(uint32_t w) { g_app_options = w; }

// ---- String properties and view operations ----
int smart_input_on() { return 0; }
