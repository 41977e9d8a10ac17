// The view-kind predicates as the view window answers them, from the record's kind fields and
// the kind of the text it shows.
#include <gtest/gtest.h>

#include "text/text.h"
#include "view/dizaro.h"
#include "view/viewkind.h"

TEST(ViewKind, PredicatesReadTheKindFields) {
    struct Case {
        const char* what;
        int32_t kind;
        uint32_t hostkind, formkind;
        bool printing;
        int editor, special, form;
    } cases[] = {
        {"document", 0, 0, 0, false, 1, 0, 0},
        {"dialog item", 0, 47601293, 0, false, 0, 0, 0},
        {"menu", 613533, 0, 0, false, 0, 1, 0},
        {"menu printing", 613533, 0, 0, true, 0, 0, 0},
        {"kind 27644236", 27644236, 0, 0, false, 0, 0, 0},
        {"kind 257044003", 257044003, 0, 0, false, 0, 0, 0},
        {"kind 1345636102", 1345636102, 0, 0, false, 1, 0, 0},
        {"kind 238808", 238808, 0, 0, false, 1, 1, 0},
        {"field", 47601293, 0, 0, false, 0, 1, 0},
        {"form 890575", 0, 0, 890575, false, 1, 0, 1},
        {"form 890824", 0, 0, 890824, false, 1, 0, 1},
        {"form 32917302", 0, 0, 32917302, false, 1, 0, 1},
        {"not a form", 0, 0, 890576, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        tagDIZARO v{};
        v.kind = c.kind;
        v.hostkind = c.hostkind;
        v.formkind = c.formkind;
        v.printjob = c.printing;
        EXPECT_EQ(view_is_editor_view(&v), c.editor) << c.what;
        EXPECT_EQ(view_is_special(&v), c.special) << c.what;
        EXPECT_EQ(view_is_form_kind(&v), c.form) << c.what;
    }
}

// Every kind predicate over the kinds the system names: one row per kind, one column per
// predicate.
TEST(ViewKind, ATableOverKinds) {
    struct Case {
        uint32_t kind;
        int field, plain, doc, list, outline, picks;
    } cases[] = {
        {0, 0, 1, 1, 0, 0, 0},
        {238808, 0, 1, 1, 0, 0, 0},
        {309495726, 0, 1, 1, 0, 0, 0},
        {1345636102, 0, 1, 1, 0, 0, 0},
        {47601293, 1, 1, 0, 0, 0, 0},
        {613533, 0, 0, 0, 0, 0, 1},
        {22087196, 0, 0, 0, 1, 0, 1},
        {25958, 0, 0, 0, 1, 0, 1},
        {20600648, 0, 0, 0, 1, 0, 1},
        {5101250, 0, 0, 0, 0, 0, 1},
        {912440, 0, 0, 0, 0, 0, 1},
        {572240, 0, 0, 0, 0, 0, 1},
        {32292632, 0, 0, 0, 0, 0, 1},
        {943213586, 0, 0, 0, 0, 1, 1},
        {15775116, 0, 0, 0, 0, 1, 1},
        {741623592, 0, 0, 0, 0, 1, 1},
        {27644236, 0, 0, 0, 0, 0, 0},
        {1406497523, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        tagDIZARO v{};
        v.kind = int32_t(c.kind);
        EXPECT_EQ(view_is_field_kind(&v), c.field) << c.kind;
        EXPECT_EQ(view_is_plain_kind(&v), c.plain) << c.kind;
        EXPECT_EQ(view_is_doc_kind(&v), c.doc) << c.kind;
        EXPECT_EQ(view_allows_html(&v), c.doc) << c.kind;
        EXPECT_EQ(view_is_list_kind(&v), c.list) << c.kind;
        EXPECT_EQ(view_is_outline_kind(&v), c.outline) << c.kind;
        EXPECT_EQ(view_picks_items(&v), c.picks) << c.kind;
        // Item mode lets clicks into the items of property and outline views only.
        v.itemmode = 1;
        EXPECT_EQ(view_picks_items(&v), c.picks && !c.outline && c.kind != 32292632 ? 1 : 0) << c.kind;
    }
    // Documents hosted as a form or a settings usage pick whole items too.
    for (uint32_t u : {890575u, 4111u, 890824u, 32917302u}) {
        tagDIZARO v{};
        v.hostkind = u;
        EXPECT_EQ(view_picks_items(&v), 1) << u;
        v.hostkind = 0;
        v.formkind = u;
        EXPECT_EQ(view_picks_items(&v), 1) << u;
    }
    for (auto f : {view_is_editor_view, view_is_special, view_is_form_kind, view_is_field_kind, view_picks_items,
                   view_is_plain_kind, view_is_doc_kind, view_is_list_kind, view_is_outline_kind})
        EXPECT_EQ(f(nullptr), 0);
}

TEST(ViewKind, TheTextsKindDecidesSpecialAndMailViews) {
    text_poolinit();
    HTEXT t = text_new();
    tagDIZARO v{};
    v.text = t;
    v.kind = 613533;
    EXPECT_EQ(view_is_special(&v), 1);
    // In a text of text kind 21 only the outline kind 15775116 is special.
    t->dockind = 21;
    EXPECT_EQ(view_is_special(&v), 0);
    v.kind = 15775116;
    EXPECT_EQ(view_is_special(&v), 1);

    v.kind = 0;
    for (int k : {0, 1, 2, 3, 14, 21}) {
        t->dockind = uint8_t(k);
        EXPECT_EQ(view_is_mail_message(&v, 0), k == 1 || k == 2 ? 1 : 0) << k;
        EXPECT_EQ(view_is_mail_message(&v, 1), k == 1 || k == 2 ? 1 : 0) << k;
    }
    v.mailmsg = 1;
    EXPECT_EQ(view_is_mail_message(&v, 0), 1);
    EXPECT_EQ(view_is_mail_message(nullptr, 0), 0);

    v.role = 53;
    EXPECT_EQ(view_is_plain_role53(&v), 0);
    v.options1 = 0x80000000u;
    EXPECT_EQ(view_is_plain_role53(&v), 1);
    text_free(t);
}
