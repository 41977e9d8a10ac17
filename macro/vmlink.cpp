#include "macro/vmlink.h"

#include <cstring>
#include <string>

#include "text/str.h"
#include "text/strfield.h"
#include "macro/cclink.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "macro/pcode.h"
#include "macro/prog.h"
#include "macro/yxapi.h"
#include "text/search.h"
#include "text/text.h"
#include "ui/window.h"

int vm_walk_code(uint8_t* code) {
    if (!code) return 0;
    VMCTX walk{};
    walk.code = walk.pc = code;
    return vm_walk(&walk);
}

int vm_walk(VMCTX* walk) {
    uint8_t* pc = walk->pc;
    for (;;) {
        uint8_t op = *pc++;
        if (op == OP_END) break;
        if (op == OP_REFERLOCAL || op == OP_REFER) {
            pc = op == OP_REFERLOCAL ? cc_link_global(pc) : cc_link_extern(pc);
            if (!pc) return 0;
            continue;
        }
        pc += pcode_oplen[op];
    }
    walk->pc = pc;
    return 1;
}

namespace {

// The record's name for messages: an API function is named by its number.
std::string recname(const PCMODULE* m, const uint8_t* rec) {
    if (rec[PCL_KIND] == PCL_API) return "textapi(" + std::to_string(pc_rd32(rec + PCL_NUMBER)) + ")";
    size_t room = m->link + m->linksize - (rec + PCL_NAME);
    const char* name = reinterpret_cast<const char*>(rec + PCL_NAME);
    return std::string(name, strnlen(name, room));
}

}  // namespace

uint64_t vm_link_ref(PCMODULE* m, uint8_t* rec) {
    if (!m || !rec) return 0;
    uint32_t number = pc_rd32(rec + PCL_NUMBER);
    if (rec[PCL_KIND] == PCL_API) return reinterpret_cast<uintptr_t>(vm_api_lookup(number));
    if (rec[PCL_KIND] != PCL_IMPORTED || !m->import) return 0;
    // Segments may have been written by the module's own code: stay inside them.
    if (uint64_t(number) + PCI_MINSIZE > m->importsize) return 0;
    uint8_t* imp = m->import + number;
    const char* modname = reinterpret_cast<const char*>(imp + PCI_NAME);
    if (!memchr(modname, 0, m->importsize - number - PCI_NAME)) return 0;
    if (!imp[PCI_LOADED]) {
        PCMODULE* im = prog_load_import(m, modname);
        if (!im) {
            win_trace("%s\x82\xAA\x83\x8D\x81\x5B\x83\x68\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n", modname);  // %sがロードできません
            return 0;
        }
        pc_wr64(imp + PCI_MODULE, reinterpret_cast<uintptr_t>(im));
        imp[PCI_LOADED] = 1;
    }
    auto* im = reinterpret_cast<PCMODULE*>(uintptr_t(pc_rd64(imp + PCI_MODULE)));
    if (!pcmod_onlist(im) || !im->exports) return 0;
    std::string name = recname(m, rec);
    if (!text_search(im->exports, name.c_str(), 0x410002)) return 0;
    const char* first = str_field(im->exports, 1);
    int64_t off = first ? str_atoi(first) : -1;
    if (off < 0 || off >= int64_t(im->codesize)) return 0;
    im->flags |= PCM_KEPT;
    return uintptr_t(im->code) + uint64_t(off);
}

int vm_relocate(PCMODULE* m) {
    if (!m) return 0;
    m->flags |= PCM_RELOCATED;
    for (int32_t i = 0; i < m->reloccount; i++) {
        PCRELOC r;
        memcpy(&r, m->relocations + size_t(i) * sizeof r, sizeof r);
        if (uint64_t(r.offset) + 8 > m->datasize) return 0;
        uint64_t add;
        switch (r.kind) {
        case OP_CODE16: add = uintptr_t(m->code); break;
        case OP_DATA16: add = uintptr_t(m->data); break;
        case OP_BSS16: add = uintptr_t(m->bss); break;
        case OP_REFER: {
            if (r.value < 4 || uint64_t(r.value) + PCL_MINSIZE > m->linksize) return 0;
            uint8_t* rec = m->link + r.value;
            add = vm_link_ref(m, rec);
            if (!add) {
                win_trace("\x83\x8A\x83\x8D\x83\x50\x81\x5B\x83\x67\x83\x47\x83\x89\x81\x5B %s \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n", recname(m, rec).c_str());  // リロケートエラー %s が見つかりません
                return 0;
            }
            break;
        }
        default: continue;
        }
        uint8_t* w = m->data + r.offset;
        pc_wr64(w, pc_rd64(w) + add);
    }
    return 1;
}
