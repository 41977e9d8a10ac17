#include "ui/propseam.h"

#include "base/recfield.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "view/dizaro.h"


const char* prop_item_msgid(HVIEW, const char*) { return nullptr; }
int prop_apply_level(HTEXT, HTEXT, HTEXT, int) { return 0; }
HTEXT cfg_section_record(HTEXT, uint32_t, int) { return nullptr; }

HVIEW prop_target_view(HVIEW dialog) {
    if (!dialog || !dialog->datarec || !text_islive(dialog->datarec)) return nullptr;
    return static_cast<HVIEW>(tobj_getptr(dialog->datarec, CFGSET_VIEW));
}

int filer_folder_id(const char*, RECID*) { return 0; }

