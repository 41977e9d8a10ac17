// The HTML tag table and the dialogs built on it: tag insertion, the one-line tag input, the
// attribute dialog, the table skeleton dialog; and the HTML line break.
#include "html/tagdlg.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/viewinfo.h"
#include "html/html.h"
#include "markup/htmltag.h"
#include "html/snip.h"
#include "host/wnd.h"
#include "search/olblock.h"
#include "edit/oltext.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/tobjwin.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/propdlg.h"
#include "ui/window.h"
#include "text/recattr.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

// Written in UTF-8 here, kept in the internal code.
const char kTagTableU8[] =
    ".フォントエレメント\n"
    "tt\t等幅フォント\tb core i18n event\n"
    "i\tイタリック\tb i core i18n event\n"
    "b\t太字\tb core i18n event\n"
    "u\t*下線\tb core i18n event\n"
    "s\t*打ち消し線\tb core i18n event\n"
    "strike\t*打ち消し線\tb core i18n event\n"
    "big\t大きい文字\tb core i18n event\n"
    "small\t小さい文字\tb core i18n event\n"
    ".フレーズエレメント\n"
    "em\t強調\ti core i18n event\n"
    "strong\tより強い強調\tb core i18n event\n"
    "mark\tマーク\ti html5 core i18n event\n"
    "dfn\t定義語\ti core i18n event\n"
    "code\tコード\ti core i18n event\n"
    "samp\t出力例\ti core i18n event\n"
    "kbd\tキーボード入力\ti core i18n event\n"
    "var\t変数\ti core i18n event\n"
    "cite\t引用元\ti core i18n event\n"
    "abbr\t略語\ti core i18n event\ttitle=<k=str g=正式名>\n"
    "acronym\t*頭字語\ti core i18n event\ttitle=<k=str g=正式名>\n"
    ".その他のインラインエレメント\n"
    "sub\t下付き\ti core i18n event\n"
    "sup\t上付き\ti core i18n event\n"
    "ruby\tルビ\ti core i18n event\n"
    "rb\tルビの親文字\ti html5 core i18n event\n"
    "rt\tルビ文字\ti core i18n event\n"
    "rtc\tルビ文字の集まり\ti html5 core i18n event\n"
    "rp\tルビの括弧\ti core i18n event\n"
    "span\tスパン\ti core i18n event\n"
    "time\t日時\ti html5 core i18n event\tdatetime=<k=str g=日時>\n"
    "bdo\t書字方向\ti core i18n\tdir=<k=str t=ltr,rtl>\n"
    "font\t*フォント\ti core i18n\tsize=<k=str t=1,2,3,4,5,6,7> color=<k=color> face=<k=str>\n"
    "basefont\t*基本フォント\ts i\tsize=<k=str t=1,2,3,4,5,6,7> color=<k=color> face=<k=str>\n"
    "br\t改行\ts i core\t*clear=<k=str t=left,all,right,none>\n"
    "wbr\t改行可能位置\ts i html5 core\n"
    "bdi\t書字方向の分離\ti html5 core i18n event\n"
    ".本文\n"
    "body\t本文\tcore i18n event\tonload=<k=script> onunload=<k=script> *background=<k=url> *bgcolor=<k=color> *text=<k=color> *link=<k=color> *vlink=<k=color> *alink=<k=color>\n"
    "address\t連絡先\tcore i18n event\n"
    "div\tブロック\tcore i18n event\t*align=<k=str t=left,center,right,justify>\n"
    "center\t*中央揃え\tcore i18n event\n"
    "section\tセクション\thtml5 core i18n event\n"
    "nav\tナビゲーション\thtml5 core i18n event\n"
    "main\t主要内容\thtml5 core i18n event\n"
    "article\t記事\thtml5 core i18n event\n"
    "aside\t余談\thtml5 core i18n event\n"
    "header\tヘッダ\thtml5 core i18n event\n"
    "footer\tフッタ\thtml5 core i18n event\n"
    "figure\t図表\thtml5 core i18n event\n"
    "figcaption\t図表のキャプション\thtml5 core i18n event\n"
    "command\tコマンド\ts html5 core i18n event\ttype=<k=str t=command,checkbox,radio> label=<k=str> icon=<k=url> disabled checked\n"
    "embed\t埋め込み\thtml5 core\tsrc=<k=url> type=<k=str> width=<k=intper> height=<k=intper>\n"
    "video\t動画\thtml5 core i18n event\tsrc=<k=url> poster=<k=url> width=<k=intper> height=<k=intper> controls autoplay loop muted\n"
    "audio\t音声\thtml5 core i18n event\tsrc=<k=url> controls autoplay loop muted\n"
    "source\tメディアの候補\ts html5\tsrc=<k=url> type=<k=str> media=<k=str>\n"
    "canvas\tキャンバス\thtml5 core i18n event\twidth=<k=int> height=<k=int>\n"
    ".アンカー\n"
    "a\tアンカー\tcore i18n event\thref=<k=url> name=<k=str> *target=<k=str> charset=<k=str t=iso-2022-jp,shift_jis,euc-jp> type=<k=str> hreflang=<k=str> rel=<k=str> rev=<k=str> accesskey=<k=str> tabindex=<k=int>\n"
    ".クライアントサイド・イメージマップ\n"
    "map\tイメージマップ\tcore i18n event\tname=<k=str>\n"
    "area\tイメージマップの領域\ts core i18n event\tshape=<k=str t=rect,circle,poly,default> coords=<k=str> href=<k=url> alt=<k=str> nohref\n"
    ".リンク\n"
    "link\tリンク\ts core i18n event\trel=<k=str t=stylesheet,alternate,next,prev,index,contents,help,icon> href=<k=url> type=<k=str t=text/css> media=<k=str t=screen,print,all> charset=<k=str>\n"
    ".画像\n"
    "img\t画像\ts core i18n event\tsrc=<k=url> alt=<k=str t=(なし)> *align=<k=str t=top,middle,bottom,left,right> width=<k=intper> height=<k=intper> *border=<k=int> *hspace=<k=int> *vspace=<k=int> usemap=<k=url> ismap\n"
    ".オブジェクト\n"
    "object\tオブジェクト\tcore i18n event\tdata=<k=url> type=<k=str> width=<k=intper> height=<k=intper> name=<k=str>\n"
    "param\tオブジェクトの引数\ts\tname=<k=str> value=<k=str> valuetype=<k=str t=data,ref,object>\n"
    ".Javaアプレット\n"
    "applet\t*Javaアプレット\tcore\tcode=<k=str> codebase=<k=url> archive=<k=str> width=<k=intper> height=<k=intper>\n"
    ".水平線\n"
    "hr\t水平線\ts core i18n event\t*align=<k=str t=left,center,right> *size=<k=int> *width=<k=intper> *noshade\n"
    ".段落\n"
    "p\t段落\tcore i18n event\t*align=<k=str t=left,center,right,justify>\n"
    "p\t段落\ts\n"
    ".見出し\n"
    "h1\t見出し1\tcore i18n event\t*align=<k=str t=left,center,right,justify>\n"
    "h2\t見出し2\tcore i18n event\t*align=<k=str t=left,center,right,justify>\n"
    "h3\t見出し3\tcore i18n event\t*align=<k=str t=left,center,right,justify>\n"
    "h4\t見出し4\tcore i18n event\t*align=<k=str t=left,center,right,justify>\n"
    "h5\t見出し5\tcore i18n event\t*align=<k=str t=left,center,right,justify>\n"
    "h6\t見出し6\tcore i18n event\t*align=<k=str t=left,center,right,justify>\n"
    ".プリフォーマット\n"
    "pre\t整形済みテキスト\tcore i18n event\t*width=<k=int>\n"
    ".インライン引用\n"
    "q\tインライン引用\ti core i18n event\tcite=<k=url>\n"
    ".ブロック引用\n"
    "blockquote\tブロック引用\tcore i18n event\tcite=<k=url>\n"
    ".挿入・削除\n"
    "ins\t挿入\tcore i18n event\tcite=<k=url> datetime=<k=str>\n"
    "del\t削除\tcore i18n event\tcite=<k=url> datetime=<k=str>\n"
    ".リスト\n"
    "dl\t定義リスト\tcore i18n event\t*compact\n"
    "dt\t定義語\tcore i18n event\n"
    "dt\t定義語\ts\n"
    "dd\t定義の説明\tcore i18n event\n"
    "dd\t定義の説明\ts\n"
    "ol\t番号付きリスト\tcore i18n event\t*type=<k=str t=1,a,A,i,I> *start=<k=int> reversed\n"
    "ul\t箇条書き\tcore i18n event\t*type=<k=str t=disc,square,circle>\n"
    "dir\t*ディレクトリリスト\tcore i18n event\n"
    "menu\tメニューリスト\tcore i18n event\n"
    "li\tリストの項目\tcore i18n event\t*type=<k=str t=disc,square,circle,1,a,A,i,I> *value=<k=int>\n"
    "li\tリストの項目\ts\n"
    ".フォーム\n"
    "form\tフォーム\tcore i18n event\taction=<k=url> method=<k=str t=get,post> enctype=<k=str t=application/x-www-form-urlencoded,multipart/form-data> accept-charset=<k=str> name=<k=str> target=<k=str> onsubmit=<k=script> onreset=<k=script>\n"
    "label\tラベル\ti core i18n event\tfor=<k=str> accesskey=<k=str>\n"
    "input\t入力欄\ts html5 ctl core i18n event\ttype=<k=str t=text,password,checkbox,radio,submit,reset,file,hidden,image,button,（search以降はHTML5拡張）,search,tel,url,email,datetime,date,month,week,time,datetime-local,number,range,color> name=<k=str> value=<k=str> placeholder=<k=str g=初期値> pattern=<k=str g=正規表現> min=<k=str> max=<k=str> step=<k=str> checked disabled readonly autofocus required autocomplete multiple size=<k=int> maxlength=<k=int> src=<k=url> alt=<k=str> accept=<k=str> tabindex=<k=int> accesskey=<k=str> onchange=<k=script>\n"
    "select\t選択リスト\tctl core i18n event\tname=<k=str> size=<k=int> multiple disabled tabindex=<k=int> onchange=<k=script>\n"
    "datalist\t入力候補\thtml5 core i18n event\n"
    "optgroup\t選択肢の分類\tcore i18n event\tlabel=<k=str> disabled\n"
    "option\t選択肢\tcore i18n event\tvalue=<k=str> label=<k=str> selected disabled\n"
    "option\t選択肢\ts\n"
    "textarea\t複数行入力欄\tctl core i18n event\tname=<k=str> rows=<k=int> cols=<k=int> placeholder=<k=str g=初期値> disabled readonly wrap=<k=str t=soft,hard>\n"
    "fieldset\tフォームの分類\tcore i18n event\n"
    "legend\t分類の表題\tcore i18n event\t*align=<k=str t=top,bottom,left,right>\n"
    "button\tボタン\tctl core i18n event\ttype=<k=str t=submit,reset,button> name=<k=str> value=<k=str> disabled\n"
    "keygen\t鍵の生成\ts html5 ctl core\tname=<k=str> keytype=<k=str t=rsa>\n"
    "output\t計算結果\thtml5 core i18n event\tfor=<k=str> name=<k=str>\n"
    "progress\t進捗\thtml5 core i18n event\tvalue=<k=str> max=<k=str>\n"
    "meter\t計量\thtml5 core i18n event\tvalue=<k=str> min=<k=str> max=<k=str>\n"
    ".テーブル\n"
    "table\t表\tcore i18n event\tsummary=<k=str> width=<k=intper> border=<k=int> cellspacing=<k=int> cellpadding=<k=int> *align=<k=str t=left,center,right> *bgcolor=<k=color> frame=<k=str t=void,above,below,hsides,lhs,rhs,vsides,box,border> rules=<k=str t=none,groups,rows,cols,all>\n"
    "caption\t表題\tcore i18n event\t*align=<k=str t=top,bottom,left,right>\n"
    "thead\t表の頭\tcore i18n event\n"
    "thead\t表の頭\ts\n"
    "tfoot\t表の脚\tcore i18n event\n"
    "tfoot\t表の脚\ts\n"
    "tbody\t表の本体\tcore i18n event\n"
    "tbody\t表の本体\ts\n"
    "colgroup\t列の分類\tcore i18n event\tspan=<k=int> width=<k=intper>\n"
    "colgroup\t列の分類\ts\n"
    "col\t列\tcore i18n event\tspan=<k=int> width=<k=intper>\n"
    "col\t列\ts\n"
    "tr\t行\tcore i18n event\talign=<k=str t=left,center,right,justify> valign=<k=str t=top,middle,bottom,baseline> *bgcolor=<k=color>\n"
    "tr\t行\ts\n"
    "th\t見出しセル\tcore i18n event\tcolspan=<k=int> rowspan=<k=int> align=<k=str t=left,center,right,justify> valign=<k=str t=top,middle,bottom,baseline> *width=<k=intper> *bgcolor=<k=color> *nowrap\n"
    "th\t見出しセル\ts\n"
    "td\tセル\tcore i18n event\tcolspan=<k=int> rowspan=<k=int> align=<k=str t=left,center,right,justify> valign=<k=str t=top,middle,bottom,baseline> *width=<k=intper> *bgcolor=<k=color> *nowrap\n"
    "td\tセル\ts\n"
    ".フレーム\n"
    "frameset\tフレームセット\tcore\trows=<k=str> cols=<k=str> onload=<k=script>\n"
    "frame\tフレーム\ts core\tsrc=<k=url> name=<k=str> frameborder=<k=str t=1,0> scrolling=<k=str t=auto,yes,no> noresize\n"
    "iframe\tインラインフレーム\tcore\tsrc=<k=url> name=<k=str> width=<k=intper> height=<k=intper> frameborder=<k=str t=1,0> scrolling=<k=str t=auto,yes,no>\n"
    "noframes\tフレーム非対応時の内容\tcore i18n event\n"
    ".ヘッダ\n"
    "head\tヘッダ\ti18n\tprofile=<k=url>\n"
    "title\t表題\ti18n\n"
    "isindex\t*検索欄\ts core i18n\tprompt=<k=str>\n"
    "base\t基準URL\ts\thref=<k=url> target=<k=str>\n"
    "meta\tメタ情報\ts i18n\tname=<k=str t=description,keywords,author,generator,viewport> http-equiv=<k=str t=Content-Type,Content-Style-Type,Content-Script-Type,refresh> content=<k=str> charset=<k=str t=utf-8,shift_jis,euc-jp,iso-2022-jp>\n"
    "style\tスタイルシート\ti18n\ttype=<k=str t=text/css> media=<k=str t=screen,print,all>\n"
    "script\tスクリプト\t\ttype=<k=str t=text/javascript> src=<k=url> charset=<k=str> defer async\n"
    "noscript\tスクリプト非対応時の内容\tcore i18n event\n"
    "data\t機械可読な値\ti html5 core i18n event\tvalue=<k=str>\n"
    "track\t字幕トラック\ts html5\tkind=<k=str t=subtitles,captions,descriptions,chapters,metadata> src=<k=url> srclang=<k=str> label=<k=str> default\n";

