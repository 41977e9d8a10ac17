// The abbreviation parser: the scan that finds where an abbreviation begins, the tokens of
// build mode, and the element-line program made from them.
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "text/recfield.h"
#include "html/snip.h"
#include "html/snipint.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"

namespace {

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool alpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool wordbyte(unsigned char c) {
    return snip_alnum(c) || c == '-' || c == '_' || c == ':' || c == '$' || c == '@';
}

// The byte after the bracket that closes the one at i (same kind nested), or npos.
size_t bracket_close(std::string_view s, size_t i) {
    const char open = s[i], close = open == '[' ? ']' : open == '{' ? '}' : ')';
    int nest = 0;
    for (size_t j = i; j < s.size(); j++) {
        if (s[j] == open) nest++;
        else if (s[j] == close && --nest == 0) return j + 1;
    }
    return std::string_view::npos;
}

// The end of a raw tag at i: its ">", for a comment its "-->", else the end.
size_t raw_end(std::string_view s, size_t i) {
    size_t e;
    if (s.substr(i, 4) == "<!--") e = s.find("-->", i + 4), e = e == s.npos ? s.size() : e + 3;
    else e = s.find('>', i), e = e == s.npos ? s.size() : e + 1;
    return e;
}

bool is_input_reset(std::string_view k) {
    static const char r[] = "input:reset";
    if (k.size() != 11) return false;
    for (size_t i = 0; i < 11; i++)
        if ((k[i] | (alpha(k[i]) ? 0x20 : 0)) != r[i]) return false;
    return true;
}

// The decoded value of the last successful lookup.
std::string found_value(int size) {
    HTEXT r = snip_resource();
    return snip_decode(text_cstr(r) + text_getcur(r), size_t(size - 1));
}

bool parse(std::string_view in, int flags, SnipToks& out, int depth, int& aliases) {
    if (depth > SNIP_MAXDEPTH) return false;
    out.src.assign(in);
    out.toks.clear();
    std::string& s = out.src;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            i++;
            continue;
        }
        if (c >= 0x80) {
            i += size_t(snip_charlen(s.data() + i, s.data() + s.size()));
            continue;
        }
        if (c == '<') {
            const size_t e = raw_end(s, i);
            out.toks.emplace_back('<', i, e - i);
            i = e;
            continue;
        }
        SNIPMATCH m{};
        if (const int size = snip_html_lookup(s.c_str() + i, 1, &m); size && m.matched > 0) {
            if (++aliases > SNIP_MAXALIAS) return false;
            const size_t klen = size_t(m.matched);
            std::string rep = is_input_reset(std::string_view(s).substr(i, klen))
                                  ? std::string("<input type=\"reset\" value=\"\" />")
                                  : found_value(size);
            s.erase(i, klen);
            std::string cut;
            if (i < s.size() && s[i] == '[') {
                const size_t e = bracket_close(s, i);
                if (e != s.npos) {
                    cut = s.substr(i, e - i);
                    s.erase(i, e - i);
                }
            }
            if (!cut.empty()) {
                size_t at = 0;
                while (at < rep.size() && alpha(static_cast<unsigned char>(rep[at]))) at++;
                if (at == 0) at = rep.size();
                rep.insert(at, cut);
            }
            s.insert(i, rep);
            if (s.size() > size_t(1) << 20) return false;
            continue;
        }
        if (snip_alnum(c)) {
            size_t e = i;
            while (e < s.size() && wordbyte(static_cast<unsigned char>(s[e]))) e++;
            out.toks.emplace_back(SNIPTOK_WORD, i, e - i);
            i = e;
            continue;
        }
        switch (c) {
        case '[':
        case '{': {
            const size_t e = bracket_close(s, i);
            if (e == s.npos) return true;
            out.toks.emplace_back(int(c), i + 1, e - i - 2);
            i = e;
            continue;
        }
        case '*':
            if ((!out.toks.empty() && i + 1 < s.size() && digit(s[i + 1])) || (flags & SNIP_DIALOG)) {
                size_t e = i + 1;
                int64_t n = 0;
                while (e < s.size() && digit(s[e])) {
                    if (n < 100000000) n = n * 10 + (s[e] - '0');
                    e++;
                }
                SnipTok t('*', i, e - i);
                t.count = n;
                out.toks.push_back(std::move(t));
                i = e;
            } else {
                i++;
            }
            continue;
        case '(': {
            const size_t e = bracket_close(s, i);
            if (e == s.npos) return true;
            auto sub = std::make_unique<SnipToks>();
            if (!parse(std::string_view(s).substr(i + 1, e - i - 2), flags, *sub, depth + 1, aliases)) return false;
            if (!sub->toks.empty()) {
                SnipTok t(SNIPTOK_GROUP, i, e - i);
                t.sub = std::move(sub);
                out.toks.push_back(std::move(t));
            }
            i = e;
            continue;
        }
        case '#':
        case '+':
        case '.':
        case '>':
        case '^':
            out.toks.emplace_back(int(c), i, 1);
            i++;
            continue;
        default:
            i++;
            continue;
        }
    }
    return true;
}

