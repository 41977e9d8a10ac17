#include "ui/propsetseam_a.h"

#include "base/recfield.h"
#include "text/text.h"
#include "ui/proplist.h"

// temporary: built by ui/propmaint.cpp
// Until the maintenance exists the record only becomes the set's current record.
void prop_settings_apply_record(HVIEW, HTEXT record, HTEXT set) {
    if (!record || !set) return;
    HTEXT copy = text_dup(record);
    if (!copy) return;
    rec_sethtext(set, PROP_SET_CURRENT, copy);
    text_free(copy);
}
