// Program objects: text objects whose message procedure is that of macro programs.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A new program object, or null when none can be made. With its integer property
// 27,725,852 set to 1, the query 264,567 with a text as argument runs the command named
// by that text's current line. Released with text_free.
HTEXT prog_new_object();
