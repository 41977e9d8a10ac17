// Markdown block nesting: the block code of every line, carried down from the line before, with
// look-ahead where a decision needs the lines after.
#include <cstdint>
#include <string>

#include "markdown/mdblock.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textstr.h"

namespace {

constexpr int64_t kAhead = 100;

bool html_value(uint32_t c) { return (c >> 24) == 0xFE; }
uint32_t inner(uint32_t w) { return w & 0xF; }
uint32_t put(uint32_t w, uint32_t c) { return w * 16 + c; }
// w with c as its new outermost level.
uint32_t push_top(uint32_t w, uint32_t c) { return w ? c << (4 * md_code_levels(w)) | w : c; }

bool table_row(const LINEREC* r) {
    const uint32_t s = md_subkind(r);
    return s == MDS_TABLERULE || s == MDS_TABLEROW;
}
bool has_content(const LINEREC* r) { return !(md_line_flags(r) & MDF_NOCONTENT); }
uint32_t html_class(const LINEREC* r) { return (md_line_flags(r) & MDF_HTMLCLASS) >> MDF_HTML_SHIFT; }
bool starts_closing(const LINEREC* r) { return md_line_flags(r) & MDF_HTMLCLOSE; }

// The line code of line j, classifying it on the way; MD_BLANK-free 0 when there is no line j.
bool code_of(HTEXT t, int64_t j, uint32_t* code) {
    LINEREC* r = md_linerec_scanned(t, j);
    if (!r) return false;
    *code = md_line_code(r);
    return true;
}

// A definition list goes on over a blank line: paragraph lines, then blanks after at least one
// of them, until a definition line.
bool definition_follows_blank(HTEXT t, int64_t i) {
    bool para = false, blank = false;
    for (int64_t j = i + 1;; j++) {
        uint32_t c;
        if (!code_of(t, j, &c)) return false;
        if (c == MD_PLAIN) {
            if (blank) return false;
            para = true;
        } else if (c == MD_BLANK) {
            if (!para) return false;
            blank = true;
        } else {
            return c == MDL_DEFINE;
        }
    }
}

// The answer of a look-ahead holds for every line of the run it walked over in its first state,
// so it is kept for the last run asked: a run is walked once, not once a line. It lives for one
// pass of md_update_attrs, over one text in one state, and a line read again in full drops it.
struct RunAnswer {
    int kind = 0;
    int64_t from = 0, to = -1;
    bool answer = false;
    bool hit(int k, int64_t i) const { return k == kind && i >= from && i <= to; }
    bool keep(int k, int64_t i, int64_t last, bool a) {
        *this = {k, i, last, a};
        return a;
    }
};
thread_local RunAnswer run_answer;
enum { RUN_QUOTE = 1, RUN_TERM = 2 };

// A quote goes on over blank lines when the next non-blank line is a quote line again.
bool quote_follows_blank(HTEXT t, int64_t i) {
    if (run_answer.hit(RUN_QUOTE, i)) return run_answer.answer;
    for (int64_t j = i + 1;; j++) {
        uint32_t c;
        if (!code_of(t, j, &c)) return run_answer.keep(RUN_QUOTE, i, j - 1, false);
        if (c == MD_BLANK) continue;
        return run_answer.keep(RUN_QUOTE, i, j - 1, md_code_top(c) == MDL_QUOTE);
    }
}

// A paragraph line is a definition term when a definition follows it (over paragraph lines and
// at most one blank line).
bool term_of_definition(HTEXT t, int64_t i) {
    if (run_answer.hit(RUN_TERM, i)) return run_answer.answer;
    bool blank = false;
    int64_t last = i;  // the lines from i to last answer alike
    for (int64_t j = i + 1;; j++) {
        uint32_t c;
        if (!code_of(t, j, &c)) return run_answer.keep(RUN_TERM, i, last, false);
        if (c == MD_PLAIN) {
            if (blank) return run_answer.keep(RUN_TERM, i, last, false);
            last = j;
        } else if (c == MD_BLANK) {
            if (blank) return run_answer.keep(RUN_TERM, i, last, false);
            blank = true;
        } else {
            return run_answer.keep(RUN_TERM, i, last, c == MDL_DEFINE);
        }
    }
}

// The block code of line i from the carried code C, before the line is read again for the
// levels its block consumed.
uint32_t match_block(HTEXT t, int64_t i, uint32_t C, int setext, int* consumed) {
    *consumed = -1;
    LINEREC* r = text_linerec(t, i, 0);
    if (!r) return 0;
    const uint32_t L = md_line_code(r);
    const uint32_t F = md_line_flags(r);
    const bool ext = t->mddialect != 1;
    const LINEREC* N = text_linerec(t, i + 1, 0);
    const bool n_blank = !N || md_line_code(N) == MD_BLANK;

    if (html_value(C)) {
        uint32_t B = C;
        const uint32_t cls = (C >> 8) & 0xFF;
        if (cls == MDH_COMMENTCLASS) {
            const std::string line = text_range_string(t, r->start, linerec_end(r));
            return line.find("-->") != std::string::npos ? MD_HTMLLAST : C;
        }
        if (L == MD_HTMLLINE && (ext || n_blank) && html_class(r) == cls) {
            int depth = int(C & 0xFF);
            depth += starts_closing(r) ? -1 : 1;
            if (depth > 255) depth = 255;
            B = depth <= 0 ? MD_HTMLLAST : MD_HTMLLINE | cls << 8 | uint32_t(depth);
        }
        return B;
    }
    if (L == MD_HTMLLINE && C != MDL_FENCE) {
        if (starts_closing(r)) return MD_RAWHTML;
        const bool comment = html_class(r) == MDH_COMMENTCLASS;
        if (!(F & MDF_HTMLSAME) || (!ext && !n_blank && !comment)) return MD_HTMLLINE | html_class(r) << 8 | 1;
        return MD_HTMLLAST;
    }
    if (L == MD_RAWHTML) return MD_RAWHTML;
    if (L == MD_BLANK) {
        if (C == MDL_FENCE || C == MDL_FORMULA) return C;
        if (md_code_has(C, MDL_DIV)) {
            const uint32_t in = inner(C);
            return in == 1 || in == 2 || in == 3 || in == 5 ? C >> 4 : C;
        }
        if (md_code_has(C, MDL_DEFINE)) return definition_follows_blank(t, i) ? C : MD_PLAIN;
        if (md_code_top(C) == MDL_QUOTE) return quote_follows_blank(t, i) ? C : MD_PLAIN;
        if (inner(C) == MDL_LIST && !md_code_has(C, MDL_QUOTE) && N && inner(md_line_code(N)) == MDL_LIST) return C;
        return MD_PLAIN;
    }

    // Level matching: the carried levels against the line's markers.
    const uint32_t Corig = C;
    uint32_t B = 0, Lp = L;
    bool closeq = false;
    const bool para = L == MD_PLAIN;
    for (;;) {
        const uint32_t top = md_code_top(C);
        if (top == MDL_FENCE || top == MDL_FORMULA) {
            B = put(B, top);
            C = md_code_pop(C);
            break;
        }
        if (top == MDL_DIV) {
            if (!(F & MDF_DIV)) B = put(B, MDL_DIV);
            C = md_code_pop(C);
            continue;
        }
        if (top == MDL_QUOTE) {
            C = md_code_pop(C);
            if (closeq) continue;
            B = put(B, MDL_QUOTE);
            int indents = 0;
            while (md_code_top(Lp) == MDL_INDENT) Lp = md_code_pop(Lp), indents++;
            if (md_code_top(Lp) == MDL_QUOTE) {
                Lp = md_code_pop(Lp);
                if (!has_content(r) && Lp == 0) closeq = true;
            }
            while (indents-- > 0) Lp = push_top(Lp, MDL_INDENT);
            continue;
        }
        if (top == MDL_LIST) {
            const uint32_t u = md_code_top(Lp);
            if (u == MDL_LIST || u == MDL_INDENT || para ||
                (u == MDL_SPECIAL && table_row(r) && !md_code_has(C, MDL_INDENT))) {
                B = put(B, MDL_LIST);
                Lp = md_code_pop(Lp);
                if (u == MDL_LIST) closeq = true;
            }
            C = md_code_pop(C);
            continue;
        }
        if (top == MDL_DEFINE) {
            const uint32_t u = md_code_top(Lp);
            if (u != MDL_DEFINE && u != MDL_INDENT) break;
            B = put(B, MDL_DEFINE);
            Lp = md_code_pop(Lp);
            C = md_code_pop(C);
            if (u == MDL_DEFINE) break;
            continue;
        }
        if (top == MDL_INDENT && md_code_top(Lp) == MDL_SPECIAL && table_row(r)) {
            B = put(B, MDL_INDENT);
            Lp = md_code_pop(Lp);
            C = md_code_pop(C);
        }
        break;
    }

    if (inner(B) == MDL_FENCE || inner(B) == MDL_FORMULA) {
        // A closing line leaves the block, also one carried on lazily in a quote.
        if (inner(Corig) == inner(B) && Lp == inner(B)) B >>= 4;
    } else {
        // Definition lists belong to the extended dialect: the plain one has no term to find.
        if (para && ext && term_of_definition(t, i)) B = put(B, MDL_DEFINE);
        // The records may have moved with the look-ahead.
        r = text_linerec(t, i, 0);
        N = text_linerec(t, i + 1, 0);
        if (!r) return 0;
        for (;;) {
            const uint32_t u = md_code_top(Lp);
            if (u == MDL_DIV) {
                if (((F & MDF_DIV) >> MDF_DIV_SHIFT) != 2) B = put(B, MDL_DIV);
            } else if (u == MDL_QUOTE || u == MDL_LIST || u == MDL_DEFINE) {
                B = put(B, u);
            } else if (u == MDL_SPECIAL) {
                const uint32_t sub = md_subkind(r);
                if (sub == MDS_TABLEROW) {
                    if (N && md_line_code(N) == MDL_SPECIAL && md_subkind(N) == MDS_TABLERULE) B = put(B, MDL_INDENT);
                } else if (sub != MDS_TABLERULE) {
                    B = put(B, MDL_SPECIAL);
                }
            } else {
                break;
            }
            Lp = md_code_pop(Lp);
        }
        if (setext) B = put(B, MDL_SPECIAL);
        if (md_code_top(Lp) == MDL_INDENT) {
            B = put(B, MDL_CODE);
            Lp = md_code_pop(Lp);
        } else if (Lp == MDL_FENCE) {
            B = put(B, MDL_FENCE);
            Lp = 0;
        } else if (Lp == MDL_FORMULA) {
            B = put(B, MDL_FORMULA);
            Lp = 0;
        }
    }
    if (B == 0) B = MD_PLAIN;
    *consumed = md_code_levels(L) - md_code_levels(Lp);
    return B;
}

// The block code of line i; the line's content then starts after the levels its block consumed.
// A line classified in an earlier pass may carry the offset of a shorter re-read: the rules that
// consume nothing read it in full again, as a fresh copy would.
uint32_t block_of(HTEXT t, int64_t i, uint32_t C, int setext, bool fresh) {
    int k = -1;
    const uint32_t B = match_block(t, i, C, setext, &k);
    if (LINEREC* r = text_linerec(t, i, 0)) {
        if (k > 0) md_block_scan(t, r, k);
        else if (k == 0 || !fresh) md_block_scan(t, r, 0);
    }
    return B;
}

}  // namespace

