#include "ui/propcat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "settings/cfgres.h"
#include "view/pdfroads.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/format.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/prop.h"
#include "ui/proplist.h"
#include "view/dizaro.h"

namespace {

// Kind byte of the settings list text and its list-text marks.
constexpr uint8_t kListKind = 103;
constexpr uint16_t kListMarks = 0x1000 | 4;
constexpr uint8_t kMarkdownKind = 14;

constexpr uint32_t kKeyOrder = 906572, kKeyTabbed = 595;
constexpr uint32_t kFirstSetKey = 33857451, kLastSetKey = 33857460;
constexpr uint32_t kOutputKey = 943219208, kOutputPdf = 943218582;

HTEXT g_target = nullptr;

// ---- Category tables ----

struct Rule {
    uint32_t category;
    std::vector<std::pair<uint32_t, uint32_t>> ids;  // inclusive ranges
};
using Table = std::vector<Rule>;

std::pair<uint32_t, uint32_t> R(uint32_t a, uint32_t b) { return {a, b}; }
std::pair<uint32_t, uint32_t> I(uint32_t a) { return {a, a}; }

const Table& any_kind() {
    static const Table t = {
        {37849829, {I(207187080), I(207187147)}},
        {1362935224,
         {R(1362231136, 1362231139), R(1362935224, 1362935227), R(1363076668, 1363076671), R(1363076704, 1363076707),
          R(1363081024, 1363081027), R(1363253500, 1363253503)}},
    };
    return t;
}

const Table& env_kind() {
    static const Table t = {
        {12137, {I(39068106), I(1552402122)}},
        {14461,
         {I(14461), I(520602), I(1060327), I(5949223), I(32076818), I(67385725), I(214175856), I(214180441), I(674693823),
          I(674694164), I(1154298908), I(1154737418), I(1154737423)}},
        {20886, {I(300822), I(974460244), I(974462742), I(974466991), I(974474571), I(1046708427)}},
        {166548,
         {I(10795920), I(207156608), I(207156611), I(207156621), I(207156825), I(207156837), I(207157272), I(388647224),
          I(388653128), I(1280586385), I(1280586400), I(1280586409), I(1280586410), I(1280586421), I(1280586436),
          I(1280586445), I(1280586446), I(1280586457), I(1280586472), I(1280586481), I(1280586482)}},
        {198988, {I(11821285), I(202520021), I(207272521), I(388671052)}},
        {238808,
         {I(890646), I(1979653), I(25760740), I(27716907), I(94358533), I(208950384), I(250847472), I(970029558),
          I(1154278712), I(1154286344), I(1154749444), I(1241862341), I(1241996164), I(1406027094)}},
        {292037,
         {I(399), I(8512), I(19670), I(2568173), I(4061020), I(7587479), I(9171870), I(10463312), I(11031591), I(11032151),
          I(25947726), I(122766964), I(123130710), I(195351595), I(195367019), I(201939536), I(329303574), I(343577714),
          I(343586923), I(343594454), I(388556550), I(395084957), I(1114306178), I(1399218966)}},
        {399648, {I(151331672), I(517933782), I(517944858)}},
        {613533, {I(299900), I(10796131), I(10796408), I(32212604), I(388660724), I(1159653475)}},
        {5754798, {R(2636920, 2636924), I(94910736), I(94930176)}},
        {15791240,
         {I(436938), I(859717), I(865230), I(15729685), I(15729746), I(15729776), I(15729783), I(15729913), I(15730252),
          I(31133858), I(31133938), I(31133966), I(31134039), I(31134169), I(31134315), I(31134580), I(31134752),
          I(31148196), I(31148197), I(31148288), I(31148295), I(31148764), I(38690015), I(38829591), I(207156758),
          I(207156820), I(207157189), I(566278333), I(1097076318), I(1120840616), I(1120842291), I(1120843046),
          I(1121355528)}},
        {22562753,
         {I(11994), I(1084143), I(39029167), I(812259114), I(812259120), I(812259509), I(812259527), I(822220112),
          I(822229384), I(1225197376)}},
        {31988058, {I(31988058)}},
        {207178002,
         {I(159846), I(94921818), I(94922338), I(94922345), I(94923044), I(94924267), I(94926180), I(207154674),
          I(207171553), R(207172684, 207172686), I(207176154), I(207176161), I(207176674), I(207176681), I(207177380),
          I(207178002), I(207178603), I(207180516), I(207181206)}},
        {943213586,
         {I(19878), I(10796232), I(25755556), I(25767556), I(388664360), I(927200039), I(928055678), I(1159653576)}},
        {998130678, {I(998130678)}},
        {1406497523,
         {I(24777), I(171126), I(172422), I(626478), I(891978), I(934494), I(1085262), I(5328690), I(5617632),
          I(27731018), I(27739010), I(27739928), I(27740018), I(34312054), I(203485722), I(997999563), I(1097692620),
          I(1097703401), I(1211117743), I(1211117744), I(1225203914), I(1225211906), I(1225212914), I(1046825114),
          I(1047055721)}},
    };
    return t;
}

const Table& type_kind() {
    static const Table t = {
        {12137, {R(38829592, 38829595), I(1043716232), I(1552402122), I(1552403364)}},
        {292037, {I(5553865), I(5946486), I(5975260), I(10595238), I(394784367), I(1277210639)}},
        {300037,
         {I(2), I(9), I(21), I(4130), I(5316), I(8288), I(8291), I(21001), I(25382), I(25396), I(25963), I(934498),
          I(5291018), I(5414060), I(6162769), I(10751045), I(87621703), I(87621915), I(87622753), I(87645926),
          I(129964878), I(207206300), I(248048118), I(566382553), I(1103845418), I(1211121817), I(1211577968),
          I(2238976118), I(2238976125), I(2238976137), I(2239001498), I(2239001512)}},
        {379768, {I(379768), I(492179382), R(492180328, 492180334)}},
        {380176, {R(13686364, 13686367)}},
        {399648, {I(517944354)}},
        {608483, {R(136, 145), I(788594658), R(2238976252, 2238976261)}},
        {748441, {R(2434888, 2434894)}},
        {10513346, {I(299812)}},
        {15791240,
         {I(1410), I(4179), I(2624908), I(23713048), I(23713049), I(25947726), I(214159469), I(214161846), I(1211121651)}},
        {207272066,
         {I(748049), I(26929768), I(33742840), I(33753677), R(1215132400, 1215132405), R(1215134236, 1215134241)}},
        {943213586, {I(492179418), I(492179492)}},
    };
    return t;
}

const Table& view_print_kind() {
    static const Table t = {
        {765, {I(214163227), I(214171290), I(217535454), I(567904182), I(812259114)}},
        {198988, {I(525394), I(525407), I(540909), I(680904652), I(680923778), I(680924140)}},
        {300037, {I(4591), I(437010), I(15775083), I(31216362), I(33648846), I(207155403), I(207178731)}},
        {399648, {I(165282)}},
        {608483,
         {I(2636178), I(2636184), R(2636200, 2636209), R(5741416, 5741425), I(5754354), I(5754360), R(5754376, 5754385),
          I(10788024), I(10795794), I(10795800), R(10795816, 10795825), I(21905394), R(30483352, 30483361),
          R(33648184, 33648193), I(388648592), R(388648684, 388648693)}},
        {748441,
         {I(748386), R(2260288, 2260293), R(6179643, 6179649), R(94919103, 94919109), R(94919355, 94919361),
          R(147267135, 147267141), R(388385343, 388385349), R(388385595, 388385601), R(388665279, 388665285),
          R(388665531, 388665537), R(567917632, 567917637), R(568384191, 568384197), R(568710784, 568710789),
          R(569037376, 569037381), R(1097416576, 1097416582)}},
        {5754798,
         {I(159846), I(770262), I(5754966), I(27720690), I(27737178), I(27737185), I(27739622), R(32870008, 32870012),
          I(997763763), I(997858452), I(998183667), R(1183292668, 1183292670), I(1183312986), I(1183312993)}},
        {13675986, {I(13671654), I(1211340280)}},
        {15791240, {I(566269756), I(566288696)}},
        {32878661,
         {I(73227), I(73243), I(2260287), I(2636919), I(4090347), I(6162769), I(10795851), I(10796403), I(10796419),
          I(10796535), I(15797675), I(15806747), I(39057111), I(147248307), I(147251979), I(147252375), I(147272355),
          I(207155295), I(207155331), I(207155554), I(207156087), I(207160479), I(207160515), I(207161271),
          I(207178623), I(207178659), I(207178882), I(207179415), I(248048118), I(388390563), I(388646451),
          I(388670499), I(388670691), I(388670707), I(567898803), I(567902475), I(567917631), I(567922851),
          I(568365363), I(568691955), I(568695627), I(568710783), I(569018547), I(569037375), I(934805259),
          I(1158007563), I(1406027187)}},
        {928186331,
         {R(142012, 142017), R(721324, 721329), R(2636380, 2636385), R(10796428, 10796433), R(207155548, 207155553),
          R(207161092, 207161097), R(207178876, 207178881), R(388670716, 388670721), R(741371032, 741371037),
          R(1175844700, 1175844705), R(1176297796, 1176297801), R(1176582952, 1176582957), R(1176684364, 1176684369)}},
        {943213586,
         {I(716190), R(2250064, 2250069), I(10796232), I(13675986), I(25756146), I(25769796), I(25775407), I(27211000),
          R(27733564, 27733570), R(207172540, 207172546), R(272155024, 272155029), I(388664360), R(567907408, 567907413),
          I(928055678), I(928181612)}},
    };
    return t;
}

const Table& view_only() {
    static const Table t = {
        {198988,
         {I(113188), I(299900), I(1033580), I(10796228), I(10796242), I(10796406), I(10796408), I(37208888), I(388670567),
          I(1339520389)}},
        {748441, {R(207155836, 207155841), R(207161020, 207161025), R(207179164, 207179169), R(1211350528, 1211350533)}},
        {5754798, {I(94921818), I(94922338), I(94922345), I(94923044), I(94924267), I(94926180)}},
        {13675986, {I(5754433), I(998071672)}},
        {207165048, {I(94910736), I(207164384), I(207164387), I(207164601), I(207165048), I(207165072)}},
        {207176154, {I(94910808), I(94930176), I(207165144), I(207183827), I(207184488), I(207184512)}},
    };
    return t;
}

uint32_t lookup(const Table& t, uint32_t id) {
    for (const Rule& r : t)
        for (auto [lo, hi] : r.ids)
            if (id >= lo && id <= hi) return r.category;
    return 0;
}

// ---- Pages ----

struct Page {
    uint32_t category;
    const char* title;  // UTF-8
};

const std::vector<Page>& main_pages() {
    static const std::vector<Page> p = {
        {0, "基本(&1)"},           {198988, "フォント(&2)"},       {300037, "スタイル(&3)"},
        {608483, "文字スタイル(&4)"}, {748441, "段落スタイル(&5)"},     {928186331, "見出スタイル(&6)"},
        {943213586, "アウトライン(&7)"}, {5754798, "色分け(&8)"},       {15791240, "入力(&9)"},
        {292037, "ファイル(&0)"},     {1406497523, "ウィンドウ(&A)"}, {765, "インターフェース(&B)"},
    };
    return p;
}

const std::vector<Page>& layout_pages() {
    static const std::vector<Page> p = {
        {0, "基本(&1)"},           {300037, "スタイル(&2)"},      {608483, "文字スタイル(&3)"},
        {748441, "段落スタイル(&4)"}, {928186331, "見出スタイル(&5)"}, {943213586, "アウトライン(&6)"},
    };
    return p;
}

const std::vector<Page>& basic_pages() {
    static const std::vector<Page> p = {{95297, "基本(&1)"}};
    return p;
}

// ---- Lines ----


// The lines of a string, each without its line end.
std::vector<std::string> lines_of(std::string_view s) {
    std::vector<std::string> out;
    for (size_t at = 0; at < s.size();) {
        size_t e = s.find('\n', at);
        size_t end = e == std::string_view::npos ? s.size() : e;
        std::string l(s.substr(at, end - at));
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(std::move(l));
        at = end + 1;
    }
    return out;
}

// Field n of the line (1-based), empty when it has none.

bool has_field(const std::string& line, int n) { return str_field(line.c_str(), n) != nullptr; }

uint32_t pack_word(std::string_view s) {
    size_t e = 0;
    while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) e++;
    if (e == 0 || e > 12) return 0;
    return id_pack(std::string(s.substr(0, e)).c_str());
}

