// The CSS property dialog over the declarations at the cursor.
#include "html/cssprop.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/propdlg.h"
#include "view/dizaro.h"
#include "view/redraw.h"

namespace {

const char kTableU8[] =
    ".テキスト\n"
    "color\t文字色\trgb\n"
    "font\tフォントの一括指定(&F)\tstr=:font-style font-variant font-weight font-size line-height font-family\n"
    "font-family\tフォントファミリー\tstr=sans-serif:ゴシック体,serif:明朝体,cursive:筆記体,fantasy:装飾体,monospace:等幅\n"
    "font-size\tフォントサイズ(&S)\tstr=xx-small,x-small,small,medium,large,x-large,xx-large,larger,smaller,1em,1.2em,80%,120%\n"
    "font-style\tフォントスタイル\tstr=normal:標準,italic:イタリック,oblique:斜体\n"
    "font-weight\tフォントの太さ(&W)\tstr=normal:標準,bold:太字,bolder:より太く,lighter:より細く,100,400,700,900\n"
    "font-size-adjust\tフォントサイズの調整\tstr=none,0.5\tcss3\n"
    "font-stretch\tフォントの幅\tstr=normal,condensed,expanded\tcss3\n"
    "font-variant\tスモールキャップ\tstr=normal:標準,small-caps:スモールキャップ\n"
    "line-height\t行間(&L)\tstr=1.5em,1.5,150%\n"
    "text-decoration\t文字の装飾\tstr=none:なし,underline:下線,overline:上線,line-through:打ち消し線,blink:点滅\n"
    "text-shadow\t文字の影\tstr=1px 1px 2px #808080,:横 縦 ぼかし 色\tcss3\n"
    "text-wrap\t折り返し\tstr=normal,unrestricted,none,suppress\tcss3\n"
    "text-align\t配置(&A)\tstr=left:左寄せ,center:中央揃え,right:右揃え,justify:両端揃え\n"
    "text-justify\t両端揃えの方法\tstr=auto,inter-word,inter-ideograph,distribute\tcss3\n"
    "text-indent\t字下げ(&I)\tstr=1em,2em,-1em,10px\n"
    "text-transform\t大文字小文字の変換\tstr=none,capitalize,uppercase,lowercase\n"
    "vertical-align\t縦の配置\tstr=baseline,top,middle,bottom,text-top,text-bottom,super,sub\n"
    "letter-spacing\t文字間隔\tstr=normal,0.1em,0.2em,1px,2px\n"
    "word-spacing\t単語間隔\tstr=normal,0.5em,1em,1px,2px\n"
    "word-break\t単語の改行\tstr=normal,break-all,keep-all\tcss3\n"
    "word-wrap\t長い単語の折り返し\tstr=normal,break-word\tcss3\n"
    "direction\t書字方向\tstr=ltr:左から右,rtl:右から左\n"
    "unicode-bidi\t双方向テキスト\tstr=normal,embed,bidi-override\n"
    "visibility\t表示・非表示\tstr=visible:表示,hidden:非表示,collapse\n"
    "white-space\t空白の扱い\tstr=normal,pre,nowrap,pre-wrap,pre-line\n"
    ".カラムとルビ\n"
    "columns\t段組みの一括指定\tstr=2,3,10em 2\tcss3\n"
    "column-width\t段の幅\tstr=auto,10em,200px\tcss3\n"
    "column-count\t段数\tstr=auto,2,3,4\tcss3\n"
    "column-gap\t段の間隔\tstr=normal,1em,2em\tcss3\n"
    "column-rule\t段の境界線\tborder\tcss3\n"
    "column-rule-color\t段の境界線の色\trgb\tcss3\n"
    "column-rule-style\t段の境界線のスタイル\tstyle\tcss3\n"
    "column-rule-width\t段の境界線の太さ\tthick\tcss3\n"
    "break-after\t後の段区切り\tstr=auto,column,avoid-column,page,avoid-page\tcss3\n"
    "break-before\t前の段区切り\tstr=auto,column,avoid-column,page,avoid-page\tcss3\n"
    "break-inside\t内部の段区切り\tstr=auto,avoid-column,avoid-page\tcss3\n"
    "column-span\t段の結合\tstr=none,all\tcss3\n"
    "column-fill\t段の埋め方\tstr=balance,auto\tcss3\n"
    "ruby-position\tルビの位置\tstr=over,under,inter-character\tcss3\n"
    "ruby-align\tルビの配置\tstr=auto,start,center,space-between,space-around\tcss3\n"
    "ruby-overhang\tルビのはみ出し\tstr=auto,none\tcss3\n"
    "ruby-span\tルビの結合\tstr=none,attr(rbspan)\tcss3\n"
    ".余白\n"
    "padding\t内側の余白(&P)\tpad4\n"
    "padding-left\t左の内側余白\tpad\n"
    "padding-top\t上の内側余白\tpad\n"
    "padding-right\t右の内側余白\tpad\n"
    "padding-bottom\t下の内側余白\tpad\n"
    "margin\t外側の余白(&M)\tpad4\n"
    "margin-left\t左の外側余白\tpad\n"
    "margin-top\t上の外側余白\tpad\n"
    "margin-right\t右の外側余白\tpad\n"
    "margin-bottom\t下の外側余白\tpad\n"
    ".境界線\n"
    "border\t境界線(&B)\tborder\n"
    "border-color\t境界線の色\trgb4\n"
    "border-style\t境界線のスタイル\tstyle4\n"
    "border-width\t境界線の太さ\tthick\n"
    "border-left\t左の境界線\tborder\n"
    "border-left-color\t左の境界線の色\trgb\n"
    "border-left-style\t左の境界線のスタイル\tstyle\n"
    "border-left-width\t左の境界線の太さ\tthick\n"
    "border-top\t上の境界線\tborder\n"
    "border-top-color\t上の境界線の色\trgb\n"
    "border-top-style\t上の境界線のスタイル\tstyle\n"
    "border-top-width\t上の境界線の太さ\tthick\n"
    "border-right\t右の境界線\tborder\n"
    "border-right-color\t右の境界線の色\trgb\n"
    "border-right-style\t右の境界線のスタイル\tstyle\n"
    "border-right-width\t右の境界線の太さ\tthick\n"
    "border-bottom\t下の境界線\tborder\n"
    "border-bottom-color\t下の境界線の色\trgb\n"
    "border-bottom-style\t下の境界線のスタイル\tstyle\n"
    "border-bottom-width\t下の境界線の太さ\tthick\n"
    "border-radius\t角の丸み\tstr=4px,8px,50%\tcss3\n"
    "border-top-left-radius\t左上の角の丸み\tstr=4px,8px\tcss3\n"
    "border-top-right-radius\t右上の角の丸み\tstr=4px,8px\tcss3\n"
    "border-bottom-left-radius\t左下の角の丸み\tstr=4px,8px\tcss3\n"
    "border-bottom-right-radius\t右下の角の丸み\tstr=4px,8px\tcss3\n"
    "border-image\t境界線の画像\tstr=url() 30 round\tcss3\n"
    "outline\t輪郭線\tborder\n"
    "outline-color\t輪郭線の色\trgb\n"
    "outline-style\t輪郭線のスタイル\tstyle\n"
    "outline-width\t輪郭線の太さ\tthick\n"
    ".背景\n"
    "background\t背景の一括指定\tstr=:color image repeat attachment position\n"
    "background-attachment\t背景の固定\tstr=scroll:スクロール,fixed:固定\n"
    "background-color\t背景色(&G)\trgb\n"
    "background-image\t背景画像\tstr=url(),none\n"
    "background-position\t背景の位置\tstr=left top,center,right bottom,50% 50%\n"
    "background-repeat\t背景の繰り返し\tstr=repeat,repeat-x,repeat-y,no-repeat\n"
    "background-clip\t背景の範囲\tstr=border-box,padding-box,content-box\tcss3\n"
    "background-origin\t背景の基準\tstr=border-box,padding-box,content-box\tcss3\n"
    "background-size\t背景の大きさ\tstr=auto,cover,contain,100% 100%\tcss3\n"
    ".表\n"
    "border-collapse\t境界線の重ね方\tstr=collapse:重ねる,separate:離す\n"
    "border-spacing\t境界線の間隔\tstr=0,2px,1em\n"
    "caption-side\t表題の位置\tstr=top,bottom\n"
    "empty-cells\t空のセル\tstr=show,hide\n"
    "table-layout\t表の組み方\tstr=auto,fixed\n"
    ".リスト\n"
    "list-style\tリストの一括指定\tstr=:type position image\n"
    "list-style-image\tリストの画像\tstr=url(),none\n"
    "list-style-position\tリストの記号の位置\tstr=outside,inside\n"
    "list-style-type\tリストの記号\tstr=disc,circle,square,decimal,lower-alpha,upper-alpha,lower-roman,upper-roman,none\n"
    ".ボックス\n"
    "position\t配置方法\tstr=static,relative,absolute,fixed\n"
    "top\t上の位置\tpos\n"
    "left\t左の位置\tpos\n"
    "right\t右の位置\tpos\n"
    "bottom\t下の位置\tpos\n"
    "height\t高さ(&H)\tpos\n"
    "max-height\t最大の高さ\tpos\n"
    "min-height\t最小の高さ\tpos\n"
    "width\t幅(&W)\tpos\n"
    "max-width\t最大の幅\tpos\n"
    "min-width\t最小の幅\tpos\n"
    "box-decoration-break\t分割されたボックスの装飾\tstr=slice,clone\tcss3\n"
    "box-shadow\tボックスの影\tstr=2px 2px 4px #808080,:横 縦 ぼかし 色\tcss3\n"
    "box-orient\tボックスの並ぶ向き\tstr=horizontal,vertical\tcss3\n"
    "box-direction\tボックスの並ぶ順\tstr=normal,reverse\tcss3\n"
    "box-ordinal-group\tボックスの表示順\tstr=1,2,3\tcss3\n"
    "box-align\tボックスの縦の配置\tstr=start,end,center,baseline,stretch\tcss3\n"
    "box-flex\tボックスの伸び率\tstr=0,1,2\tcss3\n"
    "box-flex-group\t伸縮のグループ\tstr=1,2\tcss3\n"
    "box-pack\tボックスの横の配置\tstr=start,end,center,justify\tcss3\n"
    "box-lines\tボックスの行\tstr=single,multiple\tcss3\n"
    ".表示\n"
    "float\t回り込み\tfloat\n"
    "clear\t回り込みの解除\tstr=none,left,right,both\n"
    "clip\t切り抜き\tstr=auto,rect(0 100px 100px 0)\n"
    "content\t内容\tstr=none,normal,\"\"\n"
    "display\t表示形式(&D)\tstr=block,inline,inline-block,none,list-item,table,table-cell,flex\n"
    "overflow\tはみ出した部分\tstr=visible,hidden,scroll,auto\n"
    "cursor\tマウスカーソル\tstr=auto,default,pointer,text,move,wait,help\n"
    "z-index\t重なり順\tstr=auto,1,10,100\n"
    "animation\tアニメーションの一括指定\tstr=:name duration timing-function delay iteration-count direction\tcss3\n"
    "animation-name\tアニメーションの名前\tstr\tcss3\n"
    "animation-duration\tアニメーションの時間\tstr=1s,2s,500ms\tcss3\n"
    "animation-timing-function\tアニメーションの変化\tstr=ease,linear,ease-in,ease-out,ease-in-out\tcss3\n"
    "animation-iteration-count\tアニメーションの回数\tstr=1,2,infinite\tcss3\n"
    "animation-direction\tアニメーションの向き\tstr=normal,alternate\tcss3\n"
    "animation-play-state\tアニメーションの状態\tstr=running,paused\tcss3\n"
    "animation-delay\tアニメーションの遅れ\tstr=0s,1s\tcss3\n"
    "opacity\t不透明度\tstr=1,0.8,0.5,0\tcss3\n"
    ".ユーザインターフェース\n"
    "appearance\t外観\tstr=normal,none\tcss3\n"
    "icon\tアイコン\tstr=auto\tcss3\n"
    "box-sizing\tボックスの大きさの基準\tstr=content-box,border-box\tcss3\n"
    "outline-offset\t輪郭線の間隔\tstr=0,1px,2px\tcss3\n"
    "resize\t大きさの変更\tstr=none,both,horizontal,vertical\tcss3\n"
    "nav-index\t移動の順番\tstr=auto,1\tcss3\n"
    "nav-up\t上への移動先\tstr=auto\tcss3\n"
    "nav-right\t右への移動先\tstr=auto\tcss3\n"
    "nav-down\t下への移動先\tstr=auto\tcss3\n"
    "nav-left\t左への移動先\tstr=auto\tcss3\n"
    ".印刷\n"
    "page-break-after\t後の改ページ\tpagbrk\n"
    "page-break-before\t前の改ページ\tpagbrk\n"
    "page-break-inside\t内部の改ページ\tstr=auto,avoid\n";

bool name_ch(unsigned char c) { return std::isalpha(c) || c == '-'; }
bool blank(char c) { return c == ' ' || c == '\t'; }
bool eol(char c) { return c == '\r' || c == '\n'; }

int g_page = 0;  // the page of the block dialog shown last

// Header fields of the values record (the body holds the declarations).
void hset(HTEXT rec, uint32_t id, int64_t v) { rec_set(rec, id, REC_IDKEY | REC_INT, intptr_t(int32_t(v))); }
int64_t hget(HTEXT rec, uint32_t id) { return int32_t(rec_get(rec, id, REC_IDKEY | REC_INT, nullptr)); }

std::vector<std::pair<std::string, std::string>> body_lines(HTEXT rec) {
    std::vector<std::pair<std::string, std::string>> out;
    HTEXT b = rec_getbody(rec);
    if (!b) return out;
    std::string_view s(text_cstr(b), size_t(text_len(b)));
    while (!s.empty()) {
        size_t nl = s.find('\n');
        std::string_view l = s.substr(0, nl);
        s.remove_prefix(nl == std::string_view::npos ? s.size() : nl + 1);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        const size_t colon = l.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view val = l.substr(colon + 1);
        if (!val.empty() && val[0] == ' ') val.remove_prefix(1);
        out.emplace_back(std::string(l.substr(0, colon)), std::string(val));
    }
    text_free(b);
    return out;
}

uint32_t code_at(HTEXT t, int64_t pos) {
    if (pos < 0 || pos >= text_len(t)) return 0;
    return static_cast<unsigned char>(text_cstr(t)[pos]);
}

const char kItemPad[] = "str=auto,1px,2px,3px,5px,10px,20px,0.1em,0.2em,1em,2em,%指定";
const char kItemPad4[] = ",2px:[上下左右],4px 2px:[上下] [左右],2px 2px 4px:[上][左右][下],2px 3px 4px 5px:[上][右][下][左]";
const char kItemPos[] = "str=20px,50px,100px,200px,300px,400px,10%,20%,50%,75%";
const char kItemStyle[] =
    "str=solid:線,double:二重線,groove:谷型,ridge:山型,inset:凹型,outset:凸型,dotted:点線,dashed:大きい点線,none:なし";
const char kItemStyle4[] = ",solid:[上下左右],solid dashed:[上下] [左右],solid dashed double:[上][左右][下],solid dashed double dotted:[上][右][下][左]";
const char kItemFloat[] = "str=none:フロートしない(デフォルト),left:左に配置、後続内容を右側に回り込み,right:右に配置、後続内容を左側に回り込み";
const char kItemThick[] = "str=thin,medium,thick,1px,2px,3px,5px,10px,0.1em,0.2em,1em,2em";
const char kItemBorder[] = "str=1px #ff0000 solid,:太さ 色 スタイル";
const char kItemPagbrk[] = "str=auto:制御なし(デフォルト),always:改ページ,avoid:改ページを禁止,left:改ページ+次が左側のページ,right:改ページ+次が右側のページ";

}  // namespace