uint32_t md_update_attrs(HTEXT t, int64_t n) {
    if (!t || n <= 0) return 0;
    LINEREC* r = text_linerec(t, n, 1);
    if (!r) return 0;
    if (md_block_code(r) != 0) return md_block_code(r);
    int64_t i = n - 1;
    uint32_t C = 0;
    for (; i >= 1; i--) {
        const LINEREC* b = text_linerec(t, i, 0);
        if (b && md_block_code(b) != 0) {
            C = md_block_code(b);
            break;
        }
    }
    i = i >= 1 ? i + 1 : 1;
    run_answer = {};
    int64_t until = n + kAhead;
    for (; i <= until; i++) {
        LINEREC* ri = text_linerec(t, i, 1);
        if (!ri) break;
        const bool fresh = md_line_code(ri) == 0;
        if (fresh) md_block_scan(t, ri, 0);
        // The next record, made and classified when the table has none yet.
        if (!md_linerec_scanned(t, i + 1) && !text_linerec(t, i, 0)) break;
        // The next line as a full reading classifies it: an earlier pass may have left the
        // record of a shorter re-read after its markers, without the sub-kind read here.
        if (LINEREC* nx = text_linerec(t, i + 1, 0); nx && md_line_code(nx) != 0) {
            const uint32_t was = md_line_code(nx);
            md_block_scan(t, nx, 0);
            if (LINEREC* again = text_linerec(t, i + 1, 0); again && md_line_code(again) != was) run_answer = {};
        }
        ri = text_linerec(t, i, 0);
        if (!ri) break;
        const LINEREC* N = text_linerec(t, i + 1, 0);
        int setext = 0;
        // An underline indented as code underlines nothing.
        if (N && md_subkind(ri) == 0 && md_list_kind(ri) == 0 && !md_code_has(md_line_code(ri), MDL_INDENT) &&
            md_line_code(ri) != MD_BLANK && md_code_top(md_line_code(N)) != MDL_INDENT) {
            const uint32_t ns = md_subkind(N);
            if (ns == MDS_EQUALS) setext = 1;
            else if (ns == MDS_DASHES && has_content(ri)) setext = 2;
        }
        if (C == MD_HTMLLAST) C = 0;
        const uint32_t B = block_of(t, i, C, setext, fresh);
        ri = text_linerec(t, i, 0);
        if (!ri) break;
        md_set_block_code(ri, B);
        C = B;
        // The lines a look-ahead walked over are classified in the same pass: a long run is
        // walked once, not once for every stretch of lines asked.
        if (run_answer.kind && run_answer.to > until) until = run_answer.to;
    }
    run_answer = {};
    r = text_linerec(t, n, 0);
    return r ? md_block_code(r) : 0;
}
