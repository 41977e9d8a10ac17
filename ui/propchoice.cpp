#include "edit/vcmd.h"
#include "ui/propchoice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "draw/drawprop.h"
#include "edit/caret.h"
#include "edit/filter.h"
#include "edit/vcolor.h"
#include "edit/viewutil.h"
#include "frame/hist.h"
#include "frame/mailroads.h"
#include "host/msg.h"
#include "host/panel.h"
#include "host/winmsg.h"
#include "settings/colorname.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "edit/searchroads.h"
#include "settings/cfgsys.h"
#include "settings/foldercfg.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/menu.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "ui/propstyle.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "text/save.h"
#include "view/displine.h"
#include "edit/viewstr.h"
#include "settings/cfglist.h"
#include "settings/cfgedit.h"
#include "settings/cfgset.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"
#include "text/format.h"

namespace {

// The folder chooser on a request; the chosen folder goes to FILER_PATH.
int choose_folder(HTEXT req) {
    HTEXT chosen = text_road_or<HTEXT>(nullptr, mail_roads.prompt_folder_name, req);
    if (!chosen) return 0;
    rec_settext(req, FILER_PATH, text_cstr(chosen));
    text_free(chosen);
    return 1;
}

using Fields = std::vector<std::string>;

// Types and tags by packed identifier; the named ones are packed once.
struct IDS {
    uint32_t check = id_pack("check"), chkinv = id_pack("chkinv"), str = id_pack("str"), int_ = id_pack("int"),
             choice = id_pack("choice"), font = id_pack("font"), fonth = id_pack("fonth"), fonpdf = id_pack("fonpdf"),
             strpw = id_pack("strpw"), rgbhtm = id_pack("rgbhtm"), findh = id_pack("findh"), mbx = id_pack("mbx"),
             cmd = id_pack("cmd"), list = id_pack("list"), hlist = id_pack("hlist"), histid = id_pack("histid"),
             striid = id_pack("striid"), null = id_pack("null"), able = id_pack("able"), insert = id_pack("insert"),
             css = id_pack("css"), url = id_pack("url"), fname = id_pack("fname"), folder = id_pack("folder"),
             roma = id_pack("roma"), align = id_pack("align"), drahe1 = id_pack("drahe1"), indpa0 = id_pack("indpa0");
};
const IDS& ids() {
    static const IDS k;
    return k;
}
constexpr uint32_t T_PASSWD = 970050352, T_MSGSEL = 818324400, T_RGB = 23582, T_CHECK2 = 195359773,
                   T_FACE = 10796427, T_RECORD = 17539, TAG_PERCENT = 20934, TAG_PRP = 5328184;
constexpr uint32_t kSearchHistory = 1157325524, kNoChoices = 394784367, kColourAlpha = 207157230;
constexpr uint32_t kCustomColours = 30563313, kListViewEvent = 32161660, kViewOpPopupMenu = 801833342;
// "(指定なし)", "ヒストリは空です", "ファイルの選択" and the other chooser titles.
constexpr char kUnset[] = "(\x8Ew\x92\xE8\x82\xC8\x82\xB5)";
constexpr char kEmptyHistory[] = "\x83q\x83X\x83g\x83\x8A\x82\xCD\x8B\xF3\x82\xC5\x82\xB7";
constexpr char kChooseFile[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x91I\x91\xF0";
constexpr char kChooseWav[] = "WAV\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x91I\x91\xF0";
constexpr char kChooseBase[] = "\x83x\x81[\x83X\x83t\x83H\x83\x8B\x83_\x82\xCC\x91I\x91\xF0";
constexpr char kChooseImage[] = "\x83" "C\x83\x81\x81[\x83W\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x91I\x91\xF0";
constexpr char kSettingValue[] = "\x90\xDD\x92\xE8\x93\xE0\x97\x65";  // 設定内容
// "区切り文字を含む値は設定できません"
constexpr char kRefused[] = "\x8B\xE6\x90\xD8\x82\xE8\x95\xB6\x8E\x9A\x82\xF0\x8A\xDC\x82\xDE\x92l\x82\xCD\x90\xDD\x92\xE8\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";

std::string contents(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

std::string lower_name(uint32_t id) {
    char buf[16] = {};
    id_name(id, buf);
    for (char* p = buf; *p; p++) *p = char(std::tolower(static_cast<unsigned char>(*p)));
    return buf;
}

// The line at p up to its break or NUL.
std::string line_at(const char* p) {
    if (!p) return {};
    const char* e = p;
    while (*e && *e != '\r' && *e != '\n') e++;
    return std::string(p, size_t(e - p));
}

Fields split(const std::string& line) {
    Fields f;
    for (size_t at = 0;;) {
        size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return f;
        at = tab + 1;
    }
}

std::optional<std::string> tag(const Fields& f, uint32_t key) {
    const std::string name = lower_name(key) + ":";
    for (size_t i = 3; i < f.size(); i++)
        if (f[i].compare(0, name.size(), name) == 0) return f[i].substr(name.size());
    return std::nullopt;
}

bool tag_on(const Fields& f, uint32_t key) {
    std::optional<std::string> t = tag(f, key);
    return t && !t->empty() && std::strtol(t->c_str(), nullptr, 10) != 0;
}

uint32_t type_of(const Fields& f) { return f.empty() || f[0].empty() ? 0 : draw_prop_kind_of(id_pack(f[0].c_str())); }
uint32_t id_of(const Fields& f) { return f.size() < 2 || f[1].empty() ? 0 : id_ofstr(f[1].c_str()); }
std::string value_of(const Fields& f) { return f.size() >= 4 ? f[3] : std::string(); }

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A value's identifier: its number when it begins with a digit, else its packed name.
uint32_t value_id(const std::string& s) {
    if (s.empty()) return 0;
    if (std::isdigit(static_cast<unsigned char>(s[0]))) return uint32_t(std::strtoul(s.c_str(), nullptr, 10));
    return id_ofstr(s.c_str());
}

HTEXT work(HVIEW v) { return v ? (v->propattached ? v->propattached : v->text) : nullptr; }

// The start of the line that holds pos.
int64_t bol(HTEXT t, int64_t pos) {
    const char* s = text_cstr(t);
    pos = std::clamp<int64_t>(pos, 0, text_len(t));
    while (pos > 0 && s[pos - 1] != '\n') pos--;
    return pos;
}

// The start of the line after the one at pos, or -1 at the last line.
int64_t next_line(HTEXT t, int64_t pos) {
    const char* s = text_cstr(t);
    const int64_t n = text_len(t);
    while (pos < n && s[pos] != '\n') pos++;
    return pos + 1 < n ? pos + 1 : -1;
}

// The start of line n (from 0), or the end.
int64_t nth_line(HTEXT t, int64_t n) {
    int64_t at = 0;
    while (n-- > 0 && at >= 0) at = next_line(t, at);
    return at < 0 ? text_len(t) : at;
}

// The text cursor to the caret, then the start of the item line it stands on.
int64_t caret_item(HVIEW v) {
    HTEXT t = work(v);
    if (!t) return -1;
    if (!v->propattached && v->hwnd) caret_to_text(v);
    return bol(t, text_getcur(t));
}

std::string item_line(HVIEW v, int64_t at) {
    HTEXT t = work(v);
    return t && at >= 0 ? line_at(text_cstr(t) + at) : std::string();
}

// ---- Building lists ----

HTEXT new_list(bool tagged) {
    HTEXT t = text_new();
    if (t && tagged) t->dockind = PROP_CHOICE_FORM;
    return t;
}

void add_line(HTEXT t, const std::string& s) {
    text_gotoend(t);
    std::string l = s + "\n";
    text_addbytes(t, l.data(), int64_t(l.size()));
}

std::string padded(std::string label) {
    if (label.size() < 8) label.append(8 - label.size(), ' ');
    return label;
}

void add_entry(HTEXT t, const std::string& tagfield, const std::string& label) { add_line(t, tagfield + "\t" + padded(label)); }

HTEXT finish(HTEXT t) {
    if (t) text_rewind(t);
    return t;
}

// "list:" entries: as written for str items, tagged for the others.
HTEXT list_entries(const std::string& value, uint32_t type) {
    const IDS& k = ids();
    const bool plain = type == k.str;
    HTEXT t = new_list(!plain);
    if (!t) return nullptr;
    int n = 0;
    for (size_t at = 0;; n++) {
        size_t e = value.find(',', at);
        std::string part = value.substr(at, e == std::string::npos ? std::string::npos : e - at);
        if (plain) {
            add_line(t, part);
        } else {
            size_t d = 0;
            while (d < part.size() && std::isdigit(static_cast<unsigned char>(part[d]))) d++;
            size_t w = 0;
            if (!part.empty() && std::isalpha(static_cast<unsigned char>(part[0])))
                while (w < part.size() && is_word_char(part[w])) w++;
            if (d > 0 && d < part.size() && part[d] == ':') add_entry(t, "n:" + part.substr(0, d) + " ", part.substr(d + 1));
            else if (w > 0 && w <= 6 && w < part.size() && part[w] == ':') add_entry(t, "id:" + part.substr(0, w) + " ", part.substr(w + 1));
            else if (!part.empty() && part[0] == ':') add_entry(t, "null: ", part.substr(1));
            else if (type == k.choice) add_entry(t, "n:" + std::to_string(n), part);
            else add_entry(t, "", part);
        }
        if (e == std::string::npos) break;
        at = e + 1;
    }
    return finish(t);
}

HTEXT lines_list(bool tagged, std::initializer_list<const char*> lines) {
    HTEXT t = new_list(tagged);
    if (!t) return nullptr;
    for (const char* l : lines) {
        if (!tagged) {
            add_line(t, l);
            continue;
        }
        const char* tab = std::strchr(l, '\t');
        add_entry(t, std::string(l, size_t(tab - l)), tab + 1);
    }
    return finish(t);
}

// The built-in lists by name; null for an unknown one.
HTEXT builtin_list(HVIEW v, uint32_t name) {
    const IDS& k = ids();
    // Labels in the internal code.
    static const char* const kDecor[8] = {"n:0\t\x91\x95\x8F\xFC\x82\xC8\x82\xB5", "n:1\t\x91\xBE\x8E\x9A", "n:2\t\x89\xBA\x90\xFC",
                                          "n:3\t\x91\xBE\x8E\x9A+\x89\xBA\x90\xFC", "n:4\t(\x8E\xCE\x91\xCC)", "n:5\t(\x8E\xCE\x91\xCC+\x91\xBE\x8E\x9A)",
                                          "n:6\t(\x8E\xCE\x91\xCC+\x89\xBA\x90\xFC)", "n:7\t(\x8E\xCE\x91\xCC+\x91\xBE\x8E\x9A+\x89\xBA\x90\xFC)"};
    if (name == 2034) return lines_list(true, {kDecor[0], kDecor[1], kDecor[2], kDecor[3], kDecor[4], kDecor[5], kDecor[6], kDecor[7]});
    if (name == 73227)
        return lines_list(true, {"n:0\t\x91\x95\x8F\xFC\x82\xC8\x82\xB5", "n:1\t(\x91\xBE\x8E\x9A)", "n:2\t(\x89\xBA\x90\xFC)",
                                 "n:3\t(\x91\xBE\x8E\x9A+\x89\xBA\x90\xFC)", kDecor[4], kDecor[5], kDecor[6], kDecor[7],
                                 "n:8\t\x90\x46\x95\xAA\x82\xAF", "n:9\t\x90\x46\x95\xAA\x82\xAF+(\x91\xBE\x8E\x9A)",
                                 "n:10\t\x90\x46\x95\xAA\x82\xAF+(\x89\xBA\x90\xFC)", "n:11\t\x90\x46\x95\xAA\x82\xAF+(\x91\xBE\x8E\x9A+\x89\xBA\x90\xFC)",
                                 "n:12\t\x90\x46\x95\xAA\x82\xAF+(\x8E\xCE\x91\xCC)", "n:13\t\x90\x46\x95\xAA\x82\xAF+\x8E\xCE\x91\xCC+\x91\xBE\x8E\x9A",
                                 "n:14\t\x90\x46\x95\xAA\x82\xAF+(\x8E\xCE\x91\xCC+\x89\xBA\x90\xFC)",
                                 "n:15\t\x90\x46\x95\xAA\x82\xAF+(\x8E\xCE\x91\xCC+\x91\xBE\x8E\x9A+\x89\xBA\x90\xFC)"});
    if (name == 73255)
        return lines_list(true, {"n:0\t\x82\xC8\x82\xB5", "n:1\t\x91\xBE\x8E\x9A", "n:4\t\x90\x46\x95\xAA\x82\xAF", "n:5\t\x90\x46\x95\xAA\x82\xAF+\x91\xBE\x8E\x9A"});
    if (name == k.roma) return lines_list(false, {"q=\x81[ ", ";=\x82\xF1", "qk://roma.tsv"});
    if (name == k.align)
        return lines_list(true, {"n:0\t\x8D\xB6\x91\xB5\x82\xA6", "id:center\t\x92\x86\x89\x9B\x91\xB5\x82\xA6", "id:right\t\x89\x45\x91\xB5\x82\xA6"});
    if (name == 5111540)
        return lines_list(true, {"n:0\t\x82\xC8\x82\xB5", "id:b1\t\x81\xA1" "1", "id:b2\t\x81\xA1" "2", "id:b3\t\x81\xA1" "3", "id:b4\t\x81\xA1" "4",
                                 "id:center\t\x92\x86\x89\x9B\x91\xB5\x82\xA6", "id:right\t\x89\x45\x91\xB5\x82\xA6"});
    if (name == 10751045)
        return lines_list(false, {"\x81i\x92\x8D\x82P\x81j", "\x92\x8D\x82P", "\x81i\x92\x8D" "01\x81j", "\x92\x8D" "01", "(\x82P)", "(1)", "<1>",
                                  "[1]", "[*1]", "*1", "\x81\xE7" "1", "\x83\xA9" "1", "\x83\xAB" "1"});
    if (name == 20927091) return lines_list(false, {"5", "7.5", "10", "12.5", "15", "17.5", "20", "25", "30", "35", "40"});
    static const char* const kFocus[6] = {"n:0\t\x82\xC8\x82\xB5", "n:1\t\x81\xAB", "n:2\t\x81\xAA", "n:3\t\x83J\x83\x65\x83S\x83\x8A\x81\xAB",
                                          "n:4\t\x83J\x83\x65\x83S\x83\x8A\x81\xAA", "n:7\t\x8Am\x92\xE8"};
    if (name == 43122281) return lines_list(true, {kFocus[0], kFocus[1], kFocus[2], kFocus[3], kFocus[4], kFocus[5]});
    if (name == 1552402122)
        return lines_list(true, {kFocus[0], kFocus[1], kFocus[2], kFocus[3], kFocus[4], kFocus[5],
                                 "n:8\t\x83t\x83H\x81[\x83J\x83X", "n:9\t\x83t\x83H\x81[\x83J\x83X / \x81\xAB", "n:10\t\x83t\x83H\x81[\x83J\x83X / \x81\xAA",
                                 "n:11\t\x83t\x83H\x81[\x83J\x83X / \x83J\x83\x65\x83S\x83\x8A\x81\xAB",
                                 "n:12\t\x83t\x83H\x81[\x83J\x83X / \x83J\x83\x65\x83S\x83\x8A\x81\xAA",
                                 "n:14\t\x83t\x83H\x81[\x83J\x83X / \x95\xC2\x82\xB6\x82\xE9", "n:15\t\x83t\x83H\x81[\x83J\x83X / \x8Am\x92\xE8"});
    if (name == 94908853) return lines_list(false, {"", "0.1L", "0.2L", "0.5L", "0.7L", "1L", "1.5L", "2L", "0.2L frame=0.2L int=0.2L"});
    if (name == 94910736) return lines_list(true, {"n:0\t\x95W\x8F\x80", "n:2\t\x95\\\x8E\xA6\x82\xB5\x82\xC8\x82\xA2"});
    if (name == 146971782)
        return lines_list(false, {"n:0\t\x98g\x82\xC8\x82\xB5", "n:1\t1px", "n:2\t2px", "id:c1\t\x83R\x83\x93\x83p\x83N\x83g" "1px",
                                  "id:c2\t\x83R\x83\x93\x83p\x83N\x83g" "2px", "id:r1\t\x8A\xDB\x8B\xF7" "1px", "id:r2\t\x8A\xDB\x8B\xF7" "2px",
                                  "id:rc1\t\x8A\xDB\x8B\xF7\x83R\x83\x93\x83p\x83N\x83g" "1px", "id:rc2\t\x8A\xDB\x8B\xF7\x83R\x83\x93\x83p\x83N\x83g" "2px",
                                  "id:null\t\x8B\xF3\x94\x92", "id:nullc\t\x8B\xF3\x94\x92\x83R\x83\x93\x83p\x83N\x83g",
                                  "id:mtop\t\x97]\x94\x92\x8F\xE3\x91\xA4", "id:mbot\t\x97]\x94\x92\x89\xBA\x91\xA4"});
    if (name == k.drahe1)
        return lines_list(false, {"/*\x88\xCD\x82\xDD*/c(100) f(0,b(0),r(0),b(2)) f(0,0,r(0),2) f(0,0,2,b(0)) f(r(0),0,r(2),b(0))",
                                  "/*\x8D\xB6\x89\x45\x8El\x8Ap*/c(114,114,250) f(0,0,18,b(0)) f(r(18),0,r(0),b(0))",
                                  "/*\x8D\xB6\x8El\x8Ap\x82\xC6\x89\xBA\x90\xFC*/c(160) f(0,b(0),r(0),b(2)) c(160) f(0,0,10,b(0))",
                                  "/*\x93\xF1\x8F" "d\x89\xBA\x90\xFC*/c(160) f(0,b(0),r(0),b(2)) f(0,b(3),r(0),b(4)",
                                  "/*\x93\xF1\x90\x46\x89\xBA\x90\xFC*/c(114,114,255) f(0,b(0),r(0),b(3) c(155,155,255) f(0,b(3),r(0),b(6)"});
    if (name == k.indpa0) return lines_list(false, {"0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "5", "6", "7", "8", "9"});
    if (name == 569037375)
        return lines_list(false, {"-4", "-3", "-2.5", "-2", "-1.5", "-1", "0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "5", "6", "7", "8", "9"});
    if (name == 741371032) return lines_list(false, {"\x82\xC8\x82\xB5", "0", "1", "1.5", "2", "2.5", "3", "3.5", "4", "5", "6", "7", "8", "9"});
    if (name == 753375305) return lines_list(false, {"0", "0.2", "0.4", "0.6", "0.8", "1", "1.2", "1.4", "1.6", "1.8", "2", "2.2", "2.4"});
    if (name == 1120840616)
        return lines_list(true, {"n:0\t\x82\xC8\x82\xB5", "n:6\t\x83\x8B\x83r\x95t\x82\xAB\x82\xCC\x8Am\x92\xE8", "n:7\t\x8Am\x92\xE8",
                                 "n:14\t\x90\xE6\x93\xAA\x8Am\x92\xE8 / \x83\x8B\x83r\x95t\x82\xAB\x82\xCC\x8Am\x92\xE8",
                                 "n:15\t\x90\xE6\x93\xAA\x8Am\x92\xE8 / \x8Am\x92\xE8"});
    if (name == kNoChoices) {
        if (v && v->hwnd) SendMessage(v->hwnd, WM_ASYNCNOTIFY, kNoChoices, VIEWKIND_PROPLIST);
        return nullptr;
    }
    return nullptr;
}

// Fixed mode: the property record is a print-layout or paragraph-style set bound to a view
// that a print job lays out.
bool fixed_mode(HVIEW v, int64_t at) {
    HTEXT p = v ? prop_item_record(v, at) : nullptr;
    if (!p) return false;
    const uint32_t kind = uint32_t(tobj_getint(p, 328));
    if (kind != 27725852 && kind != 388655032) return false;
    HVIEW bound = static_cast<HVIEW>(tobj_getptr(p, 1038299));
    return bound && bound->printjob;
}

// The value of the item named by `name` in the list.
std::string item_value(HVIEW v, const std::string& name) {
    HTEXT t = work(v);
    if (!t || name.empty()) return {};
    const uint32_t id = id_ofstr(name.c_str());
    const std::string s = contents(t);
    for (size_t at = 0; at < s.size();) {
        size_t e = s.find('\n', at);
        if (e == std::string::npos) e = s.size();
        Fields f = split(line_at(s.c_str() + at));
        if (f.size() >= 4 && id_of(f) == id) return f[3];
        at = e + 1;
    }
    return {};
}

// The entry's tag field and label.
struct ENTRY {
    std::string tag, label;
};
ENTRY entry_at(HTEXT list, int64_t pos) {
    const std::string l = line_at(text_cstr(list) + bol(list, pos));
    if (!prop_choice_form(list)) return {std::string(), l};
    size_t tab = l.find('\t');
    if (tab == std::string::npos) return {std::string(), l};
    std::string label = l.substr(tab + 1);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return {l.substr(0, tab), label};
}

// Walks the entries; the first for which `match` holds gets the cursor.
template <class F>
bool find_entry(HTEXT list, F match) {
    if (!list) return false;
    const std::string s = contents(list);
    for (size_t at = 0; at < s.size();) {
        size_t e = s.find('\n', at);
        if (match(entry_at(list, int64_t(at)))) {
            text_setcur(list, int64_t(at));
            return true;
        }
        if (e == std::string::npos) break;
        at = e + 1;
    }
    text_setcur(list, 0);
    return false;
}

bool tag_matches(const std::string& tagfield, const std::string& value) {
    std::string tg = tagfield;
    while (!tg.empty() && tg.back() == ' ') tg.pop_back();
    if (value.empty()) return false;
    if (std::isdigit(static_cast<unsigned char>(value[0]))) {
        const uint32_t n = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
        if (tg.compare(0, 2, "n:") == 0 && tg.size() > 2) return uint32_t(std::strtoul(tg.c_str() + 2, nullptr, 10)) == n;
        if (tg.compare(0, 3, "id:") == 0 && tg.size() > 3) return id_pack(tg.c_str() + 3) == n;
        return false;
    }
    size_t w = 0;
    while (w < value.size() && is_word_char(value[w])) w++;
    if (w == 0 || w > 6 || w != value.size()) return false;
    return tg.compare(0, 3, "id:") == 0 && tg.size() > 3 && id_pack(tg.c_str() + 3) == id_pack(value.c_str());
}

// A picked value must not split the item line.
bool storable(const std::string& s) {
    if (s.find_first_of("\t\r\n") == std::string::npos) return true;
    statmsg_printf("%s", kRefused);
    return false;
}

void store_value(HVIEW v, const std::string& value, bool post = true) {
    if (!storable(value)) return;
    prop_cur_set(v, PROPK_VALUE, reinterpret_cast<intptr_t>(value.c_str()));
    if (post) prop_post_cmd(v, PROPEV_CHANGED);
}

int64_t value_start(HVIEW v, int64_t at, const Fields& f) {
    (void)v;
    return at + int64_t(f[0].size() + f[1].size() + f[2].size()) + 3;
}

// ---- The choosers ----

// A record field's text up to its line's end.
std::string field_text(HTEXT rec, uint32_t key) {
    const char* p = rec_gettext(rec, key);
    return p ? line_at(p) : std::string();
}

struct CHOOSER {
    uint32_t histid;
    bool folder;
    uint32_t mode;
    bool flag;
    const char* mask;  // null: none; "" the image extensions
    const char* title;
    bool namepart;
};

const CHOOSER* chooser_of(uint32_t histid) {
    const IDS& k = ids();
    static const CHOOSER table[] = {
        {k.css, false, 9272, false, "*.css", kChooseFile, false},
        {k.url, false, 9272, false, nullptr, kChooseFile, true},
        {k.fname, false, 9272, false, nullptr, kChooseFile, false},
        {29866, false, 9272, true, "*.wav", kChooseWav, false},
        {95297, false, 95297, false, nullptr, kChooseBase, false},
        {15724625, false, 9272, true, "", kChooseImage, false},
        {k.folder, true, 0, false, nullptr, nullptr, false},
    };
    for (const CHOOSER& c : table)
        if (c.histid == histid) return &c;
    return nullptr;
}

// The image extensions as a mask: blanks become ";" and each "." becomes "*.".
std::string image_mask() {
    std::string out;
    for (const char* p = style_image_exts(); p && *p; p++) {
        if (*p == ' ') out += ';';
        else if (*p == '.') out += "*.";
        else out += *p;
    }
    return out;
}

int run_chooser(HVIEW v, const Fields& f) {
    std::optional<std::string> h = tag(f, ids().histid);
    const CHOOSER* c = h ? chooser_of(id_ofstr(h->c_str())) : nullptr;
    if (!c) {
        prop_post_cmd(v, PCMD_REF);
        return 1;
    }
    const std::string value = value_of(f);
    HTEXT req = rec_new();
    if (!req) return 1;
    if (c->folder) {
        rec_setint(req, FILER_MODE, int32_t(ids().folder));
        rec_settext(req, FILER_START, value.c_str());
    } else if (c->mode == 95297) {
        rec_setint(req, FILER_MODE, 95297);
        rec_settext(req, FILER_TITLE, c->title);
        rec_settext(req, FILER_START, value.c_str());
    } else {
        rec_setint(req, FILER_MODE, int32_t(c->mode));
        rec_settext(req, FILER_TITLE, c->title);
        rec_settext(req, FILER_NAME, value.c_str());
        if (c->flag) rec_setint(req, FILER_FLAG, 1);
        if (c->mask) rec_settext(req, FILER_MASK, *c->mask ? c->mask : image_mask().c_str());
    }
    const int ok = c->folder ? choose_folder(req) : text_road_or(0, mail_roads.open_dialog, req);
    const std::string chosen = ok ? field_text(req, FILER_PATH) : std::string();
    if (!chosen.empty()) {
        std::string path = chosen;
        if (c->namepart) {
            size_t slash = path.find_last_of('/');
            if (slash != std::string::npos) path = path.substr(slash + 1);
        }
        store_value(v, path);
    }
    text_free(req);
    return 1;
}

int edit_rgbhtm_named(HVIEW v, const std::string& value) {
    HTEXT list = html_color_list();
    if (!list) return 1;
    uint32_t c = 0;
    const char* end = value.empty() ? nullptr : color_value_parse(value.c_str(), int(ids().rgbhtm), &c);
    if (end && end != value.c_str())
        if (int row = html_color_index(c)) text_setcur(list, nth_line(list, row - 1));
    const int picked = prop_popup_list(list, v, PPL_COLOUR);
    text_free(list);
    const HTMLCOLOR* r = picked > 0 ? html_color_row(picked - 1) : nullptr;
    if (!r) return 1;
    const char* sp = std::strchr(r->name, ' ');
    if (sp) {
        std::string name(r->name, size_t(sp - r->name));
        store_value(v, name == "none" ? std::string() : name);
    } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r->value & 0xFF, (r->value >> 8) & 0xFF, (r->value >> 16) & 0xFF);
        store_value(v, buf);
    }
    return 1;
}

// A pick of a str or int item: inserted at the caret with an "insert" tag when the caret lies
// inside the value, else the whole value.
void apply_pick(HVIEW v, HTEXT list, const Fields& f, int64_t at) {
    std::string label = entry_at(list, text_getcur(list)).label;
    if (!storable(label)) return;
    HTEXT t = work(v);
    if (tag(f, ids().insert)) {
        const int64_t vs = value_start(v, at, f), ve = vs + int64_t(value_of(f).size());
        const int64_t cur = text_getcur(t);
        const int64_t pos = cur >= vs && cur <= ve ? cur : vs;
        text_setcur(t, pos);
        text_insbytes(t, label.data(), int64_t(label.size()));
        text_setcur(t, pos + int64_t(label.size()));
        if (!v->propattached && v->hwnd) caret_sync(v);
        prop_post_cmd(v, PROPEV_CHANGED);
        return;
    }
    if (v->listmode & PLF_PICKNAME) label = label.substr(0, label.find(':'));
    store_value(v, label);
}

}  // namespace

// ---- Choice lists ----

int prop_choice_form(HTEXT list) { return list && list->dockind == PROP_CHOICE_FORM ? 1 : 0; }

const char* prop_choice_label(HTEXT list, int64_t* len) {
    if (!list) return nullptr;
    const char* p = text_cstr(list) + bol(list, text_getcur(list));
    if (prop_choice_form(list)) {
        const char* tab = p;
        while (*tab && *tab != '\t' && *tab != '\r' && *tab != '\n') tab++;
        if (*tab == '\t') p = tab + 1;
    }
    const char* e = p;
    while (*e && *e != '\t' && *e != '\r' && *e != '\n') e++;
    if (len) *len = int64_t(e - p);
    return p;
}

HTEXT prop_choice_list(HVIEW v, const char* line) {
    const Fields f = split(line_at(line));
    if (f.size() < 3) return nullptr;
    const IDS& k = ids();
    const uint32_t type = type_of(f);
    if (std::optional<std::string> h = tag(f, k.hlist)) {
        void* p = reinterpret_cast<void*>(std::strtoull(h->c_str(), nullptr, 16));
        if (!p || !text_ishandle(p)) return nullptr;
        HTEXT src = static_cast<HTEXT>(p);
        HTEXT copy = text_dup(src);
        if (copy) copy->dockind = src->dockind;
        return finish(copy);
    }
    if (type == T_MSGSEL) {
        HTEXT set = prop_item_cfgset(v, line);
        HTEXT t = v ? work(v) : nullptr;
        const bool inside = t && line >= text_cstr(t) && line <= text_cstr(t) + text_len(t);
        HTEXT records = prop_list_records(set, inside ? prop_item_record(v, int64_t(line - text_cstr(t))) : nullptr);
        text_free(set);
        return records;
    }
    if (std::optional<std::string> l = tag(f, k.list)) return list_entries(*l, type);
    if (std::optional<std::string> h = tag(f, k.histid)) {
        const uint32_t id = id_ofstr(h->c_str());
        return id ? finish(hist_open(id, 0)) : nullptr;
    }
    if (std::optional<std::string> s = tag(f, k.striid)) return builtin_list(v, value_id(*s));
    HTEXT t = v ? work(v) : nullptr;
    const int64_t at = t && line >= text_cstr(t) && line <= text_cstr(t) + text_len(t) ? int64_t(line - text_cstr(t)) : -1;
    const bool fixed = at >= 0 && fixed_mode(v, at);
    if (type == k.font || type == T_FACE) return prop_face_list(fixed, type == T_FACE || tag_on(f, k.null));
    if (type == k.fonth) {
        // The size list for the face of the item the "font" tag names; no platform reports sizes.
        (void)item_value(v, tag(f, k.font).value_or(""));
        return prop_size_list(fixed, (tag_on(f, TAG_PERCENT) ? PFS_PERCENT : 0) | (tag_on(f, k.null) ? PFS_ZERO : 0));
    }
    if (type == k.fonpdf) return prop_pdf_face_list(tag_on(f, k.null));
    return nullptr;
}

HTEXT prop_face_list(int fixed, int first) {
    HTEXT t = new_list(false);
    if (!t) return nullptr;
    if (fixed) {
        if (first) add_line(t, "");
        for (const char* s : {"Times-Roman", "Times-Bold", "Times-Italic", "Courier", "Courier-Bold", "Courier-Italic", "Helvetica",
                              "Helvetica-Bold", "Helvetica-Italic", "\x96\xBE\x92\xA9", "\x83S\x83V\x83\x62\x83N"})
            add_line(t, s);
        return finish(t);
    }
    if (first) add_line(t, kUnset);
    std::vector<std::string> names;
    if (HTEXT fam = mac_font_families()) {
        const std::string s = contents(fam);
        text_free(fam);
        for (size_t at = 0; at < s.size();) {
            size_t e = s.find('\n', at);
            std::string n = s.substr(at, e == std::string::npos ? std::string::npos : e - at);
            if (!n.empty() && n.back() == '\r') n.pop_back();
            if (!n.empty()) names.push_back(n);
            if (e == std::string::npos) break;
            at = e + 1;
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) add_line(t, n);
    return finish(t);
}

HTEXT prop_pdf_face_list(int first) {
    HTEXT t = new_list(false);
    if (!t) return nullptr;
    if (first) add_line(t, "");
    for (const char* s : {"HiraMinPro-W3", "KozMinPr6N-Regular", "MinionPro", "MS-Mincho", "\x82l\x82r\x96\xBE\x92\xA9", "HiraKakuPro-W3",
                          "KozGoPr6N-Medium", "HeiseiKakuGo-W5", "MS-Gossic", "\x82l\x82r\x83S\x83V\x83\x62\x83N", "MS-UI-Gossic",
                          "Times-Roman", "Times-Bold", "Times-Italic", "Courier", "Courier-Bold", "Courier-Oblique", "Helvetica",
                          "Helvetica-Bold", "Helvetica-Oblique"})
        add_line(t, s);
    return finish(t);
}

HTEXT prop_size_list(int fixed, int extras) {
    HTEXT t = new_list(false);
    if (!t) return nullptr;
    if (extras & PFS_EMPTY) add_line(t, "");
    if (extras & PFS_ZERO) add_line(t, "0");
    if (extras & PFS_PERCENT)
        for (const char* s : {"80%", "90%", "100%", "120%", "150%", "200%", "250%", "300%"}) add_line(t, s);
    if (fixed) {
        for (int n = 5; n <= 39; n++) add_line(t, std::to_string(n));
    } else {
        // Tenths of a point; the half sizes are skipped.
        static const int kTenths[] = {50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105, 110, 115, 120, 130, 140, 150, 160, 170, 180,
                                      190, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300, 360, 480, 720};
        for (int n : kTenths)
            if (n % 10 == 0) add_line(t, std::to_string(n / 10));
    }
    return finish(t);
}

int prop_list_select(HVIEW v, HTEXT list, const char* line) {
    if (!list) return 0;
    const Fields f = split(line_at(line));
    const uint32_t type = type_of(f);
    const std::string value = value_of(f);
    if (type == ids().choice) {
        if (prop_list_find_tag(list, value.c_str())) return 1;
        return prop_list_find_tag(list, "0");
    }
    if (type == T_MSGSEL) {
        // The entry of the record the line's set has as its current record.
        HTEXT t = v ? work(v) : nullptr;
        const bool inside = t && line >= text_cstr(t) && line <= text_cstr(t) + text_len(t);
        HTEXT current = inside ? prop_current_record(prop_item_record(v, int64_t(line - text_cstr(t)))) : nullptr;
        RECID id{};
        if (!current || !rec_getmsgid(current, nullptr, &id)) return 0;
        return find_entry(list, [&](const ENTRY& e) {
            RECID got{};
            return rec_idparse(&got, e.tag.c_str()) && rec_idcmp(&got, &id) == 0;
        }) ? 1 : 0;
    }
    if (find_entry(list, [&](const ENTRY& e) { return e.label == value; })) return 1;
    if (type == T_FACE && value.empty()) return find_entry(list, [](const ENTRY& e) { return e.label == kUnset; }) ? 1 : 0;
    return 0;
}

int prop_list_find_tag(HTEXT list, const char* value) {
    const std::string s = value ? line_at(value) : std::string();
    return find_entry(list, [&](const ENTRY& e) { return tag_matches(e.tag, s); }) ? 1 : 0;
}

// ---- The popup ----

int64_t prop_popup_key_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg == WM_KEYDOWN && wparam == 8) {
        HVIEW v = w ? w->view : nullptr;
        HTEXT filter = v ? vcmd_filter(v) : nullptr;
        if (filter && text_len(filter) > 0) return 0;  // the key edits the filter
        menu_end(0);
        return 1;
    }
    if (msg == WM_VIEWOP && uint32_t(wparam) == kViewOpPopupMenu) {
        HWND menu = w ? GetParent(w) : nullptr;
        PostMessage(menu ? menu : w, WM_DOCOMMAND, 613533, 0);
        return 1;
    }
    return 0;
}

int prop_popup_list(HTEXT list, HVIEW v, int flags) {
    if (!list) return 0;
    HWND owner = v ? v->hwnd : nullptr;
    const int64_t cur = text_getcur(list);
    // The list view takes the text's kind from its settings; the form is the list's own.
    const uint8_t form = list->dockind;
    const uint32_t mflags = (flags & PPL_MARK) ? 0x22200u : 0x20200u;
    HWND w = text_len(list) > 0 ? reinterpret_cast<HWND>(menu_list_popup(list, owner, mflags)) : nullptr;
    if (!w) {
        list->dockind = form;
        if (text_len(list) == 0) tip_printf("%s", kEmptyHistory);
        return 0;
    }
    HWND lw = GetDlgItem(w, int(MENU_LIST_ID));
    if (HVIEW lv = lw ? lw->view : nullptr) {
        // Flags 1 and 2 (the colour display bit, entry mode 2) are view settings that the
        // menu's list view does not keep yet.
        view_set_hook(lv, prop_popup_key_hook, nullptr);
        // The list opens on the entry that matches the value.
        text_setcur(lv->text, std::min(cur, text_len(lv->text)));
        caret_sync(lv);
        vcmd_send_event(lv, kListViewEvent, 0);
    }
    const int64_t r = menu_loop();
    list->dockind = form;
    if (r <= 0) return 0;
    text_setcur(list, nth_line(list, r - 1));
    return int(r);
}

// ---- Editing an item ----

int prop_edit_item(HVIEW v, uint32_t cmd) {
    const int64_t at = caret_item(v);
    if (at < 0) return 0;
    const std::string line = item_line(v, at);
    const Fields f = split(line);
    if (f.size() < 3) return 0;
    const IDS& k = ids();
    if (std::optional<std::string> a = tag(f, k.able); a && std::strtol(a->c_str(), nullptr, 10) == 0) return 0;
    const uint32_t type = type_of(f);
    const std::string value = value_of(f);
    if (cmd == PCMD_REF) {
        if (type == T_RECORD) return prop_edit_record(v, cmd);
        if (type != k.rgbhtm && type != k.findh) return run_chooser(v, f);
    } else if (cmd == PCMD_LAP) {
        prop_scope_popup(v);
        return 1;
    }
    if (type == k.cmd) {
        prop_post_cmd(v, PCMD_REF);
        return 0;
    }
    if (type == k.check || type == T_CHECK2 || type == k.chkinv) {
        if (cmd != PCMD_SPACE) return 0;
        store_value(v, std::strtol(value.c_str(), nullptr, 10) == 0 ? "1" : "0");
        return 1;
    }
    if (type == k.str || type == k.int_) {
        if (cmd != PCMD_DOWN && cmd != PCMD_LIST) return 0;
        HTEXT list = prop_choice_list(v, line.c_str());
        if (!list) {
            std::optional<std::string> s = tag(f, k.striid);
            return s && value_id(*s) == kNoChoices ? 1 : 0;
        }
        std::optional<std::string> h = tag(f, k.histid);
        const bool search = h && id_ofstr(h->c_str()) == kSearchHistory;
        prop_list_select(v, list, line.c_str());
        if (prop_popup_list(list, v, search ? PPL_MARK : 0)) apply_pick(v, list, f, at);
        text_free(list);
        return 1;
    }
    if ((type == k.font || type == T_FACE) && !fixed_mode(v, at)) {
        int32_t size = 0;
        HTEXT t = work(v);
        const int64_t next = next_line(t, at);
        if (next > at) {
            Fields g = split(line_at(text_cstr(t) + next));
            if (g.size() >= 4 && type_of(g) == k.fonth) size = style_parse_measure(g[3].c_str(), v);
        }
        mac_fontpanel_show(value.c_str(), size);
        prop_panel_follow_item(id_of(f), k.font);
        return 1;
    }
    if (type == k.font || type == T_FACE || type == k.fonth || type == k.fonpdf) {
        const bool face = type == k.font || type == T_FACE;
        if (cmd != PCMD_DOWN && cmd != PCMD_LIST && !(face && cmd == PCMD_SPACE)) return 1;
        HTEXT list = prop_choice_list(v, line.c_str());
        if (list) {
            prop_list_select(v, list, line.c_str());
            if (prop_popup_list(list, v, 0)) {
                std::string label = entry_at(list, text_getcur(list)).label;
                if (type == T_FACE && label == kUnset) label.clear();
                store_value(v, label);
            }
            text_free(list);
        }
        return 1;
    }
    if (type == k.choice) {
        if (!cmd) return 0;
        HTEXT list = prop_choice_list(v, line.c_str());
        if (!list) return 1;
        prop_list_select(v, list, line.c_str());
        if (prop_popup_list(list, v, PPL_CHOICE)) {
            std::string tg = entry_at(list, text_getcur(list)).tag;
            while (!tg.empty() && tg.back() == ' ') tg.pop_back();
            if (tg.compare(0, 3, "id:") == 0) store_value(v, std::to_string(id_pack(tg.c_str() + 3)));
            else if (tg.compare(0, 2, "n:") == 0) store_value(v, std::to_string(std::strtol(tg.c_str() + 2, nullptr, 10)));
            else store_value(v, "");
        }
        text_free(list);
        return 1;
    }
    if (type == T_RGB || (type == k.rgbhtm && cmd == PCMD_REF)) {
        uint32_t c = 0;
        if (!value.empty()) color_value_parse(value.c_str(), type == T_RGB ? int(COLOR_DECIMAL) : int(type), &c);
        const uint32_t id = id_of(f);
        mac_colorpanel_show(id == kColourAlpha ? c : (c & 0xFFFFFF), id == kColourAlpha ? uint32_t(COLORPANEL_ALPHA) : 0u);
        prop_panel_follow_item(id, T_RGB);
        return 1;
    }
    if (type == k.rgbhtm) {
        HTEXT list = prop_choice_list(v, line.c_str());
        if (!list) return edit_rgbhtm_named(v, value);
        prop_list_select(v, list, line.c_str());
        if (prop_popup_list(list, v, PPL_COLOUR)) store_value(v, entry_at(list, text_getcur(list)).label);
        text_free(list);
        return 1;
    }
    if (type == k.findh) {
        HTEXT rec = rec_new();
        if (!rec) return 1;
        rec_settext(rec, 10515896, value.c_str());
        if (HTEXT r = text_road_or(nullptr, search_roads.record_dialog, rec, 10515896)) {
            std::string s = contents(r);
            text_free(r);
            while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
            store_value(v, s, false);
        }
        text_free(rec);
        return 1;
    }
    if (type == k.mbx) {
        HTEXT req = rec_new();
        if (!req) return 1;
        rec_setint(req, FILER_MAILBOX, 1);
        if (HTEXT p = prop_item_record(v, at))
            if (const char* base = tobj_getstr(p, 16944)) rec_settext(req, FILER_BASE, base);
        const std::string chosen = choose_folder(req) ? field_text(req, FILER_PATH) : std::string();
        RECID id{};
        // A folder without a record identifier is no mailbox the item can name.
        if (!chosen.empty() && mbx_folder_id(chosen.c_str(), &id) && (id.a | id.b | id.c | id.d)) {
            HTEXT m = text_newf("%m", &id);
            std::string s = m ? contents(m) : std::string();
            text_free(m);
            store_value(v, s + " \"" + chosen + "\"", false);
        }
        text_free(req);
        return 1;
    }
    if (type == T_RECORD) {
        prop_edit_record(v, PCMD_RECORDS);
        return 1;
    }
    if (type == T_MSGSEL) {
        HTEXT set = prop_item_cfgset(v, line.c_str());
        HTEXT record = prop_item_record(v, at);
        if (HTEXT list = prop_list_records(set, record)) {
            prop_list_select(v, list, line.c_str());
            prop_style_pick(v, set, record, list);
            text_free(list);
        }
        text_free(set);
        return 1;
    }
    return 0;
}

int prop_edit_record(HVIEW v, uint32_t cmd) {
    const int64_t at = caret_item(v);
    if (at < 0) return 1;
    const std::string line = item_line(v, at);
    HTEXT set = prop_item_cfgset(v, line.c_str());
    if (!set) return 1;
    RECID id{};
    const std::string value = value_of(split(line));
    const bool parsed = vcmd_parse_recid(value.c_str(), &id, 0) != 0;
    bool list = cmd == PCMD_RECORDS || !parsed || cfg_rec_special(set, &id) != 0;
    if (!list && cmd == PCMD_REF) {
        HTEXT rec = cfg_rec_get(set, &id, 0);
        list = rec && cfg_edit_dialog(set, rec, 0) == int(PCMD_MAINTE);
        text_free(rec);
    }
    if (list && cfg_list_dialog(set, &id, 0)) {
        HTEXT m = text_newf("%m", &id);
        if (m) store_value(v, contents(m));
        text_free(m);
    }
    text_free(set);
    return 1;
}

// ---- Clicks ----

int prop_field_click(HVIEW v, uint32_t msg, int test, int field) {
    if (!v || !v->text) return 0;
    if (msg == 516) return 1;
    const int64_t at = caret_item(v);
    const Fields f = split(item_line(v, at));
    if (f.size() < 3) return 0;  // a heading or a plain line
    const IDS& k = ids();
    const uint32_t type = type_of(f);
    const bool checkbox = type == k.check || type == T_CHECK2 || type == k.chkinv;
    auto to_value = [&] {
        HTEXT t = work(v);
        text_setcur(t, value_start(v, at, f));
        if (!v->propattached && v->hwnd) caret_sync(v);
    };
    switch (field) {
    case 1: return 1;
    case 3:
        if (type == k.cmd) return test ? 1 : (prop_edit_item(v, PCMD_REF), 1);
        if (checkbox) return test ? 1 : prop_edit_item(v, PCMD_SPACE);
        return 0;
    case 4: {
        const DISPLINE* d = v->hwnd && !v->propattached ? view_line(v, v->caretdisp, 0) : nullptr;
        if (d && (d->flags & 0x20000)) {
            if (test) return 1;
            HTEXT value = text_newstr(value_of(f).c_str());
            if (!value) return 0;
            if (dlg_input(kSettingValue, f[2].c_str(), value)) store_value(v, contents(value), false);
            text_free(value);
            return 1;
        }
        return test ? 1 : prop_edit_item(v, PCMD_SPACE);
    }
    case 5:
        if (test) return 1;
        to_value();
        return prop_edit_item(v, PCMD_LIST);
    case 6:
        if (test) return 1;
        to_value();
        return prop_edit_item(v, PCMD_REF);
    default: return 0;
    }
}

int prop_is_typed(HVIEW v, const char* line) {
    std::string l;
    if (line) {
        l = line_at(line);
    } else {
        const int64_t at = caret_item(v);
        l = item_line(v, at);
    }
    const Fields f = split(l);
    if (f.size() < 3) return 0;
    const IDS& k = ids();
    const uint32_t type = type_of(f);
    return type == k.int_ || type == k.str || type == k.fonth || type == T_FACE || type == k.strpw || type == k.fonpdf ||
                   type == T_PASSWD
               ? 1
               : 0;
}

int prop_item_keeps_right(HVIEW v, int64_t linestart) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || linestart < 0 || linestart >= text_len(t)) return 0;
    // Called while the layout holds physical positions: the line is copied, the gap stays.
    const std::string line = text_range_string(t, linestart, text_eolpos(t, linestart));
    return prop_is_typed(v, line.c_str());
}

// ---- The colour chooser with remembered colours ----

int prop_choose_colour(HWND owner, uint32_t* colour, uint32_t flags) {
    if (!colour) return 0;
    uint32_t custom[16] = {};
    HTEXT sys = cfg_sys_record();
    const std::string hex = sys ? field_text(sys, kCustomColours) : std::string();
    for (size_t i = 0; i < 16 && hex.size() >= (i + 1) * 8; i++)
        custom[i] = uint32_t(std::strtoul(hex.substr(i * 8, 8).c_str(), nullptr, 16));
    // The picker keeps no custom colours of its own: they go back as they were read.
    COLORREQ req{*colour, (flags & 1) ? 129u : 1u};
    (void)owner;
    const int ok = vcmd_color_pick(&req);
    if (!ok) {
        text_free(sys);
        return 0;
    }
    *colour = req.color;
    if (sys) {
        std::string hex;
        char buf[9];
        for (uint32_t c : custom) {
            std::snprintf(buf, sizeof buf, "%08X", c);
            hex += buf;
        }
        rec_settext(sys, kCustomColours, hex.c_str());
        text_saveifdirty(sys);
        text_free(sys);
    }
    return 1;
}
