#include "frame/help.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "base/id.h"
#include "text/textid.h"
#include "text/str.h"
#include "text/strfield.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/panel.h"
#include "host/wnd.h"
#include "markup/heading.h"
#include "settings/cfgitem.h"
#include "settings/cfgres.h"
#include "settings/cfgsys.h"
#include "settings/presettext.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/menu.h"
#include "ui/proplist.h"
#include "ui/tip.h"
#include "view/dizaro.h"
#include "settings/cfgset.h"

namespace {

// ---- Marks of the help texts (internal code) ----
const char kAnchor[] = "\x81q#";        // 〈#
const char kAngleOpen[] = "\x81q";      // 〈
const char kAngleClose[] = "\x81r";     // 〉
const char kCmdMark[] = "\x81s`cmd:";   // 《`cmd:
const char kCmdClose[] = "\x81t";       // 》
const char kMarkOther[] = "\x81kZE10\x81l";  // 〔ZE10〕
const char kMarkOwn[] = "\x81kVODur\x81l";   // 〔VODur〕
const char kCfgLine[] = "\x81" "E\x81q#cfg-";  // ・〈#cfg-
const char kParenOpen[] = "\x81i";      // （
const char kParenClose[] = "\x81j";     // ）
const char kCutCmd[] = "..\x83t\x83@\x83" "C\x83\x8B";  // ..ファイル
const char kCutCfg[] = "..\x95\\\x8E\xA6";               // ..表示
const char kCfgRef[] = "`<cfg:";

// Notes after a setting item's section, by lookup code.
// ｛表示設定｝の項目です。設定ダイアログで項目を変更するとすぐにテキストの表示に反映されます。
const char kNoteView[] =
    "\n\x81o\x95\\\x8E\xA6\x90\xDD\x92\xE8\x81p\x82\xCC\x8D\x80\x96\xDA\x82\xC5\x82\xB7\x81" "B\x90\xDD\x92\xE8\x83_\x83"
    "C\x83" "A\x83\x8D\x83O\x82\xC5\x8D\x80\x96\xDA\x82\xF0\x95\xCF\x8DX\x82\xB7\x82\xE9\x82\xC6\x82\xB7\x82\xAE\x82\xC9"
    "\x83" "e\x83L\x83X\x83g\x82\xCC\x95\\\x8E\xA6\x82\xC9\x94\xBD\x89" "f\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x81" "B\n";
// ｛環境設定｝の項目です。設定ダイアログで項目を変更すると「フォント」関連の設定はすぐにテキストの
// 表示に反映されます。その他の項目を反映するにはダイアログをOKします
const char kNoteEnv[] =
    "\n\x81o\x8A\xC2\x8B\xAB\x90\xDD\x92\xE8\x81p\x82\xCC\x8D\x80\x96\xDA\x82\xC5\x82\xB7\x81" "B\x90\xDD\x92\xE8\x83_\x83"
    "C\x83" "A\x83\x8D\x83O\x82\xC5\x8D\x80\x96\xDA\x82\xF0\x95\xCF\x8DX\x82\xB7\x82\xE9\x82\xC6\x81u\x83t\x83H\x83\x93"
    "\x83g\x81v\x8A\xD6\x98" "A\x82\xCC\x90\xDD\x92\xE8\x82\xCD\x82\xB7\x82\xAE\x82\xC9\x83" "e\x83L\x83X\x83g\x82\xCC"
    "\x95\\\x8E\xA6\x82\xC9\x94\xBD\x89" "f\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x81" "B\n\x82\xBB\x82\xCC\x91\xBC\x82\xCC\x8D"
    "\x80\x96\xDA\x82\xF0\x94\xBD\x89" "f\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xF0OK\x82"
    "\xB5\x82\xDC\x82\xB7";
// ｛ファイル設定｝の項目です。設定変更を反映するにはダイアログをOKします。
const char kNoteFile[] =
    "\n\x81o\x83t\x83@\x83" "C\x83\x8B\x90\xDD\x92\xE8\x81p\x82\xCC\x8D\x80\x96\xDA\x82\xC5\x82\xB7\x81" "B\x90\xDD\x92\xE8"
    "\x95\xCF\x8DX\x82\xF0\x94\xBD\x89" "f\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xF0OK\x82"
    "\xB5\x82\xDC\x82\xB7\x81" "B\n";
// ｛印刷設定｝の項目です。設定変更を反映するにはダイアログをOKします。
const char kNotePrint[] =
    "\n\x81o\x88\xF3\x8D\xFC\x90\xDD\x92\xE8\x81p\x82\xCC\x8D\x80\x96\xDA\x82\xC5\x82\xB7\x81" "B\x90\xDD\x92\xE8\x95\xCF"
    "\x8DX\x82\xF0\x94\xBD\x89" "f\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xF0OK\x82\xB5\x82"
    "\xDC\x82\xB7\x81" "B\n";

// Settings kinds whose item lists help reads, in their order.
constexpr uint32_t kItemKinds[4] = {33972521, 934687, 1038299, 27725852};
constexpr int kItemListId = 39990;

// Resources of the help texts.
constexpr uint32_t kResCmd = 4360, kResManual = 380176, kResCfg = 4111;

constexpr uint32_t kViewPropList = 32292632, kViewMenu = 613533, kViewMenuBar = 22087196;
constexpr uint32_t kListSettingsSide = 890824;
constexpr uint32_t kSysHelpMenu = 504648669;  // bit 8: no hover help
constexpr uint32_t kOptHelp = 380176, kOptBit = 2936;
constexpr uint32_t kKeyOwner = 2239356292u;

std::recursive_mutex& cache_lock() {
    static std::recursive_mutex m;
    return m;
}
std::map<uint32_t, HTEXT>& cache() {
    static std::map<uint32_t, HTEXT> c;
    return c;
}

// ---- Bytes of the internal code ----

bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The first occurrence of pat at or after from that starts on a character of s; npos when none.
size_t find_char(std::string_view s, std::string_view pat, size_t from = 0, size_t to = std::string_view::npos) {
    if (pat.empty()) return std::string_view::npos;
    if (to > s.size()) to = s.size();
    // Walk from the line start before from so the character boundaries are known.
    size_t i = from;
    while (i > 0 && s[i - 1] != '\n') i--;
    while (i < to) {
        if (i >= from && i + pat.size() <= to && s.compare(i, pat.size(), pat) == 0) return i;
        i += (lead_byte(uint8_t(s[i])) && i + 1 < s.size()) ? 2 : 1;
    }
    return std::string_view::npos;
}

// A line of s: [start, end) without its break, next the start of the following line.
struct Line {
    size_t start, end, next;
};
Line line_at(std::string_view s, size_t pos) {
    if (pos > s.size()) pos = s.size();
    size_t a = pos;
    while (a > 0 && s[a - 1] != '\n') a--;
    size_t n = s.find('\n', a);
    size_t next = n == std::string_view::npos ? s.size() : n + 1;
    size_t e = n == std::string_view::npos ? s.size() : n;
    if (e > a && s[e - 1] == '\r') e--;
    return {a, e, next};
}

int heading_level(std::string_view line) {
    size_t n = 0;
    while (n < line.size() && line[n] == '.') n++;
    return int(n);
}

bool is_marker_line(std::string_view line) { return line.size() >= 2 && line[0] == '`' && line[1] == '<'; }

// The start of the next heading line at or after pos; s.size() when none.
size_t next_heading(std::string_view s, size_t pos) {
    while (pos < s.size()) {
        Line l = line_at(s, pos);
        if (heading_level(s.substr(l.start, l.end - l.start)) > 0) return l.start;
        pos = l.next;
    }
    return s.size();
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string id_lower(uint32_t id) {
    char nb[16];
    return lower(id_name(id, nb));
}

// The reference's characters: letters, digits and "-".
size_t ref_end(std::string_view s, size_t p) {
    while (p < s.size()) {
        char c = s[p];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) break;
        p++;
    }
    return p;
}

// "kind-item" or "kind-item-bit".
struct ItemRef {
    uint32_t kind = 0, item = 0;
    int bit = -1;
};
bool parse_ref(std::string_view r, ItemRef* out) {
    size_t d1 = r.find('-');
    if (d1 == std::string_view::npos || d1 == 0) return false;
    size_t d2 = r.find('-', d1 + 1);
    std::string kind(r.substr(0, d1));
    std::string item(r.substr(d1 + 1, d2 == std::string_view::npos ? std::string_view::npos : d2 - d1 - 1));
    out->kind = id_pack(kind.c_str());
    out->item = id_pack(item.c_str());
    out->bit = -1;
    if (d2 != std::string_view::npos) {
        std::string_view b = r.substr(d2 + 1);
        if (b.empty() || b.size() > 4) return false;
        int n = 0;
        for (char c : b) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        out->bit = n;
    }
    return out->kind && out->item;
}

// The label of an item line: field 3 up to a mnemonic "(&".
std::string item_label(std::string_view line) {
    std::string f = str_fieldstr(std::string(line), 3);
    size_t m = f.find("(&");
    if (m != std::string::npos) f.resize(m);
    return f;
}

}  // namespace