bool is_word(unsigned char c) { return std::isalnum(c) || c == '$' || c == '_'; }
bool is_name(unsigned char c) { return std::isalnum(c) || c == ':'; }

struct Line {
    std::string_view all;
    std::string_view field[4];
    int nfields = 0;
};

Line split_line(std::string_view l) {
    Line r;
    r.all = l;
    size_t a = 0;
    for (int i = 0; i < 4; i++) {
        const size_t tab = i < 3 ? l.find('\t', a) : std::string_view::npos;
        r.field[i] = l.substr(a, tab == std::string_view::npos ? l.size() - a : tab - a);
        r.nfields = i + 1;
        if (tab == std::string_view::npos) break;
        a = tab + 1;
    }
    return r;
}

std::vector<Line>& table_lines() {
    static std::vector<Line> lines = [] {
        std::vector<Line> v;
        std::string_view s(html_tag_table());
        while (!s.empty()) {
            const size_t nl = s.find('\n');
            v.push_back(split_line(s.substr(0, nl)));
            if (nl == std::string_view::npos) break;
            s.remove_prefix(nl + 1);
        }
        return v;
    }();
    return lines;
}

bool is_group(const Line& l) { return !l.all.empty() && l.all[0] == '.'; }

bool has_flag(const Line& l, std::string_view word) {
    if (l.nfields < 3) return false;
    std::string_view f = l.field[2];
    while (!f.empty()) {
        const size_t sp = f.find(' ');
        if (f.substr(0, sp) == word) return true;
        if (sp == std::string_view::npos) break;
        f.remove_prefix(sp + 1);
    }
    return false;
}

