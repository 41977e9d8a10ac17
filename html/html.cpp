#include "html/html.h"

#include <cstring>

#include "base/code.h"
#include "base/id.h"

