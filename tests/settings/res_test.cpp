// Built-in resources: the identifier table, the platform patches and the shipped files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfgitem.h"
#include "settings/cfgres.h"
#include "settings/settingsfixture.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

const uint32_t TABLE[] = {301,      818,      4111,     4360,      4591,      12137,     14461,     29990,    30146,
                          380176,   613533,   998268,   4061020,   9006031,   9149167,   10798466,  14060829, 22087207,
                          22262887, 29078825, 157163882, 207254059, 329369419, 329370013, 329370015, 329370030,
                          1172812808};

using ResTest = HeadlessTest;

TEST_F(ResTest, EveryIdentifierOfTheTableLoadsFromTheResourceTree) {
    for (uint32_t id : TABLE) {
        SCOPED_TRACE(cfg_resource_name(id));
        ASSERT_NE(cfg_resource_name(id), nullptr);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(VV_SOURCE_DIR) + "/resources/" + cfg_resource_name(id)));
        HTEXT t = text_newdoc();
        ASSERT_EQ(cfg_load_resource(t, id), 1);
        std::string b = bytes(t);
        EXPECT_FALSE(b.empty());
        EXPECT_EQ(text_getcur(t), 0);
        EXPECT_FALSE(t->modified);
        EXPECT_TRUE(t->plain);  // raw: no text type is compiled for a resource
        // Shift-JIS with CR LF lines, patched ones too.
        EXPECT_FALSE(u8(b).empty());
        size_t lone = 0;
        for (size_t i = 0; i < b.size(); i++) lone += b[i] == '\n' && (i == 0 || b[i - 1] != '\r');
        EXPECT_EQ(lone, 0u);
        EXPECT_EQ(b.substr(b.size() - 2), "\r\n");
        text_free(t);
    }
}

TEST_F(ResTest, AnIdentifierWithoutResourceLeavesTheTextAlone) {
    HTEXT t = text_newdoc();
    text_addstr(t, "keep\n");
    t->modified = 1;
    int64_t at = text_getcur(t);
    for (uint32_t id : {0u, 302u, 207254060u, 0xFFFFFFFFu}) {
        EXPECT_EQ(cfg_resource_name(id), nullptr);
        EXPECT_EQ(cfg_load_resource(t, id), 0);
        EXPECT_EQ(bytes(t), "keep\r\n");
        EXPECT_EQ(text_getcur(t), at);
        EXPECT_TRUE(t->modified);
        EXPECT_FALSE(t->plain);
    }
    EXPECT_EQ(cfg_load_image_resource(t, 207254059), 0);
    text_free(t);
}

// A loaded resource is a copy bound to no file: saving it, as SAVE does on a view that shows
// it (the menu bar in its keyboard mode), never writes over the shipped file.
TEST_F(ResTest, ALoadedResourceNeverWritesTheShippedFile) {
    const std::string dir = testing::TempDir() + "vv-res-copy";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/ze10.mnu";
    std::filesystem::copy_file(std::string(VV_SOURCE_DIR) + "/resources/ze10.mnu", file,
                               std::filesystem::copy_options::overwrite_existing);
    const auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string shipped = read();
    pf::headless()->setResources(dir);
    HTEXT t = text_newdoc();
    ASSERT_EQ(cfg_load_resource(t, 613533), 1);
    EXPECT_TRUE(t->filename == nullptr || *t->filename == 0) << t->filename;
    EXPECT_FALSE(t->hasfile);
    text_gotoend(t);
    text_addstr(t, "X\tchanged\n");
    t->modified = 1;
    text_save(t);
    text_saveifdirty(t);
    text_free(t);
    EXPECT_EQ(read(), shipped);
    std::filesystem::remove_all(dir);
}

TEST_F(ResTest, AMissingResourceFileFails) {
    std::string empty = testing::TempDir() + "vv-res-empty";
    std::filesystem::create_directories(empty);
    pf::headless()->setResources(empty);
    HTEXT t = text_newdoc();
    EXPECT_EQ(cfg_load_resource(t, 613533), 0);
    text_free(t);
    std::filesystem::remove_all(empty);
}

