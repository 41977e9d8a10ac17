// A filer on the headless backend and clock over a temporary folder: the file manager on a plain
// folder with files and sub-folders, or the mail client on a base folder. Message boxes are
// captured (an OK box counts as closed, any other as cancelled).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/load.h"
#include "ui/framerec.h"
#include "view/dizaro.h"
#include "mail/filer.h"
#include "mail/mbx.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "tests/base/tmphome.h"
#include "text/save.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"

namespace filertest {

namespace fs = std::filesystem;

class FilerFixture : public uitest::LiveUiTest {
protected:
    fs::path root, files, base;
    std::vector<HWND> opened;
    std::vector<std::string> boxes;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("filercmd");
        ASSERT_FALSE(root.empty());
        files = root / "files";
        fs::create_directories(files / "sub");
        std::ofstream(files / "a.txt") << "a\r\n";
        std::ofstream(files / "b.txt") << "b\r\n";
        base = root / "base";
        fs::create_directories(base / "mail.mbx");
        HTEXT cfg = text_new();
        rec_setint(cfg, CFG_KEY_BASE, 1);
        ASSERT_TRUE(text_saveas(cfg, (base / "mbx.cfg").c_str()));
        text_free(cfg);
        msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        for (HWND w : opened)
            if (IsWindow(w)) DestroyWindow(w);
        mac_drain_queue();
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    // Runs the loop until the condition holds (at most about 20 s of the clock).
    bool run_until(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; i++) {
            if (done()) return true;
            pf::headless()->advance(10);
            mac_drain_queue();
        }
        return done();
    }
    static std::string folder_of(HTEXT list) {
        const char* f = list ? tobj_getstr(list, 10732649) : nullptr;
        return f ? std::string(f, strcspn(f, "\r\n")) : std::string();
    }
    FILERWND* open_at(const fs::path& where, uint32_t kind) {
        HWND w = filer_new_tool(kind, where.c_str());
        if (!w) return nullptr;
        opened.push_back(w);
        FILERWND* fw = filer_of(w);
        if (!fw) return nullptr;
        run_until([&] { return (fw->state & FWS_LOADED) && mbx_all_loaded(fw->list); });
        return fw;
    }
    FILERWND* open_files() { return open_at(files, FILER_KIND_FILES); }
    FILERWND* open_mail() {
        FILERWND* fw = open_at(base, FILER_KIND_FILES);
        if (fw) run_until([&] { return folder_of(fw->list).find("mail.mbx") != std::string::npos && mbx_all_loaded(fw->list); });
        return fw;
    }
    // The commands waiting in the queue for the frame, oldest first.
    static std::vector<uint32_t> posted_commands(HWND frame) {
        std::vector<uint32_t> out;
        for (MSGNODE* n = mac_msg_queue; n; n = n->next)
            if (n->window == frame && n->message == WM_DOCOMMAND) out.push_back(uint32_t(n->wParam));
        return out;
    }
    static bool posted(HWND frame, uint32_t cmd) {
        for (uint32_t c : posted_commands(frame))
            if (c == cmd) return true;
        return false;
    }
    static std::string status() {
        HWND p = statmsg_popup();
        HWND v = p ? GetDlgItem(p, ID_FIELD_FIRST) : nullptr;
        if (!v || !v->view || !v->view->text || !IsWindowVisible(p)) return "";
        return std::string(text_cstr(v->view->text), size_t(text_len(v->view->text)));
    }
    HTEXT settings(FILERWND* fw) {
        HTEXT p = filer_base_cfg(fw);
        HTEXT rec = text_new();
        text_loadfile(rec, p, 0x3000);
        text_free(p);
        return rec;
    }
};

}  // namespace filertest
