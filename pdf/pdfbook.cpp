#include "pdf/pdfbook.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/trace.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/vload.h"
#include "frame/frameopen.h"
#include "frame/indexsearch.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "pdf/pdf.h"
#include "pdf/pdfimg.h"
#include "pdf/pdfread.h"
#include "pdf/pdfstr.h"
#include "pdf/printprev.h"
#include "settings/printset.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobjprop.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "edit/viewinfo.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kFrameSectionCmd = 32366490, kPageInfo = 20903441;

const char kTitleName[] = "\x95\x8E\x86";
const char kIndexHelp[] =
    "\x81u\x8D\xF5\x88\xF8\x82\xCC\x8B@\x8A""B\x8D\xEC\x90\xAC\x81v\x82\xF0\x8E\xC0\x8Ds\x82\xB7\x82\xE9\x82\xC6\x81""A\x96{\x95\xB6\x82\xF0\x83\x8A\x83T\x81[\x83`\x89\xF0\x90\xCD\x82\xB5\x82\xC4\x8D\xF5\x88\xF8\x82\xF0\x8B@\x8A""B\x93I\x82\xC9\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB7\x81""B\n\x8D\xEC\x90\xAC\x82\xB3\x82\xEA\x82\xBD\x8D\xF5\x88\xF8\x82\xA9\x82\xE7\x95s\x97v\x82\xC8\x8C\xEA\x8B\xE5\x82\xCC\x8D\xED\x8F\x9C\x82\xC6\x93\xC7\x82\xDD\x82\xCC\x92\xF9\x90\xB3\x82\xF0\x82\xB7\x82\xE9\x82\xC6\x81""A\x88\xC8\x8D~\x81u\x8D\xF5\x88\xF8\x82\xCC\x8DX\x90V\x81v\x82\xC5\x83y\x81[\x83W\x90\x94\x82\xF0\x8DX\x90V\x82\xB5\x82\xDC\x82\xB7\x81""B";
const char kFigTitle[] = "\x90}\x94\xC5\x82\xCC\x88\xEA\x97\x97";
const char kFigButtons[] =
    "DELETE\t\x8D\xED\x8F\x9C(&D)...\tPDF\x82\xC9\x96\x84\x82\xDF\x8D\x9E\x82\xDC\x82\xEA\x82\xBD\x90}\x94\xC5\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\n"
    "COPY\t\x83R\x83s\x81[(&C)\t\x90}\x94\xC5\x82\xF0\x83N\x83\x8A\x83""b\x83v\x83{\x81[\x83h\x82\xC9\x83R\x83s\x81[\x82\xB5\x82\xDC\x82\xB7\n"
    "PROP\t\x83v\x83\x8D\x83p\x83""e\x83""B(&R)\t\x90}\x94\xC5\x82\xCC\x8F\xEE\x95\xF1\x82\xF0\x95\\\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\n";
const char kFigSize[] = "%d * %d \x83s\x83N\x83Z\x83\x8B\n%s\n";
const char kGrey[] = "\x83O\x83\x8C\x83""C\x83X\x83P\x81[\x83\x8B";
const char kFull[] = "\x83t\x83\x8B\x83J\x83\x89\x81[";
const char kAskUsed[] = "\x83""e\x83L\x83X\x83g\x82\xCC%d\x89\xD3\x8F\x8A\x82\xC5\x8Eg\x97p\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\n\x90}\x94\xC5\x81u%s\x81v\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n";
const char kAskUnused[] = "\x90}\x94\xC5\x81u%s\x81v\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
const char kNoFigures[] = "\x90}\x94\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81""B";

constexpr uint32_t kSections[] = {BOOK_TITLE, BOOK_HEADER, BOOK_OUTLIN, BOOK_MAIN, BOOK_INDEX, BOOK_NOTE, BOOK_FOOTER};

PDFDOC* doc_of(HVIEW v) { return v && v->text ? v->text->pdf : nullptr; }

std::string range_bytes(HTEXT t, int64_t a, int64_t b) {
    std::string s;
    if (!t || b <= a) return s;
    int64_t pieces[4] = {};
    const int n = text_splitrange(t, a, b, pieces);
    for (int i = 0; i < n; i++) s.append(t->buf + pieces[2 * i], size_t(pieces[2 * i + 1] - pieces[2 * i]));
    return s;
}

