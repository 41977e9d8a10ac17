// The Markdown commands of the view command executor, the link follower and the section text.
#include "markdown/mdcmd.h"

#include <strings.h>

#include <cctype>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/caretmove.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "frame/apptarget.h"
#include "frame/framemenu.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "html/html.h"
#include "html/htmlchr.h"
#include "html/snip.h"
#include "html/tagdlg.h"
#include "edit/vcmdinfo.h"
#include "markdown/css.h"
#include "markdown/mdblock.h"
#include "markdown/mdedit.h"
#include "markdown/mdexport.h"
#include "markdown/mdhtml.h"
#include "markdown/mdinline.h"
#include "markup/tagnote.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "search/olblock.h"
#include "settings/cfgres.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/menu.h"
#include "ui/menudef.h"
#include "ui/msgbox.h"
#include "ui/propdlg.h"
#include "mail/opendlg.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewapply.h"

namespace {

constexpr uint8_t kMarkdown = 14, kMarkdown2 = 22, kHtml = 1;
constexpr uint32_t kCloseOffset = 0x85741074u;
const uint32_t kTitle = id_pack("TITLE"), kUrl = id_pack("URL"), kRt = id_pack("RT"), kRb = id_pack("RB");

// A Markdown text: its kind, or the notation its style compiled to (a loaded ".md" file).
// Both Markdown kinds (with the notation stored in the type or by heading mode alone).
bool is_md(HTEXT t) {
    return t->dockind == kMarkdown || t->dockind == kMarkdown2 || (t->style && t->style->notation == NOTATION_MARKDOWN);
}
std::string nl_of(HTEXT t) { return t->lfmode ? "\n" : "\r\n"; }
std::string u8(const char* s) { return cfg_u8(s); }

// Inserts at the cursor; the cursor ends after the bytes.
void put(HTEXT t, const std::string& s) {
    if (s.empty()) return;
    const int64_t c = text_getcur(t);
    text_insbytes(t, s.data(), int64_t(s.size()));
    text_setcur(t, c + int64_t(s.size()));
}
void put_at(HTEXT t, int64_t at, const std::string& s) {
    text_setcur(t, at);
    put(t, s);
}

bool any_sel(HVIEW v) { return v->selmode && sel_start(v) != sel_end(v); }
std::string sel_text(HVIEW v) { return text_range_string(v->text, sel_start(v), sel_end(v)); }

void select(HVIEW v, int64_t a, int64_t b) {
    text_setcur(v->text, b);
    sel_set_range(v, b, a);
    caret_sync(v);
}

void status(const char* utf8) { statmsg_printf("%s", u8(utf8).c_str()); }

// ---- Inline wraps ----

int wrap(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    // A Markdown text whose type names no notation of its own (the Markdown-heading kind)
    // still writes Markdown marks, in its dialect.
    TEXTSTYLE md{};
    TEXTSTYLE* style = t->style;
    if (is_md(t) && (!style || style->notation != NOTATION_MARKDOWN)) {
        if (style) md = *style;
        uint32_t d = (md.flags & STYLEF_MDDIALECT) >> STYLEF_MDDIALECT_SHIFT;
        if (!d) d = t->mddialect ? t->mddialect : 2;
        md.flags = (md.flags & ~STYLEF_MDDIALECT) | (d << STYLEF_MDDIALECT_SHIFT);
        md.notation = NOTATION_MARKDOWN;
        style = &md;
    }
    // Copied at once: a control-byte form lives in a scratch string of the style.
    const char* o = style ? tag_notation(style, id) : nullptr;
    const std::string open = o ? o : "";
    const char* c = style ? tag_notation(style, id + kCloseOffset) : nullptr;
    const std::string close = c ? c : "";
    if (any_sel(v) && !sel_nonempty(v)) {
        status("装飾は段落内となります。");
        return 1;
    }
    if (sel_nonempty(v)) {
        const int64_t a = sel_start(v), e = sel_end(v);
        put_at(t, e, close);
        put_at(t, a, open);
        select(v, a, e + int64_t(open.size() + close.size()));
        return 1;
    }
    const int64_t at = text_getcur(t);
    put_at(t, at, open + close);
    text_setcur(t, at + int64_t(open.size()));
    caret_sync(v);
    return 1;
}

// ---- Dialogs ----

int link_dialog(HVIEW v) {
    HTEXT t = v->text;
    HTEXT rec = rec_new();
    const bool within = sel_nonempty(v);
    if (within) rec_settext(rec, kTitle, sel_text(v).c_str());
    const int ok = prop_dialog(rec, u8("リンクの挿入").c_str(), u8("TITLE\tリンクする文字列\tstr\nURL\tリンク先\tstr\n").c_str(),
                               nullptr);
    if (ok == 1) {
        const std::string title = rec_getstring(rec, kTitle), url = rec_getstring(rec, kUrl);
        if (within) {
            const int64_t a = sel_start(v), e = sel_end(v);
            vcmd_send(v, 5605254);
            if (v->selmode) {  // no window took the command: the selection goes here
                sel_clear(v);
                text_setcur(t, a);
                text_delete(t, e - a);
            }
        }
        const std::string s = is_md(t) ? "[" + title + "](" + url + ")" : u8("｜") + title + u8("《`") + url + u8("》");
        const int64_t at = text_getcur(t);
        put(t, s);
        select(v, at, at + int64_t(s.size()));
    }
    text_free(rec);
    return 0;
}

int ruby_dialog(HVIEW v) {
    HTEXT t = v->text;
    HTEXT rec = rec_new();
    const bool within = sel_nonempty(v);
    if (within) rec_settext(rec, kRb, sel_text(v).c_str());
    const int ok = prop_dialog(rec, u8("ルビの挿入").c_str(), u8("RT\t読み\tstr;\nRB\t漢字\tstr;\n").c_str(), nullptr);
    if (ok == 1) {
        const std::string rt = rec_getstring(rec, kRt), rb = rec_getstring(rec, kRb);
        if (any_sel(v)) {
            const int64_t a = sel_start(v), e = sel_end(v);
            sel_clear(v);
            text_setcur(t, a);
            text_delete(t, e - a);
        }
        const int64_t at = text_getcur(t);
        std::string s;
        if (at > 0 && !rb.empty()) {
            // The character before the cursor: walk the line's double-byte characters to it.
            const int64_t ls = text_bol(t, at);
            const std::string line = text_range_string(t, ls, at);
            size_t p = 0, last = std::string::npos;
            while (p < line.size()) {
                last = p;
                p += size_t(html_chrlen(line.data() + p, line.data() + line.size()));
            }
            if (last != std::string::npos && md_char_class(line.c_str() + last) == md_char_class(rb.c_str())) s += u8("｜");
        }
        s += rb + u8("《") + rt + u8("》");
        put(t, s);
        if (within)
            select(v, at, at + int64_t(s.size()));
        else
            caret_sync(v);
    }
    text_free(rec);
    return 1;
}

int insert_image(HVIEW v) {
    HTEXT t = v->text;
    if (!t->filename || !*t->filename) {
        msgbox_ok("%s", u8("上書保存して、ファイル名を付けてから再度実行してください。").c_str());
        return 1;
    }
    HTEXT req = rec_new();
    rec_settext(req, FILER_MASK, "*.png;*.jpg;*.jpeg;*.gif;*.bmp");
    rec_settext(req, FILER_TITLE, u8("イメージファイル").c_str());
    if (filer_open_dialog(req) == 1) {
        const std::string path = rec_getstring(req, FILER_PATH);
        HTEXT rel = path_relative(t->filename, path.c_str());
        std::string r = rel ? std::string(text_cstr(rel), size_t(text_len(rel))) : path;
        text_free(rel);
        for (char& c : r)
            if (c == '\\') c = '/';
        const int64_t ls = text_bol(t, text_getcur(t));
        put_at(t, ls, nl_of(t));
        text_setcur(t, ls);
        const std::string s = is_md(t) ? "![](" + r + ")" : "`<text:img src=\"" + r + "\">`";
        put(t, s);
        text_setcur(t, ls + 2);
        caret_sync(v);
    }
    text_free(req);
    return 1;
}

// ---- Footnotes ----

int max_footnote(const std::string& s) {
    int n = 0;
    for (size_t p = s.find("[^"); p != std::string::npos; p = s.find("[^", p + 2))
        if (std::isdigit(static_cast<unsigned char>(s[p + 2]))) n = std::max(n, atoi(s.c_str() + p + 2));
    return n;
}

bool md_heading_line(HTEXT t, int64_t ls) {
    const int64_t n = text_linenum(t, ls);
    LINEREC* r = md_linerec_scanned(t, n);
    const uint32_t k = r ? md_subkind(r) : 0;
    return k >= 1 && k <= 9;
}

int insert_footnote(HVIEW v) {
    HTEXT t = v->text;
    const int n = max_footnote(text_string(t)) + 1;
    char ref[32];
    snprintf(ref, sizeof ref, "[^%d]", n);
    put(t, ref);
    int64_t p = text_nextlinelog(t, text_getcur(t));
    if (p < 0) p = text_len(t);
    if (is_md(t)) {
        while (p < text_len(t) && !md_heading_line(t, p)) {
            const int64_t next = text_nextlinelog(t, p);
            if (next <= p) {
                p = text_len(t);
                break;
            }
            p = next;
        }
        text_setcur(t, p);
    } else {
        text_setcur(t, p);
        outline_next_heading(t);
    }
    if (!text_isbolpos(t, text_getcur(t))) put(t, nl_of(t));
    // A definition right under a paragraph line would read as that paragraph's continuation in
    // other Markdown readers: a blank line parts them; definitions in a row stay together.
    if (const int64_t at = text_getcur(t); at > 0) {
        const int64_t prev = text_prevlinelog(t, at);
        const std::string line = text_range_string(t, prev, at);
        if (line.find_first_not_of(" \t\r\n") != std::string::npos && line.rfind("[^", 0) != 0) put(t, nl_of(t));
    }
    snprintf(ref, sizeof ref, "[^%d]: ", n);
    put(t, ref);
    const int64_t at = text_getcur(t);
    put(t, nl_of(t));
    text_setcur(t, at);
    caret_sync(v);
    return 1;
}

int footnote_jump(HVIEW v) {
    HTEXT t = v->text;
    const std::string s = text_string(t);
    const int64_t c = text_getcur(t), ls = text_bol(t, c);
    int64_t at = -1;
    if (s.compare(size_t(c), 2, "[^") == 0 && std::isdigit(static_cast<unsigned char>(s[size_t(c) + 2])))
        at = c;
    else if (const size_t b = s.rfind("[^", size_t(c)); b != std::string::npos && int64_t(b) >= ls)
        at = int64_t(b);
    if (at < 0) {
        status("対応する脚注は見つかりません。");
        return 1;
    }
    const size_t close = s.find(']', size_t(at));
    if (close == std::string::npos) {
        status("対応する脚注は見つかりません。");
        return 1;
    }
    std::string key = s.substr(size_t(at), close + 1 - size_t(at));
    size_t found = std::string::npos;
    if (s.compare(close + 1, 1, ":") == 0) {
        for (size_t p = s.rfind(key, size_t(at) ? size_t(at) - 1 : 0); p != std::string::npos; p = p ? s.rfind(key, p - 1) : std::string::npos) {
            if (s.compare(p + key.size(), 1, ":") != 0) {
                found = p;
                break;
            }
            if (p == 0) break;
        }
    } else {
        key += ":";
        found = s.find(key, close + 1);
        if (found == std::string::npos) found = s.find(key);
    }
    if (found == std::string::npos || int64_t(found) == at) {
        status("対応する脚注は見つかりません。");
        return 1;
    }
    text_setcur(t, int64_t(found));
    caret_sync(v);
    return 1;
}

int footnote_step(HVIEW v, bool forward) {
    HTEXT t = v->text;
    const std::string s = text_string(t);
    const int64_t c = text_getcur(t);
    size_t p = forward ? s.find("[^", size_t(c) + 1) : (c > 0 ? s.rfind("[^", size_t(c) - 1) : std::string::npos);
    if (p == std::string::npos) {
        status("脚注は見つかりません。");
        return 1;
    }
    text_setcur(t, int64_t(p));
    caret_sync(v);
    return 1;
}

// Digits of "[^" at p followed by "]" (and ":" for a definition); the digit run's length.
size_t note_digits(const std::string& s, size_t p) {
    size_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(s[p + 2 + n]))) n++;
    return n && s.compare(p + 2 + n, 1, "]") == 0 ? n : 0;
}

