// Mail-store entries of later packages (the folder box and its worker, message access, the
// filer window, maintenance by age, folder order). Each does the least that is true today.
#pragma once
#include <cstdint>

struct MAILBOX;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Boxes other than mail folders are listed by a worker that is not built: they stay empty.
int mbx_schedule(MAILBOX* box);
int mbx_handover(MAILBOX* box, uint32_t event, HTEXT text);
int mbx_folder_tree(MAILBOX* box, HTEXT job, const char* pattern, int level);
int mbx_add_subfolders(MAILBOX* box);
int mbx_auto_remove(MAILBOX* box);
intptr_t mbx_cfg(HTEXT mbx, intptr_t arg);
// Maintenance by age moves nothing: every month counts as done.
int mbx_monthly(MAILBOX* box);
int mbx_target_neighbour(HTEXT mbx, const char* line);
