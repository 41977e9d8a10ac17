#include "macro/pcmod.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "text/fileutil.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "text/str.h"
#include "macro/mpexec.h"
#include "macro/pcode.h"
#include "macro/vmlink.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {

// The list is read by vm_module_of from any thread running macro code.
std::recursive_mutex g_list_mutex;
PCMODULE* g_head = nullptr;

// Segments bigger than the file can hold are refused before anything is allocated; bss is
// not in the file, so it has a bound of its own.
constexpr uint32_t BSS_MAX = 64u << 20;

void link_head(PCMODULE* m) {
    std::lock_guard lk(g_list_mutex);
    m->prev = nullptr;
    m->next = g_head;
    if (g_head) g_head->prev = m;
    g_head = m;
}

void unlink(PCMODULE* m) {
    std::lock_guard lk(g_list_mutex);
    if (m->prev) m->prev->next = m->next;
    else g_head = m->next;
    if (m->next) m->next->prev = m->prev;
    m->prev = m->next = nullptr;
}

// Frees what the module owns; the module must be off the list.
void release(PCMODULE* m) {
    free(m->path);
    free(m->code);
    free(m->data);
    free(m->bss);
    free(m->relocations);
    free(m->import);
    free(m->link);
    text_free(m->exports);
    text_free(m->commands);
    text_free(m->properties);
    text_free(m->cmdregs);
    text_free(m->toolregs);
    free(m);
}

}  // namespace

PCMODULE* pcmod_new() {
    auto* m = static_cast<PCMODULE*>(calloc(1, sizeof(PCMODULE)));
    if (m) link_head(m);
    return m;
}

int pcmod_onlist(const PCMODULE* m) {
    if (!m) return 0;
    std::lock_guard lk(g_list_mutex);
    for (PCMODULE* p = g_head; p; p = p->next)
        if (p == m) return 1;
    return 0;
}

PCMODULE* pcmod_first() {
    std::lock_guard lk(g_list_mutex);
    return g_head;
}

void pcmod_free(PCMODULE* m) {
    if (!m) return;
    if (!pcmod_onlist(m)) {
        msgbox_ok("%d,%s", __LINE__, "compile");
        return;
    }
    if (int32_t off = (m->flags & PCM_RELOCATED) && m->properties ? rec_getint(m->properties, PCP_ONDELETE) : 0)
        vm_call_view(m, uint32_t(off), 0, nullptr);
    unlink(m);
    release(m);
}

uint8_t* pcmod_alloc_code(uint32_t size) {
    if (!size) return nullptr;
    auto* p = static_cast<uint8_t*>(malloc(size_t(size) + PCMOD_CODEPAD));
    if (p) memset(p + size, OP_END, PCMOD_CODEPAD);
    return p;
}

uint8_t* pcmod_alloc(uint32_t size, int zero) {
    if (!size) return nullptr;
    return static_cast<uint8_t*>(zero ? calloc(1, size) : malloc(size));
}

PCMODULE* vm_module_of(uint64_t a) {
    std::lock_guard lk(g_list_mutex);
    for (PCMODULE* p = g_head; p; p = p->next)
        if (p->code && a >= uintptr_t(p->code) && a < uintptr_t(p->code) + p->codesize) return p;
    return nullptr;
}

int pcmod_replaceable(const PCMODULE* m) { return m && !(m->flags & PCM_KEPT) && m->pincount == 0; }

// ---------------- the check before the first run ----------------

namespace {

struct Checker {
    PCMODULE* m;
    std::string fault;
    std::vector<uint8_t> start;          // instruction starts of the code
    std::vector<uint8_t> linkrec, imprec;  // record starts of the link and import segments

    bool fail(const char* fmt, unsigned at) {
        char buf[160];
        snprintf(buf, sizeof buf, fmt, at);
        fault = buf;
        return false;
    }
    bool is_start(uint64_t pos) const { return pos < m->codesize && start[pos]; }
    bool is_entry(int64_t off) const { return off >= 0 && is_start(uint64_t(off)) && m->code[off] == OP_ENTRY; }

