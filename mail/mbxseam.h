// Mail-store entries of later packages (maintenance by age). Each does the least that is
// true today.
#pragma once
#include <cstdint>

struct MAILBOX;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Maintenance by age moves nothing: every month counts as done.
int mbx_monthly(MAILBOX* box);
// The walk over old month files deletes nothing and answers 0 (a test may stand in for it).
int mbx_age_walk(HTEXT mbx, uint32_t options, const uint32_t* last);
void mbx_age_walk_standin(int (*walk)(HTEXT, uint32_t, const uint32_t*));