int renumber_footnotes(HVIEW v) {
    HTEXT t = v->text;
    std::string s = text_string(t);
    std::vector<std::string> old;  // old numbers by ordinal
    std::vector<std::pair<size_t, std::pair<size_t, std::string>>> edits;  // position, length, new digits
    for (size_t ls = 0; ls < s.size();) {
        size_t n;
        if (s.compare(ls, 2, "[^") == 0 && (n = note_digits(s, ls)) && s.compare(ls + 3 + n, 1, ":") == 0) {
            old.push_back(s.substr(ls + 2, n));
            const std::string now = std::to_string(old.size());
            if (old.back() != now) edits.push_back({ls + 2, {n, now}});
        }
        const size_t nl = s.find('\n', ls);
        if (nl == std::string::npos) break;
        ls = nl + 1;
    }
    if (!old.empty()) {
        for (size_t p = s.find("[^"); p != std::string::npos; p = s.find("[^", p + 2)) {
            const size_t n = note_digits(s, p);
            if (!n || s.compare(p + 3 + n, 1, ":") == 0) continue;
            const std::string num = s.substr(p + 2, n);
            for (size_t i = 0; i < old.size(); i++)
                if (old[i] == num) {
                    if (std::to_string(i + 1) != num) edits.push_back({p + 2, {n, std::to_string(i + 1)}});
                    break;
                }
        }
    }
    std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const int64_t c = text_getcur(t);
    int64_t keep = c;
    for (const auto& [pos, e] : edits) {
        text_setcur(t, int64_t(pos));
        text_delete(t, int64_t(e.first));
        put(t, e.second);
        if (keep > int64_t(pos)) keep += int64_t(e.second.size()) - int64_t(e.first);
    }
    text_setcur(t, std::max<int64_t>(0, std::min(keep, text_len(t))));
    caret_sync(v);
    return 1;
}

