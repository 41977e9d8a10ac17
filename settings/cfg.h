// The configuration folder and its files, the settings cache of the start-up, base
// folders and folder references, and the program flags.
//
// Every setting lives in files of one per-user folder, "vorevovo.config" in the platform's
// support folder ($XDG_CONFIG_HOME, else ~/.config), made with mode 0700. A file there is
// named "id", the spelled name of a packed identifier and the extension of its file kind.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// File kinds of cfg_make_path and cfg_file_path; any other kind gives no extension.
enum : uint32_t {
    CFGFILE_LOG = 16099,       // ".log"
    CFGFILE_HST = 385616,      // ".hst"
    CFGFILE_LST = 572240,      // ".lst"
    CFGFILE_CFG = 207254059,   // ".cfg"
    CFGFILE_SYS = 1191760321,  // ".sys"
};

// Bits of cfg_program_flags.
enum : uint32_t {
    CFG_PF_USERCFG = 0x1,      // configuration in the per-user folder (set at launch)
    CFG_PF_CACHEOFF = 0x2,     // start-up has ended: the settings cache is off for good
    CFG_PF_NOENVITEMS = 0x1000,  // two environment items are left out of the item definitions
};
extern uint32_t cfg_program_flags;

// Keys of this module.
enum : uint32_t {
    CFG_KEY_BOUNDPATH = 16944,  // a set's (or record's) bound document or folder path
    CFG_KEY_BASE = 95297,       // "mbx.cfg" of a base folder holds a non-zero integer here
};

// ---- The folder and the file names (new texts, the caller's) ----

// The configuration folder with a trailing "/"; computed once, every call a copy. The
// location argument selects nothing: there is one folder.
HTEXT cfg_folder(int location);
HTEXT cfg_folder_current();
// The folder and "id" + id_name(id) + the kind's extension.
HTEXT cfg_make_path(uint32_t id, uint32_t kind, int location);
HTEXT cfg_file_path(uint32_t id, uint32_t kind);
// New text loaded from the log file of the identifier; empty (and bound to the path) when
// the file is missing.
HTEXT cfg_read_log(uint32_t id);

// ---- The settings cache ----
// On from process start until start-up ends (cfg_cache_off), then off for good. While on,
// the system record and each settings set are loaded once and shared.

// The cached object with one reference added; null when none is cached or the cache is off.
HTEXT cfg_cache_get(uint32_t id);
// Stores the object (the cache takes its own reference); nothing while the cache is off.
void cfg_cache_put(uint32_t id, HTEXT obj);
// Saves the cached system record when it is modified, releases the cache and forgets it.
void cfg_cache_flush();
// What the main timer does with its start-up operation: the cache-off bit, then the flush.
void cfg_cache_off();

// ---- Base folders and folder references ----

// Binds a settings set to a document or folder path (string property 16944): a bound set
// reads and writes its base-folder file. 1 when stored.
int cfg_set_path(HTEXT set, const void* path);
// New text: "_i" + id_name(id) + ".mbf" in the base folder of the set's bound path, the
// nearest folder at or above it whose "mbx.cfg" holds a non-zero integer under 95297;
// in the configuration folder when there is none.
HTEXT cfg_base_file(HTEXT set, uint32_t id);
// New text: the base folder that holds the path (no trailing separator); the
// configuration folder when none does.
HTEXT cfg_base_folder(const void* path);
// The path a record or settings object is bound to: the record's header field 16944, else
// the object's string property 16944; null when neither. Valid until the object changes.
const char* cfg_rec_boundpath(HTEXT obj);
// Flags of cfg_resolve_folderref.
enum : int {
    CFG_REF_NOPATH = 1,    // skip the quoted path of the reference
    CFG_REF_NOSEARCH = 2,  // do not search below the base
};
// New text: the folder that a reference ("<record id>", blanks, a double-quoted path)
// names below base; null when none.
HTEXT cfg_resolve_folderref(const void* base, const void* ref, int flags);

// ---- The document folder ----

// New text: the document folder stored in the system record (388556550), or null.
HTEXT cfg_doc_folder_get();
// New text: cfg_doc_folder_get, else the Documents folder (made when missing).
HTEXT cfg_doc_folder();

// Flushes the cache and forgets the built configuration folder path (exit; tests that
// move the folders).
void cfg_cleanup();

// The process-wide preferences (cfg_prefs, the runtime options ENVOPTS) and their loader.
#include "settings/prefs.h"
