#include "host/imeseam.h"

#include "base/chr.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/layoutseam.h"
#include "view/lineindentseam.h"

