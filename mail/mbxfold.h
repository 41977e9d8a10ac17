// A mail folder's own files: "mbx.cfg", "mbx.log", the lock, folder identities, the virtual
// folder's listing, the sub-folder order in "mbxsort.cfg" and the monthly auto-remove.
#pragma once
#include <cstdint>

#include "settings/foldercfg.h"

struct MAILBOX;
struct FINDDATA;
struct RECID;
struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef void* HANDLE;

constexpr uint32_t MBX_VIRTUAL_ROOT = 10463312;

HTEXT mbx_cfg_of(HTEXT mbx);
HTEXT mbx_log_load(HTEXT mbx);
int mbx_log_save(HTEXT mbx, HTEXT log);
int mbx_log_save_fields(HTEXT mbx, HTEXT rec);
int mbx_log_load_fields(HTEXT mbx, HTEXT rec);
// The folder's lock as a text that holds the lock file open (shared); null when it cannot
// be had, with the two messages.
HTEXT mbx_lock(HTEXT mbx);
int mbx_path_stat(const void* path, FINDDATA* fd);
// A listing handle; (HANDLE)1 for a virtual listing; null or INVALID_HANDLE_VALUE for none.
HANDLE mbx_find_first(MAILBOX* box, const void* path, FINDDATA* fd);
int mbx_find_next(MAILBOX* box, HANDLE h, FINDDATA* fd);
int mbx_find_close(MAILBOX* box, HANDLE h);

// Operations of mbx_cfg on the folder order of the folder's parent.
enum : uint32_t {
    MBXCFG_LINE = 15775116,  // the folder's 1-based line in "mbxsort.cfg", 0 none
    MBXCFG_LOAD = 940484,    // "mbxsort.cfg" as a new text
    MBXCFG_UP = 772,
    MBXCFG_DOWN = 206906,
    MBXCFG_TOP = 26476,
    MBXCFG_BOTTOM = 6988,
};
intptr_t mbx_cfg(HTEXT mbx, const void* folder, uint32_t op);
int mbx_auto_remove(MAILBOX* box);
int mbx_auto_remove_run(MAILBOX* box);
int mbx_before_this_month(uint32_t packed);
// Test hook: the local date the month tests take as today (null: the clock's).
struct SYSTEMTIME;
void mbx_set_today(const SYSTEMTIME* st);
// The local date the month rules take as today.
void mbx_today(SYSTEMTIME* st);
uint32_t mbx_today_packed();
