// Overview commands (start, rebuild, options, collapse and expand, close) and the bulk edit of
// identical matches: typing or deleting inside one occurrence edits all of them.
#pragma once
#include <cstdint>

#include "view/ovw.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct OVWSTATE;

// Runs one overview command on the caret line p; -1 when the id is none of them.
int ovw_overview_command(HVIEW v, uint32_t id, const char* p);

OVWSTATE* ovw_new_keyword(HVIEW v, int from_cond);
void ovw_keyword_from_cond(HVIEW v, OVWSTATE* o, HTEXT cond);
void ovw_set_option(uint32_t id);
int blk_context(HVIEW v, const char* line, int expand);

// ---- Bulk edit ----
int ovw_bulk_edit(HVIEW v, const char* s, int64_t n);
// Kinds of ovw_on_text_change: 0 insertion, 1 deletion; others are ignored. The kind of a change
// notice's phase (0 after an insertion, 3 after a deletion).
inline int ovw_change_kind(int phase) { return phase == 0 ? 0 : phase == 3 ? 1 : 2; }
void ovw_on_text_change(HVIEW v, int64_t phys, int64_t len, int kind);
int ovw_keyword_remove(HVIEW v, int64_t pos);
