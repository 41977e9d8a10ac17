#include "frame/textcode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "base/id.h"
#include "text/recfield.h"
#include "edit/vcmd.h"
#include "edit/vload.h"
#include "host/modal.h"
#include "host/wnd.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/tobj.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobjprot.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t VEV_CODE_CHANGED = 912440;

// 編集内容は失われます。\n再読み込みしますか？
const char kAskReload[] =
    "\x95\xD2\x8FW\x93\xE0\x97" "e\x82\xCD\x8E\xB8\x82\xED\x82\xEA\x82\xDC\x82\xB7\x81" "B\n"
    "\x8D\xC4\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 部分読み込み時は、文字コード・改行コードの変更はできません。
const char kPartial[] =
    "\x95\x94\x95\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\x9E\x82\xCD\x81" "A\x95\xB6\x8E\x9A\x83R\x81[\x83h\x81"
    "E\x89\xFC\x8Ds\x83R\x81[\x83h\x82\xCC\x95\xCF\x8DX\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";
const char kTitleCode[] = "\x95\xB6\x8E\x9A\x83R\x81[\x83h";                     // 文字コード
const char kTitleNewline[] = "\x89\xFC\x8Ds\x83R\x81[\x83h";                     // 改行コード
const char kTitleBoth[] = "\x95\xB6\x8E\x9A\x83R\x81[\x83h\x81" "E\x89\xFC\x8Ds\x83R\x81[\x83h";  // 文字コード・改行コード

// The items of the code list, in their order.
const char kCodeItems[] =
    "UTF(rb)\tUTF-8(&T)\n"
    "UTFB(rb)\tUTF-8(BOM\x95t\x82\xAB)\n"
    "UNI(rb)\tUnicode(&U)\n"
    "UNIB(rb)\tUnicode(BOM\x82\xC8\x82\xB5)(&B)\n"
    "UNIBE(rb)\tUnicode(big endian)(&B)\n"
    "SJIS(rb)\t\x83V\x83t\x83gJIS(&S)\n"
    "SJISEX(rb)\tSJIS-EX(QK\x8Ag\x92\xA3)(&W)\n"
    "EURO(rb)\t\x89\xA2\x95\xB6(\x90\xBC\x83\x88\x81[\x83\x8D\x83" "b\x83p\x8C\xBE\x8C\xEA)(&O)\n"
    "EUC(rb)\tEUC(&E)\n"
    "JIS(rb)\tJIS(&J)\n";
const char kPdfCodeItems[] = "UTF(rb)\tUTF-8(&T)\nSJISEX(rb)\t\x83V\x83t\x83gJIS/SJIS-EX(&W)\n";
const char kNewlineItems[] = "CRLF(rb)\tCR+LF\nLF(rb)\tLF(Un&ix)\nCR(rb)\tCR\n";
// LOAD(cb)\tファイルから読み直す(&R)\thed:chcode:load
const char kLoadLine[] =
    "LOAD(cb)\t\x83t\x83@\x83" "C\x83\x8B\x82\xA9\x82\xE7\x93\xC7\x82\xDD\x92\xBC\x82\xB7(&R)\thed:chcode:load\n";


uint32_t eol_of_mode(uint32_t mode) { return mode == 0 ? EOL_CRLF : mode == 1 ? EOL_CR : EOL_LF; }
uint32_t mode_of_eol(uint32_t eol) { return eol == EOL_CR ? 1 : eol == EOL_LF ? 2 : 0; }

bool is_pdf_text(HTEXT t) { return t && t->pdf; }
bool has_password(HTEXT t) { return t && t->password && *t->password; }
bool refused_for_password(uint32_t code) {
    return code == CODE_UNI || code == CODE_UNIB || code == CODE_UNIBE || code == CODE_UTFB;
}

// The content's two stretches around the gap.
struct Pieces {
    const char* p[2];
    uint64_t n[2];
    explicit Pieces(HTEXT t) {
        p[0] = t->buf;
        n[0] = t->buf ? t->gapstart : 0;
        p[1] = t->buf ? t->buf + t->gapend : nullptr;
        n[1] = t->buf ? t->buffsize - t->gapend : 0;
    }
    uint64_t size() const { return n[0] + n[1]; }
    char at(uint64_t i) const { return i < n[0] ? p[0][i] : p[1][i - n[0]]; }
    template <class F>
    void each(F f) const {
        for (int k = 0; k < 2; k++)
            if (n[k]) f(p[k], n[k]);
    }
};