// ---- Item lists ----

struct HELPITEMS {
    HWND window;
    HTEXT lists[4];  // item lines of kItemKinds
};

HELPITEMS* help_item_lists(HWND window) {
    auto* r = new HELPITEMS{window, {}};
    for (int i = 0; i < 4; i++) r->lists[i] = cfg_item_defs(kItemKinds[i]);
    return r;
}

void help_item_lists_free(HWND, HELPITEMS* r) {
    if (!r) return;
    for (HTEXT t : r->lists) text_free(t);
    delete r;
}

namespace {

// The item line of the reference, empty when none.
std::string find_item_line(HELPITEMS* r, const ItemRef& ref) {
    if (!r) return {};
    for (int i = 0; i < 4; i++) {
        if (kItemKinds[i] != ref.kind || !r->lists[i]) continue;
        const std::string s = text_string(r->lists[i]);
        std::string_view all(s);
        char nb[16];
        const std::string name = id_name(ref.item, nb);
        for (size_t p = 0; p < all.size();) {
            Line l = line_at(all, p);
            std::string_view line = all.substr(l.start, l.end - l.start);
            p = l.next;
            if (heading_level(line) > 0) continue;
            if (str_nicmp(str_fieldstr(std::string(line), 2).c_str(), name.c_str(), name.size() + 1) != 0) continue;
            if (ref.bit >= 0) {
                const std::string ln(line);
                const char* b = str_tagfield(ln.c_str(), id_pack("bit"), 0);
                if (!b || atoi(b) != ref.bit) continue;
            }
            return std::string(line);
        }
    }
    return {};
}

}  // namespace

