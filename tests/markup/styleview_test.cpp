// View display settings: measures, fixed answers, the text-type fallback, the view's copy
// of its view style, choosing a view style, and the factory values of a view-style record.
#include <algorithm>
#include <string>
#include <vector>

#include "host/gdi.h"
#include "base/id.h"
#include "host/winmsg.h"
#include "settings/cfgtheme.h"
#include "settings/stylefixture.h"

using namespace styletest;

namespace {

class StyleViewTest : public StyleTest {};

TEST_F(StyleViewTest, MeasuresInTenths) {
    HVIEW v = view();
    struct CASE {
        const char* s;
        int32_t charwidth, lineheight;
        bool withview;
        int32_t tenths;
    };
    const CASE cases[] = {
        {"12", 8, 18, true, 120},       {".5", 8, 18, true, 5},         {"-.5", 8, 18, true, -5},
        {"1.5 L", 8, 18, true, 15},     {"2l", 8, 18, true, 360},       {"0.5L", 8, 20, true, 100},
        {"-1.25C", 8, 20, true, -100},  {"1.234", 8, 18, true, 12},     {"3", 8, 18, true, 30},
        {"2L", 8, 18, false, 20},       {"abc", 8, 18, true, 0},        {"", 8, 18, true, 0},
        {"1.", 8, 18, true, 10},        {"0.05c", 10, 18, true, 5},
        {"99999999999999999999L", 8, 1000, true, INT32_MAX},
        {"-99999999999999999999L", 8, 1000, true, INT32_MIN},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.s);
        v->halfwidth = c.charwidth;
        v->lineheight = c.lineheight;
        EXPECT_EQ(style_parse_measure(c.s, c.withview ? v : nullptr), c.tenths);
    }
    EXPECT_EQ(style_parse_measure(nullptr, v), 0);
}

TEST_F(StyleViewTest, FixedAnswersOfPlainAndSpecialViews) {
    auto sevens = [](HTEXT r) {
        for (uint32_t k : {27211000u, 540909u, 770262u, 770592u, 27739622u, 207155279u, 1211340280u}) rec_setint(r, k, 7);
    };
    add(CFGKIND_VIEW, "標準", sevens, true);
    replace(CFGKIND_VIEW, style_view_control_id, "control", sevens);  // what special views read
    HVIEW plain = view(typed_text({}));
    plain->plainmode = 1;
    HVIEW dash = view(typed_text({}));
    dash->role = '-';
    HVIEW listlike = view(typed_text({}));
    listlike->kind = 22087196;  // a menu, not a CR line
    HVIEW sys = view(typed_text({}));
    sys->kind = 912440;
    HVIEW doc = view(typed_text({}));
    struct CASE {
        HVIEW v;
        uint32_t key;
        int32_t value;
    };
    const CASE cases[] = {
        {plain, 27211000, 4},  {plain, 540909, 1},     {plain, 770262, 0}, {plain, 1211340280, 2},
        {plain, 770592, 7},    {doc, 27211000, 7},     {doc, 770262, 7},   {dash, 770262, 0},
        {dash, 770592, 0},     {dash, 27211000, 7},    {listlike, 770592, 0}, {listlike, 770262, 7},
        {sys, 27739622, 0},    {sys, 207155279, int32_t(GetSysColor(4))},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(style_view_int(c.v, c.key), c.value);
    }
    // A role code CR keeps the record's answer in a view of any kind.
    listlike->role = 13;
    EXPECT_EQ(style_view_int(listlike, 770592), 7);
}

TEST_F(StyleViewTest, TypeFallbackInEditorViewsOnly) {
    add(CFGKIND_VIEW, "標準", [](HTEXT r) { rec_setint(r, 25958, 2); }, true);
    auto typed = [&] {
        return typed_text([](HTEXT r) {
            rec_setint(r, 25958, 9);
            rec_setint(r, 87622753, 13);
            rec_settext(r, 5414060, "*");
        });
    };
    HVIEW editor = view(typed());
    HVIEW cr = view(typed());
    cr->role = 13;
    HVIEW dot = view(typed());
    dot->role = '.';
    HVIEW special = view(typed());
    special->kind = 613533;
    // The view style's own value wins; a key it lacks comes from the type, in editor views.
    EXPECT_EQ(style_view_type_int(editor, 25958), 2);
    EXPECT_EQ(style_view_type_int(editor, 87622753), 13);
    EXPECT_EQ(style_view_type_int(cr, 87622753), 0);
    EXPECT_EQ(style_view_type_int(dot, 87622753), 0);
    EXPECT_EQ(style_view_type_int(special, 87622753), 0);
    EXPECT_EQ(std::string(style_view_type_str(editor, 5414060), 1), "*");
    EXPECT_EQ(style_view_type_str(cr, 5414060), nullptr);
    // A view style without the tab width reads 0.
    EXPECT_EQ(style_view_int(editor, 39056984), 0);
    // A fixed answer counts as the view style's.
    editor->plainmode = 1;
    EXPECT_EQ(style_view_type_int(editor, 27211000), 4);
}