// A new work text holding exactly len bytes written by fill, with a gap of a tenth behind them.
template <class F>
HTEXT text_filled(uint64_t len, F fill) {
    HTEXT c = text_new();
    if (!c) return nullptr;
    uint64_t reserve = len / 10 + 256;
    if (!text_initbuf(c, len + reserve)) {
        text_free(c);
        return nullptr;
    }
    char* end = fill(c->buf);
    uint64_t n = uint64_t(end - c->buf);
    c->gapstart = n;
    c->gapend = c->buffsize;
    c->buf[n] = 0;
    c->cur = 0;
    return c;
}

HVIEW first_view(HTEXT t) { return t ? t->view : nullptr; }

void send_code_changed(HTEXT t) {
    if (HVIEW v = first_view(t)) vcmd_send_event(v, VEV_CODE_CHANGED, 0);
}

void replace_content(HTEXT t, HTEXT by) {
    bool table = t->linetab != nullptr;
    if (table) text_linetabfree(t);
    text_clear(t);
    text_setcur(t, 0);
    text_instext(t, by);
    text_setcur(t, 0);
    if (table) text_linetabinit(t);
}

}  // namespace

// ---- Line ends ----

uint32_t text_detect_eol(HTEXT t) {
    if (!t) return 0;
    TextLocked lk(t);
    Pieces c(t);
    const uint64_t all = c.size(), n = all < 8192 ? all : 8192;
    int64_t cr = -1, lf = -1;
    for (uint64_t i = 0; i < n && (cr < 0 || lf < 0); i++) {
        char b = c.at(i);
        if (b == '\r' && cr < 0) cr = int64_t(i);
        else if (b == '\n' && lf < 0) lf = int64_t(i);
    }
    auto byte = [&](int64_t i) { return uint64_t(i) < all ? c.at(uint64_t(i)) : char(1); };
    if (cr >= 0) {
        // CR LF, or its UTF-16 little-endian form 0D 00 0A 00.
        if (byte(cr + 1) == '\n' || (byte(cr + 1) == 0 && byte(cr + 2) == '\n' && byte(cr + 3) == 0)) return EOL_CRLF;
        if (lf >= 0) return lf > 0 && byte(lf - 1) == '\r' ? EOL_CRLF : EOL_LF;
        return EOL_CR;
    }
    if (lf >= 0) return EOL_LF;
    switch (t->typeopt) {
    case 2: return EOL_CRLF;
    case 1:
    case 3: return EOL_LF;
    default: return t->dockind == 11 ? int(EOL_LF) : 0;
    }
}

namespace {

// The byte a change of line ends to the code drops: the LFs of a CR text (also the one of a CR
// LF), the CRs of an LF text; none in a load, whose stray line ends are the file's own bytes,
// which a save puts back as they were (it writes only CR LF as the text's line end).
char dropped_byte(uint32_t code, bool load) { return load ? 0 : code == EOL_CR ? '\n' : '\r'; }

HTEXT conv_newlines(HTEXT t, uint32_t code, bool load) {
    if (!t || (code != EOL_CR && code != EOL_LF)) return nullptr;
    TextLocked lk(t);
    Pieces c(t);
    const char cut = code == EOL_CR ? '\r' : '\n', drop = dropped_byte(code, load);
    // Every cut grows by one byte (the CR LF break), so the copy is counted first.
    // A plain loop: a search call for each of many short lines costs more than the bytes.
    auto count = [](const char* p, uint64_t n, char b) {
        uint64_t k = 0;
        for (uint64_t i = 0; i < n; i++) k += p[i] == b;
        return k;
    };
    uint64_t cuts = 0, drops = 0;
    c.each([&](const char* p, uint64_t n) {
        cuts += count(p, n, cut);
        if (drop) drops += count(p, n, drop);
    });
    // A line may run on across the gap: the byte to drop is looked for per stretch.
    return text_filled(c.size() + cuts - drops, [&](char* out) {
        c.each([&](const char* p, uint64_t n) {
            const char* e = p + n;
            while (p < e) {
                const char* q = static_cast<const char*>(memchr(p, cut, size_t(e - p)));
                const char* end = q ? q : e;
                for (const char* d; drops && p < end && (d = static_cast<const char*>(memchr(p, drop, size_t(end - p))));) {
                    memcpy(out, p, size_t(d - p));
                    out += d - p;
                    p = d + 1;
                }
                memcpy(out, p, size_t(end - p));
                out += end - p;
                p = end;
                if (q) {
                    *out++ = '\r';
                    *out++ = '\n';
                    p = q + 1;
                }
            }
        });
        return out;
    });
}

}  // namespace

