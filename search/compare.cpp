#include "search/compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/typed.h"
#include "text/format.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewnotify.h"

namespace {

// 比較中 %d段落...
const char kProgress[] = "\x94\xE4\x8Ar\x92\x86 %d\x92i\x97\x8E...";
// 比較中止
const char kCancelled[] = "\x94\xE4\x8Ar\x92\x86\x8E~";
// 一致しました
const char kAgree[] = "\x88\xEA\x92v\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// 不一致でした
const char kDisagree[] = "\x95s\x88\xEA\x92v\x82\xC5\x82\xB5\x82\xBD";
// %d行にも類似の行が存在します。
const char kTie[] = "%d\x8Ds\x82\xC9\x82\xE0\x97\xDE\x8E\x97\x82\xCC\x8Ds\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81""B\n";

constexpr int kLookAhead = 500;
constexpr int kConfirmPairs = 5;
constexpr int kRunMax = 10;

enum : uint8_t { CF_CANCEL = 1, CF_PROGRESS = 2 };

struct CMPDATA {
    HTEXT text[2];
    uint8_t flags;
    uint64_t user;
    int32_t agreeing;
    int32_t differing;
};
static_assert(sizeof(CMPDATA) == 40);

CMPDATA* data_of(HTEXT t) { return t ? static_cast<CMPDATA*>(t->procdata) : nullptr; }

// The lines of a text, each with its line end; starts (may be null) gets their offsets.
std::vector<std::string> lines_of(HTEXT t, std::vector<int64_t>* starts = nullptr) {
    std::vector<std::string> out;
    const std::string s = t ? text_string(t) : std::string();
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t nl = s.find('\n', pos);
        const size_t end = nl == std::string::npos ? s.size() : nl + 1;
        out.push_back(s.substr(pos, end - pos));
        if (starts) starts->push_back(int64_t(pos));
        pos = end;
    }
    return out;
}

bool blank(const std::string& line) { return line.find_first_not_of("\r\n") == std::string::npos; }

std::string current_line(HTEXT t) {
    const int64_t cur = text_getcur(t);
    return text_range_string(t, cur, text_nextlinelog(t, cur));
}

// Lines from to to (from 1) of the view's text get the mark, as far as the text goes.
void mark_lines(HVIEW v, const std::vector<int64_t>& starts, int64_t from, int64_t to, uint32_t mark) {
    if (!v || !v->text) return;
    to = std::min<int64_t>(to, int64_t(starts.size()));
    for (int64_t n = std::max<int64_t>(from, 1); n <= to; n++) {
        text_setcur(v->text, starts[size_t(n - 1)]);
        cmp_mark_para(v, mark);
    }
}

uint32_t mark_of(const DISPLINE* r) { return (r->kindbits & DLK_MARKKIND) >> DLK_MARKKIND_SHIFT; }

}  // namespace

HTEXT cmp_new() {
    HTEXT t = text_new();
    auto* d = static_cast<CMPDATA*>(calloc(1, sizeof(CMPDATA)));
    if (!t || !d) {
        free(d);
        text_free(t);
        return nullptr;
    }
    text_reset(t, 0x8000, 0x10000);
    t->procdata = d;
    tobj_setproc(t, cmp_on_message);
    return t;
}

intptr_t cmp_on_message(HTEXT obj, uint32_t msg, uint64_t id, intptr_t value) {
    CMPDATA* d = data_of(obj);
    if (!d) return 0;
    switch (msg) {
    case TM_COMMAND:
        if (id == CMP_RUN) return cmp_run(obj);
        if (id == CMP_MARK) return cmp_mark(obj);
        return 0;
    case TM_DESTROY:
        text_free(d->text[0]);
        text_free(d->text[1]);
        free(d);
        obj->procdata = nullptr;
        return 1;
    case TM_GETINT:
        switch (id) {
        case CMP_USER: return intptr_t(d->user);
        case CMP_DIFFERING: return d->differing;
        case CMP_PROGRESS: return (d->flags & CF_PROGRESS) ? 1 : 0;
        case CMP_CANCEL: return (d->flags & CF_CANCEL) ? 1 : 0;
        case CMP_AGREEING: return d->agreeing;
        default: return 0;
        }
    case TM_SETINT:
        if (id == CMP_USER) {
            d->user = uint64_t(value);
            return 1;
        }
        if (id == CMP_PROGRESS || id == CMP_CANCEL) {
            const uint8_t bit = id == CMP_PROGRESS ? CF_PROGRESS : CF_CANCEL;
            d->flags = (value & 1) ? d->flags | bit : d->flags & ~bit;
            return 1;
        }
        return 0;
    case TM_GETTEXT:
        if (id == CMP_TEXT1 || id == CMP_TEXT2) return reinterpret_cast<intptr_t>(d->text[id == CMP_TEXT2]);
        return 0;
    case TM_SETTEXT:
        if (id == CMP_TEXT1 || id == CMP_TEXT2) {
            HTEXT& slot = d->text[id == CMP_TEXT2];
            HTEXT next = reinterpret_cast<HTEXT>(value);
            if (next) text_addref(next);
            text_free(slot);
            slot = next;
            return 1;
        }
        return 0;
    default: return 0;
    }
}

