// Window creation and lookup, and the UI metrics and window utilities.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "text/path.h"
#include "text/recfield.h"
#include "frame/keytab.h"
#include "host/gdi.h"
#include "text/text.h"
#include "edit/caret.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "uifixture.h"
#include "view/dizaro.h"
#include "view/keymap.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

using namespace uitest;

class UiWindow : public UiTest {};

TEST_F(UiWindow, CreationThroughTheWrapper) {
    mac_windows_reset();  // forgets the classes: the wrapper registers them again
    EXPECT_EQ(win_create(nullptr, nullptr, 0, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_NE(mac_find_class(W(u"TEXTPANE")), nullptr);
    EXPECT_NE(mac_find_class(W(u"TEXTMENUBASE")), nullptr);
    tagWNDCLASSW* frameclass = mac_find_class(W(u"Vu64ZO10"));
    ASSERT_NE(frameclass, nullptr);
    auto* brush = static_cast<tagBRUSH*>(frameclass->hbrBackground);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->color, 0xFFDBBFu);
    EXPECT_EQ(frameclass->cbWndExtra, 16);
    // Class and title in field form; a right edge of 0x80000000 passes through as the width.
    WNDCLASSW wc{};
    wc.lpfnWndProc = wndtest::probeProc;
    wc.lpszClassName = W(u"Probe");
    RegisterClass(&wc);
    RECT r{10, 20, int32_t(0x80000000), 70};
    HWND w = win_create("Probe\tignored", nullptr, 0, 0, 30200, "abc\tdef", &r);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(wndtest::log().creates.size(), 1u);
    const CREATESTRUCT& cs = wndtest::log().creates[0];
    EXPECT_EQ(cs.x, 10);
    EXPECT_EQ(cs.y, 20);
    EXPECT_EQ(cs.cx, int32_t(0x80000000));
    EXPECT_EQ(cs.cy, 50);
    EXPECT_EQ(w->id, 30200);
    char* title = win_text_dup(w);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "abc");
    mem_free(title);
}

TEST_F(UiWindow, AdministratorRecord) {
    HTEXT folder = path_app_folder();
    ASSERT_NE(folder, nullptr);
    const std::string path = std::string(text_cstr(folder)) + "REG.REG";
    text_free(folder);
    std::filesystem::remove(path);
    HTEXT none = win_read_admin_record();  // a missing file loads as an empty record
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(rec_has(none, 18344));
    text_free(none);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "\r\nNET: 0\r\n";  // a record body
    HTEXT rec = win_read_admin_record();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec_getint(rec, 18344), 0);
    EXPECT_TRUE(rec_has(rec, 18344));
    text_free(rec);
    std::filesystem::remove(path);
}

TEST_F(UiWindow, FrameClassNames) {
    struct Case {
        const char16_t* name;
        int frame;
    };
    const Case cases[] = {{u"Vu64ZO10", 1}, {u"Vu64ZO10:0:1", 1}, {u"Vu64ZO10:abc", 1}, {u"Vu64ZO10x", 0},
                          {u"Vu64ZO1", 0},  {u"vu64zo10", 0}};
    for (const Case& c : cases) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = wndtest::probeProc;
        wc.lpszClassName = W(c.name);
        RegisterClass(&wc);
        HWND w = CreateWindowEx(0, W(c.name), nullptr, 0, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(win_is_frame_class(w), c.frame);
    }
    EXPECT_EQ(win_is_frame_class(nullptr), 0);
}

