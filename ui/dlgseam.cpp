#include "ui/dlgseam.h"

#include <cstring>

#include "host/focus.h"
#include "host/geom.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/framecmd.h"
#include "ui/framenew.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewseam.h"
#include "view/viewwnd.h"

const char DLG_VERUP_PAGE[] = "https://vorevovo.example/update";
const char APP_NAME[] = "vorevovo";
const char APP_VERSION[] = "0.1.0";
const char APP_BUILD_DATE[] = __DATE__;

