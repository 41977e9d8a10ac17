// Rules of style-sheet files: finding and replacing one, the caret on a rule and property,
// and the names the template and style-sheet lists propose.
#include <climits>
#include <cstring>
#include <string>

#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "markdown/css.h"
#include "markdown/cssint.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "view/dizaro.h"

int css_find_rule(HTEXT css, const char* selector) {
    if (!css || !selector || !*selector) return 0;
    const std::string s = text_string(css);
    const int64_t at = css_rule_at(s, selector, 0);
    if (at < 0) return 0;
    text_setcur(css, at);
    return 1;
}

void css_replace_rule(HTEXT css, const char* selector, const void* decls, int at_top) {
    if (!css || !selector || !*selector) return;
    if (css_find_rule(css, selector)) {
        const std::string s = text_string(css);
        const size_t first = size_t(text_getcur(css));
        // Back to the start of the selector's line, on through the line holding "}".
        size_t from = first >= 2 ? s.rfind('\n', first - 2) : std::string::npos;
        from = from == std::string::npos ? 0 : from + 1;
        size_t close = s.find('}', first);
        size_t to = close == std::string::npos ? s.size() : s.find('\n', close);
        to = to == std::string::npos ? s.size() : to + 1;
        text_setcur(css, int64_t(from));
        text_delete(css, int64_t(to - from));
    }
    std::string rule = std::string(selector) + " {\r\n";
    for (const std::string& ln : css_split_lines(css_any_string(decls))) {
        if (ln.empty()) break;
        rule += ln + "\r\n";
    }
    rule += "}\r\n";
    if (at_top) text_setcur(css, 0);
    else text_gotoend(css);
    text_addbytes(css, rule.data(), int64_t(rule.size()));
}

int md_css_goto(HVIEW v, const char* address) {
    if (!v || !v->text || !address) return 0;
    const char* hash = strchr(address, '#');
    const std::string selector = hash ? std::string(address, hash) : std::string(address);
    const std::string prop = hash ? std::string(hash + 1) : std::string();
    HTEXT t = v->text;
    if (!css_find_rule(t, selector.c_str())) return 0;
    if (!prop.empty()) {
        const std::string s = text_string(t);
        size_t i = size_t(text_getcur(t));
        for (std::string_view line; css_next_line(s, i, &line);) {
            const size_t ls = size_t(line.data() - s.data());
            size_t k = 0;
            while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
            if (line.compare(k, prop.size(), prop) == 0) {
                k += prop.size();
                while (k < line.size() && line[k] == ' ') ++k;
                text_setcur(t, int64_t(ls + k));
                break;
            }
            if (line.find('}') != std::string_view::npos) break;
        }
    }
    caret_sync(v);
    caret_center(v);
    return 1;
}

std::string md_next_name(const char* name) {
    std::string base = name ? name : "";
    const size_t dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    size_t k = base.size();
    while (k > 0 && base[k - 1] >= '0' && base[k - 1] <= '9') --k;
    if (k == base.size()) return base + "2";
    // The number saturates: a run of digits too long for it stays the largest number.
    int64_t n = 0;
    for (size_t i = k; i < base.size(); ++i) n = std::min<int64_t>(n * 10 + (base[i] - '0'), INT32_MAX);
    if (n < INT32_MAX) ++n;
    return base.substr(0, k) + std::to_string(n);
}
