#include "text/tobjseam.h"

#include <cstring>
#include <string>

#include "text/text.h"
#include "text/textline.h"

// ---- Constructors of the object kinds: none of these kinds is built yet ----