std::string section_text(HTEXT t) {
    PDFDOC* d = t ? t->pdf : nullptr;
    if (!d || !d->sectstart) return {};
    return range_bytes(t, int64_t(d->sectstart), int64_t(d->sectend));
}

// Offsets of every occurrence of the term in s, stepping by whole characters.
std::vector<int64_t> occurrences(const std::string& s, const std::string& term) {
    std::vector<int64_t> at;
    if (term.empty()) return at;
    for (size_t i = 0; i + term.size() <= s.size();) {
        if (std::memcmp(s.data() + i, term.data(), term.size()) == 0) {
            at.push_back(int64_t(i));
            i += term.size();
            continue;
        }
        i += size_t(std::max(1, code_charlen(s.data() + i)));
    }
    return at;
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p < s.size()) {
        size_t e = s.find('\n', p);
        std::string l = s.substr(p, e == std::string::npos ? std::string::npos : e - p);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
        if (e == std::string::npos) break;
        p = e + 1;
    }
    return out;
}

std::vector<std::string> fields_of(const std::string& l) {
    std::vector<std::string> f;
    size_t p = 0;
    while (true) {
        size_t e = l.find('\t', p);
        f.push_back(l.substr(p, e == std::string::npos ? std::string::npos : e - p));
        if (e == std::string::npos) break;
        p = e + 1;
    }
    return f;
}

void fonpdf(HVIEW v) {
    HTEXT t = v->text;
    view_text_freeze(t, 1);
    pdf_ensure_fonts(t, 1);
    pdf_open_section(v, BOOK_MAIN);
    view_text_freeze(t, 0);
}

}  // namespace

const char* pdf_section_name(uint32_t kind) {
    switch (kind) {
    case BOOK_TITLE: return kTitleName;
    case BOOK_HEADER: return "\x8F\x98\x95\xB6";
    case BOOK_OUTLIN: return "\x96\xDA\x8E\x9F";
    case BOOK_MAIN: return "\x96{\x95\xB6";
    case BOOK_INDEX: return "\x8D\xF5\x88\xF8";
    case BOOK_FOOTER: return "\x89\x9C\x95t";
    default: return nullptr;
    }
}

void pdf_close_section(HTEXT t) {
    PDFDOC* d = t ? t->pdf : nullptr;
    if (!d) return;
    d->sectstart = d->sectend = 0;
    t->textheader = 0;
    pdf_restrict_to_section(t);
}

int pdf_section_empty(HTEXT t) {
    PDFDOC* d = t ? t->pdf : nullptr;
    if (!d || !d->sectstart) return 1;
    const std::string s = section_text(t);
    return s.empty() || s == "\n" || s == "\r\n" ? 1 : 0;
}

int pdf_open_section(HVIEW v, uint32_t kind) {
    PDFDOC* d = doc_of(v);
    if (!d) return 0;
    HTEXT t = v->text;
    const int32_t found = pdf_find_section(v, kind);
    const bool preview = v->pagelayout;
    view_lock_redraw(v, VLR_BEGIN);
    if (preview) print_toggle_preview(v);
    pdf_close_section(t);
    pdf_mark_restructured(t);
    int32_t obj = found;
    if (!obj && (obj = pdf_new_object(t)) != 0) {
        pdf_write_section_stream(t, 0, kind, CODE_SJISEX);
        if (kind == BOOK_MAIN) d->maintext = obj;
    }
    int opened = 0;
    if (obj && pdf_goto_object(t, obj, 0)) {
        d->sectobj = obj;
        d->sectkind = int32_t(kind);
        if (kind == BOOK_MAIN && d->maintext == obj) opened = pdf_open_main_text(t);
        else opened = pdf_toggle_section(t, 1);
        pdf_restrict_to_section(t);
        if (opened) text_setcur(t, int64_t(d->sectstart));
    }
    style_view_reset(v);
    print_settings_reset(v);
    view_reload(v);
    if (preview) {
        print_toggle_preview(v);
        if (HWND frame = v->hwnd ? win_get_frame(v->hwnd) : nullptr) PostMessage(frame, WM_DOCOMMAND, kFrameSectionCmd, 0);
    }
    view_lock_redraw(v, VLR_END);
    return opened;
}

