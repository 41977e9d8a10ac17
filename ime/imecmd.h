// Composition commands of the built-in input method: converting, moving between and resizing
// segments, kana forms, committing and cancelling, keeping the composition in step with
// typing (romaji to kana, typed symbols to their preferred form), and the companions that
// restore the keys as typed or take the last reading back after an undo.
#pragma once
#include <cstdint>

// The commands (IMECMD_) and the IMECU_ flags, which the editor names too.
#include "view/imeroads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct LINEREC;
struct LINEANA;
struct WORDSEG;

// Module-wide state of the one composition (UI thread).
extern HTEXT ime_typed;       // keys typed in the current composition
extern HTEXT ime_lastread;    // the last composition's text when converted or committed
extern HTEXT ime_kanakeys;    // keyboard characters of kana keys
extern int ime_rubymode;      // the composition converts with ruby
extern int64_t ime_inputstart;  // caret when the current run of typed input began

// Runs an input-method command in the converting or composing state; 1 when handled.
int ime_command(HVIEW v, uint32_t id);
// Converting: the candidate window of the segment at the caret; composing: converts.
void ime_convert(HVIEW v, uint32_t mode);
// Keeps the composition in step with typing (IMECU_ flags); with IMECU_FINISH 1 when the
// composition is not empty, else 0.
int ime_compose_update(HVIEW v, uint32_t flags);
// Converted segments back to their readings (converting), or the composition dropped.
int ime_back_to_reading(HVIEW v);
// After a caret placement: commits a composition the caret left; 1 when it did.
int ime_leave_check(HVIEW v);
// Replaces a non-empty composition by the keys as typed; 1 when done.
int ime_restore_typed(HVIEW v);
// Takes the last reading (or s) back as a converted composition at the caret; 1 when done.
int ime_reinput_last(HVIEW v);
int ime_reinput(HVIEW v, const char* s, int64_t len);
// Clears and analyses again the caret's paragraph; its line record.
LINEREC* ime_reanalyse_caret_para(HVIEW v);
// After a cancel: a text unmodified before the composition becomes unmodified again.
void ime_unmark_clean(HVIEW v);
// Replaces the segment's text by its reading (hiragana unless written form); 1 when it had one.
int ime_segment_to_reading(HVIEW v, LINEREC* rec, WORDSEG* seg);
// Moves the candidate list's cursor to the n-th visible line and ends the loop with -1; 0 when
// there is no such line.
int ime_choose_visible(HVIEW cand, int n);
// Records the chosen candidate line in the view's saved copy of the segment.
void ime_note_choice(HVIEW v, const WORDSEG* seg, const char* line);
// Equal leading bytes of the first fields of a and b.
int ime_common_prefix(const char* a, const char* b);
// Removes the first ruby annotation of a candidate's written form in place; s.
char* ime_strip_ruby(char* s);
// Moves a segment boundary (LEFTS, RIGHTS) or takes the segment back to its reading (LEFTA,
// RIGHTA); 1 when done.
int ime_resize_segment(HVIEW v, uint32_t cmd);
// Appends the half-width form of the hiragana and "ー" at s (len bytes, 0 to the line end),
// stopping at any other character; the bytes appended.
int64_t ime_reading_tohalf(HTEXT out, const char* s, int64_t len);
// Appends the segment's reading, half-width kana widened (katakana for mode 515233).
int64_t ime_reading_text(HTEXT out, LINEANA* a, const WORDSEG* seg, uint32_t mode);
