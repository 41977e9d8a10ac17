// Setting items and categories: the category tables and their order, the filter that writes a
// set's items of one category with their section headings, the pages of the tabbed layout over
// the shipped item definitions, and the list layout in category and menu order.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "tests/base/cfgfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/propcat.h"
#include "ui/proplist.h"
#include "view/dizaro.h"

namespace {

class PropCat : public TempConfigTest {};

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    for (size_t at = 0; at < s.size();) {
        size_t e = s.find('\n', at);
        if (e == std::string::npos) e = s.size();
        std::string l = s.substr(at, e - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
        at = e + 1;
    }
    return out;
}

std::string ptr(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

std::string u8(const char* s) { return cfg_u8(s); }

// A settings set of a kind over the given item lines (the caller keeps the string alive).
struct FakeSet {
    HTEXT set = nullptr;
    std::string items;
    FakeSet(uint32_t kind, std::string lines, const char* title = "S") : items(std::move(lines)) {
        set = cfg_set_open(0);
        tobj_setint(set, CFGSET_KIND, intptr_t(kind));
        tobj_setptr(set, CFGSET_ITEMS, items.c_str());
        tobj_setstr(set, CFGSET_TITLE, title);
    }
    ~FakeSet() { text_free(set); }
    std::string tag() const { return "\tprp:" + ptr(set); }
};

// The lines the filter writes for one category.
std::string filtered(HTEXT set, uint32_t category, int flags) {
    HTEXT list = prop_settings_text();
    HTEXT old = prop_settings_target(list);
    prop_settings_add_category(set, category, flags);
    prop_settings_target(old);
    std::string s = str(list);
    text_free(list);
    return s;
}

TEST_F(PropCat, TablesInTheirOrder) {
    struct Case {
        uint32_t kind, id, expected;
        const char* why;
    } cases[] = {
        {CFGKIND_VIEW, 299900, 198988, "the view style's own rules"},
        {CFGKIND_ENV, 299900, 613533, "the environment's"},
        {CFGKIND_PRINT, 299900, 0, "the print layout has no view-only rules"},
        {CFGKIND_VIEW, 94910736, 207165048, "view-only before the environment-like colour row"},
        {CFGKIND_ENV, 94910736, 5754798, ""},
        {CFGKIND_VIEW, 5754433, 13675986, "view-only"},
        {CFGKIND_PRINT, 13675986, 943213586, "group row"},
        {CFGKIND_VIEW, 159846, 5754798, "group"},
        {CFGKIND_ENV, 159846, 207178002, ""},
        {CFGKIND_VIEW, 1362231136, 1362935224, "any kind, range start"},
        {CFGKIND_COLOR, 1363253503, 1362935224, "any kind, range end"},
        {CFGKIND_COLOR, 1363253504, 0, "past the range"},
        {CFGKIND_COLOR, 2, 0, "colour sets have only the rules for any kind"},
        {CFGKIND_PARA, 207187147, 37849829, ""},
        {CFGKIND_FILE, 2, 300037, "text type"},
        {CFGKIND_FILE, 145, 608483, "range end"},
        {CFGKIND_FILE, 146, 0, ""},
        {CFGKIND_VIEW, 2636200, 608483, ""},
        {CFGKIND_VIEW, 2636209, 608483, ""},
        {CFGKIND_VIEW, 2636210, 0, ""},
        {CFGKIND_VIEW, 73227, 32878661, "counted as the style page by the filter"},
        {CFGKIND_ENV, 1046708427, 20886, ""},
        {CFGKIND_ENV, 1047055721, 1406497523, "last of the window row"},
        {CFGKIND_FILE, 1215134241, 207272066, ""},
        {CFGKIND_VIEW, 1176684369, 928186331, ""},
        {0, 207187080, 37849829, "any kind even without one"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prop_category_of(c.kind, c.id), c.expected) << c.kind << " " << c.id << " " << c.why;
}

TEST_F(PropCat, BasicMappingCountsAMissingBitAsMinusOne) {
    struct Case {
        uint32_t kind, id;
        const char* line;
        uint32_t expected;
    } cases[] = {
        {CFGKIND_ENV, 14461, "check\tKEY\tk", 95297},
        {CFGKIND_VIEW, 14461, "check\tKEY\tk", 0},
        {CFGKIND_ENV, 388671052, "check\tX\tx", 95297},
        {CFGKIND_ENV, 566278333, "check\tX\tx", 15791240},
        {CFGKIND_ENV, 436938, "check\tX\tx\t\tbit:17", 15791240},
        {CFGKIND_ENV, 436938, "check\tX\tx\t\tbit:18", 15791240},
        {CFGKIND_ENV, 436938, "check\tX\tx\t\tbit:16", 0},
        {CFGKIND_ENV, 865230, "check\tX\tx\t\tbit:0", 15791240},
        {CFGKIND_ENV, 865230, "check\tX\tx\t\tbit:7", 15791240},
        {CFGKIND_ENV, 865230, "check\tX\tx", 0},
        {CFGKIND_ENV, 1097703401, "check\tX\tx", 1406497523},
        {CFGKIND_ENV, 1085262, "check\tX\tx\t\tbit:11", 1406497523},
        {CFGKIND_ENV, 1085262, "check\tX\tx", 0},
        {CFGKIND_ENV, 27731018, nullptr, 95297},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prop_category_basic(c.kind, c.id, c.line), c.expected) << c.id << " " << (c.line ? c.line : "");
}

TEST_F(PropCat, FilterMovesItemsAndHeadsTheirSections) {
    char idbuf[16];
    auto n = [&](uint32_t id) { return std::string(id_name(id, idbuf)); };
    // Sections: one whose items go to two categories, one with none of the category, one
    // headed by a deeper heading.
    FakeSet v(CFGKIND_VIEW, ".A\r\n"
                            "rgb\tZZQQ\tunmapped colour\r\n"
                            "check\tZZQR\tunmapped\r\n"
                            "check\t" + n(1211340280) + "\theading bit 8\t\tbit:8\r\n"
                            "check\t" + n(1211340280) + "\theading\r\n"
                            ".B\r\n"
                            "check\t" + n(73227) + "\tstyle\r\n"
                            "..C\r\n"
                            "check\t" + n(1046708427) + "\tfont bit 10\t\tbit:10\r\n"
                            "check\t" + n(1046708427) + "\tfont bit 9\t\tbit:9\r\n"
                            "msg\t\tnot an item\r\n"
                            "text\t\tno ID\r\n"
                            "null\r\n");
    const std::string t = v.tag();
    struct Case {
        uint32_t category;
        int flags;
        std::string expected;
    } cases[] = {
        {5754798, 4, "...A\r\nrgb\tZZQQ\tunmapped colour" + t + "\r\n"},
        // Another bit of the font item is left where the tables put it (nowhere for a view style).
        {0, 4, "...A\r\ncheck\tZZQR\tunmapped" + t + "\r\n...C\r\ncheck\t" + n(1046708427) + "\tfont bit 9\t\tbit:9" + t + "\r\n"},
        {943213586, 4, "...A\r\ncheck\t" + n(1211340280) + "\theading bit 8\t\tbit:8" + t + "\r\n"},
        {13675986, 4, "...A\r\ncheck\t" + n(1211340280) + "\theading" + t + "\r\n"},
        {300037, 4, "...B\r\ncheck\t" + n(73227) + "\tstyle" + t + "\r\n"},
        // The section title of the deeper heading.
        {198988, 4, "...C\r\ncheck\t" + n(1046708427) + "\tfont bit 10\t\tbit:10" + t + "\r\n"},
        {0, 4 | 2, "check\tZZQR\tunmapped" + t + "\r\ncheck\t" + n(1046708427) + "\tfont bit 9\t\tbit:9" + t + "\r\n"},
        {0, 0, ""},
        {608483, 4, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(filtered(v.set, c.category, c.flags), c.expected) << c.category;
    // The basic mapping takes only what the basic table names.
    FakeSet e(CFGKIND_ENV, ".E\r\ncheck\tKEY\tkeys\r\ncheck\tZZQR\tother\r\n");
    EXPECT_EQ(filtered(e.set, 95297, 4 | 8), "...E\r\ncheck\tKEY\tkeys" + e.tag() + "\r\n");
    EXPECT_EQ(filtered(e.set, 0, 4 | 8), "...E\r\ncheck\tZZQR\tother" + e.tag() + "\r\n");
    // A null set and no target write nothing.
    prop_settings_add_category(nullptr, 0, 4);
    prop_settings_add_category(v.set, 0, 4);
}

// The page headings and what stands under each.
std::map<std::string, std::vector<std::string>> pages_of(const std::string& s, std::vector<std::string>* order) {
    std::map<std::string, std::vector<std::string>> pages;
    std::string cur;
    for (const std::string& l : lines(s)) {
        if (l.size() > 2 && l[0] == '.' && l[1] == '.' && l[2] != '.') {
            cur = l.substr(2);
            order->push_back(cur);
            pages[cur];
        } else {
            pages[cur].push_back(l);
        }
    }
    return pages;
}

struct ShippedSets {
    HTEXT view = cfg_set_open(CFGKIND_VIEW), type = cfg_set_open(CFGKIND_FILE), env = cfg_set_open(CFGKIND_ENV);
    ~ShippedSets() {
        text_free(view);
        text_free(type);
        text_free(env);
    }
};

std::string build(HVIEW v, HTEXT style, HTEXT type, HTEXT env, HTEXT extra, int flags) {
    HTEXT list = prop_settings_text();
    HTEXT old = prop_settings_target(list);
    prop_settings_build_pages(v, style, type, env, extra, flags);
    prop_settings_target(old);
    std::string s = str(list);
    text_free(list);
    return s;
}

struct DocView {
    HVIEW v;
    explicit DocView(uint8_t dockind) {
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->text = text_new();
        v->text->dockind = dockind;
    }
    ~DocView() {
        text_free(v->text);
        mem_free(v);
    }
};

TEST_F(PropCat, EveryShippedItemLandsOnAPageWithItsSectionHeading) {
    ShippedSets s;
    ASSERT_TRUE(s.view && s.type && s.env);
    DocView doc(0);
    const std::string all = build(doc.v, s.view, s.type, s.env, nullptr, 4);
    std::vector<std::string> order;
    auto pages = pages_of(all, &order);
    const std::vector<std::string> titles = {"基本(&1)", "フォント(&2)", "スタイル(&3)", "文字スタイル(&4)",
                                             "段落スタイル(&5)", "見出スタイル(&6)", "アウトライン(&7)", "色分け(&8)",
                                             "入力(&9)", "ファイル(&0)", "ウィンドウ(&A)", "インターフェース(&B)"};
    ASSERT_EQ(order.size(), titles.size());
    for (size_t i = 0; i < titles.size(); i++) EXPECT_EQ(order[i], u8(titles[i].c_str()));
    // Where each written line stands: its page and the heading in force there.
    std::map<std::string, std::pair<std::string, std::string>> where;
    for (const std::string& p : order) {
        std::string heading;
        for (const std::string& l : pages[p]) {
            if (l.rfind("...", 0) == 0) heading = l.substr(3);
            else if (!l.empty()) where[l] = {p, heading};
        }
    }
    for (HTEXT set : {s.view, s.type, s.env}) {
        const uint32_t kind = uint32_t(tobj_getint(set, CFGSET_KIND));
        SCOPED_TRACE(std::to_string(kind));
        const std::string tag = "\tprp:" + ptr(set);
        std::string section;
        int items = 0;
        for (const std::string& l : lines(static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS)))) {
            if (!l.empty() && l[0] == '.') {
                section = l.substr(l.find_first_not_of('.'));
                continue;
            }
            const size_t t1 = l.find('\t');
            if (t1 == std::string::npos || l.find('\t', t1 + 1) == std::string::npos) continue;
            const std::string id = l.substr(t1 + 1, l.find('\t', t1 + 1) - t1 - 1);
            if (id.empty() || !id_pack(id.c_str())) continue;
            items++;
            auto it = where.find(l + tag);
            if (it == where.end()) {
                ADD_FAILURE() << "on no page: " << l;
                continue;
            }
            // The steps that take no section headings.
            const uint32_t c = prop_category_of(kind, id_pack(id.c_str()));
            const bool headless = (kind == CFGKIND_FILE && c == 12137) || (kind == CFGKIND_ENV && (c == 31988058 || c == 399648)) ||
                                  (kind == CFGKIND_VIEW && c == 399648);
            if (!headless) EXPECT_EQ(it->second.second, section) << l;
        }
        EXPECT_GT(items, 10);
    }
    // A Markdown document leaves the character and paragraph pages empty; they still exist.
    DocView md(14);
    std::vector<std::string> mdorder;
    auto mdpages = pages_of(build(md.v, s.view, s.type, s.env, nullptr, 4), &mdorder);
    ASSERT_EQ(mdorder.size(), titles.size());
    EXPECT_TRUE(mdpages[u8("文字スタイル(&4)")].empty());
    EXPECT_TRUE(mdpages[u8("段落スタイル(&5)")].empty());
    EXPECT_FALSE(pages[u8("段落スタイル(&5)")].empty());
    EXPECT_FALSE(mdpages[u8("フォント(&2)")].empty());
}

TEST_F(PropCat, PageLayoutAndBasicTables) {
    ShippedSets s;
    DocView doc(0);
    doc.v->pagelayout = 1;
    std::vector<std::string> order;
    auto pages = pages_of(build(doc.v, s.view, s.type, s.env, s.view, 4), &order);
    const std::vector<std::string> titles = {"基本(&1)", "スタイル(&2)", "文字スタイル(&3)", "段落スタイル(&4)",
                                             "見出スタイル(&5)", "アウトライン(&6)"};
    ASSERT_EQ(order.size(), titles.size());
    for (size_t i = 0; i < titles.size(); i++) EXPECT_EQ(order[i], u8(titles[i].c_str()));
    // In page layout the basic page takes the PDF output items only when the view writes PDF.
    char idbuf[16];
    const std::string pdfitem = std::string("check\t") + id_name(300822, idbuf) + "\tpdf";
    FakeSet pe(CFGKIND_ENV, pdfitem + "\r\ncheck\tZZQR\tother\r\n");
    auto basic_page = [&] {
        std::vector<std::string> o;
        return pages_of(build(doc.v, nullptr, nullptr, pe.set, nullptr, 4), &o)[u8("基本(&1)")];
    };
    EXPECT_TRUE(basic_page().empty());
    doc.v->stylechoice = rec_new();
    rec_setint(doc.v->stylechoice, 943219208, int32_t(943218582));
    EXPECT_EQ(basic_page(), std::vector<std::string>{pdfitem + pe.tag()});
    text_free(doc.v->stylechoice);
    doc.v->stylechoice = nullptr;
    // The basic mode: one page of the environment items its table names.
    FakeSet e(CFGKIND_ENV, ".E\r\ncheck\tKEY\tkeys\r\ncheck\tZZQR\tother\r\ncheck\tWINDOW\tw\r\n");
    std::vector<std::string> b;
    auto basic = pages_of(build(doc.v, s.view, s.type, e.set, nullptr, 4 | 8), &b);
    ASSERT_EQ(b, std::vector<std::string>{u8("基本(&1)")});
    EXPECT_EQ(basic[b[0]], (std::vector<std::string>{"...E", "check\tKEY\tkeys" + e.tag()}));
    // Without flag 4 only the headings are written.
    std::vector<std::string> h;
    auto heads = pages_of(build(doc.v, s.view, s.type, s.env, nullptr, 0), &h);
    EXPECT_EQ(h.size(), 6u);
    for (auto& [k, v] : heads) EXPECT_TRUE(v.empty()) << k;
}

TEST_F(PropCat, ListLayoutInCategoryOrder) {
    FakeSet v(CFGKIND_VIEW, ".Font\r\nint\tSIZE\tSize\r\n\r\n", "View");
    HTEXT cur = rec_new();
    rec_sethdrtext(cur, REC_HDR_SUBJECT, "Plain");
    cur->modified = 1;
    rec_sethtext(v.set, PROP_SET_CURRENT, cur);
    HTEXT work = rec_new();
    rec_setint(work, 906572, 0);
    HTEXT list = prop_settings_text();
    prop_settings_add_set(list, v.set, work);
    const std::string t = v.tag();
    const std::string expected = ".View<msgsel>\r\nmsgsel\tview\t" + u8("スタイル(&L)") + t + "\r\nnull\r\n" +
                                 "cmd\ttmp\t" + u8("専用設定へ保存(&T)") + t + "\r\n" +
                                 "cmd\tsaveas\t" + u8("新規作成(&A)...") + t + "\r\n" +
                                 "cmd\trename\t" + u8("名前の変更(&M)...") + t + "\r\n" +
                                 "cmd\tremove\t" + u8("削除(&D)...") + t + "\r\n\r\n" +
                                 "cmd\tlist\t" + u8("一覧表示(&S)>>") + t + "\r\n" +
                                 "cmd\topen\t" + u8("直接編集(&O)>>") + t + "\r\n" +
                                 "cmd\tinit\tView" + u8("スタイルの初期化...") + t + "\r\n" +
                                 "..Font\r\nint\tSIZE\tSize" + t + "\r\n\r\n";
    EXPECT_EQ(str(list), expected);
    EXPECT_EQ(cur->modified, 0u);
    // The environment set: its own selector line, no commands; the paragraph set's list command.
    FakeSet e(CFGKIND_ENV, "int\tA\ta\r\n", "Env");
    FakeSet p(CFGKIND_PARA, "", "Para");
    text_clear(list);
    prop_settings_add_set(list, e.set, work);
    EXPECT_EQ(str(list), ".Env<msgsel>\r\nmsgsel\ttheme\t" + u8("環境設定(共通)") + "\r\nint\tA\ta" + e.tag() + "\r\n");
    text_clear(list);
    prop_settings_add_set(list, p.set, work);
    EXPECT_NE(str(list).find("cmd\tlist\t" + u8("一覧表示(&S)...") + p.tag()), std::string::npos);
    // A set edited in its own dialog gives only its header lines, with the edit command.
    FakeSet c(CFGKIND_COLOR, "int\tA\ta\r\n", "Col");
    tobj_setint(c.set, CFGSET_SECTIONS, 1);
    text_clear(list);
    prop_settings_add_set(list, c.set, work);
    const std::string col = str(list);
    EXPECT_EQ(col.find("cmd\tedit\t" + u8("編集(&E)...") + c.tag() + "\r\n\r\ncmd\ttmp"), col.find("cmd\tedit"));
    EXPECT_EQ(col.find("int\tA"), std::string::npos);
    // With key 595 the copy goes in as it is.
    rec_setint(work, 595, 1);
    text_clear(list);
    prop_settings_add_set(list, v.set, work);
    EXPECT_EQ(str(list), "..Font\r\nint\tSIZE\tSize" + t + "\r\n\r\n");
    text_free(list);
    text_free(work);
    text_free(cur);
}

TEST_F(PropCat, ListLayoutInMenuOrderMergesUnderTheMenuHeadings) {
    FakeSet v(CFGKIND_VIEW, "." + u8("表示") + "\r\n..Font\r\nint\tSIZE\tSize\r\n.Odd\r\nint\tODD\todd\r\n", "View");
    FakeSet e(CFGKIND_ENV, "." + u8("ファイル") + "\r\n..Save\r\ncheck\tBAK\tbackup\r\n." + u8("表示") +
                               "\r\ncheck\tRUL\truler\r\n",
              "Env");
    HTEXT cur = rec_new();
    rec_sethdrtext(cur, REC_HDR_SUBJECT, "Plain");
    rec_sethtext(v.set, PROP_SET_CURRENT, cur);
    HTEXT work = rec_new();
    rec_setint(work, 906572, 1);
    HTEXT list = prop_settings_text();
    prop_settings_build_list(list, work);  // no sets: nothing
    EXPECT_EQ(str(list), "");
    rec_sethtext(work, 33857452, v.set);
    rec_sethtext(work, 33857456, e.set);
    prop_settings_build_list(list, work);
    std::string expected;
    for (const char* h : {"ファイル", "編集", "検索", "表示", "挿入", "アウトライン", "ツール", "ウィンドウ"}) {
        expected += ".." + u8(h) + "\r\n";
        if (std::string(h) == "ファイル") expected += "...Env" + u8("／") + "Save\r\ncheck\tBAK\tbackup" + e.tag() + "\r\n";
        if (std::string(h) == "表示")
            expected += "...View" + u8("／") + "Font" + u8("（") + "Plain" + u8("）") + "\r\nint\tSIZE\tSize" + v.tag() +
                        "\r\ncheck\tRUL\truler" + e.tag() + "\r\n";
    }
    // A section without a menu heading of its text goes to the end, headless.
    expected += "int\tODD\todd" + v.tag() + "\r\n";
    EXPECT_EQ(str(list), expected);
    text_free(list);
    text_free(work);
    text_free(cur);
}

TEST(PropCatText, ListTextMarks) {
    HTEXT t = prop_settings_text();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dockind, 103);
    EXPECT_EQ(t->lineflags[1] & 0x1004, 0x1004);
    EXPECT_EQ(prop_settings_target(t), nullptr);
    EXPECT_EQ(prop_settings_target(nullptr), t);
    text_free(t);
}

}  // namespace
