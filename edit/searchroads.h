// What the editor asks of the search feature: its overview, its outline commands and its
// heading blocks. The feature registers its answers once at start-up (app/roads.cpp), before a
// second thread exists; the editor names none of its functions. Unset, each gets the answer given
// beside it: that of an editor without the search feature.
#pragma once
#include <cstdint>

// text_road and text_road_or call a road or give its unset answer.
#include "text/roads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

struct SEARCHROADS {
    // ---- overview and outline ----
    // The outline pane's command router on a list or a document view: 1 when it took the
    // command. (0: not taken)
    int (*outline_command)(HVIEW v, uint32_t id);
    // The document view's side of the pane's ruby input (OL_RUBY_NOTIFY): 1 when inserted. (0)
    int (*ruby_notify)(HVIEW doc, HTEXT rec);
    // A change of the view's text told to its overview: physical place, length and the change
    // notice's phase. (nothing)
    void (*overview_text_change)(HVIEW v, int64_t phys, int64_t len, int phase);
    // Typing s, or deleting n bytes, inside one identical match of the overview edits all of
    // them: 1 when it did. (0: the edit goes on as usual)
    int (*overview_bulk_edit)(HVIEW v, const char* s, int64_t n);
    // Whether the line at the logical position opens a program block of the text's block words.
    // (0)
    int (*row_opens_block)(HTEXT t, int64_t pos);
    // Heading blocks: the bounds of the block at the cursor or of the list's block selection
    // (0: none), the cursor to the next heading (0: stays), the level of every heading shifted by
    // delta (0: unchanged).
    int (*block_bounds)(HTEXT t, HVIEW list, int64_t* start, int64_t* end);
    int (*next_heading)(HTEXT t);
    int (*shift_levels)(HTEXT t, int delta);
};
extern SEARCHROADS search_roads;
