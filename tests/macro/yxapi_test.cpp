// The API slots reached through the machine: a compiled program calls each function by the
// name and number the shipped header gives it, on real texts, views and windows; what the
// program prints and leaves behind is checked here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/code.h"
#include "text/path.h"
#include "edit/sel.h"
#include "host/focus.h"
#include "macro/compile.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "macro/prog.h"
#include "macro/yxapi.h"
#include "pcasm.h"
#include "markup/heading.h"
#include "settings/cfg.h"
#include "tests/base/tmphome.h"
#include "tests/cp932.h"
#include "tests/edit/editfixture.h"
#include "text/load.h"
#include "text/search.h"
#include "text/text.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"

namespace fs = std::filesystem;

namespace {

class ApiSlotTest : public edittest::EditTest {
protected:
    fs::path root;

    void SetUp() override {
        EditTest::SetUp();
        text_poolinit();
        root = testhome::make("api");
        ASSERT_FALSE(root.empty());
        win_trace_clear();
    }
    void TearDown() override {
        prog_cache_clear();
        for (PCMODULE* m = pcmod_first(); m; m = pcmod_first()) pcmod_free(m);
        EditTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    std::string trace() { return testcp932::to_utf8(win_trace_contents()); }

    // Compiles the source (UTF-8 here) and runs main with up to three arguments; the trace
    // main wrote.
    std::string run(const std::string& src, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0) {
        const std::string path = (root / "t.yxc").string();
        std::ofstream(path, std::ios::binary) << testcp932::from_utf8(src);
        HTEXT t = text_new();
        EXPECT_TRUE(text_loadfile(t, path.c_str(), 0));
        PCMODULE* m = cc_compile(t, 0);
        text_free(t);
        EXPECT_TRUE(m) << trace();
        if (!m) return "<no module>";
        win_trace_clear();
        int64_t off = pcasm_export(m, "main");
        EXPECT_GE(off, 0);
        uint64_t r = 0;
        EXPECT_TRUE(off >= 0 && vm_call3(m, uint32_t(off), a, b, c, &r)) << trace();
        return trace();
    }
    static uint64_t u(const void* p) { return uint64_t(uintptr_t(p)); }
};

TEST_F(ApiSlotTest, EveryNamedSlotIsFilled) {
    for (int n : {26,  33,  88,  89,  91,  93,  94,  158, 164, 165, 176, 177, 180, 181, 189, 205, 211, 219, 354, 355,
                  358, 418, 421, 436, 449, 450, 452, 457, 467, 519, 538, 539, 560, 561, 563, 578, 583, 584, 586, 587,
                  589, 598, 605, 606, 609, 610, 615, 616, 619, 625, 630, 644, 652, 659, 665, 670, 671, 672, 704})
        EXPECT_TRUE(vm_api_lookup(uint32_t(n))) << n;
}

// Texts: fields, codes, control bytes, the gap, lines in a range, words, reloading, the
// conversions of width; paths, expressions, the file layer and scrambled fields.
TEST_F(ApiSlotTest, TextAndBaseSlots) {
    const std::string file = (root / "doc.txt").string();
    std::ofstream(file, std::ios::binary) << "saved\r\n";
    HTEXT utf = text_new();
    text_insert(utf, "\x93\xfa\x96\x7b", TI_BYTES | 4);  // 日本 in the internal code
    utf->code = CODE_UTF;
    HTEXT path = text_newstr(file.c_str());
    const std::string out = run(R"src(
int main(HTEXT utf, HTEXT path) {
    HTEXT t = text_new();
    // Arguments are evaluated last first: a call whose effect is printed goes before.
    int set = text_setfield(t, "abc\tdef");
    win_trace("%d %s|", set, text_cstr(t));
    win_trace("%d ", text_hasctrl(t));
    text_gotoend(t);
    text_addcode(t, 1);
    int ctrl = text_hasctrl(t);
    int big = text_addcode(t, 0x1000000);
    win_trace("%d %d %d|", ctrl, big, text_addcode(t, 0x8aa0));
    char* p = text_cstr(t);
    win_trace("%d %d %d|", text_ownsptr(t, p + 1), text_ownsptr(t, "abc"), text_gapstart_ptr(t) == p + text_len(t));
    win_trace("%d|", text_gapend_ptr(t) >= text_gapstart_ptr(t));
    HTEXT c = text_encode_copy(utf);
    win_trace("%d|", text_len(c));
    text_free(c);
    text_clear(t);
    text_addstr(t, "a\nb");
    text_rewind(t);
    int one = text_linedown_ex(t);
    int at1 = text_getcur(t);
    int zero = text_linedown_ex(t);
    win_trace("%d %d %d %d|", one, at1, zero, text_getcur(t));
    text_setfield(t, "hello world");
    text_setcur(t, 2);
    text_getword513(t);
    win_trace("%d ", text_getcur(t));
    text_getword257(t);
    win_trace("%d|", text_getcur(t));
    HTEXT all = text_selection_copy(t);
    win_trace("%s|", text_cstr(all));
    text_free(all);
    HTEXT d = text_new();
    text_loadfile(d, path, 0);
    text_gotoend(d);
    text_addstr(d, "unsaved");
    int reverted = text_revert(d);
    win_trace("%d %d|", reverted, text_len(d));
    text_free(d);
    HTEXT z = str_to_zenkaku("ab1");
    HTEXT h = str_convert_width("ＡＢ", 0, 1);
    win_trace("%s %s|", text_cstr(z), text_cstr(h));
    text_free(z);
    text_free(h);
    char root[8];
    int drive = path_drive_info("c:\\x", root);
    win_trace("%d %s %d|", drive, root, path_drive_info("/tmp", 0));
    win_trace("%d %d %d|", str_regex_match("xabbc", "(ab+c)"), str_regex_match("ac", "(ab+c)"), str_regex_match("ab", "ab"));
    win_trace("%d %d %d|", file_native_check(path), file_native_check("/no/such/file"), file_native_stub(path));
    HTEXT tmp = file_temp_path("vv");
    win_trace("%d %d|", file_native_check(tmp), text_len(tmp) > 6);
    text_free(tmp);
    HTEXT rec = rec_new();
    rec_settext(rec, 11032151, "hunter2!");
    cfg_field_encode(rec, 11032151);
    HTEXT s1 = rec_getnewtext(rec, 11032151);
    cfg_field_decode(rec, 11032151);
    HTEXT s2 = rec_getnewtext(rec, 11032151);
    win_trace("%d %s|", rt_strcmp(text_cstr(s1), "hunter2!") != 0, text_cstr(s2));
    text_free(s1);
    text_free(s2);
    text_free(rec);
    text_free(t);
    return 0;
}
)src",
                                u(utf), u(path));
    EXPECT_EQ(out,
              "1 abc|0 1 0 2|1 0 1|1|6|1 3 0 4|5 0|hello world|1 7|ａｂ１ AB|3 C:\\ 0|1 0 0|1 0 0|1 1|1 hunter2!|");
    text_free(utf);
    text_free(path);
}

// Views and windows: the line pattern, display rows, the highlight and its kind, headings,
// selections, list fields, tags and styles, outline moves, the replace, focus, window values
// and places, tool frames and the retired dialog loop.
TEST_F(ApiSlotTest, ViewAndWindowSlots) {
    HVIEW v = edit_view("a1\r\nb2\r\na3\r\n");
    SetFocus(v->hwnd);
    char out[64] = {};
    const std::string got = run(R"src(
int main(HVIEW v, HWND w, char* out) {
    HTEXT t = v.text;
    win_trace("%d ", view_set_filter(v, "a", 0));
    int row = view_displine_info(v, 2, out);
    win_trace("%d %d|", row, view_displine_info(v, 999, out + 48));
    view_set_filter(v, 0, 0);
    win_trace("%d ", view_set_highlight(v, "a", 292108, 0));
    win_trace("%d ", view_set_highlight(v, "a", 292108, 0));
    win_trace("%d|", view_set_highlight(v, "a", 927323708, 0));
    HEADRANGE r;
    win_trace("%d %d ", view_heading_at(v, text_cstr(t), &r), outline_heading_range(t, &r));
    // Without headings the next one is the text's end, and there is no previous one.
    int none = outline_find_heading(t, 0);
    int next = outline_next_heading(t);
    int end = text_getcur(t);
    win_trace("%d %d %d %d|", none, next, end, outline_prev_heading(t));
    view_freeze_once(v);
    win_trace("%d|", view_object_text(v) == 0);
    text_setcur(t, 4);
    win_trace("%d|", list_set_field(v, 2, "X"));
    sel_set_range(v, 2, 0);
    HTEXT sel = text_selection_copy(t);
    win_trace("%s|", text_cstr(sel));
    text_free(sel);
    view_select_found(v, 4, 2, 4);
    win_trace("%d %d %d|", sel_covers_pos(v, 3), sel_covers_pos(v, 4), sel_covers_pos(v, 6));
    _int64 len = 0;
    win_trace("%d ", tag_recognise_at(v, text_cstr(t), &len));
    HTEXT opts = rec_new();
    char* body = tag_scan_words("-w(3) pic.png", 0, opts);
    win_trace("%s ", body);
    HTEXT tag = text_new();
    int wrote = tag_attrs_from_record(tag, opts) > 0;
    win_trace("%d %s|", wrote, text_cstr(tag));
    text_free(tag);
    HTEXT info = rec_new();
    style_text_info(t, info);
    win_trace("%d %d ", rec_has(info, 525388), style_set_typename(t, "no such type"));
    text_free(info);
    text_free(opts);
    HTEXT link = text_new();
    win_trace("%d|", syn_open_link(t, link, 0));
    text_free(link);
    HTEXT set = view_style_record(v);
    text_free(set);
    text_rewind(t);
    win_trace("%d ", search_replace_str(t, "b2", "zz", 0));
    win_trace("%d %d|", search_dialog0(0) == 0, search_list_start0(0, 0));
    win_trace("%d ", win_focus_window() == w);
    win_set_data8(w, 77);
    _int64 was = win_set_data8(w, 78);
    win_trace("%d %d ", was, win_get_data8(w));
    win_move(w, 5, 6);
    int rc[4];
    win_rect_in_parent(w, rc);
    win_trace("%d %d %d %d %d|", rc[0], rc[1], rc[2], rc[3], win_hook_userdata(w, 0));
    int area[4];
    int same = mac_work_area_rect(area) == area;
    win_trace("%d %d %d %d %d|", same, area[0], area[1], area[2], area[3]);
    win_trace("%d %d %d|", win_busy(), menu_popup_sel(0, 0), frame_select_tab(0, 0));
    HWND tool = frame_new_app();
    win_place_dialog(tool, rc);
    win_trace("%d %d|", tool != 0, frame_tool_get(12345) == 0);
    DestroyWindow(tool);
    win_trace("%d|", win_trace_stub());
    return 0;
}
)src",
                                u(v), u(v->hwnd), u(out));
    EXPECT_EQ(got,
              "1 1 0|1 0 1|0 0 -1 1 12 0|1|1|a1|0 1 0|0 pic.png 1 -W(3) pic.png|1 0 0|1 1 0|1 77 78 5 6 305 206 0|"
              "1 0 0 1440 900|0 0 0|1 1|dialogloopdoは未対応となります。\n0|");
    // Row 2 ("b2") as the filter left it: at offset 4, hidden.
    DISPLINE row{};
    memcpy(&row, out, DISPLINE_SHORT);
    EXPECT_EQ(row.pos, 4u);
    EXPECT_EQ(row.height, 0u);
    ASSERT_TRUE(v->hlpat);
    EXPECT_EQ(uint32_t(v->hlpat->tag), 927323708u) << "the last highlight keeps its kind";
    EXPECT_EQ(std::string(text_cstr(v->text)), "a1\r\nzz\tX\r\na3\r\n");
    EXPECT_TRUE(v->idlelock) << "the redraw waits for the view's next tick";
}

}  // namespace
