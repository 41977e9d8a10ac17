#include "smart/qinfile.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/str.h"
#include "frame/hist.h"
#include "markup/styletype.h"
#include "settings/cfgitem.h"
#include "settings/cfgres.h"
#include "settings/prefs.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/window.h"

void* qin_table[QIN_TABLE_SLOTS] = {};

namespace {

constexpr uint32_t kSnippetResource = 1172812808;
constexpr uint32_t kLoadTrackTime = 0x4000;

// "インテリジェンス入力：下記の入力ファイルがありません。\n%s\n"
constexpr const char kMissing[] =
    "\x83" "C\x83\x93\x83" "e\x83\x8A\x83W\x83" "F\x83\x93\x83X\x93\xFC\x97\xCD\x81" "F\x89\xBA\x8BL\x82\xCC\x93\xFC"
    "\x97\xCD\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\n%s\n";
// "ネームスペース `%ns`\n"
constexpr const char kNamespace[] = "\x83l\x81[\x83\x80\x83X\x83y\x81[\x83X `%ns`\n";

HTEXT& slot(int i) { return reinterpret_cast<HTEXT&>(qin_table[i]); }

constexpr const char kSnippetFile[] = "qk://snipet.c";

bool is_api(const char* path) { return std::strncmp(path, "api://", 6) == 0; }
bool is_snippets(const char* path) { return std::strcmp(path, kSnippetFile) == 0; }
// Built-in resources keep the name they were asked by and never change under the program.
bool is_builtin(const char* path) { return is_api(path) || is_snippets(path); }

// A completion file as the scanners want it: its type from its name, Shift_JIS, CR LF, word
// segments in its line records, and its line table.
void prepare(HTEXT t) {
    t->notypeauto = 0;
    style_text_type(t);
    tobj_command(t, TC_DECODE);
    tobj_command(t, TC_EOLREPAIR);
    t->ltattr = 1;
    text_linetabinit(t);
    text_rewind(t);
}

HTEXT load_new(const char* path) {
    HTEXT t = nullptr;
    if (is_api(path)) {
        const char* name = path + 6;
        if (!*name) return nullptr;
        t = cfg_load_api_files(id_pack(std::string(name, std::strcspn(name, ".")).c_str()));
        if (!t) return nullptr;
    } else {
        t = text_new();
        if (!t) return nullptr;
        const int ok = is_snippets(path) ? cfg_load_resource(t, kSnippetResource) : text_loadfile(t, path, kLoadTrackTime);
        if (!ok) {
            text_free(t);
            win_trace(kMissing, path);
            return nullptr;
        }
        // The bundle loader names the resource by its file: the cache finds it by its own name.
        if (!t->filename || is_snippets(path)) tobj_setstr(t, TP_FILENAME, path);
    }
    prepare(t);
    return t;
}

// A reference text kept in its slot, loaded once.
HTEXT fixed(int i, const char* path) {
    if (!slot(i)) {
        HTEXT t = text_new();
        if (!t) return nullptr;
        if (!text_loadfile(t, path, 0)) {
            text_free(t);
            return nullptr;
        }
        prepare(t);
        slot(i) = t;
    }
    return slot(i);
}

bool ident_start(uint8_t c) { return std::isalnum(c) || c == '$' || c == '_'; }

}  // namespace

HTEXT qin_file_cache_find(const char* path, const uint32_t* ft) {
    if (!path) return nullptr;
    for (int i = 0; i < QIN_FILE_SLOTS; i++) {
        HTEXT t = slot(i);
        if (!t || !t->filename || path_compare(t->filename, path) != 0) continue;
        if (!is_builtin(path) && ft) {
            uint64_t disk = uint64_t(ft[1]) << 32 | ft[0], kept = uint64_t(t->filetime[1]) << 32 | t->filetime[0];
            if (disk > kept) {
                text_free(t);
                slot(i) = nullptr;
                return nullptr;
            }
        }
        std::swap(slot(0), slot(i));
        return t;
    }
    return nullptr;
}

