// The view filter (narrowing): only the text lines that satisfy a condition are laid out and
// shown; the text is not changed. A condition is a text (its words searched in every line), a
// word record (paragraphs whose word analysis holds that word), a list-mark id (list lines
// whose mark bits carry one flag) or a matcher built from search conditions. While a filter is
// active a one-line bar ("YXPANE", control id 30000) at the top of the view names it and offers a
// menu. The line decisions themselves are the layout's (view/linefilter.h); it also searches
// every line for the view's compiled narrowing pattern (tagDIZARO::filterpat, with the flags
// compiled into it), so a line is shown only when it passes both.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;
typedef tagWND* HDC;

// Flags of vcmd_set_filter (the rest are the search flags of a text filter).
enum : uint32_t {
    VFF_NOCASE = 0x100,         // the ordinary plain search
    VFF_WORDS = 0x800,          // word filter: the condition is a space-separated word list
    VFF_HEADINGS = 0x8000,      // heading filter: headings with child headings
    VFF_TYPED = 0x900,          // typed into a list: word filter and plain search
    VFF_WORDREC = 0x4000000,    // the condition points to a FILTERWORD
    VFF_LISTMARK = 0x8000000,   // the condition is a list-mark id (cast to a pointer)
};

// View events of the filter.
enum : uint32_t {
    VEV_FILTER_CHANGING = 378499620,  // sent with 0 before a filter is applied
    VEV_FILTER = 378499590,           // after: 1 when a shown line exists, else 0
};

// The run-time option that forces the compact bar (at the right, as in vertical views).
extern int filterbar_compact;

// The list-mark ids of mail lists.
enum : uint32_t {
    LISTMARK_NEW = 1138091,
    LISTMARK_ATTACHED = 10499636,
    LISTMARK_SENT = 41204236,
    LISTMARK_TASK = 41245895,
    LISTMARK_MARKED = 1456606919,
};

// The filter bar window.
enum : uint32_t {
    FILTERBAR_ID = 30000,
    FILTERBAR_STYLE = 0x10000,
};

// The view property that sets the filter, and the usage id whose fresh filters start at the top.
enum : uint32_t {
    VPROP_FILTER = 378499590,
    VIEWUSAGE_TOPFILTER = 292037,
};

// A word record: the caller's record is copied whole; the filter reads the word's logical
// position in the view's text and its byte length.
struct FILTERWORD {
    int64_t pos;
    uint8_t len;
    uint8_t kind;
    uint16_t flags;
    uint32_t extra;
};
static_assert(sizeof(FILTERWORD) == 16, "a word record is 16 bytes");

// The condition text, or null when no filter is active.
HTEXT vcmd_filter(HVIEW v);
// 1 while a narrowing pattern (tagDIZARO::filterpat) is set.
int vcmd_narrowed(HVIEW v);
// Installs a filter (see the flags above); otherwise condition is a text or string whose first
// field is the text to filter by and flags are its search flags. A null condition with flags 0
// only removes the filter. Views that cannot be filtered (diary, field mode, preview) only clear.
// Answers vcmd_filter_apply's result.
int vcmd_set_filter(HVIEW v, const void* condition, uint32_t flags);
// 0 when no filter was active; otherwise drops it, lays out again and answers vcmd_filter_apply.
int vcmd_clear_filter(HVIEW v);
// vcmd_filter_apply at the caret's offset.
int vcmd_filter_reapply(HVIEW v);
// Deletes the condition's last character; an emptied condition (or a list-mark filter) removes
// the filter. 1 when it changed something.
int vcmd_filter_backspace(HVIEW v);
// Drops the filter and installs a matcher built from the search conditions, when one is built.
int vcmd_filter_by_search(HVIEW v, HTEXT conds);
// Frees the filter state and destroys the bar; no relayout.
void vcmd_filter_drop(HVIEW v);
// Frees everything the filter and the line filters own, for a view that goes away (its bar
// window goes with the view's window).
void vcmd_filter_free(HVIEW v);
// Lays the view out again under its filter and places the caret near offset. 1 when a filter is
// active and a shown line exists (outline lists: whenever a filter is active), else 0.
int vcmd_filter_apply(HVIEW v, int64_t offset);
// 1 when typed characters of this view go into a filter.
int vcmd_filter_typing(HVIEW v);
// A typed string into the filter: appended to an active condition, else a new word filter.
int vcmd_filter_type(HVIEW v, const char* s);
// Space in an active word filter: a space appended and the filter re-applied; 1 when taken.
int vcmd_filter_space(HVIEW v);
// The saved caret offset of the active filter, -1 when none.
int64_t vcmd_filter_saved_offset(HVIEW v);

// Removes the filter of the text's first view and puts its cursor back where it was when the
// filter was set (flags bit 1: the caret follows). 1 when a filter was removed.
int ovw_clear_filter(HTEXT t, int flags);

// ---- The filter bar ----
// Creates or places the bar (force: place it even when its size is unchanged) and repaints it;
// nothing when no filter is active or the view wants no bar.
void filterbar_update(HVIEW v, int force);
void filterbar_refresh(HVIEW v);
// Paints the bar into dc, or with measure only answers its content width (px); 0 without filter.
int32_t filterbar_paint(HVIEW v, HDC dc, int measure);
// The bar's popup menu: "FILTER" asks for a new condition, "CLOSE" removes the filter. Answers
// the command chosen, 0 when none.
uint32_t filterbar_menu(HVIEW v);
void filterbar_destroy(HVIEW v);
// The bar window of the view, or null.
HWND filterbar_window(HVIEW v);
// The description the bar shows after its "-" (internal code).
int filterbar_text(HVIEW v, char* out, int size);