// ---- Program lines ----

// Where the value of the field goes on the line: a new field is appended; an existing one is
// reached at its value's end, after a space unless length is -1. *added tells which.
size_t line_attr(std::string& line, std::string_view name, int length, bool* added) {
    const std::string f = "\t" + std::string(name) + "=";
    const size_t at = line.find(f);
    if (at == line.npos) {
        line += f;
        if (added) *added = true;
        return line.size();
    }
    if (added) *added = false;
    size_t e = line.find('\t', at + f.size());
    if (e == line.npos) e = line.size();
    if (length != -1) line.insert(e++, " ");
    return e;
}

// The name after a line's head.
std::string_view line_name(std::string_view line) {
    SNIPHEAD h{};
    const char* p = snip_line_head(line.data(), &h);
    size_t off = size_t(p - line.data());
    if (off > line.size()) off = line.size();
    std::string_view rest = line.substr(off);
    return rest.substr(0, rest.find('\t'));
}

uint32_t name_id(std::string_view n) {
    char buf[16];
    const size_t k = n.size() < 15 ? n.size() : 15;
    memcpy(buf, n.data(), k);
    buf[k] = 0;
    return id_pack(buf);
}

void add_field(std::string& line, std::string_view name, std::string_view value, int flags) {
    const bool placeholder = (flags & 1) && value.substr(0, 2) == SNIP_FIELD;
    bool added = false;
    const size_t at = line_attr(line, name, value.empty() || placeholder ? -1 : 0, &added);
    if (placeholder && !added) return;  // the line's own value wins over the template's
    line.insert(at, value);
}

}  // namespace

bool snip_alnum(unsigned char c) { return digit(c) || alpha(c); }

int snip_charlen(const char* p, const char* end) {
    if (static_cast<unsigned char>(*p) < 0x80) return 1;
    int n = code_charlen(p);
    if (n < 1) n = 1;
    if (n > end - p) n = int(end - p);
    return n;
}

void snip_attrs_str(std::string& line, std::string_view s, uint32_t element, int flags) {
    size_t i = 0;
    const size_t to = s.size();
    auto run_to_space = [&](size_t from) {
        size_t e = from;
        while (e < to && s[e] != ' ') e++;
        return e;
    };
    while (i < to) {
        while (i < to && s[i] == ' ') i++;
        if (i >= to) break;
        const size_t start = i;
        std::string name;
        bool shorthand = false, bang = false, flagform = false;
        if ((flags & 2) && (s[i] == '#' || s[i] == '.')) {
            name = s[i] == '#' ? "id" : "class";
            shorthand = true;
            i++;
            while (i < to && s[i] == ' ') i++;
        } else {
            if (s[i] == '!' && i + 1 < to && alpha(s[i + 1])) {
                bang = true;
                i++;
            }
            if (i < to && alpha(s[i])) {
                const size_t n0 = i;
                while (i < to && (snip_alnum(s[i]) || s[i] == '-' || s[i] == ':')) i++;
                name.assign(s.substr(n0, i - n0));
                if (i < to && s[i] == '.') {
                    flagform = true;
                    i++;
                }
            }
        }
        bool valued = false;
        std::string value;
        if (!name.empty()) {
            size_t j = i;
            if (!shorthand)
                while (j < to && s[j] == ' ') j++;
            if (shorthand || (j < to && s[j] == '=')) {
                i = j;
                if (!shorthand) i++;
                valued = true;
                if (i < to && (s[i] == '"' || s[i] == '\'')) {
                    const char q = s[i++];
                    const size_t e = s.find(q, i);
                    const size_t ve = e == s.npos || e > to ? to : e;
                    value.assign(s.substr(i, ve - i));
                    i = ve < to ? ve + 1 : to;
                } else {
                    const size_t e = run_to_space(i);
                    value.assign(s.substr(i, e - i));
                    i = e;
                }
            } else if (flagform) {
                valued = true;
                value = name;
            }
        }
        if (valued) {
            if (!bang) add_field(line, name, value, flags);
            continue;
        }
        // The bare form: the run from this byte up to the next space.
        const size_t e = run_to_space(start);
        i = e;
        std::string_view run = s.substr(start, e - start);
        if (run.empty()) {
            i = start + 1;
            continue;
        }
        if (element == 572051) add_field(line, "href", run, flags);
        else if (element == 1154748260) add_field(line, "src", run, flags);
        else add_field(line, run, "", flags);
    }
}

