// Symbol lookup over the analysis caches: the document's symbols, the sources it includes
// (each entered once per request) and the user header, listed as candidates for a typed
// word, as the members of a named type, or followed member by member to a type.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "settings/prefs.h"
#include "smart/ana.h"
#include "smart/qinreq.h"
#include "smart/qinshare.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace {

// Section identifiers (packed names).
constexpr uint32_t kStruct = 1183316816, kClass = 5600719, kStructType = 32851194, kDefine = 250554893,
                   kEnum = 252193, kFunc = 307659, kLocalFunc = 20463051, kGlobalFunc = 250570443, kVar = 28566,
                   kLvar = 588438, kTypes = 938490, kMemberOfStruct = 795067686, kProp = 770380, kNull = 680844,
                   kAccessWord = 1046200;
constexpr int kMaxDepth = 24;
const char kUserHeader[] = "qkcfg://user.h";
const char kIncludeList[] = "qkcfg://incgl.lst";

bool class_like(uint32_t s) { return s == kStruct || s == kClass || s == kStructType; }

struct ALine {
    std::string s;  // without its line end
    int64_t pos;    // of its start in the analysis text
    bool section() const { return !s.empty() && s[0] == '.' && !(s.size() > 1 && s[1] == '.'); }
    bool cls() const { return s.size() > 1 && s[0] == '.' && s[1] == '.'; }
    std::string field(int i) const {
        size_t a = 0;
        for (int k = 0; k < i; k++) {
            a = s.find('\t', a);
            if (a == std::string::npos) return {};
            a++;
        }
        size_t b = s.find('\t', a);
        return s.substr(a, b == std::string::npos ? std::string::npos : b - a);
    }
    int fields() const { return 1 + int(std::count(s.begin(), s.end(), '\t')); }
};

std::vector<ALine> lines_of(HTEXT t) {
    std::vector<ALine> v;
    for (ANALINE& l : ana_lines(text_string(t))) v.push_back({std::move(l.s), l.pos});
    return v;
}

uint32_t section_id(const ALine& l) { return id_pack(l.s.c_str() + 1); }

bool js_kind(HTEXT doc) { return doc && doc->dockind == ANA_KIND_JS; }

std::string path_of(HTEXT t) { return t && t->filename ? t->filename : ""; }

// The file-name list kept with an output list: the first owned text marked as ours.
const int kFileListMark = 0;
HTEXT file_list(HTEXT out) {
    if (!out) return nullptr;
    if (out->ownedtexts) {
        const char* p = text_cstr(out->ownedtexts);
        for (int64_t i = 0, n = text_len(out->ownedtexts) / 8; i < n; i++) {
            HTEXT h;
            memcpy(&h, p + i * 8, 8);
            if (h && text_islive(h) && h->procdata == &kFileListMark) return h;
        }
    }
    HTEXT l = text_new();
    if (!l) return nullptr;
    l->procdata = const_cast<int*>(&kFileListMark);
    rec_ownhtext(out, l);
    text_free(l);  // the list holds it now
    return l;
}

// Puts the file list's cursor on the line naming path (appended when missing).
void file_list_select(HTEXT fl, const std::string& path) {
    for (const ANALINE& l : ana_lines(text_string(fl)))
        if (l.s == path) {
            text_setcur(fl, l.pos);
            return;
        }
    text_gotoend(fl);
    int64_t at = text_getcur(fl);
    text_addbytes(fl, path.data(), int64_t(path.size()));
    text_addbytes(fl, "\r\n", 2);
    text_setcur(fl, at);
}

bool in_list(const std::string& all, const std::string& key) {
    for (const ANALINE& l : ana_lines(all))
        if (l.s == key) return true;
    return false;
}

// Appends key to the visited list; false when it was there.
bool visit(HTEXT visited, const std::string& key) {
    if (!visited) return true;
    if (in_list(text_string(visited), key)) return false;
    text_gotoend(visited);
    text_addbytes(visited, key.data(), int64_t(key.size()));
    text_addbytes(visited, "\r\n", 2);
    return true;
}

