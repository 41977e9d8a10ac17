#include "ui/prop.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

// ---- Property item descriptions ----

namespace {

constexpr uint32_t kTypeCheck = 5418695, kTypeChkinv = 195360862, kTextLine = 12748901;
constexpr uint32_t kKeyStr = 25362, kKeyRef = 30474342, kKeyHistid = 499758664;
constexpr uint32_t kCopiedKeys[] = {5370, 15684, 20934, 193342, 299900, 380176, 5328184, 388556550, 1183301464};

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> f;
    size_t at = 0;
    for (;;) {
        size_t t = line.find('\t', at);
        f.push_back(line.substr(at, t == std::string::npos ? std::string::npos : t - at));
        if (t == std::string::npos) return f;
        at = t + 1;
    }
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The word at p's start, and its packed id (0 when it does not pack).
uint32_t pack_word(const std::string& s, size_t at, size_t* end) {
    size_t e = at;
    while (e < s.size() && word_char(s[e])) e++;
    if (end) *end = e;
    if (e == at || e - at > 12) return 0;
    return id_pack(s.substr(at, e - at).c_str());
}

std::string spelled(uint32_t id, bool upper) {
    if (!id) return {};
    char buf[16] = {};
    std::string s = id_name(id, buf);
    for (char& c : s) c = char(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void options(const std::string& spec, size_t at, std::string& out) {
    if (at >= spec.size() || (spec[at] != ';' && spec[at] != '=')) return;
    bool first_is_list = spec[at] == '=';
    at++;
    for (bool first = true; at <= spec.size(); first = false) {
        size_t end = spec.find(';', at);
        if (end == std::string::npos) end = spec.size();
        uint32_t key;
        std::string value;
        if (first && first_is_list) {
            key = kKeyStr;
            value = spec.substr(at, end - at);
        } else {
            size_t we = at;
            key = pack_word(spec, at, &we);
            if (!key) return;
            if (we < end && spec[we] == '=') we++;
            value = spec.substr(we, end > we ? end - we : 0);
        }
        if (key == kKeyStr) {
            out += "\tlist:" + value;
        } else if (key == kKeyRef) {
            out += "\tref:1";
        } else if (key == kKeyHistid) {
            out += "\thistid:" + spelled(pack_word(value, 0, nullptr), false);
        } else {
            for (uint32_t k : kCopiedKeys)
                if (k == key) out += "\t" + spelled(key, false) + ":" + value;
        }
        if (end >= spec.size()) return;
        at = end + 1;
    }
}

std::string normalise_line(const std::string& line, int mode) {
    std::vector<std::string> f = split_tabs(line);
    if (f.size() < 3) {
        if (pack_word(f[0], 0, nullptr) == kTextLine && f.size() == 2) return spelled(kTextLine, false) + "\t\t" + f[1];
        return line;
    }
    size_t name_end = 0;
    uint32_t id = pack_word(f[0], 0, &name_end);
    size_t type_end = 0;
    uint32_t type = pack_word(f[2], 0, &type_end);
    bool bit = false, invert = false;
    long n = 0, w = 0;
    if (!(mode & 1) && name_end < f[0].size() && f[0][name_end] == '-') {
        size_t p = name_end + 1;
        if (p < f[0].size() && f[0][p] == '~') invert = true, p++;
        bit = true;
        // Digits beyond what a bit number can be stay harmless: the number is capped.
        while (p < f[0].size() && std::isdigit(static_cast<unsigned char>(f[0][p]))) n = std::min(n * 10 + (f[0][p++] - '0'), 9999L);
        if (p + 1 < f[0].size() && f[0][p] == ',' && std::isdigit(static_cast<unsigned char>(f[0][p + 1]))) {
            p++;
            while (p < f[0].size() && std::isdigit(static_cast<unsigned char>(f[0][p]))) w = std::min(w * 10 + (f[0][p++] - '0'), 9999L);
        }
        if (invert && type == kTypeCheck) type = kTypeChkinv;
    }
    std::string out = spelled(type, false) + "\t";
    if (mode & 1) {
        out += f[0];
        if (f[0].empty() || f[0].back() != ':') out += ":";
    } else {
        out += spelled(id, true);
    }
    out += "\t" + f[1];
    if (f.size() > 3) out += "\t" + f[3];
    if (bit) {
        out += "\tbit:" + std::to_string(n);
        if (w) out += "," + std::to_string(w);
    }
    options(f[2], type_end, out);
    return out;
}

}  // namespace

HTEXT prop_normalise(const void* description, int mode) {
    HTEXT out = text_new();
    if (!out) return nullptr;
    std::string all;
    if (description && text_ishandle(description)) {
        HTEXT t = HTEXT(description);
        all.assign(text_cstr(t), size_t(text_len(t)));
    } else if (description) {
        all = static_cast<const char*>(description);
    }
    std::string result;
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        if (e == std::string::npos) e = all.size();
        std::string line = all.substr(at, e - at);
        at = e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result += normalise_line(line, mode) + "\r\n";
    }
    text_gotoend(out);
    if (!result.empty()) text_addbytes(out, result.data(), int64_t(result.size()));
    return out;
}

uint32_t prop_bit_mask(int w) { return w >= 2 && w <= 16 ? (1u << w) - 1 : 1u; }

int prop_bit_width(int n, int w) { return n >= 0 && n <= 99 && w >= 2 && w <= 16 ? w : 1; }

uint32_t prop_bits_get(int64_t value, int n, int w) {
    if (n < 0 || n >= 32) return 0;
    return (uint32_t(value) >> n) & prop_bit_mask(prop_bit_width(n, w));
}

int prop_bits_put(int64_t* value, int n, int w, uint32_t v) {
    if (!value || n < 0 || n >= 32) return 0;
    uint64_t mask = uint64_t(prop_bit_mask(prop_bit_width(n, w))) << n;
    uint64_t bits = (uint64_t(uint32_t(v)) << n) & mask;
    *value = int64_t(uint32_t((uint64_t(uint32_t(*value)) & ~mask) | bits));
    return 1;
}
