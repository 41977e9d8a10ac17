// The mail store. A mail folder (a mailbox) is a directory of message files: month files
// ("YYMSSS.mbx", many records, each opened by the marker line 0x08 "<mh>" CR LF), own files
// ("YYMSSSf.mbf", one message), "d" month files and fixed-item files ("_i<item>.mbf"). Beside
// every message file lies its index (".idx"): a fingerprint line, then one list line per
// message. A mailbox text's content is its list: the index lines of all its message files,
// each stamped with its box number and the line of its file in the box's file list, so a list
// line alone finds its message.
//
// An index is trusted only while its fingerprint matches the file and its records tile the
// file; anything else is rebuilt from the message file, so a damaged index never hides a
// message. New own files and rewritten indexes appear whole: they are written under a hidden
// name carrying the writer's process id and then linked or renamed into place.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/datetime.h"
#include "frame/mailroads.h"  // the auto-save box and the properties the editor sets
#include "host/wnd.h"
#include "settings/foldercfg.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct FINDDATA;


// ---- Identifiers ----
enum : uint32_t {
    MBXK_MAILBOX = 16944,          // kind: mail folder; also the text-object kind of mbx_new
    MBXK_FOLDER = 388556550,       // plain folder
    MBXK_PATTERN = 608519,         // wildcard pattern
    MBXK_FILE = 292037,            // single file
    MBXK_NONE = 10513346,          // nothing at the path
    WM_MBXNOTIFY = 4982,
    MBXN_CHANGED = 238808,
    MBXN_LOADED = 579352,
    MBXN_OPENED = 34038581,
    MBXN_REBUILT = 383112380,
    MBXN_COUNTS = 912440,
    MBXP_BATCH = 579431,       // held-open nesting
    MBXP_COUNTS = 912440,
    MBXP_SELECTION = 750930341,
    MBXSORT_DEFAULT = 32865700,
    MBXVIEW_DIARY = 5101250,  // month-calendar view
    MBX_CLEAR = 5605254,
    MBXC_NEW = 1138091,
    MBXC_SEND = 41204236,
    MBXC_TASK = 41245895,
    MBXC_RECV = 41157202,
    MBXC_DEL = 1125120,
    MBXC_HELD = 41385512,
    MBX_OPEN_NEW = 18347,      // mbx_file_open: create or truncate
    MBX_OPEN_CREATE = 23778221,  // create only a new file
    MBX_OPEN_EXISTING = 720770,
};

// Message-file framing.
constexpr char MBX_MARKER[] = "\x08<mh>";
constexpr int MBX_MARKER_LEN = 5;
constexpr int64_t MBX_OWN_LIMIT = 499999;    // longer messages always go to an own file
constexpr int64_t MBX_MONTH_LIMIT = 500000;  // a month file takes a message while below this
constexpr int MBX_SEQ_COUNT = 46656;
constexpr char MBX_DELED[] = "x:deled:";
constexpr char MBX_UNTITLED[] = "\x96\xB3\x91\xE8";

// Flag word of an index line.
enum : uint32_t {
    MBXF_RECV = 1,
    MBXF_OWNITEM = 2,
    MBXF_NEW = 4,
    MBXF_TASK = 8,
    MBXF_SEND = 0x10,
    MBXF_SENT = 0x20,
    MBXF_HIT = 0x40,
    MBXF_CHECK = 0x200,
    MBXF_MULTI = 0x400,
    MBXF_RCVHF = 0x800,
    MBXF_RSS = 0x1000,
    MBXF_DEL = 0x2000,
    MBXF_DONE = 0x20000,
};

// The parsed form of a list line.
struct MBXENTRY {
    uint32_t box;
    uint32_t fileline;
    int64_t start;
    int64_t end;
    int64_t body;
    uint32_t flags;
    uint32_t edate, ydate;
    int infile;
    int64_t hitpos, hitlen;
};

