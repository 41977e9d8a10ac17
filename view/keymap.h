// Key maps. The program key map is one key table (base/keytab.h) assembled from the key files
// once and cached: first the lines of the user's additions "qkcfg://addkey.key" (the first
// binding of a key wins, so they come before everything else), then the user's own set
// "qkcfg://mykey.key" when it exists, else the key-assignment set chosen in the preferences
// (a "qk://" resource), else the default set, else a built-in table. A view's key map is a copy
// of it in the view's key state, made on the first key the view looks up and dropped when the
// view's settings are applied again.
//
// A line of a key file is a key specification, a TAB and a command. Empty lines and "//"
// comments are dropped; a line whose specification does not parse, or that has no command, is
// skipped with a trace line naming the file and the line number, and the rest still loads.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The program key map, assembled on first use (owned here: do not free); null only when no
// text can be made.
HTEXT view_keymap_load();
// Drops the cached program key map; the next view_keymap_load assembles it again.
void view_keymap_drop();
// (Re)builds the view's key map from the program key map, with no prefix pending; 1 when the
// view has one afterwards.
int view_keymap_build(HVIEW v);
// The view's key map, built first when it has none; null for null.
struct KEYSTATE* view_keymap(HVIEW v);
// Appends the well-formed binding lines of a key file's text to the key table (LF line ends),
// tracing each malformed line as name(line); the lines appended.
int64_t view_keymap_add_lines(HTEXT table, HTEXT file, const char* name);
