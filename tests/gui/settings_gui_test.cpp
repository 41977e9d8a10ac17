// The settings dialog on the X server over an editor frame of a Japanese CP932 document: the
// tabbed dialog opens on "フォント(2)"; the view style's font size is raised by 10 points (typed,
// then Down) and the document behind the dialog is drawn larger within half a second while the
// view-style file stays as it was. Cancel draws the document as before; OK keeps the larger
// font, the file holds the new size in that style's record and a second view of the style shows
// it. The pictures stay under /tmp/vv_settings_gui for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "guitmp.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "frame/setup.h"
#include "gui.h"
#include "guilayer.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "platform/gtk/gtk.h"
#include "settings/cfgedit.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "text/text.h"
#include "text/textstr.h"
#include "tests/base/cfgfixture.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/proplist.h"
#include "ui/propsettings.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace fs = std::filesystem;

namespace {

const std::string kDir = gui::procTmp("vv_settings_gui");
constexpr uint32_t kFontSize = 10796408;

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

std::string xid_of(HWND w) {
    return w && w->nswindow ? std::to_string(pf::gtk::xWindowId(*w->nswindow)) : std::string();
}

void shot(HWND w, const std::string& png) {
    run("xwd -silent -id " + xid_of(w) + " | convert xwd:- png:" + png);
}

// The number of pixels that differ between two pictures of one size.
long differing(const std::string& a, const std::string& b) {
    return std::atol(gui::capture("compare -metric AE " + a + " " + b + " null: 2>&1").c_str());
}

// The list view of the page on show.
HVIEW shown_list(HWND d) {
    HWND tb = d ? GetDlgItem(d, ID_TABBAR) : nullptr;
    HWND page = tb ? reinterpret_cast<HWND>(tab_op(tb, TABOP_FIRST)) : nullptr;
    HWND l = page ? GetDlgItem(page, PS_ID_LIST) : nullptr;
    return l ? l->view : nullptr;
}

RECID msgid(HTEXT rec) {
    RECID id{};
    if (rec) rec_getmsgid(rec, nullptr, &id);
    return id;
}

struct GuiSettings : GuiLayer {
    HWND frame = nullptr, top = nullptr;
    HVIEW v = nullptr;
    std::string style_file;
    RECID style{};

    HWND open_frame(const std::string& path, HVIEW* view) {
        HWND f = frame_open_text(path.c_str(), uint32_t(FOT_NEW_FRAME), nullptr, nullptr);
        mac_drain_queue();
        if (!f) return nullptr;
        if (FRAMEINFO* r = win_get_framerec(f)) r->flags3 |= FI3_READY;
        HWND t = f;
        while (t && !t->nswindow && GetParent(t)) t = GetParent(t);
        SetWindowPos(t, HWND_TOP, 20, 20, 640, 400, SWP_NOZORDER);
        ShowWindow(t, SW_SHOWNORMAL);
        HWND tab = frame_viewwnd(editframe_of(f));
        *view = tab ? tab_view(tab) : nullptr;
        gui::loopUntil([&] { return t->nswindow && pf::gtk::xWindowId(*t->nswindow) != 0; }, 10);
        pf::App::shared().runUntil(0.5);
        return f;
    }