HTEXT help_find_item(HELPITEMS* r, const char* ref) {
    ItemRef ir;
    if (!ref || !parse_ref(ref, &ir)) return nullptr;
    const std::string line = find_item_line(r, ir);
    return line.empty() ? nullptr : text_newstr(line.c_str());
}

// ---- Preparing ----

namespace {

std::string label_of_ref(HELPITEMS* items, std::string_view ref) {
    ItemRef ir;
    if (!parse_ref(ref, &ir)) return {};
    std::string line = find_item_line(items, ir);
    return line.empty() ? std::string() : item_label(line);
}

// The reference of the anchor on the line, empty when none.
std::string anchor_ref(std::string_view line) {
    size_t a = find_char(line, kAnchor);
    if (a == std::string_view::npos) return {};
    size_t p = a + strlen(kAnchor);
    return std::string(line.substr(p, ref_end(line, p) - p));
}

void drop_other_edition(std::string& s) {
    size_t from = 0;
    while (true) {
        size_t at = find_char(s, kMarkOther, from);
        if (at == std::string::npos) return;
        Line l = line_at(s, at);
        if (heading_level(std::string_view(s).substr(l.start, l.end - l.start)) > 0) {
            s.erase(l.start, next_heading(s, l.next) - l.start);
            from = l.start;
        } else {
            from = l.next;
        }
    }
}

// One line rewritten for the kind (its break not included).
std::string rewrite_line(std::string line, uint32_t kind, HELPITEMS* items) {
    const int level = heading_level(line);
    if (kind == HELP_CFG && level > 0) {
        size_t a = find_char(line, kAnchor);
        if (a != std::string::npos) {
            line.insert(a, label_of_ref(items, anchor_ref(line)));
            return line;
        }
    }
    if ((kind == HELP_CMD || kind == HELP_CMDSIDE) && level == 0) {
        size_t a = line.find(kCfgRef);
        if (a != std::string::npos) {
            size_t p = a + strlen(kCfgRef);
            size_t e = ref_end(line, p);
            std::string ref = line.substr(p, e - p);
            ItemRef ir;
            if (parse_ref(ref, &ir) && !find_item_line(items, ir).empty()) {
                if (e < line.size() && line[e] == '>') e++;
                line.erase(a, e - a);
                line += kCfgLine + ref + kAngleClose;
                return line;
            }
        }
    }
    if (is_marker_line(line)) return {};
    if (kind == HELP_CMDSIDE && level == 4) {
        size_t a = find_char(line, kCmdMark);
        if (a != std::string::npos) {
            size_t p = a + strlen(kCmdMark);
            std::string name = line.substr(p, ref_end(line, p) - p);
            if (uint32_t id = id_pack(name.c_str())) line += kParenOpen + id_lower(id) + kParenClose;
        }
        return line;
    }
    if (kind == HELP_CFGSIDE && level == 4 && find_char(line, kAnchor) != std::string::npos) {
        std::string label = label_of_ref(items, anchor_ref(line));
        if (!label.empty()) line += kAngleOpen + label + kAngleClose;
    }
    return line;
}

std::string prepare(std::string s, uint32_t kind, HELPITEMS* items) {
    drop_other_edition(s);
    std::string out;
    out.reserve(s.size() + 256);
    for (size_t p = 0; p < s.size();) {
        Line l = line_at(s, p);
        std::string line = s.substr(l.start, l.end - l.start);
        std::string brk = s.substr(l.end, l.next - l.end);
        p = l.next;
        if (kind == HELP_MANUAL) {
            if (!is_marker_line(line)) out += line + brk;
            continue;
        }
        out += rewrite_line(std::move(line), kind, items) + brk;
    }
    return out;
}

uint32_t resource_of(uint32_t kind) {
    switch (kind) {
    case HELP_CMDSIDE:
    case HELP_CMD: return kResCmd;
    case HELP_MANUAL: return kResManual;
    default: return kResCfg;
    }
}

// Everything before the first line that begins with the heading is cut.
void cut_before(std::string& s, const char* heading) {
    const size_t n = strlen(heading);
    for (size_t p = 0; p < s.size();) {
        Line l = line_at(s, p);
        if (s.compare(l.start, n, heading) == 0 && heading_level(std::string_view(s).substr(l.start, n)) == 2 &&
            (l.end - l.start == n || s[l.start + n] != '.')) {
            s.erase(0, l.start);
            return;
        }
        p = l.next;
    }
}

// The section at pos of the prepared help bytes.
std::string section_at(std::string_view s, size_t pos) {
    Line l = line_at(s, pos);
    size_t end = l.next;
    if (heading_level(s.substr(l.start, l.end - l.start)) > 0) end = next_heading(s, l.next);
    std::string out;
    for (size_t p = l.start; p < end;) {
        Line k = line_at(s, p);
        p = k.next;
        std::string_view line = s.substr(k.start, k.end - k.start);
        if (line.substr(0, strlen(kCfgLine)) == kCfgLine) continue;
        out.append(s.substr(k.start, std::min(k.next, end) - k.start));
    }
    for (auto [from, to] : {std::pair<const char*, const char*>{kMarkOwn, " [VODur] "}, {kMarkOther, " [ZE10] "}}) {
        for (size_t at = find_char(out, from); at != std::string::npos; at = find_char(out, from, at + strlen(to)))
            out.replace(at, strlen(from), to);
    }
    return out;
}

HTEXT new_doc(const std::string& s) {
    HTEXT t = text_newdoc();
    if (!t) return nullptr;
    text_setstr(t, s.c_str());
    text_rewind(t);
    t->modified = 0;
    return t;
}

// The position of the first hit of pat that lies on a heading, else the first hit; npos.
size_t find_on_heading(std::string_view s, std::string_view pat) {
    size_t first = std::string_view::npos;
    for (size_t at = find_char(s, pat); at != std::string_view::npos; at = find_char(s, pat, at + 1)) {
        if (first == std::string_view::npos) first = at;
        Line l = line_at(s, at);
        if (heading_level(s.substr(l.start, l.end - l.start)) > 0) return at;
    }
    return first;
}

// The section of the first hit of pat in the help text of the kind; empty when none.
std::string section_of(uint32_t kind, std::string_view pat, bool prefer_heading) {
    HTEXT h = help_text(kind);
    if (!h) return {};
    const std::string s = text_string(h);
    text_free(h);
    size_t at = prefer_heading ? find_on_heading(s, pat) : find_char(s, pat);
    return at == std::string::npos ? std::string() : section_at(s, at);
}

}  // namespace

