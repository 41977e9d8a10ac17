#include "markup/htmlroads.h"

HTMLROADS html_roads{};
