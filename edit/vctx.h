// The context menu of a view, the function-key bar, view command specifications and small
// executor helpers: the clipped range of a text line, the style-choice record and the saving of
// a document-embedded style.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Rewrites the bar of a function-key bar view for the modifiers held (1 Shift, 2 Control or
// Option, 3 both, else 0); nothing when that set is already shown, unless force, which always
// shows set 0.
void vcmd_fkey_bar(HVIEW v, int force);

// Runs a command specification: ".A" or ".A.B" (packed names), a command name, or link-tag
// attributes (each attribute but NAME a command, its value the argument). Answers 1 when the
// specification was read, 0 for null or empty.
int vcmd_run_spec(HVIEW v, const char* spec);

// The text line (with its line break) that holds the logical position, clipped to the view's
// edit range, into range[0] and range[1]; answers the end. A null view or text gives 0, 0.
int64_t vcmd_line_range(HVIEW v, int64_t* range, int64_t pos);

struct tagTEXT;
typedef tagTEXT* HTEXT;
// The context menu text of the view (the caller frees it), null when the view has none. A menu
// or list view has none and shows the guide of the caret's line instead.
HTEXT vcmd_kind_menu(HVIEW v);
// Its base menu, before the view kind's additions.
HTEXT vcmd_context_menu(HVIEW v);

// The view's style-choice record (the view owns it); null for a null view.
HTEXT vcmd_style_record(HVIEW v);
// Lets the view's text-type set store the text type into the document when the document embeds
// its style, then applies the text type again and reloads the view.
void vcmd_style_embed_save(HVIEW v);