void help_prepare(HTEXT t, uint32_t kind) {
    if (!t) return;
    HELPITEMS* items = kind == HELP_MANUAL ? nullptr : help_item_lists(nullptr);
    const std::string s = prepare(text_string(t), kind, items);
    help_item_lists_free(nullptr, items);
    text_setstr(t, s.c_str());
    text_rewind(t);
}

HTEXT help_text(uint32_t kind) {
    std::lock_guard lk(cache_lock());
    auto it = cache().find(kind);
    if (it != cache().end()) return text_addref(it->second);
    HTEXT t = text_newdoc();
    if (!t) return nullptr;
    if (!cfg_load_resource(t, resource_of(kind))) {
        text_free(t);
        return nullptr;
    }
    preset_text_jtext(t);
    std::string s = text_string(t);
    if (kind == HELP_CMDSIDE) cut_before(s, kCutCmd);
    else if (kind == HELP_CFGSIDE) cut_before(s, kCutCfg);
    text_setstr(t, s.c_str());
    help_prepare(t, kind);
    t->modified = 0;
    text_linetabinit(t);
    text_rewind(t);
    cache()[kind] = t;
    return text_addref(t);
}

void help_release_all() {
    std::lock_guard lk(cache_lock());
    for (auto& [k, t] : cache()) text_free(t);
    cache().clear();
}

