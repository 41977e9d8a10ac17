#include "text/roads.h"

namespace {
// Registered at start-up, before a second thread exists; told on the UI thread.
constexpr int MAX_WATCHERS = 8;
const TEXTWATCHER* watchers[MAX_WATCHERS];
int nwatchers = 0;
}  // namespace

TEXTROADS text_roads;

int text_watch_add(const TEXTWATCHER* w) {
    if (!w || nwatchers == MAX_WATCHERS) return 0;
    watchers[nwatchers++] = w;
    return 1;
}

void text_watch_remove(const TEXTWATCHER* w) {
    for (int i = 0; i < nwatchers; i++) {
        if (watchers[i] != w) continue;
        for (int j = i + 1; j < nwatchers; j++) watchers[j - 1] = watchers[j];
        nwatchers--;
        return;
    }
}

void text_tell_changed(HTEXT t, int64_t phys, int64_t n, int phase) {
    for (int i = 0; i < nwatchers; i++)
        if (watchers[i]->changed) watchers[i]->changed(t, phys, n, phase);
}

void text_tell_relaid(HTEXT t, int64_t phys) {
    for (int i = 0; i < nwatchers; i++)
        if (watchers[i]->relaid) watchers[i]->relaid(t, phys);
}

void text_tell_emptied(HTEXT t) {
    for (int i = 0; i < nwatchers; i++)
        if (watchers[i]->emptied) watchers[i]->emptied(t);
}

void text_message(const char* fmt, ...) {
    if (!text_roads.msgbox_va) return;
    va_list ap;
    va_start(ap, fmt);
    text_roads.msgbox_va(fmt, ap, 0);
    va_end(ap);
}

