#include "text/tobjprot.h"

// Protected documents are not built yet: no text reads as having a header line here, and
// no password is set (0: nothing was done).
int tobj_headerver(HTEXT) { return 0; }

int tobj_isprotected(HTEXT) { return 0; }

int tobj_setpassword(HTEXT) { return 0; }