// The bit number of the line's "bit:" tag, or `none` without one.
int bit_of(const std::string& line, int none) {
    const char* v = prop_line_option(line.c_str(), id_pack("bit"));
    if (!v) return none;
    return int(std::strtol(v, nullptr, 10));
}

int dots_of(std::string_view l) {
    size_t n = l.find_first_not_of('.');
    return int(n == std::string_view::npos ? l.size() : n);
}

bool is_level2(std::string_view l) { return dots_of(l) == 2; }

std::string pointer_word(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

void append(HTEXT t, const std::string& s) {
    if (!t || s.empty()) return;
    text_gotoend(t);
    text_addbytes(t, s.data(), int64_t(s.size()));
}


// The set's item text: its item lines, or the normalised description when allowed.
std::string items_of(HTEXT set, bool description) {
    if (!set) return {};
    if (const char* s = static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS))) return s;
    if (!description) return {};
    const void* desc = tobj_getptr(set, CFGSET_DIALOG);
    if (!desc) return {};
    HTEXT n = prop_normalise(desc, 0);
    std::string s = text_string(n);
    text_free(n);
    return s;
}

std::string prp_tag(HTEXT set) { return "\tprp:" + pointer_word(set); }

bool is_markdown(HVIEW v) { return v && v->text && v->text->dockind == kMarkdownKind; }

