// Style sheets of outside bytes: the bytes as a sheet normalised and searched for the selectors
// it names and a few fixed ones, every result read into a style record as text, font and box
// declarations, the raw bytes read as declarations too, and a length read at every byte. Every
// read must stay inside its text and every record value in range of its type.
#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "fuzzcommon.h"
#include "draw/headstyle.h"
#include "markdown/css.h"
#include "text/textstr.h"
#include "view/dizaro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size > 100000) return 0;
    static tagDIZARO view{};
    view.zoom = size & 1 ? 150 : 0;
    view.vertical = (size >> 1) & 1;
    view.csslayout = 2;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    HTEXT src = fuzz::text_of(data, size);
    HTEXT sheet = css_normalize(src);
    text_free(src);
    std::string norm = text_string(sheet);
    // The selectors of the first few selector lines, and some the renderer asks for.
    std::vector<std::string> sels = {"p", "h1", "blockquote", "li", "markdown-edit", "div.std"};
    for (size_t i = 0, k = 0; i < norm.size() && k < 16; ++k) {
        size_t e = norm.find('\n', i);
        if (e == std::string::npos) break;
        std::string line = norm.substr(i, e - i);
        if (line.size() > 2 && line.compare(line.size() - 3, 3, " {\r") == 0) sels.push_back(line.substr(0, line.find_first_of(", ")));
        i = e + 1;
    }
    HEADSTYLE hs{};
    hs.basesize = 16;
    for (const std::string& s : sels) {
        HTEXT r = css_rules_of(sheet, s.c_str());
        if (!r) continue;
        css_apply_decls(r, &hs, &view, CSSA_PAGE);
        css_apply_boxes(r, &hs, &view);
        text_free(r);
    }
    bytes.erase(std::find(bytes.begin(), bytes.end(), '\0'), bytes.end());
    css_apply_decls(bytes.c_str(), &hs, &view, 0);
    css_apply_boxes(bytes.c_str(), &hs, &view);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char* p = bytes.c_str() + i;
        HEADSTYLE one{};
        one.basesize = 16;
        css_length(&p, &one, uint32_t(i & 7), &view);
        if (p < bytes.c_str() + i || p > bytes.c_str() + bytes.size()) abort();
    }
    if (memchr(hs.face, 0, sizeof hs.face) == nullptr) abort();
    text_free(sheet);
    view_css_free(&view, 1);
    return 0;
}
