// The HTML builder: element lines to one line of HTML, with templates, implicit names,
// repetitions and numbering.
#include <cstring>
#include <string>

#include "base/id.h"
#include "html/snip.h"
#include "html/snipint.h"
#include "text/text.h"
#include "view/dizaro.h"

namespace {

bool in_context_set(uint32_t id) {
    switch (id) {
    case 16: case 193: case 552: case 738: case 768: case 5530: case 33642005: return true;
    default: return false;
    }
}

uint32_t pack_run(const char* p, const char* end) {
    char buf[8];
    int n = 0;
    while (p < end && n < 7 && snip_alnum(static_cast<unsigned char>(*p))) buf[n++] = *p++;
    if (n == 7) return 0;  // longer than any packed name
    buf[n] = 0;
    return id_pack(buf);
}

const char* implicit_name(uint32_t c) {
    switch (c) {
    case 16: case 193: return "span";
    case 552: case 768: return "li";
    case 738: return "td";
    case 33642005: return "tr";
    default: return "div";
    }
}

struct Build {
    HVIEW view;
    int64_t elems = 0;
};

bool build(Build& b, SnipProg& prog, std::string& out, int depth);

// Fills in the element line's name from its template or context, once.
void fill_name(Build& b, SnipProg& prog, size_t li, const std::string& out, const SNIPHEAD& h, size_t off) {
    std::string& line = prog.lines[li];
    size_t tab = line.find('\t', off);
    if (tab == line.npos) tab = line.size();
    const std::string name = line.substr(off, tab - off);
    std::string newname;
    std::string attrs;
    if (!name.empty()) {
        SNIPMATCH m{};
        const int size = snip_html_lookup(name.c_str(), 2, &m);
        if (size > 1) {
            HTEXT r = snip_resource();
            const std::string t = snip_decode(text_cstr(r) + text_getcur(r), size_t(size - 1));
            size_t e = 1;
            while (e < t.size() && (snip_alnum(t[e]) || t[e] == '$' || t[e] == '_')) e++;
            const bool isvoid = t.size() >= 3 && t.compare(t.size() - 2, 2, "/>") == 0;
            newname = std::string(isvoid ? "/" : "") + (h.count == 0 ? "*" : "") + t.substr(1, e - 1);
            size_t ae = t.size();
            if (ae && t[ae - 1] == '>') ae--;
            if (isvoid) ae--;
            if (ae > e) attrs = t.substr(e, ae - e);
        } else {
            newname = (h.count == 0 ? "*" : "") + name;
        }
    } else {
        uint32_t c = snip_context_of(out.data(), out.data() + out.size());
        if (!c && b.view && b.view->text) {
            const char* p = text_cstr(b.view->text);
            if (p) c = snip_context_of(p, p + text_getcur(b.view->text));
        }
        newname = std::string(h.count == 0 ? "*" : "") + implicit_name(c);
    }
    line.replace(off, tab - off, newname);
    if (!attrs.empty()) snip_attrs_str(line, attrs, 0, 1);
    prog.built[li] = true;
}

bool build_line(Build& b, SnipProg& prog, size_t li, std::string& out, int depth) {
    if (++b.elems > SNIP_MAXELEMS || out.size() > (size_t(16) << 20)) return false;
    SNIPHEAD h{};
    const size_t off = size_t(snip_line_head(prog.lines[li].c_str(), &h) - prog.lines[li].c_str());
    if (h.kind == ':') {
        const size_t idx = size_t(atoll(prog.lines[li].c_str() + off));
        if (idx >= prog.subs.size()) return true;
        std::string sub;
        if (!build(b, *prog.subs[idx], sub, depth + 1)) return false;
        out += sub;
        return true;
    }
    if (h.kind == ';') {
        const std::string& l = prog.lines[li];
        const size_t tab = l.find('\t', off);
        out.append(l, off, (tab == l.npos ? l.size() : tab) - off);
        return true;
    }
    if (!prog.built[li]) fill_name(b, prog, li, out, h, off);
    const std::string& line = prog.lines[li];
    size_t tab = line.find('\t', off);
    if (tab == line.npos) tab = line.size();
    std::string_view name(line.data() + off, tab - off);
    if (!name.empty() && name[0] == '/') name.remove_prefix(1);
    out += '<';
    out += name;
    std::string text, attrs;
    bool hastext = false;
    size_t f = tab;
    while (f < line.size()) {
        size_t e = line.find('\t', f + 1);
        if (e == line.npos) e = line.size();
        std::string_view field(line.data() + f + 1, e - f - 1);
        const size_t eq = field.find('=');
        if (field.substr(0, 4) == "%%%=") {
            if (!hastext) text.assign(field.substr(4));
            hastext = true;
        } else {
            if (!attrs.empty()) attrs += ' ';
            if (eq == field.npos) {
                attrs += field;
            } else {
                attrs += field.substr(0, eq);
                attrs += "=\"";
                attrs += field.substr(eq + 1);
                attrs += '"';
            }
        }
        f = e;
    }
    if (!attrs.empty()) out += ' ' + attrs;
    out += '>';
    out += text;
    return true;
}

bool build(Build& b, SnipProg& prog, std::string& out, int depth) {
    if (depth > SNIP_MAXDEPTH) return false;
    std::vector<SNIPOPEN> st;
    const size_t n = prog.lines.size();
    size_t li = 0;
    auto depth_of = [&](size_t i) {
        SNIPHEAD h{};
        snip_line_head(prog.lines[i].c_str(), &h);
        return h;
    };
    while (true) {
        int d = li < n ? depth_of(li).depth : 0;
        bool repeating = false;
        while (!st.empty() && st.back().depth >= d) {
            SNIPOPEN& top = st.back();
            const std::string& l = prog.lines[size_t(top.line)];
            SNIPHEAD h{};
            const char* after = snip_line_head(l.c_str(), &h);
            if (h.kind == ' ') {
                const char* e = strchr(after, '\t');
                std::string_view name(after, e ? size_t(e - after) : strlen(after));
                if (name.empty() || name[0] != '/') {
                    out += "</";
                    out += name;
                    out += '>';
                }
            }
            int index = 0, total = 1;
            for (size_t k = st.size(); k-- > 0;) {
                if (st[k].count >= 2) {
                    index = st[k].count - st[k].remaining;
                    total = st[k].count;
                    break;
                }
            }
            snip_number_str(out, size_t(top.outpos), index, total);
            if (--top.remaining > 0) {
                li = size_t(top.line);
                d = top.depth;
                repeating = true;
                break;
            }
            st.pop_back();
        }
        if (li >= n) {
            if (st.empty()) break;
            continue;
        }
        const SNIPHEAD h = depth_of(li);
        const size_t p = out.size();
        if (!build_line(b, prog, li, out, depth)) return false;
        if (!repeating) {
            const int count = h.count <= 0 ? 1 : h.count;
            st.push_back(SNIPOPEN{int32_t(li), int64_t(p), count, count, h.depth});
        }
        li++;
    }
    return true;
}

}  // namespace