HTEXT help_section(HTEXT help) {
    if (!help) return nullptr;
    const std::string s = text_string(help);
    int64_t cur = text_getcur(help);
    return new_doc(section_at(s, size_t(cur < 0 ? 0 : cur)));
}

// ---- Lookup ----

namespace {

uint32_t lookup_code(uint32_t kind) {
    switch (kind) {
    case 95297:
    case 33972521: return 2;
    case 27725852: return 16;
    case 934687: return 20;
    case 1038299: return 22;
    case HELPC_CMD:
    case HELPC_CMD2: return kind;
    default: return 0;
    }
}

struct Run {
    uint32_t first;
    int len;
    int minus;  // base = first - minus
};
// Items of repeated blocks whose help is that of the block's first item, in the order tested.
constexpr Run kRuns[] = {
    {567917632, 6, 0}, {569037376, 6, 0}, {568710784, 6, 0}, {2260288, 6, 0}, {94919104, 6, 0},
    {388665280, 6, 0}, {388385344, 6, 0}, {388665532, 6, 0}, {388385596, 6, 0}, {1097416576, 6, 0},
    {94919356, 6, 0}, {1211350528, 6, 0}, {6179644, 6, 0}, {207179164, 6, 0}, {207155836, 6, 0},
    {207161020, 6, 0}, {147267136, 6, 0}, {2636380, 6, 0}, {27733564, 6, 0}, {207172540, 6, 0},
    {10795816, 9, 0}, {10795794, 1, -22}, {388648684, 9, 0}, {388648592, 1, -92}, {2636200, 9, 0},
    {2636178, 1, -22}, {5754376, 9, 0}, {5754354, 1, -22}, {5741416, 9, 0}, {33648184, 9, 0},
    {30483352, 9, 0},
    {1362935225, 5, 1}, {1363253501, 5, 1}, {1362231137, 5, 1}, {1363076705, 5, 1}, {1363076669, 5, 1},
    {1363081025, 5, 1},
    {142012, 6, 0}, {721324, 6, 0}, {10796428, 6, 0}, {207155548, 6, 0}, {207161092, 6, 0},
    {207178876, 6, 0}, {388670716, 6, 0}, {741371032, 6, 0}, {1175844700, 6, 0}, {1176297796, 6, 0},
    {1176582952, 6, 0}, {1176684364, 6, 0},
};
static_assert(10795794 + 22 == 10795816 && 388648592 + 92 == 388648684 && 2636178 + 22 == 2636200 &&
              5754354 + 22 == 5754376);

// The base item of a run the item belongs to; 0 when none.
uint32_t run_base(uint32_t item) {
    for (const Run& r : kRuns)
        if (item >= r.first && item < r.first + uint32_t(r.len)) return r.first - uint32_t(r.minus);
    return 0;
}

uint32_t kind_of_code(uint32_t code) {
    switch (code) {
    case 2: return 33972521;
    case 16: return 27725852;
    case 20: return 934687;
    default: return 1038299;
    }
}

const char* note_of_code(uint32_t code) {
    switch (code) {
    case 2: return kNoteEnv;
    case 16: return kNotePrint;
    case 20: return kNoteFile;
    default: return kNoteView;
    }
}

}  // namespace