void snip_scan(SNIPSCAN* scan, int flags) {
    scan->abbrstart = nullptr;
    scan->filter = 0;
    if (!scan->linestart || !scan->cursor || scan->cursor < scan->linestart) return;
    const std::string s(scan->linestart, size_t(scan->cursor - scan->linestart));
    const size_t n = s.size();
    int64_t start = -1;
    size_t i = 0;
    auto mark = [&]() {
        if (start < 0) start = int64_t(i);
    };
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            start = -1;
            i++;
            continue;
        }
        if (c >= 0x80) {
            start = -1;
            i += size_t(snip_charlen(s.data() + i, s.data() + n));
            continue;
        }
        if (c == '<') {
            start = -1;
            i = raw_end(s, i);
            continue;
        }
        SNIPMATCH m{};
        if (snip_html_lookup(s.c_str() + i, 1, &m) && m.matched > 0) {
            mark();
            i += size_t(m.matched);
            continue;
        }
        if (snip_alnum(c)) {
            mark();
            while (i < n && wordbyte(static_cast<unsigned char>(s[i]))) i++;
            continue;
        }
        switch (c) {
        case '[':
        case '{':
        case '(': {
            const size_t e = bracket_close(s, i);
            if (e == s.npos) {
                start = -1;
                i = n;
                continue;
            }
            mark();
            i = e;
            continue;
        }
        case '*':
            if (start >= 0 && ((i + 1 < n && digit(s[i + 1])) || (flags & SNIP_DIALOG))) {
                i++;
                while (i < n && digit(s[i])) i++;
            } else {
                start = -1;
                i++;
            }
            continue;
        case '|':
            if (i + 2 == n) {
                switch (s[i + 1]) {
                case 'c': scan->filter = 23521; break;
                case 'e': scan->filter = 7167; break;
                case 's': scan->filter = 47601293; break;
                default: break;
                }
                i = n;
            } else {
                start = -1;
                i++;
            }
            continue;
        case '#':
        case '+':
        case '.':
        case '>':
        case '^':
            mark();
            i++;
            continue;
        default:
            start = -1;
            i++;
            continue;
        }
    }
    if (start >= 0) scan->abbrstart = scan->linestart + start;
}

bool snip_parse_str(std::string_view src, int flags, SnipToks& out) {
    int aliases = 0;
    return parse(src, flags, out, 0, aliases);
}

bool snip_lines_str(const SnipToks& tk, SnipProg& prog) {
    prog.lines.clear();
    prog.built.clear();
    prog.subs.clear();
    int n = 0;
    bool open = false;  // the last line is not ended
    auto bytes = [&](const SnipTok& t) { return std::string_view(tk.src).substr(t.pos, t.len); };
    auto new_line = [&](const std::string& head) {
        prog.lines.push_back(head);
        open = true;
    };
    for (size_t k = 0; k < tk.toks.size(); k++) {
        const SnipTok& t = tk.toks[k];
        switch (t.kind) {
        case '#':
        case '.': {
            if (!open) new_line(std::to_string(n) + " ");
            std::string& line = prog.lines.back();
            const size_t at = line_attr(line, t.kind == '#' ? "id" : "class", 0, nullptr);
            if (k + 1 < tk.toks.size()) {
                if (tk.toks[k + 1].kind != SNIPTOK_WORD) return false;
                line.insert(at, bytes(tk.toks[++k]));
            }
            break;
        }
        case '*': {
            if (!open) new_line("");
            std::string& line = prog.lines.back();
            line.insert(0, "*" + std::to_string(t.count) + " ");
            break;
        }
        case '+':
        case '>':
        case '^':
            open = false;
            if (t.kind == '>') {
                if (++n > SNIP_MAXDEPTH) return false;
            }
            if (t.kind == '^' && n > 0) n--;
            break;
        case '<':
        case '{':
            if (!open) {
                new_line(std::to_string(n) + ";" + std::string(bytes(t)));
            } else if (SNIPHEAD h{}; snip_line_head(prog.lines.back().c_str(), &h), h.kind == ';') {
                // A raw text joins the raw text before it: the builder writes only a raw
                // line's payload, so a text field there would be lost.
                prog.lines.back() += bytes(t);
            } else {
                std::string& line = prog.lines.back();
                const size_t at = line_attr(line, "%%%", -1, nullptr);
                line.insert(at, bytes(t));
            }
            break;
        case '[': {
            if (!open) new_line(std::to_string(n) + " ");
            std::string& line = prog.lines.back();
            snip_attrs_str(line, bytes(t), name_id(line_name(line)), 0);
            break;
        }
        case SNIPTOK_WORD:
            if (open) return false;
            new_line(std::to_string(n) + " " + std::string(bytes(t)));
            break;
        case SNIPTOK_GROUP: {
            if (open || !t.sub) return false;
            auto sub = std::make_unique<SnipProg>();
            if (!snip_lines_str(*t.sub, *sub)) return false;
            new_line(std::to_string(n) + ":" + std::to_string(prog.subs.size()));
            prog.subs.push_back(std::move(sub));
            break;
        }
        default:
            break;
        }
    }
    if (!prog.lines.empty() && prog.lines.back().empty()) prog.lines.pop_back();
    prog.built.assign(prog.lines.size(), false);
    return true;
}

