// Log objects: object texts bound to an append-only file "id<name>.log" of the
// configuration folder. The file is a run of records, each "[length,id]" (the id's name in
// lower case), the data bytes unchanged, the same head again and CR LF; a record counts
// only when all four pieces are there. Producers append records; the log text itself
// lists one summary line per record on command, and a query hands the record under its
// cursor to a view. Past 128,000 bytes whole records are cut from the front until the
// file is below 64,000.
//
// Every operation opens and closes the file itself, without waiting: appending and
// cutting under an exclusive lock, listing and showing under a shared one.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef void* HANDLE;

// The object data (`procdata`).
struct LOGDATA {
    uint32_t logid;     // packed id that names the file
    uint32_t reversed;  // 1 when the last listing was newest first
};
static_assert(sizeof(LOGDATA) == 8, "the log's object data is 8 bytes");

// The clipboard history, which the object factory's kind 567866068 makes.
enum : uint32_t { LOG_CLIPBOARD = 155860 };

// Commands and the query of the log procedure.
enum : uint32_t {
    LOG_LIST = 572240,         // TM_COMMAND: list oldest first; the count
    LOG_LISTREV = 741623478,   // TM_COMMAND: list newest first; the count
    LOG_PASTE = 26945861,      // TM_QUERY, lParam the target text: show the cursor's record
};

// Limits of the file and of a summary line.
enum : int64_t {
    LOG_TRIM_ABOVE = 128000,  // an append first trims a file larger than this
    LOG_TRIM_TO = 64000,      // to below this
    LOG_SUMMARY = 200,        // data bytes a summary line looks at
    LOG_HEADMAX = 20,         // bytes a head is read from
};

// A new work text with the log procedure and its data (reversed 0); null when none can
// be had.
HTEXT tobj_newlog(uint32_t logid);
// Appends one record: the source's logical range [start, end) under the id. 1 when the
// whole record was written; otherwise the file is cut back to its size before, 0.
int tobj_log_append(HTEXT log, HTEXT src, int64_t start, int64_t end, uint32_t id);
// Fills the log text with one line per complete record, oldest first (reversed 0) or
// newest first (1), and cuts the file at the first damaged record; the count listed.
int tobj_log_list(HTEXT log, int reversed);
// Inserts the data of record n (from 1) at the caret of the target's view; 1 when inserted.
int tobj_log_show(HTEXT log, HTEXT target, int64_t n);
// The log's file for writing (created when missing; exclusive lock) or for reading (an
// existing file; shared lock); -1 when it cannot be opened now.
HANDLE tobj_log_open(HTEXT log, int write);
// Removes from the front the fewest whole records whose data lengths add up to more than
// n; nothing when a damaged record comes first or the records end before that.
void tobj_log_trim(HANDLE h, int64_t n);
// The data length of the head at the file position, which is then just after "]"; the
// record's id into *id (may be null). -1 when no head is there (the position stays).
int64_t tobj_log_readhead(HANDLE h, uint32_t* id);
// 1 when the next two bytes are CR LF.
int tobj_log_readeol(HANDLE h);
// The log's message procedure.
intptr_t tobj_log_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