void add(HTEXT out, const std::string& s) {
    text_gotoend(out);
    text_addbytes(out, s.data(), int64_t(s.size()));
}

HTEXT new_type_text(const std::string& s) {
    HTEXT t = text_new();
    if (t && !s.empty()) text_addbytes(t, s.data(), int64_t(s.size()));
    return t;
}

bool lower_word(const std::string& w) {
    if (w.empty()) return false;
    for (unsigned char c : w)
        if (!(chr_class[c] & (CHR_LOWER | CHR_DIGIT)) && c != '_') return false;
    return true;
}

}  // namespace

HTEXT ana_include_beside(HTEXT src, const std::string& name) {
    if (name == "text.h") return nullptr;
    HTEXT p = ana_include_path(src, name.c_str(), 0);
    if (p && file_is_file(text_cstr(p))) return p;
    text_free(p);
    return nullptr;
}

int ana_name_exact(const char* line, const char* word) {
    if (!line || !word) return -1;
    size_t n = strlen(word);
    size_t f = strcspn(line, "\t\r\n");
    if (f < n || strncmp(line, word, n) != 0) return -1;
    if (f == n) return 0;
    if (f == n + 1 && (line[n] == 'W' || line[n] == 'A')) return 0;
    return -1;
}

const char* ana_name_prefix(const char* line, const char* word, HTEXT doc) {
    if (!line || !word) return nullptr;
    size_t n = strlen(word);
    size_t f = strcspn(line, "\t\r\n");
    if (n > f) return nullptr;
    if (doc && doc->midmatch) {
        for (size_t i = 0; i + n <= f; i += size_t(std::max(1, code_charlen(line + i))))
            if (strncasecmp(line + i, word, n) == 0) return line + i;
        return nullptr;
    }
    return strncasecmp(line, word, n) == 0 ? line : nullptr;
}

void ana_put_hit(HTEXT out, uint32_t type, int atstart, HTEXT list, uint32_t flags) {
    if (!out) return;
    text_gotoend(out);
    if (!atstart) text_addtext(out, "mid:1 ");
    uint32_t level = ((flags & ANA_WALK_ANGLE) ? 2 : 0) + (atstart ? 0 : 1);
    if (flags & ANA_WALK_EXACT) level |= 0x10;
    text_addtext(out, "hit:1 q:");
    text_addid(out, type);
    text_addtext(out, " fn:");
    text_addptr(out, list);
    text_addtext(out, ",");
    text_addint(out, int32_t(list ? text_curline(list) : 0));
    text_addtext(out, " t:");
    text_addint(out, qin_kind_priority(type, level));
    text_addtext(out, " type:");
    text_addid(out, type);
    text_addtext(out, " \t");
}

uint32_t ana_access_kind(const char* line) {
    if (!line) return 0;
    std::string f(line, strcspn(line, "\t\r\n"));
    if (f == "public:") return ANA_PUBLIC;
    if (f == "private:") return ANA_PRIVATE;
    if (f == "protected:") return ANA_PROTECTED;
    return 0;
}

void ana_put_access(HTEXT t, uint32_t access) {
    if (!t) return;
    const char* w = access == ANA_PUBLIC ? "public:" : access == ANA_PRIVATE ? "private:"
                  : access == ANA_PROTECTED ? "protected:" : nullptr;
    if (w) add(t, w);
}

HTEXT ana_sdk_folders(const char*, const char*) { return text_new(); }

