#include "markup/styleseam.h"

#include "base/recfield.h"
#include "view/dizaro.h"

int frame_index_dialog(FRAMEINFO*, HVIEW, HTEXT) { return 0; }

void view_clear_overrides(HVIEW view) {
    static const uint32_t KEYS[] = {1033580,  33648846, 1406051430, 1233049, 1406051425, 39056984,
                                    1552402122, 10796406, 27729733, 437010,  25958,      4333};
    if (!view || !view->stylechoice) return;
    for (uint32_t k : KEYS) rec_delete(view->stylechoice, k);
}
