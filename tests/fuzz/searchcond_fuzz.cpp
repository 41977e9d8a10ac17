// The search conditions as the configuration folder and the settings hold them: the first byte
// picks the reader, the rest is its input. 0: the bytes are "idsearch.cfg", loaded into the
// global record, normalised, changed and saved in each mode. 1: the bytes are an advanced
// pattern list (one pattern line each), compiled and walked over a small document both ways,
// and read as the one-line form. 2: the bytes are a replacement script, run through a script
// object over a small document.
#include <cstdio>

#include "text/recfield.h"
#include "fuzzcommon.h"
#include "markup/cond.h"
#include "search/replace.h"
#include "text/search.h"
#include "text/tobj.h"

namespace {

void conditions_file(const uint8_t* data, size_t size) {
    const std::string path = fuzz::cfgdir() + "idsearch.cfg";
    FILE* o = fopen(path.c_str(), "wb");
    if (!o) abort();
    if (size && fwrite(data, 1, size, o) != size) abort();
    fclose(o);
    search_cond_free();
    HTEXT c = search_get_cond();
    if (!c) return;
    search_cond_flags(c);
    search_mode_of_flags(search_cond_normalise(c));
    search_save_cond(1);  // unchanged: nothing is written
    rec_setint(c, SCF_FTO, 7);
    rec_settext(c, SCF_FIND, "x");
    search_save_cond(1);
    search_load_cond();
    search_save_cond(2);
    search_cond_free();
}

void pattern_list(const uint8_t* data, size_t size) {
    HTEXT list = text_newstr("\r\n");
    text_gotoend(list);
    if (size) text_addbytes(list, data, int64_t(size));
    HTEXT m = search_compile_patterns(list);
    text_free(list);
    if (!m) return;
    tobj_getstr(m, MATCHER_SUMMARY);
    HTEXT doc = text_newstr("Subject: a b\r\n\r\nabc\r\n\x93\xfa\x96\x7b\x8c\xea\r\n\r\nxyz a\r\nlast");
    const int64_t len = text_len(doc);
    tobj_query(m, MATCHER_QUERY, reinterpret_cast<intptr_t>(doc));
    text_setcur(doc, 0);
    for (uint32_t f = SRCH_ATSTART; search_match_next(m, doc, f, 0) && text_getcur(doc) < len; f = 0) {
    }
    text_setcur(doc, 5);
    search_match_next(m, doc, SRCH_COUNTED, 20);
    text_setcur(doc, len);
    for (int n = 0; n < 16 && search_match_next(m, doc, SRCH_BACKWARD, 0); n++) {
    }
    text_free(doc);
    text_free(m);
}

void one_line_form(const uint8_t* data, size_t size) {
    const char* p = reinterpret_cast<const char*>(data);
    if (HTEXT t = search_split_lines(p, int64_t(size))) {
        // What splits joins back to a form that splits to the same list.
        const std::string list = fuzz::content(t);
        HTEXT form = search_join_lines(list.data(), int64_t(list.size()));
        const std::string f = fuzz::content(form);
        if (list.find('\n') != std::string::npos) {
            HTEXT again = search_split_lines(f.data(), int64_t(f.size()));
            if (!again || fuzz::content(again) != list) abort();
            text_free(again);
        } else if (f != list) {
            abort();
        }
        text_free(form);
        text_free(t);
    }
    text_free(search_join_lines(p, int64_t(size)));
}

void replacement_script(const uint8_t* data, size_t size) {
    HTEXT obj = search_script_new();
    if (!obj) abort();
    HTEXT script = text_newstr("");
    if (size) text_addbytes(script, data, int64_t(size));
    tobj_send(obj, TM_SETTEXT, SCRIPT_FIELD, intptr_t(script));
    text_free(script);
    HTEXT doc = text_newstr("abc ab\r\n\x93\xfa\x96\x7b\x8c\xea a\r\n\r\nxyz abc\r\nlast");
    text_setcur(doc, 3);
    if (tobj_send(obj, TM_QUERY, SCRIPT_EXEC, intptr_t(doc)) != 1) abort();
    text_free(doc);
    text_free(obj);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size == 0) return 0;
    switch (data[0] % 3) {
    case 0: conditions_file(data + 1, size - 1); break;
    case 2: replacement_script(data + 1, size - 1); break;
    default:
        pattern_list(data + 1, size - 1);
        one_line_form(data + 1, size - 1);
        break;
    }
    return 0;
}
