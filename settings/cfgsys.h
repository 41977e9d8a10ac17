// The system record: one record text of the application-wide settings, kept in
// "qkcfg://idSYSTEM.sys". While the settings cache is on it is loaded once and shared;
// afterwards every request loads the file afresh, so a value saved by one holder is
// seen by the next.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Keys of the system record read here.
enum : uint32_t {
    CFG_SYS_BACKUP = 122766964,     // bits 0-3: the save-backup mode
    CFG_SYS_BKFOLDER = 123130710,   // backup folder: a path, relative to the file or absolute
    CFG_SYS_DOCFOLDER = 388556550,  // the document folder
};

// The system record with one reference for the caller (text_free). A missing file gives
// an empty record bound to the file's path. Callers that change it save it themselves.
HTEXT cfg_sys_record();
// The integer under the key (0 when missing; a value that begins with a letter reads as
// a packed identifier).
int32_t cfg_sys_int(uint32_t key);
// New text: the folder stored under the key, without a trailing separator, made when
// nothing exists there; null when the key is missing, the path names something that is
// not a folder, or the folder cannot be made.
HTEXT cfg_sys_folder(uint32_t key);

// The 4-bit save-backup mode of the record: 0 none; bit 0 into the backup folder; 5 dated
// names, 2 the extension replaced by ".bak", 10 ".bak" appended, any other the file's own
// name.
uint32_t cfg_sys_backupmode();
// Whether saving shows "保存中..." and "保存しました" (a runtime switch, off at start).
int cfg_sys_showresult();

// Setters: the record's fields are written and the record is saved. A null or empty
// folder removes the setting.
void cfg_sys_set_backupmode(uint32_t mode);
void cfg_sys_set_showresult(int on);
void cfg_sys_set_bkfolder(const char* path);
// Tests that must not read or write the configuration folder: while the cache is on, the
// system record becomes an empty one that no file backs, until the next cfg_cleanup.
void cfg_sys_reset();

// ---- Input-method toggle modifier (key lists) ----
// The byte of the system settings naming the modifier of the input method's toggle key:
// 0 none, 1 no modifier, 2 Shift, 3 Ctrl, 4 Alt. Starts at 0; not cleared by cfg_sys_reset.
uint32_t cfg_sys_imetoggle();
void cfg_sys_set_imetoggle(uint32_t mod);
