// Overviews in headless views: linked document views of given bytes and block word, the global
// search conditions fresh for each test, the build of an overview of a kind, and the rows as a
// string of '.' (shown) and 'x' (hidden).
#pragma once
#include <string>

#include "markup/synhl.h"
#include "markup/synrule.h"
#include "markup/cond.h"
#include "view/ovw.h"
#include "search/ovwbuild.h"
#include "tests/view/layoutfixture.h"

namespace ovwtest {

inline std::string shown(HVIEW v) {
    std::string s;
    for (int64_t n = 1; n <= view_line_total(v); n++) s += (view_line(v, n, 0)->flags & DLF_HIDDEN) ? 'x' : '.';
    return s;
}

class OvwViewTest : public layouttest::LayoutTest {
protected:
    HTEXT cond = nullptr;
    void SetUp() override {
        search_cond_free();
        cond = search_get_cond();
    }
    void TearDown() override {
        for (HVIEW v : views) {
            ovw_release(v);
            syn_set_highlight(v, nullptr, 0);
            syn_rules_free(v->rules);
            v->rules = v->currules = nullptr;
            v->text->view = nullptr;
        }
        LayoutTest::TearDown();
        search_cond_free();
    }
    HVIEW doc(const std::string& text, uint16_t word = 0) {
        HVIEW v = view(text);
        v->text->view = v;
        v->text->blockword = word;
        all(v);
        return v;
    }
    // Installs an overview of the kind with the pattern and flags, and builds it.
    OVWSTATE* build(HVIEW v, int32_t kind, const char* pattern = nullptr, uint32_t flags = 0,
                    uint32_t origin = OVW_FROM_DIALOG) {
        ovw_release(v);
        OVWSTATE* o = ovw_new(v);
        o->kind = kind;
        o->origin = origin;
        o->search_flags = flags;
        if (pattern) {
            o->pattern_text = text_new();
            text_addtext(o->pattern_text, pattern);
        }
        v->ovw = o;
        ovw_pattern_refresh(v);
        ovw_build(v);
        return o;
    }
};

}  // namespace ovwtest
