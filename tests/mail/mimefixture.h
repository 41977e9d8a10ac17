// Record texts for the MIME tests: made from bytes or from UTF-8 (converted to the internal
// code), read back as strings, all freed when the test ends.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/chr.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

class MimeTest : public TempConfigTest {
protected:
    std::vector<HTEXT> held;
    void TearDown() override {
        for (HTEXT t : held) text_free(t);
        held.clear();
        TempConfigTest::TearDown();
    }
    HTEXT keep(HTEXT t) {
        if (t) held.push_back(t);
        return t;
    }
    HTEXT text(const std::string& s = "") {
        HTEXT t = keep(text_new());
        if (!s.empty()) text_addbytes(t, s.data(), int64_t(s.size()));
        text_rewind(t);
        return t;
    }
    // The internal code of a UTF-8 string.
    static std::string sj(const std::string& utf8) {
        HTEXT t = code_decode(utf8.data(), int64_t(utf8.size()), 27942);
        std::string s = t ? text_string(t) : std::string();
        text_free(t);
        return s;
    }
    static std::string str(HTEXT t) { return text_string(t); }
    // A header's value ("<none>" when missing), a parameter's value, a field's value.
    static std::string hv(HTEXT rec, uint32_t id) {
        char* v = rec_gethdrdup(rec, id);
        std::string s = v ? v : "<none>";
        mem_free(v);
        return s;
    }
    static std::string pv(HTEXT params, const char* name) {
        char* v = rec_getdupbyname(params, name);
        std::string s = v ? v : "<none>";
        mem_free(v);
        return s;
    }
    static std::string fv(HTEXT rec, uint32_t id) { return rec_has(rec, id) ? rec_getstring(rec, id) : "<none>"; }
};
