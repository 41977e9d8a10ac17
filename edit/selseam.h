// What the selection and the caret stops ask of the executor routines and the HTML layer before
// those exist. Each function has the name its own module gives it and does the least that is
// true today; when that module defines it, the function here goes.
#pragma once
#include <cstdint>

#include "edit/caretsearch.h"  // vcmd_search_range_forget
#include "edit/filter.h"    // vcmd_set_filter, vcmd_filter_reapply
#include "edit/vcmdunit.h"  // sel_fold_end_before, vcmd_unit_len
#include "edit/vctx.h"      // vcmd_run_spec
#include "html/htmltag.h"   // html_tag_is
#include "markup/tagunit.h"  // tag_unit_length
#include "markup/textex.h"  // tag_tex_cmdlen

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Window layer ----
struct tagWND;
typedef tagWND* HWND;
// Stores a 16-byte scroll-bar record of the window (kind 1 or 2); the window layer does not draw
// bars yet, so the record is only kept for mac_get_mark_rect.
void mac_set_mark_rect(HWND w, int kind, const void* rec, int redraw);
// The record last stored for the window and kind; 0 when none.
int mac_get_mark_rect(HWND w, int kind, void* rec);

// ---- Outline ----
#include "search/olpane.h"  // outline_find_docview

// ---- Typed input and typed text (edit/typed.cpp, edit/typedtext.cpp) ----
struct tagTEXT;
typedef tagTEXT* HTEXT;
// The text's input-conversion word (four 4-bit class fields); no text carries one yet: 0.
uint16_t text_input_conv_word(HTEXT t);
// Converts the work text's characters in place by the conversion word; nothing yet.
void text_conv_input(HTEXT work, void* unused, uint16_t word);

// ---- Executor routines: markup lookups and link targets (edit/vcmdunit.cpp) ----
// Later subsystems answer "none" here, so an editing unit is one character and no colour value
// is; the link targets record their calls ("name:argument" lines), and a web address opens in the
// browser.
int vcmd_parent_command(HVIEW v, uint32_t id);
int link_open_url(const char* url);
void link_seam_note(const char* name, const char* arg);
const char* link_seam_calls();
void link_seam_clear();