// ---- The text forms ----

const char* snip_line_head(const char* line, SNIPHEAD* head) {
    SNIPHEAD h{1, 0, ' '};
    const char* p = line;
    if (*p == '*') {
        p++;
        int64_t c = 0;
        while (digit(*p)) {
            if (c < 100000000) c = c * 10 + (*p - '0');
            p++;
        }
        h.count = int(c);
        if (*p == ' ') p++;
    }
    int d = 0;
    while (digit(*p)) {
        if (d < 100000) d = d * 10 + (*p - '0');
        p++;
    }
    h.depth = d;
    if (*p == ' ' || *p == ';' || *p == ':') h.kind = *p++;
    if (head) *head = h;
    return p;
}

namespace {

// The current line of a text as a string, and its start and length.
std::string cur_line(HTEXT t, int64_t* start, int64_t* len) {
    const int64_t c = text_getcur(t);
    const int64_t s = text_bol(t, c);
    text_setcur(t, s);
    int64_t n = 0;
    const char* p = text_line(t, &n);
    *start = s;
    *len = n;
    text_setcur(t, c);
    return p ? std::string(p, size_t(n)) : std::string();
}

void put_line(HTEXT t, int64_t start, int64_t len, const std::string& line, size_t cursor) {
    text_setcur(t, start);
    text_delete(t, len);
    if (!line.empty()) text_insert(t, line.data(), TI_BYTES | uint32_t(line.size()));
    text_setcur(t, start + int64_t(cursor));
}

HTEXT tokens_text(SnipToks& tk, HTEXT source) {
    HTEXT list = text_new();
    if (!list) return nullptr;
    text_setrecsize(list, sizeof(SNIPTOKEN));
    for (SnipTok& t : tk.toks) {
        SNIPTOKEN r{t.kind, source, int64_t(t.pos), t.kind == '*' ? t.count : int64_t(t.len)};
        if (t.kind == SNIPTOK_GROUP && t.sub) {
            HTEXT inner = text_new();
            if (inner && !t.sub->src.empty())
                text_insert(inner, t.sub->src.data(), TI_BYTES | uint32_t(t.sub->src.size()));
            HTEXT sub = tokens_text(*t.sub, inner);
            if (inner) {
                rec_ownhtext(list, inner);
                text_free(inner);
            }
            if (sub) {
                rec_ownhtext(list, sub);
                text_free(sub);
            }
            r.text = sub;
        }
        text_gotoend(list);
        text_insert(list, &r, TI_BYTES | uint32_t(sizeof r));
    }
    text_rewind(list);
    return list;
}

bool tokens_of(HTEXT list, SnipToks& tk, int depth) {
    if (!list || depth > SNIP_MAXDEPTH) return false;
    tk.toks.clear();
    tk.src.clear();
    const int64_t n = text_len(list) / int64_t(sizeof(SNIPTOKEN));
    const char* p = text_cstr(list);
    for (int64_t i = 0; i < n; i++) {
        SNIPTOKEN r;
        memcpy(&r, p + i * int64_t(sizeof r), sizeof r);
        SnipTok t(r.kind);
        if (r.kind == SNIPTOK_GROUP) {
            t.sub = std::make_unique<SnipToks>();
            if (!tokens_of(r.text, *t.sub, depth + 1)) return false;
        } else if (r.kind == '*') {
            t.count = r.len;
        } else if (r.text && r.pos >= 0 && r.len >= 0 && r.pos + r.len <= text_len(r.text)) {
            t.pos = tk.src.size();
            t.len = size_t(r.len);
            tk.src.append(text_cstr(r.text) + r.pos, size_t(r.len));
        }
        tk.toks.push_back(std::move(t));
    }
    return true;
}

}  // namespace

