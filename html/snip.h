// HTML and CSS abbreviations: the snippet resource and its reader, the abbreviation parser
// and HTML builder, the expansion at the cursor, and the tag expansion and update dialog.
#pragma once
#include <cstdint>

#include "edit/viewreplace.h"  // view_replace_selection

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// ---- The snippet resource ----

constexpr uint32_t SNIP_RESOURCE = 491738;  // "JSON"

// Match record of a lookup.
struct SNIPMATCH {
    int matched;      // written by a successful lookup
    int avail;        // suffix matching: bytes from the typed line's start to the key's end
    const char* key;  // fuzzy lookups: the typed word
    int keylen;       // fuzzy lookups: 1 to 6
    char sep;         // fuzzy lookups: the byte after the leftmost "-" or ":", else 0
};

// Reader modes.
enum : int {
    SRF_ALT = 0x01,     // keys split into "|" alternatives; stops at the first "}"
    SRF_EXACT = 0x02,   // with SRF_ALT: the alternative equals the whole key
    SRF_VOIDS = 0x04,   // collect void elements
    SRF_SUFFIX = 0x08,  // with SRF_ALT: keys compared with the bytes that end at the key
    SRF_FUZZY = 0x10,   // with SRF_ALT: every value scored against the key
    SRF_KEYLEN = 0x20,  // the key's length from the match record
};

// The resource text, loaded once (empty when nothing loads).
HTEXT snip_resource();
// Reads from the resource's cursor; 0 when nothing was found, else the value's length + 1
// with the cursor at the value's first byte and match->matched written.
int snip_res_find(HTEXT res, const char* key, int mode, SNIPMATCH* match);
// Kind 4: the CSS snippet whose key ends at key (suffix); any other kind: fuzzy.
int snip_css_lookup(const char* key, int kind, SNIPMATCH* match);
// Kind 4: HTML snippet by suffix; 1: snippet or alias by prefix; 2: tag template, exact.
int snip_html_lookup(const char* key, int kind, SNIPMATCH* match);
// The variable named by the first length bytes of name.
int snip_variable(const char* name, int length);
// Fuzzy lookup of the CSS word that ends at end (match->avail bounds the step back).
int snip_css_fuzzy(const char* end, SNIPMATCH* match);
// Score of a CSS value against the abbreviation in the match record.
int snip_css_score(const char* value, int len, const SNIPMATCH* match);
// A new text with the decoded value of size - 1 bytes at the resource's cursor.
HTEXT snip_value_text(int size);
// True when the void-element list holds the name (its identifier run).
bool snip_is_void_elem(const char* name);
// Releases the resource, the void-element list and the last-update record.
void snip_cleanup();

// ---- Parser and builder ----

// Scan record of one expansion pass.
struct SNIPSCAN {
    const char* linestart;  // start of the source's cursor line
    const char* cursor;     // end of the abbreviation
    const char* abbrstart;  // start found, else null
    uint32_t filter;        // 23521 ("C"), 7167 ("E"), 47601293 ("S") or 0
};

// Token kinds besides the syntax characters.
enum : int { SNIPTOK_WORD = 'w', SNIPTOK_GROUP = 'g' };

// One token of a token list (a record text).
struct SNIPTOKEN {
    int32_t kind;
    HTEXT text;  // the text holding the bytes; for a group its sub-list
    int64_t pos;
    int64_t len;  // for "*" the count
};

// The head of a program line.
struct SNIPHEAD {
    int count;  // 1 without "*"
    int depth;
    char kind;  // ' ' element, ';' raw, ':' group
};

// Record of the builder's open-element stack.
struct SNIPOPEN {
    int32_t line;
    int64_t outpos;
    int32_t count;
    int32_t remaining;
    int32_t depth;
};

enum : int { SNIP_CSS = 0x1, SNIP_DIALOG = 0x2 };

// Scan mode (scan given): fills scan->abbrstart and scan->filter, gives null. Build mode:
// a new token list of the whole source (rewritten where keys are replaced); null only when
// memory runs out or the abbreviation is too large.
HTEXT snip_parse(HTEXT source, SNIPSCAN* scan, int flags);
// Releases a token list with its groups.
void snip_free_tokens(HTEXT tokens);
// A new program text, or null when the tokens form no program.
HTEXT snip_lines(HVIEW view, HTEXT tokens);
// Releases a program text with its sub-programs.
void snip_free_program(HTEXT program);
// A new text with the HTML of the program (one line), or null when it would be too large.
HTEXT snip_build(HVIEW view, HTEXT program);
// Reads the optional "*count ", the depth and the kind; the position after the kind.
const char* snip_line_head(const char* line, SNIPHEAD* head);
// Adds or reaches the field name on the program's current line; 1 when added.
int snip_line_attr(HTEXT program, const char* name, int length);
// Attribute text [from, to) into fields of the current line; flag 1 template, 2 shorthands.
void snip_attrs_parse(HTEXT program, const char* from, const char* to, uint32_t element, int flags);
// The closing bracket of the "[" or "{" at at; fills the token; the byte after it, or null.
const char* snip_bracket_end(HTEXT source, const char* at, const char* end, SNIPTOKEN* token);
// Every "$" run from from to the end of output numbered.
void snip_number(HTEXT output, int64_t from, int index, int total);
// Packed identifier of the nearest preceding context element before the cursor, or 0.
uint32_t snip_context_elem(HTEXT text);

// ---- Expansion ----

// Expands the abbreviation that ends at source's cursor (null: the view's own text, which
// loses the abbreviation) into the view's text at its cursor; the passes that expanded.
int snip_expand(HVIEW view, HTEXT source, int flags);
// 1 when a "{" stands before the cursor with no "}" and at most 50 line ends between.
int snip_in_braces(HVIEW view);
// The TAB key in an HTML text or a ".css" file without a selection; what snip_expand gave,
// else 0.
int snip_tab_key(HVIEW view);
void snip_addtabs(HTEXT t, int n);
void snip_addzeros(HTEXT t, int n);
bool snip_is_newline_elem(uint32_t id);
bool snip_is_block_elem(const char* name, int len);

// ---- Tag expansion and update ----

constexpr uint32_t SNIPCMD_HTML = 1577418667;
constexpr uint32_t SNIPCMD_CSS = 1577397295;
constexpr uint32_t SNIPCMD_UPDATE = 1578165163;

// The dialog of the three commands; 1 when it ended with OK.
int snip_tag_command(HVIEW view, uint32_t command);
// The dialog's message hook: the preview on timer 101; always 0.
intptr_t snip_tag_preview(HWND w, uint32_t msg, uintptr_t wparam, intptr_t lparam, HTEXT options);
// Start of the tag that holds at on its line, or -1.
int64_t snip_find_tag(HTEXT text, int64_t at);
