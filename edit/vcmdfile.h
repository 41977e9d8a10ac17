// The view commands that act on the view's file or window rather than on the text at the caret:
// undo and redo, saving, reloading and deleting the file, read-only and hex editing, opening
// files, folders and windows, comparing two panes, focus moves, printing and page output.
// Most only choose the call into the frame, filer, undo, print or output parts.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

// Command ids of this group that other parts name.
// (the save command 888557 is VCMD_SAVE of edit/newline.h)
enum : uint32_t {
    VCMD_UNDO = 998079,
    VCMD_REDO = 846447,
    VCMD_BACKUPS = 2639,
    VCMD_SAVE_CLOSE = 1151569992,
    VCMD_SAVEAS = 1151569927,
    VCMD_SAVETO = 1151570607,
    VCMD_SAVE_SELECTION = 1151588208,
    VCMD_RELOAD = 1097510018,
    VCMD_SJISEX = 1166098236,
    VCMD_DELETE_FILE = 1097416013,
    VCMD_READ = 846328,
    VCMD_READONLY_ON = 1096841642,
    VCMD_INSERT_MODE = 568603820,
    VCMD_HEX = 32988722,
    VCMD_NEW = 18347,
    VCMD_INSERT_FILE = 568002245,
    VCMD_FOCUS = 10782199,
    VCMD_FOCUSP = 388159180,
    VCMD_COMPARE = 203983067,
    VCMD_COMPARE_SYNC = 204005570,
    VCMD_CLOSE_WINDOW = 793202995,  // the frame request that closes the view's window
    VCMD_POS_SAVE = 816831274,
    VCMD_POS_BACK = 627267946,
    VCMD_DIR = 5526,
};

// Runs the command when it is one of this group's: 1 when it was (whatever came of it), 0 when
// the id is none of them. The executor's table calls it inside the command bracket.
int vcmd_file_command(HVIEW v, uint32_t id);

// What opens a new document window for NEW: line is the launch line (null: a plain new window),
// special is 1 when the frame is in its special state (window kind 309661408). Tests hand
// their own; null restores the default (app_open_file / app_open_line). The old one is returned.
typedef HWND (*VCMDNEWPROC)(const char* line, int special);
VCMDNEWPROC vcmd_set_new_opener(VCMDNEWPROC proc);
// The launch line NEW builds for the view's text (a new text, the caller frees it), or null when
// a plain new window is opened.
HTEXT vcmd_new_launch_line(HVIEW v);
