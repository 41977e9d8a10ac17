// The factory view styles, the built-in style of auxiliary views and the two styles the
// application makes sure of.
#include <string>

#include "settings/presetfixture.h"
#include "settings/presetview.h"
#include "text/save.h"

using namespace presettest;

namespace {

class PresetViewTest : public PresetTest {};

TEST_F(PresetViewTest, EveryFactoryStyleHasItsId) {
    const std::string ids[] = {
        idstr(styletest::std_id(CFGKIND_VIEW)),
        id(0x787E7B3D, 0x03752A00, 0x467BFE54, 0x02ADBE94),
        id(0x78517969, 0x30F5C084, 0x053EDF15, 0x057D89E0),
        id(0x7854217F, 0x20750C81, 0x04829201, 0x04AA15C8),
        id(0x781B7224, 0x262E9510, 0x828791B1, 0x811F8667),
        id(0x781B7224, 0x20DBA486, 0x827E579E, 0x85FE57C2),
        id(0x781B7224, 0x20DBA485, 0x827E56C4, 0x85FE57C2),
        id(0x781B7224, 0x3181C091, 0x8287DBBC, 0x811F8667),
        id(0x781B7224, 0x39416512, 0x82880F59, 0x811F8667),
        id(0x781B7224, 0x2333A494, 0x828869D7, 0x811F8667),
        id(0x781B7224, 0x29C21C15, 0x82889154, 0x811F8667),
        id(0x781B7224, 0x334B8416, 0x8288D112, 0x811F8667),
        id(0x781B7224, 0x20DBA482, 0x827E5454, 0x85FE57C2),
        id(0x781B7224, 0x252E5700, 0x0A70BCA1, 0x0A7DBC47),
        id(0x781B7224, 0x20DBA484, 0x827E55F9, 0x85FE57C2),
        id(0x785094E6, 0x3AFF2881, 0x3BD0E570, 0x3EEEE2BC),
        idstr(style_view_control_id),
    };
    Records views(CFGKIND_VIEW);
    ASSERT_EQ(views.recs.size(), std::size(ids));
    for (size_t i = 0; i < std::size(ids); i++) EXPECT_EQ(idstr(msgid(views.recs[i])), ids[i]) << i;
}

TEST_F(PresetViewTest, FieldsOfTheFactoryStyles) {
    struct CASE {
        const char* style;
        uint32_t key;
        std::string bytes;  // "(none)": no field
    };
    const CASE cases[] = {
        {"標準", 1211340280, "2"},
        {"標準", 10796428, sj("游ゴシック")},
        {"文書", 1175887058, "0.5l"},
        {"文書", 10796406, std::to_string(0x20000)},
        // WEB starts empty: no factory values but the ones it sets.
        {"WEB", 680924140, "(none)"},
        {"WEB", 4591, "qk://web10.css"},
        {"WEB", 25958, "8"},
        {"WEB", 27729733, "1"},
        // The 20 by 20 sheet is vertical from the record it continues, and wraps nowhere.
        {"縦書き20文字20行（原稿用紙）", 1033580, "1"},
        {"縦書き20文字20行（原稿用紙）", 1406051425, "0"},
        {"縦書き20文字20行（原稿用紙）", 39056984, "40"},
        {"縦書き20文字20行（原稿用紙）", 492556772, "10"},
        {"縦書き20文字20行（原稿用紙）", 1175874320, "(none)"},
        {"縦書き20文字20行（原稿用紙）", 299900, sj("ＭＳ 明朝")},
        {"縦書き40文字40行（見開き）", 393602189, "(none)"},
        {"縦書き40文字40行（見開き）", 393970628, "1"},
        {"縦書き40文字40行（見開き）", 770262, "0"},
        {"縦書き40文字40行（見開き）", 1175887058, "0.3l"},
        {"縦書き40文字40行（見開き）", 299900, sj("ＭＳ 明朝")},
        {"縦書き40文字40行", 26929793, "(none)"},
        {"縦書き40文字40行", 492556772, "40"},
        {"俳句帳", 980177126, "(none)"},
        {"俳句帳", 393180534, "1"},
        {"雑誌原稿", 4333, "3"},
        {"雑誌原稿", 1033580, "(none)"},
        {"メール", 1175887058, "2"},
        {"プログラム", 388655032, "<0-0-0-0>"},
        {"プログラム", 10796431, "(none)"},
        {"プログラム", 388670718, "120%"},
        {"表形式データ", 207155657, std::to_string(0xF8F8F8)},
        {"ボード", 25775407, "566588"},
        {"ビューアー", 207155631, "(none)"},
        {"ビューアー", 4591, "qk://ze10.css"},
        {"ビューアー", 207179444, std::to_string(0x303030)},
        {"コントロール", 388670567, "1"},
    };
    Records views(CFGKIND_VIEW);
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + std::to_string(c.key));
        EXPECT_EQ(val(views.named(c.style), c.key), c.bytes);
    }
    EXPECT_EQ(ext(views.named("横書き2段")), "");
    EXPECT_EQ(ext(views.named("縦書き20文字20行（原稿用紙）")), "(none)");
    // The plain style has no heading-level keys at all.
    HTEXT plain = views.named("プレーン");
    for (uint32_t base : {10796428u, 388670716u, 741371032u, 721324u, 142012u, 2636380u, 207178876u, 207155548u,
                          207161092u, 1176684364u, 1175844700u, 1176297796u, 1176582952u})
        for (uint32_t n = 0; n < 6; n++) EXPECT_EQ(val(plain, base + n), "(none)") << base + n;
    EXPECT_EQ(val(plain, 299900), sj("ＭＳ ゴシック"));
}

