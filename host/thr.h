// Threads and recursive mutexes. A null mutex (a module not set up yet) makes lock
// and unlock do nothing, so such a module simply runs unlocked.
#pragma once
#include <pthread.h>

typedef pthread_t HTHREAD;
typedef pthread_mutex_t THRMUTEX;

enum { THR_PRIO_LOWEST = 10, THR_PRIO_LOWER = 11 };

HTHREAD thr_create(void* (*entry)(void*), void* arg);
[[noreturn]] void thr_exit();
HTHREAD thr_self();
int thr_set_priority(HTHREAD thread, int level);
// The priority a level asks for, given the UI thread's; -1 for an unknown level.
int thr_priority_for(int level, int uiPriority);
int thr_mutex_init(THRMUTEX* m);
int thr_lock(THRMUTEX* m);
int thr_unlock(THRMUTEX* m);
int mac_stub_one(THRMUTEX* m);

// The UI thread, recorded at start-up (0 until then); thread priorities are relative to it.
extern HTHREAD mac_ui_thread;
