#include "markup/tagnote.h"

#include <string>
#include <vector>

#include "text/str.h"
#include "markup/tagbytes.h"
#include "markup/tagrec.h"
#include "markup/headrule.h"
#include "markup/textstyle.h"
#include "text/text.h"
#include "view/dizaro.h"

using namespace tagb;

namespace {

struct FORM {
    uint32_t kind;
    std::string open, close;  // empty: no form
};

// Every constant form in the internal code, built once.
struct FORMS {
    std::string bar = sj(u"｜"), ruby = sj(u"《"), rubyend = sj(u"》"), dots = sj(u"《《"), dotsend = sj(u"》》");
    std::string lenticular = sj(u"【"), lenticularend = sj(u"】"), lowline = sj(u"＿"), bullet = sj(u"・");
    std::string paren = sj(u"（"), parenend = sj(u"）"), annot = sj(u"［＃］"), yen = sj(u"＼"), emptyruby = sj(u"《》");
    std::vector<FORM> bracket;
    std::vector<FORM> jis;

    FORMS() {
        struct ROW {
            uint32_t kind;
            const char16_t *open, *close;
        };
        static const ROW b[] = {
            {2, u"［＃太字］", u"［＃太字終わり］"},
            {9, u"［＃斜体］", u"［＃斜体終わり］"},
            {21, u"［＃傍線］", u"［＃傍線終わり］"},
            {84, u"［＃傍線］", u"［＃傍線終わり］"},
            {92, u"［＃傍点］", u"［＃傍点終わり］"},
            {2923, u"", u"［＃大きな文字終わり］"},
            {25104, u"", u"［＃小さな文字終わり］"},
            {2990, u"［＃ここから太字］", u"［＃ここで太字終わり］"},
            {2997, u"［＃ここから斜体］", u"［＃ここで斜体終わり］"},
            {3032, u"［＃破線］", u"［＃破線終わり］"},
            {3035, u"［＃鎖線］", u"［＃鎖線終わり］"},
            {3047, u"［＃波線］", u"［＃波線終わり］"},
            {3053, u"［＃二重傍線］", u"［＃二重傍線終わり］"},
            {3335, u"［＃白ゴマ傍点］", u"［＃白ゴマ傍点終わり］"},
            {119386, u"［＃蛇の目傍点］", u"［＃蛇の目傍点終わり］"},
            {119396, u"［＃丸傍傍点］", u"［＃丸傍傍点終わり］"},
            {119405, u"［＃二重丸傍点］", u"［＃二重丸傍点終わり］"},
            {119658, u"［＃黒三角傍点］", u"［＃黒三角傍点終わり］"},
            {120064, u"［＃白丸傍点］", u"［＃白丸傍点終わり］"},
            {120090, u"［＃白三角傍点］", u"［＃白三角傍点終わり］"},
            {25382, u"［＃下付き小文字］", u"［＃下付き小文字終わり］"},
            {25396, u"［＃上付き小文字］", u"［＃上付き小文字終わり］"},
            {1075041, u"［＃割り注］", u"［＃割り注終わり］"},
            {1186251, u"［＃縦中横］", u"［＃縦中横終わり］"},
            {492180328, u"［＃大見出し］", u"［＃大見出し終わり］"},
            {492180329, u"［＃中見出し］", u"［＃中見出し終わり］"},
            {492180330, u"［＃小見出し］", u"［＃小見出し終わり］"},
            {30662372, u"［＃ここから地付き］", u"［＃ここで地付き終わり］"},
            {567903836, u"", u"［＃ここで字下げ終わり］"},
            {438210, u"", u"［＃ここで字上げ終わり］"},
            {30136, u"", u"［＃ここで字詰め終わり］"},
            {3875371, u"", u"［＃ここで大きな文字終わり］"},
            {3897552, u"", u"［＃ここで小さな文字終わり］"},
            {4130, u"［＃改段］", u""},
            {8018, u"［＃改ページ］", u""},
            {20472686, u"［＃１／２改行］", u""},
            {20472722, u"［＃１／３改行］", u""},
            {20474018, u"［＃２／３改行］", u""},
            {20611286, u"［＃行間０］", u""},
            {20612654, u"［＃行間１／２］", u""},
            {540170, u"［＃一］", u""},
            {540206, u"［＃二］", u""},
            {539810, u"［＃レ］", u""},
            {19445858, u"［＃一レ］", u""},
            {19436786, u"［＃上レ］", u""},
            {1862, u"［＃］", u""},
            {258038, u"＼", u""},
            {2402882, u"《》", u""},
        };
        static const ROW j[] = {
            {2, u"＿※", u"※＿"},
            {136, u"＿※《《１》》", u"※＿"},
            {137, u"＿※《《２》》", u"※＿"},
            {138, u"＿※《《３》》", u"※＿"},
            {139, u"＿※《《４》》", u"※＿"},
            {140, u"＿※《《５》》", u"※＿"},
            {141, u"＿※《《６》》", u"※＿"},
            {21, u"＿￣", u"￣＿"},
            {92, u"＿¨", u"¨＿"},
            {650, u"＿＾", u"＾＿"},
            {668, u"（", u"）"},
            {1186251, u"＿／", u"／＿"},
            {17287, u"＿∥", u"∥＿"},
            {25382, u"＿↓", u"↓＿"},
            {25396, u"＿↑", u"↑＿"},
            {935141, u"＿⊥", u"⊥＿"},
            {4130, u"¶《《改段》》", u""},
            {8018, u"¶《《改頁》》", u""},
            {20472686, u"¶《《１／２改行》》", u""},
            {20472722, u"¶《《１／３改行》》", u""},
            {20472758, u"¶《《１／４改行》》", u""},
            {20474018, u"¶《《２／３改行》》", u""},
            {20475350, u"¶《《３／４改行》》", u""},
            {20476682, u"¶《《４／５改行》》", u""},
            {20482010, u"¶《《８／９改行》》", u""},
            {258038, u"＼", u""},
        };
        for (const ROW& r : b) bracket.push_back({r.kind, sj(r.open), sj(r.close)});
        for (const ROW& r : j) jis.push_back({r.kind, sj(r.open), sj(r.close)});
    }
};

const FORMS& forms() {
    static const FORMS f;
    return f;
}

// The open or close form of the kind in a table; found set when the kind has a row.
const char* from_table(const std::vector<FORM>& table, uint32_t kind, bool* found) {
    uint32_t open = style_underscore_index(kind);
    for (const FORM& f : table) {
        if (f.kind != (open ? open : kind)) continue;
        *found = true;
        const std::string& s = open ? f.close : f.open;
        return s.empty() ? nullptr : s.c_str();
    }
    *found = false;
    return nullptr;
}

const char* markdown(const TEXTSTYLE* s, uint32_t kind, bool* found) {
    uint32_t d = (s->flags & STYLEF_MDDIALECT) >> STYLEF_MDDIALECT_SHIFT;
    const FORMS& f = forms();
    *found = true;
    switch (kind) {
    case 2: return d ? "**" : f.lenticular.c_str();
    case tag_close(2): return d ? "**" : f.lenticularend.c_str();
    case 9: case tag_close(9): return "*";
    case 21: case tag_close(21): return d == 1 ? nullptr : f.lowline.c_str();
    case 159557: case tag_close(159557): return "`";
    case 29553413: return ">";
    case 90844976: return d ? "* " : f.bullet.c_str();
    case 90858145: return "1. ";
    case 250554893: return ": ";
    default: *found = false; return nullptr;
    }
}

}  // namespace

