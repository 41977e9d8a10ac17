#include "frame/strcmdseam.h"
