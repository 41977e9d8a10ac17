// What an HTML view does with its links and form fields: TAB and Enter step between them, a
// link's address is shown, opened or inserted, a typed field's value is edited in its dialog.
#pragma once
#include <cstdint>

#include "draw/htmlview.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Operations on links and fields.
enum : uint32_t {
    HLO_HOVER = 822226503,  // show the address in the status popup
    HLO_SHOW = 893379,
    HLO_OUTPUT = 912440,    // append it to the frame's output pane
    HLO_INSERT = 9272,      // into the result text
    HLO_RESOLVED = 432622308,
    HLO_OPEN = 822222048,   // view event 27876: open it
    HLO_TYPED = 399648,
};

// 1 when the text holds an "<input" of kind text.
int html_has_text_input(HTEXT t);
// Form fields (inputs of a kind but hidden, textarea, select, "</form>") and those typed into.
int html_is_form_field(const char* p);
int html_is_typed_field(const char* p);
// The opening "a" tag that holds the position p of t (the last one on p's line before p that no
// "</a>" follows), or null.
const char* html_anchor_at(HTEXT t, const char* p);
// The "src" (img, frame) or "href" (link) value of the tag at p and its length, or null.
const char* html_tag_source(const char* p, int64_t* len);
// Does the operation with the link or source at the logical position (-1: the cursor); 1 when
// there was one.
int html_link_op(HVIEW v, uint32_t op, int64_t pos, HTEXT out);
// 1 when the view's HTML option is on: TAB and Enter step between its fields and links.
int html_view_on(HVIEW v);
// Enter on a form field or link, TAB and Shift+TAB between fields and links (key message 256 or
// 260); 1 when the key was taken.
int html_link_step(HVIEW v, uint32_t msg, int key);
// Activates the form field or link at the logical position; 1 when something was found.
int html_activate(HVIEW v, uint32_t op, int64_t pos);
// The HTML view's operations (links at the cursor, typed text in fields, mouse); 1 when handled.
int64_t html_form_op(HVIEW v, uint32_t op, int64_t arg);
// Edits the value of the field whose tag is at tag (in t) in the "input" dialog, starting with
// the typed string; 1.
int html_form_edit(HTEXT t, const char* tag, const char* typed);
// Runs the one-field dialog of a form field; 1 when it ended with OK.
int html_field_dialog(HWND dialog);