    bool imports() {
        imprec.assign(m->importsize, 0);
        for (uint64_t o = 4; o < m->importsize;) {
            const uint8_t* r = m->import + o;
            if (o + PCI_MINSIZE > m->importsize) return fail("\x83\x43\x83\x93\x83\x7C\x81\x5B\x83\x67\x8B\x4C\x98\x5E %u \x82\xAA\x93\x72\x92\x86\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7", unsigned(o));  // インポート記録 %u が途中で切れています
            uint16_t len = pc_rd16(r);
            if (len < PCI_MINSIZE || o + len > m->importsize) return fail("\x83\x43\x83\x93\x83\x7C\x81\x5B\x83\x67\x8B\x4C\x98\x5E %u \x82\xCC\x92\xB7\x82\xB3\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7", unsigned(o));  // インポート記録 %u の長さが不正です
            if (!memchr(r + PCI_NAME, 0, len - PCI_NAME)) return fail("\x83\x43\x83\x93\x83\x7C\x81\x5B\x83\x67\x8B\x4C\x98\x5E %u \x82\xCC\x96\xBC\x91\x4F\x82\xAA\x8F\x49\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1", unsigned(o));  // インポート記録 %u の名前が終わっていません
            imprec[o] = 1;
            o += len;
        }
        return true;
    }

    bool links() {
        linkrec.assign(m->linksize, 0);
        for (uint64_t o = 4; o < m->linksize;) {
            const uint8_t* r = m->link + o;
            if (o + PCL_MINSIZE > m->linksize) return fail("\x83\x8A\x83\x93\x83\x4E\x8B\x4C\x98\x5E %u \x82\xAA\x93\x72\x92\x86\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7", unsigned(o));  // リンク記録 %u が途中で切れています
            uint16_t len = pc_rd16(r);
            if (len < PCL_MINSIZE || o + len > m->linksize) return fail("\x83\x8A\x83\x93\x83\x4E\x8B\x4C\x98\x5E %u \x82\xCC\x92\xB7\x82\xB3\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7", unsigned(o));  // リンク記録 %u の長さが不正です
            if (r[PCL_KIND] != PCL_API && !memchr(r + PCL_NAME, 0, len - PCL_NAME))
                return fail("\x83\x8A\x83\x93\x83\x4E\x8B\x4C\x98\x5E %u \x82\xCC\x96\xBC\x91\x4F\x82\xAA\x8F\x49\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1", unsigned(o));  // リンク記録 %u の名前が終わっていません
            if (r[PCL_KIND] == PCL_IMPORTED) {
                uint32_t imp = pc_rd32(r + PCL_NUMBER);
                if (imp >= m->importsize || !imprec[imp]) return fail("\x83\x8A\x83\x93\x83\x4E\x8B\x4C\x98\x5E %u \x82\xCC\x83\x43\x83\x93\x83\x7C\x81\x5B\x83\x67\x90\xE6\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1", unsigned(o));  // リンク記録 %u のインポート先がありません
            }
            linkrec[o] = 1;
            o += len;
        }
        return true;
    }

    bool segoff(uint8_t op, uint32_t off, unsigned at) {
        uint32_t size = op <= OP_CODE32 ? m->codesize : op <= OP_DATA32 ? m->datasize : m->bsssize;
        return off < size || fail("code+%u: \x83\x5A\x83\x4F\x83\x81\x83\x93\x83\x67\x82\xCC\x8A\x4F\x82\xF0\x8E\x77\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7", at);  // code+%u: セグメントの外を指しています
    }

    bool jump(uint64_t target, unsigned at) {
        return is_start(target) || fail("code+%u: \x94\xF2\x82\xD1\x90\xE6\x82\xAA\x96\xBD\x97\xDF\x82\xCC\x90\xE6\x93\xAA\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1", at);  // code+%u: 飛び先が命令の先頭ではありません
    }