bool name_is(const Line& l, const char* p, size_t n) {
    return !is_group(l) && l.field[0].size() == n && strncasecmp(l.field[0].data(), p, n) == 0;
}

// The first element line of the name [p, p + n).
const Line* find_element(const char* p, size_t n) {
    if (!p || n == 0) return nullptr;
    for (const Line& l : table_lines())
        if (name_is(l, p, n)) return &l;
    return nullptr;
}

std::string nl_of(HTEXT t) { return t && t->lfmode ? "\n" : "\r\n"; }

// Inserts at at; the cursor ends after the bytes.
void insert_at(HTEXT t, int64_t at, const std::string& s) {
    text_setcur(t, at);
    if (!s.empty()) text_insbytes(t, s.data(), int64_t(s.size()));
    text_setcur(t, at + int64_t(s.size()));
}

// The opening and closing parts of a template line (TAB open [TAB close]).
void template_parts(std::string_view line, std::string* open, std::string* close) {
    open->clear();
    close->clear();
    if (!line.empty() && line[0] == '\t') line.remove_prefix(1);
    const size_t tab = line.find('\t');
    *open = std::string(line.substr(0, tab));
    if (tab != std::string_view::npos) *close = std::string(line.substr(tab + 1));
    while (!close->empty() && (close->back() == '\n' || close->back() == '\r')) close->pop_back();
    while (!open->empty() && (open->back() == '\n' || open->back() == '\r')) open->pop_back();
}