bool shows_book(HTEXT set) {
    HVIEW v = set ? static_cast<HVIEW>(tobj_getptr(set, CFGSET_VIEW)) : nullptr;
    return v && v->text && text_road_or(0, pdf_roads.has_main_text, v->text);
}

// A string property reads as the rest of the set's fields: its first line is the value.
std::string first_line(const char* s) {
    std::string v = s ? s : "";
    if (size_t e = v.find_first_of("\r\n"); e != std::string::npos) v.resize(e);
    return v;
}

std::string display_name(HTEXT set) { return first_line(set ? tobj_getstr(set, CFGSET_TITLE) : nullptr); }

std::string record_name(HTEXT rec) {
    return first_line(rec ? cfg_rec_title(rec) : nullptr);
}

}  // namespace

// ---- The list text ----

HTEXT prop_settings_text() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    t->dockind = kListKind;
    t->lineflags[1] |= kListMarks;
    return t;
}

HTEXT prop_settings_target(HTEXT list) {
    HTEXT old = g_target;
    g_target = list;
    return old;
}

// ---- Categories ----

uint32_t prop_category_of(uint32_t kind, uint32_t id) {
    uint32_t c = 0;
    if (kind == CFGKIND_ENV) c = lookup(env_kind(), id);
    else if (kind == CFGKIND_VIEW) c = lookup(view_only(), id);
    if (c) return c;
    if ((c = lookup(any_kind(), id))) return c;
    if (kind == CFGKIND_FILE) return lookup(type_kind(), id);
    if (kind == CFGKIND_VIEW || kind == CFGKIND_PRINT) return lookup(view_print_kind(), id);
    return 0;
}