// Each patch step on a small fixture that holds what the step looks for; the expected
// texts are written by hand from the steps.
TEST_F(ResTest, PatchStepsGiveTheExpectedTexts) {
    struct Case {
        const char* in;
        const char* out;
        void (*patch)(HTEXT);
    } cases[] = {
        {"defs_in.txt", "defs_out.txt", [](HTEXT t) { cfg_patch_defs(t); }},
        {"menu_in.txt", "menu_out.txt",
         [](HTEXT t) {
             HTEXT section = text_of_bytes(sj(fixture_file("menu_section.txt")));
             cfg_patch_menu(t, section);
             text_free(section);
         }},
        {"menu2_in.txt", "menu2_out.txt", [](HTEXT t) { cfg_patch_menu2(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        HTEXT t = text_of_bytes(sj(fixture_file(c.in)));
        c.patch(t);
        EXPECT_EQ(u8(bytes(t)), u8(sj(fixture_file(c.out))));
        text_free(t);
    }
}

TEST_F(ResTest, PatchesOfAbsentItemsOnlyInsertAtTheEnd) {
    // Without the section of the standard menu the main menu's search menu stays.
    HTEXT m = text_of_bytes(sj(fixture_file("menu_in.txt")));
    cfg_patch_menu(m, nullptr);
    EXPECT_NE(u8(bytes(m)).find("..検索\r\nFIND\t検索\r\nREPL\t置換\r\n"), std::string::npos);
    text_free(m);
    // Nothing to find: the insertions land at the end, after a line break.
    HTEXT t = text_of_bytes("X\tx");
    cfg_patch_menu2(t);
    EXPECT_EQ(bytes(t), "X\tx\r\n--\r\n");
    text_free(t);
}

// The shipped definitions come in the form the patches expect: each insertion finds its
// place in the kind it belongs to.
TEST_F(ResTest, TheShippedDefinitionsArePatchedIntoTheirSections) {
    HTEXT defs = text_new();
    ASSERT_EQ(cfg_load_resource(defs, CFGRES_DEFS), 1);
    auto section = [&](uint32_t kind) {
        HTEXT s = cfg_item_defs_of(defs, kind);
        std::string r = u8(bytes(s));
        text_free(s);
        return r;
    };
    std::string env = section(33972521), file = section(934687), view = section(1038299);
    for (const char* item : {"str\tIMEEN\t英語ime\r\nstr\tIMEJA\t日本語ime\r\n", "list:0:Mac標準,5:QK Filer,",
                             "chkinv\tCSRF\tカーソルの点滅\tbit:1\r\n", "choice\tMOUSPW\t", "check\tCLNUL\t",
                             "check\tWINF\t動作検証モード\tbit:3\r\n.表示", "choice\tSCHF\t検索個数表示", "rgb\tCOLCSR\tカーソルの標準色",
                             "..ウィンドウの色\r\nrgb\tCOLBT\t", "check\tWIMEF\t波型記号をSJISに変換\tbit:10\r\n", "..QK imeのキー",
                             "..スマート入力の表示\r\nstr\tWDIC0\t", "list:win:標準,mac:Mac,emacs:Emacs,vz:VZ,mifes:MIFES,hm:秀丸ライク,MYKEY:",
                             "256:秀丸ライク,258:秀丸ライクで表示しない,4:", "\tlist:0:同じウィンドウのタブ,2:新しいウィンドウ\r\n"})
        EXPECT_NE(env.find(item), std::string::npos) << item;
    EXPECT_NE(file.find(".QK ime\r\nstr\tNDIC1\t国語辞書1"), std::string::npos);
    EXPECT_NE(view.find("rgb\tCOLBAK\t背景\t\r\nrgb\tCOLCSR\tカーソル\t\r\n"), std::string::npos);
    EXPECT_EQ(file.find("IMEEN"), std::string::npos);
    EXPECT_EQ(view.find("IMEEN"), std::string::npos);
    EXPECT_EQ(env.find("\tSDIF\t"), std::string::npos);  // taken out by the patches
    text_free(defs);
}

// The settings Parts read these keys; each is an item of its kind once the patches ran
// (the keys that the patches take out on this platform are not listed).
TEST_F(ResTest, EveryKeyTheSettingsReadIsAnItemOfItsKind) {
    const std::vector<uint32_t> env = {
        14461,     67385725,   520602,     674694164,  214180441,  812259509,  812259527,  214175856,  812259120,
        812259114, 201939536,  1225197376, 10796408,   299900,     32212604,   1159653475, 10796131,   388660724,
        203485722, 39068106,   31133966,   31134580,   1120843046, 1120840616, 1120842291, 31134039,   38829591,
        1552402122, 38690015,  11994,      31148196,   31148197,   31148764,   1121355528, 865230,     31148295,
        31148288,  566278333,  15729685,   15730252,   436938,     15729783,   15729776,   1046708427, 388647224,
        165246,    399,        525324,     2568173,    1114306178, 1097703401, 1097692620, 195351595,  25947726,
        343586923, 343577714,  195367019,  10463312,   19670,      122766964,  5617632,    4061020,    1241862341,
        1406027094, 1979653,   208950384,  970029558,  250847472,  1241996164, 94358533,   1154749444, 1154286344,
        1154278712, 1154298908, 1060327,   890646,     19878,      224301368,  25767556,   1154737423, 1154737418,
        5949223,   274549008,  1154530530, 1154518835, 1154752115, 207157230,  15729746,   15729913,   5754332,
        207155954, 207155960,  207155956,  27716907,   207157189,  207156820,  207156758,  1097076318, 207158166,
        5754903,   207155570,  207178183,  24777,      171126,     172422,     34312054,   1211117743, 1211117744,
        934494,    1085262,    300822,     974466991,  974474571,  974460244,  517944858,  31988058,   27739010,
        1225211906, 998130678, 27731018,   27740018,   821917634,  627261611,  1047055721, 504648669,  207187080,
        207187147, 123130710,  388556550};
    const std::vector<uint32_t> file = {
        25963,     379768,   492180328, 492180333, 2434888,   2434893,   21001,     5754798,   1038299,  388655032,
        38829592,  38829595, 394784367, 2624908,   1211121651, 87645926, 5316,      87622753,  87621915, 566382553,
        183642608, 788594658, 136,      144,       2,         9,         21,        25382,     25396,    4130,
        5291018,   1103845418, 87621703, 1211577968, 6162769, 248048118, 5414060,   10751045,  8291,     8288,
        10595238,  214159469, 214161846, 492179492, 5553865,  5946486,   5975260,   793506534, 4179,     1277210639,
        492179382, 517944354, 1410,     1552402122, 0x857410FC, 0x85741104};
    const std::vector<uint32_t> view = {
        299900,    10796408,  10796232,  388664360, 1175887058, 928055678, 25958,     39056984,  1406051425, 998071672,
        20593624,  770262,    27720690,  27739622,  998183667,  997858452, 27729733,  525394,    680924140,  680904652,
        680923778, 5754798,   207165048, 207164387, 207179444,  207155279, 207155631, 207155654, 207177456,  207155647,
        4333,      492556772, 1175897644, 393602189, 393180534, 10796428,  388670716, 2636380,   1176684364, 1175844700};
    HTEXT defs = text_new();
    ASSERT_EQ(cfg_load_resource(defs, CFGRES_DEFS), 1);
    for (auto [kind, keys] : {std::pair{33972521u, &env}, std::pair{934687u, &file}, std::pair{1038299u, &view}}) {
        HTEXT items = cfg_item_defs_of(defs, kind);
        for (uint32_t key : *keys) {
            char name[16];
            EXPECT_TRUE(cfg_item_find_any(items, key)) << kind << ": " << id_name(key, name);
        }
        text_free(items);
    }
    text_free(defs);
}

TEST_F(ResTest, TheShippedMenusArePatched) {
    HTEXT m = text_newdoc();
    ASSERT_EQ(cfg_load_resource(m, CFGRES_MENU), 1);
    std::string s = u8(bytes(m));
    for (const char* line : {"VERT(cb)\t縦書き（一時設定）(&5)\r\nCRPER(cb)\t", "CRCOM(cb)\t読点（、，,：:）と空白で折り返し（一時設定）(&3)\r\nWIDTH",
                             "SETUP\tセットアップ...\r\n--\r\nINST\t修復インストール...\r\n--\r\nKEYLST\t",
                             "CLOTHR\tほかのウィンドウを閉じる(&O)\r\nSWWA\t", "NEWWIN\tQKの新規ウィンドウ(&B)\r\n",
                             "QKHP\tQK Macのホームページ(&P)\r\n"})
        EXPECT_NE(s.find(line), std::string::npos) << line;
    EXPECT_EQ(s.find("NEWPSS"), std::string::npos);
    text_free(m);
    HTEXT p = text_newdoc();
    ASSERT_EQ(cfg_load_resource(p, CFGRES_MENU2), 1);
    // The standard menu set: its print-preview section keeps the lines of the first form.
    EXPECT_EQ(u8(bytes(p)).rfind(
                  ".PRINTV\r\nPRINT\t出力\tPDF出力ダイアログを表示\r\n--\r\nLPCFG\t設定\r\nLPEXP\t拡大\r\nLPRDU\t縮小\r\n"
                  "LPFUL\t全体\r\nLPUD\t上下\r\nLPLR\t左右\r\nPRINTV\t終了\r\n.",
                  0),
              0u);
    text_free(p);
}

}  // namespace
