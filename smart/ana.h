// Source analysis: symbol lists of program sources and word lists of Japanese documents, kept
// as ".ana" and ".aja" caches in the document's work folder, the language scanners, the symbol
// lookup through includes, variable types and the block commands.
//
// A cache is current when it is not older than its source; a cache over 1,000,000 bytes is
// never rebuilt. Symbol lists are rebuilt on the caller's thread, word lists by one background
// thread at a time.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/thr.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct LINEREC;
struct WORDSEG;

// ---- Caches ----

// Analysis kinds (the text's syntax kind byte); 12137 asks for the Japanese word list.
enum : uint32_t {
    ANA_KIND_C = 13,
    ANA_KIND_JS = 17,
    ANA_KIND_PHP = 18,
    ANA_KIND_JAVA = 19,
    ANA_KIND_CS = 20,
    ANA_KIND_WORDLIST = 12137,
};
// Work-folder caller id of the caches.
constexpr uint32_t ANA_WORK_ID = 33857443;
// Flags of ana_analyse_file.
enum : int { ANA_SYMBOLS = 0, ANA_WORDLIST = 2 };

// The analysis of the file the text is bound to, as a new text the caller frees, or null.
// Flags 0 the symbol list, 2 the Japanese word list (null while a first build runs).
HTEXT ana_analyse_file(HTEXT t, int flags);
// 1 when the cache at cache must be rebuilt for the text's file.
int ana_cache_stale(HTEXT t, const char* cache);
// Sets the cache file's last-write time (the host's two-word file time); 1 on success.
int ana_cache_touch(const char* cache, const uint32_t* filetime);
// The word-list rebuild thread; owns and frees its request.
void* ana_thread(void* req);
// The running rebuild thread (0 when none) and its running bit, taken before it starts.
extern std::atomic<HTHREAD> ana_thread_handle;
extern std::atomic<int> ana_thread_running;
// Set by the completion collector: the GetTickCount its collection started at (0 when none
// runs) and whether the C scanner has told the status line of it ("解析中...") in this one.
extern std::atomic<uint32_t> ana_collect_started;
extern std::atomic<int> ana_collect_told;
// The path of the text's cache (".ana", or ".aja" with flag 2), "" without name or folder.
std::string ana_cache_path(HTEXT t, int flags);

// A line of a text's content without its line end, and where it starts.
struct ANALINE {
    int64_t pos;
    std::string s;
};
// The lines of the content (CR LF or LF ends; a last line without one counts).
std::vector<ANALINE> ana_lines(const std::string& all);

// ---- Scanners (each returns a new analysis text with its cursor at the top) ----

// The C, C++ and macro-language scanner (the macro compiler's symbol listing); null when the
// file is in the skip list or the compiler is busy.
HTEXT ana_scan_c(HTEXT t);
HTEXT ana_scan_js(HTEXT t);
HTEXT ana_scan_php(HTEXT t);
HTEXT ana_scan_java(HTEXT t);
HTEXT ana_scan_cs(HTEXT t);
// The scanner for a kind byte (13 and unknown kinds: ana_scan_c).
HTEXT ana_scan_kind(HTEXT t, uint32_t kind);
// Appends the documentation comment of the declaration on the line starting at line, whose
// name ends at after_name (both inside src's contiguous content).
void ana_add_comment(HTEXT out, HTEXT src, const char* line, const char* after_name);
// Appends the condensed declaration [a, b): mode 0 the part before a method's name, mode 1
// the parameter list behind it.
void ana_add_decl(HTEXT out, const char* a, const char* b, int mode);
// Counts one property name [a, b).
void ana_count_prop(std::map<std::string, int>& table, const char* a, const char* b);
// The prefix's length when s starts with it, else 0.
int ana_prefixlen(const char* s, const char* prefix);

// ---- Symbol lookup ----

// Walk flags.
enum : uint32_t {
    ANA_WALK_ANGLE = 0x1,   // the source came from an angle-bracket include
    ANA_WALK_BASE = 0x2,    // base-class walk: private members skipped
    ANA_WALK_EXACT = 0x10,  // exact-name mode
    ANA_WALK_QUIET = 0x20,  // matches write nothing (but global symbols in exact-name mode)
};
// Access identifiers.
enum : uint32_t { ANA_PUBLIC = 1002839943, ANA_PRIVATE = 27726121, ANA_PROTECTED = 998417792 };

