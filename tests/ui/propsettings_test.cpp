// The settings dialog on the headless backend with scripted steps, in a temporary
// configuration folder, over a document view of a frame: one dialog at a time, the page and
// line it comes back on, the list layout's order switch and its titles, what LIST ends with,
// the basic-settings mode and the Option-key page keys.
#include "ui/propsettings.h"
#include "view/displine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/id.h"
#include "edit/vcmdexec.h"
#include "settings/cfgstyle.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "edit/caret.h"
#include "ui/propchoice.h"
#include "edit/vcmdinfo.h"
#include "frame/setup.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfgset.h"
#include "tests/base/cfgfixture.h"
#include "tests/base/tmphome.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/livefixture.h"
#include "ui/prefilter.h"
#include "ui/proplist.h"
#include "ui/tab.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

void step(std::function<void()> action) { pf::headless()->modalStep(std::move(action), 20); }
void key(const char* k) {
    step([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; });
}
void button(uint32_t id) {
    step([id] { EXPECT_TRUE(dlg_end_modal(dlg_modal_owner(), id)); });
}

// The title of the dialog's window (UTF-8).
std::string dialog_title() {
    HWND d = dlg_modal_owner();
    for (const pf::WindowRecord& w : pf::headless()->windows())
        if (d && w.window == d->nswindow) return w.title;
    return "<none>";
}

HWND tabbar() {
    HWND d = dlg_modal_owner();
    return d ? GetDlgItem(d, ID_TABBAR) : nullptr;
}
// The id of the page on show, 0 without pages.
uint32_t shown_tab() {
    HWND tb = tabbar();
    HWND t = tb ? reinterpret_cast<HWND>(tab_op(tb, TABOP_FIRST)) : nullptr;
    return t ? uint32_t(t->id) : 0;
}
// The list view of the page on show, or of the list layout's pane.
HVIEW shown_list() {
    HWND d = dlg_modal_owner();
    if (!d) return nullptr;
    HWND tb = GetDlgItem(d, ID_TABBAR);
    HWND page = tb ? reinterpret_cast<HWND>(tab_op(tb, TABOP_FIRST)) : GetDlgItem(d, ID_TEXTPANE);
    HWND l = page ? GetDlgItem(page, PS_ID_LIST) : nullptr;
    return l ? l->view : nullptr;
}

// The caret to the first item line of the list whose "prp:" set is of the kind.
bool caret_to_kind(HVIEW v, uint32_t kind) {
    const std::string all = str(v ? v->text : nullptr);
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        const std::string line = all.substr(at, (e == std::string::npos ? all.size() : e) - at);
        const size_t start = at;
        at = e == std::string::npos ? all.size() : e + 1;
        if (line.empty() || line[0] == '.' || line.compare(0, 6, "msgsel") == 0 || line.find("prp:") == std::string::npos)
            continue;
        HTEXT set = prop_item_record(v, int64_t(start));
        if (set && uint32_t(tobj_getint(set, CFGSET_KIND)) == kind) {
            text_setcur(v->text, int64_t(start));
            caret_sync(v);
            return true;
        }
    }
    return false;
}

int open_with(HVIEW v, std::initializer_list<std::pair<uint32_t, int32_t>> fields) {
    HTEXT o = rec_new();
    for (const auto& [k, val] : fields) rec_setint(o, k, val);
    const int r = prop_settings_list(v, o);
    text_free(o);
    return r;
}

class PropSettingsTest : public LiveUiTest {
protected:
    fs::path root;
    HWND main = nullptr;
    HVIEW doc = nullptr;
    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("propsettings");
        ASSERT_FALSE(root.empty());
        app_apply_settings_clear();
        *prop_settings_memory() = {};
        vcmd_info_calls_clear();
        main = frame();
        SetWindowPos(main, nullptr, 0, 0, 800, 600, SWP_NOZORDER);
        ShowWindow(main, 5);
        HWND p = pane(main, 0, 0, 800, 600);
        doc = view_create(text_newstr("\x82\xA0\x82\xA2\x82\xA4\n\x82\xA6\x82\xA8\n"), p, 0, 30201, 0);  // あいう えお
        ASSERT_TRUE(doc);
    }
    void TearDown() override {
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        win_prefilter_keyinput = 0;
        *prop_settings_memory() = {};
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
};

