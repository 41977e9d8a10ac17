// Candidate list lines: the tags (field 1: "name:value" words), a TAB, the candidate (field 2),
// optional further TAB fields, CR LF. A list text with a line table caches, in each line
// record, field 2's offset from the line start (statea) and its length to the line's end
// (stateb); 0 means not computed yet.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Kinds whose word lists search from line 1.
enum : uint32_t { QIN_KIND_WORDLIST = 1151164661, QIN_KIND_HISTWORD = 385616 };

// The first line, from line `from` (1-based), whose field 2 is exactly the len bytes of word;
// the cursor is left at its start. Null when none.
const char* qin_find_word_line(HTEXT list, const char* word, int64_t len, uint32_t kind, int64_t from);
// Raises the "hit:" count of the word's line, or appends "hit:1", TAB, the word; the cursor
// position afterwards (the end of the list).
int64_t qin_hit_count(HTEXT list, const char* word, int64_t len);
// In the list's current line, sets the number of the tagged word `name` (a packed identifier)
// to value, or inserts "name:value " at the line start when the word is missing and value is
// not 0. 1, or 0 when nothing was written.
int qin_set_tag_int(HTEXT list, uint32_t name, int64_t value);
// The identifier twin: "name:%id" of value.
int qin_set_tag_id(HTEXT list, uint32_t name, uint32_t value);
// The number or the packed identifier of the tagged word `name` in a list line (the words
// before its first TAB); 0 when absent.
int64_t qin_tag_int(const char* line, uint32_t name);
uint32_t qin_tag_id(const char* line, uint32_t name);
// The candidate text of a list line: its second field up to its end.
std::string qin_candidate_of(const std::string& line);
// Field n (from 1) of a line: the bytes between its (n-1)th and nth TAB.
std::string qin_line_field(const std::string& line, int n);
// The text's current line without its line break.
std::string qin_current_line(HTEXT t);
// The lines of a text without their line breaks (empty ones kept).
std::vector<std::string> qin_text_lines(HTEXT t);
// The text whose handle the current line's "fn:" tag holds, its cursor moved to the line
// given after the comma (else left as it is); null without a live text.
HTEXT qin_line_text(HTEXT list, const char* line);
// The file name of the candidate in the list's current line: that line of the "fn:" text;
// null without the tag.
const char* qin_cand_file(HTEXT list);
// In a line string: sets the tag's number (insert: also when missing); 1 when written.
bool qin_line_set_int(std::string& line, uint32_t name, int64_t value, bool insert);
// In a line string: sets the tag to the identifier (inserted when missing).
void qin_line_set_id(std::string& line, uint32_t name, uint32_t value);
