// The macro language's own run-time functions: C-style strings that also take text
// handles (a text stands for its current line), character classes, memory, interlocked
// exchange and the media-control sound commands.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HWND;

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
int64_t rt_socket_open();
struct tagTEXT;
typedef tagTEXT* HTEXT;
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