const char* css_property_table() {
    static const std::string table = cfg_u8(kTableU8);
    return table.c_str();
}

int css_name_len(const char* at) {
    int n = 0;
    while (at && name_ch(static_cast<unsigned char>(at[n]))) n++;
    return n;
}

HTEXT css_rule_parse(HTEXT t) {
    if (!t) return nullptr;
    const char* b = text_cstr(t);
    const int64_t n = text_len(t);
    int64_t c = text_getcur(t);
    if (c < 0 || c > n) return nullptr;
    int kind = 0;
    int64_t start = -1;
    const char ch = c < n ? b[c] : 0;
    if (ch == '{') {
        kind = 1, start = c;
    } else if (ch == '}') {
        int64_t q = c - 1;
        while (q >= 0 && b[q] != '{') q--;
        if (q < 0) return nullptr;
        kind = 1, start = q;
    } else if (ch == ':' || name_ch(static_cast<unsigned char>(ch))) {
        int64_t q = c;
        if (ch == ':')
            while (q > 0 && blank(b[q - 1])) q--;
        while (q > 0 && name_ch(static_cast<unsigned char>(b[q - 1]))) q--;
        start = q;
    } else {
        start = c;
    }
    if (kind != 1 && start >= 0 && start < n) {
        int64_t q = start;
        if (b[q] == ' ' || b[q] == '"' || b[q] == '=') {
            while (q > 0 && (b[q] == ' ' || b[q] == '"' || b[q] == '=')) q--;
            while (q > 0 && std::isalpha(static_cast<unsigned char>(b[q - 1]))) q--;
            start = q;
        }
        if (std::isalpha(static_cast<unsigned char>(b[q])) && strncmp(b + q, "style", 5) == 0 &&
            !name_ch(static_cast<unsigned char>(b[q + 5]))) {
            q += 5;
            while (blank(b[q])) q++;
            if (b[q] == '=') {
                q++;
                while (blank(b[q])) q++;
                if (b[q] == '"') kind = 2, start = q;
            }
        }
    }
    if (start < 0 || start >= n) return nullptr;
    if (kind == 0 && !std::isalpha(static_cast<unsigned char>(b[start]))) return nullptr;

    HTEXT rec = rec_new();
    if (!rec) return nullptr;
    hset(rec, CSSR_STARTCHAR, int32_t(code_at(t, start)));
    hset(rec, CSSR_START, int32_t(start));
    hset(rec, CSSR_KIND, kind);
    std::string body;
    int64_t p = start + (kind == 2 ? 1 : 0);
    int64_t first = -1, last = -1;
    bool multiline = false, spaced = false, any = false;
    while (p < n) {
        const char x = b[p];
        if (x == '}' && kind != 0) break;
        if (x == '"' && kind == 2) break;
        if (x == '/' && b[p + 1] == '/') {
            if (kind == 2) break;
            while (p < n && !eol(b[p])) p++;
            multiline = true;
            continue;
        }
        if (x == '/' && b[p + 1] == '*') {
            const char* e = strstr(b + p + 2, "*/");
            p = e ? (e - b) + 2 : n;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(x))) {
            const int64_t ns = p;
            const int nl = css_name_len(b + p);
            int64_t q = p + nl;
            while (q < n && blank(b[q])) q++;
            if (b[q] != ':') {
                if (kind == 0 || !any) {
                    text_free(rec);
                    return nullptr;
                }
                p += nl;
                continue;
            }
            q++;
            const int64_t vstart0 = q;
            while (q < n && blank(b[q])) q++;
            if (!any && q > vstart0) spaced = true;
            const int64_t vs = q;
            // A double quote ends a value in every kind: one declaration inside a style
            // attribute must not take the attribute's closing quote and ">" as its value.
            while (q < n && b[q] != ';' && b[q] != '}' && !eol(b[q]) && !(b[q] == '/' && (b[q + 1] == '*' || b[q + 1] == '/')) &&
                   b[q] != '"')
                q++;
            int64_t ve = q;
            while (ve > vs && blank(b[ve - 1])) ve--;
            body += std::string(b + ns, size_t(nl)) + ":" + std::string(b + vs, size_t(ve - vs)) + "\n";
            if (!any) first = ns;
            any = true;
            if (kind == 0) {
                p = ve;
                last = ve;
                break;
            }
            if (b[q] == ';') {
                q++;
                last = q;
            } else {
                last = ve;
            }
            p = q;
            continue;
        }
        if (eol(x)) multiline = true;
        p++;
    }
    const int64_t end = p;
    hset(rec, CSSR_LEN, int32_t(end - start));
    hset(rec, CSSR_AFTERCHAR, int32_t(code_at(t, end)));
    hset(rec, CSSR_FIRST, int32_t(first >= 0 ? first : end));
    hset(rec, CSSR_LAST, int32_t(last >= 0 ? last : end));
    hset(rec, CSSR_MULTILINE, multiline);
    hset(rec, CSSR_SPACED, spaced);
    rec_setbody(rec, body.c_str());
    return rec;
}