HTEXT frame_conv_newlines(HTEXT t, uint32_t code) { return conv_newlines(t, code, false); }
HTEXT frame_load_newlines(HTEXT t, uint32_t code) { return conv_newlines(t, code, true); }

namespace {

// The change of frame_widen_newlines in a text no one watches; the caller holds its lock.
bool widen_quiet(HTEXT t, uint32_t code) {
    if (!text_quiet(t)) return false;
    text_cstr(t);  // the content in one piece at the buffer's start, the gap behind it
    const char cut = code == EOL_CR ? '\r' : '\n';
    const uint64_t len = t->gapstart;
    char* b = t->buf;
    uint64_t cuts = 0;
    for (const char *p = b, *e = b + len; (p = static_cast<const char*>(memchr(p, cut, size_t(e - p)))); p++) cuts++;
    const uint64_t out = len + cuts;
    // The room first, so that nothing fails once the bytes begin to move; a large buffer
    // grows where it lies.
    const uint64_t cap = std::max<uint64_t>(t->buffsize, out + 8192);
    if (cap > t->buffsize) {
        auto* nb = static_cast<char*>(realloc(b, cap + 2));
        if (!nb) return false;
        t->buf = b = nb;
        t->buffsize = cap;
    }
    // From the end down, each cut becomes CR LF: the bytes before it move up by the cuts left.
    // The cut before is found by hand: memrchr is checked over all the bytes before it in
    // the sanitizer build, which would make the pass grow with the square of the lines.
    for (uint64_t end = len, left = cuts; left;) {
        uint64_t at = end - 1;
        while (b[at] != cut) at--;
        memmove(b + at + 1 + left, b + at + 1, size_t(end - at - 1));
        b[at + left] = '\n';
        b[at + left - 1] = '\r';
        left--;
        end = at;
    }
    t->gapstart = out;
    t->gapend = t->buffsize;
    t->cur = 0;
    b[out] = 0;
    b[t->buffsize] = 0;
    b[t->buffsize + 1] = 0;
    if (cuts) {
        t->modified = 1;
        t->modcount++;
    }
    return true;
}

}  // namespace

bool frame_widen_newlines(HTEXT t, uint32_t code) {
    if (!t || (code != EOL_CR && code != EOL_LF) || t->view || t->undo) return false;
    TextLocked lk(t);
    // A line table alone does not watch: it is made again for the new content.
    const bool table = t->linetab != nullptr;
    if (table) text_linetabfree(t);
    const bool done = widen_quiet(t, code);
    if (table) text_linetabinit(t);
    return done;
}

HTEXT text_raw_newlines(HTEXT t, uint32_t code) {
    if (!t || (code != EOL_CR && code != EOL_LF)) return nullptr;
    TextLocked lk(t);
    Pieces c(t);
    const char eol = code == EOL_CR ? '\r' : '\n';
    const uint64_t all = c.size();
    return text_filled(all, [&](char* out) {
        for (uint64_t i = 0; i < all; i++) {
            char b = c.at(i);
            // A CR LF becomes the one byte; a lone CR or LF is a byte of the file, kept.
            if (b == '\r' && i + 1 < all && c.at(i + 1) == '\n') {
                *out++ = eol;
                i++;
                continue;
            }
            *out++ = b;
        }
        return out;
    });
}

// ---- Reloading in another code ----