TEST_F(PropSettingsTest, OneDialogAtATimeWithItsTwelvePages) {
    int second = -1;
    std::string title, captions;
    HWND first = nullptr;
    step([&] {
        first = dlg_modal_owner();
        second = prop_settings_list(doc, nullptr);
        title = dialog_title();
        HWND tb = tabbar();
        for (int n = 1; tb && tab_id_at(tb, n); n++) {
            HWND t = tab_by_id(tb, tab_id_at(tb, n));
            uint16_t buf[64] = {};
            GetWindowText(t, buf, 64);
            std::string s;
            for (uint16_t* c = buf; *c; c++)
                if (*c < 128) s += char(*c);
            captions += s + "|";
        }
    });
    step([&] { EXPECT_EQ(dlg_modal_owner(), first); });  // the first one stays
    button(DLG_CANCEL);
    EXPECT_EQ(prop_settings_list(doc, nullptr), 0);
    EXPECT_EQ(second, 0);
    EXPECT_NE(first, nullptr);
    // Twelve pages, titled without their "&", the keys "1" to "9", "0", "A", "B".
    EXPECT_EQ(captions, "(1)|(2)|(3)|(4)|(5)|(6)|(7)|(8)|(9)|(0)|(A)|(B)|");
    // One line: each set's display name without the rest of its record.
    EXPECT_EQ(title.find('\n'), std::string::npos) << title;
    EXPECT_NE(title.find("／環境設定 - 設定"), std::string::npos) << title;
    EXPECT_EQ(frame_find_by_id(PS_FRAME_ID), nullptr);  // closed
}

TEST_F(PropSettingsTest, ThePageAndLineComeBackAtTheNextOpening) {
    int32_t shown = -1;  // an item's display line (a heading's caret goes on to its first item)
    step([&] {
        HVIEW l = shown_list();
        ASSERT_TRUE(l);
        ASSERT_TRUE(caret_goto_line(l, 14));
        shown = l->caretdisp;
    });
    button(DLG_CANCEL);
    EXPECT_EQ(prop_settings_list(doc, nullptr), 0);
    ASSERT_GT(shown, 0);
    EXPECT_EQ(prop_settings_memory()->line, shown);

    uint32_t tab = 0;
    int32_t line = 0;
    step([&] {
        tab = shown_tab();
        line = shown_list() ? shown_list()->caretdisp : -1;
    });
    key("option+3");
    button(DLG_CANCEL);
    EXPECT_EQ(prop_settings_list(doc, nullptr), 0);
    EXPECT_EQ(tab, 40000u);
    EXPECT_EQ(line, shown);
    EXPECT_EQ(prop_settings_memory()->page, 2);

    step([&] { tab = shown_tab(); });
    button(DLG_CANCEL);
    EXPECT_EQ(prop_settings_list(doc, nullptr), 0);
    EXPECT_EQ(tab, 40002u);

    step([&] { tab = shown_tab(); });
    button(DLG_CANCEL);
    EXPECT_EQ(open_with(doc, {{PSO_PAGE, 0}}), 0);
    EXPECT_EQ(tab, 40000u);
    // 32847788 opens the twelfth page whatever was remembered.
    step([&] { tab = shown_tab(); });
    button(DLG_CANCEL);
    EXPECT_EQ(open_with(doc, {{PSO_LASTPAGE, 1}}), 0);
    EXPECT_EQ(tab, 40011u);
}

TEST_F(PropSettingsTest, OptionKeysPickThePages) {
    struct Case {
        const char* key;
        uint32_t tab;
    } cases[] = {
        {"option+0", 40009}, {"option+b", 40011}, {"option+Tab", 40000}, {"shift+option+Tab", 40011},
        {"option+1", 40000}, {"option+a", 40010}, {"option+Tab", 40011},
    };
    std::vector<uint32_t> shown;
    for (const Case& c : cases) {
        key(c.key);
        step([&] { shown.push_back(shown_tab()); });
    }
    button(DLG_CANCEL);
    EXPECT_EQ(prop_settings_list(doc, nullptr), 0);
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); i++) EXPECT_EQ(shown[i], cases[i].tab) << cases[i].key;
}

TEST_F(PropSettingsTest, TheOrderSwitchRetitlesTheListLayout) {
    std::vector<std::string> titles;
    auto title = [&] { step([&] { titles.push_back(dialog_title()); }); };
    title();
    button(707);  // SW
    title();
    button(707);
    title();
    button(DLG_CANCEL);
    EXPECT_EQ(open_with(doc, {{PSO_LAYOUT, 0}}), 0);
    EXPECT_EQ(titles, (std::vector<std::string>{"設定／メニュー順", "設定／カテゴリ順", "設定／メニュー順"}));
}

TEST_F(PropSettingsTest, ListEndsTheDialogByTheKindOfTheItem) {
    bool para = false, type = false;
    HWND first = nullptr, after = nullptr;
    step([&] {
        first = dlg_modal_owner();
        para = caret_to_kind(shown_list(), CFGKIND_PARA);
    });
    button(572240);  // LIST on a paragraph item: nothing
    step([&] {
        after = dlg_modal_owner();
        type = caret_to_kind(shown_list(), CFGKIND_FILE);
    });
    button(572240);
    std::string list;  // the text-type list runs on the view after the dialog closed
    step([&] { list = dialog_title(); });
    key("Escape");
    EXPECT_EQ(open_with(doc, {{PSO_LAYOUT, 0}, {PSO_ORDER, 0}}), int(PSR_TAGSW));
    EXPECT_TRUE(para);
    EXPECT_TRUE(type);
    EXPECT_EQ(after, first);
    EXPECT_NE(list.find("設定の一覧"), std::string::npos) << list;
    EXPECT_EQ(frame_find_by_id(PS_FRAME_ID), nullptr);
}

