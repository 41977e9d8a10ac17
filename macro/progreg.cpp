#include "macro/progreg.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "text/fileutil.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/viewstr.h"
#include "frame/appcmd.h"
#include "frame/editframe.h"
#include "host/msg.h"
#include "host/shell.h"
#include "macro/compile.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "macro/prog.h"
#include "markup/cond.h"
#include "settings/cfg.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

int prog_register_failed = 0;

namespace {

constexpr uint32_t kRef = PCP_NAME;               // 654953: the entry's program reference or command
constexpr uint32_t kDesc = PCP_DESCRIPTION;       // 34038581
constexpr uint32_t kFieldFlags = REC_IDKEY | REC_BODY;
constexpr uint32_t kToolMsg = 4977;
constexpr uint32_t kToolInfo = 2239356292u;
constexpr uint32_t kToolPaneKind = 23806732;
constexpr uint32_t kSkipTool = 1047875;

std::string str(const char* p) { return p ? p : ""; }

std::string prop_string(PCMODULE* m, uint32_t id) { return m && m->properties ? rec_getstring(m->properties, id) : ""; }

// A name the registration may use as a file or folder name: one component, no control byte.
bool safe_component(const std::string& s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

bool has_ext(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
}

std::string with_ext(const std::string& path, const char* ext) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

std::string line_of(HTEXT t) {
    int64_t len = 0;
    const char* p = text_line(t, &len);
    std::string l(p ? p : "", p ? size_t(len) : 0);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    return l;
}

}  // namespace

std::string prog_entry_field(HTEXT t, uint32_t key) {
    char b[16];
    const std::string name = std::string(id_name(key, b)) + ":";
    const std::string l = line_of(t);
    for (size_t at = 0; at <= l.size();) {
        size_t e = l.find('\t', at);
        if (e == std::string::npos) e = l.size();
        if (e - at >= name.size() && !strncasecmp(l.c_str() + at, name.c_str(), name.size())) {
            size_t v = at + name.size();
            if (v < e && l[v] == ' ') v++;
            return l.substr(v, e - v);
        }
        at = e + 1;
    }
    return {};
}

namespace {

std::string line_value(HTEXT t, uint32_t key) { return prog_entry_field(t, key); }

int32_t line_int(HTEXT t, uint32_t key) { return int32_t(strtol(line_value(t, key).c_str(), nullptr, 10)); }

bool disabled(HTEXT t) { return line_int(t, PREG_STATE) & 1; }

// Puts the cursor on the line whose reference is the value; 1 when found.
int find_entry(HTEXT t, const std::string& ref) {
    if (!text_len(t)) return 0;
    text_rewind(t);
    do {
        if (line_value(t, kRef) == ref) return 1;
    } while (text_linedown(t));
    return 0;
}

// The state to write for the entry of the reference, with its line current (added when
// missing: at the top, or at the end with PREG_APPEND).
int32_t find_or_add(HTEXT t, const std::string& ref, int flags) {
    if (find_entry(t, ref)) {
        if ((flags & PREG_OVERWRITE) || !(flags & PREG_KEEP)) return flags & 1;
        return line_int(t, PREG_STATE);
    }
    if (flags & PREG_APPEND) {
        text_gotoend(t);
        const int64_t n = text_len(t);
        if (n && text_cstr(t)[n - 1] != '\n') text_addbytes(t, "\n", 1);
        const int64_t at = text_len(t);
        text_addbytes(t, "\n", 1);
        text_setcur(t, at);
    } else {
        text_rewind(t);
        text_addbytes(t, "\n", 1);
        text_rewind(t);
    }
    return flags & 1;
}

void set_field(HTEXT t, uint32_t key, const std::string& v) { rec_set(t, key, kFieldFlags | REC_TEXT, intptr_t(v.c_str())); }

void set_state(HTEXT t, int32_t state) { rec_set(t, PREG_STATE, kFieldFlags | REC_INT, state); }

// Loads the registry's list file (from the defaults when the folder has none).
HTEXT load_registry(uint32_t id) {
    HTEXT path = cfg_file_path(id, CFGFILE_LST);
    if (!path) return nullptr;
    HTEXT t = text_new();
    if (t) {
        if (!file_is_file(text_cstr(path))) {
            char b[16];
            const std::string name = std::string("id") + id_name(id, b) + ".lst";
            if (mac_bundle_load(t, name.c_str())) {
                text_saveas(t, path);
                text_empty0(t);
            }
        }
        text_loadfile(t, path, TL_MAYBEMISSING);
        if (!t->filename) t->filename = strdup(text_cstr(path));
        t->b24 = 1;
    }
    text_free(path);
    return t;
}

// An older plug-in registry (its first line names no program): emptied with its message.
void check_plugin_form(HTEXT t) {
    if (!text_len(t)) return;
    text_rewind(t);
    if (!line_value(t, kRef).empty()) return;
    win_trace_show("\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93\x82\xCC\x8E\x64\x97\x6C\x82\xAA\x95\xCF\x82\xED\x82\xC1\x82\xBD\x82\xCC\x82\xC5\x8F\x89\x8A\xFA\x89\xBB\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n");  // プラグインの仕様が変わったので初期化しました
    text_empty0(t);
    t->b24 = 1;
    text_save(t);
}

bool cached(uint32_t id) { return id == PREG_PLUGINS || id == PREG_TOOLS; }

// The program reference "\\author\name" of a module.
std::string module_ref(PCMODULE* m) { return "\\\\" + prop_string(m, PCP_AUTHOR) + "\\" + prop_string(m, PCP_NAME); }

// Loads the program of an entry's reference; null when it is no reference or does not load.
PCMODULE* load_ref(const std::string& ref, std::string* path) {
    HTEXT p = prog_ref_path(ref.c_str());
    if (!p) return nullptr;
    *path = text_string(p);
    PCMODULE* m = prog_load(p, 1);
    text_free(p);
    return m;
}

uint64_t call_entry(PCMODULE* m, uint32_t field, uint64_t arg) {
    const int32_t off = m->properties ? rec_getint(m->properties, field) : 0;
    uint64_t r = 0;
    if (off) vm_call_view(m, uint32_t(off), arg, &r);
    return r;
}

// Writes the entries of one kind of registration lines of the module to its registry.
void register_lines(PCMODULE* m, HTEXT lines, uint32_t id, const std::string& author, const std::string& name,
                    int flags) {
    if (!lines || !text_len(lines)) return;
    HTEXT reg = prog_registry(id);
    if (!reg) return;
    bool changed = false;
    text_rewind(lines);
    do {
        const std::string l = line_of(lines);
        const size_t t1 = l.find('\t');
        if (t1 == std::string::npos) continue;
        const size_t t2 = l.find('\t', t1 + 1);
        const std::string word = l.substr(0, t1);
        const std::string fn = l.substr(t1 + 1, t2 == std::string::npos ? std::string::npos : t2 - t1 - 1);
        const std::string desc = t2 == std::string::npos ? "" : l.substr(t2 + 1);
        const uint32_t kind = id_pack(word.c_str());
        if (!kind || (id == PREG_TOOLS && kind == kSkipTool)) continue;
        if (id == PREG_TOOLS && !prog_has_export(m, fn.c_str())) continue;
        const std::string cmd = fn + "@\\\\" + author + "\\" + name;
        const int32_t state = find_or_add(reg, cmd, flags);
        set_field(reg, kRef, cmd);
        set_field(reg, id, word);
        set_state(reg, state);
        set_field(reg, kDesc, desc);
        changed = true;
    } while (text_linedown(lines));
    if (changed) text_save(reg);
    text_free(reg);
}

void report(PCMODULE* m, uint32_t kind, const std::string& src, const std::string& yxp) {
    HTEXT t = text_new();
    if (!t) return;
    const char* what = kind == PREG_GENERAL ? "\x88\xEA\x94\xCA\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80"  // 一般プログラム
                       : kind == PREG_PLUGINS ? "\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93"               // プラグイン
                                              : "\x83\x41\x83\x76\x83\x8A\x83\x50\x81\x5B\x83\x56\x83\x87\x83\x93";  // アプリケーション
    text_printf(t, "Quor-C\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x82\xF0\x93\x6F\x98\x5E\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n");  // Quor-Cプログラムを登録しました。
    text_printf(t, "\x8E\xED\x97\xDE:\t%s\n", what);  // 種類:
    text_printf(t, "\x8D\xEC\x8E\xD2\x96\xBC:\t%s\n", prop_string(m, PCP_AUTHOR).c_str());  // 作者名:
    text_printf(t, "\x96\xBC\x91\x4F:\t%s\n", prop_string(m, PCP_NAME).c_str());  // 名前:
    text_printf(t, "\x93\xE0\x97\x65:\t%s\n", prop_string(m, kDesc).c_str());  // 内容:
    text_printf(t, "\x83\x5C\x81\x5B\x83\x58\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC:\t%s\n", src.c_str());  // ソースファイル名:
    text_printf(t, "yxp\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC:\t%s\n", yxp.c_str());  // yxpファイル名:
    text_rewind(t);
    frame_show_modal(t);
    text_free(t);
}

}  // namespace

// ---------------- the registries ----------------

HTEXT prog_registry(uint32_t id) {
    if (id != PREG_PLUGINS && id != PREG_APPS && id != PREG_COMMANDS && id != PREG_TOOLS) return nullptr;
    if (cached(id))
        if (HTEXT t = cfg_cache_get(id)) return t;
    HTEXT t = load_registry(id);
    if (!t) return nullptr;
    if (id == PREG_PLUGINS) check_plugin_form(t);
    if (cached(id)) cfg_cache_put(id, t);
    return t;
}

HTEXT prog_plugin_list() { return prog_registry(PREG_PLUGINS); }
HTEXT prog_app_list() { return prog_registry(PREG_APPS); }
HTEXT prog_command_list() { return prog_registry(PREG_COMMANDS); }
HTEXT prog_tool_list() { return prog_registry(PREG_TOOLS); }

// ---------------- registration ----------------

int prog_register_module(PCMODULE* m, HTEXT text, uint32_t kind, int flags) {
    if (!m || !text) return 0;
    const std::string author = prop_string(m, PCP_AUTHOR), name = prop_string(m, PCP_NAME);
    // The names come from the source: they must not lead the files out of the author's folder.
    if (!safe_component(author) || !safe_component(name)) {
        win_trace("pluginreg refused: \"%s\" \"%s\"\n", author.c_str(), name.c_str());
        return 0;
    }
    HTEXT folder = prog_folder(author.c_str(), 0);
    if (!folder) return 0;
    path_end_sep(folder, 1);
    std::string path = text_string(folder) + name;
    text_free(folder);
    if (!has_ext(name)) path += prog_text_ext(text);
    const std::string yxp = with_ext(path, ".yxp");
    file_delete(yxp.c_str());
    const bool same = text->filename && path_compare(text->filename, path.c_str()) == 0;
    const bool saved = same ? text_save(text) != 0 : text_saveas(text, path.c_str()) != 0;
    if (!saved || !pcmod_save(m, yxp.c_str())) return 0;
    const std::string ref = module_ref(m);
    if (kind == PREG_GENERAL) {
        // The old module of the program leaves the cache (a kept or pinned one stays).
        HTEXT named = text_new();
        if (named) {
            named->filename = strdup(path.c_str());
            prog_cache_add(named, nullptr);
            text_free(named);
        }
    } else if (HTEXT reg = prog_registry(kind == PREG_PLUGINS ? PREG_PLUGINS : PREG_APPS)) {
        const int32_t state = find_or_add(reg, ref, flags);
        set_field(reg, kRef, ref);
        if (kind != PREG_PLUGINS) {
            char b[16];
            set_field(reg, PREG_APPS, id_name(kind, b));
        }
        set_state(reg, state);
        set_field(reg, kDesc, prop_string(m, kDesc));
        text_save(reg);
        text_free(reg);
    }
    register_lines(m, m->cmdregs, PREG_COMMANDS, author, name, flags);
    register_lines(m, m->toolregs, PREG_TOOLS, author, name, flags);
    if (flags & PREG_REPORT) report(m, kind, path, yxp);
    return 1;
}

PCMODULE* prog_compile_register(HTEXT text, int flags) {
    PCMODULE* m = cc_compile(text, 1);
    if (!m) return nullptr;
    uint32_t kind = PREG_GENERAL;
    if (m->properties && (rec_getint(m->properties, PCP_PLUGIN) || rec_getint(m->properties, PCP_PLUGIN_EDITOR))) {
        kind = PREG_PLUGINS;
    } else if (m->properties) {
        const uint32_t app = rec_getidval(m->properties, PCP_APPKIND);
        if (app) kind = app;
    }
    if (!prog_register_module(m, text, kind, flags)) {
        pcmod_free(m);
        return nullptr;
    }
    return m;
}

int prog_compile_check(HTEXT text) {
    PCMODULE* m = prog_compile_register(text, PREG_REPORT);
    if (!m) return 0;
    pcmod_free(m);
    return 1;
}

int prog_register(const void* path, int flags) {
    const std::string file = str(path_filename(static_cast<const char*>(path)));
    HTEXT src = text_new();
    int ok = 0;
    if (src && !file.empty() && mac_bundle_load(src, (file + ".txt").c_str())) {
        HTEXT res = mac_bundle_path((file + ".txt").c_str());
        std::string dir = res ? text_string(res) : std::string();
        text_free(res);
        const size_t slash = dir.find_last_of('/');
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
        tobj_setstr(src, TP_FILENAME, (dir + file).c_str());
        if (PCMODULE* m = prog_compile_register(src, flags + 0x82)) {
            pcmod_free(m);
            ok = 1;
        }
    }
    text_free(src);
    if (!ok) {
        prog_register_failed = 1;
        win_trace("pluginreg error: %s\n", static_cast<const char*>(path));
    }
    return ok;
}

// ---------------- events, applications and tools ----------------

void prog_plugin_event(const void* arg, uint32_t event) {
    if (app_plugins_off) return;
    HTEXT reg = prog_plugin_list();
    if (!reg) return;
    if (text_len(reg)) {
        text_rewind(reg);
        do {
            if (disabled(reg)) continue;
            std::string path;
            const std::string ref = line_value(reg, kRef);
            const int64_t at = text_getcur(reg);
            HTEXT resolved = prog_ref_path(ref.c_str());
            if (!resolved) continue;  // no program reference
            text_free(resolved);
            PCMODULE* m = load_ref(ref, &path);
            if (!m) {
                win_trace_show("plugin exec error: %s\n", path.c_str());
            } else if (event == PEVENT_FRAME) {
                call_entry(m, PCP_PLUGIN, uint64_t(uintptr_t(arg)));
            } else if (event == PEVENT_EDITOR) {
                call_entry(m, PCP_PLUGIN_EDITOR, uint64_t(uintptr_t(arg)));
            }
            text_setcur(reg, at);  // a plug-in may have read the registry itself
        } while (text_linedown(reg));
    }
    text_free(reg);
}

namespace {

// The program reference of the first enabled application of the kind, "" when none.
std::string app_of_kind(uint32_t kind) {
    HTEXT reg = prog_app_list();
    std::string ref;
    if (reg && text_len(reg)) {
        text_rewind(reg);
        do {
            if (disabled(reg) || id_pack(line_value(reg, PREG_APPS).c_str()) != kind) continue;
            ref = line_value(reg, kRef);
            break;
        } while (text_linedown(reg));
    }
    text_free(reg);
    return ref;
}

}  // namespace

intptr_t prog_app_run(const void* ref, const void* arg) {
    std::string path;
    PCMODULE* m = load_ref(str(static_cast<const char*>(ref)), &path);
    if (!m) return 0;
    if (!m->properties || !rec_getint(m->properties, PCP_APPMAIN)) {
        win_trace_show("app exec error: %s\n", path.c_str());
        return 0;
    }
    return intptr_t(call_entry(m, PCP_APPMAIN, uint64_t(uintptr_t(arg))));
}

HWND prog_app_exec(uint32_t kind, const void* arg, int flags) {
    const std::string ref = app_of_kind(kind);
    if (flags & 1) return reinterpret_cast<HWND>(intptr_t(ref.empty() ? 0 : 1));
    if (ref.empty()) return nullptr;
    return reinterpret_cast<HWND>(prog_app_run(ref.c_str(), arg));
}

HVIEW prog_tool_create(uint32_t kind, HVIEW view) {
    if (!view) return nullptr;
    if (HWND frame = win_get_frame(view->hwnd)) {
        const int64_t r = SendMessage(frame, kToolMsg, kind, int64_t(uintptr_t(view->hwnd)));
        if (r > 2) return view_of_window(reinterpret_cast<HWND>(r));
        if (r) return nullptr;
    }
    HTEXT reg = prog_tool_list();
    if (!reg) return nullptr;
    std::string cmd, desc;
    if (text_len(reg)) {
        text_rewind(reg);
        do {
            if (disabled(reg) || id_pack(line_value(reg, PREG_TOOLS).c_str()) != kind) continue;
            cmd = line_value(reg, kRef);
            desc = line_value(reg, kDesc);
            break;
        } while (text_linedown(reg));
    }
    text_free(reg);
    const size_t at = cmd.find('@');
    if (at == std::string::npos) return nullptr;
    std::string path;
    PCMODULE* m = load_ref(cmd.substr(at + 1), &path);
    if (!m || !prog_has_export(m, cmd.c_str())) return nullptr;
    int64_t len = 0;
    const char* line = text_line(m->exports, &len);
    const uint32_t off = uint32_t(strtoul(line ? line : "0", nullptr, 10));
    uint64_t r = 0;
    vm_call_view(m, off, uint64_t(uintptr_t(view)), &r);
    HVIEW tool = reinterpret_cast<HVIEW>(uintptr_t(r));
    if (!tool) return nullptr;
    view_set_info_str(tool, kToolInfo, desc.c_str());
    if (kind == kToolPaneKind) search_count_pane_opened = true;
    return tool;
}
