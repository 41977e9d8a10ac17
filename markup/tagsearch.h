// Stepping the caret from one inline tag of a view's text to the next or the previous one.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// The commands that step.
enum : uint32_t {
    TAGSEARCH_NEXT = 788272148,
    TAGSEARCH_PREV = 788274509,
};

// The start of the first tag after pos (back: the last one before it) as the scan pairs the
// tags of the text's style; -1 when there is none or the text has no style.
int64_t tag_find_from(HTEXT t, int64_t pos, int back);
// Moves the view's cursor and caret to the next tag (TAGSEARCH_PREV: the previous one); the
// status line says "見つかりません" when there is none. options is the incremental search's
// option word, which does not change this walk. 1 when the caret moved.
int tag_search(HVIEW v, uint32_t id, uint32_t options);
