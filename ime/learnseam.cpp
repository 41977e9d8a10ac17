// Learning a paragraph's words into the text's own dictionary is not built yet: nothing is
// learned and the paragraph stays segmented (state 1).
#include "ime/tdic.h"

int tdic_learn_para(HTEXT, HTEXT, LINEREC*, int) { return 0; }
int tdic_load_history(HTEXT) { return 0; }
