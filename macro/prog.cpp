#include "macro/prog.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/str.h"
#include "text/strfield.h"
#include "edit/caret.h"
#include "frame/hist.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "macro/compile.h"
#include "macro/progrun.h"
#include "settings/cfg.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

// The cache is reached from the UI thread and from macro threads.
std::recursive_mutex g_cache_mutex;
HTEXT g_cache = nullptr;

std::string str_of(const void* p) {
    if (!p) return {};
    int64_t n = 0;
    const char* s = text_fieldptr(p, &n);
    return s ? std::string(s, size_t(n)) : std::string();
}

std::string line_field(HTEXT t, int n) { return prog_line_field(t, n); }

// Puts the cursor on the first line whose field n equals the value; 1 when found.
int find_line(HTEXT t, int n, const std::string& value) {
    if (!t || !text_len(t)) return 0;
    text_rewind(t);
    do {
        if (line_field(t, n) == value) return 1;
    } while (text_linedown(t));
    text_rewind(t);
    return 0;
}

PCMODULE* module_of_line(HTEXT t) {
    return reinterpret_cast<PCMODULE*>(uintptr_t(str_atoi(line_field(t, 2).c_str())));
}

std::string with_ext(const std::string& path, const char* ext) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

bool ends_with_ci(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    return s.size() >= n && !strncasecmp(s.c_str() + s.size() - n, tail, n);
}

std::string function_of(const std::string& command) {
    size_t at = command.find('@');
    return at == std::string::npos ? command : command.substr(0, at);
}

// The module compiled from the source file, or null.
PCMODULE* compile_file(const std::string& path, int flags) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    PCMODULE* m = nullptr;
    if (text_loadfile(t, path.c_str(), 0)) m = cc_compile(t, flags);
    text_free(t);
    return m;
}

}  // namespace

std::string prog_line_field(HTEXT t, int n) {
    int64_t len = 0;
    const char* line = text_line(t, &len);
    std::string l(line ? line : "", line ? size_t(len) : 0);
    size_t at = 0;
    for (int i = 1; i < n; i++) {
        at = l.find('\t', at);
        if (at == std::string::npos) return {};
        at++;
    }
    return l.substr(at, l.find_first_of("\t\r\n", at) - at);
}

// ---------------- the module cache ----------------

PCMODULE* prog_cache_find(const void* name) {
    std::lock_guard lk(g_cache_mutex);
    return find_line(g_cache, 1, str_of(name)) ? module_of_line(g_cache) : nullptr;
}

void prog_cache_put(const void* name, PCMODULE* m) {
    if (!m) return;
    std::lock_guard lk(g_cache_mutex);
    if (!g_cache && !(g_cache = text_new())) return;
    std::string line = str_of(name) + "\t" + std::to_string(uintptr_t(m)) + "\n";
    text_rewind(g_cache);
    text_insstr(g_cache, line.c_str());
}

int prog_cache_add(HTEXT text, PCMODULE* m) {
    std::lock_guard lk(g_cache_mutex);
    std::string name = prog_text_name(text);
    if (find_line(g_cache, 1, name)) {
        PCMODULE* old = module_of_line(g_cache);
        if (old == m) return 1;
        if (!pcmod_replaceable(old)) {
            win_trace_show("%s\x82\xCD\x8D\xC4\x83\x8D\x81\x5B\x83\x68\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n", name.c_str());  // %sは再ロードできません
            return 0;
        }
        text_delline(g_cache);
        pcmod_free(old);
    }
    prog_cache_put(name.c_str(), m);
    return 1;
}

PCMODULE* prog_cache_curmodule() {
    std::lock_guard lk(g_cache_mutex);
    return g_cache && text_len(g_cache) ? module_of_line(g_cache) : nullptr;
}

void prog_cache_clear() {
    std::lock_guard lk(g_cache_mutex);
    if (!g_cache) return;
    text_rewind(g_cache);
    while (text_len(g_cache)) {
        PCMODULE* m = module_of_line(g_cache);
        text_delline(g_cache);
        pcmod_free(m);
        text_rewind(g_cache);
    }
    text_free(g_cache);
    g_cache = nullptr;
}

std::string prog_text_name(HTEXT text) {
    if (!text || !text->filename || !*text->filename) return "noname.yxc";
    std::string path = text->filename;
    int len = 0;
    if (path_classify(path.c_str(), &len) == PF_CFGPARENT && len >= 0 && size_t(len) <= path.size())
        return "qkcfg://" + path.substr(size_t(len));
    return path;
}

