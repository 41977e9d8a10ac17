// Ruled tables written readably in tests: UTF-8 with "→" for a TAB and "@" for the text cursor,
// turned into the internal code and back.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/mem.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"

namespace rtfix {

// Internal code of the UTF-8 text; the cursor marker is dropped and its offset given back.
inline std::string internal(std::string u, int64_t* cursor = nullptr) {
    for (size_t i; (i = u.find("\u2192")) != std::string::npos;) u.replace(i, 3, "\t");
    size_t at = u.find('@');
    if (at != std::string::npos) u.erase(at, 1);
    HTEXT t = code_decode(u.c_str(), int64_t(u.size()), CODE_UTF);
    std::string s(text_cstr(t), size_t(text_len(t)));
    if (cursor) {
        HTEXT head = code_decode(u.c_str(), int64_t(at == std::string::npos ? 0 : at), CODE_UTF);
        *cursor = at == std::string::npos ? 0 : text_len(head);
        text_free(head);
    }
    text_free(t);
    return s;
}

// The text in UTF-8 with "→" and, when with_cursor, "@" written back in.
inline std::string shown(HTEXT t, bool with_cursor = true) {
    std::string b(text_cstr(t), size_t(text_len(t)));
    if (with_cursor) b.insert(size_t(text_getcur(t)), "@");
    HTEXT u = code_encode(b.data(), int64_t(b.size()), CODE_UTF, CODE_NOBOM);
    std::string s(text_cstr(u), size_t(text_len(u)));
    text_free(u);
    for (size_t i; (i = s.find('\t')) != std::string::npos;) s.replace(i, 1, "\u2192");
    return s;
}

// The form shown() gives for a UTF-8 text with its marker.
inline std::string normal(const std::string& u8) {
    HTEXT t = text_new();
    int64_t at = 0;
    std::string b = internal(u8, &at);
    text_setstr(t, b.c_str());
    text_setcur(t, at);
    std::string s = shown(t, u8.find('@') != std::string::npos);
    text_free(t);
    return s;
}

// A bare view in ruled-table mode with frames on, over a text of its own.
class TableView : public ::testing::Test {
protected:
    HVIEW v = nullptr;

    void SetUp() override {
        chr_init();
        text_poolinit();
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1000;
        v->ruledtable = 1;
        v->boxframe = 1;
    }
    void TearDown() override {
        if (v->text) text_free(v->text);
        mem_free(v);
    }
    void load(const std::string& u8) {
        if (v->text) text_free(v->text);
        int64_t at = 0;
        std::string b = internal(u8, &at);
        v->text = text_newstr(b.c_str());
        text_setcur(v->text, at);
    }
    HTEXT t() const { return v->text; }
};

}  // namespace rtfix
