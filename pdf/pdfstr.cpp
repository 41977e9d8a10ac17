#include "pdf/pdfstr.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "pdf/pdf.h"
#include "pdf/pdfbytes.h"
#include "pdf/pdfdict.h"
#include "settings/cfgstyle.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "view/dizaro.h"

using pdfx::Bytes;

namespace {

PDFDOC* doc_of(HTEXT t) { return t ? t->pdf : nullptr; }

std::string name_of(uint32_t id, bool upper) {
    char buf[16] = {};
    id_name(id, buf);
    std::string s = buf;
    for (char& c : s) c = char(upper ? toupper(static_cast<unsigned char>(c)) : tolower(static_cast<unsigned char>(c)));
    return s;
}

int hexval(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool unsafe_literal(uint16_t u) { return u == '\r' || u == '\n' || u == '(' || u == ')' || u == '\\'; }

struct Decoded {
    std::vector<uint16_t> units;
    int64_t close = -1;   // where the string's body ends
    bool closed = false;  // a closing bracket stands at close
    bool bom = false;
};

// Decodes the string whose opening bracket stands just before cur.
bool decode(const Bytes& b, int64_t line, int64_t cur, int64_t limit, int flags, Decoded* out) {
    const int open = b.at(cur - 1);
    if (open != '(' && open != '<') return false;
    (void)line;
    if (b.bol(cur - 1) != cur - 1 && b.at(cur - 2) != ' ') return false;
    const uint16_t lb = (flags & PDFS_LF) ? 10 : 32;
    auto ender = [&](int c) { return c == 0 || c == '\r' || c == '\n' || c == '>' || c < 0; };
    if (open == '<' && hexval(b.at(cur)) >= 0) {
        int64_t k = cur;
        for (;;) {
            int c = b.at(k);
            if (ender(c)) {
                out->close = k;
                out->closed = c == '>';
                break;
            }
            int m = 0;
            while (m < 4 && hexval(b.at(k + m)) >= 0) m++;
            if (m == 4) {
                uint16_t u = uint16_t((hexval(b.at(k)) << 12) | (hexval(b.at(k + 1)) << 8) | (hexval(b.at(k + 2)) << 4) |
                                      hexval(b.at(k + 3)));
                k += 4;
                if (u == 0) return false;
                if (u == 0xFEFF) out->bom = true;
                else out->units.push_back(u == 10 || u == 13 ? lb : u);
            } else if (m == 2 && ender(b.at(k + 2))) {
                out->units.push_back(uint16_t(((hexval(b.at(k)) << 4) | hexval(b.at(k + 1))) << 8));
                k += 2;
            } else if (m == 2) {
                return false;
            } else {
                k++;
            }
        }
        return out->closed || out->close >= 0;
    }
    if (open == '(' && b.at(cur) == 0xFE && b.at(cur + 1) == 0xFF) {
        out->bom = true;
        int64_t k = cur + 2;
        for (;;) {
            int hi = b.at(k);
            if (hi < 0 || hi == ')' || hi == '\n' || (hi == '\r' && b.at(k + 1) == '\n')) {
                out->close = k;
                out->closed = hi == ')';
                break;
            }
            if (limit >= 0 && k + 2 > limit) return false;
            int lo = b.at(k + 1);
            if (lo < 0) {
                out->close = k;
                break;
            }
            if (hi == 0 && lo == 0) {
                out->close = k;
                break;
            }
            if (hi == 0 && (lo == '\r' || lo == '\n')) out->units.push_back(lb);
            else out->units.push_back(uint16_t((hi << 8) | lo));
            k += 2;
        }
        return true;
    }
    return false;
}

std::string wstring_bytes(const uint16_t* w, int64_t count, int flags) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    auto hex2 = [&](unsigned v) {
        out += hex[(v >> 4) & 15];
        out += hex[v & 15];
    };
    if (flags & PDFW_BARE) {
        if (flags & PDFW_HEX) {
            for (int64_t i = 0; i < count; i++) hex2(w[i] >> 8), hex2(w[i] & 0xFF);
        } else if (flags & PDFW_BYTES) {
            for (int64_t i = 0; i < count; i++) out += char(w[i] & 0xFF);
        } else {
            if (flags & PDFW_BOM) out += "\xFE\xFF";
            for (int64_t i = 0; i < count; i++) out += char(w[i] >> 8), out += char(w[i] & 0xFF);
        }
        return out;
    }
    bool plain = true;
    for (int64_t i = 0; i < count; i++)
        if (w[i] >= 128 || unsafe_literal(w[i])) plain = false;
    if ((flags & (PDFW_BOM | PDFW_BYTES)) && plain) {
        out += '(';
        for (int64_t i = 0; i < count; i++) out += char(w[i]);
        out += ')';
    } else if (flags & PDFW_BYTES) {
        // One byte a unit: a unit above 0xFF gives its low byte, as in the body-only form, so
        // that every unit stays two digits.
        out += '<';
        for (int64_t i = 0; i < count; i++) hex2(w[i] & 0xFF);
        out += '>';
    } else {
        out += '<';
        if (flags & PDFW_BOM) out += "feff";
        for (int64_t i = 0; i < count; i++) hex2(w[i] >> 8), hex2(w[i] & 0xFF);
        out += '>';
    }
    return out;
}

// The identifying line of the object at the cursor, or an empty string.
std::string ident_line(HTEXT t) {
    Bytes b(t);
    int64_t i = b.next(text_getcur(t));
    if (i < 0 || !b.starts(i, "<<")) return {};
    i = b.next(i);
    return i < 0 ? std::string() : b.line(i);
}

struct SectionWant {
    uint32_t kind, ext;
};

int section_filter(HTEXT t, int32_t n, void* user) {
    auto* w = static_cast<SectionWant*>(user);
    if (pdf_private_stream_id(t, w->ext) == w->kind) {
        doc_of(t)->lookup = n;
        return 0;
    }
    return 1;
}

int32_t find_private(HTEXT t, uint32_t kind, uint32_t ext) {
    PDFDOC* d = doc_of(t);
    if (!d) return 0;
    int64_t cur = text_getcur(t);
    d->lookup = 0;
    SectionWant w{kind, ext};
    pdf_foreach_object(t, section_filter, &w);
    text_setcur(t, cur);
    return d->lookup;
}

// The stream data [data, es) of the object starting at c in the system's form, with the
// "endstream" and "endobj" lines before the next start.
bool stream_span(HTEXT t, int64_t c, int64_t next, int64_t* data, int64_t* es) {
    Bytes b(t);
    *data = pdf_stream_data(t, c);
    if (*data < 0) return false;
    int64_t eo = b.prev(next);
    *es = eo >= 0 ? b.prev(eo) : -1;
    return *es >= *data && b.line_is(eo, "endobj") && b.line_is(*es, "endstream");
}

HTEXT copy_span(HTEXT t, int64_t a, int64_t e) {
    HTEXT r = pdf_text_new_lf();
    if (!r) return nullptr;
    Bytes b(t);
    std::string s = b.str(a, e);
    if (!s.empty()) text_insert(r, s.data(), TI_BYTES | uint32_t(s.size()));
    text_setcur(r, 0);
    r->modified = 0;
    return r;
}

// The fixed identifier words of the settings record.
constexpr RECID kSettingsId{2013024640u, 552992384u, 4722399u, 8128701u};

}  // namespace

