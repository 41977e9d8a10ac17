#include "macro/compile.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/datetime.h"
#include "text/recfield.h"
#include "host/thr.h"
#include "macro/cccall.h"
#include "macro/ccerror.h"
#include "macro/ccfunc.h"
#include "macro/cclex.h"
#include "macro/ccph.h"
#include "macro/ccpre.h"
#include "macro/ccstmt.h"
#include "macro/pcmod.h"
#include "macro/pcode.h"
#include "macro/prog.h"
#include "macro/vmlink.h"
#include "edit/viewinfo.h"
#include "frame/setup.h"
#include "host/focus.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/msgbox.h"
#include "ui/tip.h"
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
    release(s.includes);
    release(s.quoted);
    release(s.comments);
    release(s.unresolved);
    release(s.methods);
    free(s.tokbuf);
    free(s.tab8000);
    free(s.tab400);
    cc_locals_free_to(nullptr);
    free(s.ptypes);
    s = CCSTATE{};
    cc_stmt_reset();
}

CCHASH* cc_hash_size(CCHASH* h, int* count) {
    if (count) *count = CC_BUCKETS;
    return h;
}

void cc_internal_error(int line) { msgbox_ok("%d,%s", line, "compile"); }

void cc_unget() {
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

// ---------------- the compile driver ----------------

namespace {

const char BUSY[] = "Quor-C\x82\xCC\x97\x98\x97\x70\x82\xAA\x8B\xA3\x8D\x87\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42\x8E\x62\x82\xAD\x8C\x6F\x82\xC1\x82\xC4\x82\xA9\x82\xE7\x8D\xC4\x93\x78\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42\n";  // Quor-Cの利用が競合しています。暫く経ってから再度実行してください。

bool ext_is(const std::string& ext, const char* e) { return !strcasecmp(ext.c_str(), e); }

// A segment's bytes in module memory; false when there are bytes and no memory.
bool copy_seg(const void* p, size_t n, uint8_t** out, uint32_t* size) {
    *size = uint32_t(n);
    *out = nullptr;
    if (!n) return true;
    if (!(*out = pcmod_alloc(uint32_t(n), 0))) return false;
    memcpy(*out, p, n);
    return true;
}

bool copy_text(HTEXT t, uint8_t** out, uint32_t* size) {
    int64_t n = t ? text_len(t) : 0;
    return copy_seg(n ? text_contigat(t, 0) : nullptr, size_t(n), out, size);
}

HTEXT take(HTEXT& t) {
    HTEXT r = t;
    t = nullptr;
    return r;
}

// The module of the finished parse, or null; the state is still live.
PCMODULE* build_module(HTEXT text) {
    CCSTATE& s = cc_state;
    cc_emit_byte(OP_END);
    PCMODULE* m = pcmod_new();
    if (!m) return nullptr;
    m->codesize = uint32_t(s.code.size());
    m->code = pcmod_alloc_code(m->codesize);
    if (!m->code) {
        pcmod_free(m);
        return nullptr;
    }
    memcpy(m->code, s.code.data(), s.code.size());
    if (!cc_link_check() || !vm_walk_code(m->code) || s.errors) {
        pcmod_free(m);
        return nullptr;
    }
    m->bsssize = s.bss;
    bool ok = !s.bss || (m->bss = pcmod_alloc(s.bss, 1));
    ok = ok && copy_seg(s.data.data(), s.data.size(), &m->data, &m->datasize);
    ok = ok && copy_text(s.link, &m->link, &m->linksize);
    ok = ok && copy_text(s.relocs, &m->relocations, &m->relocsize);
    ok = ok && copy_seg(s.imports.data(), s.imports.size(), &m->import, &m->importsize);
    if (!ok) {
        pcmod_free(m);
        return nullptr;
    }
    m->reloccount = int32_t(m->relocsize / sizeof(PCRELOC));
    m->flags |= PCM_CLEARLOCALS;
    m->exports = cc_export_list(1);
    m->commands = cc_export_list(0);
    m->cmdregs = take(cc_stmt.cmdregs);
    m->toolregs = take(cc_stmt.toolregs);
    if (s.properties) {
        std::string name = rec_getstring(s.properties, PCP_NAME);
        if (!name.empty()) {
            size_t slash = name.find_last_of("/\\");
            size_t dot = name.rfind('.');
            if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                rec_settext(s.properties, PCP_NAME, (name + prog_text_ext(text)).c_str());
        } else {
            std::string prog = prog_text_name(text);
            size_t slash = prog.find_last_of("/\\");
            rec_settext(s.properties, PCP_NAME, prog.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
        }
    }
    m->properties = take(s.properties);
    if (text->filename && *text->filename) m->path = strdup(text->filename);
    return m;
}

void report(bool ok) {
    if (app_setup_running) return;
    const char* word = ok ? "compile OK" : "compile Fail";
    if (ok) win_trace("%s\n", word);
    else win_trace_show("%s\n", word);
    tip_printf("%s", word);
}

// After a failure, a view that asks for it hands the focus to the tool window's view.
void focus_tool() {
    HVIEW v = win_focus_view();
    if (!v || !view_get_info(v, 32665727)) return;
    HWND tool = frame_find_tool0(27725852);
    if (!tool) return;
    HWND pane = frame_get_viewwnd(tool);
    if (!pane) return;
    frame_focus_pane0(pane);
    SetFocus(pane);
}

}  // namespace

PCMODULE* cc_compile(HTEXT text, int flags) {
    if (!text || !cc_lock()) return nullptr;
    if (cc_state.inited) {
        // A compile on this thread is running below us: its state is not ours to reset.
        win_trace_show("%s", BUSY);
        cc_unlock();
        return nullptr;
    }
    int64_t cursor = text_getcur(text);
    std::string name = prog_text_name(text);
    win_trace("-compile-\n");
    win_trace("file: %s\n", name.c_str());
    if (!text_len(text)) win_trace("\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x82\xCC\x93\xE0\x97\x65\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\n");  // プログラムの内容がありません。
    cc_init();
    std::string ext = prog_text_ext(text);
    bool ok = false;
    PCMODULE* m = nullptr;
    if (cc_open_ph(text_addref(text))) {
        cc_state.options &= ~CCO_WINCE;
        cc_predefine(0);
        if (ext_is(ext, ".h")) {
            ok = cc_make_ph() != 0;
        } else {
            if (!ext_is(ext, ".c") && !ext_is(ext, ".txt")) {
                cc_state.flags |= CCF_QUORC;
                cc_include("text.h", 0);
            }
            if (!cc_parse_top() && !cc_state.errors) m = build_module(text);
            ok = m != nullptr;
        }
    }
    cc_free_state();
    text_setcur(text, cursor);
    // Relocation may compile an imported source on this thread: only now is that safe.
    if (m && !(flags & 1) && !vm_relocate(m)) {
        // A module whose imports did not resolve holds raw offsets: it must not run.
        pcmod_free(m);
        m = nullptr;
        ok = false;
    }
    report(ok);
    if (!ok) focus_tool();
    cc_unlock();
    return m;
}

void cc_release_api_header() { cc_api_names_release(); }
