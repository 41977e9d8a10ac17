// Type descriptors: sizes, decay, and which values may go where a type is expected.
#include "tests/macro/ccdeclfixture.h"

namespace {

CCTYPE integer(uint8_t kind, uint32_t size, uint8_t ptr = 0) {
    CCTYPE t = cc_type_fresh();
    t.kind = kind;
    t.size = size;
    t.width = uint8_t(size);
    t.ptr = ptr;
    return t;
}
CCTYPE handle(uint8_t kind, uint8_t ptr = 1) {
    CCTYPE t{};
    t.kind = kind;
    t.ptr = ptr;
    t.size = t.width = 8;
    return t;
}
CCTYPE with_flags(CCTYPE t, uint16_t f) {
    t.flags |= f;
    return t;
}
CCTYPE with_link(CCTYPE t, uintptr_t link) {
    t.link = reinterpret_cast<void*>(link);
    return t;
}
CCTYPE array(CCTYPE t, int n) {
    t.dims[t.ndim++] = n;
    return t;
}

const CCTYPE INT = integer(CCT_SIGNED, 4);
const CCTYPE UINT = integer(CCT_UNSIGNED, 4);
const CCTYPE SHORT = integer(CCT_SIGNED, 2);
const CCTYPE ZERO = with_flags(INT, CCT_CONSTVAL | CCT_ZERO);
const CCTYPE ONE = with_flags(INT, CCT_CONSTVAL);
const CCTYPE INTP = integer(CCT_SIGNED, 4, 1);
const CCTYPE INTPP = integer(CCT_SIGNED, 4, 2);
const CCTYPE UINTP = integer(CCT_UNSIGNED, 4, 1);
const CCTYPE CHARP = integer(CCT_SIGNED, 1, 1);
const CCTYPE VOIDP = [] { CCTYPE t{}; t.kind = CCT_VOID; t.ptr = 1; return t; }();
const CCTYPE VOID = [] { CCTYPE t{}; t.kind = CCT_VOID; return t; }();
const CCTYPE TEXT = handle(CCT_TEXT);
const CCTYPE VIEW = handle(CCT_VIEW);
const CCTYPE WND = handle(CCT_WND);
const CCTYPE CLM = handle(CCT_CLM);
const CCTYPE DOUBLE = with_flags(handle(CCT_BLOCK, 0), CCT_FLOAT);
const CCTYPE YX = handle(CCT_TEXT, 0);
const CCTYPE LPARAM = with_flags(integer(CCT_SIGNED, 8), CCT_PARAMWORD);
const CCTYPE STRUCTA = with_link(handle(CCT_BLOCK, 0), 0x1000);
const CCTYPE STRUCTB = with_link(handle(CCT_BLOCK, 0), 0x2000);
const CCTYPE FUNC = [] { CCTYPE t = handle(CCT_FUNC, 0); t.extra = 0x3000; return t; }();
CCTYPE prop(uint32_t code, uint8_t kind = CCT_TEXT) { return with_link(handle(kind), code); }

struct Compat {
    const char* what;
    CCTYPE target, value;
    int result;
    bool warns;
};

const Compat COMPAT[] = {
    {"0 into HTEXT", TEXT, ZERO, 1, false},
    {"1 into HTEXT", TEXT, ONE, 1, true},
    {"int into int*", INTP, INT, 1, true},
    {"int* into int", INT, INTP, 1, true},
    {"pointer into constant zero", ZERO, INTP, 1, false},
    {"char* into int*", INTP, CHARP, 0, false},
    {"unsigned* into int*", INTP, UINTP, 1, false},
    {"short into int", INT, SHORT, 1, false},
    {"HTEXT into HVIEW", VIEW, TEXT, 1, false},
    {"HWND into int*", INTP, WND, 1, false},
    {"HWND into int", INT, WND, 1, true},
    {"void* into int**", INTPP, VOIDP, 1, false},
    {"int** into void*", VOIDP, INTPP, 1, false},
    {"int** into char*", CHARP, INTPP, 0, false},
    {"void* into void*", VOIDP, VOIDP, 1, false},
    {"void into int", INT, VOID, 0, false},
    {"struct into same struct", STRUCTA, STRUCTA, 1, false},
    {"struct into other struct", STRUCTA, STRUCTB, 0, false},
    {"LPARAM into struct", STRUCTA, LPARAM, 1, false},
    {"double into YX", YX, DOUBLE, 1, false},
    {"int into double", DOUBLE, INT, 1, false},
    {"int array into int*", INTP, array(INT, 4), 1, false},
    {"int array into int", INT, array(INT, 4), 1, true},
    {"function into function", FUNC, INT, 1, false},
    {"function into int", INT, FUNC, 0, false},
    {"indirect int into int*", INTP, with_flags(INT, CCT_INDIRECT), 1, false},
    // handle properties by their type code
    {"view property", prop(22, CCT_VIEW), VIEW, 1, false},
    {"view property, window", prop(22, CCT_VIEW), WND, 0, false},
    {"view property, zero", prop(22, CCT_VIEW), ZERO, 1, false},
    {"window property", prop(23, CCT_WND), WND, 1, false},
    {"window property, text", prop(23, CCT_WND), TEXT, 0, false},
    {"4333, char*", prop(4333), CHARP, 1, false},
    {"4333, text", prop(4333), TEXT, 1, false},
    {"4333, CLM", prop(4333), CLM, 1, false},
    {"4333, int*", prop(4333), INTP, 0, false},
    {"12188, int", prop(12188, CCT_WND), ONE, 1, false},
    {"12188, window", prop(12188, CCT_WND), WND, 1, false},
    {"12188, void*", prop(12188, CCT_WND), VOIDP, 1, false},
    {"12188, char*", prop(12188, CCT_WND), CHARP, 1, true},
    {"25362, char*", prop(25362), CHARP, 1, false},
    {"25362, text", prop(25362), TEXT, 1, false},
    {"25362, CLM", prop(25362), CLM, 0, false},
    {"940484, text", prop(940484), TEXT, 1, false},
    {"14377412, char*", prop(14377412), CHARP, 0, false},
    {"other code", prop(99), TEXT, 0, false},
    {"other code, zero", prop(99), ZERO, 1, false},
};

}  // namespace

