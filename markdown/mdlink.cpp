// Links and images of the inline marks as records, reference definitions, fence kinds,
// formulas and output folders.
#include <cstring>
#include <string>

#include "html/htmlchr.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "text/str.h"
#include "html/html.h"
#include "markdown/mdblock.h"
#include "markdown/mdinline.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

inline bool identchr(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

constexpr uint32_t F_SRC = 25275, F_LEN = 15746, F_FORMULA = 22781148, F_IMAGEADDR = 27876;
constexpr uint32_t KIND_JTEXT = 21;
// The formula-image service: a TeX formula as the query value "chl".
const char kFormulaService[] = "https://formula.invalid/chart?cht=tx&chl=";

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// The text's reference definitions by label, built again when the text changed: a reference
// then finds its definition without walking every line.
const std::pair<std::string, int64_t>* find_label(HTEXT t, const std::string& label) {
    PARAATTR* pa = t->paraattr;
    if (!pa) return nullptr;
    if (!pa->labelsbuilt || pa->labelversion != uint32_t(t->modcount)) {
        pa->labels.clear();
        const std::string s = text_string(t);
        size_t i = 0;
        while (i < s.size()) {
            size_t e = s.find('\n', i);
            const size_t next = e == std::string::npos ? s.size() : e + 1;
            const char* line = s.c_str() + i;
            if (const int64_t off = md_refdef_offset(line, nullptr, 0)) {
                const char* lb = strchr(line, '[');
                const char* rb = lb ? strstr(lb, "]:") : nullptr;
                if (lb && rb) pa->labels.emplace_back(lower(std::string(lb + 1, size_t(rb - lb - 1))), int64_t(i) + off);
            }
            i = next;
        }
        pa->labelsbuilt = true;
        pa->labelversion = uint32_t(t->modcount);
    }
    const std::string key = lower(label);
    for (const auto& l : pa->labels)
        if (l.first == key) return &l;
    return nullptr;
}

void add_line(HTEXT r, const char* name, const char* p, int64_t n) {
    text_gotoend(r);
    text_addbytes(r, name, int64_t(strlen(name)));
    if (n > 0) text_addbytes(r, p, n);
    text_addbytes(r, "\r\n", 2);
}

}  // namespace

HTEXT md_link_target(const char* first, const char* last) {
    HTEXT r = text_new();
    if (!r) return nullptr;
    text_addbytes(r, "\r\n", 2);
    const char* q = first;
    while (q < last && *q != '"') q++;
    if (q < last && q > first && q[-1] == ' ') {
        add_line(r, "src: ", first, q - 1 - first);
        const char* te = last;
        if (te > q + 1 && te[-1] == '"') te--;
        add_line(r, "title: ", q + 1, te - q - 1);
    } else {
        add_line(r, "src: ", first, last - first);
    }
    return r;
}

HTEXT md_link_record(HTEXT t, const char* linestart, const char* start, const char* end) {
    if (!t || !t->paraattr || !t->paraattr->array || !linestart || !start || start < linestart || end <= start)
        return nullptr;
    const uint32_t* a = t->paraattr->array;
    const int64_t n = t->paraattr->end - t->paraattr->start;
    auto at = [&](const char* q) { return q - linestart <= n ? a[q - linestart] : 0u; };
    const bool image = at(start) == MDA_IMAGETEXT;
    const uint32_t textend = image ? MDA_IMAGETEXT_END : MDA_LINKTEXT_END;
    const char* q = start + 1;
    while (q < end && at(q) != textend) q += html_chrlen(q, end);
    if (q >= end || q + 1 >= end) return nullptr;
    const char* open = q + 1;
    const uint32_t form = at(open);
    uint32_t closing = 0;
    if (image && form == MDA_IMAGESRC) closing = MDA_IMAGE_END;
    else if (image && form == MDA_IMAGELABEL) closing = MDA_REFIMAGE_END;
    else if (!image && form == MDA_LINKDEST) closing = MDA_LINK_END;
    else if (!image && form == MDA_LINKLABEL) closing = MDA_REFLINK_END;
    else return nullptr;
    const char* c = open + 1;
    while (c < end && at(c) != closing) c += html_chrlen(c, end);
    if (c >= end) return nullptr;
    HTEXT r = nullptr;
    if (closing == MDA_REFLINK_END || closing == MDA_REFIMAGE_END) {
        std::string label(open + 1, size_t(c - open - 1));
        if (label.empty()) label.assign(start + 1, size_t(q - start - 1));
        const auto* def = find_label(t, label);
        if (!def) return nullptr;
        // Only the definition's line: a copy of the whole text for every reference is quadratic.
        const int64_t e = text_eolpos(t, def->second);
        const std::string s = text_range_string(t, def->second, e < 0 ? text_len(t) : e);
        r = md_link_target(s.c_str(), s.c_str() + s.size());
    } else {
        r = md_link_target(open + 1, c);
    }
    if (!r) return nullptr;
    add_line(r, "text: ", start + 1, q - start - 1);
    rec_setint(r, F_LEN, int32_t(c - start + 1));
    return r;
}