// ---- Strings ----

int64_t pdf_write_wstring(HTEXT t, const uint16_t* w, int64_t count, int flags) {
    if (!t || !w) return 0;
    if (count < 0) {
        count = 0;
        while (w[count]) count++;
    }
    return pdfx::add(t, wstring_bytes(w, count, flags));
}

HTEXT pdf_string_edit(HTEXT t, int64_t line, int64_t cur, const void* repl, int64_t limit, int flags) {
    if (!t || !t->buf || cur <= 0) return nullptr;
    Bytes b(t);
    Decoded d;
    if (!decode(b, line, cur, limit, flags, &d)) return nullptr;
    if (flags & PDFS_REPLACE) {
        int64_t n = 0;
        const char* p = text_line(repl, &n);
        if (text_ishandle(repl)) {
            HTEXT r = static_cast<HTEXT>(const_cast<void*>(repl));
            text_movegap(r, -1);
            p = r->buf;
            n = text_len(r);
        }
        uint16_t* w = code_mbtowdupn(p ? p : "", n);
        if (!w) return nullptr;
        int64_t count = 0;
        while (w[count]) count++;
        int64_t end = d.close + (d.closed ? 1 : 0);
        pdfx::delete_range(t, cur - 1, end);
        text_setcur(t, cur - 1);
        pdf_write_wstring(t, w, count, d.bom ? PDFW_BOM : 0);
        mem_free(w);
        return t;
    }
    std::vector<char> mb(d.units.size() * 3 + 4);
    d.units.push_back(0);
    int64_t n = code_wtomb(d.units.data(), int64_t(d.units.size()) - 1, mb.data(), int64_t(mb.size()));
    HTEXT r = text_new();
    if (!r) return nullptr;
    if (n > 0) text_insert(r, mb.data(), TI_BYTES | uint32_t(n));
    text_setcur(r, 0);
    r->procdata = reinterpret_cast<void*>(intptr_t(d.close - cur));
    return r;
}