std::string element_template(const Line& l, bool xhtml) {
    const std::string name(l.field[0]);
    if (has_flag(l, "s")) return "\t<" + name + (xhtml ? " />" : ">");
    return "\t<" + name + ">\t</" + name + ">";
}

constexpr uint32_t kTableSet = 399648;
const uint32_t kTableX = id_pack("TABLEX"), kTableY = id_pack("TABLEY"), kTableC = id_pack("TABLEC"),
               kTableH = id_pack("TABLEH");
constexpr uint32_t kDocType = 517955060, kSelKeep = 201995047;

int g_last_line = 0;  // line of the tag list chosen last

}  // namespace

const char* html_tag_table() {
    static const std::string table = cfg_u8(kTagTableU8);
    return table.c_str();
}

int html_is_xhtml(HTEXT t) {
    if (!t || text_len(t) < 5) return 0;
    return strncasecmp(text_range_string(t, 0, 5).c_str(), "<?xml", 5) == 0;
}

bool html_is_tag_name(const char* word) {
    if (!word) return false;
    size_t n = 0;
    while (is_word(static_cast<unsigned char>(word[n]))) n++;
    return find_element(word, n) != nullptr;
}

bool html_is_single(const char* at) {
    if (!at) return false;
    size_t n = 0;
    while (is_name(static_cast<unsigned char>(at[n]))) n++;
    const Line* l = find_element(at, n);
    return l && has_flag(*l, "s");
}

