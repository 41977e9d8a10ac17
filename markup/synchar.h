// The character-code field of the status line, and bracket matching on the lines around the
// cursor (its brace mode passes over the comments and literals of C-like languages).
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Flags of syn_match_bracket.
enum : uint32_t {
    SMB_BACKWARD = 0x01,
    SMB_BEFORE = 0x02,   // start at the character before the cursor
    SMB_QUIET = 0x04,    // no message; also searches up to 50 more lines
    SMB_JUMP = 0x08,     // move the cursor to the partner
    SMB_BRACE = 0x10,    // skip comments and literals (only for "{" and "}")
    SMB_INSIDE = 0x100,  // the start is no bracket: the first unmatched partner matches
};

// Scan states of syn_bracket_list.
enum : uint32_t {
    SBL_COMMENT = 23521,
    SBL_STRING = 161,
    SBL_CHAR = 701,
};

// Appends the code of the character at p (in the view's text) to out at its cursor, in the
// form the text's character code suits; the bytes appended, 0 for a null pointer.
int64_t syn_char_code(HTEXT out, HVIEW v, const char* p);
// A new work text with a line "%c\t%d\n" (character, logical position) per bracket b or
// partner p on the cursor's line (its first 1,000 characters) whose position lies in
// from..to (unsigned: to -1 is no bound); backward puts each new line first. Null when the
// check position (not -1) lies inside a string or character literal.
HTEXT syn_bracket_list(HTEXT t, uint32_t b, uint32_t p, int64_t from, int64_t to, int backward, int64_t check, int brace);
// Finds the partner of bracket b; 1 when found. Jumps there (SMB_JUMP) or marks both in the
// view; the text cursor stays where it was unless it jumped.
int syn_match_bracket(HVIEW v, uint32_t b, uint32_t p, uint32_t flags);
