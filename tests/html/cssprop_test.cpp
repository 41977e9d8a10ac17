// The CSS property dialog: the values record read at the cursor (one declaration, a rule
// block, a style attribute), the items offered, and the declarations written back, checked
// against tinycss2.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "text/rec.h"
#include "text/recfield.h"
#include "edit/editfixture.h"
#include "html/cssprop.h"
#include "platform/headless.h"
#include "text/textstr.h"
#include "ui/dlg.h"

namespace {

class CssProp : public edittest::EditTest {
protected:
    // A view on the text (LF written as CRLF) with the cursor at "@".
    HVIEW css(std::string s) {
        const size_t at = s.find('@');
        s.erase(at, 1);
        std::string crlf;
        int64_t cat = 0;
        for (size_t i = 0; i <= s.size(); i++) {
            if (i == at) cat = int64_t(crlf.size());
            if (i == s.size()) break;
            if (s[i] == '\n') crlf += '\r';
            crlf += s[i];
        }
        HVIEW v = edit_view(crlf, 0, false);
        text_setcur(v->text, cat);
        caret_sync(v);
        return v;
    }
    static std::string lf(HTEXT t) {
        std::string r;
        for (char c : text_string(t))
            if (c != '\r') r += c;
        return r;
    }
    static int64_t hdr(HTEXT rec, uint32_t id) { return int32_t(rec_get(rec, id, REC_IDKEY | REC_INT, nullptr)); }
    static std::string body(HTEXT rec) {
        HTEXT b = rec_getbody(rec);
        std::string s = b ? lf(b) : "";
        text_free(b);
        return s;
    }
    static void answer(int64_t code) {
        pf::headless()->modalStep([code] { dlg_end_modal(dlg_modal_owner(), code); }, 20);
    }
};

// The declarations of a block or style value as tinycss2 reads them, "name:value" lines.
std::string tinycss2(const std::string& decls) {
    const std::string path = ::testing::TempDir() + "cssprop_decls.css";
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(decls.data(), 1, decls.size(), f);
        fclose(f);
    }
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys,tinycss2\n"
        "for d in tinycss2.parse_declaration_list(open(sys.argv[1]).read(), skip_whitespace=True, skip_comments=True):\n"
        "  print(d.name + ':' + tinycss2.serialize(d.value).strip()) if d.type == 'declaration' else print('!' + d.type)\" " +
        path + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST_F(CssProp, ParsesTheRegionAtTheCursor) {
    struct {
        const char* text;
        int kind;  // -1: none
        const char* body;
        int multiline, spaced;
    } cases[] = {
        {"p @{\n\tcolor:red;\n\tmargin: 0\n}\n", 1, "color:red\nmargin:0\n", 1, 0},
        {"p {\n\tcolor:red;\n\tmargin: 0\n@}\n", 1, "color:red\nmargin:0\n", 1, 0},
        {"<p style=\"co@lor:red\">", 0, "color:red\n", 0, 0},
        {"<p st@yle=\"color:red;margin:0\">", 2, "color:red\nmargin:0\n", 0, 0},
        {"<p style=@\"color: red; margin:0\">", 2, "color:red\nmargin:0\n", 0, 1},
        {"a { /* c */ color : blue; // x\n@}", 1, "color:blue\n", 1, 1},
        {"@  plain", -1, "", 0, 0},
        {"wo@rd only", -1, "", 0, 0},   // a declaration without ":"
        {"no brace }@x", -1, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HVIEW v = css(c.text);
        HTEXT rec = css_rule_parse(v->text);
        if (c.kind < 0) {
            EXPECT_EQ(rec, nullptr);
            text_free(rec);
            continue;
        }
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(hdr(rec, CSSR_KIND), c.kind);
        EXPECT_EQ(body(rec), c.body);
        EXPECT_EQ(hdr(rec, CSSR_MULTILINE), c.multiline);
        EXPECT_EQ(hdr(rec, CSSR_SPACED), c.spaced);
        const std::string s = text_string(v->text);
        const int64_t start = hdr(rec, CSSR_START), len = hdr(rec, CSSR_LEN);
        EXPECT_EQ(hdr(rec, CSSR_STARTCHAR), static_cast<unsigned char>(s[size_t(start)]));
        EXPECT_EQ(hdr(rec, CSSR_AFTERCHAR), start + len < int64_t(s.size()) ? static_cast<unsigned char>(s[size_t(start + len)]) : 0);
        text_free(rec);
    }
}

TEST_F(CssProp, ItemsByKind) {
    HVIEW v = css("<p style=\"co@lor:red\">");
    HTEXT rec = css_rule_parse(v->text);
    HTEXT items = css_property_items(rec, 0);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(lf(items), "color\t\x95\xB6\x8E\x9A\x90\x46\tstr\n");  // 文字色; "rgb" has no list
    text_free(items);
    items = css_property_items(rec, 1);
    const std::string all = lf(items);
    EXPECT_NE(all.find(".\x83\x65\x83\x4C\x83\x58\x83\x67\n"), std::string::npos);  // .テキスト
    EXPECT_NE(all.find("\nfont-family\t"), std::string::npos);
    EXPECT_NE(all.find("monospace:"), std::string::npos);
    EXPECT_NE(all.find("\ntop\t"), std::string::npos);
    EXPECT_NE(all.find("str=20px,50px,100px,200px,300px,400px,10%,20%,50%,75%\n"), std::string::npos);
    EXPECT_NE(all.find("\ntext-shadow\t"), std::string::npos);
    text_free(items);
    text_free(rec);
    v = css("<p style=\"colr@x:red\">");  // a property the table lacks
    rec = css_rule_parse(v->text);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(css_property_items(rec, 0), nullptr);
    text_free(rec);
    EXPECT_EQ(css_property_dialog(v), 0);
}

TEST_F(CssProp, WritesBackInTheOldLayout) {
    struct {
        const char* before;
        const char* edits;  // name=value;... set in the record before writing ("" clears)
        const char* after;
        const char* decls;  // what tinycss2 must read from the region
    } cases[] = {
        {"p @{\n\tcolor:red;\n\tmargin: 0\n}\n", "", "p {\n\tcolor:red;\nmargin:0;\n}\n", "color:red\nmargin:0\n"},
        {"p @{\n\tcolor:red;\n\tmargin: 0\n}\n", "color=", "p {\n\tmargin:0;\n}\n", "margin:0\n"},
        {"<p st@yle=\"color: red;margin:0\">", "margin=2px", "<p style=\"color: red;margin: 2px;\">", "color:red\nmargin:2px\n"},
        {"<p style=\"co@lor:red\">x", "color=blue", "<p style=\"color:blue\">x", "color:blue\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        HVIEW v = css(c.before);
        HTEXT rec = css_rule_parse(v->text);
        ASSERT_NE(rec, nullptr);
        std::string edits = c.edits;
        while (!edits.empty()) {
            const size_t semi = edits.find(';');
            const std::string e = edits.substr(0, semi);
            const size_t eq = e.find('=');
            const std::string key = e.substr(0, eq) + ":";
            rec_set(rec, reinterpret_cast<uintptr_t>(key.c_str()), REC_BODY | REC_TEXT,
                    reinterpret_cast<intptr_t>(e.substr(eq + 1).c_str()));
            edits = semi == std::string::npos ? "" : edits.substr(semi + 1);
        }
        EXPECT_EQ(css_rule_write(v, rec), 1);
        const std::string out = lf(v->text);
        EXPECT_EQ(out, c.after);
        text_free(rec);
        // The declarations of the region as an independent parser reads them.
        const size_t open = out.find_first_of("{\"");
        const size_t close = out.find_first_of("}\"", open + 1);
        const std::string region = out.substr(open + 1, close - open - 1);
        EXPECT_EQ(tinycss2(region), c.decls);
    }
}

TEST_F(CssProp, TheTextMustStillMatch) {
    HVIEW v = css("p @{ color:red; }");
    HTEXT rec = css_rule_parse(v->text);
    ASSERT_NE(rec, nullptr);
    text_setcur(v->text, 0);
    text_insbytes(v->text, "x", 1);  // the region moved
    EXPECT_EQ(css_rule_write(v, rec), 0);
    EXPECT_EQ(lf(v->text), "xp { color:red; }");
    text_free(rec);
}

TEST_F(CssProp, DialogOkKeepsAndCancelLeaves) {
    HVIEW v = css("<p style=\"color: red; mar@gin:0\">");
    answer(DLG_CANCEL);
    EXPECT_EQ(css_property_dialog(v), 1);
    EXPECT_EQ(lf(v->text), "<p style=\"color: red; margin:0\">");
    answer(DLG_OK);
    EXPECT_EQ(css_property_dialog(v), 1);
    EXPECT_EQ(lf(v->text), "<p style=\"color: red; margin:0\">");  // kind 0: the one declaration
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    v = css("h1 @{ color:red; }");
    answer(DLG_OK);
    EXPECT_EQ(css_property_dialog(v), 1);
    EXPECT_EQ(lf(v->text), "h1 { color:red; }");
}

}  // namespace

namespace {

TEST_F(CssProp, EveryCursorPlaceOfBrokenCss) {
    // Unclosed comments, quotes and blocks, a lone "}", a declaration at the text's end.
    const std::string broken = "a{b:/*x\n}c{ color :red;;: ;-x:\"q\n} }style=\"d:e\" style= /* f:g";
    HVIEW v = css(broken + "@");
    for (int64_t at = 0; at <= text_len(v->text); at++) {
        text_setcur(v->text, at);
        HTEXT rec = css_rule_parse(v->text);
        if (!rec) continue;
        const int64_t start = hdr(rec, CSSR_START), len = hdr(rec, CSSR_LEN);
        EXPECT_GE(start, 0) << at;
        EXPECT_LE(start + len, text_len(v->text)) << at;
        EXPECT_LE(hdr(rec, CSSR_FIRST), start + len) << at;
        EXPECT_LE(hdr(rec, CSSR_LAST), start + len) << at;
        text_free(rec);
    }
}

}  // namespace
