#include "settings/cfgstate.h"

#include "text/recfield.h"
#include "host/clip.h"
#include "view/imeroads.h"
#include "ui/prefilter.h"
#include "frame/setup.h"
#include "edit/clip.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/save.h"
#include "text/text.h"

uint8_t qin_build_stopped = 0;

namespace {

constexpr uint32_t KEYSET_DEFAULT = 30146;  // the key-assignment set of "win.key"
constexpr uint8_t OPT_NOTIPS = 0x4;         // bit of the option byte that the tips state inverts

}  // namespace

int64_t cfg_get_state(uint32_t key) {
    switch (key) {
    case 5386: return 0;
    case 14461: return cfg_prefs.key ? cfg_prefs.key : KEYSET_DEFAULT;
    // Documents open in frames of their own.
    case 24777: return cfg_prefs.opennewwindow2 ? 1 : 0;
    case 28710: return 1536;
    case 1883426: return 1;
    case 9171870: return cfg_sys_int(9171870);
    // The application instance handed to every window creation: none on this host.
    case 13875680: return 0;
    // Every dispatched message goes to the trace.
    case 27725852: return cfg_prefs.winf & 0x8;
    case CFG_STATE_TIPS: return (cfg_prefs.tiphlp & OPT_NOTIPS) ? 0 : 1;
    case 35706301: return win_last_input_key();
    case 201995183: return IsClipboardFormatAvailable(vcmd_clip_format());
    // The configuration lives in the per-user folder.
    case 207216698: return 1;
    case 997905872: return 808443;
    case 1211098336: return 1;
    default: return 0;
    }
}

int cfg_set_state(uint32_t key) {
    switch (key) {
    case 14341: qin_build_stopped = 1; return 0;
    case 669100684: qin_build_stopped = 0; return 0;
    case CFG_STATE_TIPS: {
        cfg_prefs.tiphlp ^= OPT_NOTIPS;
        HTEXT rec = cfg_sys_record();
        if (rec) {
            rec_setint(rec, CFG_STATE_OPTBYTE, cfg_prefs.tiphlp);
            text_save(rec);
            text_free(rec);
        }
        return 1;
    }
    case 191806999: app_apply_settings(); return 1;
    case 566272088: text_road(ime_roads.dic_refresh); return 1;
    default: return 0;
    }
}

int cfg_const_query(uint32_t key) {
    if (key == 5766428) return 2;
    if (key == 788594166) return 1;
    return 0;
}
