// Per-file records and window placements as the configuration folder holds them: the first
// byte picks the list, the rest is its file ("id<name>.hst", one tagged line per entry); the
// list loads (cut back when long), entries are looked up by key and the tagged words of the
// found line read as a restore reads them; a list opened for saving is released again.
#include "base/id.h"
#include "text/strfield.h"
#include "frame/filerec.h"
#include "fuzzcommon.h"

namespace {
const uint32_t kLists[] = {FRL_FILES, FRL_WEB, FRL_ASKED, FRL_NOMENU, FRL_FRAMES, FRL_TOOLS};
const uint32_t kFields[] = {TS_CARET, TS_ROW, TS_CODE, TS_TEXTTYPE, TS_ZOOM, TS_FOLDS, TS_ARCHIVE, TS_PLACE, PL_TOP};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    static bool once = (cfg_cache_off(), true);
    (void)once;
    if (size == 0) return 0;
    uint32_t id = kLists[data[0] % (sizeof kLists / sizeof kLists[0])];
    char name[16] = {};
    id_name(id, name);
    FILE* o = fopen((fuzz::cfgdir() + "id" + name + ".hst").c_str(), "wb");
    fwrite(data + 1, 1, size - 1, o);
    fclose(o);
    if (HTEXT l = filerec_list(id, data[0] & 0x80 ? 1 : 0)) {
        for (const char* key : {"/docs/a.txt", "editor", "noname1", ""}) {
            if (!filerec_find(l, key)) continue;
            for (uint32_t f : kFields) {
                str_tagvalue(l, f);
                str_tagint(l, f);
                str_tagb36(l, f);
            }
        }
        text_free(l);
    }
    return 0;
}