// ---- Lines ----

int remark(HVIEW v) {
    HTEXT t = v->text;
    if (!is_md(t)) return 0;
    const std::string mark = "{#rem:}";
    if (any_sel(v) && !sel_nonempty(v)) {
        const int64_t a = sel_start(v);
        int64_t e = sel_end(v);
        for (int64_t ls = text_bol(t, a); ls < e || ls == text_bol(t, a);) {
            const int64_t le = text_eolpos(t, ls);
            if (ls != text_bol(t, a) && ls == e) break;
            put_at(t, le, mark);
            e += int64_t(mark.size());
            const int64_t next = text_nextlinelog(t, ls);
            if (next <= ls) break;
            ls = next;
        }
        select(v, a, e);
        return 1;
    }
    const int64_t c = text_getcur(t);
    put_at(t, text_eolpos(t, c), mark);
    text_setcur(t, c);
    caret_sync(v);
    return 1;
}

int renumber_paragraphs(HVIEW v) {
    HTEXT t = v->text;
    auto number_of = [&](int64_t ls) {
        const std::string line = text_range_string(t, ls, text_eolpos(t, ls));
        return line_para_number(line.data(), int64_t(line.size()));
    };
    int64_t ls = text_bol(t, text_getcur(t));
    const PARANUMBER here = number_of(ls);
    if (!here.found) {
        msgbox_ok("%s", u8("箇条書きの段落で実行してください。").c_str());
        return 1;
    }
    for (;;) {
        const int64_t prev = text_prevlinelog(t, ls);
        if (prev < 0 || prev >= ls) break;
        const PARANUMBER p = number_of(prev);
        if (!p.found || p.full != here.full) break;
        ls = prev;
    }
    int64_t keep = text_getcur(t);
    view_lock_redraw(v, VLR_BEGIN);
    for (int k = 1;; k++) {
        const PARANUMBER p = number_of(ls);
        if (!p.found || p.full != here.full) break;
        const std::string num = std::to_string(k) + ".";
        text_setcur(t, ls + p.offset);
        text_delete(t, p.length);
        put(t, num);
        if (keep >= ls + p.offset + p.length) keep += int64_t(num.size()) - p.length;
        const int64_t next = text_nextlinelog(t, ls);
        if (next <= ls) break;
        ls = next;
    }
    text_setcur(t, keep);
    caret_sync(v);
    view_lock_redraw(v, VLR_END);
    return 1;
}

