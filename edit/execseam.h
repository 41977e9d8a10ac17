// What the command executor, the view operations and the key-down handling ask of subsystems
// that do not exist yet (frames, outline and overview, HTML forms, Markdown, filters, property
// lists, status panes). Each function has the name its own module gives it and answers "not
// taken" (0) or does nothing; when that module defines it, the function here goes.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// ---- Frames ----
// A frame command run for the view; no frames take commands yet: 0.
int frame_command(HVIEW v, uint32_t id);

// ---- Outline, overview and folding ----
int64_t outline_viewop(HVIEW v, uint32_t op, int64_t arg);
int outline_list_command(HVIEW v, uint32_t id);
int ovw_fold_key(HVIEW v, int key);
int ovw_block_command(HVIEW v, uint32_t id);
int ovw_clear_filter(HTEXT t, int flags);

// ---- HTML forms, snippets and Markdown ----
int64_t html_form_op(HVIEW v, uint32_t op, int64_t arg);
int html_form_key(HVIEW v, uint32_t msg, int key);
int snip_tab_expand(HVIEW v);
int md_command(HVIEW v, uint32_t id);

// ---- Filters and narrowing ----
// 1 while typed text goes into the view's filter; no filters exist yet: 0.
int vcmd_filter_typing(HVIEW v);
// The view's filter condition text; none: null.
HTEXT vcmd_filter(HVIEW v);
// 1 while a pattern narrowing is active; none yet: 0.
int vcmd_narrowed(HVIEW v);

// ---- Property lists, status panes, hover tips ----
int prop_edit_item(HVIEW v, uint32_t cmd);
int prop_item_keeps_right(HVIEW v);
void vcmd_statusbar_click(HVIEW v);
// Shows the hover tip of the pointer position; no tips yet: nothing.
void view_hover_tip(HVIEW v);
