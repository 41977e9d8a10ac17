#include "draw/drawseam.h"