void css_property_item(HTEXT items, const char* line) {
    if (!items || !line) return;
    std::string_view l(line);
    if (const size_t nl = l.find('\n'); nl != std::string_view::npos) l = l.substr(0, nl);
    std::string_view f[4];
    int nf = 0;
    while (nf < 4) {
        const size_t tab = l.find('\t');
        f[nf++] = l.substr(0, tab);
        if (tab == std::string_view::npos) break;
        l.remove_prefix(tab + 1);
    }
    std::string out(f[0]);
    out += "\t";
    out += f[1];
    if (nf > 3 && f[3].find("css3") != std::string_view::npos) out += cfg_u8("※");
    out += "\t";
    const std::string_view type = f[2];
    const std::string word(type.substr(0, type.find('=')));
    const uint32_t id = id_pack(word.c_str());
    switch (id) {
    case 12188:
    case 1100252893: {
        std::string w = word;
        for (char& ch : w) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        out += w;
        break;
    }
    case 20776: out += cfg_u8(kItemPad); break;
    case 747967: out += cfg_u8(kItemPad) + cfg_u8(kItemPad4); break;
    case 21295: out += kItemPos; break;
    case 25362: out += type; break;
    case 848983:
    case 32878661: out += cfg_u8(kItemStyle); break;
    case 1183631827: out += cfg_u8(kItemStyle) + cfg_u8(kItemStyle4); break;
    case 10657064: out += cfg_u8(kItemFloat); break;
    case 33977351: out += kItemThick; break;
    case 146971782: out += cfg_u8(kItemBorder); break;
    case 969468275: out += cfg_u8(kItemPagbrk); break;
    default: out += "str"; break;
    }
    out += "\n";
    text_gotoend(items);
    text_addtext(items, out.c_str());
}

