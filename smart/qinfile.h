// Completion files and reference texts: one program-wide table of 27 text slots, used by the
// UI thread and the one collector thread (never both at once: a request collects either on
// the collector or inline, and the UI thread waits for a running collection first).
//   0-19 loaded completion files, the most recently found in slot 0 (one reference each);
//   20 "qk://text.h", 21 "qk://winapi.txt", 22 the history list 25362, 23 "qk://spell.dic",
//   24 "qk://sample.htm", 25 "qk://sample.tex"; 26 the running collector thread.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

constexpr int QIN_FILE_SLOTS = 20;
constexpr int QIN_TABLE_SLOTS = 27;
constexpr int QIN_SLOT_THREAD = 26;
extern void* qin_table[QIN_TABLE_SLOTS];

enum : uint32_t {
    QIN_REF_WDIC0 = 38829591,      // the common word-completion file
    QIN_REF_TYPE1 = 38829592,      // .. 38829595: the text type's four completion files
    QIN_REF_TYPE4 = 38829595,
    QIN_REF_SPELL = 6991,
    QIN_REF_HISTORY = 25362,
    QIN_REF_TEX = 26124,
    QIN_REF_HTML = 399648,
    QIN_REF_TEXTH = 33857427,
    QIN_REF_WINAPI = 30146,
    QIN_KIND_DIRECTIVE = 525388,   // "KIND"
    QIN_NAMESPACE = 654953,
};

// The completion file's text with one reference for the caller, or null (a missing file is
// traced once per call).
HTEXT qin_file_load(const char* path);
// The cached text for path (no new reference), moved to slot 0; null when absent. An entry
// whose file is newer than its text is dropped (never an "api://" name or "qk://snipet.c").
HTEXT qin_file_cache_find(const char* path, const uint32_t* filetime);
// Puts a loaded text into the table (its reference passes to the table); slot 19 is replaced
// when all are full.
HTEXT qin_file_cache_add(HTEXT t);
// Releases slots 0 to 25.
void qin_file_cache_clear();
// The text for an identifier: for 38829591-38829595 a reference of the caller's own (release
// it); for the reference texts the table keeps ownership. Null for any other.
HTEXT qin_ref_text(HTEXT text, uint32_t id);
// Reads the directives at p (which points at "//"): the KIND value into *kind, the namespace
// line appended to out. The remark text, or null when the comment holds only directives.
const char* qin_parse_directives(const char* p, uint32_t* kind, HTEXT out);
// 654953 for a word beginning "namespace:", else the word's packed identifier (0 for one
// longer than six letters or digits).
uint32_t qin_directive_key(const char* word);
