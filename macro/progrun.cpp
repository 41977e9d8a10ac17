#include "macro/progrun.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/str.h"
#include "edit/caret.h"
#include "frame/frameopen.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/wnd.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "macro/prog.h"
#include "macro/progreg.h"
#include "macro/vmlist.h"
#include "edit/viewstr.h"
#include "markup/styleview.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/msgbox.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

std::string line_field(HTEXT t, int n) { return prog_line_field(t, n); }

bool has_ext(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

// ---------------- debug flag ----------------

void prog_toggle_debug() { vm_debug = vm_debug ? 0 : 1; }

int prog_debug_flag() { return vm_debug; }

// ---------------- system programs ----------------

intptr_t prog_run_system(const char* name, const char* function, intptr_t arg) {
    if (!name || !*name) return 0;
    std::string ref = std::string("\\\\system\\") + name;
    if (!has_ext(ref)) ref += ".c";
    HTEXT path = prog_ref_path(ref.c_str());
    if (!path) return 0;
    PCMODULE* m = prog_load(path, 1);
    text_free(path);
    if (!m || !function || !*function || !prog_has_export(m, function)) return 0;
    uint64_t r = 0;
    vm_call_view(m, uint32_t(str_atoi(line_field(m->exports, 1).c_str())), uint64_t(arg), &r);
    return intptr_t(r);
}

// ---------------- the run dialog and the listing ----------------

namespace {

constexpr uint32_t kListStyle = 0x1640002;
constexpr int kListId = 30200;
constexpr uint32_t kColumns = 1211117743;
constexpr char kColumnLayout[] = "w=0,w=20 h=\x83\x52\x83\x7D\x83\x93\x83\x68\x96\xBC,w=0,w=60 h=\x93\xAE\x8D\xEC\x93\xE0\x97\x65";  // w=0,w=20 h=コマンド名,w=0,w=60 h=動作内容
constexpr char kNoCommands[] = "\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // コマンドがありません
constexpr char kRunTitle[] = "\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x82\xCC\x8E\xC0\x8D\x73";  // プログラムの実行

}  // namespace

int prog_run_dialog(HTEXT text) {
    PCMODULE* m = prog_compile_text(text);
    if (!m) return 0;
    prog_history_add(text);
    if (!m->commands || !text_len(m->commands)) {
        msgbox_ok("%s", kNoCommands);
        return 0;
    }
    // The command runs on the view that had the focus before the dialog: a closed dialog may
    // still hold the focus until its window goes.
    HWND focus = GetFocus();
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    HTEXT list = text_dup(m->commands);
    if (!pane || !list) {
        if (d) DestroyWindow(d);
        text_free(list);
        return 0;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kRunTitle));
    dlg_add_okcancel(pane);
    text_rewind(list);
    HVIEW lv = view_create(list, pane, kListStyle, kListId, 0);
    if (lv) {
        if (HTEXT rec = style_view_settings(lv)) rec_settext(rec, kColumns, kColumnLayout);
        view_reload(lv);
        vcmd_set_columns(lv, kColumnLayout);  // the reload keeps a list's columns as they were
    }
    const int ok = dlg_run(d);
    if (ok && lv) caret_to_text(lv);
    const int64_t line = text_curline(list);
    if (IsWindow(d)) dlg_close(d);
    int ran = 0;
    if (ok) {
        const std::string entry = line_field(list, 2) + "@" + prog_text_name(text) + "\t" + line_field(list, 4);
        if (HTEXT hist = hist_open(PROG_HISTORY, HO_CHANGE)) {
            hist_add_ex(hist, entry.c_str(), HA_WHOLE);
            text_free(hist);
        }
        text_setcur(m->commands, text_lineoffset(m->commands, line));
        if (focus && IsWindow(focus)) SetFocus(focus);
        prog_run_focus(m);
        ran = 1;
    }
    text_free(list);
    return ran;
}

int prog_show_listing(HTEXT text) {
    PCMODULE* m = prog_compile_text(text);
    if (!m) return 0;
    if (HTEXT l = vm_listing(m)) {
        l->modified = 0;
        frame_open_window(l);
        text_free(l);
    }
    return 1;
}

// ---------------- the speech plug-in ----------------

void prog_speech_setup(int enable) {
    HTEXT app = path_app_folder();
    if (!app) return;
    path_end_sep(app, 1);
    path_join(app, "quorc/system/yxspeak.c");
    prog_register(text_cstr(app), PREG_OVERWRITE | (enable ? 0 : PREG_DISABLED));
    text_free(app);
}

int prog_speech_enabled() {
    HTEXT reg = prog_plugin_list();
    int on = 0;
    if (reg && text_len(reg)) {
        text_rewind(reg);
        do {
            const std::string ref = prog_entry_field(reg, PCP_NAME);
            if (!ref.empty() && path_compare(ref.c_str(), "\\\\system\\yxspeak.c") == 0) {
                on = !(atoi(prog_entry_field(reg, PREG_STATE).c_str()) & 1);
                break;
            }
        } while (text_linedown(reg));
    }
    text_free(reg);
    return on;
}

