// The display settings of a view: its view style, a settings record of the view kind.
//
// A view keeps its own copy of its view style from the first use until the next reset; a
// settings override, when present, stands in for it and is never cached. Single settings
// are read with fixed answers for plain-display and special views, and with the fallback to
// the text type of the view's text in ordinary editor views. Measures are decimals with at
// most two decimals and an optional unit letter, "C" character widths or "L" line heights,
// read in tenths.
#pragma once
#include <cstdint>

#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flags of style_view_setx.
enum : int {
    STYLEVIEW_RECORDONLY = 1,  // only record the choice
    STYLEVIEW_QUIET = 2,       // load, but neither re-apply nor notify
};

// The built-in records of the view kind.
extern const RECID style_view_control_id;  // "コントロール"
extern const RECID style_view_form_id;

// ---- Reading ----

// The view's display settings, owned by the view (neither free nor keep them beyond the next
// reset); null without a view or when no record can be had.
HTEXT style_view_settings(HVIEW view);
int32_t style_view_int(HVIEW view, uint32_t key);
// Ten times a one-decimal value.
int32_t style_view_fixed(HVIEW view, uint32_t key);
// Heap copy (free it) of a string setting, or null.
char* style_view_str(HVIEW view, uint32_t key);
int32_t style_view_measure(HVIEW view, uint32_t key);
int32_t style_measure_of(HVIEW view, HTEXT record, uint32_t key);
// 1 when the setting's first field is not empty and ends in an ASCII letter.
int style_view_has_unit(HVIEW view, uint32_t key);
// 1 for an ordinary editor view whose role code is neither CR (13) nor "." (46): such a view
// falls back to its text's type for what its view style lacks.
int style_view_uses_type(HVIEW view);
int32_t style_view_type_int(HVIEW view, uint32_t key);
// A pointer into the record (not a copy); null when missing. Valid until the record changes.
const char* style_view_type_str(HVIEW view, uint32_t key);
// [-]n[.dd][C|L] in tenths; a unit counts only right after the number and with a view. 0 for
// null. The result is clamped to the 32-bit range.
int32_t style_parse_measure(const char* s, HVIEW view);

// ---- The view's copy ----

// Drops the cached settings (an override stays), clears the display-state byte and the
// renderer's pairing flag.
void style_view_reset(HVIEW view);
// style_view_reset, then the view keeps a copy of the name text in place of the one it held.
void style_view_reset_keep(HVIEW view, const void* name);
// Loads the record of the current settings again, as a fresh copy.
void style_view_reload(HVIEW view);
// What the view record owns here, released with the view: the settings copy and the name.
void style_view_free(HVIEW view);
// A copy, from the view-kind set, of the record the view uses (caller frees).
HTEXT style_view_record_of(HTEXT set, HVIEW view);
// A copy of the record from the view-kind set as the view sees it; the standard record for
// an unknown ID (caller frees).
HTEXT style_view_load(HVIEW view, const RECID* id);
// Chooses the view style (STYLEVIEW_ flags). Without flags: the view is re-applied and told,
// and the answer of the last message to its window is returned. 2 for a null view with
// STYLEVIEW_QUIET, 0 for a null view otherwise, 1 when the flags stop early.
intptr_t style_view_setx(HVIEW view, const RECID* id, int flags);
intptr_t style_view_set(HVIEW view, const RECID* id);

// ---- Dialogs ----

// The settings dialog on the view's current view style; its result.
intptr_t style_view_dialog(HVIEW view);
// The list of all view styles: 0 without a choice; the dialog's result with flag 0x100; 0
// with flag 4; else the chosen style is applied and 1.
intptr_t style_view_list_dialog(HVIEW view, int flags);

// ---- Factory values ----

void style_view_defaults(HTEXT record);
void style_view_init(HTEXT record, int ignored);
// The heading and paragraph values; with colors set only the two colours of that group.
void style_head_defaults(HTEXT record, int colors);
void style_view_control(HTEXT record);
// Turns the display marks and decorations off.
void style_view_plain(HTEXT record);

// ---- The program-wide built-in copies ----

// A copy (caller frees) of the control style, with 388670567 = 1 when it lacks the key;
// null when the view-kind set has no record.
HTEXT style_view_control_copy();
// A copy (caller frees) of the form style.
HTEXT style_view_form();
// Releases both cached records; the next use loads them again.
void style_view_drop_builtin();