    bool code() {
        uint32_t n = m->codesize;
        if (!m->code || !n) return fail("\x83\x52\x81\x5B\x83\x68\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1%.0u", 0);  // コードがありません%.0u
        start.assign(n, 0);
        uint32_t pos = 0, last = 0;
        while (pos < n) {
            uint8_t op = m->code[pos];
            uint32_t len = pcode_oplen[op];
            if (uint64_t(pos) + 1 + len > n) return fail("code+%u: \x96\xBD\x97\xDF\x82\xAA\x83\x52\x81\x5B\x83\x68\x82\xCC\x8A\x4F\x82\xC9\x82\xCD\x82\xDD\x8F\x6F\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7", pos);  // code+%u: 命令がコードの外にはみ出しています
            if (op == OP_REFERLOCAL) return fail("code+%u: \x83\x8A\x83\x93\x83\x4E\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x8E\x51\x8F\xC6\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7", pos);  // code+%u: リンクされていない参照があります
            start[pos] = 1;
            last = pos;
            pos += 1 + len;
        }
        if (m->code[last] != OP_END) return fail("\x83\x52\x81\x5B\x83\x68\x82\xAA\x8F\x49\x97\xB9\x96\xBD\x97\xDF\x82\xC5\x8F\x49\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1%.0u", 0);  // コードが終了命令で終わっていません%.0u
        for (pos = 0; pos < n; pos += 1 + pcode_oplen[m->code[pos]]) {
            const uint8_t op = m->code[pos], *p = m->code + pos + 1;
            switch (op) {
            case OP_JMP: case OP_JZ: case OP_JNZ:
                if (!jump(uint64_t(pos) + 1 + int64_t(int16_t(pc_rd16(p))), pos)) return false;
                break;
            case OP_ORJ: case OP_ANDJ:
                if (!jump(uint64_t(pos) + 1 + pc_rd16(p), pos)) return false;
                break;
            case OP_WALK:
                if (!jump(uint64_t(pos) + 2 + int64_t(int16_t(pc_rd16(p + 1))), pos)) return false;
                break;
            case OP_SWITCH: {
                for (uint64_t o = pc_rd32(p);; o += 8) {
                    if (o + 8 > m->datasize) return fail("code+%u: \x95\xAA\x8A\xF2\x95\x5C\x82\xAA\x83\x66\x81\x5B\x83\x5E\x82\xCC\x8A\x4F\x82\xC9\x82\xA0\x82\xE9\x82\xA9\x8F\x49\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1", pos);  // code+%u: 分岐表がデータの外にあるか終わっていません
                    uint16_t t = pc_rd16(m->data + o + 4);
                    if (!t) break;
                    if (!jump(uint64_t(pos) + t, pos)) return false;
                }
                break;
            }
            case OP_CODE16: case OP_DATA16: case OP_BSS16:
                if (!segoff(op, pc_rd16(p), pos)) return false;
                break;
            case OP_CODE32: case OP_DATA32: case OP_BSS32:
                if (!segoff(op - 1, pc_rd32(p), pos)) return false;
                break;
            case OP_REFER: {
                uint32_t o = pc_rd32(p);
                if (o >= m->linksize || !linkrec[o]) return fail("code+%u: \x83\x8A\x83\x93\x83\x4E\x8B\x4C\x98\x5E\x82\xF0\x8E\x77\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1", pos);  // code+%u: リンク記録を指していません
                break;
            }
            default: break;
            }
        }
        return true;
    }

