// What the item operations call of the filer's commands and panes, until those are built.
#include "mail/filer.h"

// temporary: built by mail/filercmd
HTEXT filer_other_list(FILERWND*) { return nullptr; }
// temporary: built by mail/filerpane
int64_t filer_to_board(FILERWND*, HTEXT) { return 0; }
// temporary: built by mail/filerpane
void filer_context_menu(FILERWND*) {}
// temporary: built by mail/filercmd
int filer_is_mailfolder(FILERWND*) { return 0; }
