// The factory of the subsystems' object kinds, which the text core's tobj_create asks for
// every kind it does not make itself.
#include "frame/tobjkind.h"

#include "frame/frame.h"
#include "frame/progroads.h"
#include "settings/cfgset.h"
#include "text/tobj.h"
#include "ui/autosave.h"

namespace {

struct KINDROW {
    uint32_t kind;
    HTEXT (*make)();
};

constexpr KINDROW kKinds[] = {
    {TK_SETTINGS, [] { return cfg_set_open(0); }},
    {TK_FRAME, frame_obj_new},
    {TK_EDTOOLS, autosave_obj_new},
    {TK_PROGRAM, [] { return prog_roads.new_object ? prog_roads.new_object() : nullptr; }},
};

// The kinds the features register at start-up.
constexpr int kMaxAdded = 32;
KINDROW g_added[kMaxAdded];
int g_nadded = 0;

}  // namespace

int frame_object_kind_add(uint32_t kind, HTEXT (*make)()) {
    if (g_nadded == kMaxAdded || !make) return 0;
    g_added[g_nadded++] = {kind, make};
    return 1;
}

HTEXT frame_make_object(uint32_t kind) {
    for (const KINDROW& k : kKinds)
        if (k.kind == kind) return k.make();
    for (int i = 0; i < g_nadded; i++)
        if (g_added[i].kind == kind) return g_added[i].make();
    return nullptr;
}
