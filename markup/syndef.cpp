#include "markup/syndef.h"

#include <algorithm>
#include <string>
#include <vector>

#include "text/rec.h"
#include "markup/synrule.h"
#include "markup/syntype.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

// One factory rule and the languages it is written for. Rule order is colouring
// priority, so the table's order is part of the behaviour.
struct FDEF {
    uint32_t colsty, col, op;
    const char* s1;  // UTF-8
    const char* s2;
    uint32_t atr, options;
    std::vector<uint32_t> langs;  // empty: every language
};

constexpr uint32_t INC = SYNW_INC, ESC = SYNW_ESCBS, ICASE = SYNW_ICASE;
constexpr uint32_t KWI = RULE_KEYWORDS_NOCASE;

// Comment rules pass "over", which the writer turns into "inc".
constexpr uint32_t CINC = SYNW_OVER;

const char* const KW_C =
    "asm auto break case continue default do extern for goto return sizeof static switch while delete inline new "
    "operator overload private protected public this virtual const friend volatile if else elif endif";
const char* const KW_C2 = "char double enum float int long register short unsigned void class signed struct typedef union ";
const char* const KW_JS =
    "function class public static void boolean char byte short int long float double true false while do final new "
    "delete super this try catch debugger finally return private protected label switch if else for each in of break "
    "continue throw throws package export import var let const typeof instanceof with yield Infinity NaN undefined "
    "null eval uneval isFinite isNaN parseFloat parseInt decodeURI decodeURIComponent encodeURI encodeURIComponent "
    "escape unescape Object Function Boolean Symbol Error EvalError InternalError RangeError ReferenceError "
    "SyntaxError TypeError URIError Number Math Date String RegExp Array Int8Array Uint8Array Uint8ClampedArray "
    "Int16Array Uint16Array Int32Array Uint32Array Float32Array Float64Array Map Set WeakMap WeakSet ArrayBuffer "
    "SharedArrayBuffer  Atomics  DataView JSON Promise Generator GeneratorFunction Reflect Proxy  Intl Intl.Collator "
    "Intl.DateTimeFormat Intl.NumberFormat Iterator ParallelArray StopIteration  arguments prototype setPrototypeOf "
    "call";
const char* const KW_PHP =
    "if else elseif endif array break for foreach function while do echo include include_once class new array "
    "define switch case default global var return";
const char* const KW_JAVA =
    "class public static void boolean char byte short int long float double true false while do final this new try "
    "catch finally return private protected super String switch if else for break continue throw throws package "
    "import var";
const char* const KW_PERL =
    "print foreach if else elsif require local my our unless until while exit eq ne lt le gt ge cmp not and or xor "
    "continue next redo last return use die package eval goto";
const char* const KW_MSCR =
    "If Else ElseIf Endif Switch Case EndSwitch Choice ChoiceDefault EndChoice While EndWhile ForEach EndForEach "
    "Repeat EndRepeat For to step Next Sub EndSub Call CallFunction CallScript CallScriptFunction Return Exit "
    "ErrorLevel Set Eval Clear IsEmpty Local Global Length SubStr Part Find ReverseFind Replace ToUpper ToLower "
    "FilePath FileBase FileExt Format NumberToHex HexToNumber Round Floor Ceil Rnd Sin Cos Tan log log10 Sqrt "
    "CompareFloat MaxIndex ElementCount Array Map Split Run RunWait New RunAt Message NOT MOD gt ge lt le eq ne AND "
    "OR true false";
const char* const KW_RUBY =
    "BEGIN END alias and begin break case class def defined do else elsif end ensure false for if in module next nil "
    "not or redo rescue retry return self super then undef unless until when while yield require each times public "
    "private include";
const char* const KW_VERILOG =
    "begin end module endmodule initial always if else for forever repeat while input output reg assign function "
    "task and or xor exor nand nor exnor xnor not parameter posedge negedge generate signed wire tri wor trior wand "
    "triand tri0 tri1 supply0 supply1 trireg integer time real realtime case endcase genvar task endtask force "
    "release";

const char* const SYMB_C = "-> . == != >= <= < > && | + - / ^ ";
const char* const SYMA_C = "* = ! & ? : ~";
const char* const SYMC_C = "( ) , ; { } [ ]";

