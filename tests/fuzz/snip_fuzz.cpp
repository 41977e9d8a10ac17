// HTML and CSS abbreviations from outside bytes: the bytes as an abbreviation through the scan
// and the parser, program and builder in both modes and expanded at the end of a view's text in
// every mode; then the bytes as the snippet resource through every lookup, and as CSS read by
// the property dialog's parser with the cursor at every byte.
//
// Layout: the bytes as they are (up to the first NUL).
#include <cstring>
#include <string>

#include "fuzzcommon.h"
#include "html/cssprop.h"
#include "html/snip.h"
#include "html/snipint.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewwnd.h"
#include "host/wnd.h"

namespace {

const char kRes[] = "{\n\"variables\": {\"lang\": \"ja\"},\n"
                    "\"css\": {\"snippets\": {\"m\": \"margin:|;\", \"c\": \"color:#|;\", \"bd\": \"border:${1:1px};\"}},\n"
                    "\"html\": {\"snippets\": {\"ab\": \"<ab>|</ab>\", \"v\": \"${lang}${x}\"},\n"
                    "\"abbreviations\": {\"a\": \"<a href=\\\"\\\">\", \"br\": \"<br />\", \"ul+\": \"ul>li\", "
                    "\"r\": \"r>a\"}}\n}\n";

HWND frame_window() {
    static HWND f = [] {
        view_register_class();
        win_register_classes();
        return win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    HWND f = frame_window();
    if (!f) return 0;
    const std::string s = fuzz::str_of(data, size);
    snip_res_use(kRes, sizeof kRes - 1);

    SNIPSCAN sc{s.c_str(), s.c_str() + s.size(), nullptr, 0};
    snip_parse(nullptr, &sc, 0);
    for (int flags : {0, int(SNIP_DIALOG)}) {
        HTEXT src = text_newstr(s.c_str());
        HTEXT tokens = snip_parse(src, nullptr, flags);
        HTEXT prog = tokens ? snip_lines(nullptr, tokens) : nullptr;
        HTEXT html = prog ? snip_build(nullptr, prog) : nullptr;
        if (html) text_free(html);
        snip_free_program(prog);
        snip_free_tokens(tokens);
        text_free(src);
    }
    for (int flags = 0; flags < 4; flags++) {
        HTEXT t = text_newbigdoc();
        if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
        HVIEW v = view_create(t, f, 0, 1, 0);
        text_free(t);
        if (!v) continue;
        text_gotoend(v->text);
        snip_in_braces(v);
        snip_expand(v, nullptr, flags);
        snip_find_tag(v->text, text_getcur(v->text) / 2);
        DestroyWindow(v->hwnd);
    }

    // The bytes as CSS at every cursor place, the record's declarations written back.
    if (HTEXT t = text_newbigdoc()) {
        if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
        HVIEW v = view_create(t, f, 0, 1, 0);
        text_free(t);
        for (int64_t at = 0; v && at <= text_len(v->text); at++) {
            text_setcur(v->text, at);
            if (HTEXT rec = css_rule_parse(v->text)) {
                if (HTEXT items = css_property_items(rec, 1)) text_free(items);
                if (at % 16 == 0) css_rule_write(v, rec);
                text_free(rec);
            }
        }
        if (v) DestroyWindow(v->hwnd);
    }

    // The bytes as the resource.
    snip_res_use(s.data(), s.size());
    static const char* const kKeys[] = {"m", "ab", "a", "div.x", "input:text", "lang"};
    for (const char* k : kKeys) {
        const std::string key = std::string("x ") + k;
        SNIPMATCH m{};
        m.avail = int(key.size());
        const char* end = key.c_str() + key.size();
        if (int n = snip_css_lookup(end, 4, &m)) text_free(snip_value_text(n));
        m = SNIPMATCH{};
        m.avail = int(key.size());
        snip_css_fuzzy(end, &m);
        m = SNIPMATCH{};
        m.avail = int(key.size());
        snip_html_lookup(end, 4, &m);
        snip_html_lookup(key.c_str() + 2, 1, &m);
        snip_html_lookup(key.c_str() + 2, 2, nullptr);
        snip_variable(k, int(strlen(k)));
        snip_is_void_elem(k);
    }
    snip_cleanup();
    pf::headless()->pump();
    return 0;
}
