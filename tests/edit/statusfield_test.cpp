// The status bar's line: the fields over their edge cases, the character code against python3's
// codecs, header dates, input processed at once, the page number's cache, and the frame's plain
// status strip that shows the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/datetime.h"
#include "edit/statusfield.h"
#include "text/recfield.h"
#include "markup/styleview.h"
#include "draw/drawhelp.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "text/linetab.h"
#include "text/textadd.h"
#include "frame/framestrip.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "tests/cp932.h"
#include "tests/edit/editfixture.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/window.h"
#include "view/viewtimer.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/linetext.h"

using namespace edittest;

namespace {

std::string J(const char* utf8) { return testcp932::from_utf8(utf8); }

class StatusField : public EditTest {
protected:
    void TearDown() override {
        vcmd_input_app = {};
        win_set_owner(nullptr);
        EditTest::TearDown();
    }
    static std::string take(HTEXT t) {
        std::string s = text_of(t);
        text_free(t);
        return s;
    }
    static std::string line_of(HVIEW v) {
        HTEXT out = text_new();
        vcmd_status_fill(out, v, 0);
        return take(out);
    }
    static std::vector<std::string> fields(const std::string& line) {
        std::vector<std::string> f;
        size_t a = 0;
        for (size_t b; (b = line.find('\t', a)) != std::string::npos; a = b + 1) f.push_back(line.substr(a, b - a));
        EXPECT_EQ(a, line.size()) << "every field ends with its TAB";
        return f;
    }
    static std::string position(HVIEW v, int flags = 0) {
        HTEXT out = text_new();
        vcmd_status_position(v, out, flags);
        return take(out);
    }
    static std::string code_at(HVIEW v, int64_t pos) {
        text_setcur(v->text, pos);
        HTEXT out = text_new();
        vcmd_status_charcode(v, out);
        return take(out);
    }
};

// The position field: columns with wrapped rows and free space, line numbers by numbering mode,
// page frames, and a character width of 0.
TEST_F(StatusField, PositionField) {
    std::string twelve;
    for (int i = 1; i <= 14; i++) twelve += "line" + std::to_string(i) + "\n";
    HVIEW v = edit_view(twelve);
    go(v, int64_t(twelve.find("line12")));
    EXPECT_EQ(position(v), J(" 1桁12行"));
    EXPECT_EQ(position(v, SPOS_PLAIN), "112");
    EXPECT_EQ(position(v, SPOS_PLAIN | SPOS_NOCOLUMN), "12");
    EXPECT_EQ(position(v, SPOS_NOLINE), J(" 1桁"));
    EXPECT_EQ(position(v, SPOS_NOLINE | SPOS_NOCOLUMN), "");
    v->mg.logbase = 10;  // numbered from a later text line
    EXPECT_EQ(position(v), J(" 1桁2行"));
    v->mg.logbase = 0;
    v->mg.numbering = 2, v->mg.dispbase = 3;  // display-line numbers
    EXPECT_EQ(position(v), J(" 1桁9行"));
    v->mg.numbering = 0, v->mg.dispbase = 0;
    v->pageframes = 1;  // frames without a line count count display lines
    EXPECT_EQ(position(v), J(" 1桁 12行"));
    v->pageframes = 0;

    // Rows of 10 half-width characters: "abcdefghij" "klmnopqrst" "uvw".
    HVIEW w = edit_view("abcdefghijklmnopqrstuvw\nx\n", 80);
    ASSERT_EQ(row(w, 2), "klmnopqrst");
    go(w, 14);  // column 5 of the paragraph's second row
    EXPECT_EQ(position(w, SPOS_NOLINE), J(" 2-5桁"));
    EXPECT_EQ(position(w, SPOS_NOLINE | SPOS_PLAIN), "2-5");
    go(w, 21);
    EXPECT_EQ(position(w, SPOS_NOLINE), J(" 3-2桁"));
    w->mg.numbering = 1;  // display lines: the column alone
    EXPECT_EQ(position(w, SPOS_NOLINE), J(" 2桁"));
}

// A caret far into a huge text whose lines are numbered only part of the way: the status leaves
// the line out, the view's timer counts on in steps, and then the status shows it, without a
// record for every line before it.
TEST_F(StatusField, AFarLineIsNumberedInStepsThenShown) {
    std::string s;
    int lines = 0;
    while (s.size() < size_t(VCMD_NUMBER_NOW_BYTES) + (1 << 20)) {
        lines++;
        s += "line" + std::to_string(lines) + "\n";
    }
    HVIEW v = edit_view(s);
    text_linetabfree(v->text);
    text_linetabinit(v->text);
    go(v, int64_t(s.size()));  // the empty last line
    EXPECT_EQ(position(v), J(" 1桁"));
    int steps = 0;
    for (; steps < 10000 && position(v) == J(" 1桁"); steps++) view_timer(v, VT_LINECOUNT);
    EXPECT_GT(steps, 0);
    EXPECT_EQ(position(v), J((" 1桁" + std::to_string(lines + 1) + "行").c_str()));
    EXPECT_LT(text_linetabcount(v->text), 1000);
    // Near the lines numbered, at once.
    go(v, 5);
    EXPECT_EQ(position(v), J(" 6桁1行"));
}

TEST_F(StatusField, PositionPastTheLineEndAndOtherKinds) {
    HVIEW v = edit_view("ab\ncd\n");
    go(v, 1);
    v->freecaretset = 1;
    v->vc.column = 2;  // at the line end, where free space begins
    v->vc.caretx = 5 * 8;
    v->halfwidth = 8;
    EXPECT_EQ(position(v, SPOS_NOLINE), J(" 6桁"));
    // Without a measured character width the column stands.
    v->halfwidth = 0, v->fullwidth = 0;
    EXPECT_EQ(position(v, SPOS_NOLINE), J(" 3桁"));
    v->freecaretset = 0;

    v->hexbytes = 1;
    go(v, 4);
    char off[16];
    std::snprintf(off, sizeof off, "%08llX", static_cast<unsigned long long>(caret_offset(v)));
    EXPECT_EQ(position(v), off);
    v->hexbytes = 2;
    EXPECT_EQ(position(v), std::string(off) + " (64)");  // and the byte at the text cursor, "d"
    v->hexbytes = 0;
    go(v, 4);
    v->kind = int32_t(VIEWKIND_LIST);
    EXPECT_EQ(position(v), J("2行"));
}

// The upper-case name of a packed identifier, as the line kind is written.
std::string upper_name(uint32_t id) {
    HTEXT t = text_new();
    text_addidu(t, id);
    std::string s(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return s;
}

// With the column-alignment bit the position ends with the kind of the caret's line.
TEST_F(StatusField, LineKindAfterThePosition) {
    HVIEW v = edit_view("plain\n|a|b|\nz\n");
    v->colalign = 1;
    go(v, 0);
    EXPECT_EQ(position(v), J(" 1桁1行"));
    go(v, 7);
    v->alignmode = 4;  // cells by "|": the line is a table row
    EXPECT_EQ(position(v), J(" 2桁2行") + upper_name(5370));
    EXPECT_EQ(position(v, SPOS_PLAIN), "22");  // plain numbers carry no kind
}

// A line indented by n TABs is at list level n: its kind shows when the view's style has a list
// style for that level (key 438219 + n), and not beyond level 6.
TEST_F(StatusField, ListLevelOfAStyledIndent) {
    HVIEW v = edit_view("\tone\n\t\ttwo\n\t\t\t\t\t\t\tseven\nnone\n");
    v->colalign = 1;
    HTEXT s = style_view_settings(v);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(view_list_style(v, LISTSTYLE_KEY0 + 2), nullptr);
    rec_settext(s, LISTSTYLE_KEY0 + 2, "20");
    rec_settext(s, LISTSTYLE_KEY0 + 6, "60");
    ASSERT_NE(view_list_style(v, LISTSTYLE_KEY0 + 2), nullptr);
    struct Case {
        int64_t at;
        std::string kind;
    };
    const Case cases[] = {
        {0, ""},                       // level 1: no list style for it
        {5, upper_name(25983 + 2)},          // level 2
        {13, ""},                      // seven TABs: past level 6
        {25, ""},                      // no indent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        go(v, c.at);
        const std::string p = position(v);
        EXPECT_EQ(p.substr(p.size() - std::min(p.size(), c.kind.size())), c.kind);
        if (c.kind.empty()) EXPECT_EQ(p.find("TA"), std::string::npos) << p;
    }
}

// The whole line for the Part's cases: every field keeps its TAB, the edit state, the typing
// mode, the code, the character set and the newline code.
TEST_F(StatusField, LineFields) {
    HVIEW v = edit_view(J("aあ\r\nb\r\n"));
    v->text->code = CODE_SJIS;
    go(v, 1);
    std::vector<std::string> f = fields(line_of(v));
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(f[0], "\x1F" "box" "\x1E" "A" "\x1F" "s" "\x1E" "\x1F" "/box" "\x1E");
    EXPECT_EQ(f[1], "");
    EXPECT_EQ(f[2], J("編集"));
    EXPECT_EQ(f[3], J("挿入"));
    EXPECT_EQ(f[4], J(" 2桁1行"));
    EXPECT_EQ(f[5], "82a0");
    EXPECT_EQ(f[6], "SJIS");
    EXPECT_EQ(f[7], "CR+LF");
    EXPECT_EQ(f[8], "");

    struct Case {
        const char* what;
        void (*set)(HVIEW);
        int field;
        std::string want;
    };
    const Case cases[] = {
        {"modified", [](HVIEW w) { w->text->modified = 1; }, 2, J("変更")},
        {"read-only", [](HVIEW w) { w->readonly = 1; }, 2, J("閲覧")},
        {"read-only: no typing mode", [](HVIEW w) { w->readonly = 1; }, 3, ""},
        {"property items", [](HVIEW w) { w->propitem = 1; }, 2, J("閲覧")},
        {"overwrite", [](HVIEW w) { w->overwrite = 1; }, 3, J("上書")},
        {"a list: no edit state", [](HVIEW w) { w->kind = int32_t(VIEWKIND_LIST); }, 2, ""},
        {"UTF-8", [](HVIEW w) { w->text->code = CODE_UTF; }, 6, "UTF8"},
        {"UTF-8 code", [](HVIEW w) { w->text->code = CODE_UTF; }, 5, "U+3042"},
        {"JIS code", [](HVIEW w) { w->text->code = CODE_JIS; }, 5, "2422"},
        {"JIS", [](HVIEW w) { w->text->code = CODE_JIS; }, 6, "JIS"},
        {"an unknown set", [](HVIEW w) { w->text->code = 12345; }, 6, "SJIS"},
        {"LF", [](HVIEW w) { w->text->newline = 2; }, 7, "LF"},
        {"newline code 3", [](HVIEW w) { w->text->newline = 3; }, 7, ""},
        {"record mode", [](HVIEW w) { w->text->recsize = 1; }, 6, ""},
        {"hex view: no code", [](HVIEW w) { w->hexbytes = 1; }, 5, ""},
        {"hex view: no newline", [](HVIEW w) { w->hexbytes = 1; }, 7, ""},
        {"composing", [](HVIEW w) { w->sysimelen = 2; }, 0, "\x1F" "box" "\x1E" "yx" "\x1F" "/box" "\x1E"},
        {"own marking", [](HVIEW w) { w->sysimelen = 2, w->imeownmark = 1; }, 0, "\x1F" "box" "\x1E" "im" "\x1F" "/box" "\x1E"},
        {"input mode", [](HVIEW w) { w->inputmodebits = 1; }, 0,
         "\x1F" "box" "\x1E" "qk" "\x1F" "s" "\x1E" "\x1F" "/box" "\x1E"},
        {"immediate", [](HVIEW w) { w->editorinput = 1; }, 0,
         "\x1F" "box" "\x1E" "A" "\x1F" "s" "\x1E" "\x1F" "/box" "\x1E" "\x1F" "box" "\x1E" "\x1F" "s" "\x1E" "R"
         "\x1F" "s" "\x1E" "\x1F" "/box" "\x1E"},
    };
    for (const Case& c : cases) {
        HVIEW w = edit_view(J("aあ\r\nb\r\n"));
        w->text->code = CODE_SJIS;
        go(w, 1);
        c.set(w);
        std::vector<std::string> g = fields(line_of(w));
        ASSERT_EQ(g.size(), 9u) << c.what;
        EXPECT_EQ(g[size_t(c.field)], c.want) << c.what;
    }
}

TEST_F(StatusField, CodeAtTheCursor) {
    HVIEW v = edit_view("a\r\nb");
    v->text->code = CODE_UTF;
    EXPECT_EQ(code_at(v, 0), "61");
    EXPECT_EQ(code_at(v, 1), "0d0a");  // CR LF stays a code in every set
    EXPECT_EQ(code_at(v, 4), "");      // the end of the text holds no character
    v->text->dockind = 5;  // TeX with its commands shown
    v->dispword = 0x10;
    put(v->text, 4, "$\\x");
    EXPECT_EQ(code_at(v, 4), "$");
    EXPECT_EQ(code_at(v, 5), "\\...");
    EXPECT_EQ(code_at(v, 6), "78");
}

// Field 6 of every non-ASCII character of a mixed text, against python3's codecs: "U+%04X" of
// ord in UTF-8 texts, the cp932 bytes in Shift-JIS texts, the bytes after ESC $ B in JIS texts.
TEST_F(StatusField, CodesAgainstPython) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    struct Set {
        const char* codec;
        uint32_t code;
        const char* sample;
    };
    const Set sets[] = {
        {"utf-8", CODE_UTF, "aあ漢字ｱ①ⅰ髙é€한😀𠀋\\u00a0z\\r\\nΩ"},
        {"cp932", CODE_SJIS, "aあ漢字ｱ①ⅰ髙ﾟ∵Σ\\r\\n纊"},
        {"iso2022_jp", CODE_JIS, "aあ漢字アΣ―\\r\\n∴"},
    };
    char dir[] = "/tmp/statusfieldXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const Set& s : sets) {
        const std::string doc = std::string(dir) + "/doc", want = std::string(dir) + "/want";
        const std::string py =
            "import sys\n"
            "s = '" + std::string(s.sample) + "'\n"
            "open('" + doc + "', 'wb').write(s.encode('" + s.codec + "'))\n"
            "out = []\n"
            "for ch in s:\n"
            "    if ord(ch) < 0x80: continue\n"
            "    if '" + s.codec + "' == 'utf-8': out.append('U+%04X' % ord(ch))\n"
            "    elif '" + s.codec + "' == 'cp932': out.append(ch.encode('cp932').hex())\n"
            "    else: out.append(ch.encode('iso2022_jp')[3:5].hex())\n"
            "open('" + want + "', 'w').write('\\n'.join(out) + '\\n')\n";
        const std::string script = std::string(dir) + "/gen.py";
        FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(py.c_str(), f);
        std::fclose(f);
        ASSERT_EQ(std::system(("python3 " + script).c_str()), 0) << s.codec;

        std::string bytes, expected;
        for (auto [path, into] : {std::pair{&doc, &bytes}, std::pair{&want, &expected}}) {
            FILE* r = std::fopen(path->c_str(), "rb");
            ASSERT_NE(r, nullptr);
            char buf[4096];
            for (size_t k; (k = std::fread(buf, 1, sizeof buf, r)) > 0;) into->append(buf, k);
            std::fclose(r);
        }
        HVIEW v = edit_view("");
        put(v->text, 0, bytes);
        if (s.code != CODE_SJIS) {
            ASSERT_TRUE(code_textdecode(v->text, s.code)) << s.codec;
        }
        v->text->code = s.code;
        std::string got;
        HTEXT t = v->text;
        for (int64_t p = 0; p < text_len(t);) {
            const char* c = text_posptr(t, p);
            const uint32_t code = text_chrcode(c);
            if (code >= 0x80 && code != 0x0D0A) got += code_at(v, p) + "\n";
            p += std::max(1, text_chrlen(c));
        }
        EXPECT_GE(std::count(expected.begin(), expected.end(), '\n'), 6) << s.codec;
        EXPECT_EQ(got, expected) << s.codec;
    }
    std::system((std::string("rm -rf ") + dir).c_str());
}

