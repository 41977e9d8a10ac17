// The HTML layer's view commands: snippets, the markup and structure commands, the tag, table,
// CSS property and document dialogs, and the paragraph join of the format converter.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Carries out the command id in the view: the join's answer for the paragraph join, else 1.
int html_command(HVIEW v, uint32_t id);