// The collector's entry: lists the candidates for word, or with a dotted qualifier (a.b.c)
// follows it member by member and lists the last type's members. Returns 0.
int ana_lookup_chain(HTEXT out, HTEXT doc, const char* qual, const char* word, uint32_t flags);
// One request over the document, "qkcfg://user.h" and the "W"/"A" variants of the type name.
// With out: the found flag; without (lookup mode): a new text with the type of the member
// word of type, or 0.
intptr_t ana_lookup_type(HTEXT out, HTEXT doc, const char* type, const char* word, uint32_t flags);
// One walk over src's analysis and its includes (visited: one include key per line).
// Returns as ana_lookup_type.
intptr_t ana_symbol_lookup(HTEXT out, HTEXT doc, HTEXT src, const char* type, const char* word, HTEXT visited,
                           uint32_t flags);
// The path of an include of src (angle: an angle-bracket include) as a new text, or null.
HTEXT ana_include_path(HTEXT src, const char* name, int angle);
// An include name as a file beside src (a new path text), or null when there is none.
HTEXT ana_include_beside(HTEXT src, const std::string& name);
// 0 when the line's first field is word, or word with one "W" or "A"; else -1.
int ana_name_exact(const char* line, const char* word);
// Where word matches the line's first field (anywhere with the document's middle-match bit,
// else at its start; without case), or null.
const char* ana_name_prefix(const char* line, const char* word, HTEXT doc);
// Writes the hit tags of a candidate (list: the file-name list with its cursor on the source).
void ana_put_hit(HTEXT out, uint32_t type, int atstart, HTEXT list, uint32_t flags);
// The access identifier of the line's first field, 0 for no access word.
uint32_t ana_access_kind(const char* line);
void ana_put_access(HTEXT t, uint32_t access);
// The folders of the platform's programs folder holding the header: none on this platform.
HTEXT ana_sdk_folders(const char* path, const char* name);

// ---- Variable types and block commands ----

// The type of the object before "." or "->" at pos of the document as a new text, or null;
// the text's cursor is kept.
HTEXT ana_var_type(HTEXT t, int64_t pos);
// With "." or "->" before the cursor: the cursor in front of it and over a call's
// parentheses, 1; else 0.
int ana_member_target(HTEXT t);
// Behind "=" when only blanks and tabs come before it, else null.
const char* ana_after_assign(const char* p);
// 1 when "=", ",", ";" or ")" follows after blanks and tabs.
int ana_decl_follows(const char* p);
// Move the cursor back over blanks and tabs (resp. "*" and "&") within the line; the bytes
// passed.
int64_t ana_skip_blanks_back(HTEXT t);
int64_t ana_skip_ptrmarks_back(HTEXT t);
// The declared type of a variable from the analyses of src and its quoted includes, or null.
HTEXT ana_var_in_cache(HTEXT src, const char* name, HTEXT visited);
// 1 when the section (a section line such as ".var") holds an item named name; the
// analysis cursor is left on that line.
int ana_section_has(HTEXT ana, const char* section, const char* name);
// The view command 1157818331: selects the enclosing "{" ... "}" block; 1 when selected.
int ana_select_block(HVIEW v);
// The view command 1115834800: the block's identifiers into the identifier replacement.
int ana_block_idents(HVIEW v);
// The view command 1191457416: the symbol list of a program source opened in a window (a
// message for a file of another kind). 1.
int ana_symbol_list(HVIEW v);

// ---- Japanese word list ----

// The word list of a document text, or null when the application has begun to quit.
HTEXT ana_wordlist(HTEXT t);
HTEXT ana_build_wordlist(HTEXT t);
// A count list: "reading:form" lines with their counts, in the order first met.
struct ANACOUNTS {
    std::vector<std::pair<std::string, int>> lines;
    std::unordered_map<std::string, size_t> index;
};
// Adds the paragraph's words and compounds to the four count lists (one to four segments).
void ana_wordlist_compounds(ANACOUNTS lists[4], HTEXT t, LINEREC* rec);
// Appends the reading of the segment at the logical position pos; nonzero when appended.
int ana_wordlist_reading(std::string& out, HTEXT t, LINEREC* rec, int64_t pos, const WORDSEG* seg);
// Counts "reading:form" for each TAB-separated reading.
void ana_wordlist_count(ANACOUNTS& list, const std::string& form, const std::string& readings);