uint32_t prop_category_basic(uint32_t kind, uint32_t id, const char* line) {
    if (kind != CFGKIND_ENV) return 0;
    const std::string l = line ? line : "";
    const int bit = bit_of(l, -1);
    switch (id) {
    case 14461:
    case 27731018:
    case 27739010:
    case 27740018:
    case 388671052: return PCAT_BASIC;
    case 566278333: return PCAT_INPUT;
    case 436938: return bit == 17 || bit == 18 ? uint32_t(PCAT_INPUT) : 0u;
    case 865230: return bit == 0 || bit == 7 ? uint32_t(PCAT_INPUT) : 0u;
    case 1097703401: return PCAT_WINDOW;
    case 1085262: return bit == 11 ? uint32_t(PCAT_WINDOW) : 0u;
    default: return 0;
    }
}

void prop_settings_add_category(HTEXT set, uint32_t category, int flags) {
    if (!set) return;
    const uint32_t kind = cfg_set_kind(set);
    const std::vector<std::string> lines = lines_of(items_of(set, false));
    const uint32_t kRgb = id_pack("rgb");
    std::string pending, out;
    bool has_pending = false;
    for (const std::string& line : lines) {
        const uint32_t first = pack_word(line);
        if (first == 0 || first == PROP_SET_CURRENT || first == CFGSET_NONE) {
            if (!line.empty() && line[0] == '.' && !(flags & PSC_NOHEAD)) {
                pending = line.substr(size_t(dots_of(line)));
                has_pending = true;
            }
            continue;
        }
        const uint32_t id = pack_word(str_fieldstr(line, 2));
        if (!id) continue;
        uint32_t c = (flags & PSC_BASIC) ? prop_category_basic(kind, id, line.c_str()) : prop_category_of(kind, id);
        if (!c && first == kRgb) c = PCAT_COLOUR;
        if (c == PCAT_STYLE2) c = PCAT_STYLE;
        const int bit = bit_of(line, 0);
        if (id == 1046708427 && (bit == 8 || bit == 10)) c = PCAT_FONT;
        else if (id == 1211340280 && bit == 8) c = PCAT_OUTLINE;
        else if (id == PCAT_HEADNUM && bit == 1) c = PCAT_HEADNUM;
        if (c != category || !(flags & PSC_WRITE)) continue;
        if (has_pending) {
            out += "..." + pending + "\r\n";
            has_pending = false;
        }
        out += line;
        if (has_field(line, 3)) out += prp_tag(set);
        out += "\r\n";
    }
    append(g_target, out);
}