HTEXT ana_include_path(HTEXT src, const char* name, int angle) {
    if (!name || !*name) return nullptr;
    if (!angle) {
        if (!src || !src->filename) return nullptr;
        HTEXT p = text_newstr(src->filename);
        if (!p) return nullptr;
        path_join(p, name);
        return p;
    }
    if (strcmp(name, "text.h") == 0) {
        HTEXT p = path_app_folder();
        if (p) path_join(p, name);
        return p;
    }
    HTEXT list = text_new();
    if (!list) return nullptr;
    if (!text_loadfile(list, kIncludeList, TL_PLAIN | TL_WORK)) {
        text_empty0(list);
        text_loadfile(list, kIncludeList, TL_NAMEONLY | TL_PLAIN | TL_WORK);
    }
    std::vector<std::string> lines;
    for (ANALINE& l : ana_lines(text_string(list))) lines.push_back(std::move(l.s));
    auto folder_of = [](const std::string& l) { return l.substr(0, l.find('\t')); };
    auto holds = [&](const std::string& l) {
        size_t a = l.find('\t');
        while (a != std::string::npos) {
            size_t b = l.find('\t', a + 1);
            if (l.compare(a + 1, (b == std::string::npos ? l.size() : b) - a - 1, name) == 0) return true;
            a = b;
        }
        return false;
    };
    auto join = [&](const std::string& folder) {
        HTEXT p = text_newstr(folder.c_str());
        if (!p) return p;
        path_end_sep(p, 1);
        text_gotoend(p);
        text_addtext(p, name);
        return p;
    };
    HTEXT result = nullptr;
    bool changed = false, known = false;
    for (const std::string& l : lines) {
        if (!holds(l)) continue;
        known = true;
        if (id_pack(folder_of(l).c_str()) != kNull || folder_of(l) != "null") result = join(folder_of(l));
        break;
    }
    if (!known) {
        for (std::string& l : lines) {
            const std::string f = folder_of(l);
            if (f.empty() || f == "null") continue;
            HTEXT p = join(f);
            if (p && file_is_file(text_cstr(p))) {
                l += "\t";
                l += name;
                changed = true;
                result = p;
                break;
            }
            text_free(p);
        }
        if (!result) {
            HTEXT sdk = ana_sdk_folders(src && src->filename ? src->filename : "", name);
            std::string folder = sdk ? text_string(sdk) : std::string();
            text_free(sdk);
            folder = folder.substr(0, folder.find_first_of("\r\n"));
            if (!folder.empty()) {
                lines.push_back(folder + "\t" + name);
                result = join(folder);
            } else {
                bool put = false;
                for (std::string& l : lines)
                    if (folder_of(l) == "null") {
                        l += "\t";
                        l += name;
                        put = true;
                        break;
                    }
                if (!put) lines.push_back(std::string("null\t") + name);
            }
            changed = true;
        }
    }
    if (changed) {
        std::string all;
        for (const std::string& l : lines) all += l + "\r\n";
        text_empty0(list);
        text_addbytes(list, all.data(), int64_t(all.size()));
        text_saveas(list, kIncludeList);
    }
    text_free(list);
    return result;
}

