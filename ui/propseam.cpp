#include "ui/propseam.h"

#include "settings/cfgset.h"
#include "text/text.h"
#include "text/tobj.h"
#include "view/dizaro.h"

HTEXT prop_choice_list(HVIEW, const char*) { return nullptr; }
int prop_choice_current(HVIEW, HTEXT, const char*) { return 0; }
HTEXT prop_item_settings(HVIEW, const char*) { return nullptr; }
int prop_apply_level(HTEXT, HTEXT, HTEXT, int) { return 0; }

HVIEW prop_target_view(HVIEW dialog) {
    if (!dialog || !dialog->datarec || !text_islive(dialog->datarec)) return nullptr;
    return static_cast<HVIEW>(tobj_getptr(dialog->datarec, CFGSET_VIEW));
}
