// The macro language's own run-time functions: C-style strings that also take text
// handles (a text stands for its current line, or for its whole content when it is marked
// so: writers replace it, finds move its cursor), character classes, memory, interlocked
// exchange, the regular-expression object and the media-control sound commands.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;
struct tagTEXT;
typedef tagTEXT* HTEXT;

const char* rt_strstr(const void* s, const void* pat);
const char* rt_stristr(const void* s, const void* pat);
const char* rt_stristr_word(const void* s, const void* word);
const char* rt_strchr(const void* s, uint32_t code);
const char* rt_strichr(const void* s, uint32_t code);
int64_t rt_strlen(const void* s);
int rt_strcmp(const void* a, const void* b);
void* rt_strcpy(void* dst, const void* src);
void* rt_strcpy_max(void* dst, const void* src, int64_t size);
void* rt_strcpyn(void* dst, const void* src, int64_t n);
void* rt_strncpy(void* dst, const void* src, int64_t n, int64_t size);
void* rt_strcat(void* dst, const void* src);
void* rt_strlwr(void* s);
void* rt_strupr(void* s);
int64_t rt_atoi(const void* s);
int rt_toupper(int c);
int rt_tolower(int c);

int rt_isdigit(uint32_t c);
int rt_isspace(uint32_t c);
int rt_isupper(uint32_t c);
int rt_islower(uint32_t c);
int rt_isalpha(uint32_t c);
int rt_isalnum(uint32_t c);
int rt_isxdigit(uint32_t c);
int rt_iskanji(uint32_t c);
int rt_iskanji2(uint32_t c);
int rt_iskana(uint32_t c);
int rt_isident(uint32_t c);
int rt_iseol(uint32_t c);
int rt_isexlead(uint32_t c);

void* rt_malloc(uint64_t size);
void* rt_zalloc(uint64_t size);
void* rt_realloc(void* p, uint64_t size);
void rt_free(void* p);
int32_t rt_cas32(int32_t* p, int32_t comparand, int32_t value);
int64_t rt_cas64(int64_t* p, int64_t comparand, int64_t value);
int32_t rt_xchg32(int32_t* p, int32_t value);
int64_t rt_xchg64(int64_t* p, int64_t value);
int rt_release_module();
void* rt_strset(void* s, int byte, int64_t n);
uint16_t* rt_wcscat(uint16_t* dst, const uint16_t* src);
int rt_wcscmp(const uint16_t* a, const uint16_t* b);
int64_t rt_wtoi(const uint16_t* s);
int rt_is_binary_ext(const void* name);
// A new text holding the format (a string or a text's current line) filled from an array of
// 64-bit argument slots, by the system formatter.
HTEXT rt_format(const void* format, const uint64_t* args);

// Message hooks whose procedure is a macro function; each keeps the procedure's module.
// The plain forms go to the back of the chain, the _first forms to the front; a null view
// uses the chain shared by all text views.
int64_t rt_window_hook(HWND w, uint64_t proc, uint64_t data);
int64_t rt_window_hook_first(HWND w, uint64_t proc, uint64_t data);
int64_t rt_view_hook(void* view, uint64_t proc, uint64_t data);
int64_t rt_view_hook_first(void* view, uint64_t proc, uint64_t data);

// The command's first word decides (see rt.cpp); 1 only for an open that succeeded.
int rt_audio_command(const void* command, char* answer, int64_t size, HWND notify);

// ---- The regular-expression object ----
struct SEARCHPAT;
struct REGEX;
// The private record of a regular-expression object text.
struct RTREGEX {
    SEARCHPAT* pattern;  // owned
    REGEX* regex;        // the pattern's expression
    int64_t start;       // logical position of the last match in the searched text
    int64_t len;
    uint8_t flags;       // RTR_HELD
    HTEXT text;          // the searched text, not owned
    int32_t groups;      // of the last match
    int64_t gstart[10];  // -1 for a group that took no part
    int64_t glen[10];
};
static_assert(sizeof(RTREGEX) == 216);
enum : uint8_t { RTR_HELD = 0x1 };

intptr_t rt_regex_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
// A new object text for the pattern (a string or a text's current line) compiled as a
// regular expression with the search flags; null when it does not compile.
HTEXT rt_regex_new(const void* pattern, uint32_t flags);
// Searches the text from its cursor (the cursor lands on the match): length + 1, or 0.
int64_t rt_regex_search(HTEXT obj, HTEXT t, uint32_t flags);
// Searches len bytes of s: the match and its length in *mlen, or null.
const char* rt_regex_search_str(HTEXT obj, const char* s, int64_t len, int64_t unused, int64_t* mlen);
// The held match (n 0) or its group n: as a new text, or into out (cleared first; null only
// moves the searched text's cursor to it) for length + 1; null or 0 without one.
HTEXT rt_regex_match_text(HTEXT obj, int n);
int64_t rt_regex_match_get(HTEXT obj, int n, HTEXT out);
// Replaces the held match by the replacement expanded for it; 1, or 0 without a held match.
int rt_regex_replace(HTEXT obj, const void* replacement);
