// The Explorer panes: the frame Explorer (one outline list left of the whole frame, control
// 30026, leading to the texts of all tabs) and the tab Explorer (left inside one tab, control
// 30203, on the tab's own document); the Explorer's operation menu with its display options,
// filter and filter history (history list 1157325524: filter text, TAB, flags; newest first).
#pragma once
#include <cstdint>
#include <string>

struct EDITFRAME;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

enum : int { ID_FRAME_EXPLORER = 30026, ID_TAB_EXPLORER = 30203 };
// Flags of frame_explorer_toggle.
enum : int64_t { FEX_OPEN_ONLY = 1, FEX_BUTTONS = 0x100 };
enum : int { FEX_TIMER = 105, FEX_TIMER_MS = 1000 };
// The view kind of index-and-outline lists and the history list.
constexpr uint32_t EXPLORER_KIND = 15775116;
constexpr uint32_t FILTER_HISTORY = 1157325524;
// Menu commands.
enum : uint32_t {
    EXM_FILTER = 378499590,
    EXM_UNFILTER = 378499596,
    EXM_COPY_INDEX = 584651862,
    EXM_REPLACE = 1115826305,
    EXM_HISTORY = 376679259,  // + 0 to 9
    EXM_OPT1 = 5766428,       // option 0x1
    EXM_OPT4 = 525388,        // 0x4
    EXM_OPT10 = 379768,       // 0x10
    EXM_OPT40 = 515017,       // 0x40, marked when clear
};

// Opens, focuses or closes the frame Explorer (FEX_ flags).
void frame_explorer_toggle(EDITFRAME* frame, int64_t flags);
void frame_explorer_setup(EDITFRAME* frame);
int64_t frame_explorer_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// Opens the tab Explorer of the tab holding view (flags 1: the view's parent is the tab; else
// the frame's active tab), focuses it, or closes it when focused; the Explorer, or null.
HVIEW tab_explorer_toggle(EDITFRAME* frame, HVIEW view, int flags);
int64_t tab_explorer_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// The operation menu of a list (doc may be null); the command chosen, 0 none.
uint32_t explorer_menu(HVIEW list, HVIEW doc);
// Copies the list's option word to the document view and stores it in its style record.
void explorer_copy_options(HVIEW doc, HVIEW list);
// The tab window whose current view shows text, or null.
HWND frame_find_text_tab(EDITFRAME* frame, HTEXT text);
// Puts the condition's search text and flags at the top of the filter history and saves it.
void filter_history_add(HTEXT cond);
// The menu text of up to 10 history lines ("--\n" first), empty without history.
std::string explorer_history_menu();
