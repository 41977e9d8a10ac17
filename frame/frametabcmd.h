// The frame commands on the current tab and its view: closing the tab (and what follows when the
// last one goes), quitting, saving or closing every frame, side panes and focus moves inside a
// tab, the jump-back stack and the commands handed on to the view. The frame procedure offers
// every command the linked views and the application commands did not take. UI thread only.
#pragma once
#include <cstdint>

struct EDITFRAME;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : uint32_t {
    FTC_CLOSE_TAB = 793202995,          // close the current tab
    FTC_CLOSE_TAB_DISCARD = 793204183,  // the same without keeping changes
    FTC_CLOSE_ASKED = 22540080,         // argument: answer 2 when the tab closed
    FTC_QUIT_DISCARD = 820712,          // quit, asking whether to discard changes
    FTC_QUIT_SAVE = 202278565,          // quit, asking whether to save first
    FTC_QUIT_NOW = 29545638,            // close every editor frame without questions
    FTC_LAST_TAB_KEY = 1211103436,      // system setting "TABEND": what closing the last tab does
};

// What closing a frame's last tab does (the two low bits of FTC_LAST_TAB_KEY).
enum : int { LASTTAB_CLOSE = 0, LASTTAB_ASK = 1, LASTTAB_NEW = 2, LASTTAB_ASK2 = 3 };

// "エディタを終了しますか？", the quit question.
extern const char FRAME_ASK_QUIT[];

// Runs the frame-level command on the view (the current view of the frame): 1 when taken (2 for
// a tab close with the argument FTC_CLOSE_ASKED that closed it), 0 otherwise and without a view.
int frame_view_cmd(EDITFRAME* frame, HVIEW view, uint32_t cmd, int64_t arg);

// A command a feature serves on the current tab's view, run inside the view's command bracket
// like the frame's own: 1 when taken.
typedef int (*FRAMETABCMDPROC)(EDITFRAME* frame, HVIEW view, uint32_t cmd, int64_t arg);
// Adds the feature's command (at start-up, before the first frame opens); 0 when the table is
// full or the command is served already. A command nobody serves is not taken.
int frame_tab_cmd_add(uint32_t cmd, FRAMETABCMDPROC proc);
