// The recogniser's two table-driven steps: bracket annotations read word by word, and the
// pair notation of JIS texts.
#include <cstring>
#include <string>
#include <vector>

#include "text/fileutil.h"
#include "text/recfield.h"
#include "markup/tagbytes.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "text/text.h"

using namespace tagb;

namespace {

struct WORDKIND {
    std::string w;
    uint32_t kind;
};

// The words of the annotations in the internal code, built once.
struct WORDS {
    std::string owari = sj(u"終わり"), hairu = sj(u"）入る"), lparen = sj(u"（"), comma = sj(u"、");
    std::vector<WORDKIND> two = {
        {sj(u"改段"), TAG_COLBREAK}, {sj(u"改丁"), 26162},   {sj(u"鎖線"), 3035},
        {sj(u"斜体"), TAG_ITALIC},   {sj(u"太字"), TAG_BOLD}, {sj(u"波線"), 3047},
        {sj(u"破線"), 3032},         {sj(u"傍線"), TAG_SIDELINE}, {sj(u"傍点"), TAG_DOTS},
    };
    std::string kaigyo = sj(u"改行");
    std::vector<WORDKIND> feeds = {{sj(u"１／３"), 20472722}, {sj(u"１／２"), 20472686}, {sj(u"２／３"), 20474018}};
    std::vector<WORDKIND> heads = {{sj(u"大見出し"), 492180328}, {sj(u"中見出し"), 492180329}, {sj(u"小見出し"), 492180330}};
    std::string tatechu = sj(u"縦中横"), koko = sj(u"ここ"), kara = sj(u"から"), de = sj(u"で");
    std::vector<WORDKIND> sizes = {{sj(u"大きな文字"), 2923}, {sj(u"小さな文字"), 25104}};
    std::string nijubo = sj(u"二重傍線"), bosen = sj(u"傍線"), boten = sj(u"傍点"), niju = sj(u"二重");
    std::vector<WORDKIND> dots = {
        {sj(u"丸傍"), 119396}, {sj(u"黒三"), 119658}, {sj(u"蛇の"), 119386}, {sj(u"二重"), 119405},
        {sj(u"白ゴ"), 3335},   {sj(u"白丸"), 120064}, {sj(u"白三"), 120090},
    };
    std::vector<WORDKIND> regionheads = {{sj(u"斜体"), 2997}, {sj(u"太字"), 2990}, {sj(u"地付き"), 30662372}};
    std::string sage = sj(u"字下げ");
    std::vector<WORDKIND> regiontails = {
        {sj(u"字詰め"), 30136}, {sj(u"字上げ"), 438210}, {sj(u"大きな文字"), 3875371}, {sj(u"小さな文字"), 3897552},
    };
    std::string shitatsuki = sj(u"下付"), uwatsuki = sj(u"上付"), kaipe = sj(u"改ペ"), ji = sj(u"ージ"),
                gyokan = sj(u"行間"), zero = sj(u"０"), half = sj(u"１／２");
};

const WORDS& words() {
    static const WORDS w;
    return w;
}

// The content of an annotation: its bytes and where its characters start. Most are short,
// so the character starts of those live on the stack.
struct CONTENT {
    const char* p;
    int64_t n;
    uint8_t small[128];
    std::vector<uint8_t> big;
    uint8_t* head;  // head[i]: a character starts at i (and at n)