// ---- Pages of the tabbed layout ----

void prop_settings_build_pages(HVIEW view, HTEXT style_set, HTEXT type_set, HTEXT env_set, HTEXT extra_set, int flags) {
    const bool basic = flags & PSC_BASIC;
    const bool layout = view && view->pagelayout;
    const std::vector<Page>& pages = basic ? basic_pages() : layout ? layout_pages() : main_pages();
    const int f = flags & PSC_WRITE;
    HTEXT style_or_extra = extra_set ? extra_set : style_set;
    const int soe = extra_set ? f | PSC_EXTRA : f;
    auto add = [](HTEXT set, uint32_t c, int fl) { prop_settings_add_category(set, c, fl); };
    for (size_t i = 0; i < pages.size() && i < 15; i++) {
        const Page& p = pages[i];
        if (!p.title) break;
        append(g_target, ".." + cfg_u8(p.title) + "\r\n");
        if (basic) {
            for (uint32_t c : {PCAT_BASIC, PCAT_WINDOW, PCAT_INPUT}) add(env_set, c, f | PSC_BASIC);
            continue;
        }
        const uint32_t c = p.category;
        switch (c) {
        case PCAT_NONE:
            add(style_set, 0, f);
            add(type_set, 0, f);
            if (!layout) add(env_set, 0, f);
            else if (view->stylechoice && (uint32_t(rec_getint(view->stylechoice, kOutputKey)) == kOutputPdf ||
                                           rec_getidval(view->stylechoice, kOutputKey) == kOutputPdf))
                add(env_set, 20886, f);
            break;
        case PCAT_FONT:
            add(style_set, c, f);
            add(type_set, c, f);
            add(env_set, c, f);
            add(env_set, 166548, f);
            add(env_set, 613533, f);
            break;
        case PCAT_STYLE:
            add(type_set, c, f);
            add(env_set, c, f);
            add(style_or_extra, c, soe);
            add(env_set, 998130678, f);
            break;
        case PCAT_CHAR:
        case PCAT_PARA:
            if (is_markdown(view)) break;
            add(type_set, c, f);
            add(style_or_extra, c, soe);
            add(env_set, c, f);
            break;
        case PCAT_HEADING:
            add(type_set, 379768, f);
            if (!extra_set) {
                add(style_set, PCAT_HEADNUM, f);
                add(style_set, c, f);
            } else {
                add(extra_set, PCAT_HEADNUM, f);
                add(extra_set, c, f | PSC_EXTRA);
            }
            add(type_set, c, f);
            add(env_set, c, f);
            break;
        case PCAT_OUTLINE:
            add(type_set, c, f);
            add(style_set, c, f);
            add(env_set, c, f);
            add(type_set, 207272066, f);
            break;
        case PCAT_COLOUR:
            add(style_set, c, f);
            add(env_set, 207178002, f);
            add(style_set, 207165048, f);
            add(style_set, 207176154, f);
            add(type_set, c, f);
            if (!layout) add(env_set, c, f);
            break;
        case PCAT_INPUT:
            add(style_set, c, f);
            add(env_set, 12137, f);
            add(type_set, 12137, f | PSC_NOHEAD);
            add(type_set, c, f);
            add(env_set, c, f);
            break;
        case PCAT_FILE:
            add(type_set, c, f);
            add(env_set, 31988058, f | PSC_NOHEAD);
            add(env_set, c, f);
            add(type_set, 399648, f);
            add(style_set, 399648, f | PSC_NOHEAD);
            add(env_set, 399648, f | PSC_NOHEAD);
            add(env_set, 20886, f);
            add(type_set, 10513346, f);
            add(type_set, 380176, f);
            break;
        case PCAT_WINDOW:
            add(style_set, c, f);
            add(type_set, c, f);
            add(env_set, c, f);
            add(style_set, 1362935224, f);
            add(env_set, 37849829, f);
            break;
        case PCAT_UI:
            add(env_set, 14461, f);
            add(env_set, 22562753, f);
            add(env_set, c, f);
            add(type_set, c, f);
            add(env_set, 238808, f);
            add(type_set, 238808, f);
            add(style_set, 238808, f);
            add(style_set, c, f);
            break;
        default:
            add(style_set, c, f);
            add(type_set, c, f);
            add(env_set, c, f);
            break;
        }
    }
}

