// History lists and log files of the configuration folder as a later run reads them. The
// first byte picks the file: a log ("idCLIP.log": "[length,id]" records) listed both ways,
// trimmed and appended to; or a history list ("id<name>.hst") opened read-only and for
// changing, looked up, added to and written back.
#include "base/id.h"
#include "text/fileutil.h"
#include "text/winfile.h"
#include "frame/hist.h"
#include "fuzzcommon.h"
#include "text/tobjlog.h"
#include "ui/cliphist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size == 0) return 0;
    const std::string& cfg = fuzz::cfgdir();
    if (data[0] % 3 == 2) {
        FILE* o = fopen((cfg + "clip.ts").c_str(), "wb");
        fwrite(data + 1, 1, size - 1, o);
        fclose(o);
        HTEXT dest = text_new();
        HANDLE h = clip_hist_open();
        if (h != INVALID_HANDLE_VALUE) {
            file_seek_end64(h);
            for (int n = 0; n < 50 && clip_hist_get(dest, nullptr, h, CHG_STEP); n++) {
            }
            file_close(h);
        }
        h = clip_hist_open();
        if (h != INVALID_HANDLE_VALUE) {
            clip_hist_get(dest, nullptr, h, 0);
            clip_hist_get(dest, nullptr, h, CHG_POP);
            file_close(h);
        }
        text_free(dest);
        return 0;
    }
    if (data[0] % 3 == 0) {
        FILE* o = fopen((cfg + "idCLIP.log").c_str(), "wb");
        fwrite(data + 1, 1, size - 1, o);
        fclose(o);
        HTEXT log = tobj_newlog(LOG_CLIPBOARD);
        tobj_log_list(log, 0);
        tobj_log_list(log, 1);
        HANDLE h = tobj_log_open(log, 1);
        if (h != INVALID_HANDLE_VALUE) {
            file_seek64(h, 0);
            uint32_t id = 0;
            for (int n = 0; n < 1000 && tobj_log_readhead(h, &id) >= 0; n++) {
            }
            file_seek64(h, 0);
            tobj_log_trim(h, 16);
            file_close(h);
        }
        HTEXT src = text_newstr("clip");
        tobj_log_append(log, src, 0, 4, 748441);
        text_free(src);
        text_free(log);
        return 0;
    }
    char name[16] = {};
    id_name(HIST_RECENTFILES, name);
    FILE* o = fopen((cfg + "id" + name + ".hst").c_str(), "wb");
    fwrite(data + 1, 1, size - 1, o);
    fclose(o);
    if (HTEXT l = hist_open(HIST_RECENTFILES, 0)) {
        hist_find(l, "/docs/a.txt", 0);
        hist_find(l, "/docs/a.txt", 1);
        hist_find_default(l, "x");
        hist_is_string_list(l);
        text_free(l);
    }
    if (HTEXT l = hist_open(HIST_RECENTFILES, HO_CHANGE)) {
        hist_add_ex(l, "/docs/new.txt\t3", HA_FIELD);
        hist_add(l, "/docs/a.txt");
        text_free(l);
    }
    return 0;
}
