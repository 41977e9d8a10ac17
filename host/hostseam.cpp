#include "host/hostseam.h"

#include "host/geom.h"
#include "host/wnd.h"