// ---- The list layout ----

void prop_settings_build_list(HTEXT list, HTEXT work) {
    if (!list || !work) return;
    for (uint32_t key = kFirstSetKey; key <= kLastSetKey; key++)
        if (HTEXT set = rec_gethtext(work, key)) prop_settings_add_set(list, set, work);
}

void prop_settings_add_set(HTEXT list, HTEXT set, HTEXT work) {
    if (!list || !set) return;
    const uint32_t kind = cfg_set_kind(set);
    HTEXT current = prop_current_record(set);
    if (current) current->modified = 0;
    const std::string tag = prp_tag(set);
    std::vector<std::string> lines;
    if (!tobj_getint(set, CFGSET_SECTIONS)) {
        for (std::string& l : lines_of(items_of(set, true))) {
            if (!l.empty() && l[0] == '.') l.insert(0, ".");
            else if (has_field(l, 3)) l += tag;
            lines.push_back(std::move(l));
        }
    }
    const bool menu_order = work && rec_getint(work, kKeyOrder) != 0;
    const std::string name = display_name(set);
    if (!menu_order) {
        std::string out;
        if (!(work && rec_getint(work, kKeyTabbed))) {
            HTEXT idt = text_newf("%id", int(kind));
            const std::string id = text_string(idt);
            text_free(idt);
            out += "." + name + "<msgsel>\r\n";
            if (kind == CFGKIND_ENV) {
                out += "msgsel\t" + id + "\t" + cfg_u8("環境設定(共通)") + "\r\n";
            } else {
                out += "msgsel\t" + id + "\t" + cfg_u8("スタイル(&L)") + tag + "\r\n";
                out += "null\r\n";
                auto cmd = [&](const char* word, const std::string& label) {
                    out += std::string("cmd\t") + word + "\t" + label + tag + "\r\n";
                };
                if (tobj_getint(set, CFGSET_SECTIONS)) {
                    cmd("edit", cfg_u8("編集(&E)..."));
                    out += "\r\n";
                }
                cmd("tmp", cfg_u8("専用設定へ保存(&T)"));
                cmd("saveas", cfg_u8("新規作成(&A)..."));
                if (kind != CFGKIND_FILE && shows_book(set)) cmd("cfg6", cfg_u8("表紙～奥付で共通化(&B)..."));
                cmd("rename", cfg_u8("名前の変更(&M)..."));
                cmd("remove", cfg_u8("削除(&D)..."));
                out += "\r\n";
                cmd("list", cfg_u8(kind == CFGKIND_PARA ? "一覧表示(&S)..." : "一覧表示(&S)>>"));
                cmd("open", cfg_u8("直接編集(&O)>>"));
                cmd("init", name + cfg_u8("スタイルの初期化..."));
            }
        }
        for (const std::string& l : lines) out += l + "\r\n";
        append(list, out);
        return;
    }
    // Menu order: the menu headings first, then each section of the set under its heading.
    if (text_len(list) == 0) {
        std::string heads;
        for (const char* h : {"ファイル", "編集", "検索", "表示", "挿入", "アウトライン", "ツール", "ウィンドウ"})
            heads += ".." + cfg_u8(h) + "\r\n";
        append(list, heads);
    }
    const std::string slash = cfg_u8("／"), open = cfg_u8("（"), close = cfg_u8("）");
    const std::string rec_name = kind == CFGKIND_ENV ? std::string() : record_name(current);
    for (std::string& l : lines) {
        if (dots_of(l) != 3) continue;
        l.insert(3, name + slash);
        if (kind != CFGKIND_ENV) l += open + rec_name + close;
    }
    // Cut at the level-2 headings; lines before the first one form a section without a heading.
    struct Section {
        std::string head;
        std::string body;
    };
    std::vector<Section> sections(1);
    for (const std::string& l : lines) {
        if (is_level2(l)) sections.push_back({l, {}});
        else sections.back().body += l + "\r\n";
    }
    for (const Section& s : sections) {
        if (s.head.empty()) continue;
        const std::string all = text_string(list);
        size_t where = all.size();
        bool found = false;
        for (size_t at = 0; at < all.size();) {
            size_t e = all.find('\n', at);
            const size_t next = e == std::string::npos ? all.size() : e + 1;
            std::string_view l(all.data() + at, (e == std::string::npos ? all.size() : e) - at);
            if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            if (found && is_level2(l)) {
                where = at;
                break;
            }
            if (!found && l == s.head) found = true;
            at = next;
        }
        text_setcur(list, int64_t(where));
        text_insbytes(list, s.body.data(), int64_t(s.body.size()));
    }
}
