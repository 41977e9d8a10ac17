#include "macro/compile.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/datetime.h"
#include "base/recfield.h"
#include "host/thr.h"
#include "macro/ccerror.h"
#include "macro/ccfunc.h"
#include "macro/cclex.h"
#include "macro/ccpre.h"
#include "macro/pcmod.h"
#include "text/text.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {

THRMUTEX g_lock;
std::once_flag g_lock_once;
bool g_lock_ok = false;

HTEXT new_work(uint32_t recsize) {
    HTEXT t = text_new();
    if (t && recsize) text_setrecsize(t, recsize);
    return t;
}

void release(HTEXT& t) {
    if (t) text_free(t);
    t = nullptr;
}

void release(CCHASH*& h) {
    cc_hash_free(h);
    h = nullptr;
}

}  // namespace

int cc_lock() {
    std::call_once(g_lock_once, [] { g_lock_ok = thr_mutex_init(&g_lock) != 0; });
    if (g_lock_ok && thr_lock(&g_lock)) return 1;
    win_trace_show("Quor-C\x82\xCC\x97\x98\x97\x70\x82\xAA\x8B\xA3\x8D\x87\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42\x8E\x62\x82\xAD\x8C\x6F\x82\xC1\x82\xC4\x82\xA9\x82\xE7\x8D\xC4\x93\x78\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42\n");  // Quor-Cの利用が競合しています。暫く経ってから再度実行してください。
    return 0;
}

void cc_unlock() {
    if (g_lock_ok) thr_unlock(&g_lock);
}

int cc_init() {
    cc_free_state();
    CCSTATE& s = cc_state;
    SYSTEMTIME st{};
    GetLocalTime(&st);
    s.year = st.wYear;
    s.month = st.wMonth;
    s.day = st.wDay;
    s.hour = st.wHour;
    s.minute = st.wMinute;
    s.second = st.wSecond;
    s.work8a = new_work(8);
    s.relocs = new_work(12);
    s.work1 = new_work(1);
    s.work8b = new_work(8);
    s.tokbuf = static_cast<CCTOKEN*>(calloc(CC_TOKBUF, sizeof(CCTOKEN)));
    s.tab8000 = static_cast<uint8_t*>(calloc(1, 8000));
    s.tab400 = static_cast<uint8_t*>(calloc(1, 400));
    s.properties = text_new();
    if (s.properties) rec_settext(s.properties, PCP_AUTHOR, "mine");
    s.descriptions = text_new();
    s.globals = cc_hash_new(int32_t(sizeof(CCSYM)), 0);
    s.macros = cc_hash_new(CC_MACROHDR, 2);
    s.tags = cc_hash_new(66, 1);
    strcpy(s.author, "mine");
    s.options = CCO_EXT | CCO_LINEREC;
    s.align = s.defalign = 8;
    s.inited = 1;
    return 1;
}

void cc_free_state() {
    CCSTATE& s = cc_state;
    while (s.ninputs > 0) {
        CCINPUT& in = s.inputs[--s.ninputs];
        if (in.text) text_free(in.text);
    }
    release(s.work8a);
    release(s.work1);
    release(s.work8b);
    release(s.relocs);
    release(s.link);
    release(s.properties);
    release(s.descriptions);
    release(s.symrefs);
    delete s.phout;
    release(s.globals);
    release(s.macros);
    release(s.tags);
    free(s.tokbuf);
    free(s.tab8000);
    free(s.tab400);
    cc_locals_free_to(nullptr);
    free(s.ptypes);
    s = CCSTATE{};
}

CCHASH* cc_hash_size(CCHASH* h, int* count) {
    if (count) *count = CC_BUCKETS;
    return h;
}

void cc_internal_error(int line) { msgbox_ok("%d,%s", line, "compile"); }

void cc_push_back() {
    if (cc_state.pushback) cc_internal_error(__LINE__);
    cc_state.pushback = 1;
}

namespace {

// The next byte past blanks and line ends, unread.
const char* peek_past_blanks() {
    const char* p = cc_state.rp;
    const char* e = cc_state.ep;
    while (p && p < e && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) p++;
    return p && p < e ? p : nullptr;
}

bool starts_string(const char* p) {
    if (!p) return false;
    uint8_t c = uint8_t(*p);
    if (c == '"' || (c == '\\' && p + 1 < cc_state.ep && p[1] == '"')) return true;
    return c == '_' || (c < 0x80 && isalnum(c));
}

}  // namespace

char cc_peek_char() {
    const char* p = peek_past_blanks();
    return p ? *p : 0;
}

int cc_next_token() {
    CCSTATE& s = cc_state;
    if (s.pushback) {
        s.pushback = 0;
        return s.tok.code;
    }
    if (s.replay) {
        if (s.replaynext <= s.replaylast && s.tokbuf && s.replaynext >= 0 && s.replaynext < CC_TOKBUF) {
            s.tok = s.tokbuf[s.replaynext++];
            return s.tok.code;
        }
        s.tok.code = 62;
        return 62;
    }
    if (!s.ninputs) {
        s.tok.code = 62;
        return 62;
    }
    int code = cc_preprocess();
    while (code == 58 && s.adjstr && !s.inputs[s.ninputs - 1].ph && starts_string(peek_past_blanks())) {
        // Take the string's bytes off the pool and put them back before the next one.
        uint32_t at = s.tok.pool;
        if (at > s.data.size()) break;
        std::string first = s.data.substr(at);
        if (!first.empty()) first.pop_back();  // its NUL
        s.data.resize(at);
        int next = cc_preprocess();
        if (next != 58) {
            cc_error(3);
            return next;
        }
        s.data.insert(s.tok.pool, first);
        s.tok.pool = at;
        code = 58;
    }
    return code;
}

int cc_next_token_flip() {
    cc_state.adjstr ^= 1;
    int code = cc_next_token();
    cc_state.adjstr ^= 1;
    return code;
}

void cc_emit_byte(uint8_t b) {
    cc_state.code.push_back(char(b));
    cc_state.lastop = b;
}

uint32_t cc_align(uint32_t size, int alignment) {
    if (alignment != 1 && alignment != 2 && alignment != 4 && alignment != 8) {
        cc_internal_error(__LINE__);
        return size;
    }
    return (size + uint32_t(alignment) - 1) & ~uint32_t(alignment - 1);
}

void cc_data_add(const void* p, size_t n) { cc_state.data.append(static_cast<const char*>(p), n); }

void cc_data_cut(size_t len) {
    if (len < cc_state.data.size()) cc_state.data.resize(len);
}

void cc_emit_u16(uint16_t v) { cc_state.code.append(reinterpret_cast<const char*>(&v), 2); }

void cc_emit_addr(uint8_t op, int64_t value) {
    bool frame = op == 146 || op == 148;
    bool small = frame ? value >= -32768 && value <= 32767 : value >= 0 && value <= 65535;
    if (small) {
        cc_emit_byte(op);
        cc_emit_u16(uint16_t(value));
    } else {
        cc_emit_byte(uint8_t(op + 1));
        uint32_t v = uint32_t(value);
        cc_state.code.append(reinterpret_cast<const char*>(&v), 4);
    }
}

void cc_patch_u16(size_t pos, uint16_t value) {
    if (pos + 2 <= cc_state.code.size()) memcpy(cc_state.code.data() + pos, &value, 2);
}
