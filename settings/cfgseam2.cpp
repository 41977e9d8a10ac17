#include "settings/cfgseam2.h"

// ---- Embedded styles of a view ----
// The identifier arithmetic is the embedded-styles module's own and stands as it will.
uint32_t cfg_embedded_index(const RECID* id) {
    if (!id || id->a != CFG_EMBEDDED_A || id->b != CFG_EMBEDDED_B || id->c != CFG_EMBEDDED_C) return 0;
    return id->d;
}

RECID* cfg_embedded_id(RECID* out, uint32_t kind) {
    if (out) *out = {CFG_EMBEDDED_A, CFG_EMBEDDED_B, CFG_EMBEDDED_C, kind};
    return out;
}

RECID* cfg_embedded_id_set(HTEXT, RECID*) { return nullptr; }
HTEXT cfg_embedded_rec(HTEXT) { return nullptr; }
int cfg_embed_save(HTEXT, HTEXT) { return 0; }

// ---- Display settings of a view ----
HTEXT style_view_settings(HVIEW) { return nullptr; }

// ---- Property-list dialogs ----
int prop_dialog_flags(HTEXT, HWND, const void*, int) { return 0; }

// ---- Factory records of kinds built later ----
int preset_text_types(HTEXT, HTEXT) { return 0; }
int preset_view_styles(HTEXT, HTEXT) { return 0; }
int preset_para_styles(HTEXT, HTEXT) { return 0; }
int preset_print_layouts(HTEXT, HTEXT) { return 0; }
int syn_factory_sets(HTEXT, HTEXT) { return 0; }
