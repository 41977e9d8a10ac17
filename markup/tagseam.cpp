#include "markup/tagseam.h"

#include "base/id.h"
#include "text/textline.h"
#include "text/textstr.h"
