// The search commands: every search and replace command that opens a dialog runs the search
// dialog on the global conditions with the command as its kind, then carries out what the
// dialog returned (find, find from the top, count, replace, a paragraph filter) or passes it back
// to the view as an event.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The view event that carries a further command, and the overview close it asks for.
constexpr uint32_t VEV_SEARCH_NEXT = 5651084;
constexpr uint32_t VCMD_OVERVIEW_CLOSE = 128684415;

// The dialog's result identifier, 0 when nothing was done. options: the dialog's options record.
int search_cmd(HVIEW v, uint32_t cmd, HTEXT options);
// The replace history line of the conditions: search text TAB replacement TAB flags TAB options.
void search_record_replace(HTEXT cond);
