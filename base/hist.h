// History lists: one work text of lines per list, newest first, kept as the file
// "id<name>.hst" of the configuration folder (internal code, CR LF) and cut to the
// list's limit when saved. A list opened for changing holds its file open under a
// shared lock and is written when its text is released after a change.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Lists the base library itself uses.
enum : uint32_t {
    HIST_RECENTFILES = 10463312,
    HIST_RECENTFOLDERS = 388556550,
    HIST_RECENTPROJECTS = 998165072,
    HIST_STRINGS = 25362,         // used strings
    HIST_SEARCH = 1157325524,     // search strings; every entry also goes to HIST_STRINGS
    HIST_FILTERS = 608519,        // file filters
    HIST_SHORT = 188547968,       // the list kept to 49 entries
};

// Identifiers the exit erase reads or touches.
enum : uint32_t {
    HIST_SETTING_ERASE = 201939536,  // system setting: bit 0 erases the histories at exit
    HIST_CLIPLOG = 155860,           // the clipboard log, "id<name>.log"
    HIST_COND_MODE = 373312957,      // fields of the saved search conditions that stay
    HIST_COND_FLAGS = 10369804,
};

// Flags of hist_open.
enum : uint32_t {
    HO_CHANGE = 0x1,  // for changing: file held open, written on release after a change
    HO_NOLOAD = 0x2,  // an empty list (its file is named, not read)
};

// Flags of hist_add_ex.
enum : uint32_t {
    HA_WHOLE = 0x1,  // compare whole lines
    HA_FIELD = 0x2,  // look up by the entry's first field, store the entry itself
};

// The list as a new text (the caller releases it), or null when it cannot be loaded.
// Without HO_CHANGE the list is read-only.
HTEXT hist_open(uint32_t id, uint32_t flags);
// Logical position of the start of the line that holds the entry (a string or a text's
// current line), or -1.
int64_t hist_find(HTEXT list, const void* entry, int whole);
int64_t hist_find_default(HTEXT list, const void* entry);
// Puts the entry at the top; 1 when the line was written.
int hist_add_ex(HTEXT list, const void* entry, uint32_t flags);
int hist_add(HTEXT list, const void* entry);
// Opens list id for changing, adds the entry's first field and releases (writes) it.
int hist_add_by_id(uint32_t id, const void* entry);
// Called when a list text is freed: writes it when its file is held open and it changed.
void hist_close(HTEXT list);
// A changed list is cut to its limit and saved to its file; 1 when nothing was to be
// written or the save succeeded, 0 when the save failed.
int hist_save(HTEXT list);
// Records an opened file in the recent files and its folder in the recent folders.
void hist_record_file(const void* path);
// At exit, when bit 0 of HIST_SETTING_ERASE is on: deletes the files of the lists erased
// at exit and the clipboard log, and cuts the saved search conditions to their mode and
// flags. Does nothing otherwise.
void hist_erase_all();
// 1 for the lists compared with case.
int hist_is_string_list(HTEXT list);
// Line number L at which a list is cut when saved (L - 1 entries stay).
int64_t hist_limit(uint32_t id);
