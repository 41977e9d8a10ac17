#include "frame/frametitleseam.h"

const char* app_stored_launch_line() { return ""; }
