#include "edit/execseam.h"

int frame_command(HVIEW, uint32_t) { return 0; }

int64_t outline_viewop(HVIEW, uint32_t, int64_t) { return 0; }
int outline_list_command(HVIEW, uint32_t) { return 0; }
int ovw_fold_key(HVIEW, int) { return 0; }
int ovw_block_command(HVIEW, uint32_t) { return 0; }
int ovw_clear_filter(HTEXT, int) { return 0; }

int64_t html_form_op(HVIEW, uint32_t, int64_t) { return 0; }
int html_form_key(HVIEW, uint32_t, int) { return 0; }
int snip_tab_expand(HVIEW) { return 0; }
int md_command(HVIEW, uint32_t) { return 0; }

int vcmd_filter_typing(HVIEW) { return 0; }
HTEXT vcmd_filter(HVIEW) { return nullptr; }
int vcmd_narrowed(HVIEW) { return 0; }

int prop_edit_item(HVIEW, uint32_t) { return 0; }
int prop_item_keeps_right(HVIEW) { return 0; }
void vcmd_statusbar_click(HVIEW) {}
void view_hover_tip(HVIEW) {}
