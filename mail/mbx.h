// The mail store: a mailbox is a mail folder of message files. What exists here is the
// part that stored copies need: own files ("YYMSSSf.mbf", one message each: header lines,
// an empty line and the body), the mailbox's list of them (one index line per own file,
// newest first) and adding and deleting messages. Index files are never written; the
// list is made from the files when the mailbox opens, so it is ready at once.
//
// A new own file appears whole or not at all: the message is written to a hidden file in
// the folder and then linked under its own name, which fails rather than replace a file
// that exists, so a crash leaves no partial message behind.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A released mail-mode text, reloaded from its file, is handed to the store.
void mbx_text_closed(HTEXT t, int full);

// Mailbox properties (tobj_setint / tobj_getint on the mailbox object).
enum : uint32_t {
    MBXP_OPENNOW = 750840240,  // open without a background loader (the list is ready at once)
    MBXP_SORT = 906572,        // the list's order
    MBXP_BATCH = 579431,       // batch mode: many changes, one list update
};
constexpr uint32_t MBXSORT_NEWEST = 32864171;  // newest message first

// Kind of tobj_create that makes the auto-save mailbox when it is missing.
constexpr uint32_t TK_ASAVEMBX = 292037;
constexpr char MBX_ASAVE_PATH[] = "qkcfg://autosave.mbx";

// New mailbox object with one reference; not yet open.
HTEXT mbx_new();
// 1 when the text's message procedure is the mailbox object's.
int mbx_is_mailbox(HTEXT t);
// The auto-save mailbox, its folder made when missing; null on failure.
HTEXT mbx_asave_create();
// Opens the mailbox on a folder (a text or string path with schemes) and lists its own
// files. 1 when the folder exists.
int mbx_open(HTEXT mbx, const void* path);
// Waits until the list is ready, at most ms milliseconds (polling every 50 ms); 1 ready.
int mbx_wait_ready(HTEXT mbx, int ms);
// The list text (owned by the mailbox): per message "01", TAB, eight base-36 words (box,
// file line, flags, record start, header length, body length, 0, 0), TAB, TAB, TAB, the
// "From" value, TAB, the date, TAB, "1", TAB, the subject.
HTEXT mbx_list(HTEXT mbx);
int64_t mbx_count(HTEXT mbx);
// Field n (1-based) of list line `line` (0-based); "" past the end.
std::string mbx_line_field(HTEXT mbx, int64_t line, int field);
// The byte size of the line's message (record end minus record start); -1 past the end.
int64_t mbx_line_size(HTEXT mbx, int64_t line);
// New text: the path of the line's message file; null past the end.
HTEXT mbx_line_path(HTEXT mbx, int64_t line);
// Deletes the message of a list line (its file and index file) and the line; 1 when done.
int mbx_delete_line(HTEXT mbx, int64_t line);
// The mailbox's folder path (with schemes resolved); "" when not open.
std::string mbx_folder(HTEXT mbx);

// Name or pattern of a message file: type 0 month file, 1 own file, 16 "d" month file,
// 2 the month's files, 4 the year's files, 3 all of the folder; null for another type or
// a mailbox that is not open.
HTEXT mbx_filename(HTEXT mbx, int year, int month, int seq, int type);
// Deletes an existing file: up to 4 attempts, 50 ms after each failed one. 1 deleted, 0
// when it did not exist or every attempt failed.
int mbx_file_delete(const void* path);
// mbx_file_delete of the path with its extension replaced by ".idx".
int mbx_idx_delete(const void* path);
// Stores the message (a record text: headers, empty line, body) in a new own file with
// the first free sequence number of this month and adds its line to the list; the
// message text's file name becomes the own file's path. 1 stored, 0 failed.
int mbx_add_message(HTEXT mbx, HTEXT msg, uint32_t flags);