int html_attr_name_len(const char* at) {
    int n = 0;
    while (at && (is_word(static_cast<unsigned char>(at[n])) || at[n] == '-')) n++;
    return n;
}

HTEXT html_tag_template(uint32_t id, HVIEW v) {
    const bool xhtml = v && html_is_xhtml(v->text);
    for (const Line& l : table_lines()) {
        if (is_group(l) || l.field[0].empty()) continue;
        if (id_pack(std::string(l.field[0]).c_str()) == id) return text_newstr(element_template(l, xhtml).c_str());
    }
    return nullptr;
}

int html_insert_tag(HVIEW v, uint32_t id, const char* line) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    std::string open, close;
    if (line) {
        template_parts(line, &open, &close);
    } else {
        HTEXT tpl = html_tag_template(id, v);
        if (!tpl) return 0;
        template_parts(std::string(text_cstr(tpl), size_t(text_len(tpl))), &open, &close);
        text_free(tpl);
    }
    if (open.empty()) return 0;
    caret_to_text(v);
    if (close.empty()) {
        insert_at(t, text_getcur(t), open);
    } else if (v->selmode && sel_start(v) != sel_end(v)) {
        const int64_t a = sel_start(v), e = sel_end(v);
        insert_at(t, e, close);
        insert_at(t, a, open);
        text_setcur(t, e + int64_t(open.size()) + int64_t(close.size()));
        view_set_info(v, kSelKeep, 1);
    } else {
        const int64_t c = text_getcur(t);
        insert_at(t, c, open + close);
        text_setcur(t, c + int64_t(open.size()));
    }
    caret_sync(v);
    return 1;
}