TEST_F(StyleViewTest, OverrideCacheAndChoice) {
    const RECID standard = add(CFGKIND_VIEW, "標準", [](HTEXT r) { rec_setint(r, 25958, 2); }, true);
    const RECID wide = add(CFGKIND_VIEW, "広い", [](HTEXT r) { rec_setint(r, 25958, 8); });
    HWND frame = top();
    HWND w = child(frame);
    HVIEW v = view(typed_text({}), w);

    // An override is answered and never cached; a reset leaves it in force.
    HTEXT override = text_of_bytes("\r\n");
    rec_setint(override, 25958, 5);
    v->setoverride = override;
    EXPECT_EQ(style_view_int(v, 25958), 5);
    EXPECT_EQ(v->dispset, nullptr);
    style_view_reset(v);
    EXPECT_EQ(style_view_settings(v), override);
    v->setoverride = nullptr;
    text_free(override);

    // The first use caches the view's own copy of its style.
    HTEXT s = style_view_settings(v);
    ASSERT_TRUE(s);
    EXPECT_EQ(idstr(msgid(s)), idstr(standard));
    EXPECT_EQ(style_view_settings(v), s);
    rec_setint(s, 25958, 3);  // only this view's copy
    EXPECT_EQ(style_view_int(v, 25958), 3);
    style_view_reload(v);
    EXPECT_EQ(style_view_int(v, 25958), 2);

    // Flag 1 records the choice and loads nothing; the next use loads the chosen style.
    EXPECT_EQ(style_view_setx(v, &wide, STYLEVIEW_RECORDONLY), 1);
    EXPECT_EQ(v->dispset, nullptr);
    EXPECT_EQ(log().count(WM_VIEWOP, w), 0);
    EXPECT_EQ(style_view_int(v, 25958), 8);
    EXPECT_EQ(view_reload_count(v), 0);

    // Without flags the view is told, re-applied, and told again.
    style_view_set(v, &standard);
    pf::headless()->pump();
    std::vector<std::pair<uint64_t, int64_t>> ops;
    for (const auto& r : log().all)
        if (r.w == w && r.msg == WM_VIEWOP) ops.emplace_back(r.wp, r.lp);
    const std::vector<std::pair<uint64_t, int64_t>> expect = {
        {1345636211, 21389}, {1345636211, 766640}, {1038299, 238808}};  // the post comes last
    EXPECT_EQ(ops, expect);
    EXPECT_EQ(view_reload_count(v), 1);
    EXPECT_EQ(style_view_int(v, 25958), 2);
    EXPECT_EQ(style_view_setx(nullptr, &wide, STYLEVIEW_QUIET), 2);
    EXPECT_EQ(style_view_setx(nullptr, &wide, 0), 0);

    // The dialogs are cancelled: nothing changes.
    EXPECT_EQ(style_view_dialog(v), 0);
    EXPECT_EQ(style_view_list_dialog(v, 0), 0);
    EXPECT_EQ(view_reload_count(v), 1);

    // The filer's reset keeps a copy of the name.
    HTEXT name = text_of_bytes("item");
    style_view_reset_keep(v, name);
    text_free(name);
    EXPECT_EQ(v->dispset, nullptr);
    ASSERT_TRUE(v->keptname);
    EXPECT_EQ(bytes(v->keptname), "item");
}

