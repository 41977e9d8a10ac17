// Scanning one text for completion candidates. The paragraph walk reads the input method's
// analysis of each paragraph under the text's own lock and compares the change count after
// each one, so that it may run on the collector thread while the UI thread edits; the pattern
// path works on a copy taken under the lock.
#include "smart/qinscan.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/chr.h"
#include "base/id.h"
#include "host/focus.h"
#include "host/msg.h"
#include "ime/ime.h"
#include "ime/imesym.h"
#include "markup/heading.h"
#include "markup/headsrc.h"
#include "smart/ana.h"
#include "smart/qincollect.h"
#include "smart/qinline.h"
#include "smart/qinreq.h"
#include "smart/qinshare.h"
#include "text/linetab.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/statmsg.h"

namespace {

// "中止しました。[Esc]を離して下さい。"
const char kEscAbort[] =
    "\x92\x86\x8E\x7E\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42[Esc]\x82\xF0\x97\xA3\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81\x42";

constexpr int kLimit = 300;
constexpr uint32_t kBudgetMs = 300;
constexpr uint16_t kMiddleDot = 0x8145;

const uint32_t kDefaultTable[] = {2260513, 81378497, 515233, 18540945, 385561, 25137, 26124,
                                  399648,  4591,     3,      307659,   10,     361};
const uint32_t kJapaneseTable[] = {10,     361,    515233, 18540945, 385561, 2260513, 81378497,
                                   25137,  26124,  399648, 4591,     3,      307659};
const uint32_t kCTable[] = {2260513, 25137, 3, 307659, 81378497, 399648, 4591, 515233, 18540945, 385561, 26124};
const uint32_t kHtmlTable[] = {2260513, 81378497, 515233, 18540945, 385561, 399648, 25137, 4591, 3, 307659, 26124};
const uint32_t kTexTable[] = {2260513, 81378497, 515233, 18540945, 385561, 25137, 26124, 3, 307659, 399648, 4591};

const char kJsKeywords[] =
    "function class public static void boolean char byte short int long float double true false while do final "
    "new delete super this try catch debugger finally return private protected label switch if else for each in "
    "of break continue throw throws package export import var let const typeof instanceof with yield Infinity NaN "
    "undefined null eval uneval isFinite isNaN parseFloat parseInt decodeURI decodeURIComponent encodeURI "
    "encodeURIComponent escape unescape Object Function Boolean Symbol Error EvalError InternalError RangeError "
    "ReferenceError SyntaxError TypeError URIError Number Math Date String RegExp Array Int8Array Uint8Array "
    "Uint8ClampedArray Int16Array Uint16Array Int32Array Uint32Array Float32Array Float64Array Map Set WeakMap "
    "WeakSet ArrayBuffer SharedArrayBuffer Atomics DataView JSON Promise Generator GeneratorFunction Reflect Proxy "
    "Intl Intl.Collator Intl.DateTimeFormat Intl.NumberFormat Iterator ParallelArray StopIteration arguments "
    "prototype setPrototypeOf call";
const char kPhpKeywords[] =
    "if else elseif endif array break for foreach function while do echo include include_once class new array "
    "define switch case default global var return";
const char kCKeywords[] =
    "asm auto break case continue default do extern for goto return sizeof static switch while delete inline new "
    "operator overload private protected public this virtual const friend volatile if else elif endif "
    "char double enum float int long register short unsigned void class signed struct typedef union";

// Where the current scan looks for duplicates: the lines it wrote, by candidate text.
struct ScanState {
    const QINREQ* req = nullptr;
    std::unordered_map<std::string, int64_t> lines;
    int64_t next = 1;  // number of the next line appended
    bool fromtop = false;
    uint32_t flags = 0;  // the scan flags of qin_scan_text
    // The content the occurrences are counted in, taken once per text and change count.
    HTEXT counted = nullptr;
    int32_t countedmod = 0;
    std::string content;
    // Inside qin_scan_text the hits of duplicates are counted here by line and written into
    // the list once, when the scan ends: rewriting a line for each occurrence moved the list's
    // gap and line table every time.
    bool inscan = false;
    std::unordered_map<int64_t, int64_t> pending;
};
thread_local ScanState g_scan;

inline uint8_t ub(const char* p) { return static_cast<uint8_t>(*p); }
inline int clen(const char* p) { return std::max(1, text_chrlen(p)); }
bool ascii_ident(char c) { return (chr_class[uint8_t(c)] & CHR_IDENT) && uint8_t(c) < 0x80; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_eol(char c) { return c == '\r' || c == '\n' || c == 0; }

HTEXT owner_of(HTEXT t) { return t && t->qinowner ? t->qinowner : t; }

bool on_collector(const QINREQ* r) { return (r->flags & QRQ_THREADED) != 0; }

// The request is incomplete, or becomes so when the stop flag is up.
bool halted(QINREQ* r) {
    if (r->flags & QRQ_INCOMPLETE) return true;
    if (qin_collect_stop) {
        r->flags |= QRQ_INCOMPLETE;
        return true;
    }
    return false;
}

// Esc held during an explicit request on the UI thread: the status says so, the scan waits for
// the key to go up (at most a few seconds: the headless host reports no releases) and stops.
bool esc_abort(QINREQ* r) {
    if (!(r->flags & QRQ_EXPLICIT) || on_collector(r) || !(GetAsyncKeyState(0x1B) & 0x8000)) return false;
    statmsg_show(kEscAbort);
    for (int i = 0; i < 300 && (GetAsyncKeyState(0x1B) & 0x8000); i++) usleep(10 * 1000);
    r->flags |= QRQ_INCOMPLETE;
    return true;
}

bool middle_match(const QINREQ* r, HTEXT t, uint32_t sf) {
    return (sf & QSF_MIDDLE) || (t && t->qinmid) || (owner_of(t) && owner_of(t)->qinmid);
}

// Writes the counted hits into their lines: each occurrence adds one up to 99, as the
// input method's hit update does.
void flush_hits(QINREQ* r) {
    if (g_scan.pending.empty()) return;
    const uint32_t hit = id_pack("hit");
    for (const auto& [line, n] : g_scan.pending) {
        const int64_t at = text_lineoffset(r->list, line);
        if (at < 0) continue;
        text_setcur(r->list, at);
        const int64_t h = qin_tag_int(qin_current_line(r->list).c_str(), hit);
        const int64_t now = h >= 99 ? h : std::min<int64_t>(h + n, 99);
        if (now != h) qin_set_tag_int(r->list, hit, now);
        if (LINEREC* lr = r->list->linetab ? text_linerec(r->list, line, 0) : nullptr) lr->statea = lr->stateb = 0;
    }
    g_scan.pending.clear();
    text_gotoend(r->list);
}

// The span of one qin_scan_text call: hits counted inside it are written at its end.
struct ScanSpan {
    QINREQ* r;
    bool was;
    explicit ScanSpan(QINREQ* req) : r(req), was(g_scan.inscan) { g_scan.inscan = true; }
    ~ScanSpan() {
        if (g_scan.req == r) flush_hits(r);
        g_scan.pending.clear();
        g_scan.inscan = was;
    }
    ScanSpan(const ScanSpan&) = delete;
    ScanSpan& operator=(const ScanSpan&) = delete;
};

void begin_scan(QINREQ* r, uint32_t kind) {
    if (g_scan.req == r) flush_hits(r);
    g_scan.pending.clear();
    text_gotoend(r->list);
    r->scankind = kind;
    r->scanend = uint64_t(text_len(r->list));
    const int64_t line = std::max<int64_t>(1, text_linenum(r->list, text_len(r->list)));
    r->scanline = uint32_t(line);
    g_scan.req = r;
    g_scan.lines.clear();
    g_scan.next = line;
    g_scan.fromtop = kind == QSK_SAMPLE || kind == QSK_HISTORY;
    g_scan.flags = 0;
    g_scan.counted = nullptr;
    g_scan.content.clear();
}

void append(HTEXT list, const std::string& s) {
    text_gotoend(list);
    text_addbytes(list, s.data(), int64_t(s.size()));
}

std::string id_str(uint32_t id) {
    char buf[16];
    return id_name(id, buf);
}

std::string tags_of(HTEXT t, LINEREC* para, const WORDSEG* seg, uint32_t kind, int64_t length, uint32_t flags) {
    if (!t) return "\t";
    const bool snippet = seg && (seg->flags & WSF_STARRED);
    const uint32_t q = snippet ? QT_SNIPET_KIND : (flags & 0x1) ? QT_API : kind;
    std::string s = "q:" + id_str(q) + " ";
    if (kind != QT_KEYWORD && kind != QSK_HIST25362 && kind != QSK_HISTORY) {
        const int64_t len = length ? length : seg ? (seg->wordlen ? seg->wordlen : seg->len) : 0;
        char buf[128];
        std::snprintf(buf, sizeof buf, "src:%lld para:%lld off:%d len:%lld ",
                      static_cast<long long>(reinterpret_cast<intptr_t>(owner_of(t))),
                      static_cast<long long>(para ? para->start : 0), seg ? int(seg->offset) : 0,
                      static_cast<long long>(len));
        s += buf;
    }
    if (snippet) s += "snipet:1 ";
    if (flags & 0x2) s += "c:1 ";
    if (flags & 0x4) s += "qinput:1 ";
    s += '\t';
    return s;
}

// Folded comparison over [w, wend) against [p, pend): 0 when w begins with the prefix.
int cmp_folded(const char* w, const char* wend, const char* p, const char* pend) {
    while (p < pend) {
        if (w >= wend) return -int(ub(p));
        const unsigned a = chr_fold_accent(w), b = chr_fold_accent(p);
        const int la = clen(w), lb = clen(p);
        if (a != b) return int(a) - int(b);
        if (a >= 0x80 && (la != lb || std::memcmp(w, p, size_t(la)) != 0)) {
            for (int i = 0; i < std::min(la, lb); i++)
                if (w[i] != p[i]) return int(ub(w + i)) - int(ub(p + i));
            return la - lb;
        }
        w += la;
        p += lb;
    }
    return 0;
}

int find_infix(const char* w, const char* wend, const char* p, int64_t plen) {
    if (plen <= 0) return 2;
    const unsigned first = chr_fold_accent(p);
    for (const char* q = w; q < wend && wend - q >= 1; q += clen(q)) {
        if (chr_fold_accent(q) == first && cmp_folded(q, wend, p, p + plen) == 0) return q == w ? 2 : 1;
    }
    return 0;
}

// The candidate's occurrences in the text: matches per paragraph, at most 91 each.
int count_occurrences(HTEXT t, uint32_t kind, const char* bytes, int64_t len) {
    if (kind != QSK_DOCUMENT || !t || len <= 0) return 1;
    if (g_scan.counted != t || g_scan.countedmod != t->modcount) {
        g_scan.content = text_string(t);
        g_scan.counted = t;
        g_scan.countedmod = t->modcount;
    }
    const std::string& all = g_scan.content;
    const std::string_view needle(bytes, size_t(len));
    int64_t total = 0;
    size_t at = 0;
    while (at < all.size()) {
        size_t eol = all.find('\n', at);
        if (eol == std::string::npos) eol = all.size();
        const std::string_view line(all.data() + at, eol - at);
        int n = 0;
        for (size_t i = line.find(needle); i != std::string_view::npos && n <= 90; i = line.find(needle, i + 1)) n++;
        total += n;
        at = eol + 1;
    }
    return int(std::clamp<int64_t>(total, 1, 99));
}

// The line of a duplicate of the candidate among this scan's lines, else 0.
int64_t duplicate_line(QINREQ* r, const std::string& cand) {
    if (g_scan.req != r) begin_scan(r, r->scankind);
    if (g_scan.fromtop) {
        if (!qin_find_word_line(r->list, cand.data(), int64_t(cand.size()), r->scankind, 1)) return 0;
        return text_linenum(r->list, text_getcur(r->list));
    }
    auto it = g_scan.lines.find(cand);
    return it == g_scan.lines.end() ? 0 : it->second;
}

void note_line(QINREQ* r, const std::string& cand) {
    if (g_scan.req != r) begin_scan(r, r->scankind);
    if (!g_scan.fromtop) g_scan.lines.emplace(cand, g_scan.next);
    g_scan.next++;
}

// Appends a whole line that is not looked up for duplicates.
void append_line(QINREQ* r, const std::string& line) {
    if (g_scan.req != r) begin_scan(r, r->scankind);
    append(r->list, line);
    g_scan.next++;
    r->count++;
}

// Keyword text of a language kind.
const char* keywords_of(uint32_t lang) {
    if (lang == 17) return kJsKeywords;
    if (lang == 18) return kPhpKeywords;
    return kCKeywords;
}

bool is_source(HTEXT t) {
    const uint32_t k = qin_syntax_kind(owner_of(t));
    if (k == 13 || (k >= 17 && k <= 20)) return true;
    const char* fn = owner_of(t)->filename;
    const size_t n = fn ? std::strlen(fn) : 0;
    return n >= 4 && strcasecmp(fn + n - 4, ".api") == 0;
}

// Word characters of the pattern path: ASCII letters, digits, "$", "_", Latin-like extended
// characters, and "-" inside a word.
bool word_char(const char* p, const char* end) {
    if (p >= end) return false;
    if (*p == '-') return true;
    return text_chrclass(p) == CK_ALNUM;
}

// The snippet text of a line holding *word*: the line without the "*" around the word, then
// the following lines up to an empty one, each after a CR.
std::string snippet_text(HTEXT t, int64_t line_start, int64_t word_at, int64_t word_len) {
    const int64_t eol = text_eolpos(t, line_start);
    std::string line = text_range_string(t, line_start, eol);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    const int64_t off = word_at - line_start;
    if (off > 0 && off + word_len < int64_t(line.size()) && line[size_t(off - 1)] == '*' &&
        line[size_t(off + word_len)] == '*') {
        line.erase(size_t(off + word_len), 1);
        line.erase(size_t(off - 1), 1);
    }
    std::string out = line;
    const int64_t end = text_len(t);
    for (int64_t at = text_nextlinelog(t, line_start); at > line_start && at < end; at = text_nextlinelog(t, at)) {
        std::string next = text_range_string(t, at, text_eolpos(t, at));
        while (!next.empty() && (next.back() == '\r' || next.back() == '\n')) next.pop_back();
        if (next.empty()) break;
        out += '\r';
        out += next;
    }
    return out;
}

void add_snippet_line(QINREQ* r, HTEXT t, LINEREC* para, const WORDSEG* seg, const std::string& body) {
    std::string s = "t:" + std::to_string(qin_rank_of_type(r, QT_SNIPPET)) + " type:" + id_str(QT_SNIPPET) + " ";
    s += tags_of(t, para, seg, r->scankind, 0, 0);
    s += body;
    s += "\r\n";
    append_line(r, s);
}

const char* pool_of(const LINEANA* a, const WORDSEG* s) {
    return s->reading && a->pool && s->reading < a->poolsize ? a->pool + s->reading : nullptr;
}

// The typed reading agrees with the segment's reading (any of its TAB-separated ones): over
// the shorter length, and a longer typed reading continues exactly with the half-width
// okurigana of the word after its stem.
bool reading_agrees(const char* reading, const char* kana, int64_t klen, const char* word, int64_t stem,
                    int64_t wlen) {
    for (const char* r = reading; r && *r;) {
        const char* e = std::strchr(r, '\t');
        const int64_t rlen = e ? e - r : int64_t(std::strlen(r));
        const int64_t n = std::min(rlen, klen);
        if (std::memcmp(r, kana, size_t(n)) == 0) {
            if (klen <= rlen) return true;
            std::string okuri;
            for (const char* p = word + stem; p < word + wlen; p += clen(p)) {
                const uint16_t h = clen(p) == 2 ? chr_tohalfwidth(p) : 0;
                if (h) {
                    okuri += char(h & 0xFF);
                    if (h >> 8) okuri += char(h >> 8);
                } else {
                    okuri.append(p, size_t(clen(p)));
                }
            }
            if (okuri == std::string(kana + rlen, size_t(klen - rlen))) return true;
        }
        if (!e) break;
        r = e + 1;
    }
    return false;
}

struct Para {
    HTEXT t;
    LINEREC* rec;
    LINEANA* a;
    std::string bytes;  // the paragraph's line, line break included
    const char* p() const { return bytes.c_str(); }
    const char* end() const { return bytes.c_str() + bytes.size(); }
};

// The markup forms before an alphanumeric word: tags and LaTeX commands; 1 when one was added.
int markup_forms(QINREQ* r, const Para& pp, const WORDSEG* seg) {
    const char* line = pp.p();
    const char* w = line + seg->offset;
    const char* we = w + seg->len;
    const char* end = pp.end();
    // Tag.
    int n = 0;
    if (w - line >= 2 && w[-2] == '<' && (w[-1] == '/' || w[-1] == '!')) n = 2;
    else if (w - line >= 1 && w[-1] == '<') n = 1;
    if (n) {
        const char* lt = w - n;
        if (lt - line >= 1 && lt[-1] == '\\') n++;
        const char* gt = lt + 1;
        for (; gt < end && !is_eol(*gt); gt++) {
            if (*gt == '<' && gt + 1 < end && gt[1] == '>') {
                gt++;
                continue;
            }
            if (*gt == '>') break;
        }
        if (gt < end && *gt == '>') {
            uint32_t flags = 0;
            if (r->prefix) {
                const bool direct = (r->prefix == '/' || r->prefix == '<') && uint8_t(w[-1]) == r->prefix;
                flags = uint32_t(std::min(n, 15)) << QAC_FSHIFT | (direct ? 91 : 90);
            }
            qin_add_candidate(r, pp.t, pp.rec, seg, lt, gt + 1 - lt, QT_TAG, flags);
            return 1;
        }
        return 0;
    }
    // LaTeX command.
    auto begin_end = [&](const std::string& env, uint32_t rank) {
        std::string c = "\\begin{" + env + "}\r";
        if (qin_is_list_env(env.data(), int64_t(env.size()))) c += "\\item ";
        c += "<>\r\\end{" + env + "}";
        qin_add_candidate(r, pp.t, pp.rec, seg, c.data(), int64_t(c.size()), QT_TEX, (1u << QAC_FSHIFT) | rank);
    };
    if (w - line >= 1 && w[-1] == '\\') {
        const char* bs = w - 1;
        const uint32_t rank = r->prefix == '\\' ? 90 : 0;
        const uint32_t flags = (1u << QAC_FSHIFT) | rank;
        const std::string word(w, size_t(seg->len));
        const bool isbegin = strcasecmp(word.c_str(), "begin") == 0, isend = strcasecmp(word.c_str(), "end") == 0,
                   isclass = word.size() == 13 && strcasecmp(word.c_str(), "documentclass") == 0;
        if (isbegin || isend || isclass) {
            const char* q = we;
            while (q < end && is_blank(*q)) q++;
            if (q < end && *q == '{') {
                const char* close = q;
                while (close < end && *close != '}' && !is_eol(*close)) close++;
                if (close < end && *close == '}') {
                    if (isbegin) begin_end(std::string(q + 1, close), rank);
                    else qin_add_candidate(r, pp.t, pp.rec, seg, bs, close + 1 - bs, QT_TEX, flags);
                    return 1;
                }
            }
        }
        const char* q = we;
        while (q < end && !is_blank(*q) && !is_eol(*q) && *q != '{' && *q != '}') q += clen(q);
        std::string c;
        if (q < end && *q == '{') {
            c.assign(bs, q);
            c += "{<>}";
        } else if (q < end && *q == '}' && bs - line >= 1 && bs[-1] == '{') {
            c = "{\\" + word;
            if (we < end && *we == ' ') c += ' ';
            c += "<>}";
        } else {
            c.assign(bs, we);
            if (we < end && *we == ' ') c += ' ';
        }
        qin_add_candidate(r, pp.t, pp.rec, seg, c.data(), int64_t(c.size()), QT_TEX, flags);
        return 1;
    }
    // Environment name inside \begin{...}.
    if (r->prefix == '\\' && w - line >= 7 && w[-1] == '{' && we < end && *we == '}' &&
        std::memcmp(w - 7, "\\begin", 6) == 0) {
        begin_end(std::string(w, we), 90);
        return 1;
    }
    return 0;
}

// The declaration and statement forms after a word.
void code_forms(QINREQ* r, const Para& pp, const WORDSEG* seg) {
    const char* w = pp.p() + seg->offset;
    const char* we = w + seg->len;
    const char* end = pp.end();
    auto group_end = [&](const char* open) -> const char* {
        int depth = 0;
        for (const char* q = open; q < end && !is_eol(*q); q += clen(q)) {
            if (*q == '(') depth++;
            else if (*q == ')' && --depth == 0) return q + 1;
        }
        return nullptr;
    };
    const std::string word(w, we);
    if (qin_is_declaration_paren(we, end)) {
        const char* open = we;
        while (open < end && is_blank(*open)) open++;
        if (const char* close = group_end(open))
            qin_add_candidate(r, pp.t, pp.rec, seg, w, close - w, QT_FUNC, QAC_CALL);
        return;
    }
    const char* q = we;
    while (q < end && is_blank(*q)) q++;
    if (word != "case" && q < end && *q == '(') {
        if (const char* close = group_end(q)) {
            const char* stop = close;
            const char* b = close;
            while (b < end && is_blank(*b)) b++;
            if (b < end && *b == '{') stop = b + 1;
            qin_add_candidate(r, pp.t, pp.rec, seg, w, stop - w, QT_STATEMENT, 0);
        }
        return;
    }
    if (word == "case") {
        const char* colon = we;
        while (colon < end && *colon != ':' && !is_eol(*colon)) colon++;
        if (colon < end && *colon == ':') {
            const char* stop = colon + 1;
            const char* b = stop;
            while (b < end && is_blank(*b)) b++;
            if (b < end && *b == '{') stop = b + 1;
            qin_add_candidate(r, pp.t, pp.rec, seg, w, stop - w, QT_STATEMENT, 0);
        }
        return;
    }
    if (we < end && *we == '-') {
        const char* c = we;
        while (c < end && (ascii_ident(*c) || *c == '-')) c++;
        if (c < end && *c == ':' && c > we + 1) {
            const char* semi = c;
            while (semi < end && *semi != ';' && !is_eol(*semi)) semi++;
            if (semi < end && *semi == ';') qin_add_candidate(r, pp.t, pp.rec, seg, w, semi + 1 - w, QT_CSS, 0);
        }
    }
}

void quoted_phrase(QINREQ* r, const Para& pp, const WORDSEG* seg, uint32_t type) {
    const int64_t span = qin_quote_span(pp.p(), pp.end(), seg);
    if (span > int64_t(seg->len)) qin_add_candidate(r, pp.t, pp.rec, seg, pp.p() + seg->offset, span, type, QAC_COUNT);
}

// Returns 1 when the rest of the paragraph's word segments are to be skipped.
int ascii_segment(QINREQ* r, const Para& pp, const WORDSEG* seg, uint32_t sf, bool* textapi) {
    const char* w = pp.p() + seg->offset;
    const char* we = w + seg->len;
    if (int64_t(seg->len) < int64_t(r->wordlen)) return 0;
    if ((sf & QSF_TEXTAPI) && seg->len == 7 && std::memcmp(w, "textapi", 7) == 0) *textapi = true;
    uint32_t mid = 0;
    if (middle_match(r, pp.t, sf)) {
        const int f = find_infix(w, we, r->word, int64_t(r->wordlen));
        if (!f) return 0;
        if (f == 1) mid = QAC_MID;
    } else if (cmp_folded(w, we, r->word, r->word + r->wordlen) != 0) {
        return 0;
    }
    const bool plain = owner_of(pp.t)->complopts & 0x0100;
    if (!plain && markup_forms(r, pp, seg)) return 0;
    if (seg->flags & WSF_STARRED) {
        add_snippet_line(r, pp.t, pp.rec, seg,
                         snippet_text(pp.t, pp.rec->start, pp.rec->start + seg->offset, seg->len));
        return 1;
    }
    if (*textapi && we < pp.end() && *we == '(') {
        const char* e = qin_line_end_excl(pp.p(), pp.end());
        std::string s = "t:" + std::to_string(qin_rank_of_type(r, QT_FUNC)) + " type:" + id_str(QT_FUNC) + " ";
        s += tags_of(pp.t, pp.rec, seg, r->scankind, 0, 0x1);
        s.append(w, e);
        s += "\r\n";
        append_line(r, s);
        return 1;
    }
    if (seg->wordlen && seg->wordlen < seg->len) {
        qin_add_candidate(r, pp.t, pp.rec, seg, w, seg->wordlen, QT_WORD, mid);
    } else {
        qin_add_candidate(r, pp.t, pp.rec, seg, w, seg->len, QT_WORD, mid);
        qin_add_compounds(r, pp.t, pp.rec, pp.p(), seg, pp.a->segs + pp.a->nsegs, QT_COMPOUND);
    }
    quoted_phrase(r, pp, seg, QT_COMPOUND);
    if (!plain) code_forms(r, pp, seg);
    return 0;
}

void reading_segment(QINREQ* r, const Para& pp, const WORDSEG* seg, const char* kana, int64_t klen) {
    const char* reading = pool_of(pp.a, seg);
    const char* w = pp.p() + seg->offset;
    const int64_t stem = seg->wordlen ? seg->wordlen : seg->len;
    if (!reading || !reading_agrees(reading, kana, klen, w, stem, seg->len)) return;
    const WORDSEG* next = seg + 1 < pp.a->segs + pp.a->nsegs ? seg + 1 : nullptr;
    const WORDSEG* segend = pp.a->segs + pp.a->nsegs;
    uint32_t type = 0;
    switch (seg->kind) {
    case WS_KANJI: {
        type = QT_KANJI;
        int64_t cut = stem;
        for (int64_t i = 0; i < stem; i++)
            if (w[i] == '\x1F') {
                cut = i;
                break;
            }
        qin_add_candidate(r, pp.t, pp.rec, seg, w, cut, type, 0);
        if (cut < stem) break;
        if (stem == seg->len && (seg->flags & WSF_NOUN) && next && (next->flags & WSF_NOUN)) {
            qin_add_compounds(r, pp.t, pp.rec, pp.p(), seg, segend, QT_COMPOUND);
        } else if (seg->len >= stem + 6) {
            qin_add_candidate(r, pp.t, pp.rec, seg, w, seg->len, type, 0);
        } else if (stem == seg->len && (seg->flags & WSF_NOUN) && next && !(next->flags & WSF_NOUN) &&
                   next->offset == seg->offset + seg->len) {
            qin_add_candidate(r, pp.t, pp.rec, seg, w, seg->len + next->len, type, 0);
        }
        break;
    }
    case WS_KATA: {
        type = QT_KATA;
        qin_add_candidate(r, pp.t, pp.rec, seg, w, stem, type, 0);
        const char* q = w + stem;
        if (stem == seg->len && q + 2 < pp.end() && text_chrcode(q) == kMiddleDot &&
            text_chrclass(q + 2) == CK_KATA) {
            while (q < pp.end() && (text_chrclass(q) == CK_KATA || text_chrcode(q) == kMiddleDot)) q += clen(q);
            qin_add_candidate(r, pp.t, pp.rec, seg, w, q - w, type, 0);
        } else {
            qin_add_compounds(r, pp.t, pp.rec, pp.p(), seg, segend, QT_COMPOUND);
        }
        break;
    }
    case WS_KANA:
        type = QT_HIRA;
        qin_add_candidate(r, pp.t, pp.rec, seg, w, seg->len, type, 0);
        break;
    default: return;
    }
    quoted_phrase(r, pp, seg, type);
}

void markup_segments(QINREQ* r, const Para& pp, uint32_t sf, const char* kana, int64_t klen) {
    const LINEANA* a = pp.a;
    for (int i = 0; a->marks && i < a->nmarks; i++) {
        const WORDSEG* m = &a->marks[i];
        if (!m->len) break;
        const char* w = pp.p() + m->offset;
        if (w + m->len > pp.end()) continue;
        uint32_t type = 0;
        if (m->kind == 1) {
            if (int64_t(m->len) < int64_t(r->wordlen)) continue;
            if (middle_match(r, pp.t, sf) ? !find_infix(w, w + m->len, r->word, int64_t(r->wordlen))
                                          : strncasecmp(w, r->word, r->wordlen) != 0)
                continue;
            type = QT_COMPOUND;
        } else if (m->kind == 6) {
            if (!kana || !qin_match_halfwidth(w, m->len, kana, klen)) continue;
            type = QT_HIRA;
        } else if ((m->kind == 2 || m->kind == 3) && kana && (m->flags & 0x20) && m->kind == 2) {
            // A written reading (ruby): it goes onto this scan's line of the word.
            const char* ruby = pp.p() + m->reading;
            if (ruby + m->wordlen > pp.end() || !qin_match_halfwidth(ruby, m->wordlen, kana, klen)) continue;
            const std::string word(w, m->len);
            const std::string reading(ruby, std::min<size_t>(m->wordlen, std::strcspn(ruby, " ")));
            bool done = false;
            for (int64_t n = r->scanline;; n++) {
                const int64_t at = text_lineoffset(r->list, n);
                if (at < 0 || at >= text_len(r->list)) break;
                std::string line = text_range_string(r->list, at, text_eolpos(r->list, at));
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
                if (qin_candidate_of(line) != word) continue;
                const char* rv = std::strstr(line.c_str(), "ruby:");
                const size_t tab = line.find('\t');
                if (!rv || size_t(rv - line.c_str()) > tab) {
                    text_setcur(r->list, at);
                    const std::string tag = "ruby:" + reading + " ";
                    text_insert(r->list, tag.data(), TI_BYTES | uint32_t(tag.size()));
                    done = true;
                    continue;
                }
                if (std::string(rv + 5, std::strcspn(rv + 5, " \t")) == reading) {
                    done = true;
                    continue;
                }
                break;
            }
            if (!done) {
                std::string s = "hit:1 ruby:" + reading + " " + tags_of(pp.t, pp.rec, m, r->scankind, m->len, 0) + word + "\r\n";
                append_line(r, s);
            }
            continue;
        } else if ((m->kind == 2 || m->kind == 3) && kana) {
            LINEREC* rec = nullptr;
            const WORDSEG* s = ime_segment_at(pp.t, pp.rec->start + m->offset, &rec);
            const LINEANA* sa = rec ? text_linerec_attr(pp.t, rec) : nullptr;
            const char* rd = s && sa ? pool_of(sa, s) : nullptr;
            if (!rd || std::strncmp(rd, kana, size_t(klen)) != 0) continue;
            type = m->kind == 2 ? QT_KANJI : QT_KATA;
        } else {
            continue;
        }
        std::string s = "hit:1 t:" + std::to_string(qin_rank_of_type(r, type)) + " type:" + id_str(type) + " q:hed ";
        s += tags_of(pp.t, pp.rec, m, r->scankind, m->len, 0);
        s.append(w, m->len);
        s += "\r\n";
        append_line(r, s);
    }
}

// One paragraph's word segments; the paragraph is read under the text's lock by the caller.
void walk_segments(QINREQ* r, const Para& pp, uint32_t sf, const char* kana, int64_t klen) {
    bool textapi = false;
    const LINEANA* a = pp.a;
    const char* second = nullptr;
    if (r->scankind == QSK_HISTORY) {
        const char* tab = static_cast<const char*>(std::memchr(pp.p(), '\t', pp.bytes.size()));
        second = tab ? tab + 1 : nullptr;
    }
    const bool own = owner_of(pp.t) == r->text && !(r->flags & QRQ_OTHERSOURCE);
    const bool japanese = kana && klen > 0 && ((r->flags & QRQ_COMPOSING) || !(owner_of(pp.t)->complopts & 0x0200));
    for (int i = 0; i < a->nsegs; i++) {
        const WORDSEG* seg = &a->segs[i];
        if (!seg->len) break;
        if (second && pp.p() + seg->offset >= second) break;
        if (pp.p() + seg->offset + seg->len > pp.end()) break;
        if (own && pp.rec->start + seg->offset == int64_t(r->pos) && r->len) continue;
        if (!seg->reading && seg->kind == WS_ASCII) {
            if (ascii_segment(r, pp, seg, sf, &textapi)) break;
        } else if (seg->reading && japanese) {
            reading_segment(r, pp, seg, kana, klen);
        }
    }
    markup_segments(r, pp, sf, kana, klen);
}

void paragraph_walk(QINREQ* r, HTEXT t, uint32_t sf, const char* kana, int64_t klen) {
    const int limit = (r->flags & QRQ_EXPLICIT) ? INT32_MAX : kLimit;
    const bool demand = (sf & QSF_ANALYSE) || (r->flags & QRQ_EXPLICIT);
    const int32_t changes = t->modcount;
    for (int64_t n = 1;; n++) {
        if (halted(r)) return;
        TextLocked lk(t);
        LINEREC* rec = demand ? ime_para_analysis(t, n) : text_linerec(t, n, 0);
        if (!rec || (rec->start >= text_len(t) && linerec_len(rec) == 0)) return;
        if (r->count > limit) {
            r->flags |= QRQ_INCOMPLETE;
            r->cut = limit;
            return;
        }
        if (!on_collector(r) && (n & 0x3E8) == 0) {
            if (r->flags & QRQ_EXPLICIT) {
                if (esc_abort(r)) return;
            } else if (GetTickCount() - r->started > kBudgetMs) {
                r->flags |= QRQ_INCOMPLETE;
                return;
            }
        }
        r->total++;
        LINEANA* a = text_linerec_attr(t, rec);
        if (a && a->segs && (a->state & LINEANA_STATE)) {
            Para pp{t, rec, a, text_range_string(t, rec->start, linerec_end(rec))};
            walk_segments(r, pp, sf, kana, klen);
            r->done++;
        }
        if (t->modcount != changes) {
            r->flags |= QRQ_INCOMPLETE;
            return;
        }
    }
}

// The function around the cursor of a source: from the nearest function heading at or above
// the cursor's line to the next one below.
void function_range(HTEXT t, int64_t cur, int64_t* from, int64_t* to) {
    *from = *to = -1;
    const std::string all = text_string(t);
    auto heading = [&](int64_t bol) {
        int64_t eol = bol;
        while (eol < int64_t(all.size()) && all[size_t(eol)] != '\n') eol++;
        int64_t n = eol - bol;
        if (n > 0 && all[size_t(eol - 1)] == '\r') n--;
        HEADRANGE hr{};
        return n > 0 && outline_c_heading_at(all.data() + bol, n, &hr, 0);
    };
    int64_t bol = cur;
    while (bol > 0 && all[size_t(bol - 1)] != '\n') bol--;
    for (int64_t b = bol;;) {
        if (heading(b)) {
            *from = b;
            break;
        }
        if (b == 0) break;
        b--;
        while (b > 0 && all[size_t(b - 1)] != '\n') b--;
    }
    if (*from < 0) return;
    for (int64_t b = bol;;) {
        int64_t e = b;
        while (e < int64_t(all.size()) && all[size_t(e)] != '\n') e++;
        if (e >= int64_t(all.size())) {
            *to = int64_t(all.size());
            break;
        }
        b = e + 1;
        if (heading(b)) {
            *to = b;
            break;
        }
    }
}

}  // namespace

uint32_t qin_syntax_kind(HTEXT t) {
    const uint32_t k = t ? t->dockind : 0;
    return k == 13 || (k >= 17 && k <= 20) ? k : 0;
}

int qin_cmp_folded(const char* word, const char* prefix, int64_t len) {
    if (!word || !prefix) return word ? 1 : -1;
    return cmp_folded(word, word + std::strlen(word), prefix, prefix + len);
}

int qin_find_infix(const char* word, int64_t wlen, const char* prefix, int64_t len) {
    if (!word || !prefix) return 0;
    return find_infix(word, word + wlen, prefix, len);
}

const char* qin_line_end_excl(const char* begin, const char* e) {
    if (e > begin && e[-1] == '\n') e--;
    if (e > begin && e[-1] == '\r') e--;
    return e;
}

int qin_is_list_env(const char* name, int64_t len) {
    for (const char* env : {"itemize", "enumerate", "description", "list"})
        if (int64_t(std::strlen(env)) == len && strncasecmp(name, env, size_t(len)) == 0) return 1;
    return 0;
}

int qin_is_declaration_paren(const char* p, const char* end) {
    while (p < end && is_blank(*p)) p++;
    if (p >= end || *p != '(') return 0;
    p++;
    while (p < end && is_blank(*p)) p++;
    if (p >= end || !ascii_ident(*p) || (chr_class[ub(p)] & CHR_DIGIT)) return 0;
    while (p < end && ascii_ident(*p)) p++;
    const char* gap = p;
    while (p < end && (is_blank(*p) || *p == '*')) p++;
    return p > gap && p < end && ascii_ident(*p) ? 1 : 0;
}

int qin_match_halfwidth(const char* word, int64_t wlen, const char* reading, int64_t len) {
    if (!word || !reading || len <= 0) return 0;
    int64_t k = 0;
    for (const char* p = word; p < word + wlen && k < len;) {
        const int n = clen(p);
        if (*p == ' ' || (n == 2 && ub(p) == 0x81 && ub(p + 1) == 0x40)) {
            p += n;
            continue;
        }
        std::string h;
        const uint16_t hw = n == 2 ? chr_tohalfwidth(p) : 0;
        if (hw) {
            h += char(hw & 0xFF);
            if (hw >> 8) h += char(hw >> 8);
        } else {
            h.assign(p, size_t(n));
        }
        for (char c : h) {
            if (k >= len || reading[k] != c) return 0;
            k++;
        }
        p += n;
    }
    return k == len ? 1 : 0;
}

void qin_put_ruby(HTEXT result, const char* para, const WORDSEG* seg) {
    if (!result || !para || !seg) return;
    const char* ruby = para + seg->reading;
    const size_t n = std::min<size_t>(seg->wordlen, std::strcspn(ruby, " "));
    std::string s = "ruby:" + std::string(ruby, n) + " ";
    text_addbytes(result, s.data(), int64_t(s.size()));
}

int qin_rank_of_type(const QINREQ* r, uint32_t type) {
    const uint32_t* table = kDefaultTable;
    size_t n = std::size(kDefaultTable);
    if (r && (r->flags & QRQ_COMPOSING)) table = kJapaneseTable, n = std::size(kJapaneseTable);
    else if (r && (r->kind == 3 || r->kind == 21001)) table = kCTable, n = std::size(kCTable);
    else if (r && r->kind == QK_TEX) table = kTexTable, n = std::size(kTexTable);
    else if (r && r->kind == QK_HTML) table = kHtmlTable, n = std::size(kHtmlTable);
    else if (r && r->kind == QK_CFAMILY) return qin_kind_priority(type, 0);
    for (size_t i = 0; i < n; i++)
        if (table[i] == type) return 102 - int(i);
    return 2;
}

void qin_put_candidate_tags(HTEXT result, HTEXT t, LINEREC* para, const WORDSEG* seg, uint32_t kind,
                            int64_t length, uint32_t flags) {
    if (!result) return;
    const std::string s = tags_of(t, para, seg, kind, length, flags);
    text_addbytes(result, s.data(), int64_t(s.size()));
}

int qin_add_candidate(QINREQ* r, HTEXT t, LINEREC* para, const WORDSEG* seg, const char* bytes, int64_t len,
                      uint32_t type, uint32_t flags) {
    if (!r || !r->list || !bytes || len <= 0) return 0;
    if (g_scan.req != r) begin_scan(r, r->scankind);
    const std::string cand(bytes, size_t(len));
    if (const int64_t line = duplicate_line(r, cand)) {
        if (g_scan.inscan && !g_scan.fromtop) {
            g_scan.pending[line]++;
            return 0;
        }
        const int64_t at = text_lineoffset(r->list, line);
        if (at >= 0) {
            text_setcur(r->list, at);
            ime_set_hit(r->list, 1, 1);
            if (LINEREC* lr = r->list->linetab ? text_linerec(r->list, line, 0) : nullptr) lr->statea = lr->stateb = 0;
        }
        return 0;
    }
    const int hits = (flags & QAC_COUNT) ? count_occurrences(owner_of(t), r->scankind, bytes, len) : 1;
    const int rank = (flags & QAC_RANK) ? int(flags & QAC_RANK) : qin_rank_of_type(r, type);
    std::string s = "hit:" + std::to_string(hits) + " t:" + std::to_string(rank) + " type:" + id_str(type) + " ";
    if (const uint32_t f = (flags >> QAC_FSHIFT) & 0xF) s += "f:" + std::to_string(f) + " ";
    if (flags & QAC_MID) s += "mid:1 ";
    uint32_t kind = r->scankind;
    if (type == QT_KEYWORD || type == QT_LOCAL || type == QT_SOURCE) kind = type;
    s += tags_of(t, para, seg, kind, 0, ((flags & QAC_QINPUT) ? 0x4 : 0) | ((flags & QAC_CALL) ? 0x2 : 0));
    s += cand;
    s += "\r\n";
    append(r->list, s);
    note_line(r, cand);
    r->count++;
    return 1;
}

void qin_add_compounds(QINREQ* r, HTEXT t, LINEREC* para, const char* bytes, const WORDSEG* seg,
                       const WORDSEG* end, uint32_t type) {
    if (!r || !bytes || !seg) return;
    const char* w = bytes + seg->offset;
    const bool alnum = seg->kind == WS_ASCII;
    int64_t upto = seg->offset + seg->len;
    for (int k = 1; k <= 3 && seg + k < end; k++) {
        const WORDSEG* nx = seg + k;
        if (!nx->len || !(nx->flags & WSF_NOUN)) break;
        const int64_t nstem = nx->wordlen ? nx->wordlen : nx->len;
        if (!alnum) {
            if (nx->offset != upto) break;
        } else {
            int hyphens = 0;
            bool ok = true;
            for (const char* g = bytes + upto; g < bytes + nx->offset;) {
                if (*g == ' ') g++;
                else if (*g == '-') hyphens++, g++;
                else if (ub(g) == 0x81 && ub(g + 1) == 0x40) g += 2;
                else {
                    ok = false;
                    break;
                }
            }
            if (!ok || (hyphens > 1 && nx->kind != WS_ASCII)) break;
        }
        qin_add_candidate(r, t, para, seg, w, nx->offset + nstem - seg->offset, type, 0);
        upto = nx->offset + nx->len;
        if (nstem < nx->len) break;
    }
}

void qin_scan_pattern(QINREQ* r, HTEXT t, uint32_t type, int64_t own_word, int64_t fstart, int64_t fend) {
    if (!r || !t || !r->list || halted(r)) return;
    if (g_scan.req != r) begin_scan(r, r->scankind);
    const std::string all = text_string(t);
    const char* base = all.c_str();
    const char* end = base + all.size();
    const char* word = r->word ? r->word : "";
    const int64_t wl = int64_t(r->wordlen);
    const bool middle = t->qinmid || owner_of(t)->qinmid || (r->flags & QRQ_OTHERSOURCE) || (g_scan.flags & QSF_MIDDLE);
    int64_t matches = 0;
    for (const char* p = base; p < end;) {
        if (!word_char(p, end) || *p == '-') {
            p += clen(p);
            continue;
        }
        const char* ws = p;
        while (p < end && word_char(p, end)) p += clen(p);
        const char* we = p;
        while (we > ws && we[-1] == '-') we--;
        if (we - ws < wl) continue;
        int found = wl ? find_infix(ws, we, word, wl) : 2;
        if (!found || (!middle && found != 2)) continue;
        if (matches++ % 1000 == 0 && esc_abort(r)) return;
        if (halted(r)) return;
        const int64_t at = ws - base;
        if (own_word >= at && own_word < at + (we - ws)) continue;
        const char* from = ws;
        if (r->flags & QRQ_HANDBACK) {
            // From the match on.
            for (const char* q = ws; q < we; q += clen(q))
                if (cmp_folded(q, we, word, word + wl) == 0) {
                    from = q;
                    break;
                }
        }
        int64_t bol = at;
        while (bol > 0 && base[bol - 1] != '\n') bol--;
        WORDSEG one{};
        one.offset = uint16_t(std::min<int64_t>(at - bol, 0xFFFF));
        one.len = uint8_t(std::min<int64_t>(we - ws, 255));
        LINEREC para{};
        para.start = bol;
        uint32_t ty = type;
        if (type == QT_SOURCE && fstart >= 0 && bol >= fstart && bol < fend) ty = QT_LOCAL;
        qin_add_candidate(r, t, &para, &one, from, we - from, ty, QAC_QINPUT | (found == 1 ? QAC_MID : 0));
        // Longer forms.
        if (we < end && (*we == '-' || *we == ':')) {
            const char* semi = we;
            while (semi < end && *semi != ';' && *semi != '\n') semi++;
            if (semi < end && *semi == ';') qin_add_candidate(r, t, &para, &one, ws, semi + 1 - ws, QT_SOURCE, QAC_QINPUT);
        }
        if (ws - base >= 1 && ws[-1] == '<') {
            const char* gt = static_cast<const char*>(std::memchr(ws, '>', size_t(end - ws)));
            const char* lt = ws - 1;
            if (ws - base >= 2 && ws[-2] == '<') lt = nullptr;
            if (gt && lt && !std::memchr(ws, '\n', size_t(gt - ws)))
                qin_add_candidate(r, t, &para, &one, lt, gt + 1 - lt, QT_SOURCE, QAC_QINPUT);
        } else if (ws - base >= 2 && ws[-1] == '/' && ws[-2] == '<') {
            const char* gt = static_cast<const char*>(std::memchr(ws, '>', size_t(end - ws)));
            if (gt && !std::memchr(ws, '\n', size_t(gt - ws)))
                qin_add_candidate(r, t, &para, &one, ws - 2, gt + 1 - (ws - 2), QT_SOURCE, QAC_QINPUT);
        }
        if (!(r->flags & QRQ_OTHERSOURCE) && ws - base >= 1 && ws[-1] == '*' && we < end && *we == '*') {
            one.flags = WSF_STARRED;
            add_snippet_line(r, t, &para, &one, snippet_text(t, bol, at, we - ws));
        }
    }
}

void qin_scan_text(QINREQ* r, HTEXT t, uint32_t kind, uint32_t sf, const char* kana, int64_t klen) {
    if (!r || !t || !r->list || halted(r)) return;
    if (!r->objtype && !(r->word && (r->wordlen || (r->flags & QRQ_NOWORD)))) return;
    begin_scan(r, kind);
    ScanSpan span(r);
    g_scan.flags = sf;
    if (r->objtype) {
        if (kind != QSK_DOCUMENT) return;
        HTEXT copy = qin_snapshot_text(t);
        if (!copy) return;
        const std::string qual = text_string(r->objtype);
        ana_lookup_chain(r->list, copy, qual.c_str(), r->word ? r->word : "",
                         (middle_match(r, t, sf) ? 0x20 : 0) | ((r->flags & QRQ_WHOLE) ? 0x10 : 0));
        text_free(copy);
        return;
    }
    const bool whole = (r->flags & QRQ_WHOLE) || (sf & QSF_WHOLE);
    if (whole && is_source(t) && !(r->flags & QRQ_OTHERSOURCE)) {
        if (kind != QSK_DOCUMENT) return;
        HTEXT copy = qin_snapshot_text(t);
        if (!copy) return;
        ana_lookup_chain(r->list, copy, nullptr, r->word ? r->word : "", (r->flags & QRQ_WHOLE) ? 0x10 : 0);
        begin_scan(r, kind);
        if (owner_of(t) == r->text && !(r->flags & (QRQ_DESCRIBE | QRQ_FILES))) {
            int64_t from = -1, to = -1;
            function_range(copy, int64_t(r->pos), &from, &to);
            if (!((r->flags & QRQ_SILENT) && (r->flags & QRQ_WHOLE)))
                qin_scan_pattern(r, copy, QT_SOURCE, int64_t(r->pos), from, to);
            HTEXT kw = text_newstr(keywords_of(qin_syntax_kind(owner_of(t))));
            if (kw) {
                kw->qinowner = owner_of(t);
                qin_scan_pattern(r, kw, QT_KEYWORD, -1, -1, -1);
                text_free(kw);
            }
        }
        text_free(copy);
        return;
    }
    if ((sf & QSF_WHOLE) && kind == QSK_DOCUMENT) {
        HTEXT copy = qin_snapshot_text(t);
        if (!copy) return;
        qin_scan_pattern(r, copy, QT_WORD, owner_of(t) == r->text && r->len ? int64_t(r->pos) : -1, -1, -1);
        text_free(copy);
        return;
    }
    if (!t->linetab || !t->linetab->ltattr) return;
    paragraph_walk(r, t, sf, kana, klen);
}