HTEXT help_lookup(uint32_t kind, uint32_t item, int bit) {
    uint32_t code = lookup_code(kind);
    if (!code || !item) return nullptr;
    if (code == HELPC_CMD || code == HELPC_CMD2) {
        const std::string mark = kCmdMark + id_lower(item) + kCmdClose;
        std::string sec = section_of(code == HELPC_CMD2 ? HELP_CMD2 : HELP_CMD, mark, true);
        return sec.empty() ? nullptr : new_doc(sec);
    }
    if (item == 31133938 || item == 31133966 || item == 31134315 || item == 1120840616) {
        item = 31133966;
        bit = 0;
    } else if (uint32_t base = run_base(item)) {
        item = base;
        code = 22;
    } else if (item >= 492180329 && item <= 492180333) {
        item = 492180328;
    }
    std::string anchor = kAnchor + id_lower(kind_of_code(code)) + "-" + id_lower(item);
    if (bit >= 0) anchor += "-" + std::to_string(bit);
    anchor += kAngleClose;
    std::string sec = section_of(HELP_CFG, anchor, false);
    if (sec.empty()) return nullptr;
    return new_doc(sec + note_of_code(code));
}

// ---- Tips ----

namespace {

int show_section(HTEXT sec, int left, bool use_left) {
    if (!sec) return 0;
    if (use_left) tip_printf("-tagnul -jtext -left(%d) %s", left, text_cstr(sec));
    else tip_printf("-tagnul -jtext %s", text_cstr(sec));
    text_free(sec);
    return 1;
}

// The anchor's section in the help text of the kind, null when none.
HTEXT anchor_section(std::string_view anchor, uint32_t kind) {
    std::string pat = kAngleOpen + std::string(anchor) + kAngleClose;
    std::string sec = section_of(kind, pat, true);
    return sec.empty() ? nullptr : new_doc(sec);
}

// The logical position under the pointer in the view, -1 when none.
int64_t pointer_pos(HVIEW v) {
    if (!v || !v->hwnd || !v->text) return -1;
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(v->hwnd, &p);
    return dlg_pos_from_point(v, &p);
}

std::string line_of(HVIEW v, int64_t pos) {
    const std::string s = text_string(v->text);
    if (pos < 0 || size_t(pos) > s.size()) return {};
    Line l = line_at(s, size_t(pos));
    return s.substr(l.start, l.end - l.start);
}

HWND top_window(HWND w) {
    for (int guard = 0; w && GetParent(w) && guard < 64; guard++) w = GetParent(w);
    return w;
}

// The left edge of a menu view's tip: the view's left edge or the largest right edge of the
// open menu windows of its chain.
int menu_tip_left(HVIEW v) {
    RECT r{};
    GetWindowRect(v->hwnd, &r);
    int left = r.left;
    HWND frame = GetWindow(top_window(v->hwnd), GW_OWNER);
    auto consider = [&](HVIEW m) {
        if (!m || !m->hwnd || !m->text || text_len(m->text) == 0) return;
        HWND top = top_window(m->hwnd);
        if (!top || top == frame || GetWindow(top, GW_OWNER) != frame) return;
        RECT mr{};
        if (GetWindowRect(top, &mr) && mr.right > left) left = mr.right;
    };
    int guard = 0;
    for (HVIEW m = v; m && guard < 64; m = m->parentmenu, guard++) consider(m);
    return left;
}

bool hover_help_on() { return !(uint32_t(cfg_sys_int(kSysHelpMenu)) & 0x100); }

bool settings_kind(uint32_t k) {
    return k == 95297 || k == 934687 || k == 1038299 || k == 5754798 || k == 27725852 || k == 33972521;
}

}  // namespace

