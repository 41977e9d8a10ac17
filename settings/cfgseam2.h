// What settings sets and colour themes call in modules that are not built yet: the
// embedded styles of a view, the display settings of a view, the dialog defaults of an
// item description, and the factory records of the kinds whose presets come later. Each
// function has the name its own module gives it and answers what is true today (nothing
// of that kind exists: null, 0, nothing done); its module replaces it.
#pragma once
#include <cstdint>

#include "base/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// ---- Embedded styles of a view (settings: embedded styles) ----
// The embedded style ID of a kind: {2012226455, 657221548, 34864832, kind}.
constexpr uint32_t CFG_EMBEDDED_A = 2012226455u, CFG_EMBEDDED_B = 657221548u, CFG_EMBEDDED_C = 34864832u;
// The kind when id is an embedded style ID (first three words equal), else 0 (also for null).
uint32_t cfg_embedded_index(const RECID* id);
// Writes the embedded style ID of the kind into out; returns out.
RECID* cfg_embedded_id(RECID* out, uint32_t kind);
// The embedded ID of the set's kind when the set was opened for a view; null (no view
// keeps a style-choice record yet).
RECID* cfg_embedded_id_set(HTEXT set, RECID* out);
// New record holding the set's embedded style for its view; null (none exists yet).
HTEXT cfg_embedded_rec(HTEXT set);
// 1 when the record is an embedded style, stored into its view; 0 (none exists yet).
int cfg_embed_save(HTEXT set, HTEXT record);

// ---- Display settings of a view (markup: view display settings) ----
// The view's display-settings record, owned by the view; null (not built yet).
HTEXT style_view_settings(HVIEW view);

// ---- Property-list dialogs (window layer) ----
// With flag 4 writes the description's default values into the record without a dialog.
// Nothing is written yet: 0.
int prop_dialog_flags(HTEXT rec, HWND owner, const void* items, int flags);

// ---- Factory records of kinds built later: each appends nothing and answers 0 ----
int preset_text_types(HTEXT set, HTEXT list);
int preset_view_styles(HTEXT set, HTEXT list);
int preset_para_styles(HTEXT set, HTEXT list);
int preset_print_layouts(HTEXT set, HTEXT list);
int syn_factory_sets(HTEXT set, HTEXT list);
