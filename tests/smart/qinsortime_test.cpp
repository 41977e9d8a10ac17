// The merge and sort of the input method's candidate lists by the completion's sort modes.
#include "smart/qinsort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "ime/imelistutil.h"
#include "smart/qinline.h"

using namespace imetest;

namespace {

class ImeCandTest : public TempConfigTest {};

TEST_F(ImeCandTest, MergeAndSortModes) {
    const std::string lines =
        "hit:1 fit:10 q:ime \t漢字\n"
        "hit:2 fit:30 \t感じ\n"
        "hit:4 fit:10 q:12137 \t漢字\n"
        "fit:30 \tかんじ\n"
        "hit:0 fit:30 \t幹事長\n"
        "hit:3 mid:1 \t完治\n";
    struct Case {
        int mode;
        std::vector<std::string> words;
    } cases[] = {
        // Fit descending, hit ascending; equal keys by length, shortest first.
        {QIN_SORT_IME, {"かんじ", "幹事長", "感じ", "漢字", "完治"}},
        // The kind's priority last sorted, with the hits ascending; mid-word matches last.
        {QIN_SORT_WORDS, {"かんじ", "幹事長", "感じ", "漢字", "完治"}},
        {QIN_SORT_NONE, {"漢字", "感じ", "かんじ", "幹事長", "完治"}},
    };
    for (const Case& c : cases) {
        HTEXT l = list_of(lines);
        qin_sort_candidates(l, c.mode);
        EXPECT_EQ(words_of(l), c.words) << c.mode;
        // The two 漢字 are one line with their hits summed and the input method's kind.
        for (const std::string& s : lines_of(l))
            if (s.find("\t漢字") != std::string::npos) {
                EXPECT_NE(s.find("hit:5 "), std::string::npos) << s;
                EXPECT_EQ(qin_tag_id(from_utf8(s).c_str(), id_pack("q")), 12137u) << s;
            }
        EXPECT_EQ(text_getcur(l), 0);
        text_free(l);
    }
    // Equal hits among the first lines: the longer candidate first.
    HTEXT l = list_of("hit:2 \tab\nhit:2 \tabcd\nhit:2 \tabc\nhit:1 \tzzzzzz\n");
    qin_sort_candidates(l, QIN_SORT_WORDS);
    EXPECT_EQ(words_of(l), (std::vector<std::string>{"zzzzzz", "abcd", "abc", "ab"}));
    text_free(l);
}

}  // namespace