HTEXT qin_file_cache_add(HTEXT t) {
    if (!t) return nullptr;
    for (int i = 0; i < QIN_FILE_SLOTS; i++)
        if (!slot(i)) return slot(i) = t;
    text_free(slot(QIN_FILE_SLOTS - 1));
    return slot(QIN_FILE_SLOTS - 1) = t;
}

void qin_file_cache_clear() {
    for (int i = 0; i < QIN_SLOT_THREAD; i++) {
        text_free(slot(i));
        slot(i) = nullptr;
    }
}

HTEXT qin_file_load(const char* path) {
    if (!path || !*path) return nullptr;
    uint32_t ft[2] = {};
    FINDDATA fd;
    bool timed = !is_builtin(path) && file_stat(path, &fd);
    if (timed) ft[0] = fd.ftLastWriteTime.dwLowDateTime, ft[1] = fd.ftLastWriteTime.dwHighDateTime;
    HTEXT t = qin_file_cache_find(path, timed ? ft : nullptr);
    if (!t) {
        t = load_new(path);
        if (!t) return nullptr;
        if (!t->filename) tobj_setstr(t, TP_FILENAME, path);
        qin_file_cache_add(t);
    }
    return text_addref(t);
}

HTEXT qin_ref_text(HTEXT text, uint32_t id) {
    switch (id) {
    case QIN_REF_SPELL: return fixed(23, "qk://spell.dic");
    case QIN_REF_TEX: return fixed(25, "qk://sample.tex");
    case QIN_REF_HTML: return fixed(24, "qk://sample.htm");
    case QIN_REF_TEXTH: return fixed(20, "qk://text.h");
    case QIN_REF_WINAPI: return fixed(21, "qk://winapi.txt");
    case QIN_REF_HISTORY: {
        text_free(slot(22));
        slot(22) = hist_open(QIN_REF_HISTORY, 0);
        if (slot(22)) {
            slot(22)->ltattr = 1;
            text_linetabinit(slot(22));
        }
        return slot(22);
    }
    case QIN_REF_WDIC0: return cfg_prefs.wdic0[0] ? qin_file_load(cfg_prefs.wdic0) : nullptr;
    default:
        if (id >= QIN_REF_TYPE1 && id <= QIN_REF_TYPE4 && text) {
            char* path = style_type_str(text, id);
            HTEXT t = path && *path ? qin_file_load(path) : nullptr;
            std::free(path);
            return t;
        }
        return nullptr;
    }
}

uint32_t qin_directive_key(const char* word) {
    if (!word) return 0;
    if (std::strncmp(word, "namespace:", 10) == 0) return QIN_NAMESPACE;
    size_t n = 0;
    while (std::isalnum(uint8_t(word[n]))) n++;
    if (n > 6) return 0;
    std::string w(word, n);
    for (char& c : w) c = char(std::toupper(uint8_t(c)));
    return id_pack(w.c_str());
}

const char* qin_parse_directives(const char* p, uint32_t* kind, HTEXT out) {
    if (!p) return nullptr;
    // Directives stay inside the line; lone CR bytes belong to the remark.
    const char* end = p + std::strcspn(p, "\n");
    while (end - p >= 2 && p[0] == '/' && p[1] == '/') {
        const char* w = p + 2;
        const char* q = w;
        while (q < end && ident_start(uint8_t(*q))) q++;
        if (q == w || q == end || *q != ':') return w;  // the remark begins after the "//"
        uint32_t key = qin_directive_key(std::string(w, size_t(q - w + 1)).c_str());
        const char* v = q + 1;
        const char* ve = v;
        while (ve < end && *ve != '/' && *ve != '\t' && *ve != '\r') ve++;
        if (key == QIN_KIND_DIRECTIVE && kind) *kind = id_pack(std::string(v, size_t(ve - v)).c_str());
        else if (key == QIN_NAMESPACE && out) text_printf(out, kNamespace, v, int(ve - v));
        const char* next = ve;
        while (next + 1 < end && !(next[0] == '/' && next[1] == '/')) next++;
        if (next + 1 >= end) return nullptr;
        p = next;
    }
    return nullptr;
}
