// Typed input: one entry puts what a key press or an input method produced into a view's text at
// the caret, inside a command bracket, and the editability tests around it. The selection may be
// replaced, HTML special characters escaped, free caret space padded, characters overwritten by
// their display widths, hex bytes edited by nibbles, and the input repeated on every selected line
// in multi-line input mode.
#pragma once
#include <cstdint>

#include "edit/vcmdunit.h"  // VCMD_DEWD and VCMD_DEL_WORD_BACK

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

// Bits of the view's input flags (tagDIZARO::inputflags). Overwrite mode is the view's overwrite
// bit, multi-line input mode its mlinput bit.
enum : uint16_t {
    INF_LOCKED = 0x8,     // edits refused unless the edit override is set
    INF_APPLYING = 0x20,  // multi-line input is being applied
};

// Flags of vcmd_insert_typed.
enum : int {
    VIT_NOPAD = 1,  // no space filling; the changed lines are repainted at once
    VIT_IME = 2,    // committed by an input method: none of the own input method's steps
};

// Operations that multi-line input repeats besides typed text and input-method commits (BS is
// VCMD_BS; DEWD and the backward word deletion are edit/vcmdunit.h's).
enum : uint32_t {
    MLOP_DEL_WORD_NOSYMS = 251355964,  // deletes forward to the word boundary, symbols not words
    VCMD_DELETE = 250829861,
    VCMD_CLEAR = 5605254,  // the command that deletes a selection
};

// The global options typed input reads: typed input over a selection (three bits: 0 replaces a
// selection made by a selecting move, 4 and 6 always, the rest never) and keeping the other views
// of a text in step with the caret.
struct TYPEDOPTS {
    uint8_t oversel;
    uint8_t keepinstep;
};
extern TYPEDOPTS typed_opts;

// Inserts the NUL-terminated string (internal code) at the caret; VIT_ flags.
void vcmd_insert_typed(HVIEW v, const char* s, int flags);

// Text cursor to the offset and the caret to it; 0 beyond the text end (nothing moves).
int caret_set_textpos(HVIEW v, int64_t offset);
// caret_set_textpos inside a redraw freeze, then the caret line is centred.
int caret_jump_to(HVIEW v, int64_t offset);

// 1 when the text may be edited (through the view, when one is given, which must allow it and
// not be read-only).
int vcmd_can_edit_text(HTEXT t, HVIEW v);
// The view-level part of vcmd_can_edit_view: 0 refuses, non-zero allows (t: the view is asked
// for as the target of an edit).
int view_edit_permit(HVIEW v, int t);
// 0 in outline display on a heading row (height 1) unless the temporary outline-input bit is set.
int caret_line_typable(HVIEW v);
// 1 when typing at the caret is possible; a record-field view gets its missing field line made.
int vcmd_can_type_here(HVIEW v);
// 1 when typed input replaces the selection.
int sel_replaces_on_input(HVIEW v);
// Deletes the selection through the CLEAR command; the text cursor returns to its start. Nothing
// without a selection.
void sel_delete(HVIEW v);
// The other plain views of the text in the same frame follow the caret (flag 1: only end their
// selections, and whatever the option says).
void caret_follow_views(HVIEW v, int64_t offset, int flags);

// 1 when the operation is to be repeated on every selected line; the caret x and the text
// length are recorded then.
int vcmd_multi_begin(HVIEW v, uint32_t op);
// Repeats the operation (typed text s, BS, DELETE or a delete command) on each selected line.
void vcmd_multi_apply(HVIEW v, uint32_t op, const char* s);
// Spaces from the caret up to the desired x; 1 when some were inserted.
int caret_pad_to_x(HVIEW v);
// Writes s over the characters at the cursor by their display widths.
void vcmd_overwrite_str(HVIEW v, const char* s);
// Record-field views: the space after the field name's colon (both: two spaces) becomes a TAB.
int rec_field_tab(HVIEW v, int both);
