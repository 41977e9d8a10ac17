// The settings record dialog on the headless platform in a temporary configuration folder,
// answered by scripted steps inside its modal loop: what OK, Cancel and the extra lines leave
// in the settings files, the lines each kind offers, the section commands, the text dialog of
// templates and the modeless frame bound to a view.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "base/mem.h"
#include "base/rec.h"
#include "base/recfield.h"
#include "edit/caret.h"
#include "frame/setup.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfgedit.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/settingsfixture.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/proplist.h"
#include "ui/livefixture.h"
#include "view/dizaro.h"
#include "view/viewlist.h"

namespace {

constexpr double kSettle = 20;

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

void step(std::function<void()> f) { pf::headless()->modalStep(std::move(f), kSettle); }
void key(const std::string& k) {
    step([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; });
}

void rows_of(HWND w, std::vector<HWND>& out) {
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->view && c->view->kind == DLG_KIND_BAR) out.push_back(c);
        rows_of(c, out);
    }
}
void button(const char* name) {
    const uint32_t id = id_pack(name);
    step([id] {
        std::vector<HWND> rows;
        if (HWND d = dlg_modal_owner()) rows_of(d, rows);
        for (HWND r : rows) SendMessage(r, WM_VIEWOP, LIST_OP_PICK, int64_t(id));
    });
}

HWND find_id(HWND top, int id) {
    for (HWND p = mac_window_list; p; p = p->next)
        if (p->id == id)
            for (HWND a = p->parent; a; a = a->parent)
                if (a == top) return p;
    return nullptr;
}
HVIEW list_in(HWND frame) {
    HWND w = frame ? find_id(frame, CFGEDIT_ID_LIST) : nullptr;
    return w ? w->view : nullptr;
}
HVIEW list_view() { return list_in(dlg_modal_owner()); }
std::string button_text(HWND frame) {
    HWND w = frame ? find_id(frame, DLG_ID_OKROW) : nullptr;
    return w && w->view ? str(w->view->text) : "<none>";
}

std::string front_title() {
    for (const pf::WindowRecord& w : pf::headless()->windows())
        if (w.visible && w.order == 0) return w.title;
    return "<none>";
}

class CfgEditTest : public uitest::LiveUiTest {
protected:
    std::filesystem::path root, cfg;
    std::vector<std::string> boxes;

    void SetUp() override {
        namespace fs = std::filesystem;
        LiveUiTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-cfgedit-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        fs::create_directories(root / "home");
        pf::headless()->setHome((root / "home").string());
        pf::headless()->setSupport((root / "support").string());
        path_cleanup();
        cfg_cleanup();
        HTEXT c = cfg_folder_current();
        cfg = str(c);
        text_free(c);
        for (uint32_t k : {CFGKIND_FILE, CFGKIND_VIEW, CFGKIND_PRINT, CFGKIND_ENV, CFGKIND_PARA})
            *cfg_dialog_caret_memory(k) = 0;
        app_apply_settings_clear();
        msgbox_capture(&boxes);
        HWND main = frame();
        SetWindowPos(main, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
        ShowWindow(main, 5);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        std::filesystem::remove_all(root);
    }
    std::string file(const char* name) { return slurp(cfg / name); }
    // The "system" program settings, where dialogs keep their placement.
    std::string prog_settings() {
        for (auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.path().filename() == "idprop.cfg") return slurp(e.path());
        return "<none>";
    }
};

const uint32_t TAB = id_pack("TAB");

// The record of the kind under the ID in its settings file, read afresh.
HTEXT stored(uint32_t kind, const RECID& id) {
    HTEXT set = cfg_set_open(kind);
    HTEXT rec = cfg_rec_get(set, &id, CFGGET_NOSTD);
    text_free(set);
    return rec;
}

RECID msgid(HTEXT rec) {
    RECID id{};
    rec_getmsgid(rec, nullptr, &id);
    return id;
}

// Moves the list caret to the item, as the arrow keys would.
void caret_to(uint32_t item) {
    step([item] {
        HVIEW v = list_view();
        ASSERT_TRUE(v);
        ASSERT_TRUE(prop_goto_item(v, item));
    });
}

TEST_F(CfgEditTest, OkStoresTheViewStyleAndCancelLeavesEverything) {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT rec = cfg_rec_get(set, nullptr, 0);
    const RECID id = msgid(rec);
    const std::string file_before = file("idVIEW.cfg");
    for (auto& e : std::filesystem::recursive_directory_iterator(root)) printf("F %s\n", e.path().c_str());
    ASSERT_FALSE(file_before.empty());

    // Cancel after a change: nothing saved, no line remembered, no placement written.
    step([] { prop_set_int(list_view(), TAB, 4); });
    caret_to(TAB);
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), 0);
    EXPECT_EQ(file("idVIEW.cfg"), file_before);
    EXPECT_EQ(*cfg_dialog_caret_memory(CFGKIND_VIEW), 0);
    EXPECT_STREQ(cfg_pending_changes(), "");
    EXPECT_EQ(prog_settings(), "<none>");

    int32_t line = -1;
    step([] { prop_set_int(list_view(), TAB, 4); });
    caret_to(TAB);
    step([&] { line = list_view()->caretdisp; });
    key("Return");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), CFGCMD_OK);
    HTEXT now = stored(CFGKIND_VIEW, id);
    ASSERT_TRUE(now);
    EXPECT_EQ(rec_getint(now, TAB), 4);
    text_free(now);
    // The change goes out to the views that use the record; the line and place are kept.
    char buf[REC_IDFORMLEN];
    EXPECT_NE(std::string(cfg_pending_changes()).find(rec_idformat(&id, buf)), std::string::npos);
    EXPECT_GT(line, 0);
    EXPECT_EQ(*cfg_dialog_caret_memory(CFGKIND_VIEW), line);
    char name[16];
    EXPECT_NE(prog_settings().find(std::string(id_name(844504, name)) + ": "), std::string::npos) << prog_settings();

    // Reopened on the remembered line.
    int32_t reopened = -1;
    step([&] { reopened = list_view()->caretdisp; });
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), 0);
    EXPECT_EQ(reopened, line);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    text_free(rec);
    text_free(set);
}

}  // namespace
