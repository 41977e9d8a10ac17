// Tag jumps: the file reference on a line (a compiler message, a search result, a list of
// file names, a source-analysis cache line, a link, a PDF cross-reference) parsed into a jump
// record and opened at the place it names, and the caret jump inside a text that remembers
// where the caret was so that the user can return. UI thread only.
//
// Parsing never reads past the end of the line it was given: a line inside a text's buffer
// ends at the buffer's editing gap or end at the latest, any other line at its terminator.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Keys of the jump record.
enum : uint32_t {
    TJ_PATH = 10732649,
    TJ_LINE = 748441,
    TJ_COLUMN = 917375096,
    TJ_ADDRESS = 1458,
    TJ_SEARCH = 1157325524,
    TJ_SEARCHFLAGS = 10369804,
    TJ_VIEWSTATE = 457,
    TJ_COMMAND = 4360,
};
// Launch switches of the option string.
enum : uint32_t {
    TJSW_LINE = 627245209,
    TJSW_COLUMN = 1103845394,
    TJSW_ADDRESS = 627244722,
    TJSW_SEARCH = 24740,
    TJSW_SEARCH_REGEX = 32063693,       // search flag 0x1000000
    TJSW_SEARCH_WORD_CASE = 1154299401, // flags 0x20000 and 0x100
    TJSW_SEARCH_WORD = 1154299900,      // flag 0x20000
    TJSW_SEARCH_CASE = 890649,          // flag 0x100
    TJSW_JUMPMARK = 1154749444,         // also the view command of the jump mark
};
// Header fields of a text that a jump reads.
enum : uint32_t {
    TJH_PAGEURL = 393747538,  // the address a downloaded web page came from
    TJH_PAGEURL2 = 303817,
};

// Parses the file reference that starts at line (a pointer into a line of t; cursor plays no
// part) into record (null: only measure). The bytes consumed from line, 0 for no reference.
int64_t tagjump_parse(HTEXT t, const char* line, const char* cursor, HTEXT record);
// The launch option string of a record (a new text, empty when it names no place).
HTEXT tagjump_options(HTEXT record);
// Carries a record out: its command posted to the view's window, else its path opened with
// its option string. 1 when handed on, 0 otherwise.
int tagjump_exec(HTEXT record, HVIEW v);
// The whole jump for one line of t; 1 when something was opened or jumped to.
int tagjump_open(HTEXT t, const char* line, const char* cursor);
// tagjump_open on the line and position of the text's cursor.
int tagjump_cursor(HTEXT t);
// Moves the caret to offset in the view's text, remembering where it was; 0 for an offset
// outside the text.
int caret_jump_save(HVIEW v, int64_t offset);
// Jumps back to the remembered position, remembering the current one in turn.
int caret_jump_saved(HVIEW v);
// The link of a downloaded web page resolved against the page's address (a new text), or
// null when the text has no address.
HTEXT tagjump_web_link(HTEXT t, const char* link);