PDFDOC* pdf_set_section_text(HVIEW v, HTEXT text) {
    PDFDOC* d = doc_of(v);
    if (!d || !text) return d;
    if (!pdf_open_section(v, BOOK_INDEX)) return d;
    HTEXT t = v->text;
    // The range ends before the stream's own line break, which stays.
    const int64_t a = int64_t(d->sectstart), b = int64_t(d->sectend);
    text_setcur(t, a);
    if (b > a) text_delete(t, b - a);
    text_setcur(t, a);
    text_instext(t, text);
    caret_from_text(v, 0);
    view_redraw(v);
    return d;
}

std::string pdf_index_pages(HVIEW v, const char* term) {
    std::string out;
    PDFDOC* d = doc_of(v);
    if (!d || !d->sectstart || !term || !*term) return out;
    HTEXT t = v->text;
    const int64_t start = int64_t(d->sectstart);
    const std::string body = range_bytes(t, start, int64_t(d->sectend) - 1 > start ? int64_t(d->sectend) : start);
    int64_t lastpage = -1;
    for (int64_t at : occurrences(body, term)) {
        text_setcur(t, start + at);
        caret_from_text(v, 0);
        const int64_t page = view_get_info(v, kPageInfo);
        int64_t n;
        if (page == 0) {
            n = 1 + std::count(body.begin(), body.begin() + at, '\n');
        } else {
            if (page == lastpage) continue;
            n = lastpage = page;
        }
        if (!out.empty()) out += ",";
        out += std::to_string(n);
    }
    return out;
}

int pdf_index_update(HVIEW v) {
    PDFDOC* d = doc_of(v);
    if (!d) return 0;
    HTEXT t = v->text;
    const int32_t idx = pdf_find_section(v, BOOK_INDEX);
    HTEXT copy = idx ? pdf_object_stream(t, idx) : nullptr;
    if (!copy) {
        msgbox_ok("%s", kIndexHelp);
        return 0;
    }
    if (uint32_t(d->sectkind) != BOOK_MAIN || !d->sectstart) pdf_open_section(v, BOOK_MAIN);
    const int64_t caret = text_getcur(t);
    view_text_freeze(t, 1);
    text_cstr(copy);
    std::vector<std::string> lines = lines_of(std::string(copy->buf, size_t(text_len(copy))));
    text_free(copy);
    int percent = -1;
    std::string result;
    for (size_t i = 0; i < lines.size(); i++) {
        const int p = int(i * 100 / std::max<size_t>(lines.size(), 1));
        if (p != percent) {
            percent = p;
            statmsg_printf("%d%%", p);
        }
        std::vector<std::string> f = fields_of(lines[i]);
        if (f.size() == 2) f[1] = pdf_index_pages(v, f[0].c_str());
        std::string l;
        for (size_t k = 0; k < f.size(); k++) l += (k ? "\t" : "") + f[k];
        result += l + "\n";
    }
    while (result.size() >= 2 && result.compare(result.size() - 2, 2, "\n\n") == 0) result.pop_back();
    if (result == "\n") result.clear();
    text_setcur(t, caret);
    view_text_freeze(t, 0);
    HTEXT nt = text_new();
    text_addbytes(nt, result.data(), int64_t(result.size()));
    text_rewind(nt);
    pdf_set_section_text(v, nt);
    text_free(nt);
    return 1;
}

void pdf_index_filter(HTEXT list) {
    if (!list) return;
    text_cstr(list);
    const std::vector<std::string> lines = lines_of(std::string(list->buf, size_t(text_len(list))));
    std::string kept;
    for (const std::string& l : lines) {
        const std::vector<std::string> f = fields_of(l);
        const std::string& term = f[0];
        const size_t commas = f.size() > 1 ? size_t(std::count(f[1].begin(), f[1].end(), ',')) : 0;
        const bool numeric = term.find_first_not_of("0123456789.") == std::string::npos;
        if (term.size() < 2 || term.size() > 40 || commas > 20 || numeric) continue;
        kept += l + "\n";
    }
    text_clear(list);
    text_addbytes(list, kept.data(), int64_t(kept.size()));
    text_rewind(list);
}