const std::vector<FDEF>& defs() {
    static const std::vector<FDEF> d = {
        // 1-2: highlight and links.
        {COLSTY_HIGHLIGHT, 0x0080FF, RULE_HIGHLIGHT, nullptr, nullptr, 3, 0, {}},
        {COLSTY_LINK, 0x804000, RULE_URL, nullptr, nullptr, 2, 0,
         {0, 3, 127, 379, 18344, 21040, 399648, 468649, 753636, 867121, 32997692}},
        // 3-7: strings and variables.
        {COLSTY_COMMENT, 0x008000, RULE_TRIPLE_QUOTE, nullptr, nullptr, 0, CINC, {1010393258}},
        {COLSTY_STRING, 0x000080, RULE_QUOTED, "'", "'", 0, INC | ESC,
         {3, 127, 379, 21040, 468649, 753636, 867121, 1010393258}},
        {COLSTY_STRING, 0x000080, RULE_QUOTED, "'", "'", 0, INC, {2648, 21448, 25248, 1036956, 970028832, 1293756020}},
        {COLSTY_VARIABLE, 0xA00000, RULE_REGEX, "<([$]\\w+)>", nullptr, 0, 0, {21040, 753636}},
        {COLSTY_VARIABLE, 0x008000, RULE_SYMBOLS, "<? ?>", nullptr, 1, 0, {21040}},
        {COLSTY_STRING, 0x000080, RULE_QUOTED, "\"", "\"", 0, INC | ESC,
         {3, 127, 379, 21040, 399648, 468649, 753636, 867121, 32997692, 1010393258}},
        {COLSTY_STRING, 0x000080, RULE_QUOTED, "\"", "\"", 0, INC | SYNW_ESCBQ, {21448}},
        {COLSTY_STRING, 0x000080, RULE_QUOTED, "\"", "\"", 0, INC,
         {1993, 2648, 12177, 25248, 30500, 300044, 572236, 631278, 1036956, 3430839, 1293756020}},
        // 8-11: comments.
        {COLSTY_COMMENT, 0x008000, RULE_C_COMMENT, nullptr, nullptr, 0, CINC,
         {3, 127, 379, 21040, 399648, 468649, 32997692, 1339509859}},
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, "//", nullptr, 0, CINC, {4591, 970028832}},
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, "#", nullptr, 0, CINC, {21040, 21448, 631278, 753636, 867121, 1293756020}},
        {COLSTY_COMMENT, 0x008000, RULE_REGION, "<!--", "-->", 256, CINC, {21040, 399648}},
        // 12: comment rules by language.
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, ";", nullptr, 0, CINC, {1993, 12177, 631278}},
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, ":", nullptr, 0, CINC, {2648}},
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, "REM", nullptr, 0, CINC | ICASE, {2648}},
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, "'", nullptr, 0, CINC, {3430839, 30500}},
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, "REM", nullptr, 0, CINC | ICASE, {3430839}},
        {COLSTY_COMMENT, 0x008000, RULE_REGEX_TO_EOL, "^[>＞]", nullptr, 0, CINC, {18344}},
        {COLSTY_COMMENT2, 0x800080, RULE_REGEX_TO_EOL, "^[#＃]", nullptr, 0, INC, {18344}},
        {COLSTY_COMMENT, 0x008000, RULE_REGION, "<#", "#>", 256, CINC, {21448}},
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, "--", nullptr, 0, CINC, {25248, 1036956}},
        {COLSTY_COMMENT, 0x008000, RULE_REGEX_TO_EOL, "^%", nullptr, 0, CINC, {26124}},
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, "%", nullptr, 0, CINC, {26124}},
        {COLSTY_COMMENT, 0x008000, RULE_REGEX_TO_EOL, "^C", nullptr, 0, CINC | ICASE, {300044}},
        {COLSTY_COMMENT, 0x008000, RULE_REGEX_TO_EOL, "^\\*", nullptr, 0, CINC, {300044}},
        {COLSTY_COMMENT, 0x008000, RULE_REGION, ";|", "|;", 0, CINC, {572236}},
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, ";", nullptr, 0, CINC, {572236}},
        {COLSTY_COMMENT, 0x008000, RULE_REGION_REGEX, "^=comment", "^=cut", 0, CINC, {753636}},
        {COLSTY_COMMENT, 0x008000, RULE_REGION_REGEX, "^__END__", "^$", 0, CINC, {753636}},
        {COLSTY_COMMENT, 0x008000, RULE_REGION_REGEX, "^=begin", "^=end", 0, CINC, {867121}},
        {COLSTY_COMMENT, 0x008000, RULE_REGION, "{", "}", 0, CINC, {970028832}},
        {COLSTY_COMMENT, 0x008000, RULE_REGION, "(*", "*)", 0, CINC, {970028832}},
        {COLSTY_COMMENT, 0x008000, RULE_TO_EOL, "#", nullptr, 0, CINC, {1010393258}},
        // 13-15.
        {COLSTY_COMMENT, 0x008000, RULE_REGION_REGEX, "[^/](/\\*)|^(/\\*)", "\\*/", 256, CINC, {4591, 25248}},
        {COLSTY_STRING, 0x000080, RULE_QUOTED, "/", "/", 0, INC | ESC | SYNW_NONULL, {379, 468649}},
        {COLSTY_LINK, 0x000080, RULE_REGEX, "^[\\s\\t]*[\\w]+:", nullptr, 0, 0, {1993}},
        // 16: symbol lists.
        {0, 0x008000, RULE_PREPROC, nullptr, nullptr, 0, INC, {3}},
        {COLSTY_KEYWORD2, 0x808040, RULE_REGEX_TO_EOL, "^[ \\t]*#[a-zA-Z]", nullptr, 0, INC, {3}},
        {COLSTY_SYMBOL_B, 0x0000C8, RULE_SYMBOLS, SYMB_C, nullptr, 0, 0, {3, 127, 468649, 867121}},
        {COLSTY_SYMBOL_B, 0x0000C8, RULE_SYMBOLS, "-> . == === != !== >= <= < > && | + - / ^ ", nullptr, 0, 0, {379}},
        {COLSTY_SYMBOL_A, 0x0000C8, RULE_SYMBOLS, SYMA_C, nullptr, 0, 0, {3, 127, 379, 468649, 867121}},
        {COLSTY_SYMBOL_C, 0x0000C8, RULE_SYMBOLS, SYMC_C, nullptr, 0, 0, {3, 127, 379, 468649, 867121}},
        {COLSTY_SYMBOL_B, 0x0000C8, RULE_SYMBOLS, "==", nullptr, 0, 0, {2648}},
        {COLSTY_SYMBOL_A, 0x0000C8, RULE_SYMBOLS, "=", nullptr, 0, 0, {2648}},
        {COLSTY_SYMBOL_B, 0x0000C8, RULE_SYMBOLS, "** + - * / % <=> <= < >= > == != . && ||", nullptr, 0, 0, {753636}},
        {COLSTY_SYMBOL_A, 0x0000C8, RULE_SYMBOLS, "=", nullptr, 0, 0, {753636}},
        {COLSTY_SYMBOL_C, 0x0000C8, RULE_SYMBOLS, "( ) , ;", nullptr, 0, 0, {753636}},
        {COLSTY_SYMBOL_A, 0x0000C8, RULE_SYMBOLS, "<= :=", nullptr, 0, 0, {1036956}},
        {COLSTY_SYMBOL_B, 0x0000C8, RULE_SYMBOLS, ">= =", nullptr, 0, 0, {1036956}},
        {COLSTY_SYMBOL_B, 0x0000C8, RULE_SYMBOLS, "+", nullptr, 0, 0, {1036956}},
        {COLSTY_SYMBOL_B, 0x0000C8, RULE_SYMBOLS,
         "... ..< ?? === == !== != ~=  <=  >=  *= /= %= += -= <<= >>= &= |= ^= &&= ||= && || ++ -- << >> &* &+ &- ->",
         nullptr, 0, 0, {32997692}},
        {COLSTY_SYMBOL_A, 0x0000C8, RULE_SYMBOLS, "= + - * / % & | ^ < >  ! ~ _", nullptr, 0, 0, {32997692}},
        {COLSTY_SYMBOL_C, 0x0000C8, RULE_SYMBOLS, "( ) : , { } [ ]", nullptr, 0, 0, {32997692}},
        {COLSTY_SYMBOL_A, 0x0000C8, RULE_SYMBOLS, ":=", nullptr, 0, 0, {970028832}},
        {COLSTY_SYMBOL_B, 0x0000C8, RULE_SYMBOLS, "+ - * / = <> <= < >= > ^.", nullptr, 0, 0, {970028832}},
        {COLSTY_SYMBOL_C, 0x0000C8, RULE_SYMBOLS, "( ) , : ; [ ]", nullptr, 0, 0, {970028832}},
        {COLSTY_SYMBOL_B, 0x0000C8, RULE_SYMBOLS, "!== === != ==", nullptr, 0, 0, {1339509859}},
        {COLSTY_SYMBOL_A, 0x0000C8, RULE_SYMBOLS, "<= =", nullptr, 0, 0, {1339509859}},
        {COLSTY_SYMBOL_B, 0x0000C8, RULE_SYMBOLS, "~^ ^~ && + - * / % ~ & | ^ { } ? :", nullptr, 0, 0, {1339509859}},
        // 17: keywords and markup.
        {COLSTY_TAG, 0x008000, RULE_MARKUP, nullptr, nullptr, 0, 0, {0, 788594126}},
        {COLSTY_COMMENT, 0x008000, RULE_PREPROC, nullptr, nullptr, 0, CINC, {3, 127}},
        {COLSTY_KEYWORD2, 0x808040, RULE_REGEX_TO_EOL, "^[ \\t]*#[a-zA-Z]", nullptr, 0, INC, {3}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS, KW_C, nullptr, 3, 0, {3, 127}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS, "using internal foreach in partial", nullptr, 3, 0, {127}},
        {COLSTY_KEYWORD2, 0x008000, RULE_KEYWORDS, KW_C2, nullptr, 3, 0, {3, 127}},
        {COLSTY_KEYWORD2, 0x008000, RULE_KEYWORDS, "var typeof string bool true false null namespace", nullptr, 3, 0, {127}},
        {COLSTY_TAG, 0x800080, RULE_QUOTED, "<![CDATA[", "]]>", 3, SYNW_S1 | SYNW_S2, {399648}},
        {COLSTY_TAG, 0x808040, RULE_HTML_TAG, nullptr, nullptr, 0, 0, {379, 21040, 468649, 753636, 399648}},
        {COLSTY_ATTRIBUTE, 0x800080, RULE_HTML_ATTR, nullptr, nullptr, 0, 0, {379, 21040, 468649, 753636, 399648}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS, KW_JS, nullptr, 3, 0, {379}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS, KW_PHP, nullptr, 3, 0, {21040}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS, KW_JAVA, nullptr, 3, 0, {468649}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS, KW_PERL, nullptr, 3, 0, {753636}},
        {COLSTY_KEYWORD, 0x008000, KWI,
         "if else echo set exist not for call exit in do goto setlocal endlocal off pushd cls pause type del cd",
         nullptr, 3, 0, {2648}},
        {COLSTY_KEYWORD2, 0x008000, RULE_SYMBOLS, "/F /b /p %0", nullptr, 0, 0, {2648}},
        {COLSTY_KEYWORD, 0x008000, RULE_SYMBOLS,
         "-eq -ne -gt -ge -lt -le -like -match -notlike -notmatch -and -or -not -! -wildcard -regex Param( -option "
         "-Descending -Unique -Property",
         nullptr, 0, 0, {21448}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS,
         "cd chdir sl echo write exit for foreach while if elseif else switch function return set constant try catch "
         "trap throw sort do",
         nullptr, 0, 0, {21448}},
        {COLSTY_KEYWORD2, 0x008000, RULE_REGEX, "\\w+-\\w+", nullptr, 3, 0, {21448}},
        {COLSTY_KEYWORD, 0x008000, RULE_MARKUP, nullptr, nullptr, 3, 0, {26124}},
        {COLSTY_KEYWORD, 0x008000, KWI,
         "Dim ReDim As Option Explicit Integer Long Byte Single Double Currency Date String Boolean Error Object If Else "
         "End Then For To Step Next Each Exit Sub Array ByVal ByRef Function Do Loop Or While Wend Var Class Private Set "
         "Call Public Not Is New",
         nullptr, 3, 0, {30500}},
        {COLSTY_KEYWORD2, 0x008000, KWI,
         "MsgBox InputBox Len Mid TypeName VarType IsNumeric IsDate IsEmpty CBool CByte CCur CDate CDbl CInt CLng CSng "
         "CStr Randomize Rnd WScript Echo",
         nullptr, 0, 0, {30500}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS, KW_MSCR, nullptr, 3, 0, {631278}},
        {COLSTY_KEYWORD2, 0x008000, RULE_KEYWORDS, "TRUE ON YES FALSE OFF NO CANCEL PI SQRT2 PHI EULER", nullptr, 0, 0,
         {631278}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS, KW_RUBY, nullptr, 3, 0, {867121}},
        {COLSTY_KEYWORD, 0x008000, KWI,
         "use entity end architecture of is constant begin process library port in out downto signal Clock if then elsif "
         "variable wait when all integer else case not and while loop for to component until procedure",
         nullptr, 3, 0, {1036956}},
        {COLSTY_KEYWORD, 0x008000, KWI,
         "begin end attribute val if then else elseif private sub select case for step next exit do while loop until "
         "dim as integer string mod public return byval function",
         nullptr, 3, 0, {3430839}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS,
         "let var Int UInt Float Double String if else isEmpty switch case println default for return enum class func "
         "override super is as",
         nullptr, 3, 0, {32997692}},
        {COLSTY_KEYWORD, 0x008000, KWI,
         "program const var type function procedure external of boolean array and mod real integer longint string begin "
         "end for to do while repeat until if then else case nil true false write writeln readln break exit",
         nullptr, 3, 0, {970028832}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS,
         "access and break class continue def del elif else expect exec finally for from global if import in is lambda "
         "not or pass print raise return try while",
         nullptr, 3, 0, {1010393258}},
        {COLSTY_KEYWORD2, 0x808040, RULE_REGEX_TO_EOL, "^[ \\t]*'[a-zA-Z]", nullptr, 3, INC, {1339509859}},
        {COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS, KW_VERILOG, nullptr, 3, 0, {1339509859}},
        // 18-20: numbers.
        {COLSTY_NUMBER, 0x000080, RULE_REGEX, "0x[0-9a-fA-F]+", nullptr, 0, 0, {3, 127, 379, 1993, 468649}},
        {COLSTY_NUMBER, 0x000080, RULE_REGEX, "<#[0-9a-fA-F]+>", nullptr, 0, 0, {21040, 399648}},
        {COLSTY_NUMBER, 0x000080, RULE_REGEX, "[0-9a-fA-F]+H", nullptr, 0, 0, {1993}},
        {COLSTY_NUMBER, 0x000080, RULE_REGEX, "<(\\d+)>", nullptr, 0, 0,
         {3, 127, 379, 1993, 21040, 21448, 30500, 399648, 468649, 631278, 32997692, 1339509859}},
        {COLSTY_NUMBER, 0x000080, RULE_SYMBOLS, "$true $false $null", nullptr, 0, 0, {21448}},
        {COLSTY_NUMBER, 0x000080, KWI, "True False Null Nothing ", nullptr, 0, 0, {30500}},
    };
    return d;
}

