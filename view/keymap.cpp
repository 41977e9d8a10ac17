#include "view/keymap.h"

#include <cstring>
#include <string>

#include "frame/keytab.h"
#include "ui/olpane.h"
#include "settings/cfgres.h"
#include "settings/cfgstate.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t kKeySetState = 14461;   // program state: the key-assignment set in use
constexpr uint32_t kDefaultKeySet = 30146;  // "win.key"

// Used when not even the default set can be read.
const char kBuiltinKeys[] =
    "^N\tNEW\n^O\tOPEN\n^S\tSAVE\n^P\tPRINT\n^W\tCLOSE\n^Q\tQUIT\n"
    "^Z\tUNDO\n^Y\tREDO\n^X\tCUT\n^C\tCOPY\n^V\tPASTE\n^A\tALL\n"
    "^F\tFIND\n{F3}\tSCHNXT\n+{F3}\tSCHPRE\n^H\tREPL\n"
    "{Left}\tLEFT\n{Right}\tRIGHT\n{Up}\tUP\n{Down}\tDOWN\n+{Left}\tLEFTS\n+{Right}\tRIGHTS\n+{Up}\tUPS\n+{Down}\tDOWNS\n"
    "{PageUp}\tUPPG\n{PageDown}\tDOWNPG\n{Enter}\tENTER\n{BS}\tBS\n{Delete}\tDELETE\n";

HTEXT g_program = nullptr;

// The specification length of a key-set line of the function-key bar ("+^{FKEY}"), else 0.
size_t keyset_spec(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == '+' || line[i] == '^' || line[i] == '%' || line[i] == '#')) i++;
    return line.compare(i, 6, "{FKEY}") == 0 ? i + 6 : 0;
}

// A well-formed binding line: the specification, a TAB, then a command after any further TABs.
bool well_formed(const std::string& line) {
    KEYSPEC ks;
    size_t n = keyset_spec(line);
    if (!n) n = size_t(id_keyspec_parse(line.c_str(), &ks));
    if (!n || n >= line.size() || line[n] != '\t') return false;
    return line.find_first_not_of('\t', n) != std::string::npos;
}

// One file of the map: the user's file when it exists, else a resource.
HTEXT load_file(const char* path) {
    HTEXT t = text_new();
    if (t && !text_load(t, path)) {
        text_free(t);
        t = nullptr;
    }
    return t;
}

HTEXT load_resource(uint32_t id) {
    HTEXT t = text_new();
    if (t && !cfg_load_resource(t, id)) {
        text_free(t);
        t = nullptr;
    }
    return t;
}

}  // namespace

int64_t view_keymap_add_lines(HTEXT table, HTEXT file, const char* name) {
    if (!table || !file) return 0;
    std::string all(text_cstr(file), size_t(text_len(file)));
    std::string out;
    int64_t kept = 0, lineno = 0;
    for (size_t at = 0; at < all.size();) {
        size_t lf = all.find('\n', at);
        size_t end = lf == std::string::npos ? all.size() : lf;
        std::string line = all.substr(at, end - at);
        at = end + 1;
        lineno++;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line.compare(0, 2, "//") == 0) continue;
        if (!well_formed(line)) {
            win_trace("%s(%lld): %s\n", name, static_cast<long long>(lineno), cfg_u8("キー定義の行が読めません").c_str());
            continue;
        }
        out += line;
        out += '\n';
        kept++;
    }
    if (!out.empty()) text_addtext(table, out.c_str());
    return kept;
}

HTEXT view_keymap_load() {
    if (g_program) return g_program;
    HTEXT map = text_new();
    if (!map) return nullptr;
    if (HTEXT add = load_file("qkcfg://addkey.key")) {
        view_keymap_add_lines(map, add, "addkey.key");
        text_free(add);
    }
    uint32_t set = uint32_t(cfg_get_state(kKeySetState));
    if (!set) set = kDefaultKeySet;
    const char* name = "mykey.key";
    HTEXT keys = load_file("qkcfg://mykey.key");
    if (!keys && (keys = load_resource(set))) name = cfg_resource_name(set);
    if (!keys && set != kDefaultKeySet && (keys = load_resource(kDefaultKeySet))) name = cfg_resource_name(kDefaultKeySet);
    if (keys) {
        view_keymap_add_lines(map, keys, name ? name : "?");
        text_free(keys);
    } else {
        text_addtext(map, kBuiltinKeys);
    }
    text_rewind(map);
    g_program = map;
    return map;
}

void view_keymap_drop() {
    HTEXT old = g_program;
    g_program = nullptr;
    text_free(old);
}

int view_keymap_build(HVIEW v) {
    if (!v) return 0;
    if (!v->keys && !(v->keys = id_keystate_new())) return 0;
    HTEXT table = v->keys->table;
    text_empty(table, 0);
    if (HTEXT map = view_keymap_load()) text_addtext(table, map);
    text_rewind(table);
    v->keys->prefix[0] = 0;
    // An outline pane's own keys go in front each time: applied settings drop the map.
    if (outline_takes_pane_keys(v)) outline_pane_keys(v);
    return 1;
}

KEYSTATE* view_keymap(HVIEW v) {
    if (!v) return nullptr;
    if (!v->keys) view_keymap_build(v);
    return v->keys;
}