int pdf_index_create(HVIEW v) {
    PDFDOC* d = doc_of(v);
    if (!d) return 0;
    HTEXT list = book_index_text(v);
    if (!list) return 0;
    pdf_index_filter(list);
    book_index_group(v, list);
    if (pdf_find_section(v, BOOK_INDEX)) frame_open_window(list);
    else pdf_set_section_text(v, list);
    text_free(list);
    return 1;
}

int pdf_auto_index(HVIEW v, uint32_t id) {
    if (!doc_of(v)) return 0;
    switch (id) {
    case BOOK_FONPDF: fonpdf(v); return 1;
    case BOOK_PDFIMG: pdf_figure_dialog(v); return 1;
    case BOOK_IDXFLA: pdf_index_update(v); return 0;
    case BOOK_IDXLST: pdf_index_create(v); return 0;
    default:
        for (uint32_t k : kSections)
            if (k == id) pdf_open_section(v, id);
        return 0;
    }
}

// ---------------- Figures ----------------

namespace {

int pdf_collect_figure_name(HTEXT t, int32_t, void* user) {
    auto* names = static_cast<std::vector<std::string>*>(user);
    // The cursor is on the object's header line.
    const int64_t cur = text_getcur(t);
    int64_t next = -1;
    const int64_t obj = pdf_object_at_cursor(t, &next, nullptr);
    if (obj < 0) return 1;
    const std::string s = range_bytes(t, obj, std::min<int64_t>(next, obj + 4096));
    text_setcur(t, cur);
    const size_t l1 = s.find('\n');
    if (l1 == std::string::npos || s.compare(l1 + 1, 2, "<<") != 0) return 1;
    const size_t l2 = s.find('\n', l1 + 1);
    if (l2 == std::string::npos || s.compare(l2 + 1, 9, "/fn_usr (") != 0) return 1;
    size_t e = s.find('\n', l2 + 1);
    std::string name = s.substr(l2 + 10, e == std::string::npos ? std::string::npos : e - l2 - 10);
    if (!name.empty() && name.back() == ')') name.pop_back();
    names->push_back(name);
    return 1;
}

bool ieq(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

}  // namespace

int32_t pdf_count_figure_refs(HTEXT t, const char* name) {
    if (!t || !name || !*name) return 0;
    // Image tags name their file in quotes; a reference is the name standing whole there.
    const std::string s = section_text(t);
    int32_t n = 0;
    const std::string want(name);
    for (size_t i = s.find('"'); i != std::string::npos; i = s.find('"', i + 1)) {
        const size_t e = s.find('"', i + 1);
        if (e == std::string::npos) break;
        if (ieq(s.substr(i + 1, e - i - 1), want)) n++;
        i = e;
    }
    return n;
}

HTEXT pdf_figure_uses(HVIEW v) {
    PDFDOC* d = doc_of(v);
    if (!d) return nullptr;
    HTEXT t = v->text;
    view_text_freeze(t, 1);
    std::vector<std::string> names;
    const int64_t cur = text_getcur(t);
    const uint32_t restricted = t->restricted;
    t->restricted = 0;
    pdf_foreach_object(t, pdf_collect_figure_name, &names);
    std::vector<int32_t> uses(names.size(), 0);
    for (uint32_t kind : kSections) {
        const int32_t obj = pdf_find_section(v, kind);
        if (!obj || !pdf_goto_object(t, obj, 0)) continue;
        pdf_close_section(t);
        t->restricted = 0;
        if (!pdf_goto_object(t, obj, 0) || !pdf_toggle_section(t, 1)) continue;
        for (size_t i = 0; i < names.size(); i++) uses[i] += pdf_count_figure_refs(t, names[i].c_str());
    }
    t->restricted = restricted;
    text_setcur(t, std::min(cur, text_len(t)));
    pdf_open_section(v, BOOK_MAIN);
    view_text_freeze(t, 0);
    HTEXT list = text_new();
    for (size_t i = 0; i < names.size(); i++) {
        const std::string l = names[i] + "\t" + std::to_string(uses[i]) + "\n";
        text_addbytes(list, l.data(), int64_t(l.size()));
    }
    text_rewind(list);
    return list;
}

int64_t pdf_figure_dlg_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg != WM_VIEWOP || wparam != FIG_REFRESH || !w || !w->view) return 0;
    HVIEW list = w->view;
    HWND dlg = win_get_frame(w);
    HWND pw = dlg ? GetDlgItem(GetParent(w), 30201) : nullptr;
    if (!pw || !pw->view) return 0;
    const int64_t cur = text_getcur(list->text);
    HTEXT line = text_newfield(list->text);
    text_setcur(list->text, cur);
    if (!pw->view->datarec) pw->view->datarec = rec_new();
    if (line) rec_settext(pw->view->datarec, BOOK_PDFIMG, text_cstr(line));
    text_free(line);
    view_reload(pw->view);
    return 1;
}

