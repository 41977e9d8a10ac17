// What the smart status bars ask of the view commands before they are built.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The on/off state of a command in the view: 0 none, 1 off, 2 on. No command states yet:
// 0 (no check-box icon).
int vcmd_toggle_state(HVIEW v, uint32_t command);
