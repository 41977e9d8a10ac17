// Small text helpers of the outline commands: byte ranges, line steps and heading tests over
// logical positions, and inserts that report whether every byte went in.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The bytes of the logical range [a, b).
std::string ol_bytes(HTEXT t, int64_t a, int64_t b);
// Inserts at the cursor (which advances past the bytes); false unless every byte went in, and
// then nothing stays inserted.
bool ol_insert(HTEXT t, const std::string& s);
// Deletes the logical range [a, b) with the cursor left at a; false unless all of it went.
bool ol_delete(HTEXT t, int64_t a, int64_t b);
// The heading level of the line that starts at the logical position (0 body text).
int ol_level(HTEXT t, int64_t ls);
// Logical start of the cursor's line, and of the next line (-1 after the last).
int64_t ol_curline(HTEXT t);
int64_t ol_nextline(HTEXT t, int64_t ls);
// The line break the text uses ("\r\n" unless it keeps LF).
const char* ol_newline(HTEXT t);
// The title of the heading whose line starts at ls (empty for body text).
std::string ol_title(HTEXT t, int64_t ls);
// Releases a settings record of prog_system_cfg, saving it first when it changed.
void ol_cfg_done(HTEXT cfg);
// s ended with the text's line break unless it ends with one (or is empty).
std::string ol_with_break(HTEXT t, std::string s);
// s with its heading lines turned into body lines (a blank before each).
std::string ol_neutralised(const std::string& s);
// One blank before every heading line of a (work) text; 1 when any line changed.
int outline_neutralise_headings(HTEXT t);
// The clipboard's text with the line breaks of the text it goes into.
std::string ol_clipboard(HTEXT into);
// A work text holding s, its cursor at the start.
HTEXT ol_work(const std::string& s);
