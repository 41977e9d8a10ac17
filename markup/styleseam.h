// What the text types, view display settings and settings dialogs call in modules that are
// not built yet: the preferences list's hook, the index dialog and the
// window layer's clearing of a view's own display values. Each function has the name its own
// module gives it and answers what is true today; its module replaces it.
#pragma once
#include <cstdint>

#include "base/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;
struct FRAMEINFO;

// ---- The preferences dialog (settings) ----
// The hook of the preferences list, also the class callback of the environment kind: 1 for the
// notices it handles. Not built yet: it handles nothing.
int64_t cfg_env_item_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* record);
// Edits a long text preference through the frame layer (list: the property list whose current
// item holds it, or null); 1 when the text changed. Not built yet: unchanged.
int cfg_env_edit_text(uint32_t key, HWND window, HVIEW list);

// ---- Frame layer ----
// The index dialog: 1 when the user chose an entry, whose text is then the request's 292108.
// Not built yet: cancelled.
int frame_index_dialog(FRAMEINFO* info, HVIEW view, HTEXT request);

// ---- Views (window layer) ----
// Removes the view's own values of twelve display keys from its style-choice record, so that
// the values of its view style apply.
void view_clear_overrides(HVIEW view);
