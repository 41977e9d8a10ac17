#include "edit/execseam.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/recfield.h"
#include "edit/selseam.h"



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