int switch_dialect(HVIEW v) {
    HTEXT t = v->text;
    if (!is_md(t)) return 0;
    const uint32_t d = t->mddialect == 1 ? 2 : 1;
    text_droplinetab(t);
    style_detach(t);
    t->mddialect = d;
    view_reload(v);
    return 0;
}

int write_html(HVIEW v) {
    const uint32_t flags0 = (v->mdoptions & VMD_EMBED_CSS) ? MDH_EMBED_CSS : 0;
    HTEXT out = view_get_info(v, 788594126) ? md_to_html(v, flags0, nullptr) : md_export_html(v);
    if (!out) return 1;
    const uint32_t flags = cfg_prefs.html2f;
    if ((flags & HTML2F_OPEN) && out->filename) {
        const std::string file = out->filename;
        if (flags & HTML2F_CLOSE_TITLED) {
            HTEXT sys = cfg_sys_record();
            const char* title = sys ? rec_gettext(sys, 151331672) : nullptr;
            if (title) {
                const std::string s(title, strcspn(title, "\r\n"));
                win_close_titled(s.c_str());
            }
            text_free(sys);
        }
        app_shell_open(file.c_str());
    }
    text_free(out);
    return 1;
}

int preview(HVIEW v, uint32_t id) {
    HTEXT t = v->text;
    if (!t->filename || !*t->filename) {
        msgbox_ok("%s", u8("上書き保存を実行して、テキストにファイル名を付けてください。").c_str());
        return 0;
    }
    if (t->dockind == kHtml) {
        app_shell_open(t->filename);
        return 0;
    }
    md_write_html_for_view(v, id);
    return 0;
}

