// What the settings tests share: texts in the internal code from UTF-8 (through glib's
// CP932 converter, an oracle independent of ours), the fixture files, and a text's bytes.
#pragma once
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/chr.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "text/text.h"
#include "text/textstr.h"

// The bytes converted between two codes strictly; nullopt when they do not convert.
inline std::optional<std::string> convert(const std::string& in, const char* to, const char* from) {
    gsize n = 0;
    GError* err = nullptr;
    gchar* out = g_convert(in.data(), gssize(in.size()), to, from, nullptr, &n, &err);
    if (!out) {
        g_clear_error(&err);
        return std::nullopt;
    }
    std::string s(out, n);
    g_free(out);
    return s;
}

// CP932 bytes of the UTF-8 string with every LF as CR LF.
inline std::string sj(const std::string& u8) {
    std::string crlf;
    for (char c : u8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::optional<std::string> s = convert(crlf, "CP932", "UTF-8");
    if (!s) ADD_FAILURE() << "not convertible: " << u8;
    return s.value_or("");
}

// UTF-8 of CP932 bytes, strictly; empty when they do not decode.
inline std::string u8(const std::string& bytes) { return convert(bytes, "UTF-8", "CP932").value_or(""); }

inline std::string fixture_file(const std::string& name) {
    std::ifstream in(std::string(VV_SOURCE_DIR) + "/tests/settings/data/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string bytes(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

inline HTEXT text_of_bytes(const std::string& s) {
    HTEXT t = text_new();
    text_setstr(t, s.c_str());
    text_rewind(t);
    return t;
}

// A test on the headless platform with its default folders (the resources of the source tree).
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
    }
    void TearDown() override { pf::headless()->reset(); }
};
