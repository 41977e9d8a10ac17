#include "text/tobjseam.h"

#include <cstring>
#include <string>

#include "text/text.h"
#include "text/textline.h"

// ---- Constructors of the object kinds: none of these kinds is built yet ----
HTEXT mbx_trash_open() { return nullptr; }
HTEXT filer_obj_new() { return nullptr; }
HTEXT filer2_new() { return nullptr; }
