// Keyboard input of the hosting views.
#pragma once

// 1 while the system input source is the Japanese kana input. The platform reports no
// input source on Linux: 0.
int mac_ime_kana();
