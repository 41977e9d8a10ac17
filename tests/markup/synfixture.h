// Views for the colouring tests: a zero-filled view record on a text, with a display-line
// table the fixture lays out itself (every text line cut into rows of at most `wrap` bytes,
// at character boundaries) and relays out after an edit the way the view does: the rows of
// the touched text lines are replaced, the colouring start line is lowered to the first of
// them, and the rows after keep their records. The colouring benchmark uses it too.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "markup/syncolor.h"
#include "markup/syndef.h"
#include "markup/synrule.h"
#include "markup/synset.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "view/displine.h"
#include "view/dizaro.h"

namespace syntest {

inline std::string bytes_of(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

inline HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_rewind(t);
    return t;
}

// A record of the colouring kind holding the factory rules of the language.
inline HTEXT factory_record(uint32_t language) {
    RECID id{1, 2, 3, language};
    HTEXT rec = cfg_rec_make(&id, "set");
    syn_builtin_def(rec, language, 0);
    return rec;
}

// A record whose body is the given rule lines.
inline HTEXT rule_record(const std::string& lines) {
    HTEXT rec = text_of("Subject: rules\r\n\r\n" + lines);
    return rec;
}

struct ColorView {
    HVIEW v;
    int wrap;
    SYNTHEME theme{};

    explicit ColorView(const std::string& text, int wrapbytes = 0) : wrap(wrapbytes) {
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->text = text_of(text);
        v->unitscale = 1000;
        v->coloring = 1;
        syn_view_colours(v, nullptr, &theme);
        layout();
    }
    ~ColorView() {
        syn_reset(v);
        drop_rows();
        text_free(v->ruleset);
        text_free(v->text);
        mem_free(v);
    }
    ColorView(const ColorView&) = delete;
    ColorView& operator=(const ColorView&) = delete;

    // Compiles the record's rules as the view's rules (the record is the caller's).
    void rules(HTEXT record) {
        syn_reset(v);
        v->rules = v->currules = syn_parse_rules(v, record);
        syn_clear_line_states(v);
    }

    int64_t rows() const { return view_line_total(v); }
    DISPLINE* row(int64_t n) const { return view_line(v, n, 0); }

    // Steps until the whole text is coloured; the number of steps.
    int color_all() {
        int steps = 0;
        while (syn_color_lines(v) && steps < 100000) steps++;
        return steps;
    }

    // The rows of the bytes [s, e) of the text, the first starting a text line.
    std::vector<DISPLINE> cut(int64_t s, int64_t e) const {
        std::vector<DISPLINE> out;
        const std::string b = bytes_of(v->text);
        int64_t i = s;
        while (i < e) {
            int64_t nl = i;
            while (nl < e && b[size_t(nl)] != '\n') nl++;
            int64_t lend = nl < e ? nl + 1 : e;
            int64_t content = nl;
            if (content > i && nl < e && b[size_t(content - 1)] == '\r') content--;
            int64_t r = i;
            bool head = true;
            do {
                int64_t stop = lend;
                if (wrap > 0 && content - r > wrap) {
                    int64_t k = r;
                    while (k < content) {
                        int n = text_chrlen(b.data() + k);
                        if (n <= 0) n = 1;
                        if (k + n - r > wrap && k > r) break;
                        k += n;
                    }
                    stop = k < content ? k : lend;
                }
                DISPLINE d{};
                d.pos = uint64_t(r);
                d.len = uint64_t(stop - r);
                d.flags = (head ? uint32_t(DLF_HEAD) : 0u) | (stop == lend && nl < e ? uint32_t(DLF_EOL) : 0u);
                d.height = 16;
                out.push_back(d);
                head = false;
                r = stop;
            } while (r < lend);
            i = lend;
        }
        return out;
    }

    void write_rows(const std::vector<DISPLINE>& rows) {
        text_clear(v->displines);
        for (const DISPLINE& d : rows) text_insert(v->displines, &d, TI_BYTES | uint32_t(sizeof d)), text_skip(v->displines, sizeof d);
    }

    std::vector<DISPLINE> all_rows() const {
        std::vector<DISPLINE> out;
        for (int64_t n = 1; n <= rows(); n++) out.push_back(*row(n));
        return out;
    }

    void drop_rows() {
        if (!v->displines) return;
        for (int64_t n = 1; n <= rows(); n++) mem_free(row(n)->runs);
        text_free(v->displines);
        v->displines = nullptr;
    }