// The mailbox record: the object data of a mailbox text. Strings are owned.
struct MAILBOX {
    HTEXT files;
    int32_t freelines;
    HTEXT owner;
    std::string folder;
    std::string filter;  // empty: none
    bool hasfilter;
    std::string path;
    HTEXT list;
    HTEXT counts;
    MAILBOX* parent;
    FILETIME dirtime;
    std::atomic<uint32_t> lastrun;
    int32_t kind;
    int32_t sendbox;
    // One 64-bit word changed only by atomic or/and: the worker and the UI thread set
    // different bits of it at once.
    std::atomic<uint64_t> flags;
    uint8_t updates;
    uint8_t held;
    int32_t viewkind;
    int32_t foldersort;
    int32_t boxkind;
    int32_t kindfilter;
    uint8_t virt;
    HTEXT virtlist;
    std::string search;
    bool hassearch;
    HTEXT matcher;
    uint32_t searchflags;
    uint8_t selectonly;
    int32_t firstyear, lastyear;
    void* thread;
    HTEXT job;
    std::atomic<uint8_t> state;  // bit 0 closing (the worker tests it), bit 1 a whole result
    HTEXT result;
    uint32_t handtick;
    int64_t handpos;
    std::recursive_mutex* mutex;
    HTEXT subboxes;
    HTEXT heldfiles;
    HWND notifywnd;
    HWND wnd;
    std::atomic<uint8_t> opts;  // read by the workers while the UI thread brackets updates
    int32_t yearsback, yearsahead;
    int32_t cycle;
    std::string target;
    bool hastarget;
    uint32_t targettick;
    uint8_t targetkind;
    uint8_t targetflags;
    int32_t updnest;
    int32_t savedtop, savedline, savedmods, saveddate;
    std::string savedkey;
    std::string binexts;
    std::string extra;
};

// Flag bits of MAILBOX::flags by number.
enum : int {
    MBB_EXPAND = 1,
    MBB_SUBADDED = 2,
    MBB_SUBDIRS = 3,
    MBB_SUBDIRS_WAS = 4,
    MBB_PLAIN = 5,
    MBB_KEEPBIN = 6,
    MBB_TITLE = 7,
    MBB_NOSORT = 13,
    MBB_LISTED = 14,
    MBB_CHANGED = 15,
    MBB_LOADED = 16,
    MBB_DEFER = 17,
    MBB_DEFERRED = 18,
    MBB_NOIDXTEST = 19,
    MBB_RELEVANCE = 20,
    MBB_SLICES = 21,
    MBB_CLOSING = 22,
    MBB_FREEING = 23,
    MBB_IMPORT = 24,
    MBB_IDXCHANGED = 27,
    MBB_KEEPFILTER = 33,
    MBB_SPECIAL = 36,
    MBB_NETROOT = 37,
};
int mbx_flag(const MAILBOX* b, int bit);
void mbx_flag_set(MAILBOX* b, int bit, int on);

// ---- Message files ----

// Name or pattern of a message file: type 0 month file, 1 own file, 16 "d" month file,
// 2 the month's files, 4 the year's files, 3 all of the folder; null for another type or
// a mailbox that is not open.
HTEXT mbx_filename(HTEXT mbx, int year, int month, int seq, int type);
int mbx_is_dfile(const char* name);
// Stores a message (header lines, empty line, body); ft: the filing time (UTC) or null.
// Flags 1 own file, 2 refuse when an own file would be needed, 0x2000 reload with load flag 1.
int mbx_store(HTEXT mbx, HTEXT msg, const FILETIME* ft, uint32_t flags);
int mbx_file_delete(const void* path);
int mbx_idx_delete(const void* path);
// A descriptor, or -1. Held-open mode hands out the registry's descriptor.
int mbx_file_open(MAILBOX* box, const void* path, uint32_t access, uint32_t share, uint32_t creation, uint32_t mode);
int mbx_file_close(MAILBOX* box, int fd);
int mbx_file_release(MAILBOX* box, int fd);
// Writes a record to an open descriptor; 1 when every byte was written.
int mbx_write_record(int fd, const char* p, int64_t n, int skipmarker);
// Length of the marker line at the start of the bytes: 7 with CR LF, 6 with LF, else 0.
int mbx_marker_len(const char* p, int64_t n);

// ---- Index ----

// Parses a message file's bytes into index lines appended to out. base > 0 parses the one
// message that starts there (no first line). Flag 1: an own file. *cut (when given) tells
// whether deleted records were cut out of *bytes.
int mbx_parse_bytes(std::string* bytes, std::string* out, int64_t base, const FILETIME* ft, uint32_t flags, bool* cut);
// The text form: the text's bytes (an own file when flag 1 or its file name ends ".mbf").
int mbx_parse_headers(HTEXT msg, HTEXT out, int64_t base, const FILETIME* ft, uint32_t flags);
char* mbx_index_header(char* buf, size_t size, const FILETIME* ft, int64_t filesize);
MBXENTRY* mbx_entry_get(HTEXT mbx, const char* line, MBXENTRY* e);
MBXENTRY* mbx_entry_of(HTEXT mbx, const char* line, MBXENTRY* e);
// The index text of a message file, rebuilt first when stale; null when it cannot be had
// (bit 0 of *out set when a rebuild failed).
HTEXT mbx_index_load(MAILBOX* box, const void* path, const FINDDATA* fd, const FINDDATA* idx, uint32_t* out);
int mbx_index_rebuild_file(const void* path);
int mbx_index_renumber(HTEXT index, uint32_t box, uint32_t fileline);
int64_t mbx_filelist_add(MAILBOX* box, const char* name, uint32_t flags);
int mbx_counts(HTEXT mbx, HTEXT rec);
int32_t mbx_count(HTEXT mbx, uint32_t prop);
int mbx_index_update(MAILBOX* box, int64_t fileline, uint32_t flags);
int mbx_add_message(HTEXT mbx, HTEXT msg, uint32_t flags);

