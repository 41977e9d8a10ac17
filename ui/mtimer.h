// The main timer window "YXMAINTIMER" and its periodic application work.
#pragma once

// Registers "YXMAINTIMER", creates the hidden main timer window once and starts its
// timers. Until the window layer's periodic work exists it creates nothing, and
// win_mtimer_window stays null.
void mtimer_start();