TEST_F(DeclTest, TypeCompatibility) {
    for (const Compat& c : COMPAT) {
        win_trace_clear();
        EXPECT_EQ(cc_type_compatible(&c.target, &c.value), c.result) << c.what;
        EXPECT_EQ(trace().find("warning[50]") != std::string::npos, c.warns) << c.what << "\n" << trace();
    }
    cc_state.flags |= CCF_SYMLIST;
    EXPECT_EQ(cc_type_compatible(&STRUCTA, &STRUCTB), 1);
    EXPECT_EQ(cc_types_match(&INT, &UINT), 1);
}

TEST_F(DeclTest, RepeatedDeclarationsMatchStrictly) {
    struct {
        CCTYPE a, b;
        int match;
    } cases[] = {
        {INT, INT, 1}, {INT, UINT, 0}, {INT, SHORT, 0}, {TEXT, VIEW, 1}, {INTP, UINTP, 0}, {STRUCTA, STRUCTB, 0},
    };
    for (auto& c : cases) EXPECT_EQ(cc_types_match(&c.a, &c.b), c.match) << desc(c.a) << " / " << desc(c.b);
}

TEST_F(DeclTest, SizesLevelsAndDecay) {
    CCTYPE m = array(array(INT, 2), 3);
    EXPECT_EQ(cc_type_level(&m), 1);
    EXPECT_EQ(cc_type_size(&m), 24u);
    CCTYPE ptrs = array(INTP, 4);
    EXPECT_EQ(cc_type_size(&ptrs), 32u);
    CCTYPE odd = array(integer(CCT_SIGNED, 1), 5);
    EXPECT_EQ(cc_type_size(&odd, CC_SIZE_EVEN), 6u);
    EXPECT_EQ(cc_type_size(&odd, CC_SIZE_4), 8u);
    EXPECT_EQ(cc_type_size(&odd, CC_SIZE_8), 8u);
    EXPECT_EQ(cc_type_size(&VOID), 0u);
    CCTYPE ind = with_flags(INT, CCT_INDIRECT);
    EXPECT_EQ(cc_type_size(&ind), 8u);
    EXPECT_EQ(cc_type_level(&ind), 1);
    cc_type_decay(&m);
    EXPECT_EQ(desc(m), desc(INTP));
    EXPECT_EQ(memcmp(&m, &INTP, sizeof m), 0) << "a decayed array is the pointer, byte for byte";
    // A named variable: a plain one is an address still to be loaded; arrays and functions
    // are their own address.
    CCTYPE v = INT, a = array(INT, 2), f = FUNC, sym = INT;
    sym.extra = 0x4000;
    EXPECT_EQ(cc_type_ref(&v), 1);
    EXPECT_EQ(cc_type_level(&v), 1);
    EXPECT_EQ(cc_type_ref(&a), 0);
    EXPECT_EQ(cc_type_ref(&f), 1);
    EXPECT_EQ(cc_type_ref(&sym), 0);
    cc_state.flags |= CCF_SYMLIST;
    EXPECT_EQ(cc_type_size(&ptrs), 0u);
}

TEST_F(DeclTest, TypesOfPropertiesAndHandles) {
    struct {
        uint32_t code;
        const char* desc;
    } cases[] = {
        {22, "k6 p1 w4 s4"}, {23, "k7 p1 w4 s4"}, {448, "k1 p1 w1 s1"}, {4333, "k1 p1 w1 s1"},
        {940484, "k5 p1 w4 s4"}, {14377412, "k5 p1 w4 s4"}, {7, "k1 p0 w4 s4"},
    };
    for (auto& c : cases) {
        CCTYPE t = cc_type_of_property(c.code);
        EXPECT_EQ(desc(t), c.desc) << c.code;
    }
    cc_state.options |= CCO_CHARUNS;
    CCTYPE t = cc_type_charptr();
    EXPECT_EQ(desc(t), "k0 p1 w1 s1");
}