intptr_t ana_symbol_lookup(HTEXT out, HTEXT doc, HTEXT src, const char* type, const char* word, HTEXT visited,
                           uint32_t flags) {
    if (!doc || !src) return 0;
    // Type names that lead back to themselves (typedef cycles, a structure embedding its own
    // kind) end here instead of recursing without end.
    static thread_local int depth = 0;
    if (depth >= kMaxDepth) return 0;
    struct Depth {
        Depth() { depth++; }
        ~Depth() { depth--; }
    } nest;
    HTEXT ana = ana_analyse_file(src, ANA_SYMBOLS);
    if (!ana) return 0;
    const std::vector<ALine> lines = lines_of(ana);
    const std::string srcpath = path_of(src);
    const bool isdoc = !srcpath.empty() && srcpath == path_of(doc);
    const bool isapi = path_ext_is(srcpath.c_str(), ".api");
    const bool js = js_kind(doc);
    const bool exact = flags & ANA_WALK_EXACT, quiet = flags & ANA_WALK_QUIET;
    const bool hastype = type && *type, hasword = word && *word;
    HTEXT fl = out ? file_list(out) : nullptr;
    const int64_t flsaved = fl ? text_getcur(fl) : 0;
    if (fl) file_list_select(fl, srcpath);
    auto reselect = [&] {
        if (fl) file_list_select(fl, srcpath);
    };

    uint32_t section = 0, access = ANA_PUBLIC;
    int mode = 0;
    intptr_t found = 0, result = 0;
    auto matches = [&](const std::string& s, bool* atstart) -> bool {
        if (exact) {
            *atstart = true;
            return ana_name_exact(s.c_str(), word) == 0;
        }
        const char* m = ana_name_prefix(s.c_str(), word, doc);
        *atstart = m == s.c_str();
        return m != nullptr;
    };
    for (size_t i = 0; i < lines.size() && !result; i++) {
        if (qin_collect_stop) break;
        const ALine& l = lines[i];
        if (l.s.empty()) continue;
        if (l.section()) {
            section = section_id(l);
            if (!isdoc && section == kFunc) section = kGlobalFunc;
            mode = js && section == kProp ? 1 : 0;
            continue;
        }
        if (l.cls()) {
            mode = 0;
            const std::string name = l.field(0).substr(2);
            if (!class_like(section)) continue;
            if (hastype) {
                if (name == type) {
                    mode = section == kClass ? 2 : 1;
                    access = ANA_PUBLIC;
                    if (out) found = 1;
                }
            } else if (hasword && out && !quiet) {
                bool atstart = false;
                if (!matches(name, &atstart)) continue;
                add(out, "adr2:" + std::to_string(l.pos) + " ");
                ana_put_hit(out, section == kClass ? kClass : kStruct, atstart, fl, flags);
                std::string cand = l.s.substr(2);
                if (l.fields() < 5 && i + 1 < lines.size() && !lines[i + 1].section() && !lines[i + 1].cls() &&
                    lines[i + 1].field(2).rfind("//adr:", 0) == 0)
                    cand += "\t\t//adr:" + std::to_string(atoll(lines[i + 1].field(2).c_str() + 6));
                add(out, cand + "\r\n");
                found = 1;
            }
            continue;
        }
        const std::string name = l.field(0);
        // Includes.
        if (section == id_pack("inc") || section == id_pack("incgl")) {
            bool angle = section == id_pack("incgl");
            // The compiler's listing writes every include under ".incgl": one that lies beside
            // the source is taken as the quoted include it is.
            HTEXT p = angle ? ana_include_beside(src, name) : nullptr;
            if (p) angle = false;
            if (angle && !cfg_prefs.referf && name != "text.h") continue;
            if (!visit(visited, angle ? "<" + name : name)) {
                text_free(p);
                continue;
            }
            if (!p) p = ana_include_path(src, name.c_str(), angle);
            if (!p) continue;
            HTEXT inc = text_newdoc();
            if (inc) {
                text_loadfile(inc, text_cstr(p), TL_NOOPEN);
                inc->dockind = src->dockind ? src->dockind : doc->dockind;
                const uint32_t f = flags | (angle && name != "text.h" ? uint32_t(ANA_WALK_ANGLE) : 0u);
                intptr_t r = ana_symbol_lookup(out, doc, inc, type, word, visited, f);
                text_free(inc);
                reselect();
                if (r) {
                    if (out) found = 1;
                    else result = r;
                }
            }
            text_free(p);
            continue;
        }
        if (!hastype || (js && !isapi && exact && section == kFunc)) {
            if (!hasword || !out) continue;
            const bool listed = section == kTypes || section == kDefine || section == kEnum || section == kFunc ||
                                (section == kProp && js && !exact) || section == kGlobalFunc || section == kVar ||
                                (isdoc && (section == kLocalFunc || section == kLvar));
            if (!listed) continue;
            bool atstart = false;
            if (!matches(name, &atstart)) continue;
            if (quiet && !exact) continue;
            ana_put_hit(out, section, atstart, fl, flags);
            add(out, l.s + "\r\n");
            found = 1;
            continue;
        }
        if (mode == 1 || mode == 2) {
            const std::string second = l.field(1);
            if ((lower_word(second) && id_pack(second.c_str()) == kStruct) || (mode == 2 && second == "class")) {
                intptr_t r = ana_symbol_lookup(out, doc, src, name.c_str(), word, visited, flags | ANA_WALK_BASE);
                reselect();
                if (r) {
                    if (out) found = 1;
                    else result = r;
                }
                continue;
            }
            if (mode == 2 && id_pack(second.c_str()) == kAccessWord) {
                if (uint32_t a = ana_access_kind(name.c_str())) {
                    access = a;
                    continue;
                }
            }
            if (mode == 2 && (flags & ANA_WALK_BASE) && access == ANA_PRIVATE) continue;
            if (out) {
                bool atstart = true;
                if (exact ? ana_name_exact(name.c_str(), word ? word : "") != 0
                          : (hasword && !matches(name, &atstart)))
                    continue;
                if (quiet) continue;
                const uint32_t mtype = js && section == kProp ? kProp : mode == 2 ? kClass : kMemberOfStruct;
                ana_put_hit(out, mtype, atstart, fl, flags);
                std::string cand = js ? name : l.s;
                if (mode == 2 && doc->dockind != ANA_KIND_JAVA && !isapi) {
                    cand += "//";
                    HTEXT a = text_new();
                    ana_put_access(a, access);
                    cand += text_string(a);
                    text_free(a);
                }
                add(out, cand + "\r\n");
                found = 1;
            } else if (hasword && name == word) {
                result = reinterpret_cast<intptr_t>(new_type_text(second));
            }
            continue;
        }
        if (mode == 0 && section == kTypes && name == type) {
            intptr_t r = ana_lookup_type(out, doc, l.field(1).c_str(), word, flags & ANA_WALK_EXACT);
            reselect();
            if (r) {
                if (out) found = 1;
                else result = r;
            }
        }
    }
    text_free(ana);
    if (fl) text_setcur(fl, std::min<int64_t>(flsaved, text_len(fl)));
    return out ? found : result;
}

