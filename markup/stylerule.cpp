// The tag rules of a compiled style: matching at a position, the paragraph markers, the jump
// from match to match, the dialogue split, and copying and freeing a style.
#include <cstdlib>
#include <cstring>

#include "base/chr.h"
#include "text/str.h"
#include "edit/caret.h"
#include "markup/linerule.h"
#include "markup/textstyle.h"
#include "markup/re.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t GOTO_BACKWARD = 1u << 20;

bool alnum(uint8_t c) { return chr_class[c] & CHR_ALNUM; }

// The bytes of s stand at p. The comparison stops at the first difference, so it never
// reads past a text's terminator: rule strings hold no NUL.
bool starts_exact(const char* p, const char* s, uint32_t n) {
    for (uint32_t i = 0; i < n; i++)
        if (p[i] != s[i]) return false;
    return true;
}

// The same with ASCII case folded; the rule's own byte says whether a double-byte or
// three-byte character stands there, and those compare exactly.
bool starts_nocase(const char* p, const char* s, uint32_t n) {
    for (uint32_t i = 0; i < n;) {
        uint32_t cl = chr_class[uint8_t(s[i])];
        uint32_t w = (cl & CHR_SJISLEAD) ? 2 : (cl & CHR_EXLEAD) ? 3 : 1;
        if (w == 1) {
            uint8_t a = uint8_t(p[i]), b = uint8_t(s[i]);
            if (a >= 'a' && a <= 'z') a = uint8_t(a - 32);
            if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
            if (a != b) return false;
            i++;
            continue;
        }
        for (uint32_t k = 0; k < w && i < n; k++, i++)
            if (p[i] != s[i]) return false;
    }
    return true;
}

// Whether the character just before pos, found by walking whole characters from the line
// start, is a single-byte letter or digit: a trail byte that looks like a letter is not one.
bool alnum_before(const char* line, const char* pos) {
    const char* prev = nullptr;
    for (const char* q = line; q < pos;) {
        prev = q;
        int n = code_charlen(q);
        q += n > 0 ? n : 1;
        if (q > pos) return false;
    }
    return prev && pos - prev == 1 && alnum(uint8_t(*prev));
}

// End of the storage run that holds p: the gap or the end of the buffer.
const char* run_end(HTEXT t, const char* p) {
    const char* gap = t->buf + t->gapstart;
    return p < gap ? gap : t->buf + t->buffsize;
}

// Where the line that holds p ends (its CR or LF, or the end of its run).
const char* line_end(HTEXT t, const char* p) {
    const char* end = run_end(t, p);
    while (p < end && *p != '\r' && *p != '\n') p++;
    return p;
}

const STYLERULE* rule_no(const TEXTSTYLE* s, uint32_t index) {
    return index && index <= s->nrules ? &s->rules[index - 1] : nullptr;
}

const char* sjis(const char* utf8, std::string* keep) {
    *keep = cfg_u8(utf8);
    return keep->c_str();
}

void free_rule(STYLERULE* r) {
    re_free(r->regex);
    free(r->open);
    free(r->close);
    *r = STYLERULE{};
}

char* dup_or_null(const char* s, bool* failed) {
    if (!s) return nullptr;
    char* d = strdup(s);
    if (!d) *failed = true;
    return d;
}

}  // namespace

uint32_t style_rule_match(const TEXTSTYLE* s, const STYLERULE* r, const char* pos, int64_t* len, const char* limit) {
    if (len) *len = 0;
    if (!s || !r || !pos) return 0;
    int64_t got = 0;
    uint32_t kind = 0;
    if (r->regex) {
        const char* m = nullptr;
        int64_t ml = 0;
        if (limit) {
            if (limit > pos) m = re_search(r->regex, pos, limit - pos, 0, &ml);
        } else if (s->scanlimit) {
            if (s->scanlimit > pos) m = re_search(r->regex, pos, s->scanlimit - pos, RE_ANCHORED, &ml);
        }
        if (!m) return 0;
        got = ml;
        kind = r->kind;
    } else if (r->close) {
        // Close first: a rule whose two strings are equal answers its close kind.
        if (starts_exact(pos, r->close, r->closelen)) {
            got = r->closelen;
            kind = r->closekind;
        } else if (r->kind && starts_exact(pos, r->open, r->openlen)) {
            got = r->openlen;
            kind = r->kind;
        }
    } else {
        if (!r->kind || !r->open) return 0;
        bool hit = (s->matchflags & STYLEM_NOCASE) ? starts_nocase(pos, r->open, r->openlen)
                                                   : starts_exact(pos, r->open, r->openlen);
        if (!hit) return 0;
        if (s->matchflags & STYLEM_WORDS) {
            if ((r->boundary & STYLEB_ENDALNUM) && alnum(uint8_t(pos[r->openlen]))) return 0;
            if ((r->boundary & STYLEB_STARTALNUM) && s->scanline && s->scanline < pos && alnum_before(s->scanline, pos))
                return 0;
        }
        got = r->openlen;
        kind = r->kind;
    }
    if (kind && len) *len = got;
    return kind;
}

