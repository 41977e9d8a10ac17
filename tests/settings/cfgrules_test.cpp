// The settings kinds' class callbacks on live property lists built as the record dialog builds
// them (the set's current record, its callback as the list's hook, then the fill): the rule
// tables per kind on the fill and on a change, grouped colour-rule and sorting records, the
// preview timer; the filter dialog narrowing while the user types, the name dialog's refusal,
// the background fix and the settings list's extra menu lines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/filter.h"
#include "edit/vcmd.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "markup/synrule.h"
#include "markup/cond.h"
#include "settings/printset.h"
#include "settings/cfgprefsdlg.h"
#include "settings/cfgrules.h"
#include "settings/cfgset.h"
#include "settings/settingsfixture.h"
#include "tests/base/tmphome.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/prefilter.h"
#include "ui/prop.h"
#include "ui/proplist.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "view/viewwnd.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

// A header's value up to its line's end.
std::string header(HTEXT rec, uint32_t hdr) {
    const char* p = rec_gethdrtext(rec, hdr);
    return p ? std::string(p, std::strcspn(p, "\r\n")) : "<none>";
}

std::string name_of(uint32_t key) {
    char buf[16] = {};
    id_name(key, buf);
    EXPECT_EQ(id_pack(buf), key) << buf;
    return buf;
}

// A description line of an item, a bit item when bit is given.
std::string item(uint32_t key, int bit = -1, const char* type = "int") {
    return name_of(key) + (bit >= 0 ? "-" + std::to_string(bit) : std::string()) + "\tL\t" + type + "\r\n";
}

// An item's line, or "" when the list has none (the text cursor stays: it picks the group).
std::string line_of(HVIEW v, uint32_t key, int bit = -1) {
    HTEXT t = v->text;
    const int64_t cur = text_getcur(t);
    int64_t at = -1;
    if (bit < 0) at = prop_find_item(v, key);
    else if (prop_find_bit_item(v, key, bit)) at = text_getcur(t);
    text_setcur(t, cur);
    if (at < 0) return "";
    const std::string s = bytes(t);
    return s.substr(size_t(at), s.find_first_of("\r\n", size_t(at)) - size_t(at));
}

// 1 enabled, 0 disabled, -1 missing.
int able_of(HVIEW v, uint32_t key, int bit = -1) {
    const std::string l = line_of(v, key, bit);
    if (l.empty()) return -1;
    return l.find("\table:0") == std::string::npos ? 1 : 0;
}

// One modal step per typed character.
void type_keys(const std::string& chars) {
    for (char c : chars)
        pf::headless()->modalStep([c] { EXPECT_TRUE(pf::headless()->key(std::string(1, c))); }, 20);
}

bool timer_on(HWND w, int32_t id) {
    for (TIMERNODE* n = mac_timer_list; n; n = n->next)
        if (n->window == w && n->id == id) return true;
    return false;
}

class CfgRulesTest : public LiveUiTest {
protected:
    fs::path root;
    HWND dialog = nullptr, dpane = nullptr;
    HVIEW list = nullptr;
    HTEXT set = nullptr;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("rules");
        ASSERT_FALSE(root.empty());
        dialog = frame();
        SetWindowPos(dialog, nullptr, 100, 200, 500, 400, SWP_NOZORDER);
        ShowWindow(dialog, 5);
        dpane = pane(dialog, 0, 0, 500, 400);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        if (list && IsWindow(list->hwnd)) view_destroy(list);
        text_free(set);
        win_prefilter_keyinput = 0;  // the keys typed here are no input of the next test
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }

    // The kind's set on the record, the list over the description with the set's class callback,
    // filled. A sectioned record gets a grouped list.
    HVIEW open(uint32_t kind, HTEXT record, const std::string& desc) {
        set = cfg_set_open(kind);
        rec_sethtext(set, PROP_SET_CURRENT, record);
        const bool grouped = tobj_getint(set, CFGSET_SECTIONS) != 0;
        HTEXT items = prop_normalise(desc.c_str(), 0);
        list = view_create(items, dpane, grouped ? 0x1640030 : 0x164002F, CFGR_LIST_ID, uint64_t(uintptr_t(set)));
        text_free(items);
        if (!list) return nullptr;
        list->kind = int32_t(VIEWKIND_PROPLIST);
        list->datarec = text_addref(set);
        if (grouped) list->listmode |= PLF_GROUPED;
        if (auto proc = reinterpret_cast<WINHOOKPROC>(tobj_getptr(set, CFGSET_CLASSPROC))) view_set_hook(list, proc, set);
        prop_load(list);
        pf::headless()->advance(20);  // a sectioned fill checks every group on the next tick
        return list;
    }
    // The caret to the item (in the n-th group of a grouped list) as the user would put it.
    void caret_to(uint32_t key, int group = 0) {
        to_group(group);
        ASSERT_EQ(prop_goto_item(list, key), 1) << key;
        caret_sync(list);
    }
    void to_group(int n) {
        const std::string s = bytes(list->text);
        size_t at = 0;
        for (int seen = -1; at < s.size(); at = s.find('\n', at) + 1) {
            if (s[at] == '.' && ++seen == n) break;
            if (s.find('\n', at) == std::string::npos) break;
        }
        text_setcur(list->text, int64_t(at < s.size() ? at : 0));
    }
    // The user changes the item's value; the list tells its hooks.
    void change(uint32_t key, int32_t value, int group = 0) {
        caret_to(key, group);
        prop_set_int(list, key, value);
        prop_post_cmd(list, PROPEV_CHANGED);
        pf::headless()->pump();
    }
};

