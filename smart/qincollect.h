// Background candidate collection: gathers the candidate lines of a completion request from the
// document, its reference texts, history lists, a path field's folder, the Japanese word lists
// of the source analysis and the input method's dictionaries, then hands the request back to
// the UI thread. One collector runs at a time (the slot of the completion table).
#pragma once
#include <cstdint>

#include "view/smartroads.h"  // QIN_COMPLETION, QIN_MIDBIT

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct QINREQ;

// Identifiers of the lists read here.
enum : uint32_t {
    QIN_HIST_FILES = 10463312,
    QIN_HIST_FOLDERS = 388556550,
    QIN_HIST_IME = 43122281,
    QIN_KIND_FILE = 292037,
    QIN_KIND_USERDIC = 23006919,
    QIN_KIND_SYSDIC = 5511,
};

// Appends "q:%id t:80 ", TAB and the entry for every entry of the history list that holds the
// typed word (without case).
void qin_collect_history(QINREQ* r, uint32_t history_id);
// Scans a text as a document (kind 940484) with the typed reading.
void qin_scan_document(QINREQ* r, HTEXT t, uint32_t scan_flags);
// The words of the Japanese word lists of the text (use_open_files 0) or of the documents open
// in the target view's frame (1, when the options ask for all open documents).
void qin_collect_analysis(QINREQ* r, HTEXT t, int use_open_files);
// The words of the input method's dictionaries whose reading begins with the typed reading.
void qin_collect_dictionary(QINREQ* r, HTEXT t, uint32_t scan_flags, const char* reading, int64_t length);
// Reads one word list into the word tree: with the reading as prefix, then with the word.
void qin_collect_wordlist(QINREQ* r, HTEXT wordlist);
void qin_wordlist_scan(QINREQ* r, HTEXT wordlist, const char* prefix);
// Writes the word tree at the end of the result list and empties it.
void qin_flush_word_tree(QINREQ* r);
// A copy of a text to scan, taken under its lock: content, completion options, middle-match
// bit, owner, file name and history id.
HTEXT qin_snapshot_text(HTEXT t);
// Toggles the text's middle-match bit.
void qin_toggle_mid(HTEXT t);
// The source text of a completion list: the list holds a reference, released with it.
void qin_list_set_source(HTEXT list, HTEXT source);
HTEXT qin_list_source(HTEXT list);
