#include "host/thr.h"

#include <sched.h>

#include "base/trace.h"

HTHREAD mac_ui_thread = 0;

HTHREAD thr_create(void* (*entry)(void*), void* arg) {
    pthread_t t;
    if (!entry || pthread_create(&t, nullptr, entry, arg) != 0) return 0;
    return t;
}

void thr_exit() { pthread_exit(nullptr); }

HTHREAD thr_self() { return pthread_self(); }

int thr_priority_for(int level, int uiPriority) {
    if (level == THR_PRIO_LOWEST) return 0;
    if (level == THR_PRIO_LOWER) return uiPriority * 70 / 100;
    return -1;
}

int thr_set_priority(HTHREAD thread, int level) {
    if (!mac_ui_thread) return 0;
    int policy;
    sched_param ui{};
    if (pthread_getschedparam(mac_ui_thread, &policy, &ui) != 0) {
        win_trace_show("pthread_getschedparam error\n");
        return 0;
    }
    int prio = thr_priority_for(level, ui.sched_priority);
    if (prio < 0) return 0;
    sched_param p{};
    p.sched_priority = prio;
    if (pthread_setschedparam(thread, policy, &p) != 0) {
        win_trace_show("pthread_setschedparam error\n");
        return 0;
    }
    return 1;
}

int thr_mutex_init(THRMUTEX* m) {
    if (!m) return 0;
    pthread_mutexattr_t a;
    if (pthread_mutexattr_init(&a) != 0) return 0;
    int ok = pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE) == 0 && pthread_mutex_init(m, &a) == 0;
    pthread_mutexattr_destroy(&a);
    return ok ? 1 : 0;
}

int thr_lock(THRMUTEX* m) { return m && pthread_mutex_lock(m) == 0 ? 1 : 0; }

int thr_unlock(THRMUTEX* m) { return m && pthread_mutex_unlock(m) == 0 ? 1 : 0; }

// Mutexes are never destroyed on this platform; the caller frees the memory afterwards.
int mac_stub_one(THRMUTEX*) { return 1; }
