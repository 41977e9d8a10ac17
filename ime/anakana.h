// The half-width katakana bytes of the reading form, named after their kana, so that the
// engine's rules read as the kana they test. The range 0xB1-0xDF is contiguous in the
// internal code: the fifty sounds in order, then ﾝ and the two marks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

enum : uint8_t {
    HK_WO = 0xA6,  // ｦ
    HK_XA = 0xA7, HK_XI, HK_XU, HK_XE, HK_XO,  // ｧｨｩｪｫ
    HK_XYA = 0xAC, HK_XYU, HK_XYO,             // ｬｭｮ
    HK_XTU = 0xAF,                             // ｯ
    HK_CHOON = 0xB0,                           // ｰ
    HK_A = 0xB1, HK_I, HK_U, HK_E, HK_O,
    HK_KA, HK_KI, HK_KU, HK_KE, HK_KO,
    HK_SA, HK_SI, HK_SU, HK_SE, HK_SO,
    HK_TA, HK_TI, HK_TU, HK_TE, HK_TO,
    HK_NA, HK_NI, HK_NU, HK_NE, HK_NO,
    HK_HA, HK_HI, HK_HU, HK_HE, HK_HO,
    HK_MA, HK_MI, HK_MU, HK_ME, HK_MO,
    HK_YA, HK_YU, HK_YO,
    HK_RA, HK_RI, HK_RU, HK_RE, HK_RO,
    HK_WA, HK_N,
    HK_VOICED = 0xDE,  // ﾞ
    HK_SEMI = 0xDF,    // ﾟ
};

// A half-width katakana byte (0xA1-0xDF).
inline bool hk_is_kana(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

// p holds the bytes, in order. Reading bytes are NUL-terminated, so a shorter run stops at
// its NUL.
inline bool hk_at(const uint8_t* p, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes)
        if (*p++ != b) return false;
    return true;
}
// The bytes stand just before p, and after floor.
inline bool hk_before(const uint8_t* floor, const uint8_t* p, std::initializer_list<uint8_t> bytes) {
    if (p - floor < ptrdiff_t(bytes.size())) return false;
    return hk_at(p - bytes.size(), bytes);
}
