// HTML to text: one forward pass from the source bytes into a new buffer. Every edit the
// pass makes lies at or just before its writing point (a link's opening mark, a removed
// line break, a region dropped whole), so it is an append, a pop or a cut of the output's
// tail; only the option line of the finish goes into the middle.
#include <cstring>
#include <string>

#include "html/htmlchr.h"
#include "base/chr.h"
#include "base/code.h"
#include "text/charset.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/rec.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "text/str.h"
#include "html/html.h"
#include "markup/heading.h"
#include "markup/htmltag.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

// Tag names as packed identifiers.
enum : uint32_t {
    T_A = 1, T_P = 16, T_BQ = 89, T_BR = 90, T_DD = 148, T_DL = 156, T_DT = 164, T_EM = 193, T_HR = 306,
    T_LI = 441, T_OL = 552, T_TD = 724, T_TH = 728, T_TR = 738, T_UL = 768, T_DIV = 5530, T_IMG = 12139,
    T_RDF = 23478, T_RSS = 24031, T_XML = 31584, T_BASE = 95297, T_BODY = 112921, T_CODE = 159557,
    T_FORM = 300037, T_HEAD = 379768, T_HTML = 399648, T_LINK = 572051, T_META = 613729, T_SPAN = 907250,
    T_FRAME = 10919273, T_TABLE = 33642005, T_TITLE = 34038581, T_SELECT = 1157821904, T_STRONG = 1183309423,
};
// Options and results.
enum : uint32_t {
    O_OWN = 17736644, O_MD = 31576, O_DETECT = 150390, O_BODY = 17539, O_SCAN = 31584, O_NOGEN = 11101,
    R_TITLE = 34038581, R_BASE = 40406081, R_RSS = 23478, R_FRAME = 10919273, R_FEED = 24031,
    H_ADDRESS = 303817, ID_HTTP = 399904, ID_HTTPS = 14396563, CODE_SJIS = 899767,
};
enum { C_TAG = 60, C_BLANK = 32, C_TEXT = 65 };
enum Form { F_HTML, F_OWN, F_MD };
enum Skip { S_NONE, S_COMMENT, S_SCRIPT, S_STYLE, S_PRE, S_SELECT, S_TEXTAREA };

const char kTableLf[] = "<meta name=\"htf-option\" content=\"tablelf=1\" />";
constexpr int kListMax = 19;

