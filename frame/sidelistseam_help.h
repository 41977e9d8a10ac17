// The help text of a kind, until the help lookup module exists.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A new reference to the prepared help text of the kind (890824 the command reference, 890575
// the settings reference); null when it has none.
HTEXT help_text(uint32_t kind);