// A factory string in the internal code; ASCII as it stands.
std::string internal(const char* s) {
    for (const char* p = s; *p; p++)
        if (static_cast<unsigned char>(*p) >= 0x80) return cfg_u8(s);
    return s;
}

struct SETNAME {
    uint32_t language;
    const char* name;  // UTF-8; "%ID" spells the language id
};

const SETNAME SETS[] = {
    {0, "標準"},
    {18344, "メール"},
    {399648, "HTML"},
    {21040, "%IDプログラム"},
    {4591, "%IDプログラム"},
    {26124, "%IDプログラム"},
    {788594126, "マークダウンテキスト"},
    {12177, "%IDプログラム"},
    {631278, "MortScript"},
    {1293756020, "%IDプログラム"},
    {2648, "バッチファイル"},
    {21448, "PowerShell"},
    {30500, "WSHファイル"},
    {3, "%IDプログラム"},
    {32997692, "%IDプログラム"},
    {127, "C#プログラム"},
    {379, "JavaScript"},
    {468649, "%IDプログラム"},
    {753636, "%IDプログラム"},
    {867121, "%IDプログラム"},
    {25248, "%IDプログラム"},
    {1036956, "%IDプログラム"},
    {1339509859, "%IDプログラム"},
    {1993, "%IDプログラム"},
    {300044, "%IDプログラム"},
    {3430839, "%IDプログラム"},
    {970028832, "%IDプログラム"},
    {572236, "%IDプログラム"},
    {1010393258, "%IDプログラム"},
};

}  // namespace

