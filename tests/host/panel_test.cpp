// The panels through the headless platform's scripts: open, save and folder panels with their
// names and folders, the floating colour and font panels, font families and list texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/chr.h"
#include "text/recfield.h"
#include "host/panel.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "text/text.h"
#include "text/tobj.h"
#include "view/dizaro.h"

namespace {

std::string take(HTEXT t) {
    if (!t) return "<null>";
    std::string s(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return s;
}

HTEXT named(const char* name) {
    HTEXT t = text_new();
    tobj_setstr(t, TP_NAME, name);
    return t;
}

class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        chr_init();
        text_poolinit();
    }
    void TearDown() override {
        EXPECT_EQ(h().unscriptedPanels(), 0);
        h().reset();
    }
    pf::Headless& h() { return *pf::headless(); }
};

TEST_F(Panels, SavePanelNamesAndExtensions) {
    struct Case {
        const char* name;
        const char* docName;  // null: no text
        std::optional<std::string> chosen;
        std::string expected;
        std::optional<std::string> folder, proposed;
    };
    const Case cases[] = {
        {"untitled, no extension", nullptr, "/tmp/x/note", "/tmp/x/note.txt", std::nullopt, std::nullopt},
        {"untitled, own extension", nullptr, "/tmp/x/note.md", "/tmp/x/note.md", std::nullopt, std::nullopt},
        {"named: its extension", "/home/u/doc.html", "/tmp/report", "/tmp/report.html", "/home/u/", "doc.html"},
        {"named: an extension stays", "/home/u/doc.html", "/tmp/report.c", "/tmp/report.c", "/home/u/", "doc.html"},
        {"Japanese name", nullptr, "/tmp/\xE6\x97\xA5\xE6\x9C\xAC", "/tmp/\x93\xFA\x96\x7B.txt", std::nullopt, std::nullopt},
        {"cancelled", "/home/u/doc.html", std::nullopt, "<null>", "/home/u/", "doc.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h().reset();
        h().queueSavePanel(c.chosen);
        HTEXT doc = c.docName ? named(c.docName) : nullptr;
        std::string got = take(mac_save_panel(doc));
        if (doc) text_free(doc);
        EXPECT_EQ(got, c.expected);
        ASSERT_EQ(h().panelsShown().size(), 1u);
        EXPECT_TRUE(h().panelsShown()[0].save);
        EXPECT_EQ(h().panelsShown()[0].folder, c.folder);
        EXPECT_EQ(h().panelsShown()[0].name, c.proposed);
    }
}

TEST_F(Panels, OpenAndFolderPanels) {
    HTEXT doc = named("/data/docs/a.txt");
    h().queueOpenPanel("/data/other/b.txt");
    EXPECT_EQ(take(mac_open_panel(doc)), "/data/other/b.txt");
    EXPECT_EQ(h().panelsShown().back().folder, std::optional<std::string>("/data/docs/"));
    h().queueOpenPanel(std::nullopt);
    EXPECT_EQ(mac_open_panel(nullptr), nullptr);
    EXPECT_EQ(h().panelsShown().back().folder, std::nullopt);
    text_free(doc);
    EXPECT_EQ(h().panelsShown().back().title, std::nullopt);

    // A title in the internal code heads the panel in UTF-8: "開く", "名前を付けて保存".
    h().queueOpenPanel(std::nullopt);
    EXPECT_EQ(mac_open_panel(nullptr, "\x8A\x4A\x82\xAD"), nullptr);
    EXPECT_EQ(h().panelsShown().back().title, std::optional<std::string>("\xE9\x96\x8B\xE3\x81\x8F"));
    h().queueSavePanel(std::nullopt);
    EXPECT_EQ(mac_save_panel(nullptr, "\x96\xBC\x91\x4F\x82\xF0\x95\x74\x82\xAF\x82\xC4\x95\xDB\x91\xB6"), nullptr);
    EXPECT_EQ(h().panelsShown().back().title,
              std::optional<std::string>("\xE5\x90\x8D\xE5\x89\x8D\xE3\x82\x92\xE4\xBB\x98\xE3\x81\x91\xE3\x81\xA6"
                                         "\xE4\xBF\x9D\xE5\xAD\x98"));

    // The folder panel is the save panel with a dummy name; the answer is its folder.
    HTEXT path = text_newstr("/data/docs");
    h().queueSavePanel("/data/other/folder select dummy name");
    EXPECT_EQ(mac_folder_panel(path), 1);
    EXPECT_EQ(h().panelsShown().back().folder, std::optional<std::string>("/data/docs/"));
    EXPECT_EQ(h().panelsShown().back().name, std::optional<std::string>("folder select dummy name"));
    EXPECT_EQ(std::string(text_cstr(path)), "/data/other");
    h().queueSavePanel(std::nullopt);
    EXPECT_EQ(mac_folder_panel(path), 0);
    EXPECT_EQ(std::string(text_cstr(path)), "/data/other");
    text_free(path);

    // A panel the test did not script is cancelled and counted.
    EXPECT_EQ(mac_open_panel(nullptr), nullptr);
    EXPECT_EQ(h().unscriptedPanels(), 1);
    h().reset();
}

TEST_F(Panels, ColorPanelValues) {
    EXPECT_EQ(mac_colorpanel_visible(), 0);
    // With the opacity flag the colour comes back whole; without it the opacity byte is 0.
    EXPECT_EQ(mac_colorpanel_show(0x80112233, COLORPANEL_ALPHA), 1);
    EXPECT_TRUE(h().colorPanel().showsAlpha);
    EXPECT_EQ(h().colorPanel().level, 2);
    EXPECT_EQ(mac_colorpanel_visible(), 1);
    EXPECT_EQ(mac_colorpanel_get(), 0x80112233u);
    h().userPicksColor({1, 0.5, 0, 0.5});
    EXPECT_EQ(mac_colorpanel_get(), 0x7F007FFFu);  // integer parts of 255, 127.5, 0 and 127.5
    mac_colorpanel_show(0x80112233, 0);
    EXPECT_FALSE(h().colorPanel().showsAlpha);
    EXPECT_EQ(mac_colorpanel_get(), 0x00112233u);
    h().userPicksColor({0, 0, 1, 0.25});
    EXPECT_EQ(mac_colorpanel_get(), 0x00FF0000u);
    mac_colorpanel_close();
    EXPECT_EQ(mac_colorpanel_visible(), 0);
    EXPECT_TRUE(h().colorPanel().exists);
}

TEST_F(Panels, FontPanelRecord) {
    auto face = [](HTEXT r) {
        char* d = rec_getdup(r, FONTREC_FACE);
        std::string s = d ? d : "";
        free(d);
        return s;
    };
    auto size = [](HTEXT r) { return rec_getfix10(r, FONTREC_SIZE); };  // tenths
    // Nothing chosen yet: the base font comes back, "HiraKakuProN-W6" at 12 points.
    HTEXT r = mac_fontpanel_get();
    EXPECT_EQ(face(r), pf::Font::named("HiraKakuProN-W6", 12)->displayName());
    EXPECT_EQ(size(r), 120);
    text_free(r);

    mac_fontpanel_show("YuGothic", 145);
    EXPECT_EQ(mac_fontpanel_visible(), 1);
    EXPECT_EQ(h().fontPanel().level, 2);
    r = mac_fontpanel_get();
    EXPECT_EQ(face(r), pf::Font::named("YuGothic", 14.5)->displayName());
    EXPECT_EQ(size(r), 145);
    text_free(r);

    h().userPicksFont(*pf::Font::named("Times-Roman", 9));
    r = mac_fontpanel_get();
    EXPECT_EQ(face(r), "DejaVu Serif");
    EXPECT_EQ(size(r), 90);
    text_free(r);
    h().userClosesFontPanel();
    EXPECT_EQ(mac_fontpanel_visible(), 0);

    HTEXT families = mac_font_families();
    std::string expected;
    for (const std::string& f : pf::Font::families()) expected += f + "\r\n";
    EXPECT_EQ(take(families), expected);
}

TEST_F(Panels, ListTextOfMenuAndListViews) {
    tagWND w{};
    tagDIZARO v{};
    w.view = &v;
    v.hwnd = &w;
    v.text = text_newstr("a\r\nb\r\n");
    for (int32_t kind : {613533, 22087196, 0}) {
        v.kind = kind;
        EXPECT_EQ(mac_list_text(&w), kind ? v.text : nullptr) << kind;
        EXPECT_EQ(mac_list_item_text(&w), nullptr);  // no line carries a check state
    }
    text_free(v.text);
}

}  // namespace
