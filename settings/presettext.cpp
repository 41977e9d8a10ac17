// Factory text types, the J-text type of texts without a file, and the upgrade step.
#include "settings/presettext.h"

#include <cstring>
#include <vector>

#include "text/recfield.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/syntype.h"
#include "markup/textstyle.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "settings/presetpara.h"
#include "settings/presetview.h"
#include "text/linetab.h"
#include "text/save.h"
#include "text/text.h"

const RECID preset_jtext_id{0x7851537Fu, 0x34832885u, 0x0BDEE17Du, 0x0A8B825Bu};
const RECID preset_jis_id{0x77FCF95Cu, 0x1979C080u, 0x2172B53Au, 0x2235B662u};

namespace {

constexpr uint32_t CLOSE_OFFSET = 2238976116u;  // close key of a tag rule = open key + this
constexpr uint8_t KIND_JTEXT = 21;

// Language ids of the colour-rule sets the factory types name.
enum : uint32_t {
    LANG_STD = 0,
    LANG_C = 3,
    LANG_CS = 127,
    LANG_JS = 379,
    LANG_MAIL = 18344,
    LANG_PHP = 21040,
    LANG_TEX = 26124,
    LANG_SWIFT = 32997692,
    LANG_HTML = 399648,
    LANG_JAVA = 468649,
    LANG_MARKDOWN = 788594126,
    LANG_PYTHON = 1010393258,
};

// Writes the fields of one record in the order they are given.
struct W {
    HTEXT r;
    W& i(uint32_t key, int32_t v) {
        rec_setint(r, key, v);
        return *this;
    }
    W& s(uint32_t key, const char* utf8) {
        rec_settext(r, key, cfg_u8(utf8).c_str());
        return *this;
    }
    W& id(uint32_t key, const RECID& v) {
        rec_setrecid(r, key, &v);
        return *this;
    }
    W& colors(uint32_t language) {
        RECID v;
        syn_type_id(&v, language);
        return id(5754798, v);
    }
    W& view(const RECID& v) { return id(1038299, v); }
    W& bullets() {
        rec_settextnew(r, 5414060, cfg_u8("・◇◆□■●○◎☆★※§").c_str());
        return *this;
    }
    W& rule(uint32_t open, const char* o, const char* c) { return s(open, o).s(open + CLOSE_OFFSET, c); }
};

void jtext(W w) {
    w.view(preset_view_document_id).colors(LANG_STD).i(30351769, 1).i(87645926, 1).i(87622753, 1).i(87621915, 1);
    w.i(2624908, 1).s(394784367, "%text1").i(566382553, 1).bullets().i(25963, 17736644).i(379768, 0);
    w.i(492179382, 2).i(10751045, 399648);
    w.rule(136, "【", "】").rule(137, "〔", "〕").rule(138, "｛", "｝").rule(139, "『", "』");
    w.rule(140, "［", "］").rule(141, "〈", "〉");
    for (uint32_t n = 0; n < 6; n++) {
        char head[3] = {char('1' + n), ':', 0};
        w.s(2434888 + n, head);
    }
    w.s(4130, "<text:cfz>");
}

void c_program(W w) {
    w.s(38829592, "qk://snipet.c").i(379768, 1).s(492180329, "//##").s(492180330, "^ObjC関数定義").colors(LANG_C);
    w.view(preset_view_program_id).i(2624908, 3).i(21001, 3).i(214161846, 256).i(10595238, 2);
}

void tsv(W w) { w.colors(LANG_STD).view(preset_view_table_id).i(87622753, 13); }

void bracket_markup(W w) {
    w.i(566382553, 1).s(394784367, "%text1").i(25963, 86893561).i(87645926, 1).i(87622753, 1);
    w.view(preset_view_spread_id);
}

struct ROW {
    const char* name;
    const char* ext;  // null: no "ext:" field
    RECID id;         // all zero: the standard record of the kind
    void (*fill)(W);
};

const ROW ROWS[] = {
    {"プレーンテキスト", nullptr, {},
     [](W w) {
         w.colors(LANG_STD).i(30351769, 1).s(394784367, "%text1").bullets().i(10751045, 1);
         w.s(8291, "（注１）").s(8288, "（注１）");
     }},
    {"Jテキスト", ".text", preset_jtext_id, jtext},
    {"C、C++、Objective-Cプログラム", ".c;.h;.cpp;.yxc;.m;.mm", {0x781B7224u, 0x36DF0B05u, 0x82853FACu, 0x811F8667u},
     c_program},
    {"C、C++プログラム（制御文認識）", nullptr, {0x78517414u, 0x36DF0B05u, 0x82853FACu, 0x811F8667u},
     [](W w) {
         c_program(w);
         w.s(2434888, "^[\\s}]*(<if>|<else>|<case>|<return>)");
     }},
    {"Swiftプログラム", ".swift", {0x7867660Cu, 0x008DB565u, 0x06452C54u, 0x0144B699u},
     [](W w) {
         w.i(379768, 1).s(492180329, "//##").s(492180330, "^SwiftFunc").colors(LANG_SWIFT);
         w.view(preset_view_program_id).i(2624908, 3).i(21001, 3).i(214161846, 256).i(10595238, 2);
     }},
    {"C#プログラム", ".cs", {0x7842C871u, 0x3B12CD00u, 0x3342396Du, 0x33425713u},
     [](W w) {
         // The method pattern is kept byte for byte as configurations have it.
         w.s(38829592, "api://cs.api").i(379768, 1).s(492180329, "^C#クラス").s(492180330, "^C#メャbド");
         w.colors(LANG_CS).view(preset_view_program_id).i(2624908, 3).i(21001, 127).i(214161846, 256);
         w.i(10595238, 2);
     }},
    {"JAVAプログラム", ".java", {0x781B7224u, 0x1C0C9686u, 0x82857A99u, 0x811F8667u},
     [](W w) {
         w.i(379768, 1).s(492180329, "^Javaクラス").s(492180330, "^Java関数定義").s(38829592, "api://java.api");
         w.colors(LANG_JAVA).view(preset_view_program_id).i(2624908, 3).i(21001, 468649).i(214161846, 256);
     }},
    {"JavaScript", ".js", {0x7842C871u, 0x2F270B00u, 0x332CDCADu, 0x3323D293u},
     [](W w) {
         w.s(38829592, "api://js.api").i(379768, 1).s(492180329, "//##").s(492180330, "^JS関数定義");
         w.colors(LANG_JS).view(preset_view_program_id).i(2624908, 3).i(21001, 379).i(214161846, 256);
     }},
    {"PHPプログラム", ".php", {0x781B7224u, 0x2464D188u, 0x8285B0C5u, 0x811F8667u},
     [](W w) {
         w.i(379768, 1).s(492180329, "^PHPクラス").s(492180330, "^PHP関数定義").s(38829592, "api://php.api");
         w.i(87645926, 1).colors(LANG_PHP).view(preset_view_program_id).i(2624908, 3).i(21001, 21040);
         w.i(10595238, 1).i(214161846, 256);
     }},
    {"Pythonプログラム", ".py", {0x781B7224u, 0x2C247609u, 0x8285E4FFu, 0x811F8667u},
     [](W w) {
         w.view(preset_view_program_id).colors(LANG_PYTHON).i(379768, 1).s(492180330, "^def[ ]+(\\w*)");
         w.i(1211121651, 1).i(87645926, 3).i(2624908, 1).i(21001, 1010393258).i(214161846, 256);
     }},
    {"その他のプログラム",
     ".asm;.bas;.bat;.cgi;.css;.for;.hsp;.ini;.lisp;.mscr;.pas;.pl;.ps1;.rb;.ruby;.sql;.v;.vbs;.vhd;.vhdl;.wsh",
     {0x781B7224u, 0x3515478Au, 0x82861C92u, 0x811F8667u},
     [](W w) {
         RECID automatic;
         w.view(preset_view_program_id).id(5754798, *rec_idspecial(&automatic, CFGSET_AUTO)).i(379768, 2);
         w.i(87645926, 1).i(2624908, 1).i(214161846, 256).i(10595238, 2).i(21001, 74607);
     }},
    {"HTMLテキスト", ".htm;.html;.shtml;.xml;.xhtml", {0x781B7224u, 0x3CD4EC17u, 0x82891062u, 0x811F8667u},
     [](W w) {
         w.i(379768, 399648).i(87645926, 1).colors(LANG_HTML).view(preset_view_program_id).i(2624908, 1);
         w.i(10595238, 1);
     }},
    {"TeXテキスト", ".tex", {0x781B7224u, 0x21743B09u, 0x827E5A0Eu, 0x85FE57C2u},
     [](W w) { w.colors(LANG_TEX).i(25963, 26124).i(87621915, 1); }},
    {"タブ区切りテキスト", ".tsv", {0x781B7224u, 0x3D6D828Bu, 0x82865638u, 0x811F8667u}, tsv},
    {"CSVテキスト", ".csv", {0x781B7224u, 0x2038B40Cu, 0x82867E31u, 0x811F8667u},
     [](W w) {
         tsv(w);
         w.i(87622753, 14);
     }},
    {"青空文庫テキスト", nullptr, {0x781B7224u, 0x2AF3490Du, 0x8286C5DBu, 0x811F8667u}, bracket_markup},
    {"マークダウンテキスト", ".md", {0x78279E30u, 0x1B003B0Eu, 0x072736C5u, 0x07009203u},
     [](W w) {
         w.colors(LANG_MARKDOWN).i(566382553, 1).s(394784367, "%text1").i(379768, 788594126).i(2624908, 1);
         w.i(87645926, 1).i(87622753, 1).i(10751045, 399648);
     }},
    {"JISテキスト", nullptr, preset_jis_id,
     [](W w) {
         w.s(394784367, "%text1").i(25963, 854).i(566382553, 1).i(87645926, 1).i(87622753, 1).i(87621915, 1);
     }},
    {"脚本", ".scr", {0x781B7224u, 0x2FB7FD04u, 0x82850FB6u, 0x811F8667u},
     [](W w) {
         w.colors(LANG_STD).i(379768, 1).s(492180328, ".").s(492180329, "..").s(492180330, "^シナリオ");
         w.i(5316, 2).i(1211577968, 1).i(248048118, 1).i(87645926, 8124).i(30351769, 86893561);
         w.view(preset_view_vert2020_id);
     }},
    {"メールテキスト", ".mail", {0x781B7224u, 0x2890EF03u, 0x8284E0CAu, 0x811F8667u},
     [](W w) { w.colors(LANG_MAIL); }},
    {"Wordテキスト", nullptr, {0x781B7224u, 0x38BA1900u, 0x0E6F4B1Eu, 0x0E0B4E18u},
     [](W w) { w.colors(LANG_STD).i(25963, 1093180); }},
    {"PDF Book", ".pdf", {0x77FCF95Cu, 0x224F4901u, 0x23B8D286u, 0x237EC236u},
     [](W w) {
         w.i(566382553, 1).s(394784367, "%text1").i(25963, 86893561).i(87645926, 1).i(87622753, 1);
         w.i(87621915, 1).bullets().i(2624908, 1).id(388655032, preset_para_document_id);
     }},
    {"QK Board", ".mem", {0x781B7224u, 0x3E06190Fu, 0x8287444Du, 0x811F8667u},
     [](W w) { w.colors(LANG_STD).view(preset_view_board_id).i(492179492, 1); }},
    {"体裁（QK6互換）", ".yxz", {0x781B7224u, 0x347CB10Eu, 0x828705B8u, 0x811F8667u},
     [](W w) {
         w.colors(LANG_STD).i(25963, 2).i(30351769, 0).i(87645926, 3).i(87622753, 1).i(87621915, 1).bullets();
         w.i(2624908, 1).i(566382553, 1);
     }},
    {"VIZ（QK5互換）", ".viz", {0x781B7224u, 0x21743B0Au, 0x827E5AE9u, 0x85FE57C2u},
     [](W w) { w.i(25963, 26400).i(87645926, 3).i(87622753, 1).i(87621915, 1).bullets().i(2624908, 1); }},
};
constexpr size_t NROWS = sizeof ROWS / sizeof ROWS[0];
static_assert(NROWS == 25, "the factory text types are 25");

// The rows the upgrade step adds (0-based): J-text, C control statements, C#, JavaScript,
// Markdown.
constexpr size_t UPGRADE_ROWS[] = {1, 3, 5, 7, 16};

HTEXT make_row(const ROW& row) {
    RECID id = row.id;
    if (rec_idisnull(&id)) cfg_std_recid_kind(CFGKIND_FILE, &id);
    HTEXT rec = cfg_rec_make(&id, cfg_u8(row.name).c_str());
    if (!rec) return nullptr;
    if (row.ext) rec_settextbyname(rec, "ext:", row.ext);
    row.fill(W{rec});
    return rec;
}

// Appends the record unless the list already holds one with its ID.
int add_missing(HTEXT list, HTEXT rec) {
    RECID id{};
    if (!rec || !rec_getmsgid(rec, nullptr, &id)) return 0;
    if (rec_findfield(list, "Message-Id:", &id, REC_FINDID, nullptr) >= 0) return 1;
    return preset_record_add(list, rec);
}

int save_list(HTEXT list) { return rec_touch(list) && text_save(list); }

int upgrade_text_types() {
    HTEXT set = cfg_set_open(CFGKIND_FILE);
    HTEXT list = cfg_set_records(set, CFGREC_KEEPOPEN);
    int ok = list != nullptr;
    for (size_t i : UPGRADE_ROWS) {
        if (!ok) break;
        HTEXT rec = make_row(ROWS[i]);
        ok = add_missing(list, rec);
        text_free(rec);
    }
    ok = ok && save_list(list);
    text_free(set);
    return ok;
}

// 1211340280 holds bit 1 of 13675986 in its low byte and bit 2 as 256.
int32_t display_bits(HTEXT rec) {
    int32_t old = rec_getint(rec, 13675986);
    return (old & 2) + ((old & 4) ? 256 : 0);
}

int upgrade_view_styles() {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT list = cfg_set_records(set, CFGREC_KEEPOPEN);
    if (!list) {
        text_free(set);
        return 0;
    }
    std::vector<HTEXT> recs;
    text_rewind(list);
    while (HTEXT rec = rec_readnext(list)) recs.push_back(rec);
    int ok = 1;
    for (HTEXT rec : recs) {
        RECID id{};
        if (rec_getmsgid(rec, nullptr, &id) && !cfg_file_header_kind(&id)) {
            style_head_defaults(rec, 1);
            rec_setint(rec, 1211340280, display_bits(rec));
            if (!rec_replacebyid(list, &id, rec)) ok = 0;
        }
        text_free(rec);
    }
    ok = ok && text_save(list);
    for (HTEXT (*make)() : {preset_view_document, preset_view_web, preset_view_viewer}) {
        HTEXT rec = make();
        if (!add_missing(list, rec)) ok = 0;
        text_free(rec);
    }
    ok = ok && text_save(list);
    text_free(set);
    return ok;
}

}  // namespace