TEST_F(StyleViewTest, BuiltInStylesOfSpecialAndFormViews) {
    const RECID standard = add(CFGKIND_VIEW, "標準", [](HTEXT r) { rec_setint(r, 25958, 2); }, true);
    HTEXT control = text_of_bytes("\r\n");
    style_view_control(control);
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    rec_delete(control, 388670567);  // the cached copy marks itself
    ASSERT_TRUE(cfg_set_add_record(set, control));
    text_free(set);
    text_free(control);

    HVIEW special = view(typed_text({}));
    special->kind = 613533;
    HVIEW form = view(typed_text({}));
    form->formkind = 890575;
    EXPECT_EQ(idstr(msgid(style_view_settings(special))), idstr(style_view_control_id));
    EXPECT_EQ(style_view_int(special, 388670567), 1);
    EXPECT_EQ(style_view_int(special, 25958), 4);
    // The factory set has no form style: the standard record stands in.
    EXPECT_EQ(idstr(msgid(style_view_settings(form))), idstr(standard));
    // Each view has its own copy.
    rec_setint(style_view_settings(special), 25958, 1);
    HVIEW other = view(typed_text({}));
    other->kind = 613533;
    EXPECT_EQ(style_view_int(other, 25958), 4);
}

TEST_F(StyleViewTest, FactoryValues) {
    HTEXT theme = text_of_bytes("\r\n");
    cfg_theme_colors(theme, 0);
    HTEXT rec = text_of_bytes("\r\n");
    style_view_defaults(rec);
    // Every theme colour is there, except the two the view style replaces.
    int colours = 0;
    for (const std::string& line : [&] {
             std::vector<std::string> v;
             std::string s = bytes(theme);
             for (size_t a = 2, e; a < s.size(); a = e + 2) v.push_back(s.substr(a, (e = s.find("\r\n", a)) - a));
             return v;
         }()) {
        std::string name = line.substr(0, line.find(':'));
        uint32_t key = id_pack(name.c_str());
        if (key == 207165048 || key == 207164387 || key == 207155631 || key == 207155654) continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(rec_getint(rec, key), rec_getint(theme, key));
        colours++;
    }
    EXPECT_GT(colours, 20);
    EXPECT_EQ(rec_getint(rec, 207165048), 0x1987FF);
    EXPECT_EQ(rec_getint(rec, 207164387), int32_t(GetSysColor(5)));
    EXPECT_EQ(rec_getint(rec, 25958), 8);
    EXPECT_EQ(rec_getint(rec, 39056984), 80);
    EXPECT_EQ(rec_getfix10(rec, 10796408), 110);
    EXPECT_EQ(u8(rec_gettext(rec, 299900)).substr(0, strlen("ＭＳ ゴシック")), "ＭＳ ゴシック");
    RECID colors;
    EXPECT_EQ(idstr(*rec_getrecid(rec, 5754798, &colors)), idstr({0x781B7224u, 0x220CD18Eu, 0x827E5E24u, 0x85FE57C2u}));
    EXPECT_EQ(rec_getint(rec, 2636383), 1);                 // heading level 4 flags
    EXPECT_EQ(rec_getint(rec, 5754381), 0xFF0000);
    EXPECT_EQ(rec_getint(rec, 207155654), 0xC8FFFF);
    char* nostart = rec_getdup(rec, 680924140);
    EXPECT_EQ(u8(nostart), "]}):;,.-?!ﾞﾟ｣･~・：；？！゛゜‐’”）〕］｝〉》」』】");
    free(nostart);

    // The control style: its own name and sizes, no heading sizes, the text colours only
    // where the defaults left them missing.
    HTEXT control = text_of_bytes("\r\n");
    style_view_control(control);
    EXPECT_EQ(idstr(msgid(control)), idstr(style_view_control_id));
    EXPECT_EQ(u8(cfg_rec_title(control)).substr(0, strlen("コントロール")), "コントロール");
    EXPECT_EQ(rec_getint(control, 25958), 4);
    EXPECT_EQ(rec_getint(control, 388670567), 1);
    EXPECT_EQ(rec_getfix10(control, 10796408), 90);
    EXPECT_FALSE(rec_has(control, 207155631));
    EXPECT_FALSE(rec_has(control, 388670716));
    EXPECT_EQ(rec_getint(control, 207155647), rec_has(theme, 207155647) ? rec_getint(theme, 207155647) : 0xECAA82);

    // The plain set turns the decorations off; the colour-only heading defaults write two keys.
    style_view_plain(rec);
    EXPECT_EQ(rec_getint(rec, 770262), 0);
    EXPECT_TRUE(rec_has(rec, 31228614));
    HTEXT two = text_of_bytes("\r\n");
    style_head_defaults(two, 1);
    std::string lines = bytes(two);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3);  // the empty header line and two fields
    EXPECT_EQ(rec_getint(two, 207155631), 0xFFE6E6);
    EXPECT_FALSE(rec_has(two, 10796428));
    text_free(two);
    text_free(control);
    text_free(rec);
    text_free(theme);
}

}  // namespace