// ---------------- menu lines ----------------

void prog_menu_list(HTEXT menu, const char* words, int submenu) {
    if (!menu || !words) return;
    if (!submenu && text_len(menu)) {
        text_gotoend(menu);
        text_printf(menu, "--\n");
    }
    for (const char* p = words; *p;) {
        while (*p == ' ') p++;
        const char* w = p;
        while (*p && *p != ' ') p++;
        if (p == w) break;
        const std::string word(w, size_t(p - w));
        if (const uint32_t id = id_pack(word.c_str()))
            text_printf(menu, "%s%id\t%id\n", submenu ? ".." : "", uint32_t(PREG_TOOLS), id);
    }
}

// ---------------- the program object ----------------

namespace {

constexpr uint32_t kRegistry = 18347, kLoad = 579352, kRegisterText = 23515, kRunRecord = 141708,
                   kRunFocus = 264567, kReference = 438279, kPathOf = 10732649, kStartApp = 342876832,
                   kCommands = 4360, kTrace = 27725852, kArgument = 940484;

PROGOBJ* obj_of(HTEXT t) { return static_cast<PROGOBJ*>(t->procdata); }

std::string first_field(const void* x) {
    int64_t n = 0;
    const char* p = x ? text_fieldptr(x, &n) : nullptr;
    return p && n > 0 ? std::string(p, size_t(n)) : std::string();
}

}  // namespace

int64_t prog_object_proc(HTEXT t, uint32_t msg, uint64_t wparam, int64_t lparam) {
    PROGOBJ* o = obj_of(t);
    HTEXT rec = reinterpret_cast<HTEXT>(lparam);
    switch (msg) {
    case TM_COMMAND:
        if (wparam == kRegistry) {
            const uint32_t id = uint32_t(lparam);
            return id == PREG_APPS || id == PREG_COMMANDS || id == PREG_TOOLS || id == PREG_PLUGINS
                       ? int64_t(uintptr_t(prog_registry(id)))
                       : 0;
        }
        if (wparam == kLoad) {
            const char* path = tobj_getstr(t, kPathOf);
            PCMODULE* m = path && *path ? prog_load(path, 1) : nullptr;
            if (o) o->module = m;
            return m ? 1 : 0;
        }
        return 0;
    case TM_QUERY:
        switch (wparam) {
        case kRegisterText: {
            PCMODULE* m = prog_compile_register(rec, PREG_REPORT);
            if (o) o->module = m;
            return int64_t(uintptr_t(m));
        }
        case kRunRecord: {
            if (!rec) return 0;
            const std::string cmd = rec_getstring(rec, PCP_NAME);
            HTEXT arg = rec_getnewtext(rec, kArgument);
            const int64_t r = prog_run_named(o, cmd.c_str(), 1, intptr_t(arg));
            text_free(arg);
            return r;
        }
        case kRunFocus: return prog_run_named(o, reinterpret_cast<const void*>(lparam), 0, 0);
        case kReference: {
            if (!o || !o->module || !rec) return 0;
            PCMODULE* m = o->module;
            const std::string ref = "\\\\" + (m->properties ? rec_getstring(m->properties, PCP_AUTHOR) : "") + "\\" +
                                    (m->properties ? rec_getstring(m->properties, PCP_NAME) : "");
            rec_settext(rec, PCP_NAME, ref.c_str());
            HTEXT path = prog_ref_path(ref.c_str());
            rec_settext(rec, kPathOf, path ? text_cstr(path) : "");
            text_free(path);
            return 1;
        }
        case kPathOf: {
            if (!rec) return 0;
            const std::string v = rec_getstring(rec, PCP_NAME);
            HTEXT path = prog_ref_path(v.c_str());
            rec_settext(rec, kPathOf, path ? text_cstr(path) : v.c_str());
            text_free(path);
            return 1;
        }
        case kStartApp: return prog_app_run(first_field(rec).c_str(), nullptr);
        default: return 0;
        }
    case TM_GETTEXT:
        if (wparam == kCommands) return o && o->module ? int64_t(uintptr_t(o->module->commands)) : 0;
        if (wparam == kReference) return o && o->module ? int64_t(uintptr_t(o->module->properties)) : 0;
        break;
    case TM_SETINT:
        if (wparam == kTrace) {
            if (o) o->flags = (o->flags & ~uint64_t(1)) | (uint64_t(lparam) & 1);
            return 1;
        }
        break;
    case TM_DESTROY:
        free(o);
        t->procdata = nullptr;
        break;
    default: break;
    }
    return tobj_defproc(t, msg, wparam, lparam);
}