int context_menu(HVIEW v) {
    HTEXT menu = frame_menu_section(MENUSET_STD, is_md(v->text) ? 22047595 : 639399787);
    if (!menu) return 0;
    const int64_t chosen = menu_popup(menu, v->hwnd, 0x200);
    text_free(menu);
    if (chosen > 0) vcmd_send_event(v, 5651084, chosen);
    return 0;
}

}  // namespace

PARANUMBER line_para_number(const char* line, int64_t len) {
    PARANUMBER r{0, 0, 0, 0};
    if (!line) return r;
    int64_t i = 0;
    while (i < len && (line[i] == ' ' || line[i] == '\t')) i++;
    while (i + 1 < len && static_cast<unsigned char>(line[i]) == 0x81 && static_cast<unsigned char>(line[i + 1]) == 0x40) i += 2;
    const int64_t start = i;
    auto full_digit = [&](int64_t k) {
        return k + 1 < len && static_cast<unsigned char>(line[k]) == 0x82 && static_cast<unsigned char>(line[k + 1]) >= 0x4F &&
               static_cast<unsigned char>(line[k + 1]) <= 0x58;
    };
    int full = 0;
    if (i < len && std::isdigit(static_cast<unsigned char>(line[i]))) {
        while (i < len && std::isdigit(static_cast<unsigned char>(line[i]))) i++;
    } else if (full_digit(i)) {
        full = 1;
        while (full_digit(i)) i += 2;
    } else {
        return r;
    }
    int64_t stop = 0;
    if (i < len && line[i] == '.')
        stop = 1;
    else if (i + 1 < len && static_cast<unsigned char>(line[i]) == 0x81 && static_cast<unsigned char>(line[i + 1]) == 0x44)
        stop = 2;
    if (!stop) return r;
    r.found = 1;
    r.full = full;
    r.offset = start;
    r.length = i + stop - start;
    return r;
}

bool win_close_titled(const char* str) {
    if (!str || !*str) return false;
    uint16_t* want = text_linedupw(str);
    if (!want) return false;
    std::u16string needle;
    for (const uint16_t* p = want; *p; p++) needle += char16_t(*p);
    mem_free(want);
    bool found = false;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        const int n = GetWindowTextLength(w);
        if (n <= 0) continue;
        std::vector<uint16_t> buf(size_t(n) + 1);
        GetWindowText(w, buf.data(), n + 1);
        std::u16string title(buf.begin(), buf.begin() + n);
        if (title.find(needle) != std::u16string::npos) {
            PostMessage(w, WM_CLOSE, 0, 0);
            found = true;
        }
    }
    if (found) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return found;
}

int md_write_html_for_view(HVIEW v, uint32_t id) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    if (!(is_md(t) || v->markdown) || !t->filename || !*t->filename) return 0;
    HTEXT out = md_to_html(v, 0, nullptr);
    if (!out) return 0;
    if (out->filename) {
        const std::string file = out->filename;
        if (id == 506285186)
            app_open_file(file.c_str(), nullptr);
        else
            app_shell_open(file.c_str());
    }
    text_free(out);
    return 1;
}

