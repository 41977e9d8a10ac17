// The program manager: macro programs by name (the module cache, ".yxp" files beside
// sources, compiles on demand), command strings, running command functions, the program
// history and the programs' folders. Program objects for macros.
//
// A program reference is "\\author\file" and names the file in the author's folder of the
// folder "quorc" in the application folder; a command string is a function name, "@" and a
// program reference, or a program reference alone (then the function is "main").
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct PCMODULE;

// The private record of a program object: its module and flags (bit 0: trace what is not
// found).
struct PROGOBJ {
    PCMODULE* module;
    uint64_t flags;
};

enum : uint32_t { PROG_HISTORY = 21886215 };

// ---- the module cache (newest first) ----
PCMODULE* prog_cache_find(const void* name);
// Caches the module under the text's program name, freeing a replaceable module cached
// there before; 0 (with a trace line) when the old one is kept or pinned.
int prog_cache_add(HTEXT text, PCMODULE* m);
void prog_cache_put(const void* name, PCMODULE* m);
PCMODULE* prog_cache_curmodule();
void prog_cache_clear();

// The program name of a text: its path, a path inside the folder holding the configuration
// folder as "qkcfg://" and the rest, "noname.yxc" without a file.
std::string prog_text_name(HTEXT text);
// The extension of the text's file name, ".yxc" when it has none.
std::string prog_text_ext(HTEXT text);

// ---- loading and compiling ----
PCMODULE* prog_load(const void* name, int usecache);
// An import of a module: a program reference, or a path relative to the importer's folder.
PCMODULE* prog_load_import(PCMODULE* importer, const void* name);
PCMODULE* prog_compile_text(HTEXT text);
int prog_compile_cmd(HTEXT text);
PCMODULE* prog_load_file(const void* path);
void prog_history_add(HTEXT text);

// Field n (from 1) of the current line of a list text (TAB-separated), "" past its last.
std::string prog_line_field(HTEXT t, int n);

// ---- command strings ----
// The code offset of the command string's function, or 0; with flags bit 0 the function
// must take 3 parameters and the module is kept. *out gets the module.
uint32_t prog_find_command(const void* command, PCMODULE** out, uint32_t flags);
// Nonzero when the module's export (command) list names the function before "@"; the
// matching line is left current.
int prog_has_export(PCMODULE* m, const void* command);
int prog_has_command(PCMODULE* m, const void* command);
// Runs the function of the command string: mode 1 with the argument (its result), mode 0 on
// the focus view (1). 0 when the program or function is not found.
int64_t prog_run_named(PROGOBJ* obj, const void* command, int mode, intptr_t arg);
// Runs the command-list line that is current on the focus view's text; 1.
int prog_run_focus(PCMODULE* m);

// ---- folders and settings ----
// New path text of a program reference, or null when the string is none.
HTEXT prog_ref_path(const void* ref);
// The folder "quorc" of the configuration folder (incfg 1) or of the application folder,
// made when missing, with a trailing separator; with an author, that author's folder in it.
// Null when a folder cannot be made.
HTEXT prog_folder(const void* author, int incfg);
// A program's settings file "id" + the identifier's name + ".cfg" in the author's settings
// folder, loaded as a settings record (empty when missing); null without the folder.
HTEXT prog_load_cfg(uint32_t id, const void* author);
void prog_module_exit();

// ---- program objects ----
// A new program object, or null when none can be made. With its integer property
// 27,725,852 set to 1, the query 264,567 with a text as argument runs the command named
// by that text's current line. Released with text_free.
HTEXT prog_new_object();
