// Overview commands (start, rebuild, options, collapse and expand, close) and the bulk edit of
// identical matches: typing or deleting inside one occurrence edits all of them.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct OVWSTATE;

enum : uint32_t {
    OVW_CMD_CLOSE_BACK = 7167,
    OVW_CMD_CLOSE = 0x7AB917F,
    OVW_CMD_FROM_CARET = 0x7AB9C30,
    OVW_CMD_COLLAPSE = 0x7AB87B6,  // BDVCUR
    OVW_CMD_EXPAND = 0x7ABD1EB,
    OVW_CMD_REBUILD = 3574596,
    OVW_CMD_OPT_HEADING = 0x7AB9EB8,
    OVW_CMD_OPT_SPLIT1 = 0x7ABB500,
    OVW_CMD_OPT_SPLIT2 = 0x7ABB788,
    OVW_CMD_OPT_SPLIT3 = 0x7ABB78B,
    OVW_CMD_OPT_WHOLE = 0x7ABC6B6,
    OVW_CMD_OPENING = 0x7ABC3BE,
    OVW_CMD_RUBY = 0x7ABD101,
    OVW_CMD_TALK = 0x7ABDC7B,
    OVW_CMD_STRINGS = 0x7ABD892,
    OVW_CMD_KEYWORD_DLG = 0x7ABD624,
    OVW_CMD_FROM_COND = 0x44CCCBC6,
    OVW_CMD_RUBY_EDIT = 867121,
    OVW_CMD_KW_REMOVE = 0x7ABD74C,
};

// Runs one overview command on the caret line p; -1 when the id is none of them.
int ovw_overview_command(HVIEW v, uint32_t id, const char* p);

OVWSTATE* ovw_new_keyword(HVIEW v, int from_cond);
void ovw_keyword_from_cond(HVIEW v, OVWSTATE* o, HTEXT cond);
void ovw_set_option(uint32_t id);
int blk_context(HVIEW v, const char* line, int expand);

// ---- Bulk edit ----
// Timer 140: arms the bulk edit of the view's overview; 1 when it did (the view then sends its
// modified-state event).
int ovw_bulk_arm(HVIEW v);
int ovw_bulk_edit(HVIEW v, const char* s, int64_t n);
// Kinds of ovw_on_text_change: 0 insertion, 1 deletion; others are ignored. The kind of a change
// notice's phase (0 after an insertion, 3 after a deletion).
inline int ovw_change_kind(int phase) { return phase == 0 ? 0 : phase == 3 ? 1 : 2; }
void ovw_on_text_change(HVIEW v, int64_t phys, int64_t len, int kind);
const uint64_t* ovw_keyword_at(HVIEW v, int64_t pos);
int ovw_keyword_remove(HVIEW v, int64_t pos);
// 1 while the view's overview holds identical matches that are not armed yet: edits are refused.
int ovw_refuses_edit(HVIEW v);
