// Texts with a compiled style for the tests of inline tags and links: a temporary
// configuration folder (the image list lives in the system record), CP932 bytes of UTF-8
// literals through glib (an oracle independent of our own converter), and styles made
// with the flags each notation compiles to.
#pragma once
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "text/recfield.h"
#include "markup/styletype.h"
#include "markup/textstyle.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"

namespace tagtest {

// CP932 bytes of UTF-8 (no line-end conversion).
inline std::string sj(const std::string& u8) {
    gsize n = 0;
    gchar* out = g_convert(u8.data(), gssize(u8.size()), "CP932", "UTF-8", nullptr, &n, nullptr);
    if (!out) {
        ADD_FAILURE() << "not convertible: " << u8;
        return {};
    }
    std::string s(out, n);
    g_free(out);
    return s;
}

// A notation with the style flags it compiles to.
struct NOTE {
    const char* name;
    uint32_t notation;
    uint32_t flags;
};
constexpr uint32_t F0 = 1, F1 = 2, F2 = 4, F3 = 8, F4 = 16, F5 = 32, F11 = 1u << 11, F16 = 1u << 16, F17 = 1u << 17;
inline uint32_t syntax(uint32_t n) { return n << STYLEF_SYNTAX_SHIFT; }
inline const std::vector<NOTE>& notations() {
    static const std::vector<NOTE> all = {
        {"jis", 854, F0},
        {"bracket", 86893561, F1 | F2 | F3},
        {"kakuyomu", 514929, F3 | F4},
        {"jtext", 17736644, F3},
        {"bracketlinks", 22451, F0 | F1 | F2 | F3},
        {"parenruby", 1093180, 0},
        {"syntax1", 1, syntax(1)},
        {"angle", 2, syntax(2)},
        {"control", 3, syntax(3)},
        {"control26400", 26400, syntax(3)},
    };
    return all;
}
inline NOTE note(const char* name) {
    for (const NOTE& n : notations())
        if (std::string(n.name) == name) return n;
    ADD_FAILURE() << name;
    return {};
}

// A record's field as its bytes, "(none)" when missing.
inline std::string field(HTEXT rec, uint32_t id) {
    int64_t n = 0;
    const char* p = rec_getraw(rec, id, &n);
    return p ? std::string(p, size_t(n)) : "(none)";
}

class TagTest : public TempConfigTest {
protected:
    std::vector<HTEXT> texts;

    void SetUp() override {
        TempConfigTest::SetUp();
        ASSERT_TRUE(style_ext_lists_set(nullptr, ".png .jpg .gif"));
        style_ext_caches_expire();
    }
    void TearDown() override {
        for (HTEXT t : texts) text_free(t);
        texts.clear();
        style_ext_caches_expire();
        TempConfigTest::TearDown();
    }
    // A text holding the bytes, with a style of the notation and flags (none when both are
    // 0 and nostyle is set); kind is its syntax-kind byte.
    HTEXT text(const std::string& bytes, uint32_t notation, uint32_t flags, uint8_t kind = 0, bool nostyle = false) {
        HTEXT t = text_new();
        text_addbytes(t, bytes.data(), int64_t(bytes.size()));
        text_rewind(t);
        if (!nostyle) {
            TEXTSTYLE s{};
            s.notation = notation;
            s.flags = flags;
            t->style = style_copy(&s);
        }
        t->dockind = kind;
        texts.push_back(t);
        return t;
    }
    HTEXT text(const std::string& bytes, const NOTE& n, uint8_t kind = 0) { return text(bytes, n.notation, n.flags, kind); }
    // The text's bytes, contiguous; offsets into them are the positions the tests name.
    static const char* at(HTEXT t, int64_t off = 0) { return text_cstr(t) + off; }
    // A file name for the text: path inside the test's folder.
    std::string file_in_root(HTEXT t, const std::string& name) {
        std::string p = (root / name).string();
        tobj_setstr(t, TP_FILENAME, p.c_str());
        return p;
    }
};

}  // namespace tagtest