const char* tag_notation(TEXTSTYLE* s, uint32_t kind) {
    if (!s || !kind) return nullptr;
    const FORMS& f = forms();
    uint32_t fl = s->flags;
    bool found = false;
    if ((fl & STYLEF_RUBY) && s->notation != NOTATION_JIS) {
        if (kind == TAG_RUBYBASE) return f.bar.c_str();
        if (kind == TAG_RUBY) return f.ruby.c_str();
        if (kind == tag_close(TAG_RUBY)) return f.rubyend.c_str();
        if (kind == tag_close(TAG_RUBYBASE)) return nullptr;
    }
    if (s->notation == NOTATION_MARKDOWN) {
        const char* m = markdown(s, kind, &found);
        if (found) return m;
    }
    if (fl & STYLEF_ANNOTATIONS) {
        if (kind == TAG_FILELINK) return (fl & STYLEF_FILELINKS) ? "\"" : nullptr;
        return from_table(f.bracket, kind, &found);
    }
    if (fl & STYLEF_EMPHASIS) {
        if (kind == TAG_DOTS) return f.dots.c_str();
        if (kind == tag_close(TAG_DOTS)) return f.dotsend.c_str();
    }
    if (s->notation == NOTATION_JIS) {
        const char* j = from_table(f.jis, kind, &found);
        if (found) return j;
    } else if (s->notation == NOTATION_PARENRUBY) {
        if (kind == TAG_RUBY) return f.paren.c_str();
        if (kind == tag_close(TAG_RUBY)) return f.parenend.c_str();
    }
    switch (kind) {
    case TAG_ANNOT: return (fl & STYLEF_ANNOTTAGS) ? f.annot.c_str() : nullptr;
    case TAG_ESCAPE: return nullptr;
    case TAG_EMPTYRUBY: return (fl & STYLEF_RUBY) ? f.emptyruby.c_str() : nullptr;
    case TAG_FILELINK: return (fl & STYLEF_FILELINKS) ? "\"" : nullptr;
    default: break;
    }
    if (fl & STYLEF_RULETAGS) {
        for (uint32_t i = 0; i < s->nrules && i < STYLE_MAXRULES; i++) {
            const STYLERULE& r = s->rules[i];
            if (r.kind == kind && r.open) return r.open;
            if (r.closekind == kind && r.close) return r.close;
        }
    }
    if (s->notation == NOTATION_JTEXT && kind >= TAG_CLM1 && kind <= TAG_CLM3) {
        static const char* const clm[] = {"`<text:clm1>`", "`<text:clm2>`", "`<text:clm3>`"};
        return clm[kind - TAG_CLM1];
    }
    if (((fl & STYLEF_SYNTAX) >> STYLEF_SYNTAX_SHIFT) == 3) {
        uint32_t open = style_underscore_index(kind);
        uint32_t k = open ? open : kind;
        for (uint32_t c : {2u, 9u, 21u, 25382u, 25396u, 26400u, 867121u}) {
            if (c != k) continue;
            if (open) return str_sprintf(s->scratchclose, "%c/%ID%c", 0x1F, k, 0x1E);
            return str_sprintf(s->scratchopen, "%c%ID%c", 0x1F, k, 0x1E);
        }
    }
    return nullptr;
}

const char* tag_notation_of(HVIEW v, uint32_t kind) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return nullptr;
    if (kind >= 748826 && kind <= 749006)
        if (const char* h = outline_headrule_form(t, static_cast<int>((kind - 748826) / 36))) return h;
    return tag_notation(t->style, kind);
}