    bool relocations() {
        if (m->relocsize % sizeof(PCRELOC)) return fail("\x83\x8A\x83\x8D\x83\x50\x81\x5B\x83\x56\x83\x87\x83\x93\x95\x5C\x82\xCC\x91\xE5\x82\xAB\x82\xB3\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7%.0u", 0);  // リロケーション表の大きさが不正です%.0u
        for (int32_t i = 0; i < m->reloccount; i++) {
            PCRELOC r;
            memcpy(&r, m->relocations + size_t(i) * sizeof r, sizeof r);
            if (uint64_t(r.offset) + 8 > m->datasize) return fail("\x83\x8A\x83\x8D\x83\x50\x81\x5B\x83\x56\x83\x87\x83\x93 %u \x82\xAA\x83\x66\x81\x5B\x83\x5E\x82\xCC\x8A\x4F\x82\xF0\x8E\x77\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7", unsigned(i));  // リロケーション %u がデータの外を指しています
            if (r.kind == OP_REFER && (r.value >= m->linksize || !linkrec[r.value]))
                return fail("\x83\x8A\x83\x8D\x83\x50\x81\x5B\x83\x56\x83\x87\x83\x93 %u \x82\xAA\x83\x8A\x83\x93\x83\x4E\x8B\x4C\x98\x5E\x82\xF0\x8E\x77\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1", unsigned(i));  // リロケーション %u がリンク記録を指していません
        }
        return true;
    }

    bool list(HTEXT t, const char* what) {
        if (!t) return true;
        bool ok = true;
        text_rewind(t);
        do {
            int64_t len = 0;
            const char* line = text_line(t, &len);
            if (!line || !len) continue;
            int64_t off = 0;
            int64_t i = 0;
            for (; i < len && line[i] >= '0' && line[i] <= '9' && off <= UINT32_MAX; i++) off = off * 10 + (line[i] - '0');
            if (!i || !is_entry(off)) {
                fault = std::string(what) + "\x82\xCC\x8A\xD6\x90\x94\x82\xAA\x8A\xD6\x90\x94\x82\xCC\x93\xFC\x8C\xFB\x82\xF0\x8E\x77\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";  // の関数が関数の入口を指していません
                ok = false;
                break;
            }
        } while (text_linedown(t));
        text_rewind(t);
        return ok;
    }

    bool entries() {
        static const uint32_t fields[] = {PCP_APPMAIN, PCP_PLUGIN, PCP_PLUGIN_EDITOR, PCP_ONDELETE, PCP_ONNEW};
        if (!m->properties) return true;
        for (uint32_t f : fields) {
            int32_t off = rec_getint(m->properties, f);
            if (off && !is_entry(off)) return fail("\x93\xFC\x8C\xFB %u \x82\xAA\x8A\xD6\x90\x94\x82\xCC\x93\xFC\x8C\xFB\x82\xF0\x8E\x77\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1", unsigned(off));  // 入口 %u が関数の入口を指していません
        }
        return true;
    }
};

}  // namespace

int pcmod_verify(PCMODULE* m) {
    if (!m) return 0;
    Checker c{m, {}, {}, {}, {}};
    bool ok = c.imports() && c.links() && c.code() && c.relocations() && c.list(m->exports, "\x83\x47\x83\x4E\x83\x58\x83\x7C\x81\x5B\x83\x67") &&  // エクスポート
              c.list(m->commands, "\x83\x52\x83\x7D\x83\x93\x83\x68") && c.entries();  // コマンド
    if (!ok) win_trace("yxpcode-file: %s\x82\xF0\x8E\x67\x82\xA6\x82\xDC\x82\xB9\x82\xF1: %s\n", m->path ? m->path : "noname", c.fault.c_str());  // yxpcode-file: %sを使えません: %s
    return ok ? 1 : 0;
}

// ---------------- the module file ----------------

int pcmod_write_text(HANDLE file, HTEXT t) {
    uint32_t n = t ? uint32_t(text_len(t)) : 0;
    uint8_t len[4];
    pc_wr32(len, n);
    file_write(file, len, 4);
    if (n) file_write(file, text_cstr(t), n);
    return 1;
}

