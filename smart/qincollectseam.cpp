// The candidate collector: it collects nothing yet, but keeps its thread rules, so that a
// request shows the typed word and its reading. On its thread it hands the request back to
// the UI thread (or finishes a stopped one) and frees its slot.
#include "smart/qinreq.h"

void qin_collect(QINREQ*) {}

void* qin_collect_thread(void* arg) {
    auto* r = static_cast<QINREQ*>(arg);
    qin_collect(r);
    qin_collect_handover(r);
    return nullptr;
}