std::string prog_text_ext(HTEXT text) {
    if (!text || !text->filename || !*text->filename) return ".yxc";
    std::string path = text->filename;
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return ".yxc";
    return path.substr(dot);
}

// ---------------- loading and compiling ----------------

PCMODULE* prog_load(const void* name, int usecache) {
    std::string path = str_of(name);
    if (path.empty()) return nullptr;
    if (usecache)
        if (PCMODULE* m = prog_cache_find(path.c_str())) return m;
    std::string yxp = with_ext(path, ".yxp");
    PCMODULE* m = nullptr;
    bool failed = false;
    if (file_is_file(yxp.c_str())) {
        m = pcmod_load(yxp.c_str());
        failed = !m;
    }
    if (!m && !ends_with_ci(path, ".yxp")) {
        m = compile_file(path, 0);
        if (m && failed) {
            if (PCMODULE* raw = compile_file(path, 1)) {
                pcmod_save(raw, yxp.c_str());
                pcmod_free(raw);
            }
        }
    }
    if (usecache && m && !prog_cache_find(path.c_str())) prog_cache_put(path.c_str(), m);
    return m;
}

PCMODULE* prog_load_import(PCMODULE* importer, const void* name) {
    if (HTEXT ref = prog_ref_path(name)) {
        PCMODULE* m = prog_load(ref, 1);
        text_free(ref);
        return m;
    }
    std::string rel = str_of(name);
    if (rel.empty()) return nullptr;
    std::string path = rel;
    if (!path_is_absolute(rel.c_str()) && importer && importer->path) {
        std::string from = importer->path;
        size_t slash = from.find_last_of("/\\");
        path = (slash == std::string::npos ? std::string() : from.substr(0, slash + 1)) + rel;
    }
    return prog_load(path.c_str(), 1);
}

PCMODULE* prog_compile_text(HTEXT text) {
    PCMODULE* m = cc_compile(text, 0);
    if (!m) return nullptr;
    if (m->path) {
        std::string yxp = with_ext(m->path, ".yxp");
        if (file_is_file(yxp.c_str())) {
            if (PCMODULE* raw = cc_compile(text, 1)) {
                pcmod_save(raw, yxp.c_str());
                pcmod_free(raw);
                win_trace("%s\x82\xF0\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n", yxp.c_str());  // %sを上書きしました
            }
        }
    }
    if (!prog_cache_add(text, m)) {
        pcmod_free(m);
        return nullptr;
    }
    return m;
}

int prog_compile_cmd(HTEXT text) {
    PCMODULE* m = prog_compile_text(text);
    prog_history_add(text);
    return m ? 1 : 0;
}

PCMODULE* prog_load_file(const void* path) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    PCMODULE* m = nullptr;
    if (text_loadfile(t, path, 0)) {
        m = prog_cache_find(prog_text_name(t).c_str());
        if (!m) m = prog_compile_text(t);
    }
    text_free(t);
    return m;
}

void prog_history_add(HTEXT text) {
    HTEXT list = hist_open(PROG_HISTORY, HO_CHANGE);
    if (!list) return;
    hist_add(list, prog_text_name(text).c_str());
    text_free(list);
}

// ---------------- command strings ----------------

int prog_has_export(PCMODULE* m, const void* command) {
    std::string fn = function_of(str_of(command));
    if (!m || !m->exports || fn.empty()) return 0;
    return find_line(m->exports, 2, fn);
}

int prog_has_command(PCMODULE* m, const void* command) {
    std::string fn = function_of(str_of(command));
    if (!m || !m->commands || fn.empty()) return 0;
    return find_line(m->commands, 2, fn);
}

uint32_t prog_find_command(const void* command, PCMODULE** out, uint32_t flags) {
    std::string cmd = str_of(command);
    size_t at = cmd.find('@');
    if (at == std::string::npos) return 0;
    HTEXT path = prog_ref_path(cmd.substr(at + 1).c_str());
    if (!path) return 0;
    PCMODULE* m = prog_load(path, 1);
    text_free(path);
    if (!prog_has_export(m, cmd.c_str())) return 0;
    if ((flags & 1) && str_atoi(line_field(m->exports, 3).c_str()) != 3) return 0;
    uint32_t off = uint32_t(str_atoi(line_field(m->exports, 1).c_str()));
    if (off) {
        if (out) *out = m;
        if (flags & 1) m->flags |= PCM_KEPT;
    }
    return off;
}