    CONTENT(const char* p, int64_t n) : p(p), n(n) {
        if (n < static_cast<int64_t>(sizeof small)) {
            head = small;
        } else {
            big.resize(static_cast<size_t>(n) + 1);
            head = big.data();
        }
        memset(head, 0, static_cast<size_t>(n) + 1);
        for (int64_t i = 0; i < n; i += step(p + i)) head[i] = 1;
        head[n] = 1;
    }
    CONTENT(const CONTENT&) = delete;
    CONTENT& operator=(const CONTENT&) = delete;
    // Most words differ in their first byte pair: a loop is cheaper than a call.
    static bool same(const char* a, const std::string& w) {
        for (size_t i = 0; i < w.size(); i++)
            if (a[i] != w[i]) return false;
        return true;
    }
    bool begins(const std::string& w, int64_t from = 0) const {
        int64_t k = static_cast<int64_t>(w.size());
        return from + k <= n && head[from + k] && same(p + from, w);
    }
    bool ends(const std::string& w, int64_t upto = -1) const {
        int64_t e = upto < 0 ? n : upto, k = static_cast<int64_t>(w.size());
        return k <= e && head[e - k] && same(p + e - k, w);
    }
    bool is(const std::string& w) const { return n == static_cast<int64_t>(w.size()) && begins(w); }
    // The last character start at or before e that holds w, -1 when none.
    int64_t last(const std::string& w, int64_t e) const {
        for (int64_t i = e - 1; i >= 0; i--)
            if (head[i] && begins(w, i)) return i;
        return -1;
    }
    int64_t first(const std::string& w, int64_t from, int64_t e) const {
        for (int64_t i = from; i < e; i += step(p + i))
            if (begins(w, i) && i + static_cast<int64_t>(w.size()) <= e) return i;
        return -1;
    }
};

// Step 2: an image annotation "...（name）入る" naming a file beside the text.
bool image(const CONTENT& c, HTEXT t, HTEXT attrs) {
    const WORDS& w = words();
    int64_t close = c.n - 6;
    int64_t open = c.last(w.lparen, close);
    if (open < 0) return false;
    int64_t a = open + 2;
    if (a < close && c.p[a] == '"') a++;
    int64_t b = a;
    while (b < close && c.p[b] != '"' && !c.begins(w.comma, b)) b += step(c.p + b);
    if (b > close) b = close;
    std::string name(c.p + a, static_cast<size_t>(b - a));
    HTEXT j = joined(t, name.c_str());
    std::string path = j ? text_cstr(j) : "";
    text_free(j);
    if (path.empty() || !file_stat(path.c_str(), nullptr)) return false;
    if (attrs) {
        rec_settext(attrs, TAGA_TARGET, path.c_str());
        rec_settext(attrs, TAGA_NAME, name.c_str());
    }
    return true;
}

uint32_t annotation_kind(const CONTENT& c, int64_t n, bool end, HTEXT t, HTEXT attrs) {
    const WORDS& w = words();
    auto K = [end](uint32_t k) { return end ? tag_close(k) : k; };
    if (!end && filename(t) && n >= 14 && c.ends(w.hairu) && image(c, t, attrs)) return TAG_FILELINK;
    if (n == 8) {
        for (const WORDKIND& x : w.two)
            if (c.is(x.w)) {
                if (x.kind == TAG_COLBREAK || x.kind == 26162) return end ? TAG_ANNOT : x.kind;
                return K(x.kind);
            }
    }
    if (n > 8) {
        if (n == 14 && c.ends(w.kaigyo))
            for (const WORDKIND& x : w.feeds)
                if (c.begins(x.w)) return K(x.kind);
        for (const WORDKIND& x : w.heads)
            if (c.ends(x.w)) return K(x.kind);
        if (n == 10 && c.is(w.tatechu)) return K(1186251);
        if (!c.begins(w.koko))
            for (const WORDKIND& x : w.sizes)
                if (c.ends(x.w)) return K(x.kind);
        if (c.ends(w.bosen) && c.begins(w.niju)) return K(3053);
        if (c.ends(w.boten))
            for (const WORDKIND& x : w.dots)
                if (c.begins(x.w)) return K(x.kind);
    }
    if (n > 10 && c.begins(w.koko)) {
        const std::string& joint = end ? w.de : w.kara;
        if (c.begins(joint, 4)) {
            int64_t r = 4 + static_cast<int64_t>(joint.size());
            for (const WORDKIND& x : w.regionheads)
                if (c.begins(x.w, r)) return K(x.kind);
            if (c.n - r > 4) {
                if (c.ends(w.sage)) {
                    if (end) return tag_close(567903836);
                    return c.first(w.comma, r, c.n) >= 0 ? 438221 : 567903836;
                }
                for (const WORDKIND& x : w.regiontails)
                    if (c.ends(x.w)) return K(x.kind);
            }
            return TAG_ANNOT;
        }
    }
    if (n > 7) {
        // Every word here is two double-byte characters: the rest starts at byte 4.
        auto rest_is = [&c](const std::string& m) { return c.n == 4 + static_cast<int64_t>(m.size()) && c.begins(m, 4); };
        if (c.n == 12 && c.begins(w.shitatsuki)) return K(25382);
        if (c.n == 12 && c.begins(w.uwatsuki)) return K(25396);
        if (!end && c.begins(w.kaipe) && rest_is(w.ji)) return TAG_PAGEBREAK;
        if (!end && c.begins(w.gyokan) && rest_is(w.zero)) return 20611286;
        if (!end && c.begins(w.gyokan) && rest_is(w.half)) return 20612654;
    }
    return TAG_ANNOT;
}

// ---- The JIS pair notation ----

// The marks that pair with "＿": "＿" + mark opens, mark + "＿" closes.
struct MARK {
    uint32_t code;
    uint32_t kind;
};
constexpr MARK JIS_MARKS[] = {
    {0x814E, TAG_DOTS},  {0x814F, TAG_RUBYBASE}, {0x8150, TAG_UNDERLINE}, {0x815E, 1186251}, {0x8161, 17287},
    {0x81A6, TAG_BOLD},  {0x81AA, 25396},        {0x81AB, 25382},         {0x81DB, 935141},
};  // ¨ ＾ ￣ ／ ∥ ※ ↑ ↓ ⊥
constexpr uint32_t J_LOW = 0x8151;    // ＿
constexpr uint32_t J_YEN = 0x815F;    // ＼
constexpr uint32_t J_PILCROW = 0x81F7;  // ¶

uint32_t mark_kind(const char* p) {
    for (const MARK& m : JIS_MARKS)
        if (is2(p, m.code)) return m.kind;
    return 0;
}

// "《《" or "≪≪" (either of each) at p.
bool double_open(const char* p) { return (is2(p, 0x8173) || is2(p, 0x81E1)) && (is2(p + 2, 0x8173) || is2(p + 2, 0x81E1)); }
bool double_close(const char* p) { return (is2(p, 0x8174) || is2(p, 0x81E2)) && (is2(p + 2, 0x8174) || is2(p + 2, 0x81E2)); }

// An open form may carry an attribute in double brackets right behind it.
int64_t with_attribute(const char* p, int64_t n) {
    if (!double_open(p + n)) return n;
    for (const char* q = p + n + 4; !eol(q); q += step(q))
        if (double_close(q)) return q + 4 - p;
    return n;
}

struct JISWORDS {
    std::string open = sj(u"¶《《"), close = sj(u"》》");
    std::vector<WORDKIND> breaks = {{sj(u"改段"), TAG_COLBREAK}, {sj(u"改頁"), TAG_PAGEBREAK}};
    std::vector<WORDKIND> feeds = {
        {sj(u"８／９改行"), 20482010}, {sj(u"４／５改行"), 20476682}, {sj(u"３／４改行"), 20475350},
        {sj(u"１／４改行"), 20472758}, {sj(u"１／３改行"), 20472722}, {sj(u"１／２改行"), 20472686},
        {sj(u"２／３改行"), 20474018},
    };
};

const JISWORDS& jis_words() {
    static const JISWORDS w;
    return w;
}

}  // namespace

