// Backup generations: no archive can be made yet, so every text goes without one.
#include "text/bk.h"

#include "text/text.h"
#include "text/undo.h"

int bk_open(HTEXT, int) { return 0; }

int bk_write(HTEXT, const char*, int) { return 0; }

// The undo side of a save. The floor is the log cursor, not the log's end: after an
// undo the saved content is the state at the cursor, and the redo tail lies beyond it.
void bk_on_save(HTEXT t) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u || !u->log) return;
    u->mergekind = 0;
    u->savefloor = text_getcur(u->log);
    u->asavemark = text_len(u->log);
    u->state &= ~UNDO_NOFLOOR;
}