int text_reload_code(HTEXT t, uint32_t code, int flags) {
    if (!t) return 0;
    const uint32_t before = t->code;
    t->code = code;
    send_code_changed(t);
    if (!(flags & RELOAD_FILE)) return 1;
    if ((flags & RELOAD_ASK) && t->modified && msgbox(1, "%s", kAskReload) != IDYES) return 0;
    view_text_freeze(t, 1);
    bool undo = t->undo != nullptr;
    const uint32_t mode = t->newline;
    int applied = 1;
    if (t->newfile) {
        text_clear(t);
    } else {
        // Read raw and decode before the line ends are remade: remade first, the CR LF bytes
        // would go into UTF-16 content as single bytes.
        std::string path = t->hasname && t->filename ? t->filename : "";
        vcmd_open_file(t, path.empty() ? nullptr : path.c_str(), VLF_RAW);
        // Bytes that are no UTF-8 would come back as other characters, and a save would
        // write those: the file keeps the code it was read in.
        if ((flags & RELOAD_IFVALID) && code == CODE_UTF && before != CODE_UTF) {
            const int64_t cur = text_getcur(t);
            if (!code_isutf8(t)) code = before, applied = 0;
            text_setcur(t, cur);
        }
    }
    if (t->partwin) t->partwin->wcode = code;
    if (t->undo) undo_disable(t);
    code_textdecode(t, code);
    if (mode == 1 || mode == 2)
        if (HTEXT copy = frame_load_newlines(t, eol_of_mode(mode))) {
            replace_content(t, copy);
            text_free(copy);
        }
    t->newline = mode;
    t->modified = 0;
    t->code = code;
    if (!applied) send_code_changed(t);
    text_linetabclear(t);
    if (undo) undo_enable(t);
    view_text_freeze(t, 0);
    return applied;
}

int text_apply_newline(HTEXT t, HTEXT rec) {
    if (!t || !rec) return 0;
    uint32_t eol = uint32_t(rec_getint(rec, CODEREC_NEWLINE));
    uint32_t mode = mode_of_eol(eol);
    if (has_password(t) && mode != 0) {
        msgbox_ok("%s", TOBJ_MSG_LIMITS);
        mode = 0;
    }
    t->newline = mode;
    send_code_changed(t);
    if (!rec_getint(rec, CODEREC_LOAD)) {
        if (HVIEW v = first_view(t)) view_redraw(v);
        return 1;
    }
    view_text_freeze(t, 1);
    bool undo = t->undo != nullptr;
    std::string path = t->hasname && t->filename ? t->filename : "";
    vcmd_open_file(t, path.empty() ? nullptr : path.c_str(), VLF_NOBREAK);
    if (t->undo) undo_disable(t);
    if (mode != 0)
        if (HTEXT copy = frame_conv_newlines(t, eol_of_mode(mode))) {
            replace_content(t, copy);
            text_free(copy);
        }
    t->modified = 0;
    t->newline = mode;
    text_linetabclear(t);
    if (undo) undo_enable(t);
    view_text_freeze(t, 0);
    return 1;
}

int text_apply_code(HTEXT t, HTEXT rec) {
    if (!t || !rec) return 0;
    uint32_t code = uint32_t(rec_getint(rec, CODEREC_CODE));
    if (!code) return 0;
    int r;
    if (has_password(t) && refused_for_password(code)) {
        // Such a document is saved in the internal form instead.
        msgbox_ok("%s", TOBJ_MSG_LIMITS);
        t->code = 0;
        send_code_changed(t);
        r = 1;
    } else if (rec_getint(rec, CODEREC_CODEONLY)) {
        t->code = code;
        send_code_changed(t);
        r = 1;
    } else {
        r = text_reload_code(t, code, rec_getint(rec, CODEREC_LOAD) ? RELOAD_FILE : 0);
    }
    if (is_pdf_text(t)) t->modified = 1;
    return r;
}

// ---- The dialog ----

namespace {

HVIEW add_radio_list(HWND pane, const std::string& lines, uint32_t checked, int id, const char* help) {
    return dlg_add_radio_list(pane, lines.c_str(), checked, id, help);
}

void add_spacer(HWND pane) {
    HVIEW s = view_create(nullptr, pane, 27, 0, 0);
    if (!s) return;
    PANELAYOUT pl{};
    pl.side = int32_t(SIDE_TOP);
    pl.height = win_ui_size_pt();
    view_set_layout(s, &pl);
}

HVIEW part(HWND d, int id) {
    HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    HWND w = pane ? GetDlgItem(pane, id) : nullptr;
    return w ? w->view : nullptr;
}

// The checked item of a radio list, 0 when none (or no list).
uint32_t checked_item(HVIEW v, const char* first) {
    if (!v || !v->text) return 0;
    return uint32_t(menu_checked(v->text, id_pack(first)));
}

}  // namespace