TEST_F(UiWindow, ClimbingAndLookup) {
    HWND f = frame();
    HWND pane = dlg_new_pane(f);
    HVIEW v = views.add(pane, 30200);
    ASSERT_TRUE(pane && v);
    EXPECT_EQ(win_get_toplevel(v->hwnd), f);
    EXPECT_EQ(win_get_frame(v->hwnd), f);
    EXPECT_EQ(win_root(v->hwnd), f);
    EXPECT_EQ(win_find(v->hwnd, 846), f);         // the parent of the text pane
    EXPECT_EQ(win_find(v->hwnd, 26938852), pane);  // the text pane itself
    EXPECT_EQ(win_find(v->hwnd, 95297), f);
    EXPECT_EQ(win_find(v->hwnd, 748301), pane);
    EXPECT_EQ(win_find(v->hwnd, 26938860), nullptr);  // no split pane 30021
    EXPECT_EQ(frame_get_viewwnd(f), pane);
    EXPECT_EQ(win_get_textpane(f), pane);
    // A tool pane stops the frame search.
    frame_set(pane, 626117, 1888);
    EXPECT_EQ(win_get_frame(v->hwnd), pane);
    EXPECT_EQ(win_get_toplevel(v->hwnd), f);
    frame_set(pane, 626117, 0);
    // Activation order: the last view to take the focus.
    HVIEW w2 = views.add(pane, 30201);
    EXPECT_EQ(view_last_active(f, 0), nullptr);
    view_pane_activated(w2);
    EXPECT_EQ(win_find(pane, 20227398), w2->hwnd);
    EXPECT_EQ(win_find(pane, 1093187), w2->hwnd);
    w2->kind = 613533;
    EXPECT_EQ(win_find(pane, 1093187), nullptr);  // text views only
}

TEST_F(UiWindow, FramesById) {
    HWND a = frame(), b = frame();
    win_get_framerec(a)->frame_id = 7;
    win_get_framerec(b)->frame_id = 8;
    win_set_owner(a);
    EXPECT_EQ(frame_find_by_id(7), a);
    EXPECT_EQ(frame_find_by_id(8), nullptr);  // not on a's owner chain
    win_set_owner(b);
    EXPECT_EQ(frame_find_by_id(8), b);
    EXPECT_EQ(win_first_frame(), b);
    EXPECT_EQ(win_top_owner(), b);
}

TEST_F(UiWindow, FieldFocus) {
    HWND f = frame();
    HWND pane = dlg_new_pane(f);
    HWND field = views.add(pane, 30201, {}, nullptr, 16, WND_STYLE_FOCUSVIEW)->hwnd;
    views.add(pane, 30200);  // not a focus view: skipped
    EXPECT_EQ(win_focus_first_in(pane, 30200, 30292), 1);
    EXPECT_EQ(GetFocus(), field);
    EXPECT_EQ(win_focus_first_in(pane, 30202, 30292), 0);
    EXPECT_EQ(win_focus_last_in(pane, 30292, 30190), 1);
    EXPECT_EQ(win_field_window(pane, 30201), field);
    EXPECT_EQ(win_field_window(pane, 30189), nullptr);
    // A tool pane's fields are looked up in its inner pane.
    frame_set(pane, 626117, 1888);
    HWND inner = win_create_child("textpane", pane, 0, 30000);
    HWND deep = views.add(inner, 30202, {}, nullptr, 16, WND_STYLE_FOCUSVIEW)->hwnd;
    EXPECT_EQ(win_field_window(pane, 30202), deep);
}

TEST_F(UiWindow, Metrics) {
    EXPECT_EQ(win_ui_size(), 110);
    int tenths = -1;
    EXPECT_EQ(win_ui_size_pt(&tenths), 5);
    EXPECT_EQ(tenths, 5);
    EXPECT_EQ(win_ui_size_px(&tenths), 5);
    EXPECT_EQ(tenths, 5);
    EXPECT_EQ(win_px_to_pt(10), 10);
    EXPECT_EQ(win_pt_to_px_hires(nullptr, 10), 10);
    win_uiset.hires = 1;
    EXPECT_EQ(win_pt_to_px_hires(nullptr, 10), 14);
    win_uiset.uisize = 220;
    EXPECT_EQ(win_ui_size(), 110);  // the value counts only when switched on
    win_uiset.uisizeon = 1;
    EXPECT_EQ(win_ui_size(), 220);
    EXPECT_EQ(GetSystemMetrics(2), 24);

    struct Fit {
        RECT in, out;
    };
    const RECT area{0, 25, 1440, 825};
    const Fit fits[] = {
        {{-50, -40, 2000, 1200}, {0, 25, 1440, 825}},      // larger both ways: the area
        {{1300, 700, 1700, 900}, {1040, 625, 1440, 825}},  // over the right and bottom edges
        {{-300, 0, 100, 300}, {0, 25, 400, 325}},          // over the left and top edges
        {{-10, 100, 1500, 200}, {0, 100, 1440, 200}},      // wider only
        {{200, 100, 600, 400}, {200, 100, 600, 400}},      // inside
    };
    for (const Fit& c : fits) {
        RECT r = c.in;
        win_fit_rect(&r, &area);
        EXPECT_EQ(r, c.out) << c.in;
    }
}