HTEXT md_section_text(HTEXT t) {
    HTEXT tip = md_new_tip_text();
    if (!t || !tip) return tip;
    const int64_t c = text_getcur(t), ls = text_bol(t, c);
    const int64_t line = text_linenum(t, ls);
    LINEREC* r = md_linerec_scanned(t, line);
    int64_t end = text_nextlinelog(t, ls);
    if (end <= ls) end = text_len(t);
    if (r && md_subkind(r)) {
        // A heading: up to the next heading of the same or a higher level.
        const int level = md_heading_level(t, text_physpos(t, ls), nullptr);
        for (int64_t p = end; p < text_len(t);) {
            const int l = md_heading_level(t, text_physpos(t, p), nullptr);
            if (l > 0 && (level == 0 || l <= level)) break;
            const int64_t next = text_nextlinelog(t, p);
            p = next > p ? next : text_len(t);
            end = p;
        }
    } else if (r && md_list_kind(r)) {
        const uint32_t block = md_block_code(r);
        for (int64_t p = end; p < text_len(t);) {
            LINEREC* q = md_linerec_scanned(t, text_linenum(t, p));
            if (!q || md_subkind(q) || (md_list_kind(q) && md_block_code(q) == block)) break;
            const int64_t next = text_nextlinelog(t, p);
            p = next > p ? next : text_len(t);
            end = p;
        }
    }
    std::string s = text_range_string(t, ls, end);
    if (s.empty() || s.back() != '\n') s += nl_of(t);
    text_gotoend(tip);
    text_addtext(tip, s.c_str());
    text_rewind(tip);
    return tip;
}

int md_link_at(HVIEW v, int64_t pos, uint32_t op, HTEXT rec) {
    if (!v || !v->text || pos < 0) return 0;
    HTEXT t = v->text;
    const bool images = t->mdopts != 0;
    const int64_t ls = text_bol(t, pos), le = text_eolpos(t, pos);
    const std::string line = text_range_string(t, ls, le);
    const size_t from = size_t((op == 0x19C91C12u ? ls : pos) - ls);
    // The first link text end at or after the start, then its opening bracket.
    size_t end = line.find("](", from);
    while (end != std::string::npos) {
        const size_t open = line.rfind('[', end);
        const bool image = open != std::string::npos && open > 0 && line[open - 1] == '!';
        if (open != std::string::npos && (!images || image)) break;
        end = line.find("](", end + 1);
    }
    if (end == std::string::npos) return 0;
    const size_t open = line.rfind('[', end);
    if (open == std::string::npos) return 0;
    const size_t close = line.find(')', end + 2);
    if (close == std::string::npos) return 0;
    std::string src = line.substr(end + 2, close - end - 2);
    if (const size_t sp = src.find(' '); sp != std::string::npos) src.resize(sp);  // a title follows
    if (src.empty()) return 0;
    if (src[0] == 0x1F) {
        if (op == 494260) {
            text_setcur(t, pos);
            caret_sync(v);
        }
        return 1;
    }
    if (!images && !(v->linkflags & VLK_ADDRESSES)) {
        if (src[0] != '#') return 0;
        if (op == 264567) {
            const uint32_t cmd = id_ofcommand(src.c_str() + 1);
            if (cmd && v->hwnd) PostMessage(GetParent(v->hwnd), 4993, cmd, int64_t(intptr_t(v->hwnd)));
            return 1;
        }
        const std::string anchor = "{" + src + "}";
        const std::string s = text_string(t);
        const size_t at = s.find(anchor);
        if (at == std::string::npos) return 0;
        if (op == 494260) {
            view_lock_redraw(v, VLR_BEGIN);
            text_setcur(t, text_bol(t, int64_t(at)));
            caret_sync(v);
            caret_center(v);
            view_lock_redraw(v, VLR_END);
        } else if (op == 151895777) {
            const int64_t keep = text_getcur(t);
            text_setcur(t, int64_t(at));
            HTEXT sec = md_section_text(t);
            text_setcur(t, keep);
            if (sec) {
                tip_printf("-tagnul -md %s", text_cstr(sec));
                text_free(sec);
            }
        }
        return 1;
    }
    if (op == 9272 || op == 0x19C91C12u) {
        HTEXT url = html_url_resolve("", src.c_str());
        if (rec) {
            uint32_t kind = 27876;
            if (images) {
                kind = 12139;
            } else {
                const size_t dot = src.rfind('.');
                const std::string ext = dot == std::string::npos ? "" : src.substr(dot + 1);
                static const char* const binary[] = {"png", "jpg", "jpeg", "gif", "bmp", "pdf", "zip", "mp3", "mp4", "webp"};
                for (const char* b : binary)
                    if (strcasecmp(ext.c_str(), b) == 0) kind = 2930;
            }
            rec_setint(rec, 25963, int32_t(kind));
            rec_settextbyname(rec, "src:", src.c_str());
            rec_settext(rec, 27876, url ? text_cstr(url) : src.c_str());
        }
        text_free(url);
        return 1;
    }
    if (op == 494260) {
        HTEXT url = html_url_resolve("", src.c_str());
        const std::string addr = url ? std::string(text_cstr(url), size_t(text_len(url))) : src;
        text_free(url);
        if (v->hwnd) SendMessage(v->hwnd, 4995, 27876, int64_t(intptr_t(addr.c_str())));
        return 1;
    }
    return 1;
}