uint32_t style_rule_at(const TEXTSTYLE* s, const char* pos, int64_t* len) {
    if (len) *len = 0;
    if (!s) return 0;
    for (uint32_t i = 0; i < s->nrules && i < STYLE_MAXRULES; i++)
        if (uint32_t k = style_rule_match(s, &s->rules[i], pos, len, nullptr)) return k;
    return 0;
}

uint32_t style_rules_at(const TEXTSTYLE* s, const char* pos, int64_t* len) {
    if (len) *len = 0;
    if (!s) return 0;
    for (uint32_t i = 0; i < s->nrules && i < STYLE_MAXRULES; i++) {
        if (i + 1 == s->markera || i + 1 == s->markerb) continue;
        uint32_t k = style_rule_match(s, &s->rules[i], pos, len, nullptr);
        if (!k) continue;
        // A column break written as an expression marks a place and hides nothing.
        const STYLERULE* cb = rule_no(s, s->colbreak);
        if (k == STYLE_COLBREAK && cb && cb->regex && len) *len = 0;
        return k;
    }
    return 0;
}

uint32_t tag_marker_at(HVIEW view, const char* pos, int64_t* len) {
    if (len) *len = 0;
    HTEXT t = view ? view->text : nullptr;
    const TEXTSTYLE* s = t ? t->style : nullptr;
    if (!s || !pos) return 0;
    const STYLERULE* a = rule_no(s, s->markera);
    const STYLERULE* b = rule_no(s, s->markerb);
    if (!a && !b) return 0;
    // An expression marker may stand anywhere in the rest of the line.
    const char* limit = (a && a->regex) || (b && b->regex) ? line_end(t, pos) : nullptr;
    int64_t la = 0, lb = 0;
    uint32_t ka = a ? style_rule_match(s, a, pos, &la, limit) : 0;
    uint32_t kb = b ? style_rule_match(s, b, pos, &lb, limit) : 0;
    const STYLERULE* win = nullptr;
    int64_t wl = 0;
    uint32_t kind = 0;
    if (ka && (!kb || la >= lb)) win = a, wl = la, kind = ka;
    else if (kb) win = b, wl = lb, kind = kb;
    if (!win) return 0;
    if (len) *len = win->regex ? 0 : wl;
    return kind;
}

uint32_t tag_nearest_marker(HVIEW view, int64_t pos, int64_t* len) {
    if (len) *len = 0;
    HTEXT t = view ? view->text : nullptr;
    if (!t || !t->buf || pos < 0 || pos > text_len(t)) return 0;
    // A marker is matched on one run of storage: a line the gap cuts is lent whole for the match.
    const int64_t eol = text_eolpos(t, pos);
    const int64_t gap = int64_t(t->gapstart);
    const int64_t lent = pos < gap && eol > gap ? text_gapborrow(t, text_physpos(t, pos)) : -1;
    const char* p = text_posptr(t, pos);
    const uint32_t kind = p ? tag_marker_at(view, p, len) : 0;
    if (lent >= 0) text_gapreturn(t, lent);
    return kind;
}

