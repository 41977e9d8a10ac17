// Backslash commands of TeX texts: the commands the view shows as one character (the table of
// words and their replacements, searched from the first entry, first match wins), the length of
// a command the caret steps over, and the length of a braced group.
// Every scan stops at a line-end byte (NUL, CR, LF, 0x1A), so none reads past its line.
#pragma once
#include <cstdint>

// The longest replacement in bytes; a buffer of TEX_BUFSIZE holds any with its NUL.
constexpr int TEX_MAXREPL = 6;
constexpr int TEX_BUFSIZE = TEX_MAXREPL + 1;

struct TEXCMD {
    uint32_t len;      // length of the word
    const char* word;  // without the backslash
    const char* repl;  // replacement in the internal code
};

// The command table and its number of entries (169).
const TEXCMD* tag_tex_table(int* count);

// The length of the backslash command at pos that stands for a character, its replacement
// copied into buf (TEX_BUFSIZE bytes) when buf is given; 0 when none starts there.
int tag_tex_command(const char* pos, char* buf);
// The length of the backslash command at pos (pos holds the backslash); 0 for no backslash.
int tag_tex_cmdlen(const char* pos);
// The length of the group from pos up to and including the first "}" of the line; 0 when the
// line has none. Groups do not nest.
int tag_brace_len(const char* pos);
