#include "search/toc.h"

#include <string>

#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/clip.h"
#include "edit/viewinfo.h"
#include "markup/styletype.h"
#include "pdf/pdf.h"
#include "pdf/pdfbook.h"
#include "markup/heading.h"
#include "edit/oltext.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/redraw.h"

namespace {

constexpr char kCopied[] = "\x96\xDA\x8E\x9F\x82\xF0\x83\x4E\x83\x8A\x83\x62\x83\x76\x83\x7B\x81\x5B\x83\x68\x82\xD6\x83\x52\x83\x73\x81\x5B\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";  // "目次をクリップボードへコピーしました。"
constexpr int kAllLevels = 255;

const char* field(HTEXT type, uint32_t key) { return type ? rec_gettext(type, key) : nullptr; }
bool is_set(HTEXT type, uint32_t key) {
    const char* s = field(type, key);
    return s && *s && *s != '\t' && *s != '\r' && *s != '\n';
}

// The escaped form of a setting value up to its first TAB or line end.
std::string unescape(const char* s, const char* newline) {
    std::string out;
    for (; s && *s && *s != '\t' && *s != '\r' && *s != '\n'; s++) {
        if (*s != '\\') {
            out += *s;
            continue;
        }
        const char c = s[1];
        if (!c || c == '\t' || c == '\r' || c == '\n') break;  // a lone backslash at the end
        s++;
        if (c == 't') out += '\t';
        else if (c == 'n') out += newline;
        else out += c;
    }
    return out;
}

}  // namespace

int64_t toc_add_escaped(HTEXT t, const void* value) {
    if (!t || !value) return 0;
    const char* s = text_ishandle(value) ? text_cstr(static_cast<HTEXT>(const_cast<void*>(value)))
                                         : static_cast<const char*>(value);
    const std::string v = unescape(s, ol_newline(t));
    return ol_insert(t, v) ? int64_t(v.size()) : 0;
}

HTEXT toc_build(HVIEW v, HTEXT type) {
    if (!v || !v->text) return nullptr;
    HTEXT doc = v->text;
    HTEXT out = text_new();
    if (!out) return nullptr;
    // The contents takes the document's line breaks.
    const std::string nl = ol_newline(doc);
    out->lfmode = nl == "\n" ? 1 : 0;
    view_lock_redraw(v, 5);
    // The deepest level is stored as a name ("H1" to "H5").
    const int32_t depth = type ? int32_t(rec_getidval(type, TOC_DEPTH)) : 0;
    const int deepest = depth >= 316 && depth <= 320 ? depth - 315 : kAllLevels;
    bool custom = false;
    for (uint32_t k = 1; k <= 6; k++)
        if (is_set(type, TOC_PREFIX + k) || is_set(type, TOC_SUFFIX + k)) custom = true;
    const bool pages = type && rec_getint(type, TOC_PAGES) != 0;
    const int32_t pageofs = type ? rec_getint(type, TOC_PAGE_OFFSET) : 0;
    auto put = [&](const std::string& s) { ol_insert(out, s); };
    auto put_escaped = [&](const char* s) {
        if (s) put(unescape(s, nl.c_str()));
    };
    if (is_set(type, TOC_HEADER)) {
        put_escaped(field(type, TOC_HEADER));
        put(nl);
    }
    const int64_t end = text_viewend(doc);
    for (int64_t q = text_bol(doc, text_viewstart(doc)); q >= 0 && q < end; q = ol_nextline(doc, q)) {
        const int level = ol_level(doc, q);
        if (level <= 0 || level > deepest) continue;
        if (!custom) put(std::string(size_t(level), '\t'));
        else if (level <= 6) put_escaped(field(type, TOC_PREFIX + uint32_t(level)));
        put(ol_title(doc, q));
        if (custom && level <= 6) put_escaped(field(type, TOC_SUFFIX + uint32_t(level)));
        if (pages) {
            text_setcur(doc, q);
            caret_from_text(v, 0);
            put(std::to_string(view_get_info(v, TOC_PAGE_PROP) + pageofs));
        }
        put(nl);
    }
    text_rewind(out);
    return out;
}

namespace {

// The contents of the view's text; the caret stays where it was.
HTEXT contents_at_caret(HVIEW v) {
    HTEXT t = v->text;
    caret_to_text(v);
    const int64_t caret = text_getcur(t);
    HTEXT toc = toc_build(v, style_text_type(t));
    text_setcur(t, caret);
    caret_sync(v);
    return toc;
}

// A PDF book: the contents of its main text become its contents section.
int book_contents(HVIEW v) {
    HTEXT t = v->text;
    if (uint32_t(t->pdf->sectkind) != TOC_BOOK_MAIN && !pdf_open_section(v, TOC_BOOK_MAIN)) return 1;
    HTEXT toc = contents_at_caret(v);
    if (!toc) return 1;
    if (pdf_open_section(v, TOC_BOOK_CONTENTS) && t->pdf) {
        // The section's range ends before its stream's own line break, which stays.
        const int64_t a = int64_t(t->pdf->sectstart), b = int64_t(t->pdf->sectend);
        text_setcur(t, a);
        if (b > a) text_delete(t, b - a);
        text_setcur(t, a);
        text_instext(t, toc);
        text_setcur(t, a);
        caret_from_text(v, 0);
        view_redraw(v);
    }
    text_free(toc);
    return 1;
}

}  // namespace

int toc_command(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    if (t->pdfmode && t->pdf) return book_contents(v);
    HTEXT toc = contents_at_caret(v);
    if (!toc) return 1;
    clip_copy_text(toc);
    statmsg_printf("%s", kCopied);
    text_free(toc);
    return 1;
}
