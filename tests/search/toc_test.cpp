// The table of contents from dot documents and text-type settings: indentation by level, the
// deepest level, per-level prefix and suffix with their escapes (a lone backslash dropped), the
// header, a document without headings, and the command's clipboard copy and message.
#include <gtest/gtest.h>

#include <string>

#include "base/mem.h"
#include "text/recfield.h"
#include "edit/clip.h"
#include "search/toc.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/statmsg.h"
#include "tests/view/viewwndfixture.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

struct Setting {
    uint32_t key;
    const char* text;  // null: the integer
    int32_t value;
};

std::string toc(const std::string& doc, std::initializer_list<Setting> settings) {
    HTEXT t = text_newdoc();
    text_insert(t, doc.data(), TI_BYTES | uint32_t(doc.size()));
    text_rewind(t);
    HVIEW v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->text = t;
    HTEXT type = rec_new();
    for (const Setting& s : settings) {
        if (s.text) rec_settext(type, s.key, s.text);
        else rec_setint(type, s.key, s.value);
    }
    HTEXT out = toc_build(v, type);
    std::string r = content(out);
    EXPECT_TRUE(!out || text_getcur(out) == 0);
    text_free(out);
    text_free(type);
    mem_free(v);
    text_free(t);
    return r;
}

TEST(Toc, LayoutBySettings) {
    const std::string d = "intro\n.A\na\n..B\n...C\n......F\n";
    EXPECT_EQ(toc(d, {}), "\tA\n\t\tB\n\t\t\tC\n\t\t\t\t\t\tF\n");
    EXPECT_EQ(toc(d, {{TOC_DEPTH, "H2", 0}}), "\tA\n\t\tB\n");
    EXPECT_EQ(toc(d, {{TOC_DEPTH, "H6", 0}}), toc(d, {}));  // past "H5": every level
    // Custom mode: only levels with a prefix or suffix get one; no TABs.
    EXPECT_EQ(toc(".A\n..B\n", {{TOC_PREFIX + 1, "\\t-", 0}, {TOC_SUFFIX + 2, "x\\", 0}}), "\t-A\nBx\n");
    EXPECT_EQ(toc(".A\n", {{TOC_HEADER, "Contents\\nof", 0}}), "Contents\nof\n\tA\n");
    EXPECT_EQ(toc("no headings\n", {}), "");
    EXPECT_EQ(toc("no headings\r\n", {{TOC_HEADER, "H", 0}}), "H\r\n");
}

TEST(Toc, Escapes) {
    HTEXT t = text_new();
    t->lfmode = 1;
    EXPECT_EQ(toc_add_escaped(t, "a\\tb\\\\c\\q\\"), 6);
    EXPECT_EQ(content(t), "a\tb\\cq");
    EXPECT_EQ(toc_add_escaped(t, nullptr), 0);
    EXPECT_EQ(toc_add_escaped(t, "first\tsecond"), 5);  // one field
    text_free(t);
}

class TocCommand : public viewwndtest::ViewWndTest {};

TEST_F(TocCommand, CopiesToTheClipboard) {
    HTEXT t = text_newdoc();
    text_insert(t, ".A\n..B\n", TI_BYTES | 7);
    HVIEW v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->text = t;
    EXPECT_EQ(toc_command(v), 1);
    HTEXT clip = text_new();
    clip_get_text(clip);
    std::string got;
    for (char c : content(clip))
        if (c != '\r') got += c;
    EXPECT_EQ(got, "\tA\n\t\tB\n");
    text_free(clip);
    // A document without headings still copies (an empty contents) and says so.
    text_setcur(t, 0);
    text_delete(t, text_len(t));
    EXPECT_EQ(toc_command(v), 1);
    mem_free(v);
    text_free(t);
}

}  // namespace
