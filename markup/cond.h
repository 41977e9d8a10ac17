// The search conditions: one global record of what the user last searched for and replaced
// with, loaded from and saved to "qkcfg://idsearch.cfg"; the one-line form of multi-line lists;
// the advanced search's pattern list and its paragraph matcher.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Fields of a conditions record (packed ids).
enum : uint32_t {
    SCF_FIND = 292108,
    SCF_REPLACE = 735,
    SCF_FFIND = 10369804,
    SCF_FFINDM = 373312957,
    SCF_FTO = 8511,
    SCF_ADVANCED = 373312952,
    SCF_FINDH = 10515896,
    SCF_FGREP = 10427812,
    SCF_BDVF = 99294,
    SCF_FINDWIDTH = 222001420,
    SCF_REPLWIDTH = 222570289,
    SCF_NFIND = 23806732,
    SCF_LEVEL = 379768,     // of a pattern line
    SCF_MSGHDR = 818310114, // of a pattern line
};

// Search modes (FFINDM); 1 to 3 are aliases of FUZZY, WORD and RE.
enum : uint32_t {
    SMODE_BASIC = 3430839,
    SMODE_FUZZY = 11092129,
    SMODE_WORD = 1093180,
    SMODE_RE = 653,
};

constexpr uint32_t SEARCH_MODE_MASK = 0xbefdfdefu;  // clears the bits a mode implies
constexpr uint32_t SEARCH_SAVE_MASK = 0x10001d00u;  // what of FFIND reaches the file
constexpr uint32_t SRCH_ALLTABS = 0x10000000u;
constexpr uint32_t SRCH_SECTION = 0x20000000u;

// Replace options (FTO).
enum : uint32_t { REPL_CONFIRM = 1, REPL_FROMSTART = 2, REPL_INSEL = 4 };

HTEXT search_get_cond();
void search_load_cond();
void search_cond_reload();
// 1 save, 0 save and release (once a process), 2 save and reduce the file to FFINDM and FFIND.
// Without a global record modes 0 and 1 write nothing; mode 2 still reduces the file.
void search_save_cond(int mode);
void search_cond_forget();
void search_cond_free();
uint32_t search_cond_flags(HTEXT cond);
uint32_t search_cond_normalise(HTEXT cond);
uint32_t search_mode_of_flags(uint32_t flags);
void search_show_count(int before, int after);
// Set when a side pane of kind 23806732 has been opened since start-up.
extern bool search_count_pane_opened;
HTEXT search_join_lines(const char* p, int64_t len);
HTEXT search_split_lines(const char* p, int64_t len);
// The record callback of the advanced-search settings set (a PROPCONVERTPROC): before a
// record is stored (SEARCH_RECORD_STORE) its flags are normalised.
constexpr uint32_t SEARCH_RECORD_STORE = 747911;
intptr_t search_cond_record_cb(HTEXT set, uint32_t msg, HTEXT record);

// Advanced search.
enum : uint32_t {
    MATCHER_QUERY = 21907700,   // TM_QUERY: does the whole text match
    MATCHER_SUMMARY = 34038581, // TM_GETSTR: the summary
};
// A list stored without brackets (the one-line form of a single line) is that one line.
HTEXT search_pattern_list(HTEXT cond);
HTEXT search_new_matcher(HTEXT cond);
HTEXT search_compile_patterns(HTEXT list);
// from and to are physical positions, as the layout holds a paragraph (which never crosses the
// gap); hdrend is logical. The walk of search_match_next takes the text's cursor and limit as
// logical positions.
int search_match_para(HTEXT matcher, HTEXT t, int64_t from, int64_t to, const int64_t* hdrend = nullptr);
int64_t search_match_next(HTEXT matcher, HTEXT t, uint32_t flags, int64_t limit);
