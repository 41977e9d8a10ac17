// Attribute lists and header parameters: one-line lists of pairs to records of field
// lines and back.
#include "text/recattr.h"

#include <cstring>
#include <string>
#include <vector>

#include "text/rec.h"
#include "text/recfield.h"
#include "text/text.h"

using namespace rec_detail;

namespace {

struct Out {
    HTEXT t;
    bool ok = true;
    void line(const std::string& s) { ok = ok && add(t, s.data(), static_cast<int64_t>(s.size())) && addnl(t); }
    // The record's separator rule: a TAB when the value begins with a space.
    void field(const std::string& name, const std::string& value, bool textkey) {
        std::string s = name;
        s += textkey ? "\t" : (!value.empty() && value[0] == ' ') ? ":\t" : ": ";
        s += value;
        line(s);
    }
};

struct In {
    const char* p;
    int64_t i, e;
    bool more() const { return i < e; }
    char at(int64_t k) const { return k < e ? p[k] : 0; }
    int64_t find(char c, int64_t from) const {
        while (from < e && p[from] != c) from++;
        return from;
    }
    void skipblanks() {
        while (i < e && (p[i] == ' ' || p[i] == '\t')) i++;
    }
    int64_t namelen() const {
        int64_t k = i;
        while (k < e && isnamechr(static_cast<unsigned char>(p[k]))) k++;
        return k - i;
    }
    std::string str(int64_t a, int64_t b) const { return std::string(p + a, static_cast<size_t>(b - a)); }
};

// A value in the counted form (N and a double quote, ending at the N+1-th quote after
// it), in double quotes, or plain up to stop. False when a quoted value is not closed.
bool readvalue(In& in, char stop, std::string* value) {
    int64_t k = in.i;
    while (k < in.e && in.p[k] >= '0' && in.p[k] <= '9') k++;
    if (k > in.i && in.at(k) == '"') {
        int64_t n = 0;
        for (int64_t j = in.i; j < k; j++) n = n < 100000000 ? n * 10 + (in.p[j] - '0') : n;
        int64_t s = k + 1, q = s;
        for (int64_t seen = 0; q < in.e; q++)
            if (in.p[q] == '"' && seen++ == n) break;
        *value = in.str(s, q);
        in.i = q < in.e ? q + 1 : q;
        return true;
    }
    if (in.at(in.i) == '"') {
        int64_t q = in.find('"', in.i + 1);
        if (q >= in.e) return false;
        *value = in.str(in.i + 1, q);
        in.i = q + 1;
        return true;
    }
    int64_t q = in.find(stop, in.i);
    *value = in.str(in.i, q);
    in.i = q;
    return true;
}

void readxml(In& in, Out& out, bool textkey) {
    while (in.more()) {
        int64_t n = in.namelen();
        if (!n) return;
        std::string name = in.str(in.i, in.i + n), value;
        in.i += n;
        if (in.at(in.i) == '=') {
            in.i++;
            while (in.at(in.i) == ' ') in.i++;
            char q = in.at(in.i);
            if (q == '"' || q == '\'') {
                int64_t c = in.find(q, in.i + 1);
                if (c >= in.e) return;
                value = in.str(in.i + 1, c);
                in.i = c + 1;
            } else {
                int64_t c = in.find(' ', in.i);
                value = in.str(in.i, c);
                in.i = c;
            }
        } else {
            value = name;
        }
        out.field(name, value, textkey);
        if (!in.more()) return;
        if (in.at(in.i) != ' ') return;
        in.skipblanks();
    }
}

void readtabs(In& in, Out& out) {
    while (in.more()) {
        int64_t n = in.namelen();
        if (n && in.at(in.i + n) == ':') {
            std::string name = in.str(in.i, in.i + n);
            int64_t s = in.i + n + 1;
            if (in.at(s) == ' ') s++;
            int64_t t = in.find('\t', s);
            out.field(name, in.str(s, t), false);
        }
        int64_t t = in.find('\t', in.i);
        if (t >= in.e) return;
        in.i = t + 1;
    }
}

void readparams(In& in, Out& out) {
    while (in.more()) {
        int64_t n = in.namelen();
        if (!n) return;
        if (in.at(in.i + n) == '=') {
            std::string name = in.str(in.i, in.i + n), value;
            in.i += n + 1;
            if (!readvalue(in, ';', &value)) return;
            out.field(name, value, false);
        } else {
            int64_t c = in.find(';', in.i);
            out.field("", in.str(in.i, c), false);
            in.i = c;
        }
        if (!in.more() || in.at(in.i) != ';') return;
        in.i++;
        in.skipblanks();
    }
}

void readown(In& in, Out& out, bool lines) {
    while (in.more()) {
        int64_t n = lines ? 0 : in.namelen();
        if (!lines && !n) return;
        if (in.at(in.i + n) != '=') return;
        std::string name = in.str(in.i, in.i + n), value;
        in.i += n + 1;
        if (!readvalue(in, ' ', &value)) return;
        if (lines)
            out.line(value);
        else
            out.field(name, value, false);
        if (!in.more()) return;
        if (in.at(in.i) != ' ') return;
        in.i++;
    }
}

// A value in double quotes, or counted when it holds quotes itself.
std::string quoted(const std::string& v) {
    size_t n = 0;
    for (char c : v) n += c == '"';
    return (n ? std::to_string(n) : std::string()) + '"' + v + '"';
}

}  // namespace

