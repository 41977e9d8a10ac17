#include "markup/rtableseam.h"

#include "text/text.h"
#include "view/dizaro.h"

int64_t view_last_edit(HVIEW v) { return v && v->text ? text_getcur(v->text) : 0; }