void syn_builtin_def(HTEXT record, uint32_t language, int flags) {
    if (!record) return;
    if (!(flags & SYNDEF_ATCURSOR) && !rec_gotobody(record)) {
        text_gotoend(record);
        rec_detail::completeline(record);
        rec_detail::addnl(record);
    }
    for (const FDEF& d : defs()) {
        if (!d.langs.empty() && std::find(d.langs.begin(), d.langs.end(), language) == d.langs.end()) continue;
        std::string s1 = d.s1 ? internal(d.s1) : std::string(), s2 = d.s2 ? internal(d.s2) : std::string();
        syn_write_rule(record, d.colsty, d.col, d.op, d.s1 ? s1.c_str() : nullptr, d.s2 ? s2.c_str() : nullptr, d.atr,
                       d.options);
    }
}

int syn_factory_sets(HTEXT set, HTEXT list) {
    if (!list) return 0;
    for (const SETNAME& s : SETS) {
        RECID id;
        if (s.language == 0) cfg_std_recid_kind(CFGKIND_COLOR, &id);
        else syn_type_id(&id, s.language);
        HTEXT name = text_newf(internal(s.name).c_str(), s.language);
        HTEXT rec = cfg_rec_make(&id, name ? text_cstr(name) : "");
        text_free(name);
        if (!rec) return 0;
        syn_builtin_def(rec, s.language, 0);
        rec_append(list, rec);
        text_free(rec);
    }
    return 1;
}
