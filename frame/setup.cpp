#include "frame/setup.h"

#include <string>

#include "text/fileutil.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/vcmdexec.h"
#include "frame/app.h"
#include "frame/apptarget.h"
#include "frame/framecmd.h"
#include "frame/progroads.h"
#include "host/key.h"
#include "host/shell.h"
#include "view/imeroads.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "settings/presettext.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/msgbox.h"
#include "ui/window.h"
#include "view/keymap.h"

uint8_t app_setup_running = 0;
uint8_t app_delete_session = 0;

const char* const app_setup_files[] = {
    "qkcfg://idtags.cfg",   "qkcfg://idview.cfg",  "qkcfg://idcolor.cfg", "qkcfg://idfonhed.cfg",
    "qkcfg://idprint.cfg",  "qkcfg://idfnhdlp.cfg", "qkcfg://idapp.lst",  "qkcfg://idplugin.lst",
    nullptr,
};

const char* const app_stdlib_sources[] = {
    "yxlib.c",  "yxtool.c", "yxmacro.c", "yxcust.c", "yxcalc.c",  "yxiface.c", "yxgrep.c",
    "yxepub.c", "yxftp.c",  "yxproof.c", "yxtag.c",  "yxhtml.c", "yxfiler.c", nullptr,
};

namespace {

constexpr uint32_t kSettingsChanged = 191806999;  // WM_CHILDNOTIFY: read the settings again
constexpr const char kQkcfg[] = "qkcfg://";
// 標準マクロの登録エラー
constexpr const char kStdlibError[] =
    "\x95\x57\x8F\x80\x83\x7D\x83\x4E\x83\x8D\x82\xCC\x93\x6F\x98\x5E\x83\x47\x83\x89\x81\x5B";

// A "qk://" name reaches the application's resources when they hold the file: those belong to
// the installation (or the source tree) and stay; only a copy in the application folder goes.
void delete_in_app_folder(const std::string& name) {
    HTEXT app = path_app_folder();
    char* native = text_nativepath(name.c_str());
    if (app && native && std::string(native).rfind(std::string(text_cstr(app), size_t(text_len(app))), 0) == 0)
        file_delete(native);
    mem_free(native);
    text_free(app);
}

void reset_settings_files() {
    for (const char* const* f = app_setup_files; *f; f++) {
        const std::string name = *f;
        if (name.rfind(kQkcfg, 0) == 0) delete_in_app_folder("qk://" + name.substr(sizeof kQkcfg - 1));
        file_delete(name.c_str());
    }
}

// The whole record emptied; only the kept value and the set-up's own keys come back.
void fresh_record(HTEXT rec) {
    const int32_t keep = rec_getint(rec, SETUP_KEEP);
    text_clear(rec);
    rec_setint(rec, SETUP_STATE, 1);
    rec_setint(rec, SETUP_LEVEL, APP_SETUP_LEVEL);
    if (keep) rec_setint(rec, SETUP_KEEP, keep);
    cfg_env_clear_items(rec);
    reset_settings_files();
}

void compile_and_trace(HTEXT rec) {
    text_road(ime_roads.dic_preload);
    win_trace("\n");
    if (app_compile_stdlib(rec))
        win_trace("Setup OK.\n");
    else
        win_trace_show("Setup fail.\n");
}

}  // namespace

int app_compile_stdlib(HTEXT) {
    HTEXT app = path_app_folder();
    if (!app) return 1;
    const std::string folder = std::string(text_cstr(app), size_t(text_len(app))) + "quorc/system/";
    text_free(app);
    int ok = 1;
    for (const char* const* s = app_stdlib_sources; *s && ok; s++) {
        // Only the sources the application bundle holds are registered.
        HTEXT res = mac_bundle_path((std::string(*s) + ".txt").c_str());
        if (!res) continue;
        text_free(res);
        if (prog_roads.register_source && !prog_roads.register_source((folder + *s).c_str(), 0)) ok = 0;
    }
    if (!ok) msgbox_ok("%s", kStdlibError);
    return ok;
}

int app_setup(int flags) {
    HTEXT rec = cfg_sys_record();
    if (!rec) return 0;
    app_setup_running = 1;
    int ran = 0;
    const int32_t state = rec_getint(rec, SETUP_STATE);
    if (state == 2 || rec_getint(rec, SETUP_LEVEL) < APP_SETUP_LEVEL) {
        rec_setint(rec, SETUP_LEVEL, APP_SETUP_LEVEL);
        compile_and_trace(rec);
        ran = 1;
    }
    if ((flags & SETUP_START) && state == 2) fresh_record(rec);
    cfg_prefs_load(rec);
    frame_cmd_opts_load();
    vcmd_exec_opts_load();
    text_road(ime_roads.apply_options);
    if (rec_getint(rec, SETUP_VIEWLEVEL) < APP_VIEWSET_LEVEL) rec_setint(rec, SETUP_VIEWLEVEL, APP_VIEWSET_LEVEL);
    if ((flags & SETUP_START) && rec_getint(rec, SETUP_STATE)) {
        const int32_t opts = rec_getint(rec, SETUP_FIRSTOPTS);
        app_delete_session = opts & 1;
        if (opts & 0x100) preset_upgrade();
        rec_delete(rec, SETUP_STATE);
        rec_delete(rec, SETUP_FIRSTOPTS);
        if (app_delete_session) file_delete("qkcfg://resume.tpj");
        rec_setint(rec, SETUP_FIRSTDONE, 1);
        text_road(ime_roads.dic_preload);
        win_trace_show("\n");
        app_compile_stdlib(rec);
        ran = 1;
    }
    if ((flags & SETUP_CHANGED) || !app_first_window()) {
        const int32_t want = rec_getint(rec, SETUP_OPTWINDOW);
        HWND w = app_find_window(SETUP_OPTWINDOW, nullptr, 0);
        if (w && !want)
            PostMessage(w, WM_CLOSE, 0, 0);
        else if (!w && want)
            app_open_in_kind(nullptr, nullptr, SETUP_OPTWINDOW);
    }
    text_saveifdirty(rec);
    text_free(rec);
    app_setup_running = 0;
    return ran;
}

void app_settings_changed(int flags, HWND w) {
    app_setup(SETUP_CHANGED);
    if (flags & 1) return;
    view_keymap_drop();
    if (w) {
        PostMessage(w, WM_CHILDNOTIFY, kSettingsChanged, 0);
        return;
    }
    for (HWND o = app_first_window(); o; o = app_next_window(o)) PostMessage(o, WM_CHILDNOTIFY, kSettingsChanged, 0);
}

int app_true(const void*) { return 1; }

namespace {
int g_applies = 0;
}

int app_apply_settings_count() { return g_applies; }
void app_apply_settings_clear() { g_applies = 0; }

void app_apply_settings() {
    g_applies++;
    text_road(ime_roads.roma_rules_free);  // the user's romaji rules are compiled again from the new settings
    app_settings_changed(0, nullptr);
    mac_fkey_guide_refresh(1);
}