HTEXT pcmod_read_text(HANDLE file, int64_t limit) {
    uint8_t len[4];
    if (file_read(file, len, 4) != 4) return nullptr;
    uint32_t n = pc_rd32(len);
    if (limit < 0) {
        int64_t pos = file_tell64(file);
        limit = file_seek_end64(file) - pos;
        file_seek64(file, pos);
    }
    if (int64_t(n) > limit) return nullptr;
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (n) {
        char* buf = static_cast<char*>(malloc(n));
        bool ok = buf && file_read(file, buf, n) == n && text_addbytes(t, buf, n) == int64_t(n);
        free(buf);
        if (!ok) {
            text_free(t);
            return nullptr;
        }
    }
    text_rewind(t);
    return t;
}

int pcmod_save(PCMODULE* m, const void* path) {
    if (!m || !path) return 0;
    HANDLE f = file_create(path, GENERIC_WRITE, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 0;
    HTEXT hdr = rec_new();
    rec_setint(hdr, PCH_VERSION, PCMOD_VERSION);
    rec_setint(hdr, PCH_MACHINE, 0);
    rec_setint(hdr, PCH_CODESIZE, int32_t(m->codesize));
    rec_setint(hdr, PCH_DATASIZE, int32_t(m->datasize));
    rec_setint(hdr, PCH_BSSSIZE, int32_t(m->bsssize));
    rec_setint(hdr, PCH_LINKSIZE, int32_t(m->linksize));
    rec_setint(hdr, PCH_IMPORTSIZE, int32_t(m->importsize));
    rec_setint(hdr, PCH_RELOCSIZE, int32_t(m->relocsize));
    pcmod_write_text(f, hdr);
    text_free(hdr);
    pcmod_write_text(f, m->properties);
    pcmod_write_text(f, m->exports);
    pcmod_write_text(f, m->commands);
    pcmod_write_text(f, m->cmdregs);
    pcmod_write_text(f, m->toolregs);
    const uint8_t* segs[] = {m->code, m->data, m->link, m->import, m->relocations};
    const uint32_t sizes[] = {m->codesize, m->datasize, m->linksize, m->importsize, m->relocsize};
    for (int i = 0; i < 5; i++)
        if (sizes[i]) file_write(f, segs[i], sizes[i]);
    // A failed write leaves the old file in place, and says so here.
    return file_close(f) ? 1 : 0;
}

namespace {

// What pcmod_load reads, with the bytes left in the file.
struct Reader {
    HANDLE f;
    int64_t left;
    HTEXT text() {
        HTEXT t = nullptr;
        if (left >= 4) {
            int64_t before = file_tell64(f);
            t = pcmod_read_text(f, left - 4);
            left -= file_tell64(f) - before;
        }
        return t;
    }
    bool bytes(uint8_t* p, uint32_t n) {
        if (!n) return true;
        if (int64_t(n) > left || file_read(f, p, n) != n) return false;
        left -= n;
        return true;
    }
};

}  // namespace

namespace {
// Loading resolves imports, which may load further modules: two modules whose relocations
// name each other would load each other for ever.
thread_local int t_loading = 0;
constexpr int LOAD_DEPTH_MAX = 16;

struct LoadDepth {
    LoadDepth() { t_loading++; }
    ~LoadDepth() { t_loading--; }
};
}  // namespace

PCMODULE* pcmod_load(const void* path) {
    if (!path || t_loading >= LOAD_DEPTH_MAX) return nullptr;
    LoadDepth depth;
    HANDLE f = file_open(path, GENERIC_READ, FILE_SHARE_READ, nullptr);
    if (f == INVALID_HANDLE_VALUE) return nullptr;
    int64_t size = file_seek_end64(f);
    file_seek64(f, 0);
    Reader rd{f, size};
    const char* name = static_cast<const char*>(path);
    HTEXT pathtext = text_ishandle(path) ? static_cast<HTEXT>(const_cast<void*>(path)) : nullptr;
    std::string pathstr = pathtext ? std::string(text_cstr(pathtext)) : std::string(name);

    PCMODULE* m = nullptr;
    HTEXT hdr = rd.text();
    bool ok = false;
    do {
        if (!hdr) break;
        if (rec_getint(hdr, PCH_VERSION) != PCMOD_VERSION || rec_getint(hdr, PCH_MACHINE) != 0) {
            win_trace("yxpcode-file: %s\x82\xCD\x8C\xC3\x82\xA2\x82\xA9\x8B\x40\x8E\xED\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7\n", pathstr.c_str());  // yxpcode-file: %sは古いか機種が違います
            break;
        }
        // The segments and five block lengths must fit in what is left, before anything is made.
        uint64_t claimed = 20;
        for (uint32_t id : {PCH_CODESIZE, PCH_DATASIZE, PCH_LINKSIZE, PCH_IMPORTSIZE, PCH_RELOCSIZE})
            claimed += uint32_t(rec_getint(hdr, id));
        if (int64_t(claimed) > rd.left || uint32_t(rec_getint(hdr, PCH_BSSSIZE)) > BSS_MAX) break;
        m = static_cast<PCMODULE*>(calloc(1, sizeof(PCMODULE)));
        if (!m) break;
        m->flags = PCM_CLEARLOCALS;
        m->properties = rd.text();
        m->exports = rd.text();
        m->commands = rd.text();
        m->cmdregs = rd.text();
        m->toolregs = rd.text();
        m->codesize = uint32_t(rec_getint(hdr, PCH_CODESIZE));
        m->datasize = uint32_t(rec_getint(hdr, PCH_DATASIZE));
        m->bsssize = uint32_t(rec_getint(hdr, PCH_BSSSIZE));
        m->linksize = uint32_t(rec_getint(hdr, PCH_LINKSIZE));
        m->importsize = uint32_t(rec_getint(hdr, PCH_IMPORTSIZE));
        m->relocsize = uint32_t(rec_getint(hdr, PCH_RELOCSIZE));
        uint64_t infile = uint64_t(m->codesize) + m->datasize + m->linksize + m->importsize + m->relocsize;
        if (int64_t(infile) > rd.left || m->bsssize > BSS_MAX) break;  // cut short, or claims too much
        m->reloccount = int32_t(m->relocsize / sizeof(PCRELOC));
        m->code = pcmod_alloc_code(m->codesize);
        m->data = pcmod_alloc(m->datasize, 0);
        m->bss = pcmod_alloc(m->bsssize, 1);
        m->link = pcmod_alloc(m->linksize, 0);
        m->import = pcmod_alloc(m->importsize, 0);
        m->relocations = pcmod_alloc(m->relocsize, 0);
        m->path = strdup(pathstr.c_str());
        if ((m->codesize && !m->code) || (m->datasize && !m->data) || (m->bsssize && !m->bss) ||
            (m->linksize && !m->link) || (m->importsize && !m->import) || (m->relocsize && !m->relocations) ||
            !m->path)
            break;
        ok = rd.bytes(m->code, m->codesize) && rd.bytes(m->data, m->datasize) && rd.bytes(m->link, m->linksize) &&
             rd.bytes(m->import, m->importsize) && rd.bytes(m->relocations, m->relocsize);
        if (!ok) break;
        ok = pcmod_verify(m) != 0;
    } while (false);
    text_free(hdr);
    file_close(f);
    if (!ok) {
        if (m) release(m);
        return nullptr;
    }
    // What a run resolves starts unresolved, whatever the file held.
    for (uint64_t o = 4; o + PCI_MINSIZE <= m->importsize; o += pc_rd16(m->import + o)) {
        m->import[o + PCI_LOADED] = 0;
        pc_wr64(m->import + o + PCI_MODULE, 0);
    }
    for (uint64_t o = 4; o + PCL_MINSIZE <= m->linksize; o += pc_rd16(m->link + o)) {
        uint8_t k = m->link[o + PCL_KIND];
        if (k == PCL_API || k == PCL_IMPORTED) pc_wr64(m->link + o + PCL_ADDR, 0);
    }
    vm_relocate(m);
    link_head(m);
    if (int32_t off = m->properties ? rec_getint(m->properties, PCP_ONNEW) : 0) vm_call_view(m, uint32_t(off), 0, nullptr);
    return m;
}
