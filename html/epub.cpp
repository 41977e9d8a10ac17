// The first content document of an EPUB package: container, package, navigation file, the
// navigation point with play order 1.
#include <string>

#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "html/xml.h"
#include "html/zip.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

// Extracts the named entry as XML lines into out; 1 when it is there.
bool extract(HTEXT zip, HTEXT list, const std::string& name, HTEXT out) {
    return zip_select_entry(list, name.c_str()) && zip_extract(zip, out, ZX_XMLLINES | ZX_KEEPNAME);
}

// The attribute of the element record; "" without it.
std::string attr(HTEXT rec, const char* name) {
    char* p = rec_getdupbyname(rec, name);
    std::string s = p ? p : "";
    mem_free(p);
    return s;
}

// href joined to the folder of base.
std::string join(const std::string& base, const std::string& href) {
    HTEXT p = text_newstr(base.c_str());
    if (!p) return {};
    path_join(p, href.c_str());
    std::string s = text_string(p);
    text_free(p);
    return s;
}

// Walks to name along the chain of child lookups from the top.
bool descend(HTEXT t, std::initializer_list<const char*> names) {
    text_rewind(t);
    for (const char* n : names)
        if (!xml_find_child(t, n)) return false;
    return true;
}

// The first line index after the cursor's line, as a logical position; -1 at the end.
int64_t next_line(HTEXT t) {
    const std::string s = text_string(t);
    size_t i = size_t(text_getcur(t));
    while (i < s.size() && s[i] != '\r' && s[i] != '\n') i++;
    if (i < s.size() && s[i] == '\r') i++;
    if (i < s.size() && s[i] == '\n') i++;
    return i < s.size() ? int64_t(i) : -1;
}

std::string first_line(HTEXT rec) {
    const std::string s = text_string(rec);
    return s.substr(0, s.find_first_of("\r\n"));
}

int open_first(HTEXT zip, HTEXT list, HTEXT x, HTEXT rec) {
    if (!extract(zip, list, "META-INF/container.xml", x)) return 0;
    if (!descend(x, {"container", "rootfiles"}) || !xml_get_element(x, "rootfile", rec)) return 0;
    const std::string opf = attr(rec, "full-path");
    if (opf.empty() || !extract(zip, list, opf, x) || !descend(x, {"package", "manifest"})) return 0;
    const int depth = xml_line_depth(x) + 1;
    std::string ncx;
    for (int64_t at = next_line(x); at >= 0; at = next_line(x)) {
        text_setcur(x, at);
        if (xml_line_depth(x) != depth) break;
        if (xml_get_element(x, nullptr, rec) && attr(rec, "id") == "ncx") {
            ncx = join(opf, attr(rec, "href"));
            break;
        }
    }
    if (ncx.empty() || !extract(zip, list, ncx, x) || !descend(x, {"ncx", "navMap"})) return 0;
    const int nav = xml_line_depth(x) + 1;
    for (int64_t at = next_line(x); at >= 0; at = next_line(x)) {
        text_setcur(x, at);
        if (xml_line_depth(x) < nav) break;
        if (xml_line_depth(x) != nav || !xml_get_element(x, nullptr, rec)) continue;
        if (first_line(rec) != "<navPoint>" || attr(rec, "playOrder") != "1") continue;
        if (!xml_find_child(x, "content") || !xml_get_element(x, nullptr, rec)) return 0;
        std::string src = join(ncx, attr(rec, "src"));
        src = src.substr(0, src.find('#'));
        return !src.empty() && zip_select_entry(list, src.c_str()) ? 1 : 0;
    }
    return 0;
}

}  // namespace

int epub_open_first(HTEXT zip) {
    if (!zip) return 0;
    HTEXT list = zip_entrylist(zip);
    if (!list) return 0;
    HTEXT x = text_new(), rec = text_new();
    int r = x && rec ? open_first(zip, list, x, rec) : 0;
    text_free(x);
    text_free(rec);
    // The list may have been rebuilt by the extractions.
    list = zip_entrylist(zip);
    if (!r && list) text_rewind(list);
    return r;
}
