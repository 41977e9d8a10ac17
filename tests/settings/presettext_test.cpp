// The factory text types: their IDs, extensions and fields, the lookup by extension, the
// J-text type of a text without a file, and the upgrade step.
#include <string>
#include <vector>

#include "markup/textstyle.h"
#include "settings/presetfixture.h"
#include "settings/presettext.h"
#include "text/linetab.h"
#include "text/save.h"

using namespace presettest;

namespace {

class PresetTextTest : public PresetTest {};

TEST_F(PresetTextTest, EveryFactoryTypeHasItsIdAndExtensions) {
    struct ROW {
        const char* name;
        const char* ext;  // "(none)": no field
        std::string id;
    };
    const ROW rows[] = {
        {"プレーンテキスト", "(none)", idstr(styletest::std_id(CFGKIND_FILE))},
        {"Jテキスト", ".text", id(0x7851537F, 0x34832885, 0x0BDEE17D, 0x0A8B825B)},
        {"C、C++、Objective-Cプログラム", ".c;.h;.cpp;.yxc;.m;.mm", id(0x781B7224, 0x36DF0B05, 0x82853FAC, 0x811F8667)},
        {"C、C++プログラム（制御文認識）", "(none)", id(0x78517414, 0x36DF0B05, 0x82853FAC, 0x811F8667)},
        {"Swiftプログラム", ".swift", id(0x7867660C, 0x008DB565, 0x06452C54, 0x0144B699)},
        {"C#プログラム", ".cs", id(0x7842C871, 0x3B12CD00, 0x3342396D, 0x33425713)},
        {"JAVAプログラム", ".java", id(0x781B7224, 0x1C0C9686, 0x82857A99, 0x811F8667)},
        {"JavaScript", ".js", id(0x7842C871, 0x2F270B00, 0x332CDCAD, 0x3323D293)},
        {"PHPプログラム", ".php", id(0x781B7224, 0x2464D188, 0x8285B0C5, 0x811F8667)},
        {"Pythonプログラム", ".py", id(0x781B7224, 0x2C247609, 0x8285E4FF, 0x811F8667)},
        {"その他のプログラム",
         ".asm;.bas;.bat;.cgi;.css;.for;.hsp;.ini;.lisp;.mscr;.pas;.pl;.ps1;.rb;.ruby;.sql;.v;.vbs;.vhd;.vhdl;.wsh",
         id(0x781B7224, 0x3515478A, 0x82861C92, 0x811F8667)},
        {"HTMLテキスト", ".htm;.html;.shtml;.xml;.xhtml", id(0x781B7224, 0x3CD4EC17, 0x82891062, 0x811F8667)},
        {"TeXテキスト", ".tex", id(0x781B7224, 0x21743B09, 0x827E5A0E, 0x85FE57C2)},
        {"タブ区切りテキスト", ".tsv", id(0x781B7224, 0x3D6D828B, 0x82865638, 0x811F8667)},
        {"CSVテキスト", ".csv", id(0x781B7224, 0x2038B40C, 0x82867E31, 0x811F8667)},
        {"青空文庫テキスト", "(none)", id(0x781B7224, 0x2AF3490D, 0x8286C5DB, 0x811F8667)},
        {"マークダウンテキスト", ".md", id(0x78279E30, 0x1B003B0E, 0x072736C5, 0x07009203)},
        {"JISテキスト", "(none)", id(0x77FCF95C, 0x1979C080, 0x2172B53A, 0x2235B662)},
        {"脚本", ".scr", id(0x781B7224, 0x2FB7FD04, 0x82850FB6, 0x811F8667)},
        {"メールテキスト", ".mail", id(0x781B7224, 0x2890EF03, 0x8284E0CA, 0x811F8667)},
        {"Wordテキスト", "(none)", id(0x781B7224, 0x38BA1900, 0x0E6F4B1E, 0x0E0B4E18)},
        {"PDF Book", ".pdf", id(0x77FCF95C, 0x224F4901, 0x23B8D286, 0x237EC236)},
        {"QK Board", ".mem", id(0x781B7224, 0x3E06190F, 0x8287444D, 0x811F8667)},
        {"体裁（QK6互換）", ".yxz", id(0x781B7224, 0x347CB10E, 0x828705B8, 0x811F8667)},
        {"VIZ（QK5互換）", ".viz", id(0x781B7224, 0x21743B0A, 0x827E5AE9, 0x85FE57C2)},
    };
    Records types(CFGKIND_FILE);
    ASSERT_EQ(types.recs.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(rows[i].name);
        HTEXT r = types.recs[i];
        EXPECT_EQ(subject(r), rows[i].name);
        EXPECT_EQ(idstr(msgid(r)), rows[i].id);
        EXPECT_EQ(ext(r), rows[i].ext);
    }
}

TEST_F(PresetTextTest, FieldsOfTheFactoryTypes) {
    const std::string stdcolors = id(0x781B7224, 0x220CD18E, 0x827E5E24, 0x85FE57C2);
    const std::string program = id(0x781B7224, 0x20DBA482, 0x827E5454, 0x85FE57C2);
    struct CASE {
        const char* type;
        uint32_t key;
        std::string bytes;  // "(none)": no field
    };
    const CASE cases[] = {
        {"プレーンテキスト", 5754798, stdcolors},
        {"プレーンテキスト", 8288, sj("（注１）")},
        {"プレーンテキスト", 5414060, sj("・◇◆□■●○◎☆★※§")},
        // The C# method pattern keeps its bytes as they stand.
        {"C#プログラム", 492180330, "^C#\x83\x81\x83\x83" "b\x83\x68"},
        {"C#プログラム", 5754798, id(0x781B7224, 0x0AAF8702, 0x23481379, 127)},
        {"C#プログラム", 21001, "127"},
        {"C、C++、Objective-Cプログラム", 5754798, id(0x781B7224, 0x220CD18D, 0x827E5D59, 0x85FE57C2)},
        {"C、C++、Objective-Cプログラム", 1038299, program},
        {"C、C++、Objective-Cプログラム", 492180330, sj("^ObjC関数定義")},
        {"C、C++プログラム（制御文認識）", 21001, "3"},
        {"C、C++プログラム（制御文認識）", 2434888, "^[\\s}]*(<if>|<else>|<case>|<return>)"},
        {"Swiftプログラム", 5754798, id(0x781B7224, 0x0AAF8702, 0x23481379, 32997692)},
        {"Pythonプログラム", 492180330, "^def[ ]+(\\w*)"},
        {"その他のプログラム", 5754798, id(0, 0, 328, 74607)},
        {"その他のプログラム", 379768, "2"},
        {"HTMLテキスト", 379768, "399648"},
        {"TeXテキスト", 25963, "26124"},
        {"タブ区切りテキスト", 1038299, id(0x781B7224, 0x252E5700, 0x0A70BCA1, 0x0A7DBC47)},
        {"タブ区切りテキスト", 87622753, "13"},
        {"CSVテキスト", 87622753, "14"},
        {"青空文庫テキスト", 1038299, id(0x781B7224, 0x20DBA485, 0x827E56C4, 0x85FE57C2)},
        {"マークダウンテキスト", 379768, "788594126"},
        {"マークダウンテキスト", 25963, "(none)"},
        {"JISテキスト", 25963, "854"},
        {"脚本", 1038299, id(0x781B7224, 0x20DBA486, 0x827E579E, 0x85FE57C2)},
        {"脚本", 492180328, "."},
        {"メールテキスト", 5754798, id(0x781B7224, 0x220CD18F, 0x827E5EFE, 0x85FE57C2)},
        {"PDF Book", 388655032, id(0x781B7224, 0x21743B07, 0x827E5869, 0x85FE57C2)},
        {"QK Board", 1038299, id(0x781B7224, 0x20DBA484, 0x827E55F9, 0x85FE57C2)},
        {"体裁（QK6互換）", 30351769, "0"},
        {"VIZ（QK5互換）", 5754798, "(none)"},
        {"VIZ（QK5互換）", 566382553, "(none)"},
        {"VIZ（QK5互換）", 25963, "26400"},
        {"Jテキスト", 1038299, id(0x78517969, 0x30F5C084, 0x053EDF15, 0x057D89E0)},
        {"Jテキスト", 136, sj("【")},
        {"Jテキスト", 136 + 2238976116u, sj("】")},
        {"Jテキスト", 141 + 2238976116u, sj("〉")},
        {"Jテキスト", 2434893, "6:"},
        {"Jテキスト", 4130, "<text:cfz>"},
    };
    Records types(CFGKIND_FILE);
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.key));
        EXPECT_EQ(val(types.named(c.type), c.key), c.bytes);
    }
}