HTEXT css_property_items(HTEXT rec, int block) {
    if (!rec) return nullptr;
    HTEXT items = text_new();
    if (!items) return nullptr;
    std::string_view table(css_property_table());
    auto each_line = [&](auto&& fn) {
        std::string_view s = table;
        while (!s.empty()) {
            const size_t nl = s.find('\n');
            if (!fn(s.substr(0, nl))) return;
            s.remove_prefix(nl == std::string_view::npos ? s.size() : nl + 1);
        }
    };
    if (block) {
        each_line([&](std::string_view l) {
            const std::string line(l);
            if (!l.empty() && l[0] == '.') {
                text_gotoend(items);
                text_addtext(items, (line + "\n").c_str());
            } else {
                css_property_item(items, line.c_str());
            }
            return true;
        });
        return items;
    }
    for (const auto& decl : body_lines(rec)) {
        // A named copy: a structured binding cannot be captured by every compiler we build with.
        const auto& name = decl.first;
        bool found = false;
        each_line([&](std::string_view l) {
            if (l.size() > name.size() && l.substr(0, name.size()) == name && l[name.size()] == '\t') {
                css_property_item(items, std::string(l).c_str());
                found = true;
                return false;
            }
            return true;
        });
        if (!found) {
            text_free(items);
            return nullptr;
        }
    }
    return items;
}

