// What the editor asks of the search feature: its overview, outline commands and heading
// blocks, and its search commands. The feature sets these once at start-up (app/roads.cpp),
// before a second thread exists; the editor names none of its functions. An unset road gets the
// answer beside it, that of an editor without searching.
#pragma once
#include <cstdint>

// text_road and text_road_or call a road or give its unset answer.
#include "text/roads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// ---- search commands ----
// Options of a find (SEARCHROADS::find).
enum : uint32_t {
    FINDOPT_HILITE = 1,   // refresh the match highlight first
    FINDOPT_ATCUR = 2,    // the cursor position itself may match
    FINDOPT_QUIET = 4,    // no all-tabs start notice
    FINDOPT_PICKUP = 8,   // the selection becomes the search text
};

// Notices to the frame (WM_CHILDCMD) of searches over all tabs.
enum : uint32_t {
    FRAMECMD_ALLTABS_START = 1154288331,
    FRAMECMD_NEXT_TAB = 32063564,
    FRAMECMD_PREV_TAB = 1154288320,
    FRAMECMD_REPLACED_TAB = 1154288322,
};

// Call flags of a replace (SEARCHROADS::replace_cmd).
enum : uint32_t { REPLCALL_CMD = 1, REPLCALL_NEXTTAB = 2, REPLCALL_SINGLE = 0x100 };

// The comparison object (kind 4372): its commands, texts, flags, counts and line marks.
enum : uint32_t {
    CMP_RUN = 4372,            // command: compare
    CMP_MARK = 198988,         // command: mark the views
    CMP_TEXT1 = 0x2049FAC,     // 33857452
    CMP_TEXT2 = 0x2049FAD,     // 33857453
    CMP_CANCEL = 4205567,      // flag
    CMP_PROGRESS = 438279,     // flag: progress and outcome in the status popup
    CMP_USER = 23,
    CMP_AGREEING = 5766428,    // blocks of matched lines
    CMP_DIFFERING = 519,       // blocks of unmatched lines
    CMP_MARK_DIFFERING = 32287397,
    CMP_MARK_AGREEING = 385172,
};

// The multi-file search's events of WM_ASYNCNOTIFY.
enum : uint32_t {
    GREP_EVENT = 1097076325,      // to the requesting view: start (0, 2, 4), a hit (a text), end (1, 3)
    GREP_COLLECTED = 67398068,    // to the result list: the collecting buffer
    GREP_REFS_SHOWN = 393161,     // sent to a references list once rebuilt
};
// End values posted with GREP_EVENT.
enum : uint32_t { GREP_END = 1, GREP_END_CANCELLED = 3 };

// Text-type setting whose bit 1 folds every false "#if" block when a file opens.
constexpr uint32_t TYPE_FOLD_IF0 = 299812;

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

    // ---- search commands ----
    // The search dialog of the command run on the view with an options record (null: the
    // global conditions); the dialog's result identifier. (0: nothing done)
    int (*command)(HVIEW v, uint32_t cmd, HTEXT options);
    // Find next or previous with the global conditions. (0: not found)
    int (*find)(HVIEW v, uint32_t flags, uint32_t options);
    // Replace or replace all with the global conditions. (0)
    int (*replace_cmd)(HVIEW v, uint32_t call);
    // The sum of all tabs' counts of an all-tabs replace. (0)
    int (*replaced_total)();
    // A dialog placed beside the text's caret. (nothing: it stays where it is)
    void (*place_dialog)(HWND dialog, HTEXT t, uint32_t mode, uint32_t widthkey);
    // The dialog of a kind on a record holding conditions: a new empty text when accepted.
    // (null: cancelled)
    HTEXT (*record_dialog)(HTEXT record, uint32_t mode);

    // The background match count: started (0: no count runs), its result shown in the view
    // (nothing), whether a count runs (0).
    int (*count_start)(HVIEW v, HTEXT cond, HWND result, int options);
    void (*count_show)(HVIEW v, uint32_t msg, int64_t wparam, int64_t lparam);
    int (*count_busy)();

    // Program blocks: a block or overview command on the caret's line (0: not taken), the
    // block word of a text type's language (0: no blocks), whether the caret's line opens a
    // block (0), every false "#if" block folded (nothing).
    int (*block_command)(HVIEW v, uint32_t id);
    uint16_t (*block_word)(uint32_t lang);
    int (*caret_opens_block)(HVIEW v);
    void (*fold_if0_all)(HVIEW v);

    // Document comparison: the other view's caret to the line best corresponding to the
    // view's; 1 when it moved. (0)
    int (*similar_line)(HVIEW v, HVIEW other, int ties);

    // The multi-file search's view events: a search started (nothing), the result list
    // finished (nothing), a running search stopped by Escape (0: none stopped), a hit added
    // (nothing), a collecting buffer's lines taken (nothing), a view's window gone (nothing).
    void (*grep_start)(HVIEW v, uint32_t flags);
    void (*grep_find_refs)(HVIEW v, int cancelled);
    int (*grep_escape_stop)(HVIEW v);
    void (*grep_add_results)(HVIEW v, HTEXT line);
    void (*grep_take_collected)(HVIEW list, HTEXT lines);
    void (*grep_view_gone)(HVIEW v);
};
extern SEARCHROADS search_roads;