uint32_t tag_annotation(const TEXTSTYLE*, const char* p, const char* close, int64_t* len, HTEXT t, HTEXT attrs) {
    int64_t n = close - p;
    *len = n + 2;
    const std::string& owari = words().owari;
    CONTENT c(p + 4, n - 4);
    bool end = n >= 10 && c.ends(owari);
    if (end) {
        // The end form is read without its last word; a character starts where it began.
        n -= static_cast<int64_t>(owari.size());
        c.n = n - 4;
    }
    return annotation_kind(c, n, end, t, attrs);
}

uint32_t tag_jis(const TEXTSTYLE* s, const char* p, int64_t* len) {
    if (ub(p) != 0x81) return 0;
    if (is2(p, J_LOW)) {
        if (is2(p + 2, 0x81A6) && is2(p + 4, 0x8173) && is2(p + 6, 0x8173) && ub(p + 8) == 0x82 &&
            ub(p + 9) >= 0x50 && ub(p + 9) <= 0x55 && is2(p + 10, 0x8174) && is2(p + 12, 0x8174)) {
            *len = with_attribute(p, 14);
            return TAG_REGION1 + (ub(p + 9) - 0x50);  // "＿※《《１》》" to "《《６》》"
        }
        if (uint32_t k = mark_kind(p + 2)) {
            *len = with_attribute(p, 4);
            return k;
        }
        return 0;
    }
    if (uint32_t k = mark_kind(p); k && is2(p + 2, J_LOW)) {
        *len = 4;
        return tag_close(k);
    }
    if (is2(p, 0x8169) || is2(p, 0x816F) || is2(p, 0x8179) || is2(p, 0x815E)) {  // （ ｛ 【 ／
        *len = 2;
        return TAG_RUBY;
    }
    if (is2(p, 0x816A) || is2(p, 0x8170) || is2(p, 0x817A)) {  // ） ｝ 】
        *len = 2;
        return tag_close(TAG_RUBY);
    }
    if (is2(p, J_YEN)) {
        const char* q = p + 2;
        int64_t m = 0;
        // Another "＼" is never a tag of 4 bytes, so the test does not recurse along a run of them.
        bool escapes = (!is2(q, J_YEN) && tag_jis(s, q, &m) && m >= 4) ||
                       ((s->flags & STYLEF_RUBY) && (is2(q, 0x8162) || is2(q, 0x8173) || is2(q, 0x8174)));
        if (!escapes) return 0;
        *len = 2;
        return TAG_ESCAPE;
    }
    if (is2(p, J_PILCROW)) {
        const JISWORDS& w = jis_words();
        if (!starts(p, w.open)) return 0;
        const char* q = p + w.open.size();
        for (const WORDKIND& x : w.breaks)
            if (starts(q, x.w) && starts(q + x.w.size(), w.close)) {
                *len = 14;
                return x.kind;
            }
        for (const WORDKIND& x : w.feeds)
            if (starts(q, x.w) && starts(q + x.w.size(), w.close)) {
                *len = 20;
                return x.kind;
            }
    }
    return 0;
}