int64_t prog_run_named(PROGOBJ* obj, const void* command, int mode, intptr_t arg) {
    bool trace = obj && (obj->flags & 1);
    std::string field = str_of(command);
    size_t at = field.find('@');
    std::string program = at == std::string::npos ? field : field.substr(at + 1);
    std::string fn = at == std::string::npos ? std::string("main") : field.substr(0, at);
    std::string path = program;
    if (HTEXT ref = prog_ref_path(program.c_str())) {
        path = text_cstr(ref);
        text_free(ref);
    }
    PCMODULE* m = prog_load(path.c_str(), 1);
    if (!m) m = prog_load_file(path.c_str());
    if (!m) {
        if (trace) win_trace("\x83\x7D\x83\x4E\x83\x8D\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1:\n%s\n", path.c_str());  // マクロが見つかりません:%s
        return 0;
    }
    if (!prog_has_command(m, (fn + "@").c_str())) {
        if (trace) win_trace("\x8A\xD6\x90\x94%s\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1:\n", fn.c_str());  // 関数%sが見つかりません:
        return 0;
    }
    if (mode == 1) {
        uint64_t r = 0;
        vm_call_view(m, uint32_t(str_atoi(line_field(m->commands, 1).c_str())), uint64_t(arg), &r);
        return int64_t(r);
    }
    return prog_run_focus(m);
}

int prog_run_focus(PCMODULE* m) {
    if (!m || !m->commands) return 1;
    HVIEW v = win_focus_view();
    HTEXT t = v ? v->text : nullptr;
    if (v) caret_to_text(v);
    int64_t before = t ? text_getcur(t) : -1;
    uint32_t off = uint32_t(str_atoi(line_field(m->commands, 1).c_str()));
    vm_call_view(m, off, uint64_t(uintptr_t(t)), nullptr);
    if (v && t && text_getcur(t) != before) caret_sync(v);
    return 1;
}

// ---------------- folders and settings ----------------

HTEXT prog_ref_path(const void* ref) {
    std::string s = str_of(ref);
    if (s.size() < 3 || s[0] != '\\' || s[1] != '\\') return nullptr;
    size_t sep = s.find('\\', 2);
    if (sep == std::string::npos || sep == 2 || s.find('\\', sep + 1) != std::string::npos) return nullptr;
    std::string author = s.substr(2, sep - 2), file = s.substr(sep + 1);
    HTEXT folder = prog_folder(author.c_str(), 0);
    if (!folder) return nullptr;
    path_end_sep(folder, 1);
    path_join(folder, file.c_str());
    return folder;
}

HTEXT prog_folder(const void* author, int incfg) {
    HTEXT f = incfg ? cfg_folder_current() : path_app_folder();
    if (!f) return nullptr;
    path_end_sep(f, 1);
    path_join(f, "quorc");
    bool ok = file_mkdir_all(f) != 0;
    path_end_sep(f, 1);
    std::string a = str_of(author);
    if (ok && !a.empty()) {
        path_join(f, a.c_str());
        ok = file_mkdir_all(f) != 0;
    }
    if (!ok) {
        text_free(f);
        return nullptr;
    }
    return f;
}

HTEXT prog_load_cfg(uint32_t id, const void* author) {
    HTEXT folder = prog_folder(author, 1);
    if (!folder) return nullptr;
    char idname[16];
    std::string name = std::string("id") + static_cast<char*>(str_lower(id_name(id, idname))) + ".cfg";
    path_end_sep(folder, 1);
    path_join(folder, name.c_str());
    HTEXT t = text_new();
    if (t) {
        text_loadfile(t, folder, 0x3400);
        t->ltheadids = 1;  // read as a settings record
        text_linetabinit(t);
    }
    text_free(folder);
    return t;
}

void prog_module_exit() {}

// ---------------- program objects ----------------

HTEXT prog_new_object() {
    HTEXT t = text_new();
    auto* o = static_cast<PROGOBJ*>(calloc(1, sizeof(PROGOBJ)));
    if (!t || !o) {
        free(o);
        text_free(t);
        return nullptr;
    }
    t->procdata = o;
    tobj_setproc(t, [](HTEXT x, uint32_t msg, uint64_t wp, intptr_t lp) -> intptr_t { return prog_object_proc(x, msg, wp, lp); });
    return t;
}

