#include "markup/styleseam.h"

#include "base/recfield.h"
#include "view/dizaro.h"

namespace {
constexpr uint32_t ITEM_KEY = 328;
uint32_t g_current = 0;
std::vector<std::pair<uint32_t, int>>& able() {
    static std::vector<std::pair<uint32_t, int>> v;
    return v;
}
}  // namespace

intptr_t cfg_list_dialog(HTEXT, RECID*, int) { return 0; }

int32_t prop_get_int(HTEXT dialog, uint32_t key) { return dialog ? rec_getint(dialog, key) : 0; }
int32_t prop_cur_int(HTEXT, uint32_t field) { return field == ITEM_KEY ? int32_t(g_current) : 0; }
void prop_set_able(HTEXT, uint32_t key, int enabled) { able().emplace_back(key, enabled ? 1 : 0); }
void prop_seam_set_current(uint32_t key) { g_current = key; }
const std::vector<std::pair<uint32_t, int>>& prop_seam_able() { return able(); }
void prop_seam_clear() {
    able().clear();
    g_current = 0;
}

void view_clear_overrides(HVIEW view) {
    static const uint32_t KEYS[] = {1033580,  33648846, 1406051430, 1233049, 1406051425, 39056984,
                                    1552402122, 10796406, 27729733, 437010,  25958,      4333};
    if (!view || !view->stylechoice) return;
    for (uint32_t k : KEYS) rec_delete(view->stylechoice, k);
}
