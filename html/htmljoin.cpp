// Hard-wrapped lines back into paragraphs, and JIS texts into plain text.
#include <algorithm>
#include <string>
#include <vector>

#include "html/htmlchr.h"
#include "base/id.h"
#include "text/textid.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "html/htmlconv.h"
#include "html/htmlint.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "settings/presettext.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/menu.h"

using htmli::Line;
using htmli::lines_of;

namespace {


struct Measure {
    int64_t blanks = 0, body = 0;
    bool ends = false;
    int64_t length() const { return blanks + body; }
};

Measure measure(const std::string& s, int64_t a, int64_t e) {
    Measure m;
    while (a + m.blanks < e && s[size_t(a + m.blanks)] == ' ') m.blanks++;
    m.body = e - a - m.blanks;
    if (m.body <= 0) {
        m.ends = true;
        return m;
    }
    // The last character, stepping whole double-byte characters from the body's start.
    int64_t k = a + m.blanks, last = k;
    while (k < e) {
        last = k;
        k += html_chrlen(s.data() + k, s.data() + e);
    }
    const unsigned char c1 = static_cast<unsigned char>(s[size_t(last)]);
    const unsigned char c2 = last + 1 < e ? static_cast<unsigned char>(s[size_t(last + 1)]) : 0;
    m.ends = (c1 == '!' || c1 == '.' || c1 == '?') || (c1 == 0x81 && (c2 == 0x42 || c2 == 0x44));
    return m;
}

}  // namespace

std::vector<Line> htmli::lines_of(const std::string& s, int64_t from) {
    std::vector<Line> v;
    int64_t i = from, n = int64_t(s.size());
    while (i < n) {
        int64_t e = i;
        while (e < n && s[size_t(e)] != '\n') e++;
        const int64_t next = e < n ? e + 1 : n;
        if (e > i && s[size_t(e - 1)] == '\r') e--;
        v.push_back({i, e, next});
        i = next;
    }
    return v;
}

std::string htmli::tag_of(uint32_t id, bool closing) {
    char name[16];
    id_name(id, name);
    for (char* q = name; *q; q++)
        if (*q >= 'A' && *q <= 'Z') *q = char(*q + 32);
    return std::string("<") + (closing ? "/" : "") + name + ">";
}

int text_line_measure(HTEXT t, int64_t* blanks, int64_t* length) {
    if (!t) return 0;
    const std::string s = text_string(t);
    int64_t a = text_getcur(t);
    while (a > 0 && s[size_t(a - 1)] != '\n') a--;
    int64_t e = a;
    while (e < int64_t(s.size()) && s[size_t(e)] != '\n') e++;
    if (e > a && s[size_t(e - 1)] == '\r') e--;
    const Measure m = measure(s, a, e);
    if (blanks) *blanks = m.blanks;
    if (length) *length = m.body;
    text_setcur(t, e);
    return m.ends ? 1 : 0;
}

HTEXT text_join_wrapped(HTEXT t, int in_place) {
    if (!t) return nullptr;
    const std::string s = text_string(t);
    const bool crlf = s.find("\r\n") != std::string::npos || s.find('\n') == std::string::npos;
    int64_t from = 0, selend = -1;
    if (in_place) {
        from = text_getcur(t);
        while (from > 0 && s[size_t(from - 1)] != '\n') from--;
    } else if (t->view && sel_is_partial(t->view)) {
        from = sel_start(t->view);
        selend = sel_end(t->view);
    }
    // With a partial selection only its bytes count: the line holding its end ends there.
    const std::vector<Line> ls = lines_of(selend >= 0 ? s.substr(0, size_t(std::min<int64_t>(selend, int64_t(s.size())))) : s, from);
    std::string out;
    int64_t longest = 0;
    auto threshold = [&] { return longest == 0 ? 50 : longest - 10; };
    size_t e = 0;
    while (e < ls.size()) {
        const Measure me = measure(s, ls[e].start, ls[e].end);
        size_t last = e;
        if (!me.ends && me.length() >= threshold()) {
            int64_t blanks = me.blanks;
            bool alone = false;
            for (size_t k = e + 1;; k++) {
                if (k >= ls.size()) {
                    alone = true;  // still running at the text's end: the first line alone
                    break;
                }
                const Measure mk = measure(s, ls[k].start, ls[k].end);
                if (mk.ends) {
                    last = k;
                    break;
                }
                if (mk.blanks != blanks) {
                    // A hanging indent: the second line may have up to four blanks more.
                    if (k == e + 1 && mk.blanks > blanks && mk.blanks - blanks <= 4) {
                        blanks = mk.blanks;
                    } else {
                        last = k - 1;
                        break;
                    }
                }
                if (mk.length() < threshold()) {
                    last = k;
                    break;
                }
                if (mk.length() < 100 && mk.length() > longest) longest = mk.length();
            }
            if (alone) last = e;
        }
        std::string joined = s.substr(size_t(ls[e].start), size_t(ls[e].end - ls[e].start));
        for (size_t k = e + 1; k <= last; k++) {
            int64_t a = ls[k].start;
            while (a < ls[k].end && s[size_t(a)] == ' ') a++;
            joined += s.substr(size_t(a), size_t(ls[k].end - a));
        }
        joined += crlf ? "\r\n" : "\n";
        if (in_place) {
            // The joined line goes in before the old lines go out: a failed insert changes nothing.
            const int64_t a = ls[e].start, n = ls[last].next - a;
            text_setcur(t, a);
            if (text_insbytes(t, joined.data(), int64_t(joined.size())) == int64_t(joined.size())) {
                text_setcur(t, a + int64_t(joined.size()));
                text_delete(t, n);
            }
            text_setcur(t, a + int64_t(joined.size()));
            return nullptr;
        }
        out += joined;
        e = last + 1;
    }
    if (in_place) return nullptr;
    HTEXT r = text_new();
    if (r && !out.empty()) text_insbytes(r, out.data(), int64_t(out.size()));
    if (r) text_setcur(r, 0);
    return r;
}

