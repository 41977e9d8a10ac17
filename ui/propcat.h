// Setting items and categories of the settings dialog: which item lines of the settings sets go
// into the dialog's list text and in which order. In the tabbed layout each page is one top
// category filled from the sets in a fixed sequence; in the list layout the sets follow one
// another (category order) or are merged under the menu names (menu order). UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flags of prop_settings_build_pages and prop_settings_add_category.
enum : int {
    PSC_EXTRA = 1,     // accepted, no effect
    PSC_NOHEAD = 2,    // take no section headings
    PSC_WRITE = 4,     // write the matching lines
    PSC_BASIC = 8,     // basic mode: the basic table and mapping
};

// Top categories (the pages) and the sub-categories a page pulls in.
enum : uint32_t {
    PCAT_NONE = 0,
    PCAT_BASIC = 95297,
    PCAT_FONT = 198988,
    PCAT_STYLE = 300037,
    PCAT_CHAR = 608483,
    PCAT_PARA = 748441,
    PCAT_HEADING = 928186331,
    PCAT_OUTLINE = 943213586,
    PCAT_COLOUR = 5754798,
    PCAT_INPUT = 15791240,
    PCAT_FILE = 292037,
    PCAT_WINDOW = 1406497523,
    PCAT_UI = 765,
    PCAT_STYLE2 = 32878661,    // counts as PCAT_STYLE
    PCAT_HEADNUM = 13675986,
};

// A new work text for the dialog's list (kind byte 103, bits 0x1000 and 4 of its second flag
// word).
HTEXT prop_settings_text();
// Sets the list text under construction (null clears it); returns the previous one.
HTEXT prop_settings_target(HTEXT list);
// Writes every page of the tabbed layout into the list text under construction: a level-2
// heading per page, then the page's items from the sets (any may be null).
void prop_settings_build_pages(HVIEW view, HTEXT style_set, HTEXT type_set, HTEXT env_set, HTEXT extra_set, int flags);
// Appends to the list text under construction the item lines of the set of one category.
void prop_settings_add_category(HTEXT set, uint32_t category, int flags);
// The category of an item of a settings kind, or 0.
uint32_t prop_category_of(uint32_t kind, uint32_t id);
// The category of an item in the basic mode (line: the item line, for its bit number), or 0.
uint32_t prop_category_basic(uint32_t kind, uint32_t id, const char* line);
// The list layout: every set of the work record's keys 33857451 to 33857460, in key order.
void prop_settings_build_list(HTEXT list, HTEXT work);
// The list layout of one set (category or menu order by the work record's key 906572).
void prop_settings_add_set(HTEXT list, HTEXT set, HTEXT work);
