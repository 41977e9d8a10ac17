#include "text/reload.h"

#include "text/load.h"
#include "text/text.h"

int text_reload_flagged(HTEXT t) {
    if (!t || !t->reloadflag) return 0;
    t->reloadflag = 0;
    return text_reload(t);
}
