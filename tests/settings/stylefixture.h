// Views and settings records for the tests of the styles of a view: a temporary
// configuration folder, a clean window system whose "Probe" windows record their messages,
// view records without the view window (zero-filled, with an empty style-choice record),
// and records added to the settings files.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "frame/AppDelegate.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/synset.h"
#include "text/rec.h"
#include "pdf/pdf.h"
#include "pdf/pdfstr.h"
#include "ui/framenew.h"
#include "frame/sidepane.h"
#include "ui/propdlg.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/settingsfixture.h"
#include "tests/host/wndfixture.h"
#include "text/save.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "edit/caretmove.h"
#include "edit/caretsearch.h"
#include "edit/keydown.h"
#include "edit/statusfield.h"
#include "edit/vctx.h"
#include "edit/vcmddo.h"
#include "edit/vcmdexec.h"
#include "edit/viewop.h"
#include "edit/vstatus.h"
#include "edit/yxpane.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/view.h"
#include "view/viewwnd.h"

namespace styletest {

inline std::string idstr(const RECID& id) {
    char b[REC_IDFORMLEN];
    return rec_idformat(&id, b);
}

inline RECID std_id(uint32_t kind) {
    RECID id;
    return *cfg_std_recid_kind(kind, &id);
}

inline RECID msgid(HTEXT rec) {
    RECID id{};
    if (rec) rec_getmsgid(rec, nullptr, &id);
    return id;
}

class StyleTest : public TempConfigTest {
protected:
    std::vector<HVIEW> views;
    AppDelegate delegate;

    void SetUp() override {
        TempConfigTest::SetUp();
        mac_msg_init();
        mac_msg_reset();
        mac_windows_reset();
        wndtest::log() = wndtest::Log{};
        WNDCLASSW wc{};
        wc.lpfnWndProc = wndtest::probeProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = wndtest::W(u"Probe");
        RegisterClass(&wc);
        // The delegate drains the posted-message queue on the headless run loop.
        pf::App::shared().setDelegate(&delegate);
        view_reload_clear();
        syn_build_rules_clear();
        style_view_drop_builtin();
    }
    void TearDown() override {
        wndtest::log().hook = nullptr;
        for (HVIEW v : views) {
            if (v->hwnd && v->hwnd->view == v) v->hwnd->view = nullptr;
            style_view_free(v);
            text_free(v->stylechoice);
            text_free(v->text);
            mem_free(v);
        }
        views.clear();
        frame_of_thread_set(nullptr, 0);
        style_view_drop_builtin();
        cfg_flush_changes();  // nothing queued survives the test
        mac_windows_reset();
        mac_msg_reset();
        pf::App::shared().setDelegate(nullptr);
        TempConfigTest::TearDown();
    }

    // A view record on the text (owned by the view from now on), shown in w when given.
    HVIEW view(HTEXT text = nullptr, HWND w = nullptr) {
        auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->hwnd = w;
        v->unitscale = 1000;
        v->text = text;
        v->stylechoice = text_new();
        if (w) w->view = v;
        views.push_back(v);
        return v;
    }
    // A document text whose text type is a record of the file kind filled by `fill`.
    HTEXT typed_text(const std::function<void(HTEXT)>& fill) {
        HTEXT t = text_new();
        RECID id;
        HTEXT type = cfg_rec_make(rec_idnew(&id), "type");
        if (fill) fill(type);
        t->texttype = type;
        return t;
    }
    // Adds a record of the kind to its settings file (with std set: replaces the standard
    // record) and answers its ID.
    RECID add(uint32_t kind, const char* name, const std::function<void(HTEXT)>& fill = {}, bool std = false) {
        RECID id;
        if (std) return replace(kind, *cfg_std_recid_kind(kind, &id), name, fill);
        HTEXT rec = cfg_rec_make(rec_idnew(&id), name);
        if (fill) fill(rec);
        HTEXT set = cfg_set_open(kind);
        EXPECT_TRUE(cfg_set_add_record(set, rec));
        text_free(set);
        text_free(rec);
        return id;
    }
    // Puts a record under the ID into the kind's settings file, in place of the one there.
    RECID replace(uint32_t kind, const RECID& id, const char* name, const std::function<void(HTEXT)>& fill = {}) {
        HTEXT rec = cfg_rec_make(&id, name);
        if (fill) fill(rec);
        HTEXT set = cfg_set_open(kind);
        HTEXT list = cfg_set_records(set, CFGREC_KEEPOPEN);
        EXPECT_TRUE(list && rec_store(list, rec) && text_save(list));
        text_free(set);
        text_free(rec);
        return id;
    }
    wndtest::Log& log() { return wndtest::log(); }
    HWND top() {
        return CreateWindowEx(0, wndtest::W(u"Probe"), wndtest::W(u"top"), WND_STYLE_TOPLEVEL, 0, 0, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
    }
    HWND child(HWND parent) {
        return CreateWindowEx(0, wndtest::W(u"Probe"), nullptr, 0, 0, 0, 10, 10, parent, 0, nullptr, nullptr);
    }
};

}  // namespace styletest
