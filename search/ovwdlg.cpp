#include "search/ovwdlg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/sel.h"
#include "edit/viewinfo.h"
#include "markup/cond.h"
#include "search/ovwbuild.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/word.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "view/dizaro.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

const char* const ovw_talk_box_names[6] = {"TLK1", "TLK2", "TLK3", "TLK4", "TLK5", "TLK6"};

namespace {

constexpr uint32_t kFieldStyle = 18087966;
constexpr uint32_t kBoxStyle = 16779297;
constexpr int kFieldChars = 30;
constexpr uint32_t kBreakStyle = 26;
constexpr int kField1 = 30200, kField2 = 30201, kBoxes = 30202;
constexpr uint32_t kClear = 5605254;

const char kTitleRuby[] = "\x83\x8B\x83r\x98\xEB\xE1\xD5";         // ルビ俯瞰
const char kTitleTalk[] = "\x89\xEF\x98" "b\x98\xEB\xE1\xD5";      // 会話俯瞰
const char kTitleOpening[] = "\x96`\x93\xAA\x98\xEB\xE1\xD5";      // 冒頭俯瞰
// "1\t親文字(&K):\n2\tルビ(&R):\n"
const char kRubyLabels[] = "1\t\x90" "e\x95\xB6\x8E\x9A(&K):\n2\t\x83\x8B\x83r(&R):\n";
const char kTalkLabels[] = "1\t\x8Di\x82\xE8\x8D\x9E\x82\xDD(&K):\n";      // 絞り込み(&K):
const char kOpeningLabels[] = "1\t\x95\x5C\x8E\xA6\x8Ds\x90\x94(&L):\n";   // 表示行数(&L):
const char kPartial[] = "\x95\x94\x95\xAA\x88\xEA\x92v(&T)";  // 部分一致(&T)
const char kListUp[] = "\x83\x8B\x83r\x8C\xF3\x95\xE2\x82\xE0\x83\x8A\x83X\x83g\x83" "A\x83" "b\x83v(&L)";
const char kHeadings[] = "\x8C\xA9\x8Fo\x82\xB5\x82\xCC\x98\xEB\xE1\xD5(&H)";  // 見出しの俯瞰(&H)
const char kReset[] = "CLEAR\t\x83\x8A\x83Z\x83" "b\x83g(&Z)\n";                 // リセット(&Z)
const char* const kTalkLabelsBox[6] = {"\x81u\x81v (&1)", "\x81w\x81x (&2)", "\x81y\x81z (&3)",
                                       "\x81k\x81l (&4)", "\x81m\x81n (&5)", "\x81o\x81p (&6)"};

struct Dialog {
    HWND d = nullptr, pane = nullptr;
    HVIEW ok = nullptr, f1 = nullptr, f2 = nullptr, boxes = nullptr;

