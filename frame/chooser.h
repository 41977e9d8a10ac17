// The command chooser and the list tool windows: a reference list (or the window list) in a list
// view under a row of buttons. The chooser "コマンドの選択" runs modally and answers the command
// picked; the smart-command list, the smart-settings list and the window list are tool windows of
// a frame. UI thread only.
#pragma once
#include <cstdint>
#include <string>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct EDITFRAME;

// Kinds.
enum : uint32_t {
    CHOOSE_COMMAND = 893379,   // modal, no frame: answers a command
    CHOOSE_SMARTCMD = 890824,  // the smart-command list
    CHOOSE_SETTINGS = 890575,  // the smart-settings list
    CHOOSE_WINDOWS = 912422,   // the window list
};

// With a frame, an open tool window of the kind is activated (0); else the window is built. Only
// CHOOSE_COMMAND waits, with command preselected, and answers the packed id chosen (0 on cancel).
uint32_t cmd_chooser_open(EDITFRAME* frame, uint32_t kind, uint32_t command);
// The hooks of the chooser's frame, its list view and the history dialog's list view (data: the
// chooser's own record).
int64_t chooser_frame_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
int64_t chooser_list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
int64_t chooser_history_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);

// The command of the entry at the text position: looking upward from its line through the
// headings, the first "《`cmd:" tag met, unless a heading deeper than the shallowest one met so
// far comes first; 0 when none.
uint32_t chooser_entry_command(HTEXT list, int64_t pos);
// The line start of the first line holding the tag, or -1.
int64_t chooser_find_tag(HTEXT list, const std::string& tag);
// The tag a history name is looked up by in a list of the kind.
std::string chooser_history_tag(uint32_t kind, const std::string& name);

// Runs the command of the tag on the list view's caret line on the target view (WM_CHILDCMD to
// the target's frame) and records it in the smart-command history; 0 when the line has no tag.
int cmdlist_run_line(HVIEW target, HVIEW list, uint32_t command);
