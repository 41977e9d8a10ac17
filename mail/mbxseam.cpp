#include "mail/mbxseam.h"

#include <atomic>

namespace {
std::atomic<int (*)(HTEXT, uint32_t, const uint32_t*)> g_walk{nullptr};
}

int mbx_monthly(MAILBOX*) { return 1; }
int mbx_age_walk(HTEXT mbx, uint32_t options, const uint32_t* last) {
    auto w = g_walk.load();
    return w ? w(mbx, options, last) : 0;
}
void mbx_age_walk_standin(int (*walk)(HTEXT, uint32_t, const uint32_t*)) { g_walk.store(walk); }
