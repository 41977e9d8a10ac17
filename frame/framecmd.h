// Commands an editor frame runs for the view that has the focus, tried by the view's command
// executor before the commands of its own kinds. UI thread only.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Frame commands by packed identifier.
enum : uint32_t {
    FCMD_RESTORE_AUTOSAVE = 122766964,  // restore the document from its auto-save copy
};

// Runs the command for the view: 1 when handled, 0 for a command the frame does not take (the
// caller then tries the next handler).
int frame_command(HVIEW v, uint32_t id);
