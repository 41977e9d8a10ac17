// The launch command language: every file, folder or window request that comes from outside
// the application's own windows (the process command line, a line handed over by another
// window or instance, files the system asks to open) and every internal open by window kind
// is a string of blank-separated words. The parser turns it into an instruction text of
// TAB-separated lines, one group per window:
//   "app\t<kind>"           the start of a group (kind printed by name)
//   "show\t<n>"             always right after "app"
//   "sw\t<id>\t<n>"         a numeric switch; "sw\t<id>" alone reads as 0
//   "swstr\t<id>\t<text>"   a string switch
//   "file\t<path>"          a path as written
// and the executor runs it group by group, finding the window that already shows a file
// before it creates one. UI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "frame/app.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Window kinds and switches the language knows by number (packed identifiers) besides those
// of the window protocol (frame/app.h).
enum : uint32_t {
    APPK_ICON = 424346,          // with APPK_APPPROG: a window that is reused and told files by string command
    APPK_NOPLUGINS = 27,         // "@0": no group; plug-in events off for the run
    APPSW_JUMP = 627245209,      // jump to a line in each file that follows
    APPSW_SCRJMP = 1154749444,   // the view command that scrolls after a jump
    APPCMD_OPENFILE = 292037,    // string command: open the path in this window
};

// Parse flags.
enum : int {
    APPCMD_FALLBACK = 1,  // nothing opens a window: run a start-up group
    APPCMD_SKIPPROG = 2,  // word 0 is the program's own path
    APPCMD_OWNFRAME = 4,  // the default kind is APPK_TEXT_OWN
};

// The next word at or after p, its length in bytes in *len; null at the end (or for null).
const char* app_cmd_tokenize(const char* p, int64_t* len);
// A new instruction text for the launch command (null reads as empty), rewound; the caller
// frees it. Null only when no text can be had.
HTEXT app_cmd_parse(const char* cmd, int show, int flags);
// Runs the group whose "app" line holds the text's cursor; the window that ended up with
// the group's files (or the group's window), null for no "app" line or when no window could
// be had. posted 0 posts every message; otherwise they are sent.
HWND app_cmd_run(HTEXT t, int posted);
// The start line the settings keep (setting 1047055721, at most 79 bytes); "" when none. The
// frame titles show it.
const char* app_stored_launch_line();
// Parses and runs a whole UTF-16 command line (null: empty); 1 when a group produced a
// window. A stored start line beginning "@qk " stands for it.
int app_run_process_cmdline(const uint16_t* cmdline, int show, int flags);
// Runs the command line with show 1 and parse flags 1 as if the application had started with
// it; the module path is not used. 1.
int app_winmain(const void* module, const uint16_t* cmdline);
// The current line of a text, or a string, run through app_winmain; its answer (0 for null).
int app_run_cmdline(const void* cmdline);
// "\"<path>\" <args>" run through app_run_cmdline; 0 for a path no word can carry.
int app_run_file_cmdline(const void* path, const void* args);
// The launcher's name for it: runs the path with the argument.
int app_run_path(const void* path, const void* arg);
// The path (a text's field at its cursor, a string's first field) as one quoted file word of
// a launch line; a relative path that would read as a switch or kind word gets "./" before it.
// 0 for a path holding a double quote: it would end the word and let the rest read as words.
int app_cmd_file_word(const void* path, std::string* word);

// The plug-in suppression flag of the launch: set by a kind word 27, never cleared; while it
// is set every plug-in event returns at once.
extern int app_plugins_off;