uint32_t md_fence_info_kind(const char* p, bool jtext) {
    if (jtext) {
        while (*p == '\t') p++;
        while (*p == '`') p++;
    } else {
        while (*p == '`' || *p == '~') p++;
        if (*p == '@') p++;
        if (*p == '{') p++;
    }
    if (!identchr(*p)) return 0;
    int64_t w = 0;
    while (identchr(p[w])) w++;
    if (w <= 6) return id_oftext(p);
    struct Named {
        const char* name;
        uint32_t kind;
    };
    static constexpr Named kLong[] = {{"mermaid", 613669}, {"plantuml", 774192}, {"wavedrom", 1393434738}};
    for (const Named& k : kLong) {
        const size_t ln = strlen(k.name);
        if (size_t(w) == ln && str_nicmp(p, k.name, ln) == 0) return k.kind;
    }
    return jtext ? 971397479 : 0;
}

uint32_t md_fence_kind(HTEXT t, const LINEREC* rec) {
    if (!t || !rec) return 0;
    const std::string line = text_range_string(t, int64_t(rec->start), linerec_end(rec));
    return md_fence_info_kind(line.c_str(), t->dockind == KIND_JTEXT);
}

void md_fence_blocks(std::string_view s, std::vector<MDFENCEBLOCK>* out) {
    if (!out) return;
    size_t open = std::string_view::npos, run = 0;
    char mark = 0;
    uint32_t kind = 0;
    for (size_t at = 0; at < s.size();) {
        size_t end = s.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = s.size();
        size_t p = at;
        while (p < end && p - at < 3 && s[p] == ' ') p++;
        size_t n = 0;
        const char c = p < end ? s[p] : 0;
        if (c == '`' || c == '~')
            while (p + n < end && s[p + n] == c) n++;
        if (n >= 3) {
            if (open == std::string_view::npos) {
                const std::string_view info = s.substr(p + n, end - p - n);
                // A backtick fence's info string holds no backtick.
                if (c == '~' || info.find('`') == std::string_view::npos) {
                    open = at, run = n, mark = c;
                    kind = md_fence_info_kind(std::string(s.substr(p, end - p)).c_str(), false);
                }
            } else if (c == mark && n >= run && s.substr(p + n, end - p - n).find_first_not_of(" \t") ==
                                                    std::string_view::npos) {
                if (kind) out->push_back({int64_t(open), int64_t(at), kind});
                open = std::string_view::npos;
            }
        }
        at = end;
        if (at < s.size() && s[at] == '\r') at++;
        if (at < s.size() && s[at] == '\n') at++;
    }
    if (open != std::string_view::npos && kind) out->push_back({int64_t(open), int64_t(s.size()), kind});
}

uint32_t md_fence_kind_at(HTEXT t, const LINEREC* rec) {
    if (!t || !rec || md_block_code(rec) != MDL_FENCE) return 0;
    for (int64_t i = text_linerec_index(t, rec); i >= 1; i--) {
        const LINEREC* r = md_line_attrs(t, i);
        if (r && md_line_code(r) == MDL_FENCE) return md_fence_kind(t, r);
    }
    return 0;
}

HTEXT md_trimmed_copy(HTEXT t, int64_t first, int64_t last) {
    if (!t) return nullptr;
    std::string s = text_range_string(t, first, last);
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') a++;
    while (b > a && s[b - 1] == ' ') b--;
    HTEXT r = text_new();
    if (r && b > a) text_addbytes(r, s.data() + a, int64_t(b - a));
    if (r) text_setcur(r, 0);
    return r;
}

void md_formula_fill(HTEXT rec, HTEXT t, int64_t first, int64_t last) {
    if (!rec || !t) return;
    HTEXT src = md_trimmed_copy(t, first, last);
    if (!src) return;
    const std::string formula = text_string(src);
    rec_setraw(rec, F_FORMULA, formula.c_str());
    html_form_encode(src);
    rec_setraw(rec, F_IMAGEADDR, (kFormulaService + text_string(src)).c_str());
    text_free(src);
}

void md_formula_record(HTEXT t, const uint32_t* attrs, const char* linestart, const char* open, HTEXT rec, int) {
    if (!t || !attrs || !linestart || !open || !rec || !t->paraattr) return;
    const int64_t n = t->paraattr->end - t->paraattr->start;
    const char* buf = text_cstr(t);
    for (const char* q = open + 1; q - linestart < n; q++) {
        if (attrs[q - linestart] == MDA_FORMULA_END) {
            rec_setint(rec, F_LEN, int32_t(q - open + 1));
            md_formula_fill(rec, t, open + 1 - buf, q - buf);
            return;
        }
    }
}

int md_formula_line(HTEXT t, int64_t n, const LINEREC* lrec, HTEXT* out) {
    if (out) *out = nullptr;
    if (!t || !lrec) return 0;
    if (md_block_code(lrec) != MDL_FORMULA) return md_line_code(lrec) == MDL_FORMULA ? 2 : 0;
    if (md_line_code(lrec) != MD_PLAIN) return 2;
    (void)n;
    if (out) {
        HTEXT r = text_new();
        if (r) {
            const char* buf = text_cstr(t);
            const int64_t a = int64_t(lrec->start);
            const int64_t e = md_line_content_end(buf + a, buf + linerec_end(lrec)) - buf;
            md_formula_fill(r, t, a, e);
        }
        *out = r;
    }
    return 1;
}

void path_make_folders(const char* path) {
    if (!path || !*path) return;
    std::string folder = path;
    const size_t slash = folder.find_last_of("/\\");
    if (slash == std::string::npos) return;
    folder.resize(slash);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.empty() || file_is_dir(folder.c_str())) return;
    file_mkdir_all(folder.c_str());
}
