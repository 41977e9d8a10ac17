// Multi-file search: a worker thread lists the files of a document's folder (those of its
// extension first), rules out files by their character index, searches the rest and posts each
// hit to the requesting view, which writes it into the completion popup's result list. One
// search runs at a time; a new request cancels the running one.
#pragma once
#include <cstdint>

// The events of WM_ASYNCNOTIFY (GREP_EVENT, GREP_COLLECTED) and their end values.
#include "edit/searchroads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct SEARCHPAT;

// Request flags of grep_start.
enum : uint32_t {
    GREP_COLLECT = 2,    // gather into a collecting buffer when the list asks for it
    GREP_NOPATTERN = 4,  // nothing to search: ends at once
};

// Kind of a references list and the file list of its conditions record (the list view's data
// record); a list whose view flag GREP_LIST_COLLECTS is set gathers a collecting search's lines
// and takes them all at its end.
enum : uint32_t { GREP_REFS_LIST = 68222849, GREP_REFS_FILES = 20600668, GREP_LIST_COLLECTS = 0x04 };

// Threads that read and screen the files of a search side by side (1: the search's own
// alone; at most 4); 0 the default, one for each processor up to 4. The results are the same
// and in the same order for any number.
void grep_set_workers(int n);
// Starts a search for the view's document.
void grep_start(HVIEW v, uint32_t flags);
// Flag 2: only answers whether no search runs. Otherwise cancels a running search; flag 1
// waits for its end (at most 3 s). 1 when no search runs (any more).
int grep_stop(uint32_t flags);
// While Escape is held and a search runs: cancels it without waiting, drops the hits still
// queued for the view and says so in the status popup. 1 when it stopped one.
int grep_escape_stop(HVIEW v);
// One posted hit into the result list (UI thread); the text stays the caller's to free.
void grep_add_results(HVIEW v, HTEXT line);
// Finishes the result list after the end message (UI thread).
void grep_find_refs(HVIEW v, int cancelled);
// The list view that receives results, or null (no popup).
HVIEW grep_result_view();
// A pattern compiled from a conditions record's search text and flags (the global conditions
// when null); null without a search text. The caller frees it (text_patfree).
SEARCHPAT* grep_pattern_from_cond(HTEXT cond);
// 1 when the path is a line of the list already; otherwise appends it and answers 0.
int grep_seen(HTEXT list, const char* path);
// The collecting buffer's lines (GREP_COLLECTED) at the end of the list's text; the caller
// frees the text.
void grep_take_collected(HVIEW list, HTEXT lines);
// A view's window goes: a search it started stops, and the search messages still queued for it
// are freed with their texts.
void grep_view_gone(HVIEW v);
