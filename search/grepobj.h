// The file search object (kind 350116): a macro program sets up to twenty compiled patterns
// and the options as properties, then asks it file by file to search one file; the object
// writes result lines (plain, grouped with a score, or replacement previews) into its result
// text. A second query turns a result line back into a jump target.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Properties of the object.
enum : uint32_t {
    GOBJ_PATTERN = 127,           // slot n: grep_obj_key(127, n), a SEARCHPAT pointer
    GOBJ_REPLACE = 193808,        // slot n: replacement text
    GOBJ_EXPAND = 25963,          // slot n: expand the replacement against each match
    GOBJ_FLAGS = 32538821,        // 0x1000 allows the expansion
    GOBJ_USEINDEX = 1164636581,
    GOBJ_OPTIONS = 4111,          // the options record
    GOBJ_RESULT = 1097703380,     // the result text; also the jump record of query 84053419
    GOBJ_TOTAL = 21907700,        // matches over all files searched
    GOBJ_QSEARCH = 350116,        // query: search the file at the path given
    GOBJ_QJUMP = 84053419,        // query: the jump target of a result line
    GOBJ_JUMPTEXT = 940484,       // key of the caller's record holding the result text
};

// Keys of the options record.
enum : uint32_t {
    GOPT_USEINDEX = 15775116,
    GOPT_ASLOADED = 670241391,
    GOPT_PREVIEW = 1115826305,
    GOPT_GROUPED = 22460,
    GOPT_CONTEXT = 741623812,     // 0 rest of the line, 1 whole line, 2 the match
    GOPT_BASE = 388556550,
};

// Keys of a jump record.
enum : uint32_t { GJUMP_LINE = 748441, GJUMP_COLUMN = 917375096, GJUMP_PATH = 10732649 };

HTEXT grep_obj_new();
intptr_t grep_obj_proc(HTEXT obj, uint32_t msg, uint64_t id, intptr_t data);
// 1 when the file was loaded and searched; 0 when the index or its raw bytes ruled it out
// (no pattern can match it) or it did not load.
int grep_obj_search_file(HTEXT obj, const char* path, HTEXT result);
// The jump record (line, column, path) of the result line at the logical position, or null.
HTEXT grep_parse_jump(HTEXT t, int64_t pos);
// Appends the text with "%" doubled, CR LF as "%0D%0A" and other codes below 32 as "%XX".
void grep_percent_encode(HTEXT target, const char* s, int64_t len);
uint32_t grep_obj_key(uint32_t base, int n);
