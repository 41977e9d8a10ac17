#include "frame/frametitleseam.h"

const OVWSTATE* view_overview_state(HVIEW) { return nullptr; }

const char* app_stored_launch_line() { return ""; }
