// What the tests of the factory presets share: the records of a kind's settings file as
// copies, lookups by name, and a field's stored bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/rec.h"
#include "text/recfield.h"
#include "settings/cfg.h"
#include "settings/cfgset.h"
#include "settings/settingsfixture.h"
#include "settings/stylefixture.h"
#include "text/text.h"

namespace presettest {

using styletest::idstr;
using styletest::msgid;

// Copies of the records of a list after its file header.
inline std::vector<HTEXT> records_of(HTEXT list) {
    std::vector<HTEXT> v;
    if (!list) return v;
    text_rewind(list);
    if (HTEXT header = rec_readnext(list)) text_free(header);
    while (HTEXT r = rec_readnext(list)) v.push_back(r);
    return v;
}

// The "Subject:" of a record in UTF-8.
inline std::string subject(HTEXT rec) {
    const char* s = rec ? rec_gethdrtext(rec, REC_HDR_SUBJECT) : nullptr;
    return s ? u8(std::string(s, strcspn(s, "\r\n"))) : std::string("(null)");
}

// The records of the kind's settings file, loaded (and filled) through its set.
class Records {
public:
    explicit Records(uint32_t kind) {
        HTEXT set = cfg_set_open(kind);
        recs = records_of(cfg_set_records(set, 0));
        text_free(set);
    }
    ~Records() {
        for (HTEXT r : recs) text_free(r);
    }
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    // The record whose "Subject:" is the name (UTF-8); null when none is.
    HTEXT named(const char* name) const {
        for (HTEXT r : recs)
            if (subject(r) == name) return r;
        ADD_FAILURE() << "no record " << name;
        return nullptr;
    }
    std::vector<HTEXT> recs;
};

// The stored bytes of a body value, or "(none)".
inline std::string val(HTEXT rec, uint32_t key) {
    int64_t n = 0;
    const char* p = rec ? rec_getraw(rec, key, &n) : nullptr;
    return p ? std::string(p, size_t(n)) : std::string("(none)");
}

// The stored bytes of the "ext:" header field, or "(none)".
inline std::string ext(HTEXT rec) {
    int64_t n = 0;
    const char* p = rec ? rec_getrawbyname(rec, "ext:", &n) : nullptr;
    return p ? std::string(p, size_t(n)) : std::string("(none)");
}

inline std::string id(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return idstr(RECID{a, b, c, d}); }

// A style test in which every set opens its file afresh.
class PresetTest : public styletest::StyleTest {
protected:
    void SetUp() override {
        StyleTest::SetUp();
        cfg_cache_off();
    }
};

}  // namespace presettest
