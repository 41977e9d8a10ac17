// The object factory: the kinds of the text core and the layers below it here, every other
// kind from the subsystem that makes it, through the roads.
#include "text/fileutil.h"
#include "text/roads.h"
#include "text/tobj.h"
#include "text/tobjlog.h"

namespace {

struct KINDROW {
    uint32_t kind;
    HTEXT (*make)();
};

constexpr KINDROW kKinds[] = {
    {TK_FOLDERLIST, tobj_folderlist_new},
    {TK_LOG, [] { return tobj_newlog(LOG_CLIPBOARD); }},
};

}  // namespace

HTEXT tobj_create(uint32_t kind) {
    for (const KINDROW& k : kKinds)
        if (k.kind == kind) return k.make();
    return text_road_or<HTEXT>(nullptr, text_roads.make_object, kind);
}
