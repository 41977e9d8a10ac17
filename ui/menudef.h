// Built-in menu definitions: named sections of the three menu resources, cut out as new menu
// texts for popup menus and the frame's menu bar.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Menu sets of menu_get_def.
enum : uint32_t {
    MENUSET_STD = 0,        // "ze10s.mnu" (resource 22087207), loaded once and kept
    MENUSET_BOARD = 4061020,  // "board.mnu", loaded per request
    MENUSET_IME = 12137,    // "ime9.mnu", loaded per request
};

// A new menu text (one reference, the caller frees it) holding the body of the section whose
// header name packs to section: marked as a menu text (plain) with the data string "std".
// Nested headers inside the body are lowered so that the section's own submenus start at level
// one, except the board's 613533 and the standard 10515909. A set not in the table, a missing
// section or an empty resource give an empty new text, never null.
HTEXT menu_get_def(int set, uint32_t section);
HTEXT menu_get_std(uint32_t section);

// The same cut on a given resource text (its cursor is kept): the body of the section as a new
// menu text. keep_levels leaves nested headers as they stand.
HTEXT menu_cut_section(HTEXT resource, uint32_t section, int keep_levels);

// How often the standard resource has been loaded in this run (it is loaded once).
int menu_std_loads();
