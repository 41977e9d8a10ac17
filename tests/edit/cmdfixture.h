// The fixture of the command tests: an application delegate, and the program preferences, the
// pasteboard, the copy log and the key state cleared before and after each test.
#pragma once
#include <string>

#include "edit/clip.h"
#include "edit/typed.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdmove.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/edit/editfixture.h"

namespace edittest {

class CommandTest : public EditTest {
protected:
    AppDelegate delegate;
    void SetUp() override {
        EditTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        clear();
    }
    void TearDown() override {
        mac_set_key_state(0, 0);
        clear();
        clip_copy_log_free();
        EditTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
    }
    // A document view: no control id, so line moves move the caret.
    HVIEW doc(const std::string& bytes, int32_t wrap = 0) {
        HVIEW v = edit_view(bytes, wrap);
        v->ctrlid = 0;
        return v;
    }

private:
    static void clear() {
        vcmd_exec_opts = {};
        vcmd_move_opts = {};
        typed_opts = {};
        pf::headless()->setPasteboard({});
    }
};

}  // namespace edittest