    void SetUp() override {
        for (const char* tool : {"xdotool", "xwd", "convert", "compare"})
            if (!run(std::string("command -v ") + tool + " >/dev/null 2>&1")) GTEST_SKIP() << tool << " missing";
        layer_up(kDir);
        if (HasFatalFailure()) return;
        DestroyWindow(main);
        main = nullptr;
        fs::create_directories(kDir + "/doc");
        // 日本語の文書です。 / 設定の画面から文字を大きくします。
        const std::string body = "\x93\xFA\x96{\x8C\xEA\x82\xCC\x95\xB6\x8F\x91\x82\xC5\x82\xB7\x81\x42\r\n"
                                 "\x90\xDD\x92\xE8\x82\xCC\x89\xE6\x96\xCA\x82\xA9\x82\xE7\x95\xB6\x8E\x9A\x82\xF0"
                                 "\x91\xE5\x82\xAB\x82\xAD\x82\xB5\x82\xDC\x82\xB7\x81\x42\r\n";
        std::ofstream(kDir + "/doc/first.txt", std::ios::binary) << body;
        std::ofstream(kDir + "/doc/second.txt", std::ios::binary) << body;
        cfg_prefs.caretblinkoff = 1;
        frame = open_frame(kDir + "/doc/first.txt", &v);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(v, nullptr);
        top = frame;
        while (top && !top->nswindow && GetParent(top)) top = GetParent(top);
        win_set_owner(frame);
        cfg_style_id(v, CFGKIND_VIEW, &style);
        HTEXT set = cfg_set_open_view(CFGKIND_VIEW, v);
        HTEXT list = set ? cfg_set_records(set, 0) : nullptr;
        style_file = list && list->filename ? list->filename : "";
        text_free(set);
        ASSERT_FALSE(style_file.empty());
        *prop_settings_memory() = {};
    }
    void TearDown() override {
        win_uiset.quitlast = 0;  // the applied settings would end the process with the last frame
        if (frame) {
            win_set_owner(nullptr);
            DestroyWindow(frame);
        }
        layer_down();
    }

    struct Run {
        std::string dialog_png, preview_png, file_during;
        int32_t typed = 0;
        bool previewed = false;
        int questions = 0;
    };