TEST_F(PresetViewTest, AnAuxiliaryViewGetsABuiltInStyle) {
    struct CASE {
        int flags;
        std::string sheet, size, level2, left, colors, mode;
    };
    const CASE cases[] = {
        {0, "qk://ze10.css", "11", "2", "(none)", std::to_string(0xFFE6E6), "2"},
        {1, "qk://ze10.css", "11", "2", "(none)", "(none)", "2"},
        {4, "(none)", "11", "2", "(none)", std::to_string(0xFFE6E6), "0"},
        {3, "(none)", "9", "(none)", "1c", "(none)", "2"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.flags);
        HVIEW v = view(text_new());
        HTEXT before = style_view_settings(v);
        ASSERT_TRUE(before);
        const std::string own = idstr(msgid(before));
        EXPECT_EQ(preset_view_apply(v, c.flags), v);
        HTEXT s = style_view_settings(v);
        EXPECT_EQ(idstr(msgid(s)), own);  // the header stays the view's
        EXPECT_EQ(val(s, 4591), c.sheet);
        EXPECT_EQ(val(s, 10796408), c.size);
        EXPECT_EQ(val(s, 741371033), c.level2);
        EXPECT_EQ(val(s, 1175886906), c.left);
        EXPECT_EQ(val(s, 207155631), c.colors);
        EXPECT_EQ(val(s, 934805259), c.mode);
        EXPECT_EQ(val(s, 472), "1");
        EXPECT_EQ(val(s, 31228614), "0");
        EXPECT_EQ(v->stylesrc, 2u);
    }
}

TEST_F(PresetViewTest, EnsureAddsOnlyWhatIsMissing) {
    { Records factory(CFGKIND_VIEW); }  // the factory file
    const std::string file = slurp(cfg / "idVIEW.cfg");
    EXPECT_EQ(preset_view_ensure(), 1);
    EXPECT_EQ(slurp(cfg / "idVIEW.cfg"), file);

    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT list = cfg_set_records(set, CFGREC_KEEPOPEN);
    for (const RECID* gone : {&preset_view_viewer_id, &preset_view_plain_id}) ASSERT_GT(rec_removebyid(list, gone), 0);
    ASSERT_TRUE(text_save(list));
    text_free(set);
    EXPECT_EQ(preset_view_ensure(), 1);
    Records views(CFGKIND_VIEW);
    ASSERT_EQ(views.recs.size(), 17u);
    EXPECT_EQ(subject(views.recs[15]), "ビューアー");
    EXPECT_EQ(subject(views.recs[16]), "プレーン");
}

}  // namespace