int64_t pdf_string_width(HTEXT decoded) { return decoded ? int64_t(reinterpret_cast<intptr_t>(decoded->procdata)) : 0; }

// ---- Private streams ----

int64_t pdf_write_section_stream(HTEXT t, int64_t length, uint32_t kind, uint32_t code) {
    if (!t) return 0;
    // The stream's own line break before "endstream" is part of its data.
    std::string s = "<</Length " + pdfx::num10(length + 1) + "\n";
    s += "/fn_sys (." + name_of(kind, false) + "." + name_of(PDF_EXT_TXT, false) + ")\n";
    s += "/Type/EmbeddedFile /Subtype ";
    s += code ? "(Text/Plain/" + name_of(code, true) + ")\n" : "(Text/Plain)\n";
    s += ">>\nstream\n";
    int64_t n = pdfx::add(t, s);
    int64_t at = text_getcur(t);
    n += pdfx::add(t, "\nendstream\n");
    text_setcur(t, at);
    return n;
}

int32_t pdf_find_section_in(HTEXT t, uint32_t kind) { return find_private(t, kind, PDF_EXT_TXT); }

int32_t pdf_find_section(HVIEW v, uint32_t kind) { return v ? pdf_find_section_in(v->text, kind) : 0; }

int32_t pdf_find_cfg_stream(HTEXT t, uint32_t kind) { return find_private(t, kind, PDF_EXT_CFG); }

HTEXT pdf_stream_copy(HTEXT t) {
    int64_t next = -1;
    int64_t c = pdf_object_at_cursor(t, &next, nullptr);
    int64_t data = 0, es = 0;
    if (c < 0 || !stream_span(t, c, next, &data, &es)) return nullptr;
    return copy_span(t, data, es);
}

HTEXT pdf_object_stream(HTEXT t, int32_t n) {
    if (!t || n <= 0) return nullptr;
    int64_t cur = text_getcur(t);
    HTEXT r = pdf_goto_object(t, n, 0) ? pdf_stream_copy(t) : nullptr;
    text_setcur(t, cur);
    return r;
}

HTEXT pdf_read_sys_stream(HTEXT t) {
    PDFDOC* d = doc_of(t);
    if (!d) return nullptr;
    int32_t n = pdf_find_cfg_stream(t, PDF_SECT_MAIN);
    HTEXT r = n ? pdf_object_stream(t, n) : nullptr;
    text_free(d->syscache);
    d->syscache = r;
    return r;
}