uint32_t snip_context_of(const char* begin, const char* at) {
    for (const char* p = at; p > begin;) {
        --p;
        if (*p != '<') continue;
        const uint32_t id = pack_run(p + 1, at);
        if (in_context_set(id)) return id;
    }
    return 0;
}

void snip_number_str(std::string& out, size_t from, int index, int total) {
    size_t i = from;
    while (i < out.size()) {
        if (out[i] != '$') {
            i++;
            continue;
        }
        size_t e = i;
        while (e < out.size() && out[e] == '$') e++;
        const size_t run = e - i;
        int64_t v = index;
        if (e < out.size() && out[e] == '@') {
            size_t q = e + 1;
            const bool minus = q < out.size() && out[q] == '-';
            if (minus) q++;
            int64_t num = 0;
            const size_t ds = q;
            while (q < out.size() && out[q] >= '0' && out[q] <= '9') {
                if (num < 100000000) num = num * 10 + (out[q] - '0');
                q++;
            }
            const bool digits = q > ds;
            if (minus || digits) {
                if (!minus) v = num + index - 1;
                else if (digits) v = num - index - 1;
                else v = int64_t(total) - index - 1;
                e = q;
            }
        }
        std::string num = std::to_string(v + 1);
        if (num.size() < run) num.insert(0, run - num.size(), '0');
        else if (num.size() > run) num = num.substr(num.size() - run);
        out.replace(i, e - i, num);
        i += num.size();
    }
}

bool snip_build_str(HVIEW view, SnipProg& prog, std::string& out) {
    Build b{view};
    out.clear();
    return build(b, prog, out, 0);
}

HTEXT snip_build(HVIEW view, HTEXT program) {
    SnipProg prog;
    std::string out;
    if (!snip_program_of(program, prog, 0) || !snip_build_str(view, prog, out)) return nullptr;
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (!out.empty()) text_insert(t, out.data(), TI_BYTES | uint32_t(out.size()));
    text_rewind(t);
    return t;
}

void snip_number(HTEXT output, int64_t from, int index, int total) {
    if (!output || from < 0 || from > text_len(output)) return;
    std::string s(text_cstr(output), size_t(text_len(output)));
    snip_number_str(s, size_t(from), index, total);
    const int64_t c = text_getcur(output);
    text_setstr(output, s.c_str());
    text_setcur(output, c < int64_t(s.size()) ? c : int64_t(s.size()));
}

uint32_t snip_context_elem(HTEXT text) {
    if (!text) return 0;
    const char* p = text_cstr(text);
    return p ? snip_context_of(p, p + text_getcur(text)) : 0;
}
