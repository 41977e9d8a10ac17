#include "frame/mailroads.h"

MAILROADS mail_roads;
