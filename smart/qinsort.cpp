#include "smart/qinsort.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/str.h"
#include "text/strfield.h"
#include "text/sort.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "smart/qinline.h"

namespace {

constexpr int kMergeLines = 1024;
constexpr uint32_t kImeKind = 12137;  // a conversion candidate of the input method


// Lines with their breaks; a last line without one is kept as it is.
std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> v;
    for (size_t at = 0; at < s.size();) {
        size_t nl = s.find('\n', at);
        size_t end = nl == std::string::npos ? s.size() : nl + 1;
        v.push_back(s.substr(at, end - at));
        at = end;
    }
    return v;
}

// The line without its break and the break.
void cut_break(std::string& line, std::string* brk) {
    size_t n = line.size();
    while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) n--;
    *brk = line.substr(n);
    line.resize(n);
}

void merge(HTEXT list) {
    std::vector<std::string> lines = split_lines(text_string(list));
    const size_t n = std::min<size_t>(lines.size(), kMergeLines);
    std::vector<bool> gone(lines.size(), false);
    const uint32_t hit = id_pack("hit"), q = id_pack("q");
    bool changed = false;
    std::vector<std::string> cands(n);
    for (size_t i = 0; i < n; i++) cands[i] = qin_candidate_of(lines[i]);
    for (size_t i = 0; i < n; i++) {
        if (gone[i]) continue;
        const std::string& cand = cands[i];
        int64_t sum = qin_tag_int(lines[i].c_str(), hit);
        uint32_t kind = qin_tag_id(lines[i].c_str(), q);
        bool merged = false;
        for (size_t j = i + 1; j < n; j++) {
            if (gone[j] || cands[j] != cand) continue;
            gone[j] = true;
            merged = true;
            sum += qin_tag_int(lines[j].c_str(), hit);
            uint32_t k = qin_tag_id(lines[j].c_str(), q);
            if (kind != kImeKind && (k == kImeKind || !kind) && k) kind = k;
        }
        if (!merged) continue;
        changed = true;
        std::string brk;
        cut_break(lines[i], &brk);
        qin_line_set_int(lines[i], hit, sum, sum != 0);
        if (kind) qin_line_set_id(lines[i], q, kind);
        lines[i] += brk;
    }
    if (!changed) return;
    std::string out;
    for (size_t i = 0; i < lines.size(); i++)
        if (!gone[i]) out += lines[i];
    text_rewind(list);
    text_delete(list, text_len(list));
    text_insert(list, out.data(), TI_BYTES | uint32_t(out.size()));
}

// Each run of two or more adjacent lines of one "hit:" count among the first 20 lines, longest
// candidate text first.
void sort_equal_hit_runs(HTEXT list) {
    std::vector<std::string> lines = split_lines(text_string(list));
    const int n = int(std::min<size_t>(lines.size(), 20));
    const uint32_t hit = id_pack("hit");
    for (int i = 0; i < n;) {
        int j = i + 1;
        int64_t h = qin_tag_int(lines[size_t(i)].c_str(), hit);
        while (j < n && qin_tag_int(lines[size_t(j)].c_str(), hit) == h) j++;
        if (j - i >= 2) text_sort(list, i + 1, j, 2 | SORT_LENGTH | SORT_DESC, 0, 0);
        i = j;
    }
}

}  // namespace

void qin_sort_candidates(HTEXT list, int mode) {
    if (!list) return;
    merge(list);
    const uint32_t hit = id_pack("hit"), fit = id_pack("fit");
    switch (mode) {
    case QIN_SORT_IME:
        text_sort(list, 0, -1, 2 | SORT_LENGTH, 0, 0);
        text_sort(list, 0, -1, SORT_NUM | SORT_DESC, fit, hit);
        break;
    case QIN_SORT_WORDS:
        text_sort(list, 0, -1, SORT_NUM | SORT_DESC, hit, fit);
        text_sort(list, 0, -1, SORT_NUM | SORT_DESC, id_pack("t"), hit);
        sort_equal_hit_runs(list);
        break;
    default:
        break;
    }
    if (mode != QIN_SORT_IME) text_sort(list, 0, -1, SORT_NUM, id_pack("mid"), 0);
    text_rewind(list);
}