intptr_t ana_lookup_type(HTEXT out, HTEXT doc, const char* type, const char* word, uint32_t flags) {
    if (!doc) return 0;
    HTEXT visited = text_new();
    intptr_t r = ana_symbol_lookup(out, doc, doc, type, word, visited, flags);
    if (file_is_file(kUserHeader)) {
        HTEXT user = text_newdoc();
        if (user) {
            text_loadfile(user, kUserHeader, TL_NOOPEN);
            user->dockind = doc->dockind;
            intptr_t u = ana_symbol_lookup(out, doc, user, type, word, visited, flags);
            if (u) {
                if (!out && r) text_free(reinterpret_cast<HTEXT>(r));
                r = u;
            }
            text_free(user);
        }
    }
    if (!r && type && *type && doc->dockind != ANA_KIND_JS && doc->dockind != ANA_KIND_PHP) {
        for (const char* suffix : {"W", "A"}) {
            text_empty0(visited);
            const std::string t2 = std::string(type) + suffix;
            r = ana_symbol_lookup(out, doc, doc, t2.c_str(), word, visited, flags);
            if (r) break;
        }
    }
    text_free(visited);
    return r;
}

int ana_lookup_chain(HTEXT out, HTEXT doc, const char* qual, const char* word, uint32_t flags) {
    if (!qual || !strchr(qual, '.')) {
        intptr_t r = ana_lookup_type(out, doc, qual, word, flags);
        if (!out && r) text_free(reinterpret_cast<HTEXT>(r));
        return 0;
    }
    std::string q = qual;
    size_t dot = q.find('.');
    std::string cur = q.substr(0, dot);
    size_t from = dot + 1;
    while (from <= q.size()) {
        size_t next = q.find('.', from);
        const std::string part = q.substr(from, next == std::string::npos ? std::string::npos : next - from);
        if (part.empty()) break;
        intptr_t r = ana_lookup_type(nullptr, doc, cur.c_str(), part.c_str(), 0);
        if (!r) return 0;
        HTEXT t = reinterpret_cast<HTEXT>(r);
        cur = text_string(t);
        text_free(t);
        if (next == std::string::npos) break;
        from = next + 1;
    }
    size_t n = 0;
    while (n < cur.size() && (chr_class[uint8_t(cur[n])] & CHR_IDENT)) n++;
    cur.resize(n);
    if (cur.empty()) return 0;
    intptr_t r = ana_lookup_type(out, doc, cur.c_str(), word, flags);
    if (!out && r) text_free(reinterpret_cast<HTEXT>(r));
    return 0;
}
