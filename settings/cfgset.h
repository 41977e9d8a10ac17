// Settings sets and records. A set is an object text (factory kind 21400) standing for one
// settings kind: its own record fields hold the kind's properties, and it keeps, as an
// owned text, the record list read from the kind's settings file. A record is a record
// text named by "Message-Id:" and "Subject:".
//
// A settings file is Shift-JIS with CR LF lines: a file header record (Message-Id = the
// kind's file header ID, Subject = its display name, "Cfgver:" = its version where it has
// one), then one record per marker line. Whole-file kinds keep free lines after the header.
// A file that is missing, empty, older than its kind's version or without its standard
// record (whole-file kinds have none to lose) is (re)filled with the kind's factory records
// and saved when its set loads; a repair appends only the factory records the file lacks.
#pragma once
#include <cstdint>

#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Settings kinds (packed identifiers).
enum : uint32_t {
    CFGKIND_FILE = 934687,
    CFGKIND_VIEW = 1038299,
    CFGKIND_THEME = 1222998168,
    CFGKIND_PARA = 388655032,
    CFGKIND_PRINT = 27725852,
    CFGKIND_ENV = 33972521,
    CFGKIND_COLOR = 5754798,
    CFGKIND_SEARCH = 373312952,
    CFGKIND_HOLIDAY = 509495353,
    CFGKIND_SORT = 5600719,
    CFGKIND_TEMPLATE = 33843036,
    CFGKIND_SIGN = 24955,
    CFGKIND_ADDRESS = 1889651,
    CFGKIND_FAVORITE = 282039,
    CFGKIND_HISTORY = 385616,
    CFGKIND_EMBEDDED = 292037,  // the document-embedded style (version 100)
};

// Property keys of a set (its own record fields).
enum : uint32_t {
    CFGSET_KIND = 328,
    CFGSET_TITLE = 34038581,      // display name, written into every file header
    CFGSET_DIALOG = 188641,       // pointer: the dialog description (property item lines)
    CFGSET_CLASSPROC = 770367,    // pointer: class callback of the settings dialog
    CFGSET_ITEMS = 32292632,      // pointer: the item definitions as one string
    CFGSET_ITEMTEXT = 940484,     // owned text holding them
    CFGSET_WHOLE = 1164636581,    // lookups give the whole list
    CFGSET_VERSION = 191831526,   // version of the file format (also the header field)
    CFGSET_LIST = 572240,         // owned text: the cached record list
    CFGSET_KEEPOPEN = 39483365,   // the list was loaded keeping its file open
    CFGSET_PATH = 16944,          // bound document or folder path
    CFGSET_NONE = 680844,         // a null record ID names the pseudo record "なし"
    CFGSET_AUTO = 74607,          // {0, 0, 328, 74607} names the pseudo record "自動判別"
    CFGSET_SECTIONS = 1096949308, // 1 heading sections, 2 condition sections
    CFGSET_COLUMNS = 10552,       // column names of the section list
    CFGSET_RECPROC = 159934,      // pointer: record callback of the settings dialog
    CFGSET_VIEW = 1038299,        // pointer: the view the set was opened for
};

// Flags of cfg_set_records.
enum : int {
    CFGREC_KEEPOPEN = 1,  // load keeping the file open (load flag 1), unless already so
    CFGREC_RELOAD = 2,    // reload even when a list is cached
    CFGREC_NOFILL = 4,    // no factory fill, no save
};
// Flags of cfg_rec_get.
enum : int {
    CFGGET_NOSTD = 1,      // no fallback to the standard record
    CFGGET_EXT = 2,        // key is a file extension matched against "ext:"
    CFGGET_KEEPOPEN = 8,   // load keeping the file open
    CFGGET_NOEMBED = 0x10, // do not give the document-embedded style
    CFGGET_NAME = 0x80,    // key is a record name matched against "Subject:"
};

// Messages of a set (TM_QUERY ids; TM_GETTEXT of CFGQ_REGISTER gives the registry).
enum : uint32_t {
    CFGQ_FOLDERREC = 579352,    // lParam a request record: the record a mail folder points to
    CFGQ_REGISTER = 67375375,   // lParam a text the set keeps a reference to until it goes
    CFGQ_ADDREC = 67388803,     // lParam a record appended to the list, which is saved
    CFGQ_GETREC = 432611971,    // lParam a request record: the record under its Message-Id
    CFGQ_KINDOVERRIDE = 5328184,
    CFGQ_RESULT = 23527,
    CFGM_PRINTITEMS = 1363134533,  // TM_SETINT on a print-layout set: rebuild its items
};

// The settings set of a kind, from the start-up cache, else a new one (text_free it).
// Kind 0 (the object factory's) gives an unbound set that is never cached.
HTEXT cfg_set_open(uint32_t kind);
// The set's kind (field 328); 0 for a null set.
uint32_t cfg_set_kind(HTEXT set);
// A set opened for a view. A view-bound set is the caller's own, never the shared one of
// the start-up cache; a null view gives cfg_set_open.
HTEXT cfg_set_open_view(uint32_t kind, HVIEW view);
// Stores the item definitions of the kind in the set; 1.
int cfg_set_items(HTEXT set, uint32_t kind);
// The record list (owned by the set, no reference added), or null when loading or the
// save after a factory fill failed.
HTEXT cfg_set_records(HTEXT set, int flags);
// A new copy of one record (text_free it), or null. key: a RECID*, a string with
// CFGGET_EXT or CFGGET_NAME, or null for the standard record. A whole-file kind gives its
// list with a reference added.
HTEXT cfg_rec_get(HTEXT set, const void* key, int flags);
// A new record (rec_new) with the ID and the name (internal code) as its "Subject:".
HTEXT cfg_rec_make(const RECID* id, const void* name);
// Which pseudo record the ID names in the set: CFGSET_NONE, CFGSET_AUTO, CFGKIND_EMBEDDED
// or 0.
uint32_t cfg_rec_special(HTEXT set, const RECID* id);
// 1 and the ID of the kind's record named `name` in out; else 0.
int cfg_rec_find_id(uint32_t kind, const void* name, RECID* out);
// The standard record ID {2015064612, 623793920, 484910015, kind}; out is returned.
RECID* cfg_std_recid_kind(uint32_t kind, RECID* out);
RECID* cfg_std_recid(HTEXT set, RECID* out);
// The file header ID {2015064612, 739298944, 484981562, kind}; out is returned.
RECID* cfg_file_header_id(uint32_t kind, RECID* out);
// The kind when id is a file header ID, else 0.
uint32_t cfg_file_header_kind(const RECID* id);
// "専用設定" for an embedded style, else the record's "Subject:" (valid while it lives).
const char* cfg_rec_title(HTEXT record);
// The record of kind `key` whose ID the record holds under `key`.
HTEXT cfg_rec_of_key(HTEXT record, uint32_t key);
// The record a mail folder's "mbx.cfg" names under `key`, looked up in the kind's set bound
// to the folder (the template kind for the four template keys); flag 1 makes the set
// whole-file. The set is the call's own, never the shared one of the start-up cache.
HTEXT cfg_folder_rec(const void* path, uint32_t key, int flags);
HTEXT cfg_folder_rec_kind(const void* path, uint32_t key, uint32_t kind, int flags);
// Appends the record to the set's list and saves the list; the save's result.
int cfg_set_add_record(HTEXT set, HTEXT record);
// The message procedure of sets.
intptr_t cfg_set_proc(HTEXT set, uint32_t msg, uint64_t wparam, intptr_t lparam);
