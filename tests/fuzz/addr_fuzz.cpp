// Address header values parsed with and without unquoting and written back; merged and
// removed against themselves; the same bytes as the address book file, listed by the object,
// edited, deleted, sorted and saved.
#include <filesystem>
#include <fstream>

#include "fuzzcommon.h"
#include "mail/addr.h"
#include "mail/addrbook.h"
#include "settings/cfg.h"
#include "text/save.h"
#include "text/textline.h"
#include "text/tobj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    HTEXT v = fuzz::text_of(data, size);
    for (int unquote : {0, 1}) {
        HTEXT l = addr_parse(v, unquote);
        HTEXT f = addr_format(l);
        HTEXT again = addr_parse(f, unquote);
        addr_merge(l, again);
        addr_remove(l, again);
        text_free(again);
        text_free(f);
        text_free(l);
    }
    text_free(v);
    HTEXT path = cfg_file_path(ADRBK_ID, CFGFILE_CFG);
    if (!path) return 0;
    const std::filesystem::path p = text_cstr(path);
    text_free(path);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    HTEXT b = tobj_create(TK_FILER);
    if (!b) return 0;
    HTEXT rec = text_new();
    text_rewind(b);
    if (tobj_query(b, ADRBK_Q_GET, intptr_t(rec))) {
        tobj_query(b, ADRBK_Q_SET, intptr_t(rec));
        tobj_query(b, ADRBK_Q_ADD, intptr_t(rec));
    }
    text_linedown(b);
    tobj_command(b, ADRBK_C_DELETE);
    tobj_command(b, ADRBK_C_SORTNAME);
    tobj_command(b, TM_SAVE);
    tobj_command(b, ADRBK_C_SORTMAIL);
    text_free(rec);
    text_free(b);
    return 0;
}
