#include "html/htmlform.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/htmlscan.h"
#include "draw/htmlview.h"
#include "edit/caret.h"
#include "edit/carethit.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "html/html.h"
#include "markup/htmltag.h"
#include "text/recfield.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

void send_url_event(HVIEW v, uint32_t ev, const std::string& url) {
    if (v && v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, ev, reinterpret_cast<int64_t>(url.c_str()));
}

// Does op with the address.
void link_do(HVIEW v, uint32_t op, const std::string& url, HTEXT out) {
    switch (op) {
    case HLO_HOVER:
    case HLO_SHOW: statmsg_show(url.c_str()); break;
    case HLO_OUTPUT: win_trace("%s\n", url.c_str()); break;
    case HLO_INSERT:
        if (out) text_addstr(out, url.c_str());
        break;
    case HLO_RESOLVED:
        if (out) {
            HTEXT r = nullptr;
            if (char* base = v && v->text ? rec_gethdrdup(v->text, 303817) : nullptr) {
                r = html_url_resolve(base, url.c_str());
                std::free(base);
            }
            text_addstr(out, r ? text_cstr(r) : url.c_str());
            text_free(r);
        }
        break;
    default: send_url_event(v, 27876, url); break;
    }
}

}  // namespace

int html_has_text_input(HTEXT t) {
    if (!t) return 0;
    const std::string s = text_string(t);
    for (size_t at = 0; (at = s.find('<', at)) != std::string::npos; at++)
        if (html_tag_is(s.c_str() + at, "input") == 1 && html_input_kind(s.c_str() + at) == INPUT_TEXT) return 1;
    return 0;
}

int html_is_form_field(const char* p) {
    if (!p || *p != '<') return 0;
    if (html_tag_is(p, "input") == 1) {
        const uint32_t k = html_input_kind(p);
        return k && k != INPUT_HIDDEN ? 1 : 0;
    }
    return html_tag_is(p, "textarea") == 1 || html_tag_is(p, "select") == 1 || html_tag_is(p, "form") == 2 ? 1 : 0;
}

int html_is_typed_field(const char* p) {
    if (!p || *p != '<') return 0;
    if (html_tag_is(p, "input") == 1) {
        const uint32_t k = html_input_kind(p);
        return k == INPUT_TEXT || k == INPUT_TEXTAREA ? 1 : 0;
    }
    return html_tag_is(p, "textarea") == 1 ? 1 : 0;
}

const char* html_anchor_at(HTEXT t, const char* p) {
    if (!t || !p) return nullptr;
    const char* base = text_cstr(t);
    const int64_t len = text_len(t);
    if (p < base || p > base + len) return nullptr;
    const char* ls = p;
    while (ls > base && ls[-1] != '\n' && ls[-1] != '\r') ls--;
    const char* anchor = nullptr;
    for (const char* q = ls; q < p; q++) {
        if (*q != '<') continue;
        const int k = html_tag_is(q, "a");
        if (k == 1) anchor = q;
        else if (k == 2) anchor = nullptr;
    }
    return anchor;
}

const char* html_tag_source(const char* p, int64_t* len) {
    if (!p || *p != '<') return nullptr;
    const uint32_t id = html_tag_id(p, 0);
    if (id == 12139 || id == 555114857) return html_attr_value(p, "src", len);
    if (id == 70165) return html_attr_value(p, "href", len);
    return nullptr;
}

int html_link_op(HVIEW v, uint32_t op, int64_t pos, HTEXT out) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    // pos is physical: it is read before the gap moves.
    const int64_t at = pos >= 0 ? text_logpos(t, pos) : text_getcur(t);
    text_gaptocur(t);
    const char* base = text_contigat(t, 0);
    if (!base) return 0;
    if (at < 0 || at > text_len(t)) return 0;
    const char* p = base + at;
    int64_t n = 0;
    const char* url = nullptr;
    if (const char* a = html_anchor_at(t, p)) url = html_attr_value(a, "href", &n);
    else url = html_tag_source(p, &n);
    if (!url) return 0;
    link_do(v, op, std::string(url, size_t(n)), out);
    return 1;
}

namespace {

// %sの項目はありません / 前 / 次
const char kNoMore[] = "%s\x82\xCC\x8D\x80\x96\xDA\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
const char kBack[] = "\x91O";
const char kNext[] = "\x8E\x9F";

bool html_on(HVIEW v) { return v && v->text && v->htmlrender; }

constexpr uint32_t kLineEnd = 566860;

// The buffer of the view's text made contiguous, with its length.
const char* contiguous(HTEXT t, int64_t* len) {
    *len = text_len(t);
    return *len > 0 ? text_contigat(t, 0) : nullptr;
}

bool has_source(const char* p) {
    int64_t n = 0;
    return html_tag_source(p, &n) != nullptr;
}

// The field is typed into in a form view: the typed text goes to the field's dialog.
bool form_view(HVIEW v) { return v && uint32_t(v->kind) == 1345636102u && v->text && v->text->undo; }

}  // namespace

int html_view_on(HVIEW v) { return html_on(v) ? 1 : 0; }

int html_activate(HVIEW v, uint32_t op, int64_t pos) {
    // The form-field hook has nothing to do: links only.
    const int r = html_link_op(v, op, pos >= 0 && v && v->text ? text_physpos(v->text, pos) : -1, nullptr);
    if (!r) statmsg_hide();
    return r;
}

