#include "settings/cfgsys.h"

#include <atomic>
#include <mutex>

#include "base/recfield.h"
#include "text/text.h"

namespace {

std::recursive_mutex g_lock;
HTEXT g_record = nullptr;
uint32_t g_backupmode = 0;
int g_showresult = 0;

HTEXT record_locked() {
    if (!g_record) g_record = text_newdoc();
    return g_record;
}

}  // namespace

HTEXT cfg_sys_record() {
    std::lock_guard lk(g_lock);
    return text_addref(record_locked());
}

uint32_t cfg_sys_backupmode() {
    std::lock_guard lk(g_lock);
    return g_backupmode & 0xF;
}

int cfg_sys_showresult() {
    std::lock_guard lk(g_lock);
    return g_showresult;
}

void cfg_sys_set_backupmode(uint32_t mode) {
    std::lock_guard lk(g_lock);
    g_backupmode = mode & 0xF;
}

void cfg_sys_set_showresult(int on) {
    std::lock_guard lk(g_lock);
    g_showresult = on ? 1 : 0;
}

void cfg_sys_set_bkfolder(const char* path) {
    std::lock_guard lk(g_lock);
    HTEXT rec = record_locked();
    if (!rec) return;
    if (path && *path) rec_settext(rec, CFG_SYS_BKFOLDER, path);
    else rec_delete(rec, CFG_SYS_BKFOLDER);
}

void cfg_sys_reset() {
    std::lock_guard lk(g_lock);
    text_free(g_record);
    g_record = nullptr;
    g_backupmode = 0;
    g_showresult = 0;
}

// ---- Input-method toggle modifier (key lists) ----

namespace {
std::atomic<uint32_t> g_imetoggle{0};
}  // namespace

uint32_t cfg_sys_imetoggle() { return g_imetoggle.load(); }

void cfg_sys_set_imetoggle(uint32_t mod) { g_imetoggle.store(mod & 0xFF); }