int md_upload_mode_of(uint32_t id) {
    switch (id) {
    case MDC_HTML_ALL: return 1;
    case MDC_HTML_CHANGED: return 2;
    case MDC_HTML_CARET: return 4;
    default: return 0;
    }
}

int md_command(HVIEW v, uint32_t id) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    caret_to_text(v);
    const bool md = is_md(t);
    switch (id) {
    case 2: case 9: case 21: case 159557: return wrap(v, id);
    case 438: md_hard_break(v); return 1;
    case 4591: {
        HTEXT list = md_list_files(v, 0);
        const int r = md_file_list_dialog(v, list, 0);
        text_free(list);
        return r;
    }
    case 15771:
        if (!snip_expand(v, nullptr, snip_in_braces(v))) snip_tag_command(v, 1577418667);
        return 0;
    case 15774:
        if (md)
            md_newline(v, 0);
        else if (t->dockind == kHtml)
            html_line_break(v);
        else {
            put(t, nl_of(t));
            caret_sync(v);
        }
        return 0;
    case 18347: app_open_file(nullptr, nullptr); return 1;
    case 25958: return md ? md_newline(v, 1) : 0;
    case 25963: return context_menu(v);
    case 281936: case 912550: case 612310:
        v->markdown = id == 281936 ? 0 : id == 912550 ? 1 : 2;
        css_set_draw_mode(v, v->markdown == 2);  // the preview draws with the view's sheet
        view_reload(v);
        caret_sync(v);
        caret_center(v);
        return 0;
    case 438354:
        if (!text_isbolpos(t, text_getcur(t))) put(t, nl_of(t));
        put(t, "***" + nl_of(t));
        caret_sync(v);
        return 0;
    case 572051: return link_dialog(v);
    case 770380: return md_css_jump(v);
    case 867121: return ruby_dialog(v);
    case 10751045: return insert_footnote(v);
    case MDC_HTML: return write_html(v);
    case MDC_HTML_ALL: case MDC_HTML_CHANGED: case MDC_HTML_CARET:
        t->lineflags[3] = uint16_t((t->lineflags[3] & ~TLF3_FTPKIND) | md_upload_mode_of(id));
        return write_html(v);
    case 15724625: return insert_image(v);
    case 29553413: case 90844976: case 90858145: case 206782427: case 250554893:
        if (!md) return 0;
        md_insert_notation(v, id);
        return 1;
    case 30485281: return md ? md_renumber_list(v, 1) : renumber_paragraphs(v);
    case 33642005: return md_insert_table(v);
    case 35710187: {
        css_install_default(1);
        HTEXT list = md_list_files(v, 1);
        const int r = md_file_list_dialog(v, list, 1);
        text_free(list);
        return r;
    }
    case 151886210: case 506285186: return preview(v, id);
    case 207206300: return remark(v);
    case 386805940: return footnote_jump(v);
    case 386972228: return footnote_step(v, true);
    case 387081706: return footnote_step(v, false);
    case 387037644: status("マークダウンテキストでは、対応しておりません。"); return 0;
    case 387170401: return renumber_footnotes(v);
    case 439324022: return switch_dialect(v);
    case 970051013: clip_paste(v, nullptr, 0); return 1;
    case 1235129910: case 1235482422: {
        const uint32_t flags = id == 1235129910 ? 3 : 2;
        if (any_sel(v))
            md_convert_breaks(v, sel_start(v), sel_end(v), flags);
        else
            md_convert_breaks(v, text_viewstart(t), text_viewend(t), flags);
        return 1;
    }
    default: return 0;
    }
}