// ---- Month list and rebuild ----
int mbx_dir_check(MAILBOX* box, int mode);
int mbx_dir_touch(const void* path);
int mbx_scan_months(MAILBOX* box);
int mbx_scan_month(MAILBOX* box, int year, int month);
int mbx_scan_own_files(MAILBOX* box);
int mbx_index_rebuild(MAILBOX* box, int64_t fileno, uint32_t flags);
int mbx_rebuild_stale(MAILBOX* box, int all);
int mbx_filesig_set(HTEXT files, int64_t line, const FINDDATA* fd);
int mbx_remove_file_lines(MAILBOX* box, int64_t fileno);

// ---- Mailbox object and text ----
MAILBOX* mbx_alloc(MAILBOX* parent, int options);
void mbx_register_class();
int mbx_configure(MAILBOX* box, int mode);
// Closes the box, takes the search of the record (a matcher, or a raw string with its
// flags) and opens the box again.
int mbx_set_search(HTEXT mbx, HTEXT rec, int selectonly);
int mbx_reopen_keep_search(HTEXT mbx);
void mbx_free(MAILBOX* box);
void mbx_notify(MAILBOX* box, uint32_t event, intptr_t data);
int mbx_file_stat(MAILBOX* box, const void* path, FINDDATA* fd);
void mbx_hold_file(MAILBOX* box, const char* path, int fd);
int mbx_held_handle(MAILBOX* box, const char* path);
int mbx_release_file(MAILBOX* box, int fd, int close);
void mbx_close_held_files(MAILBOX* box);
MAILBOX* mbx_of(HTEXT mbx);
MAILBOX* mbx_root(MAILBOX* box);
int mbx_box_count(MAILBOX* box);
MAILBOX* mbx_box(MAILBOX* box, int n);
int mbx_box_number(MAILBOX* box);

HTEXT mbx_new();
HTEXT mbx_new_windowless();
int mbx_is_mailbox(HTEXT t);
HTEXT mbx_asave_create();
int mbx_open(HTEXT mbx, const void* path);
int mbx_open_box(MAILBOX* box, const void* path, int mode);
int mbx_reopen(MAILBOX* box);
// Adds a sub-box to the box's root and opens it on the path; null while the root closes.
MAILBOX* mbx_add_subbox(MAILBOX* box, const void* path, int expand);
int mbx_close(MAILBOX* box);
// mbx_close of the mailbox text's box; 0 for a text that is no mailbox.
int mbx_close_text(HTEXT mbx);
// The owner of the box that lists the line; the mailbox text's own owner for a line without a
// valid entry; null for a text that is no mailbox.
HTEXT mbx_line_box_text(HTEXT mbx, const char* line);
int mbx_loaded_check(MAILBOX* box, int query);
int mbx_all_loaded(HTEXT mbx);
int mbx_wait_loaded(HTEXT mbx);
int mbx_refresh_all(HTEXT mbx);
int mbx_refresh_soon(HTEXT mbx);
int mbx_reload_at(HTEXT mbx, const char* target);
int mbx_timer(MAILBOX* box, int id);
int64_t mbx_wndproc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int posted);
intptr_t mbx_text_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);

// ---- List hand-over entries used on the UI thread ----
int mbx_update(MAILBOX* box, int begin);
int mbx_restore_caret(MAILBOX* box, int mode);
int mbx_sort_list(MAILBOX* box, HTEXT list);
int mbx_sort_range(MAILBOX* box, HTEXT list, int64_t first, int64_t last, uint32_t kind);
int mbx_box_lines(MAILBOX* box, HTEXT out);
void mbx_set_target(MAILBOX* box, const char* target, uint32_t kind);
int mbx_message_date(HTEXT msg, SYSTEMTIME* date);

// ---- Reading the list ----
// The list's lines as the mailbox text holds them; each list line is a message, a file or a
// folder. Line n from 0 (without its line end), "" past the end.
int64_t mbx_line_count(HTEXT mbx);
std::string mbx_line_at(HTEXT mbx, int64_t n);
// Field n (from 1) of a list line; "" when missing.
std::string mbx_field(const std::string& line, int n);
// New text: the message file of a list line's entry; null when the line names none.
HTEXT mbx_entry_file(HTEXT mbx, const char* line);
// The mailbox's folder path (with schemes resolved); "" when not open.
std::string mbx_folder(HTEXT mbx);