int html_link_step(HVIEW v, uint32_t msg, int key) {
    if (!html_on(v)) return 0;
    HTEXT t = v->text;
    int64_t len = 0;
    const char* b = contiguous(t, &len);
    const int64_t cur = text_getcur(t);
    if (key == 13 || (key == 152 && (msg == 260 || GetKeyState(17) < 0))) {
        if (b && cur < len && html_is_form_field(b + cur)) return html_activate(v, HLO_OPEN, cur), 1;
        if (key == 13) return html_link_op(v, HLO_OPEN, -1, nullptr);
        return 0;
    }
    if (key != 9) return 0;
    statmsg_hide();
    int64_t found = -1;
    if (b && GetKeyState(16) < 0) {
        bool passed_close = false;
        for (int64_t i = cur - 1; i >= 0 && found < 0; i--) {
            if (b[i] != '<') continue;
            const char* p = b + i;
            if (html_is_form_field(p) || has_source(p)) found = i;
            else if (html_tag_is(p, "a") == 2) passed_close = true;
            else if (html_tag_is(p, "a") == 1 && passed_close && i != cur) {
                const int n = html_tag_len(p);
                if (i + n < cur) found = i + n;
            }
        }
    } else if (b) {
        int64_t i = cur;
        if (i < len) i += b[i] == '<' && html_tag_len(b + i) > 0 ? html_tag_len(b + i) : 1;
        for (; i < len && found < 0; i++) {
            if (b[i] != '<') continue;
            const char* p = b + i;
            if (html_is_form_field(p) || has_source(p)) found = i;
            else if (html_tag_is(p, "a") == 1 && html_tag_len(p) > 0) found = i + html_tag_len(p);
        }
    }
    if (found < 0) {
        statmsg_printf(kNoMore, GetKeyState(16) < 0 ? kBack : kNext);
        return 1;
    }
    text_setcur(t, found);
    caret_from_text(v, 0);
    if (v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, HLO_OUTPUT, 0);
    return 1;
}

int html_field_dialog(HWND dialog) { return dialog && dlg_run(dialog) == 1 ? 1 : 0; }

int html_form_edit(HTEXT t, const char* tag, const char* typed) {
    if (!t || !tag) return 1;
    HTEXT work = text_newstr(typed ? typed : "");
    if (!work) return 1;
    HWND d = dlg_new_input("input", "", work);
    // The caret follows what was typed, so that typing goes on after it.
    if (HVIEW fv = d ? work->view : nullptr; fv && fv->hwnd) SendMessage(fv->hwnd, WM_DOCOMMAND, kLineEnd, 0);
    const int ok = html_field_dialog(d);
    if (d) dlg_close(d);
    if (ok) {
        std::string val = text_string(work);
        if (size_t e = val.find_first_of("\r\n"); e != std::string::npos) val.resize(e);
        std::string esc;
        for (char c : val) {
            if (c == '"') esc += "&quot;";
            else if (c == '&') esc += "&amp;";
            else if (c == '<') esc += "&lt;";
            else if (c == '>') esc += "&gt;";
            else esc += c;
        }
        if (HTEXT rec = html_tag_record(tag, 0)) {
            rec_settextbyname(rec, "value:", esc.c_str());
            html_tag_set_attrs(tag, t, rec, 0);
            text_free(rec);
        }
    }
    text_free(work);
    return 1;
}

int64_t html_form_op(HVIEW v, uint32_t op, int64_t arg) {
    if (!html_on(v)) return 0;
    HTEXT t = v->text;
    switch (op) {
    case 15771:
    case HLO_SHOW: return html_link_op(v, op, -1, nullptr);
    case HLO_TYPED: {
        char* s = reinterpret_cast<char*>(intptr_t(arg));
        int64_t len = 0;
        const char* b = contiguous(t, &len);
        const int64_t cur = text_getcur(t);
        if (b && cur < len && html_is_typed_field(b + cur)) {
            const uint8_t was = v->editoverride;
            v->editoverride = 1;
            html_form_edit(t, b + cur, s);
            v->editoverride = was;
        }
        std::free(s);
        return 1;
    }
    case 15781865:
    case 15791240: {
        const char* s = reinterpret_cast<const char*>(intptr_t(arg));
        int64_t len = 0;
        const char* b = contiguous(t, &len);
        const int64_t cur = text_getcur(t);
        if (!s || !b || cur >= len) return 0;
        if (form_view(v) && html_is_typed_field(b + cur)) {
            if (v->hwnd) PostMessage(v->hwnd, WM_VIEWOP, HLO_TYPED, reinterpret_cast<int64_t>(strdup(s)));
            return 1;
        }
        if (std::strcmp(s, " ") == 0 && html_is_form_field(b + cur)) return html_activate(v, HLO_OPEN, cur), 1;
        return 0;
    }
    case HLO_OPEN:
    case HLO_HOVER: {
        // A mouse release opens the link under the pointer, a move shows its address.
        const POINT p{int16_t(arg & 0xFFFF), int16_t((arg >> 16) & 0xFFFF)};
        const int64_t pos = view_pos_from_point(v, &p);
        return pos >= 0 ? html_activate(v, op, pos) : 0;
    }
    default: return 0;
    }
}