TEST_F(PresetTextTest, AnUnlistedExtensionGetsThePlainType) {
    const struct {
        const char* ext;
        const char* type;
    } cases[] = {{".qqq", "プレーンテキスト"}, {"", "プレーンテキスト"},  {".CPP", "C、C++、Objective-Cプログラム"},
                 {".tex", "TeXテキスト"},       {".text", "Jテキスト"}, {".rb", "その他のプログラム"}};
    HTEXT set = cfg_set_open(CFGKIND_FILE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        HTEXT rec = cfg_rec_get(set, c.ext, CFGGET_EXT);
        ASSERT_TRUE(rec);
        EXPECT_EQ(subject(rec), c.type);
        text_free(rec);
    }
    text_free(set);
}

TEST_F(PresetTextTest, AJTextRecordIsRowTwo) {
    HTEXT rec = preset_jtext_record();
    Records types(CFGKIND_FILE);
    HTEXT row = types.named("Jテキスト");
    HTEXT a = rec_getbody(rec), b = rec_getbody(row);
    EXPECT_EQ(bytes(a), bytes(b));
    EXPECT_EQ(idstr(msgid(rec)), idstr(msgid(row)));
    EXPECT_EQ(ext(rec), ".text");
    text_free(a);
    text_free(b);
    HTEXT list = text_new();
    EXPECT_EQ(preset_text_jtext_add(list), 1);
    EXPECT_EQ(idstr(msgid(list)), idstr(preset_jtext_id));
    text_free(list);
    text_free(rec);
}

