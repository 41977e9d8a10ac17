#include "frame/framecmd.h"

#include "frame/frameauto.h"

int frame_command(HVIEW v, uint32_t id) {
    if (!v) return 0;
    switch (id) {
    case FCMD_RESTORE_AUTOSAVE:
        // Taken even when nothing was restored: no other handler knows the command.
        frame_restore_autosave(v);
        return 1;
    default: return 0;
    }
}
