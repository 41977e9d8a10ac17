// A view's string properties by packed id (the owner's string, the placeholder, the narrowing
// pattern, settings records chosen by id or name, the filter, the view buttons), the information
// texts a view writes about itself (its column layout as a column definition, the cells of the
// caret line, the status position) and the names of its current settings for help lines.
//
// The column layout of a list view is parsed here too, from either form of a column definition:
// line form, one column a line: "w:10\tid:NAME\tk:KIND\th:header"; one-line form, columns
// separated by ",": "w=10 id=NAME k=KIND h=header". A width is characters ("10"), pixels
// ("p80") or -1 for a last column that takes the rest.
#pragma once
#include <cstdint>

#include "text/rec.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// String property ids.
enum : uint32_t {
    VSTR_OWNER = 2239356292u,  // the owner's string
    VSTR_OWNER2 = 141860,      // a second owner string (read only here)
    VSTR_PLACEHOLDER = 12748901,
    VSTR_PREVIEW = 598,        // shows a file preview of the path
    VSTR_NARROW_RAW = 292108,  // narrowing: the pattern searched as it stands
    VSTR_NARROW = 15775116,    // narrowing: space-separated words
    VSTR_NARROW3 = 928241212,
    VSTR_NARROW4 = 32063592,
    VSTR_COLORSET = 5754947,
    VSTR_PRINTSET = 27644387,
    VSTR_VIEWSTYLE = 32878661,
    VSTR_TEXTTYPE = 33648755,
    VSTR_FILTER = 378499590,
    VSTR_KEYPREFIX = 997939645,
    VSTR_OVERVIEW1 = 668,
    VSTR_OVERVIEW2 = 128689115,
    VSTR_STYLENAME = 34038581,  // header field of the display settings: the style's name
    VSTR_SEARCHFLAGS = 10369804,  // field of the search conditions: the search flags
    KIND_VIEWSTYLE = 1038299,     // settings kind of view styles (also the WM_VIEWOP operation)
};

// Kind bits of the narrowing pattern: which id set it.
enum : uint8_t {
    NARROW_RAW = 0x1,    // 292108
    NARROW_WORDS = 0x2,  // 15775116
    NARROW_3 = 0x4,      // 928241212
    NARROW_4 = 0x8,      // 32063592
};

// Information text ids.
enum : uint32_t {
    VINFO_COLUMNS = 1211117733,     // the column layout in line form
    VINFO_COLUMNS1 = 1211117743,    // in one-line form (also the display setting of the layout)
    VINFO_CARETCELLS = 741390644,   // the cells of the caret's display line
    VINFO_POSITION = 750930341,     // the caret position as the status bar shows it
    VINFO_OVERWRITE = 39483365,     // overwrites at the caret with the text's content
    TPROP_COLUMNDEF = 3208632097u,  // text property: the text holds a column definition
};

// Column kinds the information text looks at.
enum : uint32_t {
    COLKIND_IDXSTT = 552059156,        // status marks of a mail index entry
    COLKIND_MARKUP_RIGHT = 790564628,  // text with inline tags, right-aligned
};

// Setting-name ids of vcmd_setting_text.
enum : uint32_t {
    VSET_COLORSET = 5754947,
    VSET_PRINTSET = 27644387,
    VSET_TEXTTYPE = 33648755,
    VSET_VIEWSTYLE = 1345636211,
    VSET_TITLE = 27163064,
    VSET_STYLECHOICE = 998399856,
    VSET_PROP = 770380,
    RECTEXT_NAME = 943213586,  // a settings record's owned name text
};

// One column of a view's column layout.
enum : uint8_t {
    VCOL_PIXELS = 0x1,    // width is in pixels, not characters
    VCOL_DROPDOWN = 0x2,  // the drop-down flag
};
struct VIEWCOLUMN {
    int32_t width;  // characters or pixels (VCOL_PIXELS); -1 takes what is left
    uint32_t kind;  // packed kind id, 0 none
    uint32_t id;    // packed column id, 0 none
    char* header;   // owned, null none
    uint8_t flags;  // VCOL_ bits
};
struct VIEWCOLUMNS {
    int32_t count;
    uint8_t numericids;  // ids are written as numbers, not names
    VIEWCOLUMN col[1];   // count entries
};

// ---- String properties ----
// 1 when the id took the string, 0 for a null view, an unknown id or a record not found.
int view_set_info_str(HVIEW v, uint32_t id, const void* s);
// The string (not a copy), or null.
const char* view_get_info_str(HVIEW v, uint32_t id);
// Sets (pattern not empty) or removes the narrowing pattern by kind id; the same pattern, kind
// and flags again changes nothing.
void vcmd_set_narrow(HVIEW v, uint32_t id, const void* pattern, uint32_t flags);
// The narrowing pattern's text and kind bits; null and 0 when none.
const char* vcmd_narrow_text(HVIEW v, uint8_t* kind);
// A record id from "<...>" or, with kind not 0, from the name of a record of that settings kind;
// nonzero when obtained.
int vcmd_parse_recid(const void* s, RECID* out, uint32_t kind);
// Frees the view's strings, narrowing pattern and column layout.
void view_str_free(HVIEW v);

// ---- Column layout ----
// Replaces the view's column layout by the definition (either form); an empty or null definition
// removes it. Answers the column count.
int vcmd_set_columns(HVIEW v, const void* definition);
// 1 when any column of the view's layout has that kind.
int vcmd_has_column_kind(HVIEW v, uint32_t kind);
// 1 when a shown column of the view's layout has a title ("h="), drawn above the rows.
int view_column_titles(HVIEW v);

// ---- Information texts ----
// 1 when it wrote, else 0.
int vcmd_info_text(HVIEW v, uint32_t id, HTEXT t);
// A new reference to the name text of a current setting (see VSET_), or null.
HTEXT vcmd_setting_text(HVIEW v, uint32_t id);

// ---- Macro interface ----
// Copies left, top, right, bottom into the view's fixed-place rectangle and marks it set. 1.
int view_set_rect_api(HVIEW v, const int32_t* rect);
// The fourth 64-bit slot of the object; 0 for null.
int64_t api_object_field(const void* object);
