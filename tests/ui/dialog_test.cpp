// Dialogs on the headless platform: the builder's parts, message boxes answered by keys, the
// input dialog, the keyboard rules, and which codes end a modal run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlganswer.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/thr.h"
#include "text/textadd.h"
#include "base/id.h"
#include "text/recfield.h"
#include "host/clip.h"
#include "host/wnd.h"
#include "ui/dlg.h"
#include "settings/prefs.h"
#include "ui/msgbox.h"
#include "livefixture.h"
#include "platform/headless.h"
#include "view/viewwnd.h"

namespace {

using namespace uitest;

// The text with its line ends as LF.
std::string text_of(HTEXT t) {
    if (!t) return "<null>";
    std::string s(text_cstr(t), size_t(text_len(t))), out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

// The text a view of the innermost dialog shows, by control id.
std::string part_text(int id) {
    HWND d = dlg_modal_owner();
    HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    HWND v = pane ? GetDlgItem(pane, id) : nullptr;
    return v && v->view ? text_of(v->view->text) : "<none>";
}

class DialogTest : public LiveUiTest {
protected:
    HWND main = nullptr;
    void SetUp() override {
        LiveUiTest::SetUp();
        main = frame();
        SetWindowPos(main, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
        ShowWindow(main, 5);
        win_trace_clear();
    }
};

// " はい(&Y) ", "いいえ(&N)", "キャンセル", the check box label, " OK (&Y) "
const std::string kYes = " \x82\xCD\x82\xA2(&Y) ", kNo = "\x82\xA2\x82\xA2\x82\xA6(&N)",
                  kCancel = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B", kOk = " OK (&Y) ",
                  kCheck = "IGNORE(cb)\t\x8D\xA1\x8C\xE3\x82\xB1\x82\xCC\x83\x81\x83"
                           "b\x83Z\x81[\x83W\x82\xF0\x95\\\x8E\xA6\x82\xB5\x82\xC8\x82\xA2(&I)\n";

TEST_F(DialogTest, MessageBoxesAnswerKeysWithTheirButtons) {
    const std::string ync = "OK(b)\t" + kYes + "\nNO\t" + kNo + "\nCANCEL\t" + kCancel + "\n";
    const std::string ync_no = "OK\t" + kYes + "\nNO(b)\t" + kNo + "\nCANCEL\t" + kCancel + "\n";
    struct Case {
        uint32_t flags;
        std::vector<std::string> keys;  // "check" focuses the check box first
        int expected;
        std::string buttons;
    };
    const Case cases[] = {
        {0, {"Return"}, 6, "OK(b)\t" + kOk + "\n"},
        {0x100, {"Escape"}, 2, "OK(b)\t" + kOk + "\n"},  // set 0 keeps its one button
        {1, {"Return"}, 6, ync},
        {1, {"y"}, 6, ync},
        {1, {"n"}, 7, ync},
        {1, {"Escape"}, 2, ync},
        {0x101, {"Return"}, 7, ync_no},  // no is the default
        {9, {"n"}, 7, ync},              // an unknown set is yes, no and cancel
        {0x201, {"y"}, 6, ync},
        {0x201, {"check", "space", "y"}, 556626173, ync},
        {0x201, {"check", "space", "n"}, 7, ync},
        {0x201, {"check", "space", "space", "y"}, 6, ync},
        {1, {}, 2, ync},  // the script's end is a cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << " keys " << c.keys.size());
        std::string buttons, message, check;
        dlganswer::step([&] {
            buttons = part_text(30200);
            message = part_text(30201);
            check = part_text(30202);
        });
        for (const std::string& k : c.keys) {
            if (k == "check")
                dlganswer::step([] {
                    HWND pane = GetDlgItem(dlg_modal_owner(), ID_TEXTPANE);
                    SetFocus(GetDlgItem(pane, 30202));
                });
            else
                dlganswer::keys({k});
        }
        EXPECT_EQ(msgbox(c.flags, "%s %d", "question", 3), c.expected);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(message, "\nquestion 3\n");
        EXPECT_EQ(check, (c.flags & 0x200) ? kCheck : "<none>");
        EXPECT_EQ(dlg_modal_owner(), nullptr);
        EXPECT_EQ(h().modalStepsLeft(), 0u);
    }
    // A message that ends its line gets no second line break; the message view's own settings
    // are 540909 = 1 and 770262 = 0, and nothing goes to the trace.
    std::string message;
    HTEXT own = nullptr;
    dlganswer::step([&] {
        message = part_text(30201);
        HWND v = GetDlgItem(GetDlgItem(dlg_modal_owner(), ID_TEXTPANE), 30201);
        if (v && v->view && v->view->stylechoice) own = text_dup(v->view->stylechoice);
    });
    dlganswer::keys({"Return"});
    msgbox_ok("%s", "done\n");
    EXPECT_EQ(message, "\ndone\n");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(rec_has(own, 540909) && rec_getint(own, 540909) == 1);
    EXPECT_TRUE(rec_has(own, 770262) && rec_getint(own, 770262) == 0);
    text_free(own);
    EXPECT_EQ(win_trace_contents(), "");
}

TEST_F(DialogTest, BuilderPartsByKey) {
    HWND d = dlg_new();
    ASSERT_NE(d, nullptr);
    HWND pane = dlg_new_pane(d);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->id, ID_TEXTPANE);
    char list[] = "a\nb\n";
    EXPECT_EQ(dlg_set(d, DLG_KEY_LIST, reinterpret_cast<intptr_t>(list)), 1);
    HTEXT lt = dlg_get_text(d, DLG_KEY_LIST);
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(text_of(lt), "a\nb\n");
    EXPECT_STREQ(list, "a\nb\n");
    // A list filled again shows its new lines from the first (the menu bar rebuilt).
    EXPECT_EQ(dlg_set(d, DLG_KEY_LIST, reinterpret_cast<intptr_t>("c\nd\ne\n")), 1);
    EXPECT_EQ(dlg_get_text(d, DLG_KEY_LIST), lt);
    EXPECT_EQ(view_of_window(GetDlgItem(d, ID_MENUBAR))->toprow, 1);
    // The list 30011 is set with one key and read with another.
    EXPECT_EQ(dlg_set(d, DLG_KEY_LIST2, reinterpret_cast<intptr_t>("x\n")), 1);
    EXPECT_EQ(dlg_get_text(d, DLG_KEY_LIST2), nullptr);
    EXPECT_EQ(text_of(dlg_get_text(d, DLG_KEY_LIST2_TEXT)), "x\n");
    // A row set twice keeps its view and takes the new text.
    EXPECT_EQ(dlg_set(d, DLG_ROW_TOOL, reinterpret_cast<intptr_t>("A\tone\n")), 1);
    HWND row = GetDlgItem(d, ID_TOOLBAR);
    ASSERT_NE(row, nullptr);
    HTEXT rt = dlg_get_text(d, DLG_ROW_TOOL);
    EXPECT_EQ(dlg_set(d, DLG_ROW_TOOL, reinterpret_cast<intptr_t>("B\ttwo\n")), 1);
    EXPECT_EQ(GetDlgItem(d, ID_TOOLBAR), row);
    EXPECT_EQ(dlg_get_text(d, DLG_ROW_TOOL), rt);
    EXPECT_EQ(text_of(rt), "B\ttwo\n");
    // Null destroys a part; for a missing part it does nothing.
    EXPECT_EQ(dlg_set(d, DLG_ROW_TOOL, 0), 1);
    EXPECT_EQ(GetDlgItem(d, ID_TOOLBAR), nullptr);
    EXPECT_EQ(dlg_set(d, DLG_ROW_UP, 0), 1);
    EXPECT_EQ(dlg_set(d, 12345, 0), 0);
    EXPECT_EQ(dlg_get_text(d, 12345), nullptr);
    // The OK row and its lines.
    HVIEW ok = dlg_add_okcancel(pane);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->hwnd->id, 30290);
    EXPECT_EQ(text_of(ok->text), "OK(b)\tOK\n--\nCANCEL\t" + kCancel + "\n--\n");
    EXPECT_EQ(ok->pane.layout.side, int32_t(SIDE_RIGHT));
    HVIEW wide = dlg_add_okcancel_wide(pane);
    EXPECT_EQ(wide->hwnd->id, 30291);
    EXPECT_EQ(wide->pane.layout.side, int32_t(SIDE_BOTTOM));
    // With an owner set, closing waits for the posted WM_CLOSE.
    win_set_owner(main);
    EXPECT_EQ(dlg_close(d), 1);
    EXPECT_TRUE(IsWindow(d));
    h().advance(20);
    EXPECT_FALSE(IsWindow(d));
    win_set_owner(nullptr);
}

std::string g_hook_calls;
int64_t front_hook(HWND, uint32_t msg, uint64_t, int64_t, void*) {
    if (msg == WM_USER + 7) g_hook_calls += "f";
    return 0;
}
int64_t back_hook(HWND w, uint32_t msg, uint64_t, int64_t, void*) {
    if (msg != WM_USER + 7) return 0;
    g_hook_calls += "b";
    dlg_set(w, DLG_HOOK_FORCE, 4242);
    return 1;
}

TEST_F(DialogTest, HookKeysAddHooksAndForceTheAnswer) {
    HWND d = dlg_new();
    ASSERT_NE(d, nullptr);
    g_hook_calls.clear();
    EXPECT_EQ(dlg_set(d, DLG_HOOK_BACK, reinterpret_cast<intptr_t>(back_hook)), 1);
    EXPECT_EQ(dlg_set(d, DLG_HOOK_FRONT, reinterpret_cast<intptr_t>(front_hook)), 1);
    EXPECT_EQ(SendMessage(d, WM_USER + 7, 0, 0), 4242);
    EXPECT_EQ(g_hook_calls, "fb");
    DestroyWindow(d);
}

TEST_F(DialogTest, SettingAPartToItsOwnTextKeepsIt) {
    HWND d = dlg_new();
    ASSERT_NE(dlg_new_pane(d), nullptr);
    for (uint32_t key : {uint32_t(DLG_KEY_LIST), uint32_t(DLG_ROW_TOOL)}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(dlg_set(d, key, reinterpret_cast<intptr_t>("A\tone\nB\ttwo\n")), 1);
        HTEXT t = dlg_get_text(d, key);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(dlg_set(d, key, reinterpret_cast<intptr_t>(t)), 1);
        EXPECT_EQ(dlg_get_text(d, key), t);
        EXPECT_EQ(text_of(t), "A\tone\nB\ttwo\n");
    }
    DestroyWindow(d);
}

TEST_F(DialogTest, InputDialogKeepsWhatWasTyped) {
    HTEXT t = text_new();
    dlganswer::type("hello world");
    dlganswer::keys({"Return"});
    EXPECT_EQ(dlg_input("title", "name", t), 1);
    EXPECT_EQ(text_of(t), "hello world");
    dlganswer::type("!");
    dlganswer::keys({"Escape"});
    EXPECT_EQ(dlg_input("title", "name", t), 0);
    EXPECT_EQ(text_of(t), "!hello world");  // typed at the field's caret; the caller decides what a cancel keeps
    text_free(t);
}

TEST_F(DialogTest, InputDialogLabelAndFieldWidth) {
    // Forty letters are far wider than the 20 characters the field starts with.
    HTEXT t = text_newstr(std::string(40, 'm').c_str());
    HWND d = dlg_new_input("title", "name", t);
    HWND pane = GetDlgItem(d, ID_TEXTPANE);
    HWND label = GetDlgItem(pane, 30199), field = GetDlgItem(pane, 30200);
    ASSERT_TRUE(label && field);
    EXPECT_EQ(text_of(label->view->text), "1\tname(&N):\n");
    SIZE fit{};
    view_fit_content(field->view, &fit, 0);
    int c = view_line_height(field->view) / 2;
    ASSERT_LT(20 * c + 4 * c, fit.cx);  // the case the check is for, with room to spare
    EXPECT_EQ(field->view->pane.layout.width, fit.cx + 3 * c);
    DestroyWindow(d);
    text_free(t);
    HTEXT s = text_newstr("mm");
    d = dlg_new_input("title", "name", s);
    field = GetDlgItem(GetDlgItem(d, ID_TEXTPANE), 30200);
    EXPECT_EQ(field->view->pane.layout.width, 20 * c);
    DestroyWindow(d);
    text_free(s);
}

TEST_F(DialogTest, KeysAndCodesThatEndARun) {
    struct Case {
        const char* name;
        std::function<void()> answer;
        int expected;
        int ok_by_key;
    };
    const Case cases[] = {
        {"Return", [] { dlganswer::keys({"Return"}); }, 1, 0},
        {"KP_Enter", [] { dlganswer::keys({"KP_Enter"}); }, 1, 0},  // the host makes it 13
        {"Escape", [] { dlganswer::keys({"Escape"}); }, 0, 0},
        {"257", [] { dlganswer::step([] { mac_post_message(GetFocus(), WM_KEYDOWN, 257, 0, 1); }); }, 1, 0},
        {"519 keeps running", [] {
             dlganswer::button(DLG_NO);
             dlganswer::step([] { EXPECT_NE(dlg_modal_owner(), nullptr); });
             dlganswer::button(DLG_OK);
         }, 1, 0},
        {"cancel button", [] { dlganswer::button(DLG_CANCEL); }, 0, 0},
        {"field confirm", [] { dlganswer::step([] { SendMessage(dlg_modal_owner(), WM_CHILDCMD, 9077382, 0); }); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT t = text_new();
        HWND d = dlg_new_input("title", "name", t);
        c.answer();
        EXPECT_EQ(dlg_run(d), c.expected);
        EXPECT_EQ(win_get_framerec(d)->ok_by_key, c.ok_by_key);
        dlg_close(d);
        text_free(t);
        EXPECT_EQ(h().modalStepsLeft(), 0u);
    }
}

TEST_F(DialogTest, ADialogShownWithoutARunLeavesReturnAndEscapeToItsPane) {
    HTEXT t = text_new();
    HWND d = dlg_new_input("title", "name", t);
    ShowWindow(d, 5);
    HWND field = GetDlgItem(GetDlgItem(d, ID_TEXTPANE), 30200);
    ASSERT_NE(field, nullptr);
    SetFocus(field);
    for (uint64_t k : {uint64_t(VK_RETURN), uint64_t(VK_ESCAPE), uint64_t(257)}) {
        MSG m{};
        m.hwnd = field;
        m.message = WM_KEYDOWN;
        m.wParam = k;
        EXPECT_EQ(win_prefilter_alt(&m), 0) << k;
    }
    dlg_close(d);
    text_free(t);
}

TEST_F(DialogTest, TabMovesBetweenFieldsAndEndingAnOuterDialogIsRefused) {
    HTEXT a = text_new(), b = text_new();
    HWND d = dlg_new_input("title", "name", a);
    HWND pane = GetDlgItem(d, ID_TEXTPANE);
    HVIEW second = view_create(b, pane, 0x1000000, 30201, 0);
    ASSERT_NE(second, nullptr);
    HWND first = GetDlgItem(pane, 30200);
    HWND seen_after_tab = nullptr, seen_after_back = nullptr;
    dlganswer::keys({"Tab"});
    dlganswer::step([&] { seen_after_tab = GetFocus(); });
    dlganswer::keys({"shift+Tab"});
    dlganswer::step([&] { seen_after_back = GetFocus(); });
    // An inner dialog runs; ending the outer one from inside is refused and traced.
    int inner_result = -5, outer_end = -5;
    dlganswer::step([&] {
        HTEXT c = text_new();
        HWND inner = dlg_new_input("inner", "name", c);
        // Steps are taken in order by whichever loop runs: two for the inner, then the outer's.
        dlganswer::step([&] { outer_end = dlg_end_modal(d, DLG_OK); });
        dlganswer::keys({"Escape"});
        dlganswer::button(DLG_CANCEL);
        inner_result = dlg_run(inner);
        dlg_close(inner);
        text_free(c);
    });
    EXPECT_EQ(dlg_run(d), 0);
    EXPECT_EQ(seen_after_tab, second->hwnd);
    EXPECT_EQ(seen_after_back, first);
    EXPECT_EQ(outer_end, 0);
    EXPECT_EQ(inner_result, 0);
    // "ダイアログは、最後に開いた順から閉じてください"
    EXPECT_NE(win_trace_contents().find("\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xCD"), std::string::npos);
    dlg_close(d);
    text_free(a);
    text_free(b);
}

int64_t close_hook(HWND w, uint32_t msg, uint64_t, int64_t, void*) {
    if (msg == WM_USER + 8) dlg_close(w);
    return 0;
}

TEST_F(DialogTest, ADialogClosedByItsHookEndsItsRun) {
    HTEXT a = text_new();
    HWND d = dlg_new_input("title", "name", a);
    ASSERT_EQ(dlg_set(d, DLG_HOOK_BACK, reinterpret_cast<intptr_t>(close_hook)), 1);
    bool later = false;
    dlganswer::step([&] { SendMessage(d, WM_USER + 8, 0, 0); });
    dlganswer::step([&] { later = true; });
    EXPECT_EQ(dlg_run(d), 0);
    EXPECT_FALSE(IsWindow(d));
    EXPECT_FALSE(later);  // left for no loop
    EXPECT_EQ(h().modalStepsLeft(), 1u);
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    EXPECT_EQ(dlg_any_open(), 0);
    text_free(a);
}

TEST_F(DialogTest, AnOuterDialogClosedFromAnInnerOneEndsBoth) {
    // The inner dialog is owned by the active outer one and goes with it.
    HTEXT a = text_new(), b = text_new();
    HWND d = dlg_new_input("outer", "name", a);
    int inner_result = -5;
    bool later = false, inner_owned = false;
    HWND owner_after_inner = nullptr;
    dlganswer::step([&] {
        HWND inner = dlg_new_input("inner", "name", b);
        inner_owned = GetWindow(inner, GW_OWNER) == d;
        dlganswer::step([&] { dlg_close(d); });
        dlganswer::step([&] { later = true; });
        inner_result = dlg_run(inner);
        owner_after_inner = dlg_modal_owner();
    });
    EXPECT_EQ(dlg_run(d), 0);
    EXPECT_TRUE(inner_owned);
    EXPECT_EQ(inner_result, 0);
    EXPECT_EQ(owner_after_inner, d);  // the outer loop ends once control is back in it
    EXPECT_FALSE(later);
    EXPECT_FALSE(IsWindow(d));
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    EXPECT_EQ(dlg_any_open(), 0);
    text_free(a);
    text_free(b);
}

TEST_F(DialogTest, ACloseClickOnTheOuterDialogLeavesTheInnerRunning) {
    HTEXT a = text_new(), b = text_new();
    HWND d = dlg_new_input("outer", "name", a);
    int inner_result = -5;
    dlganswer::step([&] {
        HWND inner = dlg_new_input("inner", "name", b);
        dlganswer::step([&] { h().closeButton(*d->nswindow); });
        dlganswer::step([inner] { EXPECT_EQ(dlg_modal_owner(), inner); });
        dlganswer::button(DLG_CANCEL);
        dlganswer::button(DLG_OK);  // the outer's own
        inner_result = dlg_run(inner);
        dlg_close(inner);
    });
    EXPECT_EQ(dlg_run(d), 1);
    EXPECT_EQ(inner_result, 0);
    EXPECT_TRUE(IsWindow(d));
    EXPECT_EQ(h().modalStepsLeft(), 0u);
    dlg_close(d);
    text_free(a);
    text_free(b);
}

TEST_F(DialogTest, RetiredLoopEntryTracesAndCancels) {
    EXPECT_EQ(dlg_loop_do(nullptr, 1, 2), 0);
    EXPECT_NE(win_trace_contents().find("dialogloopdo"), std::string::npos);
}

}  // namespace

// Where the parts of the innermost dialog lie: the rectangle of a pane child, in screen pixels.
RECT part_rect(int id) {
    RECT r{};
    HWND d = dlg_modal_owner();
    HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    if (HWND w = pane ? GetDlgItem(pane, id) : nullptr) GetWindowRect(w, &r);
    return r;
}

TEST_F(DialogTest, PartsLieBesideTheirButtonRows) {
    HTEXT t = text_new();
    RECT ok{}, label{}, field{}, pane{};
    dlganswer::step([&] {
        ok = part_rect(DLG_ID_OKROW);
        label = part_rect(DLG_ID_LABEL);
        field = part_rect(30200);
        GetWindowRect(GetDlgItem(dlg_modal_owner(), ID_TEXTPANE), &pane);
    });
    dlganswer::keys({"Escape"});
    dlg_input("title", "name", t);
    text_free(t);
    // The OK column on the right from the top; label and field at the top left, the field
    // under the label.
    EXPECT_EQ(ok.top, pane.top);
    EXPECT_EQ(label.top, pane.top);
    EXPECT_LE(label.right, ok.left);
    EXPECT_LE(field.right, ok.left);
    EXPECT_GE(field.top, label.bottom);
    EXPECT_LE(field.bottom, pane.bottom);

    RECT buttons{}, message{};
    dlganswer::step([&] {
        buttons = part_rect(30200);
        message = part_rect(30201);
        GetWindowRect(GetDlgItem(dlg_modal_owner(), ID_TEXTPANE), &pane);
    });
    dlganswer::keys({"Escape"});
    msgbox_yesno("save?");
    // The message above a row of buttons across the box's whole width.
    EXPECT_LE(message.bottom, buttons.top);
    EXPECT_EQ(message.left, pane.left);
    EXPECT_EQ(buttons.left, pane.left);
    EXPECT_EQ(buttons.right, pane.right);
    EXPECT_EQ(buttons.bottom, pane.bottom);

    RECT check{};
    dlganswer::step([&] {
        buttons = part_rect(30200);
        message = part_rect(30201);
        check = part_rect(30202);
    });
    dlganswer::keys({"Escape"});
    msgbox(0x201, "%s", "again?");
    // The check box between the message and the buttons.
    EXPECT_LE(message.bottom, check.top);
    EXPECT_LE(check.bottom, buttons.top);
    EXPECT_GT(check.bottom, check.top);
}

namespace {

TEST_F(DialogTest, AboutDialogOpensFoldersAndCopiesItsInformation) {
    EXPECT_EQ(id_pack("OPEN"), uint32_t(DLG_ABOUT_OPEN));
    EXPECT_EQ(id_pack("OPENQK"), uint32_t(DLG_ABOUT_OPENQK));
    EXPECT_EQ(id_pack("COPY"), uint32_t(DLG_ABOUT_COPY));
    const uint16_t saved = app_ui_state();
    app_set_ui_state(uint16_t(saved | 0x2));  // as start-up leaves it
    const size_t opened = h().opened().size();
    std::string buttons, body, title;
    dlganswer::step([&] {
        buttons = part_text(DLG_ID_OKROW);
        body = part_text(30200);
        uint16_t w[64] = {};
        GetWindowText(dlg_modal_owner(), w, 64);
        HTEXT t = text_new();
        text_addwstr(t, w);
        title = text_of(t);
        text_free(t);
    });
    dlganswer::button(DLG_ABOUT_OPEN);  // the loop goes on
    dlganswer::button(DLG_ABOUT_COPY);
    EXPECT_EQ(dlg_about(), int64_t(DLG_ABOUT_COPY));
    EXPECT_EQ(title, "\x83o\x81[\x83W\x83\x87\x83\x93\x8F\xEE\x95\xF1");  // バージョン情報
    EXPECT_NE(buttons.find("\nOPEN\t"), std::string::npos) << buttons;
    EXPECT_NE(buttons.find("\nOPENQK\t"), std::string::npos) << buttons;
    EXPECT_NE(buttons.find("\nCOPY\t"), std::string::npos) << buttons;
    EXPECT_EQ(body.rfind("    vorevovo\n      version 0.1.0\nBinary: x86 64bit\nIME: \"", 0), 0u) << body;
    EXPECT_EQ(h().opened().size(), opened + 1);  // the application folder, to the platform
    HTEXT clip = mac_clip_get();
    const std::string copied = text_of(clip);
    text_free(clip);
    EXPECT_NE(copied.find("vorevovo (ver: 0.1.0)(build-date: "), std::string::npos) << copied;
    EXPECT_NE(copied.find(")(debug: 0)\nime: "), std::string::npos) << copied;

    // Without the start-up bit there is no configuration-folder button; Escape cancels.
    app_set_ui_state(0);
    dlganswer::step([&] { buttons = part_text(DLG_ID_OKROW); });
    dlganswer::keys({"Escape"});
    EXPECT_EQ(dlg_about(), int64_t(DLG_CANCEL));
    EXPECT_EQ(buttons.find("OPENQK"), std::string::npos) << buttons;
    app_set_ui_state(saved);
}

}  // namespace

namespace {
// The inside of the buttons of a row as painted: runs of white pixels along the line at y (across)
// or down the column at x, as [from, to), but for the paper at the end.
std::vector<std::pair<int, int>> white_runs(HWND w, bool across, int at) {
    RECT cr{};
    GetClientRect(w, &cr);
    std::vector<std::pair<int, int>> out;
    const int n = across ? cr.right : cr.bottom;
    for (int i = 0, from = -1; i <= n; i++) {
        const bool white = i < n && pf::headless()->pixel(*w->nsview, across ? i : at, across ? at : i) == 0xFFFFFFFFu;
        if (white && from < 0) from = i;
        if (!white && from >= 0) {
            // The paper past the last button reaches the edge.
            if (i - from > 4 && i < n) out.push_back({from, i});
            from = -1;
        }
    }
    return out;
}
}  // namespace

// The renderer draws a row's buttons where a click finds them: each painted button, clicked in its
// middle, is its own line, across a row and down a column alike; a gap finds none.
TEST_F(DialogTest, AClickFindsTheButtonPaintedThere) {
    struct Seen {
        std::vector<std::pair<int, int>> runs;
        std::vector<int64_t> hits, starts;
        int64_t gap = 0;
    };
    auto look = [](int id, bool across, Seen* s) {
        HWND pane = GetDlgItem(dlg_modal_owner(), ID_TEXTPANE);
        HWND w = pane ? GetDlgItem(pane, id) : nullptr;
        ASSERT_TRUE(w && w->view);
        s->runs = white_runs(w, across, across ? 4 : 5);
        for (const auto& r : s->runs) {
            POINT pt = across ? POINT{(r.first + r.second) / 2, 6} : POINT{8, (r.first + r.second) / 2};
            s->hits.push_back(dlg_pos_from_point(w->view, &pt));
        }
        const std::string all = text_of(w->view->text);
        for (size_t at = 0; at < all.size(); at = all.find('\n', at) + 1) {
            if (all.compare(at, 2, "--") != 0) s->starts.push_back(int64_t(at));
            if (all.find('\n', at) == std::string::npos) break;
        }
        // Between the first two buttons.
        if (s->runs.size() >= 2) {
            const int mid = (s->runs[0].second + s->runs[1].first) / 2;
            POINT gap = across ? POINT{mid, 6} : POINT{8, mid};
            s->gap = dlg_pos_from_point(w->view, &gap);
        }
    };
    Seen across, column;
    dlganswer::step([&] { look(30200, true, &across); });
    dlganswer::keys({"Escape"});
    msgbox_yesno("save?");
    HTEXT t = text_new();
    dlganswer::step([&] { look(DLG_ID_OKROW, false, &column); });
    dlganswer::keys({"Escape"});
    dlg_input("title", "name", t);
    text_free(t);
    for (Seen* s : {&across, &column}) {
        SCOPED_TRACE(s == &across ? "across" : "column");
        ASSERT_EQ(s->runs.size(), s->starts.size());
        EXPECT_EQ(s->hits, s->starts);
        EXPECT_EQ(s->gap, -1);
    }
    EXPECT_EQ(across.runs.size(), 3u);  // はい, いいえ, キャンセル
    EXPECT_EQ(column.runs.size(), 2u);  // OK, キャンセル
}
