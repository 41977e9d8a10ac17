#include "markup/htmltag.h"

#include <cstring>

#include "base/chr.h"
#include "base/id.h"
#include "text/recattr.h"
#include "text/str.h"
#include "base/htmlscan.h"
#include "draw/htmlview.h"
#include "view/dizaro.h"
#include "text/text.h"

namespace {

bool line_end(const char* p) { return chr_class[static_cast<unsigned char>(*p)] & CHR_EOL; }

}  // namespace

HTEXT html_tag_record(const char* p, uint32_t flags) {
    if (p) {
        const char* q = p;
        if (*q == '<') q++;
        if (*q == '/') q++;
        q += str_identlen(q);
        const char* gt = q;
        while (!line_end(gt) && *gt != '>') gt++;
        if (*gt == '>' && gt > q) {
            HTEXT r = rec_fromattrs(q, gt - q, flags | REC_ATTR_XML);
            if (r) return r;
        }
    }
    return text_new();
}

const char* html_tagged_attr(const char* p, const char* name, int64_t* len) {
    if (!p) return nullptr;
    size_t n = name ? strlen(name) : 0;
    for (const char* q = p; *q != 0x1E && !line_end(q); q++) {
        if (*q != 0x1D) continue;
        const char* v = nullptr;
        if (name && str_nicmp(q + 1, name, n) == 0 && q[1 + n] == '=') v = q + 2 + n;
        else if (!name && q[1] == '=') v = q + 2;
        if (!v) continue;
        const char* e = v;
        while (*e != 0x1D && *e != 0x1E && !line_end(e)) e++;
        if (len) *len = e - v;
        return v;
    }
    return nullptr;
}

int html_tag_is(const char* p, const char* name, int* namelen) {
    if (!p || !name) return 0;
    if (*p == '<') p++;
    int kind = 1;
    if (*p == '/') kind = 2, p++;
    size_t n = strlen(name);
    if (!n || strncmp(p, name, n) != 0) return 0;
    const unsigned char after = static_cast<unsigned char>(p[n]);
    if (after && str_identlen(p + n)) return 0;
    if (namelen) *namelen = int(n);
    return kind;
}

int html_tag_is_empty(HVIEW v, const char* p) {
    if (!p || *p != '<') return 0;
    int n = html_tag_len(p);
    if (n >= 3 && p[n - 2] == '/') return 1;
    if (v && text_is_xml(v->text)) return 0;
    const char* name = p + 1;
    if (strncmp(name, "basefont", 8) == 0 || strncmp(name, "isindex", 7) == 0) return 1;
    static constexpr uint32_t kEmpty[] = {90, 306, 12139, 70165, 95297, 572051, 613729, 10919273, 15791240, 26943889};
    uint32_t id = html_tag_id(p, 0);
    for (uint32_t e : kEmpty)
        if (id == e) return 1;
    return 0;
}

const char* html_tag_end(const char* p) {
    if (!p) return nullptr;
    while (*p && !line_end(p) && *p != 0x1E) p++;
    return *p == 0x1E ? p + 1 : p;
}

uint32_t html_meta_field(const char* p) {
    if (!p) return 0;
    static const struct {
        const char* name;
        uint32_t id;
    } fields[] = {{"dc:subject", 34038581}, {"dc:date", 188645}, {"dc:creator", 303817},
                  {"description", 159932},  {"link", 572051}};
    for (const auto& f : fields) {
        const size_t n = strlen(f.name);
        if (strncmp(p, f.name, n) == 0 && !str_identlen(p + n)) return f.id;
    }
    return 0;
}
