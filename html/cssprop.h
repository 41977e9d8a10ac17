// The CSS property dialog: the declarations at the cursor (one, a rule block or a style
// attribute) read into a values record, edited against the built-in property table, and written
// back in their old layout.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Header fields of the values record.
enum : uint32_t {
    CSSR_START = 1458,          // logical position of the region
    CSSR_STARTCHAR = 166444,    // character code at the region's start
    CSSR_KIND = 3938663,        // 0 one declaration, 1 a {...} block, 2 a style="..." value
    CSSR_LEN = 15746,           // length of the region
    CSSR_AFTERCHAR = 146956,    // character code after the region (0 at the text's end)
    CSSR_FIRST = 68050924,      // position of the first declaration's name
    CSSR_LAST = 68031436,       // position after the last declaration and its ";"
    CSSR_MULTILINE = 22831065,  // a line end or "//" comment inside: one declaration per line
    CSSR_SPACED = 32660609,     // blanks after the first ":": a space after each ":"
};

// The property table (groups "." title; name TAB description TAB type [TAB "css3"]).
const char* css_property_table();
// 1 when a dialog was shown, 0 when there is no CSS at the cursor or a declared property is
// unknown.
int css_property_dialog(HVIEW v);
// The values record of the CSS at the text's cursor (body lines "name:value"), or null.
HTEXT css_rule_parse(HTEXT t);
// The dialog's item text for the record (every property in block kinds), or null.
HTEXT css_property_items(HTEXT rec, int block);
// Appends the item line of one table line.
void css_property_item(HTEXT items, const char* line);
// Length of the run of letters and "-" at p.
int css_name_len(const char* at);
// Writes the record's declarations back in place of the region it was read from; 1 when the
// text still matched the record and was rewritten.
int css_rule_write(HVIEW v, HTEXT rec);