int css_rule_write(HVIEW v, HTEXT rec) {
    if (!v || !v->text || !rec) return 0;
    HTEXT t = v->text;
    const int64_t n = text_len(t);
    const int64_t start = hget(rec, CSSR_START), len = hget(rec, CSSR_LEN);
    const int kind = hget(rec, CSSR_KIND);
    if (start < 0 || len < 0 || start + len > n) return 0;
    if (code_at(t, start) != uint32_t(hget(rec, CSSR_STARTCHAR))) return 0;
    if (code_at(t, start + len) != uint32_t(hget(rec, CSSR_AFTERCHAR))) return 0;
    const bool multi = hget(rec, CSSR_MULTILINE) != 0, spaced = hget(rec, CSSR_SPACED) != 0;
    const bool block = kind != 0;
    const std::string nl = t->lfmode ? "\n" : "\r\n";
    view_lock_redraw(v, VLR_BEGIN);
    int64_t at;
    if (block) {
        const int64_t first = hget(rec, CSSR_FIRST), last = hget(rec, CSSR_LAST);
        at = first;
        if (first >= start && last >= first && last <= start + len) {
            text_setcur(t, first);
            text_delete(t, last - first);
        }
    } else {
        at = start;
        text_setcur(t, start);
        text_delete(t, len);
    }
    std::string out;
    for (const auto& [name, value] : body_lines(rec)) {
        if (name.empty() || value.empty()) continue;
        out += name + ":" + (spaced ? " " : "") + value;
        if (block) {
            out += ";";
            if (multi) out += nl;
        }
    }
    text_setcur(t, at);
    if (!out.empty()) text_insbytes(t, out.data(), int64_t(out.size()));
    text_setcur(t, at + int64_t(out.size()));
    if (multi) {
        const int64_t c = text_getcur(t);
        const int64_t ls = text_bol(t, c), le = text_eolpos(t, c);
        if (ls == c && le == c && c < text_len(t)) {
            const int64_t next = text_nextlinelog(t, c);
            if (next > c) text_delete(t, next - c);
        }
    }
    text_setcur(t, start);
    caret_sync(v);
    view_lock_redraw(v, VLR_END);
    return 1;
}