int cmp_line_equal(HTEXT a, HTEXT b) {
    const std::string x = current_line(a), y = current_line(b);
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    const int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int cmp_agreeing_run(HTEXT a, HTEXT b) {
    const int64_t ca = text_getcur(a), cb = text_getcur(b);
    int n = 1;
    while (n < kRunMax) {
        const int64_t na = text_nextlinelog(a, text_getcur(a)), nb = text_nextlinelog(b, text_getcur(b));
        if (na >= text_len(a) || nb >= text_len(b) || na <= text_getcur(a) || nb <= text_getcur(b)) break;
        text_setcur(a, na);
        text_setcur(b, nb);
        if (cmp_line_equal(a, b)) break;
        n++;
    }
    text_setcur(a, ca);
    text_setcur(b, cb);
    return n;
}

int cmp_run(HTEXT obj) {
    CMPDATA* d = data_of(obj);
    if (!d || !d->text[0] || !d->text[1]) return 0;
    const bool progress = d->flags & CF_PROGRESS;
    const std::vector<std::string> A = lines_of(d->text[0]), B = lines_of(d->text[1]);
    const int64_t n = int64_t(A.size()), m = int64_t(B.size());
    text_clear(obj);
    d->agreeing = d->differing = 0;
    bool agree = true, cancelled = false;
    int last = 0;  // 1 matched, -1 unmatched, 0 none yet
    int64_t b = 1;
    auto eq = [&](int64_t i, int64_t j) { return i <= n && j <= m && A[size_t(i - 1)] == B[size_t(j - 1)]; };
    for (int64_t a = 1; a <= n; a++) {
        const int64_t b0 = b;
        if (d->flags & CF_CANCEL) {
            cancelled = true;
            break;
        }
        bool matched = eq(a, b);
        if (matched) {
            b++;
        } else {
            agree = false;
            int64_t c = b;
            for (int budget = kLookAhead; budget > 0; budget--) {
                if (++c > m) break;
                if (!eq(a, c)) continue;
                // Confirm the candidate by the lines after it.
                int64_t i = a, j = c;
                int agreed = 0;
                bool accept = false;
                for (;;) {
                    i++, j++;
                    if (i > n || j > m) {
                        accept = i > n && j > m;
                        break;
                    }
                    if (agreed >= kConfirmPairs) {
                        accept = true;
                        break;
                    }
                    if (!eq(i, j)) break;
                    if (!blank(A[size_t(i - 1)])) agreed++;
                }
                if (accept) {
                    matched = true;
                    b = c + 1;
                    break;
                }
                // The lines compared while confirming are not tried again.
                c = j - 1;
            }
        }
        if (matched) {
            if (b - b0 >= 2) text_printf(obj, "2\t%d\t%d\r\n", int(b0), int(b - 1));
            if (last != 1) d->agreeing++;
            last = 1;
        } else {
            text_printf(obj, "1\t%d\r\n", int(a));
            if (last != -1) d->differing++;
            last = -1;
        }
        if (progress && a % 50 == 0) statmsg_printf(kProgress, int(a));
    }
    if (cancelled) {
        agree = false;
        if (progress) statmsg_printf("%s", kCancelled);
    } else {
        text_printf(obj, "0\t%d\r\n", int(b));
        if (b <= m) agree = false;
        if (progress) statmsg_printf("%s", agree ? kAgree : kDisagree);
    }
    text_rewind(obj);
    return agree ? 1 : 0;
}

void cmp_mark_para(HVIEW v, uint32_t mark) {
    if (!v || !v->text) return;
    const uint32_t k = mark == CMP_MARK_DIFFERING ? 1 : mark == CMP_MARK_AGREEING ? 2 : 0;
    const int64_t n = view_line_of_pos(v, text_getcur(v->text));
    for (DISPLINE* r = n > 0 ? view_line(v, n, 1) : nullptr; r; r = layout_next_rec(v, r)) {
        r->kindbits = (r->kindbits & ~DLK_MARKKIND) | (k << DLK_MARKKIND_SHIFT);
        if (r->flags & DLF_EOL) break;
    }
}

int cmp_mark(HTEXT obj) {
    CMPDATA* d = data_of(obj);
    if (!d || !d->text[0] || !d->text[1]) return 0;
    HVIEW va = d->text[0]->view, vb = d->text[1]->view;
    const int64_t ca = caret_offset(va), cb = caret_offset(vb);
    view_text_freeze(d->text[0], 1);
    view_text_freeze(d->text[1], 1);
    std::vector<int64_t> sa, sb;
    lines_of(d->text[0], &sa);
    lines_of(d->text[1], &sb);
    const int64_t la = int64_t(sa.size()), lb = int64_t(sb.size());
    int result = 1;
    int64_t na = 1, nb = 1;
    for (const std::string& line : lines_of(obj)) {
        int kind = 0;
        long x = 0, y = 0;
        if (sscanf(line.c_str(), "%d\t%ld\t%ld", &kind, &x, &y) < 2) continue;
        if (kind == 1) {
            mark_lines(va, sa, na, x - 1, CMP_MARK_AGREEING);
            mark_lines(va, sa, x, x, CMP_MARK_DIFFERING);
            na = x + 1;
            result = 0;
        } else if (kind == 2) {
            mark_lines(vb, sb, nb, x - 1, CMP_MARK_AGREEING);
            mark_lines(vb, sb, x, y - 1, CMP_MARK_DIFFERING);
            mark_lines(vb, sb, y, y, CMP_MARK_AGREEING);
            nb = y + 1;
            result = 0;
        } else if (kind == 0) {
            mark_lines(va, sa, na, la, CMP_MARK_AGREEING);
            mark_lines(vb, sb, nb, x - 1, CMP_MARK_AGREEING);
            if (x <= lb) {
                mark_lines(vb, sb, x, lb, CMP_MARK_DIFFERING);
                result = 0;
            }
        }
    }
    if (va && ca >= 0) caret_set_textpos(va, ca);
    if (vb && cb >= 0) caret_set_textpos(vb, cb);
    view_text_freeze(d->text[0], 0);
    view_text_freeze(d->text[1], 0);
    return result;
}

int cmp_similar_line(HVIEW v, HVIEW w, int ties) {
    if (!v || !w || !v->text || !w->text || !caret_to_text(v)) return 0;
    HTEXT vt = v->text, wt = w->text;
    text_setcur(vt, text_bol(vt, text_getcur(vt)));
    const DISPLINE* r = view_line(v, v->caretdisp, 1);
    if (r && mark_of(r) == 1) {
        const DISPLINE* pick = nullptr;
        for (const DISPLINE* q = layout_next_rec(v, const_cast<DISPLINE*>(r)); q; q = layout_next_rec(v, const_cast<DISPLINE*>(q)))
            if (mark_of(q) != 1) {
                pick = q;
                break;
            }
        if (!pick) {
            int seen = 0;
            for (const DISPLINE* q = layout_prev_rec(v, const_cast<DISPLINE*>(r)); q; q = layout_prev_rec(v, const_cast<DISPLINE*>(q)))
                if (mark_of(q) != 1 && ++seen == 11) {
                    pick = q;
                    break;
                }
        }
        if (!pick) return 0;
        text_setcur(vt, text_bol(vt, int64_t(pick->pos)));
    }
    // The line without its line end, found in the other text as a whole line.
    const int64_t cur = text_getcur(vt);
    const std::string line = text_range_string(vt, cur, text_eolpos(vt, cur));
    SEARCHPAT* sp = text_patnew(wt, line.c_str(), 0, int64_t(line.size()));
    if (!sp) return 0;
    struct Hit {
        int score;
        int64_t pos;
    };
    std::vector<Hit> hits;
    const int64_t wcur = text_getcur(wt);
    text_rewind(wt);
    while (text_search(wt, sp, SRCH_ATSTART | SRCH_WHOLE | SRCH_COMPILED) > 0) {
        const int64_t pos = text_getcur(wt);
        hits.push_back({cmp_agreeing_run(vt, wt), pos});
        const int64_t next = text_nextlinelog(wt, pos);
        if (next <= pos || next >= text_len(wt)) break;
        text_setcur(wt, next);
    }
    text_patfree(sp);
    if (hits.empty()) {
        text_setcur(wt, wcur);
        return 0;
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.score > y.score; });
    caret_jump_to(w, hits[0].pos);
    if (ties && hits.size() > 1 && hits[1].score == hits[0].score)
        win_trace_show(kTie, int(text_linenum(wt, hits[1].pos)));
    caret_center(v);
    return 1;
}
