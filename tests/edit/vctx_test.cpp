// The function-key bar, command specifications and the clipped line range.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/keydown.h"
#include "edit/sel.h"
#include "edit/vctx.h"
#include "frame/keytab.h"
#include "host/focus.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfgset.h"
#include "tests/edit/cmdfixture.h"
#include "tests/settings/stylefixture.h"
#include "view/viewapply.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/proplist.h"
#include "ui/tip.h"
#include "ui/menu.h"
#include "view/menu.h"
#include "view/viewmouse.h"
#include "view/dizaro.h"
#include "view/keymap.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"

namespace {

struct Sent {
    uint32_t msg;
    uint64_t wp;
    int64_t lp;
    std::string str;
    bool operator==(const Sent& o) const { return msg == o.msg && wp == o.wp && lp == o.lp && str == o.str; }
};

int64_t catch_runs(HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) {
    if (msg != WM_RUNCMD_VAL && msg != WM_RUNCMD_STR && msg != WM_DOCOMMAND) return 0;
    auto* out = static_cast<std::vector<Sent>*>(data);
    Sent s{msg, wp, msg == WM_RUNCMD_STR ? 0 : lp, {}};
    if (msg == WM_RUNCMD_STR) s.str = reinterpret_cast<const char*>(lp);
    out->push_back(s);
    return 0;
}

class CtxTest : public edittest::CommandTest {
protected:
    std::vector<Sent> sent;
    HVIEW bar(const std::string& keylines) {
        HVIEW v = doc("");
        KEYSTATE* ks = view_keymap(v);
        EXPECT_NE(ks, nullptr);
        if (ks && ks->table) {
            text_gotoend(ks->table);
            text_addbytes(ks->table, keylines.data(), int64_t(keylines.size()));
        }
        return v;
    }
    static std::string text(HVIEW v) { return std::string(text_cstr(v->text), size_t(text_len(v->text))); }
};

const char kKeys[] =
    "{FKEY}\tOpen \"Save as\" \"\" Find\n"
    "+{FKEY}\tS1 S2\n"
    "^{FKEY}\t  C1\n"
    "+^{FKEY}\tSC1\n";

TEST_F(CtxTest, ModifiersChooseTheKeySet) {
    struct Case {
        uint32_t mods;
        const char* first;  // F1's line
    } cases[] = {
        {0, "F1\tOpen\n"},
        {pf::kShift, "F1\tS1\n"},
        {pf::kControl, "F1\tC1\n"},  // leading blanks skipped
        {pf::kOption, "F1\tC1\n"},   // Option counts as Control
        {pf::kShift | pf::kOption, "F1\tSC1\n"},
        {pf::kShift | pf::kControl, "F1\tSC1\n"},
    };
    for (const Case& c : cases) {
        HVIEW v = bar(kKeys);
        mac_set_key_state(c.mods, 0);
        vcmd_fkey_bar(v, 0);
        if (c.mods == 0) {
            // Set 0 is already shown: nothing happens without force.
            EXPECT_EQ(text(v), "");
            vcmd_fkey_bar(v, 1);
        }
        EXPECT_EQ(text(v).substr(0, std::string(c.first).size()), c.first) << c.mods;
    }
}

TEST_F(CtxTest, ListFormWithQuotedAndEmptyLabels) {
    HVIEW v = bar(kKeys);
    vcmd_fkey_bar(v, 1);
    EXPECT_EQ(text(v),
              "F1\tOpen\nF2\tSave as\nF3\t\nF4\tFind\n--\nF5\t\nF6\t\nF7\t\nF8\t\n--\n"
              "F9\t\nF10\t\nF11\t\nF12\t\n");
    // Fifteen keys: separators after 5 and 10.
    v->fkeystate = 4;
    vcmd_fkey_bar(v, 1);
    std::string t = text(v);
    EXPECT_NE(t.find("F5\t\n--\nF6\t\n"), std::string::npos) << t;
    EXPECT_NE(t.find("F10\t\n--\nF11\t\n"), std::string::npos) << t;
    EXPECT_NE(t.find("F15\t\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("F4\t\n--"), std::string::npos) << t;
    EXPECT_EQ(v->fkeystate, 4);
}

TEST_F(CtxTest, LabelsEdgeForms) {
    struct Case {
        const char* labels;
        const char* want;  // F1 to F3 lines
    } cases[] = {
        {"\"open quote", "F1\topen quote\nF2\t\nF3\t\n"},  // a missing closing quote ends at the end
        {"word\" next", "F1\tword\nF2\tnext\nF3\t\n"},     // a word's trailing quote is dropped
        {"", "F1\t\nF2\t\nF3\t\n"},
    };
    for (const Case& c : cases) {
        HVIEW v = bar(std::string("{FKEY}\t") + c.labels + "\n");
        vcmd_fkey_bar(v, 1);
        EXPECT_EQ(text(v).substr(0, std::string(c.want).size()), c.want) << c.labels;
    }
    // No key-set line: a bar without labels.
    HVIEW v = doc("");
    vcmd_fkey_bar(v, 1);
    EXPECT_EQ(text(v).substr(0, 8), "F1\t\nF2\t\n");
}

TEST_F(CtxTest, OneLineForm) {
    struct Case {
        const char* keys;
        const char* want;
    } cases[] = {
        {"{FKEY}\tOpen Save\n", " Open\t Save"},
        {"{FKEY}\t\"\" Save\n", "\t Save"},
        {"{FKEY}\tOpen \"\" Find\n", " Open\t\t Find"},
        {"", ""},
    };
    for (const Case& c : cases) {
        HVIEW v = bar(c.keys);
        v->fkeyoneline = 1;
        vcmd_fkey_bar(v, 1);
        EXPECT_EQ(text(v), c.want) << c.keys;
    }
}

TEST_F(CtxTest, SpecificationsSendRuns) {
    const uint32_t copy = id_oftext("COPY");
    const uint32_t find = id_oftext("FIND");
    // The menu kind's packed name is MENU: its second name is run.
    ASSERT_EQ(id_oftext("MENU"), 613533u);
    struct Case {
        const char* spec;
        std::vector<Sent> want;
    } cases[] = {
        {".MENU.COPY", {{WM_RUNCMD_VAL, copy, 0, {}}}},
        {".MENU", {{WM_RUNCMD_VAL, 0, 0, {}}}},
        {".OTHER.COPY", {}},
        {"COPY", {{WM_RUNCMD_VAL, copy, 0, {}}}},
        {" NAME=x COPY FIND=12", {{WM_RUNCMD_VAL, copy, 0, {}}, {WM_RUNCMD_VAL, find, 12, {}}}},
        {" FIND=\"a b\" COPY=\"\"", {{WM_RUNCMD_STR, find, 0, "a b"}, {WM_RUNCMD_VAL, copy, 0, {}}}},
        {" FIND=-3 COPY=1x", {{WM_RUNCMD_VAL, find, -3, {}}, {WM_RUNCMD_STR, copy, 0, "1x"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        HVIEW v = doc("");
        view_set_hook(v, catch_runs, &sent);
        sent.clear();
        vcmd_run_spec(v, c.spec);
        EXPECT_EQ(sent, c.want) << c.spec;
    }
    EXPECT_EQ(vcmd_run_spec(nullptr, "COPY"), 0);
}

TEST_F(CtxTest, LineRangeHoldsTheBreakAndClips) {
    HVIEW v = doc("ab\ncd\nef");
    int64_t r[2];
    struct Case {
        int64_t pos, start, end;
    } cases[] = {{0, 0, 3}, {2, 0, 3}, {3, 3, 6}, {7, 6, 8}, {8, 6, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(vcmd_line_range(v, r, c.pos), c.end) << c.pos;
        EXPECT_EQ(r[0], c.start) << c.pos;
        EXPECT_EQ(r[1], c.end) << c.pos;
    }
    EXPECT_EQ(vcmd_line_range(nullptr, r, 0), 0);
}

}  // namespace

namespace {

// The command names of a menu text, "-" for a separator, a title line as it stands.
std::vector<std::string> names(HTEXT m) {
    std::vector<std::string> out;
    std::string s(text_cstr(m), size_t(text_len(m)));
    for (size_t p = 0; p < s.size();) {
        size_t e = s.find('\n', p);
        std::string line = s.substr(p, e == std::string::npos ? std::string::npos : e - p);
        p = e == std::string::npos ? s.size() : e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '-') out.push_back("-");
        else if (line[0] == '.') out.push_back(line);
        else out.push_back(line.substr(0, line.find_first_of("(\t")));
    }
    return out;
}

using Names = std::vector<std::string>;

class CtxMenuTest : public CtxTest {
protected:
    void SetUp() override {
        CtxTest::SetUp();
        pf::headless()->setResources(std::string(VV_SOURCE_DIR) + "/resources");
    }
    // The context menu's command names; {"<null>"} for no menu.
    static Names menu_of(HVIEW v) {
        HTEXT m = vcmd_kind_menu(v);
        if (!m) return {"<null>"};
        Names n = names(m);
        text_free(m);
        return n;
    }
};

const Names kStdCM = {"UNDO", "REDO", "-", "CUT", "COPY", "PASTE", "-", "SELALL", ".\x8C\x9F\x8D\xF5(&S)",
                      "SEARCH", "SCHNXT", "SCHPRE", "RPLACE", ".END", "-", "VIEWS"};

Names with(Names n, std::initializer_list<const char*> more) {
    for (const char* s : more) n.push_back(s);
    return n;
}

Names without(Names n, std::initializer_list<const char*> gone) {
    for (const char* g : gone) std::erase(n, std::string(g));
    return n;
}

TEST_F(CtxMenuTest, BaseMenuByViewKindAndState) {
    struct Case {
        const char* name;
        const char* body;
        std::function<void(HVIEW)> set;
        Names want;
    } cases[] = {
        {"dialog item", "ab", [](HVIEW) {}, {"SELALL", "DIALOG", "PASTE"}},
        {"dialog item with a selection", "ab", [](HVIEW v) { sel_set_range(v, 2, 0); }, {"COPY", "CLEAR", "PASTE"}},
        {"byte item", "ab", [](HVIEW v) { v->ctrlid = int32_t(CTLID_BYTE); }, {"<null>"}},
        {"alpha item", "ab", [](HVIEW v) { v->ctrlid = int32_t(CTLID_ALPHA); }, {"<null>"}},
        {"menu", "ab", [](HVIEW v) { v->kind = int32_t(VIEWKIND_MENU); }, {"<null>"}},
        {"list", "ab", [](HVIEW v) { v->kind = int32_t(VIEWKIND_LIST); }, {"<null>"}},
        {"input view", "ab", [](HVIEW v) { v->inputopts = 4; }, {"CUT", "COPY", "PASTE", "-", "UNDO"}},
        {"input view over a menu kind", "ab",
         [](HVIEW v) { v->inputopts = 1, v->kind = int32_t(VIEWKIND_MENU); }, {"CUT", "COPY", "PASTE", "-", "UNDO"}},
        {"pane view", "ab", [](HVIEW v) { v->paneview = 1; }, kStdCM},
        {"pane view with a selection", "ab", [](HVIEW v) { v->paneview = 1, sel_set_range(v, 2, 0); },
         {"CUT", "COPY", "PASTE", "-", "SEARCH", "RPLACE", "-", "SELALL"}},
        {"print preview", "ab", [](HVIEW v) { v->paneview = 1, v->previewbyte = 1; },
         {"LPEXP", "LPRDU", "LPFUL", "-", "LPUD", "LPLR", "-", "PRINT"}},
        {"filtered", "ab", [](HVIEW v) { v->paneview = 1, v->filtercond = text_newstr("a"), v->filtersaved = 1; },
         with(kStdCM, {"FILTEX", "FILTES"})},
        {"role 13", "ab", [](HVIEW v) { v->paneview = 1, v->role = 13; }, with(kStdCM, {"clear"})},
        {"TeX text", "ab", [](HVIEW v) { v->paneview = 1, v->text->dockind = 5; }, with(kStdCM, {"META"})},
        {"TeX dialog item", "ab", [](HVIEW v) { v->text->dockind = 5; }, {"SELALL", "DIALOG", "PASTE", "META"}},
        // Views that pick whole items lose the selecting and pasting lines.
        {"diary", "ab", [](HVIEW v) { v->paneview = 1, v->kind = int32_t(VIEWKIND_DIARY); },
         with(without(kStdCM, {"SELALL", "PASTE"}), {"SELLU", "DIALOG"})},
        {"diary without line selection", "ab",
         [](HVIEW v) { v->paneview = 1, v->kind = int32_t(VIEWKIND_DIARY), v->nofiltercount = 1; },
         without(kStdCM, {"SELALL", "PASTE"})},
        {"form usage", "ab", [](HVIEW v) { v->paneview = 1, v->hostkind = 890575; },
         with(without(kStdCM, {"SELALL", "PASTE"}), {"SELLU", "DIALOG"})},
        {"property list", "str\tZOOM\tz\t1\n", [](HVIEW v) { v->kind = int32_t(VIEWKIND_PROPLIST); },
         {"COPY", "CLEAR", "PASTE"}},
        // On a link: its own two lines in an editor view, the standard link section in a pane.
        {"link in an editor view", "see http://example.com/ x", [](HVIEW v) { text_setcur(v->text, 8); },
         {"COPYW", "OPENIE", "-", "SELALL", "DIALOG", "PASTE"}},
        {"link in a field", "see http://example.com/ x",
         [](HVIEW v) { text_setcur(v->text, 8), v->kind = int32_t(VIEWKIND_FIELD); }, {"SELALL", "DIALOG", "PASTE"}},
        {"link in a pane view", "see http://example.com/ x", [](HVIEW v) { text_setcur(v->text, 8), v->paneview = 1; },
         [] {
             Names n{"OPEN", "COPY", "OPENIE", "-"};  // the link menu, then the standard one
             n.insert(n.end(), kStdCM.begin(), kStdCM.end());
             return n;
         }()},
    };
    for (const Case& c : cases) {
        HVIEW v = doc(c.body);
        c.set(v);
        EXPECT_EQ(menu_of(v), c.want) << c.name;
    }
}

TEST_F(CtxMenuTest, CaptionsAreTheSystemsOwn) {
    HVIEW v = doc("ab");
    HTEXT m = vcmd_kind_menu(v);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(text_cstr(m), size_t(text_len(m))),
              "SELALL\t\x91\x53\x91\x49\x91\xF0(&A)\nDIALOG\t\x83\x47\x83\x66\x83\x42\x83\x5E\x82\xC5\x8A\x4A\x82\xAD"
              "(&E)\nPASTE\t\x93\x5C\x82\xE8\x95\x74\x82\xAF(&P)\n");
    text_free(m);
    v->paneview = 1;
    v->text->dockind = 5;
    m = vcmd_kind_menu(v);
    ASSERT_NE(m, nullptr);
    std::string s(text_cstr(m), size_t(text_len(m)));
    const std::string meta = "META\tTeX\x90\xEA\x97\x70\x83\x81\x83\x6A\x83\x85\x81\x5B(&B)...\n";
    ASSERT_GE(s.size(), meta.size());
    EXPECT_EQ(s.substr(s.size() - meta.size()), meta);
    text_free(m);
}

TEST_F(CtxMenuTest, ListsShowTheGuideOfTheCaretLine) {
    struct Case {
        const char* body;
        int tips;
    } cases[] = {{"ITEM\tcaption\tthe guide\n", 1}, {"ITEM\tcaption\n", 0}, {"", 0}};
    for (const Case& c : cases) {
        HVIEW v = doc(c.body);
        v->kind = int32_t(VIEWKIND_LIST);
        const int before = tip_printf_calls();
        EXPECT_EQ(vcmd_kind_menu(v), nullptr) << c.body;
        EXPECT_EQ(tip_printf_calls() - before, c.tips) << c.body;
    }
}

TEST_F(CtxMenuTest, StyleItemsOfAPropertyList) {
    // A text-type record whose per-file record holds the item: its scope entries, the last checked.
    HTEXT owner = rec_new();
    HTEXT perfile = rec_new();
    rec_setint(perfile, id_pack("ZOOM"), 3);
    tobj_setint(owner, CFGSET_KIND, CFGKIND_FILE);
    rec_sethtext(owner, PROP_SET_PERFILE, perfile);
    char line[128];
    std::snprintf(line, sizeof line, "str\tZOOM\tz\t1\tprp:%p\n", static_cast<void*>(owner));
    HVIEW v = doc(line);
    v->kind = int32_t(VIEWKIND_PROPLIST);
    HTEXT m = vcmd_kind_menu(v);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(names(m), (Names{"COPY", "CLEAR", "PASTE", "-", "CFG1", "CFG4"}));
    EXPECT_EQ(menu_state(m, id_pack("CFG4")) & MS_CHECKED, MS_CHECKED);
    EXPECT_EQ(menu_state(m, id_pack("CFG1")) & MS_CHECKED, 0u);
    text_free(m);
    // A print-layout item that is not per file offers to make it so.
    rec_delete(perfile, id_pack("ZOOM"));
    tobj_setint(owner, CFGSET_KIND, CFGKIND_PRINT);
    m = vcmd_kind_menu(v);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(names(m), (Names{"COPY", "CLEAR", "PASTE", "-", "CFG1", "CFG4"}));
    text_free(m);
    // Another kind adds nothing.
    tobj_setint(owner, CFGSET_KIND, CFGKIND_VIEW);
    EXPECT_EQ(menu_of(v), (Names{"COPY", "CLEAR", "PASTE"}));
    // On a heading line of a list whose items all edit a text type there is no menu.
    tobj_setint(owner, CFGSET_KIND, CFGKIND_FILE);
    tobj_setstr(owner, CFGSET_PATH, "/doc");
    HVIEW h = doc(".Heading\nstr\tZOOM\tz\t1\n");
    h->kind = int32_t(VIEWKIND_PROPLIST);
    h->datarec = text_addref(owner);
    EXPECT_EQ(menu_of(h), (Names{"<null>"}));
    text_setcur(h->text, 10);
    caret_sync(h);
    EXPECT_EQ(menu_of(h), (Names{"COPY", "CLEAR", "PASTE", "-", "CFG1", "CFG4"}));
    text_free(owner);
    text_free(perfile);
}

}  // namespace

namespace {

// The view window pops the menu up on the request and runs the line chosen in it.
TEST_F(CtxMenuTest, TheRequestPopsUpTheMenuAndRunsTheChoice) {
    HVIEW v = doc("abc\ndef\n");
    Names shown;
    pf::headless()->modalStep(
        [&] {
            HWND p = menu_popup_window();
            HWND l = p ? GetDlgItem(p, int(MENU_LIST_ID)) : nullptr;
            if (l && l->view && l->view->text) shown = names(l->view->text);
            menu_end(int64_t(id_pack("SELALL")));
        },
        20);
    PostMessage(v->hwnd, WM_ASYNCNOTIFY, VIEW_CMENU, 0);
    pf::headless()->pump();
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    EXPECT_EQ(shown, (Names{"SELALL", "DIALOG", "PASTE"}));
    ASSERT_NE(sel_mode(v), 0u);
    EXPECT_EQ(sel_start(v), 0);
    EXPECT_EQ(sel_end(v), 8);
    EXPECT_EQ(menu_popup_window(), nullptr);
    // A list shows its line's guide instead.
    HVIEW l = doc("ITEM\tcaption\tguide\n");
    l->kind = int32_t(VIEWKIND_LIST);
    const int tips = tip_printf_calls();
    PostMessage(l->hwnd, WM_ASYNCNOTIFY, VIEW_CMENU, 0);
    pf::headless()->pump();
    EXPECT_EQ(tip_printf_calls() - tips, 1);
    EXPECT_EQ(menu_popup_window(), nullptr);
}

}  // namespace

namespace {

class CtxEmbedTest : public styletest::StyleTest {};

// A text type that is the document's own goes into the view's style choice; any other does not.
// Both are applied again and the view reloaded.
TEST_F(CtxEmbedTest, EmbedSaveStoresOnlyTheDocumentsOwnType) {
    RECID emb;
    cfg_embedded_id(&emb, CFGKIND_FILE);
    HVIEW own = view(typed_text([&](HTEXT r) {
        rec_setmsgid(r, nullptr, &emb);
        rec_setint(r, id_pack("TABW"), 3);
    }));
    HVIEW other = view(typed_text([](HTEXT r) { rec_setint(r, id_pack("TABW"), 5); }));
    const std::string before(text_cstr(other->stylechoice), size_t(text_len(other->stylechoice)));
    view_reload_clear();
    vcmd_style_embed_save(own);
    vcmd_style_embed_save(other);
    const std::string stored(text_cstr(own->stylechoice), size_t(text_len(own->stylechoice)));
    EXPECT_NE(stored.find("TABW"), std::string::npos) << stored;
    EXPECT_EQ(std::string(text_cstr(other->stylechoice), size_t(text_len(other->stylechoice))), before);
    EXPECT_EQ(view_reload_count(own), 1);
    EXPECT_EQ(view_reload_count(other), 1);
    vcmd_style_embed_save(nullptr);
}

}  // namespace
