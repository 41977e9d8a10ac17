// What the editor asks of the program layer (the compiler, machine and registry of macro
// programs). The layer sets these once at start-up (app/roads.cpp), before a second thread
// exists; the editor knows it by nothing else. An unset road gets the answer beside it, that of
// an editor with no programs.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct PCMODULE;

struct PROGROADS {
    // A new program object (an object text whose queries run program functions). (null)
    HTEXT (*new_object)();
    // The registered application or tool program of the kind started with the argument; its
    // window. (null)
    HWND (*app_exec)(uint32_t kind, const void* arg, int flags);
    // The plug-ins are told of a frame (event 0) or an editor view that opened. (nothing)
    void (*plugin_event)(const void* arg, uint32_t event);
    // The programs named by the words added to the menu text as items. (nothing)
    void (*menu_list)(HTEXT menu, const char* words, int submenu);
    // Whether programs trace the lines they run. (0)
    int (*debug_flag)();
    // The bundled program source of the path registered; 1, or 0 when it failed. (1: nothing
    // to register)
    int (*register_source)(const void* path, int flags);
    // The settings text of a program's author (say "system"), a new reference. (null)
    HTEXT (*load_cfg)(uint32_t id, const void* author);
    // Reading aloud of the programs' speech commands: whether on, and switched. (0, nothing)
    int (*speech_enabled)();
    void (*speech_setup)(int enable);
    // The tool view of a registered tool program made as a child of the view. (null)
    HVIEW (*tool_create)(uint32_t kind, HVIEW view);
    // A system program's function run with the argument; its result. (0)
    intptr_t (*run_system)(const char* name, const char* function, intptr_t arg);
    // The function a command string names: its module in *module and its offset, 0 when it is
    // not found. (0)
    uint32_t (*find_command)(const void* command, PCMODULE** module, uint32_t flags);
    // The module's function at the offset called with three arguments: how it ended (2 when
    // it returned, its result in *out). (0)
    int (*call3)(PCMODULE* module, uint32_t offset, uint64_t a, uint64_t b, uint64_t c, uint64_t* out);
};
extern PROGROADS prog_roads;