    bool open(const char* title) {
        d = dlg_new();
        if (!d) return false;
        pane = dlg_new_pane(d);
        dlg_set(d, DLG_TITLE, intptr_t(title));
        ok = dlg_add_okcancel(pane);
        return pane != nullptr;
    }
    // Starts a new row of the pane's flow, right of the labels docked at the left.
    void row_break() {
        HTEXT t = text_new();
        if (!t) return;
        HVIEW b = view_create(t, pane, kBreakStyle, 0, 0);
        text_free(t);
        if (!b) return;
        PANELAYOUT pl{};
        pl.marker = SIDE_TOP;
        pl.height = 2;
        view_set_layout(b, &pl);
    }
    HVIEW field(int id, const char* value) {
        row_break();
        HTEXT t = text_new();
        if (!t) return nullptr;
        // A record's value runs to its line end.
        if (value) text_addbytes(t, value, int64_t(std::strcspn(value, "\r\n")));
        HVIEW v = view_create(t, pane, kFieldStyle, id, 0);
        text_free(t);
        if (!v) return nullptr;
        // One line docked at the top, beside its label line.
        PANELAYOUT pl = v->pane.layout;
        pl.side = SIDE_TOP;
        pl.width = kFieldChars * std::max(1, view_line_height(v) / 2);
        pl.height = view_line_height(v) + 6;
        view_set_layout(v, &pl);
        return v;
    }
    void add_boxes(const std::string& lines) {
        row_break();
        HTEXT t = text_newstr(lines.c_str());
        boxes = dlg_add_buttons(pane, t, kBoxStyle, kBoxes, SIDE_TOP);
        text_free(t);
    }
    bool checked(const char* name) const { return dlg_button_checked(boxes, id_pack(name)) != 0; }
    void check(const char* name, bool on) { dlg_button_set_checked(boxes, id_pack(name), on); }
    void close() {
        if (d) dlg_close(d);
        d = nullptr;
    }
};

std::string text_string(HVIEW f) {
    if (!f || !f->text) return {};
    return std::string(text_cstr(f->text), size_t(text_len(f->text)));
}

void store(HTEXT cond, uint32_t key, const std::string& s) { rec_settext(cond, key, s.c_str()); }

int bits(HTEXT cond, uint32_t key) { return cond ? rec_getint(cond, key) : 0; }

void set_bit(HTEXT cond, uint32_t key, int bit, bool on) {
    const int v = bits(cond, key);
    rec_setint(cond, key, on ? (v | bit) : (v & ~bit));
}

}  // namespace

HTEXT ruby_text_at_caret(HVIEW v) {
    if (!v || !v->text) return nullptr;
    HTEXT t = v->text;
    if (v->selmode && sel_covers_line(v)) {
        const int64_t s = sel_start(v), e = sel_end(v);
        text_cstr(t);
        HTEXT r = text_new();
        if (r && e > s) text_addbytes(r, t->buf + text_physpos(t, s), e - s);
        view_set_info(v, 201995047, 1);
        return r;
    }
    text_cstr(t);
    const int64_t cur = text_getcur(t);
    const char* caret = t->buf + text_physpos(t, cur);
    const char* from = t->buf + text_physpos(t, text_bol(t, cur));
    const char* to = t->buf + text_physpos(t, text_eolpos(t, cur));
    RUBYMATCH m{};
    for (const char* at; from < to && (at = ruby_find(t, from, to, &m, nullptr)); from = at + std::max<uint64_t>(m.len, 1)) {
        if (caret < at || caret >= at + m.len) continue;
        const bool ruby = m.ruby_start && caret >= m.ruby_start;
        const char* s = ruby ? m.ruby_start : m.parent_start;
        const char* e = ruby ? m.ruby_end : m.parent_end;
        HTEXT r = text_new();
        if (r && s && e > s) text_addbytes(r, s, e - s);
        return r;
    }
    const uint32_t c = text_chrclass(caret);
    if (c != CK_KANJI && c != CK_HIRA) return nullptr;
    intptr_t w = text_getwordx(t, GW_JAPANESE);
    return w > 1 ? reinterpret_cast<HTEXT>(w) : nullptr;
}

int ovw_ruby_dialog(HVIEW v) {
    HTEXT cond = search_get_cond();
    if (!cond) return 0;
    if (HTEXT s = ruby_text_at_caret(v)) {
        rec_settext(cond, OVWK_PARENT, "");
        rec_settext(cond, OVWK_RUBY, "");
        const bool hira = text_len(s) && text_chrclass(text_cstr(s)) == CK_HIRA;
        rec_settext(cond, hira ? OVWK_RUBY : OVWK_PARENT, text_cstr(s));
        text_free(s);
    }
    Dialog g;
    if (!g.open(kTitleRuby)) return 0;
    dlg_add_label(g.pane, kRubyLabels, 0, SIDE_LEFT);
    g.f1 = g.field(kField1, rec_gettext(cond, OVWK_PARENT));
    g.f2 = g.field(kField2, rec_gettext(cond, OVWK_RUBY));
    g.add_boxes(std::string("RBYP(cb)\t") + kPartial + "\nRBYL(cb)\t" + kListUp + "\nBDVF(cb)\t" + kHeadings + "\n");
    g.check("RBYP", bits(cond, OVWK_BDVRBY) & 1);
    g.check("RBYL", !(bits(cond, OVWK_BDVRBY) & 2));
    g.check("BDVF", bits(cond, OVWK_BDVF) & 1);
    const int ok = dlg_run(g.d);
    if (ok) {
        store(cond, OVWK_PARENT, text_string(g.f1));
        store(cond, OVWK_RUBY, text_string(g.f2));
        set_bit(cond, OVWK_BDVRBY, 1, g.checked("RBYP"));
        set_bit(cond, OVWK_BDVRBY, 2, !g.checked("RBYL"));
        set_bit(cond, OVWK_BDVF, 1, g.checked("BDVF"));
    }
    g.close();
    return ok ? 1 : 0;
}