HTEXT html_tag_list(HVIEW v) {
    const bool xhtml = v && html_is_xhtml(v->text);
    std::string s = cfg_u8(".（※はhtml5で拡張されたタグ）\n");
    const std::string mark = cfg_u8("※");
    for (const Line& l : table_lines()) {
        if (is_group(l)) {
            s += std::string(l.all) + "\n";
            continue;
        }
        s += "..";
        s += l.nfields > 1 ? std::string(l.field[1]) : std::string();
        if (has_flag(l, "html5")) s += mark;
        s += element_template(l, xhtml) + "\n";
    }
    return text_newstr(s.c_str());
}

int html_tag_dialog(HVIEW v) {
    HTEXT list = html_tag_list(v);
    if (!list) return HTD_CANCEL;
    HTEXT dlg = tobj_newdialog(cfg_u8("タグの挿入").c_str());
    if (!dlg) {
        text_free(list);
        return HTD_CANCEL;
    }
    HWND w = reinterpret_cast<HWND>(tobj_getint(dlg, TOBJW_WINDOW));
    HWND pane = reinterpret_cast<HWND>(tobj_getint(dlg, TOBJW_PANE));
    if (HVIEW row = pane ? dlg_add_okcancel(pane) : nullptr) {
        text_gotoend(row->text);
        text_addtext(row->text, cfg_u8("--\nDIRECT\t直接入力(&D)\n").c_str());
        text_rewind(row->text);
    }
    frame_set(w, 217535454, 1);
    // The list keeps the line chosen last.
    text_rewind(list);
    for (int i = 0; i < g_last_line; i++)
        if (text_nextlinelog(list, text_getcur(list)) < 0 || !text_setcur(list, text_nextlinelog(list, text_getcur(list)))) break;
    HVIEW lv = pane ? view_create(list, pane, 21233673, PROPDLG_ID_LIST, 0) : nullptr;
    text_free(list);
    if (!lv) {
        text_free(dlg);
        return HTD_CANCEL;
    }
    view_reload(lv);
    caret_sync(lv);
    frame_set(w, DLG_PLACE, 74607);  // a list dialog's size, not the buttons' alone
    tobj_command(dlg, TOBJW_SHOW);
    int result = HTD_CANCEL;
    std::string chosen;
    const int64_t r = dlg_run_once(w);
    HWND lw = IsWindow(w) ? GetDlgItem(pane, PROPDLG_ID_LIST) : nullptr;
    if (r == DLG_OK && lw && lw->view) {
        caret_to_text(lw->view);
        HTEXT lt = lw->view->text;
        const int64_t a = text_bol(lt, text_getcur(lt));
        const int64_t b = text_eolpos(lt, a);
        const std::string line = text_range_string(lt, a, b);
        if (line.rfind("..", 0) == 0) {
            g_last_line = int(text_linenum(lt, a)) - 1;
            const size_t tab = line.find('\t');
            if (tab != std::string::npos) chosen = line.substr(tab);
        }
        result = HTD_OK;
    } else if (r == int64_t(id_pack("DIRECT"))) {
        result = HTD_DIRECT;
    }
    text_free(dlg);
    if (!chosen.empty()) html_insert_tag(v, 0, chosen.c_str());
    if (result == HTD_DIRECT) html_tag_input(v);
    return result;
}

int html_tag_input(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT in = text_new();
    if (!in) return 0;
    int done = 0;
    if (dlg_input(cfg_u8("タグの入力").c_str(), cfg_u8("タグ").c_str(), in) == 1) {
        std::string s(text_cstr(in), size_t(text_len(in)));
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (!s.empty()) {
            if (s[0] != '<') s.insert(0, "<");
            if (s.back() != '>') s += '>';
            caret_to_text(v);
            const int64_t c = text_getcur(v->text);
            insert_at(v->text, c, s);
            caret_sync(v);
            done = 1;
        }
    }
    text_free(in);
    return done;
}

