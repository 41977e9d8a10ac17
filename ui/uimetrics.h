// Sizes of the user interface in device pixels.
#pragma once

// Half the interface font size in whole device pixels: the UI base size (win_ui_size,
// twips) at the screen's horizontal resolution; tenths, when asked, gets the tenth of a
// pixel. Without a desktop window the size in whole points.
int win_ui_size_px(int* tenths = nullptr);
