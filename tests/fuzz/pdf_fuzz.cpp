// A PDF of the own dialect as the loader finds it: attached (with the object walk and the
// index), then a few edits through the tracker when it attaches; every dictionary and string
// at each "<<", "(" and "<" is parsed and decoded; the print settings and the book sections it
// carries are read as a view reads them. Nothing may read past the text.
#include "fuzzcommon.h"
#include "base/mem.h"
#include "pdf/pdf.h"
#include "pdf/pdfbook.h"
#include "pdf/pdfdev.h"
#include "settings/printset.h"
#include "view/dizaro.h"
#include "pdf/pdfdict.h"
#include "pdf/pdfstr.h"
#include "text/textline.h"
#include "text/tobj.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    HTEXT t = fuzz::text_of(data, size);
    t->lfmode = 1;
    if (pdf_attach(t, 0)) {
        int64_t len = text_len(t);
        text_setcur(t, len / 3);
        text_insert(t, "ab\n", TI_BYTES | 3);
        text_setcur(t, len / 2);
        text_delete(t, std::min<int64_t>(4, text_len(t) - len / 2));
        if (pdf_toggle_section(t, 1)) {
            uint64_t a = 0, b = 0;
            if (pdf_edit_region(t, &a, &b)) {
                text_setcur(t, int64_t(a));
                text_insert(t, "x", TI_BYTES | 1);
            }
        }
        if (pdf_new_object(t)) text_insert(t, "<<\n>>\n", TI_BYTES | 6);
        text_setcur(t, text_len(t) / 4);
        pdf_delete_object(t);
        pdf_read_sys_stream(t);
        // The print settings the document carries and its book sections, as a view reads them.
        auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->text = t;
        text_free(print_settings_load(v));
        for (uint32_t kind : {BOOK_TITLE, BOOK_HEADER, BOOK_OUTLIN, BOOK_MAIN, BOOK_INDEX, BOOK_NOTE, BOOK_FOOTER})
            if (const int32_t n = pdf_find_section(v, kind); n > 0) text_free(pdf_object_stream(t, n));
        mem_free(v);
        pdf_detach(t);
    }
    const std::string s = fuzz::content(t);
    for (size_t i = 0; i < s.size() && i < 20000; i++) {
        if (s[i] != '<' && s[i] != '(') continue;
        text_setcur(t, int64_t(i));
        if (s[i] == '<' && i + 1 < s.size() && s[i + 1] == '<') {
            HTEXT d = pdf_dict_at_cursor(t);
            if (d) {
                HTEXT out = text_new();
                pdf_dict_write(out, d, 0);
                text_free(out);
            }
            text_free(d);
        }
        text_free(pdf_string_edit(t, text_bol(t, int64_t(i)), int64_t(i) + 1, nullptr, -1, PDFS_LF));
    }
    text_free(t);

    // The bytes as a device template: a page copied into each object the bytes number.
    const std::string tpl = fuzz::root() + "/template.pdf";
    std::ofstream(tpl, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
    if (HTEXT dev = tobj_create(TK_PDF)) {
        tobj_send(dev, TM_SETSTR, PDFD_TEMPLATE, reinterpret_cast<intptr_t>(tpl.c_str()));
        tobj_send(dev, TM_COMMAND, PDFD_BEGIN, 0);
        int copies = 0;
        for (size_t i = 0; i < s.size() && copies < 40; i = s.find('\n', i) == std::string::npos ? s.size() : s.find('\n', i) + 1) {
            const int n = std::atoi(s.c_str() + i);
            if (n <= 0 || s.compare(i, std::to_string(n).size() + 7, std::to_string(n) + " 0 obj\n") != 0) continue;
            tobj_send(dev, TM_COMMAND, PDFD_PAGE, 0);
            tobj_send(dev, TM_SETSTR, PDFD_DRAWTEXT, reinterpret_cast<intptr_t>("page"));
            tobj_send(dev, TM_COMMAND, PDFD_ENDPAGE, n);
            copies++;
        }
        text_free(dev);
    }
    return 0;
}
