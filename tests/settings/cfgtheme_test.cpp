// Colour themes: the theme's item list, the factory values by variant, and applying a
// theme to the view styles and the system record.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "settings/cfg.h"
#include "settings/cfgitem.h"
#include "settings/cfgset.h"
#include "settings/cfgsys.h"
#include "settings/cfgtheme.h"
#include "settings/settingsfixture.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

uint32_t K(const char* name) { return id_pack(name); }

std::string recid(const RECID& id) {
    char buf[REC_IDFORMLEN];
    return rec_idformat(&id, buf);
}

const RECID WHITE{2016238423u, 893077760u, 818892703u, 807422817u};
const RECID DARK{2016239409u, 704017539u, 854071062u, 846639242u};

// The lines of a text as UTF-8, without their line ends.
std::vector<std::string> lines_of(HTEXT t) {
    std::vector<std::string> v;
    std::string s = u8(bytes(t));
    for (size_t a = 0; a < s.size();) {
        size_t e = s.find('\n', a);
        std::string l = s.substr(a, e == std::string::npos ? std::string::npos : e - a);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        v.push_back(l);
        if (e == std::string::npos) break;
        a = e + 1;
    }
    return v;
}

std::string field(const std::string& l, int k) {
    size_t a = 0;
    for (int i = 1; i < k; i++) {
        a = l.find('\t', a);
        if (a == std::string::npos) return "";
        a++;
    }
    return l.substr(a, l.find('\t', a) - a);
}

class ThemeTest : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        cfg_program_flags |= CFG_PF_CACHEOFF;
    }
    void TearDown() override {
        cfg_program_flags &= ~CFG_PF_CACHEOFF;
        cfg_defs_release();
        TempConfigTest::TearDown();
    }
};

TEST_F(ThemeTest, TheItemListTakesColourAndModeItemsRelabelled) {
    HTEXT names = cfg_color_item_names();
    ASSERT_TRUE(names);
    std::vector<std::string> lines = lines_of(names);
    text_free(names);
    std::map<std::string, std::string> label;
    for (const std::string& l : lines) {
        ASSERT_FALSE(l.empty());
        std::string type = field(l, 1), key = field(l, 2);
        // Colour items, and of the rest only the six display modes.
        bool mode = key == "ATRREF" || key == "ATRRSV" || key == "ATRRS2" || key == "ATRSCH" || key == "ATRTAG" ||
                    key == "ATRURL";
        EXPECT_TRUE(type == "rgb" || mode) << l;
        label[key] = field(l, 3);
    }
    EXPECT_EQ(label["COLTXT"], "文字");  // not relabelled: the resource's own label
    EXPECT_EQ(label["COLTH1"], "見出し1の文字");
    EXPECT_EQ(label["COLTH3"], "見出し3の文字");
    EXPECT_EQ(label["COLBH6"], "見出し6の背景");
    EXPECT_EQ(label["COLTP2"], "段落スタイル2の文字");
    EXPECT_EQ(label["COLC9"], "文字スタイル9の文字");
    EXPECT_EQ(label["COBC4"], "文字スタイル4の背景");
    EXPECT_EQ(label["COLOL5"], "アウトラインの見出し5の文字");
    EXPECT_EQ(label["COLEM"], "見出し・強調文字");
    EXPECT_EQ(label["COLXUL"], "スマート入力対象下線");
    EXPECT_EQ(label["COLFA0"], "箇条書きの枠");
    EXPECT_TRUE(label.count("ATRSCH"));
    EXPECT_FALSE(label.count("FONT1"));
    // The environment's colour items come last, whole, as its definitions hold them.
    HTEXT env = cfg_item_defs(CFGKIND_ENV);
    std::vector<std::string> want;
    for (const char* k : {"COLBT", "COLBTB", "COLBTD", "COLBTH"}) {
        if (!cfg_item_find(env, K(k))) continue;
        int64_t n = 0;
        const char* p = text_line(env, &n);
        want.push_back(u8(std::string(p, size_t(n))));
    }
    text_free(env);
    ASSERT_LE(want.size(), lines.size());
    for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(lines[lines.size() - want.size() + i], want[i]);

    // The theme set carries the list as its item definitions.
    HTEXT set = cfg_set_open(CFGKIND_THEME);
    const char* items = static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS));
    ASSERT_TRUE(items);
    EXPECT_NE(u8(items).find("\tCOLTH3\t見出し3の文字"), std::string::npos);
    text_free(set);
}

TEST_F(ThemeTest, ValuesByVariant) {
    struct CASE {
        const char* key;
        int32_t white, black, dark, only_dark;  // only_dark: variant 2 alone
    } cases[] = {
        {"COLTXT", 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000},  // S6 in white
        {"COLBAK", 0xFFFFFF, 0x000000, 0x322828, 0x322828},  // S5; the dark value with bit 1
        {"COLBK2", 0xF2F2F2, 0x282828, 0x282828, 0xF2F2F2},  // S5 at 95 %
        {"COLLNK", 0x800000, 0x0080FF, 0x0080FF, 0x0080FF},  // black with either bit
        {"COLBT", 0x000000, 0xF0F0F0, 0xF0F0F0, 0xF0F0F0},
        {"COLBTB", 0xF0F0F0, 0x000000, 0x322828, 0x322828},
        {"COLCSR", 0, -100597761, -100597761, -100597761},
        {"COLIHI", 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},  // S8
        {"COLITX", 0, 0, 0, 0},                              // S6
        {"ATRXUL", 4, 4, 4, 4},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.key);
        int32_t got[4];
        int variants[4] = {0, CFGTHEME_BLACK, CFGTHEME_BLACK | CFGTHEME_DARK, CFGTHEME_DARK};
        for (int i = 0; i < 4; i++) {
            HTEXT rec = rec_new();
            cfg_theme_colors(rec, variants[i]);
            EXPECT_TRUE(rec_has(rec, K(c.key)));
            got[i] = rec_getint(rec, K(c.key));
            text_free(rec);
        }
        EXPECT_EQ(got[0], c.white);
        EXPECT_EQ(got[1], c.black);
        EXPECT_EQ(got[2], c.dark);
        EXPECT_EQ(got[3], c.only_dark);
    }
    // The 48 values, in the table's order.
    HTEXT rec = rec_new();
    cfg_theme_colors(rec, 0);
    HTEXT body = rec_getbody(rec);
    std::vector<std::string> lines = lines_of(body);
    text_free(body);
    text_free(rec);
    ASSERT_GE(lines.size(), 48u);
    EXPECT_EQ(lines.front(), "COLTXT: 0");
    EXPECT_EQ(lines[47], "COLCSR: 0");
}

