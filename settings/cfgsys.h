// The system settings that the text layer reads: the system settings record and, beside
// it, the save-backup mode and the switch that shows the save result. Until the settings
// store keeps them they live here, start empty (no backups, no result message) and are
// set by whoever knows better (tests, the settings dialog when it comes).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Fields of the system settings record.
enum : uint32_t {
    CFG_SYS_BKFOLDER = 123130710,  // backup folder: a path, relative to the file or absolute
};

// The system settings record (a record text) with one reference for the caller, who
// releases it with text_free. Made empty on first use.
HTEXT cfg_sys_record();
// The 4-bit save-backup mode: 0 none; bit 0 into the backup folder; 5 dated names, 2 the
// extension replaced by ".bak", 10 ".bak" appended, any other the file's own name.
uint32_t cfg_sys_backupmode();
// Whether saving shows "保存中..." and "保存しました".
int cfg_sys_showresult();

// Setters of the seam. A null or empty folder removes the setting.
void cfg_sys_set_backupmode(uint32_t mode);
void cfg_sys_set_showresult(int on);
void cfg_sys_set_bkfolder(const char* path);
// Back to the empty start (tests).
void cfg_sys_reset();

// ---- Input-method toggle modifier (key lists) ----
// The byte of the system settings naming the modifier of the input method's toggle key:
// 0 none, 1 no modifier, 2 Shift, 3 Ctrl, 4 Alt. Starts at 0; not cleared by cfg_sys_reset.
uint32_t cfg_sys_imetoggle();
void cfg_sys_set_imetoggle(uint32_t mod);