    // Opens the dialog on the font page; once it shows: its picture, the caret to the view
    // style's font size, the raised size typed and Down; half a second later the frame's picture
    // and the style file; then `end` closes it.
    int dialog(const std::string& tag, uint32_t end, Run* r) {
        const std::string before = kDir + "/" + tag + "_before.png";
        shot(top, before);
        int stage = 0;
        double at = 0;
        HWND d = nullptr, asked = nullptr;
        pf::TimerId timer = pf::App::shared().addRepeatingTimer(0.1, [&] {
            at += 0.1;
            if (stage == 0) {
                d = dlg_modal_owner();
                if (!d || !d->nswindow || xid_of(d).empty() || xid_of(d) == "0") return;
                // Beside the frame, so that the frame's picture shows the document whole.
                SetWindowPos(d, HWND_TOP, 680, 20, 560, 600, SWP_NOZORDER);
                stage = 1;
                at = 0;
            } else if (stage == 1 && at >= 0.6) {
                r->dialog_png = kDir + "/" + tag + "_dialog.png";
                shot(d, r->dialog_png);
                HVIEW l = shown_list(d);
                if (!l || !prop_goto_item(l, kFontSize)) {
                    stage = 9;
                    return;
                }
                const char* value = static_cast<const char*>(prop_cur_text(l, PROPK_VALUE));
                int64_t n = 0;
                const char* f = value ? text_fieldptr(value, &n) : nullptr;
                const std::string old = f ? std::string(f, size_t(n)) : std::string();
                r->typed = std::atoi(old.c_str()) + 10;
                // The new size goes in as the size list stores a pick, then the caret moves on.
                SetFocus(l->hwnd);
                prop_cur_set(l, PROPK_VALUE, reinterpret_cast<intptr_t>(std::to_string(r->typed).c_str()));
                prop_post_cmd(l, PROPEV_CHANGED);
                run("(xdotool windowfocus --sync " + xid_of(d) + "; sleep 0.2; xdotool key Down) >/dev/null 2>&1 &");
                stage = 2;
                at = 0;
            } else if (stage == 2 && at >= 1.5) {
                // Typed and moved on a moment ago: half a second is all the preview may take.
                r->preview_png = kDir + "/" + tag + "_preview.png";
                shot(top, r->preview_png);
                r->previewed = differing(before, r->preview_png) > 200;
                r->file_during = slurp(style_file);
                stage = 3;
            } else if (stage == 3 || stage == 9) {
                dlg_end_modal(d, end);
                stage = 10;
            } else if (stage == 10) {
                // A question about updating the style is answered "更新する(&Y)".
                HWND q = dlg_modal_owner();
                if (!q || q == d || q == asked || !q->nswindow || xid_of(q) == "0") return;
                asked = q;
                r->questions++;
                run("(xdotool windowfocus --sync " + xid_of(q) + "; sleep 0.3; import -window " + xid_of(q) + " " + kDir +
                    "/question" + std::to_string(r->questions) + ".png; xdotool key y) >/dev/null 2>&1 &");
            }
        });
        HTEXT o = rec_new();
        rec_setint(o, PSO_PAGE, 1);
        const int result = prop_settings_list(v, o);
        text_free(o);
        pf::App::shared().removeTimer(timer);
        mac_drain_queue();
        pf::App::shared().runUntil(0.5);
        return result;
    }
};

TEST_F(GuiSettings, FontSizePreviewedCancelRestoresOkKeeps) {
    const std::string file_before = slurp(style_file);
    const int32_t size_before = style_view_int(v, kFontSize);

    Run cancel;
    EXPECT_EQ(dialog("cancel", DLG_CANCEL, &cancel), 0);
    std::printf("screenshots: %s %s\n", cancel.dialog_png.c_str(), cancel.preview_png.c_str());
    EXPECT_EQ(cancel.typed, size_before + 10);
    EXPECT_TRUE(cancel.previewed) << "the document behind the dialog was not drawn anew";
    EXPECT_EQ(cancel.file_during, file_before);
    // The frame as the first opening found it.
    const std::string start = kDir + "/cancel_before.png";
    const std::string after_cancel = kDir + "/cancel_after.png";
    shot(top, after_cancel);
    EXPECT_LT(differing(start, after_cancel), 50) << after_cancel;
    EXPECT_EQ(slurp(style_file), file_before);
    EXPECT_EQ(style_view_int(v, kFontSize), size_before);

    Run ok;
    EXPECT_EQ(dialog("ok", DLG_OK, &ok), 1);
    EXPECT_TRUE(ok.previewed);
    EXPECT_EQ(ok.file_during, file_before);
    const std::string after_ok = kDir + "/ok_after.png";
    shot(top, after_ok);
    std::printf("screenshot: %s (questions: %d)\n", after_ok.c_str(), ok.questions);
    EXPECT_GT(differing(start, after_ok), 200) << after_ok;
    EXPECT_EQ(style_view_int(v, kFontSize), size_before + 10);
    // The style's record in its file holds the new size.
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT list = set ? cfg_set_records(set, CFGREC_RELOAD) : nullptr;
    HTEXT rec = list ? rec_findbyid(list, &style) : nullptr;
    EXPECT_NE(rec, nullptr);
    if (rec) EXPECT_EQ(rec_getint(rec, kFontSize), size_before + 10);
    EXPECT_NE(slurp(style_file), file_before);

    // A second view of the style shows it.
    HVIEW v2 = nullptr;
    HWND second = open_frame(kDir + "/doc/second.txt", &v2);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(v2, nullptr);
    RECID id2{};
    cfg_style_id(v2, CFGKIND_VIEW, &id2);
    EXPECT_EQ(rec_idcmp(&id2, &style), 0);
    EXPECT_EQ(style_view_int(v2, kFontSize), size_before + 10);
    HWND top2 = second;
    while (top2 && !top2->nswindow && GetParent(top2)) top2 = GetParent(top2);
    const std::string second_png = kDir + "/second.png";
    shot(top2, second_png);
    std::printf("screenshot: %s\n", second_png.c_str());
    DestroyWindow(second);
    pf::App::shared().runUntil(0.2);

    // Later tests of this process find the style as it was.
    if (rec && list) {
        rec_setint(rec, kFontSize, size_before);
        rec_store(list, rec);
        cfg_records_save(list);
    }
    text_free(rec);
    text_free(set);
}

}  // namespace