// Field 9: a header date, the filter count, the jump modes.
TEST_F(StatusField, LastField) {
    const char* doc = "X:CDATE: 0 12345\nX:EDATE:777\nX:TITLE: 12\n\nbody X:CDATE: 5\n";
    HVIEW v = edit_view(doc);
    v->statusdate = 1;
    auto date = [](uint32_t packed) {
        SYSTEMTIME st{};
        time_unpacklocal(&st, packed);
        char b[64];
        std::snprintf(b, sizeof b, "%04d/%02d/%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                      st.wMinute, st.wSecond);
        return std::string(b);
    };
    struct Case {
        int64_t pos;
        std::string want;
    };
    const std::string s(doc);
    const Case cases[] = {
        {int64_t(s.find("12345")), date(12345)},      // on the digit: the word under the cursor
        {int64_t(s.find("12345")) + 3, date(12345)},
        {0, date(0)},                                 // elsewhere: the first word after the key
        {int64_t(s.find("777")) - 3, date(777)},      // the word right after the key
        {int64_t(s.find("12\n")), ""},                // another key
        {int64_t(s.find("body")), ""},                // in the body
    };
    for (const Case& c : cases) {
        go(v, c.pos);
        EXPECT_EQ(fields(line_of(v))[8], c.want) << c.pos;
    }
    v->statusdate = 0;
    go(v, int64_t(s.find("12345")));
    EXPECT_EQ(fields(line_of(v))[8], "");

    // A filtered view counts its shown paragraphs up to the caret and the text's paragraphs.
    HVIEW w = edit_view("one\ntwo\nthree\nfour\n");
    w->filtercond = text_newstr("o");
    go(w, 8);
    EXPECT_EQ(fields(line_of(w))[8], J("絞込(3/全4段落)"));
    w->fixedhead = 1;
    EXPECT_EQ(fields(line_of(w))[8], J("絞込(2/全3段落)"));
    w->nofiltercount = 1;
    EXPECT_EQ(fields(line_of(w))[8], "");
    text_free(w->filtercond);
    w->filtercond = nullptr;
}

TEST_F(StatusField, JumpModeOfTheFrame) {
    win_register_classes();
    HWND f = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    ASSERT_NE(win_get_framerec(f), nullptr);
    HTEXT t = text_newstr("abc\n");
    HVIEW v = view_create(t, f, 0, 1, 0);
    text_free(t);
    ASSERT_NE(v, nullptr);
    grid_layout(v, 0);
    const std::pair<uint32_t, std::string> modes[] = {
        {JUMP_HEADINGS, J("[見出]")}, {JUMP_SEARCH, J("[検索]")}, {JUMP_PAGES, J("[ページ]")}, {12, ""}, {0, ""}};
    for (const auto& [mode, want] : modes) {
        win_get_framerec(f)->hilite_mode = mode;
        EXPECT_EQ(fields(line_of(v))[8], want) << mode;
    }
    DestroyWindow(f);
}

TEST_F(StatusField, PropertyListHoldsFiveFields) {
    HVIEW v = edit_view("a\n");
    v->kind = int32_t(VIEWKIND_PROPLIST);
    std::vector<std::string> f = fields(line_of(v));
    EXPECT_EQ(f.size(), 5u);
    EXPECT_EQ(f[2], "");
    EXPECT_EQ(f[3], "");
}

TEST_F(StatusField, NothingIsWrittenForBrokenOrBusyViews) {
    HVIEW v = edit_view("abc\n");
    HTEXT out = text_newstr("kept");
    vcmd_status_fill(out, nullptr, 0);
    v->hexentry = 1;
    vcmd_status_fill(out, v, 0);
    v->hexentry = 0;
    vcmd_status_fill(out, v, 0);  // a view's own text is never its status text
    vcmd_status_fill(v->text, v, 0);
    EXPECT_EQ(text_of(v->text), "abc\n");
    EXPECT_NE(text_of(out), "kept");
    text_free(out);
}

TEST_F(StatusField, InputImmediate) {
    HVIEW v = edit_view("a");
    struct Case {
        const char* what;
        void (*set)(HVIEW);
        int r, want;
    };
    const Case cases[] = {
        {"nothing", [](HVIEW) {}, 1, 0},
        {"all immediate", [](HVIEW) { vcmd_input_app.allimmediate = 1; }, 0, 1},
        {"a delay, asked with it", [](HVIEW) { vcmd_input_app.delayms = 200; }, 1, 1},
        {"a delay, asked without", [](HVIEW w) { vcmd_input_app.delayms = 200, w->paneview = 1; }, 0, 0},
        {"editor input", [](HVIEW w) { w->editorinput = 1; }, 0, 1},
        {"editor input in a hex view", [](HVIEW w) { w->editorinput = 1, w->hexbytes = 1; }, 1, 0},
        {"editor input in hex entry", [](HVIEW w) { w->editorinput = 1, w->hexentry = 2; }, 1, 0},
        {"input mode, asked with the delay rule", [](HVIEW w) { w->inputmodebits = 2, w->paneview = 1; }, 1, 1},
        {"input mode, asked without", [](HVIEW w) { w->inputmodebits = 2, w->paneview = 1; }, 0, 0},
        {"no pane view", [](HVIEW) { vcmd_input_app.nonpaneimmediate = 1; }, 0, 1},
        {"a pane view", [](HVIEW w) { vcmd_input_app.nonpaneimmediate = 1, w->paneview = 1; }, 0, 0},
    };
    for (const Case& c : cases) {
        vcmd_input_app = {};
        v->editorinput = 0, v->hexbytes = 0, v->hexentry = 0, v->inputmodebits = 0, v->paneview = 0;
        c.set(v);
        EXPECT_EQ(vcmd_input_immediate(v, c.r), c.want) << c.what;
    }
    vcmd_input_app = {};
    EXPECT_EQ(vcmd_input_immediate(nullptr, 1), 0);
}

// Fixed lines per page: pages of the top line, a forced break starting a page, the cache kept
// until the top line or the text changes.
TEST_F(StatusField, PageNumber) {
    std::string doc;
    for (int i = 0; i < 30; i++) doc += "x\n";
    HVIEW v = edit_view(doc);
    EXPECT_EQ(vcmd_page_number(v), 0);  // no page layout
    v->rd.linesperpage = 10;
    v->mg.numbering = 1;
    v->toprow = 1;
    EXPECT_EQ(vcmd_page_number(v), 1);
    v->toprow = 11;
    EXPECT_EQ(vcmd_page_number(v), 2);
    v->toprow = 25;
    EXPECT_EQ(vcmd_page_number(v), 3);
    v->pagenum = 7;  // a cached answer stands while nothing changed
    EXPECT_EQ(vcmd_page_number(v), 7);
    put(v->text, 0, "y");
    EXPECT_EQ(vcmd_page_number(v), 3);
    v->spread = 1, v->rd.pagemodes = 1;  // laid-out pages in pairs
    v->toprow = 11;
    EXPECT_EQ(vcmd_page_number(v), 3);
    // The position field adds the caret's page offset and the page-number offset.
    v->caretpageofs = 1, v->pagenumofs = 10, v->caretpageline = 4;
    EXPECT_EQ(position(v, SPOS_NOCOLUMN), J(" 14頁4行"));
}

// The frame's plain strip: a status bar view 30009 with the menu hook, gone in a frame without a
// strip; the refresh writes the caret's line into it.
// The boxes of the input-mode field are markup of the strip: they take no room and never show as
// their names, in a strip of either origin.
TEST_F(StatusField, StripReadsTheBoxesAsMarkup) {
    win_register_classes();
    HWND f = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    frame_status_strip(f);
    HVIEW bars[2] = {view_of_window(GetDlgItem(f, ID_STATUS)), view_create(nullptr, f, STATUS_VIEW_STYLE, 2, 0)};
    HTEXT t = text_newstr("abc\n");
    HVIEW v = view_create(t, f, 0, 1, 0);
    for (HVIEW bar : bars) {
        ASSERT_NE(bar, nullptr);
        // Another writer may have replaced the text's content, and its settings with it.
        text_setstr(bar->text, "A\tLF\t");
        grid_layout(bar, 0);
        const int64_t plain = draw_line_width(bar, 1);
        vcmd_status_fill(bar->text, v, 0);
        ASSERT_EQ(text_of(bar->text).substr(0, 5), "\x1F" "box" "\x1E");
        text_setcur(bar->text, 0);
        text_delete(bar->text, text_len(bar->text));
        text_addbytes(bar->text, "\x1F" "box" "\x1E" "A" "\x1F" "s" "\x1E" "\x1F" "/box" "\x1E" "\t" "LF\t", 19);
        grid_layout(bar, 0);
        EXPECT_GT(plain, 0);
        EXPECT_EQ(draw_line_width(bar, 1), plain);
    }
    text_free(t);
    DestroyWindow(f);
}

TEST_F(StatusField, FrameStripShowsTheLine) {
    win_register_classes();
    HWND f = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    frame_status_strip(f);
    HWND s = GetDlgItem(f, ID_STATUS);
    ASSERT_NE(s, nullptr);
    HVIEW bar = view_of_window(s);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(uint32_t(bar->kind), VIEWKIND_STATUSBAR);
    frame_status_strip(f);  // a second call keeps the one strip
    EXPECT_EQ(GetDlgItem(f, ID_STATUS), s);

    HTEXT t = text_newstr("abc\n");
    HVIEW v = view_create(t, f, 0, 1, 0);
    text_free(t);
    grid_layout(v, 0);
    std::vector<Event> seen;
    view_set_hook(bar, record, &seen);
    win_set_owner(f);
    EXPECT_EQ(win_status_bar_text(), bar->text);
    go(v, 2);
    vcmd_status_refresh(v, 0);  // the view does not report to the status bar
    EXPECT_EQ(text_len(bar->text), 0);
    v->paneview = 1;
    vcmd_status_refresh(v, 0);
    EXPECT_EQ(fields(text_of(bar->text))[4], J(" 3桁1行"));
    std::vector<Event> written;
    for (const Event& e : seen)
        if (e.id == VIEWOP_STATUS_WRITTEN) written.push_back(e);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].value, int64_t(reinterpret_cast<intptr_t>(bar->text)));
    EXPECT_EQ(view_get_info(bar, 741370396), 0);

    // The smart strip hides the plain one from the refresh.
    HVIEW smart = view_create(nullptr, f, 0, 30027, 0);
    EXPECT_EQ(win_status_bar_text(), nullptr);
    DestroyWindow(smart->hwnd);

    win_get_framerec(f)->flags |= FI_BARE;
    frame_status_strip(f);
    EXPECT_EQ(GetDlgItem(f, ID_STATUS), nullptr);
    win_set_owner(nullptr);
    DestroyWindow(f);
}

}  // namespace