int vcmd_join_paragraph(HVIEW v) {
    if (!v || !v->text) return 0;
    text_join_wrapped(v->text, 1);
    caret_sync(v);
    return 1;
}

HTEXT notation_to_plain(HTEXT t) {
    if (!t) return nullptr;
    HTEXT w = text_dup(t);
    HTEXT out = text_new();
    if (!w || !out) {
        text_free(w);
        text_free(out);
        return nullptr;
    }
    style_assign(w, &preset_jis_id, nullptr);
    constexpr uint32_t kDirective = 17287, kMenuWord = 613533;
    const uint32_t rbclose = tag_close(TAG_RUBYBASE), rtclose = tag_close(TAG_RUBY);
    const char* buf = text_cstr(w);
    const std::string s = text_string(w);
    std::string o;
    for (const Line& ln : lines_of(s, 0)) {
        const char* p = buf + ln.start;
        const char* e = buf + ln.end;
        tag_scan_to(w, p);
        bool inbase = false;
        while (p < e) {
            int64_t len = 0;
            const uint32_t kind = tag_scan(w, p, &len);
            const bool act = kind && len > 0 && (inbase || (kind != TAG_RUBY && kind != rtclose));
            if (!act) {
                const int k = html_chrlen(p, e);
                o.append(p, size_t(k));
                p += k;
                continue;
            }
            const char* after = p + len;
            if (kind == kDirective) {
                // The directive's text runs to its closing tag.
                const char* q = after;
                const char* close = nullptr;
                int64_t clen = 0;
                while (q < e) {
                    int64_t l = 0;
                    const uint32_t k2 = tag_scan(w, q, &l);
                    if (k2 == tag_close(kDirective) && l > 0) {
                        close = q;
                        clen = l;
                        break;
                    }
                    q += l > 0 ? l : (html_chrlen(q, e));
                }
                const std::string txt(after, size_t((close ? close : e) - after));
                if (txt.size() > 6 && txt[0] == '.' && txt[5] == '.' && id_pack(txt.substr(1, 4).c_str()) == kMenuWord) {
                    const uint32_t cmd = id_oftext(txt.c_str() + 6);
                    if (HTEXT path = cmd ? menu_path_of(t, cmd, 0) : nullptr) {
                        o += text_string(path);
                        text_free(path);
                    }
                }
                p = close ? close + clen : e;
            } else if (kind == TAG_RUBY && inbase) {
                // The reading goes with its text, up to its closing or the base's closing.
                const char* q = after;
                while (q < e) {
                    int64_t l = 0;
                    const uint32_t k2 = tag_scan(w, q, &l);
                    if ((k2 == rtclose || k2 == rbclose) && l > 0) {
                        q += l;
                        if (k2 == rbclose) inbase = false;
                        break;
                    }
                    q += l > 0 ? l : (html_chrlen(q, e));
                }
                p = q;
            } else {
                if (kind == TAG_RUBYBASE) inbase = true;
                else if (kind == rbclose) inbase = false;
                p = after;
            }
        }
        o += "\r\n";
    }
    if (!o.empty()) text_insbytes(out, o.data(), int64_t(o.size()));
    text_setcur(out, 0);
    text_free(w);
    return out;
}