int32_t pdf_write_sys_stream(HTEXT t, HTEXT rec) {
    PDFDOC* d = doc_of(t);
    if (!d || !rec) return 0;
    const int64_t cur = text_getcur(t);
    const uint32_t restricted = t->restricted;
    t->restricted = 0;
    int32_t n = pdf_find_cfg_stream(t, PDF_SECT_MAIN);
    int ok = 0;
    int64_t at = -1, added = 0;
    if (n) ok = pdf_goto_object(t, n, 1);
    else ok = (n = pdf_new_object(t)) != 0;
    if (ok) {
        text_movegap(rec, -1);
        std::string body(rec->buf ? rec->buf : "", size_t(text_len(rec)));
        if (body.empty() || body.back() != '\n') body += '\n';
        std::string s = "<</Length " + pdfx::num10(int64_t(body.size())) + "\n/fn_sys (." + name_of(PDF_SECT_MAIN, false) +
                        "." + name_of(PDF_EXT_CFG, false) + ")\n>>\nstream\n" + body + "endstream\n";
        at = text_getcur(t);
        added = pdfx::add(t, s);
        ok = added == int64_t(s.size());
    }
    // The bodies emptied and filled above moved what follows them; a cursor before them stays.
    int64_t c = cur;
    if (at >= 0 && cur >= at) c = cur + added;
    text_setcur(t, std::min(c, text_len(t)));
    pdf_mark_restructured(t);
    t->restricted = restricted;
    if (t->view) caret_from_text(t->view, 0);
    return ok ? n : 0;
}

int pdf_save_settings(HVIEW v, HTEXT t) {
    if (!v || !t || !t->pdf || !v->stylechoice) return 0;
    const bool main = pdf_has_main_text(v->text);
    HTEXT rec = nullptr;
    if (main) {
        if (HTEXT old = pdf_read_sys_stream(t)) rec = text_dup(old);
    }
    if (!rec) rec = text_new();
    if (!rec) return 0;
    rec_setrecid(rec, 0, &kSettingsId);
    cfg_embed_styles(v, rec, main ? 17 : 5);
    PDFDOC* d = doc_of(t);
    const uint64_t s0 = d->sectstart;
    const int64_t off = text_getcur(t) - int64_t(s0);
    int32_t n = pdf_write_sys_stream(t, rec);
    text_free(rec);
    if (main && d->sectstart) {
        text_setcur(t, std::min<int64_t>(int64_t(d->sectstart) + std::max<int64_t>(off, 0), text_len(t)));
        if (t->view) caret_from_text(t->view, 0);
    }
    return n ? 1 : 0;
}

int pdf_set_main_code(HTEXT t, uint32_t code) {
    if (!t) return 0;
    Bytes b(t);
    int64_t i = b.bol(text_getcur(t));
    if (!b.starts(i, "<<")) return 0;
    int64_t k = b.next(i);
    if (k < 0 || !b.starts(k, "/fn_sys (")) return 0;
    int64_t e = b.next(k);
    if (e < 0 || !b.starts(e, "/Type/EmbeddedFile")) return 0;
    std::string l = b.line(e), low = l;
    for (char& c : low) c = char(tolower(static_cast<unsigned char>(c)));
    size_t at = low.find("text/plain/");
    if (at == std::string::npos) return 0;
    int64_t w = e + int64_t(at) + 11, we = w;
    while (isalnum(b.at(we))) we++;
    pdfx::delete_range(t, w, we);
    pdfx::insert_at(t, w, name_of(code, true));
    text_setcur(t, i);
    if (PDFDOC* d = doc_of(t)) d->maincode = int32_t(code);
    return 1;
}

namespace {

struct FigureWant {
    std::string line;
};

int figure_filter(HTEXT t, int32_t n, void* user) {
    auto* w = static_cast<FigureWant*>(user);
    if (ident_line(t) == w->line) {
        doc_of(t)->lookup = n;
        return 0;
    }
    return 1;
}

int user_object_filter(HTEXT t, int32_t, void* user) {
    if (ident_line(t).rfind("/fn_usr ", 0) == 0) static_cast<std::vector<int64_t>*>(user)->push_back(text_getcur(t));
    return 1;
}

}  // namespace

int pdf_find_figure(HTEXT t, const char* name) {
    PDFDOC* d = doc_of(t);
    if (!d || !name) return 0;
    uint16_t* w = code_mbtowdup(name);
    if (!w) return 0;
    int64_t count = 0;
    while (w[count]) count++;
    FigureWant want{"/fn_usr " + wstring_bytes(w, count, PDFW_BOM)};
    mem_free(w);
    int64_t cur = text_getcur(t);
    d->lookup = 0;
    pdf_foreach_object(t, figure_filter, &want);
    text_setcur(t, cur);
    return d->lookup != 0;
}