TEST_F(PropSettingsTest, BasicSettingsHaveOnePage) {
    std::string title;
    int pages = 0;
    step([&] {
        title = dialog_title();
        HWND tb = tabbar();
        while (tb && tab_id_at(tb, pages + 1)) pages++;
    });
    button(DLG_CANCEL);
    EXPECT_EQ(open_with(doc, {{PSO_BASIC, 1}}), 0);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(title, "基本設定");
}

TEST_F(PropSettingsTest, PreferencesEndTheTitle) {
    std::string title;
    step([&] { title = dialog_title(); });
    button(DLG_CANCEL);
    EXPECT_EQ(open_with(doc, {{PSO_PREFS, 1}}), 0);
    ASSERT_GE(title.size(), 14u) << title;
    EXPECT_EQ(title.substr(title.size() - 14), " (Preferences)") << title;
}


// The style and colour commands of the view: the lists pick another record for the view, the
// save-as forms make a copy and give it to the view, the edit forms open on the view's record.
TEST_F(PropSettingsTest, StyleAndColourCommandsPickSaveAndEdit) {
    enum How { PICK, SAVEAS, EDIT };
    struct Case {
        const char* name;
        uint32_t kind;
        How how;
        const char* title;  // what the dialog's title starts with
    } const cases[] = {
        {"VIEWSW", CFGKIND_VIEW, PICK, "表示設定の一覧"},
        {"TAGSW", CFGKIND_FILE, PICK, "ファイル設定の一覧"},
        {"COLSW", CFGKIND_COLOR, PICK, "色分け設定の一覧"},
        {"VIEWAS", CFGKIND_VIEW, SAVEAS, "名前"},
        {"TAGAS", CFGKIND_FILE, SAVEAS, "名前"},
        {"TAGPRP", CFGKIND_FILE, EDIT, "ファイル - 2"},  // the copy TAGAS named
        {"COLOR", CFGKIND_COLOR, EDIT, "色分け - "},
    };
    auto idtext = [](const RECID& id) {
        char b[REC_IDFORMLEN];
        return std::string(rec_idformat(&id, b));
    };
    auto current = [&](uint32_t kind) {
        RECID id{};
        return idtext(*cfg_style_id(doc, kind, &id));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = current(c.kind);
        std::string title;
        step([&] { title = dialog_title(); });
        if (c.how == PICK) {  // an entry is its name line and its ID line
            key("Down");
            key("Down");
        }
        if (c.how == SAVEAS) key("2");
        key(c.how == EDIT ? "Escape" : "Return");
        vcmd_exec(doc, id_pack(c.name), 0);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        const std::string after = current(c.kind);
        EXPECT_EQ(title.rfind(c.title, 0), 0u) << title;
        if (c.how == EDIT) EXPECT_EQ(after, before);
        else EXPECT_NE(after, before);
    }
}

}  // namespace

// The values are loaded into the text the pages share after the pages were laid out: every row of
// the page on show must still start at the start of a line.
TEST_F(PropSettingsTest, TheFirstPageRowsStartAtTheirLinesAfterTheLoad) {
    int rows = 0;
    step([&] {
        HVIEW l = shown_list();
        ASSERT_TRUE(l);
        const char* s = text_cstr(l->text);
        for (int n = 1; n <= 40; n++) {
            DISPLINE* r = view_line(l, n, 1);
            if (!r) break;
            rows++;
            EXPECT_TRUE(r->pos == 0 || s[r->pos - 1] == '\n') << "row " << n << " at " << r->pos;
        }
    });
    button(DLG_CANCEL);
    EXPECT_EQ(prop_settings_list(doc, nullptr), 0);
    EXPECT_GT(rows, 20);
}

// The pages share one list text: typing into a value of the first page keeps the caret in
// that value while the other pages follow the edit.
TEST_F(PropSettingsTest, TypingIntoAValueOfAPageKeepsTheCaretThere) {
    int64_t item = -1;
    std::string value;
    step([&] {
        HVIEW l = shown_list();
        ASSERT_TRUE(l);
        const std::string all = str(l->text);
        // The second typed item the page shows.
        int seen = 0;
        for (int n = 1; n <= 200 && item < 0; n++) {
            DISPLINE* r = view_line(l, n, 1);
            if (!r) break;
            if ((r->flags & DLF_HIDDEN) || !prop_item_keeps_right(l, int64_t(r->pos))) continue;
            if (++seen == 2) item = int64_t(r->pos);
        }
        ASSERT_GE(item, 0);
        text_setcur(l->text, item);
        caret_sync(l);
    });
    key("Up");
    key("Down");
    key("1");
    key("2");
    step([&] {
        HVIEW l = shown_list();
        const std::string all = str(l->text);
        const size_t e = all.find('\n', size_t(item));
        value = str_fieldstr(all.substr(size_t(item), e - size_t(item)), 4);
        EXPECT_GE(caret_offset(l), item);
        EXPECT_LT(caret_offset(l), int64_t(e));
    });
    button(DLG_CANCEL);
    EXPECT_EQ(prop_settings_list(doc, nullptr), 0);
    EXPECT_EQ(value, "12");
}
