// Tag notations: every written form reads back as its kind (the forms the tables share or
// only write are listed as the exceptions they are), and the edge cases of the forms.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/mem.h"
#include "markup/tagnote.h"
#include "markup/tagrec.h"
#include "tests/markup/tagfixture.h"
#include "view/dizaro.h"

using namespace tagtest;

namespace {

class TagNoteTest : public TagTest {};

constexpr uint32_t C(uint32_t k) { return tag_close(k); }

// Every kind some table writes, and the kinds around them.
std::vector<uint32_t> candidate_kinds() {
    std::vector<uint32_t> open = {
        2, 9, 21, 84, 92, 650, 668, 2923, 25104, 2990, 2997, 3032, 3035, 3047, 3053, 3335, 119386, 119396,
        119405, 119658, 120064, 120090, 25382, 25396, 1075041, 1186251, 492180328, 492180329, 492180330,
        30662372, 567903836, 438210, 30136, 3875371, 3897552, 4130, 8018, 26162, 20472686, 20472722,
        20472758, 20474018, 20475350, 20476682, 20482010, 20611286, 20612654, 540170, 540206, 539810,
        19445858, 19436786, 1862, 258038, 2402882, 566086526, 136, 137, 138, 139, 140, 141, 142, 17287,
        935141, 156016, 156017, 156018, 26400, 867121, 438221, 4360, 748826,
    };
    std::vector<uint32_t> all = open;
    for (uint32_t k : open) all.push_back(tag_close(k));
    return all;
}

// What a form reads back as where the tables write one form for several kinds or write a
// form that the recogniser reads differently; 0 kind: no tag.
struct EXCEPTION {
    uint32_t kind;
    uint32_t reads;
    int64_t len;  // -1: the form's length
};
const EXCEPTION* exception_for(const NOTE& n, uint32_t kind) {
    static const EXCEPTION bracket[] = {
        {21, 84, -1},  // "［＃傍線］" is the side line
        {C(21), C(84), -1},
        {1075041, 1862, -1},  // written only
        {C(1075041), 1862, -1},
        {539810, 1862, -1},   {540170, 1862, -1},   {540206, 1862, -1},
        {19436786, 1862, -1}, {19445858, 1862, -1},
        {2402882, 668, 2},    // "《》" is a reading start
        {258038, 0, 0},       // a lone "＼" escapes nothing
        {566086526, 0, 0},    // a lone double quote links nothing
        {650, 0, 0},          // "｜" only before "《"
    };
    static const EXCEPTION jis[] = {
        {C(136), C(2), 4}, {C(137), C(2), 4}, {C(138), C(2), 4},
        {C(139), C(2), 4}, {C(140), C(2), 4}, {C(141), C(2), 4},  // "※＿" closes bold
        {258038, 0, 0},    {566086526, 0, 0},
    };
    static const EXCEPTION ruby[] = {{650, 0, 0}, {2402882, 668, 2}, {566086526, 0, 0}};
    const EXCEPTION* b = bracket;
    size_t count = sizeof bracket / sizeof bracket[0];
    if (n.notation == 854) b = jis, count = sizeof jis / sizeof jis[0];
    else if (!(n.flags & F1)) b = ruby, count = sizeof ruby / sizeof ruby[0];
    for (size_t i = 0; i < count; i++)
        if (b[i].kind == kind) return &b[i];
    return nullptr;
}

TEST_F(TagNoteTest, EveryFormReadsBackAsItsKind) {
    std::vector<NOTE> all = notations();
    all.push_back({"rules", 0, F11});
    int checked = 0;
    for (const NOTE& n : all) {
        // A text of the notation; the rules note defines bold as "<<" and ">>".
        auto make = [&](const std::string& bytes) {
            HTEXT t = text(bytes, n, 21);
            if (n.flags & F11) {
                t->style->rules[0] = STYLERULE{TAG_BOLD, C(TAG_BOLD), nullptr, strdup("<<"), strdup(">>"), 2, 2, 0};
                t->style->nrules = 1;
            }
            return t;
        };
        HTEXT probe = make("");
        for (uint32_t k : candidate_kinds()) {
            const char* f = tag_notation(probe->style, k);
            if (!f) continue;
            std::string form = f;
            SCOPED_TRACE(std::string(n.name) + " kind " + std::to_string(k) + " form " + form);
            HTEXT t = make(form + " x");
            int64_t len = -1;
            uint32_t got = tag_recognise(t->style, at(t), &len, t, nullptr);
            const EXCEPTION* e = exception_for(n, k);
            EXPECT_EQ(got, e ? e->reads : k);
            EXPECT_EQ(len, e && e->len >= 0 ? e->len : int64_t(form.size()));
            checked++;
        }
    }
    EXPECT_GT(checked, 150);
}

TEST_F(TagNoteTest, EdgeCasesOfTheForms) {
    // Under ruby marks 650 is "｜" in every notation but the JIS one; its close has no form.
    const std::string bar = sj("｜");
    for (NOTE n : {note("bracket"), note("kakuyomu"), note("jtext"), NOTE{"md", 788594126, F3}}) {
        HTEXT t = text("", n);
        EXPECT_EQ(std::string(tag_notation(t->style, TAG_RUBYBASE)), bar) << n.name;
        EXPECT_EQ(tag_notation(t->style, C(TAG_RUBYBASE)), nullptr) << n.name;
    }
    EXPECT_EQ(std::string(tag_notation(text("", note("jis"))->style, TAG_RUBYBASE)), sj("＿＾"));

    // Markdown forms by dialect.
    struct MD {
        uint32_t dialect, kind;
        const char* u8;  // null: none
    };
    const MD mds[] = {
        {1, 2, "**"},   {2, C(2), "**"}, {0, 2, "【"},       {0, C(2), "】"},  {1, 21, nullptr},
        {2, 21, "＿"},  {0, C(21), "＿"}, {1, 9, "*"},       {0, 159557, "`"}, {0, 29553413, ">"},
        {1, 90844976, "* "}, {0, 90844976, "・"}, {2, 90858145, "1. "}, {0, 250554893, ": "}, {0, 3035, nullptr},
    };
    for (const MD& m : mds) {
        HTEXT t = text("", 788594126, m.dialect << STYLEF_MDDIALECT_SHIFT);
        const char* f = tag_notation(t->style, m.kind);
        if (!m.u8) EXPECT_EQ(f, nullptr) << m.kind;
        else EXPECT_EQ(f ? std::string(f) : "(none)", sj(m.u8)) << m.dialect << " " << m.kind;
    }

    // Control-byte forms live in the style's scratch strings: the next call overwrites them.
    HTEXT c = text("", note("control"));
    const char* b = tag_notation(c->style, TAG_BOLD);
    EXPECT_EQ(std::string(b), "\x1F" "B\x1E");
    const char* i = tag_notation(c->style, TAG_ITALIC);
    EXPECT_EQ(b, i);
    EXPECT_EQ(std::string(i), "\x1F" "I\x1E");
    EXPECT_EQ(std::string(tag_notation(c->style, C(TAG_ITALIC))), "\x1F/I\x1E");
    EXPECT_EQ(tag_notation(c->style, 3035), nullptr);

    // Only recognised, never written.
    for (uint32_t k : {26162u, 438221u, 748826u, 749006u, 0u}) {
        EXPECT_EQ(tag_notation(text("", note("bracket"))->style, k), nullptr) << k;
        EXPECT_EQ(tag_notation(text("", note("jis"))->style, k), nullptr) << k;
    }
    EXPECT_EQ(tag_notation(nullptr, TAG_BOLD), nullptr);
    EXPECT_EQ(std::string(tag_notation(text("", NOTE{"q", 0, F0})->style, TAG_FILELINK)), "\"");
    EXPECT_EQ(tag_notation(text("", note("bracket"))->style, TAG_FILELINK), nullptr);
}

TEST_F(TagNoteTest, NotationOfAView) {
    auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->text = text("", note("bracket"));
    EXPECT_EQ(std::string(tag_notation_of(v, TAG_BOLD)), sj("［＃太字］"));
    EXPECT_EQ(tag_notation_of(v, 748826), nullptr);  // no heading-rule table in force
    EXPECT_EQ(tag_notation_of(nullptr, TAG_BOLD), nullptr);
    mem_free(v);
}

}  // namespace