int ovw_talk_dialog(HVIEW v) {
    HTEXT cond = search_get_cond();
    if (!cond) return 0;
    if (bits(cond, OVWK_BDVTLK) == 0) rec_setint(cond, OVWK_BDVTLK, 1);
    if (HTEXT s = ruby_text_at_caret(v)) {
        rec_settext(cond, OVWK_TALK, text_cstr(s));
        text_free(s);
    }
    Dialog g;
    if (!g.open(kTitleTalk)) return 0;
    if (g.ok && g.ok->text) {
        text_gotoend(g.ok->text);
        text_addtext(g.ok->text, kReset);
        dlg_fit_buttons(g.ok);
    }
    dlg_add_label(g.pane, kTalkLabels, 0, SIDE_LEFT);
    g.f1 = g.field(kField1, rec_gettext(cond, OVWK_TALK));
    std::string lines;
    for (int i = 0; i < 6; i++) lines += std::string(ovw_talk_box_names[i]) + "(cb)\t" + kTalkLabelsBox[i] + "\n";
    lines += std::string("--\nBDVF(cb)\t") + kHeadings + "\n";
    g.add_boxes(lines);
    auto show = [&] {
        for (int i = 0; i < 6; i++) g.check(ovw_talk_box_names[i], bits(cond, OVWK_BDVTLK) & (1 << i));
        g.check("BDVF", bits(cond, OVWK_BDVF) & 1);
    };
    show();
    dlg_show(g.d);
    int result = 0;
    for (;;) {
        const int64_t r = dlg_run_once(g.d);
        if (r == DLG_OK) {
            store(cond, OVWK_TALK, text_string(g.f1));
            int mask = 0;
            for (int i = 0; i < 6; i++)
                if (g.checked(ovw_talk_box_names[i])) mask |= 1 << i;
            rec_setint(cond, OVWK_BDVTLK, mask);
            set_bit(cond, OVWK_BDVF, 1, g.checked("BDVF"));
            result = 1;
            break;
        }
        if (r == DLG_CANCEL || r == 0xAF39470 || r < 0) break;
        if (r == kClear) {
            rec_setint(cond, OVWK_BDVTLK, 1);
            show();
        }
    }
    g.close();
    return result;
}

int ovw_opening_dialog() {
    HTEXT cond = search_get_cond();
    if (!cond) return 0;
    if (bits(cond, OVWK_OPENING_ROWS) == 0) rec_setint(cond, OVWK_OPENING_ROWS, 4);
    Dialog g;
    if (!g.open(kTitleOpening)) return 0;
    dlg_add_label(g.pane, kOpeningLabels, 0, SIDE_LEFT);
    g.f1 = g.field(kField1, std::to_string(bits(cond, OVWK_OPENING_ROWS)).c_str());
    const int ok = dlg_run(g.d);
    if (ok) {
        const int n = std::atoi(text_string(g.f1).c_str());
        if (n > 0) rec_setint(cond, OVWK_OPENING_ROWS, std::min(n, 255));
    }
    g.close();
    return ok ? 1 : 0;
}
