// Program objects: text objects whose message procedure is that of macro programs.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A new program object, or null when none can be made. With its integer property
// 27,725,852 set to 1, the query 264,567 with a text as argument runs the command named
// by that text's current line. Released with text_free.
HTEXT prog_new_object();
// Runs a media-control command for macros; "finish OK" and "finish" report the end of a
// sound to a waiting macro. No macro waits for a sound yet: 0.
int prog_sound_command(const char* command, const void* a, int b, const void* c);
