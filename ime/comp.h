// In-text composition of the built-in input method: typed kana stand in the document itself
// between the view's composition start and start + length; the range is analysed like any
// paragraph (its segments are of kind 4), conversion replaces segments in place, and ending
// the composition fixes the text as one undoable insertion and writes the converted words to
// the conversion history.
//
// Invariant: while a view composes (imestate 1) its text's undo recording is suspended
// (imeundoheld), and the composition range lies inside one paragraph of the text.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct LINEREC;
struct WORDSEG;

// Flags of ime_comp_end.
enum : uint32_t {
    COMP_ABANDON = 0,  // the text stays as typed and composition stops at the caret
    COMP_COMMIT = 1,   // fix the composition
    COMP_FIRST = 2,    // fix only the first converted segment, the rest keeps composing
};

// The conversion history list.
extern const char kImeHistory[];  // "qkcfg://idQKIME.hst"

// Turns the analysis of the view's text on and makes the view the first of its text's views,
// whose composition the analysis reads.
void ime_comp_prepare(HVIEW v);

// The view's composition range (logical start and byte length); 0 when it has none.
int ime_view_composition(HVIEW v, int64_t* start, int64_t* len);
// Starts a composition at the caret (under the text's lock).
void ime_comp_begin(HVIEW v);
// Ends the composition by the COMP_ flags.
void ime_comp_end(HVIEW v, uint32_t flags);
// ime_comp_end with COMP_COMMIT.
void ime_comp_commit(HVIEW v);
// When a composition of nonzero length exists and the caret has left it: commits it, brings
// the text cursor to the caret and, with restart 1, begins a new composition there; 1 when so.
int ime_comp_restart_if_moved(HVIEW v, int restart);
// Replaces the segment's bytes by len bytes at repl (null: deletes them), moving the later
// segments of the paragraph and the composition end by the difference; 1.
int ime_seg_replace(HTEXT t, LINEREC* rec, WORDSEG* seg, const char* repl, int64_t len);
// 1 when the caret stands at the end of the view's last committed conversion (an undo then
// takes its reading back).
int ime_after_commit(HVIEW v);
// 1 when an undo has just taken the view's last committed conversion out again (an undo that
// stopped at the save point leaves it, and its reading must not come back beside it).
int ime_commit_undone(HVIEW v);
// Invalidates the display lines of the caret's paragraph.
void ime_redraw_caret_para(HVIEW v);
// on 1: suspends the text's undo recording for the composition unless already held; 0:
// lowers it unless not held. 1 when it changed, else 0.
int ime_undo_hold(HVIEW v, int on);
// Closes smart input's candidate popup (at once with immediately 1, else after 300 ms); 0
// when there is none.
int qin_popup_close(int immediately);
// Invalidates the display lines of the logical line holding pos, from the display line
// before it to the one before the line's end.
void qin_redraw_line(HVIEW v, int64_t pos);
