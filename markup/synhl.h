// The search-match highlight of a view: the pattern the view's highlight rule colours, its
// mode (off, on, across line ends), refreshed from the global search conditions. In filter
// mode the same pattern decides which lines the layout shows.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flags of the highlight (the search flags; SYNHL_SAME is never stored).
enum : uint32_t {
    SYNHL_NOCASE = 0x100,
    SYNHL_LINEBREAKS = 0x1000,  // "\n" in a plain string matches a line break
    SYNHL_SAME = 0x100000,      // ignored when comparing and storing
    SYNHL_REGEX = 0x1000000,
    SYNHL_MARKWORD = 0x4000000,  // the paragraph's word segments equal to the marked word
};

// Sets the highlight string (null: off) with its flags; 1 when it changed, 0 when there
// was nothing to do.
int syn_set_highlight(HVIEW v, const char* s, uint32_t flags);
// The same with the kind it stands for: a kind other than a plain search text (292108) or an
// index word (15775116) is the tag kind the matches must lie in, which the outline pane's copy
// keeps too.
int view_set_highlight(HVIEW v, const char* pattern, uint32_t kind, uint32_t flags);
// Takes the highlight from the global search conditions (on), or switches it off; nothing
// for a view without a highlight rule.
void syn_update_highlight(HVIEW v, int on);
// The match of the view's highlight that covers the logical position, as the painter colours it
// on that position's line: 1 with its start and length (either may be null), 0 when none.
int allmatch_hit(HVIEW v, int64_t pos, int64_t* start, int64_t* len);
// Frees the highlight string, expression and pattern.
void syn_highlight_free(HVIEW v);
// Every built row loses its runs (its states stay), so rows are coloured again when painted.
void syn_clear_runs(HVIEW v);
