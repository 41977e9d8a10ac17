// Word lists: English words of the spelling list, and adjectives, verbs and katakana words of
// the input method's dictionaries, shown in a dialog that inserts the chosen word; and the
// half-width folding smart input's Japanese word list shares.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The list commands.
enum : uint32_t {
    WL_ENGLISH = 1080079,
    WL_ADJECTIVES = 1409443683,
    WL_VERBS = 1398168261,
    WL_KATAKANA = 39146401,  // and any other command
};

// A new text: the spelling list as it is for WL_ENGLISH, else "word TAB reading" lines of the
// entries of the text's dictionary chain (its learned words left out), sorted by reading.
HTEXT ime_word_list(HTEXT t, uint32_t command);
// Shows the command's list in a dialog and inserts the first field of the chosen line at the
// view's cursor: 1 when a word was inserted.
int ime_word_list_dialog(HVIEW v, uint32_t command);
// Appends the half-width form of the string's first character (two bytes for a kana with its
// voiced or semi-voiced mark); 0 and nothing appended when it has none or the string is empty.
int ime_half_char(HTEXT out, const char* s);
// Appends the first len bytes of s, each character half-width when it has such a form.
void ime_half_text(HTEXT out, const char* s, int64_t len);