    void layout() {
        drop_rows();
        v->displines = text_new();
        text_setrecsize(v->displines, sizeof(DISPLINE));
        int64_t len = text_len(v->text);
        std::vector<DISPLINE> rows = cut(0, len);
        const std::string b = bytes_of(v->text);
        if (b.empty() || b.back() == '\n') {
            DISPLINE d{};
            d.pos = uint64_t(len);
            d.flags = DLF_HEAD;
            rows.push_back(d);
        }
        write_rows(rows);
        v->layoutstate |= LS_END;
    }

    // Replaces del bytes at pos by ins, and lays out the touched text lines again.
    void edit(int64_t pos, int64_t del, const std::string& ins) {
        const std::string old = bytes_of(v->text);
        int64_t ls = pos;
        while (ls > 0 && old[size_t(ls - 1)] != '\n') ls--;
        int64_t le = pos + del;
        while (le < int64_t(old.size()) && old[size_t(le)] != '\n') le++;
        if (le < int64_t(old.size())) le++;
        text_setcur(v->text, pos);
        if (del) text_delete(v->text, del);
        if (!ins.empty()) text_insert(v->text, ins.data(), TI_BYTES | uint32_t(ins.size()));
        int64_t delta = int64_t(ins.size()) - del;
        int64_t newlen = text_len(v->text);
        int64_t ne = le + delta;
        std::vector<DISPLINE> before, after;
        int64_t first = 0;
        for (int64_t n = 1; n <= rows(); n++) {
            DISPLINE d = *row(n);
            int64_t p = int64_t(d.pos);
            bool atend = le == int64_t(old.size());
            if (p < ls) before.push_back(d);
            else if (p >= le && !atend) d.pos = uint64_t(p + delta), after.push_back(d);
            else {
                if (!first) first = n;
                mem_free(d.runs);
            }
        }
        std::vector<DISPLINE> mid = cut(ls, ne);
        const std::string b = bytes_of(v->text);
        if (le == int64_t(old.size()) && (b.empty() || b.back() == '\n')) {
            DISPLINE d{};
            d.pos = uint64_t(newlen);
            d.flags = DLF_HEAD;
            mid.push_back(d);
        }
        before.insert(before.end(), mid.begin(), mid.end());
        before.insert(before.end(), after.begin(), after.end());
        write_rows(before);
        if (first && (v->colorstart == 0 || v->colorstart > first)) v->colorstart = int32_t(first);
        if (!v->colorstart) v->colorstart = 1;
    }
};

// The runs of a row as (offset, length, rule index) triples, clipped to the row.
struct RUN {
    int64_t start, len;
    int index;
    uint32_t colour;
    bool operator==(const RUN& o) const { return start == o.start && len == o.len && index == o.index && colour == o.colour; }
};

inline std::vector<RUN> runs_of(const DISPLINE* d) {
    std::vector<RUN> out;
    const SYNRUN* r = nullptr;
    int64_t n = syn_row_runs(d, &r);
    for (int64_t i = 0; i < n; i++) {
        int64_t s = int64_t(r[i].start), l = std::min<int64_t>(int64_t(r[i].len), int64_t(d->len) - s);
        if (l > 0) out.push_back({s, l, r[i].index, r[i].colour});
    }
    return out;
}

// What a row shows in the colour of the rule of the given index, as text offsets: its runs
// of that rule, and, in a row that lies inside that rule's region, everything but the
// leading runs of rules listed before it (the renderer's rule).
inline std::vector<std::pair<int64_t, int64_t>> shown(HVIEW v, const DISPLINE* d, int index) {
    std::vector<std::pair<int64_t, int64_t>> out;
    auto add = [&](int64_t s, int64_t e) {
        if (e <= s) return;
        if (!out.empty() && out.back().second == s) out.back().second = e;
        else out.push_back({s, e});
    };
    std::vector<RUN> runs = runs_of(d);
    int st = syn_start_state(d);
    SYNRUN style{};
    if (st >= 1 && st <= SYN_MAXREGION) syn_rule_style(v, st, &style);
    int64_t base = int64_t(d->pos);
    if (st && style.attr && style.index == index) {
        int64_t at = 0;
        for (const RUN& r : runs) {
            if (r.index >= index) continue;
            add(base + at, base + r.start);
            at = r.start + r.len;
        }
        add(base + at, base + int64_t(d->len));
        return out;
    }
    for (const RUN& r : runs)
        if (r.index == index) add(base + r.start, base + r.start + r.len);
    return out;
}

inline int rule_index(HVIEW v, uint32_t kind) {
    for (COLORRULE* r = v->rules; r; r = r->next)
        if (r->kind == kind) return r->index;
    return -1;
}

}  // namespace syntest