int help_tip_item(uint32_t kind, uint32_t item, int bit) { return show_section(help_lookup(kind, item, bit), 0, false); }

int help_tip_anchor(HVIEW, const char* key, uint32_t kind) {
    if (!key || !*key) return 0;
    if (key[0] == '#') {
        size_t n = strcspn(key, ";\t\r\n");
        return show_section(anchor_section(std::string_view(key, n), kind ? kind : HELP_CMD), 0, false);
    }
    tip_printf("-tagnul -jtext %cs", key);
    return 1;
}

int help_tip_view(HVIEW v, uint32_t item) {
    if (!v) return 0;
    const char* key = v->ownerstr;
    if ((!key || !*key) && v->text) key = tobj_getstr(v->text, kKeyOwner);
    if (!key || !*key) return 0;
    const uint32_t word = id_ofstr(key);
    switch (word) {
    case 10552:
    case 350116:
    case 10513350: {
        std::string a = word == 350116 && item == 1157325524 ? std::string("#grep-menu-search")
                                                             : "#" + id_lower(word) + "-" + id_lower(item);
        return show_section(anchor_section(a, HELP_MANUAL), 0, false);
    }
    case 380176: {
        const char* c = strchr(key, ':');
        if (!c) return 0;
        const uint32_t sub = id_ofstr(c + 1);
        std::string a = "#" + id_lower(sub) + "-" + id_lower(item);
        return show_section(anchor_section(a, sub == 350116 ? HELP_MANUAL : HELP_CMD), 0, false);
    }
    case 25348: {
        RECT r{};
        if (v->hwnd) GetWindowRect(v->hwnd, &r);
        return show_section(help_lookup(HELPC_CMD, item, -1), r.right, true);
    }
    default: return 0;
    }
}

void help_hover(HVIEW v) {
    if (!v || !v->text) return;
    if (mac_colorpanel_visible() || mac_fontpanel_visible()) return;
    const uint32_t kind = uint32_t(v->kind);
    if (kind == kViewMenu && v->menurole) {
        const std::string line = line_of(v, pointer_pos(v));
        const uint32_t cmd = id_oftext(line.c_str());
        if (!cmd) return;
        show_section(help_lookup(v->dispmode == 2 ? HELPC_CMD2 : HELPC_CMD, cmd, -1), menu_tip_left(v), true);
        return;
    }
    if (!hover_help_on()) return;
    const int64_t pos = pointer_pos(v);
    if (pos < 0) return;
    const std::string line = line_of(v, pos);
    if (kind == kViewPropList) {
        if (const char* h = str_tagfield(line.c_str(), kOptHelp, 0)) {
            help_tip_anchor(v, h, 0);
            return;
        }
        const uint32_t item = id_ofstr(str_fieldstr(line, 2).c_str());
        HTEXT rec = prop_item_record(v, pos);
        const uint32_t setkind = rec ? cfg_set_kind(rec) : 0;
        if (settings_kind(setkind)) {
            const char* b = str_tagfield(line.c_str(), kOptBit, 0);
            help_tip_item(setkind, item, b ? atoi(b) : -1);
        } else {
            help_tip_view(v, item);
        }
        return;
    }
    if (kind == kListSettingsSide) {
        size_t at = find_char(line, kCfgLine);
        if (at == std::string::npos) return;
        size_t p = at + strlen(kCfgLine);
        ItemRef ir;
        if (parse_ref(std::string_view(line).substr(p, ref_end(line, p) - p), &ir)) help_tip_item(ir.kind, ir.item, ir.bit);
        return;
    }
    if (kind == kViewMenu || kind == kViewMenuBar) {
        const std::string help = str_fieldstr(line, 3);
        if (help.empty()) help_tip_view(v, id_oftext(line.c_str()));
        else if (help[0] == '#') help_tip_anchor(v, help.c_str(), 0);
        else tip_printf("-tagnul -jtext %cs", help.c_str());
        return;
    }
    const char* key = v->ownerstr;
    if ((!key || !*key) && v->text) key = tobj_getstr(v->text, kKeyOwner);
    if (key && *key) help_tip_anchor(v, key, 0);
}
