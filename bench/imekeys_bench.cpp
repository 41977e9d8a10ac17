// The built-in input method's work per key: the romaji of 200 common readings typed key by key
// into a document view, then the conversion key. Each key's input-method work (the composition
// update with its re-analysis, or the conversion with its candidates) is timed, and the median
// and 95th percentile are printed as ratios to libmecab's mecab_sparse_tostr on the same reading
// in hiragana in the same run (goal: a median of at most 20).
//
// The readings are the main dictionary's commonest: its first 200 distinct readings of two to
// five kana in the order the dictionary builder wrote them (ipadic's cost order).
#include <mecab.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_frame.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "edit/viewinfo.h"
#include "host/key.h"
#include "ime/comp.h"
#include "ime/imekeys.h"
#include "ime/roma.h"
#include "view/viewwnd.h"

namespace fs = std::filesystem;

namespace {

// Half-width katakana (one byte, marks separate) to romaji; empty for a kana it cannot spell.
std::string romaji(const std::string& r) {
    static const char* const base[] = {
        // 0xA6 to 0xDD
        "wo", "xa", "xi", "xu", "xe", "xo", "xya", "xyu", "xyo", "xtu", "-", "a", "i", "u", "e", "o",
        "ka", "ki", "ku", "ke", "ko", "sa", "si", "su", "se", "so", "ta", "ti", "tu", "te", "to",
        "na", "ni", "nu", "ne", "no", "ha", "hi", "hu", "he", "ho", "ma", "mi", "mu", "me", "mo",
        "ya", "yu", "yo", "ra", "ri", "ru", "re", "ro", "wa", "nn"};
    std::string out;
    for (size_t i = 0; i < r.size(); i++) {
        uint8_t b = uint8_t(r[i]);
        if (b < 0xA6 || b > 0xDD) return {};
        std::string s = base[b - 0xA6];
        uint8_t m = i + 1 < r.size() ? uint8_t(r[i + 1]) : 0;
        if (m == 0xDE || m == 0xDF) {
            static const std::map<char, char> voiced = {{'k', 'g'}, {'s', 'z'}, {'t', 'd'}, {'h', 'b'}};
            if (m == 0xDF && s[0] == 'h') s[0] = 'p';
            else if (voiced.count(s[0])) s[0] = voiced.at(s[0]);
            else if (s == "u") s = "vu";
            else return {};
            i++;
        }
        out += s;
    }
    return out;
}

// Half-width katakana reading to hiragana in UTF-8, for MeCab.
std::string hiragana_utf8(const std::string& r) {
    HTEXT t = text_new();
    ime_widen_kana(t, r.data(), int64_t(r.size()), 0);
    std::string sj(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    std::string out;
    for (size_t i = 0; i + 1 < sj.size(); i += 2) {
        // Hiragana ぁ (0x829F) to ん (0x82F1) are U+3041 to U+3093 in order.
        unsigned c = 0x3041 + (uint8_t(sj[i + 1]) - 0x9F);
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

std::vector<std::string> readings(const fs::path& dic) {
    std::ifstream in(dic, std::ios::binary);
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (std::string line; out.size() < 200 && std::getline(in, line);) {
        std::string r = line.substr(0, line.find('\t'));
        if (r.size() < 2 || r.size() > 5 || seen.count(r) || romaji(r).empty()) continue;
        seen.insert(r);
        out.push_back(r);
    }
    return out;
}

double pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main() {
    fs::path root = bench_temp_home("imekeys");
    const fs::path dics = VV_DIC_DIR;
    if (!fs::exists(dics / "dic1a.ime")) {
        std::fprintf(stderr, "imekeys_bench: %s is missing (target vv_dics)\n", (dics / "dic1a.ime").c_str());
        return 1;
    }
    // One resource folder with the menus of the tree and the dictionaries of the build.
    fs::path res = root / "res";
    fs::create_directories(res);
    for (const auto& e : fs::directory_iterator(fs::path(VV_SOURCE_DIR) / "resources"))
        fs::create_symlink(e.path(), res / e.path().filename());
    for (const char* d : {"dic1a.ime", "dic2a.ime", "dic3a.ime", "dic4a.ime"})
        if (fs::exists(dics / d) && !fs::exists(res / d)) fs::create_symlink(dics / d, res / d);
    pf::headless()->setResources(res.string());
    AppDelegate delegate;
    bench_frame_setup(delegate);
    ime_module_init();
    HWND frame = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
    HTEXT t = text_newbigdoc();
    HVIEW v = view_create(t, frame, 0, 1, 0);
    text_free(t);
    SetWindowPos(v->hwnd, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
    view_set_info(v, VI_QKIME, 1);

    mecab_t* mc = mecab_new2("");
    if (!mc) {
        std::fprintf(stderr, "imekeys_bench: MeCab did not start\n");
        return 1;
    }
    std::vector<std::string> rs = readings(dics / "dic1a.ime");
    // The first conversion loads the dictionaries: not counted.
    SendMessage(v->hwnd, WM_CHAR, 'a', 0);
    SendMessage(v->hwnd, WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(v->hwnd, WM_KEYDOWN, VK_RETURN, 0);
    std::vector<double> typed, converted, all, mecab;
    for (const std::string& r : rs) {
        std::string keys = romaji(r), hira = hiragana_utf8(r);
        for (char k : keys) {
            double s = bench_seconds([&] { SendMessage(v->hwnd, WM_CHAR, uint64_t(uint8_t(k)), 0); });
            typed.push_back(s);
            all.push_back(s);
        }
        double s = bench_seconds([&] { SendMessage(v->hwnd, WM_KEYDOWN, VK_SPACE, 0); });
        converted.push_back(s);
        all.push_back(s);
        SendMessage(v->hwnd, WM_KEYDOWN, VK_RETURN, 0);
        mecab.push_back(bench_seconds([&] { mecab_sparse_tostr(mc, hira.c_str()); }));
        pf::headless()->pump();
    }
    mecab_destroy(mc);
    const double m = bench_median(mecab);
    std::printf("readings %zu, keys %zu, document %lld bytes\n", rs.size(), all.size(),
                static_cast<long long>(text_len(v->text)));
    std::printf("mecab_sparse_tostr    median %9.1f us\n", m * 1e6);
    std::printf("typed key             median %9.1f us  p95 %9.1f us\n", bench_median(typed) * 1e6, pct(typed, 0.95) * 1e6);
    std::printf("conversion key        median %9.1f us  p95 %9.1f us\n", bench_median(converted) * 1e6,
                pct(converted, 0.95) * 1e6);
    std::printf("ratio median/mecab    %9.2f (goal <= 20)\nratio p95/mecab       %9.2f\n", bench_median(all) / m,
                pct(all, 0.95) / m);
    DestroyWindow(v->hwnd);
    fs::remove_all(root);
    return 0;
}
