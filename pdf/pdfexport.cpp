#include "pdf/pdfexport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text/fileutil.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "host/shell.h"
#include "pdf/pdf.h"
#include "pdf/pdfbytes.h"
#include "pdf/pdfdict.h"
#include "pdf/pdfpage.h"
#include "pdf/pdfstr.h"
#include "pdf/pdfwrite.h"
#include "settings/cfgsys.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/viewnotify.h"

namespace {

constexpr uint32_t kSourceLine = 29091963;    // the dialect's source line
constexpr uint32_t kPdfFolder = 974462742;    // system settings: the PDF output folder
constexpr uint32_t kCodeUtf16 = 27942;
constexpr uint32_t kCodeInternal = 1166098236;

// 出力先のPDFファイルは存在します。上書きしますか？\n%s
constexpr char kAskOverwrite[] =
    "\x8F\x6F\x97\xCD\x90\xE6\x82\xCC\x50\x44\x46\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x91\xB6\x8D\xDD\x82"
    "\xB5\x82\xDC\x82\xB7\x81\x42\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48\n%s";
// PDF出力に失敗しました。\n\n  %cs\n
constexpr char kFailed[] =
    "PDF\x8F\x6F\x97\xCD\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n\n  %cs\n";
// %sに出力しました。\n
constexpr char kWritten[] = "%s\x82\xC9\x8F\x6F\x97\xCD\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n";

std::string textOf(HTEXT t) {
    if (!t) return {};
    return pdfx::Bytes(t).str(0, text_len(t));
}

bool exists(const std::string& p) { return !p.empty() && file_stat(p.c_str(), nullptr); }

std::string folderOf(const std::string& p) {
    size_t s = p.find_last_of('/');
    return s == std::string::npos ? std::string() : p.substr(0, s + 1);
}

std::string nameOf(const std::string& p) {
    size_t s = p.find_last_of('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

std::string withoutExt(const std::string& p) {
    size_t s = p.find_last_of('/'), d = p.find_last_of('.');
    if (d == std::string::npos || (s != std::string::npos && d < s)) return p;
    return p.substr(0, d);
}

bool pageStreamAt(HTEXT t, int64_t body) {
    pdfx::Bytes b(t);
    if (body < 0 || !b.starts(body, "<<")) return false;
    int64_t k = b.next(body);
    return k >= 0 && (b.starts(k, "/fn_page (.page.") || b.starts(k, "/fn_sys (.page."));
}

bool pageObjectAt(HTEXT t, int64_t body) {
    pdfx::Bytes b(t);
    if (body < 0 || !b.starts(body, "<<")) return false;
    int64_t k = b.next(body);
    return k >= 0 && b.line_is(k, "/Type/Page");
}

void deleteObject(HTEXT t, int32_t n) {
    if (pdf_goto_object(t, n, 0)) pdf_delete_object(t);
}

void removeOldPages(HTEXT t) {
    // The content objects (whose dictionary's first entry names a page stream) and the page
    // objects right after them.
    std::vector<int32_t> found;
    const int64_t cur = text_getcur(t);
    pdf_foreach_object(t, pdf_page_object_filter, &found);
    for (int32_t n : found) {
        deleteObject(t, n);
        if (pdf_goto_object(t, n + 1, 0) && pageObjectAt(t, text_getcur(t))) deleteObject(t, n + 1);
    }
    text_setcur(t, std::min(cur, text_len(t)));
}

// The section suffix of a split file name.
const char* sectionSuffix(uint32_t kind) {
    switch (kind) {
    case 34038581: return "-tit";
    case 492179526: return "-hed";
    case 943213586: return "-toc";
    case 15775116: return "-idx";
    case 388717254: return "-ftr";
    default: return "";
    }
}

void releaseWriter(HVIEW v, HTEXT doc) {
    if (PDFDOC* d = doc ? doc->pdf : nullptr) {
        text_free(d->pagelist);
        d->pagelist = nullptr;
        text_free(d->scratch);
        d->scratch = nullptr;
        text_free(d->pageimages);
        d->pageimages = nullptr;
        text_free(d->content);
        d->content = nullptr;
        d->textfont = d->textsize = 0;
        d->penx = d->peny = d->originx = d->originy = 0;
        d->intext = 0;
        d->runcount = 0;
        d->runflags = 0;
        pdf_font_metrics_free(d);
        d->view = nullptr;
    }
    text_free(v->exporttarget);
    v->exporttarget = nullptr;
    text_free(v->exportdoc);
    v->exportdoc = nullptr;
}

// The page tree over the pages written, in their order.
void writePageTree(HTEXT doc) {
    PDFDOC* d = doc->pdf;
    std::vector<int32_t> kids = pdf_list_numbers(d->pagelist);
    if (kids.empty() || !d->pages || !pdf_goto_object(doc, int32_t(d->pages), 1)) return;
    HTEXT p = pdf_text_new_lf();
    if (!p) return;
    text_addstr(p, "<<\n/Type/Pages\n/Kids [\n");
    for (int32_t k : kids) text_printf(p, "%Rd\n", k);
    text_printf(p, "]\n/Count %d\n>>\n", int32_t(kids.size()));
    text_insert(doc, p, TI_WHOLE);
    text_free(p);
}

}  // namespace

int pdf_page_object_filter(HTEXT t, int32_t n, void* user) {
    if (pageStreamAt(t, pdfx::Bytes(t).next(text_getcur(t)))) static_cast<std::vector<int32_t>*>(user)->push_back(n);
    return 1;
}

HTEXT pdf_new_export_doc(HTEXT source) {
    HTEXT t = text_newdoc();
    if (!t) return nullptr;
    t->dockind = PDF_DOCKIND;
    t->lfmode = 1;
    if (!pdf_new_skeleton(t, source)) {
        text_free(t);
        return nullptr;
    }
    return t;
}

int pdf_store_settings(HTEXT doc, HVIEW v) { return pdf_save_settings(v, doc); }

int32_t pdf_embed_main_text(HTEXT doc, HTEXT source) {
    if (!doc || !doc->pdf || !source) return 0;
    std::string body;
    uint32_t code = source->code == kCodeUtf16 ? kCodeUtf16 : kCodeInternal;
    const PDFDOC* s = source->pdf;
    if (s && s->maintext && !(s->sectstart && s->sectobj == s->maintext)) {
        // A book whose open section is another one (a title, a colophon): its main text is
        // the main-text stream, as stored.
        const uint32_t restricted = source->restricted;
        source->restricted = 0;
        HTEXT m = pdf_object_stream(source, s->maintext);
        source->restricted = restricted;
        body = textOf(m);
        text_free(m);
        if (!body.empty() && body.back() == '\n') body.pop_back();  // the stream's own line break
        code = uint32_t(s->maincode) == kCodeUtf16 ? kCodeUtf16 : kCodeInternal;
    } else if (s && s->sectstart) {
        body = pdfx::Bytes(source).str(int64_t(s->sectstart), int64_t(s->sectend));
    } else {
        body = textOf(source);
    }
    const int64_t cur = text_getcur(doc);
    int32_t n = pdf_new_object(doc);
    if (!n) return 0;
    pdf_write_section_stream(doc, int64_t(body.size()), PDF_SECT_MAIN, code);
    pdfx::add(doc, body);
    doc->pdf->maintext = n;
    doc->pdf->maincode = int32_t(code);
    text_setcur(doc, std::min(cur, text_len(doc)));
    return n;
}

HTEXT pdf_output_name(HTEXT t) {
    if (!t || !t->filename || !*t->filename) return nullptr;
    return text_newstr((std::string(t->filename) + ".pdf").c_str());
}

bool pdf_is_own_output(const char* path, HTEXT source) {
    if (!path || !source || !source->filename || !exists(path)) return false;
    HTEXT f = text_new();
    if (!f) return false;
    bool own = false;
    if (text_loadfile(f, path, TL_PLAIN | TL_WORK)) {
        pdfx::Bytes b(f);
        for (int64_t i = 0; i >= 0 && b.at(i) == '%'; i = b.next(i)) {
            std::string line = b.line(i).substr(1);
            size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            if (id_oftext(line.substr(0, colon).c_str()) != kSourceLine) continue;
            std::string name = line.substr(colon + 1);
            while (!name.empty() && name[0] == ' ') name.erase(0, 1);
            const std::string src = source->filename;
            const std::string named = folderOf(path) + name;
            own = named == src || named + ".pdf" == src;
            if (!own) {
                if (HTEXT folder = cfg_sys_folder(kPdfFolder)) {
                    own = named == textOf(folder) + "/" + nameOf(src);
                    text_free(folder);
                }
            }
            break;
        }
    }
    text_free(f);
    return own;
}

HTEXT pdf_split_name(const char* path, int32_t page, int twoup, uint32_t section) {
    if (!path) return nullptr;
    char num[32];
    if (twoup)
        std::snprintf(num, sizeof num, "p%03d_p%03d", page, page + 1);
    else
        std::snprintf(num, sizeof num, "p%03d", page);
    return text_newstr((withoutExt(path) + "-" + num + sectionSuffix(section) + ".pdf").c_str());
}

int pdf_export_begin(HVIEW v, HTEXT existing) {
    if (!v) return 1;
    v->exportflags &= uint8_t(~(PDFX_INTO | PDFX_COPIED));
    text_free(v->exporttarget);
    v->exporttarget = existing ? text_addref(existing) : nullptr;
    text_free(v->exportdoc);
    v->exportdoc = nullptr;
    if (existing && existing->pdf) {
        v->exportdoc = text_addref(existing);
        v->exportflags |= PDFX_INTO;
        view_text_freeze(existing, 1);
        // Objects are written outside the open section: the text's range is lifted for the
        // export, and the finish closes the section.
        existing->restricted = 0;
        removeOldPages(existing);
    } else {
        v->exportdoc = pdf_new_export_doc(v->text);
        if (v->exportdoc) {
            view_text_bulk(v->exportdoc, 1);
            if (!v->pagesplit && v->text && v->text->pdf) {
                pdf_copy_user_objects(v->exportdoc, v->text);
                v->exportflags |= PDFX_COPIED;
            }
        }
    }
    HTEXT doc = v->exportdoc;
    if (PDFDOC* d = doc ? doc->pdf : nullptr) {
        text_free(d->pagelist);
        d->pagelist = text_new();
        if (d->pagelist) text_setrecsize(d->pagelist, 4);
        d->runcount = 0;
        text_free(d->scratch);
        d->scratch = pdf_text_new_lf();
        d->view = v;
    }
    return 1;
}

int pdf_finish_doc(HVIEW v, HTEXT options) {
    if (!v) return 1;
    HTEXT doc = v->exportdoc;
    const bool openafter = options && rec_getint(options, PDFX_OPEN) && !v->pagesplit;
    const bool templ = options && rec_has(options, PDFX_TEMPLATE);
    v->drawsoutput = 0;
    if (!doc || !doc->pdf) {
        releaseWriter(v, doc);
        return 1;
    }
    PDFDOC* d = doc->pdf;
    writePageTree(doc);

    if (v->exportflags & PDFX_INTO) {
        v->exportflags &= uint8_t(~PDFX_INTO);
        d->sectstart = d->sectend = 0;
        pdf_store_settings(doc, v);
        view_text_freeze(doc, 0);
        // Every failed save is told, whichever path it had.
        if (!templ && !text_save(doc)) msgbox(0, kFailed, doc->filename ? doc->filename : "");
        d->flags &= uint8_t(~0x04);
        if (openafter && doc->filename) mac_open_file(doc->filename);
    } else {
        HTEXT src = v->text;
        const bool embed = !(options && rec_getint(options, PDFX_NOEMBED) && !rec_getint(options, PDFX_EMBED));
        if (!v->pagesplit && embed && src) {
            pdf_embed_main_text(doc, src);
            pdf_store_settings(doc, v);
        }
        view_text_bulk(doc, 0);
        std::string path;
        bool allowed = false;
        if (options && rec_has(options, PDFX_PATH)) {
            path = rec_getstring(options, PDFX_PATH);
            if (v->pagesplit) {
                // A book's section is rendered from a text of its own, which names it.
                const uint32_t sect = rec_has(options, PDFX_SECTION) ? uint32_t(rec_getint(options, PDFX_SECTION))
                                                                     : src ? pdf_variant(src) : 0;
                HTEXT s = pdf_split_name(path.c_str(), d->pageno, v->rd.twopages, sect);
                path = textOf(s);
                text_free(s);
            }
            allowed = true;
        } else if (HTEXT o = pdf_output_name(src)) {
            // A PDF source goes beside itself too: the new document holds only its main text, and
            // written over the source it would cost the book its other sections and objects.
            path = textOf(o);
            text_free(o);
            allowed = !exists(path) || pdf_is_own_output(path.c_str(), src);
        }
        if (!path.empty() && !allowed) allowed = msgbox(0x101, kAskOverwrite, path.c_str()) == 6;
        if (!path.empty() && allowed && !templ) {
            if (!text_saveas(doc, path.c_str())) {
                msgbox(0, kFailed, path.c_str());
            } else if (openafter) {
                mac_open_file(path.c_str());
                statmsg_printf(kWritten, path.c_str());
            }
        }
    }
    releaseWriter(v, doc);
    return 1;
}
