#include "frame/editframeseam.h"

#include <cstdlib>

#include "frame/editframe.h"
#include "frame/framelist.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "frame/textcode.h"
#include "text/text.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "view/dizaro.h"


