// Replace and replace all, the replace confirmation, dialogs beside the caret; the expansion of
// replacement texts and replacement scripts.
#pragma once
#include <cstdint>

// The call flags of search_replace (REPLCALL_).
#include "edit/searchroads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// Answers of search_confirm.
enum : uint32_t {
    CONFIRM_OK = 551,
    CONFIRM_NO = 519,
    CONFIRM_CANCEL = 183735408,
    CONFIRM_CONF = 159918,
    CONFIRM_END = 6988,
    CONFIRM_ALL = 1740,
};

int search_replace(HTEXT t, const char* pattern, char* replacement, uint32_t flags, uint32_t options,
                   uint32_t call);
// search_replace of the text with the search and replacement strings and the flags alone.
int search_replace_str(HTEXT t, const char* pattern, const char* replacement, uint32_t flags);
int search_replace_cmd(HVIEW v, uint32_t call);
uint32_t search_confirm(HTEXT t, uint32_t type);
void search_place_dialog(HWND dialog, HTEXT t, uint32_t mode, uint32_t widthkey);
// The sum of all tabs' counts of an all-tabs replace.
extern int search_replace_total;

// Match sources of search_expand_replace.
enum : int { EXPAND_REGEX = 0, EXPAND_PATTERN = 1, EXPAND_GROUPS = 2 };
// A macro match's groups (mode 2): count, then start and length of each.
struct SEARCHGROUPS {
    int32_t count;
    const int64_t* start;
    const int64_t* len;
};
int64_t search_expand_replace(HTEXT target, HTEXT source, const void* match, const char* replacement,
                              int64_t pos, int64_t len, int mode);
// find and replacement: each a text (its current line) or a string; null is empty.
int search_replace_pair(HTEXT t, const void* find, const void* replacement, uint32_t flags);
HTEXT search_script_new();
constexpr uint32_t SCRIPT_FIELD = 5511;
constexpr uint32_t SCRIPT_EXEC = 264567;

// The view's search-in-progress counter (raised for each run of search_replace over its text).
int search_replace_busy(HVIEW v);
// The view marked as having a replace question open; null while none is.
HVIEW search_question_view();
// The preference for tracing replacements: each count also goes to the trace.
extern bool search_trace_replace;
