// The table of colour names: names as HTML, CSS, the view settings and the colour chooser know
// them, with their values in the system's colour order 0x00BBGGRR.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Rows of the table.
enum : int { HTML_COLOR_COUNT = 143 };

struct HTMLCOLOR {
    const char* name;  // the whole name, " (std)" included where present
    uint32_t value;    // 0xRRGGBB as written, 0x00BBGGRR once converted
};

// Converts the table to 0x00BBGGRR unless that was done already.
void html_color_table_init();
// The row i (0-based), or null beyond the table.
const HTMLCOLOR* html_color_row(int i);
// 1 and the colour when a row's identifier run has this length and equals the bytes ignoring
// ASCII case; else 0.
int html_color_name(const char* p, int64_t len, uint32_t* color);
// The 1-based row of the first row with the colour, 0 when none.
int html_color_index(uint32_t color);
// A new text with one line per colour: a coloured square and the row's name.
HTEXT html_color_list();
