// The function-key bar, command specifications and the clipped line range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/id.h"
#include "base/keytab.h"
#include "edit/keydown.h"
#include "edit/vctx.h"
#include "host/focus.h"
#include "host/winmsg.h"
#include "platform/platform.h"
#include "tests/edit/cmdfixture.h"
#include "text/textadd.h"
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

TEST_F(CtxTest, ContextMenuOfAPlainView) {
    HVIEW v = doc("ab");
    HTEXT m = vcmd_kind_menu(v);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(text_cstr(m), size_t(text_len(m))),
              "SELALL\t\x91\x53\x91\x49\x91\xF0(&A)\nDIALOG\t\x83\x47\x83\x66\x83\x42\x83\x5E\x82\xC5\x8A\x4A\x82\xAD"
              "(&E)\nPASTE\t\x93\x5C\x82\xE8\x95\x74\x82\xAF(&P)\n");
    text_free(m);
    // Byte and alpha dialog items, menus and lists have none.
    for (int32_t id : {int32_t(CTLID_BYTE), int32_t(CTLID_ALPHA)}) {
        v->ctrlid = id;
        EXPECT_EQ(vcmd_kind_menu(v), nullptr) << id;
    }
    v->ctrlid = 0;
    for (int32_t kind : {int32_t(VIEWKIND_MENU), int32_t(VIEWKIND_LIST)}) {
        v->kind = kind;
        EXPECT_EQ(vcmd_kind_menu(v), nullptr) << kind;
    }
    v->kind = 0;
}

}  // namespace