TEST_F(UiWindow, FontsBitmapsAndPlacedSizes) {
    EXPECT_EQ(win_is_japanese_font("Terminal"), 1);
    EXPECT_EQ(win_is_japanese_font("ms ui gothic"), 1);
    EXPECT_EQ(win_is_japanese_font("\x83\x81\x83\x43\x83\x8A\x83\x49"), 1);  // a Shift-JIS face name
    EXPECT_EQ(win_is_japanese_font("\xB1\xB2"), 1);                          // half-width kana
    EXPECT_EQ(win_is_japanese_font("Courier"), 0);
    LOGFONT lf;
    win_font_desc(&lf, "Courier", 125, nullptr);
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfCharSet, 1);
    EXPECT_EQ(lf.lfFaceName[0], 'C');
    EXPECT_EQ(lf.lfFaceName[7], 0);
    win_font_desc(&lf, "Terminal", 90, nullptr);
    EXPECT_EQ(lf.lfCharSet, 128);
    EXPECT_EQ(lf.lfHeight, -9);

    HPEN pen = CreatePen(0, 1, 0);
    SIZE size{3, 4};
    EXPECT_EQ(win_bitmap_size(pen, &size), 0);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    DeleteObject(pen);

    // Sizing to a placed size: an empty size does nothing; a pane keeps the size.
    HWND f = frame();
    HWND p = win_create_child("textpane", f, 0, 30000);
    SIZE none{0, 300};
    EXPECT_EQ(win_show_placed(f, &none), 0);
    EXPECT_FALSE(win_get_framerec(f)->flags & FI_PLACED);
    SIZE s{320, 200};
    EXPECT_EQ(win_show_placed(f, &s), 1);
    EXPECT_TRUE(win_get_framerec(f)->flags & FI_PLACED);
    RECT r{};
    GetWindowRect(f, &r);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(win_show_placed(p, &s), 1);
    EXPECT_EQ(win_get_panerec(p)->placed_size.cx, 320);
}

}  // namespace

namespace {

// Settings applied again: bars go back to no current line, a key table being edited stays, an
// unedited one is built again from the program's keys.
TEST_F(UiWindow, SettingsAppliedAgainToEveryView) {
    HWND w = win_create("TEXTPANE", nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    HTEXT bt = text_newstr("A\tfirst\nB\tsecond\n");
    HVIEW bar = view_create(bt, w, 0, 30290, 0);
    text_free(bt);
    ASSERT_NE(bar, nullptr);
    bar->kind = DLG_KIND_BAR;
    view_reload(bar);
    caret_goto_line(bar, 2);
    ASSERT_EQ(bar->caretdisp, 2);

    auto keyed = [&](int id, int modified) {
        HTEXT t = text_newstr("x\n");
        HVIEW v = view_create(t, w, 0, id, 0);
        text_free(t);
        KEYSTATE* ks = v ? view_keymap(v) : nullptr;
        if (ks) {
            text_gotoend(ks->table);
            text_addtext(ks->table, "^{F11}\tEDITED\n");
            ks->table->modified = modified;
        }
        return v;
    };
    HVIEW edited = keyed(30201, 1);
    HVIEW plain = keyed(30202, 0);
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(edited->keys, nullptr);
    ASSERT_NE(plain->keys, nullptr);

    win_apply_settings_all(w);
    EXPECT_EQ(bar->caretdisp, 0);
    ASSERT_NE(edited->keys, nullptr);
    EXPECT_NE(text_string(edited->keys->table).find("EDITED"), std::string::npos);
    EXPECT_EQ(text_string(view_keymap(plain)->table).find("EDITED"), std::string::npos);
    DestroyWindow(w);
}

}  // namespace
