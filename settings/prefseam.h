// What the preferences call in the frame layer, which is not built yet. Each function has
// the name the settings Parts give it and does nothing; the frame layer replaces them.
#pragma once

// Drops the cached path of the board file so that its next use reads the path afresh.
// Nothing is cached yet: nothing done.
void frame_board_path_reset();