HTEXT snip_parse(HTEXT source, SNIPSCAN* scan, int flags) {
    if (scan) {
        snip_scan(scan, flags);
        return nullptr;
    }
    if (!source) return nullptr;
    SnipToks tk;
    const char* p = text_cstr(source);
    if (!snip_parse_str(std::string_view(p ? p : "", size_t(text_len(source))), flags, tk)) return nullptr;
    text_setstr(source, tk.src.c_str());
    return tokens_text(tk, source);
}

void snip_free_tokens(HTEXT tokens) {
    if (tokens) text_free(tokens);  // the groups are owned by the list
}

HTEXT snip_lines(HVIEW, HTEXT tokens) {
    SnipToks tk;
    SnipProg prog;
    if (!tokens_of(tokens, tk, 0) || !snip_lines_str(tk, prog)) return nullptr;
    return snip_program_text(prog);
}

HTEXT snip_program_text(const SnipProg& prog) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    for (const std::string& l : prog.lines) {
        std::string line = l;
        SNIPHEAD h{};
        const char* after = snip_line_head(l.c_str(), &h);
        if (h.kind == ':') {
            const size_t idx = size_t(atoll(after));
            HTEXT sub = idx < prog.subs.size() ? snip_program_text(*prog.subs[idx]) : nullptr;
            line.resize(size_t(after - l.c_str()));
            line += std::to_string(reinterpret_cast<uintptr_t>(sub));
            if (sub) {
                rec_ownhtext(t, sub);
                text_free(sub);
            }
        }
        text_gotoend(t);
        text_insert(t, line.data(), TI_BYTES | uint32_t(line.size()));
        text_addnl(t);
    }
    text_rewind(t);
    return t;
}

bool snip_program_of(HTEXT t, SnipProg& prog, int depth) {
    if (!t || depth > SNIP_MAXDEPTH) return false;
    const char* p = text_cstr(t);
    const int64_t n = text_len(t);
    int64_t i = 0;
    while (p && i < n) {
        int64_t e = i;
        while (e < n && p[e] != '\r' && p[e] != '\n') e++;
        std::string line(p + i, size_t(e - i));
        SNIPHEAD h{};
        const char* after = snip_line_head(line.c_str(), &h);
        if (h.kind == ':') {
            const uintptr_t handle = uintptr_t(strtoull(after, nullptr, 10));
            HTEXT sub = reinterpret_cast<HTEXT>(handle);
            auto s = std::make_unique<SnipProg>();
            if (!text_islive(sub) || !snip_program_of(sub, *s, depth + 1)) return false;
            line.resize(size_t(after - line.c_str()));
            line += std::to_string(prog.subs.size());
            prog.subs.push_back(std::move(s));
        }
        prog.lines.push_back(std::move(line));
        if (e < n && p[e] == '\r') e++;
        if (e < n && p[e] == '\n') e++;
        i = e;
    }
    prog.built.assign(prog.lines.size(), false);
    return true;
}

void snip_free_program(HTEXT program) {
    if (program) text_free(program);  // the sub-programs are owned by it
}

int snip_line_attr(HTEXT program, const char* name, int length) {
    if (!program || !name) return 0;
    int64_t s = 0, n = 0;
    std::string line = cur_line(program, &s, &n);
    bool added = false;
    const size_t at = line_attr(line, length > 0 ? std::string_view(name, size_t(length)) : std::string_view(name),
                                length, &added);
    put_line(program, s, n, line, at);
    return added ? 1 : 0;
}

void snip_attrs_parse(HTEXT program, const char* from, const char* to, uint32_t element, int flags) {
    if (!program || !from || !to || to <= from) return;
    const std::string attrs(from, size_t(to - from));
    int64_t s = 0, n = 0;
    std::string line = cur_line(program, &s, &n);
    snip_attrs_str(line, attrs, element, flags);
    put_line(program, s, n, line, line.size());
}

const char* snip_bracket_end(HTEXT source, const char* at, const char* end, SNIPTOKEN* token) {
    if (!at || !end || at >= end || (*at != '[' && *at != '{')) return nullptr;
    const size_t e = bracket_close(std::string_view(at, size_t(end - at)), 0);
    if (e == std::string_view::npos) return nullptr;
    if (token) {
        const char* base = source ? text_cstr(source) : nullptr;
        *token = SNIPTOKEN{*at, source, base ? int64_t(at + 1 - base) : 0, int64_t(e - 2)};
    }
    return at + e;
}
