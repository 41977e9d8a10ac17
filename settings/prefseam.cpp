#include "settings/prefseam.h"

void frame_board_path_reset() {}
