// Program registration: a program's source saved in its author's folder with its ".yxp"
// beside it, and the registries of the configuration folder through which the editor finds
// plug-ins, applications, commands and tools; the plug-in events and the start of
// application and tool programs.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct PCMODULE;

// Registry identifiers and the kinds of registration.
enum : uint32_t {
    PREG_PLUGINS = 988603394,
    PREG_APPS = 1888,
    PREG_COMMANDS = 953112,
    PREG_TOOLS = 34738324,
    PREG_GENERAL = 811468805,
    PREG_STATE = 295531,  // bit 0: the entry is disabled
    PEVENT_FRAME = 0,
    PEVENT_EDITOR = 309495726,
};

// Registration flags.
enum : int {
    PREG_DISABLED = 0x1,  // the state written for the entries
    PREG_APPEND = 0x2,    // a new entry goes at the end of its registry
    PREG_REPORT = 0x4,    // show the registration report
    PREG_OVERWRITE = 0x8, // also overwrite the state of an entry that exists
    PREG_KEEP = 0x80,     // keep the state of an entry that exists
};

// The registry texts (new references; the caller releases them), or null.
HTEXT prog_plugin_list();
HTEXT prog_app_list();
HTEXT prog_command_list();
HTEXT prog_tool_list();
// The registry of the identifier (one of the four), or null.
HTEXT prog_registry(uint32_t id);

// The value of the item of the key ("name: value" between TABs) on the registry's current
// line; "" when the line has none.
std::string prog_entry_field(HTEXT reg, uint32_t key);

// Registers the program whose source is the bundle resource of the path's file name with
// ".txt" appended; 1 or 0 (then the registration-error flag is set).
int prog_register(const void* path, int flags);
// Compiles the text unrelocated and registers it under the kind its source declares; the
// module (the caller frees it) or null.
PCMODULE* prog_compile_register(HTEXT text, int flags);
// The frame command: registers the text with the report shown; 1 or 0.
int prog_compile_check(HTEXT text);
int prog_register_module(PCMODULE* m, HTEXT text, uint32_t kind, int flags);
// Set when a registration of a bundled program failed.
extern int prog_register_failed;

// Calls every enabled plug-in for the event: 0 a frame has started (argument the frame
// window), 309495726 a view was set up for editing (argument the view's window).
void prog_plugin_event(const void* arg, uint32_t event);
// The first enabled application of the kind, started with the argument: its "appmain"
// result, or null. With flags bit 0 only 1 when such an application is registered.
HWND prog_app_exec(uint32_t kind, const void* arg, int flags);
intptr_t prog_app_run(const void* ref, const void* arg);
// A tool view of the kind for the view: the frame's own answer first, then the first enabled
// registered tool of the kind; null when none.
HVIEW prog_tool_create(uint32_t kind, HVIEW view);
