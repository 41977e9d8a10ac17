// Settings files and text types as the configuration folder holds them: the first byte
// picks a settings kind, the rest is its file; the set loads it (without the factory fill,
// which would replace what is read), its records are looked up by name, by extension and
// by identifier, and for the file kind a text's type is compiled from them.
#include "text/rec.h"
#include "text/recfield.h"
#include "fuzzcommon.h"
#include "markup/styletype.h"
#include "settings/cfgset.h"
#include "text/tobj.h"

namespace {
struct Kind {
    uint32_t kind;
    const char* file;
};
const Kind kKinds[] = {{CFGKIND_FILE, "idTAGS.cfg"},     {CFGKIND_VIEW, "idVIEW.cfg"},   {CFGKIND_COLOR, "idCOLOR.cfg"},
                       {CFGKIND_PARA, "idFONHED.cfg"},   {CFGKIND_ENV, "idTHEME.cfg"},   {CFGKIND_SEARCH, "idFFINDH.cfg"},
                       {CFGKIND_HOLIDAY, "idHOLIDY.cfg"}, {CFGKIND_TEMPLATE, "idTEMPL.cfg"}, {CFGKIND_ADDRESS, "idADRBK.cfg"},
                       {CFGKIND_THEME, "idTHECOL.cfg"}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    static bool once = (cfg_cache_off(), true);
    (void)once;
    if (size == 0) return 0;
    const Kind& k = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
    std::string path = fuzz::cfgdir() + k.file;
    FILE* o = fopen(path.c_str(), "wb");
    fwrite(data + 1, 1, size - 1, o);
    fclose(o);

    HTEXT set = cfg_set_open(k.kind);
    if (!set) return 0;
    if (HTEXT list = cfg_set_records(set, CFGREC_RELOAD | CFGREC_NOFILL)) {
        HTEXT walk = text_dup(list);
        text_setcur(walk, 0);
        for (int n = 0; n < 64; n++) {
            HTEXT rec = rec_readnext(walk);
            if (!rec) break;
            cfg_rec_title(rec);
            RECID id;
            if (rec_getmsgid(rec, nullptr, &id)) {
                cfg_rec_special(set, &id);
                cfg_file_header_kind(&id);
            }
            text_free(rec);
        }
        text_free(walk);
    }
    text_free(cfg_rec_get(set, "\x95\x57\x8F\x80", CFGGET_NAME));  // 標準
    text_free(cfg_rec_get(set, ".txt", CFGGET_EXT));
    text_free(cfg_rec_get(set, nullptr, 0));
    text_free(set);
    if (k.kind == CFGKIND_FILE) {
        for (const char* name : {"a.txt", "a.c", "a.html", "a.md"}) {
            HTEXT t = text_newdoc();
            tobj_setstr(t, TP_FILENAME, (fuzz::root() + "/" + name).c_str());
            style_text_type(t);
            text_free(t);
        }
    }
    return 0;
}
