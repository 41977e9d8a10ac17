// The macro language towards the rest of the editor: the frame commands that run, list and
// debug a program text, the system programs of the author folder "system", the menu lines
// of tool kinds and the program object.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The frame commands on a program text's view (packed identifiers).
enum : uint32_t {
    PROG_CMD_COMPILE = 33857427,    // compile and keep the module
    PROG_CMD_LISTING = 214324,      // show the p-code listing
    PROG_CMD_REGISTER = 1097149107, // register under the kind the source declares
    PROG_CMD_RUN = 1552112501,      // save, then ask which command to run
    PROG_CMD_DEBUG = 6955099,       // trace the lines run, or stop tracing
};

// Compiles the text and asks which of its commands to run on the focus view; 1 when one ran.
int prog_run_dialog(HTEXT text);
// Compiles the text and shows its p-code listing in a window of its own; 1, 0 when it does
// not compile.
int prog_show_listing(HTEXT text);
void prog_toggle_debug();
int prog_debug_flag();

// Runs the exported function of the system program "\\system\<name>.c" with the argument;
// its result, or 0 when the program does not load or does not export the function.
intptr_t prog_run_system(const char* name, const char* function, intptr_t arg);

// Registers the speech plug-in, enabled (1) or disabled (0); its state is always written.
void prog_speech_setup(int enable);
// 1 when the speech plug-in is registered and enabled.
int prog_speech_enabled();

// Appends a menu line of command 34738324 per word of words (blank-separated); on a
// non-empty menu text without the submenu flag a "--" separator first.
void prog_menu_list(HTEXT menu, const char* words, int submenu = 0);

// The program object's message procedure.
int64_t prog_object_proc(HTEXT obj, uint32_t msg, uint64_t wparam, int64_t lparam);