int pdf_figure_command(HVIEW v, HVIEW list, uint32_t cmd) {
    if (!v || !list || !list->text) return 0;
    HTEXT lt = list->text;
    const int64_t cur = text_getcur(lt);
    HTEXT field = text_newfield(lt);
    text_setcur(lt, cur);
    const std::string name = field ? std::string(text_cstr(field), size_t(text_len(field))) : std::string();
    text_free(field);
    switch (cmd) {
    case FIG_COPY: return 0;  // the preview holds no bitmap here
    case FIG_PROP: {
        HTEXT rec = rec_new();
        rec_settext(rec, PDFIMG_NAME, name.c_str());
        pdf_getbitmap(v, v->text, rec);
        msgbox_ok(kFigSize, rec_getint(rec, PDFIMG_WIDTH), rec_getint(rec, PDFIMG_HEIGHT),
                  rec_getint(rec, PDFIMG_GREY) ? kGrey : kFull);
        text_free(rec);
        return 0;
    }
    case FIG_DELETE: {
        if (name.empty()) return 0;
        int32_t count = 0;
        {
            // The use count is the second field of the list's current line.
            const int64_t ls = text_bol(lt, text_getcur(lt));
            const std::vector<std::string> f = fields_of(text_range_string(lt, ls, text_eolpos(lt, ls)));
            count = f.size() > 1 ? std::atoi(f[1].c_str()) : 0;
        }
        const int ok = count ? msgbox(0x101, kAskUsed, count, name.c_str()) : msgbox(1, kAskUnused, name.c_str());
        if (ok != 6) return 0;
        HTEXT t = v->text;
        const uint32_t restricted = t->restricted;
        t->restricted = 0;
        bool deleted = false;
        if (pdf_find_figure(t, name.c_str()) && pdf_goto_object(t, t->pdf->lookup, 0))
            deleted = pdf_delete_object(t) > 0;
        t->restricted = restricted;
        pdf_restrict_to_section(t);
        if (!deleted) return 0;
        HTEXT fresh = pdf_figure_uses(v);
        text_clear(lt);
        if (fresh) text_addtext(lt, fresh);
        text_free(fresh);
        text_rewind(lt);
        if (list->hwnd) PostMessage(list->hwnd, WM_VIEWOP, FIG_REFRESH, 0);
        return 1;
    }
    default: return 0;
    }
}

void pdf_figure_dialog(HVIEW v) {
    if (!doc_of(v)) return;
    HTEXT list = pdf_figure_uses(v);
    if (!list || text_len(list) == 0) {
        text_free(list);
        msgbox_ok("%s", kNoFigures);
        return;
    }
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        text_free(list);
        return;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kFigTitle));
    if (HVIEW row = dlg_add_okcancel(pane)) {
        text_gotoend(row->text);
        text_addtext(row->text, kFigButtons);
        text_rewind(row->text);
        dlg_fit_buttons(row);
    }
    HVIEW lv = view_create(list, pane, 21233673, 30200, 0);
    if (HVIEW pv = view_create(v->text, pane, 0x1048000, 30201, 0)) view_set_info(pv, 15724625, 1);
    if (lv) {
        view_set_hook(lv, pdf_figure_dlg_hook, nullptr);
        SendMessage(lv->hwnd, WM_VIEWOP, FIG_REFRESH, 0);
    }
    dlg_show(d);
    while (true) {
        const int64_t r = dlg_run_once(d);
        if (r == DLG_OK || r == DLG_CANCEL || r <= 0) break;
        pdf_figure_command(v, lv, uint32_t(r));
    }
    dlg_close(d);
    if (IsWindow(d)) DestroyWindow(d);
    text_free(list);
}