class ApplyTest : public ThemeTest {
protected:
    fs::path viewfile() const { return cfg / "idVIEW.cfg"; }
    // A view-style file of two styles with fields of their own and a few theme fields.
    void write_styles() {
        RECID h, std;
        cfg_file_header_id(CFGKIND_VIEW, &h);
        cfg_std_recid_kind(CFGKIND_VIEW, &std);
        RECID other{1, 2, 3, 4};
        std::string s = "Message-Id: " + recid(h) + "\r\nSubject: x\r\nCfgver: 100\r\n\r\n";
        for (const RECID* id : {&std, &other})
            s += std::string(REC_MARKER) + "Message-Id: " + recid(*id) +
                 "\r\nSubject: s\r\n\r\nWIDTH: 72\r\nCOLTXT: 7\r\nCOLTH3: 9\r\nFONT: Osaka\r\n";
        std::ofstream(viewfile(), std::ios::binary) << s;
    }
    std::vector<HTEXT> styles() {
        HTEXT t = text_new();
        text_loadfile(t, viewfile().c_str(), 0);
        text_rewind(t);
        rec_skip(t);
        std::vector<HTEXT> v;
        while (HTEXT r = rec_readnext(t)) v.push_back(r);
        text_free(t);
        return v;
    }
};

TEST_F(ApplyTest, AThemeForAllStylesReplacesItsFieldsOnly) {
    write_styles();
    HTEXT theme = rec_new();
    cfg_theme_colors(theme, 0);
    HTEXT body = rec_getbody(theme);
    std::vector<std::string> want = lines_of(body);
    text_free(body);
    text_free(theme);

    ASSERT_EQ(cfg_view_theme_apply(nullptr, &WHITE, 1), 1);
    std::vector<HTEXT> recs = styles();
    ASSERT_EQ(recs.size(), 2u);
    for (HTEXT r : recs) {
        EXPECT_EQ(rec_getint(r, K("WIDTH")), 72);
        EXPECT_STREQ(std::string(rec_gettext(r, K("FONT")), 5).c_str(), "Osaka");
        EXPECT_EQ(rec_getint(r, K("COLTXT")), 0);     // the white theme's
        EXPECT_FALSE(rec_has(r, K("COLTH3")));        // a theme item the theme does not hold
        EXPECT_EQ(rec_getint(r, K("COLBAK")), 0xFFFFFF);
        for (const uint32_t* k = cfg_theme_env_keys; *k; k++) EXPECT_FALSE(rec_has(r, *k)) << *k;
        text_free(r);
    }
    // The environment colours and the theme's ID went into the system record.
    HTEXT sys = cfg_sys_record();
    RECID cur{};
    rec_getrecid(sys, CFG_SYS_THEME, &cur);
    EXPECT_EQ(recid(cur), recid(WHITE));
    EXPECT_EQ(rec_getint(sys, K("COLBT")), 0);
    EXPECT_EQ(rec_getint(sys, K("COLBTB")), 0xF0F0F0);
    EXPECT_EQ(rec_getint(sys, K("COLBTH")), 0xFFFFFF);
    EXPECT_EQ(rec_getint(sys, K("COLBTD")), 0xA0A0A0);
    EXPECT_FALSE(sys->modified);
    text_free(sys);

    // An ID that the theme file lacks applies the standard (black) theme.
    RECID gone{9, 9, 9, 9};
    ASSERT_EQ(cfg_view_theme_apply(nullptr, &gone, 1), 1);
    recs = styles();
    for (HTEXT r : recs) {
        EXPECT_EQ(rec_getint(r, K("COLBAK")), 0);
        EXPECT_EQ(rec_getint(r, K("WIDTH")), 72);
        text_free(r);
    }
    sys = cfg_sys_record();
    EXPECT_EQ(rec_getint(sys, K("COLBT")), 0xF0F0F0);
    text_free(sys);
}

TEST_F(ApplyTest, WithoutAViewStyleFileOnlyTheSystemRecordChanges) {
    ASSERT_EQ(cfg_view_theme_apply(nullptr, &DARK, 1), 1);
    EXPECT_FALSE(fs::exists(viewfile()));
    HTEXT sys = cfg_sys_record();
    EXPECT_EQ(rec_getint(sys, K("COLBTB")), 0x322828);
    text_free(sys);
    // For one view with no current style record nothing is stored in the file.
    write_styles();
    std::string before = slurp(viewfile());
    ASSERT_EQ(cfg_view_theme_apply(nullptr, &WHITE, 0), 1);
    EXPECT_EQ(slurp(viewfile()), before);
}

}  // namespace