HTEXT html_attr_items(const char* name) {
    if (!name) return nullptr;
    size_t n = 0;
    while (is_name(static_cast<unsigned char>(name[n]))) n++;
    const Line* l = find_element(name, n);
    if (!l) return nullptr;
    const bool input = n == 5 && strncasecmp(name, "input", 5) == 0;
    std::string out;
    if (input) out += cfg_u8("\t（※はHTML5の属性）\t\t\n");
    static const char* const html5[] = {"placeholder", "pattern", "min", "max", "step", "autofocus", "required",
                                        "autocomplete", "multiple"};
    const std::string mark = cfg_u8("※");
    char idbuf[16];
    std::string_view defs = l->nfields > 3 ? l->field[3] : std::string_view();
    size_t i = 0;
    while (i < defs.size()) {
        while (i < defs.size() && defs[i] == ' ') i++;
        if (i >= defs.size()) break;
        const size_t tok = i;
        if (defs[i] == '*') i++;
        const size_t nm = i;
        while (i < defs.size() && (is_word(static_cast<unsigned char>(defs[i])) || defs[i] == '-')) i++;
        const std::string attr(defs.substr(nm, i - nm));
        const std::string written(defs.substr(tok, i - tok));
        bool is5 = false;
        for (const char* h : html5) is5 = is5 || attr == h;
        if (i >= defs.size() || defs[i] == ' ') {
            if (attr.empty()) break;
            out += attr + "\t" + (is5 ? mark : "") + written + "\t" + id_name(195359773, idbuf) + "\n";
            continue;
        }
        if (defs[i] != '=' || i + 1 >= defs.size() || defs[i + 1] != '<') break;
        const size_t close = defs.find('>', i);
        if (close == std::string_view::npos) break;
        const std::string def(defs.substr(i + 2, close - i - 2));
        i = close + 1;
        HTEXT rec = rec_fromattrs(def.c_str(), int64_t(def.size()), 1024);
        const std::string kind = rec_getstring(rec, id_pack("k"));
        const std::string choices = rec_getstring(rec, id_pack("t"));
        const std::string label = rec_getstring(rec, id_pack("g"));
        const std::string unit = rec_getstring(rec, 270);
        text_free(rec);
        if (kind.empty()) {
            win_trace("err atr: %.*s\n", int(attr.size()), attr.c_str());
            continue;
        }
        out += attr + "\t" + (is5 ? mark : "");
        out += label.empty() ? written : "*" + label;
        out += "\t";
        const uint32_t k = id_pack(kind.c_str());
        if (k == 27876 || k == 1154748260)
            out += id_name(25362, idbuf);
        else if (k == 5754798)
            out += id_name(1100252893, idbuf);
        else if (k == 568664262)
            out += id_name(12188, idbuf);
        else
            out += kind;
        if (k == 25362 && !choices.empty()) out += "=" + choices;
        if (k == 1154748260) out += ";histid=SCRHTM";
        if (k == 27876) out += ";histid=URL";
        if (!unit.empty()) out += "\t" + unit;
        if (k == 568664262) out += cfg_u8("\t (%指定可)");
        out += "\n";
    }
    return text_newstr(out.c_str());
}

int html_attr_dialog(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    caret_to_text(v);
    const char* base = text_cstr(t);
    const int64_t found = snip_find_tag(t, text_getcur(t));
    const char* tag = found >= 0 ? base + found : nullptr;
    if (!tag || tag[0] != '<' || !std::isalpha(static_cast<unsigned char>(tag[1])) || html_tag_len(tag) == 0) return 0;
    size_t n = 0;
    while (is_name(static_cast<unsigned char>(tag[1 + n]))) n++;
    const std::string name(tag + 1, n);
    HTEXT items = html_attr_items(name.c_str());
    if (!items) return 1;
    text_gotoend(items);
    text_addtext(items, "title\ttitle\tSTR\nid\tid\tSTR;histid=cssid\nclass\tclass\tSTR;histid=csscls\nstyle\tstyle\tSTR;histid=css\n");
    const int64_t at = tag - base;
    HTEXT rec = html_tag_record(tag, 1024);
    HTEXT opts = rec_new();
    rec_setint(opts, PDO_NAMEMODE, 1);
    rec_setint(opts, PDO_PLACECMD, 1);
    if (name == "input") rec_setint(opts, PDO_LINE, 2);
    const std::string title = name + cfg_u8("タグの属性");
    const int ok = prop_dialog(rec, title.c_str(), text_cstr(items), opts);
    if (ok == 1) {
        const char* b = text_cstr(t);
        html_tag_set_attrs(b + at, t, rec, 1024);
        text_setcur(t, at);
        caret_sync(v);
    }
    text_free(opts);
    text_free(rec);
    text_free(items);
    return 1;
}