int pdf_copy_user_objects(HTEXT dst, HTEXT src) {
    if (!dst || !src || !dst->pdf || !src->pdf) return 0;
    int64_t cur = text_getcur(src);
    std::vector<int64_t> starts;
    pdf_foreach_object(src, user_object_filter, &starts);
    int copied = 0;
    for (int64_t c : starts) {
        Bytes b(src);
        int64_t head = b.next(c);
        text_setcur(src, head);
        HTEXT dict = pdf_dict_at_cursor(src);
        int64_t len = dict ? pdf_dict_getint(dict, "Length") : 0;
        text_free(dict);
        int64_t data = pdf_stream_data(src, c);
        if (data < 0 || len < 0 || data + len > b.len) continue;
        std::string body = b.str(data, data + len);
        // The data ends with the stream's own line break; one is added when it does not (an
        // image's Length counts its coded bytes only).
        if (body.empty() || body.back() != '\n') body += '\n';
        std::string s = b.str(head, data) + body + "endstream\n";
        if (!pdf_new_object(dst)) break;
        pdfx::add(dst, s);
        copied++;
    }
    text_setcur(src, cur);
    return copied;
}

// ---- The main text ----

int pdf_range_recode(HTEXT t, int todecode) {
    PDFDOC* d = doc_of(t);
    if (!d || !d->sectstart) return 0;
    int64_t s = int64_t(d->sectstart), e = int64_t(d->sectend);
    Bytes b(t);
    std::string old = b.str(s, e);
    HTEXT conv = todecode ? code_decode(old.data(), int64_t(old.size()), CODE_UTF)
                          : code_encode(old.data(), int64_t(old.size()), CODE_UTF, 0);
    if (!conv) return 0;
    text_movegap(conv, -1);
    std::string nb(conv->buf ? conv->buf : "", size_t(text_len(conv)));
    text_free(conv);
    UNDO* u = t->undo;
    t->undo = nullptr;
    const uint32_t restricted = t->restricted;
    t->restricted = 0;
    int ok = 1;
    if (nb != old) {
        if (!nb.empty() && pdfx::insert_at(t, s, nb) != int64_t(nb.size())) ok = 0;
        if (ok && !old.empty()) pdfx::delete_range(t, s + int64_t(nb.size()), s + int64_t(nb.size() + old.size()));
    }
    t->restricted = restricted;
    t->undo = u;
    pdf_mark_restructured(t);
    text_setcur(t, s);
    return ok;
}

int pdf_open_main_text(HTEXT t) {
    PDFDOC* d = doc_of(t);
    if (!d || !d->maintext) return 0;
    t->code = CODE_SJISEX;
    if (!pdf_goto_object(t, d->maintext, 0)) return 0;
    d->sectobj = d->maintext;
    d->sectkind = int32_t(PDF_SECT_MAIN);
    if (!pdf_toggle_section(t, 1)) return 0;
    if (d->maincode == int32_t(CODE_UTF)) {
        const uint64_t modified = t->modified;
        pdf_range_recode(t, 1);
        t->modified = modified;
        d->maincode = int32_t(CODE_SJISEX);
    }
    text_setcur(t, int64_t(d->sectstart));
    return 1;
}

// ---- Object commands ----

int pdf_edit_string_dialog(HVIEW v) {
    HTEXT t = v->text;
    Bytes b(t);
    int64_t cur = text_getcur(t);
    HTEXT s = pdf_string_edit(t, b.bol(cur), cur + 1, nullptr, -1, PDFS_LF);
    if (!s) return 1;
    // 文字列の編集 / 文字列
    HWND dlg = dlg_new_input("\x95\xB6\x8E\x9A\x97\xF1\x82\xCC\x95\xD2\x8F\x57", "\x95\xB6\x8E\x9A\x97\xF1", s);
    int64_t r = 0;
    if (dlg) {
        while ((r = dlg_loop_do(dlg, 0, 0)) == 438) {
        }
        dlg_close(dlg);
    }
    if (r) pdf_string_edit(t, b.bol(cur), cur + 1, s, -1, PDFS_REPLACE);
    text_free(s);
    return 1;
}

int pdf_view_char_review(HVIEW v) {
    vcmd_send(v, 194906110);
    return 1;
}
