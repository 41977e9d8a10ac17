#include "html/zipseam.h"

int xml_text_detect(HTEXT) { return 0; }
int xml_pretty(HTEXT) { return 0; }
