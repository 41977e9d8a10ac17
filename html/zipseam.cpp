#include "html/zipseam.h"

#include "text/tobj.h"

int xml_text_detect(HTEXT) { return 0; }
int xml_pretty(HTEXT) { return 0; }

int frame_decode_loaded(HTEXT t, int) {
    if (!t) return 1;
    tobj_defproc(t, TM_COMMAND, TC_DECODE, 0);
    tobj_defproc(t, TM_COMMAND, TC_EOLREPAIR, 0);
    return 1;
}