// ---- The callbacks of the kinds ----

TEST_F(CfgRulesTest, KindsCarryTheirCallbacks) {
    struct CASE {
        uint32_t kind;
        WINHOOKPROC proc;
        PROPCONVERTPROC record;
    };
    const CASE cases[] = {
        {CFGKIND_FILE, style_type_dlg_proc, nullptr},
        {CFGKIND_VIEW, cfg_view_dlg_proc, nullptr},
        {CFGKIND_PARA, cfg_para_dlg_proc, nullptr},
        {CFGKIND_ENV, cfg_env_item_hook, nullptr},
        {CFGKIND_COLOR, cfg_color_dlg_proc, syn_rule_record_cb},
        {CFGKIND_SEARCH, cfg_search_dlg_proc, search_cond_record_cb},
        {CFGKIND_SORT, cfg_sort_dlg_proc, nullptr},
        {CFGKIND_PRINT, print_setup_proc, nullptr},
        {CFGKIND_THEME, nullptr, nullptr},
        {CFGKIND_TEMPLATE, nullptr, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        HTEXT s = cfg_set_open(c.kind);
        EXPECT_EQ(tobj_getptr(s, CFGSET_CLASSPROC), reinterpret_cast<void*>(c.proc));
        EXPECT_EQ(tobj_getptr(s, CFGSET_RECPROC), reinterpret_cast<void*>(c.record));
        text_free(s);
    }
}

TEST_F(CfgRulesTest, TextTypeRulesFollowTheirKeys) {
    HTEXT rec = rec_new();
    rec_setint(rec, TYPE_NOTATION, 854);
    rec_setint(rec, TYPE_HEADMODE, 1);
    rec_setint(rec, TYPE_DISPMODE, 3);
    rec_setint(rec, TYPE_TAGRULES2, 1);
    rec_setint(rec, TYPE_OPTIONS2, 0);
    std::string desc = item(TYPE_NOTATION) + item(TYPE_QUOTEDLINKS) + item(TYPE_HEADMODE);
    for (uint32_t k = TYPE_HEADPAT1; k < TYPE_HEADPAT1 + 6; k++) desc += item(k);
    for (uint32_t k : {uint32_t(TYPE_DISPMODE), uint32_t(TYPE_DISPVALUE), uint32_t(TYPE_TAGRULES2), 5291018u, 1103845418u,
                       uint32_t(TYPE_OPTIONS2), 6162769u, 248048118u, uint32_t(TYPE_LANGUAGE)})
        desc += item(k);
    ASSERT_TRUE(open(CFGKIND_FILE, rec, desc));
    text_free(rec);
    struct STATE {
        uint32_t key;
        int able;
    };
    const STATE filled[] = {{TYPE_QUOTEDLINKS, 0}, {TYPE_HEADPAT1, 1}, {TYPE_HEADPAT1 + 5, 1}, {TYPE_DISPVALUE, 0},
                            {5291018, 1},         {1103845418, 1},    {6162769, 0},          {248048118, 0}};
    for (const STATE& s : filled) EXPECT_EQ(able_of(list, s.key), s.able) << s.key;
    // A change runs only the rules of its key: the silent change of OPTIONS2 is not read.
    prop_set_int(list, TYPE_OPTIONS2, 1);
    struct CHANGE {
        uint32_t key;
        int32_t value;
        std::vector<STATE> after;
    };
    const CHANGE changes[] = {
        {TYPE_NOTATION, 0, {{TYPE_QUOTEDLINKS, 1}, {6162769, 0}}},
        {TYPE_HEADMODE, 2, {{TYPE_HEADPAT1, 0}, {TYPE_HEADPAT1 + 5, 0}, {6162769, 0}}},
        {TYPE_DISPMODE, 8124, {{TYPE_DISPVALUE, 1}}},
        {TYPE_TAGRULES2, 0, {{5291018, 0}, {1103845418, 0}}},
        {TYPE_LANGUAGE, 5, {{6162769, 0}}},
        {TYPE_OPTIONS2, 1, {{6162769, 1}, {248048118, 1}}},
    };
    for (const CHANGE& c : changes) {
        SCOPED_TRACE(c.key);
        change(c.key, c.value);
        for (const STATE& s : c.after) EXPECT_EQ(able_of(list, s.key), s.able) << s.key;
    }
}

TEST_F(CfgRulesTest, ViewStyleRules) {
    constexpr uint32_t WRAPMODE = 1406051425, WRAPAT = 1175894827, WIDTH = 39056984, LINEDISP = 27729733,
                       LINEITEM = 749745400, NUM = 540909, NUM2 = 525394, FREE = 680923778, MARK1 = 998183667,
                       MARK1I = 207166300, MARK2 = 997763763, MARK2I = 207154636, MARK3 = 159846, MARK3I = 207155657;
    std::string desc = item(WRAPMODE) + item(WRAPAT) + item(WIDTH) + item(LINEDISP) + item(LINEITEM);
    for (int bit : {0, 4, 8, 12, 16}) desc += item(NUM, bit);
    desc += item(NUM2);
    for (int bit : {8, 12, 16, 20}) desc += item(NUM2, bit);
    desc += item(FREE) + item(MARK1) + item(MARK1I) + item(MARK2) + item(MARK2I) + item(MARK3, 0) + item(MARK3I);
    struct STATE {
        uint32_t key;
        int bit, able;
    };
    struct CASE {
        const char* name;
        std::vector<std::pair<uint32_t, int32_t>> values;
        std::vector<STATE> states;
    };
    const CASE cases[] = {
        {"all off",
         {},
         {{WRAPAT, -1, 0}, {LINEITEM, -1, 0}, {NUM, 4, 0}, {NUM, 16, 0}, {NUM2, 8, 0}, {NUM2, 20, 0}, {NUM2, -1, 1},
          {FREE, -1, 1}, {MARK1I, -1, 0}, {MARK2I, -1, 0}, {MARK3I, -1, 0}, {NUM, 0, 1}}},
        {"all on",
         {{WRAPMODE, 1}, {LINEDISP, 3}, {NUM, 1}, {MARK1, 1}, {MARK2, 2}, {MARK3, 1}},
         {{WRAPAT, -1, 1}, {LINEITEM, -1, 1}, {NUM, 4, 1}, {NUM, 8, 1}, {NUM, 12, 1}, {NUM, 16, 1}, {NUM2, 8, 1},
          {NUM2, 12, 1}, {NUM2, 16, 1}, {NUM2, 20, 1}, {NUM2, -1, 0}, {FREE, -1, 0}, {MARK1I, -1, 1},
          {MARK2I, -1, 1}, {MARK3I, -1, 1}}},
        // Mode 2 wraps at the window: the width is not used. The numbers' other bits do not count.
        {"wrap at the window", {{WRAPMODE, 2}, {NUM, 0x30}}, {{WRAPAT, -1, 0}, {NUM, 4, 0}, {FREE, -1, 1}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT rec = rec_new();
        for (auto [k, n] : c.values) rec_setint(rec, k, n);
        ASSERT_TRUE(open(CFGKIND_VIEW, rec, desc));
        text_free(rec);
        for (const STATE& s : c.states) EXPECT_EQ(able_of(list, s.key, s.bit), s.able) << s.key << "/" << s.bit;
        // The fill arms the preview timer, which only stops when it fires.
        EXPECT_TRUE(timer_on(list->hwnd, CFGR_TIMER));
        pf::headless()->advance(CFGR_TIMER_MS + 20);
        EXPECT_FALSE(timer_on(list->hwnd, CFGR_TIMER));
        view_destroy(list);
        list = nullptr;
        text_free(set);
        set = nullptr;
    }

    // A change of the numbers' first bit item switches its dependants; a change arms the timer.
    HTEXT rec = rec_new();
    ASSERT_TRUE(open(CFGKIND_VIEW, rec, desc));
    text_free(rec);
    pf::headless()->advance(CFGR_TIMER_MS + 20);
    caret_to(NUM);
    ASSERT_EQ(prop_find_bit_item(list, NUM, 0), 1);
    caret_sync(list);
    prop_cur_set(list, PROPK_VALUE, reinterpret_cast<intptr_t>("1"));
    prop_post_cmd(list, PROPEV_CHANGED);
    pf::headless()->pump();
    EXPECT_EQ(able_of(list, NUM, 12), 1);
    EXPECT_EQ(able_of(list, NUM2, 20), 1);
    EXPECT_EQ(able_of(list, FREE), 0);
    EXPECT_TRUE(timer_on(list->hwnd, CFGR_TIMER));
    // The item detail command is no item change.
    EXPECT_EQ(cfg_view_dlg_proc(list->hwnd, WM_PROPCMD, PROPEV_REFERENCE, 0, set), 0);
    // A list inside another has no preview timer of its own.
    pf::headless()->advance(CFGR_TIMER_MS + 20);
    list->parentlist = list;
    EXPECT_EQ(cfg_view_dlg_proc(list->hwnd, WM_PROPCMD, PROPEV_LOADED, 0, set), 1);
    EXPECT_FALSE(timer_on(list->hwnd, CFGR_TIMER));
    list->parentlist = nullptr;
}

TEST_F(CfgRulesTest, PastedWidthWithoutModeGetsNoWrapping) {
    constexpr uint32_t WRAPMODE = 1406051425, WIDTH = 39056984;
    HTEXT rec = rec_new();
    rec_setint(rec, WRAPMODE, 2);
    ASSERT_TRUE(open(CFGKIND_VIEW, rec, item(WRAPMODE) + item(WIDTH)));
    text_free(rec);
    EXPECT_EQ(prop_get_int(list, WRAPMODE), 2);  // no pasted record: the mode stands
    HTEXT clip = rec_new();
    rec_setint(clip, WIDTH, 72);
    rec_sethtext(set, PROP_SET_PERFILE, clip);
    change(WIDTH, 72);
    EXPECT_EQ(prop_get_int(list, WRAPMODE), 0);
    EXPECT_TRUE(rec_has(clip, WRAPMODE));
    const char* mode = rec_gettext(clip, WRAPMODE);
    EXPECT_TRUE(!mode || !*mode || *mode == '\r') << mode;
    // A pasted record with its own mode keeps it.
    rec_setint(clip, WRAPMODE, 1);
    prop_set_int(list, WRAPMODE, 1);
    change(WIDTH, 80);
    EXPECT_EQ(prop_get_int(list, WRAPMODE), 1);
    text_free(clip);
}

// ---- Sectioned records ----

// A section line of a sectioned record's body.
std::string rule_line(std::initializer_list<std::pair<uint32_t, const char*>> values) {
    HTEXT r = rec_new();
    for (auto [k, v] : values) rec_settext(r, k, v);
    HTEXT a = rec_toattrs(r, REC_BODY);
    std::string line = bytes(a);
    text_free(a);
    text_free(r);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line + "\r\n";
}

class CfgColourRules : public CfgRulesTest {
protected:
    static std::string desc() {
        std::string d;
        for (uint32_t k : {uint32_t(SYNK_USE), uint32_t(SYNK_OP), uint32_t(SYNK_COLSTY), uint32_t(SYNK_COL),
                           uint32_t(SYNK_OPT), uint32_t(SYNK_BOLD), uint32_t(SYNK_UNDER), uint32_t(SYNK_ITALIC),
                           uint32_t(SYNK_GROUP1), uint32_t(SYNK_GROUP2), uint32_t(SYNK_S1), uint32_t(SYNK_S2)})
            d += item(k);
        return d;
    }
};

TEST_F(CfgColourRules, UnusedRuleDisablesItsItemsAndOperatorsPickTheirFields) {
    HTEXT rec = rec_new();
    std::string body = rule_line({{SYNK_USE, "0"}, {SYNK_OP, "653"}, {SYNK_ATR, "0"}}) +
                       rule_line({{SYNK_USE, "1"}, {SYNK_OP, "653"}, {SYNK_ATR, "3"}}) +
                       rule_line({{SYNK_USE, "1"}, {SYNK_OP, "2034"}, {SYNK_ATR, "0"}});
    rec_setbody(rec, body.c_str());
    ASSERT_TRUE(open(CFGKIND_COLOR, rec, desc()));
    text_free(rec);
    const uint32_t seven[] = {SYNK_OP, SYNK_COLSTY, SYNK_OPT, SYNK_COL, SYNK_BOLD, SYNK_UNDER, SYNK_ITALIC};
    to_group(0);
    for (uint32_t k : seven) EXPECT_EQ(able_of(list, k), 0) << "unused rule " << k;
    for (uint32_t k : {SYNK_GROUP1, SYNK_GROUP2, SYNK_S1, SYNK_S2}) EXPECT_EQ(able_of(list, k), 0) << k;
    to_group(1);
    for (uint32_t k : seven) EXPECT_EQ(able_of(list, k), 1) << "used rule " << k;
    // The record callback split ATR into the decoration fields.
    EXPECT_EQ(prop_get_int(list, SYNK_BOLD), 1);
    EXPECT_EQ(prop_get_int(list, SYNK_UNDER), 1);
    to_group(2);
    EXPECT_EQ(able_of(list, SYNK_S1), 0);

    // The operator of the second rule decides its group and string fields.
    struct CASE {
        int32_t op;
        int group1, group2, s1, s2;
    };
    const CASE cases[] = {
        {653, 1, 0, 1, 0},      {1096859885, 1, 0, 1, 0}, {90934493, 1, 1, 1, 1}, {2525956, 0, 0, 1, 1},
        {70165, 0, 0, 1, 1},    {2034, 0, 0, 0, 0},       {27876, 0, 0, 0, 0},    {1157325524, 0, 0, 0, 0},
        {12345, 0, 0, 1, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.op);
        change(SYNK_OP, c.op, 1);
        to_group(1);
        EXPECT_EQ(able_of(list, SYNK_GROUP1), c.group1);
        EXPECT_EQ(able_of(list, SYNK_GROUP2), c.group2);
        EXPECT_EQ(able_of(list, SYNK_S1), c.s1);
        EXPECT_EQ(able_of(list, SYNK_S2), c.s2);
        // The other rules keep theirs.
        to_group(2);
        EXPECT_EQ(able_of(list, SYNK_S1), 0);
    }
    // Turning the first rule on enables its items.
    change(SYNK_USE, 1, 0);
    to_group(0);
    for (uint32_t k : {SYNK_OP, SYNK_COLSTY, SYNK_COL, SYNK_S1}) EXPECT_EQ(able_of(list, k), 1) << k;
}

TEST_F(CfgColourRules, RoleShowsItsColourAndNewSectionStartsInUse) {
    auto* bound = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    for (size_t i = 0; i < sizeof bound->colors / sizeof bound->colors[0]; i++) bound->colors[i] = 0x102030u + uint32_t(i);
    HTEXT rec = rec_new();
    std::string body = rule_line({{SYNK_USE, "1"}, {SYNK_OP, "653"}, {SYNK_COL, "255"}, {SYNK_ATR, "4"}});
    rec_setbody(rec, body.c_str());
    ASSERT_TRUE(open(CFGKIND_COLOR, rec, desc()));
    tobj_setptr(set, CFGSET_VIEW, bound);  // the view the set was opened for
    text_free(rec);
    EXPECT_EQ(able_of(list, SYNK_COL), 1);
    uint8_t deco = 0;
    const uint32_t colour = syn_role_colour(bound, COLSTY_STRING, &deco);
    ASSERT_NE(colour, 0u);
    change(SYNK_COLSTY, int32_t(COLSTY_STRING));
    EXPECT_EQ(uint32_t(prop_get_int(list, SYNK_COL)), colour);
    EXPECT_EQ(prop_get_int(list, SYNK_BOLD), deco & 1);
    EXPECT_EQ(prop_get_int(list, SYNK_UNDER), (deco >> 1) & 1);
    EXPECT_EQ(prop_get_int(list, SYNK_ITALIC), 0);
    for (uint32_t k : {SYNK_COL, SYNK_BOLD, SYNK_UNDER, SYNK_ITALIC}) EXPECT_EQ(able_of(list, k), 0) << k;
    EXPECT_EQ(able_of(list, SYNK_OP), 1);
    // Back to no role: the colour and decoration are the rule's own again.
    change(SYNK_COLSTY, 0);
    for (uint32_t k : {SYNK_COL, SYNK_BOLD, SYNK_UNDER, SYNK_ITALIC}) EXPECT_EQ(able_of(list, k), 1) << k;

    // A new section starts in use.
    change(SYNK_USE, 0);
    caret_to(SYNK_OP);
    prop_post_cmd(list, CFGR_NEWRECORD);
    pf::headless()->pump();
    EXPECT_EQ(prop_get_int(list, SYNK_USE), 1);
    tobj_setptr(set, CFGSET_VIEW, nullptr);
    mem_free(bound);
}

TEST_F(CfgRulesTest, SortingRulesEnableByUseAndMode) {
    constexpr uint32_t USE = 27905, MODE = 626117, FIND = 10515896, BOX = 16944;
    HTEXT rec = rec_new();
    std::string body;
    for (auto [use, mode] : {std::pair<const char*, const char*>{"0", "0"}, {"1", "0"}, {"1", "5"}})
        body += rule_line({{USE, use}, {MODE, mode}});
    rec_setbody(rec, body.c_str());
    ASSERT_TRUE(open(CFGKIND_SORT, rec, item(USE) + item(FIND) + item(MODE) + item(BOX)));
    text_free(rec);
    struct CASE {
        int find, mode, box;
    };
    const CASE groups[] = {{0, 0, 0}, {1, 1, 1}, {1, 1, 0}};
    for (int g = 0; g < 3; g++) {
        SCOPED_TRACE(g);
        to_group(g);
        EXPECT_EQ(able_of(list, FIND), groups[g].find);
        EXPECT_EQ(able_of(list, MODE), groups[g].mode);
        EXPECT_EQ(able_of(list, BOX), groups[g].box);
    }
    change(MODE, 0, 2);
    to_group(2);
    EXPECT_EQ(able_of(list, BOX), 1);
    change(USE, 0, 2);
    to_group(2);
    EXPECT_EQ(able_of(list, FIND), 0);
    EXPECT_EQ(able_of(list, BOX), 0);
    to_group(1);
    EXPECT_EQ(able_of(list, BOX), 1);
}

TEST_F(CfgRulesTest, ParagraphOutlineColourFollowsItsLevelsMode) {
    constexpr uint32_t MODE = 27733564, OUTLINE = 207172540;
    std::string desc;
    for (uint32_t k = 0; k < 6; k++) desc += item(MODE + k) + item(OUTLINE + k);
    HTEXT rec = rec_new();
    rec_setint(rec, MODE + 5, 4);
    ASSERT_TRUE(open(CFGKIND_PARA, rec, desc));
    text_free(rec);
    for (uint32_t k = 0; k < 5; k++) EXPECT_EQ(able_of(list, OUTLINE + k), 0) << k;
    EXPECT_EQ(able_of(list, OUTLINE + 5), 1);
    // Level 3: mode 5 has the outline bit, mode 1 has not.
    change(MODE + 2, 5);
    EXPECT_EQ(able_of(list, OUTLINE + 2), 1);
    EXPECT_EQ(able_of(list, OUTLINE + 1), 0);
    change(MODE + 2, 1);
    EXPECT_EQ(able_of(list, OUTLINE + 2), 0);
    EXPECT_EQ(able_of(list, OUTLINE + 5), 1);
    // A resize arms the preview timer too and leaves the size to the view.
    pf::headless()->advance(CFGR_TIMER_MS + 20);
    ASSERT_FALSE(timer_on(list->hwnd, CFGR_TIMER));
    EXPECT_EQ(cfg_para_dlg_proc(list->hwnd, WM_SIZE, 0, 0, set), 0);
    EXPECT_TRUE(timer_on(list->hwnd, CFGR_TIMER));
}

// ---- The filter dialog ----

class CfgFilterTest : public CfgRulesTest {
protected:
    static HWND filter_dialog() { return dlg_modal_owner(); }
    static HVIEW field() {
        HWND d = dlg_modal_owner();
        HWND p = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
        HWND f = p ? GetDlgItem(p, ID_FIELD_FIRST) : nullptr;
        return f ? f->view : nullptr;
    }
    // The field's text changed: the editing view tells its parent.
    static void edited() {
        if (HVIEW f = field()) vcmd_send_event(f, VEV_TEXT_CHANGED, 0);
    }
    // The item lines the list shows.
    std::set<std::string> shown() {
        while (layout_extend(list, 0) > 0) {
        }
        std::set<std::string> out;
        const std::string s = bytes(list->text);
        for (int64_t n = 1;; n++) {
            const DISPLINE* r = view_line(list, n, 0);
            if (!r) break;
            if (!view_line_visible(list, r) || size_t(r->pos) >= s.size()) continue;
            const size_t at = size_t(r->pos), tab = s.find('\t', at);
            const size_t e = s.find('\t', tab + 1);
            out.insert(s.substr(tab + 1, e - tab - 1));
        }
        return out;
    }
    std::string filter() {
        HTEXT f = vcmd_filter(list);
        return f ? bytes(f) : "<none>";
    }
};

TEST_F(CfgFilterTest, TypingNarrowsAtOnceAndClearingShowsAll) {
    const std::set<std::string> all = {"APPLE", "APRIL", "BANANA", "CHERRY"};
    std::string desc;
    for (const std::string& k : all) desc += k + "\tL\tint\r\n";
    HTEXT rec = rec_new();
    ASSERT_TRUE(open(0, rec, desc));
    text_free(rec);
    ASSERT_EQ(shown(), all);
    RECT lr{};
    GetWindowRect(list->hwnd, &lr);
    std::string title, buttons;
    RECT dr{};
    std::vector<std::set<std::string>> seen;
    pf::headless()->modalStep([&] {
        HWND d = filter_dialog();
        ASSERT_TRUE(d);
        GetWindowRect(d, &dr);
        for (const pf::WindowRecord& w : pf::headless()->windows())
            if (w.window == d->nswindow) title = w.title;
        HWND row = GetDlgItem(GetDlgItem(d, ID_TEXTPANE), DLG_ID_OKROW);
        buttons = row && row->view ? bytes(row->view->text) : "<none>";
    });
    type_keys("ap");
    pf::headless()->modalStep([] { edited(); });
    pf::headless()->modalStep([&] { seen.push_back(shown()); });
    pf::headless()->modalStep([] {
        text_clear(field()->text);
        edited();
    });
    pf::headless()->modalStep([&] { seen.push_back(shown()); });
    type_keys("an");
    pf::headless()->modalStep([] { edited(); });
    pf::headless()->modalStep([&] { seen.push_back(shown()); });
    pf::headless()->modalStep([] { pf::headless()->key("Return"); }, 20);
    EXPECT_EQ(cfg_filter_dialog(dialog), 1);
    EXPECT_EQ(title, "\xE7\xB5\x9E\xE3\x82\x8A\xE8\xBE\xBC\xE3\x81\xBF");  // 絞り込み
    EXPECT_EQ(buttons, "OK(b)\tOK\nINDEX\t" + sj("索引") + "(&I)>>\n");
    // Its bottom half a line above the list, at its own left.
    EXPECT_EQ(dr.bottom, lr.top - view_line_height(list) / 2);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::set<std::string>{"APPLE", "APRIL"}));
    EXPECT_EQ(seen[1], all);
    EXPECT_EQ(seen[2], (std::set<std::string>{"BANANA"}));
    // OK keeps the filter, and the list has the focus.
    EXPECT_EQ(filter(), "an");
    EXPECT_EQ(shown(), (std::set<std::string>{"BANANA"}));
    EXPECT_EQ(GetFocus(), list->hwnd);

    // The next dialog starts on the list's condition; closing it removes the filter.
    std::string start;
    pf::headless()->modalStep([&] { start = bytes(field()->text); });
    pf::headless()->modalStep([] { pf::headless()->key("Escape"); }, 20);
    EXPECT_EQ(cfg_filter_dialog(dialog), 0);
    EXPECT_EQ(start, "an");
    EXPECT_EQ(filter(), "<none>");
    EXPECT_EQ(shown(), all);

    // INDEX ends it with its id; with no choice from the index the typed filter stays.
    type_keys("ch");
    pf::headless()->modalStep([] { edited(); });
    pf::headless()->modalStep([] {
        HWND row = GetDlgItem(GetDlgItem(dlg_modal_owner(), ID_TEXTPANE), DLG_ID_OKROW);
        SendMessage(row, WM_VIEWOP, LIST_OP_PICK, int64_t(CFGR_INDEX));
    }, 20);
    EXPECT_EQ(cfg_filter_dialog(dialog), int64_t(CFGR_INDEX));
    EXPECT_EQ(filter(), "ch");
    EXPECT_EQ(GetFocus(), list->hwnd);

    // A window without a property list has no filter.
    EXPECT_EQ(cfg_filter_dialog(frame()), 0);
}

// ---- The name dialog ----

TEST_F(CfgRulesTest, NameBeginningWithAPeriodIsRefusedAndAskedAgain) {
    std::vector<std::string> boxes;
    msgbox_capture(&boxes);
    HTEXT rec = rec_new();
    rec_sethdrtext(rec, REC_HDR_SUBJECT, "old");
    auto field = [] {
        HWND p = GetDlgItem(dlg_modal_owner(), ID_TEXTPANE);
        HWND f = p ? GetDlgItem(p, ID_FIELD_FIRST) : nullptr;
        return f ? f->view : nullptr;
    };
    std::vector<std::string> shown;
    auto answer = [&](const char* name) {
        pf::headless()->modalStep([&, name] {
            HVIEW f = field();
            ASSERT_TRUE(f);
            shown.push_back(bytes(f->text));
            text_clear(f->text);
            text_addtext(f->text, name);
        });
        pf::headless()->modalStep([] { pf::headless()->key("Return"); }, 20);
    };
    answer(".x");
    answer("new");
    EXPECT_EQ(cfg_name_dialog(rec), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"old", ".x"}));  // asked again on what was refused
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], sj("ピリオドで始まる名前は指定できないので、変更してください。"));
    EXPECT_EQ(header(rec, REC_HDR_SUBJECT), "new");

    // Cancelled: the name stays.
    pf::headless()->modalStep([&] { text_addtext(field()->text, "x"); });
    pf::headless()->modalStep([] { pf::headless()->key("Escape"); }, 20);
    EXPECT_EQ(cfg_name_dialog(rec), 0);
    EXPECT_EQ(header(rec, REC_HDR_SUBJECT), "new");
    EXPECT_EQ(boxes.size(), 1u);
    text_free(rec);
}