HTEXT html_table_items(HTEXT) {
    return text_newstr(cfg_u8("TABLEX\t桁数\tint;str=1,2,3,4,5,6,7,8,9\t桁\n"
                              "TABLEY\t行数\tint;str=1,2,3,4,5,6,7,8,9\t行\n"
                              "TABLEC\tカラム展開\tcheck\n"
                              "TABLEH\t1行目はヘッド\tcheck\n")
                           .c_str());
}

void html_newline_indent(HTEXT t, int mode) {
    if (!t) return;
    const int64_t c = text_getcur(t);
    const int64_t a = text_bol(t, c);
    const std::string line = text_range_string(t, a, c);
    size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) n++;
    std::string blanks = line.substr(0, n);
    if (mode == 1) blanks += '\t';
    if (mode == -1 && !blanks.empty()) blanks.pop_back();
    const std::string s = nl_of(t) + blanks;
    insert_at(t, c, s);
    text_setcur(t, c + int64_t(s.size()));
}

void html_newline(HTEXT t) { html_newline_indent(t, 0); }

int html_line_break(HVIEW v) {
    if (!v || !v->text) return 1;
    HTEXT t = v->text;
    caret_to_text(v);
    const std::string s = std::string(html_is_xhtml(t) ? "<br />" : "<br>") + nl_of(t);
    const int64_t c = text_getcur(t);
    insert_at(t, c, s);
    text_setcur(t, c + int64_t(s.size()));
    caret_sync(v);
    return 1;
}

void html_table_write(HVIEW v, int32_t cols, int32_t rows, bool percell, bool head) {
    if (!v || !v->text || cols <= 0 || rows <= 0) return;
    HTEXT t = v->text;
    auto put = [&](const char* s) { insert_at(t, text_getcur(t), s); };
    text_setcur(t, text_eolpos(t, text_getcur(t)));
    html_newline(t);
    put("<table>");
    int64_t first = -1;
    for (int32_t r = 0; r < rows; r++) {
        html_newline(t);
        put("<tr>");
        if (percell) html_newline_indent(t, 1);
        const bool th = r == 0 && head;
        for (int32_t c = 0; c < cols; c++) {
            if (percell && c > 0) html_newline(t);
            put(th ? "<th>" : "<td>");
            if (first < 0) first = text_getcur(t);
            put(th ? "</th>" : "</td>");
        }
        if (percell) html_newline_indent(t, -1);
        put("</tr>");
    }
    html_newline(t);
    put("</table>");
    if (!view_get_info(v, kDocType)) html_newline(t);
    text_setcur(t, first);
    caret_sync(v);
}

int html_table_dialog(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT cfg = prog_system_cfg(kTableSet);
    if (!cfg) return 0;
    if (!rec_hasfield(cfg, kTableX, REC_IDKEY | REC_BODY)) rec_setint(cfg, kTableX, 6);
    if (!rec_hasfield(cfg, kTableY, REC_IDKEY | REC_BODY)) rec_setint(cfg, kTableY, 5);
    HTEXT items = html_table_items(cfg);
    const int ok = prop_dialog(cfg, cfg_u8("表の挿入").c_str(), text_cstr(items), nullptr);
    text_free(items);
    if (ok != 1) {
        ol_cfg_done(cfg);
        return 0;
    }
    const int32_t cols = rec_getint(cfg, kTableX), rows = rec_getint(cfg, kTableY);
    const bool percell = rec_getint(cfg, kTableC) != 0, head = rec_getint(cfg, kTableH) != 0;
    ol_cfg_done(cfg);
    caret_to_text(v);
    html_table_write(v, cols, rows, percell, head);
    return 1;
}