inline bool isnl(char c) { return c == '\r' || c == '\n'; }
inline bool isalpha_(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isident(char c) { return isalpha_(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; }

// word (lower case) at p, ASCII case ignored, not followed by a name character.
bool word_at(const char* p, const char* word) {
    const size_t n = strlen(word);
    return str_nicmp(p, word, n) == 0 && !isident(p[n]);
}

// The closing tag of the region's element starts at p.
bool closing_at(const char* p, const char* word) { return p[0] == '<' && p[1] == '/' && word_at(p + 2, word); }

// A field's value, up to its line end; has (may be null) tells a missing field from an empty one.
std::string first_line(const char* v, int64_t n, bool* has) {
    if (has) *has = v != nullptr;
    if (!v) return {};
    std::string r(v, size_t(n > 0 ? n : 0));
    const size_t e = r.find_first_of("\r\n");
    return e == std::string::npos ? r : r.substr(0, e);
}
std::string field(HTEXT rec, const char* name, bool* has = nullptr) {
    int64_t n = 0;
    const char* v = rec ? rec_getrawbyname(rec, name, &n) : nullptr;
    return first_line(v, n, has);
}
std::string field(HTEXT rec, uint32_t id, bool* has = nullptr) {
    int64_t n = 0;
    const char* v = rec ? rec_getraw(rec, id, &n) : nullptr;
    return first_line(v, n, has);
}

struct Conv {
    const std::string& in;
    size_t i = 0;
    std::string out;
    HTEXT src, res;
    Form form = F_HTML;
    bool textlinks_only = false;  // links keep only their text
    bool detect = false, scan = false, nogen = false, stop = false;
    int cls = C_BLANK;
    Skip skip = S_NONE;
    size_t skipstart = 0;  // output offset where the region's opening tag begins
    size_t skipbody = 0;   // output offset after it (a textarea's content)
    int content = 0;
    bool header = false;
    int table = 0, ntable = 0;
    int list = 0, listfirst = 0;
    bool ordered[kListMax + 1] = {};
    int number[kListMax + 1] = {};
    int dl = 0, bq = 0;
    size_t linkstart = std::string::npos, lastlinkend = std::string::npos;
    HTEXT linkattrs = nullptr;
    size_t codestart = std::string::npos;
    long counted = 0, rowmark = 0;
    int selects = 0;
    bool longrow = false, oldgen = false, feed = false, titled = false;
    size_t hdrpos = std::string::npos;
    size_t bodypos = 0;

    Conv(const std::string& s, HTEXT src_, HTEXT res_) : in(s), src(src_), res(res_) {}
    ~Conv() {
        if (linkattrs) text_free(linkattrs);
    }
    bool output() const { return form != F_HTML; }
    // At a line's start, or after nothing but the marks a blockquote opened the line with.
    bool linestart() const {
        size_t k = out.size();
        if (bq > 0)
            while (k > bodypos && (out[k - 1] == (form == F_MD ? '>' : '\t'))) k--;
        return k <= bodypos || out[k - 1] == '\n';
    }
    void nl() { out += "\r\n"; }
    // Steps over a line break that follows, else writes one.
    void ensure_eol() {
        if (i < in.size() && in[i] == '\r') {
            out += '\r';
            i++;
        }
        if (i < in.size() && in[i] == '\n') {
            out += '\n';
            i++;
        } else if (out.empty() || out.back() != '\n') {
            if (!out.empty() && out.back() == '\r') out += '\n';
            else nl();
        }
    }
    void eol_unless_start() {
        if (!linestart()) ensure_eol();
    }
    // A line break right before the writing point taken away.
    void drop_eol_before() {
        if (!out.empty() && out.back() == '\n') out.pop_back();
        if (!out.empty() && out.back() == '\r') out.pop_back();
    }
    void set_result_str(uint32_t id, const std::string& v) {
        if (res) rec_setraw(res, id, v.c_str());
    }
    void set_result_int(uint32_t id, int v) {
        if (res) rec_setint(res, id, v);
    }

    void run();
    void text_char();
    void handle_tag(std::string tag);
    void content_tag(const std::string& tag, uint32_t id, bool closing, int hlevel, int asked);
    void outside_tag(const std::string& tag, uint32_t id, int asked);
    void end_textarea();
    void header_title();
    void meta_tag(std::string& tag);
    std::string tag_text(size_t from, size_t* end);
    std::string lower_name(std::string tag) const;
};

std::string Conv::lower_name(std::string tag) const {
    if (scan) return tag;
    size_t k = 1;
    if (k < tag.size() && (tag[k] == '/' || tag[k] == '?' || tag[k] == '!')) k++;
    for (; k < tag.size() && isalpha_(tag[k]); k++)
        if (tag[k] >= 'A' && tag[k] <= 'Z') tag[k] = char(tag[k] + 32);
    return tag;
}

// The tag at in[from] ("<") with its line breaks removed; *end past its ">". Empty when it is
// no tag: nothing but a letter, "/", "!" or "?" may follow the "<", and a ">" must come.
std::string Conv::tag_text(size_t from, size_t* end) {
    const char c = from + 1 < in.size() ? in[from + 1] : 0;
    if (!isalpha_(c) && c != '/' && c != '!' && c != '?') return {};
    const size_t gt = in.find('>', from + 1);
    if (gt == std::string::npos) return {};
    std::string t;
    t.reserve(gt + 1 - from);
    // A line break inside a tag separates like a blank; removed, it would join two attributes.
    for (size_t k = from; k <= gt; k++) {
        if (!isnl(in[k])) t += in[k];
        else if (in[k] == '\n' && !t.empty() && t.back() != ' ' && t.back() != '\t') t += ' ';
    }
    *end = gt + 1;
    return t;
}

void Conv::text_char() {
    const char c = in[i];
    if (form == F_MD) {
        // Bytes that would start Markdown syntax at a line's start are escaped.
        const char n = i + 1 < in.size() ? in[i + 1] : 0;
        const unsigned char u1 = static_cast<unsigned char>(c), u2 = static_cast<unsigned char>(n);
        const bool mark = c == '#' || c == '.' || c == '>' || (u1 == 0x81 && (u2 == 0x84 || u2 == 0x45)) ||
                          ((c == '*' || c == '+' || c == '-') && n == ' ') || (c >= '0' && c <= '9' && n == '.');
        if (mark) {
            // Only blanks and quote marks since the line start; walked back from the end, so a
            // long line costs no more than its last run of them.
            size_t k = out.size();
            while (k > 0 && (out[k - 1] == ' ' || out[k - 1] == '\t' || out[k - 1] == '>')) k--;
            const bool only = k == 0 || out[k - 1] == '\n';
            if (only && (k == out.size() || out.back() == ' ' || out.back() == '\t')) out += '\\';
        }
    }
    const size_t k = size_t(html_chrlen(in.data() + i, in.data() + in.size()));
    out.append(in, i, k);
    i += k;
    cls = C_TEXT;
    if (!selects) counted++;
}

void Conv::header_title() {
    size_t ls = out.size();
    while (ls > 0 && out[ls - 1] != '\n') ls--;
    size_t from = ls;
    // After the line's own opening title tag when there is one: a line may begin with others.
    size_t open = std::string::npos;
    for (size_t k = out.size(); k > ls; k--)
        if (out[k - 1] == '<' && word_at(out.c_str() + k, "title")) {
            open = k - 1;
            break;
        }
    if (open != std::string::npos) {
        const size_t gt = out.find('>', open);
        from = gt == std::string::npos ? out.size() : gt + 1;
    } else if (from < out.size() && out[from] == '<') {
        const size_t gt = out.find('>', from);
        from = gt == std::string::npos ? out.size() : gt + 1;
    }
    std::string t = out.substr(from);
    while (!t.empty() && isnl(t.back())) t.pop_back();
    set_result_str(R_TITLE, t);
    titled = true;
}

void Conv::end_textarea() {
    if (out.size() > skipbody) {
        HTEXT v = text_newstr(out.substr(skipbody).c_str());
        std::string opening = out.substr(skipstart, skipbody - skipstart);
        HTEXT attrs = html_tag_record(opening.c_str(), 0);
        HTEXT tag = text_newstr(opening.c_str());
        if (v && attrs && tag) {
            html_form_encode(v);
            rec_setrawbyname(attrs, "value:", text_string(v).c_str());
            if (html_tag_set_attrs(text_cstr(tag), tag, attrs, 0)) {
                out.resize(skipstart);
                out += text_string(tag);
            }
        }
        if (v) text_free(v);
        if (attrs) text_free(attrs);
        if (tag) text_free(tag);
    }
    size_t end = i;
    std::string t = tag_text(i, &end);
    if (t.empty()) {
        out += in[i++];
        return;
    }
    out += lower_name(t);
    i = end;
    ensure_eol();
    skip = S_NONE;
}

// A Content-Type meta: in detect mode its charset ends the pass; otherwise the charset
// parameter of its content becomes the internal code's name.
void Conv::meta_tag(std::string& tag) {
    HTEXT attrs = html_tag_record(tag.c_str(), 0);
    if (!attrs) return;
    if (str_icmp(field(attrs, "HTTP-EQUIV:").c_str(), "Content-Type") == 0) {
        int64_t clen = 0;
        const char* content = rec_getrawbyname(attrs, "CONTENT:", &clen);
        HTEXT params = content && clen > 0 ? rec_fromattrs(content, clen, REC_ATTR_PARAMS) : nullptr;
        if (detect) {
            bool has = false;
            std::string cs = field(attrs, "charset:", &has);
            if (!has && params) cs = field(params, "charset:", &has);
            if (has) {
                set_result_int(O_DETECT, int32_t(code_charsetid(cs.c_str())));
                stop = true;
            }
        } else if (params) {
            rec_setrawbyname(params, "charset:", code_charsetname(CODE_SJIS));
            // Bare values: the list goes inside the attribute's own quotes.
            if (HTEXT list = rec_toattrs(params, REC_ATTR_PARAMS | REC_ATTR_BARE)) {
                rec_setrawbyname(attrs, "content:", text_string(list).c_str());
                text_free(list);
                if (HTEXT t = text_newstr(tag.c_str())) {
                    if (html_tag_set_attrs(text_cstr(t), t, attrs, 0)) tag = text_string(t);
                    text_free(t);
                }
            }
        }
        if (params) text_free(params);
    }
    text_free(attrs);
}

void Conv::handle_tag(std::string tag) {
    const bool closing = tag.size() > 1 && tag[1] == '/';
    uint32_t id = html_tag_id(tag.c_str(), closing ? 1 : 0);
    const bool bqname = id == 0 && strncmp(tag.c_str() + (closing ? 2 : 1), "blockquote", 10) == 0 &&
                        !isident(tag[(closing ? 2 : 1) + 10]);
    if (output() && id == 0 && bqname) id = T_BQ;
    const int hl = outline_html_level(tag.c_str());
    tag = lower_name(tag);
    cls = C_TAG;
    if (scan) {
        if (tag.size() > 1 && tag[1] == '?' && html_tag_id(tag.c_str() + 2, 0) == T_XML) {
            if (detect) {
                if (HTEXT a = html_tag_record(("<" + tag.substr(2)).c_str(), 0)) {
                    bool has = false;
                    const std::string e = field(a, "encoding:", &has);
                    if (has) {
                        set_result_int(O_DETECT, int32_t(code_charsetid(e.c_str())));
                        stop = true;
                    }
                    text_free(a);
                }
            }
        } else if (closing && id == T_TITLE && !titled) {
            header_title();
        } else if (id == T_RDF || id == T_RSS) {
            feed = true;
        }
        out += tag;
        return;
    }
    int asked = 0;
    if (id == T_BODY) {
        if (output() && content == 0 && !closing) {
            out.resize(bodypos);
            hdrpos = std::string::npos;  // the header went with it
        }
        content += closing ? -1 : 1;
        if (content < 0) content = 0;
        asked = 2;
    } else if (content > 0) {
        if (!closing && (id == T_P || id == T_DT || id == T_LI || id == T_DIV)) {
            asked = 1;
            cls = C_BLANK;
        } else if (id == T_BR) {
            cls = C_BLANK;
        } else if (id == T_DL || id == T_HR || id == T_OL || id == T_UL || id == T_TABLE || (bqname && id != T_BQ) ||
                   id == T_BQ) {
            asked = 2;
            if (id == T_TABLE) table = closing ? (table > 0 ? table - 1 : 0) : table + 1;
        } else if (id == T_TR) {
            if (closing && counted - rowmark > 200) longrow = true;
            rowmark = counted;
        } else if (id == T_SELECT) {
            selects += closing ? (selects > 0 ? -1 : 0) : 1;
        } else if (hl > 0) {
            asked = 1;
        }
    } else {
        if (id == T_HEAD && closing) {
            header = false;
            if (detect) stop = true;
        } else if (id == T_HEAD) {
            header = true;
            out += tag;
            if (!linestart()) nl();
            hdrpos = out.size();
            if (!nogen) {
                out += HTML_GENERATOR_LINE;
                nl();
            }
            return;
        } else if (header && !closing) {
            if (id == T_TITLE) {
                asked = 1;
            } else if (id == T_BASE) {
                if (HTEXT a = html_tag_record(tag.c_str(), 0)) {
                    bool has = false;
                    const std::string h = field(a, "href:", &has);
                    if (has) set_result_str(R_BASE, h);
                    text_free(a);
                }
            } else if (id == T_LINK) {
                if (HTEXT a = html_tag_record(tag.c_str(), 0)) {
                    bool has = false;
                    const std::string href = field(a, "href:", &has);
                    if (has && str_icmp(field(a, "rel:").c_str(), "alternate") == 0 &&
                        str_icmp(field(a, "type:").c_str(), "application/rss+xml") == 0)
                        set_result_str(R_RSS, href);
                    text_free(a);
                }
            } else if (id == T_META) {
                meta_tag(tag);
                if (stop) return;
            }
        }
    }
    if (id == T_FRAME && !closing) {
        set_result_int(R_FRAME, 1);
        asked = asked ? asked : 1;
    }
    bool after_eol = false;
    if (feed && html_meta_field(tag.c_str())) {
        if (!closing) asked = asked ? asked : 1;
        else after_eol = true;
    }
    if (asked > 0) {
        cls = C_BLANK;
        if (!linestart()) {
            if (!out.empty() && out.back() == '\r') out.pop_back();
            nl();
        }
        asked--;
    }
    if (closing && id == T_TITLE && header) {
        header_title();
        asked++;
    }
    if (after_eol) {
        out += tag;
        ensure_eol();
        return;
    }
    if (content > 0 || (id == T_BODY && !closing))
        content_tag(tag, id, closing, hl, asked);
    else
        outside_tag(tag, id, asked);
}

void Conv::outside_tag(const std::string& tag, uint32_t id, int asked) {
    // An old generator line goes (noted); the output forms also drop the body and html tags.
    if (tag == HTML_GENERATOR_LINE) oldgen = true;
    else if (!(output() && (id == T_BODY || id == T_HTML))) out += tag;
    if (asked > 0 && !linestart()) ensure_eol();
}

void Conv::content_tag(const std::string& tag, uint32_t id, bool closing, int hl, int asked) {
    if (form == F_HTML) {
        const bool starts = linestart();
        if (closing && id == T_FORM) drop_eol_before();
        out += tag;
        if (closing && id == T_FORM) {
            nl();
            return;
        }
        if (asked > 0) {
            ensure_eol();
        } else if (id == T_BR) {
            if (!table) ensure_eol();
        } else if (closing && (id == T_DD || id == T_LI)) {
            if (starts) {
                out.resize(out.size() - tag.size());
                drop_eol_before();
                out += tag;
            } else {
                ensure_eol();
            }
        } else if (closing && id == T_TR) {
            if (table) ensure_eol();
        } else if (closing && (id == T_P || hl < 0)) {
            ensure_eol();
        }
        if (id == T_BODY && !closing && content == 1 && res) {
            bool has = false;
            const std::string rss = field(res, R_RSS, &has);
            if (has) {
                out += "<a href=\"";
                out += rss;
                out += "\">RSS</a><br>";
                nl();
            }
        }
        return;
    }
    const bool own = form == F_OWN;
    cls = C_BLANK;
    if (hl != 0) {
        if (hl > 0) {
            for (int k = 0; k < hl; k++) out += own ? '.' : '#';
            if (!own) out += ' ';
        }
        return;
    }
    switch (id) {
    case T_A:
        cls = C_TEXT;
        if (!closing) {
            linkstart = out.size();
            if (linkattrs) text_free(linkattrs);
            linkattrs = html_tag_record(tag.c_str(), 0);
        } else if (linkstart != std::string::npos && linkstart <= out.size()) {
            bool has = false;
            const std::string href = field(linkattrs, "href:", &has);
            if (has && out.find('\n', linkstart) == std::string::npos && !textlinks_only) {
                std::string open = own ? "\x81\x62" : "[";
                if (own && lastlinkend == linkstart) open.insert(0, " ");
                out.insert(linkstart, open);
                out += own ? "\x81\x73`" : "](";
                out += href;
                out += own ? "\x81\x74" : ")";
                lastlinkend = out.size();
            }
            linkstart = std::string::npos;
        }
        break;
    case T_P:
    case T_DT:
        eol_unless_start();
        break;
    case T_BQ:
        ensure_eol();
        if (!closing) {
            bq++;
            for (int k = 0; k < bq; k++) out += own ? '\t' : '>';
        } else {
            if (bq > 0) bq--;
            if (bq == 0) eol_unless_start();
        }
        break;
    case T_BR:
        if (table) {
            if (out.empty() || out.back() != ' ') out += ' ';
        } else if (own) {
            if (!linestart()) out += list ? "\r" : "\r\n";
        } else {
            ensure_eol();
            if (dl == 1) out += '\t';
        }
        break;
    case T_DD:
        if (own) {
            if (!closing && dl == 1) out += '\t';
        } else {
            ensure_eol();
            if (!closing && dl == 1) out += ": ";
        }
        break;
    case T_DL:
        if (!closing) {
            if (dl == 0) eol_unless_start();
            dl++;
        } else {
            if (dl > 0) dl--;
            if (dl == 0) eol_unless_start();
        }
        break;
    case T_EM:
        cls = C_TEXT;
        out += own ? (closing ? "\x81\x6c" : "\x81\x6b") : "\x81\x51";
        break;
    case T_HR:
        out += own ? "`<text:hr>`" : "- - -";
        ensure_eol();
        break;
    case T_LI:
        if (!closing) {
            if (list >= 1 && list <= kListMax) {
                if (!listfirst) listfirst = list;
                for (int k = list - listfirst; k > 0; k--) out += '\t';
                if (ordered[list]) {
                    out += std::to_string(number[list]++);
                    out += ". ";
                } else {
                    out += "\x81\x45";
                }
            } else {
                out += "\x81\x45";
            }
        }
        break;
    case T_OL:
    case T_UL:
        if (!closing) {
            list++;
            if (list <= kListMax) {
                ordered[list] = id == T_OL;
                number[list] = 1;
            }
        } else {
            if (list > 0) list--;
            if (list == 0) {
                eol_unless_start();
                listfirst = 0;
            }
        }
        break;
    case T_TD:
    case T_TH:
        if (!closing && !linestart() && out.back() != ' ') out += ' ';
        break;
    case T_TR:
        eol_unless_start();
        break;
    case T_IMG:
        cls = C_TEXT;
        if (!closing) {
            HTEXT a = html_tag_record(tag.c_str(), 0);
            bool has = a && html_rec_field_decoded(a, "src:");
            if (has) {
                std::string srcv = field(a, "src:");
                bool hasalt = false, hasw = false, hash = false;
                const std::string alt = field(a, "alt:", &hasalt), w = field(a, "width:", &hasw),
                                  h = field(a, "height:", &hash);
                if (own) {
                    const uint32_t lw = id_oftext(srcv.c_str());
                    char* base = lw != ID_HTTP && lw != ID_HTTPS ? rec_gethdrdup(src, H_ADDRESS) : nullptr;
                    if (base) {
                        if (HTEXT r = html_url_resolve(base, srcv.c_str())) {
                            srcv = text_string(r);
                            text_free(r);
                        }
                        std::free(base);
                    }
                    out += "`<text:img src=\"" + srcv + "\"";
                    if (hasw) out += " width=" + w;
                    if (hash) out += " height=" + h;
                    if (hasalt) out += " alt=\"" + alt + "\"";
                    out += " web=1>`";
                } else {
                    out += "![" + alt + "](" + srcv + ")";
                }
            }
            if (a) text_free(a);
        }
        break;
    case T_CODE:
        cls = C_TEXT;
        if (!closing) {
            codestart = out.size();
        } else if (codestart != std::string::npos && codestart <= out.size()) {
            if (out.find('\n', codestart) == std::string::npos) {
                out.insert(codestart, own ? "\x81\x6b" : "`");
                out += own ? "\x81\x6c" : "`";
            }
            codestart = std::string::npos;
        }
        break;
    case T_SPAN:
        cls = C_TEXT;
        if (own) out += closing ? "\x81\x70" : "\x81\x6f";
        break;
    case T_TABLE:
        if (!closing) {
            eol_unless_start();
            ntable++;
        } else {
            if (ntable > 0) ntable--;
            nl();
        }
        break;
    case T_STRONG:
        cls = C_TEXT;
        out += closing ? "\x81\x7a" : "\x81\x79";
        break;
    default:
        break;
    }
}

void Conv::run() {
    const size_t n = in.size();
    while (i < n && !stop) {
        const char c = in[i];
        // Line breaks.
        if (isnl(c)) {
            const size_t k = c == '\r' && i + 1 < n && in[i + 1] == '\n' ? 2 : 1;
            if (skip == S_PRE) {
                out.append(in, i, k);
                i += k;
                if (form == F_MD) out += '\t';
            } else if (skip == S_TEXTAREA || skip == S_SCRIPT || skip == S_STYLE ||
                       (content == 0 && !header) || scan) {
                out.append(in, i, k);
                i += k;
            } else {
                i += k;
                if (form == F_HTML && content > 0 && cls == C_TAG) out += ' ';
                cls = C_TAG;
            }
            continue;
        }
        const char* p = in.c_str() + i;
        switch (skip) {
        case S_COMMENT:
            // "-->" ends it: an arrow inside ("a->b") is comment text.
            if (p[0] == '-' && p[1] == '-' && p[2] == '>') {
                i += 3;
                if (output()) {
                    out.resize(skipstart);
                    cls = C_TAG;
                } else {
                    out += "-->";
                }
                skip = S_NONE;
            } else {
                out += in[i++];
            }
            continue;
        case S_SCRIPT:
        case S_STYLE:
            if (closing_at(p, skip == S_SCRIPT ? "script" : "style")) {
                size_t end = i;
                std::string t = tag_text(i, &end);
                if (!t.empty()) {
                    out += lower_name(t);
                    i = end;
                    ensure_eol();
                    if (output()) {
                        out.resize(skipstart);
                        cls = C_TAG;
                    }
                    skip = S_NONE;
                    continue;
                }
            }
            out += in[i++];
            continue;
        case S_PRE:
            if (output() && p[0] == '&') {
                char buf[16];
                const int k = html_entity_decode(p, buf);
                if (k && buf[0]) {
                    out += buf;
                    i += size_t(k);
                    continue;
                }
            }
            if (closing_at(p, "pre")) {
                size_t end = i;
                std::string t = tag_text(i, &end);
                if (!t.empty()) {
                    i = end;
                    if (output()) {
                        if (!out.empty() && out.back() == '\t') out.pop_back();
                        ensure_eol();
                        if (form == F_OWN) {
                            out += "```";
                            nl();
                        }
                    } else {
                        out += lower_name(t);
                        ensure_eol();
                    }
                    skip = S_NONE;
                    continue;
                }
            }
            out += in[i++];
            continue;
        case S_SELECT:
            if (closing_at(p, "select")) {
                size_t end = i;
                if (!tag_text(i, &end).empty()) {
                    i = end;
                    out.resize(skipstart);
                    cls = C_TAG;
                    skip = S_NONE;
                    continue;
                }
            }
            out += in[i++];
            continue;
        case S_TEXTAREA:
            if (closing_at(p, "textarea")) {
                end_textarea();
                continue;
            }
            out += in[i++];
            continue;
        case S_NONE:
            break;
        }
        if (c == '<' && !scan) {
            if (p[1] == '!' && p[2] == '-' && p[3] == '-') {
                skip = S_COMMENT;
                skipstart = out.size();
                out.append(in, i, 4);
                i += 4;
                continue;
            }
            const bool script = word_at(p + 1, "script"), style = word_at(p + 1, "style");
            const bool pre = word_at(p + 1, "pre"), sel = output() && word_at(p + 1, "select");
            const bool ta = word_at(p + 1, "textarea");
            if (script || style || pre || sel || ta) {
                size_t end = i;
                std::string t = tag_text(i, &end);
                if (!t.empty()) {
                    if (!sel && !linestart()) nl();
                    skipstart = out.size();
                    i = end;
                    if (pre && form == F_OWN) {
                        out += "```pre";
                        nl();
                    } else if (pre && form == F_MD) {
                        out += '\t';
                    } else {
                        out += lower_name(t);
                    }
                    skipbody = out.size();
                    skip = script ? S_SCRIPT : style ? S_STYLE : pre ? S_PRE : sel ? S_SELECT : S_TEXTAREA;
                    continue;
                }
            }
        }
        if (c == '<') {
            size_t end = i;
            std::string t = tag_text(i, &end);
            if (!t.empty()) {
                i = end;
                handle_tag(std::move(t));
                continue;
            }
        }
        if (c == ' ' || c == '\t') {
            if (cls == C_TEXT || scan) {
                out += scan ? c : ' ';
                cls = C_BLANK;
            }
            i++;
            continue;
        }
        if (c == '&' && !scan) {
            char buf[16];
            const int k = html_entity_decode(p, buf);
            if (k && (buf[0] || !output())) {  // an unknown name stays text
                if (output()) {
                    if (form == F_MD && buf[0] == '>' && !buf[1] && linestart()) out += '\\';
                    out += buf;
                } else {
                    out.append(in, i, size_t(k));
                }
                i += size_t(k);
                cls = C_TEXT;
                continue;
            }
        }
        text_char();
    }
    if (i < n && stop) out.append(in, i, n - i);
}

// Where a record text's body starts: 0 for a text that is no record.
size_t body_start(HTEXT t, const std::string& s) {
    if (!rec_namecolon(s.c_str())) return 0;
    const int64_t b = rec_bodypos(t);
    return b > 0 && size_t(b) <= s.size() ? size_t(b) : 0;
}

}  // namespace

void html_to_text(HTEXT src, HTEXT res) {
    if (!src) return;
    const bool bodyonly = res && rec_getint(res, O_BODY);
    std::string work;
    if (bodyonly) {
        const int64_t b = rec_bodypos(src);
        const std::string all = text_string(src);
        if (b >= 0 && size_t(b) <= all.size()) work = all.substr(size_t(b));
    } else {
        work = text_string(src);
    }
    Conv cv(work, src, res);
    text_setcur(src, 0);
    const bool own = rec_gethdrint(src, O_OWN) != 0;
    const int md = rec_gethdrint(src, O_MD);
    cv.form = own ? F_OWN : md ? F_MD : F_HTML;
    cv.textlinks_only = md == 2;
    if (res) {
        cv.detect = rec_getint(res, O_DETECT) != 0;
        if (cv.detect) rec_delete(res, O_DETECT);
        cv.scan = rec_getint(res, O_SCAN) != 0;
        cv.nogen = rec_getint(res, O_NOGEN) != 0;
    }
    // A record's header lines are no HTML: they pass unchanged.
    if (!bodyonly) {
        cv.bodypos = body_start(src, work);
        cv.out = work.substr(0, cv.bodypos);
        cv.i = cv.bodypos;
    }
    cv.run();
    if (cv.hdrpos != std::string::npos && cv.longrow && !cv.oldgen) {
        std::string line = std::string(kTableLf) + "\r\n";
        cv.out.insert(cv.hdrpos, line);
    }
    if (cv.scan && cv.feed) cv.set_result_int(R_FEED, 1);
    if (cv.detect) return;
    if (res && cv.titled) {
        bool has = false;
        const std::string t = field(res, R_TITLE, &has);
        if (has) {
            if (HTEXT v = text_newstr(t.c_str())) {
                html_text_unescape(v);
                rec_setraw(res, R_TITLE, text_string(v).c_str());
                text_free(v);
            }
        }
    }
    // A scan only collects; the text stays as it was.
    if (cv.scan) return;
    if (bodyonly) {
        if (rec_bodypos(src) >= 0) rec_setbodystr(src, cv.out.c_str());
    } else {
        // The new content goes in before the old goes out: a failed insert keeps the text.
        const int64_t old = text_len(src);
        text_setcur(src, 0);
        if (cv.out.empty() || text_insbytes(src, cv.out.data(), int64_t(cv.out.size())) == int64_t(cv.out.size())) {
            text_setcur(src, int64_t(cv.out.size()));
            text_delete(src, old);
        }
        text_setcur(src, 0);
    }
}