int dlg_code_choose(HTEXT t, const char* title, HTEXT rec, int flags) {
    if (!rec) return 0;
    const bool pdf = is_pdf_text(t);
    HWND d = dlg_new();
    HWND pane = dlg_new_pane(d);
    if (!pane) {
        if (d) DestroyWindow(d);
        return 0;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(title ? title : ""));
    frame_set(d, DLG_PLACE, 765);
    const uint32_t code0 = uint32_t(rec_getint(rec, CODEREC_CODE));
    const uint32_t eol0 = uint32_t(rec_getint(rec, CODEREC_NEWLINE));
    const bool codes = flags & CODEDLG_CODES, newlines = (flags & CODEDLG_NEWLINES) && !pdf;
    if (codes) {
        uint32_t on = code0 ? code0 : pdf ? CODE_SJISEX : CODE_SJIS;
        add_radio_list(pane, pdf ? kPdfCodeItems : kCodeItems, on, CODEDLG_ID_CODES, "hed:chcode");
        add_spacer(pane);
    }
    if (newlines) {
        std::string lines = kNewlineItems;
        if (codes) lines = "--\n" + lines + "--\n";
        add_radio_list(pane, lines, eol0, CODEDLG_ID_NEWLINES, "hed:lfcode");
    }
    HVIEW load = nullptr;
    if (!rec_getint(rec, CODEREC_CODEONLY) && !pdf) {
        HTEXT lt = text_newstr(kLoadLine);
        load = dlg_add_buttons(pane, lt, 16777255, CODEDLG_ID_LOAD, SIDE_TOP);
        text_free(lt);
    }
    dlg_add_okcancel(pane);
    dlg_show(d);
    int result = 0;
    for (;;) {
        int64_t r = dlg_run_once(d);
        if (r == -1 || r == DLG_CANCEL || !IsWindow(d)) break;
        if (r != DLG_OK) continue;  // a radio item or the check box was picked
        uint32_t code = codes ? checked_item(part(d, CODEDLG_ID_CODES), "UTF") : code0;
        uint32_t eol = newlines ? checked_item(part(d, CODEDLG_ID_NEWLINES), "CRLF") : eol0;
        if (!code) code = code0;
        if (!eol) eol = eol0;
        const bool reload = load && dlg_button_checked(part(d, CODEDLG_ID_LOAD), CODEREC_LOAD);
        if (reload) {
            if (t && t->modified) {
                int a = msgbox(1, "%s", kAskReload);
                if (a == IDCANCEL) continue;
                if (a != IDYES) break;
            }
        } else if (t && t->partwin && (code != code0 || eol != eol0)) {
            msgbox_ok("%s", kPartial);
            continue;
        }
        rec_setint(rec, CODEREC_CODE, int32_t(code));
        rec_setint(rec, CODEREC_NEWLINE, int32_t(eol));
        rec_setint(rec, CODEREC_LOAD, reload ? 1 : 0);
        result = 1;
        break;
    }
    if (IsWindow(d)) dlg_close(d);
    return result;
}

namespace {
HTEXT record_of(HTEXT t, int codeonly) {
    HTEXT rec = rec_new();
    if (!rec) return nullptr;
    if (t->code) rec_setint(rec, CODEREC_CODE, int32_t(t->code));
    rec_setint(rec, CODEREC_NEWLINE, int32_t(eol_of_mode(t->newline)));
    if (codeonly) rec_setint(rec, CODEREC_CODEONLY, 1);
    return rec;
}
}  // namespace

int frame_code_dialog(HTEXT t, int flags) {
    if (!t) return 0;
    HTEXT rec = record_of(t, flags & 1);
    int r = rec && dlg_code_choose(t, kTitleCode, rec, CODEDLG_CODES) ? text_apply_code(t, rec) : 0;
    text_free(rec);
    return r ? 1 : 0;
}

int frame_newline_dialog(HTEXT t) {
    if (!t) return 0;
    HTEXT rec = record_of(t, 0);
    int r = rec && dlg_code_choose(t, kTitleNewline, rec, CODEDLG_NEWLINES) ? text_apply_newline(t, rec) : 0;
    text_free(rec);
    return r ? 1 : 0;
}

int frame_code_newline_dialog(HTEXT t) {
    if (!t) return 0;
    HTEXT rec = record_of(t, 0);
    int r = 0;
    if (rec && dlg_code_choose(t, kTitleBoth, rec, CODEDLG_CODES | CODEDLG_NEWLINES)) {
        view_text_freeze(t, 1);
        r = text_apply_newline(t, rec);
        r = text_apply_code(t, rec) && r;
        view_text_freeze(t, 0);
    }
    text_free(rec);
    return r ? 1 : 0;
}