int preset_text_types(HTEXT, HTEXT list) {
    if (!list) return 0;
    for (const ROW& row : ROWS) {
        HTEXT rec = make_row(row);
        if (!rec) return 0;
        rec_append(list, rec);
        text_free(rec);
    }
    return 1;
}

HTEXT preset_jtext_record() { return make_row(ROWS[1]); }

int preset_text_jtext_add(HTEXT list) {
    HTEXT rec = preset_jtext_record();
    int ok = preset_record_add(list, rec);
    text_free(rec);
    return ok;
}

int preset_record_add(HTEXT list, HTEXT record) { return rec_append(list, record); }

void preset_text_jtext(HTEXT t) {
    if (!t) return;
    t->typemode = 0;
    t->rawload = 0;
    t->fixedtype = 1;
    t->dockind = KIND_JTEXT;
    if (HTEXT type = style_text_type(t)) {
        HTEXT fresh = preset_jtext_record();
        HTEXT body = fresh ? rec_getbody(fresh) : nullptr;
        if (body) rec_setbody(type, body);
        text_free(body);
        text_free(fresh);
    }
    style_reapply(t);
    t->ltattr = 1;
    text_linetabinit(t);
    text_linetabclear(t);
}

int preset_upgrade() {
    int files = upgrade_text_types();
    return upgrade_view_styles() && files;
}