// ---- Parts of the settings dialogs ----

TEST_F(CfgRulesTest, BackgroundFixTakesOnlyWhite) {
    struct CASE {
        const char* value;  // null: no background setting
        const char* after;
        int reloads;
    };
    const CASE cases[] = {
        {"16777215", "16316664", 1},
        {"16316664", "16316664", 0},
        {"0", "0", 0},
        {nullptr, nullptr, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "none");
        HVIEW v = views.add(dpane, 30201);
        v->dispset = rec_new();
        if (c.value) rec_settext(v->dispset, CFGR_BACKGROUND, c.value);
        view_reload_clear();
        cfg_dialog_bg_fix(v);
        const char* got = rec_gettext(v->dispset, CFGR_BACKGROUND);
        if (c.after) {
            ASSERT_TRUE(got);
            EXPECT_EQ(std::string(got, std::strcspn(got, "\r\n")), c.after);
        } else {
            EXPECT_FALSE(got);
        }
        EXPECT_EQ(view_reload_count(v), c.reloads);
        text_free(v->dispset);
        v->dispset = nullptr;
    }
    cfg_dialog_bg_fix(nullptr);
}

TEST_F(CfgRulesTest, ListMenuLinesForFileViewAndPrint) {
    const std::string lines =
        sj("--\nLAP\t項目メニュー(&X)...\t「項目設定の共通化」を実行すると、カーソル項目の内容を全設定に適用します。\n"
           "OP\tクリア...\t「見出しスタイル」などの指定項目をクリアします。\n");
    // The oracle writes CR LF; menu lines end in LF.
    std::string golden;
    for (char c : lines)
        if (c != '\r') golden += c;
    struct CASE {
        uint32_t kind;
        const char* menu;
        std::string after;
    };
    const CASE cases[] = {
        {CFGKIND_FILE, "NEW\tnew\n", "NEW\tnew\n" + golden},
        {CFGKIND_VIEW, "NEW\tnew", "NEW\tnew\n" + golden},
        {CFGKIND_PRINT, "", golden},
        {CFGKIND_COLOR, "NEW\tnew\n", "NEW\tnew\n"},
        {CFGKIND_ENV, "NEW\tnew\n", "NEW\tnew\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        HTEXT s = cfg_set_open(c.kind);
        HTEXT menu = text_newstr(c.menu);
        cfg_list_menu_extra(menu, s);
        EXPECT_EQ(bytes(menu), c.after);
        text_free(menu);
        text_free(s);
    }
}

}  // namespace
