#include "edit/vcmd_undo.h"

#include "edit/vcmd.h"
#include "text/text.h"

// Texts carry no edit lock and no always-writable flag yet: a text may be edited when
// it is not read-only and the view allows it.
int vcmd_can_edit_text(HTEXT t, HVIEW v) { return t && !t->rdonly && vcmd_can_edit_view(v) ? 1 : 0; }