int tag_goto_marker(HVIEW view, uint32_t flags) {
    HTEXT t = view ? view->text : nullptr;
    if (!t || !t->buf) return 0;
    TEXTSTYLE* s = t->style;
    const bool back = flags & GOTO_BACKWARD;
    caret_to_text(view);
    const int64_t start = text_getcur(t);
    const int64_t end = text_len(t);
    bool first = true;
    for (;;) {
        int64_t here = text_getcur(t), len = 0;
        uint32_t kind = 0;
        if (here < end && s) {
            const char* p = text_curptr(t);
            // Expression rules search as far as the scan limit: here the end of the run,
            // so that no match reaches into the gap.
            const char* keep = s->scanlimit;
            s->scanlimit = run_end(t, p);
            kind = style_rule_at(s, p, &len);
            s->scanlimit = keep;
            if (kind && p + len > run_end(t, p)) kind = 0, len = 0;  // would reach into the gap
        }
        if (!first && (kind || (text_isbol(t) && outline_view_heading(view, text_physpos(t, here), nullptr)))) {
            caret_sync(view);
            return 1;
        }
        first = false;
        bool moved;
        if (kind && len > 0 && !back) {
            moved = here + len <= end && text_setcur(t, here + len);
        } else if (kind && len > 0) {
            // The match under the caret is passed over, not stopped at again.
            if (here + len >= start) first = true;
            moved = text_prevchar(t);
        } else {
            moved = back ? text_prevchar(t) : text_nextchar(t);
        }
        if (!moved || text_getcur(t) == here) break;
    }
    text_setcur(t, start);
    std::string msg;
    statmsg_printf("%s", sjis("見つかりません", &msg));
    return 0;
}

const char* style_dialogue_split(HVIEW view, const char* pos, const char** end, const HEADMATCH* hm) {
    if (end) *end = nullptr;
    HTEXT t = view ? view->text : nullptr;
    if (!t || !pos) return nullptr;
    uint32_t form = hm ? hm->form : t->style ? (t->style->flags & STYLEF_DIALOGUE) >> STYLEF_DIALOGUE_SHIFT : 0;
    if (form != 1 && form != 2) return nullptr;
    const char* e = line_end(t, pos);
    // "「", "」" and the full-width space.
    static const char OPEN[] = "\x81\x75", CLOSE[] = "\x81\x76", SPACE[] = "\x81\x40";
    const char* found = nullptr;
    const char* last = nullptr;
    bool skip = true;  // the speaker starts at pos: its first character is never the mark
    for (const char* q = pos; q < e;) {
        int n = code_charlen(q);
        if (n < 1 || q + n > e) n = 1;
        if (!skip && !found && n == 2 && memcmp(q, form == 1 ? OPEN : SPACE, 2) == 0) found = q;
        skip = false;
        last = q;
        q += n;
    }
    if (!found) return nullptr;
    if (form == 2) {
        if (end) *end = e;
        return found;
    }
    if (!last || e - last != 2 || memcmp(last, CLOSE, 2) != 0) return nullptr;
    if (end) *end = last;
    return found;
}

TEXTSTYLE* style_copy(const TEXTSTYLE* s) {
    if (!s) return nullptr;
    auto* c = static_cast<TEXTSTYLE*>(malloc(sizeof(TEXTSTYLE)));
    if (!c) return nullptr;
    memcpy(static_cast<void*>(c), s, sizeof *c);
    c->scanline = nullptr;
    c->scanlimit = nullptr;
    // The copied pointers are the original's: none may be freed with the copy.
    for (uint32_t i = 0; i < STYLE_MAXRULES; i++) {
        STYLERULE& r = c->rules[i];
        if (i >= c->nrules) r = STYLERULE{};
        r.regex = nullptr;
        r.open = r.close = nullptr;
    }
    bool failed = false;
    for (uint32_t i = 0; i < c->nrules && i < STYLE_MAXRULES; i++) {
        STYLERULE& r = c->rules[i];
        // Nothing is shared: the copy matches on another thread with its own expressions.
        r.regex = s->rules[i].regex ? re_copy(s->rules[i].regex, 0) : nullptr;
        if (s->rules[i].regex && !r.regex) failed = true;
        r.open = dup_or_null(s->rules[i].open, &failed);
        r.close = dup_or_null(s->rules[i].close, &failed);
    }
    if (failed) {
        style_free(c);
        return nullptr;
    }
    return c;
}

void style_free(TEXTSTYLE* s) {
    if (!s) return;
    for (uint32_t i = 0; i < s->nrules && i < STYLE_MAXRULES; i++) free_rule(&s->rules[i]);
    s->nrules = 0;
    free(s);
}
