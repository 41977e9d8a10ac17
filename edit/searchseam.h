// What the search, outline and web commands ask of subsystems that do not exist yet: the
// input method's paragraph analysis and ruby writer, the property list's
// item history. Each function has the name its own module
// gives it, answers "nothing" and records its call ("name:argument" lines of link_seam_calls,
// edit/selseam.h); when that module defines it, the function here goes.
#pragma once
#include <cstdint>
#include <string>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// The words and readings of the paragraph [from, to) as a new text; null when none.
HTEXT ime_para_analysis(HTEXT t, int64_t from, int64_t to);
// The analysis's readings widened to full-width kana, in place.
void ime_widen_kana(HTEXT analysis);
// Writes the paragraph's bytes with the analysis's readings as ruby into out; 1 when written.
int ime_ruby_write(HTEXT out, const char* para, int64_t len, HTEXT analysis);
// Adds the caret line of a property list to its item's history; 1 when added.
int prop_item_history(HVIEW v);