TEST_F(PresetTextTest, ATextWithoutFileKeepsTheJTextKind) {
    HTEXT t = text_new();
    text_setstr(t, "abc\r\n");
    preset_text_jtext(t);
    ASSERT_TRUE(t->texttype);
    EXPECT_TRUE(t->fixedtype);
    EXPECT_EQ(t->dockind, 21);
    EXPECT_TRUE(t->ltattr);
    // The body is the J-text type's; the header stays the assigned type's.
    HTEXT jtext = preset_jtext_record();
    HTEXT want = rec_getbody(jtext), got = rec_getbody(t->texttype);
    EXPECT_EQ(bytes(got), bytes(want));
    EXPECT_EQ(idstr(msgid(t->texttype)), idstr(styletest::std_id(CFGKIND_FILE)));
    text_free(want);
    text_free(got);
    text_free(jtext);
    ASSERT_TRUE(t->style);
    EXPECT_EQ(t->style->notation, 17736644u);
    style_compile_text(t);
    EXPECT_EQ(t->dockind, 21);
    text_free(t);
}

TEST_F(PresetTextTest, TheUpgradeAddsWhatTheFilesLack) {
    const RECID jtext = preset_jtext_id, control{0x78517414, 0x36DF0B05, 0x82853FAC, 0x811F8667};
    const RECID stdview = styletest::std_id(CFGKIND_VIEW), web{0x7854217F, 0x20750C81, 0x04829201, 0x04AA15C8};
    const RECID plain{0x787E7B3D, 0x03752A00, 0x467BFE54, 0x02ADBE94};
    // An older configuration: two text types and one view style missing, display bits of the
    // older key in two view styles.
    {
        HTEXT set = cfg_set_open(CFGKIND_FILE);
        HTEXT list = cfg_set_records(set, CFGREC_KEEPOPEN);
        ASSERT_TRUE(rec_removebyid(list, &jtext) > 0 && rec_removebyid(list, &control) > 0);
        ASSERT_TRUE(text_save(list));
        text_free(set);
        set = cfg_set_open(CFGKIND_VIEW);
        list = cfg_set_records(set, CFGREC_KEEPOPEN);
        ASSERT_GT(rec_removebyid(list, &web), 0);
        for (auto [rid, bits] : {std::pair{stdview, 6}, std::pair{plain, 2}}) {
            HTEXT rec = rec_findbyid(list, &rid);
            rec_setint(rec, 13675986, bits);
            rec_delete(rec, 207155631);
            ASSERT_TRUE(rec_replacebyid(list, &rid, rec));
            text_free(rec);
        }
        ASSERT_TRUE(text_save(list));
        text_free(set);
    }
    for (int round = 0; round < 2; round++) {  // a second run doubles nothing
        SCOPED_TRACE(round);
        EXPECT_EQ(preset_upgrade(), 1);
        Records types(CFGKIND_FILE);
        ASSERT_EQ(types.recs.size(), 25u);
        EXPECT_EQ(idstr(msgid(types.recs[23])), idstr(jtext));
        EXPECT_EQ(idstr(msgid(types.recs[24])), idstr(control));
        Records views(CFGKIND_VIEW);
        ASSERT_EQ(views.recs.size(), 17u);
        EXPECT_EQ(idstr(msgid(views.recs[16])), idstr(web));
        EXPECT_EQ(val(views.recs[0], 1211340280), "258");
        EXPECT_EQ(val(views.named("プレーン"), 1211340280), "2");
        EXPECT_EQ(val(views.named("縦書き"), 1211340280), "0");
        for (size_t i = 0; i < 16; i++)  // WEB has no factory values to update
            EXPECT_EQ(val(views.recs[i], 207155631), std::to_string(0xFFE6E6)) << subject(views.recs[i]);
    }
}

}  // namespace
