#include "markup/styleseam.h"

#include "base/recfield.h"
#include "view/dizaro.h"

int frame_index_dialog(FRAMEINFO*, HVIEW, HTEXT) { return 0; }