int css_property_dialog(HVIEW v) {
    if (!v || !v->text) return 0;
    caret_to_text(v);
    HTEXT rec = css_rule_parse(v->text);
    if (!rec) return 0;
    const bool block = hget(rec, CSSR_KIND) != 0;
    HTEXT items = css_property_items(rec, block);
    if (!items) {
        text_free(rec);
        return 0;
    }
    std::string title = cfg_u8("CSSプロパティ");
    if (block) title += cfg_u8("（※はCSS3のプロパティ）");
    HTEXT opts = rec_new();
    rec_setint(opts, PDO_NAMEMODE, 1);
    rec_setint(opts, PDO_PLACECMD, 1);
    rec_setint(opts, 770152, 1);
    rec_setint(opts, PDO_PICKNAME, 58);
    if (block) {
        rec_setint(opts, 943213586, 1);
        rec_setint(opts, PDO_LEVEL, 1);
        rec_setint(opts, PDO_LINE, g_page);
    }
    const int ok = prop_dialog(rec, title.c_str(), text_cstr(items), opts);
    if (ok == 1) {
        css_rule_write(v, rec);
        if (block) g_page = rec_getint(opts, PDO_LINE);
    }
    text_free(opts);
    text_free(items);
    text_free(rec);
    return 1;
}
