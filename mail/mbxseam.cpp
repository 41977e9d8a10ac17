#include "mail/mbxseam.h"

int mbx_schedule(MAILBOX*) { return 0; }
int mbx_handover(MAILBOX*, uint32_t, HTEXT) { return 0; }
int mbx_folder_tree(MAILBOX*, HTEXT, const char*, int) { return 0; }
int mbx_add_subfolders(MAILBOX*) { return 0; }
int mbx_auto_remove(MAILBOX*) { return 0; }
intptr_t mbx_cfg(HTEXT, intptr_t) { return 0; }
int mbx_monthly(MAILBOX*) { return 1; }
int mbx_target_neighbour(HTEXT, const char*) { return 0; }
