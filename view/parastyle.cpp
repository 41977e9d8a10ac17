#include "view/parastyle.h"

#include "draw/headstyle.h"
#include "view/dizaro.h"

const PARASTYLE* view_para_style(HVIEW v, uint32_t id) {
    if (!v || !v->parastyles || !id) return nullptr;
    for (const PARASTYLE* p = v->parastyles; p->id; ++p)
        if (p->id == id) return p;
    return nullptr;
}
