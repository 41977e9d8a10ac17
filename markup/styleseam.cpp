#include "markup/styleseam.h"

#include "base/recfield.h"
#include "view/dizaro.h"