namespace {

// The PDF book menu: the book's sections, then the object lines.
const char* const kBookMenu =
    "TITLE\t\x95\x5C\x8E\x86\x28\x26\x54\x29\n"  // 表紙(&T)
    "HEADER\t\x8F\x98\x95\xB6\x28\x26\x53\x29\n"  // 序文(&S)
    "--\n"
    "OUTLIN\t\x96\xDA\x8E\x9F\x28\x26\x43\x29\n"  // 目次(&C)
    "OLCDIR\t\x96\xDA\x8E\x9F\x82\xCC\x8D\x58\x90\x56\x28\x26\x44\x29\n"  // 目次の更新(&D)
    "--\n"
    "MAIN\t\x96\x7B\x95\xB6\x28\x26\x4D\x29\n"  // 本文(&M)
    "--\n"
    "INDEX\t\x8D\xF5\x88\xF8\x28\x26\x49\x29\n"  // 索引(&I)
    "IDXFLA\t\x8D\xF5\x88\xF8\x82\xCC\x8D\x58\x90\x56\x28\x26\x4F\x29\n"  // 索引の更新(&O)
    "IDXLST\t\x8D\xF5\x88\xF8\x82\xCC\x8B\x40\x8A\x42\x8D\xEC\x90\xAC\x81\x69\x90\x94\x95\xAA\x91\xD2\x82\xBF\x81\x6A\n"  // 索引の機械作成（数分待ち）
    "--\n"
    "NOTE\t\x94\xF5\x96\x59\x98\x5E\x28\x26\x4E\x29\n"  // 備忘録(&N)
    "FOOTER\t\x89\x9C\x95\x74\x28\x26\x45\x29\n"  // 奥付(&E)
    "PDFIMG\t\x90\x7D\x94\xC5\x82\xCC\x88\xEA\x97\x97\x28\x26\x42\x29\x2E\x2E\x2E\n"  // 図版の一覧(&B)...
    "FONPDF\t\x83\x74\x83\x48\x83\x93\x83\x67\x82\xCC\x8D\x58\x90\x56\x28\x26\x46\x29\n"  // フォントの更新(&F)
    "--\n"
    "EDSTR\n"
    "EDAREA\n"
    "CHARRV\n"
    "BITMAP\n"
    "OBJADD\n"
    "OBJCLA\n"
    "OBJDEL\n";
// QK形式のPDFファイルに変換しますか?
const char* const kConvertAsk = "\x51\x4B\x8C\x60\x8E\xAE\x82\xCC\x50\x44\x46\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x3F";
// クリップボードにイメージデータがありません。
const char* const kNoImage = "\x83\x4E\x83\x8A\x83\x62\x83\x76\x83\x7B\x81\x5B\x83\x68\x82\xC9\x83\x43\x83\x81\x81\x5B\x83\x57\x83\x66\x81\x5B\x83\x5E\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\n";

// Another program's PDF becomes one revision of the own dialect in the same text.
void convert_foreign_pdf(HVIEW v) {
    HTEXT t = v->text;
    HTEXT r = pdf_read(t);
    if (!r) return;
    vcmd_open_file(t, r, VLF_FROMTEXT);
    text_free(r);
    t->dockind = PDF_DOCKIND;
    t->lfmode = 1;
    // Out of browse mode: the text's read-only views and the view's decoded display.
    tobj_propsetint(t, 846328, 0);
    view_set_info(v, 846328, 0);
    view_set_info(v, 136704049, 0);
    pdf_attach(t, 1);
    view_reload(v);
}

}  // namespace

void pdf_book_menu(HVIEW v) {
    HTEXT t = v->text;
    if (!t->pdf || !pdf_has_own_header(t)) {
        if (msgbox(0x101, "%s", kConvertAsk) == 6) convert_foreign_pdf(v);
        return;
    }
    HTEXT m = text_newstr(kBookMenu);
    if (!m) return;
    const uint32_t id = uint32_t(menu_popup(m, v->hwnd, 0));
    text_free(m);
    switch (id) {
    case 0: return;
    case 136998916: win_trace_show("%s", kNoImage); return;
    case 8610066:
    case 194906110:
    case 309119509:
    case 910819876:
    case 910822753:
    case 910823808: pdf_object_command(v, id); return;
    default: pdf_auto_index(v, id); return;
    }
}