HTEXT rec_fromattrs(const void* list, int64_t len, uint32_t flags) {
    if (!list) return nullptr;
    const char* p;
    int64_t n;
    if (text_ishandle(list)) {
        p = text_line(list, &n);
    } else {
        p = static_cast<const char*>(list);
        n = len < 0 ? static_cast<int64_t>(strlen(p)) : len;
    }
    if (!p || n <= 0) return nullptr;
    // The list is one line: a line break ends it.
    int64_t e = 0;
    while (e < n && p[e] != '\r' && p[e] != '\n') e++;
    HTEXT rec = text_new();
    if (!rec) return nullptr;
    Out out{rec};
    if (flags & REC_BODY) out.line("");
    In in{p, 0, e};
    in.skipblanks();
    if (flags & REC_ATTR_XML)
        readxml(in, out, (flags & REC_TEXTKEY) != 0);
    else if (flags & REC_ONELINE)
        readtabs(in, out);
    else if (flags & REC_ATTR_PARAMS)
        readparams(in, out);
    else
        readown(in, out, (flags & REC_ATTR_LINES) != 0);
    text_rewind(rec);
    rec->modified = 0;
    return rec;
}

HTEXT rec_fromattrstr(HTEXT t, uint32_t flags) { return t ? rec_fromattrs(t, 0, flags) : nullptr; }

HTEXT rec_toattrs(HTEXT rec, uint32_t flags) {
    HTEXT out = text_new();
    if (!out || !rec) return out;
    View v = view(rec);
    int64_t i = v.start;
    if (flags & REC_BODY) {
        i = rec_bodypos(rec);
        if (i < 0) return out;
    }
    bool lines =
        (flags & REC_ATTR_LINES) && !(flags & (REC_ATTR_XML | REC_ATTR_PARAMS | static_cast<uint32_t>(REC_ONELINE)));
    std::vector<std::string> items;
    std::string leading;
    bool hasleading = false;
    for (; i < v.end; i = nextline(v.p, i, v.end)) {
        int64_t le = lineend(v.p, i, v.end);
        if (lines) {
            // An empty last line closes the text; it is no item.
            if (le == i && nextline(v.p, i, v.end) >= v.end) break;
            items.push_back("=" + quoted(std::string(v.p + i, static_cast<size_t>(le - i))));
            continue;
        }
        if (isempty(v.p, i, v.end)) break;
        std::string line(v.p + i, static_cast<size_t>(le - i));
        size_t colon = line.find(':', rec_isxfield(line.c_str()) && line.find(':', 2) != std::string::npos ? 2 : 0);
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        size_t s = colon + 1;
        if (s < line.size() && line[s] == '\t')
            s++;
        else
            while (s < line.size() && line[s] == ' ') s++;
        std::string value = line.substr(s);
        if (flags & REC_ATTR_XML) {
            if (!value.empty()) items.push_back(name + "=\"" + value + "\"");
        } else if (flags & REC_ONELINE) {
            if (!value.empty()) items.push_back(name + ": " + value);
        } else if (flags & REC_ATTR_PARAMS) {
            if (name.empty()) {
                if (!hasleading) leading = value;
                hasleading = true;
                continue;
            }
            if (flags & REC_ATTR_LOWER)
                for (char& c : name)
                    if (c >= 'A' && c <= 'Z') c += 32;
            items.push_back(name + "=" + ((flags & REC_ATTR_BARE) ? value : quoted(value)));
        } else {
            items.push_back(name + "=" + quoted(value));
        }
    }
    std::string s;
    if (flags & REC_ATTR_PARAMS) {
        s = leading;
        for (size_t k = 0; k < items.size(); k++) s += (k || hasleading ? ";" : "") + items[k];
    } else {
        const char* sep = (flags & REC_ONELINE) && !(flags & REC_ATTR_XML) ? "\t" : " ";
        for (size_t k = 0; k < items.size(); k++) s += (k ? sep : "") + items[k];
    }
    add(out, s.data(), static_cast<int64_t>(s.size()));
    text_rewind(out);
    return out;
}

HTEXT rec_gethdrparams(HTEXT rec, uint32_t hdr) {
    int64_t n = 0;
    auto* p = reinterpret_cast<const char*>(rec_get(rec, hdr, REC_MAILNAME | REC_RAW, &n));
    if (!p) return nullptr;
    return rec_fromattrs(p, n, REC_ATTR_PARAMS);
}

int rec_sethdrparams(HTEXT rec, uint32_t hdr, HTEXT params) {
    if (!rec || !params) return 0;
    HTEXT list = rec_toattrs(params, REC_ATTR_PARAMS);
    if (!list) return 0;
    std::string s = text_cstr(list);
    text_free(list);
    return rec_sethdrtext(rec, hdr, s.c_str());
}
