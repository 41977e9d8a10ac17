// The view-kind predicates as the view window answers them, from the record's kind fields.
#include <gtest/gtest.h>

#include "view/dizaro.h"
#include "view/viewkind.h"

namespace {
int textKind21(HTEXT) { return 21; }
}  // namespace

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
        {"kind 1345636102", 1345636102, 0, 0, false, 0, 0, 0},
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
    for (auto f : {view_is_editor_view, view_is_special, view_is_form_kind}) EXPECT_EQ(f(nullptr), 0);

    // In a text of text kind 21 only the outline kind 15775116 is special.
    tagDIZARO v{};
    v.text = reinterpret_cast<HTEXT>(&v);
    view_set_text_kind_proc(textKind21);
    v.kind = 613533;
    EXPECT_EQ(view_is_special(&v), 0);
    v.kind = 15775116;
    EXPECT_EQ(view_is_special(&v), 1);
    view_set_text_kind_proc(nullptr);
    v.kind = 613533;
    EXPECT_EQ(view_is_special(&v), 1);
}
