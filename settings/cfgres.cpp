// The resource table and the platform patches of the settings definitions and the menus.
//
// A patch step that finds nothing does nothing, except that an insertion still happens
// where the failed search left the cursor (the end of the text).
#include "settings/cfgres.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/id.h"
#include "host/shell.h"
#include "settings/cfgitem.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/menudef.h"
#include "view/menu.h"

namespace {

struct RESOURCE {
    uint32_t id;
    const char* file;
};

const RESOURCE RESOURCES[] = {
    {301, "hm.key"},          {818, "vz.key"},           {4111, "cfgqk10.text"},      {4360, "cmdqk10.text"},
    {4591, "ze10.css"},       {12137, "ime9.mnu"},       {14461, "ze10.key"},         {29990, "web10.css"},
    {30146, "win.key"},       {380176, "ze10.text"},     {613533, "ze10.mnu"},        {998268, "mac.key"},
    {4061020, "board.mnu"},   {9006031, "emacs.key"},    {5950660, "1std.css"},    {9149167, "epstd.css"},      {10798466, "fopen.mnu"},
    {14060829, "ze10hm.mnu"}, {22087207, "ze10s.mnu"},   {22262887, "mifes.key"},     {29078825, "qkime.txt"},
    {157163882, "vodur.btn"}, {207254059, "cfgqk10.txt"}, {329369419, "epbs.css"},    {329370013, "epsa.css"},
    {329370015, "epsc.css"},  {329370030, "epsr.css"},   {1172812808, "snipet.txt"},
    {491738, "snippets.json"},
};

std::string_view cur_line(HTEXT t) {
    int64_t n = 0;
    const char* p = text_line(t, &n);
    return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

int64_t cur(HTEXT t) { return text_getcur(t); }

// The cursor to a line start: its own line's, or a new line after an unended last line.
void at_line_start(HTEXT t) {
    int64_t c = cur(t);
    if (text_isbolpos(t, c)) return;
    if (c >= text_len(t)) text_addnl(t);
    else text_setcur(t, text_bol(t, c));
}

// Inserts UTF-8 lines at the cursor's line start; the cursor ends behind them.
void add_lines(HTEXT t, std::initializer_list<const char*> lines) {
    at_line_start(t);
    for (const char* l : lines) text_addstr(t, cfg_u8(l).c_str());
}

// The cursor to the start of the line after its own (the end when there is none).
void after_line(HTEXT t) {
    if (!text_linedown(t)) at_line_start(t);
}

uint32_t line_key(std::string_view l) {
    size_t tab = l.find('\t');
    if (tab == std::string_view::npos) return 0;
    std::string w(l.substr(tab + 1, 15));
    return id_pack(w.c_str());
}

// The start of the first line at or after pos that satisfies the test; -1 when none.
template <typename F>
int64_t line_from(HTEXT t, int64_t pos, F test) {
    if (pos >= text_len(t)) return -1;
    text_setcur(t, text_bol(t, pos));
    do {
        if (test(cur_line(t))) return cur(t);
    } while (text_linedown(t));
    return -1;
}

// Deletes from the cursor's line start to the next heading line (or the end).
void delete_section(HTEXT t) {
    int64_t a = text_bol(t, cur(t));
    text_setcur(t, a);
    int64_t b = text_linedown(t) ? line_from(t, cur(t), [](std::string_view l) { return !l.empty() && l[0] == '.'; })
                                 : -1;
    text_delrange(t, a, b < 0 ? text_len(t) : b);
    text_setcur(t, a);
}

// Replaces the cursor's line (without its line break) by s; the cursor at its start.
void replace_line(HTEXT t, const std::string& s) {
    int64_t a = text_bol(t, cur(t));
    text_setcur(t, a);
    text_deleol(t);
    text_insstr(t, s.c_str());
}

// Sets field k (1-based) of the cursor's line to the internal-code value, adding TABs to
// a line that has fewer fields.
void set_field(HTEXT t, size_t k, const std::string& value) {
    std::string l(cur_line(t));
    size_t a = 0;
    for (size_t i = 1; i < k; i++) {
        size_t tab = l.find('\t', a);
        if (tab == std::string::npos) {
            l += '\t';
            tab = l.size() - 1;
        }
        a = tab + 1;
    }
    size_t b = l.find('\t', a);
    l.replace(a, (b == std::string::npos ? l.size() : b) - a, value);
    replace_line(t, l);
}

// Offset of field k in the line, npos when the line has fewer fields.
size_t field_start(std::string_view l, size_t k) {
    size_t a = 0;
    for (size_t i = 1; i < k; i++) {
        size_t tab = l.find('\t', a);
        if (tab == std::string_view::npos) return std::string_view::npos;
        a = tab + 1;
    }
    return a;
}

int del_item(HTEXT t, uint32_t id) { return cfg_item_find(t, id) && text_delline(t); }
int del_bit(HTEXT t, uint32_t id, int bit) { return cfg_item_find_bit(t, id, bit) && text_delline(t); }

// The first match at or after from, -1 when none.
int64_t find_at(HTEXT t, int64_t from, const std::string& s) {
    return text_find(t, from, text_len(t), s.c_str(), SRCH_ATSTART, nullptr);
}

void patch_defs(HTEXT t) {
    // 1.
    del_item(t, 32663204);
    for (uint32_t id : {393180534u, 393602189u})
        if (cfg_item_find_bit(t, id, 0)) set_field(t, 1, "check");
    // 2.
    if (cfg_item_find(t, 10796406)) delete_section(t);
    del_item(t, 10796242);
    del_item(t, 1339520389);
    // 3.
    for (uint32_t id = 2636200; id <= 2636208; id++)
        for (int b = 0; b < 3; b++) del_bit(t, id, b);
    // 4.
    del_item(t, 217535454);
    for (uint32_t id : {998183667u, 27739622u, 27720690u})
        if (cfg_item_find(t, id)) set_field(t, 1, "check");
    del_item(t, 566269756);
    // 5.
    for (uint32_t id : {388671052u, 25311u})
        if (cfg_item_find(t, id)) delete_section(t);
    // 6. The group from 1280586410 to 388653128, with the headings right above it.
    if (cfg_item_find(t, 1280586410)) {
        int64_t a = cur(t);
        int64_t b = line_from(t, a, [](std::string_view l) { return line_key(l) == 388653128; });
        if (b >= 0) {
            text_setcur(t, b);
            int64_t e = text_linedown(t) ? cur(t) : text_len(t);
            text_delrange(t, a, e);
            text_setcur(t, a);
            while (text_lineup(t) && !cur_line(t).empty() && cur_line(t)[0] == '.') text_delline(t);
        }
    }
    // 7.
    del_bit(t, 39068106, 8);
    del_bit(t, 39068106, 1);
    del_bit(t, 39068106, 2);
    add_lines(t, {"str\tIMEEN\t英語ime\n", "str\tIMEJA\t日本語ime\n"});
    // 8.
    del_item(t, 31134752);
    if (cfg_item_find(t, 31133938)) {
        int64_t a = cur(t);
        int64_t b = line_from(t, a, [](std::string_view l) { return line_key(l) == 1120840616; });
        if (b >= 0) text_delrange(t, a, b);
        text_setcur(t, a);
    }
    // 9.
    del_bit(t, 31134039, 16);
    del_bit(t, 31134039, 17);
    del_bit(t, 19878, 0);
    del_item(t, 25755556);
    del_item(t, 927200039);
    for (int b : {4, 8, 12}) del_bit(t, 1410, b);
    del_bit(t, 865230, 11);
    del_bit(t, 865230, 4);
    del_item(t, 395084957);
    // 10.
    del_item(t, 19670);
    add_lines(t, {"choice\tOFN\tファイルダイアログ\tlist:0:Mac標準,5:QK Filer,1:テキストオープンダイアログ,"
                  "2:ファイルオープンボックス\n"});
    // 11.
    if (cfg_item_find(t, 24777)) {
        std::string l(cur_line(t));
        size_t f = field_start(l, 4);
        size_t cut = f == std::string::npos ? f : l.find(",1:", f);
        if (cut != std::string::npos) replace_line(t, l.substr(0, cut));
    }
    // 12.
    for (uint32_t id : {891978u, 7587479u}) del_item(t, id);
    del_bit(t, 517944858, 8);
    del_item(t, 151331672);
    // 13. Within the line, from field 5 on.
    if (cfg_item_find(t, 14461)) {
        std::string l(cur_line(t));
        size_t f = field_start(l, 5);
        if (f != std::string::npos) {
            size_t w = l.find("Windows", f);
            if (w != std::string::npos) l.erase(w, 7);
            size_t m = l.find("MYKEY", f);
            if (m != std::string::npos) l.insert(m, cfg_u8("hm:秀丸ライク,"));
            replace_line(t, l);
        }
    }
    // 14.
    del_bit(t, 674693823, 0);
    del_bit(t, 674693823, 16);
    del_item(t, 822229384);
    del_item(t, 822220112);
    for (int b : {3, 8, 1, 2}) del_bit(t, 812259114, b);
    // 15.
    if (cfg_item_find_bit(t, 1154752115, 8)) after_line(t);
    add_lines(t, {"chkinv\tCSRF\tカーソルの点滅\tbit:1\n"});
    // 16.
    del_item(t, 1084143);
    add_lines(t, {"choice\tMOUSPW\tホイールスクロール速度\t(遅0..9速)\tlist:0,1,2,3,4,5,6,7,8,9\n",
                  "check\tMOUSEF\t縦書きでスクロール方向を入れ替え\tbit:5\n"});
    // 17.
    del_item(t, 39029167);
    del_bit(t, 1085262, 9);
    if (cfg_item_find_bit(t, 1085262, 1)) delete_section(t);
    add_lines(t, {"check\tCLNUL\tすべて閉じて終了\tbit:8\n", "check\tWINF\t動作検証モード\tbit:3\n"});
    // 18.
    if (cfg_item_find(t, 27731018)) {
        std::string l(cur_line(t));
        size_t f = field_start(l, 5);
        size_t at = f == std::string::npos ? f : l.find("4:", f);
        if (at != std::string::npos) replace_line(t, l.insert(at, cfg_u8("256:秀丸ライク,258:秀丸ライクで表示しない,")));
    }
    // 19.
    if (cfg_item_find(t, 27739010)) set_field(t, 4, cfg_u8("list:0:標準,1:高速,2:表示しない"));
    // 20.
    del_item(t, 27739928);
    del_item(t, 997999563);
    del_bit(t, 300822, 0);
    del_bit(t, 300822, 1);
    del_item(t, 25760740);
    // 21.
    if (text_search(t, cfg_u8("スマート検索").c_str(), 0x410003)) {
        text_delline(t);
        add_lines(t, {"choice\tSCHF\t検索個数表示\tlist:0:ON,1:OFF,2:次検索もON\tbit:1,2\n"});
    }
    // 22.
    if (cfg_item_find(t, 207155279)) after_line(t);
    add_lines(t, {"rgb\tCOLCSR\tカーソル\t\n"});
    cfg_item_find(t, 1154530530);
    add_lines(t, {"rgb\tCOLCSR\tカーソルの標準色\t\n"});
    // 23.
    if (cfg_item_find(t, 207158166)) text_lineup(t);
    add_lines(t, {"...ウィンドウの色\n", "rgb\tCOLBT\tボタン文字\t\n", "rgb\tCOLBTB\tボタン背景\t\n", "rgb\tCOLBTH\tボタン光沢\t\n",
                  "rgb\tCOLBTD\tボタン影\t\n"});
    // 24.
    if (cfg_item_find_bit(t, 39068106, 0)) after_line(t);
    add_lines(t, {"check\tWIMEF\t[Shift+Enter]をIMEへ渡す\tbit:9\n", "check\tWIMEF\t波型記号をSJISに変換\tbit:10\n"});
    // 25. The input method's environment items, before the outline group of the environment.
    const std::string outline = cfg_u8("..アウトライン");
    int64_t env = find_at(t, 0, ".theme");
    int64_t at = env < 0 ? -1 : find_at(t, env + 1, outline);
    if (at >= 0) {
        text_setcur(t, text_bol(t, at));
        add_lines(t, {"...スマート入力の対象\n",
                      "chkinv\tYXIMEF\t基本国語辞書\tbit:4\n",
                      "chkinv\tYXIMEF\t固有名詞辞書\tbit:5\n",
                      "...QK imeのキー\n",
                      "check\tIMEKEY\t[かな/英数]でON/OFF\n",
                      "check\tIMEF\tユーザキー定義\tbit:8\tref:1\n",
                      "choice\tIMEF\t[x]の入力\tlist:0:小文字,1:ん,2:ー\tbit:2,2\n",
                      "choice\tIMEF\t[l]の入力\tlist:0:小文字,1:ラ行\tbit:4,2\n",
                      "choice\tIMEF\tユーザ定義\tlist:なし,追加,フルカスタマイズ\tbit:6,2\n",
                      "str\tROMA\t入力規則\tstriid:ROMA\tinsert:1\n",
                      "check\tIMEF\t大文字と小文字を区別\tbit:9\n",
                      "...QK imeの表示\n",
                      "int\tIMECY\t高さ(&H)\t行\tlist:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\n",
                      "int\tIMESP\t余白\tピクセル/行\tlist:0,1,2,3,4,0.2L,0.3L,0.4L,0.5L,0.6L,0.7L,0.8L,0.9L,1L,-1,-2,-3\n",
                      "check\tIMEF\tフォントの指定\t\tbit:24\n",
                      "font\tIMEFO\tフォント\t\t\n",
                      "fonth\tIMEFH\tフォントサイズ\t\tfont:YXIMFO\n",
                      "chkinv\tIMEF\tかな漢字変換の履歴を使用\t\tbit:19\n",
                      "chkinv\tIMEF\tスマート入力の候補表示\t\tbit:17\n",
                      "chkinv\tIMEF\t取消でスマート入力の候補表示\t\tbit:18\n"});
        int64_t show = find_at(t, 0, cfg_u8("...スマート入力の表示"));
        if (show >= 0) {
            text_setcur(t, show);
            after_line(t);
            add_lines(t, {"str\tWDIC0\t共通単語補完辞書\thistid:FNAME\tref:1\n"});
        }
    }
    // 26. The dictionaries of a text type, before its outline group.
    int64_t tags = find_at(t, 0, ".tags");
    at = tags < 0 ? -1 : find_at(t, tags + 1, outline);
    if (at >= 0) {
        text_setcur(t, text_bol(t, at));
        add_lines(t, {"..QK ime\n", "str\tNDIC1\t国語辞書1\thistid:FNAME\tref:1\n", "str\tNDIC2\t国語辞書2\thistid:FNAME\tref:1\n"});
    }
}

int del_menu_line(HTEXT t, uint32_t id) { return menu_find(t, id) && text_delline(t); }

void patch_menu(HTEXT t, HTEXT section) {
    // 1. The standard menu's search section in place of this menu's.
    if (section) {
        int64_t a = find_at(t, 0, cfg_u8("..検索"));
        int64_t b = find_at(t, 0, cfg_u8("..表示"));
        if (a >= 0 && b >= 0 && a < b) {
            a = text_bol(t, a);
            text_delrange(t, a, text_bol(t, b));
            text_setcur(t, a);
            add_lines(t, {"..検索(&S)\n"});
            text_addtext(t, section);
            at_line_start(t);
        }
    }
    // 2.
    for (uint32_t id : {5610968u, 26200530u, 566287387u, 10795920u}) del_menu_line(t, id);
    // 3.
    menu_find(t, 39056984);
    add_lines(t, {"VERT(cb)\t縦書き（一時設定）(&5)\n", "CRPER(cb)\t句点（。．.）で折り返し（一時設定）(&4)\n",
                  "CRCOM(cb)\t読点（、，,：:）と空白で折り返し（一時設定）(&3)\n"});
    // 4.
    for (uint32_t id : {927586248u, 1097123204u, 846559u}) del_menu_line(t, id);
    // 5.
    menu_find(t, 674708672);
    add_lines(t, {"SETUP\tセットアップ...\n--\n", "INST\t修復インストール...\n--\n"});
    // 6.
    if (menu_find(t, 191805463) && text_linedown(t) && cur_line(t).substr(0, 1) == "-") text_delline(t);
    // 7.
    if (menu_find(t, 191825279)) {
        int64_t a = cur(t);
        int64_t b = text_linedown(t) ? line_from(t, cur(t), [](std::string_view l) { return !l.empty() && l[0] == '.'; })
                                     : -1;
        int64_t e = text_len(t);
        if (b >= 0) {
            text_setcur(t, b);
            e = text_linedown(t) ? cur(t) : text_len(t);
        }
        text_delrange(t, a, e);
        text_setcur(t, a);
    }
    // 8.
    if (menu_find(t, 202279986)) after_line(t);
    add_lines(t, {"SWWA\tQKウィンドウの切り替え(&A)\n"});
    // 9.
    del_menu_line(t, 856019071);
    add_lines(t, {"NEWWIN\tQKの新規ウィンドウ(&B)\n"});
    // 10.
    del_menu_line(t, 1089996);
    if (menu_find(t, 807712)) set_field(t, 2, cfg_u8("QK Macのホームページ(&P)"));
}

void patch_menu2(HTEXT t) {
    if (menu_find(t, 27725852)) {
        set_field(t, 2, cfg_u8("出力"));
        set_field(t, 3, cfg_u8("PDF出力ダイアログを表示"));
        after_line(t);
    }
    add_lines(t, {"--\n"});
    if (menu_find(t, 20905999)) set_field(t, 2, cfg_u8("設定"));
    const struct {
        uint32_t id;
        const char* caption;
    } captions[] = {{20909248, "拡大"}, {20925381, "縮小"}, {20910432, "全体"},
                    {581368, "上下"},   {581058, "左右"},   {998130694, "終了"}};
    for (const auto& c : captions)
        if (menu_find(t, c.id)) set_field(t, 2, cfg_u8(c.caption));
}

}  // namespace

std::string cfg_u8(const char* utf8) {
    HTEXT t = code_decode(utf8, -1, CODE_UTF);
    std::string s = t ? std::string(text_cstr(t), static_cast<size_t>(text_len(t))) : std::string();
    text_free(t);
    return s;
}

const char* cfg_resource_name(uint32_t id) {
    for (const RESOURCE& r : RESOURCES)
        if (r.id == id) return r.file;
    return nullptr;
}

int cfg_load_resource(HTEXT t, uint32_t id) {
    const char* file = cfg_resource_name(id);
    if (!t || !file) return 0;
    // Raw: no text type is compiled for a resource. The loader sets the bit from its
    // flags, so it is set again after the load.
    t->plain = 1;
    if (!mac_bundle_load(t, file)) return 0;
    t->plain = 1;
    if (id == CFGRES_DEFS) {
        cfg_patch_defs(t);
    } else if (id == CFGRES_MENU) {
        HTEXT section = menu_get_def(0, CFGRES_STDSECTION);
        cfg_patch_menu(t, section);
        text_free(section);
    } else if (id == CFGRES_MENU2) {
        cfg_patch_menu2(t);
    }
    text_rewind(t);
    t->modified = 0;
    return 1;
}

int cfg_load_image_resource(HTEXT, uint32_t) { return 0; }

void cfg_patch_defs(HTEXT t) {
    if (t && t->buf) patch_defs(t);
}

void cfg_patch_menu(HTEXT t, HTEXT stdsection) {
    if (t && t->buf) patch_menu(t, stdsection);
}

void cfg_patch_menu2(HTEXT t) {
    if (t && t->buf) patch_menu2(t);
}
